#pragma once
// The game's natives of no other area, each spelled once beside its typed wrapper: the ground probe,
// the water surface and the loading screen.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::misc {

// The ground's height under the probe (its x and y, looking down from its z): true with *height set,
// bits as the game wrote them, when found; *height is left alone otherwise.
constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ULL;
inline bool groundZFor(const Vec3& probe, float* height) {
    game::OutArea found;
    game::OutArea unread;
    if (!game::readBool(game::call(kGroundZ, probe, &found, &unread))) return false;
    *height = game::readFloat(found.words);
    return true;
}

// The water surface under the point, looking down from its z: true with *height set when there is
// water; *height is left alone otherwise.
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ULL;
inline bool waterHeightAt(const Vec3& point, float* height) {
    game::OutArea found;
    if (!game::readBool(game::call(kWaterHeight, point, &found))) return false;
    *height = game::readFloat(found.words);
    return true;
}

constexpr uint64_t kLoadingScreen = 0x20D007B80AB8D37FULL;
inline bool loadingScreenUp() { return game::readBool(game::call(kLoadingScreen)); }

}  // namespace natives::misc
