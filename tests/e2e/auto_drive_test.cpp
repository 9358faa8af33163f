// Auto Drive in the real plug-in, driven with keys over the sim's driving tasks: to the waypoint by
// its road point, slowing once and braking on arrival; the task each kind of vehicle gets; taking the
// wheel back with a key or the pad; a stalled car retrying after its style's wait, backing up, and
// giving up; the waypoint moved or removed during the drive; a helicopter landing at a saved
// location; a car braking at a saved location for at most 4 s; the hotkey; Turn Everything Off.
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
constexpr DWORD kAutoDriveKey = VK_END;
constexpr int kFramesPerSecond = 60;

// These hashes let the tests count a native's calls, read back its last arguments, or make it
// unavailable for one session.
constexpr uint64_t kDriveToCoord = 0x9A6288581D5D55D0ULL;
constexpr uint64_t kDriveWander = 0x62CC82FFB7FEBD6AULL;
constexpr uint64_t kBoatMission = 0xED8319C0EA379FECULL;
constexpr uint64_t kHeliMission = 0x785D414B252FD61EULL;
constexpr uint64_t kPlaneMission = 0xAB17C477DC8FC32EULL;
constexpr uint64_t kDriveTaskSpeed = 0x82CE26F7A3647B42ULL;
constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
constexpr uint64_t kForwardSpeed = 0x60ED09180606D50BULL;

// kBoat and kUnlisted are left out of the catalog text below on purpose. The boat is known only by
// the flag start() registers it with, and the last model has neither a catalog line nor that flag.
constexpr ModelKey kCar = 0x3A11C0DE00000001ULL;
constexpr ModelKey kBoat = 0x3A11C0DE00000002ULL;
constexpr ModelKey kHeli = 0x3A11C0DE00000003ULL;
constexpr ModelKey kPlane = 0x3A11C0DE00000004ULL;
constexpr ModelKey kUnlisted = 0x3A11C0DE00000005ULL;
constexpr char kVehicles[] =
    "Helicopters|testheli|0x3A11C0DE00000003\n"
    "Planes|testplane|0x3A11C0DE00000004\n"
    "Super|testcar|0x3A11C0DE00000001\n";
constexpr char kBookmarksHeader[] =
    "# Quorvane bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n";

const keypress::Keyboard kKeys = session::keyboard();

// start() sets this, and the helpers that read settings.ini and state.ini depend on it, so they
// are of use only after start() has run in the same test.
std::wstring folder;

// settings.ini once the background writer has saved the line.
std::string settingsOnceTheyHold(const char* line) {
    return session::readFileOnceItHolds(folder, L"mods\\Quorvane\\settings.ini", line);
}

// Begins a fresh session; tests that loop over cases call it once per case and count native calls
// from zero each time. The settings text is appended after the hotkey line, so every setting in it
// needs its own line end. Null for bookmarks or places means that file isn't written here.
void start(const char* name, const std::string& settings = "", const char* bookmarks = nullptr,
           const char* places = nullptr) {
    folder = session::prepare(name);
    if (places) session::writeFile(folder, L"mods\\Quorvane\\locations.txt", places);
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", "auto_drive_key=End\n" + settings);
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", kVehicles);
    if (bookmarks) session::writeFile(folder, L"mods\\Quorvane\\bookmarks.txt", std::string(kBookmarksHeader) + bookmarks);
    // The third argument is true for kBoat alone, which is what tells a boat from the unlisted
    // model.
    for (const ModelKey model : {kCar, kBoat, kHeli, kPlane, kUnlisted}) sim_addModel(model, SIM_VEHICLE, model == kBoat, 0);
    // The files above must be in place before this loads the plug-in. A failed ASSERT returns from
    // this helper only, so the calling test would still run on.
    ASSERT_NE(session::start(folder), nullptr);
}

// The player in the driver's seat of a new vehicle of the model.
Entity drive(ModelKey model, float x, float y, float z, float heading = 0) {
    const Vec3 at{x, y, z, 0};
    const Entity vehicle = sim_addEntity(SIM_VEHICLE, model, &at, heading);
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(sim_setPedInVehicle(sim_playerPed(), vehicle, -1), 1);
    return vehicle;
}

// A car with nobody put in it, facing +y, used as an obstacle on the stalled car's line.
Entity addVehicle(float x, float y, float z) {
    const Vec3 at{x, y, z, 0};
    return sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
}

// The default height is the one the cars stand at, so most tests differ from the car's position in
// x and y only.
void setWaypoint(float x, float y, float z = 30) {
    const Vec3 at{x, y, z, 0};
    sim_setWaypoint(&at);
}

void addRoadNode(float x, float y, float z) {
    const Vec3 at{x, y, z, 0};
    sim_addRoadNode(&at, 0);
}

// A car at the origin, pointing to +y, whose tasks never move it, set off with the hotkey to the
// waypoint at (0, y).
Entity startStalled(float y) {
    const Entity car = drive(kCar, 0, 0, 30);
    // Stalled before the key is pressed, so the car covers no distance between getting its task
    // and standing still.
    sim_setVehicleStalled(car, 1);
    setWaypoint(0, y);
    keypress::tap(kKeys, kAutoDriveKey);
    return car;
}

using session::choose;

// The menu stays open afterwards. A test that needs driving keys, or a plain drive, closes it with
// kMenuKey first.
void openAutoDrive() { session::openPage({"Vehicle", "Auto Drive"}); }

using session::typeAndConfirm;

// Counts notifications that begin with the text; a match further along doesn't count. This suits
// messages that end in a distance or a hint the test doesn't care about.
int notifiedStarting(const std::string& text) {
    int count = 0;
    for (const std::string& shown : session::notifications()) count += shown.rfind(text, 0) == 0;
    return count;
}

// Runs frames until the notification is shown, at most maxFrames; the frames it took, -1 when never.
int runUntilNotified(const std::string& text, int maxFrames) {
    // The check comes before the frame, so a text that was already shown gives 0. Callers
    // therefore compare with >= 0, and a message repeated from an earlier run would be found at
    // once.
    for (int frame = 0; frame <= maxFrames; ++frame) {
        if (session::notified(text)) return frame;
        sim_runFrames(1);
    }
    return -1;
}

using session::runUntilLogged;

