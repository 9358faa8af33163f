#include "vehicles/vehicles.h"

#include "vehicles/fuel.h"
#include "vehicles/nokey.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"

namespace vehicles {

void tick(double now) {
    trackers::tick(now);
    nokey::tick(now);
    fuel::tick(now);
    tickSpawns(now);
}

void unload() { fuel::letGo(); }

}  // namespace vehicles
