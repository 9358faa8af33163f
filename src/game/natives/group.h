#pragma once
// The game's group and relationship natives, each spelled once beside its typed wrapper: a ped's group
// (a handle like an entity's) and membership, its relationship and home groups (32-bit hashes), how
// two peds stand to each other, and the calls of the bodyguards' fight logic named by their words.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::group {

// ---- groups ----
// The ped's group, null when none.
constexpr uint64_t kPedGroup = 0x4B18598A0E9D1ECCULL;
inline Entity pedGroup(const Entity& ped) { return natives::readEntity(natives::call(kPedGroup, ped)); }

constexpr uint64_t kIsGroupMember = 0xCB98EE6E644FE1C7ULL;
inline bool pedIsGroupMember(const Entity& ped, const Entity& group) {
    return natives::readBool(natives::call(kIsGroupMember, ped, group, 0));
}

constexpr uint64_t kSetGroupMember = 0x9A24CE4A60CB7F01ULL;
inline void setPedAsGroupMember(const Entity& ped, const Entity& group) { natives::call(kSetGroupMember, ped, group); }

// The bodyguards pass false right after a guard joins the player's group.
constexpr uint64_t kPedGroupFlag = 0x4C0DB9B8D1D0BDBFULL;
inline void callNativePedGroupFlag(const Entity& ped, const Entity& group, bool flag) {
    natives::call(kPedGroupFlag, ped, group, flag);
}

constexpr uint64_t kRemoveFromGroup = 0x04EB943D128BFF80ULL;
inline void removePedFromGroup(const Entity& ped) { natives::call(kRemoveFromGroup, ped); }

// ---- relationship groups ----
// The trace's "rel" and "group".
constexpr uint64_t kRelationshipGroup = 0x9D26A0FB82422FB7ULL;
inline uint32_t pedRelationshipGroup(const Entity& ped) { return natives::readU32(natives::call(kRelationshipGroup, ped)); }

constexpr uint64_t kSetRelationshipGroup = 0x7D62226D37F58B53ULL;
inline void setPedRelationshipGroup(const Entity& ped, uint32_t hash) {
    natives::call(kSetRelationshipGroup, ped, hash);
}

// The trace's "home".
constexpr uint64_t kHomeGroup = 0xE84E1C71BD022F0FULL;
inline uint32_t pedHomeGroup(const Entity& ped) { return natives::readU32(natives::call(kHomeGroup, ped)); }

constexpr uint64_t kSetHomeGroup = 0xAE786617524C0DF9ULL;
inline void setPedHomeGroup(const Entity& ped, uint32_t hash) { natives::call(kSetHomeGroup, ped, hash); }

// How the ped stands to the other (the trace's "relToMe").
constexpr uint64_t kRelationshipBetween = 0xF1508EDE145A52C5ULL;
inline int32_t relationshipBetween(const Entity& ped, const Entity& other) {
    return natives::readI32(natives::call(kRelationshipBetween, ped, other));
}

// ---- calls of the bodyguards' fight logic, named by their words ----
constexpr uint64_t kPedZeroB = 0x0E8BD0B87E6522A1ULL;
inline void callNativePedZeroB(const Entity& ped) { natives::call(kPedZeroB, ped, 0); }

constexpr uint64_t kPedZeroHash = 0x79B61FEAF10E504EULL;
inline void callNativePedZeroHash(const Entity& ped, uint32_t hash) { natives::call(kPedZeroHash, ped, 0, hash); }

constexpr uint64_t kPedPed = 0xC2735C01B8F8163DULL;
inline void callNativePedPed(const Entity& ped, const Entity& other) { natives::call(kPedPed, ped, other); }

constexpr uint64_t kPedPedOne = 0x05CB045DD0DA2651ULL;
inline void callNativePedPedOne(const Entity& ped, const Entity& other) { natives::call(kPedPedOne, ped, other, 1); }

}  // namespace natives::group
