/*
 * Checks that spawning makes an entity through a script task first and falls back on RiriVode's
 * own spawnPed or spawnVehicle when that fails, and that collectLateSpawns takes away what a
 * given-up task still makes. The rest covers the list of own spawns, the events told and the quiet
 * creations, deletion and the reset. Calls that may wait for a task run inside runInWorker; some
 * tests set an unknown game version instead, which refuses the task path at once, and call
 * directly.
 */
#include "game/spawning.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/engine.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::addPed;
using game_support::addVehicle;
using game_support::runInWorker;

constexpr uint32_t kKnownSize = game_support::TaskPathTest::kKnownSize;
constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;
constexpr uint64_t kSetEntityVisible = 0x37B27ED0E86B4B03ULL;
constexpr uint64_t kMissionEntityMark = 0xF7D1A79123E63D77ULL;
constexpr uint64_t kDeletePed = 0x066C9A3A33F10EBFULL;
constexpr uint64_t kDeleteVehicle = 0x73B58F071DF56F62ULL;
constexpr uint64_t kDeleteEntity = 0x42E65B68B32C7387ULL;

using SpawningTest = game_support::TaskPathTest;

// Place and heading are fixed, so only the kind of entity varies. With the known game version it
// may wait for frames and belongs in a worker.
bool create(bool vehicle, Entity* out) {
    const Vec3 at{5, 6, 30, 0};
    return vehicle ? spawning::createVehicle(kCarModel, at, 90, out) : spawning::createPed(kPedModel, at, 90, out);
}

TEST_F(SpawningTest, TheScriptTaskComesFirstAndItsEntityIsVisibleAndOwn) {
    for (bool vehicle : {false, true}) {
        // Type 0 counts entities of whatever type, so a stray one beside the ped or vehicle would
        // show.
        const int before = sim_entityCount(0);
        const uint64_t visibleCalls = sim_nativeCallsOf(kSetEntityVisible);
        Entity made;
        bool ok = false;
        runInWorker([&] { ok = create(vehicle, &made); });
        ASSERT_TRUE(ok);
        EXPECT_EQ(sim_entityType(made), vehicle ? SIM_VEHICLE : SIM_PED);
        EXPECT_TRUE(spawning::isOwnSpawn(made));
        EXPECT_EQ(sim_nativeCallsOf(kSetEntityVisible), visibleCalls + 1);
        EXPECT_EQ(sim_entityCount(0), before + 1);
        EXPECT_EQ(sim_findLog("trying RiriVode's", 0), -1);
    }
}

TEST_F(SpawningTest, RiriVodeCreatesWhenTheTaskPathFailsAndNoSecondEntityStays) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"another time stamp", [] { sim_setGameImage(0x6B000000, kKnownSize); }, "needs game build 1.0.2.1"},
        {"a fault in the hold routine", [] { sim_setGameStubFault(SIM_STUB_TASK_HOLD, 1); },
         "switched off after a fault this session (RiriVode.log)"},
        {"a task that times out", [] { sim_setScriptTaskOutcome(320, 5, 0); }, "not done after 300 frames"},
    };
    for (const Case& c : cases) {
        for (bool vehicle : {false, true}) {
            // Undoes the arrangement of the round before, above all the switch-off that follows a
            // fault, which would hide the next case's own reason.
            SpawningTest::setGameAsKnown();
            c.arrange();
            const int type = vehicle ? SIM_VEHICLE : SIM_PED;
            const int before = sim_entityCount(type);
            const int from = sim_logCount();
            Entity made;
            bool ok = false;
            runInWorker([&] { ok = create(vehicle, &made); });
            ASSERT_TRUE(ok) << c.what;
            EXPECT_TRUE(spawning::isOwnSpawn(made)) << c.what;
            const std::string line = std::string(vehicle ? "create vehicle 0x00B2B2B2B2B2B2B2: " : "create ped 0x00A1A1A1A1A1A1A1: ") +
                                     c.reason + (vehicle ? "; trying RiriVode's spawnVehicle" : "; trying RiriVode's spawnPed");
            EXPECT_GE(sim_findLog(line.c_str(), from), 0) << c.what;
            // Whatever the given-up task makes later is taken away again.
            for (int frame = 0; frame < 40; ++frame) runInWorker(spawning::collectLateSpawns);
            // The task of 320 frames was given up on at 300 and ends about 20 frames into these
            // 40. Its late entity has then come and gone, and the one left over is the fallback's.
            EXPECT_EQ(sim_runningScriptTaskCount(), 0) << c.what;
            EXPECT_EQ(sim_entityCount(type), before + 1) << c.what << (vehicle ? " (vehicle)" : " (ped)");
            EXPECT_TRUE(sim_entityExists(made)) << c.what;
        }
    }
}

