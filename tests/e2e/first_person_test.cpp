// First Person in the real plug-in, with the stand-in game's camera thread running its update every
// frame: switched on by its hotkey it arms the call, catches the component on the next update and puts
// the call back, holds the request against the game, pauses in a vehicle and gives the earlier value
// back when switched off; the call put back at unload while the thread keeps calling; a fault in the
// component switching it off with one log line; a call another program changed since left alone; the
// stub's code page execute-read; and the rows on another build showing why they are unavailable.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ririvode.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr DWORD kFirstPersonKey = VK_F11;
constexpr int kFramesPerSecond = 60;
constexpr uint32_t kMode = 0x98;
constexpr uint32_t kRequest = 0xA8;
constexpr uint32_t kCallDisplacement = 0x4224458;
constexpr uint32_t kCallNext = 0x422445C;
const std::string kSettings = "first_person_key=0x7A\n";

const keypress::Keyboard kKeys = session::keyboard();
const keypress::Keyboard kOneFrame = session::keyboard(1);

std::wstring gameFolder;

void start(const char* name, uint32_t timeDateStamp = 0, const std::string& moreSettings = "") {
    const std::wstring folder = session::prepare(name);
    gameFolder = folder;
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", kSettings + moreSettings);
    if (timeDateStamp) sim_setGameImage(timeDateStamp, 0x0B06D000);
    ASSERT_NE(session::start(folder), nullptr);
}

int request() { return sim_cameraField(kRequest); }
int mode() { return sim_cameraField(kMode); }
bool callIsTheGames() { return sim_cameraCallDisplacement() == sim_cameraGameDisplacement(); }

// The stub the last "armed" line names.
uint64_t armedStub() {
    uint64_t stub = 0;
    for (const std::string& line : session::logLines()) {
        const size_t at = line.find("firstperson: armed (stub ");
        unsigned long long named = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at + 25, "%llx", &named) == 1) stub = named;
    }
    return stub;
}

using session::follow;

void openFirstPersonPage() { session::openPage({"Player", "First Person"}); }

using session::drawnCount;

// The player in a new car's driver seat, or out of it, and two frames on: the step's and the update's.
bool getIntoACar() {
    const Vec3 at{0, 0, 30};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    const bool seated = sim_setPedInVehicle(sim_playerPed(), car, -1) == 1;
    sim_runFrames(2);
    return seated;
}

bool getOut() {
    const bool out = sim_setPedInVehicle(sim_playerPed(), Entity{}, 0) == 1;
    sim_runFrames(2);
    return out;
}

TEST(FirstPerson, ArmedCaughtHeldPausedInAVehicleAndReleased) {
    start("first-person-held");
    const uint64_t component = sim_cameraComponent();
    ASSERT_TRUE(callIsTheGames());
    keypress::tap(kKeys, kFirstPersonKey);
    EXPECT_EQ(session::notified("First Person on"), 1);
    // Armed on the hotkey's frame, caught on the next update, the call put back at once, the request
    // written on that frame and the view first person on the update after.
    EXPECT_EQ(session::logCount("firstperson: armed (stub "), 1);
    EXPECT_EQ(sim_cameraCalleeArgument(), component) << "the stub keeps rcx and goes on to the callee";
    EXPECT_EQ(session::logCount("firstperson: call site restored"), 1);
    EXPECT_TRUE(callIsTheGames());
    char caught[96];
    std::snprintf(caught, sizeof caught, "firstperson: component %llX (mode 0, request 0)",
                  static_cast<unsigned long long>(component));
    EXPECT_EQ(session::logCount(caught), 1);
    EXPECT_EQ(request(), 2);
    sim_runFrames(1);
    EXPECT_EQ(mode(), 2);

    // The game changes the request: it is 2 again on the next frame.
    sim_setCameraField(kRequest, 1);
    sim_runFrames(1);
    EXPECT_EQ(request(), 2);
    // Every 3 s the call is armed for one update and put back; the same component is kept.
    sim_runFrames(7 * kFramesPerSecond);
    EXPECT_GE(session::logCount("firstperson: armed (stub "), 3);
    EXPECT_TRUE(callIsTheGames());
    EXPECT_EQ(session::logCount("replaced the camera component"), 0);

    // In a car without First Person In Vehicles: the earlier request back and the view with it.
    ASSERT_TRUE(getIntoACar());
    EXPECT_EQ(request(), 0);
    EXPECT_EQ(mode(), 0);
    openFirstPersonPage();
    EXPECT_EQ(session::drawnValue("First Person View"), "Paused (in vehicle)");
    EXPECT_EQ(session::drawnValue("First Person"), "ON");
    keypress::tap(kKeys, kMenuKey);
    ASSERT_TRUE(getOut());
    EXPECT_EQ(request(), 2);
    EXPECT_EQ(mode(), 2);

    keypress::tap(kKeys, kFirstPersonKey);
    EXPECT_EQ(session::notified("First Person off"), 1);
    EXPECT_EQ(request(), 0);
    EXPECT_EQ(mode(), 0);
    EXPECT_TRUE(callIsTheGames());
    sim_unloadAllPlugins();
}

