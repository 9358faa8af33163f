// The Time & Weather page in the real plug-in, driven with keys: a weather set and kept against a
// game script that changes it, Back to Normal handing it back, a type the game remaps or hasn't
// loaded, rain kept over the game's own timecycle modifier, snow with 1.0.2.1's snow level written,
// a snow level page taken away from writes later refused without a crash, and given back at the end
// of the snow on the first frame its page takes stores again (or tried a last time at the unload), an
// image of another size left alone,
// and the clock rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ririvode.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
// Waits are written as multiples of this, so 3 * kFramesPerSecond runs 180 frames.
constexpr int kFramesPerSecond = 60;
constexpr uint64_t kSetWeatherType = 0x01F6A4A5A6E8B0E5ULL;
constexpr uint64_t kSetClockTime = 0x04D21127C5AD3A60ULL;
constexpr uint64_t kPauseClock = 0x6D40C881B2E5A6F3ULL;
// Masking off the low 12 bits gives the start of the 4 KB page holding the float, because
// protection applies to a whole page. The result is an offset from the game's base:
// sim_setGamePageProtection takes it as it is, while sim_setPageTakenAfterQuery needs
// getGameBase() added.
constexpr uint32_t kSnowPage = SIM_SNOW_LEVEL_FLOAT & ~0xFFFu;

const keypress::Keyboard kKeys = session::keyboard();

// Returns a copy of the sim's state at the moment of the call, so each check calls it again after
// keys or frames rather than holding on to an old copy.
SimWeather game() {
    SimWeather state{};
    sim_weatherState(&state);
    return state;
}

