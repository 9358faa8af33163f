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
inline int32_t clockHours() { return natives::readI32(natives::call(kHours)); }

constexpr uint64_t kMinutes = 0x47DC2440B1E9DDCEULL;
inline int32_t clockMinutes() { return natives::readI32(natives::call(kMinutes)); }

// Sets the clock to hour:minute (the last two words are 0).
constexpr uint64_t kSetClockTime = 0x04D21127C5AD3A60ULL;
inline void setClockTime(int32_t hour, int32_t minute) { natives::call(kSetClockTime, hour, minute, 0, 0); }

// Stops the clock (true) or lets it run again; the second word is 0.
constexpr uint64_t kPauseClock = 0x6D40C881B2E5A6F3ULL;
inline void pauseClock(bool frozen) { natives::call(kPauseClock, frozen, 0); }

// ---- the game's timer ----
// Milliseconds of game time, as the game counts them for its own frames.
constexpr uint64_t kGameTimer = 0x582C0998B0981713ULL;
inline int32_t gameTimer() { return natives::readI32(natives::call(kGameTimer)); }

// ---- the map waypoint ----
constexpr uint64_t kWaypointActive = 0x3954A11BDFD4E440ULL;
inline bool waypointActive() { return natives::readBool(natives::call(kWaypointActive)); }

// Where the waypoint is; only meaningful while it is active.
constexpr uint64_t kWaypointPosition = 0x3C0878C4D64CF2F8ULL;
inline Vec3 waypointPosition() { return natives::readVec3(natives::call(kWaypointPosition)); }

// ---- the game's speed: 1.0 normal, below it slow motion; held while it is sent ----
constexpr uint64_t kSetTimeScale = 0xAF7AB7A9697D509FULL;
inline void setTimeScale(float scale) { natives::call(kSetTimeScale, scale); }

// ---- asked for by the Diagnostics page; their wrappers come with the features that call them ----
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ULL;
constexpr uint64_t kSetWeatherTypeFrozen = 0x247EEB5028B53208ULL;
constexpr uint64_t kGetForcedWeather = 0x0A2C87B322A9F541ULL;

// ---- weather: the game's two current types, forcing, timecycle modules, wind, rain, snow ----
// The type the weather comes from and the one it goes to (equal when it has settled).
constexpr uint64_t kPreviousWeather = 0x4358CD16B414BD51ULL;
inline uint32_t previousWeather() { return natives::readU32(natives::call(kPreviousWeather)); }
constexpr uint64_t kNextWeather = 0x09D5557CAEFDE2C9ULL;
inline uint32_t nextWeather() { return natives::readU32(natives::call(kNextWeather)); }

// The seven 32-bit values: the type, then the game's six words of how it changes.
inline void setWeatherType(uint32_t type, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
    natives::call(kSetWeatherType, type, a, b, c, d, e, f);
}
inline void setWeatherTypeFrozen(bool frozen) { natives::call(kSetWeatherTypeFrozen, frozen); }

// The weather a script holds: the persistent one and the other, each 0 when none.
struct ForcedWeather {
    uint32_t persistent = 0;
    uint32_t other = 0;
};
inline ForcedWeather forcedWeather() {
    natives::OutArea persistent;
    natives::OutArea other;
    natives::call(kGetForcedWeather, &persistent, &other);
    return {static_cast<uint32_t>(persistent.words[0]), static_cast<uint32_t>(other.words[0])};
}

// The two natives that drop the weather a script forces, and the one that drops the persistent one.
constexpr uint64_t kClearOverrideWeather = 0x9001C33C7F5C670EULL;
constexpr uint64_t kClearForcedWeather = 0xECE1B51627A201A3ULL;
inline void clearScriptWeather() {
    natives::call(kClearOverrideWeather);
    natives::call(kClearForcedWeather);
}
constexpr uint64_t kClearPersistentWeather = 0x1354C38D91A58041ULL;
inline void clearPersistentWeather() { natives::call(kClearPersistentWeather, 0, 0); }

// A timecycle module of the game in force over the weather, fading in over the seconds, at a strength.
constexpr uint64_t kSetTimecycleModule = 0x0B7E27F3006D85F6ULL;
inline void setTimecycleModule(uint32_t module, float seconds) { natives::call(kSetTimecycleModule, module, seconds); }
constexpr uint64_t kTimecycleStrength = 0x3AB3C0C80248B363ULL;
inline void setTimecycleStrength(float strength) { natives::call(kTimecycleStrength, strength); }
// The modifier the game has in force now, by its index.
constexpr uint64_t kTimecycleModifierIndex = 0x6C1D4C2C58FAC6BDULL;
inline int32_t timecycleModifierIndex() { return natives::readI32(natives::call(kTimecycleModifierIndex)); }
constexpr uint64_t kClearTimecycleModifier = 0x29CB6E04F1C0B50DULL;
inline void clearTimecycleModifier() { natives::call(kClearTimecycleModifier); }

// -1 hands the wind, and the rain level, back to the weather.
constexpr uint64_t kSetWindSpeed = 0x23FB56602FF3D27DULL;
inline void setWindSpeed(float speed) { natives::call(kSetWindSpeed, speed); }
constexpr uint64_t kSetRainLevel = 0xD97CF029E6C203FAULL;
inline void setRainLevel(float level) { natives::call(kSetRainLevel, level); }

constexpr uint64_t kForceLightning = 0xAEF05F7FC9624A4DULL;
inline void forceLightning() { natives::call(kForceLightning); }

// The snow level the game draws with now.
constexpr uint64_t kSnowLevel = 0xBE41E8F6E1A28D8FULL;
inline float snowLevel() { return natives::readFloat(natives::call(kSnowLevel)); }

}  // namespace natives::clock
