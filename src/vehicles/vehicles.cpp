#include "vehicles/vehicles.h"

#include <string>

#include "core/log.h"
#include "game/entities.h"
#include "game/natives/ped.h"
#include "ui/hotkeys.h"
#include "vehicles/driving_aids.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/nokey.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"
#include "vehicles/vehiclemods.h"

namespace {

// The driving aids' share of the tick: the jump followed, the jump key, then Grip before the brake on
// the vehicle the player is in.
void tickDrivingAids(double now, const Entity& player) {
    vehicles::followJump(now);
    if (ui::hotkeyPressed(ui::HotkeyVehicleJump)) {
        std::string reason;
        if (vehicles::jump(now, &reason) == vehicles::kJumpRefused) util::notify("%s", reason.c_str());
    }
    const Entity vehicle = game::entityIsSet(player) ? natives::ped::pedVehicle(player) : Entity{};
    if (!game::entityIsSet(vehicle)) {
        vehicles::resetFrameClocks();
        return;
    }
    vehicles::gripStep(vehicle);
    vehicles::brakePowerStep(vehicle);
}

}  // namespace

namespace vehicles {

void tick(double now, const Entity& player) {
    trackers::tick(now);
    nokey::tick(now);
    fuel::tick(now);
    // Paint and nitrous: the pending read-back of a fit, Unlimited Nitrous.
    vehiclemods::tick(now);
    // The Mod Shop's checks and switches, before the vehicles' own work.
    modshop::tick(now);
    tickSpawns(now);
    tickDrivingAids(now, player);
}

void unload() {
    fuel::letGo();
    // A car that has nitrous only from Unlimited Nitrous doesn't keep it once the plug-in is gone.
    vehiclemods::releaseNitrousVehicle();
}

}  // namespace vehicles
