/*
 * Steers an on-foot ped through three per-frame controllers: a push that raises running speed, a
 * jump that climbs, flies and lands in phases, and a catch that ends a long fall on the feet. Each
 * reads the ped's velocity, height and state tests, keeps its measurements in its own part of one
 * shared state, and answers with forces, a set velocity or a task reset. The jump holds
 * invincibility and ragdoll blocking from arming until endSuperJump hands them back. Run and jump
 * start over when the ped changes; the fall catch has no ped of its own and relies on its height
 * check.
 */
#include "player/movement.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "game/engine.h"
#include "game/entities.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/task.h"
#include "game/travel_flags.h"
#include "player/effects.h"

namespace {

// The three controllers' states, the UI script's alone: the player step hands them the frame.
struct State {
    movement::RunSpeedState run;
    movement::SuperJumpState jump;
    movement::FallCatchState fall;
};
State state;

// One mask serves both disableRagdoll and enableRagdoll, so that each bit set by the first is
// cleared by the second.
constexpr uint32_t kRagdollFlags = 0x3EFFF;

// States in which the game moves the ped itself, each asked with the ped alone; a controller acts
// only while every test of its list answers false, asked in this order.
constexpr uint64_t kRunSpeedExcluded[] = {natives::ped::kIsRagdoll,  natives::ped::kStateTest1,
                                          natives::ped::kStateTest2, natives::ped::kStateTest3,
                                          natives::ped::kStateTest4, natives::ped::kStateTest5};
constexpr uint64_t kJumpArmingExcluded[] = {natives::ped::kStateTest1, natives::ped::kStateTest2,
                                            natives::ped::kIsRagdoll};
constexpr uint64_t kFallCatchExcluded[] = {natives::entity::kIsDead,  natives::ped::kIsInWater,
                                           natives::ped::kStateTest1, natives::ped::kStateTest4,
                                           natives::ped::kStateTest2, natives::ped::kStateTest3,
                                           natives::ped::kStateTest6};

constexpr float kGravity = 9.81f;
// Longer frames count as 0.1 s, so a hitch can't make the integrals or timers leap.
constexpr float kLongestFrame = 0.1f;
// Run Speed: the gait speeds the multiplier scales, the push's limit and how fast it comes in.
constexpr float kSprintSpeed = 7.0f;
constexpr float kRunSpeed = 4.5f;
constexpr float kWalkSpeed = 1.6f;
// The move rate carries at most the first 15 % of the multiplier; forces supply whatever speed is
// still missing.
constexpr float kMostMoveRate = 1.15f;
constexpr float kMostPush = 70.0f;
constexpr float kPushGain = 0.8f;
constexpr float kRampSeconds = 0.3f;
constexpr float kAirHoldWindow = 0.6f;
// Super Jump.
constexpr float kLaunchSeconds = 0.12f;
constexpr float kLandedSeconds = 1.0f;
constexpr float kFastFall = -15.0f;
constexpr float kCushionedFall = -12.0f;
constexpr int kStuckFrames = 6;
constexpr float kMostForce = 20.0f;
// A drop this high ends stopped dead (Super Jump) or caught on the feet (No Ragdoll).
constexpr float kHardLanding = 3.5f;
// Landing catch.
constexpr float kPositionJump = 15.0f;
// Height change between two frames, while kHoverDrift bounds the total drift since the hover
// began.
constexpr float kHoverStill = 0.03f;
constexpr float kHoverDrift = 0.25f;
constexpr double kHoverSeconds = 0.25;
constexpr double kSettleSeconds = 0.1;
constexpr double kCatchCoolDown = 0.35;

// A value that is no finite number (a broken clock, a typed NaN) stands for the fallback, so it never
// reaches the game's physics nor stays in a controller's integrals.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// NaN, infinite and negative times become 0, which leaves each integral and timer where it was.
float frameTime(float frameSeconds) { return std::clamp(finiteOr(frameSeconds, 0.0f), 0.0f, kLongestFrame); }

template <size_t N>
bool anyState(const uint64_t (&tests)[N], const Entity& ped) {
    for (uint64_t test : tests)
        if (natives::ped::pedPassesTest(test, ped)) return true;
    return false;
}

bool inAir(const Entity& ped) { return natives::entity::entityIsInAir(ped) || natives::ped::pedIsAirborne(ped); }

Vec3 velocity(const Entity& ped) { return natives::entity::entityVelocity(ped); }
void setVelocity(const Entity& ped, float x, float y, float z) {
    natives::entity::setEntityVelocity(ped, entities::makeVec3(x, y, z));
}

// A force on the ped, in its own frame (x to its side, y ahead) or the world's.
void applyForce(const Entity& ped, const Vec3& force, bool inPedFrame) {
    natives::entity::applyForceToEntity(ped, force, inPedFrame);
}

// Stops the landing: the game's landing reset and no velocity left.
void stopDead(const Entity& ped) {
    natives::task::clearPedTasksOnFoot(ped);
    setVelocity(ped, 0, 0, 0);
}

// Turning protection off gives back only what the player's own switches don't claim: with godMode
// on, invincibility stays and only the ragdoll setting may be released.
void setJumpProtection(const Entity& ped, bool on) {
    const effects::Effects& effects = *effects::effects();
    if (on) {
        engine::setPedInvincible(ped, true);
        movement::disableRagdoll(ped);
        return;
    }
    if (!effects.godMode) engine::setPedInvincible(ped, false);
    if (!effects.noRagdoll) movement::enableRagdoll(ped);
}

// A new jump: the flight leaves along the run when the ped moves, else along where it faces.
void armSuperJump(const Entity& ped) {
    // Also runs when land chains a second jump, so leftovers of the previous flight must go here;
    // flight time and integrals are cleared later, when climb finishes.
    state.jump.launchTime = state.jump.groundTime = 0;
    state.jump.pushX = state.jump.pushY = 0;
    state.jump.steering = false;
    state.jump.stuckCount = 0;
    state.jump.landed = state.jump.leftGround = false;
    state.jump.armed = true;
    state.jump.launched = false;
    const Vec3 v = velocity(ped);
    const float speed = std::hypot(v.x, v.y);
    if (speed > 1.0f) {
        state.jump.directionX = v.x / speed;
        state.jump.directionY = v.y / speed;
    } else {
        const Vec3 f = natives::entity::entityForwardVector(ped);
        // The floor avoids dividing by zero when the forward vector has no horizontal part.
        const float length = std::max(std::hypot(f.x, f.y), 0.001f);
        state.jump.directionX = f.x / length;
        state.jump.directionY = f.y / length;
    }
    state.jump.lastPosition = natives::entity::entityPosition(ped);
    state.jump.peakHeight = state.jump.lastPosition.z;
    setJumpProtection(ped, true);
}

// The climb: the upward speed of the height asked for, held for the launch time.
void climb(const Entity& ped, float height, float dt) {
    state.jump.launchTime += dt;
    const Vec3 v = velocity(ped);
    // Ballistic launch speed, the square root of 2gh: a height of 5 m gives about 9.9 m/s. Heights
    // under 1 m count as 1 m, which also keeps the root's argument positive.
    const float launch = std::sqrt(std::max(height, 1.0f) * 2.0f * kGravity);
    // Horizontal speed equal to the launch speed makes the 45 degree angle.
    if (effects::effects()->jumpForward45) {
        state.jump.pushX = launch * state.jump.directionX;
        state.jump.pushY = launch * state.jump.directionY;
        setVelocity(ped, state.jump.pushX, state.jump.pushY, std::max(launch, v.z));
    } else {
        // Only raises the upward speed; a ped already rising faster keeps its own.
        if (launch > v.z) setVelocity(ped, v.x, v.y, launch);
        // Keeps the fastest horizontal velocity seen during the climb, which becomes the speed the
        // flight steers towards.
        if (std::hypot(v.x, v.y) > std::hypot(state.jump.pushX, state.jump.pushY)) {
            state.jump.pushX = v.x;
            state.jump.pushY = v.y;
        }
    }
    // At 60 frames a second this takes 8 frames. From the next airborne frame on, fly takes over
    // from climb with fresh integrals.
    if (state.jump.launchTime >= kLaunchSeconds) {
        state.jump.launched = true;
        state.jump.flightTime = 0;
        state.jump.integralX = state.jump.integralY = state.jump.integralZ = 0;
        state.jump.previousVelocitySet = false;
        state.jump.launchSpeed = launch;
        // A jump from standing has almost no push, so its flight is left free sideways.
        state.jump.steering = std::hypot(state.jump.pushX, state.jump.pushY) > 0.5f;
    }
}

// The flight: forces that keep the horizontal velocity on the push and the vertical on the ballistic
// curve of the launch speed, a wall that holds the ped switching the steering off.
void fly(const Entity& ped, float dt) {
    const Vec3 position = natives::entity::entityPosition(ped);
    state.jump.peakHeight = std::max(state.jump.peakHeight, position.z);
    state.jump.groundTime = 0;
    const Vec3 v = velocity(ped);
    state.jump.flightTime += dt;
    if (state.jump.steering) {
        // Distance the push should cover this frame. At 12 m/s and 1/60 s that is 0.2 m, so moving
        // less than about 0.067 m counts as stuck. Steps up to 0.02 m are too small to judge and
        // reset the count.
        const float step = std::hypot(state.jump.pushX, state.jump.pushY) * dt;
        const float moved = std::hypot(position.x - state.jump.lastPosition.x, position.y - state.jump.lastPosition.y);
        if (step > 0.02f && moved < step / 3.0f) {
            // Needs six stuck frames in a row; steering then stays off until the next jump is
            // armed.
            if (++state.jump.stuckCount >= kStuckFrames) state.jump.steering = false;
        } else {
            state.jump.stuckCount = 0;
        }
    }
    Vec3 smoothed = v;
    // Averages two frames' velocity to soften jitter in the error; the first flight frame has no
    // predecessor and uses the raw value.
    if (state.jump.previousVelocitySet) {
        smoothed.x = (v.x + state.jump.previousVelocity.x) / 2;
        smoothed.y = (v.y + state.jump.previousVelocity.y) / 2;
        smoothed.z = (v.z + state.jump.previousVelocity.z) / 2;
    }
    state.jump.previousVelocity = v;
    state.jump.previousVelocitySet = true;
    const float ex = state.jump.steering ? state.jump.pushX - smoothed.x : 0;
    const float ey = state.jump.steering ? state.jump.pushY - smoothed.y : 0;
    // The wanted vertical speed falls with flight time: launched at 9.9 m/s, it is about 5.0 after
    // half a second. Below kFastFall the error is zero, so the integral holds its value instead of
    // growing.
    const float ez = v.z < kFastFall ? 0 : state.jump.launchSpeed - kGravity * state.jump.flightTime - smoothed.z;
    const auto limit = [](float value) { return std::clamp(value, -kMostForce, kMostForce); };
    // Clamping the integrals keeps a long-lasting error from building up a force that would take
    // many frames to unwind.
    state.jump.integralX = state.jump.steering ? limit(state.jump.integralX + ex * dt) : 0;
    state.jump.integralY = state.jump.steering ? limit(state.jump.integralY + ey * dt) : 0;
    state.jump.integralZ = limit(state.jump.integralZ + ez * dt);
    // Proportional plus integral correction, applied in world axes because the push is a world
    // velocity.
    applyForce(ped,
               entities::makeVec3(limit(0.8f * ex + 4 * state.jump.integralX), limit(0.8f * ey + 4 * state.jump.integralY),
                              limit(0.8f * ez + 2 * state.jump.integralZ)),
               false);
    // Looks a quarter of a second ahead, at least 4 m: falling at 20 m/s, the speed is cut to 12
    // m/s once the ground is less than 5 m below. If no ground is found, the fall is left alone.
    if (v.z < kFastFall) {
        float ground = 0;
        if (entities::groundZ(position, &ground) && std::max(-v.z * 0.25f, 4.0f) > position.z - ground &&
            position.z > ground - 1)
            setVelocity(ped, v.x, v.y, kCushionedFall);
    }
    // Must come after the stuck test, which compares against the previous frame's position.
    state.jump.lastPosition = position;
}

// Back on the ground after a launch: a hard landing stops dead, a jump pressed again after the ped
// left the ground starts the next one, and a second on the ground ends the jump.
void land(const Entity& ped, bool airborne, float dt) {
    const Vec3 position = natives::entity::entityPosition(ped);
    state.jump.lastPosition = position;
    // A bounce after touchdown pauses the ground timer without resetting it, and no flight forces
    // return.
    if (airborne) return;
    state.jump.landed = true;
    if (natives::ped::pedIsJumping(ped)) {
        // On touchdown the ped may still report the jump that brought it here. The flag is set
        // once it is seen on the ground and not jumping, so only a later jump re-arms.
        if (state.jump.leftGround) {
            armSuperJump(ped);
            return;
        }
    } else {
        state.jump.leftGround = true;
    }
    // Checked before the ground time grows, so it judges the touchdown itself; lowering the peak
    // keeps the same drop from counting twice.
    if (state.jump.groundTime == 0 && state.jump.peakHeight - position.z >= kHardLanding) {
        stopDead(ped);
        state.jump.peakHeight = position.z;
    }
    state.jump.groundTime += dt;
    if (state.jump.groundTime >= kLandedSeconds) movement::endSuperJump();
}

// Zero in either time means that timer isn't running. The peak is left as it is, since the next
// airborne frame replaces it once landedAt is zero.
void clearFallMeasurements() {
    state.fall.landedAt = state.fall.hoveringSince = 0;
    state.fall.airborne = false;
}

// Dropping the tracking makes the next frame start a new height history, and the cool-down blocks
// another catch for 0.35 s.
void catchNow(const Entity& ped, double now) {
    stopDead(ped);
    clearFallMeasurements();
    state.fall.tracking = false;
    state.fall.coolDownUntil = now + kCatchCoolDown;
}

}  // namespace

