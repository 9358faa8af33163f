#pragma once
// The game's natives of an animal the player plays, each spelled once beside its typed wrapper: the
// animal and flier tests, its cries, barks and warnings, the lunge at a ped, the jump and fly tasks,
// and the damage one entity does to another.
//
// Owns nothing: every call asks the game or gives it an order at once.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::animal {

// Non-zero for a ped of an animal model.
constexpr uint64_t kIsAnimal = 0x0BAB99D665EFF0E3ULL;
inline bool pedIsAnimal(const Entity& ped) { return natives::readBool(natives::call(kIsAnimal, ped)); }

// Non-zero for an animal the game lets fly.
constexpr uint64_t kFlies = 0x9ED3B6563CB95AB9ULL;
inline bool pedFlies(const Entity& ped) { return natives::readBool(natives::call(kFlies, ped)); }

// The ped cries out: 1 hurt, 2 an attack into thin air.
constexpr uint64_t kCry = 0xFC75A31343651E99ULL;
constexpr int32_t kCryHurt = 1;
constexpr int32_t kCryAttack = 2;
inline void cry(const Entity& ped, int32_t kind) { natives::call(kCry, ped, kind, 0.0f, int32_t{0}, int32_t{0}); }

// The animal lunges at the target (0, 1 as the game takes them).
constexpr uint64_t kLunge = 0x30660C9711C55BEBULL;
inline void lungeAt(const Entity& ped, const Entity& target) {
    natives::call(kLunge, ped, target, int32_t{0}, int32_t{1});
}

// A dog barks at the target (itself when there is none).
constexpr uint64_t kBark = 0xC94D0C0D7C403E07ULL;
inline void barkAt(const Entity& ped, const Entity& target) { natives::call(kBark, ped, target, int32_t{0}); }

// Any other animal warns the target off for the milliseconds.
constexpr uint64_t kWarn = 0x8499F169069F0C2AULL;
inline void warnOff(const Entity& ped, const Entity& target, int32_t ms) { natives::call(kWarn, ped, target, ms); }

// The ped's own jump, where its model has one.
constexpr uint64_t kJumpTask = 0xFB1F984EF51BF79EULL;
inline void taskJump(const Entity& ped) { natives::call(kJumpTask, ped, int32_t{1}); }

// TASK_FLY_TO_COORD: a bird flies to the point at the speed; land set, it comes down there.
constexpr uint64_t kFlyTo = 0x6258DFBD29303D2AULL;
inline void taskFlyTo(const Entity& ped, float speed, const Vec3& point, bool land) {
    natives::call(kFlyTo, ped, speed, point, int32_t{land ? 1 : 0}, int32_t{0});
}

// The target takes the damage, done by the attacker with the weapon.
constexpr uint64_t kDamage = 0x29C0E72B968EA831ULL;
inline void damageEntity(const Entity& target, int32_t damage, const Entity& attacker, uint32_t weapon) {
    natives::call(kDamage, target, damage, int32_t{0}, attacker, int32_t{0}, weapon);
}

}  // namespace natives::animal
