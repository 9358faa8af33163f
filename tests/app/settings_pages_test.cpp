// The Settings tree as the UI script registered it: the pages and their rows in order, Reset UI and
// the Language row, the About page, and the walk over every registered page that keeps modes and the
// game's progress out of Remember Options.
#include "app/settings_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/remember.h"
#include "app/settings.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "core/updates.h"
#include "game/carry.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/ped.h"
#include "game/natives/world.h"
#include "player/effects.h"
#include "player/player.h"
#include "ui/badges.h"
#include "ui/theme.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/locale_files.h"
#include "support/release_servers.h"
#include "ui/menu.h"
#include "vehicles/fuel.h"

namespace {

// Returns the index the page was registered under, or -1 when no page has that id. The order tests
// compare these indexes directly, so a lower number means registered earlier.
int findPage(const char* id) {
    for (int page = 0; page < menu::pageCount(); ++page)
        if (menu::pageAt(page)->id == id) return page;
    return -1;
}

// Copies the keys in row order, so one comparison of two vectors catches a missing, extra or moved
// row.
std::vector<std::string> keysOf(const menu::Menu& page) {
    std::vector<std::string> keys;
    for (const menu::Row& row : page.rows) keys.push_back(row.key);
    return keys;
}

// The pointer leads into the page's own row list, so it is good only while that list isn't
// rebuilt. Tests that press or adjust a row copy it first. The copy still carries the same value
// pointers, so the change reaches the real setting.
const menu::Row* rowOf(const char* pageId, const char* key) {
    const menu::Menu* page = menu::pageAt(findPage(pageId));
    if (!page) return nullptr;
    for (const menu::Row& row : page->rows)
        if (row.key == key) return &row;
    return nullptr;
}

// The newest notification is at count - 1. With none shown yet the result is an empty string,
// which keeps the index from going to -1.
std::string lastNotification() {
    const int count = sim_notificationCount();
    return count ? sim_notification(count - 1) : "";
}

// Each test leaves settings.ini and the record as it found them.
struct SettingsPages : ::testing::Test {
    // No value means there was no settings.ini to read when the test began, and TearDown then
    // removes the file instead of writing one.
    std::optional<std::string> before;

