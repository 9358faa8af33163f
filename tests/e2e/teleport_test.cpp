// The Teleport page in the real plug-in, driven with keys, over the sim's ground field: the waypoint
// whose ground streams in, a spot off the map, water and sea level, ground that gives way, a vehicle
// with the player in it, a second request while one runs, Undo back to the exact spot and heading,
// typed coordinates, bookmarks saved, renamed, deleted and read back after a restart, and both
// hotkeys with the menu closed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
// The tests tap these two codes while the plug-in reads its keys from kSettings, so the pair and
// that text have to change together.
constexpr DWORD kWaypointKey = VK_F10;
constexpr DWORD kUndoKey = VK_HOME;
constexpr int kFramesPerSecond = 60;
constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ULL;
constexpr uint64_t kRequestCollision = 0x9D5FCC36F5C8DF0EULL;
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ULL;
constexpr char kHeader[] =
    "# Quorvane bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n";
constexpr char kSettings[] = "waypoint_key=F10\nundo_teleport_key=Home\n";

const keypress::Keyboard kKeys = session::keyboard();
using session::typeAndConfirm;

// The session folder of the running test. start() sets it and the file readers below use it, also
// after an unload, so a test must start its session before it calls them.
std::wstring folder;

// Bookmarks have to be on disk before session::start, because the plug-in reads them as it loads.
// With a null pointer no file is written and the list starts empty.
void start(const char* name, const char* bookmarks = nullptr) {
    folder = session::prepare(name, kSettings);
    if (bookmarks) session::writeFile(folder, L"mods\\Quorvane\\bookmarks.txt", bookmarks);
    ASSERT_NE(session::start(folder), nullptr);
}

using session::choose;

// Expects the menu closed, and leaves it open on the Teleport page with the last chosen row
// selected.
void openTeleport() {
    keypress::tap(kKeys, kMenuKey);
    choose("Teleport");
}

// Plain dry ground that a test can alter before adding it, as the lake and the sinking roof do. In
// these tests a streamFrames of 0 means the ground answers at once, and -1 that it never does.
SimGroundArea area(float x, float y, float height, int streamFrames) {
    return SimGroundArea{x, y, 100.0f, height, streamFrames, 1, 1, 0, 0.0f};
}

// Ground that holds, of 100 m around x, y, streaming in streamFrames after it is first asked for.
void addGround(float x, float y, float height, int streamFrames) {
    const SimGroundArea ground = area(x, y, height, streamFrames);
    sim_addGroundArea(&ground);
}

// Each call here leaves z at 0, so the height a landing is checked against comes from the ground
// area and not from the waypoint.
void setWaypoint(float x, float y, float z = 0) {
    const Vec3 at{x, y, z, 0};
    sim_setWaypoint(&at);
}

Vec3 playerAt() {
    Vec3 at;
    sim_entityPosition(sim_playerPed(), &at);
    return at;
}

// Moves the player through the sim and not through the plug-in, so it adds nothing to the undo
// list. The heading is in radians, the unit the bookmarks file uses.
void putPlayer(float x, float y, float z, float heading) {
    const Vec3 at{x, y, z, 0};
    sim_setEntityPosition(sim_playerPed(), &at);
    sim_setEntityHeading(sim_playerPed(), heading);
}

using session::runUntilLogged;

// runUntilLogged gives a negative index when its frames run out. It is caught here so that it
// never reaches sim_logLine, and the caller's own expectation reports the missing line.
std::string logLine(int index) { return index >= 0 ? sim_logLine(index) : ""; }

std::string bookmarksFile() { return session::readFile(folder, L"mods\\Quorvane\\bookmarks.txt"); }

// One centimetre allows for float rounding and still tells a landing at 13 from the bare ground at
// 12.
void expectNear(const Vec3& at, float x, float y, float z) {
    EXPECT_NEAR(at.x, x, 0.01f);
    EXPECT_NEAR(at.y, y, 0.01f);
    EXPECT_NEAR(at.z, z, 0.01f);
}

