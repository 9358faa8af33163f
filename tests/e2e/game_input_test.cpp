// The real plug-in with the game's GameInput (the fixture gameinput.dll, imported by the sim's game
// image): the open menu keeps the d-pad, A and B out of the game's gamepad reading and the menu's
// keys out of its keyboard reading; W held in the driver's seat raises the game's right trigger when
// the layer doesn't, with one log line; a false match of the name search is never called.
#include <gtest/gtest.h>

#include <string>

#include "sim.h"
#include "core/gameinput.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using session::kMenuKey;

using gameinput::GamepadState;

// The fixture, loaded once for the run: its tables keep the stubs a copy put there, as the layer's
// would for the game's whole run.
struct FakeGameInput {
    HMODULE module = nullptr;
    const void* create = nullptr;
    const void* trap = nullptr;
    void (*setPad)(const GamepadState*) = nullptr;
    void (*setKeys)(const uint8_t*, int) = nullptr;
    int (*gameSeesPad)(GamepadState*) = nullptr;
    int (*gameSeesKeys)(uint8_t*, int, int*) = nullptr;
    int (*trapCalls)() = nullptr;
    int (*openReadings)() = nullptr;
    void (*setReadings)(int, int) = nullptr;

    GamepadState seen() const {
        GamepadState state{};
        EXPECT_EQ(gameSeesPad(&state), 1);
        return state;
    }
    std::string keysSeen() const {
        uint8_t keys[16] = {};
        int counted = -1;
        const int got = gameSeesKeys(keys, 16, &counted);
        EXPECT_EQ(counted, got);
        return std::string(reinterpret_cast<const char*>(keys), got > 0 ? got : 0);
    }
};

const FakeGameInput& fake() {
    static const FakeGameInput loaded = [] {
        FakeGameInput f;
        f.module = fixtures::loadGameInput();
        if (!f.module) return f;
        f.create = fixtures::exported<const void*>(f.module, "GameInputCreate");
        f.trap = fixtures::exported<const void*>(f.module, "fakeTrap");
        f.setPad = fixtures::exported<void (*)(const GamepadState*)>(f.module, "fakeSetPad");
        f.setKeys = fixtures::exported<void (*)(const uint8_t*, int)>(f.module, "fakeSetKeys");
        f.gameSeesPad = fixtures::exported<int (*)(GamepadState*)>(f.module, "fakeGameSeesPad");
        f.gameSeesKeys = fixtures::exported<int (*)(uint8_t*, int, int*)>(f.module, "fakeGameSeesKeys");
        f.trapCalls = fixtures::exported<int (*)()>(f.module, "fakeTrapCalls");
        f.openReadings = fixtures::exported<int (*)()>(f.module, "fakeOpenReadings");
        f.setReadings = fixtures::exported<void (*)(int, int)>(f.module, "fakeSetReadings");
        return f;
    }();
    return loaded;
}

// A game folder whose game imports the fixture's GameInputCreate (form 1) or only names it (form 2),
// with the plug-in loaded and its first frames run; the game has its readings unless told otherwise.
const FakeGameInput& start(const char* name, int form, const void* bound = nullptr, const char* settings = "",
                           bool readings = true) {
    const std::wstring folder = session::prepare(name, settings);
    const FakeGameInput& f = fake();
    EXPECT_TRUE(f.create && f.setPad && f.setKeys && f.gameSeesPad && f.gameSeesKeys && f.trapCalls && f.setReadings);
    f.setReadings(readings, readings);
    EXPECT_EQ(sim_setGameInputImport(form, bound ? bound : f.create), 1);
    static const GamepadState resting{};
    f.setPad(&resting);
    EXPECT_NE(session::start(folder), nullptr);
    return f;
}

constexpr uint32_t kMenuButtons = gameinput::kButtonA | gameinput::kButtonB | gameinput::kDPadUp | gameinput::kDPadLeft;
constexpr uint32_t kOtherButtons = gameinput::kButtonX | gameinput::kButtonY | gameinput::kRightShoulder;