    // A save started by an earlier test may still be on its way to disk. Reading before it lands
    // would record the wrong contents as the state to restore.
    void SetUp() override {
        ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        before = locale_files::readWhole(globals::iniPath());
    }
    // Waits before restoring, because a save still pending from the test body would otherwise land
    // on top of the restored file.
    void TearDown() override {
        scratch::waitUntilWritten(globals::iniPath());
        // With an error code passed in, remove reports a failure there instead of throwing, so
        // trouble with the file can't abort the clean-up.
        std::error_code ignored;
        if (before)
            scratch::put(globals::iniPath(), *before);
        else
            std::filesystem::remove(globals::iniPath(), ignored);
        // The defaults are assigned into the existing object. Rows hold addresses of its fields,
        // such as menuX and showLogo, and those stay valid because the object itself isn't
        // replaced.
        globals::globals() = globals::Globals{};
        settings_pages::resetSettingsPagesState();
        runtime::cleanRecordingMode = false;
    }
};

TEST(SettingsTree, PagesAndRowsInOrder) {
    const struct {
        const char* id;
        const char* title;
        std::vector<std::string> keys;
    } pages[] = {
        {"menu_settings",
         "Settings",
         {"Appearance", "Language", "Hotkeys", "Key Bindings", "Remember Options", "Forget Remembered Options", "NEW Tags", "Mark All as Seen",
          "Experimental Options", "Turn Everything Off", "Advanced", "About"}},
        {"menu_appearance",
         "Appearance",
         {"Position X", "Position Y", "Menu Width", "Accent Color", "Reload Themes", "Show Logo Banner", "Snow",
          "Footer Key Hints", "Pricedown Headings", "Text Vertical Nudge", "Reset UI"}},
        {"menu_advanced",
         "Advanced",
         {"Check for Updates", "Latest Release", "Diagnostics", "Reload Data Files", "Unload Quorvane"}},
    };
    // Starting at -1 lets one check cover two cases: a page that isn't found gives -1, and -1 is
    // not greater than -1, so the assert stops the test before the page is dereferenced. Later
    // pages must each have a higher index than the one before.
    int previous = -1;
    for (const auto& expected : pages) {
        const int id = findPage(expected.id);
        ASSERT_GT(id, previous) << expected.id << ": registered in order";
        previous = id;
        const menu::Menu& page = *menu::pageAt(id);
        EXPECT_EQ(page.title, expected.title);
        EXPECT_FALSE(page.remembered) << expected.id;
        EXPECT_EQ(keysOf(page), expected.keys) << expected.id;
    }
    // After the loop, previous holds the index of menu_advanced, the last page in the table. Pages
    // registered in between are allowed here, while the next checks demand direct neighbours:
    // hotkeys right after about, key_bindings right after hotkeys.
    EXPECT_GT(findPage("diagnostics"), previous);
    EXPECT_GT(findPage("about"), findPage("diagnostics"));
    EXPECT_EQ(findPage("hotkeys"), findPage("about") + 1);
    EXPECT_EQ(findPage("key_bindings"), findPage("hotkeys") + 1);
    // A link row stores its target as a page index, not as an id, so it has to agree with where
    // the page ended up in the registration order.
    EXPECT_EQ(rowOf("menu_settings", "Hotkeys")->targetPage, findPage("hotkeys"));
    EXPECT_EQ(rowOf("menu_settings", "Key Bindings")->targetPage, findPage("key_bindings"));
    EXPECT_TRUE(menu::pageAt(findPage("diagnostics"))->builder);
}

TEST(SettingsTree, OnlyTheRowsOfThisVersionAreTaggedNew) {
    const std::vector<std::string> tagged = {"menu_settings/Key Bindings", "menu_settings/Remember Options",
                                             "menu_settings/NEW Tags",
                                             "menu_advanced/Check for Updates"};
    for (const char* id : {"menu_settings", "menu_appearance", "menu_advanced", "about"})
        for (const menu::Row& row : menu::pageAt(findPage(id))->rows) {
            // The page id is part of the name looked up, as in "menu_settings/NEW Tags", so a row
            // with the same key on another page isn't excused. A row outside the list must have a
            // null newIn.
            if (std::find(tagged.begin(), tagged.end(), std::string(id) + "/" + row.key) == tagged.end()) {
                EXPECT_EQ(row.newIn, nullptr) << row.key;
                continue;
            }
            ASSERT_NE(row.newIn, nullptr) << row.key;
            EXPECT_STREQ(row.newIn, "0.11.0") << row.key;
        }
}

// Rows are checked against the globals they edit as well as their limits. The steps divide the
// ranges evenly: Position X has 0.75 / 0.005 = 150 steps, Menu Width 0.14 / 0.005 = 28, and Text
// Vertical Nudge 0.6 / 0.02 = 30.
TEST(SettingsTree, TheNumberRowsOfAppearanceHaveTheirBoundsStepsAndFormats) {
    const struct {
        const char* key;
        float min, max, step;
        const char* format;
        float* value;
    } rows[] = {
        {"Position X", 0.0f, 0.75f, 0.005f, "%.3f", &globals::globals().menuX},
        {"Position Y", 0.0f, 0.4f, 0.005f, "%.3f", &globals::globals().menuY},
        {"Menu Width", 0.2f, 0.34f, 0.005f, "%.3f", &globals::globals().menuWidth},
        {"Text Vertical Nudge", -0.3f, 0.3f, 0.02f, "%+.2f", &globals::globals().textNudge},
    };
    for (const auto& expected : rows) {
        const menu::Row* row = rowOf("menu_appearance", expected.key);
        ASSERT_NE(row, nullptr) << expected.key;
        EXPECT_EQ(row->kind, menu::RowKind::Float) << expected.key;
        EXPECT_FLOAT_EQ(row->floatMin, expected.min) << expected.key;
        EXPECT_FLOAT_EQ(row->floatMax, expected.max) << expected.key;
        EXPECT_FLOAT_EQ(row->floatStep, expected.step) << expected.key;
        // The format has to show a single step. At 0.005 a step needs three decimals to be seen,
        // while the nudge gets by with two and adds a sign, so 0.02 reads "+0.02".
        EXPECT_STREQ(row->format, expected.format) << expected.key;
        // Compares addresses, not numbers: the row must edit the global itself, and another float
        // that happened to hold the same value would fail.
        EXPECT_EQ(row->floatValue, expected.value) << expected.key;
    }
    const menu::Row* accent = rowOf("menu_appearance", "Accent Color");
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->intValue, &globals::globals().accent);
    EXPECT_EQ(accent->options, theme::themeNames());
    // The first entry names std::pair so the element type of the list can be deduced; the braces
    // after it are converted to that type.
    for (const auto& [key, value] : {std::pair{"Show Logo Banner", &globals::globals().showLogo},
                                     {"Snow", &globals::globals().snow},
                                     {"Footer Key Hints", &globals::globals().showHints},
                                     {"Pricedown Headings", &globals::globals().pricedownHeadings}}) {
        const menu::Row* row = rowOf("menu_appearance", key);
        ASSERT_NE(row, nullptr) << key;
        EXPECT_EQ(row->toggle, value) << key;
    }
}

