// The Spawner pages' parts that no menu row reaches yet, run as product code: Next and Previous
// Preset on the vehicle the player sits in (their order, a preset held twice, and what they say when
// the worker refuses the job or the preset can't be put on), and typed model keys.
#include "vehicles/spawner_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "game/models.h"
#include "sim.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"

namespace {

constexpr uint32_t kA = 0x7E000101;
constexpr uint32_t kB = 0x7E000102;
constexpr uint32_t kC = 0x7E000103;
// A preset that strips the body, so it is applied in a worker job; one no other test applies, since
// the game keeps what a test defines.
constexpr uint32_t kStripping = 0x6459677B;

struct PresetCycling : ::testing::Test {
    Entity car;

    void SetUp() override {
        spawn::resetSpawnState();
        spawner_pages::resetSpawnerPagesState();
        models::load();
        for (const uint32_t preset : {kA, kB, kC, kStripping}) sim_definePreset(preset, 0, nullptr, 0, 0);
        const Vec3 at{10, 10, 30, 0};
        car = sim_addEntity(SIM_VEHICLE, util::murmurLower("banshee"), &at, 0);
        sim_setPedInVehicle(sim_playerPed(), car, -1);
        sim_clearTranscript();
    }
    void TearDown() override {
        sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
        sim_removeEntity(car);
        jobs::resetState();
        spawn::resetSpawnState();
        spawner_pages::resetSpawnerPagesState();
        trackers::resetState();
    }
    void offer(const std::vector<uint32_t>& presets) {
        sim_setVehiclePresets(car, presets.data(), static_cast<int>(presets.size()));
    }
    static std::string lastNotification() {
        const int count = sim_notificationCount();
        return count ? sim_notification(count - 1) : "";
    }
    static int notifiedCount(const std::string& text) {
        int count = 0;
        for (int i = 0; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
        return count;
    }
};

TEST_F(PresetCycling, StepsFromTheRememberedPresetOrFromTheEnds) {
    const struct Case {
        std::vector<uint32_t> list;
        uint32_t remembered;
        std::vector<int> steps;
        std::vector<uint32_t> applied;  // after each step
        const char* position;           // after the last step
    } cases[] = {
        {{kA, kB, kC}, kB, {+1, -1}, {kC, kB}, "2 of 3"},
        {{kA, kB, kC}, 0, {+1}, {kA}, "1 of 3"},
        {{kA, kB, kC}, 0, {-1}, {kC}, "3 of 3"},
        {{kA, kB, kA, kC}, kA, {+1}, {kC}, "4 of 4"},  // from the last place that holds it
        {{kA, kB, kC}, kC, {+1}, {kA}, "1 of 3"},
    };
    // kB carries a tracker: the car it is put on goes to the tracker watch, keeping its look.
    const auto watched = [this] {
        for (const trackers::TrackerWatch& entry : trackers::watched())
            if (entry.vehicle == car && entry.keepLook && entry.name == "Banshee") return true;
        return false;
    };
    for (const Case& c : cases) {
        trackers::resetState();
        trackers::setPresetTables({kB}, {}, {});
        offer(c.list);
        spawn::rememberPreset(car, c.remembered);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            spawner_pages::cyclePreset(c.steps[i]);
            EXPECT_EQ(sim_vehicleAppliedPreset(car), c.applied[i]) << c.position << " step " << i;
            EXPECT_EQ(spawn::appliedPreset(car), c.applied[i]) << c.position << " step " << i;
        }
        EXPECT_EQ(spawner_pages::presetPositionText(), c.position);
        EXPECT_EQ(watched(), c.applied.back() == kB) << c.position;
        EXPECT_EQ(lastNotification(), std::string("Banshee: preset ") + c.position);
        char line[96];
        std::snprintf(line, sizeof line, "presets: Banshee preset 0x%08X (%s)", c.applied.back(), c.position);
        EXPECT_GE(sim_findLog(line, 0), 0) << line;
    }
}

TEST_F(PresetCycling, WithoutPresetsOrAVehicleItSaysSo) {
    offer({kA});
    spawner_pages::cyclePreset(+1);
    EXPECT_EQ(spawner_pages::presetPositionText(), "1 of 1");
    offer({});
    spawner_pages::cyclePreset(+1);
    EXPECT_EQ(lastNotification(), "Banshee: the game lists no presets for it");
    EXPECT_EQ(spawner_pages::presetPositionText(), "");
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    spawner_pages::cyclePreset(+1);
    EXPECT_EQ(lastNotification(), "Get in a vehicle first");
}

// A body-stripping preset goes to the worker: it is reported once it is on, and not at all when the
// worker refused the job or the preset couldn't be put on.
TEST_F(PresetCycling, AWorkerPresetIsReportedOnlyOnceItIsOn) {
    offer({kStripping, kA});
    spawner_pages::cyclePreset(+1);
    EXPECT_EQ(spawner_pages::presetPositionText(), "");
    sim_runFrames(10);
    EXPECT_EQ(sim_vehicleAppliedPreset(car), kStripping);
    EXPECT_EQ(spawn::appliedPreset(car), kStripping);
    EXPECT_EQ(lastNotification(), "Banshee: preset 1 of 2");

    // Refused: 32 jobs wait already.
    spawn::rememberPreset(car, 0);
    for (int i = 0; i < 32; ++i) jobs::queue("Waiting", [] {});
    spawner_pages::cyclePreset(+1);
    EXPECT_EQ(notifiedCount("Banshee: preset 1 of 2"), 1);
    EXPECT_EQ(spawn::appliedPreset(car), 0u);
    EXPECT_GE(sim_findLog("presets: Banshee preset 0x6459677B (1 of 2) not applied: the worker is busy", 0), 0);
    jobs::resetState();

    // Failed: the car is gone by the time the job runs.
    spawner_pages::cyclePreset(+1);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(car);
    sim_runFrames(10);
    EXPECT_EQ(lastNotification(), "Couldn't apply preset 1 of 2 to Banshee");
    EXPECT_EQ(notifiedCount("Banshee: preset 1 of 2"), 1);
    EXPECT_EQ(spawn::appliedPreset(car), 0u);
}

}  // namespace