// The game's one-at-a-time hash of a name, lower-cased, as weather type and module names are hashed.
uint32_t hashOf(const char* id) {
    // Worked example: "a" is 0x61, the loop leaves 0x18270 and the three last steps give
    // 0xCA2E9442. An empty name skips the loop and stays 0.
    uint32_t hash = 0;
    for (const char* at = id; *at; ++at) {
        // Folding A to Z makes "AM_Haze" and "am_haze" hash alike. The cast keeps a byte above
        // 0x7F from being added as a negative number.
        hash += static_cast<unsigned char>(*at >= 'A' && *at <= 'Z' ? *at - 'A' + 'a' : *at);
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    // These last steps run once, after the whole name, and their order matters. Overflow simply
    // wraps, as the type is unsigned.
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

// The one way to the Time & Weather page from the open menu.
void goToTimeWeather() {
    session::choose(kKeys, "World");
    session::choose(kKeys, "Time & Weather");
}

// A fresh game with the settings given, the plug-in loaded and the Time & Weather page open.
void openTimeWeather(const char* name, const std::string& settings = "") {
    // The folder and its settings must be ready before the plug-in starts, as it is started from
    // that folder. A failed ASSERT returns from this helper alone; the calling test still goes on
    // to its next line.
    const std::wstring folder = session::prepare(name, settings);
    ASSERT_NE(session::start(folder), nullptr);
    keypress::tap(kKeys, kMenuKey);
    goToTimeWeather();
}

// Moves the list row of that label by taps of Right (or Left for a negative count).
void step(const char* label, int taps) {
    session::goToRow(kKeys, label);
    // The sign picks the key and the size the number of taps: -2 taps Left twice, and 0 taps
    // nothing.
    keypress::tap(kKeys, taps < 0 ? VK_LEFT : VK_RIGHT, taps < 0 ? -taps : taps);
}

// The value the last frame drew on the row of that label: a list's or a number's option between its
// arrows (drawn centred), else what session::drawnValue finds.
std::string shownValue(const std::string& label) {
    // Searches the draw list of the last frame, so the row has to be on screen. The label is
    // matched as left-aligned text, then a centred text at the same height is its value; a label
    // without one lets the search go on, and session::drawnValue is the last resort.
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* row = sim_draw(i);
        if (row->kind != SIM_DRAW_TEXT || row->align != 0 || label != row->text) continue;
        for (int j = 0; j < sim_drawCount(); ++j) {
            const SimDraw* at = sim_draw(j);
            if (at->kind == SIM_DRAW_TEXT && at->align == 1 && std::fabs(at->y - row->y) < 0.01f) return at->text;
        }
    }
    return session::drawnValue(label);
}

// Compares the whole text, not a part of it, so a help line must be given complete with its full
// stop.
bool drawn(const std::string& text) {
    for (int i = 0; i < sim_drawCount(); ++i)
        if (sim_draw(i)->kind == SIM_DRAW_TEXT && text == sim_draw(i)->text) return true;
    return false;
}

// Eight upper-case digits with leading zeros, the form the plug-in's log lines use. The longest
// result takes 11 bytes with its terminator, so 16 are enough.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

TEST(TimeWeather, AWeatherSetIsKeptAgainstAScriptAndBackToNormalReleasesIt) {
    openTimeWeather("weather-keep");
    const uint32_t cool = hashOf("am_highpressure_cool");
    step("Weather", 1);  // the main list's second type
    EXPECT_EQ(game().next, cool);
    // The sixth word is 2 when the row sets the weather; the put-back further down sends 0 there
    // and is otherwise the same call.
    EXPECT_EQ(session::lastNativeArgs(kSetWeatherType), (std::vector<uint64_t>{cool, 1, 1, 0, 0, 2, 0}));
    // The two hashes at the end are the game's previous and next weather, read after the set, so
    // both already show the new type.
    EXPECT_EQ(session::logCount(("weather: High Pressure, Cool (am_highpressure_cool " + hex(cool) +
                                 "): game now " + hex(cool) + " -> " + hex(cool))
                                    .c_str()),
              1);
    session::goToRow(kKeys, "Current Weather");
    EXPECT_EQ(session::drawnValue("Current Weather"), "High Pressure, Cool");

    session::choose(kKeys, "Keep This Weather");
    EXPECT_EQ(game().frozen, 1);
    const uint32_t storm = hashOf("am_thunder_storm");
    // The script changes the next weather and leaves the previous one, which is why the log line
    // below reads cool -> storm.
    sim_scriptChangesWeather(storm);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(game().previous, cool);
    EXPECT_EQ(game().next, cool);
    // Comparing the words again proves the plug-in made a second call, as the sixth is now 0.
    EXPECT_EQ(session::lastNativeArgs(kSetWeatherType), (std::vector<uint64_t>{cool, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(session::logCount(("weather: kept High Pressure, Cool: the game had " + hex(cool) + " -> " +
                                 hex(storm) + ", put back (1)")
                                    .c_str()),
              1);

    session::choose(kKeys, "Back to Normal Weather");
    EXPECT_EQ(game().frozen, 0);
    EXPECT_EQ(session::drawnValue("Keep This Weather"), "OFF");
    EXPECT_EQ(session::logCount(("weather: back to the game's (persistent now 0x00000000, next " + hex(cool) + ")")
                                    .c_str()),
              1);
    // The same script change as before, now with nothing kept: it has to stand for the same number
    // of frames in which it was undone above.
    sim_scriptChangesWeather(storm);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(game().next, storm) << "the weather is the game's again";
    sim_unloadAllPlugins();
}

TEST(TimeWeather, ARemappedTypeIsLearnedAndAnUnloadedOneIsNotTaken) {
    const uint32_t sandstorm = hashOf("sandstorm");
    const uint32_t haze = hashOf("am_haze");
    openTimeWeather("weather-remap");
    // The remap must be in place before Sandstorm is set, since the plug-in learns of it by
    // reading back what the game took.
    sim_setWeatherRemap(sandstorm, haze);
    session::choose(kKeys, "Keep This Weather");  // sets the first type at once
    step("Weather", -1);                            // round to the last: Sandstorm
    EXPECT_EQ(game().next, haze);
    EXPECT_EQ(session::logCount(("weather: Sandstorm (sandstorm " + hex(sandstorm) + "): game now " + hex(haze) +
                                 " -> " + hex(haze) + " (remapped)")
                                    .c_str()),
              1);
    // With the weather kept, comparing the game's haze against the sandstorm hash would find a
    // difference and set it again and again. An unchanged count over 180 frames shows the
    // comparison uses the hash the game really has.
    const uint64_t sets = sim_nativeCallsOf(kSetWeatherType);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetWeatherType), sets) << "the learned hash is the weather kept";
    EXPECT_EQ(session::logCount("weather: kept"), 0);

    // Unloaded before the row reaches it: the first Left sets Hurricane, the second asks for
    // Tropical Storm and is refused, so Hurricane must still be the next weather.
    sim_setWeatherTypeLoaded(hashOf("am_tropical_storm"), 0);
    step("Weather", -2);  // Hurricane, then Tropical Storm
    EXPECT_EQ(game().next, hashOf("am_hurricane"));
    EXPECT_EQ(session::notified("Tropical Storm isn't a weather this game has loaded"), 1);
    EXPECT_EQ(session::logCount(" (NOT TAKEN: not a loaded weather type)"), 1);
    sim_unloadAllPlugins();
}

TEST(TimeWeather, RainIsPutBackOverTheGamesOwnModifier) {
    openTimeWeather("weather-rain", "experimental = 1\n");
    step("Rain", 2);  // Drizzle
    const uint32_t drizzle = hashOf("w_mod_precip_100_drizzle");
    EXPECT_EQ(game().module, drizzle);
    // The index is read back from the game instead of being written into the test, and the checks
    // below compare against it.
    const int32_t ours = game().modifier;
    EXPECT_EQ(session::logCount(("weather: timecycle module w_mod_precip_100_drizzle (" + hex(drizzle) +
                                 ") at 1.00, index " + std::to_string(ours))
                                    .c_str()),
              1);
    // Index 7 stands in for a modifier of the game's own taking the place of the rain's. The
    // frames after it give the plug-in time to notice and put the rain back.
    sim_replaceTimecycleModifier(7);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(game().modifier, ours);
    EXPECT_EQ(session::logCount(("weather: timecycle module " + hex(drizzle) + " put back (was index 7, now " +
                                 std::to_string(ours) + ")")
                                    .c_str()),
              1);
    session::choose(kKeys, "Lightning Strike");
    EXPECT_EQ(game().lightning, 1);
    sim_unloadAllPlugins();
}

TEST(TimeWeather, SnowWritesTheSnowLevelAndAPageTakenFromWritesLaterIsRefused) {
    openTimeWeather("weather-snow", "experimental = 1\n");
    // One step of the Snow row sets four things together: a weather type, a timecycle module, its
    // strength and the snow level override.
    step("Snow", 1);  // Flurries
    EXPECT_EQ(game().next, hashOf("am_drizzle"));
    EXPECT_EQ(game().module, hashOf("w_mod_misc_hail"));
    EXPECT_FLOAT_EQ(game().strength, 0.6f);
    EXPECT_FLOAT_EQ(game().snowOverride, 0.4f);
    // The override is read before the first write, so the line shows the untouched -1.00, not
    // 0.40.
    EXPECT_EQ(session::logCount("weather: snow level ready (override now -1.00)"), 1);
    EXPECT_EQ(session::logCount("weather: snow level 0.40 (game snow level 0.40)"), 1);

    // The page turns read-only after the snow level has been found ready, so this tests the check
    // made at each write. Light wants 0.60, but the float must keep the 0.40 of Flurries.
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READONLY), 1);
    step("Snow", 1);  // Light
    EXPECT_FLOAT_EQ(game().snowOverride, 0.4f);
    EXPECT_EQ(session::logCount("weather: snow level 0.60 not written: its page isn't writable now (protect 0x2)"), 1);
    // A refused write isn't the same as having no snow level: the line for the second case must
    // stay out of the log.
    EXPECT_EQ(session::logCount("weather: snow without the snow level"), 0);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(shownValue("Snow"), "Light") << "the plug-in lives on";

    // A game thread taking the page away just after the test: the store faults inside the guard.
    sim_setPageTakenAfterQuery(reinterpret_cast<const void*>(getGameBase() + kSnowPage));
    step("Snow", 1);  // Medium
    EXPECT_FLOAT_EQ(game().snowOverride, 0.4f);
    // A fault ends the snow level for the session, unlike the refusal above, which leaves later
    // tries open. The row itself still moves on to Medium.
    EXPECT_EQ(session::logCount("weather: writing the snow level faulted; it is left alone for this session"), 1);
    EXPECT_EQ(session::notified("Snow level switched off after a fault this session (RiriVode.log)"), 1);
    // Cleared before more frames run, so the fault is limited to the one step.
    sim_setPageTakenAfterQuery(nullptr);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(shownValue("Snow"), "Medium");
    sim_unloadAllPlugins();
}