TEST(SettingsTree, TheAboutPageNamesTheVersionTheTargetAndThirtySevenCredits) {
    const menu::Menu& about = *menu::pageAt(findPage("about"));
    // One version row, one target row, 37 credits and the closing Offline Only row make 40. This
    // is an assert because row 39 is indexed below.
    ASSERT_EQ(about.rows.size(), 40u);
    EXPECT_EQ(about.rows[0].label, "Quorvane");
    EXPECT_EQ(about.rows[0].valueText(), "v0.11.1-alpha");
    EXPECT_EQ(about.rows[1].valueText(), "Xbox Series 1.0.2.1");
    EXPECT_EQ(about.rows[39].label, "Offline Only");
    EXPECT_EQ(about.rows[39].description, "Story mode only. Quorvane never touches online play.");
    for (const menu::Row& row : about.rows) EXPECT_EQ(row.kind, menu::RowKind::Info) << row.label;
}

TEST(SettingsTree, DiagnosticsListsEveryNativeCheckInOrder) {
    int count = 0;
    const settings_pages::NativeCheck* checks = settings_pages::nativeChecks(&count);
    ASSERT_EQ(count, 27);
    menu::Menu page;
    settings_pages::buildDiagnosticsPage(page);
    ASSERT_GE(page.rows.size(), 27u);
    // The native checks are the last 27 rows, whatever comes before them: with 35 rows they would
    // start at index 8. The size check above keeps this unsigned subtraction from wrapping around.
    const size_t first = page.rows.size() - 27;
    for (int i = 0; i < count; ++i) {
        const menu::Row& row = page.rows[first + i];
        EXPECT_EQ(row.label, std::string(checks[i].area) + ": " + checks[i].native) << i;
        const bool bound = row.valueText() == "bound";
        // The text and the availability must agree both ways: "bound" exactly when the row is
        // Available. An entry with hash 0 has to show as bound in every case.
        EXPECT_EQ(bound, row.availability == menu::Availability::Available) << row.label;
        if (checks[i].hash == 0) {
            EXPECT_TRUE(bound) << row.label;
        }
    }
}