// First Person In Vehicles keeps it in a car; its row saves the setting; the Player page's link shows
// it on; Turn Everything Off gives the request back without a word.
TEST(FirstPerson, InVehiclesKeepsItInACarAndTurnEverythingOffGivesTheRequestBack) {
    start("first-person-in-vehicles", 0, "first_person_vehicles=1\n");
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_TRUE(getIntoACar());
    EXPECT_EQ(request(), 2);
    EXPECT_EQ(mode(), 2);
    keypress::tap(kKeys, kMenuKey);
    follow({"Player"});
    EXPECT_EQ(session::drawnValue("First Person"), "On") << "the Player page's link says it";
    follow({"First Person"});
    EXPECT_EQ(session::drawnValue("First Person View"), "First person");
    session::goToRow(kKeys, "First Person In Vehicles");
    keypress::tap(kKeys, VK_RETURN);  // off: paused in the car
    EXPECT_NE(session::readFile(gameFolder, L"mods\\Quorvane\\settings.ini").find("first_person_vehicles=0\n"),
              std::string::npos);
    EXPECT_EQ(request(), 0);
    EXPECT_EQ(session::drawnValue("First Person View"), "Paused (in vehicle)");
    ASSERT_TRUE(getOut());
    ASSERT_EQ(request(), 2);

    const int offNotices = session::notified("First Person off");
    keypress::tap(kKeys, VK_BACK, 2);
    follow({"Settings", "Turn Everything Off"});
    EXPECT_EQ(request(), 0);
    EXPECT_EQ(session::notified("First Person off"), offNotices);
    EXPECT_TRUE(callIsTheGames());
    sim_runFrames(4 * kFramesPerSecond);
    EXPECT_EQ(request(), 0) << "off for good";
    sim_unloadAllPlugins();
}

// With no earlier request known (-1), 0 is given back first and -1 once the view has left first person.
TEST(FirstPerson, AnUnknownEarlierRequestComesBackAfterTheViewLeftFirstPerson) {
    start("first-person-unknown-request");
    sim_setCameraField(kRequest, -1);
    keypress::tap(kKeys, kFirstPersonKey);
    sim_runFrames(1);
    ASSERT_EQ(mode(), 2);
    keypress::tap(kOneFrame, kFirstPersonKey);  // off: 0 written, the view still first person
    EXPECT_EQ(request(), 0);
    EXPECT_EQ(mode(), 2);
    sim_runFrames(1);  // the game's update leaves first person, and then -1 is written
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(request(), -1);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(request(), -1);

    // A request the game set meanwhile is the game's: only the 0 given back is replaced.
    keypress::tap(kKeys, kFirstPersonKey);
    sim_runFrames(1);
    ASSERT_EQ(mode(), 2);
    keypress::tap(kOneFrame, kFirstPersonKey);
    ASSERT_EQ(request(), 0);
    sim_setCameraField(kRequest, 3);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(request(), 3);
    sim_unloadAllPlugins();
}

// A known earlier request is given back at once, in the frame First Person goes off.
TEST(FirstPerson, AKnownEarlierRequestIsGivenBackAtOnce) {
    start("first-person-known-request");
    sim_setCameraField(kRequest, 1);
    keypress::tap(kKeys, kFirstPersonKey);
    sim_runFrames(1);
    ASSERT_EQ(mode(), 2);
    keypress::tap(kOneFrame, kFirstPersonKey);
    EXPECT_EQ(request(), 1);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(request(), 1);
    sim_unloadAllPlugins();
}

