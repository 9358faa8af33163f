// A vehicle's care as the game keeps it (sim.h, "a vehicle's care"): the three health values, the
// switch that lets it be damaged, the engine power that lasts a frame, the top speed change, and
// its rotation over the tilt and heading the physics keep.
#include <algorithm>

#include "internal.h"

namespace {

constexpr uint64_t kFixed = 0x562E51A9867EED7DULL;
constexpr uint64_t kSetEngineHealth = 0x74B9AB107423A466ULL;
constexpr uint64_t kSetBodyHealth = 0x0D73985FAA33551BULL;
constexpr uint64_t kSetTankHealth = 0x1C4136B3954D6E71ULL;
constexpr uint64_t kEngineHealth = 0xBC4DDF7E6F240053ULL;
constexpr uint64_t kBodyHealth = 0x81CC3E91BDEEC47AULL;
constexpr uint64_t kTankHealth = 0x92AF6741E1A564CAULL;
constexpr uint64_t kCanBeDamaged = 0x17EEABE3B407ECE5ULL;
constexpr uint64_t kPower = 0xAD41E5E73182066BULL;
constexpr uint64_t kTopSpeed = 0x8B353295CA526C73ULL;
constexpr uint64_t kTireBurst = 0x0522993D57192214ULL;
constexpr uint64_t kRotation = 0x3CD34B701F635079ULL;
constexpr uint64_t kSetRotation = 0x0121BBE16337CEB2ULL;
using vehicle_care_sim::Care;
using vehicle_care_sim::kWhole;
constexpr float kWorst = -4000.0f;
constexpr int kTires = 8;

// A live vehicle's care (its record's part); null for anything else.
Care* careOf(Entity vehicle) {
    world::Body* body = world::find(vehicle);
    return body && body->type == SIM_VEHICLE ? &body->care : nullptr;
}

Care* careAt(const uint64_t* args, int count) { return careOf(natives::entityAt(args, count, 0)); }

void fixed(const uint64_t* args, int count, uint64_t*) {
    Care* care = careAt(args, count);
    if (!care) return;
    care->engine = care->body = care->tank = kWhole;
    mod_shop_sim::fixTires(natives::entityAt(args, count, 0));
}

template <float Care::*Value>
void setValue(const uint64_t* args, int count, uint64_t*) {
    if (Care* care = careAt(args, count)) care->*Value = natives::floatAt(args, count, 2);
}

template <float Care::*Value>
void getValue(const uint64_t* args, int count, uint64_t* result) {
    const Care* care = careAt(args, count);
    natives::answer32(result, natives::bitsOf(care ? care->*Value : 0.0f));
}

void canBeDamaged(const uint64_t* args, int count, uint64_t*) {
    if (Care* care = careAt(args, count)) care->canBeDamaged = natives::u32At(args, count, 2) != 0;
}

void power(const uint64_t* args, int count, uint64_t*) {
    Care* care = careAt(args, count);
    if (!care) return;
    care->power = natives::floatAt(args, count, 2);
    care->powerFrame = scripts::frameIndex() + 1;
}

void topSpeed(const uint64_t* args, int count, uint64_t*) {
    Care* care = careAt(args, count);
    if (!care) return;
    care->topSpeedPercent = natives::floatAt(args, count, 2);
    ++care->topSpeedCalls;
}

// Vehicle, tire, 0 -> 1 when that tire is burst.
void tireBurst(const uint64_t* args, int count, uint64_t* result) {
    const int tire = static_cast<int>(natives::u32At(args, count, 2));
    const bool burst = tire >= 0 && tire < kTires &&
                       (sim_vehicleTiresBurst(natives::entityAt(args, count, 0)) & (1u << tire)) != 0;
    natives::answer32(result, burst ? 1 : 0);
}

// Vehicle, order 2 -> (pitch, roll, heading) in degrees: the rotation natives give degrees though the
// heading native gives radians.
void rotation(const uint64_t* args, int count, uint64_t* result) {
    const Entity vehicle = natives::entityAt(args, count, 0);
    const world::Body* body = world::find(vehicle);
    if (!body) return;
    SimVehiclePhysics physics{};
    const bool tilted = sim_vehiclePhysics(vehicle, &physics) != 0;
    natives::answerVector(result, Vec3{tilted ? physics.pitch : 0.0f, tilted ? physics.roll : 0.0f,
                                       body->heading / world::kRadiansPerDegree, 0.0f});
}

// Vehicle, rotation, order, 1: the tilt and heading become the rotation's.
void setRotation(const uint64_t* args, int count, uint64_t*) {
    const Entity vehicle = natives::entityAt(args, count, 0);
    world::Body* body = world::find(vehicle);
    if (!body || body->type != SIM_VEHICLE) return;
    const Vec3 to = natives::vectorAt(args, count, 2);
    sim_setVehicleTilt(vehicle, to.x, to.y);
    body->heading = to.z * world::kRadiansPerDegree;
}

}  // namespace

namespace vehicle_care_sim {

void registerNatives() {
    using natives::add;
    add(kFixed, 2, fixed);
    add(kSetEngineHealth, 3, setValue<&Care::engine>);
    add(kSetBodyHealth, 3, setValue<&Care::body>);
    add(kSetTankHealth, 3, setValue<&Care::tank>);
    add(kEngineHealth, 2, getValue<&Care::engine>);
    add(kBodyHealth, 2, getValue<&Care::body>);
    add(kTankHealth, 2, getValue<&Care::tank>);
    add(kCanBeDamaged, 3, canBeDamaged);
    add(kPower, 3, power);
    add(kTopSpeed, 3, topSpeed);
    add(kTireBurst, 4, tireBurst);
    add(kRotation, 3, rotation);
    add(kSetRotation, 6, setRotation);
}

}  // namespace vehicle_care_sim

SIM_API int sim_vehicleCare(Entity vehicle, SimVehicleCare* out) {
    const Care* care = careOf(vehicle);
    if (!care || !out) return 0;
    const bool held = care->powerFrame != 0 && care->powerFrame == scripts::frameIndex();
    // The dirt is the body's own (sim/natives/dirt.cpp), which the dirt native sets.
    *out = SimVehicleCare{care->engine, care->body, care->tank, world::find(vehicle)->dirt, care->canBeDamaged ? 1 : 0,
                          held ? care->power : 1.0f, care->topSpeedPercent, care->topSpeedCalls};
    return 1;
}

SIM_API void sim_damageVehicle(Entity vehicle, float amount, int tire) {
    Care* care = careOf(vehicle);
    const world::Body* body = world::find(vehicle);
    if (!care || !body) return;
    if ((body->state.flags & SIM_INVINCIBLE) || !care->canBeDamaged) return;
    for (float* value : {&care->engine, &care->body, &care->tank}) *value = std::max(kWorst, *value - amount);
    if (tire >= 0 && sim_vehicleTiresCanBurst(vehicle) == 1) sim_setVehicleTireBurst(vehicle, tire);
}
