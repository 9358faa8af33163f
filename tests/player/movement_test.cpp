/*
 * Drives the run speed, super jump and landing catch controllers against the simulator and judges
 * them by what reaches the game: native call counts, the words of the last call, body flags,
 * positions and log lines. Each test gets a new ped at ground height, with the effects record and
 * the controllers' state reset, because both live outside the fixture. A frame is one controller
 * call and then one simulated frame, so a controller acts on what the previous frame left. runJump
 * sums a whole jump up in a JumpRun, and expectStoodAside puts the three controllers through one
 * trial each.
 */
#include "player/movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "game/slots.h"
#include "game/travel_flags.h"
#include "player/effects.h"
#include "sim.h"

namespace {

// Ramp checks depend on this step: at 1/60 s, a ramp of 0.3 s takes 18 calls.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kGround = 30.0f;
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ULL;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ULL;
constexpr uint64_t kResetLanding = 0x834CDF67555CB075ULL;
// Holds both speeds of the air-hold test, the 12 m/s it forces and the 9 m/s it had on the ground,
// so a change to either number there must be made here too.
constexpr char kAirHoldLine[] = "run speed: in the air at 12.0 m/s, held to the 9.0 m/s you had on the ground";

// Copies the bytes instead of casting a pointer, which would break the aliasing rules.
float floatBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The vector a native got in its words at `at` ({x, y}, {z, w}).
Vec3 pushedVector(uint64_t hash, int at) {
    uint64_t words[16] = {};
    // The vector takes two words, so a call with fewer than at + 2 words gives a zero vector
    // instead of reading words that were never filled.
    if (sim_lastNativeArgs(hash, words, 16) < at + 2) return Vec3{};
    // One word carries two floats: x in the low 32 bits, y in the high 32. z is the low half of
    // the next word, and its high half is ignored.
    return Vec3{floatBits(static_cast<uint32_t>(words[at])), floatBits(static_cast<uint32_t>(words[at] >> 32)),
                floatBits(static_cast<uint32_t>(words[at + 1])), 0};
}

float horizontal(const Vec3& v) { return std::hypot(v.x, v.y); }

// What a super jump did, frame by frame until it ended.
struct JumpRun {
    // Stays 0 until the first launched frame; runJump uses that 0 to take the value just once.
    float launchSpeed = 0;
    float climbSpeed = 0;  // the highest upward speed the climb set
    // Starts far below any height used here, so the first frame's position replaces it.
    float peak = -1e9f;
    // Resets counted during this jump alone, as the difference between two readings of the call
    // counter.
    uint64_t landingResets = 0;
    bool protectedThroughout = true;
    Vec3 start, end;
};

// A kinematic ped of its own for each test, so that every controller starts over with it.
struct MovementTest : ::testing::Test {
    Entity ped;

    void SetUp() override {
        *effects::effects() = effects::Effects{};
        // The controllers remember a ped and their measurements between calls, so without this a
        // test would begin with what the last one left.
        movement::resetMovementState();
        sim_setGroundHeight(kGround);
        const Vec3 at{10, 20, kGround, 0};
        ped = sim_addEntity(SIM_PED, 0x1001, &at, 0);
        sim_setPedKinematic(ped, 1);
    }
    void TearDown() override {
        // Ends a jump that is still armed while its ped exists; the ped is removed next.
        movement::endSuperJump();
        sim_removeEntity(ped);
        // The wall belongs to the simulator, not to the ped, so it would still stand in the next
        // test.
        sim_setWall(nullptr, nullptr);
        *effects::effects() = effects::Effects{};
    }

