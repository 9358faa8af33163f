#pragma once
// The emulated Xbox pad: for a PlayStation or Switch Pro pad that the emulator layer doesn't read, the
// layer's XInput imports get filter stubs that answer the empty XInput user index 0 with the state of
// the pads the own HID reader sees. The pad is shown only after the game was seen to miss that pad's
// presses, taken away when an XInput pad connects or the layer turns out to read the pad itself, and
// its d-pad, A and B are hidden from the layer while the menu keeps the pads.
//
// Owns the emulated pad block (made or adopted, one per process, never freed), the XInput filter
// records, the watching -> shown -> given-up machine and its probe counters. Uses the code patching of
// game/patch.h, the keep-from-game times of input/keep_input.h, the HID reader's reports and its
// XInput check (input/hid_pads.h), the layer analysis (input/layer_analysis.h) and the game's GameInput
// through the questions its module hands down. The step and the layer-import notes run on the UI
// script, the feeder on the HID reader thread; the stubs on whatever thread the layer reads XInput on.
#include <cstdint>
#include <functional>

#include "game/patch.h"

namespace emulated_pad {

constexpr uint32_t kEmulatedPadBlockTag = 'V' | 'Q' << 8 | 'E' << 16 | 'U' << 24;    // "VQEU"
constexpr uint32_t kXInputFilterRecordTag = 'V' | 'Q' << 8 | 'I' << 16 | 'X' << 24;  // "VQIX"

// One per process; the stubs read it at these offsets, and a later copy adopts it.
struct EmulatedPadBlock {
    int32_t userIndex;  // the XInput user index the pad answers for: -1 none, 0 shown
    uint32_t tag;
    uint64_t deadline;  // the pad exists while GetTickCount64 is below it
    // XINPUT_STATE
    uint32_t packet;
    uint16_t buttons;
    uint8_t leftTrigger;
    uint8_t rightTrigger;
    int16_t thumbLX, thumbLY, thumbRX, thumbRY;
    uint64_t maskDeadline;  // while GetTickCount64 is below it the buttons are ANDed with the mask
    uint16_t mask;
    uint8_t zero[6];
    // XINPUT_CAPABILITIES
    uint8_t type, subType;
    uint16_t flags;
    uint16_t capButtons;
    uint8_t capLeftTrigger, capRightTrigger;
    int16_t capThumbLX, capThumbLY, capThumbRX, capThumbRY;
    uint16_t leftMotor, rightMotor;
    uint32_t zero2;
};
static_assert(sizeof(EmulatedPadBlock) == 72);

// One per hooked XInput import.
struct XInputFilterRecord {
    void* target;  // the real XInput function
    EmulatedPadBlock* block;
    void* tickCount64;  // kernel32's GetTickCount64
    uint32_t tag;
    uint32_t stub;  // an XInputStub
};
static_assert(sizeof(XInputFilterRecord) == 32);

enum XInputStub : uint32_t {
    kXInputStubGetState = 0,         // XInputGetState and XInputGetStateEx
    kXInputStubGetCapabilities = 1,  // XInputGetCapabilities
    kXInputStubSetState = 2,         // XInputSetState: rumble for the emulated pad is dropped
    kXInputStubs = 3,
};

// What the game's GameInput module answers; until it hands these down the step waits for it.
struct GameInputQuestions {
    std::function<bool()> exists;       // the game's GameInput object is known
    std::function<bool()> givenUp;      // GameInput was given up for the run
    std::function<bool()> gameInFront;  // the game's window is in front
    // The game's pad reading: 1 with a state (its GameInput buttons), 0 without one, -1 on a fault.
    std::function<int(uint32_t& buttons)> askGamePad;
};

// What one frame of the machine goes by; emulationStep gathers it.
struct EmulationInputs {
    uint64_t now = 0;             // GetTickCount64
    uint16_t notRead = 0;         // buttons of this frame's pads the layer doesn't read
    int kind = 0;                 // the kind of the last such pad
    uint64_t padsKeptAt = 0;      // when the pads were last kept from the game, 0 never
    int xinputHooked = 0;         // XInput import slots holding our stubs
    bool xinputConnected = false;  // an XInput pad is connected
    int emulation = 1;            // pad_emulation
};

// The probe's counts while watching.
struct ProbeCounts {
    int gameGot = 0;  // presses the game got
    int probes = 0;
    int missed = 0;   // new presses the game didn't get
    uint64_t firstProbeAt = 0;
};
enum class ProbeVerdict { Watching, LayerReads, Show };

// The machine's states.
constexpr int kWatching = 0;
constexpr int kShown = 1;
constexpr int kGivenUp = 2;

// Puts XInput stub `type` into the slot, or adopts ours already there (and its block when this copy
// has none); false when the slot was left alone.
bool placeXInputFilter(void** slot, XInputStub type);
// The XInput stub a named XInput import gets, kXInputStubs for one left alone.
XInputStub xinputStubFor(const char* name);
// The XInput stub an XInput import by ordinal gets (2 XInputGetState, 3 XInputSetState, 4
// XInputGetCapabilities, 100 XInputGetStateEx), kXInputStubs else.
XInputStub xinputStubForOrdinal(uint16_t ordinal);
// The GameInput module's answers, handed down once it knows the game's GameInput.
void setGameInputQuestions(const GameInputQuestions& questions);
// UI script, every frame after the layer-import step: the layer analysis and the machine.
void emulationStep();
// What the probe's counts come to at now: the layer reads the pad after 3 presses the game got; the
// pad is shown after none, 45 probes, 3 missed presses and 2000 ms since the first probe.
ProbeVerdict probeVerdict(const ProbeCounts& counts, uint64_t now);
// The machine for one frame of inputs (emulationStep's second half).
void advanceEmulation(const EmulationInputs& in);
// After a layer-import run (the run's number from 1, whether its walk faulted): gives up without
// XInput imports at the 6th run, and carries on a pad a copy before was showing.
void noteLayerImportRun(int run, int xinputHooked, bool faulted);
// HID reader thread, after each pass: writes the merged state of the pads to show into the block.
void feedEmulatedPad(uint64_t now);
// Records that the layer reads this kind of pad itself, with the reason for the log.
void markLayerReads(int kind, const char* reason);
// Takes the pad away, with the reason for the log.
void emulationOff(const char* reason);
// The frame's buttons of pads the layer doesn't read and their kind (the reader's merge tells it).
void noteUnreadPads(uint16_t buttons, int kind);
// Hides the shown pad's d-pad, A and B from the layer for 400 ms more (a frame that keeps the pads).
void maskEmulatedPad(uint64_t now);
// The pad is shown to the layer now (any thread).
bool emulatedPadShown();
// kWatching, kShown or kGivenUp.
int emulationState();
// Back to watching with nothing found or shown, as at load (the block and the reader thread's own
// state stay): for tests, each of which starts from a fresh machine.
void resetEmulation();
// The block this copy uses, null before it needs one.
EmulatedPadBlock* emulatedPadBlock();
// A kind counts as read by the layer (its bit from the layer's program or found at run time).
bool layerReadsKind(int kind);
// XInput buttons as GameInput names them, for comparing with what the game saw.
uint32_t gameInputButtons(uint16_t xinputButtons);
// At unload: the mask is dropped; the pad lapses 1 s after the last feed.
void shutdownEmulatedPad();

}  // namespace emulated_pad