TEST(GameInput, TheOpenMenuKeepsItsButtonsAndKeysFromTheGamesReadings) {
    const FakeGameInput& f = start("gameinput-menu", 1);
    EXPECT_EQ(session::logCount("keyboard: the game's own keyboard input (GameInput) leaves out the keys Quorvane "
                                "keeps from it"),
              1);
    EXPECT_EQ(session::logCount("pads: the game's own pad input (GameInput): 1 reading table(s) hooked; keeps the "
                                "d-pad, A and B from the game while the menu is open, for every pad and every way the "
                                "layer reads it; W and S as the throttle and brake in the driver's seat when the layer "
                                "leaves them out"),
              1);
    const GamepadState held{kMenuButtons | kOtherButtons, 0.25f, 0.5f, 0.1f, -0.2f, 0, 0};
    f.setPad(&held);
    const uint8_t keys[] = {VK_UP, 'W', VK_RETURN, 'D'};
    f.setKeys(keys, 4);
    EXPECT_EQ(f.seen().buttons, kMenuButtons | kOtherButtons);
    EXPECT_EQ(f.keysSeen(), (std::string{char{VK_UP}, 'W', char{VK_RETURN}, 'D'}));

    sim_tapKey(kMenuKey);
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 2u);  // the game's keyboard reading is filtered: RiriVode keeps only the pads
    const GamepadState open = f.seen();
    EXPECT_EQ(open.buttons, kOtherButtons);
    EXPECT_FLOAT_EQ(open.leftTrigger, 0.25f);
    EXPECT_FLOAT_EQ(open.leftThumbstickY, -0.2f);
    EXPECT_EQ(f.keysSeen(), "WD");

    sim_tapKey(kMenuKey);
    sim_runFrames(30);  // half a second: the last kept frame's 400 ms are over
    EXPECT_EQ(f.seen().buttons, kMenuButtons | kOtherButtons);
    EXPECT_EQ(f.keysSeen().size(), 4u);
    EXPECT_EQ(f.openReadings(), 0);
    sim_reset();
}

// The support line's game readings come through the filters, as the game gets them.
TEST(GameInput, TheKeyboardCheckSaysWhatTheGamesReadingsHold) {
    const FakeGameInput& f = start("gameinput-check", 1);
    const GamepadState held{gameinput::kButtonA | gameinput::kButtonX, 0, 0.5f, 0, 0, 0, 0};
    f.setPad(&held);
    const uint8_t keys[] = {'S', VK_UP, VK_F1};
    f.setKeys(keys, 3);
    sim_tapKey(kMenuKey);
    sim_runFrames(5);
    sim_keyDown('S');
    sim_runFrames(5);
    EXPECT_EQ(session::logCount("keyboard check (menu open, S held): the layer's GetAsyncKeyState says not found; "
                                "Windows' (through RiriVode) down; the game's keyboard reading: S 0x70; the game's "
                                "pad: buttons 0x0010, LT 0.00, RT 0.50, left stick 0.00 0.00"),
              1);
    sim_keyUp('S');
    sim_reset();
}

