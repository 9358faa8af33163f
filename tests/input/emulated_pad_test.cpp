// The emulated Xbox pad: the three XInput stubs against a stand-in XInput, the GameInput button names,
// the probe's thresholds, and the machine from watching to shown and back when an XInput pad connects.
#include <gtest/gtest.h>

#include <windows.h>
#include <xinput.h>

#include <string>

#include "core/log.h"
#include "sim.h"
#include "support/session.h"
#include "input/emulated_pad.h"
#include "input/layer_analysis.h"
#include "input/pads.h"

namespace {

constexpr DWORD kNotConnected = ERROR_DEVICE_NOT_CONNECTED;
constexpr DWORD kRealUser = 1;  // the stand-in XInput has a real pad here only
constexpr uint16_t kRealButtons = XINPUT_GAMEPAD_LEFT_THUMB;

DWORD WINAPI standInGetState(DWORD user, XINPUT_STATE* state) {
    if (user != kRealUser) return kNotConnected;
    if (state) *state = XINPUT_STATE{7, {kRealButtons, 0, 0, 0, 0, 0, 0}};
    return ERROR_SUCCESS;
}

DWORD WINAPI standInGetCapabilities(DWORD user, DWORD, XINPUT_CAPABILITIES*) {
    return user == kRealUser ? ERROR_SUCCESS : kNotConnected;
}

DWORD WINAPI standInSetState(DWORD user, XINPUT_VIBRATION*) { return user == kRealUser ? ERROR_SUCCESS : kNotConnected; }

using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using GetCapabilities = DWORD(WINAPI*)(DWORD, DWORD, XINPUT_CAPABILITIES*);
using SetState = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);

// The slots stand for a layer's three XInput imports; the stubs placed in them stay for the run.
void* stateSlot = reinterpret_cast<void*>(standInGetState);
void* capabilitiesSlot = reinterpret_cast<void*>(standInGetCapabilities);
void* rumbleSlot = reinterpret_cast<void*>(standInSetState);

emulated_pad::EmulatedPadBlock& placedBlock() {
    static const bool placed = emulated_pad::placeXInputFilter(&stateSlot, emulated_pad::kXInputStubGetState) &&
                               emulated_pad::placeXInputFilter(&capabilitiesSlot, emulated_pad::kXInputStubGetCapabilities) &&
                               emulated_pad::placeXInputFilter(&rumbleSlot, emulated_pad::kXInputStubSetState);
    EXPECT_TRUE(placed);
    return *emulated_pad::emulatedPadBlock();
}

struct StubCase {
    const char* name;
    DWORD user;
    int32_t padUser;  // the block's user index
    bool fed;         // the deadline lies ahead
    bool masked;      // the mask deadline lies ahead
    bool nullState;
    DWORD result;
    uint16_t buttons;
};

constexpr uint16_t kFedButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_DPAD_UP;

const StubCase kStubCases[] = {
    {"a real pad answers for itself", kRealUser, 1, true, false, false, ERROR_SUCCESS, kRealButtons},
    {"no pad shown", 0, -1, true, false, false, kNotConnected, 0},
    {"the shown pad", 0, 0, true, false, false, ERROR_SUCCESS, kFedButtons},
    {"the shown pad while the menu keeps the pads", 0, 0, true, true, false, ERROR_SUCCESS, XINPUT_GAMEPAD_Y},
    {"the feed lapsed", 0, 0, false, false, false, kNotConnected, 0},
    {"no state to fill", 0, 0, true, false, true, kNotConnected, 0},
    {"another empty index", 2, 0, true, false, false, kNotConnected, 0},
};