    Vec3 position() const {
        Vec3 at;
        sim_entityPosition(ped, &at);
        return at;
    }
    Vec3 velocity() const {
        SimMotion motion{};
        sim_pedMotion(ped, &motion);
        return motion.velocity;
    }
    void setVelocity(float x, float y, float z) {
        const Vec3 v{x, y, z, 0};
        sim_setPedVelocity(ped, &v);
    }
    void moveTo(float x, float y, float z) {
        const Vec3 at{x, y, z, 0};
        sim_setEntityPosition(ped, &at);
    }
    uint32_t flags() const {
        SimBodyState state{};
        sim_bodyState(ped, &state);
        return state.flags;
    }
    // n frames of the controller, each followed by the game's frame.
    void frames(int n, const std::function<void()>& controller) {
        for (int i = 0; i < n; ++i) {
            controller();
            sim_runFrames(1);
        }
    }
    // Whether each controller stood aside (run: no push; jump: not armed; fall: no landing caught) for
    // a sprint at five times, a jump pressed and a 3.6 m drop, one after the other.
    void expectStoodAside(bool run, bool jump, bool fall) {
        // Each flag says whether the controller is expected to stay away, and the checks compare
        // for equality. A controller that acts when it should not fails, and so does one that
        // stays idle when it should act.
        sim_setPedGait(ped, SIM_GAIT_SPRINT);
        setVelocity(0, 7, 0);
        const uint64_t forces = sim_nativeCallsOf(kApplyForce);
        movement::applyRunSpeed(ped, 5.0f, kStep);
        EXPECT_EQ(sim_nativeCallsOf(kApplyForce) == forces, run);

        sim_setPedGait(ped, SIM_GAIT_STILL);
        setVelocity(0, 0, 0);
        sim_pedJump(ped);
        movement::superJump(ped, 10.0f, kStep);
        // Arming is read straight after the one call, before any frame runs, so the answer does
        // not depend on how the flight goes.
        EXPECT_EQ(movement::superJumpState().armed, !jump);
        movement::endSuperJump();
        // Frames without a controller let the pressed jump play out before the drop is set up.
        frames(120, [] {});

        // Forgets earlier measurements, so that the move up to 3.6 m is not taken as part of a
        // fall. That height is just above the limit, which lies between the 3.4 m and 3.6 m of the
        // drop test.
        movement::resetFallCatch();
        moveTo(10, 20, kGround + 3.6f);
        const uint64_t catches = sim_nativeCallsOf(kResetLanding);
        frames(120, [&] { movement::catchFall(ped, sim_clockSeconds()); });
        EXPECT_EQ(sim_nativeCallsOf(kResetLanding) == catches, fall);
    }
    // Presses jump and runs the Super Jump until it ends; afterEach runs after each call.
    JumpRun runJump(float height, const std::function<void()>& afterEach = {}) {
        JumpRun run;
        // Read before the jump is pressed, so that peak and distance are measured from the
        // standing position.
        run.start = position();
        const uint64_t resets = sim_nativeCallsOf(kResetLanding);
        sim_pedJump(ped);
        // The cap keeps a jump that never ends from hanging the test. Normally the loop leaves
        // through the break, once superJump has disarmed itself.
        for (int i = 0; i < 900; ++i) {
            movement::superJump(ped, height, kStep);
            const movement::SuperJumpState& state = movement::superJumpState();
            if (!state.armed) break;
            // Before the launch the controller sets the climb's velocity itself, so the highest z
            // it passed is kept. After the launch the state's own launchSpeed is read instead.
            if (!state.launched && sim_nativeCallsOf(kSetVelocity) > 0)
                run.climbSpeed = std::max(run.climbSpeed, pushedVector(kSetVelocity, 2).z);
            if (state.launched && run.launchSpeed == 0) run.launchSpeed = state.launchSpeed;
            const uint32_t protection = SIM_INVINCIBLE | SIM_NO_RAGDOLL;
            // Both bits must be set after every armed call; one frame without either turns the
            // result false for good.
            run.protectedThroughout = run.protectedThroughout && (flags() & protection) == protection;
            if (afterEach) afterEach();
            sim_runFrames(1);
            // Sampled after the simulated frame, so it sees the height that frame reached.
            run.peak = std::max(run.peak, position().z);
        }
        run.landingResets = sim_nativeCallsOf(kResetLanding) - resets;
        run.end = position();
        return run;
    }
};

// ---- Run Speed ----

TEST_F(MovementTest, SprintAtFiveTimesAimsAt35MetresASecondWithAPushThatRampsInAndStaysUnder70) {
    // The target is the sprint's 7 m/s times 5, which is 35 m/s.
    sim_setPedGait(ped, SIM_GAIT_SPRINT);
    setVelocity(0, 7, 0);
    std::vector<float> pushes;
    frames(360, [&] {
        const uint64_t before = sim_nativeCallsOf(kApplyForce);
        movement::applyRunSpeed(ped, 5.0f, kStep);
        // The counter tells whether this call pushed; without that check the words of an older
        // push would be recorded again.
        if (sim_nativeCallsOf(kApplyForce) > before) pushes.push_back(horizontal(pushedVector(kApplyForce, 3)));
        // Each call adds 1/60 / 0.3 = 1/18 to the ramp: after 17 pushes it is about 0.94, after 18
        // it is full. These sizes line up with frames because every frame pushes, which the count
        // of 360 below confirms.
        if (pushes.size() == 17) {
            EXPECT_LT(movement::runSpeedState().ramp, 1.0f);
        } else if (pushes.size() == 18) {
            EXPECT_FLOAT_EQ(movement::runSpeedState().ramp, 1.0f);
        }
    });
    EXPECT_NEAR(horizontal(velocity()), 35.0f, 0.5f);
    ASSERT_EQ(pushes.size(), 360u);
    // The first push has one ramp step behind it, so it must stay under 70 / 18, about 3.9.
    EXPECT_LT(pushes.front(), 70.0f * kStep / 0.3f);
    EXPECT_LE(*std::max_element(pushes.begin(), pushes.end()), 70.0f);
    // The push is in the ped's own frame: straight ahead when it runs where it faces.
    uint64_t words[16] = {};
    ASSERT_EQ(sim_lastNativeArgs(kApplyForce, words, 16), 13);
    EXPECT_EQ(words[8], 1u);
    EXPECT_NEAR(pushedVector(kApplyForce, 3).x, 0.0f, 1e-3f);
}

TEST_F(MovementTest, NoPushAtOneOrStandingOrCreeping) {
    const struct {
        float multiplier;
        int gait;
        float speed;
        bool pushes;
    } cases[] = {
        {1.001f, SIM_GAIT_SPRINT, 7.0f, false},
        {5.0f, SIM_GAIT_STILL, 0.0f, false},
        {5.0f, SIM_GAIT_RUN, 2.2f, false},  // under half of 4.5
        {5.0f, SIM_GAIT_RUN, 2.3f, true},
        {1.01f, SIM_GAIT_WALK, 1.6f, true},
    };
    for (const auto& c : cases) {
        sim_setPedGait(ped, c.gait);
        setVelocity(0, c.speed, 0);
        const uint64_t before = sim_nativeCallsOf(kApplyForce);
        movement::applyRunSpeed(ped, c.multiplier, kStep);
        EXPECT_EQ(sim_nativeCallsOf(kApplyForce) > before, c.pushes) << c.multiplier << " " << c.gait << " " << c.speed;
    }
}

TEST_F(MovementTest, AJumpRightAfterAPushIsHeldToTheGroundSpeedAndLoggedOnce) {
    sim_setPedGait(ped, SIM_GAIT_SPRINT);
    setVelocity(0, 9, 0);
    // This call on the ground records the 9 m/s that the hold falls back to once the ped is in the
    // air.
    movement::applyRunSpeed(ped, 5.0f, kStep);
    EXPECT_FLOAT_EQ(movement::runSpeedState().groundSpeed, 9.0f);
    sim_pedJump(ped);
    // Searching from the current end of the log keeps lines of earlier tests out of the result.
    const int from = sim_logCount();
    int frame = 0;
    frames(6, [&] {
        // Puts the ped back to 12 m/s before each call, so every frame has something to hold. The
        // vertical speed is passed through, or the jump itself would be cut off.
        setVelocity(0, 12, velocity().z);
        const uint64_t before = sim_nativeCallsOf(kSetVelocity);
        movement::applyRunSpeed(ped, 5.0f, kStep);
        // Every frame of the hold sets the velocity once: a frame that skips it keeps the 12 m/s.
        EXPECT_EQ(sim_nativeCallsOf(kSetVelocity), before + 1) << "frame " << frame;
        const Vec3 held = pushedVector(kSetVelocity, 2);
        EXPECT_NEAR(held.y, 9.0f, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(held.x, 0.0f, 1e-3f) << "frame " << frame;
        ++frame;
    });
    const int first = sim_findLog(kAirHoldLine, from);
    EXPECT_GE(first, 0);
    // Looks for any later run speed line, not just the same text, so six held frames may log one
    // line between them.
    EXPECT_EQ(sim_findLog("run speed:", first + 1), -1);
}

TEST_F(MovementTest, ANumberThatIsNoNumberPushesNothingAndBreaksNoLaterFrame) {
    const float nan = std::nanf("");
    sim_setPedGait(ped, SIM_GAIT_SPRINT);
    setVelocity(0, 7, 0);
    const uint64_t before = sim_nativeCallsOf(kApplyForce);
    // A multiplier that is not a number must leave the ped's move rate at 1 as well as push
    // nothing.
    movement::applyRunSpeed(ped, nan, kStep);
    EXPECT_EQ(sim_nativeCallsOf(kApplyForce), before);
    SimMotion motion{};
    sim_pedMotion(ped, &motion);
    EXPECT_FLOAT_EQ(motion.moveRate, 1.0f);
    // A frame time that is no number counts as no time: the next frames push as usual.
    movement::applyRunSpeed(ped, 5.0f, nan);
    // The boost carries over from call to call, and a NaN in it would survive every later sum, so
    // it is checked before the normal frames run.
    EXPECT_TRUE(std::isfinite(movement::runSpeedState().boost));
    frames(30, [&] { movement::applyRunSpeed(ped, 5.0f, kStep); });
    EXPECT_TRUE(std::isfinite(horizontal(pushedVector(kApplyForce, 3))));
    EXPECT_GT(horizontal(velocity()), 7.5f);
    // A jump height that is no number launches as the least, 1 m.
    EXPECT_NEAR(runJump(nan).launchSpeed, 4.429f, 0.005f);
}

// ---- Super Jump ----

TEST_F(MovementTest, JumpHeightSetsTheLaunchSpeedWithOneMetreTheLeast) {
    const struct {
        float height;
        float launch;
    } cases[] = {{10.0f, 14.007f}, {0.5f, 4.429f}};
    for (const auto& c : cases) {
        const JumpRun run = runJump(c.height);
        EXPECT_NEAR(run.launchSpeed, c.launch, 0.005f) << c.height;
        EXPECT_NEAR(run.climbSpeed, c.launch, 0.005f) << c.height;
        // The flight follows the launch's curve: at least the height asked, not much more.
        EXPECT_GE(run.peak - run.start.z, std::max(c.height, 1.0f)) << c.height;
        // For 10 m the peak may lie between 10 and 12.5 m above the start; for 0.5 m the bounds
        // are 1 and 3.5 m, since the least height applies here too.
        EXPECT_LE(run.peak - run.start.z, std::max(c.height, 1.0f) + 2.5f) << c.height;
        EXPECT_TRUE(run.protectedThroughout) << c.height;
        // With god mode and no ragdoll off, the end of the jump must take back the protection that
        // the flight had.
        EXPECT_FALSE(flags() & SIM_INVINCIBLE) << c.height;
        EXPECT_FALSE(flags() & SIM_NO_RAGDOLL) << c.height;
    }
}

TEST_F(MovementTest, JumpForwardFromStandingLeavesAlongTheForwardVector) {
    effects::effects()->jumpForward45 = 1;
    sim_setEntityHeading(ped, 0.5235988f);  // forward at 30 degrees (in radians) is (-0.5, 0.866)
    const JumpRun run = runJump(10.0f);
    const float dx = run.end.x - run.start.x, dy = run.end.y - run.start.y;
    const float distance = std::hypot(dx, dy);
    // The direction is found by dividing by the distance, so a jump that went almost nowhere has
    // to stop the test here.
    ASSERT_GT(distance, 5.0f);
    EXPECT_NEAR(dx / distance, -0.5f, 0.02f);
    EXPECT_NEAR(dy / distance, 0.866f, 0.02f);
    // At 45 degrees the forward speed equals the upward launch speed, so x gets -0.5 * 14.007,
    // about -7.0. The state can still be read after the jump has ended.
    EXPECT_NEAR(movement::superJumpState().pushX, -0.5f * 14.007f, 0.01f);
}

TEST_F(MovementTest, AWallSwitchesTheSteeringOffAfterSixHeldFrames) {
    // The run without a wall is the control: it shows that steering stays on for a whole flight
    // when nothing blocks it.
    for (const bool wall : {false, true}) {
        // The first flight ends far from where it began, so the second is put back to start 1.5 m
        // from the wall.
        const Vec3 start{10, 20, kGround, 0};
        sim_setEntityPosition(ped, &start);
        // The wall stands at y = 21.5 across the path, with its normal facing back towards the
        // ped, which sprints along +y.
        const Vec3 point{10, 21.5f, kGround, 0}, normal{0, -1, 0, 0};
        sim_setWall(wall ? &point : nullptr, wall ? &normal : nullptr);
        sim_setPedGait(ped, SIM_GAIT_SPRINT);
        setVelocity(0, 7, 0);
        std::vector<std::pair<int, bool>> flight;  // stuck count, steering
        runJump(10.0f, [&] {
            const movement::SuperJumpState& state = movement::superJumpState();
            // Frames of the climb and of the landing are left out; the list holds the free flight
            // alone.
            if (state.launched && !state.landed) flight.emplace_back(state.stuckCount, state.steering);
        });
        ASSERT_GT(flight.size(), 20u);
        EXPECT_TRUE(flight.front().second);
        const auto off = std::find_if(flight.begin(), flight.end(), [](const auto& f) { return !f.second; });
        if (!wall) {
            EXPECT_EQ(off, flight.end());
            continue;
        }
        ASSERT_NE(off, flight.end());
        // The loop below steps back five entries from this one, so there must be that many.
        ASSERT_GE(off - flight.begin(), 5);
        EXPECT_EQ(off->first, 6);
        for (int back = 1; back <= 5; ++back) {
            // Counting back from the 6 that switches steering off, the frames before it must read
            // 5, 4, 3, 2, 1 with steering still on. The count therefore rises by one a frame
            // without a gap.
            EXPECT_EQ((off - back)->first, 6 - back);
            EXPECT_TRUE((off - back)->second);
        }
        sim_setPedGait(ped, SIM_GAIT_STILL);
    }
}

TEST_F(MovementTest, AHardSuperJumpLandingStopsDeadOnTheFirstGroundFrame) {
    const struct {
        float height;
        uint64_t resets;
    } cases[] = {{10.0f, 1}, {1.0f, 0}};
    // A landing from 10 m calls the reset native exactly once, while one from 1 m is soft enough
    // to need none. More than one call would mean that later ground frames were handled again.
    for (const auto& c : cases) EXPECT_EQ(runJump(c.height).landingResets, c.resets) << c.height;
}

TEST_F(MovementTest, TheEndKeepsWhatGodModeAndNoRagdollHold) {
    const struct {
        uint8_t godMode, noRagdoll;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // The flags carry over between cases: {1, 0} leaves the ped invincible, and the jump of {0, 1}
    // has to clear that at its end while keeping no ragdoll.
    for (const auto& c : cases) {
        effects::effects()->godMode = c.godMode;
        effects::effects()->noRagdoll = c.noRagdoll;
        runJump(2.0f);
        EXPECT_EQ((flags() & SIM_INVINCIBLE) != 0, c.godMode != 0);
        EXPECT_EQ((flags() & SIM_NO_RAGDOLL) != 0, c.noRagdoll != 0);
    }
}

// ---- No Ragdoll's landing catch ----

TEST_F(MovementTest, ADropOf35MetresIsCaughtAndATeleportMidFallForgetsIt) {
    const struct {
        float drop;
        float teleportTo;  // metres above the ground after half a second, 0 for none
        uint64_t catches;
    } cases[] = {{3.4f, 0, 0}, {3.6f, 0, 1}, {40.0f, 0, 1}, {40.0f, 2.0f, 0}};
    for (const auto& c : cases) {
        // Each case lifts the same ped from the ground again, so the earlier fall must be
        // forgotten first.
        movement::resetFallCatch();
        setVelocity(0, 0, 0);
        moveTo(10, 20, kGround + c.drop);
        const uint64_t before = sim_nativeCallsOf(kResetLanding);
        for (int frame = 0; frame < 300; ++frame) {
            // By frame 30 the ped has fallen a little over a metre from 40 m. If the move to 2 m
            // counted as falling, the drop would be far over the limit; measured afresh, only 2 m
            // remain and nothing is caught.
            if (frame == 30 && c.teleportTo > 0) moveTo(10, 20, kGround + c.teleportTo);
            movement::catchFall(ped, sim_clockSeconds());
            sim_runFrames(1);
        }
        EXPECT_EQ(sim_nativeCallsOf(kResetLanding) - before, c.catches) << c.drop << " " << c.teleportTo;
        // Shows that the ped did land within the 300 frames, so a count of 0 means an uncaught
        // landing and not an unfinished fall.
        EXPECT_FLOAT_EQ(position().z, kGround);
    }
}

// A reset leaves no controller with a ped or a measurement, as at load.
TEST_F(MovementTest, AResetForgetsEveryControllersPedAndMeasurements) {
    movement::applyRunSpeed(ped, 2.0f, kStep);
    sim_pedJump(ped);
    movement::superJump(ped, 10.0f, kStep);
    movement::catchFall(ped, sim_clockSeconds());
    // These asserts prove that all three controllers held something; otherwise the checks after
    // the reset would pass on empty state.
    ASSERT_EQ(movement::runSpeedState().ped, ped);
    ASSERT_TRUE(movement::superJumpState().armed);
    ASSERT_TRUE(movement::fallCatchState().tracking);
    movement::resetMovementState();
    EXPECT_EQ(movement::runSpeedState().ped, Entity{});
    EXPECT_EQ(movement::superJumpState().ped, Entity{});
    EXPECT_FALSE(movement::superJumpState().armed);
    EXPECT_FALSE(movement::fallCatchState().tracking);
}

// ---- the states in which the game moves the ped itself ----

constexpr uint64_t kRagdollTest = 0xA7E3A4AAB81B1688ULL;
constexpr uint64_t kDeadTest = 0x18AFB44582A4E077ULL;

TEST_F(MovementTest, EachControllerStandsAsideInTheStatesItNames) {
    const struct {
        uint64_t hash;
        bool run, jump, fall;  // which controllers it stops
    } cases[] = {
        {kRagdollTest, true, true, false},          {0xED6A4B3D621CD89CULL, true, true, true},
        {0xB74019DCAC1734B0ULL, true, true, true},  {0x0A8CF4A1EE838F2EULL, true, false, true},
        {0x901064EEAAD847DBULL, true, false, true}, {0x0D0FF113D58B1E2AULL, true, false, false},
        {kDeadTest, false, true, true},  // dead is down too, which ends a jump
        {0x53BB98DC221A3EDAULL, false, false, true},
        {0xF0E3EDFF82317425ULL, false, false, true},
    };
    // Ragdoll and death have simulator setters of their own; the other states are switched by the
    // hash of the native that tests for them. The assert inside leaves this lambda alone, not the
    // test that calls it.
    const auto setState = [&](uint64_t hash, bool on) {
        if (hash == kRagdollTest) {
            sim_setPedRagdoll(ped, on ? 1 : 0);
        } else if (hash == kDeadTest) {
            sim_setPedDead(ped, on ? 1 : 0);
        } else {
            ASSERT_EQ(sim_setPedStateTest(ped, hash, on ? 1 : 0), 1) << std::hex << hash;
        }
    };
    for (const auto& c : cases) {
        setState(c.hash, true);
        SCOPED_TRACE(testing::Message() << std::hex << c.hash);
        expectStoodAside(c.run, c.jump, c.fall);
        // Switched off before the next case, so each state is tried by itself.
        setState(c.hash, false);
    }
}

// Noclip flying the ped stops all three; a teleport under way leaves the run push alone (the ped is
// held frozen anyway) but keeps a jump from arming and the landing catch from measuring the move.
TEST_F(MovementTest, NoclipAndATeleportUnderWayKeepTheControllersAway) {
    const struct {
        bool noclip, teleporting;
        bool run, jump, fall;  // which controllers it stops
    } cases[] = {
        {true, false, true, true, true},
        {false, true, false, true, true},
    };
    for (const auto& c : cases) {
        if (c.noclip) game::slots().noclipActive = [] { return true; };
        // A claim marks a teleport as under way until it is released; the noclip case makes none
        // and passes 0 on.
        const uint32_t claim = c.teleporting ? teleport::claimBusy() : 0;
        SCOPED_TRACE(c.noclip ? "noclip" : "teleporting");
        expectStoodAside(c.run, c.jump, c.fall);
        // The slot is shared by the whole program, so it is emptied by hand or the next case would
        // still see noclip.
        game::slots().noclipActive = nullptr;
        teleport::releaseBusy(claim);
    }
}

}  // namespace
