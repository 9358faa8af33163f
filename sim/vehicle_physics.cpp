// Vehicles under the game's physics (sim.h, "vehicle physics"): velocity, pushes, gravity and the
// ground, in the air and in water, tilt and the upright value, the speed the game reports (which a
// test can break), and the game's timer in milliseconds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t kGameTimer = 0x582C0998B0981713ULL;
constexpr uint64_t kUprightValue = 0xAE9F3C41A9C67419ULL;
constexpr uint64_t kApplyForceFlagged = 0xACCB24C8CE258313ULL;
constexpr float kGravity = 9.81f;
// Above the ground by more than this, a vehicle is in the air.
constexpr float kOnGround = 0.01f;

using vehicle_physics::Physics;

// A live vehicle's physics (its record's part); null for anything else.
Physics* recordOf(Entity vehicle) {
    world::Body* body = world::find(vehicle);
    return body && body->type == SIM_VEHICLE ? &body->physics : nullptr;
}

// Probing from 1 above the body still finds ground it has sunk into slightly: at height 29.5,
// streamed ground at 30 is found because the probe starts at 30.5. When the probe fails, as over
// an area not yet streamed, the flat ground's height is used.
float groundUnder(const Vec3& at) {
    float ground = 0;
    return terrain::probe(at.x, at.y, at.z + 1.0f, &ground) ? ground : world::groundHeight();
}

void setFlag(world::Body& body, uint32_t flag, bool on) {
    body.state.flags = on ? body.state.flags | flag : body.state.flags & ~flag;
}

// Cut to 32 bits, so the value wraps to 0 after 2^32 ms, about 49.7 days of virtual time.
void gameTimer(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, static_cast<uint32_t>(vclock::ticks() / vclock::kTicksPerMs));
}

// Entity: the cosine of its tilt, 1 upright, -1 upside down.
void uprightValue(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    const Physics* physics = recordOf(natives::entityAt(args, count, 0));
    // Tilts are in degrees: pitch 60 with roll 0 gives 0.5, and roll 180 alone gives -1. A body
    // that isn't a vehicle reads as upright.
    const float upright = physics ? std::cos(physics->pitch * world::kRadiansPerDegree) *
                                        std::cos(physics->roll * world::kRadiansPerDegree)
                                  : 1.0f;
    natives::answer32(result, natives::bitsOf(upright));
}

// Entity, force type, the vector, four flags: type 1 changes a moving vehicle's velocity by the vector
// at the next step.
void applyForceFlagged(const uint64_t* args, int count, uint64_t*) {
    Physics* physics = recordOf(natives::entityAt(args, count, 0));
    // The entity takes slots 0 and 1, so the type is at 2 and the vector starts at 3. The flags
    // aren't read.
    if (!physics || natives::u32At(args, count, 2) != 1) return;
    const Vec3 push = natives::vectorAt(args, count, 3);
    // Pushes made before the same step add up, and move applies the sum once and clears it.
    physics->pending.x += push.x;
    physics->pending.y += push.y;
    physics->pending.z += push.z;
    ++physics->pushes;
}