// The ground is at 12 and a player on foot is put 1 m above it, at 13. Until it has streamed in,
// he is held at the first probe height, 40.
TEST(Teleport, ToTheWaypointOnceItsGroundHasStreamedIn) {
    start("teleport-waypoint");
    const Entity ped = sim_playerPed();
    addGround(500, 600, 12, 40);
    setWaypoint(500, 600);
    // Taken before the request, so that the search below looks only at lines logged from here on.
    const int from = sim_logCount();
    openTeleport();
    choose("Teleport to Waypoint");
    // Held at the first probe while the ground streams in: nothing answers for 40 frames.
    sim_runFrames(20);
    // Only 20 of the 40 streaming frames have been run here, so he must still be at the probe
    // height.
    EXPECT_NEAR(playerAt().z, 40, 0.01f);
    const std::string line = logLine(runUntilLogged("teleport: the waypoint: (500.0, 600.0) ground 12.0 found in", from,
                                                    10 * kFramesPerSecond));
    EXPECT_NE(line.find("(held at 40 m, collision reported loaded), put at 13.0"), std::string::npos) << line;
    sim_runFrames(2);
    expectNear(playerAt(), 500, 600, 13);
    EXPECT_EQ(session::notified("Teleported to the waypoint"), 1);
    // Only the last call's arguments are compared: the two words of the ped's handle, then 0. A
    // hold left in place would have ended on a call with 1.
    EXPECT_EQ(session::lastNativeArgs(kFreeze), (std::vector<uint64_t>{ped.w0, ped.w1, 0}));
    EXPECT_EQ(session::lastNativeArgs(kSetVelocity), (std::vector<uint64_t>{ped.w0, ped.w1, 0, 0}));
    // Floats travel two to a 64-bit word, so x and y share the first and z has the second. The z
    // of 12 shows that the last request was for the ground found, not for the probe at 40.
    EXPECT_EQ(session::lastNativeArgs(kRequestCollision), (std::vector<uint64_t>{session::floatWords(500, 600), session::floatWords(12, 0)}));
    sim_unloadAllPlugins();
}

// Two teleports run one after the other, the first landing and the second failing. Going back
// therefore means (500, 600, 13), where the second began, and not the start at (10, 20, 30).
TEST(Teleport, ASpotOffTheMapTakesThePlayerBackAndLeavesTheUndoListAsItWas) {
    start("teleport-off-map");
    putPlayer(10, 20, 30, 0.5f);
    addGround(500, 600, 12, 0);
    addGround(9000, 9000, 0, -1);
    setWaypoint(500, 600);
    openTeleport();
    choose("Teleport to Waypoint");
    int from = sim_logCount();
    ASSERT_GE(runUntilLogged("teleport: the waypoint: (500.0, 600.0)", from, 5 * kFramesPerSecond), 0);
    sim_runFrames(5);

    setWaypoint(9000, 9000);
    from = sim_logCount();
    // "Teleport to Waypoint" is still the selected row, so Enter alone asks again, now for the new
    // waypoint.
    keypress::tap(kKeys, VK_RETURN);
    // The search has to give up between 9 and 11 s: nothing may be logged in these 540 frames, and
    // the line must come within the 120 that follow.
    sim_runFrames(9 * kFramesPerSecond);
    EXPECT_LT(sim_findLog("no ground", from), 0);  // still searching at 9 s
    const std::string line = logLine(runUntilLogged("teleport: the waypoint: no ground at (9000.0, 9000.0) after 10", from,
                                                    2 * kFramesPerSecond));
    EXPECT_NE(line.find(" ms: back where you were"), std::string::npos) << line;
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("the waypoint: the ground there didn't load (off the map?), so you're back where you were"), 1);
    expectNear(playerAt(), 500, 600, 13);

    // The list holds the first teleport's entry alone: one undo goes back to the very start.
    choose("Undo Last Teleport");
    sim_runFrames(kFramesPerSecond);
    expectNear(playerAt(), 10, 20, 30);
    EXPECT_EQ(session::notified("Back where you were"), 1);
    // Enter on the same row asks for a second undo. The list is empty by now, which also shows
    // that the failed teleport left no entry behind.
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("No teleport to undo"), 1);
    sim_unloadAllPlugins();
}

