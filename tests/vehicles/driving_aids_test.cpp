// The driving aids' arithmetic by tables, the road-vehicle verdict against the catalog, and Brake
// Power, Grip and the jump's top-up acting on a vehicle the simulated game moves.
#include "vehicles/driving_aids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/clock.h"
#include "core/files.h"
#include "core/globals.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/travel_flags.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"
#include "ui/keyboard.h"
#include "ui/text_entry.h"

namespace {

constexpr ModelKey kCar = 0x7DA1D5000000C001ULL;
constexpr ModelKey kHeli = 0x7DA1D5000000C002ULL;
constexpr ModelKey kPolmav = 0x7DA1D5000000C003ULL;
constexpr ModelKey kTrailer = 0x7DA1D5000000C004ULL;
constexpr ModelKey kBoat = 0x7DA1D5000000C005ULL;
constexpr ModelKey kUnlisted = 0x7DA1D5000000C006ULL;
// kBoat and kUnlisted have no line here, so no verdict on them can come from the catalog. polmav
// stands under Emergency, a category that doesn't give away an aircraft.
constexpr char kCatalog[] =
    "Sports|aidcar|0x7DA1D5000000C001\n"
    "Helicopters|aidheli|0x7DA1D5000000C002\n"
    "Emergency|polmav|0x7DA1D5000000C003\n"
    "Trailers & Trains|aidtrailer|0x7DA1D5000000C004\n";
constexpr DWORD kBrakeKey = 'S';
constexpr double kStep = 0.016;  // 16 ms on the game's timer every frame

TEST(DrivingAidsArithmetic, TheGateTakesFramesOf1To250MsAfterAFirstReading) {
    struct Case {
        int32_t clock;
        int32_t t;
        bool usable;
    } const cases[] = {
        {-1, 5000, false}, {5000, 5000, false}, {5000, 5001, true}, {5000, 5016, true},
        {5000, 5250, true}, {5000, 5251, false}, {5000, 4990, false},
    };
    for (const Case& c : cases) {
        // dt starts at -7, which no case expects, so a dt left unwritten would fail the check
        // below. The clock must take the new reading even when the frame is refused, so that the
        // next one is measured from there.
        int32_t clock = c.clock, dt = -7;
        EXPECT_EQ(driving_aids::frameTimeUsable(&clock, c.t, &dt), c.usable) << c.clock << " -> " << c.t;
        EXPECT_EQ(clock, c.t);
        if (c.usable) {
            EXPECT_EQ(dt, c.t - c.clock);
        }
    }
}

TEST(DrivingAidsArithmetic, BrakeScalesTheHorizontalSpeedByItsFactor) {
    struct Case {
        float speed;
        int32_t dtMs;
        float factor;
        float newSpeed;
    } const cases[] = {
        {30.0f, 16, 5.0f, 29.488f},  {30.0f, 16, 2.0f, 29.872f}, {30.0f, 16, 10.0f, 28.848f},
        {30.0f, 16, 1.0f, 30.0f},    {30.0f, 16, 0.0f, 0.0f},    {30.0f, 250, 10.0f, 22.8f},
        {1.5f, 100, 10.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.speed * driving_aids::brakeScale(c.speed, c.dtMs, c.factor), c.newSpeed, 1e-4)
            << c.speed << " m/s, " << c.dtMs << " ms, factor " << c.factor;
}

// The push is (grip - 1) * 9.81 * seconds * (speed / 20)^2, with the last factor held at 1. Grip 3
// at 10 m/s over 16 ms gives 2 * 9.81 * 0.016 * 0.25 = 0.07848. Grip counts up to 5, so 9 pushes
// like 5, and the frame up to 100 ms, so 250 ms gives 1.962. Stock grip 1, a crawl of 0.9 m/s and
// a speed that isn't a number give no push.
TEST(DrivingAidsArithmetic, GripPushesDownWithTheSquareOfSpeedUpTo20MetresASecond) {
    struct Case {
        float grip;
        float speed;
        int32_t dtMs;
        float push;
    } const cases[] = {
        {3.0f, 10.0f, 16, 0.078480f}, {3.0f, 30.0f, 16, 0.31392f}, {3.0f, 20.0f, 16, 0.31392f},
        {5.0f, 30.0f, 16, 0.62784f},  {9.0f, 30.0f, 16, 0.62784f}, {3.0f, 30.0f, 250, 1.962f},
        {1.0f, 30.0f, 16, 0.0f},      {3.0f, 0.9f, 16, 0.0f},      {3.0f, NAN, 16, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(driving_aids::gripPush(c.grip, c.speed, c.dtMs), c.push, 1e-5)
            << "grip " << c.grip << " at " << c.speed << " m/s over " << c.dtMs << " ms";
}

TEST(DrivingAidsArithmetic, TheKickReachesTheHeightAndTheTopUpGivesBackAtMostHalfOfIt) {
    // The kick is sqrt(2 * 9.81 * height), with the height held between 1 and 10 m: 0.5 expects
    // the kick for 1 m and 12 the one for 10 m.
    EXPECT_NEAR(driving_aids::jumpKick(3.0f), 7.672f, 1e-3);
    EXPECT_NEAR(driving_aids::jumpKick(0.5f), std::sqrt(19.62f), 1e-4);
    EXPECT_NEAR(driving_aids::jumpKick(12.0f), std::sqrt(196.2f), 1e-4);
    // t is the seconds since the kick, vz the upward speed now and added what earlier top-ups
    // gave. The loss is measured against 7.672 - 9.81 * t: at 0.10 s that is 6.691, so vz 1 has
    // lost 5.691, but the limit of 3.836 less the 3.0 already added leaves 0.836.
    struct Case {
        double t;
        float vz;
        float added;
        float give;
    } const cases[] = {
        {0.05, 7.672f - 0.4905f, 0.0f, 0.0f},   // only gravity took its share
        {0.05, 7.672f - 0.4905f - 0.2f, 0.0f, 0.0f},  // under 0.25 m/s lost: left alone
        {0.05, 4.0f, 0.0f, 7.672f - 0.4905f - 4.0f},
        {0.05, 1.0f, 0.0f, 3.836f},                 // no more than half the kick
        {0.10, 1.0f, 3.0f, 0.836f},
        {0.10, 1.0f, 3.836f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(driving_aids::jumpTopUp(7.672f, c.t, c.vz, c.added), c.give, 1e-3) << c.t << " s, vz " << c.vz;
}

// The player drives a car of the catalog that the game moves; each test starts from the module as
// loaded and the player on foot again at its end.
struct DrivingAids : ::testing::Test {
    Entity car;

    void SetUp() override {
        driving_aids::resetDrivingAidsState();
        natives::resetNativesState();
        // The file has to be on disk before models::load reads it.
        session::writeFile(util::dataDir(), L"vehicles.txt", kCatalog);
        models::load();
        sim_setFrameStep(kStep);
        car = vehicle(kCar);
        ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
        sim_clearTranscript();
    }
    // Lets go of the brake key here so that a test that fails halfway doesn't leave it down. The
    // second models::load comes after the file is deleted, or later tests would inherit this
    // catalog.
    void TearDown() override {
        keypress::release(keyboard::keyboardHandler, kBrakeKey);
        sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
        sim_removeEntity(car);
        sim_setFrameStep(1.0 / 60);
        DeleteFileW((util::dataDir() + L"vehicles.txt").c_str());
        models::load();
        driving_aids::resetDrivingAidsState();
    }
    static Entity vehicle(ModelKey model) {
        sim_addModel(model, SIM_VEHICLE, model == kBoat, 0);
        const Vec3 at{0, 0, sim_groundHeight(), 0};
        return sim_addEntity(SIM_VEHICLE, model, &at, 0);
    }
    static void moving(const Entity& vehicle, float vx, float vy, float vz) {
        const Vec3 velocity{vx, vy, vz, 0};
        ASSERT_TRUE(sim_setVehicleMoving(vehicle, &velocity));
    }
    static SimVehiclePhysics physics(const Entity& vehicle) {
        SimVehiclePhysics out{};
        sim_vehiclePhysics(vehicle, &out);
        return out;
    }
    static void holdBrake() { keypress::press(keyboard::keyboardHandler, kBrakeKey); }
    // Frames with the aids' steps in each, as the vehicle step runs them.
    void drive(int frames) const {
        // The frame runs first, so both steps read the timer it has just advanced. They act on car
        // whatever the player sits in, so another vehicle needs a loop of its own.
        for (int i = 0; i < frames; ++i) {
            sim_runFrames(1);
            driving_aids::gripStep(car);
            driving_aids::brakePowerStep(car);
        }
    }
};

TEST_F(DrivingAids, RoadVehiclesAreThoseTheCatalogAndTheGameDontCallBoatsAircraftOrTrailers) {
    // kBoat is refused on the game's word alone, as the catalog doesn't list it. kUnlisted is
    // known to neither and passes as a road vehicle, while key 0 is refused.
    sim_addModel(kBoat, SIM_VEHICLE, 1, 0);
    struct Case {
        ModelKey key;
        bool road;
        const char* line;
    } const cases[] = {
        {kCar, true, "vehicle aidcar (Sports): a road vehicle"},
        {kHeli, false, "vehicle aidheli (Helicopters): a boat, aircraft or trailer: no Grip or Vehicle Jump"},
        {kPolmav, false, "vehicle polmav (Emergency): a boat, aircraft or trailer: no Grip or Vehicle Jump"},
        {kTrailer, false, "vehicle aidtrailer (Trailers & Trains): a boat, aircraft or trailer"},
        {kBoat, false, "vehicle 0x7DA1D5000000C005 (not in the list): a boat, aircraft or trailer"},
        {kUnlisted, true, "vehicle 0x7DA1D5000000C006 (not in the list): a road vehicle"},
        {0, false, "vehicle 0x0000000000000000 (not in the list): a boat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driving_aids::isRoadVehicle(c.key), c.road) << c.line;
        EXPECT_EQ(session::logCount(c.line), 1) << c.line;
    }
    // The same key again is answered from the cache, without a line.
    const int lines = sim_logCount();
    EXPECT_FALSE(driving_aids::isRoadVehicle(0));
    EXPECT_EQ(sim_logCount(), lines);
    // The cache holds just the last key: kCar was judged before, but 0 came after it, so its line
    // is logged again.
    EXPECT_TRUE(driving_aids::isRoadVehicle(kCar));
    EXPECT_EQ(sim_logCount(), lines + 1);
}

TEST_F(DrivingAids, BrakePowerTakesItsShareOffTheHorizontalSpeedWhileSIsHeld) {
    moving(car, 0, 30, -1);
    driving_aids::brakePower() = 1;  // 2x: 8 m/s per second
    drive(10);
    EXPECT_NEAR(physics(car).velocity.y, 30.0f, 1e-4) << "no braking without the brake held";
    holdBrake();
    // Each frame takes 8 * 0.016 = 0.128 m/s, so 61 frames leave about 22.19. A single frame lost
    // to starting the clock would miss by more than the 0.05 allowed, so the timer must be
    // followed while the brake is up too.
    drive(61);  // 16 ms frames, the clock started by the frames before
    const SimVehiclePhysics braked = physics(car);
    EXPECT_NEAR(braked.velocity.y, 30.0f - 61 * 0.016f * 8.0f, 0.05f);
    EXPECT_NEAR(braked.velocity.x, 0.0f, 1e-4);
    driving_aids::brakePower() = 5;  // Instant
    drive(1);
    EXPECT_EQ(physics(car).velocity.y, 0.0f);

    // The pad's left trigger pressed past 64 is the brake too.
    keypress::release(keyboard::keyboardHandler, kBrakeKey);
    driving_aids::brakePower() = 1;
    for (const uint8_t trigger : {uint8_t{64}, uint8_t{65}}) {
        moving(car, 0, 30, -1);
        PadReport pad{};
        pad.leftTrigger = trigger;
        sim_setPad(&pad, 1);
        drive(30);
        if (trigger > 64)
            EXPECT_LT(physics(car).velocity.y, 29.0f) << int{trigger};
        else
            EXPECT_NEAR(physics(car).velocity.y, 30.0f, 1e-4) << int{trigger};
    }
    const PadReport resting{};
    sim_setPad(&resting, 0);
}

TEST_F(DrivingAids, BrakePowerLeavesReversingCrawlingHitchesPassengersAndTeleportsToTheGame) {
    driving_aids::brakePower() = 3;  // 5x
    holdBrake();
    moving(car, 0, -10, 0);
    drive(5);
    EXPECT_NEAR(physics(car).velocity.y, -10.0f, 1e-4) << "reversing";
    moving(car, 0, 0.9f, 0);
    drive(5);
    EXPECT_NEAR(physics(car).velocity.y, 0.9f, 1e-4) << "below 1 m/s";
    moving(car, 0, 20, 0);
    drive(2);
    const float before = physics(car).velocity.y;
    // 300 ms on top of the 16 ms step passes the gate's limit of 250 ms, so the frame is dropped
    // whole and not braked for a shorter time.
    sim_advanceClock(0.3);  // a 316 ms frame on the game's timer
    drive(1);
    EXPECT_EQ(physics(car).velocity.y, before) << "a hitch";
    const uint32_t claim = teleport::claimBusy();
    drive(5);
    EXPECT_NEAR(physics(car).velocity.y, before, 1e-4) << "a teleport";
    teleport::releaseBusy(claim);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, 0));
    drive(5);
    EXPECT_NEAR(physics(car).velocity.y, before, 1e-4) << "a passenger";
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    text_entry::beginTextEntry("Name", "", [](const std::string&) {});
    drive(5);
    EXPECT_NEAR(physics(car).velocity.y, before, 1e-4) << "typing";
    text_entry::resetTextEntryState();
    // Five frames at 5x take 2.56 m/s, or 2.05 if the first only restarts the timer, so asking for
    // a drop of 1 m/s leaves room for either.
    drive(5);
    EXPECT_LT(physics(car).velocity.y, before - 1.0f) << "the driver again";
}

TEST_F(DrivingAids, GripPressesTheTyresDownOnlyOnTheRoadAndRightWayUp) {
    moving(car, 0, 30, 0);
    driving_aids::grip() = 1.0f;
    drive(5);
    EXPECT_EQ(physics(car).pushes, 0) << "stock grip";
    driving_aids::grip() = 3.0f;
    drive(3);
    EXPECT_EQ(physics(car).pushes, 2) << "the first frame only reads the timer";
    // The 2 here is grip 3 less 1, not the two pushes: groundTook matches a single frame's push,
    // 0.31392.
    EXPECT_NEAR(physics(car).groundTook, 2 * 9.81f * 0.016f, 1e-4);
    // Reads the count after make, so only the three frames in that state matter. One frame would
    // prove nothing, as the first may do no more than read the timer.
    const auto noPushWhen = [&](const char* what, auto&& make, auto&& undo) {
        make();
        const int pushes = physics(car).pushes;
        drive(3);
        EXPECT_EQ(physics(car).pushes, pushes) << what;
        undo();
    };
    noPushWhen(
        "upside down", [&] { sim_setVehicleTilt(car, 0, 180); }, [&] { sim_setVehicleTilt(car, 0, 0); });
    noPushWhen(
        "in the air", [&] { moving(car, 0, 30, 8); }, [&] { moving(car, 0, 30, 0); });
    // The upward 8 m/s of the last case left the car above the road. These frames run without
    // gripStep, so the fall adds no push.
    sim_runFrames(60);  // back on the ground
    SimGroundArea lake{0, 0, 500, sim_groundHeight(), 0, 1, 1, 1, sim_groundHeight() + 1};
    int area = 0;
    noPushWhen(
        "in water", [&] { area = sim_addGroundArea(&lake); },
        [&] {
            lake.water = 0;
            sim_setGroundArea(area, &lake);
        });
    drive(3);
    EXPECT_GT(physics(car).pushes, 2) << "on the road again";
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    const Entity heli = vehicle(kHeli);
    moving(heli, 0, 30, 0);
    sim_setPedInVehicle(sim_playerPed(), heli, -1);
    for (int i = 0; i < 3; ++i) {
        sim_runFrames(1);
        driving_aids::gripStep(heli);
    }
    EXPECT_EQ(physics(heli).pushes, 0) << "a helicopter";
    sim_removeEntity(heli);
}

TEST_F(DrivingAids, TheJumpGivesBackWhatTheGameSwallowsInItsFirstQuarterSecondThenEndsAtTheTop) {
    moving(car, 0, 10, 0);
    driving_aids::jumpHeight() = 3.0f;
    ASSERT_EQ(driving_aids::jump(util::nowSeconds(), nullptr), driving_aids::kJumped);
    sim_runFrames(1);
    driving_aids::followJump(util::nowSeconds());
    // The game's suspension swallows 3 m/s of the kick.
    const SimVehiclePhysics kicked = physics(car);
    moving(car, kicked.velocity.x, kicked.velocity.y, kicked.velocity.z - 3.0f);
    sim_runFrames(1);
    driving_aids::followJump(util::nowSeconds());
    EXPECT_NEAR(driving_aids::jumpTrack().speedAdded, 3.0f, 0.1f);
    // One push is the kick and one the top-up: the first followJump found only gravity's share
    // gone and added nothing. The 3 m/s come back whole because they are less than half the kick,
    // 3.836.
    EXPECT_EQ(physics(car).pushes, 2);
    // The top comes after about 7.672 / 9.81 = 0.78 s, or 49 frames of 16 ms. The limit of 120
    // keeps a jump that doesn't end from hanging the test.
    for (int i = 0; i < 120 && driving_aids::jumpTrack().active; ++i) {
        sim_runFrames(1);
        driving_aids::followJump(util::nowSeconds());
    }
    EXPECT_FALSE(driving_aids::jumpTrack().active);
    EXPECT_EQ(session::logCount("vjump: 3.0 m asked, rose "), 1);
    EXPECT_EQ(session::logCount("m/s added after it; at the top)"), 1);
    std::string reason;
    EXPECT_EQ(driving_aids::jump(util::nowSeconds(), &reason), driving_aids::kJumpTooSoon) << "within a second";
    EXPECT_EQ(reason, "");
}

TEST_F(DrivingAids, TheJumpSaysWhyItRefusesAPassengerATeleportAndWaterAndSaysNothingInTheAir) {
    std::string reason;
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, 0));
    EXPECT_EQ(driving_aids::jump(util::nowSeconds(), &reason), driving_aids::kJumpRefused);
    EXPECT_EQ(reason, "Vehicle Jump: only the driver can jump it");
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    const uint32_t claim = teleport::claimBusy();
    EXPECT_EQ(driving_aids::jump(util::nowSeconds(), &reason), driving_aids::kJumpRefused);
    EXPECT_EQ(reason, "Vehicle Jump: not in Noclip or during a teleport");
    teleport::releaseBusy(claim);
    SimGroundArea lake{0, 0, 500, sim_groundHeight(), 0, 1, 1, 1, sim_groundHeight() + 1};
    const int area = sim_addGroundArea(&lake);
    EXPECT_EQ(driving_aids::jump(util::nowSeconds(), &reason), driving_aids::kJumpRefused);
    EXPECT_EQ(reason, "Vehicle Jump: not in water");
    lake.water = 0;
    sim_setGroundArea(area, &lake);
    moving(car, 0, 10, 8);
    sim_runFrames(2);
    // The reason still holds the water text, so it must be emptied to show that the refusal in the
    // air writes none.
    reason.clear();
    EXPECT_EQ(driving_aids::jump(util::nowSeconds(), &reason), driving_aids::kJumpInAir);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(physics(car).pushes, 0);
}

TEST_F(DrivingAids, TheJumpEndsWhenTheDriverGetsOutOrTheVehicleNeverLeavesTheGround) {
    moving(car, 0, 10, 0);
    ASSERT_EQ(driving_aids::jump(util::nowSeconds(), nullptr), driving_aids::kJumped);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    // No frame runs between the kick and this call, so the log says the car rose 0.0 m.
    driving_aids::followJump(util::nowSeconds());
    EXPECT_FALSE(driving_aids::jumpTrack().active);
    EXPECT_EQ(session::logCount("vjump: 3.0 m asked, rose 0.0 m (kick 7.67 m/s, 0.00 m/s added after it; you left "
                                "the vehicle)"),
              1);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    sim_setVehicleMoving(car, nullptr);  // the game holds it where it stands
    // Gets past the wait of a second between jumps, which the jump before started although it
    // ended at once.
    sim_advanceClock(1.0);
    ASSERT_EQ(driving_aids::jump(util::nowSeconds(), nullptr), driving_aids::kJumped);
    for (int i = 0; i < 30 && driving_aids::jumpTrack().active; ++i) {
        sim_runFrames(1);
        driving_aids::followJump(util::nowSeconds());
    }
    EXPECT_FALSE(driving_aids::jumpTrack().active);
    EXPECT_EQ(session::logCount("(kick 7.67 m/s, 0.00 m/s added after it; it didn't leave the ground)"), 1);
}

}  // namespace
