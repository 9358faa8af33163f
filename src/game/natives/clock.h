#pragma once
// The game's clock, timer, weather and waypoint natives, each spelled once beside its typed wrapper.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::clock {

// ---- the game's time of day ----
constexpr uint64_t kHours = 0x3D4E6E6637D30DF7ULL;
inline int32_t clockHours() { return game::readI32(game::call(kHours)); }

constexpr uint64_t kMinutes = 0x47DC2440B1E9DDCEULL;
inline int32_t clockMinutes() { return game::readI32(game::call(kMinutes)); }

// ---- the game's timer ----
// Milliseconds of game time, as the game counts them for its own frames.
constexpr uint64_t kGameTimer = 0x582C0998B0981713ULL;
inline int32_t gameTimer() { return game::readI32(game::call(kGameTimer)); }

// ---- the map waypoint ----
constexpr uint64_t kWaypointActive = 0x3954A11BDFD4E440ULL;
inline bool waypointActive() { return game::readBool(game::call(kWaypointActive)); }

// Where the waypoint is; only meaningful while it is active.
constexpr uint64_t kWaypointPosition = 0x3C0878C4D64CF2F8ULL;
inline Vec3 waypointPosition() { return game::readVec3(game::call(kWaypointPosition)); }

// ---- asked for by the Diagnostics page; their wrappers come with the features that call them ----
constexpr uint64_t SET_TIME_SCALE = 0xAF7AB7A9697D509FULL;
constexpr uint64_t SET_WEATHER_TYPE = 0x01F6A4A5A6E8B0E5ULL;
constexpr uint64_t SET_WEATHER_TYPE_FROZEN = 0x247EEB5028B53208ULL;
constexpr uint64_t GET_FORCED_WEATHER = 0x0A2C87B322A9F541ULL;

}  // namespace natives::clock