// Each creation here is given up on after 300 frames and its task finishes 20 frames later: with the
// watch full, the next creation starts no task, so every late ped is taken away again.
TEST_F(SpawningTest, GivenUpCreationsBeyondWhatIsWatchedLeaveNoStrayPed) {
    SpawningTest::setGameAsKnown();
    sim_setScriptTaskOutcome(320, 5, 0);
    const int before = sim_entityCount(SIM_PED);
    const int from = sim_logCount();
    const int tasks = sim_scriptTaskCount(0);
    // One more than can be watched. Each task ends some 20 frames into the next creation, but it
    // stays on watch because the loop doesn't call collectLateSpawns, so the 33rd creation finds
    // 32 and goes straight to the fallback.
    constexpr int kCreations = 33;
    for (int i = 0; i < kCreations; ++i) {
        Entity made;
        bool ok = false;
        runInWorker([&] { ok = create(false, &made); });
        ASSERT_TRUE(ok) << i;
    }
    EXPECT_EQ(sim_scriptTaskCount(0) - tasks, 32);
    EXPECT_GE(sim_findLog("create ped 0x00A1A1A1A1A1A1A1: 32 given-up tasks are still watched; trying RiriVode's spawnPed",
                          from),
              0);
    for (int frame = 0; frame < 40; ++frame) runInWorker(spawning::collectLateSpawns);
    EXPECT_EQ(sim_runningScriptTaskCount(), 0);
    EXPECT_EQ(sim_entityCount(SIM_PED), before + kCreations);
}

// A task that was never held may have its record handed on to another script's task: what that one
// makes isn't ours and stays.
TEST_F(SpawningTest, AnUnheldTasksRecordMakingAnotherModelIsLeftAlone) {
    constexpr ModelKey kOtherModel = 0x00C3C3C3C3C3C3C3ULL;
    SpawningTest::setGameAsKnown();
    // The fault hits the hold, not the start: the task goes on unheld and still makes a ped while
    // the creation falls back. That ped's other model is the sign that it isn't ours.
    sim_setGameStubFault(SIM_STUB_TASK_HOLD, 1);
    sim_setScriptTaskMadeModel(kOtherModel);
    const int before = sim_entityCount(SIM_PED);
    Entity made;
    bool ok = false;
    runInWorker([&] { ok = create(false, &made); });
    ASSERT_TRUE(ok);
    for (int frame = 0; frame < 40; ++frame) runInWorker(spawning::collectLateSpawns);
    // One fallback ped and the one of the other model.
    EXPECT_EQ(sim_entityCount(SIM_PED), before + 2) << "the other script's ped stays";
    EXPECT_EQ(sim_findLog("made an entity after all", 0), -1);
    sim_setScriptTaskMadeModel(0);
}

TEST_F(SpawningTest, NothingIsKeptWhenBothPathsFail) {
    // The unknown version closes the task path, and model 0 makes the fallback fail as well.
    sim_setGameVersion(0x6B000000);
    const size_t listed = spawning::spawnedList().size();
    const game_support::Heard heard;
    // Filled beforehand to show that a failed creation clears the handle instead of leaving an old
    // one in it.
    Entity made{1, 2};
    EXPECT_FALSE(spawning::createPed(0, Vec3{}, 0, &made));
    EXPECT_EQ(made, Entity{});
    EXPECT_EQ(spawning::spawnedList().size(), listed);
    EXPECT_TRUE(heard.events.empty()) << "nothing made, nothing told";
}

