// A vehicle's fuel tank, its locks and its immobilizer.
#include "internal.h"

namespace natives {

void registerFuel() {}

}  // namespace natives
