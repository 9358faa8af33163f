#pragma once
// The game's fire natives, each spelled once beside its typed wrapper: explosions and script fires at
// a point.
//
// Owns nothing: every call gives the game an order at once.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::fire {

// An explosion of the game's type (0 to 80) at the point, scaled by size, heard or silent; the two
// words after those are always 0 and 1.0 here.
constexpr uint64_t kAddExplosion = 0x6256DACF8290A709ULL;
inline void addExplosion(const Vec3& at, int32_t type, float size, bool audible) {
    natives::call(kAddExplosion, at, type, size, audible, 0, 1.0f);
}

// A fire at the point; the four words after it are always 25.0, 0, 1.0 and 0 here.
constexpr uint64_t kStartScriptFire = 0xFBAFC777947C9E81ULL;
inline void startScriptFire(const Vec3& at) { natives::call(kStartScriptFire, at, 25.0f, 0, 1.0f, 0); }

}  // namespace natives::fire
