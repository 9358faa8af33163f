// The real plug-in with an emulator layer that reads pads only through XInput (the layer fixture): its
// XInput imports get the emulated pad's stubs, which pass through while no pad is shown; a copy that
// finds a shown pad in the block its stubs reach carries it on, the layer then reads a DualSense as an
// Xbox pad at XInput slot 1, and the pad goes away when a real XInput pad connects. A DualSense whose
// presses the game's GameInput reading (the gameinput fixture) never sees is shown after the probing
// and given up for a connecting XInput pad; one whose presses the game sees is never shown. Without
// any XInput import there is nothing to emulate.
#include <gtest/gtest.h>
#include <xinput.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gameinput.h"
#include "sim.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using StateRead = DWORD (*)(DWORD, XINPUT_STATE*);
using CapabilitiesRead = DWORD (*)(DWORD, XINPUT_CAPABILITIES*);
using Rumble = DWORD (*)(DWORD);
using ImportTarget = void* (*)(int);

constexpr int kXInputByName = 4;
constexpr int kXInputImports[] = {4, 5, 6, 7};
constexpr uint16_t kGenericDesktop = 1, kGamePad = 5;
constexpr uint16_t kSony = 0x054C, kDualSense = 0x0CE6;
// The stubs keep their record's address at byte 9; the record keeps the block's at byte 8.
constexpr size_t kStubRecordAt = 9;
constexpr size_t kRecordBlockAt = 8;

struct Layer {
    HMODULE module = nullptr;
    StateRead state = nullptr;
    StateRead stateEx = nullptr;
    CapabilitiesRead capabilities = nullptr;
    Rumble rumble = nullptr;
    ImportTarget importTarget = nullptr;
};

Layer loadLayer() {
    Layer layer;
    layer.module = fixtures::loadLayer();
    if (!layer.module) return layer;
    layer.state = fixtures::exported<StateRead>(layer.module, "layerXInputState");
    layer.stateEx = fixtures::exported<StateRead>(layer.module, "layerXInputStateEx");
    layer.capabilities = fixtures::exported<CapabilitiesRead>(layer.module, "layerXInputCapabilities");
    layer.rumble = fixtures::exported<Rumble>(layer.module, "layerXInputRumble");
    layer.importTarget = fixtures::exported<ImportTarget>(layer.module, "layerImportTarget");
    return layer;
}

void finish(const Layer& layer) { fixtures::finishLayer(layer.module); }

// The emulated pad block a stub reads: its first word is the user index the pad answers for.
int32_t* padUserIndex(void* stub) {
    uint8_t* record = nullptr;
    std::memcpy(&record, static_cast<uint8_t*>(stub) + kStubRecordAt, sizeof record);
    int32_t* block = nullptr;
    std::memcpy(&block, record + kRecordBlockAt, sizeof block);
    return block;
}

std::vector<uint8_t> dualSenseReport(uint8_t faceAndHat) {
    std::vector<uint8_t> bytes = {0x01, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, faceAndHat, 0x00};
    bytes.resize(64, 0);
    return bytes;
}

// Frames a little apart in real time (the HID reader runs on its own thread) until the test holds.
template <typename Test>
bool framesUntil(Test test, int frames) {
    for (int i = 0; i < frames; ++i) {
        sim_runFrames(1);
        if (test()) return true;
        SleepEx(1, FALSE);
    }
    return false;
}

void paceFrames(int frames) {
    framesUntil([] { return false; }, frames);
}

// A real XInput pad connects at slot 2: the reader's next check finds it (every 30 s), the emulated pad
// goes off with its line and the layer's slot 1 is the real XInput's answer again.
void connectXInputPad(const Layer& layer, DWORD unhooked) {
    PadReport xbox{};
    sim_setXInputPad(1, &xbox, 1);
    EXPECT_TRUE(framesUntil(
        [] {
            return session::logCount("[Quorvane] pads: the emulated Xbox pad is off: an XInput pad (Xbox, DS4Windows or "
                                     "Steam Input) is connected") == 1;
        },
        60 * 40));
    XINPUT_STATE state{};
    EXPECT_TRUE(framesUntil([&] { return layer.state(0, &state) == unhooked; }, 300));
}

