// The freecam's look and zoom as the tick computes them each frame: the game camera's turn taken the
// short way round, the arrows at 90 degrees a second, the heading wrapped, the pitch held at 89, and
// Z / X zooming at 40 degrees a second within 10..120.
#include "camera/freecam.h"

#include <gtest/gtest.h>

#include "game/entities.h"

namespace {

struct LookCase {
    const char* what;
    freecam::Look look;
    float previousPitch, previousYaw;  // the game camera last frame
    float pitch, yaw;                  // and now
    int arrowYaw, arrowPitch;
    float seconds;
    freecam::Look expected;
};

TEST(FreecamLook, TurnsByTheGameCameraTheShortWayAndByTheArrows) {
    const LookCase cases[] = {
        {"a mouse turn across the back", {10, 0}, 0, 179, 0, -179, 0, 0, 0.016f, {12, 0}},
        {"and the other way", {10, 0}, 0, -179, 0, 179, 0, 0, 0.016f, {8, 0}},
        {"a plain turn and tilt", {0, 0}, -5, 30, 5, 50, 0, 0, 0.016f, {20, 10}},
        {"Left for half a second", {0, 0}, 0, 0, 0, 0, 1, 0, 0.5f, {45, 0}},
        {"Right for half a second", {0, 0}, 0, 0, 0, 0, -1, 0, 0.5f, {-45, 0}},
        {"Up for a third of a second", {0, 0}, 0, 0, 0, 0, 0, 1, 1.0f / 3, {0, 30}},
        {"the heading wraps past 180", {170, 0}, 0, 0, 0, 0, 1, 0, 0.25f, {-167.5f, 0}},
        {"and past -180", {-170, 0}, 0, 0, 0, 0, -1, 0, 0.25f, {167.5f, 0}},
        {"Up held long stops at 89", {0, 80}, 0, 0, 0, 0, 0, 1, 5.0f, {0, 89}},
        {"Down held long stops at -89", {0, -80}, 0, 0, 0, 0, 0, -1, 5.0f, {0, -89}},
        {"a steep mouse tilt stops at 89 too", {0, 60}, 0, 0, 80, 0, 0, 0, 0.016f, {0, 89}},
    };
    for (const LookCase& c : cases) {
        const freecam::Look look = freecam::turnedLook(c.look, entities::makeVec3(c.previousPitch, 0, c.previousYaw),
                                                       entities::makeVec3(c.pitch, 0, c.yaw), c.arrowYaw, c.arrowPitch,
                                                       c.seconds);
        EXPECT_NEAR(look.yaw, c.expected.yaw, 1e-3f) << c.what;
        EXPECT_NEAR(look.pitch, c.expected.pitch, 1e-3f) << c.what;
    }
}

TEST(FreecamLook, WrapsAnyAngleIntoAHalfTurnEitherWay) {
    const struct {
        float degrees, expected;
    } cases[] = {{0, 0}, {180, 180}, {-180, -180}, {181, 179 - 360 + 2}, {359, -1}, {-359, 1}, {725, 5}, {-725, -5}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(freecam::wrapDegrees(c.degrees), c.expected) << c.degrees;
}

TEST(FreecamZoom, ZAndXMoveTheFovAtFortyDegreesASecondWithinTenAndOneTwenty) {
    const struct {
        const char* what;
        float fov;
        int zoom;
        float seconds;
        float expected;
    } cases[] = {
        {"Z for a second", 60, -1, 1.0f, 20},
        {"Z for 1.25 s reaches 10", 60, -1, 1.25f, 10},
        {"Z for 2 s stays at 10", 60, -1, 2.0f, 10},
        {"X for a second", 60, 1, 1.0f, 100},
        {"X for 2 s stops at 120", 60, 1, 2.0f, 120},
        {"neither", 60, 0, 2.0f, 60},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(freecam::zoomedFov(c.fov, c.zoom, c.seconds), c.expected) << c.what;
}

// Frame by frame, as the tick zooms: from 60 on Z, 10 after 1.25 s (75 frames) and 10 from then on.
TEST(FreecamZoom, HeldFrameByFrameItReachesTenAfterOneAndAQuarterSecondsAndStays) {
    float fov = 60;
    int reachedAt = -1;
    for (int frame = 1; frame <= 120; ++frame) {
        fov = freecam::zoomedFov(fov, -1, 1.0f / 60);
        if (reachedAt < 0 && fov <= 10.0001f) reachedAt = frame;
    }
    EXPECT_NEAR(reachedAt, 75, 1);
    EXPECT_FLOAT_EQ(fov, 10);
}

}  // namespace
