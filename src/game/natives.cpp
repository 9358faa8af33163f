/*
 * Turns the raw words a native call leaves in the game's result area into typed values, and
 * remembers which hashes the game knows. The invoke functions pass the area from call() straight
 * to a reader, which copies the answer out before another native can overwrite it. None of them
 * consults hasNative, so a caller unsure of a hash asks first.
 */
#include "game/natives.h"

#include <utility>
#include <vector>

namespace {

// The native cache, the two scripts' (one call never waits between its init and its call): searched
// linearly, appended one hash at a time, cleared only by the reset.
struct State {
    std::vector<std::pair<uint64_t, bool>> cache;
};
State state;

}  // namespace

namespace natives {

bool readBool(const uint64_t* area) { return readU32(area) != 0; }

// A result word of 0x100 is false here but true through readBool.
bool readByteBool(const uint64_t* area) { return *reinterpret_cast<const uint8_t*>(area) != 0; }

uint32_t readU32(const uint64_t* area) {
    uint32_t value;
    std::memcpy(&value, area, sizeof value);
    return value;
}

// 0xFFFFFFFF comes back as -1.
int32_t readI32(const uint64_t* area) { return static_cast<int32_t>(readU32(area)); }

float readFloat(const uint64_t* area) {
    float value;
    std::memcpy(&value, area, sizeof value);
    return value;
}

uint64_t readU64(const uint64_t* area) { return area[0]; }

Entity readEntity(const uint64_t* area) { return Entity{area[0], area[1]}; }

Vec3 readVec3(const uint64_t* area) {
    Vec3 vector;
    // Fields are copied as raw bytes, so Vec3's layout must match the area's.
    std::memcpy(static_cast<void*>(&vector), area, sizeof vector);
    return vector;
}

bool hasNative(uint64_t hash) {
    for (const auto& [known, present] : state.cache)
        if (known == hash) return present;
    const bool present = nativeExists(hash) != 0;
    // Absence is stored too, so a missing native isn't asked about again.
    state.cache.emplace_back(hash, present);
    return present;
}

void resetNativesState() { state = State{}; }

uint32_t invokeEntityToU32(uint64_t hash, const Entity& entity) { return readU32(call(hash, entity)); }

Entity invokeEntityU32ToEntity(uint64_t hash, const Entity& entity, uint32_t value) {
    return readEntity(call(hash, entity, value));
}

void invokeEntityU32U32(uint64_t hash, const Entity& entity, uint32_t first, uint32_t second) {
    call(hash, entity, first, second);
}

// The entity takes two words, so the native receives six: first, w0, w1, second, third, fourth.
uint64_t invokeU32EntityU32U32U32ToU64(uint64_t hash, uint32_t first, const Entity& entity, uint32_t second,
                                       uint32_t third, uint32_t fourth) {
    return readU64(call(hash, first, entity, second, third, fourth));
}

}  // namespace natives
