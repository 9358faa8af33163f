// The weather module against the simulated game, called as the Time & Weather rows call it: the
// weather table's groups and hashes, snow handing over to rain, the snow presets' wind, the Wind row's
// speeds, the way back to the game's weather, and the snow level given back only when written, on a
// later frame when its page refused it, after a fault too.
#include "world/weather.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/hash.h"
#include "core/ririvode.h"
#include "game/give_back.h"
#include "sim.h"
#include "support/session.h"
#include "ui/menu.h"
#include "world/weather_table.h"

namespace {

using weather_table::kTypes;

// The start of the 4 KiB page holding the snow level, as an offset from the game's base. Clearing
// the low twelve bits turns an offset of 0x12345, for example, into 0x12000. Protection is set for
// a whole page, so the tests need this and not the float's own offset.
constexpr uint32_t kSnowPage = SIM_SNOW_LEVEL_FLOAT & ~0xFFFu;

// An unknown id is recorded as a failure, but -1 is still returned and the test goes on with it.
int typeIndex(const char* id) {
    const int index = weather_table::indexOfId(id);
    EXPECT_GE(index, 0) << id;
    return index;
}

// A snapshot taken at the call. Tests call it anew after each step, because an earlier copy does
// not follow later changes.
SimWeather game() {
    SimWeather state{};
    sim_weatherState(&state);
    return state;
}

// The weather rows, added to a page of their own; the row of that label.
menu::Row* weatherRow(const char* label) {
    // Each call adds another page, but the rows on all of them work on the module's one set of
    // values. Writing through intValue or toggle therefore changes the module's setting, and the
    // row's action or activate is what applies it.
    const int page = menu::newPage("weather rows", nullptr);
    weather::addItems(page);
    for (menu::Row& row : menu::pageAt(page)->rows)
        if (row.label == label) return &row;
    ADD_FAILURE() << "no row " << label;
    return nullptr;
}

// Resets the game before the weather module and the pending give-backs, so that each test starts
// with nothing chosen and nothing owed.
class Weather : public ::testing::Test {
protected:
    void SetUp() override {
        sim_resetGame();
        weather::resetState();
        give_back::resetState();
    }
    void TearDown() override {
        // Needed even by tests that restore the page themselves: one that stops at a failed
        // assertion would otherwise leave it read-only for the tests after it.
        sim_setPageTakenAfterQuery(nullptr);
        sim_setGamePageProtection(kSnowPage, PAGE_READWRITE);
        give_back::resetState();
    }
};

TEST(WeatherTable, GroupsHoldTheirTypesInTableOrder) {
    struct Group {
        uint64_t group;
        const char* name;
        int count;
        const char* first;
        const char* last;
    };
    const Group groups[] = {
        {0, "", 33, "am_highpressure", "sandstorm"},
        {1, "Classic", 13, "highpressure", "sandstorm"},
        {2, "Winter", 16, "am_highpressure_w", "am_seafog_w"},
        {3, "Spring", 23, "am_highpressure_sp", "am_seafog_sp"},
        {4, "Summer", 33, "am_highpressure_su", "am_convection_su"},
        {5, "Autumn", 35, "am_highpressure_au", "am_seafog_au"},
        {6, "Mission Weather", 13, "am_mission_stealsafe", "am_mission_takendeal"},
    };
    // The index where the current group starts. The groups lie one after another without gaps: the
    // unnamed one fills 0 to 32, Classic 33 to 45, Winter 46 to 61, and so on up to 166 types in
    // all. A type added to the table needs its group's count raised here too.
    int at = 0;
    for (const Group& group : groups) {
        EXPECT_STREQ(weather_table::groupName(group.group), group.name);
        EXPECT_STREQ(kTypes[at].id, group.first) << group.name;
        for (int i = 0; i < group.count; ++i) EXPECT_EQ(kTypes[at + i].group, group.group) << kTypes[at + i].id;
        at += group.count;
        EXPECT_STREQ(kTypes[at - 1].id, group.last) << group.name;
    }
    EXPECT_EQ(at, weather_table::kTypeCount);
}

TEST(WeatherTable, AHashIsTheJoaatOfTheIdAndFindsItsFirstType) {
    // Two fixed values pin the hash function itself. The loop below compares hashOf with joaat,
    // and would still pass if joaat were wrong.
    EXPECT_EQ(weather_table::hashOf(typeIndex("am_clear")), 0xCF3A0F21u);
    EXPECT_EQ(weather_table::hashOf(typeIndex("am_rain")), 0x2F55E2BEu);
    for (int i = 0; i < weather_table::kTypeCount; ++i) {
        EXPECT_EQ(weather_table::hashOf(i), util::joaat(kTypes[i].id)) << kTypes[i].id;
        const int found = weather_table::indexOfHash(weather_table::hashOf(i));
        // Ids are compared, not indices, because an id can stand in the table twice: sandstorm
        // ends both the unnamed group, at 32, and Classic, at 45. Both have the same hash, so one
        // lookup cannot give back both indices.
        EXPECT_STREQ(kTypes[found].id, kTypes[i].id);
    }
    // A hash not in the table gives -1, and an index just past the end gives hash 0, which logName
    // shows as "-".
    EXPECT_EQ(weather_table::indexOfHash(0x12345678), -1);
    EXPECT_EQ(weather_table::hashOf(weather_table::kTypeCount), 0u);
}

TEST(WeatherTable, NamesCarryTheSeasonsButNotTheClassicGroup) {
    // A name that is not in the table falls back to its hash in hex. For one that is, the group
    // follows in brackets, unless the group is unnamed or Classic.
    EXPECT_EQ(weather::logName(0), "-");
    EXPECT_EQ(weather::logName(0x12345678), "0x12345678");
    EXPECT_EQ(weather::logName(util::joaat("am_thunder")), "Thunder");
    EXPECT_EQ(weather::logName(util::joaat("highpressure")), "High Pressure");
    EXPECT_EQ(weather::logName(util::joaat("am_fog_w")), "Fog (Winter)");
    EXPECT_EQ(weather::logName(util::joaat("am_mission_kidnap")), "Kidnap (Mission Weather)");
}

TEST_F(Weather, SnowThenDrizzleEndsTheSnowFirst) {
    // Chosen before the snow so that its end has a weather to return to.
    weather::setWeather(typeIndex("am_sunny"));
    weather::setSnow(3);  // Medium
    EXPECT_EQ(game().next, util::joaat("am_rain"));
    EXPECT_EQ(game().module, util::joaat("w_mod_misc_hail"));
    EXPECT_FLOAT_EQ(game().snowOverride, 0.8f);

    // The Rain row moved to Drizzle, then its change.
    menu::Row* rain = weatherRow("Rain");
    ASSERT_NE(rain, nullptr);
    *rain->intValue = 2;
    // Setting the value alone changes nothing in the game; the action applies it. It has to end
    // the snow before it starts the drizzle, since both use the timecycle module: the hail gives
    // way to the drizzle's, the weather returns to sunny and the snow level to -0.01.
    rain->action();
    const weather::View after = weather::view();
    EXPECT_EQ(after.activeSnow, 0);
    EXPECT_EQ(after.snow, 0);
    EXPECT_EQ(after.rain, 2);
    EXPECT_EQ(after.chosen, typeIndex("am_sunny"));
    EXPECT_EQ(game().next, util::joaat("am_sunny"));
    EXPECT_FLOAT_EQ(game().snowOverride, -0.01f);
    EXPECT_EQ(game().module, util::joaat("w_mod_precip_100_drizzle"));
    EXPECT_EQ(after.module, util::joaat("w_mod_precip_100_drizzle"));
}

TEST_F(Weather, BlizzardThenLightPutsTheGaleBack) {
    weather::setSnow(5);
    EXPECT_EQ(weather::view().wind, weather_table::kWindGale);
    EXPECT_FLOAT_EQ(game().wind, 12.0f);
    // Goes from one preset to another without snowOff between them. The gale belonged to preset 5,
    // so preset 2 has to hand the wind back, and -1 is the value that does so.
    weather::setSnow(2);
    EXPECT_EQ(weather::view().wind, 0);
    EXPECT_FLOAT_EQ(game().wind, -1.0f);
    EXPECT_EQ(game().next, util::joaat("am_drizzle"));
    EXPECT_FLOAT_EQ(game().strength, 1.0f);
    EXPECT_FLOAT_EQ(game().snowOverride, 0.6f);
    // The weather before the snow is the one before the first preset, not the first preset's.
    weather::snowOff();
    EXPECT_EQ(weather::view().chosen, -1);
}

TEST_F(Weather, ABreezeSetByHandGoesBackWhenTheSnowEnds) {
    menu::Row* wind = weatherRow("Wind");
    ASSERT_NE(wind, nullptr);
    // The row starts at 0, Weather Decides, so two steps pass Calm and land on Breeze.
    wind->adjust(2);  // Breeze
    EXPECT_FLOAT_EQ(game().wind, 3.0f);
    weather::setSnow(weather_table::kSnowHeavy);
    EXPECT_EQ(weather::view().wind, 2) << "Heavy leaves the wind alone";
    // Ending the snow hands the wind back even though it was the player who set it and the preset
    // never touched it.
    weather::snowOff();
    EXPECT_EQ(weather::view().wind, 0);
    EXPECT_FLOAT_EQ(game().wind, -1.0f);
    EXPECT_EQ(weather::view().chosen, -1) << "no weather was chosen before the snow";
    EXPECT_EQ(game().module, 0u);
}

TEST_F(Weather, TheWindRowSendsItsFiveSpeedsAndHandsTheWindBack) {
    menu::Row* wind = weatherRow("Wind");
    ASSERT_NE(wind, nullptr);
    const float speeds[] = {0.0f, 3.0f, 6.0f, 9.0f, 12.0f, -1.0f};  // Calm to Gale, then round to Weather Decides
    for (const float speed : speeds) {
        // The row starts at 0, so the six steps visit 1 to 5 and wrap to 0. Value 1 sends 0.0 and
        // value 5 sends 12.0, while 0 sends -1, which is no speed but the sign that the weather
        // decides.
        wind->adjust(1);
        EXPECT_FLOAT_EQ(game().wind, speed) << *wind->intValue;
    }
}

TEST_F(Weather, KeepWithNothingChosenSetsTheWeatherRowsType) {
    menu::Row* keep = weatherRow("Keep This Weather");
    ASSERT_NE(keep, nullptr);
    // Unlike a bare write to the toggle, activate also runs the row's change. With nothing chosen,
    // that takes the type the weather row stands on, index 0, and freezes it.
    keep->activate();
    EXPECT_EQ(weather::view().chosen, 0);
    EXPECT_EQ(game().next, util::joaat("am_highpressure"));
    EXPECT_EQ(game().frozen, 1);
}

TEST_F(Weather, BackToNormalWithNothingChangedStillReleasesTheGamesForcedWeather) {
    sim_setForcedWeather(util::joaat("am_fog"), util::joaat("am_rain"));
    // The counts are compared with their values before the call, since earlier tests may have
    // logged the same line or made the same calls.
    const int lines = session::logCount("weather: back to the game's (persistent now 0x00000000, next 0x");
    const uint64_t overrideClears = sim_nativeCallsOf(0x9001C33C7F5C670EULL);
    const uint64_t forcedClears = sim_nativeCallsOf(0xECE1B51627A201A3ULL);
    // The module has changed nothing, yet the calls must still be made, because the forced weather
    // was set from outside. resetIfChanged, by contrast, does nothing in that state.
    weather::backToGame();
    EXPECT_EQ(sim_nativeCallsOf(0x9001C33C7F5C670EULL), overrideClears + 1);
    EXPECT_EQ(sim_nativeCallsOf(0xECE1B51627A201A3ULL), forcedClears + 1);
    EXPECT_EQ(session::lastNativeArgs(0x1354C38D91A58041ULL), (std::vector<uint64_t>{0, 0}));
    EXPECT_EQ(session::lastNativeArgs(0x01F6A4A5A6E8B0E5ULL),
              (std::vector<uint64_t>{util::joaat("am_clear"), 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(game().persistent, 0u);
    EXPECT_EQ(game().other, 0u);
    EXPECT_EQ(game().frozen, 0);
    EXPECT_FLOAT_EQ(game().rainLevel, -1.0f);
    EXPECT_EQ(session::logCount("weather: back to the game's (persistent now 0x00000000, next 0x"), lines + 1);
}

TEST_F(Weather, AKeptWeatherIsCheckedEveryHalfSecond) {
    menu::Row* keep = weatherRow("Keep This Weather");
    ASSERT_NE(keep, nullptr);
    keep->activate();
    const uint32_t kept = util::joaat("am_highpressure");
    const uint32_t storm = util::joaat("am_thunder_storm");
    // The time is handed to keep as an argument, so the test can move it without running frames.
    const double putBack = util::nowSeconds() + 0.5;  // the first check is due by then
    sim_scriptChangesWeather(storm);
    weather::keep(putBack);
    ASSERT_EQ(game().next, kept);

    sim_scriptChangesWeather(storm);
    // Counted from the last check, 0.49 s is too early and 0.5 s is due. The storm staying in
    // between shows that keep really skipped the check.
    weather::keep(putBack + 0.49);
    EXPECT_EQ(game().next, storm) << "checked again too soon";
    weather::keep(putBack + 0.5);
    EXPECT_EQ(game().next, kept);
}

TEST_F(Weather, ARainModuleIsCheckedEveryTwoSeconds) {
    weather::setTimecycle("w_mod_precip_100_rain", 1.0f);
    // The index the game gave the module's modifier. Putting it back must bring this same index
    // again, not just some rain modifier.
    const int32_t ours = game().modifier;
    const double putBack = util::nowSeconds() + 2.0;  // the first check is due by then
    sim_replaceTimecycleModifier(7);
    weather::keep(putBack);
    ASSERT_EQ(game().modifier, ours);

    sim_replaceTimecycleModifier(7);
    // The module's check runs on a slower interval than the weather's: 1.99 s is too early and 2.0
    // s is due.
    weather::keep(putBack + 1.99);
    EXPECT_EQ(game().modifier, 7) << "checked again too soon";
    weather::keep(putBack + 2.0);
    EXPECT_EQ(game().modifier, ours);

    // A modifier put in ours' place since is someone else's: clearing leaves it.
    sim_replaceTimecycleModifier(7);
    weather::clearTimecycle();
    EXPECT_EQ(game().modifier, 7);
}

TEST_F(Weather, ResetIfChangedHandsBackOnlyWhatWasChanged) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool handedBack;
    };
    // The Keep and Rain cases write the setting directly and never run the row's change, so the
    // game has not been touched. A setting that differs from its default is enough to count as
    // changed.
    const Case cases[] = {
        {"nothing changed", [] {}, false},
        {"a weather chosen", [] { weather::setWeather(typeIndex("am_fog")); }, true},
        {"Keep This Weather on", [] { *weatherRow("Keep This Weather")->toggle = true; }, true},
        {"the Rain row moved", [] { *weatherRow("Rain")->intValue = 3; }, true},
        {"the Wind row moved", [] { weatherRow("Wind")->adjust(1); }, true},
        {"a module in force", [] { weather::setTimecycle("w_mod_precip_0", 1.0f); }, true},
        {"snow falling", [] { weather::setSnow(1); }, true},
    };
    const char* line = "weather: back to the game's (persistent now";
    for (const Case& c : cases) {
        sim_resetGame();
        weather::resetState();
        c.change();
        // Taken after the change, so that only a line logged by resetIfChanged itself counts.
        const int before = session::logCount(line);
        weather::resetIfChanged();
        EXPECT_EQ(session::logCount(line), before + (c.handedBack ? 1 : 0)) << c.name;
        const weather::View after = weather::view();
        EXPECT_EQ(after.chosen, -1) << c.name;
        EXPECT_FALSE(after.keepOn) << c.name;
        EXPECT_EQ(after.rain + after.wind + after.activeSnow, 0) << c.name;
        EXPECT_EQ(after.module, 0u) << c.name;
    }
}

TEST_F(Weather, CurrentWeatherShowsTheChangeWhileItLasts) {
    EXPECT_EQ(weather::currentText(), "Clear");
    // While the game moves to another weather, both names show, the old one first.
    sim_scriptChangesWeather(util::joaat("am_fog_w"));
    EXPECT_EQ(weather::currentText(), "Clear -> Fog (Winter)");
}

TEST_F(Weather, PutBacksAreLoggedForTheFirstFewThenEveryHundredth) {
    weatherRow("Keep This Weather")->activate();
    weather::setTimecycle("w_mod_precip_100_rain", 1.0f);
    const char* kept = "weather: kept High Pressure: the game had";
    const char* module = "put back (was index 7, now";
    const int keptBefore = session::logCount(kept);
    const int moduleBefore = session::logCount(module);
    const int hundredthBefore = session::logCount(", put back (100)");
    // Two seconds ahead, and two more each round, so that both the half-second weather check and
    // the two-second module check are due every time.
    double now = util::nowSeconds() + 2.0;
    for (int i = 0; i < 200; ++i, now += 2.0) {
        sim_scriptChangesWeather(util::joaat("am_thunder_storm"));
        sim_replaceTimecycleModifier(7);
        weather::keep(now);
    }
    // Both things are replaced in all 200 rounds, but only some put-backs are logged: 20 + 2 = 22
    // lines for the weather and 10 + 2 = 12 for the module.
    EXPECT_EQ(session::logCount(kept), keptBefore + 22);  // the first 20, the 100th and the 200th
    EXPECT_EQ(session::logCount(module), moduleBefore + 12);  // the first 10, the 100th and the 200th
    EXPECT_EQ(session::logCount(", put back (100)"), hundredthBefore + 1);
}

TEST_F(Weather, EachSnowPresetSetsItsWeatherHailSnowLevelAndWind) {
    struct Case {
        int preset;
        const char* weather;
        float hail;
        float snowLevel;
        float wind;  // what the game's wind is left at
    };
    // Neighbouring presets can differ in a single value or two: 1 and 2 share their weather but
    // not the hail strength and snow level, and 4 and 5 differ only in the wind.
    const Case cases[] = {
        {1, "am_drizzle", 0.6f, 0.4f, -1.0f}, {2, "am_drizzle", 1.0f, 0.6f, -1.0f},
        {3, "am_rain", 1.0f, 0.8f, -1.0f},    {4, "am_heavyrain", 1.0f, 1.0f, -1.0f},
        {5, "am_heavyrain", 1.0f, 1.0f, 12.0f},
    };
    for (const Case& c : cases) {
        // Each preset starts from an untouched game, so its values cannot be left over from the
        // one before.
        sim_resetGame();
        weather::resetState();
        weather::setSnow(c.preset);
        EXPECT_EQ(game().next, util::joaat(c.weather)) << c.preset;
        EXPECT_EQ(game().module, util::joaat("w_mod_misc_hail")) << c.preset;
        EXPECT_FLOAT_EQ(game().strength, c.hail) << c.preset;
        EXPECT_FLOAT_EQ(game().snowOverride, c.snowLevel) << c.preset;
        EXPECT_FLOAT_EQ(game().wind, c.wind) << c.preset;
        EXPECT_EQ(weather::view().snow, c.preset);
    }
}

// The end of the snow gives the level back even when its page refused it then, on the first frame it
// takes stores again, or when a fault switched the snow level off after the level was written.
TEST_F(Weather, TheSnowLevelIsGivenBackOnALaterFrameAndAfterAFault) {
    // An ASSERT inside these lambdas leaves only the lambda. The loop carries on, and the final
    // level decides the case.
    const struct Case {
        const char* name;
        std::function<void()> before;  // between the snow and its end
        std::function<void()> after;    // what lets the page take stores again
    } cases[] = {
        {"a page that takes no stores at the end",
         [] { ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READONLY), 1); },
         [] { ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READWRITE), 1); }},
        {"a fault before the end",
         [] {
             ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READONLY), 1);
             sim_setPageTakenAfterQuery(reinterpret_cast<const void*>(getGameBase() + kSnowPage));
             // Setting preset 4 while the hook is in place makes the store fault. The 0.8 written
             // by preset 3 still stands and is still owed, although the module no longer binds the
             // level, as the check after it confirms.
             weather::setSnow(4);
             sim_setPageTakenAfterQuery(nullptr);
             ASSERT_FALSE(weather::bindSnowLevel()) << "switched off";
         },
         [] { ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READWRITE), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        weather::setSnow(3);
        ASSERT_FLOAT_EQ(game().snowOverride, 0.8f);
        c.before();
        weather::snowOff();
        // Tried while the page still refuses stores. The failed attempt must not drop what is
        // owed, or the second retry would have nothing to give back.
        give_back::retry();
        c.after();
        give_back::retry();
        EXPECT_FLOAT_EQ(game().snowOverride, -0.01f);
        TearDown();
    }
}

// A level whose write was refused is no level of this module's: the end of the snow leaves the
// game's own.
TEST_F(Weather, OnlyALevelThisModuleWroteIsGivenBack) {
    constexpr float kGames = 0.25f;  // the game's own override, as it might set it
    *reinterpret_cast<float*>(getGameBase() + SIM_SNOW_LEVEL_FLOAT) = kGames;
    // The level has to be bound first. Otherwise the snow would leave it alone for that reason,
    // and the test would show nothing about a refused write.
    ASSERT_TRUE(weather::bindSnowLevel());
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READONLY), 1);
    // The page is read-only, so this preset's 0.6 never reaches the game.
    weather::setSnow(2);
    ASSERT_EQ(sim_setGamePageProtection(kSnowPage, PAGE_READWRITE), 1);
    // The page takes stores again by now, so nothing but the module's own bookkeeping keeps it
    // from writing -0.01 over the game's 0.25.
    weather::snowOff();
    give_back::retry();
    EXPECT_FLOAT_EQ(game().snowOverride, kGames);
}

}  // namespace