// A component the game replaces is noticed at the next check and held in its turn.
TEST(FirstPerson, AReplacedComponentIsCaughtAgain) {
    start("first-person-replaced");
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_EQ(request(), 2);
    sim_replaceCameraComponent();
    const uint64_t fresh = sim_cameraComponent();
    sim_runFrames(4 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("gone, catching again"), 1);
    EXPECT_EQ(sim_cameraComponent(), fresh);
    EXPECT_EQ(request(), 2);
    EXPECT_EQ(mode(), 2);
    EXPECT_TRUE(callIsTheGames());
    sim_unloadAllPlugins();
}

// Unloading from the menu in the frame after an arming, and then the library's detach, while the
// game's thread runs the update back to back through the call: the call is put back, the request is
// given back, and the thread goes on calling the game's callee.
TEST(FirstPerson, TheCallIsPutBackAtUnloadWhileTheCameraThreadKeepsCalling) {
    start("first-person-unload");
    const uint64_t component = sim_cameraComponent();
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_EQ(request(), 2);
    sim_setCameraThreadFreeRunning(1);
    keypress::tap(kKeys, kMenuKey);
    follow({"Settings", "Advanced"});
    session::goToRow(kKeys, "Unload Quorvane");
    const int armings = session::logCount("firstperson: armed (stub ");
    for (int frame = 0; frame < 5 * kFramesPerSecond && session::logCount("firstperson: armed (stub ") == armings;
         ++frame)
        sim_runFrames(1);
    ASSERT_GT(session::logCount("firstperson: armed (stub "), armings);
    ASSERT_FALSE(callIsTheGames()) << "armed when the unload comes";
    const int restored = session::logCount("firstperson: call site restored");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Quorvane unloaded"), 1);
    EXPECT_EQ(session::logCount("firstperson: call site restored"), restored + 1);
    EXPECT_EQ(session::logCount("call site restored FAILED"), 0);
    EXPECT_TRUE(callIsTheGames());
    EXPECT_EQ(request(), 0);
    sim_unloadAllPlugins();
    const int64_t before = sim_cameraUpdateCount();
    Sleep(50);
    EXPECT_GT(sim_cameraUpdateCount(), before);
    EXPECT_EQ(sim_cameraCalleeArgument(), component);
    EXPECT_EQ(mode(), 0);
    sim_setCameraThreadFreeRunning(0);
}

// The library's detach while armed puts the call back too.
TEST(FirstPerson, DetachWhileArmedPutsTheCallBack) {
    start("first-person-detach");
    sim_setCameraUpdates(0);  // the pause menu: the armed call waits for the update
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_FALSE(callIsTheGames());
    sim_unloadAllPlugins();
    EXPECT_EQ(session::logCount("firstperson: call site restored"), 1);
    EXPECT_TRUE(callIsTheGames());
    sim_setCameraUpdates(1);

    // Held when the library detaches: the request goes back with the call.
    start("first-person-detach-held");
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_EQ(request(), 2);
    sim_unloadAllPlugins();
    EXPECT_EQ(request(), 0);
}

// A fault while the call waits armed for the next catch puts the call back with the rest.
TEST(FirstPerson, AFaultWhileArmedPutsTheCallBack) {
    start("first-person-fault-armed");
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_EQ(request(), 2);
    sim_setCameraUpdates(0);
    sim_runFrames(4 * kFramesPerSecond);  // the next check arms the call, and no update comes to catch
    ASSERT_FALSE(callIsTheGames());
    sim_setCameraField(kRequest, 0);  // the game's, before the page turns read-only
    sim_setCameraComponentReadOnly(1);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount("firstperson: fault (write request): switched off for the session"), 1);
    EXPECT_TRUE(callIsTheGames());
    sim_setCameraComponentReadOnly(0);
    sim_setCameraUpdates(1);
    sim_unloadAllPlugins();
}

TEST(FirstPerson, AFaultInTheComponentSwitchesItOffForTheSessionWithOneLogLine) {
    start("first-person-fault");
    sim_setCameraComponentReadOnly(1);
    keypress::tap(kKeys, kFirstPersonKey);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::logCount("firstperson: fault (write request): switched off for the session"), 1);
    EXPECT_EQ(session::logCount("firstperson: fault"), 1);
    EXPECT_EQ(session::notified("First Person: a game memory access failed; First Person is off until you restart"), 1);
    EXPECT_TRUE(callIsTheGames());
    sim_setCameraComponentReadOnly(0);
    keypress::tap(kKeys, kFirstPersonKey);
    EXPECT_EQ(session::notified("First Person: not available: a game memory access failed; First Person is off until you "
                       "restart"),
              1);
    EXPECT_EQ(request(), 0);
    openFirstPersonPage();
    // The three rows marked unavailable, the reason on the switch's row.
    EXPECT_EQ(drawnCount("N/A"), 3);
    EXPECT_NE(session::drawnText().find("Not available: a game memory access failed; First Person is off until you restart."),
              std::string::npos);
    sim_unloadAllPlugins();
}

