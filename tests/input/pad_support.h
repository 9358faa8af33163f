#pragma once
// The own HID reader in the input tests: it runs on a thread of its own in real time, so tests let
// the virtual clock and real time go on together.
#include <windows.h>

#include "sim.h"
#include "input/hid_pads.h"

namespace pad_support {

// Without polls the reader ends 3 s on: the clock goes on until it has.
inline void endReader() {
    for (int i = 0; i < 400 && hid_pads::readerRunning(); ++i) {
        sim_advanceClock(0.1);
        SleepEx(2, FALSE);  // Sleep itself is the virtual clock's in this executable
    }
}

// Frames a little apart in real time, each followed by the read, until the test holds.
template <typename Read, typename Test>
bool framesUntil(Read read, Test test, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
        sim_runFrames(1);
        read();
        if (test()) return true;
        SleepEx(2, FALSE);
    }
    return false;
}

}  // namespace pad_support