TEST(GameInput, WHeldInTheDriversSeatRaisesTheGamesRightTriggerWithOneLogLine) {
    const FakeGameInput& f = start("gameinput-driving", 1);
    sim_keyDown('W');
    sim_runFrames(10);
    EXPECT_FLOAT_EQ(f.seen().rightTrigger, 0);  // on foot nothing is added

    const Vec3 at{0, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    ASSERT_EQ(sim_setPedInVehicle(sim_playerPed(), car, -1), 1);
    sim_runFrames(30);
    // Every pad check asks what the layer hands over, before the raised trigger: it stays raised.
    for (int frame = 0; frame < 20; ++frame) {
        sim_runFrames(1);
        EXPECT_FLOAT_EQ(f.seen().rightTrigger, 1.0f) << frame;
    }
    EXPECT_FLOAT_EQ(f.seen().leftTrigger, 0);
    EXPECT_EQ(session::logCount("keyboard: in the driver's seat the layer doesn't make W the throttle (its pad: LT "
                                "0.00, RT 0.00, left stick Y 0.00): Quorvane adds it while the key is held "
                                "(settings.ini keyboard_driving=0 turns this off)"),
              1);
    sim_keyUp('W');
    sim_runFrames(1);
    EXPECT_FLOAT_EQ(f.seen().rightTrigger, 0);
    sim_keyDown('S');
    sim_runFrames(10);
    EXPECT_FLOAT_EQ(f.seen().leftTrigger, 1.0f);
    sim_keyUp('S');
    sim_runFrames(1);
    EXPECT_EQ(session::logCount("keyboard: in the driver's seat"), 1);
    sim_reset();
}

TEST(GameInput, ALayerThatMapsWItselfGetsNothingAddedAndTheLogSaysSoOnce) {
    const FakeGameInput& f = start("gameinput-mapped", 1);
    const Vec3 at{0, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    ASSERT_EQ(sim_setPedInVehicle(sim_playerPed(), car, -1), 1);
    const GamepadState mapped{0, 0, 0.75f, 0, 0, 0, 0};
    f.setPad(&mapped);
    sim_keyDown('W');
    sim_runFrames(30);
    EXPECT_FLOAT_EQ(f.seen().rightTrigger, 0.75f);
    EXPECT_EQ(session::logCount("keyboard: in the driver's seat the layer makes W and S the throttle and brake itself: "
                                "nothing added"),
              1);
    EXPECT_EQ(session::logCount("keyboard: in the driver's seat"), 1);
    sim_keyUp('W');
    sim_reset();
}

// Without readings yet the tables are looked at again every 3 s, and hooked once the game has them.
TEST(GameInput, TheReadingsTablesAreTriedAgainEvery3SecondsUntilTheGameHasReadings) {
    const FakeGameInput& f = start("gameinput-later", 1, nullptr, "", false);
    constexpr const char* kHooked = "pads: the game's own pad input (GameInput): 1 reading table(s) hooked";
    f.setReadings(1, 1);
    sim_runFrames(60);  // a second: the next try is 3 s after the first
    EXPECT_EQ(session::logCount(kHooked), 0);
    sim_runFrames(150);
    EXPECT_EQ(session::logCount(kHooked), 1);
    EXPECT_EQ(session::logCount("keyboard: the game's own keyboard input (GameInput) leaves out"), 1);
    sim_runFrames(60 * 7);
    EXPECT_EQ(session::logCount(kHooked), 1);
    EXPECT_EQ(session::logCount("couldn't be reached"), 0);
    sim_reset();
}

TEST(GameInput, AGameThatOnlyNamesGameInputIsReachedThroughItsTrueEntry) {
    start("gameinput-by-name", 2);
    EXPECT_EQ(session::logCount("pads: the game's own pad input (GameInput): 1 reading table(s) hooked"), 1);
    EXPECT_EQ(session::logCount("couldn't be reached"), 0);
    sim_reset();
}

TEST(GameInput, ACopyLoadedAgainAdoptsTheStubsInTheReadingTable) {
    const FakeGameInput& f = start("gameinput-again", 1);
    const auto entry = fixtures::exported<const void* (*)(int)>(f.module, "fakeReadingEntry");
    ASSERT_NE(entry, nullptr);
    const void* stubs[] = {entry(gameinput::kGetKeyCount), entry(gameinput::kGetKeyState),
                           entry(gameinput::kGetGamepadState)};
    sim_reset();
    start("gameinput-again-2", 1);
    EXPECT_EQ(entry(gameinput::kGetKeyCount), stubs[0]);
    EXPECT_EQ(entry(gameinput::kGetKeyState), stubs[1]);
    EXPECT_EQ(entry(gameinput::kGetGamepadState), stubs[2]);
    const GamepadState held{gameinput::kButtonA | gameinput::kButtonY, 0, 0, 0, 0, 0, 0};
    f.setPad(&held);
    sim_tapKey(kMenuKey);
    sim_runFrames(2);
    EXPECT_EQ(f.seen().buttons, gameinput::kButtonY);
    sim_reset();
}

// The name search finds a descriptor whose address table holds another function: it is never called,
// and the step gives up once, saying how it searched.
TEST(GameInput, AFalseMatchOfTheNameSearchIsNeverCalled) {
    const FakeGameInput& f = fake();
    ASSERT_NE(f.trap, nullptr);
    const int before = f.trapCalls();
    start("gameinput-false-match", 2, f.trap);
    sim_runFrames(60 * 7);
    EXPECT_EQ(f.trapCalls(), before);
    EXPECT_EQ(session::logCount("pads: the game's GameInput couldn't be reached (no gameinput.dll import; import "
                                "directory rva 0x0 size 0x0; 0 descriptors, none named GameInput.dll; found by name: "
                                "entry at rva 0x20000, IAT rva 0x20160; it isn't GameInputCreate): the d-pad of a pad "
                                "the layer reads from HID may also move the game while the menu is open, and a pad the "
                                "layer doesn't read isn't emulated"),
              1);
    sim_reset();
}

TEST(GameInput, WithKeyboardDrivingOffNothingIsAdded) {
    const FakeGameInput& f = start("gameinput-driving-off", 1, nullptr, "keyboard_driving=0\n");
    const Vec3 at{0, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    ASSERT_EQ(sim_setPedInVehicle(sim_playerPed(), car, -1), 1);
    sim_keyDown('W');
    sim_runFrames(30);
    EXPECT_FLOAT_EQ(f.seen().rightTrigger, 0);
    EXPECT_EQ(session::logCount("keyboard: in the driver's seat"), 0);
    sim_keyUp('W');
    sim_reset();
}

}  // namespace
