// The Settings tree in the real plug-in, reached from the Main Menu with keys: its pages, what the
// Diagnostics page reads off the game build, Turn Everything Off, and Unload, after which nothing of
// the plug-in draws, keeps keys or answers the menu key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
// DiagnosticsReadsMissingForANativeTheBuildLacksWithoutCallingIt takes this native out of the
// simulated build, then checks that its call count stayed at 0.
constexpr uint64_t kGetClosestPed = 0x58807E9B3CC54789;

// Each tap through the sim, two frames after it.
const keypress::Keyboard kKeys = session::keyboard();

// It returns void because ASSERT_NE can only be used in a void function.
void start(const char* name) {
    const std::wstring folder = session::prepare(name);
    ASSERT_NE(session::start(folder), nullptr);
}

void openSettings() { session::openPage({"Settings"}); }

// Settings > Advanced > Diagnostics.
void openDiagnostics() {
    // The Settings page must be open already, so openSettings() comes first. goToRow only selects
    // a row; the Return after it opens the page.
    session::goToRow(kKeys, "Advanced");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Diagnostics");
    keypress::tap(kKeys, VK_RETURN);
}

// Compares the whole text of a draw, case included: drawn("bound") isn't satisfied by "Bound in
// this game build." It doesn't tell which row the text belongs to.
bool drawn(const std::string& text) {
    for (int i = 0; i < sim_drawCount(); ++i)
        if (sim_draw(i)->kind == SIM_DRAW_TEXT && text == sim_draw(i)->text) return true;
    return false;
}

// The text drawn on the same line as a row's label, to its right: the row's value.
std::string valueBeside(const std::string& label) {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw& at = *sim_draw(i);
        if (at.kind != SIM_DRAW_TEXT || label != at.text) continue;
        for (int j = 0; j < sim_drawCount(); ++j) {
            const SimDraw& other = *sim_draw(j);
            // Two texts count as one line when their y differs by less than 0.005. The first match
            // in draw order is returned, not the nearest in x.
            if (other.kind == SIM_DRAW_TEXT && other.x > at.x && std::fabs(other.y - at.y) < 0.005f) return other.text;
        }
    }
    // A label that isn't on screen, or has nothing to its right, gives an empty string.
    return "";
}

int notified(const char* text) {
    int count = 0;
    // Each comparison adds 1 or 0, so only notifications whose whole text is equal are counted.
    for (const std::string& shown : session::notifications()) count += shown == text;
    return count;
}

TEST(SettingsTree, TheSettingsPageOpensFromTheMainMenuWithItsRows) {
    start("settings-open");
    openSettings();
    for (const char* label : {"Appearance", "Language", "Remember Options", "Forget Remembered Options", "NEW Tags",
                              "Mark All as Seen", "Experimental Options"})
        EXPECT_TRUE(drawn(label)) << label;
    session::goToRow(kKeys, "Appearance");
    keypress::tap(kKeys, VK_RETURN);
    // These rows are on the page that the Return on Appearance has just opened.
    for (const char* label : {"Position X", "Position Y", "Menu Width", "Accent Color", "Reload Themes"})
        EXPECT_TRUE(drawn(label)) << label;
    sim_unloadAllPlugins();
}

TEST(SettingsTree, DiagnosticsReadsMissingForANativeTheBuildLacksWithoutCallingIt) {
    const std::wstring folder = session::prepare("settings-diagnostics");
    // Must come before the plug-in is loaded, so that it never sees the native as present. The
    // start() helper would load it right after prepare, hence the steps written out here.
    sim_setNativeAvailable(kGetClosestPed, 0);
    ASSERT_NE(session::start(folder), nullptr);
    openSettings();
    openDiagnostics();
    EXPECT_TRUE(drawn("Plugin version."));
    EXPECT_TRUE(drawn("v0.11.1-alpha"));
    EXPECT_TRUE(drawn("Xbox Series 1.0.2.1 (OK)"));
    EXPECT_TRUE(drawn("1.17.0"));  // the sim's hook version, 0x011100
    // A row further down is on screen only once it is selected, so each row is gone to before its
    // texts are looked for.
    ASSERT_TRUE(session::goToRow(kKeys, "World: CLEAR_AREA"));
    EXPECT_TRUE(drawn("World: CLEAR_AREA"));
    ASSERT_TRUE(session::goToRow(kKeys, "NPC: GET_CLOSEST_PED"));
    EXPECT_TRUE(drawn("NPC: GET_CLOSEST_PED"));
    EXPECT_TRUE(drawn("NOT found in this game build: the feature can't work."));
    EXPECT_TRUE(drawn("N/A")) << "a missing native's row is marked not available";
    ASSERT_TRUE(session::goToRow(kKeys, "NPC: GET_PED_NEARBY_PEDS"));
    EXPECT_TRUE(drawn("NPC: GET_PED_NEARBY_PEDS"));
    EXPECT_TRUE(drawn("Bound in this game build."));
    EXPECT_TRUE(drawn("bound"));
    // Checked last, so it covers loading the plug-in as well as showing the native's row.
    EXPECT_EQ(sim_nativeCallsOf(kGetClosestPed), 0u);
    sim_unloadAllPlugins();
}