// Over water the player is put 0.5 m above the surface, not 1 m above the ground. The lake's
// surface at 2.0 gives 2.5. Ground at -3 lies under sea level, taken as 0, and gives 0.5, where
// the rule for dry land would have put him at -2.
TEST(Teleport, WaterThatAnswersAfterTheSearchAndGroundBelowSeaLevel) {
    start("teleport-water");
    // The ground of this area never answers, only its water does, so the landing must come from
    // the water height. The wait below is 11 s because the ground search has to run out first.
    SimGroundArea lake = area(-2000, 300, 0, -1);
    lake.water = 1;
    lake.waterSurface = 2.0f;
    sim_addGroundArea(&lake);
    addGround(3000, -3000, -3, 0);
    openTeleport();

    setWaypoint(-2000, 300);
    int from = sim_logCount();
    choose("Teleport to Waypoint");
    std::string line =
        logLine(runUntilLogged("teleport: the waypoint: (-2000.0, 300.0) ground -30.0, water 2.0 found in", from,
                               11 * kFramesPerSecond));
    EXPECT_NE(line.find("put at 2.5"), std::string::npos) << line;
    sim_runFrames(2);
    expectNear(playerAt(), -2000, 300, 2.5f);
    EXPECT_GT(sim_nativeCallsOf(kWaterHeight), 0u);

    setWaypoint(3000, -3000);
    from = sim_logCount();
    keypress::tap(kKeys, VK_RETURN);
    line = logLine(runUntilLogged("teleport: the waypoint: (3000.0, -3000.0) ground -3.0, sea level found in", from,
                                  5 * kFramesPerSecond));
    EXPECT_NE(line.find("put at 0.5"), std::string::npos) << line;
    sim_runFrames(2);
    expectNear(playerAt(), 3000, -3000, 0.5f);
    // notified() counts over the whole session, so 2 stands for both landings.
    EXPECT_EQ(session::notified("Teleported to the waypoint (in the water)"), 2);
    sim_unloadAllPlugins();
}

// Landing doesn't end the teleport's work: the player is watched afterwards. Ground at 50 gives a
// floor of 46, and falling below it counts as sinking. The first two times he is put back on top,
// the third time he is returned to where he started.
TEST(Teleport, GroundThatGivesWayIsPutBackTwiceThenThePlayerGoesBack) {
    start("teleport-sinking");
    putPlayer(10, 20, 30, 0);
    SimGroundArea roof = area(800, 800, 50, 5);
    const int id = sim_addGroundArea(&roof);
    setWaypoint(800, 800);
    const int from = sim_logCount();
    openTeleport();
    choose("Teleport to Waypoint");
    // The roof has to hold until the landing is logged. If it gave way sooner, the test would no
    // longer be about a player who sinks after he has arrived.
    ASSERT_GE(runUntilLogged("teleport: the waypoint: (800.0, 800.0) ground 50.0", from, 5 * kFramesPerSecond), 0);
    roof.holds = 0;
    sim_setGroundArea(id, &roof);
    // The result isn't checked here, since a timeout shows up as a wrong count of sinking lines
    // below.
    runUntilLogged("going back", from, 15 * kFramesPerSecond);
    sim_runFrames(kFramesPerSecond);
    std::vector<std::string> sank;
    for (const std::string& line : session::logLines())
        if (line.find("teleport: the waypoint: sank to z ") != std::string::npos) sank.push_back(line);
    // An ASSERT, because the next lines index all three entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(sank.size(), 3u);
    EXPECT_NE(sank[0].find("(floor 46.0): put back on top"), std::string::npos) << sank[0];
    EXPECT_NE(sank[1].find("(floor 46.0): put back on top"), std::string::npos) << sank[1];
    EXPECT_NE(sank[2].find("(floor 46.0): going back"), std::string::npos) << sank[2];
    EXPECT_EQ(session::notified("the waypoint: the ground there wouldn't hold you, so you're back where you were"), 1);
    expectNear(playerAt(), 10, 20, 30);
    sim_unloadAllPlugins();
}

