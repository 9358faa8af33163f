// Natives about any entity. Every one takes the entity as its first two words; a handle that names
// nothing reads as zeros and writes nothing.
#include <cstring>

#include "internal.h"

namespace {

constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ULL;
constexpr uint64_t kEntityPosition = 0x6C660BB25792A0F9ULL;
constexpr uint64_t kEntityHeading = 0x91D0AAF83DCF226AULL;
constexpr uint64_t kEntityModel = 0x6DEF2C9A2589560CULL;
constexpr uint64_t kSetEntityPosition = 0xF9F5FD94F97BC258ULL;

world::Body* bodyOf(const uint64_t* args, int count) {
    return count >= 2 ? world::find(Entity{args[0], args[1]}) : nullptr;
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void entityExists(const uint64_t* args, int count, uint64_t* result) { result[0] = bodyOf(args, count) ? 1 : 0; }

// Entity, then a 0 word; the position as {x, y, z, 0} in the first 16 bytes.
void entityPosition(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = bodyOf(args, count)) {
        const Vec3 at{body->position.x, body->position.y, body->position.z, 0.0f};
        std::memcpy(result, &at, sizeof at);
    }
}

void entityHeading(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = bodyOf(args, count)) result[0] = bitsOf(body->heading);
}

void entityModel(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = bodyOf(args, count)) result[0] = body->model;
}

// Entity, the vector as two words (x | y << 32, z | w << 32), then four flags and a -1.0f the game
// wants but the sim doesn't read. It answers nothing.
void setEntityPosition(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = bodyOf(args, count);
    if (!body || count < 4) return;
    body->position = Vec3{floatOf(static_cast<uint32_t>(args[2])), floatOf(static_cast<uint32_t>(args[2] >> 32)),
                          floatOf(static_cast<uint32_t>(args[3])), 0.0f};
}

}  // namespace

namespace natives {

void registerEntity() {
    add(kEntityExists, entityExists);
    add(kEntityPosition, entityPosition);
    add(kEntityHeading, entityHeading);
    add(kEntityModel, entityModel);
    add(kSetEntityPosition, setEntityPosition);
}

}  // namespace natives
