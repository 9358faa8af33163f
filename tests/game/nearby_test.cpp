#include "game/nearby.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::GameTest;
using game_support::pushed;
using game_support::vote;

constexpr uint64_t kNearbyPeds = 0x8173B594DC070A03ULL;
constexpr uint64_t kNearbyVehicles = 0x05DEF27D30079634ULL;
constexpr uint64_t kClosestPed = 0x58807E9B3CC54789ULL;
constexpr uint64_t kClosestVehicle = 0xC9BAE7E4AD0BA2FCULL;
constexpr uint64_t kScreenFromWorld = 0x3374F13934AF2850ULL;
constexpr uint64_t kRenderedCameraFov = 0xE1AF7095FB508868ULL;
constexpr uint64_t kPosition = 0x6C660BB25792A0F9ULL;

constexpr int kProbes = 9;
constexpr float kRadius = 20.0f;

struct NearbyTest : GameTest {
    std::vector<Entity> added;
    Vec3 player;

    void SetUp() override {
        GameTest::SetUp();
        sim_entityPosition(sim_playerPed(), &player);
    }
    void TearDown() override {
        sim_setNearbyRecord(SIM_RECORD_READABLE);
        sim_setNearbyCount(-1);
        GameTest::TearDown();
        for (const Entity& entity : added) sim_removeEntity(entity);
    }
    // An entity dx, dy from the player.
    Entity add(int type, float dx, float dy) {
        const Vec3 at{player.x + dx, player.y + dy, player.z, 0};
        added.push_back(type == SIM_PED ? game_support::addPed(at) : game_support::addVehicle(at));
        return added.back();
    }
};

TEST_F(NearbyTest, PedsComeFromTheListNearestFirstWithinTheRadius) {
    const Entity eight = add(SIM_PED, -8, 0);
    const Entity three = add(SIM_PED, 3, 0);
    add(SIM_PED, 0, 40);
    add(SIM_VEHICLE, 0, 2);
    const Entity five = add(SIM_PED, 0, 5);
    const uint64_t probesBefore = sim_nativeCallsOf(kClosestPed);

    EXPECT_EQ(nearby::nearbyPeds(kRadius, 10), (std::vector<Entity>{three, five, eight}));
    EXPECT_EQ(sim_nativeCallsOf(kClosestPed), probesBefore);
    const std::vector<uint64_t> words = pushed(kNearbyPeds);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], sim_playerPed().w0);
    EXPECT_EQ(words[1], sim_playerPed().w1);
    EXPECT_EQ(words[3], 0xFFFFFFFFULL);
    // The cap takes the first in list order, then sorts.
    EXPECT_EQ(nearby::nearbyPeds(kRadius, 2), (std::vector<Entity>{three, eight}));
    EXPECT_TRUE(nearby::nearbyPeds(kRadius, 0).empty());
}

// Each ped's position is asked once, however many comparisons the sort makes.
TEST_F(NearbyTest, NearestFirstAsksEachPedsPositionOnce) {
    constexpr int kPeds = 40;
    for (int i = 0; i < kPeds; ++i) add(SIM_PED, static_cast<float>((i * 7) % kPeds) * 0.4f + 0.1f, 0);
    const uint64_t before = sim_nativeCallsOf(kPosition);
    const std::vector<Entity> nearest = nearby::nearbyPeds(kRadius, kPeds);
    const uint64_t calls = sim_nativeCallsOf(kPosition) - before;
    ASSERT_EQ(nearest.size(), static_cast<size_t>(kPeds));
    EXPECT_LE(calls, kPeds + 1u + 1u) << "40 peds and the centre";
    Vec3 last{};
    sim_entityPosition(nearest.front(), &last);
    for (const Entity& ped : nearest) {
        Vec3 at{};
        sim_entityPosition(ped, &at);
        EXPECT_GE(at.x, last.x);
        last = at;
    }
}