TEST(TimeWeather, ASnowLevelItsPageRefusedAtTheEndIsGivenBackOnALaterFrame) {
    openTimeWeather("weather-snow-back", "experimental = 1\n");
    step("Snow", 1);  // Flurries
    ASSERT_FLOAT_EQ(game().snowOverride, 0.4f);
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READONLY), 1);
    // Switching the snow off has to give the float back, but the page is read-only, so 0.4 stays.
    // Over the 60 frames that follow, the refusal may be logged once, not on every frame.
    step("Snow", -1);  // Off
    sim_runFrames(kFramesPerSecond);
    EXPECT_FLOAT_EQ(game().snowOverride, 0.4f);
    EXPECT_EQ(session::logCount("weather: giving back the snow level was refused (its page isn't writable)"), 1);
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READWRITE), 1);
    // No key is pressed here: the plug-in itself must still remember the float it owes and store
    // it once the page is writable.
    sim_runFrames(2);
    // The value given back is -0.01, not the -1.00 that an untouched override reads in the other
    // tests.
    EXPECT_FLOAT_EQ(game().snowOverride, -0.01f);
    EXPECT_EQ(session::logCount("weather: the snow level given back after"), 1);

    // Refused at the unload, it gets its last try there, and the log says it stayed.
    step("Snow", 1);
    // The level is set again first, so the plug-in has something to give back when the unload
    // comes.
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READONLY), 1);
    // Two Backs leave Time & Weather and then World, which brings the menu to the page with
    // Settings.
    keypress::tap(kKeys, VK_BACK, 2);
    session::choose(kKeys, "Settings");
    session::choose(kKeys, "Advanced");
    session::choose(kKeys, "Unload Quorvane");
    EXPECT_EQ(session::notified("Quorvane unloaded"), 1);
    EXPECT_EQ(session::logCount("weather: the snow level not given back before the unload (its page isn't writable)"),
              1);
    EXPECT_FLOAT_EQ(game().snowOverride, 0.4f);
    // Makes the page writable again, so the read-only state doesn't outlast the test.
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READWRITE), 1);
    sim_unloadAllPlugins();
}

