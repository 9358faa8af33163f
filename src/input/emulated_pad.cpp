// The emulated Xbox pad. Sections: the three XInput stubs' machine code; the block and placing a stub;
// the machine; the layer-import notes; the feeder.
#include "input/emulated_pad.h"

#include <windows.h>
#include <xinput.h>

#include <atomic>
#include <cstring>

#include "core/guard.h"
#include "core/log.h"
#include "game/memory.h"
#include "input/hid_pads.h"
#include "input/keep_input.h"
#include "input/layer_analysis.h"
#include "input/pads.h"

namespace {

// Each stub keeps its record's address in rsi, calls the real function first and only fills an
// index the real XInput answers ERROR_DEVICE_NOT_CONNECTED (1167) for, when that index is the block's
// user index (never while it is -1) and GetTickCount64 is below the block's deadline. The deadline
// is compared unsigned, so a deadline of 0 passes every call through unchanged. The stack stays
// 16-byte aligned at the calls with 32 bytes of home space.

// XInputGetState and XInputGetStateEx (index, XINPUT_STATE*): the block's 16-byte state, its buttons
// ANDed with the mask while the mask deadline lies ahead.
constexpr uint8_t kGetStateCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x57,  // push rdi
    /* 03 */ 0x48, 0x83, 0xEC, 0x20,  // sub rsp,0x20
    /* 07 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 11 */ 0x89, 0xCB,  // mov ebx,ecx
    /* 13 */ 0x48, 0x89, 0xD7,  // mov rdi,rdx
    /* 16 */ 0xFF, 0x16,  // call qword [rsi]
    /* 18 */ 0x3D, 0x8F, 0x04, 0x00, 0x00,  // cmp eax,0x48f
    /* 1D */ 0x75, 0x40,  // jne +0x5F
    /* 1F */ 0x48, 0x85, 0xFF,  // test rdi,rdi
    /* 22 */ 0x74, 0x3B,  // je +0x5F
    /* 24 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 28 */ 0x83, 0x3A, 0x00,  // cmp dword [rdx],0x0
    /* 2B */ 0x7C, 0x32,  // jl +0x5F
    /* 2D */ 0x3B, 0x1A,  // cmp ebx,dword [rdx]
    /* 2F */ 0x75, 0x2E,  // jne +0x5F
    /* 31 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 34 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 38 */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 3C */ 0x73, 0x29,  // jae +0x67
    /* 3E */ 0x4C, 0x8B, 0x42, 0x10,  // mov r8,qword [rdx+0x10]
    /* 42 */ 0x4C, 0x89, 0x07,  // mov qword [rdi],r8
    /* 45 */ 0x4C, 0x8B, 0x42, 0x18,  // mov r8,qword [rdx+0x18]
    /* 49 */ 0x4C, 0x89, 0x47, 0x08,  // mov qword [rdi+0x8],r8
    /* 4D */ 0x48, 0x3B, 0x42, 0x20,  // cmp rax,qword [rdx+0x20]
    /* 51 */ 0x73, 0x0A,  // jae +0x5D
    /* 53 */ 0x66, 0x44, 0x8B, 0x42, 0x28,  // mov r8w,word [rdx+0x28]
    /* 58 */ 0x66, 0x44, 0x21, 0x47, 0x04,  // and word [rdi+0x4],r8w
    /* 5D */ 0x31, 0xC0,  // xor eax,eax
    /* 5F */ 0x48, 0x83, 0xC4, 0x20,  // add rsp,0x20
    /* 63 */ 0x5F,  // pop rdi
    /* 64 */ 0x5E,  // pop rsi
    /* 65 */ 0x5B,  // pop rbx
    /* 66 */ 0xC3,  // ret
    /* 67 */ 0xB8, 0x8F, 0x04, 0x00, 0x00,  // mov eax,0x48f
    /* 6C */ 0xEB, 0xF1,  // jmp +0x5F
};

