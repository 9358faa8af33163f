/*
 * Runs the entity, ped, vehicle and model helpers, and the native wrappers beneath them, against a
 * simulated game. A typical test adds entities through the sim_ calls, runs a helper, then
 * compares both its result and the words pushed to the native with what the game should have
 * received. Those words are kept for the last call of a hash, so they must be read before anything
 * calls that native again. Model loading takes several frames, so those tests run as worker jobs
 * while the simulator steps frames. The vector test at the end is pure arithmetic and uses no
 * fixture.
 */
#include "game/entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/hash.h"
#include "game/natives.h"
#include "game/natives/entity.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::addPed;
using game_support::addVehicle;
using game_support::GameTest;
using game_support::pushed;
using game_support::runInWorker;

// Keys into the simulator's call record: sim_nativeCallsOf counts the calls of a hash and pushed
// returns the words of its last call.
constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ULL;
constexpr uint64_t kEntityPosition = 0x6C660BB25792A0F9ULL;
constexpr uint64_t kEntityHeading = 0x91D0AAF83DCF226AULL;
constexpr uint64_t kSetEntityPosition = 0xF9F5FD94F97BC258ULL;
constexpr uint64_t kSetEntityHeading = 0xBA3B9AE430D463F9ULL;
constexpr uint64_t kOffsetFromEntity = 0x4F1ED7B7E7660CD7ULL;
constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ULL;
constexpr uint64_t kPedInAnyVehicle = 0xE2DA35F466854298ULL;
constexpr uint64_t kSeatOccupant = 0x8F49AC9944BF22DDULL;
constexpr uint64_t kSetPedIntoVehicle = 0x61E3F9C208A4F29DULL;
constexpr uint64_t kPlayerAimTarget = 0xF47CF152597E83EEULL;
constexpr uint64_t kSetEntityVisible = 0x37B27ED0E86B4B03ULL;
constexpr uint64_t kGiveWeaponCollection = 0x338DA2FB7665FB50ULL;
constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ULL;
constexpr uint64_t kModelLoaded = 0x622A2E49ED7C4747ULL;

constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;
constexpr ModelKey kBoatModel = 0x00C3C3C3C3C3C3C3ULL;
constexpr ModelKey kPropModel = 0x00D4D4D4D4D4D4D4ULL;
// No test here registers this key with sim_addModel, so it serves both as a model that isn't valid
// and as one that never finishes loading.
constexpr ModelKey kInvalidModel = 0x00E5E5E5E5E5E5E5ULL;

// The expected words rely on a float filling only the low 32 bits. Two floats then share a word as
// bits(2) | bits(5) << 32, where the shift binds before the or.
uint64_t bits(float value) { return natives::word(value); }

// One helper called with the null entity or key zero. The run closure carries its own check of the
// result, while the loop checks which natives were called.
struct NullCase {
    const char* helper;
    std::function<void()> run;
    uint64_t hash;  // the native called with the null entity, 0 when none may be called
};

