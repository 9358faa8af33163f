#pragma once
// The three movement controllers that move the player's ped through the game's physics: the Run
// Speed push (on foot, up to five times normal speed, never in the air), the Super Jump (a jump to
// a chosen height, optionally at 45 degrees, with the ped protected from arming until a second after
// landing) and No Ragdoll's landing catch (a long drop ends on the feet).
//
// Owns one state per controller (the records below); each starts over when it is handed another ped.
// Uses game/natives.h for the physics and state natives, game/entities.h for the ped's position and
// the ground probe, player/effects.h for Freeze Player, God Mode, No Ragdoll and Jump Forward (45°),
// game/travel_flags.h to stand aside while noclip flies the ped or a teleport moves it.
// Runs on the UI script: the player's per-frame step calls them every frame (and the diagnostics lab
// calls applyRunSpeed for its speed test). Each clamps the frame time it is given to 0..0.1 s; a frame
// time that is no finite number counts as 0, a multiplier as 1 and a jump height as 1 m.
#include <cstdint>

#include "core/types.h"

namespace movement {

struct RunSpeedState {
    Entity ped;
    float boost = 0;           // the integral of the speed error
    float ramp = 0;            // 0..1 over 0.3 s of pushing
    float groundSpeed = 0;     // m/s, kept across the air phase for the air hold
    float sinceLastPush = 99;  // s
    bool airHoldLogged = false;
};

struct SuperJumpState {
    Entity ped;
    bool armed = false;
    bool launched = false;
    float launchTime = 0;  // s of climb before the launch counts as done
    float groundTime = 0;  // s on the ground after landing
    float pushX = 0, pushY = 0;  // m/s, the horizontal velocity the flight steers to
    bool steering = false;
    int32_t stuckCount = 0;
    Vec3 lastPosition;
    float peakHeight = 0;   // m
    float launchSpeed = 0;  // m/s
    float flightTime = 0;   // s
    float integralX = 0, integralY = 0, integralZ = 0;
    Vec3 previousVelocity;
    bool previousVelocitySet = false;
    float directionX = 0, directionY = 0;  // unit, horizontal
    bool landed = false;
    bool leftGround = false;
};

struct FallCatchState {
    bool airborne = false;
    bool tracking = false;
    double landedAt = 0;       // s, 0 = none
    double hoveringSince = 0;  // s, 0 = none
    double coolDownUntil = 0;  // s
    float peakHeight = 0, lastHeight = 0, steadyHeight = 0, lastSeenHeight = 0;  // m
};

// Pushes the ped on the ground towards its gait speed times the multiplier (1..5), holds a jump to
// the ground speed it left with; called while Run Speed is not 1.
void applyRunSpeed(const Entity& ped, float multiplier, float frameSeconds);
// Arms on a jump, launches the ped to the height (metres, below 1 taken as 1), steers the flight and
// stops it dead on a hard landing; called every frame while Super Jump is on.
void superJump(const Entity& ped, float height, float frameSeconds);
// Ends an armed jump, taking the protection off the ped it was given (unless God Mode or No Ragdoll
// keep their part); called when Super Jump goes off while armed and by turning the effects off.
void endSuperJump();
// No Ragdoll's landing catch: a drop of 3.5 m or more (or a hover part-way down) ends with the ped
// stopped on its feet; called every frame while No Ragdoll is on, with the frame's time in seconds.
void catchFall(const Entity& ped, double now);
// Forgets the landing catch's measurements: the controlled ped changed, or No Ragdoll went off.
void resetFallCatch();
// Forgets everything the three controllers learned or were handed since load (each test starts from it).
void resetMovementState();
// The ped can't ragdoll, with the game's ragdoll block flags.
void disableRagdoll(const Entity& ped);
// The ped can ragdoll again.
void enableRagdoll(const Entity& ped);

// The controllers' states as they are now, for tests and the lab's report.
const RunSpeedState& runSpeedState();
const SuperJumpState& superJumpState();
const FallCatchState& fallCatchState();

}  // namespace movement