// XInputGetCapabilities (index, flags, XINPUT_CAPABILITIES*): the block's 20-byte capabilities.
constexpr uint8_t kGetCapabilitiesCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x57,  // push rdi
    /* 03 */ 0x48, 0x83, 0xEC, 0x20,  // sub rsp,0x20
    /* 07 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 11 */ 0x89, 0xCB,  // mov ebx,ecx
    /* 13 */ 0x4C, 0x89, 0xC7,  // mov rdi,r8
    /* 16 */ 0xFF, 0x16,  // call qword [rsi]
    /* 18 */ 0x3D, 0x8F, 0x04, 0x00, 0x00,  // cmp eax,0x48f
    /* 1D */ 0x75, 0x38,  // jne +0x57
    /* 1F */ 0x48, 0x85, 0xFF,  // test rdi,rdi
    /* 22 */ 0x74, 0x33,  // je +0x57
    /* 24 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 28 */ 0x83, 0x3A, 0x00,  // cmp dword [rdx],0x0
    /* 2B */ 0x7C, 0x2A,  // jl +0x57
    /* 2D */ 0x3B, 0x1A,  // cmp ebx,dword [rdx]
    /* 2F */ 0x75, 0x26,  // jne +0x57
    /* 31 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 34 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 38 */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 3C */ 0x73, 0x21,  // jae +0x5F
    /* 3E */ 0x4C, 0x8B, 0x42, 0x30,  // mov r8,qword [rdx+0x30]
    /* 42 */ 0x4C, 0x89, 0x07,  // mov qword [rdi],r8
    /* 45 */ 0x4C, 0x8B, 0x42, 0x38,  // mov r8,qword [rdx+0x38]
    /* 49 */ 0x4C, 0x89, 0x47, 0x08,  // mov qword [rdi+0x8],r8
    /* 4D */ 0x44, 0x8B, 0x42, 0x40,  // mov r8d,dword [rdx+0x40]
    /* 51 */ 0x44, 0x89, 0x47, 0x10,  // mov dword [rdi+0x10],r8d
    /* 55 */ 0x31, 0xC0,  // xor eax,eax
    /* 57 */ 0x48, 0x83, 0xC4, 0x20,  // add rsp,0x20
    /* 5B */ 0x5F,  // pop rdi
    /* 5C */ 0x5E,  // pop rsi
    /* 5D */ 0x5B,  // pop rbx
    /* 5E */ 0xC3,  // ret
    /* 5F */ 0xB8, 0x8F, 0x04, 0x00, 0x00,  // mov eax,0x48f
    /* 64 */ 0xEB, 0xF1,  // jmp +0x57
};

// XInputSetState (index, XINPUT_VIBRATION*): success, and the rumble goes nowhere.
constexpr uint8_t kSetStateCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x57,  // push rdi
    /* 03 */ 0x48, 0x83, 0xEC, 0x20,  // sub rsp,0x20
    /* 07 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 11 */ 0x89, 0xCB,  // mov ebx,ecx
    /* 13 */ 0xFF, 0x16,  // call qword [rsi]
    /* 15 */ 0x3D, 0x8F, 0x04, 0x00, 0x00,  // cmp eax,0x48f
    /* 1A */ 0x75, 0x1C,  // jne +0x38
    /* 1C */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 20 */ 0x83, 0x3A, 0x00,  // cmp dword [rdx],0x0
    /* 23 */ 0x7C, 0x13,  // jl +0x38
    /* 25 */ 0x3B, 0x1A,  // cmp ebx,dword [rdx]
    /* 27 */ 0x75, 0x0F,  // jne +0x38
    /* 29 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 2C */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 30 */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 34 */ 0x73, 0x0A,  // jae +0x40
    /* 36 */ 0x31, 0xC0,  // xor eax,eax
    /* 38 */ 0x48, 0x83, 0xC4, 0x20,  // add rsp,0x20
    /* 3C */ 0x5F,  // pop rdi
    /* 3D */ 0x5E,  // pop rsi
    /* 3E */ 0x5B,  // pop rbx
    /* 3F */ 0xC3,  // ret
    /* 40 */ 0xB8, 0x8F, 0x04, 0x00, 0x00,  // mov eax,0x48f
    /* 45 */ 0xEB, 0xF1,  // jmp +0x38
};