// The value a number or list row shows between its arrows on the label's line, "" when none.
std::string shownBetweenArrows(const std::string& label) {
    // The label is matched whole and must be drawn with align 0. If it isn't on screen, row stays
    // null, the second loop doesn't run and the result is "".
    const SimDraw* row = nullptr;
    for (int i = 0; i < sim_drawCount() && !row; ++i)
        if (sim_draw(i)->kind == SIM_DRAW_TEXT && sim_draw(i)->align == 0 && label == sim_draw(i)->text) row = sim_draw(i);
    for (int i = 0; row && i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        // The value is the align 1 text at the same height as the label, with 0.01 allowed for
        // rounding in the float positions.
        if (at->kind == SIM_DRAW_TEXT && at->align == 1 && std::abs(at->y - row->y) < 0.01f) return at->text;
    }
    return "";
}

// If the sim has no driver state to give, the EXPECT fails here and the caller gets a zeroed
// struct.
SimDriver driverSeen() {
    SimDriver seen{};
    EXPECT_EQ(sim_driver(sim_playerPed(), &seen), 1);
    return seen;
}

using session::positionOf;

// A float argument is compared by its bits in the low half of a 64-bit word, with the high half
// zero: f(1.0f) is 0x3F800000.
uint64_t f(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// x goes in the low half and y in the high half of one word: xy(8, 500) is 0x43FA000041000000. The
// z follows as a word of its own.
uint64_t xy(float x, float y) { return f(x) | f(y) << 32; }

// Going through uint32_t keeps a negative value from spreading into the high half: i(-1) is
// 0x00000000FFFFFFFF, not all ones.
uint64_t i(int32_t value) { return static_cast<uint32_t>(value); }

// The words of (player ped, vehicle) that every task starts with, then the rest.
std::vector<uint64_t> taskWords(Entity vehicle, std::vector<uint64_t> rest) {
    // An Entity takes two words, so the fixed part is four words long and the task's own arguments
    // begin at the fifth.
    const Entity ped = sim_playerPed();
    std::vector<uint64_t> words{ped.w0, ped.w1, vehicle.w0, vehicle.w1};
    words.insert(words.end(), rest.begin(), rest.end());
    return words;
}

void pushSpeed(Entity vehicle, float speed) {
    SimBodyState state{};
    // The whole state is read first and only the speed replaced, so writing it back leaves the
    // other values as they were.
    sim_bodyState(vehicle, &state);
    state.speed = speed;
    sim_setBodyState(vehicle, &state);
}

// 90 km/h is the speed used when settings.ini names none. Here it is 25 m/s, and the slow speed is
// about 11.1 m/s.
const float kFullSpeed = 90.0f / 3.6f;
const float kSlowSpeed = 40.0f / 3.6f;

TEST(AutoDrive, ToTheWaypointByItsRoadPointSlowingOnceAndBrakingOnArrival) {
    start("autodrive-waypoint");
    const Entity car = drive(kCar, 0, 0, 30);
    // The road point lies 8 m beside the waypoint, so the arguments show which of the two the car
    // was sent to.
    addRoadNode(8, 500, 30);
    setWaypoint(0, 500);
    keypress::tap(kKeys, kAutoDriveKey);

    EXPECT_EQ(session::notified("Auto Drive: on the way (90 km/h, 0.5 km). A driving key or End takes over"), 1);
    // The log gives both points, and the style's flags in decimal: 786603 is the 0x000C00AB
    // expected in the task's arguments.
    EXPECT_EQ(session::logCount("autodrive: Car to 8, 500, 30 (target 0, 500) at 90 km/h, style Calm (obeys traffic) "
                                "(786603)"),
              1);
    // x is 8 and not 0: the task gets the road point, while the waypoint stays the target in the
    // log only.
    EXPECT_EQ(session::lastNativeArgs(kDriveToCoord), taskWords(car, {xy(8, 500), f(30), f(kFullSpeed), i(1), i(0), i(0x000C00AB),
                                                     f(6.0f), f(-1.0f)}));
    SimDriver seen = driverSeen();
    EXPECT_EQ(seen.task, SIM_DRIVE_TO_COORD);
    EXPECT_FLOAT_EQ(seen.ability, 1.0f);
    EXPECT_FLOAT_EQ(seen.aggressiveness, 0.0f);
    EXPECT_EQ(seen.flags, 0x000C00ABu);

    // The one slow-down comes within 80 m of the end, down to 40 km/h.
    sim_runFrames(16 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(driverSeen().speed, kFullSpeed);
    // The 80 m mark is passed after about 16.8 s. The 2.2 s left at 11.1 m/s cover some 24 m, so
    // the car is still well short of its arrival distance when it is checked.
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(driverSeen().speed, kSlowSpeed);
    // One call belongs to the start of the run and one to the slow-down; a slow-down repeated on
    // later frames would raise the count.
    EXPECT_EQ(sim_nativeCallsOf(kDriveTaskSpeed), 2u);

    const uint64_t clears = sim_nativeCallsOf(kClearTasksInVehicle);
    ASSERT_GE(runUntilNotified("Auto Drive: you've arrived", 10 * kFramesPerSecond), 0);
    // Within 15 m of the road point its tasks were cleared, and it braked to 0.75 of its speed every
    // 0.1 s from 40 km/h until below 1 m/s, then to 0: nine steps and the last.
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);
    EXPECT_EQ(sim_nativeCallsOf(kClearTasksInVehicle), clears + 2);  // arriving, and ending the run
    // 11.11 m/s times 0.75 eight times is 1.11, still above 1 m/s, and nine times is 0.83. So nine
    // braking steps are followed by one call with 0.
    EXPECT_EQ(sim_nativeCallsOf(kForwardSpeed), 10u);
    EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(0.0f), i(0)}));
    const Vec3 at = positionOf(car);
    // Braking starts about 15 m short, near y = 485, and the shrinking steps carry the car only a
    // few metres further.
    EXPECT_NEAR(at.y, 490, 8);
    // The slow-down changed the speed of the running task; the task itself was given once.
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 1u);

    // The slow-down was this run's: the next one, cruising too, drives at the full speed again.
    openAutoDrive();
    choose("Cruise Around");
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_WANDER);
    EXPECT_FLOAT_EQ(driverSeen().speed, kFullSpeed);
}

TEST(AutoDrive, AtFortyKilometresAnHourThereIsNoSlowDown) {
    start("autodrive-slow", "auto_drive_speed=40\n");
    // No road node is added here, so the car heads for the waypoint itself.
    drive(kCar, 0, 0, 30);
    setWaypoint(0, 150);
    keypress::tap(kKeys, kAutoDriveKey);
    EXPECT_EQ(notifiedStarting("Auto Drive: on the way (40 km/h, "), 1);
    ASSERT_GE(runUntilNotified("Auto Drive: you've arrived", 20 * kFramesPerSecond), 0);
    // The single call is the one made at the start. The run begins 150 m out and crosses the 80 m
    // mark, but it is already at the slow speed.
    EXPECT_EQ(sim_nativeCallsOf(kDriveTaskSpeed), 1u);
}

