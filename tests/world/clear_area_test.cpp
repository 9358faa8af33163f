/*
 * Fills a simulated world with peds and vehicles around the player, clears it, and checks which of
 * them still exist, what was counted and what the player and the log were told. Most tests call
 * clearArea with explicit choices, while those about messages call clearAreaNow, which takes its
 * choices from the world module's switches. Entities are placed relative to the player's position,
 * which the fixture reads at the start of each test. Tests that loop over cases call SetUp again
 * for each one, so that no entity or switch carries over from the case before.
 */
#include "world/clear_area.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/jobs.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/world.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "sim.h"
#include "world/world.h"

namespace {

constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;
// Type 7 marks an entity as a story mission's, which stays while Spare Story Missions is on. The
// fixture's add uses type 4 unless told otherwise.
constexpr uint32_t kMissionPopulation = 7;
constexpr uint32_t kAmbientPopulation = 4;

// Each test starts from a fresh game with the player standing on it and the world module as loaded.
struct ClearArea : ::testing::Test {
    // The game is reset before the modules, and one frame runs before the player's position is
    // read. Looping tests also call this themselves, so it must work on a world that is already
    // populated.
    void SetUp() override {
        sim_resetGame();
        world::resetState();
        spawning::resetSpawningState();
        natives::resetNativesState();
        nearby::resetNearbyState();
        sim_runFrames(1);
        sim_entityPosition(sim_playerPed(), &origin);
    }
    void TearDown() override { world::resetState(); }

    // Places the entity dx metres along x and always 3 m along y, so the true distance is slightly
    // more than dx: 20 gives about 20.2 m and 40 about 40.1 m. Any type other than SIM_PED gets
    // the car model.
    Entity add(int type, float dx, uint32_t population = kAmbientPopulation) {
        const Vec3 at{origin.x + dx, origin.y + 3.0f, origin.z, 0.0f};
        const Entity entity = sim_addEntity(type, type == SIM_PED ? kPedModel : kCarModel, &at, 0.0f);
        sim_setPopulationType(entity, population);
        return entity;
    }

