#pragma once
// The game's value types as they cross the native boundary.
#include <cstdint>

// A game entity handle: two 64-bit words kept exactly as a native returned them.
struct Entity {
    uint64_t w0 = 0;
    uint64_t w1 = 0;
};
inline bool operator==(const Entity& a, const Entity& b) { return a.w0 == b.w0 && a.w1 == b.w1; }
inline bool operator!=(const Entity& a, const Entity& b) { return !(a == b); }

// A position, direction or rotation; w is 0 whenever we build one.
struct Vec3 {
    float x = 0, y = 0, z = 0, w = 0;
};

// First word of MurmurHash3 x64-128 (seed 0) over the lower-cased model name; 0 means none.
using ModelKey = uint64_t;

// One pad in the XInput gamepad layout.
struct PadReport {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};
