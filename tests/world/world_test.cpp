#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "game/natives.h"
#include "game/natives/clock.h"
#include "game/natives/entity.h"
#include "game/natives/world.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "player/service.h"
#include "sim.h"
#include "world/game_speed.h"
#include "world/mission.h"
#include "world/reveal_map.h"

namespace {

constexpr uint64_t SET_TIME_SCALE = natives::clock::SET_TIME_SCALE;

float floatOf(uint64_t word) {
    const uint32_t bits = static_cast<uint32_t>(word);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float lastTimeScale() {
    uint64_t word = 0;
    sim_lastNativeArgs(SET_TIME_SCALE, &word, 1);
    return floatOf(word);
}

struct World : ::testing::Test {
    void SetUp() override {
        sim_resetGame();
        world::resetState();
        world::resetGameSpeed();
        world::resetMissionState();
        world::resetRevealState();
        game::resetSpawningState();
        game::resetNativesState();
        game::resetNearbyState();
        player::resetPlayerState();
        sim_runFrames(1);
    }
    void TearDown() override {
        world::resetState();
        world::resetGameSpeed();
        *player::effects() = player::Effects{};
    }
    // Frames of the world step, as the UI script runs it.
    void ticks(int frames) {
        for (int i = 0; i < frames; ++i) {
            sim_runFrames(1);
            world::tick(util::nowSeconds(), sim_playerPed());
        }
    }
};

TEST_F(World, HoldsTheGameSpeedEveryFrameAndSendsNormalBackOnce) {
    ticks(10);
    EXPECT_EQ(sim_nativeCallsOf(SET_TIME_SCALE), 0u) << "nothing while the speed is normal";
    world::gameSpeed() = 0.5f;
    ticks(10);
    EXPECT_EQ(sim_nativeCallsOf(SET_TIME_SCALE), 10u);
    EXPECT_EQ(lastTimeScale(), 0.5f);
    world::gameSpeed() = 1.0005f;
    ticks(10);
    EXPECT_EQ(sim_nativeCallsOf(SET_TIME_SCALE), 11u) << "within 0.001 of 1.0 counts as normal";
    EXPECT_EQ(lastTimeScale(), 1.0f);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.timeScale, 1.0f);
}

TEST_F(World, AllOffPutsTheGameBackAndLeavesTheChoicesThatStay) {
    world::Switches& s = world::switches();
    s.traffic = world::kDensityNone;
    s.peds = 1;
    s.noRandomPolice = true;
    s.gravity = 2;
    s.pedsFlee = true;
    s.keepAreaClear = true;
    s.riotIncludesYou = true;
    s.spareStoryMissions = false;
    s.clearRadius = 3;
    s.clearWhat = world::kVehicles;
    world::gameSpeed() = 0.25f;
    ticks(5);
    natives::world::setGravityLevel(2);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.randomTrains, 0);
    EXPECT_EQ(effects.randomPolice, 0);
    const uint64_t speedCalls = sim_nativeCallsOf(SET_TIME_SCALE);
    world::allOff();
    EXPECT_EQ(sim_nativeCallsOf(SET_TIME_SCALE), speedCalls + 1);
    EXPECT_EQ(lastTimeScale(), 1.0f);
    EXPECT_EQ(world::gameSpeed(), 1.0f);
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.timeScale, 1.0f);
    EXPECT_EQ(effects.gravity, 0);
    EXPECT_EQ(effects.randomPolice, 1);
    EXPECT_EQ(effects.randomTrains, 1);
    EXPECT_EQ(effects.randomBoats, 1);
    EXPECT_EQ(s.traffic, world::kDensityNormal);
    EXPECT_EQ(s.peds, world::kDensityNormal);
    EXPECT_FALSE(s.noRandomPolice || s.pedsFlee || s.keepAreaClear || s.riot || s.freeze);
    EXPECT_EQ(s.gravity, 0);
    EXPECT_TRUE(s.riotIncludesYou);
    EXPECT_FALSE(s.spareStoryMissions);
    EXPECT_EQ(s.clearRadius, 3);
    EXPECT_EQ(s.clearWhat, world::kVehicles);
    const uint64_t densityCalls = sim_nativeCallsOf(natives::world::kVehicleDensity);
    ticks(5);
    EXPECT_EQ(sim_nativeCallsOf(SET_TIME_SCALE), speedCalls + 1) << "normal is sent once";
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kVehicleDensity), densityCalls);
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kPedsFleeFrom), 5u);
}

