// The presets and mod items the game lists for a vehicle, and applying a preset.
#include "internal.h"

namespace natives {

void registerPresets() {}

}  // namespace natives