    // The player's position after the first frame, from which every placement is measured.
    Vec3 origin{};
};

// One scene a case: who stands around, what the clear is asked for, and who is still there after.
struct Scene {
    // The handles of one case's entities. playerCar and passenger are placed only when the player
    // sits in a car.
    Entity playerCar, passenger, lastCar, lastCarRider, stranger, strangerCar, strangerDriver, missionPed, missionCar;
};

// Names the Scene's entities in the same order. A failure prints the number, so "entity 4" is the
// stranger and "entity 6" the stranger's driver.
enum Survivor { kPlayerCar, kPassenger, kLastCar, kLastCarRider, kStranger, kStrangerCar, kStrangerDriver, kMissionPed,
                kMissionCar };

// The two bools after the choice are population mode and then Spare Story Missions. Whoever was
// placed and is not among the survivors must be gone.
struct Case {
    const char* what;
    bool inCar;
    world::ClearWhat clear;
    bool populationMode;
    bool spare;
    std::vector<Survivor> survivors;
};

TEST_F(ClearArea, KeepsWhatIsAlwaysKeptAndRemovesTheRest) {
    // The less obvious rows concern drivers. With Vehicles only, the stranger on foot stays but
    // the stranger's driver goes along with the car. With Peds only, the driver goes and the car
    // stays. In population mode with Peds only, the driver stays too, because the car does, and
    // just the stranger on foot is removed.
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
        // A fresh game for each case, since the clear before has already removed part of the last
        // scene.
        SetUp();
        world::switches().spareStoryMissions = c.spare;
        Scene s;
        if (c.inCar) {
            s.playerCar = add(SIM_VEHICLE, 0.0f);
            sim_setPedInVehicle(sim_playerPed(), s.playerCar, -1);
            s.passenger = add(SIM_PED, 0.0f);
            sim_setPedInVehicle(s.passenger, s.playerCar, 0);
        }
        // The car case places this pair as well, but then points both handles at the player's car
        // and passenger. There kLastCar and kPlayerCar name one entity, and what becomes of the
        // pair at 6 m is not checked.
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
        clear_area::clearArea(50.0f, c.clear, clear_area::clearRounds(50.0f), false, c.populationMode);
        const std::map<Survivor, Entity> named = {
            {kPlayerCar, s.playerCar},   {kPassenger, s.passenger},       {kLastCar, s.lastCar},
            {kLastCarRider, s.lastCarRider}, {kStranger, s.stranger},     {kStrangerCar, s.strangerCar},
            {kStrangerDriver, s.strangerDriver}, {kMissionPed, s.missionPed}, {kMissionCar, s.missionCar}};
        for (const auto& [who, entity] : named) {
            if (entity == Entity{}) continue;
            bool survives = false;
            for (Survivor kept : c.survivors) survives = survives || kept == who;
            // Compares both ways, so an entity wrongly removed fails just like one wrongly left.
            EXPECT_EQ(sim_entityExists(entity) != 0, survives) << c.what << ": entity " << who;
        }
        // The player's own ped has to outlive every choice, Everything included.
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
    const clear_area::ClearResult result = clear_area::clearArea(50.0f, world::kEverything, 10, false, false);
    // The three peds are those at 9 m and 10 m and the driver at 12 m, and the vehicle is the
    // driver's car. The one kept is the last car, so the player's own ped is not counted among the
    // kept.
    EXPECT_EQ(result.pedsRemoved, 3);
    EXPECT_EQ(result.vehiclesRemoved, 1);
    EXPECT_EQ(result.kept, 1);
}

TEST_F(ClearArea, CountsWhatTheGameWontDeleteNeitherRemovedNorKept) {
    const Entity held = add(SIM_PED, 9.0f);
    // The game refuses to delete this ped. Two are found, one is removed and none is kept, so the
    // counts need not add up to what was found: kept means spared by a rule, not left over.
    sim_setEntityDeletable(held, 0);
    add(SIM_PED, 10.0f);
    const clear_area::ClearResult result = clear_area::clearArea(50.0f, world::kPeds, 10, false, false);
    EXPECT_TRUE(sim_entityExists(held));
    EXPECT_EQ(result.pedsRemoved, 1);
    EXPECT_EQ(result.kept, 0);
}

// At 25 m the ped at about 20.2 m goes and the one at about 40.1 m stays.
TEST_F(ClearArea, ReachesOnlyAsFarAsTheRadius) {
    const Entity inside = add(SIM_PED, 20.0f);
    const Entity outside = add(SIM_PED, 40.0f);
    clear_area::clearArea(25.0f, world::kEverything, clear_area::clearRounds(25.0f), false, false);
    EXPECT_FALSE(sim_entityExists(inside));
    EXPECT_TRUE(sim_entityExists(outside));

    // Past the 200 m the game's list reaches around the player, a ped is found through one nearer,
    // and still only within the radius.
    const Entity nearer = add(SIM_PED, 150.0f);
    const Entity further = add(SIM_PED, 240.0f);
    // This ped stands only 150 m from the nearer one, within the list's reach of it, but 300 m
    // from the player. It has to survive because the radius is measured from the player and not
    // from the ped that led there.
    const Entity beyond = add(SIM_PED, 300.0f);
    clear_area::clearArea(250.0f, world::kEverything, clear_area::clearRounds(250.0f), false, false);
    EXPECT_FALSE(sim_entityExists(nearer));
    EXPECT_FALSE(sim_entityExists(further)) << "reached through the one at 150 m";
    EXPECT_TRUE(sim_entityExists(beyond));
}

// The second radius of each pair shows that a step holds a little past its round number: 30 still
// gives 4, 60 still 10 and 120 still 20. Where exactly between 60 and 100 the next step begins is
// not pinned.
TEST(ClearRounds, GrowWithTheRadius) {
    const struct {
        float radius;
        int rounds;
    } cases[] = {{25, 4}, {30, 4}, {50, 10}, {60, 10}, {100, 20}, {120, 20}, {250, 40}};
    for (const auto& c : cases) EXPECT_EQ(clear_area::clearRounds(c.radius), c.rounds) << c.radius;
}

TEST_F(ClearArea, PopulationTextCountsTypesTheMissionFlagAndOwnSpawns) {
    const Entity a = add(SIM_PED, 5.0f, 4);
    const Entity b = add(SIM_PED, 6.0f, 4);
    const Entity c = add(SIM_VEHICLE, 7.0f, kMissionPopulation);
    // Type 40 has no count of its own in the text and falls under "other".
    const Entity d = add(SIM_PED, 8.0f, 40);
    SimBodyState state{};
    // The state is read, changed and written back whole, so setting the flag leaves the rest of
    // the body state as it was. The flag is counted apart from the population type: the car
    // appears once under 7 and once under the flag.
    sim_bodyState(c, &state);
    state.flags |= SIM_MISSION;
    sim_setBodyState(c, &state);
    EXPECT_EQ(clear_area::populationText({a, b, c, d}),
              "population types 4:2 7:1 other:1, mission-entity flag 1, Quorvane's 0");
}

// Each refusal has a single cause. The null meets an empty list with room for four, the duplicate
// meets a list of one with room for two, and only {5, 6} meets a full list.
TEST(PushUnique, RefusesNullsDuplicatesAndAFullList) {
    std::vector<Entity> list;
    EXPECT_FALSE(world::pushUnique(list, Entity{}, 4));
    EXPECT_TRUE(world::pushUnique(list, Entity{1, 2}, 2));
    EXPECT_FALSE(world::pushUnique(list, Entity{1, 2}, 2));
    EXPECT_TRUE(world::pushUnique(list, Entity{3, 4}, 2));
    EXPECT_FALSE(world::pushUnique(list, Entity{5, 6}, 2));
    EXPECT_EQ(list.size(), 2u);
}

// The action's notification and log line for each Clear What, with the kept part only when
// something stayed and the game's own clear only for Everything with Experimental Options on.
TEST_F(ClearArea, TheActionSaysWhatWentForEachChoice) {
    struct Case {
        world::ClearWhat what;
        bool experimental;
        const char* notification;
        const char* log;
    };
    // The scene holds two ordinary peds, one of them driving the car, and a mission ped.
    // Everything removes both peds and the car and keeps the mission ped. Vehicles reports one
    // vehicle, no peds and nothing kept: peds were not asked for, so neither the driver nor the
    // mission ped is counted.
    const Case cases[] = {
        {world::kEverything, true, "Cleared 50 m: 2 peds, 1 vehicles, kept 1 (yours or story mission)",
         "world: clear 50 m (Everything): 2 peds, 1 vehicles removed, 1 kept, game clear on"},
        {world::kEverything, false, "Cleared 50 m: 2 peds, 1 vehicles, kept 1 (yours or story mission)",
         "world: clear 50 m (Everything): 2 peds, 1 vehicles removed, 1 kept, game clear off"},
        {world::kPeds, true, "Cleared 50 m: 2 peds, kept 1 (yours or story mission)",
         "world: clear 50 m (Peds): 2 peds, 0 vehicles removed, 1 kept, game clear off"},
        {world::kVehicles, true, "Cleared 50 m: 1 vehicles",
         "world: clear 50 m (Vehicles): 0 peds, 1 vehicles removed, 0 kept, game clear off"},
    };
    for (const Case& c : cases) {
        // The radius and Spare Story Missions are not set below, so the 50 m and the kept mission
        // ped rest on the defaults this restores.
        SetUp();
        globals::globals().experimental = c.experimental;
        world::switches().clearWhat = c.what;
        add(SIM_PED, 9.0f);
        const Entity car = add(SIM_VEHICLE, 12.0f);
        sim_setPedInVehicle(add(SIM_PED, 12.0f), car, -1);
        add(SIM_PED, 15.0f, kMissionPopulation);
        sim_clearTranscript();
        clear_area::clearAreaNow();
        // Put back right after the call, because SetUp does not do it and a failing assertion
        // below would leave the test with the option off for whatever runs next.
        globals::globals().experimental = true;
        ASSERT_EQ(sim_notificationCount(), 1) << c.log;
        EXPECT_STREQ(sim_notification(0), c.notification);
        EXPECT_NE(sim_findLog(c.log, 0), -1) << c.log;
        // The found line is the same for every choice because it describes the area before the
        // clear: the two ordinary peds and the car make three of type 4, and the mission ped one
        // of type 7.
        EXPECT_NE(sim_findLog("world: clear 50 m found 3 peds, 1 vehicles; population types 4:3 7:1", 0), -1);
        // The expected number of native calls is taken from the log text, so the line cannot claim
        // a game clear that was not made, or hide one that was.
        const bool gameClear = std::string(c.log).find("game clear on") != std::string::npos;
        EXPECT_EQ(sim_nativeCallsOf(natives::world::kClearArea), gameClear ? 1u : 0u) << c.log;
    }
}

// When nothing went but something stayed, the player learns which switch clears it, while that
// switch is on.
TEST_F(ClearArea, KeepingEverythingPointsAtSpareStoryMissions) {
    const char* hint = "Everything here counts as a story mission's: switch off Spare Story Missions to clear it";
    struct Case {
        bool spare;
        bool missions;
        const char* notification;
        bool hinted;
    };
    // The last car is kept in each case. With the mission ped and car spared as well, that makes 3
    // kept and nothing removed, so the hint appears. In the second case both mission entities go,
    // leaving 1. In the third nothing goes, but the switch is already off, so there is nothing to
    // point at.
    const Case cases[] = {
        {true, true, "Cleared 50 m: 0 peds, 0 vehicles, kept 3 (yours or story mission)", true},
        {false, true, "Cleared 50 m: 1 peds, 1 vehicles, kept 1 (yours or story mission)", false},
        {false, false, "Cleared 50 m: 0 peds, 0 vehicles, kept 1 (yours or story mission)", false},
    };
    for (const Case& c : cases) {
        SetUp();
        world::switches().spareStoryMissions = c.spare;
        sim_setPlayersLastVehicle(add(SIM_VEHICLE, 6.0f));
        if (c.missions) {
            add(SIM_PED, 9.0f, kMissionPopulation);
            add(SIM_VEHICLE, 12.0f, kMissionPopulation);
        }
        sim_clearTranscript();
        clear_area::clearAreaNow();
        ASSERT_GE(sim_notificationCount(), 1) << c.notification;
        EXPECT_STREQ(sim_notification(0), c.notification);
        // The exact count comes after the first text is compared, so a wrong number of
        // notifications still shows what the first one said.
        ASSERT_EQ(sim_notificationCount(), c.hinted ? 2 : 1) << c.notification;
        if (c.hinted) {
            EXPECT_STREQ(sim_notification(1), hint);
        }
    }
}

// The clearing the densities do keeps what the program spawned, the cars it spawned with whoever
// sits in them, and the cars its own peds sit in; the rest goes.
TEST_F(ClearArea, PopulationModeKeepsOwnSpawnsTheirCarsAndTheirRiders) {
    const Vec3 at{origin.x + 9.0f, origin.y + 3.0f, origin.z, 0.0f};
    Entity ownPed, ownCar, ownDriver;
    // Spawning is done from a worker job. The job writes to these locals by reference, so the test
    // has to stay in this scope until it has ended.
    ASSERT_TRUE(jobs::queue("spawn", [&] {
        spawning::createPed(kPedModel, at, 0, &ownPed);
        spawning::createVehicle(kCarModel, Vec3{at.x + 3.0f, at.y, at.z, 0.0f}, 0, &ownCar);
        spawning::createPed(kPedModel, at, 0, &ownDriver);
    }));
    for (int frame = 0; frame < 2000; ++frame) {
        sim_runFrames(1);
        if (!jobs::busy()) break;
    }
    // Without the own-spawn mark on all three, the checks below would say nothing about the rule
    // they are for.
    ASSERT_TRUE(spawning::isOwnSpawn(ownPed) && spawning::isOwnSpawn(ownCar) && spawning::isOwnSpawn(ownDriver));
    // Neither this rider nor the car two lines on was spawned by the program. The rider is kept
    // for the car it sits in, and that car for its driver.
    const Entity riderOfOwnCar = add(SIM_PED, 12.0f);
    sim_setPedInVehicle(riderOfOwnCar, ownCar, -1);
    const Entity carOfOwnDriver = add(SIM_VEHICLE, 14.0f);
    sim_setPedInVehicle(ownDriver, carOfOwnDriver, -1);
    const Entity stranger = add(SIM_PED, 16.0f);
    const Entity strangerCar = add(SIM_VEHICLE, 18.0f);
    const Entity strangerDriver = add(SIM_PED, 18.0f);
    sim_setPedInVehicle(strangerDriver, strangerCar, -1);
    const clear_area::ClearResult result = clear_area::clearArea(100.0f, world::kEverything, 2, false, true);
    for (const Entity& kept : {ownPed, ownCar, ownDriver, riderOfOwnCar, carOfOwnDriver})
        EXPECT_TRUE(sim_entityExists(kept)) << kept.w0;
    for (const Entity& gone : {stranger, strangerCar, strangerDriver}) EXPECT_FALSE(sim_entityExists(gone)) << gone.w0;
    // The three own spawns, the rider of the own car and the car of the own driver.
    EXPECT_EQ(result.kept, 5);
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kClearArea), 0u) << "never the game's own clear in population mode";
}

