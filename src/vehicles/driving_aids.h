#pragma once
// The driving aids for the vehicle the player drives: Brake Power takes extra speed off while the
// player brakes, Grip pushes the vehicle onto the road harder as it goes faster, and Vehicle Jump
// kicks it straight up to a chosen height and follows the jump, giving back what the game's
// suspension swallows in its first quarter second. All three act for the driver of a road vehicle
// only, never while noclip flies or a teleport runs.
//
// Owns the three options (Brake Power, Grip, Vehicle Jump Height), the two frame clocks, the jump
// being followed and the one-entry road-vehicle verdict cache, for the plug-in's run.
// Uses the game's timer, seat, physics and state natives (game/natives/), the travel activity flags
// (game/travel_flags.h), the vehicle catalog (game/models.h), the pads and the keyboard for the brake
// input, util::log and i18n.
// Runs on the UI script: the steps from vehicles::tick (the frame's vehicle step), jump also from its menu row.
#include <cstdint>
#include <string>

#include "core/types.h"

namespace driving_aids {

// Brake Power's list: "Stock", "2x", "3x", "5x", "10x", "Instant".
constexpr int kBrakeLevels = 6;

// The options (defaults: "Stock", 1.0, 3.0 m), as the Performance and Vehicle Jump rows edit them.
int& brakePower();
float& grip();
float& jumpHeight();

// The jump being followed; a new jump replaces it.
struct JumpTrack {
    bool active = false;
    bool rose = false;          // the vehicle has left the ground
    Entity vehicle;
    double start = 0;           // clock seconds
    double nextAllowed = 0;     // start + 1 s
    float kick = 0;             // m/s
    float askedHeight = 0;      // m
    float startZ = 0;           // the vehicle's height at the kick
    float highestRise = 0;      // m above startZ
    float speedAdded = 0;       // m/s given back after the kick
    int32_t frames = 0;         // frames followed
};
const JumpTrack& jumpTrack();

// Vehicle Jump's answers.
constexpr int kJumped = 0;
constexpr int kJumpTooSoon = 1;
constexpr int kJumpInAir = 2;
constexpr int kJumpRefused = 3;

// Not a boat, aircraft or trailer by the game and the vehicle catalog (the last key's answer kept).
bool isRoadVehicle(ModelKey key);
// Brake Power's share of the frame, while the player is in the vehicle.
void brakePowerStep(const Entity& vehicle);
// Grip's share of the frame, before the brake's.
void gripStep(const Entity& vehicle);
// Kicks the player's vehicle up to Vehicle Jump Height: kJumped, kJumpTooSoon, kJumpInAir, or
// kJumpRefused with the translated reason written when reason isn't null.
int jump(double now, std::string* reason);
// Follows the active jump once a frame: tops it up in its first 0.25 s and ends it.
void followJump(double now);
// Ends the followed jump with its log line saying how.
void endJump(const char* how);
// The player is on foot: the next frame of Brake Power and Grip starts their clocks again.
void resetFrameClocks();

// ---- the arithmetic of the steps ----
// The game timer's reading t against a step's clock: the clock becomes t; true with *dtMs set when the
// clock had a reading and 1 <= t - clock <= 250 ms.
bool frameTimeUsable(int32_t* clock, int32_t t, int32_t* dtMs);
// The factor the horizontal velocity is scaled by at a horizontal speed (>= 1 m/s), over dtMs, for a
// brake factor (0 Instant).
float brakeScale(float horizontalSpeed, int32_t dtMs, float factor);
// The downward change of velocity Grip gives at a speed over dtMs (0 below 1 m/s).
float gripPush(float gripOption, float speed, int32_t dtMs);
// Vehicle Jump's kick in m/s for a height option (clamped to 1 .. 10 m).
float jumpKick(float heightOption);
// What the top-up gives back t seconds after the kick at upward speed vz, after `added` given so far:
// what the game took beyond gravity, while that is over 0.25 m/s, up to half the kick in all.
float jumpTopUp(float kick, double t, float vz, float added);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetDrivingAidsState();

}  // namespace driving_aids
