/*
 * Checks the module that unlocks spawned vehicles, against a simulated game whose clock moves only
 * as frames are run. A test adds a car, hands it to trackSpawned, and lets frames and ticks
 * alternate; it then reads the car's locks, the pending list and the log. The pending list, the
 * switch and the native lookups are shared by the whole process, so the fixture resets them before
 * and after each test. A change to which natives exist is followed by natives::resetNativesState
 * before the module is asked again.
 */
#include "vehicles/nokey.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"
#include "sim.h"
#include "support/session.h"

namespace {

namespace vn = natives::vehicle;

constexpr ModelKey kCar = 0x6B2F1D5C8E3A4F22ULL;
// The three natives an unlock depends on. The first test takes them away one at a time, and
// TearDown gives them all back, so a native added to the unlock belongs here too.
constexpr uint64_t kUnlockNatives[] = {vn::kSetLockState, vn::kImmobilizerFirst, vn::kImmobilizerSecond};
constexpr const char* kUnlockedLine = "[Quorvane] nokey: spawned vehicle unlocked (lock state 1, immobilizer cleared)";
constexpr const char* kMissingLine = "[Quorvane] nokey: spawned vehicle not unlocked (natives missing)";

// Each test starts from the module as loaded, with every unlock native there, and removes what it made.
struct NoKey : ::testing::Test {
    std::vector<Entity> made;