TEST(EmulatedPad, TheStateStubFillsOnlyTheShownEmptyIndexWhileFed) {
    emulated_pad::EmulatedPadBlock& pad = placedBlock();
    ASSERT_NE(stateSlot, reinterpret_cast<void*>(standInGetState));
    const auto stub = reinterpret_cast<GetState>(stateSlot);
    const int32_t userBefore = pad.userIndex;
    for (const StubCase& c : kStubCases) {
        const uint64_t now = GetTickCount64();
        pad.userIndex = c.padUser;
        pad.buttons = kFedButtons;
        pad.deadline = c.fed ? now + 1000 : 0;
        pad.maskDeadline = c.masked ? now + 400 : 0;
        XINPUT_STATE state{};
        EXPECT_EQ(stub(c.user, c.nullState ? nullptr : &state), c.result) << c.name;
        EXPECT_EQ(state.Gamepad.wButtons, c.buttons) << c.name;
    }
    pad.userIndex = userBefore;
    pad.deadline = 0;
    pad.maskDeadline = 0;
}

TEST(EmulatedPad, TheCapabilitiesAndRumbleStubsAnswerForTheShownPad) {
    emulated_pad::EmulatedPadBlock& pad = placedBlock();
    const int32_t userBefore = pad.userIndex;
    pad.userIndex = 0;
    pad.deadline = GetTickCount64() + 1000;
    XINPUT_CAPABILITIES capabilities{};
    EXPECT_EQ(reinterpret_cast<GetCapabilities>(capabilitiesSlot)(0, 0, &capabilities), ERROR_SUCCESS);
    EXPECT_EQ(capabilities.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(capabilities.SubType, XINPUT_DEVSUBTYPE_GAMEPAD);
    EXPECT_EQ(capabilities.Gamepad.wButtons, 0xF3FF);
    EXPECT_EQ(capabilities.Gamepad.sThumbRY, static_cast<SHORT>(0xFFC0));
    EXPECT_EQ(capabilities.Vibration.wLeftMotorSpeed, 0);
    XINPUT_VIBRATION vibration{};
    EXPECT_EQ(reinterpret_cast<SetState>(rumbleSlot)(0, &vibration), ERROR_SUCCESS);
    EXPECT_EQ(reinterpret_cast<SetState>(rumbleSlot)(3, &vibration), kNotConnected);
    pad.deadline = 0;
    EXPECT_EQ(reinterpret_cast<SetState>(rumbleSlot)(0, &vibration), kNotConnected);
    pad.userIndex = userBefore;
}

TEST(EmulatedPad, AStubAlreadyInTheSlotIsAdoptedNotStacked) {
    placedBlock();
    void* const stub = stateSlot;
    EXPECT_TRUE(emulated_pad::placeXInputFilter(&stateSlot, emulated_pad::kXInputStubGetState));
    EXPECT_EQ(stateSlot, stub);
}

// xinput1_3.dll's own ordinals: 2 XInputGetState, 3 XInputSetState, 4 XInputGetCapabilities, 100
// XInputGetStateEx; the rest (1 DllMain, 5 XInputEnable, ...) are left alone.
TEST(EmulatedPad, XInputImportsByOrdinalGetTheirStubs) {
    const struct {
        uint16_t ordinal;
        emulated_pad::XInputStub stub;
    } cases[] = {
        {2, emulated_pad::kXInputStubGetState},        {100, emulated_pad::kXInputStubGetState}, {3, emulated_pad::kXInputStubSetState},
        {4, emulated_pad::kXInputStubGetCapabilities}, {1, emulated_pad::kXInputStubs},         {5, emulated_pad::kXInputStubs},
        {101, emulated_pad::kXInputStubs},
    };
    for (const auto& c : cases) EXPECT_EQ(emulated_pad::xinputStubForOrdinal(c.ordinal), c.stub) << c.ordinal;
}

TEST(EmulatedPad, XInputButtonsMapToTheirGameInputNames) {
    const struct {
        uint16_t xinput;
        uint32_t gameInput;
    } cases[] = {
        {XINPUT_GAMEPAD_A, 0x4},
        {XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_BACK, 0x3},
        {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT, 0x240},
        {XINPUT_GAMEPAD_LEFT_SHOULDER | XINPUT_GAMEPAD_RIGHT_THUMB, 0x2400},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(emulated_pad::gameInputButtons(c.xinput), c.gameInput) << c.xinput;
}

TEST(EmulatedPad, TheProbeShowsThePadOnlyOnEvidenceAndStopsOnThreePressesTheGameGot) {
    using emulated_pad::ProbeVerdict;
    const struct {
        const char* name;
        emulated_pad::ProbeCounts counts;
        uint64_t now;
        ProbeVerdict verdict;
    } cases[] = {
        {"all the evidence", {0, 45, 3, 1000}, 3000, ProbeVerdict::Show},
        {"one probe short", {0, 44, 3, 1000}, 3000, ProbeVerdict::Watching},
        {"one missed press short", {0, 45, 2, 1000}, 3000, ProbeVerdict::Watching},
        {"a millisecond too soon", {0, 45, 3, 1000}, 2999, ProbeVerdict::Watching},
        {"one press the game got", {1, 60, 5, 1000}, 9000, ProbeVerdict::Watching},
        {"three presses the game got", {3, 0, 0, 0}, 10, ProbeVerdict::LayerReads},
    };
    for (const auto& c : cases) EXPECT_EQ(emulated_pad::probeVerdict(c.counts, c.now), c.verdict) << c.name;
}

// The game's pad reading as the GameInput module would answer: the buttons it saw.
uint32_t gameSees = 0;

emulated_pad::GameInputQuestions gameInput() {
    emulated_pad::GameInputQuestions q;
    q.exists = [] { return true; };
    q.givenUp = [] { return false; };
    q.gameInFront = [] { return true; };
    q.askGamePad = [](uint32_t& buttons) {
        buttons = gameSees;
        return 1;
    };
    return q;
}

// pad_emulation=2 here: this executable carries the product's reader markers, so the layer analysis
// would count every kind as read by the layer.
TEST(EmulatedPad, APadTheGameNeverSeesIsShownAndAnXInputPadTakesItAway) {
    emulated_pad::resetEmulation();
    emulated_pad::setGameInputQuestions(gameInput());
    emulated_pad::EmulationInputs in;
    in.kind = pads::kSwitchPro;
    in.xinputHooked = 1;
    in.emulation = 2;
    in.now = 100000;
    // The game gets three presses of a Switch Pro pad: it reads that kind itself.
    gameSees = emulated_pad::gameInputButtons(XINPUT_GAMEPAD_A);
    for (int frame = 0; frame < 6; ++frame, in.now += 16) {
        in.notRead = frame % 2 ? 0 : XINPUT_GAMEPAD_A;
        emulated_pad::advanceEmulation(in);
    }
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer reads your Switch Pro controller itself (the game gets its "
                                "presses): it isn't shown to it as an Xbox pad"),
              1);
    EXPECT_TRUE(emulated_pad::layerReadsKind(pads::kSwitchPro));
    EXPECT_EQ(emulated_pad::emulationState(), emulated_pad::kWatching);

    // A DualSense the game never sees: shown after 45 probes, 3 missed presses and 2 s.
    gameSees = 0;
    in.kind = pads::kDualSense;
    int frames = 0;
    for (; frames < 400 && emulated_pad::emulationState() == emulated_pad::kWatching; ++frames, in.now += 16) {
        in.notRead = (frames / 10) % 2 ? 0 : XINPUT_GAMEPAD_A;
        emulated_pad::advanceEmulation(in);
    }
    EXPECT_EQ(emulated_pad::emulationState(), emulated_pad::kShown);
    EXPECT_GE(frames * 16, 2000);
    EXPECT_TRUE(emulated_pad::emulatedPadShown());
    ASSERT_NE(emulated_pad::emulatedPadBlock(), nullptr);
    EXPECT_EQ(emulated_pad::emulatedPadBlock()->userIndex, 0);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer doesn't read your DualSense (none of "), 1);

    in.xinputConnected = true;
    emulated_pad::advanceEmulation(in);
    EXPECT_EQ(emulated_pad::emulationState(), emulated_pad::kWatching);
    EXPECT_FALSE(emulated_pad::emulatedPadShown());
    EXPECT_EQ(emulated_pad::emulatedPadBlock()->userIndex, -1);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the emulated Xbox pad is off: an XInput pad (Xbox, DS4Windows or "
                                "Steam Input) is connected"),
              1);
    emulated_pad::resetEmulation();
}

