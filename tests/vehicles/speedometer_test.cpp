// The speedometer's rules by tables (a usable game speed, the smoothing, the settings' words), its
// settings in settings.ini, and its step on a vehicle the simulated game moves: a teleport emptying
// the window, a broken game speed replaced by the measured one after a second, and the check.
#include "vehicles/speedometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/clock.h"
#include "core/files.h"
#include "core/globals.h"
#include "game/natives.h"
#include "sim.h"
#include "support/session.h"

namespace {

// The same key is spelled out in kCheckLine, so the two must change together. SetUp registers it
// as a vehicle model before any car is made from it.
constexpr ModelKey kCar = 0x7DA1D5000000C101ULL;
constexpr char kMeasuredLine[] = "showing the measured speed";
constexpr char kCheckLine[] = "speedometer check (0x7DA1D5000000C101): game speed 20.00 m/s, measured from position "
                              "20.00 m/s, ratio 1.000";

// The range includes 0 and excludes 500. NaN fails every comparison, so it has to come out
// unusable just like infinity and the negative speed.
TEST(SpeedometerRules, AGameSpeedIsUsableWhenFiniteFrom0ToUnder500) {
    struct Case {
        float speed;
        bool usable;
    } const cases[] = {{0.0f, true},  {499.9f, true}, {500.0f, false}, {600.0f, false},
                       {-0.1f, false}, {NAN, false},   {INFINITY, false}};
    for (const Case& c : cases) EXPECT_EQ(speedometer::gameSpeedUsable(c.speed), c.usable) << c.speed;
}

// The gap to the target shrinks by e^(-dt/0.12): from 0 towards 10, 0.12 s gives 10 * (1 - e^-1) =
// 6.3212 and 0.24 s gives 8.6466. A dt of 0 jumps straight to the target. The last two rows need
// tiny results cut to exactly zero: 0.1 easing to 0 for 0.5 s would otherwise leave 0.00155,
// outside the tolerance.
TEST(SpeedometerRules, TheShownSpeedEasesWithATimeConstantOf012s) {
    struct Case {
        float shown, target;
        double dt;
        float next;
    } const cases[] = {
        {0.0f, 10.0f, 0.12, 6.3212f}, {0.0f, 10.0f, 0.24, 8.6466f}, {10.0f, 0.0f, 0.12, 3.6788f},
        {0.0f, 10.0f, 0.0, 10.0f},    {0.0f, 0.04f, 0.0, 0.0f},     {0.1f, 0.0f, 0.5, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(speedometer::smoothed(c.shown, c.target, c.dt), c.next, 1e-3) << c.shown << " -> " << c.target;
}

// Units match whatever their case or surrounding spaces, and an unknown or empty word gives back
// the second argument. Positions outside the range go to the nearest end, so 7 becomes the top
// right and -1 the bottom right.
TEST(SpeedometerRules, UnitWordsAndPositionsReadAsUsersTypeThem) {
    EXPECT_EQ(speedometer::unitFromText(" KM/H ", speedometer::kMph), speedometer::kKmh);
    EXPECT_EQ(speedometer::unitFromText("M/S", speedometer::kMph), speedometer::kMetresPerSecond);
    EXPECT_EQ(speedometer::unitFromText("knots", speedometer::kKmh), speedometer::kKmh);
    EXPECT_EQ(speedometer::unitFromText("", speedometer::kMetresPerSecond), speedometer::kMetresPerSecond);
    EXPECT_EQ(speedometer::positionFromValue(7), speedometer::kTopRight);
    EXPECT_EQ(speedometer::positionFromValue(-1), speedometer::kBottomRight);
    EXPECT_EQ(speedometer::positionFromValue(1), speedometer::kBottomCentre);
}

// Each test starts from the module as loaded, with the player on foot and settings.ini gone.
struct Speedometer : ::testing::Test {
    Entity car;

    void SetUp() override {
        speedometer::resetState();
        natives::resetNativesState();
        DeleteFileW(globals::iniPath().c_str());
        sim_addModel(kCar, SIM_VEHICLE, 0, 0);
        const Vec3 at{0, 0, sim_groundHeight(), 0};
        car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
        sim_clearTranscript();
    }
    // The player leaves the seat before the car is removed, and the settings file goes too, so
    // nothing carries over to the next test.
    void TearDown() override {
        sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
        sim_removeEntity(car);
        DeleteFileW(globals::iniPath().c_str());
        speedometer::resetState();
    }
    // Turns the module on directly, because resetState leaves it off. The velocity lies along one
    // axis, so the distance covered per second equals the speed passed in.
    void drive(float speed) {
        speedometer::on() = true;
        ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
        const Vec3 velocity{0, speed, 0, 0};
        ASSERT_TRUE(sim_setVehicleMoving(car, &velocity));
    }
    // Each frame runs before its tick, so the tick sees where the car has moved to. The loop ends
    // only because running frames moves util::nowSeconds on.
    static void run(double seconds) {
        const double end = util::nowSeconds() + seconds;
        while (util::nowSeconds() < end) {
            sim_runFrames(1);
            speedometer::tick(util::nowSeconds(), sim_playerPed());
        }
    }
};

TEST_F(Speedometer, TheSettingsAreReadTrimmedAndClampedAndSavedWithoutAHeader) {
    session::writeFile(util::dataDir(), L"settings.ini", "speedo_on=5\nspeedo_units= KM/H \nspeedo_pos=7\n");
    speedometer::loadSettings();
    EXPECT_TRUE(speedometer::enabled());
    EXPECT_EQ(speedometer::units(), speedometer::kKmh);
    EXPECT_EQ(speedometer::position(), speedometer::kTopRight);
    // Changed between loading and saving, so the m/s in the file can only come from memory. The 5
    // and the 7 that were read go back as 1 and 2.
    speedometer::units() = speedometer::kMetresPerSecond;
    speedometer::saveSettings();
    EXPECT_EQ(session::readFile(util::dataDir(), L"settings.ini"), "speedo_on=1\nspeedo_units=m/s\nspeedo_pos=2\n");
}

TEST_F(Speedometer, AGoodGameSpeedIsShownSmoothedAndItsPeakKept) {
    drive(20);
    // One second is over eight time constants, so even a start from 0 leaves a gap of only about
    // 20 * e^-8.3 = 0.005, inside the 0.01 allowed.
    run(1.0);
    const speedometer::Reading& r = speedometer::reading();
    EXPECT_TRUE(r.inVehicle);
    EXPECT_NEAR(r.shown, 20.0f, 0.01f);
    EXPECT_NEAR(r.measured, 20.0f, 0.05f);
    EXPECT_FALSE(r.usingMeasured);
    // Switched after the drive: the peak is converted when its text is asked for, 20 m/s * 3.6 =
    // 72 km/h.
    speedometer::units() = speedometer::kKmh;
    EXPECT_EQ(speedometer::peakText(), "72 km/h");
    EXPECT_EQ(speedometer::speedCheckText(), "game 72.0 / moved 72.0 km/h (100%)");
}

TEST_F(Speedometer, ATeleportEmptiesTheWindowSoNoAbsurdSpeedIsMeasured) {
    drive(20);
    run(1.0);
    // A jump of about 7 km; left in the window it would read as thousands of metres a second.
    const Vec3 away{5000, 5000, sim_groundHeight(), 0};
    sim_setEntityPosition(car, &away);
    run(0.1);
    // -1 means there is no measurement yet, since 0.1 s is too short to refill the window.
    EXPECT_EQ(speedometer::reading().measured, -1.0f);
    run(0.5);
    EXPECT_NEAR(speedometer::reading().measured, 20.0f, 0.05f);
}

TEST_F(Speedometer, ABrokenGameSpeedShowsZeroForASecondThenTheMeasuredSpeedLoggedOncePerVehicle) {
    // The first three values are unusable in themselves. 0.0 passes gameSpeedUsable, and is broken
    // only because the car is plainly moving.
    for (const float broken : {NAN, 600.0f, -3.0f, 0.0f}) {
        // Every round uses the same car, so both resets are needed for each round to count exactly
        // one log line again.
        speedometer::resetState();
        sim_clearTranscript();
        drive(20);
        sim_setVehicleSpeedReading(car, 1, broken);
        run(0.9);
        EXPECT_EQ(speedometer::reading().shown, 0.0f) << broken;
        run(0.5);
        EXPECT_TRUE(speedometer::reading().usingMeasured) << broken;
        // Gives the smoothing time to climb from zero to the measured speed.
        run(1.0);
        EXPECT_NEAR(speedometer::reading().shown, 20.0f, 0.05f) << broken;
        EXPECT_EQ(session::logCount(kMeasuredLine), 1) << broken;
        EXPECT_EQ(session::logCount("speedometer: the game's speed reads "), 1) << broken;
        EXPECT_EQ(session::logCount("speedometer check"), 0) << "never while the measured speed is shown";
        sim_setVehicleSpeedReading(car, 0, 0);
    }
}

TEST_F(Speedometer, TheCheckLogsOnceAfter3sAbove8MetresASecond) {
    drive(20);
    // The two runs bracket the moment of logging: nothing by 3.2 s, one line by 3.8 s. The last
    // run is long enough for a second line, which must not come.
    run(3.2);
    EXPECT_EQ(session::logCount("speedometer check"), 0);
    run(0.6);
    EXPECT_EQ(session::logCount(kCheckLine), 1);
    run(4.0);
    EXPECT_EQ(session::logCount("speedometer check"), 1);
}

// 0.04 m/s is a usable game speed, so the zero comes from the cut-off for tiny speeds and not from
// the fallback.
TEST_F(Speedometer, ACarCreepingAt4CentimetresASecondShowsZero) {
    drive(0.04f);
    run(1.0);
    EXPECT_EQ(speedometer::reading().shown, 0.0f);
}

TEST_F(Speedometer, ThePageValuesSayWhenThereIsNothingToShowAndGiveMetresASecondOneDecimal) {
    EXPECT_EQ(speedometer::speedCheckText(), "speedometer off");
    EXPECT_EQ(speedometer::peakText(), "-");
    speedometer::on() = true;
    run(0.1);
    EXPECT_EQ(speedometer::speedCheckText(), "get in a vehicle");
    EXPECT_EQ(speedometer::peakText(), "-");
    // 1.5 m/s is 5.4 km/h, below the 10 km/h the comparison needs, yet it still counts as a peak.
    drive(1.5f);
    run(1.0);
    speedometer::units() = speedometer::kMetresPerSecond;
    EXPECT_EQ(speedometer::speedCheckText(), "drive above 10 km/h");
    EXPECT_EQ(speedometer::peakText(), "1.5 m/s");
}

TEST_F(Speedometer, AnotherVehicleStartsTheMeasurementThePeakAndTheLogLineAgain) {
    drive(20);
    sim_setVehicleSpeedReading(car, 1, NAN);
    run(1.5);
    EXPECT_EQ(session::logCount(kMeasuredLine), 1);
    const Vec3 at{10, 0, sim_groundHeight(), 0};
    const Entity other = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), other, -1));
    sim_setVehicleSpeedReading(other, 1, NAN);
    // The second car stands still and 0.1 s is under the one-second wait, so a peak or measured
    // flag seen here could only be left over from the first car.
    run(0.1);
    EXPECT_EQ(speedometer::reading().peak, 0.0f);
    EXPECT_FALSE(speedometer::reading().usingMeasured);
    const Vec3 velocity{0, 10, 0, 0};
    ASSERT_TRUE(sim_setVehicleMoving(other, &velocity));
    run(1.5);
    // The transcript isn't cleared between the cars, so the second car's line adds to the first
    // one's.
    EXPECT_EQ(session::logCount(kMeasuredLine), 2);
    // TearDown removes only the fixture's car, so this one is emptied and removed here.
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(other);
}

}  // namespace
