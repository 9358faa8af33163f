#pragma once
// What the weapon tests share: each test starts from a fresh game on build 1.0.2.1 (the give-item
// task's build) and fresh weapon modules, and runs its gives as worker jobs.
#include <gtest/gtest.h>

#include <functional>

#include "core/jobs.h"
#include "game/natives.h"
#include "game/script_tasks.h"
#include "sim.h"
#include "weapons/catalog.h"
#include "weapons/weapon_settings.h"

namespace weapons_support {

constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint32_t kKnownSize = 0x0B06D000;

struct WeaponsTest : ::testing::Test {
    void SetUp() override {
        sim_resetGame();
        sim_setGameVersion(kKnownBuild);
        sim_setGameImage(kKnownBuild, kKnownSize);
        sim_setScriptTaskOutcome(2, 5, 0);
        natives::resetNativesState();
        script_tasks::resetState();
        catalog::resetCatalog();
        weapon_settings::resetSettings();
        sim_clearTranscript();
    }
    void TearDown() override {
        catalog::resetCatalog();
    }
    // Runs the work as a worker job to its end.
    static void inWorker(std::function<void()> work) {
        ASSERT_TRUE(jobs::queue("weapons test", std::move(work)));
        for (int frame = 0; frame < 600 && jobs::busy(); ++frame) sim_runFrames(1);
        ASSERT_FALSE(jobs::busy()) << "the job still ran after 600 frames";
    }
};

}  // namespace weapons_support