// With the menu open, twice a press of the pad the emulated pad would hide reached the game anyway:
// the layer reads that pad itself.
TEST(EmulatedPad, TwoPressesTheGameGotWithTheMenuOpenMarkThePadAsReadByTheLayer) {
    emulated_pad::resetEmulation();
    // The layer's own switches turn off every reader this executable's markers stand for.
    const char* switches[] = {"LARP_DUALSENSE", "VICTORY_HID_PADS", "DARNER_GENERIC_PADS"};
    for (const char* name : switches) SetEnvironmentVariableA(name, "0");
    layer_analysis::analyseLayer(GetTickCount64() + 3600000);
    for (const char* name : switches) SetEnvironmentVariableA(name, nullptr);
    ASSERT_FALSE(emulated_pad::layerReadsKind(pads::kDualShock4));
    emulated_pad::setGameInputQuestions(gameInput());
    gameSees = emulated_pad::gameInputButtons(XINPUT_GAMEPAD_DPAD_DOWN);
    emulated_pad::EmulationInputs in;
    in.kind = pads::kDualShock4;
    in.xinputHooked = 1;
    in.now = 500000;
    // Two presses 640 ms apart, each in a window of its own (a window lasts 300 ms).
    for (int frame = 0; frame < 45; ++frame, in.now += 16) {
        in.padsKeptAt = in.now;  // the menu keeps the pads every frame
        in.notRead = (frame / 20) % 2 == 0 ? XINPUT_GAMEPAD_DPAD_DOWN : 0;
        emulated_pad::advanceEmulation(in);
        if (frame == 39) {
            EXPECT_FALSE(emulated_pad::layerReadsKind(pads::kDualShock4));  // one hand is not enough
        }
    }
    EXPECT_TRUE(emulated_pad::layerReadsKind(pads::kDualShock4));
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer reads your DualShock 4 itself (seen with the menu open): "
                                "it isn't shown to it as an Xbox pad"),
              1);
    emulated_pad::resetEmulation();
}

