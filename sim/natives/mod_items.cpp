// Taking a mod item off a vehicle.
#include "internal.h"

namespace natives {

void registerModItems() {}

}  // namespace natives
