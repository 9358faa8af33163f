/*
 * Holds the fixed data behind the weather page: the weather types with their groups, and the rain,
 * wind, snow and slow-motion choices, followed by lookups between index, id and hash. The tables
 * are constant and positions carry meaning, since menu rows and the stored choice are indices into
 * them. A type's id is what gets hashed for the game, while its label is only shown. Failed
 * lookups answer with 0, -1 or an empty text, so callers can test the result without checking the
 * range first.
 */
#include "world/weather_table.h"

#include <cstring>

#include "core/hash.h"

namespace {

// Marks an English text that its caller translates where it is shown: tools/make-en-locale finds the
// texts by this name.
constexpr const char* tr(const char* english) { return english; }

// Both texts are handed out as they stand and callers build strings from them, so they must be
// empty rather than null when there is nothing to say.
struct Group {
    const char* name;
    const char* description;
};

// Indexed by the group number in the third column of kTypes: a row with 4 there belongs to Summer.
// Slot 0 is blank because the main list is shown directly and has no page of its own. The array
// size is fixed by kGroupCount, so a group added there without a row here would get null texts.
constexpr Group kGroups[weather_table::kGroupCount] = {
    {"", ""},
    {tr("Classic"), tr("The older weather types the game still has (GTA V style), Sandstorm among them.")},
    {tr("Winter"), tr("The winter versions of the weathers, as the game uses them in winter.")},
    {tr("Spring"), tr("The spring versions of the weathers.")},
    {tr("Summer"), tr("The summer versions of the weathers.")},
    {tr("Autumn"), tr("The autumn versions of the weathers.")},
    {tr("Mission Weather"), tr("Weathers made for single story missions.")},
};

}  // namespace

