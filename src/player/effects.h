#pragma once
// The Player page's switches and values: one record for the whole plug-in, read and written in place
// by the player's per-frame work, the run and jump controllers, the Player pages and the features that
// look at or change single flags (world, teleport, noclip, freecam).
//
// Owns the record, with the defaults below, for the plug-in's lifetime; nothing saves it by itself.
// Uses nothing.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), which never run at the same
// moment, so no lock is taken.
#include <cstdint>

namespace effects {

// Fields in this order; the twelve flags are also addressed by their index 0-11 (effectFlag).
struct Effects {
    uint8_t godMode = 0;                 // 0: invincible
    uint8_t invisible = 0;               // 1: hidden
    uint8_t freezePlayer = 0;            // 2: held in place
    uint8_t policeIgnoreYou = 0;         // 3
    uint8_t everyoneIgnoresYou = 0;      // 4
    uint8_t neverWanted = 0;             // 5: wanted level kept at 0, cap 0
    uint8_t noRagdoll = 0;               // 6
    uint8_t unlimitedStamina = 0;        // 7
    uint8_t unlimitedFocus = 0;          // 8
    uint8_t fastHealthRegeneration = 0;  // 9
    uint8_t superJump = 0;               // 10
    uint8_t jumpForward45 = 0;           // 11: super jumps leave at 45 degrees
    float jumpHeight = 5.0f;             // metres, clamped to 2..50 each frame by the player step
    float runSpeed = 1.0f;               // multiple of normal, clamped to 1..5 each frame; 1.0 = off
    int32_t stars = 0;                   // the level Set Wanted Level applies, 0..6
};

constexpr int kEffectFlagCount = 12;

// The one record; callers read and write its fields directly.
Effects* effects();
// The flag with that index (0 God Mode .. 11 Jump Forward (45°)) of a record, null for any other index.
uint8_t* effectFlag(Effects& record, int index);

}  // namespace effects