    void SetUp() override {
        nokey::resetState();
        natives::resetNativesState();
    }
    void TearDown() override {
        for (const Entity& vehicle : made) sim_removeEntity(vehicle);
        for (uint64_t hash : kUnlockNatives) sim_setNativeAvailable(hash, 1);
        natives::resetNativesState();
        nokey::resetState();
    }
    // Cars start locked, with lock state 2, and all stand at the same point; TearDown removes them
    // through `made`.
    Entity car() {
        const Vec3 at{6, 0, 30, 0};
        made.push_back(sim_addEntity(SIM_VEHICLE, kCar, &at, 0));
        return made.back();
    }
    static SimVehicleLocks locksOf(const Entity& vehicle) {
        SimVehicleLocks locks{};
        sim_vehicleLocks(vehicle, &locks);
        return locks;
    }
    // Lock state 1 alone is not enough: both immobilizer values have to be 0 as well.
    static bool unlocked(const Entity& vehicle) {
        const SimVehicleLocks locks = locksOf(vehicle);
        return locks.lockState == 1 && locks.immobilizer[0] == 0 && locks.immobilizer[1] == 0;
    }
    // Frames with the No Key step in each, as the vehicle step runs it, until the clock is `seconds`
    // past `from`.
    static void stepUntil(double from, double seconds) {
        // `from` is a fixed start, so calls with the same `from` and growing `seconds` carry on
        // from each other. Whole frames are run, so the clock ends at or slightly past the mark.
        while (util::nowSeconds() - from < seconds) {
            sim_runFrames(1);
            nokey::tick(util::nowSeconds());
        }
    }
};

TEST_F(NoKey, UnlockClearsLockAndImmobilizerAndNeedsAllThreeNatives) {
    const Entity a = car();
    ASSERT_FALSE(unlocked(a));
    for (uint64_t missing : kUnlockNatives) {
        sim_setNativeAvailable(missing, 0);
        natives::resetNativesState();
        EXPECT_FALSE(nokey::available()) << std::hex << missing;
        EXPECT_FALSE(nokey::unlock(a)) << std::hex << missing;
        // The lock state stays 2 even when only an immobilizer native is missing, so an unlock is
        // all or nothing.
        EXPECT_EQ(locksOf(a).lockState, 2) << std::hex << missing;
        sim_setNativeAvailable(missing, 1);
    }
    natives::resetNativesState();
    EXPECT_TRUE(nokey::available());
    EXPECT_TRUE(nokey::unlock(a));
    EXPECT_TRUE(unlocked(a));
    EXPECT_FALSE(nokey::unlock(Entity{}));
}

// The game locks the car again half a second after each of its first two unlocks: the ones at 1 s and
// 4 s undo it, and the last one holds.
TEST_F(NoKey, ASpawnedCarIsUnlockedAtItsSpawnAndAgainOneAndFourSecondsLater) {
    const Entity a = car();
    // Relocks come 0.5 s after an unlock, at most twice: unlocked at 0, locked at 0.5, unlocked at
    // 1, locked at 1.5, unlocked at 4 for good.
    sim_setVehicleRelock(a, 0.5, 2);
    const int lines = session::logCount(kUnlockedLine);
    const uint64_t lockCalls = sim_nativeCallsOf(vn::kSetLockState);
    const double spawned = util::nowSeconds();
    nokey::trackSpawned(a);
    // Samples lie a little to either side of each change, since a change lands on a frame and not
    // exactly on its second.
    const struct {
        double at;
        bool unlocked;
    } timeline[] = {{0.05, true}, {0.6, false}, {0.95, false}, {1.05, true}, {1.6, false},
                    {3.95, false}, {4.05, true}, {6.0, true}};
    for (const auto& point : timeline) {
        stepUntil(spawned, point.at);
        EXPECT_EQ(unlocked(a), point.unlocked) << point.at;
    }
    // Three calls over six seconds: ticks between the due times leave the lock alone.
    EXPECT_EQ(sim_nativeCallsOf(vn::kSetLockState), lockCalls + 3);
    EXPECT_TRUE(nokey::pendingUnlocks().empty());
    EXPECT_EQ(session::logCount(kUnlockedLine), lines + 1);
}

TEST_F(NoKey, WithoutTheNativesASpawnedCarIsSaidOnceAndDropped) {
    const Entity a = car();
    sim_setNativeAvailable(vn::kImmobilizerSecond, 0);
    natives::resetNativesState();
    const int lines = session::logCount(kMissingLine);
    const double spawned = util::nowSeconds();
    nokey::trackSpawned(a);
    // Runs past the last attempt at 4 s, so a line repeated by a later attempt would be counted.
    stepUntil(spawned, 5.0);
    EXPECT_EQ(session::logCount(kMissingLine), lines + 1);
    EXPECT_TRUE(nokey::pendingUnlocks().empty());
    EXPECT_EQ(locksOf(a).lockState, 2);
}

// With 70 tracked and room for 64, the six oldest (0 to 5) fall out, which leaves 6 at the front
// and 69 at the back.
TEST_F(NoKey, TheListKeepsTheSixtyFourNewest) {
    std::vector<Entity> spawned;
    for (int i = 0; i < 70; ++i) {
        spawned.push_back(car());
        nokey::trackSpawned(spawned.back());
    }
    const std::vector<nokey::PendingUnlock>& list = nokey::pendingUnlocks();
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(list.front().vehicle, spawned[6]);
    EXPECT_EQ(list.back().vehicle, spawned[69]);
}

TEST_F(NoKey, TheSameHandleTwiceKeepsOneEntryThatStartsAgain) {
    const Entity a = car(), b = car();
    nokey::trackSpawned(a);
    nokey::trackSpawned(b);
    nokey::tick(util::nowSeconds());
    ASSERT_EQ(nokey::pendingUnlocks().at(0).attempt, 1);
    // Moves the clock on, so that the old and the new spawnedAt differ and the last check can tell
    // them apart.
    sim_runFrames(30);
    nokey::trackSpawned(a);
    const std::vector<nokey::PendingUnlock>& list = nokey::pendingUnlocks();
    ASSERT_EQ(list.size(), 2u);
    // The entry of `a` moves behind `b` with its attempts back at 0, instead of being updated in
    // place.
    EXPECT_EQ(list[0].vehicle, b);
    EXPECT_EQ(list[1].vehicle, a);
    EXPECT_EQ(list[1].attempt, 0);
    EXPECT_DOUBLE_EQ(list[1].spawnedAt, util::nowSeconds());
}

// A vehicle gone from the game leaves the list at the next step, and those after it are still seen.
TEST_F(NoKey, AGoneVehicleLeavesTheListAndTheNextIsStillUnlocked) {
    const Entity a = car(), b = car();
    nokey::trackSpawned(a);
    nokey::trackSpawned(b);
    sim_removeEntity(a);
    // One step has to do both: drop `a`, which is first in the list, and still reach `b` behind
    // it.
    nokey::tick(util::nowSeconds());
    ASSERT_EQ(nokey::pendingUnlocks().size(), 1u);
    EXPECT_EQ(nokey::pendingUnlocks()[0].vehicle, b);
    EXPECT_TRUE(unlocked(b));
}

TEST_F(NoKey, NothingIsTrackedWithTheSwitchOffOrForAVehicleThatIsGone) {
    const Entity a = car();
    nokey::noKeyNeeded() = false;
    nokey::trackSpawned(a);
    EXPECT_TRUE(nokey::pendingUnlocks().empty());
    // Switched on again before the second half, so that only the missing vehicle can be the reason
    // nothing is tracked.
    nokey::noKeyNeeded() = true;
    sim_removeEntity(a);
    nokey::trackSpawned(a);
    EXPECT_TRUE(nokey::pendingUnlocks().empty());
}

}  // namespace
