/*
 * Drives vehicle spawning and deleting through the simulated game and checks the world, the
 * spawned list, the log and the notifications. Requests are carried out by the job worker, so a
 * test queues one and pumps frames until the worker is idle, with the vehicle step run after each
 * frame, because pruning gone spawns and lifting sunken ones happen there. The switches are set
 * through references into shared state, as are the spawner's list, the tracker watch and the
 * no-key list. The fixture resets these around each test, while a test that loops over cases has
 * to undo each round itself.
 */
#include "vehicles/spawn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/jobs.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/entity.h"
#include "game/natives/streaming.h"
#include "game/natives/vehicle.h"
#include "game/spawning.h"
#include "sim.h"
#include "vehicles/nokey.h"
#include "vehicles/presets.h"
#include "vehicles/trackers.h"
#include "vehicles/vehicles.h"
#include "vehicle_steps.h"

namespace {

constexpr ModelKey kCar = 0x51A7C0DE00000001ULL;
constexpr ModelKey kVan = 0x51A7C0DE00000002ULL;
// Not given to sim_addModel, so the game doesn't know it and a spawn of it ends at the validity
// check.
constexpr ModelKey kNoSuchModel = 0x51A7C0DE000000FFULL;
constexpr ModelKey kPassenger = 0x51A7C0DE00000010ULL;
constexpr Vec3 kPlayerStart{120.5f, -340.25f, 30.0f, 0.0f};
// The same height as kPlayerStart.z, so the player stands on the ground.
constexpr float kGround = 30.0f;
// At the 60 frames a second the prune test counts on, this is 15 s, well over the 5 s a spawn
// waits for a model that doesn't load.
constexpr int kMostFrames = 900;
// The tests' own preset ids: the game's are data this program doesn't carry.
constexpr uint32_t kPresets[] = {0x7E510001, 0x7E510002, 0x7E510003};

std::vector<std::string> notes() {
    std::vector<std::string> texts;
    for (int i = 0; i < sim_notificationCount(); ++i) texts.emplace_back(sim_notification(i));
    return texts;
}

// Compares the whole notification, while logged is content with a fragment of a line. A text cut
// short therefore isn't found here.
bool noted(const std::string& text) {
    const std::vector<std::string> texts = notes();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool logged(const std::string& text) { return sim_findLog(text.c_str(), 0) >= 0; }

// The first log line holding the text, empty when none does.
std::string lineWith(const std::string& text) {
    const int at = sim_findLog(text.c_str(), 0);
    return at >= 0 ? sim_logLine(at) : "";
}

Vec3 where(const Entity& entity) {
    Vec3 at{};
    sim_entityPosition(entity, &at);
    return at;
}

// Leaves height out, so a vehicle set down a little higher or lower doesn't count as farther away.
float distance2d(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

float speedOf(const Entity& entity) {
    SimBodyState body{};
    sim_bodyState(entity, &body);
    return body.speed;
}

// Each test starts from the spawner as loaded with the player on foot at the start on flat ground,
// two car models the game knows, and leaves the world with the player alone in it.
struct Spawn : ::testing::Test {
    void SetUp() override {
        spawn::resetSpawnState();
        trackers::resetState();
        nokey::resetState();
        natives::resetNativesState();
        // The last number delays the loading, so these two models make a spawn wait a little.
        // Other tests use 0 for one that is there at once and 100000 for one that doesn't load in
        // time.
        sim_addModel(kCar, SIM_VEHICLE, 0, 2);
        sim_addModel(kVan, SIM_VEHICLE, 0, 2);
        sim_setGroundHeight(kGround);
        // Comes last, so that a test sees only its own lines and notices.
        sim_clearTranscript();
    }
    void TearDown() override {
        // Has to come first: a spawn still on its way would put its vehicle in the world after the
        // sweep below.
        runUntilIdle();
        // Gives back the player that one test takes away, before sim_playerPed is asked for them.
        sim_setPlayerFromFrame(0);
        const Entity player = sim_playerPed();
        // The player leaves the vehicle before the sweep removes it, and the seat setting goes
        // too, so the next test starts on foot.
        sim_setPedInVehicle(player, Entity{}, 0);
        sim_setPedKeepsSeat(player, 0);
        sim_setEntityPosition(player, &kPlayerStart);
        std::vector<Entity> live(256);
        // The number of live entities may be over the 256 the buffer holds, so the list is cut to
        // the smaller of the two.
        live.resize(static_cast<size_t>(std::min(sim_liveEntities(live.data(), 256), 256)));
        for (const Entity& entity : live)
            if (entity != player) sim_removeEntity(entity);
        // The simulator's own settings outlast a test that ended early on an ASSERT, so they are
        // undone here and not just in the tests.
        sim_setVehicleSinking(0, -1);
        sim_refuseVehicleCreations(0);
        sim_removeModel(kCar);
        sim_removeModel(kVan);
        spawn::resetSpawnState();
        trackers::resetState();
        nokey::resetState();
    }
    // Frames with the vehicle step in each, as the UI script runs it, until the worker has no job left.
    static void runUntilIdle() {
        // Runs at least one frame and one vehicle step even when nothing is queued, because the
        // worker is asked only afterwards.
        for (int frame = 0; frame < kMostFrames; ++frame) {
            sim_runFrames(1);
            vehicle_steps::run(util::nowSeconds());
            if (!jobs::busy()) return;
        }
        // Records the failure without ending the test, so the checks that follow still run and
        // show how far the job got.
        ADD_FAILURE() << "the worker still had a job after " << kMostFrames << " frames";
    }
    // Lets time pass whether or not the worker has a job, for what the vehicle step does after a
    // spawn is over.
    static void runFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            sim_runFrames(1);
            vehicle_steps::run(util::nowSeconds());
        }
    }
    // One spawn of a plain vehicle, run to its end; the vehicle made, null when none.
    static Entity spawn(ModelKey key, const std::string& label, const std::string& variant = "") {
        // The name is a function here and a namespace in the next line. Before :: the language
        // looks only for namespaces and types, so the two don't clash.
        Entity made;
        // The callback writes to a local by reference, which is why the job is run to its end
        // before this returns. A spawn that fails leaves the handle null.
        spawn::queueSpawn(key, label, variant, [&made](const Entity& vehicle) { made = vehicle; });
        runUntilIdle();
        return made;
    }
    // Puts a van 40 m along y from the player's start, moved x metres to the side. It is added to
    // the world directly, so the spawner doesn't list it as its own.
    static Entity worldCar(float x) {
        const Vec3 at{kPlayerStart.x + x, kPlayerStart.y + 40.0f, kGround + 1.0f, 0.0f};
        return sim_addEntity(SIM_VEHICLE, kVan, &at, 0);
    }
    static Entity seatPlayerIn(const Entity& vehicle) {
        // Seat -1 is the driver's; the passengers count from 0.
        sim_setPedInVehicle(sim_playerPed(), vehicle, -1);
        return vehicle;
    }
};

TEST_F(Spawn, TwoQuickSpawnsWithDespawnPreviousLeaveOnlyTheLast) {
    // With the player left on foot, no seat keeps a vehicle from being removed. Despawn Previous
    // isn't touched, since it is on after a reset.
    spawn::spawnInside() = false;
    // Both asked for in one frame: the second replaces the first while it waits.
    spawn::queueSpawn(kCar, "First", "", {});
    spawn::queueSpawn(kVan, "Second", "", {});
    runUntilIdle();
    ASSERT_EQ(spawn::spawnedList().size(), 1u);
    EXPECT_EQ(sim_entityModel(spawn::spawnedList()[0]), kVan);
    EXPECT_FALSE(noted("Spawned First"));
    EXPECT_TRUE(noted("Spawned Second"));

    // The second asked for while the first is on its way: the first is made, then goes before the
    // second is placed.
    spawn::queueSpawn(kCar, "Third", "", {});
    // One frame lets the worker take the third spawn up, so the fourth can no longer replace it as
    // the second did the first.
    sim_runFrames(1);
    // If the job had already ended, the fourth would be an ordinary spawn and the case would go
    // untested.
    ASSERT_TRUE(jobs::busy());
    spawn::queueSpawn(kVan, "Fourth", "", {});
    runUntilIdle();
    EXPECT_TRUE(noted("Spawned Third"));
    ASSERT_EQ(spawn::spawnedList().size(), 1u);
    EXPECT_EQ(sim_entityModel(spawn::spawnedList()[0]), kVan);
    EXPECT_EQ(spawn::lastSpawnedLabel(), "Fourth");
    // Third had already removed Second, so Fourth finds a single earlier vehicle to count.
    EXPECT_NE(lineWith("spawn \"Fourth\": made at").find(", 1 earlier removed, you stay where you are"),
              std::string::npos);
    // A vehicle dropped from the list but left standing would pass the checks above, so the world
    // is counted too.
    EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 1);
}