// Splits the helpers in two groups. Those with hash 0 must answer by themselves without reaching
// the game; the others must still call their native exactly once and pass the null handle on
// unchanged.
TEST_F(GameTest, TheNullEntityAndKeyZeroAreCalledThroughOnlyWhereTheGameAnswers) {
    const Entity none{};
    // A real vehicle, so that in the placePed case the ped is the only null entity and the seating
    // native is still expected to be called.
    const Entity car = addVehicle();
    const std::vector<NullCase> cases = {
        {"entityExists", [&] { EXPECT_FALSE(entities::entityExists(none)); }, 0},
        {"isPed", [&] { EXPECT_FALSE(entities::isPed(none)); }, 0},
        {"entityModel", [&] { EXPECT_EQ(entities::entityModel(none), 0u); }, 0},
        {"entityIsSet", [&] { EXPECT_FALSE(entities::entityIsSet(none)); }, 0},
        {"sameEntity", [&] { EXPECT_TRUE(entities::sameEntity(none, Entity{})); }, 0},
        {"makeVisible", [&] { entities::makeVisible(none); }, 0},
        {"giveCheatLoadout", [&] { entities::giveCheatLoadout(none, 0); }, 0},
        {"seatOfPed", [&] { EXPECT_EQ(entities::seatOfPed(none, sim_playerPed()), -2); }, 0},
        {"entityPosition", [&] { EXPECT_EQ(natives::entity::entityPosition(none).x, 0.0f); }, kEntityPosition},
        {"entityHeading", [&] { EXPECT_EQ(natives::entity::entityHeading(none), 0.0f); }, kEntityHeading},
        {"setEntityPosition", [&] { natives::entity::setEntityPosition(none, Vec3{1, 2, 3, 0}); }, kSetEntityPosition},
        {"offsetFromEntity", [&] { natives::entity::offsetFromEntity(none, 0, 1, 0); }, kOffsetFromEntity},
        {"setEntityVisible", [&] { natives::entity::setEntityVisible(none, 1); }, kSetEntityVisible},
        {"pedInAnyVehicle", [&] { EXPECT_EQ(natives::ped::pedInAnyVehicle(none, 0, 0, 0), 0); }, kPedInAnyVehicle},
        {"placePed", [&] { entities::placePed(none, Vec3{}, 0, car, 0); }, kSetPedIntoVehicle},
        {"requestModel", [] { EXPECT_FALSE(entities::requestModel(0, 8000)); }, 0},
        {"releaseModel", [] { entities::releaseModel(0); }, 0},
        {"isPedModel", [] { EXPECT_FALSE(entities::isPedModel(0)); }, 0},
        {"isVehicleModel", [] { EXPECT_FALSE(entities::isVehicleModel(0)); }, 0},
        {"isBoatModel", [] { EXPECT_FALSE(entities::isBoatModel(0)); }, 0},
        {"isModelValid", [] { EXPECT_FALSE(entities::isModelValid(0)); }, 0},
    };
    for (const NullCase& c : cases) {
        // Both counts are taken inside the loop, right before the run, so calls made by earlier
        // cases don't enter the comparison.
        const uint64_t before = sim_nativeCallCount();
        const uint64_t callsBefore = c.hash ? sim_nativeCallsOf(c.hash) : 0;
        c.run();
        if (!c.hash) {
            // The total over all natives is compared, not the count of one hash, so a call to a
            // different native would fail the case as well.
            EXPECT_EQ(sim_nativeCallCount(), before) << c.helper;
            continue;
        }
        EXPECT_EQ(sim_nativeCallsOf(c.hash), callsBefore + 1) << c.helper;
        const std::vector<uint64_t> words = pushed(c.hash);
        // An entity handle takes two words. The assert ends the test before words[0] and words[1]
        // could be read past the end of a shorter vector.
        ASSERT_GE(words.size(), 2u) << c.helper;
        EXPECT_EQ(words[0], 0u) << c.helper;
        EXPECT_EQ(words[1], 0u) << c.helper;
    }
}