TEST(AutoDrive, APlaneHandsOverWithinSixtyMetres) {
    start("autodrive-plane");
    const Entity plane = drive(kPlane, 0, 0, 300);
    setWaypoint(0, 1500);
    keypress::tap(kKeys, kAutoDriveKey);
    // At 250 km/h, about 69.4 m/s, the 1500 m take some 22 s, so 30 s is enough.
    ASSERT_GE(runUntilNotified("Auto Drive: you're there: take the controls", 30 * kFramesPerSecond), 0);
    EXPECT_LT(1500 - positionOf(plane).y, 60.0f);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);
    // A plane is handed back in flight, so it gets the message about the controls in place of the
    // arrival message.
    EXPECT_EQ(notifiedStarting("Auto Drive: you've arrived"), 0);
}

TEST(AutoDrive, EachKindOfVehicleGetsItsOwnTask) {
    // The z is the starting height of the vehicle; the waypoint is 1000 m away at height 30 in
    // every case.
    struct Case {
        ModelKey model;
        float z;
        uint64_t native;
        int task;
        const char* onTheWay;
    };
    const Case cases[] = {
        {kCar, 30, kDriveToCoord, SIM_DRIVE_TO_COORD, "Auto Drive: on the way (90 km/h, 1.0 km)"},
        {kBoat, 30, kBoatMission, SIM_DRIVE_BOAT, "Auto Drive: on the way (90 km/h, 1.0 km)"},
        {kHeli, 100, kHeliMission, SIM_DRIVE_HELI, "Auto Drive: on the way (90 km/h, 1.0 km)"},
        // A plane never flies below 250 km/h, and aims 150 m over the point.
        {kPlane, 300, kPlaneMission, SIM_DRIVE_PLANE, "Auto Drive: on the way (250 km/h, 1.0 km)"},
        // Neither in the catalog nor a boat to the game: a car, whatever it is.
        {kUnlisted, 100, kDriveToCoord, SIM_DRIVE_TO_COORD, "Auto Drive: on the way (90 km/h, 1.0 km)"},
    };
    for (const Case& c : cases) {
        start("autodrive-kinds");
        const Entity vehicle = drive(c.model, 0, 0, c.z);
        setWaypoint(0, 1000);
        keypress::tap(kKeys, kAutoDriveKey);
        EXPECT_EQ(notifiedStarting(c.onTheWay), 1) << c.model;
        EXPECT_EQ(driverSeen().task, c.task) << c.model;
        // The three mission tasks come with a vehicle the sim reports as prepared; both cases that
        // drive to a coordinate expect 0.
        EXPECT_EQ(sim_vehiclePrepared(vehicle), c.native == kDriveToCoord ? 0 : 1) << c.model;
        // In all three mission tasks four zero words stand between the vehicle and the
        // coordinates.
        const std::vector<uint64_t> none{0, 0, 0, 0};
        std::vector<uint64_t> words = taskWords(vehicle, none);
        // The boat's coordinates are the waypoint's own, as no road node exists in this test.
        if (c.native == kBoatMission)
            words.insert(words.end(), {xy(0, 1000), f(30), i(4), f(kFullSpeed), i(0x000C00AB), f(6.0f), i(0)});
        if (c.native == kHeliMission)
            words.insert(words.end(), {xy(0, 1000), f(30), i(4), f(kFullSpeed), f(20.0f), f(-1.0f), i(150), f(40.0f),
                                       i(0), i(0), i(0), i(0), i(0)});
        // The height is 180: the waypoint's 30 plus the 150 m a plane aims above it. The speed is
        // 250 km/h although the setting is 90.
        if (c.native == kPlaneMission)
            words.insert(words.end(), {xy(0, 1000), f(180), i(4), f(250.0f / 3.6f), f(50.0f), f(-1.0f), i(300), i(0),
                                       i(0), i(0), i(0)});
        // The car's arguments are left to the waypoint test; here only its task and message are
        // checked.
        if (c.native != kDriveToCoord) {
            EXPECT_EQ(session::lastNativeArgs(c.native), words) << c.model;
        }
    }
}

TEST(AutoDrive, CruiseAroundIsForCarsOnly) {
    start("autodrive-cruise");
    drive(kBoat, 0, 0, 30);
    openAutoDrive();
    choose("Cruise Around");
    EXPECT_EQ(session::notified("Cruise Around works in cars only"), 1);
    // The refusal comes before the native is called, so a boat never gets the wandering task.
    EXPECT_EQ(sim_nativeCallsOf(kDriveWander), 0u);

    const float heading = 1.0f;
    // The player moves straight from the boat to this car with the page still open, so the same
    // row can be chosen again.
    const Entity car = drive(kCar, 50, 0, 30, heading);
    choose("Cruise Around");
    EXPECT_EQ(session::notified("Cruise Around: on (90 km/h). A driving key or End takes over"), 1);
    // Wandering takes no coordinates: only speed, the same style flags as the drive to a point,
    // and a zero.
    EXPECT_EQ(session::lastNativeArgs(kDriveWander), taskWords(car, {f(kFullSpeed), i(0x000C00AB), i(0)}));
    // The status of a cruise is shown on the row for the waypoint drive too, since both are the
    // same kind of run.
    EXPECT_EQ(session::drawnValue("Drive to Waypoint"), "Cruising");
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(2 * kFramesPerSecond);
    // On along its heading: (-sin h, cos h).
    const Vec3 at = positionOf(car);
    const float gone = std::hypot(at.x - 50.0f, at.y);
    // Two seconds at 25 m/s make about 50 m; the limit of 40 leaves room for the timing. Dividing
    // by the distance gives the unit direction to compare with the heading.
    EXPECT_GT(gone, 40.0f);
    EXPECT_NEAR((at.x - 50.0f) / gone, -std::sin(heading), 0.01f);
    EXPECT_NEAR(at.y / gone, std::cos(heading), 0.01f);
}