TEST_F(Spawn, TheSpawnLimitDeletesTheOldestButNeverTheOneThePlayerSitsIn) {
    // The limit counts the new vehicle, so with 2 one earlier spawn may stay. In the last case
    // five are there and the player sits in index 2: 0, 1, 3 and 4 go, and 2 stays beside the
    // newest.
    const struct Case {
        int before;
        int sitIn;  // the index of the earlier spawn the player sits in, -1 on foot
        std::vector<int> kept;
    } cases[] = {
        {2, -1, {1}},
        {2, 0, {0}},
        {5, -1, {4}},
        {5, 2, {2}},
    };
    for (const Case& c : cases) {
        // Puts the limit of the round before back, which would otherwise cut down the earlier
        // spawns while they are being made.
        spawn::resetSpawnState();
        spawn::spawnInside() = false;
        // With Despawn Previous on, each of the earlier spawns would remove the one before it and
        // the list would stay at one.
        spawn::despawnPrevious() = false;
        std::vector<Entity> earlier;
        for (int i = 0; i < c.before; ++i) earlier.push_back(spawn(kCar, "Car " + std::to_string(i)));
        ASSERT_EQ(spawn::spawnedList(), earlier);
        if (c.sitIn >= 0) seatPlayerIn(earlier[static_cast<size_t>(c.sitIn)]);
        // Set only now, because a limit of 2 from the start would leave fewer than c.before
        // vehicles to choose from.
        spawn::spawnLimit() = 2;
        const Entity newest = spawn(kVan, "Newest");
        std::vector<Entity> wanted;
        for (int index : c.kept) wanted.push_back(earlier[static_cast<size_t>(index)]);
        wanted.push_back(newest);
        EXPECT_EQ(spawn::spawnedList(), wanted) << c.before << " " << c.sitIn;
        for (int i = 0; i < c.before; ++i)
            EXPECT_EQ(sim_entityExists(earlier[static_cast<size_t>(i)]) != 0,
                      std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end())
                << c.before << " " << c.sitIn << " " << i;
        sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
        // Removes them from the world behind the spawner's back. Its list keeps the handles until
        // the reset at the top of the next round.
        for (const Entity& vehicle : spawn::spawnedList()) sim_removeEntity(vehicle);
    }
}