constexpr size_t kRecordOperand = 0x07 + 2;  // past the REX.W B8+r opcode of "mov rsi, <the record>"

const patch::StubTemplate kXInputStubCode[emulated_pad::kXInputStubs] = {
    {kGetStateCode, sizeof kGetStateCode, kRecordOperand},
    {kGetCapabilitiesCode, sizeof kGetCapabilitiesCode, kRecordOperand},
    {kSetStateCode, sizeof kSetStateCode, kRecordOperand},
};

constexpr uint16_t kMenuHiddenMask = 0xCFF0;  // the d-pad, A and B removed
constexpr uint16_t kMenuButtons = 0x300F;     // A, B and the d-pad
constexpr uint16_t kCapabilityButtons = 0xF3FF;
constexpr int16_t kCapabilityStick = static_cast<int16_t>(0xFFC0);
// XInput's own export ordinals, for a layer that imports them without names.
struct OrdinalStub {
    uint16_t ordinal;
    emulated_pad::XInputStub stub;
};
constexpr OrdinalStub kXInputOrdinals[] = {
    {2, emulated_pad::kXInputStubGetState},        // XInputGetState
    {3, emulated_pad::kXInputStubSetState},        // XInputSetState
    {4, emulated_pad::kXInputStubGetCapabilities},  // XInputGetCapabilities
    {100, emulated_pad::kXInputStubGetState},      // XInputGetStateEx
};
constexpr uint64_t kMaskHoldMs = 400;
constexpr uint64_t kFeedHoldMs = 1000;
constexpr uint64_t kMenuOpenWithinMs = 100;   // pads kept this recently: the menu is open
constexpr uint64_t kMenuWindowMs = 300;
constexpr int kHandsToHoldBack = 2;
constexpr uint64_t kNoProbeAfterKeptMs = 600;
constexpr int kPressesTheGameGets = 3;
constexpr int kProbesToShow = 45;
constexpr int kMissedToShow = 3;
constexpr uint64_t kProbeSpanMs = 2000;
constexpr int kLastImportRunToWait = 6;

struct ButtonMap {
    uint16_t xinput;
    uint32_t gameInput;
};
constexpr ButtonMap kGameInputButtons[] = {
    {XINPUT_GAMEPAD_A, 0x4},          {XINPUT_GAMEPAD_B, 0x8},
    {XINPUT_GAMEPAD_X, 0x10},         {XINPUT_GAMEPAD_Y, 0x20},
    {XINPUT_GAMEPAD_DPAD_UP, 0x40},   {XINPUT_GAMEPAD_DPAD_DOWN, 0x80},
    {XINPUT_GAMEPAD_DPAD_LEFT, 0x100}, {XINPUT_GAMEPAD_DPAD_RIGHT, 0x200},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, 0x400}, {XINPUT_GAMEPAD_RIGHT_SHOULDER, 0x800},
    {XINPUT_GAMEPAD_START, 0x1},      {XINPUT_GAMEPAD_BACK, 0x2},
    {XINPUT_GAMEPAD_LEFT_THUMB, 0x1000}, {XINPUT_GAMEPAD_RIGHT_THUMB, 0x2000},
};

// The block the stubs read, made or adopted once and never let go: resetEmulation leaves it.
std::atomic<emulated_pad::EmulatedPadBlock*> block{nullptr};
// The UI script writes these and the HID reader thread reads them: resetEmulation stores them back.
std::atomic<bool> shown{false};
std::atomic<uint32_t> foundReadBits{0};  // kinds found to be read at run time

