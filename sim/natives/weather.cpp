// Natives of the game's weather, timecycle modules, wind, rain, snow level, lightning and the clock's
// setting and pause, answering from the weather the sim keeps (sim/weather.cpp).
#include <cstring>

#include "internal.h"

namespace {

constexpr uint64_t kPreviousWeather = 0x4358CD16B414BD51ULL;
constexpr uint64_t kNextWeather = 0x09D5557CAEFDE2C9ULL;
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ULL;
constexpr uint64_t kSetWeatherTypeFrozen = 0x247EEB5028B53208ULL;
constexpr uint64_t kGetForcedWeather = 0x0A2C87B322A9F541ULL;
constexpr uint64_t kClearOverrideWeather = 0x9001C33C7F5C670EULL;
constexpr uint64_t kClearForcedWeather = 0xECE1B51627A201A3ULL;
constexpr uint64_t kClearPersistentWeather = 0x1354C38D91A58041ULL;
constexpr uint64_t kSetTimecycleModule = 0x0B7E27F3006D85F6ULL;
constexpr uint64_t kTimecycleStrength = 0x3AB3C0C80248B363ULL;
constexpr uint64_t kTimecycleModifierIndex = 0x6C1D4C2C58FAC6BDULL;
constexpr uint64_t kClearTimecycleModifier = 0x29CB6E04F1C0B50DULL;
constexpr uint64_t kSetWindSpeed = 0x23FB56602FF3D27DULL;
constexpr uint64_t kSetRainLevel = 0xD97CF029E6C203FAULL;
constexpr uint64_t kForceLightning = 0xAEF05F7FC9624A4DULL;
constexpr uint64_t kSnowLevel = 0xBE41E8F6E1A28D8FULL;
constexpr uint64_t kSetClockTime = 0x04D21127C5AD3A60ULL;
constexpr uint64_t kPauseClock = 0x6D40C881B2E5A6F3ULL;

using natives::answer32;
using natives::floatAt;
using natives::u32At;
using natives::wordAt;

// Only the word's low byte decides, since a bool argument fills one byte and the rest may hold
// leftovers: 0x100 reads as false, 0x101 as true.
bool boolAt(const uint64_t* args, int count, int at) { return (u32At(args, count, at) & 0xFF) != 0; }

// The address is a pointer the script passed as a plain word. Zero skips the write; any other
// value must point to four writable bytes. The memcpy asks no alignment of it.
void writeThrough(uint64_t address, uint32_t value) {
    if (address) std::memcpy(reinterpret_cast<void*>(address), &value, sizeof value);
}

// Answers through the script's two pointers and leaves the result word alone. Both locals start at
// 0, so a defined value is written whatever the call fills in, and a null pointer for one doesn't
// stop the other.
void forcedWeather(const uint64_t* args, int count, uint64_t*) {
    uint32_t persistent = 0;
    uint32_t other = 0;
    weather_sim::forcedWeather(&persistent, &other);
    writeThrough(wordAt(args, count, 0), persistent);
    writeThrough(wordAt(args, count, 1), other);
}

}  // namespace

namespace natives {

// The handlers keep nothing themselves: setters hand their words on without clamping, so any limit
// on wind, rain or strength has to come from weather_sim.
void registerWeather() {
    add(kPreviousWeather, 0, [](const uint64_t*, int, uint64_t* r) { answer32(r, weather_sim::previous()); });
    add(kNextWeather, 0, [](const uint64_t*, int, uint64_t* r) { answer32(r, weather_sim::next()); });
    // Takes seven words but acts on the first alone; the other six have no effect.
    add(kSetWeatherType, 7,
        [](const uint64_t* a, int n, uint64_t*) { weather_sim::setWeatherType(u32At(a, n, 0)); });
    add(kSetWeatherTypeFrozen, 1, [](const uint64_t* a, int n, uint64_t*) { weather_sim::setFrozen(boolAt(a, n, 0)); });
    add(kGetForcedWeather, 2, forcedWeather);
    add(kClearOverrideWeather, 0, [](const uint64_t*, int, uint64_t*) { weather_sim::clearScriptWeather(); });
    // Shares its action with the override clear above, so calling either native, or both, ends in
    // the same clearScriptWeather.
    add(kClearForcedWeather, 0, [](const uint64_t*, int, uint64_t*) { weather_sim::clearScriptWeather(); });
    add(kClearPersistentWeather, 2, [](const uint64_t*, int, uint64_t*) { weather_sim::clearPersistentWeather(); });
    add(kSetTimecycleModule, 2,
        [](const uint64_t* a, int n, uint64_t*) { weather_sim::setTimecycleModule(u32At(a, n, 0)); });
    add(kTimecycleStrength, 1,
        [](const uint64_t* a, int n, uint64_t*) { weather_sim::setTimecycleStrength(floatAt(a, n, 0)); });
    // The cast keeps the bits of a negative index, so -1 would reach the script as 0xFFFFFFFF and
    // read back as -1 in a signed int.
    add(kTimecycleModifierIndex, 0, [](const uint64_t*, int, uint64_t* r) {
        answer32(r, static_cast<uint32_t>(weather_sim::timecycleModifier()));
    });
    add(kClearTimecycleModifier, 0, [](const uint64_t*, int, uint64_t*) { weather_sim::clearTimecycleModifier(); });
    add(kSetWindSpeed, 1, [](const uint64_t* a, int n, uint64_t*) { weather_sim::setWind(floatAt(a, n, 0)); });
    add(kSetRainLevel, 1, [](const uint64_t* a, int n, uint64_t*) { weather_sim::setRainLevel(floatAt(a, n, 0)); });
    add(kForceLightning, 0, [](const uint64_t*, int, uint64_t*) { weather_sim::strikeLightning(); });
    // Sends the float's bit pattern, not a converted number: 0.5 goes out as 0x3F000000, where a
    // plain cast to an integer would give 0.
    add(kSnowLevel, 0, [](const uint64_t*, int, uint64_t* r) { answer32(r, bitsOf(weather_sim::snowLevel())); });
    // Hour and minute come from the first two words and the last argument is a fixed 0, so a
    // script's 6, 30, 45 sets the same time as 6, 30, 0.
    add(kSetClockTime, 4, [](const uint64_t* a, int n, uint64_t*) {
        sim_setGameTime(static_cast<int>(u32At(a, n, 0)), static_cast<int>(u32At(a, n, 1)), 0);
    });
    // Goes by the first word's low byte, so one native both pauses and resumes; the second word is
    // ignored.
    add(kPauseClock, 2, [](const uint64_t* a, int n, uint64_t*) { weather_sim::setClockFrozen(boolAt(a, n, 0)); });
}

}  // namespace natives