// The game's GameInput as the game image imports it: the gameinput fixture, whose pad the game reads.
struct GameInput {
    void (*setPad)(const gameinput::GamepadState*) = nullptr;
};

GameInput importGameInput() {
    GameInput game;
    const HMODULE module = fixtures::loadGameInput();
    if (!module) return game;
    const auto create = fixtures::exported<const void*>(module, "GameInputCreate");
    const auto setReadings = fixtures::exported<void (*)(int, int)>(module, "fakeSetReadings");
    game.setPad = fixtures::exported<void (*)(const gameinput::GamepadState*)>(module, "fakeSetPad");
    if (!create || !setReadings || !game.setPad || sim_setGameInputImport(1, create) != 1) return GameInput{};
    setReadings(1, 1);
    static const gameinput::GamepadState resting{};
    game.setPad(&resting);
    return game;
}

// The game with the layer, its GameInput and a DualSense at rest, and the plug-in's first frames.
struct DualSenseGame {
    Layer layer;
    GameInput game;
    std::wstring folder;
    HMODULE plugin = nullptr;
    int pad = 0;
    DWORD unhooked = 0;  // what the layer's XInputGetState answers for slot 1 without the emulated pad
};

bool startWithDualSense(const char* name, DualSenseGame& out) {
    out.folder = session::prepare(name);
    out.layer = loadLayer();
    out.game = importGameInput();
    if (!out.layer.module || !out.layer.state || !out.layer.capabilities || !out.game.setPad) return false;
    XINPUT_STATE state{};
    out.unhooked = out.layer.state(0, &state);
    if (out.unhooked != ERROR_DEVICE_NOT_CONNECTED) return false;  // no real pad at slot 1
    out.pad = sim_hidAddDevice(kSony, kDualSense, kGenericDesktop, kGamePad, 64, 0);
    const std::vector<uint8_t> released = dualSenseReport(0x08);
    sim_hidSetReport(out.pad, released.data(), static_cast<int>(released.size()));
    out.plugin = session::start(out.folder);
    return out.plugin != nullptr;
}

constexpr const char* kShownLine = "[Quorvane] pads: the layer doesn't read your DualSense (none of 3 presses reached "
                                   "the game): shown to the layer as an Xbox pad (XInput slot 1), inside the game, "
                                   "nothing installed";

// Cross pressed for a second and let go for half a second, `times` times; the game's pad shows A
// while it is held when the game sees the presses.
void pressCross(const DualSenseGame& started, int times, bool gameSees) {
    const std::vector<uint8_t> cross = dualSenseReport(0x28);
    const std::vector<uint8_t> released = dualSenseReport(0x08);
    const gameinput::GamepadState seen{gameinput::kButtonA, 0, 0, 0, 0, 0, 0};
    const gameinput::GamepadState resting{};
    for (int press = 0; press < times; ++press) {
        if (gameSees) started.game.setPad(&seen);
        sim_hidSetReport(started.pad, cross.data(), static_cast<int>(cross.size()));
        paceFrames(60);
        sim_hidSetReport(started.pad, released.data(), static_cast<int>(released.size()));
        paceFrames(30);
        started.game.setPad(&resting);
    }
}