// Follows one ped through reading, moving, comparing handles and removal. The car stands at the
// same position and serves as the entity that isn't a ped.
TEST_F(GameTest, EntityHelpersReadAndMoveWhatTheGameHas) {
    const Vec3 at{10, 20, 5, 0};
    const Entity ped = sim_addEntity(SIM_PED, kPedModel, &at, 45.0f);
    const Entity car = sim_addEntity(SIM_VEHICLE, kCarModel, &at, 0.0f);
    EXPECT_TRUE(entities::entityExists(ped));
    EXPECT_TRUE(entities::isPed(ped));
    EXPECT_FALSE(entities::isPed(car));
    EXPECT_EQ(entities::entityModel(ped), kPedModel);
    EXPECT_EQ(natives::entity::entityHeading(ped), 45.0f);
    const Vec3 read = natives::entity::entityPosition(ped);
    EXPECT_EQ(read.x, 10.0f);
    EXPECT_EQ(read.y, 20.0f);
    EXPECT_EQ(read.z, 5.0f);
    EXPECT_EQ(pushed(kEntityPosition), (std::vector<uint64_t>{ped.w0, ped.w1, 0}));

    natives::entity::setEntityPosition(ped, Vec3{1, 2, 3, 0});
    // The vector is packed two floats to a word, the first in the low half: x = 1 is 0x3F800000
    // and y = 2 is 0x40000000, giving 0x400000003F800000. The next word holds z = 3 (0x40400000)
    // with w = 0 above it.
    EXPECT_EQ(pushed(kSetEntityPosition),
              (std::vector<uint64_t>{ped.w0, ped.w1, 0x400000003F800000ULL, 0x40400000ULL, 0, 0, 0, 0, 0xBF800000ULL}));
    Vec3 moved;
    // Read from the simulator rather than through entityPosition, so the move is confirmed without
    // relying on the wrapper tested above.
    ASSERT_EQ(sim_entityPosition(ped, &moved), 1);
    EXPECT_EQ(moved.x, 1.0f);
    EXPECT_EQ(moved.z, 3.0f);

    // A handle with only its first word right names nothing.
    EXPECT_FALSE(entities::entityExists(Entity{ped.w0, ped.w1 + 1}));
    EXPECT_TRUE(entities::sameEntity(ped, Entity{ped.w0, ped.w1}));
    // Equality needs both words: the first matches here, but the second is zero.
    EXPECT_FALSE(entities::sameEntity(ped, Entity{ped.w0, 0}));
    // After the removal the handle keeps its value. entityIsSet looks at the handle alone and
    // stays true, while entityExists and isPed turn false, so a set handle doesn't prove that the
    // entity is still there.
    ASSERT_EQ(sim_removeEntity(ped), 1);
    EXPECT_FALSE(entities::entityExists(ped));
    EXPECT_FALSE(entities::isPed(ped));
    EXPECT_TRUE(entities::entityIsSet(ped));
}

// The offset is given as right, ahead and up in the entity's own frame. At heading 0 ahead is +y,
// so 5 ahead and 1 up of (10, 20, 30) is (10, 25, 31).
TEST_F(GameTest, OffsetsFollowTheEntitysOwnAxes) {
    const Entity north = addPed(Vec3{10, 20, 30, 0}, 0.0f);
    const Entity west = addPed(Vec3{10, 20, 30, 0}, 1.5707964f);  // a quarter turn, in radians
    const Vec3 ahead = natives::entity::offsetFromEntity(north, 0, 5, 1);
    // The rotated coordinates are compared with a tolerance, since the quarter turn is a rounded
    // pi/2 and its sine and cosine aren't exact in float.
    EXPECT_NEAR(ahead.x, 10.0f, 1e-4);
    EXPECT_NEAR(ahead.y, 25.0f, 1e-4);
    EXPECT_NEAR(ahead.z, 31.0f, 1e-4);
    EXPECT_EQ(ahead.w, 0.0f);
    // Turned a quarter, ahead becomes -x and right becomes +y: 5 ahead takes x from 10 to 5, and 2
    // to the right takes y from 20 to 22.
    const Vec3 turned = natives::entity::offsetFromEntity(west, 2, 5, 0);
    EXPECT_NEAR(turned.x, 5.0f, 1e-4);
    EXPECT_NEAR(turned.y, 22.0f, 1e-4);
    EXPECT_EQ(pushed(kOffsetFromEntity), (std::vector<uint64_t>{west.w0, west.w1, bits(2) | bits(5) << 32, 0}));
}

// The heading native gives radians; the rotation natives give and take degrees.
TEST_F(GameTest, TheRotationIsInDegreesWhereTheHeadingIsInRadians) {
    // 1 radian is 180/pi, or 57.29578 degrees. The 90 degrees set afterwards must read back as
    // pi/2, so the units are checked in both directions.
    const Entity car = addVehicle(Vec3{10, 20, 30, 0}, 1.0f);
    EXPECT_NEAR(natives::entity::entityRotation(car).z, 57.29578f, 1e-3);
    natives::entity::setEntityRotation(car, Vec3{0, 0, 90.0f, 0});
    EXPECT_NEAR(natives::entity::entityHeading(car), 1.5707964f, 1e-5);
    sim_removeEntity(car);
}