TEST(AutoDrive, TheDriverTakesOverWithAKeyOrThePadAfterTheFirstSecond) {
    start("autodrive-take-over");
    drive(kCar, 0, 0, 30);
    setWaypoint(0, 2000);
    keypress::tap(kKeys, kAutoDriveKey);

    // Held in the first second: still the one that started it, not a take-over.
    sim_keyDown('W');
    // 40 frames are about 0.67 s, so the key is down and up again inside the first second. The
    // next 40 frames carry the run past that second to show that the early press isn't acted on
    // later.
    sim_runFrames(40);
    sim_keyUp('W');
    sim_runFrames(40);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_TO_COORD);
    // Nothing is tested while the menu is open.
    keypress::tap(kKeys, kMenuKey);
    // The run is well past its first second by now, so only the open menu keeps the held key from
    // ending it.
    sim_keyDown(VK_UP);
    sim_runFrames(30);
    sim_keyUp(VK_UP);
    keypress::tap(kKeys, kMenuKey);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_TO_COORD);
    EXPECT_EQ(session::notified("Auto Drive off: you're driving"), 0);

    sim_keyDown('W');
    // Outside the menu two frames are enough for the key to end the run.
    sim_runFrames(2);
    sim_keyUp('W');
    EXPECT_EQ(session::notified("Auto Drive off: you're driving"), 1);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);

    // The left stick pushed past 16000 does the same.
    keypress::tap(kKeys, kAutoDriveKey);
    // 70 frames are about 1.17 s, just past the first second in which input is ignored. Each
    // restart in this test needs the same wait.
    sim_runFrames(70);
    PadReport pad{};
    // One above the limit, so the test pins the comparison as greater than 16000.
    pad.thumbLY = 16001;
    sim_setPad(&pad, 1);
    sim_runFrames(2);
    const PadReport resting{};
    // The stick goes back to rest before the next start, so the third run can be ended by a
    // trigger alone.
    sim_setPad(&resting, 0);
    EXPECT_EQ(session::notified("Auto Drive off: you're driving"), 2);

    // So does either trigger pressed past 60, and not one at 60.
    keypress::tap(kKeys, kAutoDriveKey);
    sim_runFrames(70);
    // Clearing the report drops the stick's value; otherwise it would end the run before the
    // trigger was tested.
    pad = PadReport{};
    pad.leftTrigger = 60;
    sim_setPad(&pad, 1);
    sim_runFrames(2);
    // The count is over the whole session, so an unchanged 2 means that the third run is still
    // going and can be ended by the 61 below.
    EXPECT_EQ(session::notified("Auto Drive off: you're driving"), 2);
    pad.rightTrigger = 61;
    sim_setPad(&pad, 1);
    sim_runFrames(2);
    sim_setPad(&resting, 0);
    EXPECT_EQ(session::notified("Auto Drive off: you're driving"), 3);
}

TEST(AutoDrive, AStalledCarRetriesAfterItsStylesWait) {
    struct Case {
        const char* settings;
        // Zero stands for no vehicle, so an obstacle at the car's own position can't be written in
        // this table.
        float otherAtY;  // another vehicle on the car's line (0: none); the car points to +y
        double wait;
        const char* logged;
        bool backsUp;
    };
    // The default style waits 25 s and style 1 waits 8 s. A vehicle 7 m ahead lengthens style 1's
    // wait to 45 s; one 7 m behind leaves it at 8 s. Either vehicle rules out backing up.
    const Case cases[] = {
        {"", 0, 25, "(nothing ahead, nothing behind), trying again (1)", true},
        {"auto_drive_style=1\n", 0, 8, "(nothing ahead, nothing behind), trying again (1)", true},
        {"auto_drive_style=1\n", 7, 45, "(a vehicle ahead, nothing behind), trying again (1)", false},
        {"auto_drive_style=1\n", -7, 8, "(nothing ahead, a vehicle behind), trying again (1)", false},
    };
    for (const Case& c : cases) {
        start("autodrive-stalled", c.settings);
        if (c.otherAtY != 0) addVehicle(0, c.otherAtY, 30);
        const Entity car = startStalled(1000);
        // The clock is read after the key press has already run, so part of the wait may have
        // passed; hence the 0.1 s allowed below and the 0.6 s above.
        const double started = sim_clockSeconds();
        const int at = runUntilLogged("autodrive: standing still for", 0, 60 * kFramesPerSecond);
        ASSERT_GE(at, 0) << c.settings;
        const double waited = sim_clockSeconds() - started;
        EXPECT_GT(waited, c.wait - 0.1) << c.settings;
        EXPECT_LT(waited, c.wait + 0.6) << c.settings;
        EXPECT_NE(std::string(sim_logLine(at)).find(c.logged), std::string::npos) << sim_logLine(at);
        if (!c.backsUp) {
            // Without backing up the task is given again in the same step that logs the retry, so
            // the second call is there at once.
            EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 2u) << c.settings;
            EXPECT_EQ(sim_nativeCallsOf(kForwardSpeed), 0u) << c.settings;
            continue;
        }
        // Backing up at 4 m/s for 1.5 s, then the task again.
        const float y = positionOf(car).y;
        // One second is inside the 1.5 s of backing up. At 4 m/s the car goes back about 4 m, and
        // the test asks for more than 2. Stalling stops the tasks from moving it, not a speed set
        // directly.
        sim_runFrames(kFramesPerSecond);
        EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(-4.0f), i(0)}));
        EXPECT_LT(positionOf(car).y, y - 2.0f);
        // The task waits for the end of backing up, so the count is still that of the start.
        EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 1u);
        // Two seconds after the retry the backing up is over: the speed was set to 0 and the task
        // given a second time.
        sim_runFrames(kFramesPerSecond);
        EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(0.0f), i(0)}));
        EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 2u);
        EXPECT_EQ(driverSeen().task, SIM_DRIVE_TO_COORD);
    }
}

TEST(AutoDrive, BackingUpStopsAtAVehicleBehind) {
    start("autodrive-backing", "auto_drive_style=1\n");
    const Entity car = startStalled(1000);
    ASSERT_GE(runUntilLogged("trying again (1)", 0, 10 * kFramesPerSecond), 0);
    // Half a second in, the car is still backing up, which proves that it began with the way
    // behind clear.
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(-4.0f), i(0)}));
    // The vehicle appears behind the car while it is already moving, so the space must be tested
    // during the backing up and not just before it.
    addVehicle(0, positionOf(car).y - 5.5f, 30);
    // Only about 0.7 s have passed since the retry, so the stop can't come from the 1.5 s running
    // out.
    sim_runFrames(kFramesPerSecond / 5);
    EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(0.0f), i(0)}));
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 2u);
}