// Switched on in the pause menu it waits, says so once after 5 s, and leaves alone a call that another
// program changed meanwhile when it is switched off.
TEST(FirstPerson, TheRestoreLeavesACallAnotherProgramChangedAlone) {
    start("first-person-other-program");
    sim_setCameraUpdates(0);
    const size_t shown = session::notifications().size();
    keypress::tap(kKeys, kFirstPersonKey);
    ASSERT_FALSE(callIsTheGames());
    openFirstPersonPage();
    EXPECT_EQ(session::drawnValue("First Person View"), "Finding camera...");
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(6 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("firstperson: the camera update hasn't run for 5 s (pause menu, loading, cutscene?), "
                                "still waiting"),
              1);
    EXPECT_EQ(session::notifications().size(), shown + 1) << "only First Person on";

    const uint64_t hook = sim_otherCameraHook();
    ASSERT_NE(hook, 0u);
    const auto theirs = static_cast<int32_t>(static_cast<int64_t>(hook) -
                                             static_cast<int64_t>(getGameBase() + kCallNext));
    ASSERT_EQ(sim_writeCameraCode(kCallDisplacement, reinterpret_cast<const uint8_t*>(&theirs), 4), 1);
    keypress::tap(kKeys, kFirstPersonKey);
    EXPECT_EQ(session::logCount("firstperson: the call site was changed since; left as it is"), 1);
    EXPECT_EQ(session::logCount("firstperson: call site restored"), 0);
    EXPECT_EQ(sim_cameraCallDisplacement(), theirs);
    // Their hook goes on to the game's callee.
    sim_setCameraUpdates(1);
    const int64_t before = sim_cameraUpdateCount();
    sim_runFrames(2);
    EXPECT_EQ(sim_cameraUpdateCount(), before + 2);
    EXPECT_EQ(sim_cameraCalleeArgument(), sim_cameraComponent());
    sim_unloadAllPlugins();
    EXPECT_EQ(sim_cameraCallDisplacement(), theirs);
}

TEST(FirstPerson, TheStubsCodePageIsExecuteReadAndNearTheCall) {
    start("first-person-stub");
    sim_setCameraUpdates(0);
    keypress::tap(kKeys, kFirstPersonKey);
    const uint64_t stub = armedStub();
    ASSERT_NE(stub, 0u);
    MEMORY_BASIC_INFORMATION code{};
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(stub), &code, sizeof code), 0u);
    EXPECT_EQ(code.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    MEMORY_BASIC_INFORMATION slot{};
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(stub + 0x1000), &slot, sizeof slot), 0u);
    EXPECT_EQ(slot.Protect, static_cast<DWORD>(PAGE_READWRITE));
    const int64_t distance = static_cast<int64_t>(stub) - static_cast<int64_t>(getGameBase() + kCallNext);
    EXPECT_EQ(sim_cameraCallDisplacement(), distance);
    // The page stays for the life of the process, the call back with the game.
    keypress::tap(kKeys, kFirstPersonKey);
    sim_unloadAllPlugins();
    ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(stub), &code, sizeof code), 0u);
    EXPECT_EQ(code.State, static_cast<DWORD>(MEM_COMMIT));
    EXPECT_TRUE(callIsTheGames());
}

TEST(FirstPerson, OnAnotherBuildTheRowsSayWhyTheyAreUnavailable) {
    start("first-person-other-build", 0x6AF783D5);
    openFirstPersonPage();
    EXPECT_NE(session::drawnText().find("Not available: needs game build 1.0.2.1 (this one is 6AF783D5)."), std::string::npos)
        << session::drawnText();
    EXPECT_EQ(drawnCount("N/A"), 3);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("First Person: not available in this game build"), 1);
    keypress::tap(kKeys, kMenuKey);
    keypress::tap(kKeys, kFirstPersonKey);
    EXPECT_EQ(session::notified("First Person: not available: needs game build 1.0.2.1 (this one is 6AF783D5)"), 1);
    EXPECT_TRUE(callIsTheGames());
    EXPECT_EQ(request(), 0);
    sim_unloadAllPlugins();
}

}  // namespace
