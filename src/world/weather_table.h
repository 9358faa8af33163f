#pragma once
// The weather the game has, as the Time & Weather rows offer it: the 166 weather types in their seven
// groups (a type's hash is util::joaat of its id), the Rain row's timecycle modules, the Wind row's
// speeds, the snow presets and the slow motion presets.
//
// Owns those constant tables. Uses util::joaat for the hashes.
// Pure data: any thread.
#include <cstdint>

namespace weather_table {

struct WeatherType {
    const char* id;
    const char* label;  // English, translated where shown
    uint64_t group;     // 0 the main list, then the groups 1 to 6
};

constexpr int kTypeCount = 166;
constexpr int kGroupCount = 7;

// The types in table order.
extern const WeatherType kTypes[kTypeCount];
// util::joaat of the type's id.
uint32_t hashOf(int index);
// The first type with this hash or id, -1 when none has it.
int indexOfHash(uint32_t hash);
int indexOfId(const char* id);
// A group's English name ("" for the main list) and its link's description.
const char* groupName(uint64_t group);
const char* groupDescription(uint64_t group);

// The Rain row: its label and the game's timecycle module (null for "Weather Decides").
struct Rain {
    const char* label;
    const char* module;
};
constexpr int kRainCount = 6;
extern const Rain kRain[kRainCount];

// The Wind row: its label and the speed sent (-1 hands the wind back).
struct Wind {
    const char* label;
    float speed;
};
constexpr int kWindCount = 6;
constexpr int kWindGale = 5;
extern const Wind kWind[kWindCount];

// A snow preset: the weather it sets, the hail module's strength, the snow level and the wind (-1:
// the wind is left alone).
struct SnowPreset {
    const char* label;
    const char* weatherId;  // null for "Off"
    float hailStrength;
    float snowLevel;
    float wind;
};
constexpr int kSnowCount = 6;
constexpr int kSnowHeavy = 4;
extern const SnowPreset kSnow[kSnowCount];
// The module whose hail stands for falling snow.
constexpr const char* kHailModule = "w_mod_misc_hail";

// The Slow Motion Preset row.
struct SlowMotion {
    const char* label;
    float speed;
};
constexpr int kSlowMotionCount = 4;
extern const SlowMotion kSlowMotion[kSlowMotionCount];

}  // namespace weather_table