TEST_F(Spawn, SittingInYourSpawnTheNewOneComesBesideAndTheOldOneGoes) {
    // Spawn Inside is on after a reset, so the player ends up in this one.
    const Entity first = spawn(kCar, "First");
    ASSERT_TRUE(sim_entityExists(first));
    ASSERT_EQ(sim_pedVehicle(sim_playerPed()), first);
    // Read now, because the first vehicle no longer exists when the distance is checked.
    const Vec3 firstAt = where(first);
    // Even with Spawn Inside off the player is moved into the new one.
    spawn::spawnInside() = false;
    const Entity second = spawn(kVan, "Second");
    ASSERT_TRUE(sim_entityExists(second));
    EXPECT_EQ(sim_pedVehicle(sim_playerPed()), second);
    EXPECT_FALSE(sim_entityExists(first));
    EXPECT_LT(distance2d(where(second), firstAt), 12.0f);
    EXPECT_EQ(spawn::spawnedList(), std::vector<Entity>{second});
    EXPECT_TRUE(logged(", 1 earlier removed, you're in it"));
    EXPECT_FALSE(logged("(the one you were in stayed"));
}

TEST_F(Spawn, AnOwnSpawnThatWontGoIsLetGoAndTheLogSaysSo) {
    const Entity first = spawn(kCar, "First");
    ASSERT_EQ(sim_pedVehicle(sim_playerPed()), first);
    // Set after the first spawn is complete, so that only the second spawn's removal meets the
    // refusal.
    sim_setEntityDeletable(first, 0);
    const Entity second = spawn(kVan, "Second");
    EXPECT_EQ(sim_pedVehicle(sim_playerPed()), second);
    EXPECT_TRUE(sim_entityExists(first));
    // The old vehicle is held still during the spawn. When it can't be deleted it must be let go,
    // or it would stay stuck in place.
    EXPECT_EQ(sim_entityFrozen(first), 0);
    EXPECT_TRUE(logged(", 0 earlier removed (the one you were in stayed: you're still in it), you're in it"));
}

TEST_F(Spawn, SittingInYourSpawnWhenTheNewOneIsGoneAtOnceTheOldOneStaysAndIsLetGo) {
    const Entity first = spawn(kCar, "First");
    ASSERT_EQ(sim_pedVehicle(sim_playerPed()), first);
    // The new one is gone before the player could be seated in it: the player is still in the old one,
    // and the spawn says what became of the new one.
    spawn::queueSpawn(kVan, "Second", "", [](const Entity& vehicle) { sim_removeEntity(vehicle); });
    runUntilIdle();
    EXPECT_EQ(sim_pedVehicle(sim_playerPed()), first);
    EXPECT_TRUE(sim_entityExists(first));
    EXPECT_EQ(sim_entityFrozen(first), 0);
    EXPECT_TRUE(logged("spawn \"Second\": made at ("));
    EXPECT_TRUE(logged("), then gone before the spawn was done"));
    EXPECT_TRUE(noted("Second was spawned, but the game took it away at once"));
    EXPECT_FALSE(noted("Spawned Second"));
    // The vehicle that vanished isn't listed, and the first is still there because the player
    // never left it.
    EXPECT_EQ(spawn::spawnedList(), std::vector<Entity>{first});
}

