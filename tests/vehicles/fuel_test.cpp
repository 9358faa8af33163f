/*
 * Checks the infinite-fuel switch, the level text and refuelling against tanks the simulated game
 * keeps, reading the result from the tank, the returned text or the count of native calls. The
 * infinite-fuel tests turn the switch on, seat the player and let stepUntil run a frame and a fuel
 * tick in turn until the tank changes or the time is up. Some tests take a native away; each such
 * change is followed by a reset of the natives module, and the fixture gives the natives back at
 * the end.
 */
#include "vehicles/fuel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"
#include "sim.h"
#include "support/session.h"

namespace {

namespace vn = natives::vehicle;

constexpr ModelKey kCar = 0x5A1E0C4B7D2F3E11ULL;
constexpr double kFrame = 1.0 / 60;
constexpr const char* kHeldLine = "[Quorvane] fuel: infinite fuel on the vehicle you're in";

// Each test starts from the module as loaded and the player on foot, and leaves the game so.
struct Fuel : ::testing::Test {
    std::vector<Entity> made;

    void SetUp() override {
        fuel::resetState();
        natives::resetNativesState();
    }
    void TearDown() override {
        sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
        for (const Entity& vehicle : made) sim_removeEntity(vehicle);
        // Gives back whatever native a test took away, even if it stopped at a failed assertion.
        for (uint64_t hash : {vn::kFillTank, vn::kKeepTankFull, vn::kTankLevels}) sim_setNativeAvailable(hash, 1);
        natives::resetNativesState();
        fuel::resetState();
    }
    Entity car() {
        const Vec3 at{3, 0, 30, 0};
        made.push_back(sim_addEntity(SIM_VEHICLE, kCar, &at, 0));
        return made.back();
    }
    static void getIn(const Entity& vehicle) { ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), vehicle, -1)); }
    static float keptFull(const Entity& vehicle) {
        SimTank tank{};
        sim_vehicleTank(vehicle, &tank);
        return tank.keptFull;
    }
    // Frames with the fuel step in each, as the vehicle step runs it, until done says so or the
    // seconds are up; the seconds it took.
    template <typename Done>
    static double stepUntil(Done done, double seconds) {
        // done is asked before the first frame, so a state that already holds takes 0 s. On a
        // timeout the result is at least seconds, so a caller with a limit of 1 s sees the failure
        // when it compares the result with half a second.
        const double start = util::nowSeconds();
        while (!done() && util::nowSeconds() - start < seconds) {
            sim_runFrames(1);
            fuel::tick(util::nowSeconds());
        }
        return util::nowSeconds() - start;
    }
    static void stepFor(double seconds) {
        stepUntil([] { return false; }, seconds);
    }
};

TEST_F(Fuel, GettingFromOneCarIntoAnotherHandsTheFullTankOnWithinHalfASecond) {
    const Entity a = car(), b = car();
    const int heldLines = session::logCount(kHeldLine);
    fuel::infiniteFuel() = true;
    getIn(a);
    EXPECT_LE(stepUntil([&] { return keptFull(a) == 1.0f; }, 1.0), 0.5 + kFrame);
    getIn(b);
    EXPECT_LE(stepUntil([&] { return keptFull(a) == 0.0f && keptFull(b) == 1.0f; }, 1.0), 0.5 + kFrame);
    EXPECT_EQ(keptFull(a), 0.0f);
    EXPECT_EQ(keptFull(b), 1.0f);
    EXPECT_EQ(session::logCount(kHeldLine), heldLines + 2);
}

TEST_F(Fuel, SwitchingOffInACarLetsItBurnAtTheNextStepAndOnlyThen) {
    const Entity a = car();
    fuel::infiniteFuel() = true;
    getIn(a);
    stepFor(1.0);
    ASSERT_EQ(keptFull(a), 1.0f);
    fuel::infiniteFuel() = false;
    const uint64_t calls = sim_nativeCallsOf(vn::kKeepTankFull);
    EXPECT_LE(stepUntil([&] { return keptFull(a) == 0.0f; }, 1.0), 0.5 + kFrame);
    // Six seconds go past the five after which a car in use would be asked again, so one call in
    // all shows that the release isn't repeated.
    stepFor(6.0);
    EXPECT_EQ(sim_nativeCallsOf(vn::kKeepTankFull), calls + 1);
}