// The return value decides whether the height may be used. *z alone can't tell, because it keeps
// its old value in one failing case and is overwritten in the other.
TEST_F(GameTest, TheGroundProbeStartsHighAndTrustsOnlyAFiniteHeight) {
    float z = -7.0f;
    sim_setGroundHeight(12.5f);
    EXPECT_TRUE(entities::groundZ(Vec3{3, 4, -50, 0}, &z));
    EXPECT_EQ(z, 12.5f);
    const std::vector<uint64_t> words = pushed(kGroundZ);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], bits(3) | bits(4) << 32);
    // The probe starts at height 1000 whatever z the caller passes, here -50, so a position under
    // the ground still finds it.
    EXPECT_EQ(words[1], bits(1000.0f));
    EXPECT_NE(words[2], 0u);
    EXPECT_NE(words[3], 0u);
    // The last two words must be non-zero and different, as the addresses of two separate outputs
    // would be.
    EXPECT_NE(words[2], words[3]);

    // Ground above the probe's start is not found: *z stays.
    z = -7.0f;
    // 2000 lies above the probe's start at 1000. The -7 put in z beforehand shows whether anything
    // was written.
    sim_setGroundHeight(2000.0f);
    EXPECT_FALSE(entities::groundZ(Vec3{3, 4, 0, 0}, &z));
    EXPECT_EQ(z, -7.0f);

    // Unlike ground that isn't found, a non-finite height does reach *z, and only the false result
    // tells the caller to ignore it.
    for (const float odd : {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        sim_setGroundHeight(odd);
        z = -7.0f;
        EXPECT_FALSE(entities::groundZ(Vec3{3, 4, 0, 0}, &z)) << odd;
        // Compared as bits because a NaN is unequal to itself, so a float comparison would fail
        // even with the right value.
        EXPECT_EQ(bits(z), bits(odd));
    }
}

// Takes the player from on foot to driver to passenger and checks that the vehicle, driver and
// seat helpers agree at each stage.
TEST_F(GameTest, ThePlayersVehicleAndSeat) {
    const Entity player = sim_playerPed();
    const Entity car = addVehicle(Vec3{50, 60, 30, 0});
    const Entity stranger = addPed();

    EXPECT_FALSE(entities::entityIsSet(entities::playerVehicle()));
    EXPECT_EQ(entities::playerVehicleOrPed(), player);
    EXPECT_FALSE(entities::playerIsDriver());
    // The driver's seat is -1, so "not in this vehicle" needs a value of its own, -2.
    EXPECT_EQ(entities::seatOfPed(car, player), -2);

    ASSERT_EQ(sim_setPedInVehicle(player, car, -1), 1);
    EXPECT_EQ(entities::playerVehicle(), car);
    EXPECT_EQ(entities::playerVehicleOrPed(), car);
    EXPECT_TRUE(entities::playerIsDriver());
    // Seat -1 goes out as a 32-bit value with the upper half of the word zero, not sign-extended
    // to 64 bits. It is read before seatOfPed below, which asks for seat occupants too and would
    // replace the last call.
    EXPECT_EQ(pushed(kSeatOccupant), (std::vector<uint64_t>{car.w0, car.w1, 0x00000000FFFFFFFFULL}));
    EXPECT_EQ(pushed(kPedInAnyVehicle), (std::vector<uint64_t>{player.w0, player.w1, 0, 0, 0}));
    EXPECT_EQ(entities::seatOfPed(car, player), -1);
    // A seated ped reports the vehicle's position, so x is the car's 50.
    EXPECT_EQ(natives::entity::entityPosition(player).x, 50.0f);

    // A passenger: in the vehicle, not driving; someone else drives.
    ASSERT_EQ(sim_setPedInVehicle(player, car, 2), 1);
    ASSERT_EQ(sim_setPedInVehicle(stranger, car, -1), 1);
    EXPECT_EQ(entities::playerVehicle(), car);
    EXPECT_FALSE(entities::playerIsDriver());
    EXPECT_EQ(entities::seatOfPed(car, player), 2);
    EXPECT_EQ(entities::seatOfPed(car, stranger), -1);
}

