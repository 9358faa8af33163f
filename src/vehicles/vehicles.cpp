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
#include "vehicles/spawner_pages.h"
#include "vehicles/speedometer.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicle_pages.h"
#include "vehicles/vehiclemods.h"

namespace {

namespace vn = natives::vehicle;

constexpr double kHeldEvery = 0.5;  // s
constexpr float kDamaged = 999.0f;
constexpr int kTires = 8;

// What the step keeps between frames: the UI script's alone.
struct State {
    double heldAt = 0;     // the next half-second deadline
    Entity topSpeedVehicle;  // the vehicle the top speed boost was last applied to
};
State state;

// The vehicle has lost health or a tyre.
bool damaged(const Entity& vehicle) {
    if (vn::engineHealth(vehicle) < kDamaged || vn::bodyHealth(vehicle) < kDamaged ||
        vn::tankHealth(vehicle) < kDamaged)
        return true;
    for (int tire = 0; tire < kTires; ++tire)
        if (vn::isTireBurst(vehicle, tire)) return true;
    return false;
}

// Indestructible, Auto Repair and the top speed boost, every half second.
void holdEveryHalfSecond(const Entity& vehicle) {
    if (vehicles::indestructible()) vehicles::setIndestructible(vehicle, true);
    if (vehicles::autoRepair() && damaged(vehicle)) vehicles::repair(vehicle);
    if (vehicles::topSpeedBoost() >= 1 && !(vehicle == state.topSpeedVehicle)) {
        vn::modifyTopSpeed(vehicle, static_cast<float>(vehicles::topSpeedBoost()));
        state.topSpeedVehicle = vehicle;
    }
}

// The Vehicle page tree, then the Vehicle Spawner's.
void buildFolderPages() {
    vehicles::buildPages();
    vehicles::buildSpawnerPages();
}

}  // namespace

namespace vehicles {

const feature::Step trackersStep = {"trackers::tick", [](const feature::Frame& f) { trackers::tick(f.now); }};
const feature::Step nokeyStep = {"nokey::tick", [](const feature::Frame& f) { nokey::tick(f.now); }};
const feature::Step fuelStep = {"fuel::tick", [](const feature::Frame& f) { fuel::tick(f.now); }};
// Paint and nitrous: the pending read-back of a fit, Unlimited Nitrous.
const feature::Step modsStep = {"vehiclemods::tick", [](const feature::Frame& f) { vehiclemods::tick(f.now); }};
// The Mod Shop's checks and switches, before the vehicles' own work.
const feature::Step modShopStep = {"modshop::tick", [](const feature::Frame& f) { modshop::tick(f.now); }};
// The fresh-spawn watch, and the prune every 2 s between spawns.
const feature::Step spawnsStep = {"vehicles::tickSpawns", [](const feature::Frame& f) { tickSpawns(f.now); }};
const feature::Step vehicleStep = {"vehicles::tick", [](const feature::Frame& f) { tick(f.now, f.player); }};
const feature::Step speedometerStep = {"speedometer::tick",
                                       [](const feature::Frame& f) { speedometer::tick(f.now, f.player); }};
const feature::Step speedometerDraw = {"speedometer::draw", [](const feature::Frame&) { speedometer::draw(); }};

namespace {

constexpr const feature::Step* kSteps[] = {&trackersStep, &nokeyStep,  &fuelStep,    &modsStep,
                                           &modShopStep,  &spawnsStep, &vehicleStep, &speedometerStep};
constexpr const feature::Step* kDraws[] = {&speedometerDraw};

const feature::Row kRow = {
    .name = "vehicles",
    .load = speedometer::loadSettings,
    .steps = kSteps,
    .draws = kDraws,
    .buildPages = buildFolderPages,
    // Turn Everything Off leaves the vehicle switches as they are; an unload must still leave the
    // game as it was.
    .unload = unload,
};

}  // namespace

const feature::Row& feature() { return kRow; }

void tick(double now, const Entity& player) {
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
    if (enginePower() > 0) vn::setCheatPowerIncrease(vehicle, engineMultiplier(enginePower()));
    gripStep(vehicle);
    brakePowerStep(vehicle);
    if (now < state.heldAt) return;
    state.heldAt = now + kHeldEvery;
    holdEveryHalfSecond(vehicle);
}

void unload() {
    fuel::letGo();
    // Nobody could switch Indestructible off once the plug-in is gone: the car goes back to the game.
    const Entity vehicle = game::playerVehicle();
    if (indestructible() && game::entityIsSet(vehicle)) setIndestructible(vehicle, false);
    // A car that has nitrous only from Unlimited Nitrous doesn't keep it once the plug-in is gone.
    vehiclemods::releaseNitrousVehicle();
}

void resetTickState() { state = State{}; }

}  // namespace vehicles
