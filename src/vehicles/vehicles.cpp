#include "vehicles/vehicles.h"

#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/nokey.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"
#include "vehicles/vehiclemods.h"

namespace vehicles {

void tick(double now) {
    trackers::tick(now);
    nokey::tick(now);
    fuel::tick(now);
    // Paint and nitrous: the pending read-back of a fit, Unlimited Nitrous.
    vehiclemods::tick(now);
    // The Mod Shop's checks and switches, after the vehicle aids and before the vehicles' own work.
    modshop::tick(now);
    tickSpawns(now);
}

void unload() {
    fuel::letGo();
    // A car that has nitrous only from Unlimited Nitrous doesn't keep it once the plug-in is gone.
    vehiclemods::releaseNitrousVehicle();
}

}  // namespace vehicles