TEST_F(World, AllOffSendsNothingForWhatWasNeverChanged) {
    ticks(3);
    const uint64_t before = sim_nativeCallCount();
    world::allOff();
    EXPECT_EQ(sim_nativeCallCount(), before);
}

TEST_F(World, TheDensitiesAreHeldEveryFrameWithTheirMultiplier) {
    world::switches().traffic = 1;
    world::switches().peds = 6;
    ticks(4);
    for (const uint64_t hash : {natives::world::kVehicleDensity, natives::world::kRandomVehicleDensity,
                                natives::world::kParkedVehicleDensity}) {
        EXPECT_EQ(sim_nativeCallsOf(hash), 4u);
        uint64_t word = 0;
        sim_lastNativeArgs(hash, &word, 1);
        EXPECT_EQ(floatOf(word), 0.25f);
    }
    for (const uint64_t hash : {natives::world::kPedDensity, natives::world::kAmbientPedDensity,
                                natives::world::kScenarioPedDensity}) {
        uint64_t word = 0;
        sim_lastNativeArgs(hash, &word, 1);
        EXPECT_EQ(floatOf(word), 2.0f);
    }
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRandomTrains), 0u) << "trains only go with None";
}

// A density of None clears within 100 m every second, unless Keep Area Clear (50 m here) does the clearing.
TEST_F(World, ADensityOfNoneClearsAroundThePlayerUnlessKeepAreaClearIsOn) {
    for (const bool keepAreaClear : {false, true}) {
        SetUp();
        Vec3 at{};
        sim_entityPosition(sim_playerPed(), &at);
        at.x += 70.0f;
        const Entity ped = sim_addEntity(SIM_PED, 0x00A1A1A1A1A1A1A1ULL, &at, 0.0f);
        world::switches().peds = world::kDensityNone;
        world::switches().keepAreaClear = keepAreaClear;
        ticks(70);
        EXPECT_EQ(sim_entityExists(ped) != 0, keepAreaClear) << "Keep Area Clear " << keepAreaClear;
    }
}

TEST_F(World, RevealMapSaysSoWhenTheGameLacksItsNative) {
    sim_setNativeAvailable(natives::world::kRevealMapPoint, 0);
    sim_clearTranscript();
    world::revealMap();
    world::revealMap();
    sim_setNativeAvailable(natives::world::kRevealMapPoint, 1);
    ASSERT_EQ(sim_notificationCount(), 2);
    EXPECT_STREQ(sim_notification(1), "Reveal Map: this game build doesn't have the native it needs");
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRevealMapPoint), 0u);
}

TEST_F(World, ForceMissionFailWantsASecondPressWithinThreeSeconds) {
    struct Case {
        const char* what;
        double secondPressAfter;
        bool wasted;
    };
    for (const Case& c : {Case{"soon after", 1.0, true}, Case{"too late", 3.5, false}}) {
        SetUp();
        player::effects()->godMode = 1;
        sim_clearTranscript();
        world::forceMissionFail();
        EXPECT_EQ(sim_entityHealth(sim_playerPed()), 200) << c.what;
        sim_advanceClock(c.secondPressAfter);
        world::forceMissionFail();
        EXPECT_EQ(sim_entityHealth(sim_playerPed()) == 0, c.wasted) << c.what;
        EXPECT_EQ(player::effects()->godMode == 0, c.wasted) << c.what;
        int prompts = 0;
        for (int i = 0; i < sim_notificationCount(); ++i)
            prompts += std::string(sim_notification(i)) == "Press Force Mission Fail again within 3 s to confirm";
        EXPECT_EQ(prompts, c.wasted ? 1 : 2) << c.what;
    }
}

}  // namespace