TEST(EmulatedPad, TheLayersXInputImportsGetStubsThatPassThroughWhileNoPadIsShown) {
    const std::wstring folder = session::prepare("emulated-pad-stubs");
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.state && layer.stateEx && layer.capabilities && layer.rumble);
    XINPUT_STATE before{};
    const DWORD unhooked = layer.state(0, &before);
    ASSERT_NE(session::start(folder), nullptr);
    for (int slot : kXInputImports) EXPECT_NE(layer.importTarget(slot), nullptr) << slot;
    XINPUT_STATE state{};
    XINPUT_CAPABILITIES capabilities{};
    EXPECT_EQ(layer.state(0, &state), unhooked);
    EXPECT_EQ(layer.stateEx(0, &state), unhooked);
    EXPECT_EQ(layer.capabilities(0, &capabilities), unhooked);
    EXPECT_EQ(layer.rumble(0), unhooked);
    // This executable has no pad reader of its own and no SDL3.dll.
    EXPECT_EQ(session::logCount("[Quorvane] pads: PlayStation and Switch Pro pads the layer doesn't read are shown to "
                                "it as an Xbox pad"),
              1);
    finish(layer);
}

// The first copy's pad stands shown in the shared block (as a copy leaves it that showed the pad);
// a later copy adopts the block through the stubs, carries the pad on and feeds it from the DualSense.
TEST(EmulatedPad, ALaterCopyCarriesThePadOnAndAnXInputPadTakesItAway) {
    const std::wstring folder = session::prepare("emulated-pad-carry-on");
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.state && layer.capabilities && layer.importTarget);
    XINPUT_STATE state{};
    const DWORD unhooked = layer.state(0, &state);
    ASSERT_EQ(unhooked, static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));  // no real pad at slot 1
    const int pad = sim_hidAddDevice(kSony, kDualSense, kGenericDesktop, kGamePad, 64, 0);
    const std::vector<uint8_t> cross = dualSenseReport(0x28);
    sim_hidSetReport(pad, cross.data(), static_cast<int>(cross.size()));

    HMODULE first = session::start(folder);
    ASSERT_NE(first, nullptr);
    void* stub = layer.importTarget(kXInputByName);
    *padUserIndex(stub) = 0;
    sim_unloadPlugin(first);
    EXPECT_EQ(layer.state(0, &state), unhooked);  // nothing fed it yet

    sim_clearTranscript();
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(layer.importTarget(kXInputByName), stub);  // adopted, not stacked
    EXPECT_EQ(session::logCount("[Quorvane] pads: carrying on the emulated Xbox pad of the copy before"), 1);
    ASSERT_TRUE(framesUntil([&] { return layer.state(0, &state) == ERROR_SUCCESS; }, 300));
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A);
    // The packet number grows only when the state changes.
    const DWORD packet = state.dwPacketNumber;
    sim_runFrames(10);
    ASSERT_EQ(layer.state(0, &state), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(state.dwPacketNumber, packet);
    const std::vector<uint8_t> released = dualSenseReport(0x08);
    sim_hidSetReport(pad, released.data(), static_cast<int>(released.size()));
    EXPECT_TRUE(framesUntil([&] { return layer.state(0, &state) == ERROR_SUCCESS && state.Gamepad.wButtons == 0; }, 300));
    EXPECT_EQ(state.dwPacketNumber, packet + 1);
    sim_hidSetReport(pad, cross.data(), static_cast<int>(cross.size()));
    EXPECT_EQ(layer.state(1, &state), unhooked);  // only slot 1 is the emulated pad's
    XINPUT_CAPABILITIES capabilities{};
    ASSERT_EQ(layer.capabilities(0, &capabilities), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(capabilities.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(capabilities.Gamepad.wButtons, 0xF3FF);

    // The menu keeps the pads: its d-pad, A and B are hidden from the layer.
    sim_tapKey(session::kMenuKey);
    sim_runFrames(2);
    ASSERT_EQ(layer.state(0, &state), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(state.Gamepad.wButtons, 0);
    sim_tapKey(session::kMenuKey);

    connectXInputPad(layer, unhooked);
    finish(layer);
}

// A hook's reload: the file unloaded and loaded again at once, no frame and no clock step between,
// while the HID reader runs and feeds the shown pad. The new copy starts, draws its menu, carries the
// pad on and feeds it from its own reader once the old feed has lapsed.
TEST(EmulatedPad, AReloadAtOnceStartsTheNewCopyAndItCarriesTheShownPadOn) {
    DualSenseGame started;
    ASSERT_TRUE(startWithDualSense("emulated-pad-reload", started));
    pressCross(started, 3, false);
    ASSERT_EQ(session::logCount(kShownLine), 1);
    const std::vector<uint8_t> cross = dualSenseReport(0x28);
    sim_hidSetReport(started.pad, cross.data(), static_cast<int>(cross.size()));
    XINPUT_STATE state{};
    ASSERT_TRUE(framesUntil(
        [&] { return started.layer.state(0, &state) == ERROR_SUCCESS && state.Gamepad.wButtons == XINPUT_GAMEPAD_A; },
        300));

    sim_clearTranscript();
    ASSERT_TRUE(sim_unloadPlugin(started.plugin));
    HMODULE still = nullptr;
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    reinterpret_cast<LPCWSTR>(started.plugin), &still));  // gone with the unload
    ASSERT_NE(session::start(started.folder), nullptr);
    EXPECT_EQ(session::logCount("gave no sign of ending"), 0);  // the old reader left by itself
    EXPECT_EQ(session::logCount(" ready (game "), 1);
    EXPECT_EQ(session::logCount("[Quorvane] pads: carrying on the emulated Xbox pad of the copy before"), 1);
    sim_tapKey(session::kMenuKey);
    sim_runFrames(20);
    EXPECT_GT(sim_drawCount(), 0);
    sim_tapKey(session::kMenuKey);
    // Past the old copy's last feed, the pad answers with what the new reader reads.
    paceFrames(90);
    const std::vector<uint8_t> released = dualSenseReport(0x08);
    sim_hidSetReport(started.pad, released.data(), static_cast<int>(released.size()));
    EXPECT_TRUE(framesUntil(
        [&] { return started.layer.state(0, &state) == ERROR_SUCCESS && state.Gamepad.wButtons == 0; }, 300));
    finish(started.layer);
}

TEST(EmulatedPad, ShownToALayerThatReadsNoPadAndGivenUpWhenAnXInputPadConnects) {
    DualSenseGame started;
    ASSERT_TRUE(startWithDualSense("emulated-pad-shown", started));
    XINPUT_STATE state{};

    // Two missed presses over 1.5 s are not yet enough.
    pressCross(started, 2, false);
    EXPECT_EQ(session::logCount("shown to the layer as an Xbox pad"), 0);
    EXPECT_EQ(started.layer.state(0, &state), started.unhooked);
    pressCross(started, 1, false);
    EXPECT_EQ(session::logCount(kShownLine), 1);

    // The layer reads the DualSense as an Xbox pad through its own XInputGetState import.
    const std::vector<uint8_t> cross = dualSenseReport(0x28);
    sim_hidSetReport(started.pad, cross.data(), static_cast<int>(cross.size()));
    // The pad is there at once; the reader thread hands it the press a little later.
    EXPECT_TRUE(framesUntil(
        [&] { return started.layer.state(0, &state) == ERROR_SUCCESS && state.Gamepad.wButtons == XINPUT_GAMEPAD_A; }, 300));
    XINPUT_CAPABILITIES capabilities{};
    EXPECT_EQ(started.layer.capabilities(0, &capabilities), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(capabilities.Type, XINPUT_DEVTYPE_GAMEPAD);

    connectXInputPad(started.layer, started.unhooked);
    EXPECT_EQ(session::logCount("shown to the layer as an Xbox pad"), 1);
    finish(started.layer);
}

TEST(EmulatedPad, APadWhosePressesTheGameSeesIsNeverShown) {
    DualSenseGame started;
    ASSERT_TRUE(startWithDualSense("emulated-pad-read", started));
    XINPUT_STATE state{};

    pressCross(started, 4, true);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer reads your DualSense itself (the game gets its presses): it "
                                "isn't shown to it as an Xbox pad"),
              1);
    // Once read by the layer, the kind is never probed again, even when the game misses its presses.
    pressCross(started, 4, false);
    EXPECT_EQ(session::logCount("shown to the layer as an Xbox pad"), 0);
    EXPECT_EQ(started.layer.state(0, &state), started.unhooked);
    finish(started.layer);
}