TEST_F(Fuel, TheCarYouStayInIsAskedAgainEveryFiveSeconds) {
    const Entity a = car();
    const int heldLines = session::logCount(kHeldLine);
    fuel::infiniteFuel() = true;
    getIn(a);
    const uint64_t before = sim_nativeCallsOf(vn::kKeepTankFull);
    // The gaps are measured from one call to the next, so the first call has to be over before the
    // loop starts.
    stepUntil([&] { return sim_nativeCallsOf(vn::kKeepTankFull) > before; }, 1.0);
    for (int again = 1; again <= 2; ++again) {
        const uint64_t calls = sim_nativeCallsOf(vn::kKeepTankFull);
        const double gap = stepUntil([&] { return sim_nativeCallsOf(vn::kKeepTankFull) > calls; }, 7.0);
        EXPECT_GE(gap, 5.0 - kFrame) << again;
        EXPECT_LE(gap, 5.5 + kFrame) << again;
    }
    EXPECT_EQ(keptFull(a), 1.0f);
    EXPECT_EQ(session::logCount(kHeldLine), heldLines + 1);
}

// Without the fill native nothing is held: the switch needs both natives.
TEST_F(Fuel, InfiniteFuelNeedsTheFillAndTheKeepNatives) {
    for (uint64_t missing : {vn::kFillTank, vn::kKeepTankFull}) {
        // The switch is still on from the pass before, and the new car must start from the module
        // as loaded.
        fuel::resetState();
        const Entity a = car();
        sim_setNativeAvailable(missing, 0);
        natives::resetNativesState();
        fuel::infiniteFuel() = true;
        getIn(a);
        const uint64_t calls = sim_nativeCallsOf(vn::kKeepTankFull);
        stepFor(1.0);
        EXPECT_EQ(keptFull(a), 0.0f) << std::hex << missing;
        EXPECT_EQ(sim_nativeCallsOf(vn::kKeepTankFull), calls) << std::hex << missing;
        sim_setNativeAvailable(missing, 1);
        natives::resetNativesState();
    }
}

TEST_F(Fuel, TheLevelTextSaysHowFullTheTankIs) {
    // The percentage is level over capacity, rounded to the nearest: 59.8 of 60 is 99.67 and reads
    // 100%, 10.1 of 40 is 25.25 and reads 25%. More than full stops at 100%. A capacity of 0, a
    // negative level or a missing tank native gives a question mark.
    const struct Case {
        float capacity, level;
        bool tankNative;
        const char* expected;
    } cases[] = {
        {60, 30, true, "50%"},    {40, 10.1f, true, "25%"}, {60, 59.8f, true, "100%"}, {60, 0, true, "0%"},
        {60, 90, true, "100%"},   {60, 1e30f, true, "100%"}, {0, 30, true, "?"},       {60, -1, true, "?"},
        {60, 30, false, "?"},
    };
    const Entity a = car();
    for (const Case& c : cases) {
        sim_setVehicleTank(a, c.capacity, c.level);
        sim_setNativeAvailable(vn::kTankLevels, c.tankNative ? 1 : 0);
        natives::resetNativesState();
        EXPECT_EQ(fuel::levelText(a), c.expected) << c.capacity << " " << c.level << " " << c.tankNative;
    }
    // No vehicle and a removed one give an empty text, unlike a vehicle whose level can't be told.
    EXPECT_EQ(fuel::levelText(Entity{}), "");
    const Entity gone = car();
    sim_removeEntity(gone);
    EXPECT_EQ(fuel::levelText(gone), "");
}

TEST_F(Fuel, RefuelFillsTheTankOnlyWithTheFillNative) {
    const Entity a = car();
    sim_setVehicleTank(a, 60, 6);
    EXPECT_EQ(fuel::levelText(a), "10%");
    sim_setNativeAvailable(vn::kFillTank, 0);
    natives::resetNativesState();
    // Without the native, refuel must report the failure and leave the 6 of 60 in the tank as they
    // are.
    EXPECT_FALSE(fuel::refuel(a));
    EXPECT_EQ(fuel::levelText(a), "10%");
    sim_setNativeAvailable(vn::kFillTank, 1);
    natives::resetNativesState();
    EXPECT_TRUE(fuel::refuel(a));
    EXPECT_EQ(fuel::levelText(a), "100%");
    EXPECT_FALSE(fuel::refuel(Entity{}));
}

}  // namespace
