#pragma once
// The game's ped combat natives, each spelled once beside its typed wrapper: the four small combat
// settings, the combat attributes and floats by the game's own numbers (game/engine_build.h maps the
// program's numbers to the running build's), and whom a ped fights.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::combat {

// ---- the four settings, each a value of the build table's map for it ----
constexpr uint64_t kSetSetting0 = 0xC94D0257389DD3F2ULL;
inline void setPedCombatSetting0(const Entity& ped, int32_t value) { natives::call(kSetSetting0, ped, value); }

constexpr uint64_t kSetSetting1 = 0x65042FA8B2635EFFULL;
inline void setPedCombatSetting1(const Entity& ped, int32_t value) { natives::call(kSetSetting1, ped, value); }

constexpr uint64_t kSetSetting2 = 0x4DC1B684C39F98B8ULL;
inline void setPedCombatSetting2(const Entity& ped, int32_t value) { natives::call(kSetSetting2, ped, value); }

constexpr uint64_t kSetSetting3 = 0x67DC25B5F8FC46F8ULL;
inline void setPedCombatSetting3(const Entity& ped, int32_t value) { natives::call(kSetSetting3, ped, value); }

// ---- attributes and floats, by the game's number ----
constexpr uint64_t kSetAttribute = 0xF86A1FE660886B8CULL;
inline void setPedCombatAttribute(const Entity& ped, int32_t number, bool on) {
    natives::call(kSetAttribute, ped, number, on);
}

constexpr uint64_t kGetAttribute = 0x91D61B1C33D4DFA6ULL;
inline bool pedCombatAttribute(const Entity& ped, int32_t number) {
    return natives::readBool(natives::call(kGetAttribute, ped, number));
}

constexpr uint64_t kSetFloat = 0xBE1267E300BE4B4EULL;
inline void setPedCombatFloat(const Entity& ped, int32_t number, float value) {
    natives::call(kSetFloat, ped, number, value);
}

constexpr uint64_t kGetFloat = 0xFAF7F6F5AD20075EULL;
inline float pedCombatFloat(const Entity& ped, int32_t number) {
    return natives::readFloat(natives::call(kGetFloat, ped, number));
}

// ---- whom the ped fights ----
constexpr uint64_t kInCombatWith = 0x9959D871B7A60E03ULL;
inline bool pedInCombatWith(const Entity& ped, const Entity& target) {
    return natives::readBool(natives::call(kInCombatWith, ped, target));
}

// Whom the game has the ped fighting, null when nobody.
constexpr uint64_t kCombatTarget = 0x6BFF5F4A3299015DULL;
inline Entity pedCombatTarget(const Entity& ped) { return natives::readEntity(natives::call(kCombatTarget, ped)); }

}  // namespace natives::combat
