#pragma once
// What the game-access tests share: a fixture that starts each test from the game modules' resets,
// leaves the player on foot, aiming at nothing, and leaves every slot empty; the words a native got;
// running work as a worker job; the events heard; votes on the camera rotation units.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/events.h"
#include "core/jobs.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/metaped.h"
#include "game/natives.h"
#include "game/nearby.h"
#include "game/script_tasks.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "sim.h"

namespace game_support {

constexpr float kDefaultGround = 30.0f;

struct GameTest : ::testing::Test {
    void SetUp() override {
        // Each test starts from the modules as they are at load, whatever ran before it.
        natives::resetNativesState();
        nearby::resetNearbyState();
        spawning::resetSpawningState();
        looks::resetState();
        metaped::resetState();
        script_tasks::resetState();
    }
    void TearDown() override {
        // What a test filled is emptied, however it ended: no other test hears of it.
        game::slots() = game::Slots{};
        events::slots() = events::Slots{};
        sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
        sim_setPlayerAimTarget(Entity{});
        sim_setGroundHeight(kDefaultGround);
    }
};

// The script-task path as the game has it: build 1.0.2.1's id and image (a fresh one, at a new base),
// tasks that finish two frames after they start, holds that give handles and no routine that faults;
// put back after the test as well.
struct TaskPathTest : GameTest {
    static constexpr uint32_t kKnownBuild = 0x6AF783D4;
    static constexpr uint32_t kKnownSize = 0x0B06D000;

    static void setGameAsKnown() {
        for (int stub : {SIM_STUB_SCRIPT_PROGRAM, SIM_STUB_TASK_HOLD, SIM_STUB_TASK_RELEASE}) sim_setGameStubFault(stub, 0);
        sim_setGameVersion(kKnownBuild);
        sim_setGameImage(kKnownBuild, kKnownSize);
        sim_setScriptTaskOutcome(2, 5, 0);
        sim_setTaskHoldGivesHandle(1);
    }
    void SetUp() override {
        GameTest::SetUp();
        setGameAsKnown();
        sim_clearTranscript();
    }
    void TearDown() override {
        setGameAsKnown();
        GameTest::TearDown();
    }
};

// Every event posted while it lives, in posting order.
struct Heard {
    std::vector<events::Event> events;
    Heard() {
        events::slots().subscriber = [this](const events::Event& event) { events.push_back(event); };
    }
    ~Heard() { events::slots().subscriber = {}; }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;
};

// The words pushed for the last call of the hash.
inline std::vector<uint64_t> pushed(uint64_t hash) {
    std::vector<uint64_t> words(64);
    words.resize(static_cast<size_t>(sim_lastNativeArgs(hash, words.data(), static_cast<int>(words.size()))));
    return words;
}

// Runs the work as a worker job until it ends; the frames that took (-1 when it didn't end).
inline int runInWorker(std::function<void()> work) {
    if (!jobs::queue("test", std::move(work))) return -1;
    for (int frames = 1; frames <= 2000; ++frames) {
        sim_runFrames(1);
        if (!jobs::busy()) return frames;
    }
    return -1;
}

inline Entity addPed(const Vec3& at = Vec3{}, float heading = 0) {
    return sim_addEntity(SIM_PED, 0x1001, &at, heading);
}
inline Entity addVehicle(const Vec3& at = Vec3{}, float heading = 0) {
    return sim_addEntity(SIM_VEHICLE, 0x2002, &at, heading);
}

// Frames of learning with the camera looking at the player's head along yaw 120 and its rotation
// answered in degrees or radians: read in those units it points at the head, read in the others it
// doesn't, so each frame votes for the units answered.
inline void vote(const Vec3& player, bool radians, int frames) {
    const Vec3 camera{player.x + 3.4641f, player.y + 2.0f, player.z + 0.4f, 0};
    const Vec3 yaw120{0, 0, 120, 0};
    sim_setCamera(&camera, &yaw120);
    sim_setCameraRadians(radians ? 1 : 0);
    for (int i = 0; i < frames; ++i) nearby::learnRotationUnits(natives::player::playerPed());
    sim_setCameraRadians(0);
}

}  // namespace game_support
