// Noclip's rules of a flight, as tables: the metres a frame covers with Shift, Alt and the speed
// setting, the sticks' dead zone, the way a move goes along the camera's yaw and pitch, the alpha of
// a transparency, how long a release keeps its invincibility, and what the hotkey makes of the switch
// while the freecam runs. The flight itself is tested end to end (tests/e2e/noclip_test.cpp).
#include <gtest/gtest.h>

#include <cmath>

#include "camera/noclip.h"

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(Noclip, StepMetresFollowTheModifiersAndTheSpeed) {
    struct Case {
        float speed;
        bool shift, alt;
        float seconds;
        float metres;
    };
    const Case cases[] = {
        {1.0f, false, false, 1.0f, 10.0f},  // 10 m/s
        {1.0f, true, false, 1.0f, 40.0f},   // Shift x4
        {1.0f, false, true, 1.0f, 2.5f},    // Alt x0.25
        {1.0f, true, true, 1.0f, 10.0f},    // both: back to 10 m/s
        {2.5f, false, false, 1.0f, 25.0f},  // x noclip_speed
        {0.1f, false, true, 1.0f, 0.25f},
        {10.0f, true, false, 0.5f, 200.0f},
        {1.0f, false, false, 1.0f / 60, 10.0f / 60},
        {1.0f, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(noclip::stepMetres(c.speed, c.shift, c.alt, c.seconds), c.metres, 1e-4f)
            << c.speed << " " << c.shift << " " << c.alt << " " << c.seconds;
}

TEST(Noclip, SticksCountOnlyPastTheirDeadZone) {
    struct Case {
        int value;
        float share;
    };
    const Case cases[] = {
        {0, 0.0f},     {4915, 0.0f},  // 15% of its travel does nothing
        {-4915, 0.0f}, {5897, 0.0f}, {5900, 0.18f}, {6553, 0.2f}, {-6553, -0.2f}, {32767, 1.0f}, {-32768, -1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(noclip::stickShare(c.value), c.share, 1e-3f) << c.value;
}

TEST(Noclip, MovesGoAlongTheCameraYawAndPitch) {
    struct Case {
        float yawDegrees, pitchDegrees;
        float forward, right, up;
        float x, y, z;  // the move from the origin with a step of 10 m
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, 10, 0},     // ahead is +y at yaw 0
        {90, 0, 1, 0, 0, -10, 0, 0},   // yaw 90 looks along -x
        {0, 0, 0, 1, 0, 10, 0, 0},     // right is +x at yaw 0
        {90, 0, 0, 1, 0, 0, 10, 0},    // and +y at yaw 90
        {0, 90, 1, 0, 0, 0, 0, 10},    // straight up
        {0, -30, 1, 0, 0, 0, 8.660f, -5},
        {0, 45, 0, 1, 0, 10, 0, 0},    // right stays on the level
        {0, 0, 0, 0, 1, 0, 0, 10},     // up is up whatever the camera
        {0, 0, 0, 0, -1, 0, 0, -10},
        {180, 0, -1, -1, 0, 10, 10, 0},
    };
    for (const Case& c : cases) {
        const Vec3 moved = noclip::movedTarget(Vec3{}, c.yawDegrees * kPi / 180, c.pitchDegrees * kPi / 180, c.forward,
                                               c.right, c.up, 10.0f);
        EXPECT_NEAR(moved.x, c.x, 1e-3f) << c.yawDegrees << " " << c.pitchDegrees;
        EXPECT_NEAR(moved.y, c.y, 1e-3f) << c.yawDegrees << " " << c.pitchDegrees;
        EXPECT_NEAR(moved.z, c.z, 1e-3f) << c.yawDegrees << " " << c.pitchDegrees;
    }
    const Vec3 from{5, 6, 7, 0};
    const Vec3 stayed = noclip::movedTarget(from, 1.0f, 0.5f, 0, 0, 0, 10.0f);
    EXPECT_EQ(stayed.x, 5);
    EXPECT_EQ(stayed.y, 6);
    EXPECT_EQ(stayed.z, 7);
}

TEST(Noclip, TransparencyGivesTheAlpha) {
    struct Case {
        int transparency;
        int alpha;
    };
    const Case cases[] = {{60, 102}, {100, 0}, {10, 230}, {50, 128}, {90, 26}};
    for (const Case& c : cases) EXPECT_EQ(noclip::alphaFor(c.transparency), c.alpha) << c.transparency;
}

TEST(Noclip, AReleaseHoldsUntilItLandsForEightSecondsAtMost) {
    EXPECT_DOUBLE_EQ(noclip::releaseDeadline(100.0), 108.0);
    struct Case {
        bool exists, inAir;
        double now;
        bool holds;
    };
    const double until = noclip::releaseDeadline(100.0);
    const Case cases[] = {
        {true, true, 100.0, true},    {true, true, 107.99, true},
        {true, true, 108.0, false},   // 8 s are up, in the air or not
        {true, false, 100.5, false},  // landed
        {false, true, 100.5, false},  // gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(noclip::releaseHolds(c.exists, c.inAir, c.now, until), c.holds) << c.exists << c.inAir << c.now;
}

TEST(Noclip, TheHotkeyNeverSwitchesOnWhileTheFreecamRuns) {
    using noclip::HotkeyNote;
    struct Case {
        bool wanted, freecamOn;
        bool after;
        HotkeyNote note;
    };
    const Case cases[] = {
        {false, false, true, HotkeyNote::On},
        {true, false, false, HotkeyNote::Off},
        {false, true, false, HotkeyNote::FreecamFirst},
        {true, true, false, HotkeyNote::None},
    };
    for (const Case& c : cases) {
        const noclip::HotkeyOutcome outcome = noclip::hotkeyFlip(c.wanted, c.freecamOn);
        EXPECT_EQ(outcome.wanted, c.after) << c.wanted << c.freecamOn;
        EXPECT_EQ(outcome.note, c.note) << c.wanted << c.freecamOn;
    }
}

}  // namespace
