#include "world/clear_area.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/natives.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "sim.h"
#include "world/world.h"

namespace {

constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;
constexpr uint32_t kMissionPopulation = 7;
constexpr uint32_t kAmbientPopulation = 4;

// Each test starts from a fresh game with the player standing on it and the world module as loaded.
struct ClearArea : ::testing::Test {
    void SetUp() override {
        sim_resetGame();
        world::resetState();
        game::resetSpawningState();
        game::resetNativesState();
        game::resetNearbyState();
        sim_runFrames(1);
        sim_entityPosition(sim_playerPed(), &origin);
    }
    void TearDown() override { world::resetState(); }

    Entity add(int type, float dx, uint32_t population = kAmbientPopulation) {
        const Vec3 at{origin.x + dx, origin.y + 3.0f, origin.z, 0.0f};
        const Entity entity = sim_addEntity(type, type == SIM_PED ? kPedModel : kCarModel, &at, 0.0f);
        sim_setPopulationType(entity, population);
        return entity;
    }

    Vec3 origin{};
};

// One scene a case: who stands around, what the clear is asked for, and who is still there after.
struct Scene {
    Entity playerCar, passenger, lastCar, lastCarRider, stranger, strangerCar, strangerDriver, missionPed, missionCar;
};

enum Survivor { kPlayerCar, kPassenger, kLastCar, kLastCarRider, kStranger, kStrangerCar, kStrangerDriver, kMissionPed,
                kMissionCar };

struct Case {
    const char* what;
    bool inCar;
    world::ClearWhat clear;
    bool populationMode;
    bool spare;
    std::vector<Survivor> survivors;
};

TEST_F(ClearArea, KeepsWhatIsAlwaysKeptAndRemovesTheRest) {
    const Case cases[] = {
        {"from inside a car", true, world::kEverything, false, true,
         {kPlayerCar, kPassenger, kLastCar, kLastCarRider, kMissionPed, kMissionCar}},
        {"on foot", false, world::kEverything, false, true, {kLastCar, kLastCarRider, kMissionPed, kMissionCar}},
        {"Peds only", false, world::kPeds, false, true,
         {kLastCar, kLastCarRider, kStrangerCar, kMissionPed, kMissionCar}},
        {"Vehicles only", false, world::kVehicles, false, true,
         {kLastCar, kLastCarRider, kStranger, kMissionPed, kMissionCar}},
        {"Spare Story Missions off", false, world::kEverything, false, false, {kLastCar, kLastCarRider}},
        {"Pedestrian None alone keeps every vehicle", false, world::kPeds, true, true,
         {kLastCar, kLastCarRider, kStrangerCar, kStrangerDriver, kMissionPed, kMissionCar}},
    };
    for (const Case& c : cases) {
        SetUp();
        world::switches().spareStoryMissions = c.spare;
        Scene s;
        if (c.inCar) {
            s.playerCar = add(SIM_VEHICLE, 0.0f);
            sim_setPedInVehicle(sim_playerPed(), s.playerCar, -1);
            s.passenger = add(SIM_PED, 0.0f);
            sim_setPedInVehicle(s.passenger, s.playerCar, 0);
        }
        s.lastCar = add(SIM_VEHICLE, 6.0f);
        s.lastCarRider = add(SIM_PED, 6.0f);
        sim_setPedInVehicle(s.lastCarRider, s.lastCar, 1);
        // In a car the game answers that car as the last one; the car the player left counts then as
        // the last only on foot.
        if (!c.inCar) sim_setPlayersLastVehicle(s.lastCar);
        else s.lastCar = s.playerCar, s.lastCarRider = s.passenger;
        s.stranger = add(SIM_PED, 9.0f);
        s.strangerCar = add(SIM_VEHICLE, 12.0f);
        s.strangerDriver = add(SIM_PED, 12.0f);
        sim_setPedInVehicle(s.strangerDriver, s.strangerCar, -1);
        s.missionPed = add(SIM_PED, 15.0f, kMissionPopulation);
        s.missionCar = add(SIM_VEHICLE, 18.0f, kMissionPopulation);
        world::clearArea(50.0f, c.clear, world::clearRounds(50.0f), false, c.populationMode);
        const std::map<Survivor, Entity> named = {
            {kPlayerCar, s.playerCar},   {kPassenger, s.passenger},       {kLastCar, s.lastCar},
            {kLastCarRider, s.lastCarRider}, {kStranger, s.stranger},     {kStrangerCar, s.strangerCar},
            {kStrangerDriver, s.strangerDriver}, {kMissionPed, s.missionPed}, {kMissionCar, s.missionCar}};
        for (const auto& [who, entity] : named) {
            if (entity == Entity{}) continue;
            bool survives = false;
            for (Survivor kept : c.survivors) survives = survives || kept == who;
            EXPECT_EQ(sim_entityExists(entity) != 0, survives) << c.what << ": entity " << who;
        }
        EXPECT_TRUE(sim_entityExists(sim_playerPed())) << c.what;
    }
}

TEST_F(ClearArea, CountsWhatWentAndWhatStayedAmongWhatItFound) {
    const Entity lastCar = add(SIM_VEHICLE, 6.0f);
    sim_setPlayersLastVehicle(lastCar);
    add(SIM_PED, 9.0f);
    add(SIM_PED, 10.0f);
    const Entity car = add(SIM_VEHICLE, 12.0f);
    sim_setPedInVehicle(add(SIM_PED, 12.0f), car, -1);
    const world::ClearResult result = world::clearArea(50.0f, world::kEverything, 10, false, false);
    EXPECT_EQ(result.pedsRemoved, 3);
    EXPECT_EQ(result.vehiclesRemoved, 1);
    EXPECT_EQ(result.kept, 1);
}

TEST_F(ClearArea, CountsWhatTheGameWontDeleteNeitherRemovedNorKept) {
    const Entity held = add(SIM_PED, 9.0f);
    sim_setEntityDeletable(held, 0);
    add(SIM_PED, 10.0f);
    const world::ClearResult result = world::clearArea(50.0f, world::kPeds, 10, false, false);
    EXPECT_TRUE(sim_entityExists(held));
    EXPECT_EQ(result.pedsRemoved, 1);
    EXPECT_EQ(result.kept, 0);
}

TEST_F(ClearArea, ReachesOnlyAsFarAsTheRadius) {
    const Entity inside = add(SIM_PED, 20.0f);
    const Entity outside = add(SIM_PED, 40.0f);
    world::clearArea(25.0f, world::kEverything, world::clearRounds(25.0f), false, false);
    EXPECT_FALSE(sim_entityExists(inside));
    EXPECT_TRUE(sim_entityExists(outside));
}

TEST(ClearRounds, GrowWithTheRadius) {
    const struct {
        float radius;
        int rounds;
    } cases[] = {{25, 4}, {30, 4}, {50, 10}, {60, 10}, {100, 20}, {120, 20}, {250, 40}};
    for (const auto& c : cases) EXPECT_EQ(world::clearRounds(c.radius), c.rounds) << c.radius;
}

TEST_F(ClearArea, PopulationTextCountsTypesTheMissionFlagAndOwnSpawns) {
    const Entity a = add(SIM_PED, 5.0f, 4);
    const Entity b = add(SIM_PED, 6.0f, 4);
    const Entity c = add(SIM_VEHICLE, 7.0f, kMissionPopulation);
    const Entity d = add(SIM_PED, 8.0f, 40);
    SimBodyState state{};
    sim_bodyState(c, &state);
    state.flags |= SIM_MISSION;
    sim_setBodyState(c, &state);
    EXPECT_EQ(world::populationText({a, b, c, d}),
              "population types 4:2 7:1 other:1, mission-entity flag 1, Quorvane's 0");
}

TEST(PushUnique, RefusesNullsDuplicatesAndAFullList) {
    std::vector<Entity> list;
    EXPECT_FALSE(world::pushUnique(list, Entity{}, 4));
    EXPECT_TRUE(world::pushUnique(list, Entity{1, 2}, 2));
    EXPECT_FALSE(world::pushUnique(list, Entity{1, 2}, 2));
    EXPECT_TRUE(world::pushUnique(list, Entity{3, 4}, 2));
    EXPECT_FALSE(world::pushUnique(list, Entity{5, 6}, 2));
    EXPECT_EQ(list.size(), 2u);
}

}  // namespace
