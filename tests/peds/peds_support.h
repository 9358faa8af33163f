#pragma once
// What the peds tests share: a ped catalog of the test's own written as peds.txt for one test, the
// folder's modules and slots as they are at load, and running work as a worker job.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/hash.h"
#include "core/files.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/models.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "game/story.h"
#include "peds/model_changer.h"
#include "peds/ped_catalog.h"
#include "peds/ped_spawner.h"
#include "peds/service.h"
#include "sim.h"
#include "ui/menu.h"

namespace peds_support {

inline std::wstring catalogPath() { return util::dataDir() + L"peds.txt"; }

struct PedsTest : ::testing::Test {
    int from = 0;

    // The catalog the test reads, in place of the built-in lines.
    static void useCatalog(const std::string& lines) {
        ASSERT_TRUE(util::writeFile(catalogPath(), lines));
        models::load();
    }
    void SetUp() override {
        ped_catalog::resetState();
        model_changer::resetState();
        ped_spawner::resetState();
        spawning::resetSpawningState();
        sim_clearTranscript();
        from = sim_logCount();
    }
    void TearDown() override {
        jobs::resetState();
        peds::slots() = peds::Slots{};
        game::slots() = game::Slots{};
        DeleteFileW(catalogPath().c_str());
        DeleteFileW(story::runtimeStatePath().c_str());
        story::forgetRuntimeState();
        models::load();
        ped_catalog::resetState();
        model_changer::resetState();
        ped_spawner::resetState();
        sim_refusePedCreations(0);
        sim_setGroundHeight(30.0f);
    }
    // The labels of the page's rows, in order.
    static std::vector<std::string> labels(const menu::Menu& page) {
        std::vector<std::string> shown;
        for (const menu::Row& row : page.rows) shown.push_back(row.label);
        return shown;
    }
    static int notified(const std::string& text) {
        int count = 0;
        for (int i = 0; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
        return count;
    }
    bool logged(const std::string& text) const { return sim_findLog(text.c_str(), from) >= 0; }
};

// The player alone far from the world's start, facing north (+y), with the peds of the cop's model
// the test adds around them; the player goes back and the peds go after the test.
struct AlonePlayerTest : PedsTest {
    ModelKey cop = util::murmurLower("a_m_y_cop_01");
    std::vector<Entity> added;
    Vec3 start{};
    Vec3 player{};
    float startHeading = 0;

    void SetUp() override {
        PedsTest::SetUp();
        sim_addModel(cop, SIM_PED, 0, 2);
        sim_entityPosition(sim_playerPed(), &start);
        startHeading = sim_entityHeading(sim_playerPed());
        player = Vec3{start.x + 2000, start.y, start.z, 0};
        sim_setEntityPosition(sim_playerPed(), &player);
        sim_setEntityHeading(sim_playerPed(), 0);
    }
    void TearDown() override {
        for (const Entity& ped : added) sim_removeEntity(ped);
        sim_setEntityPosition(sim_playerPed(), &start);
        sim_setEntityHeading(sim_playerPed(), startHeading);
        sim_removeModel(cop);
        PedsTest::TearDown();
    }
    // A ped that far away, that many degrees off straight ahead (positive: to the left, west).
    Entity addPed(float metres, float degreesOff) {
        const float angle = degreesOff * 3.1415927f / 180.0f;
        const Vec3 at{player.x - metres * std::sin(angle), player.y + metres * std::cos(angle), player.z, 0};
        added.push_back(sim_addEntity(SIM_PED, cop, &at, 0));
        return added.back();
    }
};

// Runs the work as a worker job until it ends; the frames that took (-1 when it didn't end).
inline int runInWorker(std::function<void()> work) {
    if (!jobs::queue("test", std::move(work))) return -1;
    for (int frames = 1; frames <= 3000; ++frames) {
        sim_runFrames(1);
        if (!jobs::busy()) return frames;
    }
    return -1;
}

// The words pushed for the last call of the hash.
inline std::vector<uint64_t> pushed(uint64_t hash) {
    std::vector<uint64_t> words(64);
    words.resize(static_cast<size_t>(sim_lastNativeArgs(hash, words.data(), static_cast<int>(words.size()))));
    return words;
}

// Runs frames until no job runs or waits, at most 3000.
inline void finishJobs() {
    for (int frames = 0; frames < 3000 && jobs::busy(); ++frames) sim_runFrames(1);
}

}  // namespace peds_support