TEST_F(Spawn, TheCleanUpAsksAgainAFrameLaterAndKeepsListedWhatWontGo) {
    // The clean-up makes one delete and one repeat, four asks in all. An entity that needs 1 goes
    // with the first, one that needs 3 goes with the repeat, and one that needs 5 outlasts both,
    // like the one that can't be deleted.
    const struct Case {
        int asks;  // each delete asks the game twice: the vehicle's delete native, then the entity's
        bool deletable;
        bool gone;
    } cases[] = {{1, true, true}, {3, true, true}, {5, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        sim_clearTranscript();
        spawn::resetSpawnState();
        spawn::spawnInside() = false;
        const Entity earlier = spawn(kCar, "Earlier");
        // Set between the two spawns, so the asks are used up by the second spawn's clean-up
        // alone.
        sim_setEntityDeleteAsks(earlier, c.asks);
        sim_setEntityDeletable(earlier, c.deletable ? 1 : 0);
        const Entity newest = spawn(kVan, "Newest");
        EXPECT_EQ(sim_entityExists(earlier) != 0, !c.gone) << c.asks << c.deletable;
        // What wouldn't go keeps its place ahead of the newest, so a later spawn can find it
        // again.
        const std::vector<Entity> wanted = c.gone ? std::vector<Entity>{newest} : std::vector<Entity>{earlier, newest};
        EXPECT_EQ(spawn::spawnedList(), wanted) << c.asks << c.deletable;
        // The log counts what really went and not what was asked to go, so a vehicle that stays
        // gives 0.
        EXPECT_TRUE(logged(c.gone ? ", 1 earlier removed, you stay where you are"
                                  : ", 0 earlier removed, you stay where you are"))
            << c.asks << c.deletable;
        sim_setEntityDeletable(earlier, 1);
        sim_removeEntity(earlier);
        sim_removeEntity(newest);
    }
}

TEST_F(Spawn, SpawnInsideSeatsThePlayerAndCarriesASpeedAboveTwoMetresASecond) {
    // The two lower cases stand on either side of the limit: 2.5 is carried over unchanged, while
    // 1.5 becomes 0 and the new vehicle stands still.
    const struct Case {
        float speed;
        float carried;
    } cases[] = {{12.0f, 12.0f}, {2.5f, 2.5f}, {1.5f, 0.0f}};
    for (const Case& c : cases) {
        const Entity driven = seatPlayerIn(worldCar(0));
        SimBodyState body{};
        // The state is read, changed in one field and written back, so the rest of the body keeps
        // its values.
        sim_bodyState(driven, &body);
        body.speed = c.speed;
        sim_setBodyState(driven, &body);
        const Entity made = spawn(kCar, "Fast");
        EXPECT_EQ(sim_pedVehicle(sim_playerPed()), made) << c.speed;
        EXPECT_FLOAT_EQ(speedOf(made), c.carried) << c.speed;
        // A vehicle of the world is held still for the spawn and let go after it, not deleted.
        EXPECT_TRUE(sim_entityExists(driven)) << c.speed;
        EXPECT_EQ(sim_entityFrozen(driven), 0) << c.speed;
        EXPECT_TRUE(logged(", 0 earlier removed, you're in it")) << c.speed;
        sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
        sim_removeEntity(driven);
        sim_removeEntity(made);
        // The log text is the same in each round, so a line left from the last one would pass for
        // this one's.
        sim_clearTranscript();
    }
}

TEST_F(Spawn, DrivingFastWithSpawnInsideOffTheSpotsBesideComeFirst) {
    // Both conditions are needed: 5.0 with Spawn Inside off goes beside, 2.5 is too slow for it,
    // and at 5.0 with Spawn Inside on the new car comes on the line of travel.
    const struct Case {
        float speed;
        bool inside;
        bool beside;
    } cases[] = {{5.0f, false, true}, {2.5f, false, false}, {5.0f, true, false}};
    for (const Case& c : cases) {
        spawn::spawnInside() = c.inside;
        const Entity driven = seatPlayerIn(worldCar(0));
        SimBodyState body{};
        sim_bodyState(driven, &body);
        body.speed = c.speed;
        sim_setBodyState(driven, &body);
        bool heldDuring = false;
        Entity made;
        spawn::queueSpawn(kCar, "Beside", "", [&](const Entity& vehicle) {
            made = vehicle;
            // Looked at from the callback, while the spawn is still under way. By the time the job
            // has ended the car is let go again.
            heldDuring = sim_entityFrozen(driven) != 0;
        });
        runUntilIdle();
        // The car faces along +y: beside it is along x, ahead of it along y.
        const Vec3 from = where(driven), to = where(made);
        // This and the next check are opposites, so the new car must be off by more than a metre
        // along exactly one axis. A diagonal spot fails.
        EXPECT_EQ(std::fabs(to.x - from.x) > 1.0f, c.beside) << c.speed << c.inside;
        EXPECT_EQ(std::fabs(to.y - from.y) > 1.0f, !c.beside) << c.speed << c.inside;
        EXPECT_TRUE(heldDuring) << c.speed << c.inside;
        EXPECT_EQ(sim_entityFrozen(driven), 0) << c.speed << c.inside;
        sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
        sim_removeEntity(driven);
        sim_removeEntity(made);
    }
}

TEST_F(Spawn, WithoutAClearSpotNothingIsMadeAndTheHeldCarIsLetGo) {
    const Entity driven = seatPlayerIn(worldCar(0));
    const Vec3 at = where(driven);
    // A deck 10 m over everything around: no spot has its ground near the car's.
    const SimGroundArea deck{at.x, at.y, 200, kGround + 10.0f, 0, 1, 1, 0, 0};
    const int id = sim_addGroundArea(&deck);
    runFrames(1);
    spawn(kCar, "Boxed In");
    // The area is moved far off and shrunk to size 0 before the checks, so that the later tests
    // have their flat ground back.
    const SimGroundArea nothing{-90000, -90000, 0, 0, 0, 1, 1, 0, 0};
    sim_setGroundArea(id, &nothing);
    EXPECT_TRUE(noted("No clear spot near you for Boxed In: move somewhere more open"));
    EXPECT_FALSE(noted("Spawned Boxed In"));
    // The one vehicle is the driven car itself: no half-made spawn may be left beside it.
    EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 1);
    EXPECT_EQ(sim_entityFrozen(driven), 0);
    // The model must be released on this way out too, not only after a vehicle was made.
    EXPECT_FALSE(sim_modelLoaded(kCar));
}