TEST_F(SpawningTest, TheListIsSweptFrom256AndCappedAt512) {
    sim_setGameVersion(0x6B000000);
    Entity made;
    while (spawning::spawnedList().size() < 300) ASSERT_TRUE(create(false, &made));
    ASSERT_EQ(spawning::spawnedList().size(), 300u);
    const std::vector<Entity> first(spawning::spawnedList().begin(), spawning::spawnedList().begin() + 100);
    for (const Entity& entity : first) sim_removeEntity(entity);
    // This creation finds 300 listed, which is past 256, so the sweep drops the 100 that are gone
    // and the new one is added: 300 - 100 + 1 = 201. On the way up to 300 a sweep had nothing to
    // drop, since the listed entities still existed.
    ASSERT_TRUE(create(false, &made));
    EXPECT_EQ(spawning::spawnedList().size(), 201u);
    while (spawning::spawnedList().size() < 511) ASSERT_TRUE(create(true, &made));
    ASSERT_TRUE(create(true, &made));
    EXPECT_EQ(spawning::spawnedList().size(), 512u);
    EXPECT_TRUE(spawning::isOwnSpawn(made));
    // All 512 still exist, so a sweep makes no room. The entity is made and handed back but not
    // listed, and isOwnSpawn then denies it.
    EXPECT_TRUE(create(true, &made)) << "a full list doesn't fail a creation";
    EXPECT_EQ(spawning::spawnedList().size(), 512u);
    EXPECT_FALSE(spawning::isOwnSpawn(made));
    for (const Entity& entity : spawning::spawnedList()) sim_removeEntity(entity);
}

TEST_F(SpawningTest, EveryNewEntityIsToldButAQuietPed) {
    const game_support::Heard heard;
    const Vec3 at{5, 6, 30, 0};
    Entity ped, quietPed, car, quietCar;
    runInWorker([&] {
        spawning::createPed(kPedModel, at, 0, &ped);
        spawning::createPedQuietly(kPedModel, at, 0, &quietPed);
        spawning::createVehicle(kCarModel, at, 0, &car);
        // Raising the quiet creation doesn't silence a vehicle: the second car is told like the
        // first, and only the quiet ped is missing from the list below.
        spawning::raiseQuietCreation();
        spawning::createVehicle(kCarModel, at, 0, &quietCar);
        spawning::lowerQuietCreation();
    });
    struct Told {
        events::EntityKind kind;
        ModelKey model;
        Entity entity;
    };
    const Told told[] = {{events::EntityKind::Ped, kPedModel, ped},
                         {events::EntityKind::Vehicle, kCarModel, car},
                         {events::EntityKind::Vehicle, kCarModel, quietCar}};
    ASSERT_EQ(heard.events.size(), std::size(told));
    for (size_t i = 0; i < std::size(told); ++i) {
        const events::Event& event = heard.events[i];
        EXPECT_EQ(event.kind, events::Kind::EntityCreated) << i;
        EXPECT_EQ(event.entityKind, told[i].kind) << i;
        EXPECT_EQ(event.model, told[i].model) << i;
        // Without this, a creation that failed could leave both sides empty and the next check
        // would pass.
        EXPECT_NE(event.entity, Entity{}) << i;
        EXPECT_EQ(event.entity, told[i].entity) << i;
    }
    for (Entity made : {ped, quietPed, car, quietCar}) sim_removeEntity(made);
}

TEST_F(SpawningTest, AQuietPedIsStillOwn) {
    Entity made;
    bool ok = false;
    runInWorker([&] { ok = spawning::createPedQuietly(kPedModel, Vec3{1, 1, 30, 0}, 0, &made); });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(spawning::isOwnSpawn(made));
    // The quiet of createPedQuietly ends with the call; left on, it would silence later peds.
    EXPECT_FALSE(spawning::creationIsQuiet());
}