// The model's box reaches 0.6 m below its origin, so over ground at 20 the car's origin goes to 20
// + 0.6 + 0.3 = 20.9. The 1 m used on foot would have given 21, which the 1 cm tolerance tells
// apart.
TEST(Teleport, AVehicleComesWithThePlayerInItAndSitsOnItsOriginHeight) {
    start("teleport-vehicle");
    constexpr ModelKey kCar = 0xCA11;
    const Vec3 low{-1.0f, -2.4f, -0.6f, 0};
    const Vec3 high{1.0f, 2.4f, 1.4f, 0};
    sim_addModel(kCar, SIM_VEHICLE, 0, 0);
    sim_setModelBox(kCar, &low, &high);
    const Vec3 at{10, 20, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_EQ(sim_setPedInVehicle(sim_playerPed(), car, -1), 1);
    addGround(-700, 450, 20, 10);
    setWaypoint(-700, 450);
    const int from = sim_logCount();
    openTeleport();
    choose("Teleport to Waypoint");
    const std::string line =
        logLine(runUntilLogged("teleport: the waypoint: (-700.0, 450.0) ground 20.0", from, 5 * kFramesPerSecond));
    EXPECT_NE(line.find("put at 20.9"), std::string::npos) << line;
    sim_runFrames(2);
    Vec3 carAt;
    sim_entityPosition(car, &carAt);
    expectNear(carAt, -700, 450, 20.9f);
    EXPECT_EQ(sim_pedVehicle(sim_playerPed()), car);
    // The freeze must have been made and released on the car, whose handle is in these words. The
    // player has to be still seated in it after the move.
    EXPECT_EQ(session::lastNativeArgs(kFreeze), (std::vector<uint64_t>{car.w0, car.w1, 0}));
    EXPECT_EQ(sim_entityFrozen(car), 0);
    sim_unloadAllPlugins();
}

// The ground takes 200 frames to stream in, so the second press, 10 frames after the first
// request, falls well inside the search.
TEST(Teleport, ASecondRequestWhileOneRunsIsRefused) {
    start("teleport-busy");
    addGround(500, 600, 12, 200);
    setWaypoint(500, 600);
    openTeleport();
    choose("Teleport to Waypoint");
    sim_runFrames(10);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Still teleporting"), 1);
    const int found = runUntilLogged("teleport: the waypoint: (500.0, 600.0) ground 12.0", 0, 6 * kFramesPerSecond);
    ASSERT_GE(found, 0);
    sim_runFrames(2 * kFramesPerSecond);
    // Two seconds after the landing there is still no further line for the waypoint: the refused
    // request was dropped and not queued to run later.
    EXPECT_LT(sim_findLog("teleport: the waypoint:", found + 1), 0);
    sim_unloadAllPlugins();
}

// The start has odd fractions and no ground area around it. Undo must therefore use the stored
// position as it is, since a ground search there would find nothing and a landing rule would
// change z.
TEST(Teleport, UndoBringsThePlayerBackToTheExactSpotAndHeading) {
    start("teleport-undo");
    putPlayer(10.3f, 20.6f, 31.7f, 1.0f);
    addGround(500, 600, 12, 0);
    setWaypoint(500, 600);
    const int from = sim_logCount();
    openTeleport();
    choose("Teleport to Waypoint");
    ASSERT_GE(runUntilLogged("teleport: the waypoint: (500.0, 600.0)", from, 5 * kFramesPerSecond), 0);
    sim_runFrames(2);
    // goToRow only moves the selection, so the row can be checked before Enter is pressed on it.
    ASSERT_TRUE(session::goToRow(kKeys, "Undo Last Teleport"));
    EXPECT_TRUE(session::rowSelected("Undo Last Teleport"));
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_GE(runUntilLogged("teleport: there: exact spot (10.3, 20.6, 31.7), collision reported loaded in", from,
                             5 * kFramesPerSecond),
              0);
    sim_runFrames(2);
    expectNear(playerAt(), 10.3f, 20.6f, 31.7f);
    EXPECT_FLOAT_EQ(sim_entityHeading(sim_playerPed()), 1.0f);
    EXPECT_EQ(session::notified("Back where you were"), 1);
    EXPECT_EQ(session::notified("Teleported to there"), 0);  // an undo is quiet
    sim_unloadAllPlugins();
}

// Three numbers are taken as an exact spot, with no ground needed, and two start a ground search
// at that x and y. Commas and spaces both separate them.
TEST(Teleport, TypedCoordinatesGoToTheExactSpotOrAreRefused) {
    start("teleport-coordinates");
    openTeleport();
    choose("Go to Coordinates...");
    typeAndConfirm("120.5, -340, 21");
    sim_runFrames(kFramesPerSecond);
    expectNear(playerAt(), 120.5f, -340, 21);
    choose("Go to Coordinates...");
    typeAndConfirm("north");
    EXPECT_EQ(session::notified("Type two or three numbers, e.g. 120.5 -340 21"), 1);
    choose("Go to Coordinates...");
    // An x of 99999 is beyond the 16000 limit, so the request is refused before anything moves.
    // The position check a second later covers both refused inputs.
    typeAndConfirm("99999 5");
    EXPECT_EQ(session::notified("That's off the map: x and y go from -16000 to 16000, z from -200 to 2600"), 1);
    sim_runFrames(kFramesPerSecond);
    expectNear(playerAt(), 120.5f, -340, 21);
    // Two numbers land on the ground there, and Undo goes back to where they were typed.
    addGround(300, 400, 12, 0);
    choose("Go to Coordinates...");
    typeAndConfirm("300 400");
    sim_runFrames(2 * kFramesPerSecond);
    expectNear(playerAt(), 300, 400, 13);
    // One undo leads straight to the typed spot, so the two refused inputs have added no entries
    // to the list.
    choose("Undo Last Teleport");
    sim_runFrames(kFramesPerSecond);
    expectNear(playerAt(), 120.5f, -340, 21);
    sim_unloadAllPlugins();
}

// One session saves two bookmarks, renames one and deletes the other, with the file compared after
// the saves and after the delete. A second session then loads what is left.
TEST(Teleport, BookmarksAreSavedRenamedDeletedAndReadBackAfterARestart) {
    start("teleport-bookmarks");
    putPlayer(100, 200, 30, 0.5f);
    openTeleport();
    choose("Saved Locations");
    choose("Save Current Location...");
    // The 6 is how many characters of the offered name are erased before typing. The renames pass
    // the length of the old name in the same way, 4 for "roof".
    typeAndConfirm("pier", 6);  // over the offered "Spot 1"
    EXPECT_EQ(session::notified("Saved \"pier\""), 1);
    putPlayer(-50, 75.5f, 30, 0);
    choose("Save Current Location...");
    typeAndConfirm("roof", 6);
    // Positions are written with three decimals and headings with four, in the order the bookmarks
    // were saved.
    EXPECT_EQ(bookmarksFile(), std::string(kHeader) +
              "pier|100.000|200.000|30.000|0.5000\n"
              "roof|-50.000|75.500|30.000|0.0000\n");

    choose("roof");
    choose("Rename...");
    typeAndConfirm("dock", 4);
    // A first press on one bookmark arms no delete of another.
    choose("Delete");
    EXPECT_EQ(session::notified("Press Delete again to confirm"), 1);
    // Leaves the page of "dock" with its delete armed but not confirmed. The first press on "pier"
    // below must then ask again, which raises the count to 2.
    keypress::tap(kKeys, VK_BACK);
    // Away from both bookmarks, so that the arrival at "pier" can only come from the teleport.
    putPlayer(0, 0, 30, 0);

    choose("pier");
    choose("Teleport Here");
    sim_runFrames(kFramesPerSecond);
    expectNear(playerAt(), 100, 200, 30);
    EXPECT_FLOAT_EQ(sim_entityHeading(sim_playerPed()), 0.5f);
    // A second press after the 3 s asks again; one within them deletes.
    choose("Delete");
    EXPECT_EQ(session::notified("Press Delete again to confirm"), 2);
    // Four seconds outlast the 3 s in which a second press confirms. The next Enter counts as a
    // first press, and only the one right after it deletes.
    sim_runFrames(4 * kFramesPerSecond);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Press Delete again to confirm"), 3);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Deleted \"pier\""), 1);
    EXPECT_EQ(bookmarksFile(), std::string(kHeader) +
              "dock|-50.000|75.500|30.000|0.0000\n");

    sim_unloadAllPlugins();
    // The same folder is started again without preparing it, so the plug-in reads the file the
    // first session wrote. That session began with no bookmarks, so "1 loaded" must come from this
    // second load.
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_GE(sim_findLog("[Quorvane] bookmarks: 1 loaded", 0), 0);
    openTeleport();
    choose("Saved Locations");
    EXPECT_TRUE(session::goToRow(kKeys, "dock"));
    sim_unloadAllPlugins();
}

