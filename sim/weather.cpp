// The game's weather and the snow level override in the stand-in image: the two current weather
// types (previous and next, equal once it has settled), the frozen flag, the weather scripts force,
// the types the game has loaded and those it remaps to others, the timecycle modifier in force (which
// the game can replace with its own), the wind, the rain level, lightning strikes, the clock's pause,
// and 1.0.2.1's snow level float with the code that loads it.
//
// Index: state; the image; the sim's own calls; controls.
#include <windows.h>

#include <cstring>
#include <map>
#include <set>

#include "internal.h"

namespace {

// ---- state -------------------------------------------------------------------------------------

// util::joaat("am_clear"): the weather the game starts in.
constexpr uint32_t kStartWeather = 0xCF3A0F21;
constexpr uint32_t kPageSize = 0x1000;
// The first index the game gives a timecycle module it puts in force.
constexpr int32_t kFirstModifierIndex = 300;
constexpr int32_t kNoModifier = -1;
// Where 1.0.2.1 keeps the snow level override, and the code that loads it: its two instructions and
// the load's displacement (bytes the sim never runs).
constexpr uint32_t kSnowLevelFloat = SIM_SNOW_LEVEL_FLOAT;
constexpr uint32_t kSnowCode = SIM_SNOW_CODE;
constexpr size_t kSnowCodeLength = 12;
// A negative override leaves the snow level to the weather.
constexpr float kNoOverride = -1.0f;

struct State {
    uint32_t previous = kStartWeather;
    uint32_t next = kStartWeather;
    bool frozen = false;
    uint32_t persistent = 0;
    uint32_t other = 0;
    std::set<uint32_t> unloaded;
    std::map<uint32_t, uint32_t> remaps;
    std::map<uint32_t, int32_t> moduleIndexes;
    uint32_t module = 0;
    int32_t modifier = kNoModifier;
    float strength = 0;
    float wind = -1.0f;
    float rainLevel = -1.0f;
    int lightning = 0;
    bool clockFrozen = false;
};
State state;
unsigned char* image = nullptr;

// ---- the image ---------------------------------------------------------------------------------

float* overrideFloat() {
    if (!image) return nullptr;
    unsigned char* at = image + kSnowLevelFloat;
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(at, &info, sizeof info) || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)))
        return nullptr;
    return reinterpret_cast<float*>(at);
}

}  // namespace

namespace weather_sim {

// ---- the sim's own calls -----------------------------------------------------------------------

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    image = nullptr;
    if (!base) return;
    std::vector<uint32_t> codePages;
    if (game_image::commitPage(base, sizeOfImage, kSnowCode, &codePages)) {
        std::memset(base + kSnowCode, 0xCC, kSnowCodeLength);
        DWORD previous = 0;
        VirtualProtect(base + (kSnowCode & ~(kPageSize - 1)), kPageSize, PAGE_EXECUTE_READ, &previous);
    }
    std::vector<uint32_t> dataPages;
    if (!game_image::commitPage(base, sizeOfImage, kSnowLevelFloat, &dataPages)) return;
    image = base;
    game_image::put(base + kSnowLevelFloat, kNoOverride);
}

void setWeatherType(uint32_t hash) {
    const auto remapped = state.remaps.find(hash);
    const uint32_t type = remapped == state.remaps.end() ? hash : remapped->second;
    if (state.unloaded.count(type)) return;
    state.previous = type;
    state.next = type;
}

void setFrozen(bool frozen) { state.frozen = frozen; }

void forcedWeather(uint32_t* persistent, uint32_t* other) {
    *persistent = state.persistent;
    *other = state.other;
}

void clearScriptWeather() { state.other = 0; }
void clearPersistentWeather() { state.persistent = 0; }

void setTimecycleModule(uint32_t module) {
    const auto known = state.moduleIndexes.find(module);
    const int32_t index = known != state.moduleIndexes.end()
                              ? known->second
                              : kFirstModifierIndex + static_cast<int32_t>(state.moduleIndexes.size());
    state.moduleIndexes[module] = index;
    state.module = module;
    state.modifier = index;
}

void setTimecycleStrength(float strength) { state.strength = strength; }
int32_t timecycleModifier() { return state.modifier; }
void clearTimecycleModifier() {
    state.module = 0;
    state.modifier = kNoModifier;
}
void setWind(float speed) { state.wind = speed; }
void setRainLevel(float level) { state.rainLevel = level; }
void strikeLightning() { ++state.lightning; }
void setClockFrozen(bool frozen) { state.clockFrozen = frozen; }
uint32_t previous() { return state.previous; }
uint32_t next() { return state.next; }

float snowLevel() {
    const float* override = overrideFloat();
    return override && *override >= 0 ? *override : 0.0f;
}

void reset() { state = State{}; }

}  // namespace weather_sim

// ---- controls ------------------------------------------------------------------------------------

SIM_API void sim_weatherState(SimWeather* out) {
    *out = SimWeather{};
    out->previous = state.previous;
    out->next = state.next;
    out->frozen = state.frozen;
    out->persistent = state.persistent;
    out->other = state.other;
    out->module = state.module;
    out->modifier = state.modifier;
    out->strength = state.strength;
    out->wind = state.wind;
    out->rainLevel = state.rainLevel;
    out->lightning = state.lightning;
    out->clockFrozen = state.clockFrozen;
    const float* override = overrideFloat();
    out->snowOverride = override ? *override : kNoOverride;
}

SIM_API void sim_setWeatherTypeLoaded(uint32_t hash, int loaded) {
    if (loaded)
        state.unloaded.erase(hash);
    else
        state.unloaded.insert(hash);
}

SIM_API void sim_setWeatherRemap(uint32_t from, uint32_t to) {
    if (from == to)
        state.remaps.erase(from);
    else
        state.remaps[from] = to;
}

SIM_API void sim_scriptChangesWeather(uint32_t hash) {
    state.previous = state.next;
    state.next = hash;
}

SIM_API void sim_setForcedWeather(uint32_t persistent, uint32_t other) {
    state.persistent = persistent;
    state.other = other;
}

SIM_API void sim_replaceTimecycleModifier(int32_t index) { state.modifier = index; }
