// The Locations pages in the real plug-in, driven with keys, over a catalog of the tests' own (made-up
// places on the sim's flat ground): By Region down to a district's list, Search, Nearest to You and
// Recent; a teleport to a place, fixed where the player walked to, moving the other places with it
// and saved beside the lines of places the catalog doesn't hold now; and a save of the fixes that
// fails, told as a failure, the fix holding until the locations are reloaded.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint64_t kRequestCollision = 0x9D5FCC36F5C8DF0EULL;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ULL;
constexpr char kCatalog[] =
    "# the tests' own places\n"
    "dock|1000|1000|0|Test Bay|Harbour|Transport||Ferry Dock|1 Quay Road\r\n"
    "diner|1200|1000|0|Test Bay|Harbour|Food||Harbour Diner\n"
    "hotel|1000|1400|40|Test Bay|Old Town|Hotels|enterable|Grand Test Hotel\n"
    "mill|-800|300|0|Far County|Mill Valley|Landmarks|closed|Old Mill\n"
    "broken|inf|0|0|Test Bay|Harbour|Food||Nowhere\n";
constexpr char kFixesHeader[] =
    "# Quorvane: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n";

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;

void start(const char* name, const char* fixes = nullptr) {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\locations.txt", kCatalog);
    if (fixes) session::writeFile(folder, L"mods\\Quorvane\\locations_fixes.txt", fixes);
    ASSERT_NE(session::start(folder), nullptr);
    const Vec3 home{0, 0, 30, 0};
    sim_setEntityPosition(sim_playerPed(), &home);
}

using session::choose;

void back(int times = 1) { keypress::tap(kKeys, VK_BACK, times); }

void openLocations() { session::openPage({"Teleport", "Locations"}); }

// A row of that label is on the page drawn last.
bool drawn(const std::string& label) {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && label == at->text) return true;
    }
    return false;
}

float drawnAt(const std::string& label) {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && label == at->text) return at->y;
    }
    return -1;
}

using session::typeAndConfirm;

using session::runUntilLogged;

Vec3 playerAt() {
    Vec3 at;
    sim_entityPosition(sim_playerPed(), &at);
    return at;
}

void putPlayer(float x, float y, float z) {
    const Vec3 at{x, y, z, 0};
    sim_setEntityPosition(sim_playerPed(), &at);
}

std::string fixesFile() { return session::readFile(folder, L"mods\\Quorvane\\locations_fixes.txt"); }

// From the Locations page: By Region, Test Bay, Harbour, and Enter on the place's row.
void teleportToHarbourPlace(const char* name) {
    choose("By Region");
    choose("Test Bay");
    choose("Harbour");
    choose(name);
}

TEST(Locations, ByRegionSearchNearestAndRecentOverTheCatalog) {
    start("locations-pages");
    EXPECT_GE(sim_findLog("locations: 4 loaded, 2 regions, 4 categories, 0 checked in game", 0), 0);
    openLocations();
    EXPECT_EQ(session::drawnValue("Total"), "4");
    EXPECT_EQ(session::drawnValue("Interiors"), "1");
    EXPECT_EQ(session::drawnValue("Accuracy"), "map positions");
    EXPECT_EQ(session::drawnValue("Fix Last Location"), "");

    choose("By Region");
    EXPECT_EQ(session::drawnValue("Test Bay"), "3");
    EXPECT_EQ(session::drawnValue("Far County"), "1");
    EXPECT_LT(drawnAt("Test Bay"), drawnAt("Far County"));
    choose("Test Bay");
    EXPECT_EQ(session::drawnValue("Harbour"), "2");
    EXPECT_EQ(session::drawnValue("Old Town"), "1");
    EXPECT_LT(drawnAt("Harbour"), drawnAt("Old Town"));
    choose("Harbour");
    EXPECT_TRUE(drawn("Ferry Dock"));
    EXPECT_LT(drawnAt("Ferry Dock"), drawnAt("Harbour Diner"));
    EXPECT_FALSE(drawn("Grand Test Hotel"));
    EXPECT_FALSE(drawn("Nowhere"));
    back(3);

    choose("Search All Locations");
    EXPECT_EQ(session::drawnValue("Search..."), "(type)");
    EXPECT_FALSE(drawn("Ferry Dock"));
    EXPECT_FALSE(drawn("No matches"));
    choose("Search...");
    typeAndConfirm("quay");
    EXPECT_EQ(session::drawnValue("Search..."), "\"quay\"");
    EXPECT_EQ(session::drawnValue("Ferry Dock"), "Harbour");
    EXPECT_FALSE(drawn("Harbour Diner"));
    choose("Search...");
    typeAndConfirm("zzz", 4);
    EXPECT_TRUE(drawn("No matches"));
    EXPECT_FALSE(drawn("Ferry Dock"));
    back();
    // The search text stays for the next visit.
    choose("Search All Locations");
    EXPECT_EQ(session::drawnValue("Search..."), "\"zzz\"");
    back();

    choose("Nearest to You");
    EXPECT_EQ(session::drawnValue("Old Mill"), "854 m");
    EXPECT_EQ(session::drawnValue("Ferry Dock"), "1.4 km");
    EXPECT_EQ(session::drawnValue("Grand Test Hotel"), "1.7 km");
    EXPECT_LT(drawnAt("Old Mill"), drawnAt("Ferry Dock"));
    EXPECT_LT(drawnAt("Harbour Diner"), drawnAt("Grand Test Hotel"));
    back();

    choose("Recent");
    EXPECT_TRUE(drawn("Nothing yet"));
    back();
    sim_unloadAllPlugins();
}