TEST_F(Spawn, ACreationThatFailsOnceSucceedsOnTheRetry) {
    // There is one try and one retry. A single refusal is made good by the retry, while two use up
    // both and end in the failure notice.
    const struct Case {
        int refusals;
        bool made;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    // How long the job ran and how often it asked for the model, by refusals: the retry waits and
    // asks for the model again first.
    double took[3] = {};
    uint64_t requests[3] = {};
    for (const Case& c : cases) {
        sim_clearTranscript();
        spawn::resetSpawnState();
        sim_refuseVehicleCreations(c.refusals);
        const double from = sim_clockSeconds();
        // The simulator's call counter runs on from one round to the next, so only the difference
        // belongs to this spawn.
        const uint64_t requestsBefore = sim_nativeCallsOf(natives::streaming::kRequestModel);
        const Entity made = spawn(kCar, "Stubborn");
        took[c.refusals] = sim_clockSeconds() - from;
        requests[c.refusals] = sim_nativeCallsOf(natives::streaming::kRequestModel) - requestsBefore;
        // Holds for success and failure alike: the spawn lets go of the model whichever way it
        // ends.
        EXPECT_FALSE(sim_modelLoaded(kCar)) << c.refusals;
        EXPECT_EQ(sim_entityExists(made) != 0, c.made) << c.refusals;
        EXPECT_EQ(logged("[Quorvane] spawn \"Stubborn\": first attempt failed, retrying once"), c.refusals > 0)
            << c.refusals;
        EXPECT_EQ(noted("Spawned Stubborn"), c.made) << c.refusals;
        EXPECT_EQ(noted("Couldn't spawn Stubborn (RiriVode.log has the reason)"), !c.made) << c.refusals;
        EXPECT_EQ(spawn::spawnedList().size(), c.made ? 1u : 0u) << c.refusals;
        // Clears refusals that weren't used up, so they can't hit the next round's spawn.
        sim_refuseVehicleCreations(0);
        for (const Entity& vehicle : spawn::spawnedList()) sim_removeEntity(vehicle);
    }
    // The retry adds exactly one request for the model to what an undisturbed spawn makes.
    EXPECT_EQ(requests[1], requests[0] + 1);
    // The times come from the simulated clock, so the comparison doesn't depend on how fast the
    // machine runs the test.
    EXPECT_GT(took[1] - took[0], 0.2);
}

TEST_F(Spawn, AVersionWithThreePresetsHandsThemOutInTurnPerName) {
    for (uint32_t preset : kPresets) sim_definePreset(preset, 0, &preset, 1, 0);
    const std::vector<uint32_t> listed(std::begin(kPresets), std::end(kPresets));
    // Both versions list the same three presets and differ only in name, so a turn shared between
    // them would show up below.
    const std::string police = presets::variantText(presets::Variant{"Police", 0, listed, {}});
    const std::string taxi = presets::variantText(presets::Variant{"Taxi", 0, listed, {}});
    // Police takes presets 0, 1 and 2 and wraps round to 0. Taxi then starts at its own 0, and
    // police goes on with 1, untouched by the taxi in between.
    const struct Case {
        const std::string& variant;
        uint32_t preset;
    } cases[] = {{police, kPresets[0]}, {police, kPresets[1]}, {police, kPresets[2]},
                 {police, kPresets[0]}, {taxi, kPresets[0]},   {police, kPresets[1]}};
    int round = 0;
    for (const Case& c : cases) {
        const Entity made = spawn(kCar, "Version", c.variant);
        ASSERT_TRUE(sim_entityExists(made)) << round;
        EXPECT_EQ(sim_vehicleAppliedPreset(made), c.preset) << round;
        EXPECT_EQ(spawn::appliedPreset(made), c.preset) << round;
        ++round;
    }
    // The version goes on three frames after the vehicle appears, not in the frame it is made.
    std::vector<Entity> before(256);
    before.resize(static_cast<size_t>(std::min(sim_liveEntities(before.data(), 256), 256)));
    spawn::queueSpawn(kCar, "Version", police, {});
    int appeared = -1;
    int versioned = -1;
    // Steps one frame at a time and stops once the preset is seen. The frame of the first sight
    // and the frame of the preset are kept apart.
    for (int frame = 0; frame < kMostFrames && versioned < 0; ++frame) {
        runFrames(1);
        std::vector<Entity> live(256);
        live.resize(static_cast<size_t>(std::min(sim_liveEntities(live.data(), 256), 256)));
        for (const Entity& entity : live) {
            if (std::find(before.begin(), before.end(), entity) != before.end()) continue;
            if (appeared < 0) appeared = frame;
            if (sim_vehicleAppliedPreset(entity) != 0) versioned = frame;
        }
    }
    // The loop above can end with the job still running, and the plain spawn below needs it
    // finished.
    runUntilIdle();
    EXPECT_GE(appeared, 0);
    // A preset put on in the frame of the making gives 0 and fails. One that didn't come at all
    // leaves versioned at -1, which fails as well.
    EXPECT_GE(versioned - appeared, 3);

    // A plain spawn of the same model takes no preset.
    const Entity plain = spawn(kCar, "Plain");
    EXPECT_EQ(sim_vehicleAppliedPreset(plain), 0u);
    EXPECT_EQ(spawn::appliedPreset(plain), 0u);
}

TEST_F(Spawn, ARememberedPresetLastsUntilItsVehicleIsRememberedAgainOrGone) {
    const Entity a = worldCar(0), b = worldCar(10);
    spawn::rememberPreset(a, kPresets[0]);
    spawn::rememberPreset(b, kPresets[1]);
    // Remembering the same vehicle again replaces its entry. If it were only added, the older
    // preset could still be found first.
    spawn::rememberPreset(a, kPresets[2]);
    EXPECT_EQ(spawn::appliedPreset(a), kPresets[2]);
    EXPECT_EQ(spawn::appliedPreset(b), kPresets[1]);
    sim_removeEntity(b);
    // Zero stands for no preset, so this clears the entry of a, and it is also the call that drops
    // what belongs to vehicles now gone.
    spawn::rememberPreset(a, 0);
    EXPECT_EQ(spawn::appliedPreset(a), 0u);
    // The gone vehicle's entry went with that remembering.
    EXPECT_EQ(spawn::appliedPreset(b), 0u);
}

TEST_F(Spawn, TheSpawnGoesToTheTrackerWatchAndTheNoKeyListWhileTheirSwitchesAreOn) {
    for (bool on : {true, false}) {
        // Both lists are emptied first, or the entries from the round with the switches on would
        // still be there in the round with them off.
        trackers::resetState();
        nokey::resetState();
        trackers::autoRemove() = on;
        nokey::noKeyNeeded() = on;
        const Entity made = spawn(kCar, "Watched");
        const std::vector<trackers::TrackerWatch>& watched = trackers::watched();
        // The entry has to carry the spawn's label and be marked as not added by hand, not merely
        // exist.
        const bool inWatch = std::any_of(watched.begin(), watched.end(), [&](const trackers::TrackerWatch& entry) {
            return entry.vehicle == made && entry.name == "Watched" && !entry.byHand && !entry.keepLook;
        });
        const std::vector<nokey::PendingUnlock>& pending = nokey::pendingUnlocks();
        const bool inNoKey = std::any_of(pending.begin(), pending.end(),
                                         [&](const nokey::PendingUnlock& entry) { return entry.vehicle == made; });
        EXPECT_EQ(inWatch, on);
        EXPECT_EQ(inNoKey, on);
    }
}

TEST_F(Spawn, AFreshSpawnThatSankIsPutBackOnce) {
    // The limit lies between the two: 3.5 m under the ground at 30 is z 26.5 and is lifted, while
    // 2.9 m leaves the vehicle at 27.1.
    const struct Case {
        float under;
        bool putBack;
    } cases[] = {{3.5f, true}, {2.9f, false}};
    for (const Case& c : cases) {
        sim_clearTranscript();
        sim_setVehicleSinking(c.under, 10);
        Vec3 madeAt{};
        // The height is taken at the moment of making. Read after the job it might already be that
        // of the sunken vehicle.
        spawn::queueSpawn(kCar, "Sinker", "", [&madeAt](const Entity& vehicle) { madeAt = where(vehicle); });
        runUntilIdle();
        sim_setVehicleSinking(0, -1);
        const Entity made = spawn::lastSpawned();
        // Counted from here, so calls made by the spawn itself are left out and only the vehicle
        // step's rescue shows.
        const uint64_t stops = sim_nativeCallsOf(natives::entity::kSetVelocity);
        runFrames(60);
        EXPECT_EQ(logged("[Quorvane] spawn \"Sinker\": it sank to z 26.5 (ground 30.0): put back at "), c.putBack)
            << c.under;
        // Put back at rest: the speed of the fall would carry it through again.
        EXPECT_EQ(sim_nativeCallsOf(natives::entity::kSetVelocity) - stops, c.putBack ? 1u : 0u) << c.under;
        if (c.putBack) {
            uint64_t words[4] = {};
            // The vehicle's handle takes two words and the velocity, four floats, the other two.
            // All zero bits mean a velocity of zero on each axis.
            ASSERT_EQ(sim_lastNativeArgs(natives::entity::kSetVelocity, words, 4), 4);
            EXPECT_EQ(words[0], made.w0);
            EXPECT_EQ(words[1], made.w1);
            EXPECT_EQ(words[2], 0u);
            EXPECT_EQ(words[3], 0u);
        }
        EXPECT_FLOAT_EQ(where(made).z, c.putBack ? madeAt.z : kGround - c.under) << c.under;
    }
}

TEST_F(Spawn, TheVehicleStepForgetsSpawnsThatAreGoneEveryTwoSeconds) {
    const Entity first = spawn(kCar, "Gone");
    spawn::despawnPrevious() = false;
    const Entity second = spawn(kVan, "Going");
    sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
    // Removed without the spawner being told, so its list still holds the handle until the prune.
    sim_removeEntity(second);
    // Just over two seconds at 60 frames a second, enough for one prune to come due.
    runFrames(2 * 60 + 1);
    EXPECT_EQ(spawn::spawnedList(), std::vector<Entity>{first});
    // The handle is cleared because the vehicle is gone, while the label of the last spawn is
    // kept.
    EXPECT_EQ(spawn::lastSpawned(), Entity{});
    EXPECT_EQ(spawn::lastSpawnedLabel(), "Going");

    // A prune due while a spawn job runs waits for it: the job counts the vehicles it removed itself.
    constexpr ModelKey kLoaded = 0x51A7C0DE00000003ULL;
    sim_addModel(kLoaded, SIM_VEHICLE, 0, 0);
    spawn::spawnInside() = false;
    // First and Second fill the limit, so Third has to remove one of them and report exactly that
    // one.
    spawn::spawnLimit() = 2;
    spawn(kCar, "Second");
    sim_runFrames(2 * 60 + 1);  // no vehicle step meanwhile: the prune is due when the spawn starts
    spawn(kLoaded, "Third");
    // If the prune ran in the middle of the job, the vehicle just deleted would leave the list
    // before it was counted and the line would say 0.
    EXPECT_NE(lineWith("spawn \"Third\": made at").find(", 1 earlier removed, you stay where you are"),
              std::string::npos)
        << lineWith("spawn \"Third\": made at");
    sim_removeModel(kLoaded);
}

TEST_F(Spawn, DeletingPutsEveryoneOutFirst) {
    const struct Case {
        bool playerIn;
        bool playerKeepsSeat;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        sim_clearTranscript();
        const Entity car = worldCar(0);
        const float heading = 1.0f;
        sim_setEntityHeading(car, heading);
        // Makes room for seat index 7, so that the far end of the passenger seats is emptied as
        // well.
        sim_setVehicleSeats(car, 8);
        const Vec3 carAt = where(car);
        // The peds start 30 m from the car. Finding them at the car afterwards shows that they
        // were put out there and not left where they began.
        const Vec3 standing{carAt.x + 30.0f, carAt.y, kGround, 0.0f};
        const Entity passenger = sim_addEntity(SIM_PED, kPassenger, &standing, 0);
        const Entity back = sim_addEntity(SIM_PED, kPassenger, &standing, 0);
        sim_setPedInVehicle(passenger, car, 0);
        sim_setPedInVehicle(back, car, 7);
        const Entity player = sim_playerPed();
        if (c.playerIn) seatPlayerIn(car);
        // This player ignores the request to leave, so the delete has to move them out itself.
        sim_setPedKeepsSeat(player, c.playerKeepsSeat ? 1 : 0);
        spawn::deleteVehicle(car, "Test Car");
        // The game is given 150 ms to let a player it was asked to put out go before the delete.
        const double asked = sim_clockSeconds();
        // Stays at -1 if the car outlasts the loop, which also fails the 0.15 s check below.
        double goneAfter = -1;
        for (int frame = 0; frame < kMostFrames && goneAfter < 0; ++frame) {
            runFrames(1);
            if (!sim_entityExists(car)) goneAfter = sim_clockSeconds() - asked;
        }
        runUntilIdle();
        if (c.playerIn) {
            EXPECT_GE(goneAfter, 0.15) << c.playerKeepsSeat;
        }
        EXPECT_FALSE(sim_entityExists(car)) << c.playerIn << c.playerKeepsSeat;
        // Both passengers must outlive the car and stand where it was. Deleting it with them
        // inside could take them along.
        for (const Entity& ped : {passenger, back}) {
            EXPECT_TRUE(sim_entityExists(ped));
            EXPECT_EQ(sim_pedVehicle(ped), Entity{});
            EXPECT_LT(distance2d(where(ped), carAt), 0.01f);
        }
        EXPECT_EQ(sim_pedVehicle(player), Entity{});
        if (c.playerIn) {
            // Out on the car's left: 2.5 m along its right axis (cos h, sin h), backwards.
            const float out = c.playerKeepsSeat ? 2.5f : 0.0f;
            EXPECT_NEAR(where(player).x, carAt.x - out * std::cos(heading), 0.01f);
            EXPECT_NEAR(where(player).y, carAt.y - out * std::sin(heading), 0.01f);
        }
        EXPECT_TRUE(noted("Deleted Test Car"));
        // That line is for deletes that needed more than one try; here the first must do.
        EXPECT_FALSE(logged("deleted on try"));
        sim_setPedKeepsSeat(player, 0);
        sim_removeEntity(passenger);
        sim_removeEntity(back);
        sim_setEntityPosition(player, &kPlayerStart);
    }
    // A null vehicle is turned down in the call itself, so the notice is there without a frame
    // being run.
    spawn::deleteVehicle(Entity{}, "Nothing");
    EXPECT_TRUE(noted("Nothing to delete"));
}

TEST_F(Spawn, ADeleteTriesUpToTenTimes) {
    // At two asks a try, 5 asks are met on the third try and 20 on the tenth and last. A delete
    // that works at once logs nothing.
    const struct Case {
        int asks;  // each try asks the game twice: the vehicle's delete native, then the entity's
        bool deletable;
        const char* line;
        const char* note;
    } cases[] = {
        {1, true, nullptr, "Deleted Stuck Car"},
        {5, true, "[Quorvane] vehicles: Stuck Car deleted on try 3", "Deleted Stuck Car"},
        {20, true, "[Quorvane] vehicles: Stuck Car deleted on try 10", "Deleted Stuck Car"},
        {1, false, "[Quorvane] vehicles: Stuck Car still exists after 10 tries (1 seat(s) taken, you not in it)",
         "Couldn't delete Stuck Car"},
    };
    for (const Case& c : cases) {
        sim_clearTranscript();
        const Entity car = worldCar(0);
        sim_setEntityDeleteAsks(car, c.asks);
        sim_setEntityDeletable(car, c.deletable ? 1 : 0);
        const Vec3 at = where(car);
        // This ped won't give up the seat, so the failure line has one seat taken to report and
        // the tries go on with someone still inside.
        const Entity holdsOn = sim_addEntity(SIM_PED, kPassenger, &at, 0);
        sim_setPedInVehicle(holdsOn, car, 2);
        sim_setPedKeepsSeat(holdsOn, 1);
        spawn::deleteVehicle(car, "Stuck Car");
        runUntilIdle();
        EXPECT_EQ(sim_entityExists(car) != 0, !c.deletable) << c.asks;
        // Where no line is expected, the check looks for the common part of the message instead,
        // so a retry on any try would be noticed.
        EXPECT_EQ(logged(c.line ? c.line : "deleted on try"), c.line != nullptr) << c.asks;
        EXPECT_TRUE(noted(c.note)) << c.asks;
        sim_removeEntity(holdsOn);
        sim_removeEntity(car);
    }
}

TEST_F(Spawn, WithoutAPlayerTheRequestIsRefusedAndItsCallbackNotCalled) {
    // Puts the player's arrival far beyond the frames this test runs. TearDown sets it back to 0.
    sim_setPlayerFromFrame(sim_frameIndex() + 100000);
    bool called = false;
    spawn::queueSpawn(kCar, "Test Car", "", [&called](const Entity&) { called = true; });
    runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_TRUE(noted("Can't spawn Test Car: there's no player to put it beside"));
    EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 0);
    EXPECT_TRUE(spawn::spawnedList().empty());
}