// Velocity is updated before position, so the new speed already counts in this step: falling from
// rest with dt 0.1, v.z becomes -0.981 and the body drops 0.0981.
void move(world::Body& body, Physics& physics, float dt) {
    Vec3& v = physics.velocity;
    v.x += physics.pending.x;
    v.y += physics.pending.y;
    v.z += physics.pending.z;
    physics.pending = Vec3{};
    physics.groundTook = 0;
    const float ground = groundUnder(body.position);
    const bool onGround = body.position.z <= ground + kOnGround;
    // Only a body not moving upward is held, so an upward push can lift it off. The downward speed
    // the ground cancels is kept for tests to read: v.z of -5 gives groundTook 5.
    if (onGround && v.z <= 0) {
        physics.groundTook = -v.z;
        v.z = 0;
    } else {
        v.z -= kGravity * dt;
    }
    body.position.x += v.x * dt;
    body.position.y += v.y * dt;
    body.position.z += v.z * dt;
    // Looked up again because the move may have carried the body over another area with a
    // different height.
    const float groundThere = groundUnder(body.position);
    // Stops a fall that would end below the ground in this step. groundTook isn't touched here; it
    // covers only a body that began the step on the ground.
    if (body.position.z <= groundThere) {
        body.position.z = groundThere;
        if (v.z < 0) v.z = 0;
    }
    float surface = 0;
    const bool wet = terrain::water(body.position.x, body.position.y, &surface) && body.position.z < surface;
    // A body below the water surface doesn't count as in the air, however deep the ground lies.
    setFlag(body, SIM_IN_AIR, body.position.z > groundThere + kOnGround && !wet);
    body.state.speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

namespace vehicle_physics {

// Fails for a vehicle not set moving, leaving out unwritten.
bool velocityOf(Entity vehicle, Vec3* out) {
    const Physics* physics = recordOf(vehicle);
    if (!physics || !physics->moving) return false;
    *out = physics->velocity;
    return true;
}

bool setVelocity(Entity vehicle, const Vec3& velocity) {
    Physics* physics = recordOf(vehicle);
    if (!physics || !physics->moving) return false;
    physics->velocity = Vec3{velocity.x, velocity.y, velocity.z, 0.0f};
    return true;
}

bool inWater(const world::Body& body) {
    float surface = 0;
    return terrain::water(body.position.x, body.position.y, &surface) && body.position.z < surface;
}

// True only while a test has broken the reading; otherwise out is left alone.
bool speedReading(Entity vehicle, float* out) {
    const Physics* physics = recordOf(vehicle);
    if (!physics || !physics->speedBroken) return false;
    *out = physics->speedShown;
    return true;
}

void step(float seconds) {
    world::forEachBody([&](Entity, world::Body& body) {
        if (body.physics.moving) move(body, body.physics, seconds);
    });
}

}  // namespace vehicle_physics

namespace natives {

void registerVehiclePhysics() {
    add(kGameTimer, 0, gameTimer);
    add(kUprightValue, 2, uprightValue);
    add(kApplyForceFlagged, 9, applyForceFlagged);
}

}  // namespace natives

// A null velocity takes the vehicle out of the physics step, so it stays where it is. Either way
// pushes not yet applied are dropped, while the push count and tilt remain.
SIM_API int sim_setVehicleMoving(Entity vehicle, const Vec3* velocity) {
    Physics* physics = recordOf(vehicle);
    if (!physics) return 0;
    physics->moving = velocity != nullptr;
    physics->velocity = velocity ? Vec3{velocity->x, velocity->y, velocity->z, 0.0f} : Vec3{};
    physics->pending = Vec3{};
    return 1;
}

SIM_API int sim_vehiclePhysics(Entity vehicle, SimVehiclePhysics* out) {
    const Physics* physics = recordOf(vehicle);
    if (!physics || !out) return 0;
    *out = SimVehiclePhysics{physics->velocity, physics->groundTook, physics->pushes, physics->pitch, physics->roll};
    return 1;
}

// Angles are in degrees. They feed the upright value and the snapshot; move doesn't use them.
SIM_API int sim_setVehicleTilt(Entity vehicle, float pitch, float roll) {
    Physics* physics = recordOf(vehicle);
    if (!physics) return 0;
    physics->pitch = pitch;
    physics->roll = roll;
    return 1;
}

// Changes only what speedReading gives; the velocity and the speed computed by move stay as they
// are.
SIM_API int sim_setVehicleSpeedReading(Entity vehicle, int broken, float reading) {
    Physics* physics = recordOf(vehicle);
    if (!physics) return 0;
    physics->speedBroken = broken != 0;
    physics->speedShown = reading;
    return 1;
}
