/*
 * Turns every pad the process can read into one merged state for the menu and runs the input
 * module's work once a frame. readMenuPad clears its output, fills it from the RiriVode or XInput
 * source picked at first use, then merges the HID reader's state in and notes which pad family
 * pressed a button. tick logs texts left by other threads and loads the settings before it runs
 * the steps that follow. The queue is shared under the mutex, while the State record belongs to
 * the UI script and has no lock.
 */
#include "input/pads.h"

#include <windows.h>
#include <xinput.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "core/log.h"
#include "core/hook_exports.h"
#include "core/ririvode.h"
#include "core/settings_store.h"
#include "input/emulated_pad.h"
#include "input/game_input.h"
#include "input/hid_pads.h"
#include "input/keep_input.h"
#include "input/layer_analysis.h"

namespace {

using XInputGetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// getPadState writes straight into a PadState, so a smaller type would be overrun. This compares
// sizes only; the order of the fields isn't checked here.
static_assert(sizeof(pads::PadState) == sizeof(XINPUT_GAMEPAD), "a pad state is XInput's gamepad record");

constexpr size_t kMostQueuedMessages = 64;
constexpr DWORD kXInputUsers = 4;
constexpr const wchar_t* kXInputDll = L"xinput1_4.dll";

std::mutex mutex;
std::vector<std::string> queued;  // under the mutex
// Set and cleared under the mutex with the queue, so the step takes the mutex only when a text waits.
std::atomic<bool> anyQueued{false};

struct Sources {
    ririvode::GetPadStateFn getPadState = nullptr;
    XInputGetStateFn xinputGetState = nullptr;
};

// What the menu's pad reads and the step learned: the UI script's alone.
struct State {
    int padKindNow = pads::kFamilyXbox;
    bool sourceLogged = false;
    bool ownReaderLogged = false;
    bool sourcesLineLogged = false;
    bool menuHasReadPads = false;
};
State state;
// Read once from settings.ini by the UI script; the HID reader thread reads them too, so
// resetPadsState leaves them.
bool settingsLoaded = false;
// Holds the defaults until loadSettings has run, then isn't written again.
pads::Settings padSettings;

// Only the system folder's copy: a DLL of that name beside the game would otherwise be loaded into it.
HMODULE systemXInput() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too short,
    // so in both cases the buffer holds no usable path.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + kXInputDll;
    // Already loaded, this only takes one more reference on it, which the run keeps.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

const Sources& sources() {
    // Resolved at the first call and kept, failures included: with neither function found,
    // readSource answers false for the rest of the run. A getPadState that resolves after this
    // call isn't picked up.
    static const Sources found = [] {
        Sources s;
        s.getPadState = hook_exports::resolved().getPadState;
        // RiriVode reads XInput itself; the HID reader's check for a connected XInput pad takes the
        // XInput the game loaded (the layer-import step finds it).
        if (s.getPadState) return s;
        if (HMODULE xinput = systemXInput())
            s.xinputGetState =
                reinterpret_cast<XInputGetStateFn>(reinterpret_cast<void*>(GetProcAddress(xinput, "XInputGetState")));
        return s;
    }();
    return found;
}

// Widened to int first because -32768 has no positive counterpart in 16 bits. A stick at (-32768,
// -32768) weighs 65536.
int stickWeight(int16_t x, int16_t y) { return std::abs(static_cast<int>(x)) + std::abs(static_cast<int>(y)); }

// The caller must pass a cleared state: the XInput path merges into out, so old buttons would stay
// pressed.
bool readSource(pads::PadState& out) {
    const Sources& s = sources();
    if (s.getPadState) {
        if (s.getPadState(&out) != 0) return true;
        // A failed call may have left something in out, and the caller goes on to merge HID pads
        // into it.
        out = pads::PadState{};
        return false;
    }
    if (!s.xinputGetState) return false;
    bool answered = false;
    for (DWORD user = 0; user < kXInputUsers; ++user) {
        XINPUT_STATE state{};
        // An empty slot is skipped rather than ending the loop, since a pad can sit in user 2 with
        // users 0 and 1 unconnected.
        if (s.xinputGetState(user, &state) != ERROR_SUCCESS) continue;
        const XINPUT_GAMEPAD& gamepad = state.Gamepad;
        pads::PadState pad;
        pad.buttons = gamepad.wButtons;
        pad.leftTrigger = gamepad.bLeftTrigger;
        pad.rightTrigger = gamepad.bRightTrigger;
        pad.thumbLX = gamepad.sThumbLX;
        pad.thumbLY = gamepad.sThumbLY;
        pad.thumbRX = gamepad.sThumbRX;
        pad.thumbRY = gamepad.sThumbRY;
        pads::merge(out, pad);
        answered = true;
    }
    return answered;
}

struct NonDefaultChoice {
    // Lambdas without captures convert to plain function pointers, which lets the table be
    // constexpr.
    bool (*differs)(const pads::Settings&);
    const char* line;
};
// One line for each choice that differs from its default, in this order.
constexpr NonDefaultChoice kChoiceLines[] = {
    {[](const pads::Settings& s) { return !s.keyboardDriving; },
     "keyboard: keyboard_driving=0: W and S aren't added as the throttle and brake when the layer leaves them out"},
    {[](const pads::Settings& s) { return !s.menuKeysOnly; },
     "keyboard: menu_keys_only=0: the whole keyboard is kept from the game while the menu is open (as before "
     "0.10.2)"},
    {[](const pads::Settings& s) { return !s.gameFilter; },
     "pads: pad_game_filter=0: the game's GameInput isn't filtered (RiriVode still blocks XInput and SDL)"},
    {[](const pads::Settings& s) { return s.emulation == 0; },
     "pads: pad_emulation=0: a pad the layer doesn't read isn't shown to it as an Xbox pad"},
    {[](const pads::Settings& s) { return s.emulation == 2; },
     "pads: pad_emulation=2: a pad is shown to the layer as an Xbox pad even when the layer's program says it "
     "reads that kind of pad itself (for a layer whose own reader is switched off in a way Quorvane can't see)"},
};

}  // namespace

