// Natives about any entity. Every one takes the entity as its first two words; a handle that names
// nothing reads as zeros and writes nothing.
#include <cmath>

#include "internal.h"

namespace {

constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ULL;
constexpr uint64_t kIsEntityAPed = 0xD225B15A307E896EULL;
constexpr uint64_t kEntityPosition = 0x6C660BB25792A0F9ULL;
constexpr uint64_t kEntityHeading = 0x91D0AAF83DCF226AULL;
constexpr uint64_t kEntityModel = 0x6DEF2C9A2589560CULL;
constexpr uint64_t kSetEntityPosition = 0xF9F5FD94F97BC258ULL;
constexpr uint64_t kSetEntityHeading = 0xBA3B9AE430D463F9ULL;
constexpr uint64_t kSetEntityVisible = 0x37B27ED0E86B4B03ULL;
constexpr uint64_t kOffsetInWorld = 0x4F1ED7B7E7660CD7ULL;
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50BULL;

void entityExists(const uint64_t* args, int count, uint64_t* result) {
    natives::answer32(result, natives::bodyAt(args, count, 0) ? 1 : 0);
}

void isEntityAPed(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    natives::answer32(result, body && body->type == SIM_PED ? 1 : 0);
}

// Entity, then a 0 word; the position as {x, y, z, 0} in the first 16 bytes.
void entityPosition(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = natives::bodyAt(args, count, 0))
        natives::answerVector(result, world::positionOf(*body));
}

void entityHeading(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = natives::bodyAt(args, count, 0))
        natives::answer32(result, natives::bitsOf(body->heading));
}

void entityModel(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = natives::bodyAt(args, count, 0)) result[0] = body->model;
}

// Entity, the vector as two words, then four flags and a -1.0f the game wants but the sim doesn't
// read. A seated ped is taken out of its vehicle first. It answers nothing.
void setEntityPosition(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body || count < 4) return;
    world::leaveVehicle(natives::entityAt(args, count, 0));
    Vec3 at = natives::vectorAt(args, count, 2);
    at.w = 0.0f;
    body->position = at;
}

// Entity, heading in radians as a float word.
void setEntityHeading(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0)) body->heading = natives::floatAt(args, count, 2);
}

// Entity, a 32-bit visible flag.
void setEntityVisible(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0)) body->visible = natives::u32At(args, count, 2) != 0;
}

// Entity, an offset vector in the entity's own axes (x to its right, y ahead, z up); the world
// position of that point. Heading 0 looks along +y and grows counter-clockwise, in radians.
void offsetInWorld(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    const Vec3 offset = natives::vectorAt(args, count, 2);
    const Vec3 from = world::positionOf(*body);
    const float c = std::cos(body->heading);
    const float s = std::sin(body->heading);
    natives::answerVector(result, Vec3{from.x + offset.x * c - offset.y * s, from.y + offset.x * s + offset.y * c,
                                       from.z + offset.z, 0.0f});
}

// Vehicle, the speed in m/s as a float word, a 0 word: the vehicle goes forward at that speed, which
// the speed native answers from then on; one the game moves keeps its vertical velocity.
void forwardSpeed(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body || body->type != SIM_VEHICLE) return;
    const float speed = natives::floatAt(args, count, 2);
    body->state.speed = speed;
    const Entity vehicle = natives::entityAt(args, count, 0);
    Vec3 velocity;
    if (!vehicle_physics::velocityOf(vehicle, &velocity)) return;
    const Vec3 ahead = motion::forward(*body);
    vehicle_physics::setVelocity(vehicle, Vec3{ahead.x * speed, ahead.y * speed, velocity.z, 0.0f});
}

}  // namespace

namespace natives {

void registerEntity() {
    add(kEntityExists, 2, entityExists);
    add(kIsEntityAPed, 2, isEntityAPed);
    add(kEntityPosition, 3, entityPosition);
    add(kEntityHeading, 2, entityHeading);
    add(kEntityModel, 2, entityModel);
    add(kSetEntityPosition, 9, setEntityPosition);
    add(kSetEntityHeading, 3, setEntityHeading);
    add(kSetEntityVisible, 3, setEntityVisible);
    add(kOffsetInWorld, 4, offsetInWorld);
    add(kForwardSpeed, 4, forwardSpeed);
}

}  // namespace natives