// The record as the game lays it out: a list ends the gathering even when empty; one that can't be
// read, or counts more than 512, leaves nearbyPeds to the nine probes and pedsAroundEntity empty.
TEST_F(NearbyTest, AnUnusableRecordFallsBackToTheProbes) {
    struct Case {
        int layout;
        int64_t count;
        bool listUsed;
        bool empty;
    };
    const Case cases[] = {
        {SIM_RECORD_READABLE, 0, true, true},     {SIM_RECORD_READABLE, 512, true, false},
        {SIM_RECORD_READABLE, 513, false, false}, {SIM_RECORD_UNREADABLE, -1, false, false},
        {SIM_RECORD_ENTRIES_UNREADABLE, -1, false, false},
    };
    const Entity three = add(SIM_PED, 3, 0);
    const Entity five = add(SIM_PED, 0, 5);
    const Entity eight = add(SIM_PED, -8, 0);
    const Entity six = add(SIM_PED, 0, -6);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " count " << c.count);
        sim_setNearbyRecord(c.layout);
        sim_setNearbyCount(c.count);
        const uint64_t probesBefore = sim_nativeCallsOf(kClosestPed);
        const std::vector<Entity> peds = nearby::nearbyPeds(kRadius, 10);
        EXPECT_EQ(sim_nativeCallsOf(kClosestPed) - probesBefore, c.listUsed ? 0u : uint64_t{kProbes});
        // The probes find the nearest ped twice (the player's spot and the ring's first point): kept once.
        EXPECT_EQ(peds, (c.empty ? std::vector<Entity>{} : std::vector<Entity>{three, five, six, eight}));
        const std::vector<Entity> around = nearby::pedsAroundEntity(six, 10);
        EXPECT_EQ(around, (c.listUsed && !c.empty ? std::vector<Entity>{three, five, eight} : std::vector<Entity>{}));
    }
}

TEST_F(NearbyTest, ProbesPushThePointTheReachAndTheGamesWords) {
    sim_setNearbyRecord(SIM_RECORD_UNREADABLE);
    nearby::nearbyPeds(kRadius, 10);
    // The last probe: the ring's eighth point, at 315 degrees.
    const std::vector<uint64_t> words = pushed(kClosestPed);
    ASSERT_EQ(words.size(), 10u);
    Vec3 point;
    std::memcpy(&point.x, &words[0], sizeof words[0]);
    std::memcpy(&point.z, &words[1], sizeof words[1]);
    EXPECT_NEAR(point.x, player.x + 8.485f, 0.01f);
    EXPECT_NEAR(point.y, player.y - 8.485f, 0.01f);
    EXPECT_FLOAT_EQ(point.z, player.z);
    EXPECT_EQ(words[2], natives::word(10.0f));
    EXPECT_EQ(words[3], 1u);
    EXPECT_EQ(words[4], 1u);
    EXPECT_NE(words[5], 0u);
    EXPECT_EQ((std::vector<uint64_t>(words.begin() + 6, words.end())), (std::vector<uint64_t>{0, 0, 0, 0}));
    // A full result stops the probing.
    add(SIM_PED, 1, 0);
    const uint64_t before = sim_nativeCallsOf(kClosestPed);
    EXPECT_EQ(nearby::nearbyPeds(kRadius, 1).size(), 1u);
    EXPECT_EQ(sim_nativeCallsOf(kClosestPed) - before, 1u);
}

// Vehicles keep the order found and never include the player's own, from the list and from the probes.
TEST_F(NearbyTest, VehiclesLeaveOutThePlayersOwnInTheOrderFound) {
    const Entity distant = add(SIM_VEHICLE, -9, 0);
    const Entity own = add(SIM_VEHICLE, 0, 1);
    const Entity close = add(SIM_VEHICLE, 4, 0);
    add(SIM_VEHICLE, 0, 60);
    add(SIM_PED, 2, 0);
    sim_setPedInVehicle(sim_playerPed(), own, -1);
    EXPECT_EQ(nearby::nearbyVehicles(kRadius, 10), (std::vector<Entity>{distant, close}));
    EXPECT_EQ(pushed(kNearbyVehicles).size(), 3u);
    sim_setNearbyRecord(SIM_RECORD_UNREADABLE);
    const uint64_t before = sim_nativeCallsOf(kClosestVehicle);
    const std::vector<Entity> probed = nearby::nearbyVehicles(kRadius, 10);
    EXPECT_EQ(sim_nativeCallsOf(kClosestVehicle) - before, uint64_t{kProbes});
    EXPECT_EQ(probed.size(), 2u);
    for (const Entity& vehicle : probed) EXPECT_FALSE(vehicle == own);
}

