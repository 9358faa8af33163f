// The colour and the slot the game reports for a catalog item.
#include "internal.h"

namespace natives {

void registerPaint() {}

}  // namespace natives