TEST(TimeWeather, AnImageOfAnotherSizeKeepsItsFloat) {
    const std::wstring folder = session::prepare("weather-size", "experimental = 1\n");
    // The image has to change after prepare and before start, which is why openTimeWeather can't
    // be used here. The first number is the build the log names: 0x6AF783D4 is 1794606036 in
    // decimal.
    sim_setGameImage(0x6AF783D4, 0x0B100000);
    ASSERT_NE(session::start(folder), nullptr);
    keypress::tap(kKeys, kMenuKey);
    goToTimeWeather();
    session::choose(kKeys, "Snow Day");
    EXPECT_EQ(shownValue("Snow"), "Heavy");
    EXPECT_EQ(game().next, hashOf("am_heavyrain"));
    // The weather and the row change as usual while the float keeps its -1.0, so Snow Day works
    // without the snow level.
    EXPECT_FLOAT_EQ(game().snowOverride, -1.0f);
    EXPECT_EQ(session::logCount("weather: snow level off: game build 1794606036 isn't 1.0.2.1"), 1);
    EXPECT_EQ(session::logCount("weather: snow without the snow level (not 1.0.2.1)"), 1);
    sim_unloadAllPlugins();
}

TEST(TimeWeather, TheClockRowsSetAndFreezeTheGamesClock) {
    openTimeWeather("weather-clock");
    // The clock starts at 12:00, so one step gives 13:00, or 46800 seconds.
    step("Time of Day", 1);
    EXPECT_EQ(sim_gameTimeSeconds(), 13 * 3600);
    EXPECT_EQ(shownValue("Time of Day"), "13:00");
    // Each step is five minutes: three make 15, and the clock reads 46800 + 900 = 47700 seconds
    // with the hour kept.
    step("Minute", 3);
    EXPECT_EQ(sim_gameTimeSeconds(), 13 * 3600 + 15 * 60);
    EXPECT_EQ(shownValue("Minute"), ":15");
    session::choose(kKeys, "Sunset 19:00");
    // A preset sets the minutes too. Had the 15 minutes stayed, this would be 69300 seconds
    // instead of 68400.
    EXPECT_EQ(sim_gameTimeSeconds(), 19 * 3600);
    EXPECT_EQ(session::lastNativeArgs(kSetClockTime), (std::vector<uint64_t>{19, 0, 0, 0}));
    session::choose(kKeys, "Freeze Clock");
    EXPECT_EQ(game().clockFrozen, 1);
    EXPECT_EQ(session::lastNativeArgs(kPauseClock), (std::vector<uint64_t>{1, 0}));
    // The preset is checked through the Game Speed row, which must follow it.
    step("Slow Motion Preset", 2);
    EXPECT_EQ(shownValue("Game Speed"), "0.25x");
    sim_unloadAllPlugins();
}

