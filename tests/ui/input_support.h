#pragma once
// Driving the key tables and the pad the way RiriVode and the UI script do, for the input tests.
#include <windows.h>

#include "core/types.h"
#include "sim.h"
#include "support/keypress.h"
#include "ui/hotkeys.h"
#include "input/keep_input.h"
#include "ui/keyboard.h"
#include "ui/layers.h"
#include "ui/navigation.h"

namespace input_support {

// A layer as detection would give it, for the lookups that take one.
inline layers::Layer layerOf(uint8_t kind, bool miniXS = false, bool nerr = false, bool bandaid = false) {
    layers::Layer layer;
    layer.kind = kind;
    layer.miniXS = miniXS;
    layer.nerr = nerr;
    layer.bandaid = bandaid;
    return layer;
}

// A key-down message; repeat marks a Windows auto-repeat (the key was down before).
inline void press(DWORD vk, bool repeat = false, bool withAlt = false) {
    keypress::press(keyboard::keyboardHandler, vk, repeat, withAlt);
}

inline void release(DWORD vk) { keypress::release(keyboard::keyboardHandler, vk); }

inline void setPad(uint16_t buttons, uint8_t leftTrigger = 0, uint8_t rightTrigger = 0) {
    PadReport report;
    report.buttons = buttons;
    report.leftTrigger = leftTrigger;
    report.rightTrigger = rightTrigger;
    sim_setPad(&report, 1);
}

// One frame's poll on the virtual clock, which then moves one 1/64 s step on (exact in binary).
inline void poll() {
    keyboard::pollInput(sim_clockSeconds());
    sim_advanceClock(1.0 / 64);
}

// Every key up, no pad, the game in view, RiriVode's keys where RiriVode keeps them, every hotkey slot
// automatic, and far enough on that no 300 ms pad window is still open.
inline void settle() {
    for (DWORD vk = 1; vk < 256; ++vk) release(vk);
    sim_setPad(nullptr, 0);
    sim_setGameInView(1);
    sim_setHookKey(0, 192);
    sim_setHookKey(1, 45);
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        hotkeys::setStoredHotkeyKey(slot, 0);
        hotkeys::setStoredHotkeyPad(slot, 0);
    }
    poll();
    poll();
    sim_advanceClock(1.0);
    poll();
}

// One frame of the menu step on the virtual clock, which then moves one 1/64 s step on.
inline void frame(float dt = 1.0f / 64) {
    // The pads step comes first in the UI script's frame: it starts the frame's keep-from-game request.
    keep_input::setMenuKey(hotkeys::hotkeyKey(hotkeys::kHotkeyMenu));
    keep_input::handOverKeyMask();
    navigation::tick(sim_clockSeconds(), dt);
    sim_advanceClock(1.0 / 64);
}

inline void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

}  // namespace input_support