TEST(Locations, AFixedPlaceMovesTheOthersAndIsSavedBesideLinesOfPlacesNotLoaded) {
    start("locations-fix", "# Quorvane: exact spots\naddon:pier|5|6|7\n");
    openLocations();
    teleportToHarbourPlace("Ferry Dock");
    int from = sim_logCount();
    ASSERT_GE(runUntilLogged("teleport: Ferry Dock: (1000.0, 1000.0) ground 30.0", from, 5 * kFramesPerSecond), 0);
    // Past the teleport's watch for sinking, which would put a player who walked off back on top.
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(session::notified("Teleported to Ferry Dock"), 1);
    back(3);
    EXPECT_EQ(session::drawnValue("Fix Last Location"), "Ferry Dock");

    // The dock's real spot is 10 m east and 5 m south of its map position, on a pier 12 m up.
    putPlayer(1010, 995, 42);
    from = sim_logCount();
    choose("Fix Last Location");
    EXPECT_EQ(session::notified("Ferry Dock fixed (11 m from the map position). 1 checked place now calibrate the rest."), 1);
    EXPECT_GE(sim_findLog("locations: calibrated from 1 fixes: scale 1.0000, rotation 0.000 deg, shift 10.0 -5.0, mean "
                          "error 0.0 m",
                          from),
              0);
    EXPECT_EQ(fixesFile(), std::string(kFixesHeader) + "dock|1010.00|995.00|42.00\naddon:pier|5|6|7\n");
    EXPECT_EQ(session::drawnValue("Accuracy"), "1 checked, ~0 m");

    // The hotel's height is known: an exact spot, moved by the dock's shift.
    choose("By Region");
    choose("Test Bay");
    choose("Old Town");
    from = sim_logCount();
    choose("Grand Test Hotel");
    ASSERT_GE(runUntilLogged("teleport: Grand Test Hotel: exact spot (1010.0, 1395.0, 40.0)", from, 5 * kFramesPerSecond),
              0);
    sim_runFrames(kFramesPerSecond);
    const Vec3 at = playerAt();
    EXPECT_NEAR(at.x, 1010, 0.01f);
    EXPECT_NEAR(at.y, 1395, 0.01f);
    EXPECT_EQ(session::lastNativeArgs(kRequestCollision), (std::vector<uint64_t>{session::floatWords(1010, 1395), session::floatWords(40, 0)}));
    // A place has no heading: the player keeps facing as before.
    EXPECT_EQ(sim_nativeCallsOf(kSetHeading), 0u);
    back(3);

    // From Recent, newest first, back to the dock's exact spot; its fix cleared, the addon's line stays.
    choose("Recent");
    EXPECT_LT(drawnAt("Grand Test Hotel"), drawnAt("Ferry Dock"));
    from = sim_logCount();
    choose("Ferry Dock");
    ASSERT_GE(runUntilLogged("teleport: Ferry Dock: exact spot (1010.0, 995.0, 42.0)", from, 5 * kFramesPerSecond), 0);
    back();
    choose("Clear Fix for Last Location");
    EXPECT_EQ(session::notified("Fix cleared"), 1);
    EXPECT_EQ(fixesFile(), std::string(kFixesHeader) + "addon:pier|5|6|7\n");
    EXPECT_EQ(session::drawnValue("Accuracy"), "map positions");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("The last location has no fix"), 1);
    sim_unloadAllPlugins();
}