TEST(AutoDrive, ASpeedChangedWhileBackingUpIsSavedAndTakenAtTheNextTask) {
    start("autodrive-backing-speed", "auto_drive_style=1\n");
    const Entity car = drive(kCar, 0, 0, 30);
    sim_setVehicleStalled(car, 1);
    setWaypoint(0, 1000);
    // This run starts from the page rather than with startStalled(), so the speed row is in reach
    // while the car backs up.
    openAutoDrive();
    choose("Drive to Waypoint");
    ASSERT_GE(runUntilLogged("trying again (1)", 0, 10 * kFramesPerSecond), 0);
    ASSERT_TRUE(session::goToRow(kKeys, "Auto Drive Speed"));
    // One press takes the speed 10 km/h down, from 90 to 80.
    keypress::tap(kKeys, VK_LEFT);
    EXPECT_NE(settingsOnceTheyHold("auto_drive_speed=80").find("auto_drive_speed=80"),
              std::string::npos);
    // It backs up on at the same pace, the task untouched until it is given again.
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(-4.0f), i(0)}));
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 1u);
    // The saved setting is 80 already, yet the driver still holds the old speed: giving the task
    // now would cut the backing up short.
    EXPECT_FLOAT_EQ(driverSeen().speed, 90.0f / 3.6f);
    // Two more seconds are sure to pass the end of the backing up, and the task given then carries
    // the new speed.
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 2u);
    EXPECT_FLOAT_EQ(driverSeen().speed, 80.0f / 3.6f);
}

TEST(AutoDrive, MovingSlowlyRestartsTheWaitAndMovingOnRestartsTheRetries) {
    start("autodrive-retries", "auto_drive_style=1\n");
    const Entity car = startStalled(1000);
    ASSERT_GE(runUntilLogged("trying again (1)", 0, 10 * kFramesPerSecond), 0);
    // Lets the 1.5 s of backing up end, so that it doesn't mix with the pushes.
    sim_runFrames(2 * kFramesPerSecond);
    // Creeping at 3 m/s starts the wait over and keeps the count; 6 m/s starts the count over too.
    const struct {
        float speed;
        const char* next;
    } pushes[] = {{3.0f, "trying again (2)"}, {6.0f, "trying again (1)"}};
    for (const auto& push : pushes) {
        // Searching from the current end of the log keeps the earlier retry lines from matching.
        const int from = sim_logCount();
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            // The speed is set again before every frame, so the car keeps moving for the whole
            // second.
            pushSpeed(car, push.speed);
            sim_runFrames(1);
        }
        const double pushed = sim_clockSeconds();
        const int at = runUntilLogged("), trying again (", from, 12 * kFramesPerSecond);
        ASSERT_GE(at, 0) << push.speed;
        EXPECT_NE(std::string(sim_logLine(at)).find(push.next), std::string::npos) << sim_logLine(at);
        // The wait is measured from the last push. Nearly the full 8 s must pass again, so the
        // time stood still before the push doesn't count.
        EXPECT_GT(sim_clockSeconds() - pushed, 7.5) << push.speed;
        sim_runFrames(2 * kFramesPerSecond);
    }
}

TEST(AutoDrive, AStalledCarGivesUpAtTheSixthRetry) {
    start("autodrive-gives-up", "auto_drive_style=2\n");
    startStalled(1000);
    ASSERT_GE(runUntilNotified("Auto Drive off: the car isn't moving (no road route?)", 90 * kFramesPerSecond), 0);
    // Five retries are logged; the sixth time the wait runs out ends the run instead of logging
    // another.
    EXPECT_EQ(session::logCount("), trying again ("), 5);
    EXPECT_EQ(session::logCount("trying again (5)"), 1);
    // The start and the five retries make six tasks.
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 6u);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);
}

TEST(AutoDrive, ACarDrivesToTheNearerRoadPointOfTwoProbesWithin120mOfTheTarget) {
    struct Case {
        float waypointZ;
        std::vector<Vec3> nodes;
        const char* logged;
    };
    // The car stands at height 30; the second probe looks at the target's x and y at that height.
    const Case cases[] = {
        {30, {{0, 1119, 30, 0}}, "autodrive: Car to 0, 1119, 30 (target 0, 1000)"},
        {30, {{0, 1121, 30, 0}}, "autodrive: Car to 0, 1000, 30 (target 0, 1000)"},
        {100, {{0, 1050, 100, 0}, {0, 1010, 30, 0}}, "autodrive: Car to 0, 1010, 30 (target 0, 1000)"},
        {100, {{0, 1010, 100, 0}, {0, 1050, 30, 0}}, "autodrive: Car to 0, 1010, 100 (target 0, 1000)"},
    };
    for (const Case& c : cases) {
        start("autodrive-road-point");
        drive(kCar, 0, 0, 30);
        for (const Vec3& node : c.nodes) addRoadNode(node.x, node.y, node.z);
        setWaypoint(0, 1000, c.waypointZ);
        keypress::tap(kKeys, kAutoDriveKey);
        EXPECT_EQ(session::logCount(c.logged), 1) << c.logged;
    }
}

TEST(AutoDrive, AWaypointMovedBy20mIsKeptAndBy30mIsNew) {
    start("autodrive-moved");
    drive(kCar, 0, 0, 30);
    // The two nodes lie close to the old and the new waypoint, so the driver's target shows which
    // waypoint the run is using.
    addRoadNode(5, 1000, 30);
    addRoadNode(35, 1003, 30);
    setWaypoint(0, 1000);
    keypress::tap(kKeys, kAutoDriveKey);
    sim_runFrames(kFramesPerSecond);
    setWaypoint(20, 1000);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Auto Drive: new waypoint"), 0);
    EXPECT_FLOAT_EQ(driverSeen().target.x, 5.0f);

    // This is only 10 m from the last position but 30 m from the waypoint the run was set for. The
    // move is measured from that one, so small steps add up.
    setWaypoint(30, 1000);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Auto Drive: new waypoint"), 1);
    const SimDriver seen = driverSeen();
    EXPECT_FLOAT_EQ(seen.target.x, 35.0f);
    EXPECT_FLOAT_EQ(seen.target.y, 1003.0f);
    EXPECT_EQ(session::logCount("autodrive: Car to 35, 1003, 30 (target 30, 1000)"), 1);
}