namespace pads {

void merge(PadState& into, const PadState& from) {
    into.buttons |= from.buttons;
    if (from.leftTrigger > into.leftTrigger) into.leftTrigger = from.leftTrigger;
    if (from.rightTrigger > into.rightTrigger) into.rightTrigger = from.rightTrigger;
    // Both axes come from the same pad, so the direction is one that a pad really reported. With
    // into at (20000, 0) and from at (12000, 12000), 24000 beats 20000 and the whole pair is
    // replaced.
    if (stickWeight(from.thumbLX, from.thumbLY) > stickWeight(into.thumbLX, into.thumbLY)) {
        into.thumbLX = from.thumbLX;
        into.thumbLY = from.thumbLY;
    }
    if (stickWeight(from.thumbRX, from.thumbRY) > stickWeight(into.thumbRX, into.thumbRY)) {
        into.thumbRX = from.thumbRX;
        into.thumbRY = from.thumbRY;
    }
}

// Takes a reader kind, not a pad family: 2 is DualSense here but Switch Pro among the families, so
// padKind's result must not be passed in.
const char* padKindName(int kind) {
    switch (kind) {
        case kDualShock4:
            return "DualShock 4";
        case kDualSense:
            return "DualSense";
        case kSwitchPro:
            return "Switch Pro controller";
        default:
            return "pad";
    }
}

void noteMenuReadsPads() { state.menuHasReadPads = true; }

bool menuReadsPads() { return state.menuHasReadPads; }

std::mutex& padsMutex() { return mutex; }

void queueMessage(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex);
    // When full, the new text is lost and the older ones stay in order.
    if (queued.size() < kMostQueuedMessages) queued.push_back(text);
    anyQueued = true;
}