TEST(EmulatedPad, WithoutAnyXInputImportThereIsNothingToEmulate) {
    const std::wstring folder = session::prepare("emulated-pad-none");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(60 * 45);
    EXPECT_EQ(session::logCount("nothing to emulate"), 0);  // five runs, 10 s apart
    sim_runFrames(60 * 10);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer reads no pad through XInput: nothing to emulate (it reads "
                                "them its own way)"),
              1);
    sim_reset();
}

// The reader asks whether a real XInput pad is connected through the XInputGetState export of an
// XInput DLL the game already loaded (the first of xinput1_4, xinput1_3, xinput9_1_0), never through a
// slot holding our stub; with RiriVode reading the pads the plug-in loads no XInput of its own.
TEST(EmulatedPad, TheReaderAsksTheXInputTheGameLoadedWhetherAnXInputPadIsConnected) {
    const std::wstring folder = session::prepare("emulated-pad-real-xinput");
    const Layer layer = loadLayer();  // imports xinput1_4.dll and xinput1_3.dll
    ASSERT_TRUE(layer.module);
    const wchar_t* const dlls[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};
    const wchar_t* first = nullptr;
    for (const wchar_t* dll : dlls)
        if (!first && GetModuleHandleW(dll)) first = dll;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    EXPECT_TRUE(framesUntil([&] { return sim_xinputCalls(first) > 0; }, 300));
    for (const wchar_t* dll : dlls) {
        if (dll == first) continue;
        EXPECT_EQ(sim_xinputCalls(dll), 0) << static_cast<const void*>(dll);
    }
    EXPECT_EQ(sim_lastLibraryLoad(L"xinput1_4.dll", nullptr), nullptr);
    // Its count of the layer's XInput imports is logged once, though every run finds them again.
    sim_runFrames(60 * 20);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer's XInput (4 import(s)) passes through, ready to show a pad "
                                "it doesn't read as an Xbox pad"),
              1);
    finish(layer);
}