TEST_F(Spawn, AFullWorkerQueueDropsTheWaitingSpawns) {
    // If this were on, Later would remove a wrongly made Refused and the count below would still
    // be 1.
    spawn::despawnPrevious() = false;
    // Empty jobs that fill the worker's queue, so the spawn's own job finds no place.
    for (int i = 0; i < 32; ++i) jobs::queue("Waiting", [] {});
    spawn::queueSpawn(kCar, "Refused", "", {});
    EXPECT_TRUE(noted("Busy: a job is still running"));
    runUntilIdle();
    spawn(kVan, "Later");
    // The refused request must not stay in the spawner's list of waiting ones, or the job queued
    // for Later would make it too.
    EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 1);
    EXPECT_FALSE(noted("Spawned Refused"));
    EXPECT_TRUE(noted("Spawned Later"));
}

TEST_F(Spawn, ItsLogLinesAndNotifications) {
    const Entity made = spawn(kCar, "Test Car");
    ASSERT_TRUE(sim_entityExists(made));
    EXPECT_TRUE(
        logged("[Quorvane] spawn \"Test Car\": key 0x51A7C0DE00000001, IS_MODEL_VALID 1, IS_MODEL_A_VEHICLE 1"));
    EXPECT_TRUE(logged("[Quorvane] spawn \"Test Car\": model loaded 1"));
    const Vec3 at = where(made);
    char line[256];
    // Built from where the vehicle really is, because the spot is the spawner's choice. The rest
    // of the line is fixed text.
    std::snprintf(line, sizeof line,
                  "[Quorvane] spawn \"Test Car\": made at (%.1f, %.1f, %.1f) heading %.2f, ground found at 30.0, 0 "
                  "earlier removed, you're in it",
                  static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z),
                  static_cast<double>(sim_entityHeading(made)));
    // Compares the whole line, so anything added before or after the expected text fails, which
    // logged would let through.
    EXPECT_EQ(lineWith("spawn \"Test Car\": made at"), line);
    EXPECT_TRUE(noted("Spawned Test Car"));
    EXPECT_EQ(spawn::lastSpawned(), made);
    EXPECT_EQ(spawn::lastSpawnedLabel(), "Test Car");


    sim_clearTranscript();
    spawn(kNoSuchModel, "Nope");
    EXPECT_TRUE(logged("[Quorvane] spawn \"Nope\": key 0x51A7C0DE000000FF, IS_MODEL_VALID 0, IS_MODEL_A_VEHICLE 0"));
    EXPECT_TRUE(noted("\"Nope\" isn't a model in this game build (key 0x51A7C0DE000000FF)"));
    // The spawn ends at the validity check and doesn't go on to load a model the game doesn't
    // know.
    EXPECT_FALSE(logged("model loaded"));

    // A model that doesn't say it loaded within the 5 s is still tried: the creation may take it.
    constexpr ModelKey kSlow = 0x51A7C0DE00000004ULL;
    sim_addModel(kSlow, SIM_VEHICLE, 0, 100000);
    sim_clearTranscript();
    EXPECT_TRUE(sim_entityExists(spawn(kSlow, "Slow")));
    EXPECT_TRUE(logged("[Quorvane] spawn \"Slow\": model loaded 0"));
    EXPECT_TRUE(noted("Spawned Slow"));
    sim_removeModel(kSlow);

    // Eight may wait; the ninth is turned away.
    spawn::despawnPrevious() = false;
    sim_clearTranscript();
    // No frame runs in between, so none of the requests leaves the queue before the ninth comes.
    for (int i = 0; i < 9; ++i) spawn::queueSpawn(kCar, "Queued", "", {});
    EXPECT_TRUE(noted("Still spawning: wait for the vehicles already on their way"));
    // The first eight are taken without a word; the refusal is the one notice.
    EXPECT_EQ(notes().size(), 1u);
    // Throws the waiting work away, so that TearDown's run to idle doesn't spawn eight vehicles
    // first.
    jobs::resetState();
    spawn::resetSpawnState();
}

}  // namespace