// The watching, shown and given-up machine and what the GameInput module handed it: the UI script's alone.
struct Machine {
    emulated_pad::GameInputQuestions questions;
    int state = emulated_pad::kWatching;
    // From the reader's merge, this frame.
    uint16_t unreadButtons = 0;
    int unreadKind = 0;
    uint16_t lastNotRead = 0;
    emulated_pad::ProbeCounts probe;
    // The menu-window check.
    uint16_t lastMenuButtons = 0;
    uint64_t windowDeadline = 0;
    uint16_t windowButtons = 0;
    bool windowHit = false;
    int handCount = 0;
    int lastKind = 0;
};
Machine machine;

// The reader thread's own, which resetEmulation leaves.
bool fedLastPass = false;
pads::PadState lastWritten{};
uint32_t packetCounter = 0;
std::atomic<bool> awayLogged{false};

bool isEmulatedPadBlock(const emulated_pad::EmulatedPadBlock* candidate) {
    return candidate && guard::isReadableRange(reinterpret_cast<uint64_t>(candidate), sizeof *candidate) &&
           candidate->tag == emulated_pad::kEmulatedPadBlockTag;
}

emulated_pad::EmulatedPadBlock* newBlock() {
    auto* made = static_cast<emulated_pad::EmulatedPadBlock*>(patch::allocateShared(sizeof(emulated_pad::EmulatedPadBlock)));
    if (!made) return nullptr;
    made->userIndex = -1;
    made->tag = emulated_pad::kEmulatedPadBlockTag;
    made->mask = kMenuHiddenMask;
    made->type = XINPUT_DEVTYPE_GAMEPAD;
    made->subType = XINPUT_DEVSUBTYPE_GAMEPAD;
    made->capButtons = kCapabilityButtons;
    made->capLeftTrigger = 0xFF;
    made->capRightTrigger = 0xFF;
    made->capThumbLX = made->capThumbLY = made->capThumbRX = made->capThumbRY = kCapabilityStick;
    return made;
}

emulated_pad::EmulatedPadBlock* blockOrNew() {
    if (!block.load()) block = newBlock();
    return block.load();
}

const emulated_pad::XInputFilterRecord* xinputFilterAt(const void* target) {
    for (uint32_t stub = 0; stub < emulated_pad::kXInputStubs; ++stub) {
        const auto* record = static_cast<const emulated_pad::XInputFilterRecord*>(patch::stubRecordAt(
            target, kXInputStubCode[stub], emulated_pad::kXInputFilterRecordTag, sizeof(emulated_pad::XInputFilterRecord)));
        if (record && record->stub == stub && isEmulatedPadBlock(record->block)) return record;
    }
    return nullptr;
}

void clearProbe() { machine.probe = emulated_pad::ProbeCounts{}; }

void giveUp(const char* line) {
    machine.state = emulated_pad::kGivenUp;
    util::log("%s", line);
}

// The game's pad reading inside the fault guard: 1 a state, 0 none, -1 a fault.
int askGame(uint32_t& buttons) {
    int answer = -1;
    buttons = 0;
    if (!guard::run([&] { answer = machine.questions.askGamePad(buttons); })) return -1;
    return answer;
}

bool gameInputKnown() { return machine.questions.exists && machine.questions.askGamePad && machine.questions.exists(); }

