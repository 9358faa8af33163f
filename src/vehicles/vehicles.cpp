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
#include "vehicles/modshop_parts.h"
#include "vehicles/nokey.h"
#include "vehicles/savedvehicles.h"
#include "vehicles/spawn.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/speedometer.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicle_pages.h"
#include "vehicles/vehiclemods.h"

namespace {

namespace vn = natives::vehicle;

constexpr double kHeldEvery = 0.5;  // s
// The Vehicle pages' files are read ahead from this long after the first frame, past the start's busy
// frames.
constexpr double kReadAheadDelay = 2.0;  // s
constexpr float kDamaged = 999.0f;
constexpr int kTires = 8;

// What the step keeps between frames: the UI script's alone.
struct State {
    double heldAt = 0;  // the next half-second deadline
    double readAheadAt = 0;  // 0 before the first frame
    bool readAheadDone = false;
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
    if (vehicle_pages::indestructible()) vehicle_pages::setIndestructible(vehicle, true);
    if (vehicle_pages::autoRepair() && damaged(vehicle)) vehicle_pages::repair(vehicle);
    vehicle_pages::holdTopSpeed(vehicle);
}

// The Vehicle page tree, then the Vehicle Spawner's.
void buildFolderPages() {
    vehicle_pages::buildPages();
    spawner_pages::buildSpawnerPages();
}

// One step a frame of reading the files the Mod Shop and Saved Vehicles pages read, so that no
// first opening of them reads a file in the frame of its Enter.
void readFilesAhead(double now) {
    if (state.readAheadDone) return;
    if (!state.readAheadAt) state.readAheadAt = now + kReadAheadDelay;
    if (now < state.readAheadAt) return;
    state.readAheadDone = !modshop_parts::readAhead() && !savedvehicles::readAhead();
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
const feature::Step spawnsStep = {"spawn::tickSpawns", [](const feature::Frame& f) { spawn::tickSpawns(f.now); }};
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
    // Of the vehicle switches, Turn Everything Off takes back those left on other cars than the
    // current one; an unload also gives back what the other vehicle steps hold.
    .switchOff = effectsOff,
    .unload = unload,
    .recover = recoverAfterUnload,
};

}  // namespace

const feature::Row& feature() { return kRow; }

void tick(double now, const Entity& player) {
    readFilesAhead(now);
    driving_aids::followJump(now);
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyVehicleJump)) {
        std::string reason;
        if (driving_aids::jump(now, &reason) == driving_aids::kJumpRefused) util::notify("%s", reason.c_str());
    }
    const Entity vehicle = entities::entityIsSet(player) ? natives::ped::pedVehicle(player) : Entity{};
    if (!entities::entityIsSet(vehicle)) {
        driving_aids::resetFrameClocks();
        return;
    }
    if (vehicle_pages::enginePower() > 0) vn::setCheatPowerIncrease(vehicle, vehicle_pages::engineMultiplier(vehicle_pages::enginePower()));
    driving_aids::gripStep(vehicle);
    driving_aids::brakePowerStep(vehicle);
    if (now < state.heldAt) return;
    state.heldAt = now + kHeldEvery;
    holdEveryHalfSecond(vehicle);
}

void effectsOff() {
    vehicle_pages::performanceOff();
    modshop::bulletproofOff();
}

void unload() {
    fuel::letGo();
    spawn::stopSpawning();
    // A car that has nitrous only from Unlimited Nitrous doesn't keep it once the plug-in is gone.
    vehiclemods::releaseNitrousVehicle();
}

void recoverAfterUnload() { spawn::recoverSpawnAfterUnload(); }

void resetTickState() { state = State{}; }

}  // namespace vehicles