TEST_F(NearbyTest, AroundAnEntityTakesTheListWithoutDistanceOrOrderAndHonoursMax) {
    const Entity centre = add(SIM_PED, 50, 0);
    const Entity distant = add(SIM_PED, 150, 0);
    const Entity close = add(SIM_PED, 51, 0);
    const Entity car = add(SIM_VEHICLE, 60, 0);
    const Entity own = add(SIM_VEHICLE, 0, 1);
    sim_setPedInVehicle(sim_playerPed(), own, -1);
    EXPECT_EQ(nearby::pedsAroundEntity(centre, 10), (std::vector<Entity>{distant, close}));
    EXPECT_EQ(nearby::pedsAroundEntity(centre, 1), (std::vector<Entity>{distant}));
    EXPECT_EQ(nearby::vehiclesAroundEntity(centre, 10), (std::vector<Entity>{car}));
    // A centre that is gone asks for no list.
    sim_removeEntity(centre);
    const uint64_t before = sim_nativeCallsOf(kNearbyPeds) + sim_nativeCallsOf(kNearbyVehicles);
    EXPECT_TRUE(nearby::pedsAroundEntity(centre, 10).empty());
    EXPECT_TRUE(nearby::vehiclesAroundEntity(centre, 10).empty());
    EXPECT_EQ(sim_nativeCallsOf(kNearbyPeds) + sim_nativeCallsOf(kNearbyVehicles), before);
}

// The projection native's verdict is settled once per load, so its whole story is one test: failing
// from the start, each call still answers through the own projection, and after 600 failures the
// native is never asked again, even once it would work.
TEST_F(NearbyTest, ScreenProjectionSwitchesToItsOwnAfter600Failures) {
    const Vec3 camera{100, 100, 10, 0};
    const Vec3 ahead{0, 0, 0, 0};
    sim_setCamera(&camera, &ahead);
    sim_setCameraFov(50);
    sim_setScreenProjection(0, 0, 0);
    struct Case {
        Vec3 point;
        float fov;
        bool visible;
        float x, y;
    };
    const Case cases[] = {
        {{100, 110, 10, 0}, 50, true, 0.5f, 0.5f},
        {{101, 110, 11, 0}, 50, true, 0.5603143f, 0.3927747f},
        {{101, 110, 11, 0}, 0, true, 0.5603143f, 0.3927747f},    // an unusable field of view is 50
        {{101, 110, 11, 0}, 180, true, 0.5603143f, 0.3927747f},
        {{120, 110, 10, 0}, 50, false, 1.7062855f, 0.5f},         // off the right edge, still written
    };
    int asked = 0;
    for (const Case& c : cases) {
        sim_setCameraFov(c.fov);
        float x = -1, y = -1;
        EXPECT_EQ(nearby::worldToScreen(c.point, &x, &y), c.visible);
        EXPECT_NEAR(x, c.x, 1e-4f);
        EXPECT_NEAR(y, c.y, 1e-4f);
        ++asked;
    }
    sim_setCameraFov(50);
    float x = -1, y = -1;
    EXPECT_FALSE(nearby::worldToScreen(Vec3{100, 90, 10, 0}, &x, &y));  // behind the camera
    EXPECT_EQ(x, -1);
    ++asked;
    EXPECT_EQ(sim_nativeCallsOf(kScreenFromWorld), static_cast<uint64_t>(asked));
    for (; asked < 600; ++asked) nearby::worldToScreen(Vec3{100, 110, 10, 0}, &x, &y);
    EXPECT_EQ(sim_nativeCallsOf(kScreenFromWorld), 600u);
    sim_setScreenProjection(1, 0.25f, 0.75f);
    EXPECT_TRUE(nearby::worldToScreen(Vec3{101, 110, 11, 0}, &x, &y));
    EXPECT_NEAR(x, 0.5603143f, 1e-4f);
    EXPECT_EQ(sim_nativeCallsOf(kScreenFromWorld), 600u);
    sim_setScreenProjection(0, 0, 0);
}