// The menu-window check; true when twice, with the menu open, the game saw a press the emulated
// pad was hiding.
bool menuWindowHeldBack(const emulated_pad::EmulationInputs& in) {
    const uint16_t menuButtons = in.notRead & kMenuButtons;
    const uint16_t newMenu = menuButtons & ~machine.lastMenuButtons;
    machine.lastMenuButtons = menuButtons;
    bool heldBack = false;
    if (in.padsKeptAt == 0 || in.now - in.padsKeptAt > kMenuOpenWithinMs) {
        machine.windowDeadline = 0;
    } else if (newMenu != 0 && in.now >= machine.windowDeadline) {
        machine.windowDeadline = in.now + kMenuWindowMs;
        machine.windowButtons = newMenu;
        machine.windowHit = false;
        if (in.kind != machine.lastKind) machine.handCount = 0;
        machine.lastKind = in.kind;
    }
    if (in.now < machine.windowDeadline && !machine.windowHit && (menuButtons & machine.windowButtons) != 0 &&
        gameInputKnown()) {
        uint32_t game = 0;
        const int answer = askGame(game);
        if (answer < 0) {
            giveUp("pads: a fault asking the layer for its pad: no Xbox pad emulation");
            return false;
        }
        if (answer > 0 && (game & emulated_pad::gameInputButtons(machine.windowButtons)) != 0) {
            machine.windowHit = true;
            ++machine.handCount;
        }
        heldBack = machine.handCount >= kHandsToHoldBack;
    }
    return heldBack;
}

void whileShown(const emulated_pad::EmulationInputs& in, bool heldBack) {
    if (in.xinputConnected) {
        emulated_pad::emulationOff("an XInput pad (Xbox, DS4Windows or Steam Input) is connected");
    } else if (heldBack) {
        emulated_pad::markLayerReads(machine.lastKind,
                             "it handed the game a press the emulated pad held back, with the menu open");
        emulated_pad::emulationOff(
            util::formatPlain("the layer reads your %s itself", pads::padKindName(machine.lastKind)).c_str());
    }
}

void whileWatching(const emulated_pad::EmulationInputs& in, bool heldBack, uint16_t newPresses) {
    if (in.xinputHooked < 1 || in.notRead == 0 || in.kind == 0) return;
    if (in.emulation != 2 && emulated_pad::layerReadsKind(in.kind)) return;
    if (in.xinputConnected) return;
    if (heldBack) {
        emulated_pad::markLayerReads(machine.lastKind, "seen with the menu open");
        clearProbe();
        return;
    }
    if (in.padsKeptAt != 0 && in.now - in.padsKeptAt < kNoProbeAfterKeptMs) return;
    if (machine.questions.gameInFront && !machine.questions.gameInFront()) return;
    if (!gameInputKnown()) {
        if (machine.questions.givenUp && machine.questions.givenUp())
            giveUp(util::formatPlain("pads: without the game's GameInput Quorvane can't tell whether the layer reads "
                                     "your %s: no Xbox pad emulation (DS4Windows or Steam Input for the game)",
                                     pads::padKindName(in.kind))
                       .c_str());
        return;
    }
    uint32_t game = 0;
    const int answer = askGame(game);
    if (answer < 0) {
        giveUp("pads: a fault asking the layer for its pad: no Xbox pad emulation");
        return;
    }
    if (answer > 0 && (game & emulated_pad::gameInputButtons(in.notRead)) != 0) {
        ++machine.probe.gameGot;
    } else {
        ++machine.probe.probes;
        if (machine.probe.firstProbeAt == 0) machine.probe.firstProbeAt = in.now;
        if (newPresses != 0) ++machine.probe.missed;
    }
    const emulated_pad::ProbeVerdict verdict = emulated_pad::probeVerdict(machine.probe, in.now);
    if (verdict == emulated_pad::ProbeVerdict::LayerReads) {
        emulated_pad::markLayerReads(in.kind, "the game gets its presses");
        clearProbe();
    } else if (verdict == emulated_pad::ProbeVerdict::Show) {
        emulated_pad::EmulatedPadBlock* pad = blockOrNew();
        if (!pad) return;
        pad->userIndex = 0;
        shown = true;
        machine.state = emulated_pad::kShown;
        const std::string why = util::formatPlain("the layer doesn't read your %s (none of %d presses reached the game)",
                                                  pads::padKindName(in.kind), machine.probe.missed);
        util::log("pads: %s: shown to the layer as an Xbox pad (XInput slot 1), inside the game, nothing installed",
                  why.c_str());
    }
}

