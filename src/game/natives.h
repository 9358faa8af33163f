#pragma once
// The one way into the game: a native called by its 64-bit hash with its argument words, the readers
// of the game's result area, the cache of which natives the running build has, and the generic call
// shapes through which the lab and the self test call natives named in their own files. Each native
// the program names is spelled once, with its typed wrapper, in game/natives/<area>.h: the rest of
// the program calls those wrappers, never call() itself. A file that names an area often aliases it,
// always by the one alias of that area: vn (vehicle), en (entity), mods (vehicle_mods), nos (nitrous),
// clk (clock), inv (inventory), task, camera, character, combat, streaming.
//
// Owns the native cache: {hash, present} pairs, filled on first use of each and kept for the plug-in's life.
// Uses RiriVode's nativeInit, nativePush64, nativeCall and nativeExists.
// Runs on the two RiriVode scripts only: the UI script's steps and menu actions, and the worker's
// jobs. One call never waits between its init and its call, so calls of the two scripts never
// interleave and nothing is locked.
#include <cstdint>
#include <cstring>

#include "core/ririvode.h"
#include "core/types.h"

namespace natives {

// An out-argument: a zeroed 16-byte area that the game fills; pushed as its address.
struct OutArea {
    uint64_t words[2] = {0, 0};
};

// ---- argument words: one 64-bit word per argument, an Entity and a Vec3 two ----
// A 32-bit integer, hash, character id or seat: the 32 bits in the low half and a zero high half, so -1
// is 0xFFFFFFFF.
inline uint64_t word(int32_t value) { return static_cast<uint32_t>(value); }
inline uint64_t word(uint32_t value) { return value; }
// A float's 32 bits in the low half (1.5 is 0x3FC00000).
inline uint64_t word(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline uint64_t word(bool value) { return value ? 1 : 0; }
// A ModelKey or any other 64-bit value, whole.
inline uint64_t word(uint64_t value) { return value; }
inline uint64_t word(OutArea* area) { return reinterpret_cast<uintptr_t>(area); }
// Any other type would be converted silently (a double, a long, a pointer): name the word instead.
template <typename T>
uint64_t word(T value) = delete;

// {x, y}: x in the low half, y in the high half.
inline uint64_t firstWord(const Vec3& vector) { return word(vector.x) | word(vector.y) << 32; }
// {z, w}: z in the low half, w in the high half.
inline uint64_t secondWord(const Vec3& vector) { return word(vector.z) | word(vector.w) << 32; }

inline void push(const Entity& entity) {
    nativePush64(entity.w0);
    nativePush64(entity.w1);
}
inline void push(const Vec3& vector) {
    nativePush64(firstWord(vector));
    nativePush64(secondWord(vector));
}
template <typename T>
void push(const T& value) {
    nativePush64(word(value));
}

// Calls a native: init with the hash, one push per argument word in argument order, the call. The
// area returned is the game's: read what is needed at once, before the next native call.
template <typename... Args>
const uint64_t* call(uint64_t hash, const Args&... args) {
    nativeInit(hash);
    (push(args), ...);
    return nativeCall();
}

// Calls a native that takes the address of a handle and may clear it (the delete natives and the like)
// with a fresh copy of the entity's handle, so the caller's stays as it was.
inline void callWithHandleCopy(uint64_t hash, const Entity& entity) {
    OutArea copy;
    copy.words[0] = entity.w0;
    copy.words[1] = entity.w1;
    call(hash, &copy);
}

// ---- reading the result area ----
// The first 32 bits, non-zero = true.
bool readBool(const uint64_t* area);
// The first byte only: the model predicates and the model-loaded test answer in one byte.
bool readByteBool(const uint64_t* area);
// The first 32 bits.
uint32_t readU32(const uint64_t* area);
int32_t readI32(const uint64_t* area);
float readFloat(const uint64_t* area);
// The first 64 bits: a ModelKey or any other 64-bit value.
uint64_t readU64(const uint64_t* area);
// The first 16 bytes, copied whole.
Entity readEntity(const uint64_t* area);
Vec3 readVec3(const uint64_t* area);

// Whether the running game build has the native; RiriVode is asked once per hash, the answer kept.
bool hasNative(uint64_t hash);
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetNativesState();

// ---- generic call shapes, for natives named in command files and checks ----
// entity -> the first 32 bits
uint32_t invokeEntityToU32(uint64_t hash, const Entity& entity);
// entity, u32 -> the 16-byte result as an Entity
Entity invokeEntityU32ToEntity(uint64_t hash, const Entity& entity, uint32_t value);
// entity, u32, u32; the result is ignored
void invokeEntityU32U32(uint64_t hash, const Entity& entity, uint32_t first, uint32_t second);
// u32, entity, u32, u32, u32 -> the first 64 bits
uint64_t invokeU32EntityU32U32U32ToU64(uint64_t hash, uint32_t first, const Entity& entity, uint32_t second,
                                       uint32_t third, uint32_t fourth);

}  // namespace natives