TEST(AutoDrive, AWaypointRemovedNearTheEndIsAnArrival) {
    struct Case {
        float distance;
        const char* ending;
    };
    // The limit lies between 70 m and 90 m: inside it a vanished waypoint counts as reached,
    // outside it the run ends as off.
    const Case cases[] = {
        {70, "Auto Drive: you've arrived"},
        {90, "Auto Drive off: the waypoint was removed"},
    };
    for (const Case& c : cases) {
        start("autodrive-removed");
        const Entity car = startStalled(500);
        const Vec3 closeBy{0, 500 - c.distance, 30, 0};
        // The stalled car is placed at y = 430 or y = 410 and stays there, so the distance is
        // exact when the waypoint goes.
        sim_setEntityPosition(car, &closeBy);
        sim_runFrames(kFramesPerSecond);
        sim_setWaypoint(nullptr);
        EXPECT_GE(runUntilNotified(c.ending, kFramesPerSecond), 0) << c.distance;
        EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE) << c.distance;
    }
}

TEST(AutoDrive, AHelicopterLandsAtASavedLocation) {
    start("autodrive-heli", "", "Helipad|0|800|30|0\n");
    const Entity heli = drive(kHeli, 0, 0, 100);
    openAutoDrive();
    choose("Drive to Saved Location");
    EXPECT_EQ(session::drawnValue("Helipad"), "0.8 km");
    choose("Helipad");
    keypress::tap(kKeys, kMenuKey);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_HELI);

    // Landing begins about 60 m out, after some 740 m at 25 m/s: about 30 s of the 40 allowed.
    ASSERT_GE(runUntilNotified("Auto Drive: landing", 40 * kFramesPerSecond), 0);
    const std::vector<uint64_t> none{0, 0, 0, 0};
    std::vector<uint64_t> words = taskWords(heli, none);
    // The landing is a second helicopter task, aimed at the saved location's own height and with
    // values that differ from those of the flight there.
    words.insert(words.end(), {xy(0, 800), f(30), i(20), f(10.0f), f(10.0f), f(-1.0f), i(0), i(0), i(0), i(0), i(0),
                               i(0), i(0)});
    EXPECT_EQ(session::lastNativeArgs(kHeliMission), words);
    // One metre more than the 60 m limit, for the frames between the start of the landing and this
    // check.
    EXPECT_LT(800 - positionOf(heli).y, 61.0f);

    ASSERT_GE(runUntilNotified("Auto Drive: you've arrived", 40 * kFramesPerSecond), 0);
    // After a landing the message doesn't name the place, whereas a car's arrival at a saved
    // location does.
    EXPECT_EQ(notifiedStarting("Auto Drive: you've arrived at"), 0);
    const Vec3 at = positionOf(heli);
    EXPECT_NEAR(at.y, 800, 0.01f);
    EXPECT_NEAR(at.z, 30.0f, 0.01f) << "low is not enough: it has come to rest on the ground";
}

TEST(AutoDrive, AStalledHelicopterTriesAgainAfter16sAndALandingEndsAfter40s) {
    start("autodrive-heli-stalled");
    const Entity heli = drive(kHeli, 0, 0, 100);
    sim_setVehicleStalled(heli, 1);
    setWaypoint(0, 800);
    keypress::tap(kKeys, kAutoDriveKey);
    const double started = sim_clockSeconds();

    // In the air it never backs up: it gets its task again after 16 s.
    const int at = runUntilLogged("autodrive: standing still for", 0, 30 * kFramesPerSecond);
    ASSERT_GE(at, 0);
    const double waited = sim_clockSeconds() - started;
    EXPECT_GT(waited, 15.9);
    EXPECT_LT(waited, 16.6);
    EXPECT_NE(std::string(sim_logLine(at)).find("(nothing ahead, nothing behind), trying again (1)"),
              std::string::npos)
        << sim_logLine(at);
    EXPECT_EQ(sim_nativeCallsOf(kHeliMission), 2u);
    EXPECT_EQ(sim_nativeCallsOf(kForwardSpeed), 0u);

    // Hovering over the spot it never comes down, and the run ends 40 s after the landing began.
    sim_setVehicleStalled(heli, 0);
    ASSERT_GE(runUntilNotified("Auto Drive: landing", 60 * kFramesPerSecond), 0);
    sim_setVehicleStalled(heli, 1);
    const double landing = sim_clockSeconds();
    ASSERT_GE(runUntilNotified("Auto Drive: you've arrived", 45 * kFramesPerSecond), 0);
    EXPECT_GT(sim_clockSeconds() - landing, 39.9);
    EXPECT_LT(sim_clockSeconds() - landing, 40.4);
    // It started at 100 m and is still above 90 m, so the run ended by time and not by touching
    // down.
    EXPECT_GT(positionOf(heli).z, 90.0f);
}

TEST(AutoDrive, ACarBrakesAtASavedLocationForAtMostFourSeconds) {
    start("autodrive-saved", "", "Beach Spot|0|300|30|0\n");
    const Entity car = drive(kCar, 0, 0, 30);
    openAutoDrive();
    choose("Drive to Saved Location");
    choose("Beach Spot");
    keypress::tap(kKeys, kMenuKey);
    ASSERT_GE(runUntilLogged("autodrive: Car to 0, 300, 30", 0, 10), 0);

    // From its arrival (its tasks cleared) the car is pushed on, downhill, so braking never gets it
    // below 1 m/s.
    int frames = 0;
    while (sim_nativeCallsOf(kClearTasksInVehicle) == 0 && frames++ < 30 * kFramesPerSecond) sim_runFrames(1);
    const double arrived = sim_clockSeconds();
    while (!session::notified("Auto Drive: you've arrived at Beach Spot") && frames++ < 40 * kFramesPerSecond) {
        // Setting 20 m/s before every frame undoes each braking step, so only the time limit can
        // end the braking.
        pushSpeed(car, 20.0f);
        sim_runFrames(1);
    }
    EXPECT_EQ(session::notified("Auto Drive: you've arrived at Beach Spot"), 1);
    EXPECT_NEAR(sim_clockSeconds() - arrived, 4.05, 0.1);
    // Even when the time runs out, the last speed set is 0.
    EXPECT_EQ(session::lastNativeArgs(kForwardSpeed), (std::vector<uint64_t>{car.w0, car.w1, f(0.0f), i(0)}));
}

