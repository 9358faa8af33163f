#include "vehicles/vehicles.h"

#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/nokey.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"

namespace vehicles {

void tick(double now) {
    trackers::tick(now);
    nokey::tick(now);
    fuel::tick(now);
    // The Mod Shop's checks and switches, after the vehicle aids and before the vehicles' own work.
    modshop::tick(now);
    tickSpawns(now);
}

void unload() { fuel::letGo(); }

}  // namespace vehicles
