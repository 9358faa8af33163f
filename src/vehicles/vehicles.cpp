#include "vehicles/vehicles.h"

#include "vehicles/fuel.h"
#include "vehicles/nokey.h"

namespace vehicles {

void tick(double now) {
    nokey::tick(now);
    fuel::tick(now);
}

void unload() { fuel::letGo(); }

}  // namespace vehicles