TEST(SettingsTree, DiagnosticsAsksTheGameForEachNativeByItsHashAndReadsTheBuildAndHook) {
    constexpr uint64_t kGetClosestPed = natives::ped::kGetClosestPed;
    constexpr uint64_t kClearArea = natives::world::kClearArea;
    // A build without CLEAR_AREA.
    sim_setNativeAvailable(kClearArea, 0);
    // The reset comes after the native is switched off and before the page is built, so the page's
    // answers start from fresh natives state.
    natives::resetNativesState();
    sim_setGameVersion(123456);
    // The hook version packs one part per byte: 0x020304 is 02, 03, 04 and must be shown as
    // "2.3.4".
    sim_setHookVersion(0x020304);
    menu::Menu page;
    settings_pages::buildDiagnosticsPage(page);
    // Build and hook go back to their usual values before any row is read. The expectations below
    // therefore hold only if the rows took their text while the page was being built.
    sim_setGameVersion(0x6AF783D4);
    sim_setHookVersion(0x011100);
    const auto value = [&page](const char* key) {
        for (const menu::Row& row : page.rows)
            if (row.key == key) return row.valueText();
        return std::string("(no row)");
    };
    EXPECT_EQ(value("Game Build"), "123456 (untested)");
    EXPECT_EQ(value("RiriVode"), "2.3.4");
    EXPECT_EQ(value("Spawner: spawnVehicle (RiriVode)"), "bound");
    // The game has GET_CLOSEST_PED and this one no CLEAR_AREA; neither is called to find out.
    EXPECT_EQ(value("NPC: GET_CLOSEST_PED"), "bound");
    EXPECT_EQ(value("World: CLEAR_AREA"), "MISSING");
    EXPECT_GE(sim_nativeExistsAsks(kGetClosestPed), 1u);
    EXPECT_GE(sim_nativeExistsAsks(kClearArea), 1u);
    EXPECT_EQ(sim_nativeCallsOf(kGetClosestPed), 0u);
    for (const menu::Row& row : page.rows)
        if (row.key == "World: CLEAR_AREA") {
            EXPECT_EQ(row.availability, menu::Availability::Unavailable);
            EXPECT_EQ(row.description, "NOT found in this game build: the feature can't work.");
        }
    // Availability belongs to the simulator, which the fixture-less tests share, so it has to be
    // switched back by hand.
    sim_setNativeAvailable(kClearArea, 1);
}

// The page is built anew for each reading, and the carry state is reset before the game image
// changes, so the second reading can't rest on what was found for the first image. The fallback
// text shows the image's first number in hex: 0x6B000000 appears as 6B000000.
TEST(SettingsTree, TheWeaponCarryClassesRowSaysWhetherTheGamesClassesAreRead) {
    const auto carryRow = [] {
        menu::Menu page;
        settings_pages::buildDiagnosticsPage(page);
        for (const menu::Row& row : page.rows)
            if (row.label == "Weapon Carry Classes") return row.valueText();
        return std::string("(no row)");
    };
    carry::resetState();
    EXPECT_EQ(carryRow(), "read from the game");
    carry::resetState();
    sim_setGameImage(0x6B000000, 0x0B06D000);
    EXPECT_EQ(carryRow(), "by weapon group (needs game build 1.0.2.1 (this one is 6B000000))");
    sim_setGameImage(0x6AF783D4, 0x0B06D000);
    carry::resetState();
}

