// A vehicle's fuel tank, its locks and its immobilizer. The game locking a vehicle again falls due on
// the clock; it is settled whenever the vehicle's locks are set or read, which is all anyone sees of it.
#include <algorithm>

#include "internal.h"

namespace {

constexpr uint64_t kFillTank = 0x27AF2B2CB362AC7BULL;
constexpr uint64_t kKeepTankFull = 0x6B5AE56CDDA2D72AULL;
constexpr uint64_t kTankLevels = 0x9D3825FF88C2ACF0ULL;
constexpr uint64_t kSetLockState = 0xF8A2AA2669087595ULL;
constexpr uint64_t kImmobilizerFirst = 0xE0EF4FFB6A7C23C7ULL;
constexpr uint64_t kImmobilizerSecond = 0xEF7185CF3B34C7C6ULL;

constexpr int32_t kUnlocked = 1;

world::Body* vehicleOf(Entity entity) {
    world::Body* body = world::find(entity);
    return body && body->type == SIM_VEHICLE ? body : nullptr;
}

world::Body* vehicleAt(const uint64_t* args, int count) {
    world::Body* body = natives::bodyAt(args, count, 0);
    return body && body->type == SIM_VEHICLE ? body : nullptr;
}

float levelOf(const SimTank& tank) { return tank.keptFull != 0.0f ? tank.capacity : tank.level; }

// A pending relock whose time has come falls: locked again, immobilizer armed.
void settle(world::Body& vehicle) {
    world::Relock& relock = vehicle.relock;
    if (relock.at < 0 || vclock::ticks() < relock.at) return;
    relock.at = -1;
    if (relock.timesLeft > 0) --relock.timesLeft;
    vehicle.locks = world::kLockedByTheGame;
}

// Vehicle, share of the capacity.
void fillTank(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* vehicle = vehicleAt(args, count))
        vehicle->tank.level = vehicle->tank.capacity * std::clamp(natives::floatAt(args, count, 2), 0.0f, 1.0f);
}

// Vehicle, 1.0 keeps the tank full, 0.0 lets it be.
void keepTankFull(const uint64_t* args, int count, uint64_t*) {
    world::Body* vehicle = vehicleAt(args, count);
    if (!vehicle) return;
    vehicle->tank.level = levelOf(vehicle->tank);
    vehicle->tank.keptFull = natives::floatAt(args, count, 2);
}

// Vehicle, the capacity's area, the level's area.
void tankLevels(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* vehicle = vehicleAt(args, count);
    const float capacity = vehicle ? vehicle->tank.capacity : 0.0f;
    const float level = vehicle ? levelOf(vehicle->tank) : 0.0f;
    natives::answerThrough(args, count, 2, vehicle != nullptr, &capacity, sizeof capacity, result);
    natives::answerThrough(args, count, 3, vehicle != nullptr, &level, sizeof level, result);
}

// Vehicle, lock state; an unlock sets off the game's relock when it has one to come.
void setLockState(const uint64_t* args, int count, uint64_t*) {
    world::Body* vehicle = vehicleAt(args, count);
    if (!vehicle) return;
    settle(*vehicle);
    vehicle->locks.lockState = static_cast<int32_t>(natives::u32At(args, count, 2));
    world::Relock& relock = vehicle->relock;
    if (vehicle->locks.lockState == kUnlocked && relock.timesLeft > 0) relock.at = vclock::ticks() + relock.delayTicks;
}

template <int Word>
void setImmobilizer(const uint64_t* args, int count, uint64_t*) {
    world::Body* vehicle = vehicleAt(args, count);
    if (!vehicle) return;
    settle(*vehicle);
    vehicle->locks.immobilizer[Word] = static_cast<int32_t>(natives::u32At(args, count, 2));
}

}  // namespace

namespace natives {

void registerFuel() {
    add(kFillTank, 3, fillTank);
    add(kKeepTankFull, 3, keepTankFull);
    add(kTankLevels, 4, tankLevels);
    add(kSetLockState, 3, setLockState);
    add(kImmobilizerFirst, 3, setImmobilizer<0>);
    add(kImmobilizerSecond, 3, setImmobilizer<1>);
}

}  // namespace natives

SIM_API int sim_setVehicleTank(Entity entity, float capacity, float level) {
    world::Body* vehicle = vehicleOf(entity);
    if (!vehicle) return 0;
    vehicle->tank.capacity = capacity;
    vehicle->tank.level = level;
    return 1;
}

SIM_API int sim_vehicleTank(Entity entity, SimTank* out) {
    const world::Body* vehicle = vehicleOf(entity);
    if (!vehicle) return 0;
    *out = vehicle->tank;
    out->level = levelOf(vehicle->tank);
    return 1;
}

SIM_API int sim_vehicleLocks(Entity entity, SimVehicleLocks* out) {
    world::Body* vehicle = vehicleOf(entity);
    if (!vehicle) return 0;
    settle(*vehicle);
    *out = vehicle->locks;
    return 1;
}

SIM_API int sim_setVehicleRelock(Entity entity, double seconds, int times) {
    world::Body* vehicle = vehicleOf(entity);
    if (!vehicle) return 0;
    vehicle->relock = world::Relock{static_cast<int64_t>(seconds * vclock::kTicksPerSecond), std::max(times, 0), -1};
    return 1;
}