// seatOfPed finds a ped by asking for the occupant of one seat after another and stops after seat
// 15. A ped seated beyond that is reported as not in the vehicle.
TEST_F(GameTest, SeatsPastFifteenAreNotLookedAt) {
    const Entity bus = addVehicle();
    const Entity ped = addPed();
    // Enough seats for seat 16 to be taken, so the miss below comes from the limit of the search
    // and not from the size of the vehicle.
    ASSERT_EQ(sim_setVehicleSeats(bus, 20), 1);
    ASSERT_EQ(sim_setPedInVehicle(ped, bus, 15), 1);
    EXPECT_EQ(entities::seatOfPed(bus, ped), 15);
    ASSERT_EQ(sim_setPedInVehicle(ped, bus, 16), 1);
    const uint64_t before = sim_nativeCallsOf(kSeatOccupant);
    EXPECT_EQ(entities::seatOfPed(bus, ped), -2);
    EXPECT_EQ(sim_nativeCallsOf(kSeatOccupant), before + 17);  // seats -1 to 15
    ASSERT_EQ(sim_removeEntity(bus), 1);
    EXPECT_EQ(entities::seatOfPed(bus, ped), -2);
}

// placePed seats the ped when the vehicle exists and the seat is -1 or higher. Otherwise it falls
// back to the given position and heading.
TEST_F(GameTest, PlacingAPedSeatsItOrStandsItAtThePosition) {
    const Entity car = addVehicle(Vec3{5, 5, 30, 0});
    const Entity ped = addPed();
    entities::placePed(ped, Vec3{1, 1, 1, 0}, 10.0f, car, 0);
    EXPECT_EQ(sim_pedVehicle(ped), car);
    EXPECT_EQ(sim_pedSeat(ped), 0);
    EXPECT_EQ(pushed(kSetPedIntoVehicle), (std::vector<uint64_t>{ped.w0, ped.w1, car.w0, car.w1, 0}));

    struct Case {
        const char* why;
        Entity vehicle;
        int seat;
    };
    // A handle that is set but whose entity was removed: testing for the empty handle wouldn't
    // catch it.
    const Entity gone = addVehicle();
    ASSERT_EQ(sim_removeEntity(gone), 1);
    const Case cases[] = {{"seat below -1", car, -2}, {"no vehicle", Entity{}, 0}, {"vehicle gone", gone, 0}};
    for (const Case& c : cases) {
        // Each case starts with the ped seated, so finding it on foot afterwards shows that the
        // fallback also takes it out of its vehicle.
        ASSERT_EQ(sim_setPedInVehicle(ped, car, 1), 1);
        const uint64_t seated = sim_nativeCallsOf(kSetPedIntoVehicle);
        entities::placePed(ped, Vec3{7, 8, 9, 0}, 135.0f, c.vehicle, c.seat);
        EXPECT_EQ(sim_nativeCallsOf(kSetPedIntoVehicle), seated) << c.why;
        EXPECT_FALSE(entities::entityIsSet(sim_pedVehicle(ped))) << c.why;
        Vec3 at;
        ASSERT_EQ(sim_entityPosition(ped, &at), 1);
        EXPECT_EQ(at.x, 7.0f) << c.why;
        EXPECT_EQ(at.z, 9.0f) << c.why;
        EXPECT_EQ(sim_entityHeading(ped), 135.0f) << c.why;
        // The heading is passed on as given, with no change of units: 135 in, 135 pushed.
        EXPECT_EQ(pushed(kSetEntityHeading), (std::vector<uint64_t>{ped.w0, ped.w1, bits(135.0f)})) << c.why;
    }
}

// The target comes back through memory whose address is the second word pushed, after the player
// index 0. With nothing aimed at, the result is the empty handle.
TEST_F(GameTest, TheAimTargetComesThroughTheOutArea) {
    EXPECT_EQ(natives::player::playerIndex(), 0u);
    EXPECT_FALSE(entities::entityIsSet(entities::playerAimTarget()));
    const Entity target = addPed();
    sim_setPlayerAimTarget(target);
    EXPECT_EQ(entities::playerAimTarget(), target);
    const std::vector<uint64_t> words = pushed(kPlayerAimTarget);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], 0u);
    EXPECT_NE(words[1], 0u);
}