// Read while another program held it, locations_fixes.txt gave no fixes: the next save, written from
// the places' fixes, would lose every spot in it, so it is refused, and the file stays as it was.
TEST(Locations, AFixesFileThatCantBeReadIsNeverReplaced) {
    const std::string old = std::string(kFixesHeader) + "dock|990|1000|31\n";
    folder = session::prepare("locations-unreadable");
    session::writeFile(folder, L"mods\\Quorvane\\locations.txt", kCatalog);
    session::writeFile(folder, L"mods\\Quorvane\\locations_fixes.txt", old);
    ASSERT_NE(session::loadPluginWhileUnreadable(folder, L"mods\\Quorvane\\locations_fixes.txt"), nullptr);
    EXPECT_EQ(session::logCount("locations: locations_fixes.txt is there but can't be read"), 1);
    putPlayer(0, 0, 30);
    openLocations();
    teleportToHarbourPlace("Harbour Diner");
    const int from = sim_logCount();
    ASSERT_GE(runUntilLogged("teleport: Harbour Diner: (1200.0, 1000.0) ground 30.0", from, 5 * kFramesPerSecond), 0);
    sim_runFrames(3 * kFramesPerSecond);
    back(3);
    putPlayer(1190, 1000, 31);
    choose("Fix Last Location");
    EXPECT_EQ(session::notified("Couldn't save locations_fixes.txt: the file is there but can't be read, so it was left "
                                "as it is"),
              1);
    EXPECT_EQ(fixesFile(), old);
    sim_unloadAllPlugins();
}

// A fix the file didn't take must not read as saved: it holds until the locations are read again.
TEST(Locations, AFailedSaveOfTheFixesIsToldAndTheFixHoldsUntilTheReload) {
    start("locations-unsaved");
    std::filesystem::create_directories(folder + L"mods\\Quorvane\\locations_fixes.txt");
    openLocations();
    teleportToHarbourPlace("Harbour Diner");
    int from = sim_logCount();
    ASSERT_GE(runUntilLogged("teleport: Harbour Diner: (1200.0, 1000.0) ground 30.0", from, 5 * kFramesPerSecond), 0);
    sim_runFrames(3 * kFramesPerSecond);
    back(3);
    putPlayer(1190, 1000, 31);
    from = sim_logCount();
    choose("Fix Last Location");
    EXPECT_EQ(session::notified("Couldn't save locations_fixes.txt: Harbour Diner stays fixed only until the locations are "
                       "reloaded"),
              1);
    EXPECT_EQ(session::notified("Harbour Diner fixed (10 m from the map position). 1 checked place now calibrate the rest."), 0);
    EXPECT_GE(sim_findLog("locations: calibrated from 1 fixes: scale 1.0000, rotation 0.000 deg, shift -10.0 0.0", from),
              0);
    EXPECT_EQ(session::drawnValue("Accuracy"), "1 checked, ~0 m");

    choose("Clear Fix for Last Location");
    EXPECT_EQ(session::notified("Couldn't save locations_fixes.txt: the fix of Harbour Diner comes back when the locations are "
                       "reloaded"),
              1);
    EXPECT_EQ(session::notified("Fix cleared"), 0);
    EXPECT_EQ(session::drawnValue("Accuracy"), "map positions");

    choose("Fix Last Location");
    from = sim_logCount();
    choose("Reload Locations");
    EXPECT_EQ(session::notified("4 locations loaded"), 1);
    EXPECT_GE(sim_findLog("locations: 4 loaded, 2 regions, 4 categories, 0 checked in game", from), 0);
    EXPECT_EQ(session::drawnValue("Accuracy"), "map positions");
    EXPECT_EQ(session::drawnValue("Fix Last Location"), "");
    choose("Fix Last Location");
    EXPECT_EQ(session::notified("Teleport to a location first"), 1);
    sim_unloadAllPlugins();
}

}  // namespace