// With a pressed DualSense and an idle Switch Pro controller found after it, the presses the game
// misses are the DualSense's, and it is the one named when the emulated pad is shown.
TEST(EmulatedPad, OfTwoPadsThePressedOneIsTheOneShownForAnIdleOneBesideIt) {
    DualSenseGame started;
    ASSERT_TRUE(startWithDualSense("emulated-pad-two-pads", started));
    std::vector<uint8_t> idle(64, 0);
    idle[0] = 0x30;  // a full report, sticks centred, nothing held
    idle[7] = 0x08;
    idle[8] = 0x80;
    idle[10] = 0x08;
    idle[11] = 0x80;
    const int switchPro = sim_hidAddDevice(0x057E, 0x2009, kGenericDesktop, kGamePad, 64, 0);
    sim_hidSetReport(switchPro, idle.data(), static_cast<int>(idle.size()));
    ASSERT_TRUE(framesUntil(
        [] { return session::logCount("[Quorvane] pads: Switch Pro controller (USB) read for the menu") == 1; },
        60 * 8));
    pressCross(started, 3, false);
    EXPECT_EQ(session::logCount(kShownLine), 1);
    EXPECT_EQ(session::logCount("the layer doesn't read your Switch Pro controller"), 0);
    // A shown pad holds the reader, and with it the plug-in, until it goes.
    connectXInputPad(started.layer, started.unhooked);
    finish(started.layer);
}

}  // namespace