// The lab's look at the area: what is there, the game's own clear with the flags given, and how much
// of what was found the game's clear took.
TEST_F(ClearArea, TheLabsAreaCommandLogsWhatThereIsAndWhatTheGamesClearTook) {
    add(SIM_PED, 9.0f);
    const Entity car = add(SIM_VEHICLE, 12.0f);
    sim_setPedInVehicle(add(SIM_PED, 12.0f), car, -1);
    sim_clearTranscript();
    clear_area::labArea(50.0f, 0x10);
    EXPECT_NE(sim_findLog("lab: area 50: population types 4:3, mission-entity flag 0, Quorvane's 0", 0), -1);
    // The area holds two peds and one vehicle, and the game's clear with these flags took none of
    // them. The line therefore counts what really went, not what was asked for.
    EXPECT_NE(sim_findLog("lab: area 50 flags 0x00000010: 0 of 2 peds, 0 of 1 vehicles gone", 0), -1);
    uint64_t words[4] = {};
    ASSERT_EQ(sim_lastNativeArgs(natives::world::kClearArea, words, 4), 4);
    // The flags travel as the last of the native's four arguments and must arrive unchanged.
    EXPECT_EQ(words[3], 0x10u);
    // The lab command reports to the log alone.
    EXPECT_EQ(sim_notificationCount(), 0);
}

}  // namespace
