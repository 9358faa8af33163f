#pragma once
// The game's vehicle natives, each spelled once beside its typed wrapper: seats, the nearest vehicle
// to a point, vehicle creation through the script program and deletion, the nearest road node, a
// vehicle's forward speed, the fuel tank, locks and the immobilizer, the tires, the dirt, and repair,
// health and performance.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>
#include <cstring>

#include "core/types.h"
#include "game/natives.h"

namespace natives::vehicle {

// ---- seats: -1 the driver, then 0 and up ----
// The ped in the seat, null when empty.
constexpr uint64_t kPedInSeat = 0x8F49AC9944BF22DDULL;
inline Entity pedInVehicleSeat(const Entity& vehicle, int32_t seat) {
    return natives::readEntity(natives::call(kPedInSeat, vehicle, seat));
}

constexpr uint64_t kSeatFree = 0x355B131B1FAD3E4EULL;
inline bool isVehicleSeatFree(const Entity& vehicle, int32_t seat) {
    return natives::readBool(natives::call(kSeatFree, vehicle, seat));
}

// ---- around a point ----
// The vehicle nearest the point within the radius (the first the game finds, of the kinds its flags
// 70 take), null when none.
constexpr uint64_t kClosestVehicle = 0xC9BAE7E4AD0BA2FCULL;
inline Entity closestVehicle(const Vec3& point, float radius) {
    return natives::readEntity(natives::call(kClosestVehicle, point, radius, 0, 70));
}

// ---- creation and deletion ----
// Starts the script program's asynchronous vehicle creation of a loaded model with the program's
// task type; the first result word is the task record's address. The words around the position: -1
// in the high half of one, -1.0 in the high half of another.
constexpr uint64_t kCreateVehicleAsync = 0xE964952958DEF7B3ULL;
inline uint64_t createVehicleAsync(ModelKey model, const Vec3& position, float heading, uint32_t taskType) {
    const uint64_t minusOneHigh = uint64_t{0xFFFFFFFF} << 32;
    const uint64_t minusOneFloatHigh = natives::word(-1.0f) << 32;
    return natives::readU64(natives::call(kCreateVehicleAsync, model, uint64_t{0}, uint64_t{0}, minusOneHigh,
                                    natives::firstWord(position), natives::word(position.z), heading, uint64_t{0x10100},
                                    uint64_t{0}, uint64_t{0}, minusOneFloatHigh, uint64_t{0}, uint64_t{0},
                                    taskType));
}

// Through the address of a fresh copy of the handle.
constexpr uint64_t kDeleteVehicle = 0x73B58F071DF56F62ULL;
inline void deleteVehicle(const Entity& vehicle) { natives::callWithHandleCopy(kDeleteVehicle, vehicle); }

// ---- roads ----
// The road node nearest the point through a vector and a float output; false when none. The three
// words after the outputs are what the game wants there (1, 3.0, 0).
constexpr uint64_t kClosestRoadNode = 0x34DBCCABDC3002B3ULL;
inline bool closestRoadNode(const Vec3& point, Vec3* node, float* heading) {
    natives::OutArea position, facing;
    const bool found = natives::readI32(natives::call(kClosestRoadNode, point, &position, &facing, int32_t{1}, 3.0f,
                                                 int32_t{0})) != 0;
    std::memcpy(node, position.words, sizeof *node);
    node->w = 0;
    std::memcpy(heading, facing.words, sizeof *heading);
    return found;
}

// ---- driving ----
// Sets the vehicle going forward at that speed, m/s.
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50BULL;
inline void setForwardSpeed(const Entity& vehicle, float speed) {
    natives::call(kForwardSpeed, vehicle, speed, int32_t{0});
}

// What the boat, helicopter and plane missions want of their vehicle first, (vehicle, 1, 1, 0); what
// it switches is the game's.
constexpr uint64_t kBeforeMission = 0x3465D18749B305EBULL;
inline void prepareForMission(const Entity& vehicle) {
    natives::call(kBeforeMission, vehicle, int32_t{1}, int32_t{1}, int32_t{0});
}

// ---- the fuel tank ----
constexpr uint64_t kFillTank = 0x27AF2B2CB362AC7BULL;
inline void fillTank(const Entity& vehicle, float level) { natives::call(kFillTank, vehicle, level); }

// 1.0 keeps the tank full, 0.0 lets it burn again.
constexpr uint64_t kKeepTankFull = 0x6B5AE56CDDA2D72AULL;
inline void keepTankFull(const Entity& vehicle, float on) { natives::call(kKeepTankFull, vehicle, on); }

// The tank through two float outputs: its capacity and its level.
constexpr uint64_t kTankLevels = 0x9D3825FF88C2ACF0ULL;
inline void tankLevels(const Entity& vehicle, float* capacity, float* level) {
    natives::OutArea a, b;
    natives::call(kTankLevels, vehicle, &a, &b);
    std::memcpy(capacity, a.words, sizeof *capacity);
    std::memcpy(level, b.words, sizeof *level);
}

// ---- locks and the immobilizer ----
constexpr uint64_t kSetLockState = 0xF8A2AA2669087595ULL;
inline void setLockState(const Entity& vehicle, int32_t state) { natives::call(kSetLockState, vehicle, state); }

// The two calls that together clear the immobilizer.
constexpr uint64_t kImmobilizerFirst = 0xE0EF4FFB6A7C23C7ULL;
inline void setImmobilizerFirst(const Entity& vehicle, int32_t value) {
    natives::call(kImmobilizerFirst, vehicle, value);
}
constexpr uint64_t kImmobilizerSecond = 0xEF7185CF3B34C7C6ULL;
inline void setImmobilizerSecond(const Entity& vehicle, int32_t value) {
    natives::call(kImmobilizerSecond, vehicle, value);
}

// ---- tires ----
// Whether the vehicle's tires can burst.
constexpr uint64_t kTiresCanBurst = 0xCAEF901A142F5B16ULL;
inline void setTiresCanBurst(const Entity& vehicle, bool canBurst) { natives::call(kTiresCanBurst, vehicle, canBurst); }

// Repairs one tire (0 to 7).
constexpr uint64_t kFixTire = 0xE96DF8FD94B93678ULL;
inline void fixTire(const Entity& vehicle, int32_t tire) { natives::call(kFixTire, vehicle, tire); }

// ---- dirt ----
// The dirt on the body, 0.0 clean.
constexpr uint64_t kSetDirtLevel = 0x116EA2F58A73CB9FULL;
inline void setVehicleDirtLevel(const Entity& vehicle, float dirt) { natives::call(kSetDirtLevel, vehicle, dirt); }

// Non-zero when the tire (0 to 7) is burst.
constexpr uint64_t kTireBurst = 0x0522993D57192214ULL;
inline bool isTireBurst(const Entity& vehicle, int32_t tire) {
    return natives::readI32(natives::call(kTireBurst, vehicle, tire, int32_t{0})) != 0;
}

// ---- repair, health and performance ----
constexpr uint64_t kSetVehicleFixed = 0x562E51A9867EED7DULL;
inline void setVehicleFixed(const Entity& vehicle) { natives::call(kSetVehicleFixed, vehicle); }

// The three health values, 1000 whole.
constexpr uint64_t kSetEngineHealth = 0x74B9AB107423A466ULL;
constexpr uint64_t kSetBodyHealth = 0x0D73985FAA33551BULL;
constexpr uint64_t kSetTankHealth = 0x1C4136B3954D6E71ULL;
constexpr uint64_t kEngineHealth = 0xBC4DDF7E6F240053ULL;
constexpr uint64_t kBodyHealth = 0x81CC3E91BDEEC47AULL;
constexpr uint64_t kTankHealth = 0x92AF6741E1A564CAULL;
inline void setEngineHealth(const Entity& vehicle, float health) { natives::call(kSetEngineHealth, vehicle, health); }
inline void setBodyHealth(const Entity& vehicle, float health) { natives::call(kSetBodyHealth, vehicle, health); }
inline void setTankHealth(const Entity& vehicle, float health) { natives::call(kSetTankHealth, vehicle, health); }
inline float engineHealth(const Entity& vehicle) { return natives::readFloat(natives::call(kEngineHealth, vehicle)); }
inline float bodyHealth(const Entity& vehicle) { return natives::readFloat(natives::call(kBodyHealth, vehicle)); }
inline float tankHealth(const Entity& vehicle) { return natives::readFloat(natives::call(kTankHealth, vehicle)); }

// Whether the game may damage the vehicle at all, beside invincibility.
constexpr uint64_t kCanBeDamaged = 0x17EEABE3B407ECE5ULL;
inline void setCanBeDamaged(const Entity& vehicle, bool on) { natives::call(kCanBeDamaged, vehicle, on); }

// The engine's power multiplier; the game drops it after the frame it was set in.
constexpr uint64_t kSetVehicleCheatPowerIncrease = 0xAD41E5E73182066BULL;
inline void setCheatPowerIncrease(const Entity& vehicle, float multiplier) {
    natives::call(kSetVehicleCheatPowerIncrease, vehicle, multiplier);
}
// Raises the top speed by a percentage.
constexpr uint64_t kModifyVehicleTopSpeed = 0x8B353295CA526C73ULL;
inline void modifyTopSpeed(const Entity& vehicle, float percent) { natives::call(kModifyVehicleTopSpeed, vehicle, percent); }

}  // namespace natives::vehicle
