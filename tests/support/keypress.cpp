/*
 * Builds key taps from key-down and key-up messages, called straight into a handler or, when tap
 * has none, injected through the sim.
 */
#include "support/keypress.h"

#include "sim.h"

namespace {

// The modifier bits tapWith takes, as key bindings count them.
constexpr int kCtrl = 1, kAlt = 2, kShift = 4;

void runFrames(const keypress::Keyboard& keyboard, int n) {
    if (keyboard.runFrames && n > 0) keyboard.runFrames(n);
}

}  // namespace

namespace keypress {

void press(KeyboardHandler handler, DWORD vk, bool repeat, bool withAlt) {
    handler(vk, 1, 0, FALSE, withAlt, repeat, FALSE);
}

// A key being let go was down before, hence TRUE where press passes repeat.
void release(KeyboardHandler handler, DWORD vk) { handler(vk, 1, 0, FALSE, FALSE, TRUE, TRUE); }

void tapWith(KeyboardHandler handler, int modifiers, DWORD vk) {
    if (modifiers & kCtrl) press(handler, VK_CONTROL);
    if (modifiers & kShift) press(handler, VK_SHIFT);
    // Modifiers 6 (Alt 2 and Shift 4) send Shift's own key-down first, then vk with the Alt flag;
    // Alt gets no message of its own.
    press(handler, vk, false, (modifiers & kAlt) != 0);
    release(handler, vk);
    release(handler, VK_CONTROL);
    release(handler, VK_SHIFT);
}

void tap(const Keyboard& keyboard, DWORD vk, int times) {
    for (int i = 0; i < times; ++i) {
        if (keyboard.handler)
            press(keyboard.handler, vk);
        else
            sim_keyDown(vk);
        // With framesHeld 2, framesAfter 1 and times 3, nine frames run in all.
        runFrames(keyboard, keyboard.framesHeld);
        if (keyboard.handler)
            release(keyboard.handler, vk);
        else
            sim_keyUp(vk);
        runFrames(keyboard, keyboard.framesAfter);
    }
}

}  // namespace keypress