TEST_F(GameTest, VisibilityIsSetAsAsked) {
    const Entity ped = addPed();
    // Hidden first, so that makeVisible has something to change.
    natives::entity::setEntityVisible(ped, 0);
    EXPECT_EQ(sim_entityVisible(ped), 0);
    EXPECT_EQ(pushed(kSetEntityVisible), (std::vector<uint64_t>{ped.w0, ped.w1, 0}));
    entities::makeVisible(ped);
    EXPECT_EQ(sim_entityVisible(ped), 1);
    EXPECT_EQ(pushed(kSetEntityVisible), (std::vector<uint64_t>{ped.w0, ped.w1, 1}));
}

TEST_F(GameTest, CheatLoadoutsByIndexAndNothingOutsideThem) {
    // The order is what the index means: giveCheatLoadout(ped, 2) must give the heavy weapons.
    const char* const ids[] = {"LOADOUT_CHEAT_BASIC_WEAPONS", "LOADOUT_CHEAT_GUNSLINGER_WEAPONS",
                               "LOADOUT_CHEAT_HEAVY_WEAPONS", "LOADOUT_CHEAT_STEALTH_WEAPONS"};
    const Entity ped = addPed();
    for (int index = 0; index < 4; ++index) {
        entities::giveCheatLoadout(ped, index);
        // The ped keeps what it was given before, so after index 2 it holds three collections. The
        // assert makes sure that the entry read next is there.
        ASSERT_EQ(sim_pedWeaponCollectionCount(ped), index + 1);
        EXPECT_EQ(sim_pedWeaponCollection(ped, index), util::joaat(ids[index])) << ids[index];
        EXPECT_EQ(pushed(kGiveWeaponCollection),
                  (std::vector<uint64_t>{ped.w0, ped.w1, util::joaat(ids[index]), util::joaat("loadout")}));
    }
    // Taken after the four valid gifts. An index of 4 or -1 and a removed ped must all leave this
    // count as it is.
    const uint64_t given = sim_nativeCallsOf(kGiveWeaponCollection);
    entities::giveCheatLoadout(ped, 4);
    entities::giveCheatLoadout(ped, -1);
    const Entity gone = addPed();
    ASSERT_EQ(sim_removeEntity(gone), 1);
    entities::giveCheatLoadout(gone, 0);
    EXPECT_EQ(sim_nativeCallsOf(kGiveWeaponCollection), given);
}

// The answers overlap: a boat is also a vehicle, and a prop is valid without being a ped or a
// vehicle. Only the key that was never added fails all four.
TEST_F(GameTest, ModelPredicatesReadTheGamesOneByteAnswer) {
    ASSERT_EQ(sim_addModel(kPedModel, SIM_PED, 0, 0), 1);
    ASSERT_EQ(sim_addModel(kCarModel, SIM_VEHICLE, 0, 0), 1);
    ASSERT_EQ(sim_addModel(kBoatModel, SIM_VEHICLE, 1, 0), 1);
    ASSERT_EQ(sim_addModel(kPropModel, SIM_OBJECT, 0, 0), 1);
    struct Case {
        ModelKey key;
        bool ped, vehicle, boat, valid;
    };
    const Case cases[] = {
        {kPedModel, true, false, false, true},  {kCarModel, false, true, false, true},
        {kBoatModel, false, true, true, true},  {kPropModel, false, false, false, true},
        {kInvalidModel, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entities::isPedModel(c.key), c.ped) << std::hex << c.key;
        EXPECT_EQ(entities::isVehicleModel(c.key), c.vehicle) << std::hex << c.key;
        EXPECT_EQ(entities::isBoatModel(c.key), c.boat) << std::hex << c.key;
        EXPECT_EQ(entities::isModelValid(c.key), c.valid) << std::hex << c.key;
    }
}

