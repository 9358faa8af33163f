#include "vehicles/fuel.h"

#include <algorithm>

#include "core/log.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"

namespace {

namespace vn = natives::vehicle;

constexpr double kStepEvery = 0.5;
// The game's own scripts let a kept tank go again now and then: asking again holds it.
constexpr double kReapplyEvery = 5.0;
constexpr float kFull = 1.0f;
constexpr float kBurns = 0.0f;

// Infinite Fuel and the vehicle it keeps full: the UI script's alone.
struct State {
    bool infiniteFuel = false;
    Entity held;
    double nextStepAt = 0;
    double reapplyAt = 0;
};
State state;

}  // namespace

namespace fuel {

bool& infiniteFuel() { return state.infiniteFuel; }

bool refuel(const Entity& vehicle) {
    if (!entities::entityExists(vehicle) || !natives::hasNative(vn::kFillTank)) return false;
    vn::fillTank(vehicle, kFull);
    return true;
}

void setKeepFull(const Entity& vehicle, float on) {
    if (!entities::entityExists(vehicle) || !natives::hasNative(vn::kKeepTankFull)) return;
    vn::keepTankFull(vehicle, on);
}

std::string levelText(const Entity& vehicle) {
    if (!entities::entityExists(vehicle)) return "";
    if (!natives::hasNative(vn::kTankLevels)) return "?";
    float capacity = 0, level = 0;
    vn::tankLevels(vehicle, &capacity, &level);
    if (!(capacity > 0) || !(level >= 0)) return "?";
    // Clamped before it becomes an int: a level far above the capacity would not fit one.
    const double percent = std::clamp(static_cast<double>(level) / capacity * 100.0 + 0.5, 0.0, 100.0);
    return util::formatPlain("%d%%", static_cast<int>(percent));
}

void tick(double now) {
    if ((!state.infiniteFuel && state.held == Entity{}) || now < state.nextStepAt) return;
    state.nextStepAt = now + kStepEvery;
    const Entity vehicle = entities::playerVehicle();
    if (state.held != Entity{} && (!state.infiniteFuel || vehicle != state.held)) letGo();
    if (!state.infiniteFuel || vehicle == Entity{} || !natives::hasNative(vn::kFillTank) ||
        !natives::hasNative(vn::kKeepTankFull))
        return;
    const bool fresh = vehicle != state.held;
    if (!fresh && now < state.reapplyAt) return;
    setKeepFull(vehicle, kFull);
    if (fresh) util::log("fuel: infinite fuel on the vehicle you're in");
    state.held = vehicle;
    state.reapplyAt = now + kReapplyEvery;
}

void letGo() {
    if (state.held == Entity{}) return;
    setKeepFull(state.held, kBurns);
    state.held = Entity{};
}

void resetState() { state = State{}; }

}  // namespace fuel