bool sameState(const pads::PadState& a, const pads::PadState& b) {
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger && a.rightTrigger == b.rightTrigger &&
           a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY && a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}

}  // namespace

namespace emulated_pad {

// ---- the block and placing a stub --------------------------------------------------------------------

XInputStub xinputStubFor(const char* name) {
    if (std::strcmp(name, "XInputGetState") == 0 || std::strcmp(name, "XInputGetStateEx") == 0)
        return kXInputStubGetState;
    if (std::strcmp(name, "XInputGetCapabilities") == 0) return kXInputStubGetCapabilities;
    if (std::strcmp(name, "XInputSetState") == 0) return kXInputStubSetState;
    return kXInputStubs;
}

XInputStub xinputStubForOrdinal(uint16_t ordinal) {
    for (const OrdinalStub& known : kXInputOrdinals)
        if (known.ordinal == ordinal) return known.stub;
    return kXInputStubs;
}

bool placeXInputFilter(void** slot, XInputStub type) {
    if (type >= kXInputStubs) return false;
    void* target = *slot;
    if (const XInputFilterRecord* found = xinputFilterAt(target)) {
        if (!block.load()) block = found->block;
        return true;
    }
    if (!patch::isReadableTarget(target)) return false;
    void* tickCount64 = patch::tickCount64Address();
    EmulatedPadBlock* pad = blockOrNew();
    if (!tickCount64 || !pad) return false;
    auto* record = static_cast<XInputFilterRecord*>(patch::allocateShared(sizeof(XInputFilterRecord)));
    if (!record) return false;
    *record = XInputFilterRecord{target, pad, tickCount64, kXInputFilterRecordTag, type};
    return patch::placeStub(slot, kXInputStubCode[type], record);
}

EmulatedPadBlock* emulatedPadBlock() { return block.load(); }

uint32_t gameInputButtons(uint16_t xinputButtons) {
    uint32_t out = 0;
    for (const ButtonMap& map : kGameInputButtons)
        if (xinputButtons & map.xinput) out |= map.gameInput;
    return out;
}

// ---- the machine -------------------------------------------------------------------------------------

ProbeVerdict probeVerdict(const ProbeCounts& counts, uint64_t now) {
    if (counts.gameGot >= kPressesTheGameGets) return ProbeVerdict::LayerReads;
    if (counts.gameGot == 0 && counts.probes >= kProbesToShow && counts.missed >= kMissedToShow &&
        now - counts.firstProbeAt >= kProbeSpanMs)
        return ProbeVerdict::Show;
    return ProbeVerdict::Watching;
}

void setGameInputQuestions(const GameInputQuestions& given) { machine.questions = given; }

bool layerReadsKind(int kind) { return ((layer_analysis::layerReadBits() | foundReadBits.load()) & layer_analysis::kindBit(kind)) != 0; }

void noteUnreadPads(uint16_t buttons, int kind) {
    machine.unreadButtons = buttons;
    machine.unreadKind = kind;
}

void maskEmulatedPad(uint64_t now) {
    if (EmulatedPadBlock* pad = block.load()) pad->maskDeadline = now + kMaskHoldMs;
}

void emulationStep() {
    const int emulation = pads::settings().emulation;
    if (emulation == 0 || machine.state == kGivenUp) return;
    EmulationInputs in;
    in.now = GetTickCount64();
    layer_analysis::analyseLayer(in.now);
    in.notRead = machine.unreadButtons;
    in.kind = machine.unreadKind;
    in.padsKeptAt = keep_input::padsLastKeptAt();
    in.xinputHooked = keep_input::xinputImportsHooked();
    in.xinputConnected = hid_pads::xinputPadConnected();
    in.emulation = emulation;
    advanceEmulation(in);
}

void advanceEmulation(const EmulationInputs& in) {
    if (in.emulation == 0 || machine.state == kGivenUp) return;
    const uint16_t newPresses = in.notRead & ~machine.lastNotRead;
    machine.lastNotRead = in.notRead;
    const bool heldBack = in.emulation != 2 && menuWindowHeldBack(in);
    if (machine.state == kGivenUp) return;
    if (machine.state == kShown)
        whileShown(in, heldBack);
    else
        whileWatching(in, heldBack, newPresses);
}

void markLayerReads(int kind, const char* reason) {
    foundReadBits.fetch_or(layer_analysis::kindBit(kind));
    machine.handCount = 0;
    util::log("pads: the layer reads your %s itself (%s): it isn't shown to it as an Xbox pad", pads::padKindName(kind),
              reason);
}

void emulationOff(const char* reason) {
    shown = false;
    if (EmulatedPadBlock* pad = block.load()) pad->userIndex = -1;
    machine.state = kWatching;
    clearProbe();
    util::log("pads: the emulated Xbox pad is off: %s", reason);
}

bool emulatedPadShown() { return shown.load(); }

int emulationState() { return machine.state; }

void resetEmulation() {
    machine = Machine{};
    shown = false;
    foundReadBits = 0;
}

void shutdownEmulatedPad() {
    if (EmulatedPadBlock* pad = block.load()) pad->maskDeadline = 0;
}

// ---- the layer-import notes --------------------------------------------------------------------------

void noteLayerImportRun(int run, int xinputHooked, bool faulted) {
    if (faulted) {
        machine.state = kGivenUp;
        return;
    }
    const bool on = pads::settings().emulation != 0;
    if (run == kLastImportRunToWait && on && xinputHooked == 0 && machine.state == kWatching)
        giveUp("pads: the layer reads no pad through XInput: nothing to emulate (it reads them its own way)");
    const EmulatedPadBlock* pad = block.load();
    if (pad && pad->userIndex != -1 && machine.state == kWatching && on) {
        shown = true;
        machine.state = kShown;
        util::log("pads: carrying on the emulated Xbox pad of the copy before");
    }
}

// ---- the feeder --------------------------------------------------------------------------------------

void feedEmulatedPad(uint64_t now) {
    EmulatedPadBlock* pad = block.load();
    if (!pad) return;
    if (!shown.load()) {
        if (fedLastPass) pad->deadline = 0;
        fedLastPass = false;
        return;
    }
    const bool forced = pads::settings().emulation == 2;
    pads::PadState merged{};
    bool toShow = false, readConnected = false;
    hid_pads::forEachReport([&](const hid_pads::PadReport& report) {
        if (report.kind == 0 || (!forced && layerReadsKind(report.kind))) {
            readConnected = true;
            return;
        }
        pads::merge(merged, report.state);
        toShow = true;
    });
    if (!toShow || readConnected) {
        if (readConnected && toShow && !awayLogged.exchange(true))
            pads::queueMessage("pads: the emulated Xbox pad is away while a pad the layer reads itself is connected (the "
                         "layer would drop its own reading of that pad for it)");
        pad->deadline = 0;
        fedLastPass = false;
        return;
    }
    if (!sameState(merged, lastWritten)) {
        lastWritten = merged;
        ++packetCounter;
        pad->packet = packetCounter;
        pad->buttons = merged.buttons;
        pad->leftTrigger = merged.leftTrigger;
        pad->rightTrigger = merged.rightTrigger;
        pad->thumbLX = merged.thumbLX;
        pad->thumbLY = merged.thumbLY;
        pad->thumbRX = merged.thumbRX;
        pad->thumbRY = merged.thumbRY;
    }
    pad->deadline = now + kFeedHoldMs;
    fedLastPass = true;
}

}  // namespace emulated_pad