TEST(TimeWeather, TheGroupPagesSetTheirTypesAndMarkTheChosenOne) {
    openTimeWeather("weather-groups");
    session::choose(kKeys, "More Weather Types");
    for (const char* group : {"Classic", "Winter", "Spring", "Summer", "Autumn", "Mission Weather"})
        EXPECT_TRUE(drawn(group)) << group;
    session::goToRow(kKeys, "Mission Weather");
    // This help text belongs to the highlighted row, so the test goes to the row first without
    // opening it.
    EXPECT_TRUE(drawn("Weathers made for single story missions."));
    session::choose(kKeys, "Winter");
    const uint32_t fog = hashOf("am_fog_w");
    session::choose(kKeys, "Fog");
    EXPECT_EQ(game().next, fog);
    EXPECT_EQ(session::logCount(("weather: Fog (am_fog_w " + hex(fog) + "): game now " + hex(fog) + " -> " + hex(fog))
                                    .c_str()),
              1);
    // The chosen type is marked On and its neighbour shows an empty value, so the mark is on the
    // type set and not on the whole group.
    EXPECT_EQ(session::drawnValue("Fog"), "On");
    EXPECT_EQ(session::drawnValue("Misty"), "");
    EXPECT_TRUE(drawn("Winter weather (am_fog_w)."));
    session::goToRow(kKeys, "Thick Fog");
    EXPECT_TRUE(drawn("Winter weather (am_veryfoggy_w)."));

    keypress::tap(kKeys, VK_BACK, 2);
    session::goToRow(kKeys, "Current Weather");
    // Outside its group page the name carries the group, while the log line above says just Fog.
    EXPECT_EQ(session::drawnValue("Current Weather"), "Fog (Winter)");
    sim_unloadAllPlugins();
}

TEST(TimeWeather, TheSnowLevelStaysOffWhereItsCodeOrItsFloatIsWrong) {
    struct Case {
        const char* folder;
        uint32_t page;
        DWORD protect;
        const char* line;
    };
    // In both cases the page is wrong before the plug-in starts, so the snow level never becomes
    // ready. The first makes the code page writable, the second makes the float's page read-only.
    const Case cases[] = {
        {"weather-snow-code", SIM_SNOW_CODE & ~0xFFFu, PAGE_READWRITE,
         "weather: snow level off: the snow code isn't where 1.0.2.1 has it"},
        {"weather-snow-float", kSnowPage, PAGE_READONLY,
         "weather: snow level off: its value isn't writable (protect 0x2)"},
    };
    // Each round prepares a folder, sets the protection and then starts, in that order, and
    // unloads before the next round begins.
    for (const Case& c : cases) {
        const std::wstring folder = session::prepare(c.folder, "experimental = 1\n");
        ASSERT_EQ(sim_setGamePageProtection(c.page, c.protect), 1) << c.folder;
        ASSERT_NE(session::start(folder), nullptr);
        keypress::tap(kKeys, kMenuKey);
        goToTimeWeather();
        session::choose(kKeys, "Snow Day");
        EXPECT_EQ(game().next, hashOf("am_heavyrain")) << c.folder;
        EXPECT_FLOAT_EQ(game().snowOverride, -1.0f) << c.folder;
        EXPECT_EQ(session::logCount(c.line), 1) << c.folder;
        EXPECT_EQ(session::logCount("weather: snow level ready"), 0) << c.folder;
        EXPECT_EQ(session::logCount("weather: snow without the snow level (not 1.0.2.1)"), 1) << c.folder;
        sim_unloadAllPlugins();
    }
}

TEST(TimeWeather, RememberedRowsComeBackTheWeatherRowWithoutItsChange) {
    const std::wstring folder = session::prepare("weather-remember");
    // Written before the plug-in loads, as the remembered rows come from this file. A list row is
    // stored as a number, a bar and its label; the Time of Day line is there to be ignored.
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini",
                       "remember.time_weather.Weather=3|Clear, Cool\nremember.time_weather.Wind=2|Breeze\n"
                       "remember.time_weather.Time of Day=5\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    // The menu stays closed during these 420 frames, so what the next checks see came from the
    // restore and not from a key.
    sim_runFrames(7 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetWeatherType), 0u) << "the Weather row comes back without setting the weather";
    EXPECT_FLOAT_EQ(game().wind, 3.0f) << "the Wind row comes back through its change";
    EXPECT_EQ(sim_nativeCallsOf(kSetClockTime), 0u) << "the clock rows aren't remembered";
    keypress::tap(kKeys, kMenuKey);
    goToTimeWeather();
    session::goToRow(kKeys, "Weather");
    EXPECT_EQ(shownValue("Weather"), "Clear, Cool");
    // Had the stored 5 been taken, the clock row wouldn't still show the 12:00 it starts with.
    EXPECT_EQ(shownValue("Time of Day"), "12:00");
    sim_unloadAllPlugins();
}

}  // namespace
