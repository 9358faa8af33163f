#pragma once
// Pressing keys in tests as RiriVode delivers them: straight into the product's keyboard handler on
// the test's thread (the unit tests hand in keyboard::keyboardHandler), or through the sim's key injection
// to what the loaded plug-in registered (e2e), with the frames each test runs around a tap. Test
// thread only.
#include <windows.h>

#include "core/ririvode.h"

namespace keypress {

// Where a test's key messages go and which frames run around each tap.
struct Keyboard {
    KeyboardHandler handler = nullptr;   // called directly; null: the sim delivers the messages
    void (*runFrames)(int n) = nullptr;  // how the test runs frames; null: none run
    int framesHeld = 0;                  // frames between a tap's key-down and its key-up
    int framesAfter = 0;                 // frames after each tap
};

// A key-down message into the handler; repeat marks Windows' auto-repeat (the key was down before).
void press(KeyboardHandler handler, DWORD vk, bool repeat = false, bool withAlt = false);
// The key-up message into the handler.
void release(KeyboardHandler handler, DWORD vk);
// The key tapped into the handler with modifiers held (Ctrl 1, Alt 2, Shift 4, as key bindings count
// them): Ctrl and Shift go down around it, Alt is its key-down's flag, as Windows sends it; Ctrl and
// Shift are let go after it, held or not.
void tapWith(KeyboardHandler handler, int modifiers, DWORD vk);
// The key pressed and let go `times` over, with the keyboard's frames around each tap.
void tap(const Keyboard& keyboard, DWORD vk, int times = 1);

}  // namespace keypress