TEST_F(SettingsPages, EachActionRowSaysWhatItDid) {
    // Works on a copy of the row and picks the input by kind: a toggle is flipped with adjust,
    // anything else is activated. The result is the latest notification, so a row that stays
    // silent would return the text of the one before it.
    const auto run = [](const char* page, const char* key) {
        menu::Row row = *rowOf(page, key);
        if (row.kind == menu::RowKind::Toggle)
            row.adjust(+1);
        else
            row.activate();
        return lastNotification();
    };
    *updates::enabledFlag() = false;
    EXPECT_EQ(run("menu_advanced", "Latest Release"), "Check for Updates is off");
    *updates::enabledFlag() = true;
    EXPECT_EQ(run("menu_advanced", "Latest Release"), "Checking for updates...");
    EXPECT_EQ(run("menu_settings", "Forget Remembered Options"), "Remembered options forgotten");
    EXPECT_EQ(rowOf("menu_settings", "Forget Remembered Options")->valueText(), "0");
    EXPECT_EQ(run("menu_settings", "Mark All as Seen"), "Every NEW tag marked as seen");
    EXPECT_EQ(rowOf("menu_settings", "Mark All as Seen")->valueText(), "") << "no count once nothing is new";
    // Pressed twice, the switch goes off and then on again, which checks both messages and leaves
    // it as it was.
    EXPECT_EQ(run("menu_settings", "Remember Options"), "Remember Options off: your options start as usual next time");
    EXPECT_EQ(run("menu_settings", "Remember Options"), "Remember Options on: what you have set comes back next time");
    // The ending follows the count: 0 gives "0 custom themes found", 1 gives "1 custom theme
    // found", 2 gives "2 custom themes found".
    const std::string themes = run("menu_appearance", "Reload Themes");
    EXPECT_EQ(themes, std::to_string(static_cast<int>(theme::themeFiles().size())) + " custom theme" +
                          (theme::themeFiles().size() == 1 ? "" : "s") + " found");
    // The seen marks are not among the things TearDown puts back, so the test sets them itself
    // after Mark All as Seen.
    badges::seenFromText("");
}

TEST_F(SettingsPages, ResetUiKeepsTheKeysTheTagsAndExperimentalAndSetsTheRestBack) {
    globals::Globals& g = globals::globals();
    // The values that should be reset are first moved away from what is expected afterwards, for
    // example menuX to 0.5 against 0.03 and accent to 2 against 5. Otherwise a reset that did
    // nothing would pass.
    g.menuX = 0.5f;
    g.accent = 2;
    g.snow = true;
    g.language = "de-DE";
    g.newTags = false;
    g.experimental = false;
    g.hotkeyKeys[0] = VK_F6;
    g.hotkeyPads[3] = 0x0300;
    g.updateStatus = 2;
    runtime::cleanRecordingMode = true;
    settings_pages::resetMenuUi();
    EXPECT_FLOAT_EQ(g.menuX, 0.03f);
    EXPECT_EQ(g.accent, 5);
    EXPECT_FALSE(g.snow);
    EXPECT_EQ(g.language, "en-US");
    EXPECT_EQ(g.updateStatus, 0);
    EXPECT_FALSE(runtime::cleanRecordingMode);
    EXPECT_FALSE(g.newTags);
    EXPECT_FALSE(g.experimental);
    EXPECT_EQ(g.hotkeyKeys[0], VK_F6);
    EXPECT_EQ(g.hotkeyPads[3], 0x0300);
    EXPECT_EQ(lastNotification(), "Menu UI reset");
    // The save reaches the disk some time after the reset returns, so the file is read only once
    // the write is done. The newline in the search text makes sure the whole value matches, not
    // just its beginning.
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    EXPECT_NE(scratch::onDisk(globals::iniPath()).find("language=en-US\n"), std::string::npos);
}

TEST_F(SettingsPages, TheLanguageRowSavesTheCodeAndSaysItAppliesAtTheNextLoad) {
    menu::Row row = *rowOf("menu_settings", "Language");
    ASSERT_EQ(row.kind, menu::RowKind::List);
    ASSERT_EQ(row.options.size(), 8u);
    row.adjust(+1);
    // The code is taken from the globals after the step instead of being spelled out, so the test
    // doesn't depend on which language comes second in the list.
    const std::string code = globals::globals().language;
    EXPECT_NE(code, "en-US");
    EXPECT_EQ(lastNotification(), "Language saved: " + code + ". Reload Quorvane to apply it.");
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    EXPECT_NE(scratch::onDisk(globals::iniPath()).find("language=" + code + "\n"), std::string::npos);
    settings_pages::resetSettingsPagesState();
    // The copied row still points at the index the settings pages own, which is why a reset made
    // elsewhere is visible through it.
    EXPECT_EQ(*row.intValue, 0) << "a reset puts the row back on the first language";
}