TEST_F(NearbyTest, RotationToDirectionReadsDegreesWhileUndecided) {
    EXPECT_TRUE(nearby::rotationsInDegrees());
    const Vec3 left = nearby::rotationToDirection(Vec3{0, 0, 90, 0});
    EXPECT_NEAR(left.x, -1, 1e-5f);
    EXPECT_NEAR(left.y, 0, 1e-5f);
    const Vec3 up = nearby::rotationToDirection(Vec3{90, 0, 0, 0});
    EXPECT_NEAR(up.z, 1, 1e-5f);
    EXPECT_NEAR(up.y, 0, 1e-5f);
}

bool logged(const char* text) { return sim_findLog(text, 0) >= 0; }

// The units are learned once per load: the vote counts are walked through in one test.
TEST_F(NearbyTest, RotationUnitsNeedTwelveVotesAndFourTimesTheOtherSide) {
    sim_clearTranscript();
    sim_setCameraSettled(0);
    vote(player, true, 20);  // no votes while the camera isn't settled
    sim_setCameraSettled(1);
    // Looking along yaw 0, where both readings agree: no votes.
    const Vec3 behind{player.x, player.y - 4.0f, player.z + 0.4f, 0};
    const Vec3 yaw0{0, 0, 0, 0};
    sim_setCamera(&behind, &yaw0);
    for (int i = 0; i < 20; ++i) nearby::learnRotationUnits(natives::player::playerPed());
    vote(player, false, 11);
    EXPECT_FALSE(logged("camera rotations are")) << "11 against 0";
    vote(player, true, 3);
    vote(player, false, 1);
    EXPECT_FALSE(logged("camera rotations are")) << "12 against 3";
    EXPECT_TRUE(nearby::rotationsInDegrees());
    vote(player, false, 1);
    EXPECT_TRUE(logged("camera rotations are degrees")) << "13 against 3";
    vote(player, true, 30);
    EXPECT_FALSE(logged("camera rotations are radians"));
    EXPECT_TRUE(nearby::rotationsInDegrees());
}

bool twelveAgainstTwoDecideDegrees(const Vec3& player) {
    vote(player, true, 2);
    vote(player, false, 12);
    return logged("camera rotations are degrees") && nearby::rotationsInDegrees();
}

bool twelveRadianVotesDecideRadians(const Vec3& player) {
    vote(player, true, 12);
    const Vec3 left = nearby::rotationToDirection(Vec3{0, 0, 1.5707963f, 0});
    // The own projection reads the rendered camera in radians too: yaw 90 degrees looks along -x.
    const Vec3 camera{0, 0, 0, 0};
    const Vec3 yaw90{0, 0, 90, 0};
    sim_setCamera(&camera, &yaw90);
    sim_setCameraRadians(1);
    float x = -1, y = -1;
    const bool ahead = nearby::worldToScreen(Vec3{-10, 0, 0, 0}, &x, &y) && std::fabs(x - 0.5f) < 1e-4f &&
                       std::fabs(y - 0.5f) < 1e-4f;
    sim_setCameraRadians(0);
    return logged("camera rotations are radians") && !nearby::rotationsInDegrees() && std::fabs(left.x + 1) < 1e-5f &&
           ahead;
}

// Once the game's projection has worked, its failures answer false without our own projection.
bool aProjectionThatWorkedIsTrusted() {
    const Vec3 camera{100, 100, 10, 0};
    const Vec3 ahead{0, 0, 0, 0};
    sim_setCamera(&camera, &ahead);
    float x = -1, y = -1;
    const uint64_t fovAsks = sim_nativeCallsOf(kRenderedCameraFov);
    sim_setScreenProjection(1, 0.25f, 0.75f);
    const bool worked = nearby::worldToScreen(Vec3{500, 500, 500, 0}, &x, &y) && x == 0.25f && y == 0.75f;
    sim_setScreenProjection(1, 1.5f, 0.5f);  // off the screen counts as a failure
    const bool offScreen = !nearby::worldToScreen(Vec3{100, 110, 10, 0}, &x, &y) && x == 0.25f;
    sim_setScreenProjection(0, 0, 0);
    const bool failed = !nearby::worldToScreen(Vec3{100, 110, 10, 0}, &x, &y);
    return worked && offScreen && failed && sim_nativeCallsOf(kRenderedCameraFov) == fovAsks;
}