// One bookmark, in a file another program then holds open without leave to replace it.
const std::string kHeldBookmarks = std::string(kHeader) + "old|1.000|2.000|3.000|0.0000\n";

// The player at (100, 200, 30) with the file held; the Saved Locations page open; the holding handle.
HANDLE openSavedLocationsOverAHeldFile(const char* name) {
    // The plug-in has to load before the handle is opened, so that it has read the old bookmark
    // and only its later writes meet the held file.
    start(name, kHeldBookmarks.c_str());
    putPlayer(100, 200, 30, 0);
    // Sharing for reading alone lets others open the file to read it, while a write, a delete or a
    // rename over it fails until the handle is closed.
    const HANDLE held = CreateFileW((folder + L"mods\\Quorvane\\bookmarks.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // ASSERT macros only work in functions that return void, so a failed open is passed back and
    // the caller asserts on it before going on.
    if (held == INVALID_HANDLE_VALUE) return held;
    openTeleport();
    choose("Saved Locations");
    return held;
}

// The writer replaces the file whole or not at all: while another program holds it, the old file
// stays as it was and the list keeps the new place until a later write gets through.
TEST(Teleport, ABookmarksFileThatCantBeWrittenKeepsTheOldFileAndTheListInMemory) {
    const std::string old = kHeldBookmarks;
    const HANDLE held = openSavedLocationsOverAHeldFile("teleport-bookmarks-held");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    choose("Save Current Location...");
    typeAndConfirm("new", 6);
    EXPECT_EQ(session::notified("Couldn't save bookmarks.txt"), 1);
    EXPECT_EQ(session::notified("Saved \"new\""), 0);
    // Released before the next write, which is expected to succeed. The file is compared first, to
    // show that the failed save changed nothing in it.
    CloseHandle(held);
    EXPECT_EQ(bookmarksFile(), old);
    choose("new");
    // An overwrite of "new" writes the list as a whole, so the entry that failed to reach the disk
    // earlier arrives with it.
    choose("Overwrite With Current Position");
    EXPECT_EQ(bookmarksFile(), old + "new|100.000|200.000|30.000|0.0000\n");
    sim_unloadAllPlugins();
}

// A change whose write failed says so and never that it was made: an overwrite, a rename and a delete
// each meet the held file.
TEST(Teleport, AChangeOfABookmarkThatCantBeSavedIsNeverToldAsDone) {
    const std::string old = kHeldBookmarks;
    const HANDLE held = openSavedLocationsOverAHeldFile("teleport-bookmarks-changes-held");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    choose("old");
    choose("Overwrite With Current Position");
    EXPECT_EQ(session::notified("Couldn't save bookmarks.txt"), 1);
    EXPECT_EQ(session::notified("Updated \"old\""), 0);
    choose("Rename...");
    // Erases the 3 characters of "old" before typing.
    typeAndConfirm("gone", 3);
    EXPECT_EQ(session::notified("Couldn't save bookmarks.txt"), 2);
    choose("Delete");
    // The second press, within the 3 s, is the one that tries to delete and write. The first only
    // arms it, so the count of failures rises by one, to 3.
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Couldn't save bookmarks.txt"), 3);
    EXPECT_EQ(session::notified("Deleted \"gone\""), 0);
    CloseHandle(held);
    EXPECT_EQ(bookmarksFile(), old);
    sim_unloadAllPlugins();
}

// Read while another program held it, bookmarks.txt looks empty: the page says it can't be read and
// no save replaces it, though the file could be written now.
TEST(Teleport, ABookmarksFileThatCantBeReadIsNeverReplacedAndThePageSaysSo) {
    const std::string old = std::string(kHeader) + "old|1.000|2.000|3.000|0.0000\n";
    // start() can't be used here, because the plug-in has to be loaded while the file is
    // unreadable. The settings are therefore written by hand.
    folder = session::prepare("teleport-bookmarks-unreadable");
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", kSettings);
    session::writeFile(folder, L"mods\\Quorvane\\bookmarks.txt", old);
    ASSERT_NE(session::loadPluginWhileUnreadable(folder, L"mods\\Quorvane\\bookmarks.txt"), nullptr);
    putPlayer(100, 200, 30, 0);
    openTeleport();
    choose("Saved Locations");
    // An unreadable file and an empty list must look different on the page: the usual words for an
    // empty list would suggest that there is nothing to lose.
    EXPECT_EQ(session::drawnRows("bookmarks.txt can't be read"), 1);
    EXPECT_EQ(session::drawnRows("No saved locations yet"), 0);
    choose("Save Current Location...");
    typeAndConfirm("new", 6);
    EXPECT_EQ(session::notified("Couldn't save bookmarks.txt: the file is there but can't be read, so it was left as it is"),
              1);
    EXPECT_EQ(session::notified("Saved \"new\""), 0);
    EXPECT_EQ(bookmarksFile(), old);
    sim_unloadAllPlugins();
}

// "Edit freely", the header says: a comment and a line the reader skips are written back where they
// stood, and the skipped line is logged once, at the load.
TEST(Teleport, HandEditedLinesOfBookmarksSurviveASave) {
    const std::string edited = std::string(kHeader) + "# my spots\nold|1|2|3\nTypo|1|2\n# the end\n";
    start("teleport-bookmarks-edited", edited.c_str());
    EXPECT_EQ(session::logCount("bookmarks: line 4 skipped: not name|x|y|z"), 1);
    putPlayer(100, 200, 30, 0);
    openTeleport();
    choose("Saved Locations");
    choose("Save Current Location...");
    typeAndConfirm("new", 6);
    // Bookmarks are rewritten in the full number format, while comments and skipped lines keep
    // their text. The new bookmark goes to the very end, after the last comment.
    EXPECT_EQ(bookmarksFile(), std::string(kHeader) +
                                   "# my spots\nold|1.000|2.000|3.000|0.0000\nTypo|1|2\n# the end\n"
                                   "new|100.000|200.000|30.000|0.0000\n");
    choose("old");
    choose("Delete");
    keypress::tap(kKeys, VK_RETURN);
    // The delete takes out the bookmark's own line and leaves its neighbours in their order.
    EXPECT_EQ(bookmarksFile(),
              std::string(kHeader) + "# my spots\nTypo|1|2\n# the end\nnew|100.000|200.000|30.000|0.0000\n");
    EXPECT_EQ(session::logCount("bookmarks: line 4 skipped"), 1);
    sim_unloadAllPlugins();
}

// A bookmark typed into the file far off the map is refused by the teleport, with the bound's words.
TEST(Teleport, ABookmarkOffTheMapIsNotTeleportedTo) {
    // The reader accepts this x of 100000000, so the bookmark is listed and can be chosen. The
    // limit of 16000 is applied when the teleport is asked for.
    const std::string offMap = std::string(kHeader) + "far|100000000|0|30|0\n";
    start("teleport-bookmark-far", offMap.c_str());
    putPlayer(10, 20, 30, 0);
    openTeleport();
    choose("Saved Locations");
    choose("far");
    choose("Teleport Here");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("That's off the map: x and y go from -16000 to 16000, z from -200 to 2600"), 1);
    expectNear(playerAt(), 10, 20, 30);
    sim_unloadAllPlugins();
}

// The menu is never opened in this test, so the plug-in must act on the keys by itself. The first
// press comes before any waypoint exists and must only say so.
TEST(Teleport, BothHotkeysWorkWithTheMenuClosed) {
    start("teleport-hotkeys");
    putPlayer(10, 20, 30, 0.25f);
    addGround(500, 600, 12, 0);
    keypress::tap(kKeys, kWaypointKey);
    EXPECT_EQ(session::notified("No waypoint set"), 1);
    setWaypoint(500, 600);
    const int from = sim_logCount();
    keypress::tap(kKeys, kWaypointKey);
    ASSERT_GE(runUntilLogged("teleport: the waypoint: (500.0, 600.0)", from, 5 * kFramesPerSecond), 0);
    sim_runFrames(2);
    expectNear(playerAt(), 500, 600, 13);
    keypress::tap(kKeys, kUndoKey);
    sim_runFrames(kFramesPerSecond);
    expectNear(playerAt(), 10, 20, 30);
    EXPECT_EQ(session::notified("Back where you were"), 1);
    sim_unloadAllPlugins();
}

}  // namespace