namespace weather_table {

// Each row is the game's id, the English label and the group. Within a group, this order is the
// order on the menu. Labels repeat between groups (am_rain, rain and am_rain_sp are all "Rain"),
// so only the id identifies a type, and "sandstorm" stands in both group 0 and group 1. The number
// of rows must equal kTypeCount: a missing one would leave a null id, which the hashing and strcmp
// below can't take.
const WeatherType kTypes[kTypeCount] = {
    // 0: the main list
    {"am_highpressure", tr("High Pressure"), 0},
    {"am_highpressure_cool", tr("High Pressure, Cool"), 0},
    {"am_clear", tr("Clear"), 0},
    {"am_clear_cool", tr("Clear, Cool"), 0},
    {"am_sunny", tr("Sunny"), 0},
    {"am_scattered_clouds", tr("Scattered Clouds"), 0},
    {"am_clouds", tr("Cloudy"), 0},
    {"am_mixed", tr("Mixed Clouds"), 0},
    {"am_mixed_heavy", tr("Heavy Clouds"), 0},
    {"am_overcast_light", tr("Light Overcast"), 0},
    {"am_overcast_bright", tr("Bright Overcast"), 0},
    {"am_overcast", tr("Overcast"), 0},
    {"am_haze", tr("Haze"), 0},
    {"am_haze_cool", tr("Haze, Cool"), 0},
    {"am_veryhaze", tr("Heavy Haze"), 0},
    {"am_misty", tr("Misty"), 0},
    {"am_patchymist", tr("Patchy Mist"), 0},
    {"am_fog", tr("Fog"), 0},
    {"am_veryfoggy", tr("Thick Fog"), 0},
    {"am_seafog", tr("Sea Fog"), 0},
    {"am_drizzle", tr("Drizzle"), 0},
    {"am_shower", tr("Showers"), 0},
    {"am_heavyshowera", tr("Heavy Showers"), 0},
    {"am_heavyshowerb", tr("Heavy Showers 2"), 0},
    {"am_rain", tr("Rain"), 0},
    {"am_heavyrain", tr("Heavy Rain"), 0},
    {"am_convection", tr("Storm Clouds Building"), 0},
    {"am_thunder", tr("Thunder"), 0},
    {"am_thunder_lightning", tr("Thunder and Lightning"), 0},
    {"am_thunder_storm", tr("Thunderstorm"), 0},
    {"am_tropical_storm", tr("Tropical Storm"), 0},
    {"am_hurricane", tr("Hurricane"), 0},
    {"sandstorm", tr("Sandstorm"), 0},
    // 1: Classic
    {"highpressure", tr("High Pressure"), 1},
    {"sunny", tr("Sunny"), 1},
    {"misty", tr("Misty"), 1},
    {"fog", tr("Fog"), 1},
    {"clouds", tr("Cloudy"), 1},
    {"overcastdark", tr("Dark Overcast"), 1},
    {"drizzle", tr("Drizzle"), 1},
    {"rain", tr("Rain"), 1},
    {"thunder", tr("Thunder"), 1},
    {"thunderstorm", tr("Thunderstorm"), 1},
    {"hurricane", tr("Hurricane"), 1},
    {"shower", tr("Showers"), 1},
    {"sandstorm", tr("Sandstorm"), 1},
    // 2: Winter
    {"am_highpressure_w", tr("High Pressure"), 2},
    {"am_highpressure_cooln_w", tr("High Pressure, Cool Nights"), 2},
    {"am_clear_w", tr("Clear"), 2},
    {"am_clear_cooln_w", tr("Clear, Cool Nights"), 2},
    {"am_sunny_w", tr("Sunny"), 2},
    {"am_mixed_w", tr("Mixed Clouds"), 2},
    {"am_misty_w", tr("Misty"), 2},
    {"am_patchymist_w", tr("Patchy Mist"), 2},
    {"am_fog_w", tr("Fog"), 2},
    {"am_veryfoggy_w", tr("Thick Fog"), 2},
    {"am_overcast_bright_w", tr("Bright Overcast"), 2},
    {"am_scattered_clouds_w", tr("Scattered Clouds"), 2},
    {"am_drizzle_w", tr("Drizzle"), 2},
    {"am_shower_w", tr("Showers"), 2},
    {"am_convection_w", tr("Storm Clouds Building"), 2},
    {"am_seafog_w", tr("Sea Fog"), 2},
    // 3: Spring
    {"am_highpressure_sp", tr("High Pressure"), 3},
    {"am_highpressure_cooln_sp", tr("High Pressure, Cool Nights"), 3},
    {"am_clear_sp", tr("Clear"), 3},
    {"am_sunny_sp", tr("Sunny"), 3},
    {"am_scattered_clouds_sp", tr("Scattered Clouds"), 3},
    {"am_mixed_sp", tr("Mixed Clouds"), 3},
    {"am_overcast_bright_sp", tr("Bright Overcast"), 3},
    {"am_clouds_sp", tr("Cloudy"), 3},
    {"am_drizzle_sp", tr("Drizzle"), 3},
    {"am_rain_sp", tr("Rain"), 3},
    {"am_heavyrain_sp", tr("Heavy Rain"), 3},
    {"am_shower_sp", tr("Showers"), 3},
    {"am_shower_clear_sp", tr("Showers, Clearing"), 3},
    {"am_shower_mixed_sp", tr("Showers, Mixed Clouds"), 3},
    {"am_shower_mixedh_sp", tr("Showers, Heavy Clouds"), 3},
    {"am_shower_thin_sp", tr("Showers, Thin Clouds"), 3},
    {"am_shower_thick_sp", tr("Showers, Thick Clouds"), 3},
    {"am_convection_sp", tr("Storm Clouds Building"), 3},
    {"am_misty_sp", tr("Misty"), 3},
    {"am_patchymist_sp", tr("Patchy Mist"), 3},
    {"am_fog_sp", tr("Fog"), 3},
    {"am_veryfoggy_sp", tr("Thick Fog"), 3},
    {"am_seafog_sp", tr("Sea Fog"), 3},
    // 4: Summer
    {"am_highpressure_su", tr("High Pressure"), 4},
    {"am_clear_su", tr("Clear"), 4},
    {"am_sunny_su", tr("Sunny"), 4},
    {"am_clear_cool_su", tr("Clear, Cool"), 4},
    {"am_scattered_clouds_su", tr("Scattered Clouds"), 4},
    {"am_scattered_cool_clouds_su", tr("Scattered Clouds, Cool"), 4},
    {"am_clouds_su", tr("Cloudy"), 4},
    {"am_haze_su", tr("Haze"), 4},
    {"am_haze_cool_su", tr("Haze, Cool"), 4},
    {"am_veryhaze_su", tr("Heavy Haze"), 4},
    {"am_mixed_su", tr("Mixed Clouds"), 4},
    {"am_mixed_cool_su", tr("Mixed Clouds, Cool"), 4},
    {"am_mixed_heavy_su", tr("Heavy Clouds"), 4},
    {"am_overcast_bright_su", tr("Bright Overcast"), 4},
    {"am_overcast_bright_cool_su", tr("Bright Overcast, Cool"), 4},
    {"am_overcast_su", tr("Overcast"), 4},
    {"am_rain_su", tr("Rain"), 4},
    {"am_heavyrain_su", tr("Heavy Rain"), 4},
    {"am_shower_su", tr("Showers"), 4},
    {"am_shower_clear_su", tr("Showers, Clearing"), 4},
    {"am_shower_mixed_su", tr("Showers, Mixed Clouds"), 4},
    {"am_shower_mixedh_su", tr("Showers, Heavy Clouds"), 4},
    {"am_shower_thin_su", tr("Showers, Thin Clouds"), 4},
    {"am_shower_thick_su", tr("Showers, Thick Clouds"), 4},
    {"am_heavyshowera_su", tr("Heavy Showers"), 4},
    {"am_heavyshowerb_su", tr("Heavy Showers 2"), 4},
    {"am_drizzle_su", tr("Drizzle"), 4},
    {"am_thunder_su", tr("Thunder"), 4},
    {"am_thunder_thick_su", tr("Thunder, Thick Clouds"), 4},
    {"am_thunder_lightning_su", tr("Thunder and Lightning"), 4},
    {"am_thunder_storm_su", tr("Thunderstorm"), 4},
    {"am_tropical_storm_su", tr("Tropical Storm"), 4},
    {"am_convection_su", tr("Storm Clouds Building"), 4},
    // 5: Autumn
    {"am_highpressure_au", tr("High Pressure"), 5},
    {"am_clear_au", tr("Clear"), 5},
    {"am_clear_cool_au", tr("Clear, Cool"), 5},
    {"am_sunny_au", tr("Sunny"), 5},
    {"am_scattered_clouds_au", tr("Scattered Clouds"), 5},
    {"am_scattered_clouds_cool_au", tr("Scattered Clouds, Cool"), 5},
    {"am_clouds_au", tr("Cloudy"), 5},
    {"am_mixed_au", tr("Mixed Clouds"), 5},
    {"am_mixed_heavy_au", tr("Heavy Clouds"), 5},
    {"am_haze_au", tr("Haze"), 5},
    {"am_overcast_bright_au", tr("Bright Overcast"), 5},
    {"am_overcast_au", tr("Overcast"), 5},
    {"am_rain_au", tr("Rain"), 5},
    {"am_heavyrain_au", tr("Heavy Rain"), 5},
    {"am_shower_au", tr("Showers"), 5},
    {"am_shower_clear_au", tr("Showers, Clearing"), 5},
    {"am_shower_mixed_au", tr("Showers, Mixed Clouds"), 5},
    {"am_shower_mixedh_au", tr("Showers, Heavy Clouds"), 5},
    {"am_shower_thin_au", tr("Showers, Thin Clouds"), 5},
    {"am_shower_thick_au", tr("Showers, Thick Clouds"), 5},
    {"am_heavyshowera_au", tr("Heavy Showers"), 5},
    {"am_heavyshowerb_au", tr("Heavy Showers 2"), 5},
    {"am_drizzle_au", tr("Drizzle"), 5},
    {"am_thunder_au", tr("Thunder"), 5},
    {"am_thunder_thick_au", tr("Thunder, Thick Clouds"), 5},
    {"am_thunder_lightning_au", tr("Thunder and Lightning"), 5},
    {"am_thunder_storm_au", tr("Thunderstorm"), 5},
    {"am_tropical_storm_au", tr("Tropical Storm"), 5},
    {"am_hurricane_au", tr("Hurricane"), 5},
    {"am_misty_au", tr("Misty"), 5},
    {"am_patchymist_au", tr("Patchy Mist"), 5},
    {"am_fog_au", tr("Fog"), 5},
    {"am_veryfoggy_au", tr("Thick Fog"), 5},
    {"am_convection_au", tr("Storm Clouds Building"), 5},
    {"am_seafog_au", tr("Sea Fog"), 5},
    // 6: Mission Weather
    {"am_mission_stealsafe", tr("Steal the Safe"), 6},
    {"am_mission_confront", tr("Confrontation"), 6},
    {"am_mission_escort", tr("Escort"), 6},
    {"am_mission_escortmb", tr("Escort (Miami Beach)"), 6},
    {"am_mission_wheelchair", tr("Wheelchair"), 6},
    {"am_mission_launchparty", tr("Launch Party"), 6},
    {"am_mission_penthouse", tr("Penthouse"), 6},
    {"am_mission_confront02", tr("Confrontation 2"), 6},
    {"am_mission_confront03", tr("Confrontation 3"), 6},
    {"am_mission_kidnap", tr("Kidnap"), 6},
    {"am_mission_keyscookout", tr("Keys Cookout"), 6},
    {"am_mission_airportfinale", tr("Airport Finale"), 6},
    {"am_mission_takendeal", tr("Taken Deal"), 6},
};

// The second column is the name of a timecycle module, hashed when the row is chosen. A null name
// means that no module is set and the current one is cleared. "None" differs from that: it puts a
// module in force, which is then kept against changes like the wetter ones.
const Rain kRain[kRainCount] = {
    {tr("Weather Decides"), nullptr},
    {tr("None"), "w_mod_precip_0"},
    {tr("Drizzle"), "w_mod_precip_100_drizzle"},
    {tr("Light Rain"), "w_mod_precip_40_rain"},
    {tr("Rain"), "w_mod_precip_100_rain"},
    {tr("Heavy Rain"), "w_mod_precip_100_heavyrain"},
};

// The speed goes to the wind native unchanged. -1 in the first row hands the wind back, whereas 0
// in "Calm" is a real speed that holds it still. The Gale speed is the one Blizzard uses in kSnow,
// and the Wind row is moved to Gale for that preset, so the two numbers belong together.
const Wind kWind[kWindCount] = {
    {tr("Weather Decides"), -1.0f}, {tr("Calm"), 0.0f},    {tr("Breeze"), 3.0f},
    {tr("Windy"), 6.0f},            {tr("Strong"), 9.0f}, {tr("Gale"), 12.0f},
};

// The columns are label, weather id, hail strength, snow level and wind, where a negative wind
// means the preset doesn't ask for any. Flurries, for example, selects am_drizzle (index 20), runs
// the hail module at 0.6 and writes a snow level of 0.4. Heavy and Blizzard differ only in the
// wind. Row 0 is there for its label: choosing it ends the snow and its null id isn't looked up.
// Weathers are named by id, so reordering kTypes doesn't disturb the presets.
const SnowPreset kSnow[kSnowCount] = {
    {tr("Off"), nullptr, 0.0f, -0.01f, -1.0f},
    {tr("Flurries"), "am_drizzle", 0.6f, 0.4f, -1.0f},
    {tr("Light"), "am_drizzle", 1.0f, 0.6f, -1.0f},
    {tr("Medium"), "am_rain", 1.0f, 0.8f, -1.0f},
    {tr("Heavy"), "am_heavyrain", 1.0f, 1.0f, -1.0f},
    {tr("Blizzard"), "am_heavyrain", 1.0f, 1.0f, 12.0f},
};

// The label spells out the same factor as the number beside it, so the two must be changed
// together. Row 0 is normal speed.
const SlowMotion kSlowMotion[kSlowMotionCount] = {
    {tr("1.0x (normal)"), 1.0f},
    {tr("0.5x"), 0.5f},
    {tr("0.25x"), 0.25f},
    {tr("0.1x"), 0.1f},
};

// Hashes the id on each call instead of storing the result. An index outside the table, including
// the -1 of a failed lookup, gives 0, which the weather code reads as "no type".
uint32_t hashOf(int index) { return index >= 0 && index < kTypeCount ? util::joaat(kTypes[index].id) : 0; }

// The reverse of hashOf, by linear search: each step hashes one id, so an unknown hash costs a
// pass over the whole table.
int indexOfHash(uint32_t hash) {
    // The first match wins. The hash of "sandstorm" therefore gives index 32 in the main list,
    // never its second row at 45.
    for (int i = 0; i < kTypeCount; ++i)
        if (hashOf(i) == hash) return i;
    // Types the game knows but this table doesn't end here; their names are then shown as
    // hexadecimal.
    return -1;
}

// Lets other tables refer to a type by its id, which stays valid when rows move.
int indexOfId(const char* id) {
    // The Off row of kSnow has a null id, and strcmp on null is undefined.
    if (!id) return -1;
    // An exact, case-sensitive comparison that also stops at the first of two equal ids.
    for (int i = 0; i < kTypeCount; ++i)
        if (std::strcmp(kTypes[i].id, id) == 0) return i;
    return -1;
}

// The parameter is unsigned, so one comparison covers both ends: a negative number converted to it
// becomes huge and gives the empty text. Group 0 gives an empty text too, from its blank row.
const char* groupName(uint64_t group) { return group < kGroupCount ? kGroups[group].name : ""; }

// Has the same bounds as groupName, so both can be called with one unchecked number when a link
// row is built.
const char* groupDescription(uint64_t group) { return group < kGroupCount ? kGroups[group].description : ""; }

}  // namespace weather_table