// Each case starts from the module's reset: a fresh load, with nothing learned or settled yet.
TEST_F(NearbyTest, FreshLoadsDecideTheUnitsAndTrustAProjectionThatWorked) {
    sim_clearTranscript();
    EXPECT_TRUE(twelveAgainstTwoDecideDegrees(player));
    nearby::resetNearbyState();
    sim_clearTranscript();
    EXPECT_TRUE(twelveRadianVotesDecideRadians(player));
    nearby::resetNearbyState();
    EXPECT_TRUE(aProjectionThatWorkedIsTrusted());
}

TEST_F(NearbyTest, AimedPedIsTheOneAimedAtNowElseARecentLiveOne) {
    const Entity ped = add(SIM_PED, 5, 0);
    const Entity other = add(SIM_PED, 6, 0);
    const Entity car = add(SIM_VEHICLE, 7, 0);
    sim_setPlayerAimTarget(ped);
    nearby::trackAim(util::nowSeconds(), natives::player::playerPed());
    EXPECT_EQ(nearby::aimedPed(2.0), ped);
    // Neither the player, a vehicle nor a dead ped is remembered.
    sim_setPedDead(other, 1);
    for (const Entity& target : {sim_playerPed(), car, other}) {
        sim_setPlayerAimTarget(target);
        nearby::trackAim(util::nowSeconds(), natives::player::playerPed());
    }
    sim_setPlayerAimTarget(Entity{});
    sim_advanceClock(1.5);
    EXPECT_EQ(nearby::aimedPed(2.0), ped);
    sim_advanceClock(1.0);
    EXPECT_EQ(nearby::aimedPed(2.0), Entity{});
    // Aimed at now counts even for the player ped and a dead ped.
    sim_setPlayerAimTarget(other);
    EXPECT_EQ(nearby::aimedPed(2.0), other);
    sim_setPlayerAimTarget(car);
    EXPECT_EQ(nearby::aimedPed(2.0), Entity{});
    // A remembered ped that died since is not answered.
    sim_setPlayerAimTarget(ped);
    nearby::trackAim(util::nowSeconds(), natives::player::playerPed());
    sim_setPlayerAimTarget(Entity{});
    sim_setPedDead(ped, 1);
    EXPECT_EQ(nearby::aimedPed(2.0), Entity{});
}

TEST_F(NearbyTest, TheAimPassesOverBodyguardsWhileTheBodyguardsSaySo) {
    const Entity guard = add(SIM_PED, 5, 0);
    const Entity other = add(SIM_PED, 6, 0);
    sim_setPlayerAimTarget(other);
    nearby::trackAim(util::nowSeconds(), natives::player::playerPed());
    game::slots().isGuard = [guard](const Entity& ped) { return ped == guard; };
    sim_setPlayerAimTarget(guard);
    nearby::trackAim(util::nowSeconds(), natives::player::playerPed());
    EXPECT_EQ(nearby::aimedPed(2.0), other) << "a guard aimed at now gives way to the ped remembered";
    sim_setPlayerAimTarget(Entity{});
    EXPECT_EQ(nearby::aimedPed(2.0), other) << "and is not remembered";
    // Without the bodyguards no ped is one.
    game::slots().isGuard = {};
    sim_setPlayerAimTarget(guard);
    EXPECT_EQ(nearby::aimedPed(2.0), guard);
    nearby::trackAim(util::nowSeconds(), natives::player::playerPed());
    sim_setPlayerAimTarget(Entity{});
    EXPECT_EQ(nearby::aimedPed(2.0), guard);
}

}  // namespace