TEST_F(SettingsPages, SwitchingCheckForUpdatesOnOrPressingLatestReleaseStartsTheCheckAtOnce) {
    using namespace release_servers;
    const struct {
        const char* key;
        bool onBefore;
    } rows[] = {{"Check for Updates", false}, {"Latest Release", true}};
    for (const auto& c : rows) {
        // Each round starts with no prepared replies and no update state; without this the second
        // row could pass on the check the first one started.
        sim_clearHttp();
        updates::resetState();
        // The reply names the same version the About page shows, so the outcome must be "up to
        // date" and not a newer release.
        sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.11.1-alpha").c_str(), nullptr);
        *updates::enabledFlag() = c.onBefore;
        // The first tick puts the usual check six seconds off; only the row may bring it forward.
        updates::tick(util::nowSeconds());
        menu::Row row = *rowOf("menu_advanced", c.key);
        if (row.kind == menu::RowKind::Toggle)
            row.adjust(+1);
        else
            row.activate();
        ASSERT_TRUE(*updates::enabledFlag()) << c.key;
        // Counted before the tick, so the wait below is for one session more than there was: the
        // one this press caused. That tick starts the request, and the tick after the wait takes
        // in the answer before the status text is read.
        const int sessions = sim_httpSessionCount();
        updates::tick(util::nowSeconds());
        EXPECT_EQ(sim_httpWait(sessions + 1, 5000), 1) << c.key;
        updates::tick(util::nowSeconds());
        EXPECT_EQ(updates::statusText(), "v0.11.1-alpha (up to date)") << c.key;
    }
    updates::resetState();
    sim_clearHttp();
}

TEST_F(SettingsPages, TheNewTagsRowSavesItsSwitchToSettingsIni) {
    menu::Row row = *rowOf("menu_settings", "NEW Tags");
    // Two flips of the same row: off writes 0, then on writes 1. The switch therefore has to be on
    // when the test begins, and each save must be finished before the next flip.
    for (const char* written : {"new_tags=0\n", "new_tags=1\n"}) {
        row.adjust(+1);
        ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        EXPECT_NE(scratch::onDisk(globals::iniPath()).find(written), std::string::npos) << written;
    }
}

TEST_F(SettingsPages, TheRememberedAndNewCountsAreShownOnTheirRows) {
    scratch::put(globals::iniPath(), "remember.sp_one.Level=4\nremember.sp_two.Mode=2\n");
    remember::load();
    EXPECT_EQ(rowOf("menu_settings", "Forget Remembered Options")->valueText(), "2");
    badges::seenFromText("");
    // The number of new rows is measured, not written down, so tagging another row doesn't break
    // the test. It must be above zero for the later drop by one to mean anything.
    const int fresh = badges::countNew();
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(rowOf("menu_settings", "Mark All as Seen")->valueText(), std::to_string(fresh));
    // The texts follow their counts as they change.
    scratch::put(globals::iniPath(), "remember.sp_one.Level=4\n");
    remember::load();
    EXPECT_EQ(rowOf("menu_settings", "Forget Remembered Options")->valueText(), "1");
    // The mark is a hash made from the page index and the row, so exactly this row stops counting
    // as new.
    badges::markSeen(badges::rowSeenHash(findPage("menu_settings"), *rowOf("menu_settings", "Key Bindings")));
    ASSERT_EQ(badges::countNew(), fresh - 1);
    EXPECT_EQ(rowOf("menu_settings", "Mark All as Seen")->valueText(), std::to_string(fresh - 1));
    badges::seenFromText("");
    remember::resetState();
}