// The last import run that waits for the layer's XInput, finding none, gives the emulation up: a
// change, told once, whose frame makes the log line's own allocations and no more.
TEST(EmulatedPad, GivingUpOnALayerWithoutXInputAllocatesOnlyItsLogLine) {
    constexpr char kLine[] =
        "pads: the layer reads no pad through XInput: nothing to emulate (it reads them its own way)";
    emulated_pad::resetEmulation();
    if (emulated_pad::EmulatedPadBlock* pad = emulated_pad::emulatedPadBlock()) pad->userIndex = -1;
    uint32_t before = sim_heapAllocationsSoFar();
    util::log("%s", kLine);
    const uint32_t ofTheLine = sim_heapAllocationsSoFar() - before;
    sim_clearTranscript();
    before = sim_heapAllocationsSoFar();
    for (int run = 1; run <= 12; ++run) emulated_pad::noteLayerImportRun(run, 0, false);
    EXPECT_EQ(sim_heapAllocationsSoFar() - before, ofTheLine);
    EXPECT_EQ(emulated_pad::emulationState(), emulated_pad::kGivenUp);
    EXPECT_EQ(session::logCount((std::string("[Quorvane] ") + kLine).c_str()), 1);
    emulated_pad::resetEmulation();
}

}  // namespace