TEST(AutoDrive, DriveToAPlaceNearestFirstOrSearched) {
    // The places are not in order of distance in the file: the last line is the nearest, 300 m
    // away, and must be listed first.
    start("autodrive-places", "", nullptr,
          "dock|1000|0|0|Test Bay|Harbour|Transport||Ferry Dock|1 Quay Road\n"
          "diner|0|2000|0|Test Bay|Harbour|Food||Harbour Diner\n"
          "mill|-300|0|0|Far County|Mill Valley|Landmarks||Old Mill\n");
    drive(kCar, 0, 0, 30);
    openAutoDrive();
    choose("Drive to a Place");
    EXPECT_EQ(session::drawnValue("Search..."), "Nearest to You");
    EXPECT_EQ(session::drawnValue("Old Mill"), "0.3 km");
    EXPECT_EQ(session::drawnValue("Ferry Dock"), "1.0 km");
    EXPECT_EQ(session::drawnValue("Harbour Diner"), "2.0 km");
    // The search row is the first one, so one step down lands on the nearest place.
    keypress::tap(kKeys, VK_DOWN);
    EXPECT_TRUE(session::rowSelected("Old Mill"));

    choose("Search...");
    typeAndConfirm("diner");
    EXPECT_EQ(session::drawnValue("Search..."), "diner");
    // An empty value means that the row is no longer drawn: the search has filtered it out.
    EXPECT_EQ(session::drawnValue("Ferry Dock"), "");
    choose("Harbour Diner");
    EXPECT_EQ(notifiedStarting("Auto Drive: on the way (90 km/h, 2.0 km)"), 1);
    EXPECT_EQ(session::logCount("(target 0, 2000)"), 1);

    choose("Search...");
    // The search opens with the previous word in it; five presses remove the five letters of
    // "diner" before the new word is typed.
    keypress::tap(kKeys, VK_BACK, 5);
    typeAndConfirm("zzz");
    EXPECT_TRUE(session::goToRow(kKeys, "No matches"));
}

TEST(AutoDrive, NoSavedLocationsYet) {
    start("autodrive-no-bookmarks");
    openAutoDrive();
    choose("Drive to Saved Location");
    EXPECT_TRUE(session::goToRow(kKeys, "Nothing here yet."));
}

TEST(AutoDrive, TheSettingsAreReadClampedAndSavedAndTakeEffectWhileDriving) {
    // Both values are beyond their range, and the rows below show the nearest allowed ones: 200
    // km/h and the last style.
    start("autodrive-settings", "auto_drive_speed=500\nauto_drive_style=7\n");
    openAutoDrive();
    EXPECT_EQ(shownBetweenArrows("Auto Drive Speed"), "200 km/h");
    EXPECT_EQ(shownBetweenArrows("Driving Style").rfind("Off-Road", 0), 0u);
    EXPECT_EQ(session::drawnValue("Vehicle Type"), "-");
    EXPECT_EQ(session::drawnValue("Drive to Waypoint"), "Off");

    // Off-Road drives straight to the target, road node or not.
    drive(kHeli, 0, 0, 30);
    // The page needs a frame to draw the type of the vehicle the player has just been put in.
    sim_runFrames(1);
    EXPECT_EQ(session::drawnValue("Vehicle Type"), "Helicopter");
    drive(kCar, 0, 0, 30);
    sim_runFrames(1);
    EXPECT_EQ(session::drawnValue("Vehicle Type"), "Car");
    // Only 10 m from the target, so another style would pick this node; the log line shows that it
    // was passed over.
    addRoadNode(10, 1000, 30);
    setWaypoint(0, 1000);
    choose("Drive to Waypoint");
    EXPECT_EQ(session::logCount("autodrive: Car to 0, 1000, 30 (target 0, 1000) at 200 km/h, style Off-Road (shortest "
                                "way) (7078692)"),
              1);
    EXPECT_EQ(session::drawnValue("Drive to Waypoint"), "Driving (1.0 km)");

    ASSERT_TRUE(session::goToRow(kKeys, "Auto Drive Speed"));
    keypress::tap(kKeys, VK_LEFT);
    EXPECT_EQ(shownBetweenArrows("Auto Drive Speed"), "190 km/h");
    EXPECT_NE(settingsOnceTheyHold("auto_drive_speed=190").find("auto_drive_speed=190"),
              std::string::npos);
    // The new speed reaches the driver at once, unlike a change made while the car is backing up.
    EXPECT_FLOAT_EQ(driverSeen().speed, 190.0f / 3.6f);
    ASSERT_TRUE(session::goToRow(kKeys, "Driving Style"));
    // Right from the last style wraps round to the first.
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(shownBetweenArrows("Driving Style").rfind("Calm", 0), 0u);
    EXPECT_EQ(driverSeen().flags, 0x000C00ABu);
    // One task for the start, one for the changed speed and one for the changed style.
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 3u);
    const std::string saved = settingsOnceTheyHold("auto_drive_style=0");
    EXPECT_NE(saved.find("auto_drive_style=0"), std::string::npos) << saved;
    // start() wrote the file without this heading, so finding it shows that the whole file was
    // written anew.
    EXPECT_EQ(saved.rfind("# Quorvane settings", 0), 0u) << saved;
}

TEST(AutoDrive, ItWontStartAlreadyThereOrWithoutTheTasksNative) {
    struct Case {
        ModelKey model;
        float distance;
        uint64_t missing;
        const char* told;
    };
    // 14 m and 16 m lie on either side of the car's 15 m arrival distance, and 59 m is just inside
    // the helicopter's 60 m. At 16 m the message rounds 0.016 km to 0.0.
    const Case cases[] = {
        {kCar, 14, 0, "You're already there"},
        {kCar, 16, 0, "Auto Drive: on the way (90 km/h, 0.0 km). A driving key or End takes over"},
        {kHeli, 59, 0, "You're already there"},
        {kHeli, 500, kHeliMission, "Helicopter: not available in this game build"},
        {kPlane, 500, kPlaneMission, "Plane: not available in this game build"},
        {kBoat, 500, kBoatMission, "Boat: not available in this game build"},
    };
    for (const Case& c : cases) {
        start("autodrive-refused");
        // A zero in the table means that no native is taken away.
        if (c.missing) sim_setNativeAvailable(c.missing, 0);
        drive(c.model, 0, 0, 30);
        setWaypoint(0, c.distance);
        keypress::tap(kKeys, kAutoDriveKey);
        EXPECT_EQ(session::notified(c.told), 1) << c.told;
    }
    // Cruising is started from the page and not with the key, so it can't share the loop above.
    start("autodrive-refused");
    sim_setNativeAvailable(kDriveWander, 0);
    drive(kCar, 0, 0, 30);
    openAutoDrive();
    choose("Cruise Around");
    EXPECT_EQ(session::notified("Cruise Around: not available in this game build"), 1);
}