namespace movement {

void applyRunSpeed(const Entity& ped, float requestedMultiplier, float frameSeconds) {
    const float dt = frameTime(frameSeconds);
    const float multiplier = finiteOr(requestedMultiplier, 1.0f);
    if (ped != state.run.ped) {
        state.run = RunSpeedState{};
        state.run.ped = ped;
    }
    state.run.sinceLastPush += dt;
    // Set before the early returns below, so the move rate follows the multiplier even in frames
    // that get no push.
    natives::ped::setPedMoveRate(ped, std::min(multiplier, kMostMoveRate));
    const Vec3 v = velocity(ped);
    const float speed = std::hypot(v.x, v.y);
    if (natives::entity::entityIsInAir(ped) || natives::ped::pedIsAirborne(ped) || natives::ped::pedIsJumping(ped)) {
        state.run.boost = state.run.ramp = 0;
        // A jump keeps the speed it had on the ground: what the last push added is taken back.
        if (state.run.sinceLastPush < kAirHoldWindow && speed > state.run.groundSpeed + 0.5f && speed > 0.1f) {
            // Scales the horizontal velocity back and leaves the vertical alone: 10 m/s in the air
            // after 7 on the ground is multiplied by 0.7.
            const float held = state.run.groundSpeed / speed;
            setVelocity(ped, v.x * held, v.y * held, v.z);
            if (!state.run.airHoldLogged) {
                util::log("run speed: in the air at %.1f m/s, held to the %.1f m/s you had on the ground", speed,
                          state.run.groundSpeed);
                state.run.airHoldLogged = true;
            }
        }
        return;
    }
    if (!natives::ped::pedIsOnFoot(ped) || anyState(kRunSpeedExcluded, ped) || noclip::isActive()) {
        state.run.boost = state.run.ramp = 0;
        return;
    }
    state.run.groundSpeed = speed;
    state.run.airHoldLogged = false;
    const float gait = natives::ped::pedIsSprinting(ped) ? kSprintSpeed
                       : natives::ped::pedIsRunning(ped) ? kRunSpeed
                       : natives::ped::pedIsWalking(ped) ? kWalkSpeed
                                                         : 0.0f;
    // Under half the gait speed the ped is starting off or blocked, and pushing then would only
    // build up boost; for a sprint the limit is 3.5 m/s.
    if (multiplier <= 1.001f || gait <= 0 || speed < gait * 0.5f) {
        state.run.boost = state.run.ramp = 0;
        return;
    }
    const float target = gait * multiplier;
    // Capped at the target, so a jump never keeps an overshoot.
    state.run.groundSpeed = std::min(speed, target);
    // Base push estimated from the extra speed wanted: sprinting at multiplier 2 gives (14 - 7) /
    // 0.8 = 8.75. Boost then corrects what this estimate misses.
    const float held = (target - gait) / kPushGain;
    // The lower bound of -held lets boost cancel the base push but not reverse it, so a ped above
    // the target coasts rather than being braked.
    state.run.boost = std::max(std::min(state.run.boost + (target - speed) * 2.5f * dt / kPushGain, kMostPush), -held);
    state.run.ramp = std::min(state.run.ramp + dt / kRampSeconds, 1.0f);
    const float push = std::clamp((state.run.boost + held) * state.run.ramp, 0.0f, kMostPush);
    if (push <= 0) return;
    // Along the direction of travel, in the ped's own frame.
    const Vec3 f = natives::entity::entityForwardVector(ped);
    // Projects the direction of travel on the ped's right and forward axes: facing +y while moving
    // along +x gives all sideways and no forward push. Speed can't be zero here, as the gait check
    // has returned by then.
    const float sideways = (f.y * v.x - f.x * v.y) / speed * push;
    const float forward = (f.x * v.x + f.y * v.y) / speed * push;
    applyForce(ped, entities::makeVec3(sideways, forward, 0), true);
    state.run.sinceLastPush = 0;
}

void superJump(const Entity& ped, float requestedHeight, float frameSeconds) {
    const float dt = frameTime(frameSeconds);
    const float height = finiteOr(requestedHeight, 1.0f);
    if (ped != state.jump.ped) {
        // The former ped gets its protection back before the state that remembers it is
        // overwritten.
        if (state.jump.armed && entities::entityExists(state.jump.ped)) setJumpProtection(state.jump.ped, false);
        state.jump = SuperJumpState{};
        state.jump.ped = ped;
    }
    const effects::Effects& effects = *effects::effects();
    if (!state.jump.armed) {
        if (!natives::ped::pedIsJumping(ped) || !natives::ped::pedIsOnFoot(ped) || anyState(kJumpArmingExcluded, ped) ||
            effects.freezePlayer || noclip::isActive() || teleport::isBusy())
            return;
        // Falls through on purpose, so the climb can start in the frame that arms the jump.
        armSuperJump(ped);
    }
    if (effects.freezePlayer || noclip::isActive() || teleport::isBusy() || !natives::ped::pedIsOnFoot(ped) ||
        natives::ped::pedIsDeadOrDying(ped)) {
        endSuperJump();
        return;
    }
    const bool airborne = inAir(ped);
    disableRagdoll(ped);
    // Before launch, a ped still jumping on the ground is waited for; one neither airborne nor
    // jumping has lost its jump, and protection ends.
    if (!state.jump.launched) {
        if (airborne) {
            climb(ped, height, dt);
        } else if (!natives::ped::pedIsJumping(ped)) {
            endSuperJump();
        }
        return;
    }
    // Once landed is set, later airborne frames go to land, so a bounce doesn't restart the
    // flight.
    if (airborne && !state.jump.landed) {
        fly(ped, dt);
    } else {
        land(ped, airborne, dt);
    }
}

void endSuperJump() {
    // May be called at any time: with no jump armed, or the ped gone, only the flags are cleared.
    if (state.jump.armed && entities::entityIsSet(state.jump.ped) && entities::entityExists(state.jump.ped))
        setJumpProtection(state.jump.ped, false);
    state.jump.armed = state.jump.launched = false;
}

void catchFall(const Entity& ped, double now) {
    if (!natives::ped::pedIsOnFoot(ped) || effects::effects()->freezePlayer || noclip::isActive() || teleport::isBusy() ||
        anyState(kFallCatchExcluded, ped)) {
        clearFallMeasurements();
        state.fall.tracking = false;
        return;
    }
    const bool airborne = natives::entity::entityIsInAir(ped);
    const float z = natives::entity::entityPosition(ped).z;
    // A jump in height between frames is a teleport, not a fall.
    if (state.fall.tracking && std::fabs(z - state.fall.lastSeenHeight) > kPositionJump) clearFallMeasurements();
    state.fall.lastSeenHeight = z;
    state.fall.tracking = true;
    if (airborne) {
        if (!state.fall.airborne) {
            // While a hard landing is waiting to be caught, a small hop keeps the old peak: after
            // a drop from 20 m to 10 m, a bounce to 10.5 m is still measured from 20.
            if (state.fall.landedAt == 0 || z > state.fall.peakHeight) state.fall.peakHeight = z;
            state.fall.landedAt = state.fall.hoveringSince = 0;
            state.fall.lastHeight = state.fall.steadyHeight = z;
            state.fall.airborne = true;
            return;
        }
        state.fall.peakHeight = std::max(state.fall.peakHeight, z);
        const float dz = z - state.fall.lastHeight;
        state.fall.lastHeight = z;
        if (state.fall.peakHeight - z < kHardLanding) return;
        // Held part-way down (on a ledge the game calls air): caught once it stays still.
        if (state.fall.hoveringSince == 0 && std::fabs(dz) < kHoverStill) {
            state.fall.hoveringSince = now;
            state.fall.steadyHeight = z;
        }
        // Catches slow sliding that each frame alone would pass: 0.02 m a frame exceeds the 0.25 m
        // drift after 13 frames, and the timer starts again.
        if (state.fall.hoveringSince != 0 && std::fabs(z - state.fall.steadyHeight) > kHoverDrift)
            state.fall.hoveringSince = 0;
        if (state.fall.hoveringSince != 0 && now >= state.fall.coolDownUntil && now - state.fall.hoveringSince >= kHoverSeconds)
            catchNow(ped, now);
        return;
    }
    if (state.fall.airborne) {
        state.fall.hoveringSince = 0;
        state.fall.airborne = false;
        if (state.fall.peakHeight - z >= kHardLanding) state.fall.landedAt = now;
    }
    // Runs on ground frames only, giving the landing 0.1 s to settle; during the cool-down
    // landedAt stays set, so the catch is delayed rather than lost.
    if (state.fall.landedAt != 0 && now >= state.fall.coolDownUntil && now - state.fall.landedAt >= kSettleSeconds) catchNow(ped, now);
}

void resetFallCatch() { state.fall = FallCatchState{}; }

// Clears memory only and gives no protection back to a ped, so a jump under way has to be ended
// with endSuperJump first.
void resetMovementState() { state = State{}; }

void disableRagdoll(const Entity& ped) {
    engine::setPedCanRagdoll(ped, false);
    natives::ped::setPedRagdollBlockingFlags(ped, kRagdollFlags);
}

void enableRagdoll(const Entity& ped) {
    engine::setPedCanRagdoll(ped, true);
    natives::ped::clearPedRagdollBlockingFlags(ped, kRagdollFlags);
}

// These three return references to the live state, so their values change with the next step; copy
// them to compare frames.
const RunSpeedState& runSpeedState() { return state.run; }
const SuperJumpState& superJumpState() { return state.jump; }
const FallCatchState& fallCatchState() { return state.fall; }

}  // namespace movement