// requestModel waits across frames, so it runs in a worker job while runInWorker steps the
// simulator.
TEST_F(GameTest, RequestModelAsksEvery50MsUntilTheModelIsLoaded) {
    constexpr ModelKey kSlow = 0x00F0F0F0F0F0F001ULL;
    // The last argument is the number of frames the model takes to load, 20 here and 0 for the
    // models in the test above.
    ASSERT_EQ(sim_addModel(kSlow, SIM_VEHICLE, 0, 20), 1);
    // Starting counts; the checks below use only the difference from them.
    const uint64_t requests = sim_nativeCallsOf(kRequestModel);
    const uint64_t tests = sim_nativeCallsOf(kModelLoaded);
    bool loaded = false;
    uint64_t startFrame = 0;
    uint64_t loadedFrame = 0;
    ASSERT_GT(runInWorker([&] {
                  startFrame = sim_frameIndex();
                  loaded = entities::requestModel(kSlow, 8000);
                  loadedFrame = sim_frameIndex();
              }),
              0);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(sim_modelLoaded(kSlow));
    // Loaded on the first 50 ms pass after its 20 frames (3 or 4 frames of 1/60 s a pass).
    EXPECT_GE(loadedFrame, startFrame + 20);
    // The model can become ready just after a pass, and the next one comes up to 4 frames later:
    // 20 + 4.
    EXPECT_LE(loadedFrame, startFrame + 24);
    // One request and one test a pass, and more than one pass.
    const uint64_t passes = sim_nativeCallsOf(kModelLoaded) - tests;
    // The first pass comes at once. At 4 frames a pass, 20 frames need 5 more, 6 in all; at 3
    // frames a pass they need 7 more, 8 in all.
    EXPECT_GE(passes, 6u);
    EXPECT_LE(passes, 8u);
    EXPECT_EQ(sim_nativeCallsOf(kRequestModel) - requests, passes);
    EXPECT_EQ(pushed(kRequestModel), (std::vector<uint64_t>{kSlow, 0}));
    EXPECT_EQ(pushed(kModelLoaded), (std::vector<uint64_t>{kSlow}));

    entities::releaseModel(kSlow);
    EXPECT_FALSE(sim_modelLoaded(kSlow));
}

// The model is asked for before the time is tested, and time is counted in steps of 50 ms. A limit
// of 120 asks at 0, 50, 100 and 150, four times; 50 asks at 0 and 50; zero or a negative limit
// still asks once.
TEST_F(GameTest, RequestModelGivesUpWhenTheTimeIsCounted) {
    struct Case {
        int timeoutMs;
        uint64_t asks;  // requests, and as many loaded tests
    };
    for (const Case& c : {Case{120, 4}, Case{0, 1}, Case{-5, 1}, Case{50, 2}}) {
        const uint64_t requests = sim_nativeCallsOf(kRequestModel);
        const uint64_t tests = sim_nativeCallsOf(kModelLoaded);
        // Starts as true, so the false expected below can only come from requestModel.
        bool loaded = true;
        ASSERT_GT(runInWorker([&] { loaded = entities::requestModel(kInvalidModel, c.timeoutMs); }), 0);
        EXPECT_FALSE(loaded) << c.timeoutMs;
        EXPECT_EQ(sim_nativeCallsOf(kRequestModel) - requests, c.asks) << c.timeoutMs;
        EXPECT_EQ(sim_nativeCallsOf(kModelLoaded) - tests, c.asks) << c.timeoutMs;
    }
}

TEST(Vectors, MakeVec3AndDistance) {
    const Vec3 a = entities::makeVec3(1, 2, 3);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.y, 2.0f);
    EXPECT_EQ(a.z, 3.0f);
    EXPECT_EQ(a.w, 0.0f);
    // The differences are 3, 4 and 12, and the root of 9 + 16 + 144 is 13. The w of 99 must not
    // count.
    EXPECT_FLOAT_EQ(entities::distance(a, Vec3{4, 6, 15, 99}), 13.0f);
    EXPECT_EQ(entities::distance(a, a), 0.0f);
}

}  // namespace