namespace {

std::string stateFile() { return session::readFile(folder, L"mods\\Quorvane\\state.ini"); }

// A ground search that never finds ground holds the player frozen at the first probe for seconds.
void holdInASearch() {
    // At 60 frames a second this is close to 28 minutes, far longer than a search lasts.
    addGround(500, 600, 12, 100000);
    setWaypoint(500, 600);
    keypress::tap(kKeys, kWaypointKey);
    sim_runFrames(20);
    ASSERT_EQ(sim_entityFrozen(sim_playerPed()), 1);
    // The hold is also written to state.ini while it lasts, so that a later load can tell that the
    // player was left frozen.
    EXPECT_NE(stateFile().find("teleport_holding=1"), std::string::npos) << stateFile();
}

}  // namespace

// The sim keeps the ped frozen after the plug-in has gone, so the release has to come from the
// copy loaded next, which finds teleport_holding=1 in state.ini.
TEST(Teleport, AHotReloadDuringTheGroundSearchLetsThePlayerGo) {
    start("teleport-hot-reload");
    holdInASearch();
    sim_unloadAllPlugins();
    sim_runFrames(5);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 1) << "left as it was by the copy unloaded";

    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(3);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0);
    EXPECT_EQ(session::logCount("teleport: recovered after an unload during a teleport"), 1);
    EXPECT_NE(stateFile().find("teleport_holding=0"), std::string::npos) << stateFile();
    sim_runFrames(kFramesPerSecond);
    // Still one recovery after another second: the flag went back to 0 when the player was
    // released, so it isn't acted on again.
    EXPECT_EQ(session::logCount("teleport: recovered after an unload during a teleport"), 1);
    sim_unloadAllPlugins();
}

// Unloading from the menu releases the player itself, unlike the hot reload above, where he stays
// frozen until the next load.
TEST(Teleport, UnloadingDuringTheGroundSearchLetsThePlayerGoAndEndsTheSearch) {
    start("teleport-unload");
    holdInASearch();
    keypress::tap(kKeys, kMenuKey);
    choose("Settings");
    choose("Advanced");
    choose("Unload Quorvane");
    // Checked without running further frames, so the release must be done by the time choose
    // returns.
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0);
    EXPECT_NE(stateFile().find("teleport_holding=0"), std::string::npos) << stateFile();
    // The worker's job ends at its next wait instead of holding the player at the next probes.
    sim_runFrames(15 * kFramesPerSecond);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0);
    EXPECT_LT(sim_findLog("no ground at", 0), 0);
    sim_unloadAllPlugins();
}