TEST(AutoDrive, LeavingTheSeatEndsItAndSoDoesDyingSilently) {
    start("autodrive-seat");
    const Entity car = drive(kCar, 0, 0, 30);
    setWaypoint(0, 2000);
    keypress::tap(kKeys, kAutoDriveKey);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_runFrames(20);
    EXPECT_EQ(session::notified("Auto Drive off: you left the driver's seat"), 1);

    sim_setPedInVehicle(sim_playerPed(), car, -1);
    keypress::tap(kKeys, kAutoDriveKey);
    // Taken after the run has started, so its own message is already counted and a later one would
    // show.
    const size_t shown = session::notifications().size();
    const uint64_t clears = sim_nativeCallsOf(kClearTasksInVehicle);
    sim_setPedDead(sim_playerPed(), 1);
    sim_runFrames(20);
    EXPECT_EQ(session::notifications().size(), shown);
    // Dying gives no message, but the driving task is still cleared, exactly once.
    EXPECT_EQ(sim_nativeCallsOf(kClearTasksInVehicle), clears + 1);
    // The run ended with the player's death, so this press doesn't find one to stop.
    keypress::tap(kKeys, kAutoDriveKey);
    EXPECT_EQ(session::notified("Auto Drive stopped"), 0);
}

TEST(AutoDrive, TheHotkeyStartsAndStopsIt) {
    start("autodrive-hotkey");
    keypress::tap(kKeys, kAutoDriveKey);
    // The player is on foot as well, so this also fixes the order of the checks: the waypoint
    // comes before the seat.
    EXPECT_EQ(session::notified("No waypoint set: put one on the map first"), 1);
    setWaypoint(0, 600);
    keypress::tap(kKeys, kAutoDriveKey);
    EXPECT_EQ(session::notified("Get in the driver's seat first"), 1);

    drive(kCar, 0, 0, 30);
    keypress::tap(kKeys, kAutoDriveKey);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_TO_COORD);
    keypress::tap(kKeys, kAutoDriveKey);
    EXPECT_EQ(session::notified("Auto Drive stopped"), 1);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 1u);

    // The page's Hotkey row is slot 7's: it shows the key, and Right clears it.
    openAutoDrive();
    EXPECT_EQ(session::drawnValue("Hotkey"), "End");
    ASSERT_TRUE(session::goToRow(kKeys, "Hotkey"));
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(session::drawnValue("Hotkey"), "-");
    keypress::tap(kKeys, kMenuKey);
    keypress::tap(kKeys, kAutoDriveKey);
    // The count is still that of the one run above, so the cleared key no longer starts anything.
    EXPECT_EQ(sim_nativeCallsOf(kDriveToCoord), 1u);
}

TEST(AutoDrive, TheCarFacesTheWayItDrives) {
    start("autodrive-facing");
    const Entity car = drive(kCar, 0, 0, 30, 1.0f);
    // The direction to the waypoint is atan2(300, 300), about 0.785, while the car starts at
    // heading 1.0, so it has to turn.
    setWaypoint(-300, 300);
    keypress::tap(kKeys, kAutoDriveKey);
    sim_runFrames(kFramesPerSecond);
    EXPECT_NEAR(sim_entityHeading(car), std::atan2(300.0f, 300.0f), 0.01f);  // atan2(-dx, dy)
    const Vec3 at = positionOf(car);
    // One second at 25 m/s along the diagonal is about 17.7 m on each axis, so x and y must have
    // the same size and opposite signs.
    EXPECT_LT(at.x, -5.0f);
    EXPECT_NEAR(at.x, -at.y, 0.01f);
}

TEST(AutoDrive, TurnEverythingOffStopsItSilently) {
    start("autodrive-all-off");
    drive(kCar, 0, 0, 30);
    setWaypoint(0, 600);
    keypress::tap(kKeys, kAutoDriveKey);
    keypress::tap(kKeys, kMenuKey);
    choose("Vehicle");
    EXPECT_EQ(session::drawnValue("Auto Drive"), "Driving");
    keypress::tap(kKeys, VK_BACK);
    choose("Settings");
    // The difference must be exactly one: the general message is shown, and the run adds none of
    // its own.
    const size_t before = session::notifications().size();
    choose("Turn Everything Off");
    const std::vector<std::string> shown = session::notifications();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), "All Quorvane effects off");
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);
    keypress::tap(kKeys, VK_BACK);
    choose("Vehicle");
    EXPECT_EQ(session::drawnValue("Auto Drive"), "");
}

}  // namespace

namespace {

// Reads the file once without waiting, so the checks on it require the value to be on disk
// already.
std::string stateFile() { return session::readFile(folder, L"mods\\Quorvane\\state.ini"); }

}  // namespace

// A copy gone in the middle of a run leaves the game's driving task on the car; the next copy takes
// it back, once. A run ended by the user says in state.ini that there is nothing to take back.
TEST(AutoDrive, AHotReloadDuringARunLeavesNoDrivingTaskBehind) {
    start("autodrive-hot-reload");
    drive(kCar, 0, 0, 30);
    openAutoDrive();
    choose("Cruise Around");
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(kFramesPerSecond);
    EXPECT_NE(stateFile().find("auto_drive_running=1"), std::string::npos) << stateFile();
    // Ends the run in the ordinary way first, to show that the mark goes back to 0 without a
    // reload.
    keypress::tap(kKeys, kAutoDriveKey);
    EXPECT_NE(stateFile().find("auto_drive_running=0"), std::string::npos) << "stopped: " << stateFile();
    keypress::tap(kKeys, kMenuKey);  // back on the Auto Drive page
    choose("Cruise Around");
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(kFramesPerSecond);

    sim_unloadAllPlugins();
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_WANDER) << "left as it was by the copy unloaded";
    // Loaded from the same folder, so the new copy finds the state.ini that still says a run was
    // going.
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(3);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE);
    EXPECT_EQ(session::logCount("autodrive: recovered after an unload during Auto Drive"), 1);
    EXPECT_NE(stateFile().find("auto_drive_running=0"), std::string::npos) << stateFile();
    // A long stretch of frames shows that the recovery isn't repeated and that nothing gives the
    // task again.
    sim_runFrames(50 * kFramesPerSecond);
    EXPECT_EQ(driverSeen().task, SIM_DRIVE_NONE) << "no longer wandering";
    EXPECT_EQ(session::logCount("autodrive: recovered after an unload during Auto Drive"), 1);
    sim_unloadAllPlugins();
}