TEST_F(SpawningTest, TheResetForgetsWhatWasCreatedAndTheQuietCreations) {
    Entity made;
    bool ok = false;
    runInWorker([&] { ok = create(false, &made); });
    ASSERT_TRUE(ok);
    // Raised with no matching lower, so only the reset can end it.
    spawning::raiseQuietCreation();
    spawning::resetSpawningState();
    EXPECT_FALSE(spawning::isOwnSpawn(made));
    EXPECT_TRUE(spawning::spawnedList().empty());
    EXPECT_FALSE(spawning::creationIsQuiet());
    sim_removeEntity(made);
}

TEST_F(SpawningTest, DeletingUsesTheEntitysOwnNativeAndNeverTakesThePlayer) {
    struct Case {
        const char* what;
        std::function<Entity()> make;
        // deletable says whether the simulated game lets the entity go, gone whether deleteEntity
        // must then report it deleted.
        bool deletable;
        uint64_t native;
        bool gone;
    };
    const Vec3 at{};
    const std::vector<Case> cases = {
        {"ped", [] { return addPed(); }, true, kDeletePed, true},
        {"vehicle", [] { return addVehicle(); }, true, kDeleteVehicle, true},
        {"object", [&] { return sim_addEntity(SIM_OBJECT, 0x3003, &at, 0); }, true, kDeleteEntity, true},
        {"a ped the game keeps", [] { return addPed(); }, false, kDeletePed, false},
    };
    for (const Case& c : cases) {
        Entity entity = c.make();
        sim_setEntityDeletable(entity, c.deletable);
        // deleteEntity clears the caller's handle once the entity is gone, so a copy is needed to
        // ask about it afterwards.
        const Entity kept = entity;
        const uint64_t marks = sim_nativeCallsOf(kMissionEntityMark);
        const uint64_t typed = sim_nativeCallsOf(c.native);
        const uint64_t generic = sim_nativeCallsOf(kDeleteEntity);
        EXPECT_EQ(spawning::deleteEntity(entity), c.gone) << c.what;
        EXPECT_EQ(entity, c.gone ? Entity{} : kept) << c.what;
        EXPECT_EQ(sim_entityExists(kept) != 0, !c.gone) << c.what;
        EXPECT_EQ(sim_nativeCallsOf(kMissionEntityMark), marks + 1) << c.what;
        EXPECT_GE(sim_nativeCallsOf(c.native), typed + 1) << c.what;
        if (!c.gone) {
            // The ped's own native comes first; when the ped is still there, the general one is
            // tried a single time, and then deletion is given up with the handle kept.
            EXPECT_EQ(sim_nativeCallsOf(kDeleteEntity), generic + 1) << "tried once more";
        }
        sim_removeEntity(kept);
    }
    // Refused outright: the answer is false, and both the handle and the player's ped stay as they
    // were.
    Entity player = sim_playerPed();
    const Entity kept = player;
    EXPECT_FALSE(spawning::deleteEntity(player));
    EXPECT_EQ(player, kept);
    EXPECT_TRUE(sim_entityExists(kept));
    Entity vanished = addPed();
    sim_removeEntity(vanished);
    // An entity already gone counts as deleted: there is nothing left to remove, but the handle
    // must be cleared all the same.
    EXPECT_TRUE(spawning::deleteEntity(vanished));
    EXPECT_EQ(vanished, Entity{});
}

// The wrappers' forms take a Point3 and hand back a cleared handle once the entity is gone.
TEST_F(SpawningTest, TheWrappersCreateAndDeleteThroughTheSameModule) {
    Entity made;
    bool ok = false;
    // The ped made through engine lands in spawning's own list, so spawning can recognise and
    // delete it.
    runInWorker([&] { ok = engine::createPed(kPedModel, engine::Point3{5, 6, 30}, 90, &made); });
    ASSERT_TRUE(ok);
    EXPECT_TRUE(spawning::isOwnSpawn(made));
    const Entity kept = made;
    spawning::deleteEntity(made);
    EXPECT_EQ(made, Entity{});
    EXPECT_FALSE(sim_entityExists(kept));
    Entity player = sim_playerPed();
    spawning::deleteEntity(player);
    EXPECT_EQ(player, sim_playerPed());
    EXPECT_TRUE(sim_entityExists(player));
}

}  // namespace
