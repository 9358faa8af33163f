#include "vehicles/vehicles.h"

#include <string>

#include "core/log.h"
#include "game/entities.h"
#include "game/natives/ped.h"
#include "game/natives/vehicle.h"
#include "ui/hotkeys.h"
#include "vehicles/driving_aids.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/nokey.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicle_pages.h"
#include "vehicles/vehiclemods.h"

namespace {

namespace nv = natives::vehicle;

constexpr double kHeldEvery = 0.5;  // s
constexpr float kDamaged = 999.0f;
constexpr int kTires = 8;

// What the step keeps between frames: the UI script's alone.
struct State {
    double heldAt = 0;  // the next half-second deadline
};
State state;

// The vehicle has lost health or a tyre.
bool damaged(const Entity& vehicle) {
    if (nv::engineHealth(vehicle) < kDamaged || nv::bodyHealth(vehicle) < kDamaged ||
        nv::tankHealth(vehicle) < kDamaged)
        return true;
    for (int tire = 0; tire < kTires; ++tire)
        if (nv::isTireBurst(vehicle, tire)) return true;
    return false;
}

// Indestructible, Auto Repair and the top speed boost, every half second.
void holdEveryHalfSecond(const Entity& vehicle) {
    if (vehicles::indestructible()) vehicles::setIndestructible(vehicle, true);
    if (vehicles::autoRepair() && damaged(vehicle)) vehicles::repair(vehicle);
    vehicles::holdTopSpeed(vehicle);
}

}  // namespace

namespace vehicles {

void tick(double now, const Entity& player) {
    trackers::tick(now);
    nokey::tick(now);
    fuel::tick(now);
    if (lent().autoDriveUpdate) lent().autoDriveUpdate(now);
    // Paint and nitrous: the pending read-back of a fit, Unlimited Nitrous.
    vehiclemods::tick(now);
    // The Mod Shop's checks and switches, before the vehicles' own work.
    modshop::tick(now);
    // The fresh-spawn watch, and the prune every 2 s between spawns.
    tickSpawns(now);
    followJump(now);
    if (ui::hotkeyPressed(ui::HotkeyVehicleJump)) {
        std::string reason;
        if (jump(now, &reason) == kJumpRefused) util::notify("%s", reason.c_str());
    }
    const Entity vehicle = game::entityIsSet(player) ? natives::ped::pedVehicle(player) : Entity{};
    if (!game::entityIsSet(vehicle)) {
        resetFrameClocks();
        return;
    }
    if (enginePower() > 0) nv::setCheatPowerIncrease(vehicle, engineMultiplier(enginePower()));
    gripStep(vehicle);
    brakePowerStep(vehicle);
    if (now < state.heldAt) return;
    state.heldAt = now + kHeldEvery;
    holdEveryHalfSecond(vehicle);
}

void effectsOff() {
    performanceOff();
    modshop::bulletproofOff();
}

void unload() {
    fuel::letGo();
    stopSpawning();
    // A car that has nitrous only from Unlimited Nitrous doesn't keep it once the plug-in is gone.
    vehiclemods::releaseNitrousVehicle();
}

void recoverAfterUnload() { recoverSpawnAfterUnload(); }

void resetTickState() { state = State{}; }

}  // namespace vehicles
