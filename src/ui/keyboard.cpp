#include "ui/keyboard.h"

#include <xinput.h>

#include <atomic>
#include <bit>

#include "core/hook_exports.h"
#include "core/ririvode.h"
#include "core/types.h"
#include "input/keys.h"
#include "ui/hotkeys.h"
#include "input/pads.h"
#include "ui/text_entry.h"

namespace {

constexpr unsigned kKeys = keys::kKeys;
constexpr DWORD kPadFirst = VK_GAMEPAD_A, kPadLast = VK_GAMEPAD_RIGHT_THUMBSTICK_LEFT;
// RiriVode also sends pad buttons as key messages: a press one source counted is not counted again
// when the other brings it within this time.
constexpr DWORD kPadEchoMs = 300;
constexpr uint8_t kTriggerOnAbove = 128;
constexpr uint8_t kTriggerStaysOnAbove = 64;
constexpr uint16_t kTriggerBits = keyboard::kPadLeftTrigger | keyboard::kPadRightTrigger;
constexpr double kFirstRepeat = 0.32;
constexpr double kRepeat = 0.075;
constexpr double kFastRepeat = 0.03;
constexpr double kFastAfter = 1.2;

keys::Tables& tables = keys::tables();
std::atomic<bool> lastWasPad{false};

// What the polls made of the tables and the pad: written and read by the UI script only.
struct State {
    // Bit vk % 64 of word vk / 64, as in the tables' pending words.
    uint64_t pressed[keys::kKeyWords] = {};
    uint64_t pressedAnew[keys::kKeyWords] = {};
    keyboard::PadButtonState pad;
    // The pad buttons held at the next poll in front of the game count for nothing until let go.
    bool ignorePadHeldAtNextPoll = false;
    keyboard::ButtonState buttons[keyboard::kMenuButtons];
    // The window last found in front and whether this process owns it: a window's process never
    // changes, so the owner is asked again only when another window comes to the front.
    HWND frontWindow = nullptr;
    bool frontWindowOurs = false;
};
State state;

struct PadKey {
    DWORD vk;
    uint16_t bit;
};
// Gamepad virtual keys that still drive combos when our own pad read gets nothing.
constexpr PadKey kPadKeyBits[] = {
    {VK_GAMEPAD_A, XINPUT_GAMEPAD_A},
    {VK_GAMEPAD_B, XINPUT_GAMEPAD_B},
    {VK_GAMEPAD_X, XINPUT_GAMEPAD_X},
    {VK_GAMEPAD_Y, XINPUT_GAMEPAD_Y},
    {VK_GAMEPAD_LEFT_SHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
    {VK_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {VK_GAMEPAD_LEFT_TRIGGER, keyboard::kPadLeftTrigger},
    {VK_GAMEPAD_RIGHT_TRIGGER, keyboard::kPadRightTrigger},
    {VK_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {VK_GAMEPAD_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {VK_GAMEPAD_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {VK_GAMEPAD_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {VK_GAMEPAD_MENU, XINPUT_GAMEPAD_START},
    {VK_GAMEPAD_VIEW, XINPUT_GAMEPAD_BACK},
    {VK_GAMEPAD_LEFT_THUMBSTICK_BUTTON, XINPUT_GAMEPAD_LEFT_THUMB},
    {VK_GAMEPAD_RIGHT_THUMBSTICK_BUTTON, XINPUT_GAMEPAD_RIGHT_THUMB},
};
// Pad bits our own read turns into gamepad virtual keys: the ones menus and features ask for by key.
constexpr PadKey kKeyedBits[] = {
    {VK_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {VK_GAMEPAD_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {VK_GAMEPAD_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {VK_GAMEPAD_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {VK_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
    {VK_GAMEPAD_A, XINPUT_GAMEPAD_A},
    {VK_GAMEPAD_B, XINPUT_GAMEPAD_B},
};

struct ButtonInputs {
    DWORD keys[3];  // 0 ends the list
    DWORD padKey;
    uint16_t padBit;
};
// Up to Back; Menu has its hotkey's key and the menu combo instead.
constexpr ButtonInputs kButtonInputs[] = {
    {{VK_UP, VK_NUMPAD8, 0}, VK_GAMEPAD_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
    {{VK_DOWN, VK_NUMPAD2, 0}, VK_GAMEPAD_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
    {{VK_LEFT, VK_NUMPAD4, 0}, VK_GAMEPAD_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
    {{VK_RIGHT, VK_NUMPAD6, 0}, VK_GAMEPAD_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
    {{VK_RETURN, VK_NUMPAD5, 0}, VK_GAMEPAD_A, XINPUT_GAMEPAD_A},
    {{VK_BACK, VK_NUMPAD0, VK_OEM_MINUS}, VK_GAMEPAD_B, XINPUT_GAMEPAD_B},
};

bool isDown(unsigned vk) { return keys::down(static_cast<int>(vk)); }

bool hasBit(const uint64_t (&words)[keys::kKeyWords], unsigned vk) {
    return (words[vk / keys::kKeysPerWord] >> (vk % keys::kKeysPerWord)) & 1u;
}

bool inRange(int vk) { return vk >= 1 && vk <= 255; }

bool isPadKey(DWORD vk) { return vk >= kPadFirst && vk <= kPadLast; }

bool isModifierKey(DWORD vk) { return (vk >= VK_SHIFT && vk <= VK_MENU) || (vk >= VK_LSHIFT && vk <= VK_RMENU); }

int handlerModifiers(bool withAlt) {
    int bits = keyboard::currentModifiers();
    if (withAlt) bits |= 2;
    return bits;
}

// Pad buttons pressed while another window is in front must not reach the menu.
bool gameInFront() {
    if (HWND window = GetForegroundWindow()) {
        if (window != state.frontWindow) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            state.frontWindow = window;
            state.frontWindowOurs = process == GetCurrentProcessId();
        }
        if (state.frontWindowOurs) return true;
    }
    const ririvode::GameInViewFn inView = hook_exports::resolved().gameInView;
    return inView && inView() != 0;
}

bool triggerOn(bool wasOn, uint8_t value) { return value > (wasOn ? kTriggerStaysOnAbove : kTriggerOnAbove); }

void keyPadBits(uint16_t bits) {
    if (bits == state.pad.keyedButtons) return;
    const uint32_t now = GetTickCount();
    for (const PadKey& row : kKeyedBits) {
        const bool set = (bits & row.bit) != 0;
        const bool wasSet = (state.pad.keyedButtons & row.bit) != 0;
        if (set && !wasSet) {
            tables.down[row.vk] = true;
            if (now - tables.handlerPadTick[row.vk].load() >= kPadEchoMs) {
                tables.pollPadTick[row.vk] = now;
                keys::countPress(row.vk, true);
                lastWasPad = true;
            }
        } else if (!set && wasSet) {
            tables.down[row.vk] = false;
        }
    }
    state.pad.keyedButtons = bits;
}

void repeatStep(keyboard::ButtonState& button, bool heldNow, bool pressedNow, double now) {
    const bool wasHeld = button.held;
    button.pressed = pressedNow;
    button.fired = false;
    if (pressedNow) {
        button.downAt = now;
        button.nextRepeatAt = now + kFirstRepeat;
        button.fired = true;
    } else if (heldNow && wasHeld && now >= button.nextRepeatAt) {
        button.nextRepeatAt = now + (now - button.downAt > kFastAfter ? kFastRepeat : kRepeat);
        button.fired = true;
    }
    button.held = heldNow;
}

void readButtons(double now) {
    const unsigned chord = static_cast<unsigned>(hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu));
    const unsigned usable = state.pad.buttons & ~state.pad.ignoredButtons & 0xFFFFu;
    for (int i = 0; i < keyboard::kMenuButtons - 1; ++i) {
        const ButtonInputs& inputs = kButtonInputs[i];
        bool heldNow = false, pressedNow = false;
        for (DWORD vk : inputs.keys) {
            if (vk == 0) break;
            heldNow = heldNow || isDown(vk);
            pressedNow = pressedNow || hasBit(state.pressed, vk);
        }
        // With the default combo RB + Left, d-pad Left opens the menu while RB is held, not moves left.
        const unsigned partner = chord & ~static_cast<unsigned>(inputs.padBit);
        const bool inCombo = (chord & inputs.padBit) && (usable & partner) == partner;
        if (!inCombo) {
            heldNow = heldNow || isDown(inputs.padKey);
            pressedNow = pressedNow || hasBit(state.pressed, inputs.padKey);
        }
        repeatStep(state.buttons[i], heldNow, pressedNow, now);
    }
    const int menuKey = hotkeys::hotkeyKey(hotkeys::kHotkeyMenu);
    // A capture may be taking these very buttons as its combo; while typing, the key may be a letter.
    const bool comboHeld = !text_entry::isCapturingKey() && (usable & chord) == chord;
    const bool comboPressed = comboHeld && (state.pad.previousButtons & chord) != chord;
    const bool keyCounts = !text_entry::textEntryActive();
    // The menu key opens and closes on its first key-down only: toggling at the repeat rate while it
    // is held would leave the menu in whatever state the last repeat happened to give.
    const bool heldNow = (keyCounts && keyboard::keyDown(menuKey)) || comboHeld;
    const bool pressedNow = (keyCounts && keyboard::keyPressedAnew(menuKey)) || comboPressed;
    repeatStep(state.buttons[keyboard::kMenuButtons - 1], heldNow, pressedNow, now);
}

}  // namespace

namespace keyboard {

void keyboardHandler(DWORD key, WORD, BYTE, BOOL, BOOL withAlt, BOOL wasDownBefore, BOOL isUpNow) {
    if (key >= kKeys) return;
    // A capture takes the next key for itself: nothing else sees it, and only its modifiers and the
    // pad's keys are still tracked as held.
    if (!isUpNow && text_entry::isCapturingKey()) {
        if (isModifierKey(key) || isPadKey(key)) {
            tables.down[key] = true;
            return;
        }
        if (wasDownBefore) return;
        // Esc stays held in the tables, so the menu step keeps it from the game until it is let go.
        if (text_entry::offerCapturedKey(static_cast<int>(key), handlerModifiers(withAlt)) && key == VK_ESCAPE)
            tables.down[key] = true;
        return;
    }
    // Its release is swallowed as well, capture or not.
    if (isUpNow && text_entry::releaseCapturedKey(static_cast<int>(key))) {
        tables.down[key] = false;
        return;
    }
    tables.down[key] = !isUpNow;
    if (isUpNow) return;
    const bool padKey = isPadKey(key);
    if (padKey) {
        const uint32_t now = GetTickCount();
        if (now - tables.pollPadTick[key].load() < kPadEchoMs) return;
        tables.handlerPadTick[key] = now;
    }
    // The modifiers go first, so a poll that sees the count also sees them.
    tables.pressModifiers[key] = handlerModifiers(withAlt);
    keys::countPress(key, !wasDownBefore);
    lastWasPad = padKey;
}

bool keyDown(int vk) { return inRange(vk) && isDown(static_cast<unsigned>(vk)); }

bool keyPressed(int vk) { return inRange(vk) && hasBit(state.pressed, static_cast<unsigned>(vk)); }

bool keyPressedAnew(int vk) { return inRange(vk) && hasBit(state.pressedAnew, static_cast<unsigned>(vk)); }

bool anythingWentDown() {
    if ((state.pad.buttons & ~state.pad.previousButtons) != 0) return true;
    for (uint64_t word : state.pressedAnew)
        if (word != 0) return true;
    return false;
}

int keyPressModifiers(int vk) { return inRange(vk) ? tables.pressModifiers[vk].load() : 0; }

int currentModifiers() {
    int bits = 0;
    if (isDown(VK_CONTROL) || isDown(VK_LCONTROL) || isDown(VK_RCONTROL)) bits |= 1;
    if (isDown(VK_MENU) || isDown(VK_LMENU) || isDown(VK_RMENU)) bits |= 2;
    if (isDown(VK_SHIFT) || isDown(VK_LSHIFT) || isDown(VK_RSHIFT)) bits |= 4;
    return bits;
}

std::string modifierText(int modifiers) {
    std::string text;
    if (modifiers & 1) text += "Ctrl+";
    if (modifiers & 2) text += "Alt+";
    if (modifiers & 4) text += "Shift+";
    return text;
}

bool lastPressWasPad() { return lastWasPad; }

void dropCountedPresses() {
    for (std::atomic<uint64_t>& word : tables.pending) word = 0;
    for (unsigned vk = 0; vk < kKeys; ++vk) {
        tables.pressCount[vk] = 0;
        tables.freshCount[vk] = 0;
    }
    state.ignorePadHeldAtNextPoll = true;
}

void pollInput(double now) {
    pollPad();
    // Only the keys whose bits were up are visited. A word is taken before its keys' counters are
    // read, so a press that lands in between counts at this poll or the next, never at both. A word
    // with no bit up is only looked at: most frames no key went down, and a press that lands after
    // the look counts at the next poll, as one that lands after the exchange would.
    for (unsigned word = 0; word < keys::kKeyWords; ++word) {
        uint64_t pressed = 0, anew = 0;
        const bool anyUp = tables.pending[word].load(std::memory_order_relaxed) != 0;
        for (uint64_t bits = anyUp ? tables.pending[word].exchange(0) : 0; bits != 0; bits &= bits - 1) {
            const unsigned bit = static_cast<unsigned>(std::countr_zero(bits));
            const unsigned vk = word * keys::kKeysPerWord + bit;
            if (tables.pressCount[vk].exchange(0) > 0) pressed |= uint64_t{1} << bit;
            if (tables.freshCount[vk].exchange(0) > 0) anew |= uint64_t{1} << bit;
        }
        state.pressed[word] = pressed;
        state.pressedAnew[word] = anew;
    }
    readButtons(now);
}

void pollPad() {
    const bool inFront = gameInFront();
    pads::PadState report;
    const bool answered = pads::readMenuPad(report);
    state.pad.previousButtons = state.pad.buttons;
    if (!inFront) {
        state.pad.ignoredButtons = 0;
        state.pad.buttons = 0;
        state.pad.leftTriggerOn = false;
        state.pad.rightTriggerOn = false;
        keyPadBits(0);
        return;
    }
    if (!answered) report = pads::PadState{};
    state.pad.leftTriggerOn = triggerOn(state.pad.leftTriggerOn, report.leftTrigger);
    state.pad.rightTriggerOn = triggerOn(state.pad.rightTriggerOn, report.rightTrigger);
    uint16_t bits = report.buttons & static_cast<uint16_t>(~kTriggerBits);
    if (state.pad.leftTriggerOn) bits |= keyboard::kPadLeftTrigger;
    if (state.pad.rightTriggerOn) bits |= keyboard::kPadRightTrigger;
    // Pads that reach us only as RiriVode's key messages still drive combos.
    if (!answered)
        for (const PadKey& row : kPadKeyBits)
            if (isDown(row.vk)) bits |= row.bit;
    state.pad.buttons = bits;
    state.pad.ignoredButtons &= bits;
    if (state.ignorePadHeldAtNextPoll) {
        state.pad.ignoredButtons |= bits;
        state.ignorePadHeldAtNextPoll = false;
    }
    // During a capture the pad's buttons are its combo, not menu keys.
    keyPadBits(answered && !text_entry::isCapturingKey() ? static_cast<uint16_t>(bits & ~state.pad.ignoredButtons) : 0);
}

const ButtonState& menuButton(MenuButton button) {
    const int index = static_cast<int>(button);
    return state.buttons[index >= 0 && index < kMenuButtons ? index : 0];
}

const PadButtonState& padButtons() { return state.pad; }

void ignoreHeldPadButtons() { state.pad.ignoredButtons |= state.pad.buttons; }

void resetKeyboardState() { state = State{}; }

}  // namespace keyboard