void loadSettings() {
    if (settingsLoaded) return;
    // Set before the file is read, so a missing or unreadable file isn't tried again each frame.
    settingsLoaded = true;
    util::Settings file;
    file.load(globals::iniPath());
    // Any non-zero value switches a feature on; pad_emulation keeps its 2 (forced).
    padSettings.gameFilter = file.getInt("pad_game_filter", 1) != 0;
    const int emulation = file.getInt("pad_emulation", 1);
    // 0 stays 0, 2 stays 2 and anything else, such as 5 or -1, becomes 1.
    padSettings.emulation = emulation == 2 ? 2 : emulation != 0 ? 1 : 0;
    padSettings.menuKeysOnly = file.getInt("menu_keys_only", 1) != 0;
    keep_input::setMenuKeysOnly(padSettings.menuKeysOnly);
    padSettings.keyboardDriving = file.getInt("keyboard_driving", 1) != 0;
    for (const NonDefaultChoice& choice : kChoiceLines)
        if (choice.differs(padSettings)) util::log("%s", choice.line);
}

const Settings& settings() { return padSettings; }

void resetPadsState() { state = State{}; }

void tick(int menuKey) {
    keep_input::setMenuKey(menuKey);
    if (!state.sourcesLineLogged) {
        // The line describes the first tick only: an SDL3.dll loaded later doesn't change it.
        state.sourcesLineLogged = true;
        util::log("pads: Xbox pads (and Steam Input / DS4Windows) through %s%s; PlayStation (DualShock 4, DualSense, "
                  "Edge) and Switch Pro pads read by Quorvane itself (HID, USB and Bluetooth, read only)",
                  sources().getPadState ? "RiriVode" : "XInput",
                  layer_analysis::loadedSdl3() ? ", and the layer's SDL3 pads through RiriVode" : "");
    }
    if (anyQueued.load(std::memory_order_acquire)) {
        std::vector<std::string> texts;
        {
            // The lock covers just the swap, so threads that queue texts don't wait for the log. A
            // text queued after the swap raises the flag again and is logged next frame.
            std::lock_guard<std::mutex> hold(mutex);
            texts.swap(queued);
            anyQueued = false;
        }
        for (const std::string& text : texts) util::log("%s", text.c_str());
    }
    // Comes before the steps below so that even on the first frame they run with the values from
    // settings.ini.
    loadSettings();
    keep_input::handOverKeyMask();
    game_input::gameInputStep();
    keep_input::hookLayerImports();
    emulated_pad::emulationStep();
    layer_analysis::sdl3Step();
    game_input::keyboardDrivingStep();
}

void shutdown() {
    emulated_pad::shutdownEmulatedPad();
    hid_pads::stopReader();
    game_input::clearGameInputDeadlines();
}

}  // namespace pads

namespace pads {

bool readMenuPad(pads::PadState& out) {
    out = pads::PadState{};
    bool answered = readSource(out);
    // Kept before the HID merge, after which out.buttons no longer tells which source a button
    // came from.
    const uint16_t sourceButtons = out.buttons;
    pads::PadState hid;
    int kind = -1;
    if (hid_pads::readHidPads(hid, &kind)) {
        pads::merge(out, hid);
        answered = true;
    }
    // Only buttons change the family: moving a stick or trigger, or a frame with nothing pressed,
    // leaves it as it was. When both sources have buttons down, the HID pad's family wins.
    if (hid.buttons != 0 && kind >= 0)
        state.padKindNow = kind;
    else if (sourceButtons != 0)
        state.padKindNow = hid_pads::activePadKind();
    if (sourceButtons != 0 && !state.sourceLogged) {
        state.sourceLogged = true;
        util::log("pads: menu buttons come through %s",
                  sources().getPadState ? "RiriVode (XInput, and the layer's SDL3 pads)" : "XInput");
    }
    if (hid.buttons != 0 && !state.ownReaderLogged) {
        state.ownReaderLogged = true;
        util::log("pads: menu buttons come from Quorvane's own HID reader (%s pad)",
                  kind == pads::kFamilySwitch ? "Switch Pro" : "PlayStation");
    }
    // Any source that answers counts, even with nothing pressed, and the note then stays set until
    // resetPadsState.
    if (answered) pads::noteMenuReadsPads();
    return answered;
}

int padKind() { return state.padKindNow; }

}  // namespace pads