TEST(SettingsTree, DiagnosticsCountsTheCatalogsAndReloadDataFilesReadsThemAgain) {
    constexpr ModelKey kBuffalo = 0x4A107770FE63D53AULL;  // the vehicle check's calibration model
    constexpr ModelKey kPlayerStory = 0x6B13B6B43F959856ULL;
    const std::wstring folder = session::prepare("settings-catalogs");
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", "Super|emerus\nSports|banshee\nSports|tailgater\n");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Gangs|g_m_m_guardia_00\nGangs|g_m_y_guardia_01\n");
    // Neither of these two models is named in the data files above, so adding them to the game
    // makes no listed model available.
    sim_addModel(kBuffalo, SIM_VEHICLE, 0, 0);
    sim_addModel(kPlayerStory, SIM_PED, 0, 0);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(10);
    openSettings();
    openDiagnostics();
    // None of the listed models is in this game: each was checked and refused.
    const std::string peds = valueBeside("Ped Models");
    // The 0 is the models found in the game; both 3s follow from the file's three lines and become
    // 2 after the reload below.
    EXPECT_EQ(valueBeside("Vehicle Models"), "0 / 3 / 3");

    // The tailgater line is dropped while the plug-in runs, so a count that falls from 3 to 2
    // shows that the file was read again.
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", "Super|emerus\nSports|banshee\n");
    session::writeFile(folder, L"mods\\Quorvane\\bookmarks.txt", "Pier|1|2|3\nRoof|4|5|6|0.5\n");
    session::writeFile(folder, L"mods\\Quorvane\\locations.txt", "hut|1|2|0|Test Bay|Pier|Food||Fish Hut\n");
    // Back from Diagnostics to the Advanced page, which holds Reload Data Files.
    keypress::tap(kKeys, VK_BACK);
    session::goToRow(kKeys, "Reload Data Files");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(notified("Data files reloaded"), 1);
    // The first load read three models, so a line with 2 can only come from the reload. The
    // categories are still Super and Sports.
    EXPECT_EQ(session::logCount("\\mods\\Quorvane\\vehicles.txt: 2 models in 2 categories"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] bookmarks: 2 loaded"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] locations: 1 loaded, 1 regions, 1 categories, 0 checked in game"), 1);
    session::goToRow(kKeys, "Diagnostics");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(valueBeside("Vehicle Models"), "0 / 2 / 2");
    // peds.txt wasn't rewritten: reading it again must replace the old entries, not add to them.
    EXPECT_EQ(valueBeside("Ped Models"), peds);
    sim_unloadAllPlugins();
}

TEST(SettingsTree, TurnEverythingOffTwiceIsHarmless) {
    start("settings-everything-off");
    openSettings();
    session::goToRow(kKeys, "Turn Everything Off");
    keypress::tap(kKeys, VK_RETURN);
    // The row is still selected, so this presses it a second time with everything already off.
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(notified("All Quorvane effects off"), 2);
    sim_unloadAllPlugins();
}

TEST(SettingsTree, AfterUnloadNothingDrawsNoKeyIsKeptAndTheMenuKeyIsIgnored) {
    start("settings-unload");
    openSettings();
    session::goToRow(kKeys, "Advanced");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Unload Quorvane");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(notified("Quorvane unloaded"), 1);
    // Unload shows its own notification only, not the one of Turn Everything Off.
    EXPECT_EQ(notified("All Quorvane effects off"), 0);
    sim_runFrames(30);
    EXPECT_EQ(sim_drawCount(), 0);
    EXPECT_EQ(sim_blockedInput(), 0u) << "the game gets its keys back";
    // With the plug-in still answering, this key would open the menu, and the draw count below
    // would no longer be 0.
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(5);
    EXPECT_EQ(sim_drawCount(), 0);
    EXPECT_EQ(sim_blockedInput(), 0u);
    sim_unloadAllPlugins();
}

}  // namespace
