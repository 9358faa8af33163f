#pragma once
// The game's natives of Jason's and Lucia's records, each spelled once beside its typed wrapper: the
// relationship between the two (its value and grade) and each one's criminal profile (the condition,
// the score and the profile value the game derives from them).
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "game/natives.h"

namespace natives::records {

// ---- the relationship ----
// 0 to 100.
constexpr uint64_t kRelationshipValue = 0x90E741FD01D39097ULL;
inline float relationshipValue() { return natives::readFloat(natives::call(kRelationshipValue)); }

// The game takes it only inside the story range its record holds.
constexpr uint64_t kSetRelationshipValue = 0xE511D254B392363DULL;
inline void setRelationshipValue(int32_t value) { natives::call(kSetRelationshipValue, value, int32_t{0}); }

constexpr uint64_t kSetRelationshipGrade = 0x3F29BC097139E9E0ULL;
inline void setRelationshipGrade(int32_t grade) { natives::call(kSetRelationshipGrade, grade); }

// ---- the criminal profile, by character id ----
// 3 is Irredeemable.
constexpr uint64_t kProfileCondition = 0x8E7E5529D775CC9FULL;
inline int32_t profileCondition(uint32_t character) { return natives::readI32(natives::call(kProfileCondition, character)); }

// -100 to 10.
constexpr uint64_t kProfileScore = 0xDBC5FD94E329B1B7ULL;
inline float profileScore(uint32_t character) { return natives::readFloat(natives::call(kProfileScore, character)); }

// 7, 5, 4 or 2 for a profile the game has named.
constexpr uint64_t kProfileValue = 0x6FD083FFCF8D1155ULL;
inline int32_t profileValue(uint32_t character) { return natives::readI32(natives::call(kProfileValue, character)); }

constexpr uint64_t kSetProfileCondition = 0xB99BA0E3611EFFBBULL;
inline void setProfileCondition(uint32_t character, int32_t condition) {
    natives::call(kSetProfileCondition, character, condition);
}

constexpr uint64_t kSetProfileScore = 0x4FA3A918D3A62600ULL;
inline void setProfileScore(uint32_t character, float score) { natives::call(kSetProfileScore, character, score); }

}  // namespace natives::records