TEST_F(SettingsPages, UnloadSwitchesThePlayersEffectsOffInTheGame) {
    const Entity ped = sim_playerPed();
    // The ped's state is recorded before any effect is applied, and the end of the test compares
    // against it instead of assuming what a fresh ped looks like.
    SimVitals start{};
    ASSERT_TRUE(sim_pedVitals(ped, &start));
    player::resetPlayerState();
    effects::effects()->freezePlayer = effects::effects()->everyoneIgnoresYou = 1;
    player::tick(util::nowSeconds(), natives::player::playerPed());
    SimVitals held{};
    sim_pedVitals(ped, &held);
    // Both effects must really be in force before the unload. If the tick had not applied them,
    // the comparisons with the start would succeed without unload doing anything.
    ASSERT_EQ(held.frozen, 1);
    ASSERT_EQ(held.everyoneIgnores, 1);
    settings_pages::unload();
    // The flag is shared by the whole process, so it is cleared again to let later tests run as if
    // nothing had been unloaded.
    runtime::unloaded = false;
    SimVitals after{};
    sim_pedVitals(ped, &after);
    EXPECT_EQ(after.frozen, start.frozen);
    EXPECT_EQ(after.everyoneIgnores, start.everyoneIgnores);
    EXPECT_EQ(effects::effects()->freezePlayer, 0);
}

// Infinite Fuel held by the plug-in's own frames must not outlive it: the car is left burning fuel.
TEST_F(SettingsPages, UnloadLetsTheTankKeptFullBurnAgain) {
    const Vec3 at{3, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x3C4D5E6F70819203ULL, &at, 0);
    // The player has to be sitting in the car before the frames run, since Infinite Fuel is
    // applied here by the plug-in's own frames and not by a direct call.
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    SimTank tank{};
    sim_vehicleTank(car, &tank);
    const float start = tank.keptFull;
    fuel::resetState();
    fuel::infiniteFuel() = true;
    sim_runFrames(40);
    sim_vehicleTank(car, &tank);
    // Confirms the tank is held at 1.0 first; only then does the return to the starting value show
    // that unload released it.
    ASSERT_EQ(tank.keptFull, 1.0f);
    settings_pages::unload();
    runtime::unloaded = false;
    sim_vehicleTank(car, &tank);
    EXPECT_EQ(tank.keptFull, start);
    fuel::resetState();
    // The player is taken out before the car is removed, so the ped isn't left in a vehicle that
    // no longer exists.
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(car);
}

// Modes and the game's own progress never come back by themselves at the next start: a row that
// switches one on must be marked not remembered by its page.
TEST(SettingsTree, NoRegisteredRowThatStartsAModeOrSetsTimeIsRemembered) {
    // Matched as lower-case substrings of the row key, so entries here must be lower case. "Freeze
    // Player" is caught by "freeze", but "Frozen" needs its own entry. Short words reach far:
    // "time" would also match a key such as "Lifetime".
    const char* kNeverRemembered[] = {"noclip", "freecam", "ghost observer", "freeze", "frozen", "riot mode",
                                      "keep area clear", "clock", "time", "game speed", "slow motion"};
    for (int id = 0; id < menu::pageCount(); ++id) {
        // Pages with a builder get their rows from it, so each page is built before its rows are
        // walked; otherwise rows made on demand could go unchecked.
        menu::buildPage(id);
        const menu::Menu& page = *menu::pageAt(id);
        if (!page.remembered) continue;
        for (const menu::Row& row : page.rows) {
            // A row already marked not remembered meets the rule. Action, Link and Info rows are
            // passed over as well, so a key like "Freeze" on an Action row is no failure.
            if (!row.remembered || row.kind == menu::RowKind::Action || row.kind == menu::RowKind::Link ||
                row.kind == menu::RowKind::Info)
                continue;
            std::string key = row.key;
            // Takes unsigned char because std::tolower is undefined for negative values, which a
            // plain char can hold for bytes outside ASCII.
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            for (const char* word : kNeverRemembered)
                EXPECT_EQ(key.find(word), std::string::npos)
                    << page.title << " > " << row.key << ": mark it not remembered";
        }
    }
}

}  // namespace
