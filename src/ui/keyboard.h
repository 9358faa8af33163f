#pragma once
// The bottom of all user input: RiriVode hands every key message to the handler, which only writes
// per-key tables; once a frame the UI script's poll folds the pad into them, turns the counted presses
// into pressed-this-frame flags and derives the seven menu buttons with their auto-repeat.
#include <windows.h>

#include <cstdint>
#include <string>

namespace keyboard {

enum class MenuButton : int { Up = 0, Down = 1, Left = 2, Right = 3, Select = 4, Back = 5, Menu = 6 };
constexpr int kMenuButtons = 7;

// One menu button as the last poll left it.
struct ButtonState {
    bool held = false;         // held at this poll
    bool pressed = false;      // went down this frame
    bool fired = false;        // pressed, or an auto-repeat step fell due this frame
    double downAt = 0;         // clock of the last press
    double nextRepeatAt = 0;   // clock at which the next auto-repeat step is due
};

// The triggers' bits beside XInput's button bits, in the two places XInput leaves free.
constexpr uint16_t kPadLeftTrigger = 0x0400;
constexpr uint16_t kPadRightTrigger = 0x0800;

// The pad as the last poll saw it: XInput button bits, the triggers as kPadLeftTrigger and
// kPadRightTrigger.
struct PadButtonState {
    uint16_t buttons = 0;          // held at this poll
    uint16_t previousButtons = 0;  // held at the poll before
    uint16_t ignoredButtons = 0;   // held since a key capture began or ended; count for nothing until let go
    bool leftTriggerOn = false;
    bool rightTriggerOn = false;
    uint16_t keyedButtons = 0;     // bits turned into gamepad virtual keys at this poll
};

// Registered with RiriVode at attach; called outside the scripts, on any thread.
void keyboardHandler(DWORD key, WORD repeats, BYTE scanCode, BOOL extended, BOOL withAlt, BOOL wasDownBefore,
                     BOOL isUpNow);
// The key (1-255) is held now.
bool keyDown(int vk);
// The key went down since the previous poll; every auto-repeat key-down counts.
bool keyPressed(int vk);
// The key went down since the previous poll from not being held: auto-repeats don't count.
bool keyPressedAnew(int vk);
// Some key went down anew or some pad button went down at the last poll: without either, no hotkey
// and no pad combo can have been pressed this frame.
bool anythingWentDown();
// Modifier bits (Ctrl 1, Alt 2, Shift 4) held when the key last went down.
int keyPressModifiers(int vk);
// Modifier bits held now.
int currentModifiers();
// "Ctrl+", "Alt+", "Shift+" for the set bits, in that order; "" for none.
std::string modifierText(int modifiers);
// The last counted press was a gamepad virtual key (195-218): menu hints show pad buttons.
bool lastPressWasPad();
// Forgets every press counted so far, and pad buttons held now count for nothing until let go (what
// is held stays held): a copy that waited while another ran the game calls it when it takes over,
// so presses meant for the other copy do nothing here.
void dropCountedPresses();
// Once a frame from the menu step, before anything reads keys: pad, pressed flags, menu buttons.
void pollInput(double now);
// Reads the pad into the pad state and the gamepad virtual keys; pollInput calls it.
void pollPad();
// A menu button as the last poll left it.
const ButtonState& menuButton(MenuButton button);
// The pad buttons as the last poll left them.
const PadButtonState& padButtons();
// Every pad button held now is ignored until released (a key capture's start and end use it).
void ignoreHeldPadButtons();
// Forgets everything this module learned or was handed since load (each test starts from it): the
// polls' pressed flags, pad state and menu buttons; the key tables the handler writes stay as they are.
void resetKeyboardState();

}  // namespace keyboard
