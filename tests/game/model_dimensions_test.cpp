/*
 * Checks how a model's bounding box becomes a half length, half width and origin height, and how
 * the answers are remembered by model key. Boxes go in directly through dimensionsFromBox, or are
 * planted in the simulated game for modelDimensions to fetch with a native. Counting calls of that
 * native tells a remembered answer from a fresh one. Those counts and the log checks need a clean
 * start, so the fixture resets the shared state before each test.
 */
#include "game/model_dimensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/natives.h"
#include "game_support.h"
#include "sim.h"

namespace {

constexpr uint64_t kModelDimensions = 0x2FAB58182347222AULL;
// Ordered comparisons with NaN are false, so a test for "too small or too large" alone would
// accept it; the last box below must be refused.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

struct ModelDimensions : game_support::GameTest {
    void SetUp() override {
        GameTest::SetUp();
        model_dimensions::resetState();
    }
};

// A usable box gives the larger extent of each horizontal axis and the negated minimum z: in the
// first row max(2.4, 2.5) = 2.5, max(1.0, 1.1) = 1.1 and 0.6. An unusable one gives all three
// typical values, never a mix.
TEST_F(ModelDimensions, BoxesOutsideAVehiclesSizesGiveTheTypicalCar) {
    struct Case {
        Vec3 minimum, maximum;
        bool usable;
        float halfLength, halfWidth, originHeight;
    };
    const Case cases[] = {
        {{-1.0f, -2.4f, -0.6f, 0}, {1.1f, 2.5f, 1.2f, 0}, true, 2.5f, 1.1f, 0.6f},
        {{-1.3f, -3.0f, -5.9f, 0}, {1.2f, 2.0f, 1.0f, 0}, true, 3.0f, 1.3f, 5.9f},
        {{-1.0f, -2.4f, 0.0f, 0}, {1.0f, 2.4f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},   // origin at the base
        {{-1.0f, -2.4f, 0.2f, 0}, {1.0f, 2.4f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},   // origin below it
        {{-1.0f, -2.4f, -6.0f, 0}, {1.0f, 2.4f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},  // origin 6 m up
        {{0, 0, 0, 0}, {0, 0, 0, 0}, false, 2.6f, 1.15f, 1.0f},                       // nothing measured
        {{-0.1f, -2.4f, -0.5f, 0}, {0.1f, 2.4f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},  // 0.2 m wide
        {{-8.0f, -2.4f, -0.5f, 0}, {8.0f, 2.4f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},  // 16 m wide
        {{-1.0f, -0.2f, -0.5f, 0}, {1.0f, 0.2f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},  // 0.4 m long
        {{-1.0f, -21.f, -0.5f, 0}, {1.0f, 20.f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},  // 41 m long
        {{-1.0f, -2.4f, -0.1f, 0}, {1.0f, 2.4f, 0.1f, 0}, false, 2.6f, 1.15f, 1.0f},  // 0.2 m high
        {{-1.0f, -2.4f, -5.0f, 0}, {1.0f, 2.4f, 21.f, 0}, false, 2.6f, 1.15f, 1.0f},  // 26 m high
        {{kNan, -2.4f, -0.5f, 0}, {1.0f, 2.4f, 1.5f, 0}, false, 2.6f, 1.15f, 1.0f},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool usable = !c.usable;
        const model_dimensions::ModelDimensions got = model_dimensions::dimensionsFromBox(7, c.minimum, c.maximum, &usable);
        EXPECT_EQ(usable, c.usable) << c.minimum.x << " " << c.minimum.z << " " << c.maximum.y;
        EXPECT_EQ(got.key, 7u);
        EXPECT_FLOAT_EQ(got.halfLength, c.halfLength);
        EXPECT_FLOAT_EQ(got.halfWidth, c.halfWidth);
        EXPECT_FLOAT_EQ(got.originHeight, c.originHeight);
    }
}

TEST_F(ModelDimensions, TheGameIsAskedOncePerModelAndTheFirstThreeAreLogged) {
    const Vec3 low{-1.0f, -2.4f, -0.6f, 0};
    const Vec3 high{1.1f, 2.5f, 1.2f, 0};
    sim_setModelBox(0x51, &low, &high);
    const int logsBefore = sim_logCount();
    const uint64_t asksBefore = sim_nativeCallsOf(kModelDimensions);
    EXPECT_FLOAT_EQ(model_dimensions::modelDimensions(0x51).originHeight, 0.6f);
    EXPECT_FLOAT_EQ(model_dimensions::modelDimensions(0x51).halfLength, 2.5f);
    EXPECT_EQ(sim_nativeCallsOf(kModelDimensions), asksBefore + 1);
    EXPECT_FLOAT_EQ(model_dimensions::modelDimensions(0x52).originHeight, 1.0f);  // no box: the typical car
    model_dimensions::modelDimensions(0x53);
    model_dimensions::modelDimensions(0x54);
    // The log gives full sizes, twice the halves: 2 x 2.5 = 5.0 and 2 x 1.1 = 2.2.
    EXPECT_GE(sim_findLog("[Quorvane] spawn: model 0x0000000000000051 is 5.0 x 2.2 m, origin 0.60 m above its base "
                          "(the game's dimensions)",
                          logsBefore),
              0);
    EXPECT_GE(sim_findLog("[Quorvane] spawn: model 0x0000000000000052 is 5.2 x 2.3 m, origin 1.00 m above its base "
                          "(no dimensions from the game: a typical car's)",
                          logsBefore),
              0);
    // The fourth model finds the three log lines used up; a negative index means no such line.
    EXPECT_LT(sim_findLog("0x0000000000000054", logsBefore), 0);
}

TEST_F(ModelDimensions, KeyZeroIsTheTypicalCarWithoutAskingTheGame) {
    const uint64_t asksBefore = sim_nativeCallsOf(kModelDimensions);
    EXPECT_FLOAT_EQ(model_dimensions::modelDimensions(0).halfWidth, 1.15f);
    EXPECT_EQ(sim_nativeCallsOf(kModelDimensions), asksBefore);
}

TEST_F(ModelDimensions, ModelsPastTheTwoHundredFiftySixthAreMeasuredEveryTime) {
    // Fills the memory with exactly 256 keys, 1000 to 1255.
    for (ModelKey key = 1000; key < 1256; ++key) model_dimensions::modelDimensions(key);
    const uint64_t asksBefore = sim_nativeCallsOf(kModelDimensions);
    model_dimensions::modelDimensions(1000);
    EXPECT_EQ(sim_nativeCallsOf(kModelDimensions), asksBefore);
    model_dimensions::modelDimensions(5000);
    model_dimensions::modelDimensions(5000);
    // Both questions about 5000 reach the game: a full memory takes no new key and gives up no old
    // one.
    EXPECT_EQ(sim_nativeCallsOf(kModelDimensions), asksBefore + 2);
}

TEST_F(ModelDimensions, AVehiclesOriginHeightComesFromItsModel) {
    const Vec3 low{-1.0f, -2.4f, -0.45f, 0};
    const Vec3 high{1.0f, 2.4f, 1.5f, 0};
    sim_setModelBox(0x77, &low, &high);
    const Vec3 at{5, 5, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x77, &at, 0);
    // 0.45 differs from the typical 1.0, so falling back would show.
    EXPECT_FLOAT_EQ(model_dimensions::originHeight(car), 0.45f);
    sim_removeEntity(car);
}

}  // namespace
