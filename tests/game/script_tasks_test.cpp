/*
 * Drives script_tasks against the simulated game: creating peds and vehicles, giving items, taking
 * over held tasks, and the refusals and faults that end the path. A test sets how tasks will end
 * with sim_setScriptTaskOutcome(frames, status, refused), then calls inside runInWorker, which
 * lets frames pass while the call waits. Results are read back from task counts, the log and the
 * words pushed to a native. Tasks and log lines pile up, so many checks compare with a count or
 * log position taken just before the call.
 */
#include "game/script_tasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "game/natives.h"
#include "game/story.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::addPed;
using game_support::pushed;
using game_support::runInWorker;

constexpr uint64_t kCreatePedTask = 0x84FAC91ED5FE7B56ULL;
constexpr uint64_t kCreateVehicleTask = 0xE964952958DEF7B3ULL;
constexpr uint64_t kGiveItemTask = 0xF6B90B9A3B4F8493ULL;
constexpr uint64_t kPedTaskType = 0x50C400F33D4A0D55ULL;
constexpr uint64_t kVehicleTaskType = 0xB160382E3F59FF92ULL;
// The same number serves as the version's build and as the image's time stamp. The two are still
// checked apart, each with its own refusal.
constexpr uint32_t kKnownBuild = game_support::TaskPathTest::kKnownBuild;
constexpr uint32_t kKnownSize = game_support::TaskPathTest::kKnownSize;
constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;
constexpr uint32_t kItem = 0x1234ABCD;
// Frames a test waits at most for a task that ends late.
constexpr int kMostLateFrames = 600;
constexpr const char* kSwitchedOff = "switched off after a fault this session (RiriVode.log)";

using ScriptTaskTest = game_support::TaskPathTest;

struct Created {
    bool ok = false;
    Entity entity;
    std::string error;
};

// The worker writes into result by reference, so this relies on runInWorker coming back only when
// the lambda is done.
Created createIn(bool vehicle, const Vec3& at = Vec3{10, 20, 31, 0}, float heading = 45) {
    Created result;
    runInWorker([&] {
        result.ok = vehicle ? script_tasks::createVehicleTask(kCarModel, at, heading, &result.entity, &result.error)
                            : script_tasks::createPedTask(kPedModel, at, heading, &result.entity, &result.error);
    });
    return result;
}

TEST_F(ScriptTaskTest, APedAndAVehicleComeFromTheirTasksAndTheHoldIsReleased) {
    // Made at {10, 20, 31} turned to 45: the words each native takes, in their order.
    const uint64_t xy = natives::word(10.0f) | natives::word(20.0f) << 32, z = natives::word(31.0f), heading = natives::word(45.0f);
    struct Case {
        bool vehicle;
        uint64_t native;
        int type;
        // The pushed words in their order. x is the low half of xy and y the high half, so 10 and
        // 20 give 0x41A0000041200000.
        std::vector<uint64_t> words;
    };
    const Case cases[] = {
        {false, kCreatePedTask, SIM_PED, {kPedModel, xy, z, heading, 1, 0, 1, 0, 0, 0xFF0F0403, 1, 0, 0, 1400}},
        {true, kCreateVehicleTask, SIM_VEHICLE,
         {kCarModel, 0, 0, 0xFFFFFFFF00000000ULL, xy, z, heading, 0x10100, 0, 0, 0xBF80000000000000ULL, 0, 0, 18}},
    };
    for (const Case& c : cases) {
        // Tasks an earlier test gave up on may still be held: only this one's hold counts.
        const int holds = sim_scriptTaskCount(1);
        const Created made = createIn(c.vehicle);
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_EQ(sim_entityType(made.entity), c.type);
        EXPECT_EQ(sim_entityModel(made.entity), c.vehicle ? kCarModel : kPedModel);
        EXPECT_EQ(sim_entityHeading(made.entity), 45.0f);
        Vec3 at;
        sim_entityPosition(made.entity, &at);
        EXPECT_EQ(at.z, 31.0f);
        EXPECT_EQ(sim_scriptTaskCount(1), holds) << "the hold is released";
        EXPECT_EQ(pushed(c.native), c.words) << (c.vehicle ? "vehicle" : "ped");
    }
}

TEST_F(ScriptTaskTest, TaskTypesAreFoundInEveryTableAndBlock) {
    uint64_t program = 0;
    // none starts at 1 because 0 is the answer for a key that no table holds: a lookup that never
    // ran would otherwise pass.
    uint32_t ped = 0, vehicle = 0, none = 1;
    runInWorker([&] {
        program = script_tasks::findScriptProgram();
        ped = script_tasks::findTaskType(program, kPedTaskType);
        vehicle = script_tasks::findTaskType(program, kVehicleTaskType);
        none = script_tasks::findTaskType(program, 0x1111222233334444ULL);
    });
    ASSERT_NE(program, 0u);
    EXPECT_EQ(ped, 1400u);
    EXPECT_EQ(vehicle, 18u);
    EXPECT_EQ(none, 0u);
}

TEST_F(ScriptTaskTest, ANewTlsSlotIsLoggedOnceAndRemembered) {
    sim_setScriptTlsSlot(27);
    ASSERT_TRUE(createIn(false).ok);
    ASSERT_TRUE(createIn(true).ok);
    // The slot moves after two creations have used it. A fresh search would now answer 20, so 27
    // below can only come from what was remembered.
    sim_setScriptTlsSlot(20);
    EXPECT_EQ(script_tasks::tlsSlot(), 27);
    const int line = sim_findLog("spawn: the game's TLS slot is 27 (RiriVode assumes 16)", 0);
    EXPECT_GE(line, 0);
    EXPECT_EQ(sim_findLog("TLS slot is", line + 1), -1);
    script_tasks::resetState();
    EXPECT_EQ(script_tasks::tlsSlot(), -1) << "forgotten by the reset, as before the first";
}

TEST_F(ScriptTaskTest, OtherBuildsAndImagesAreRefusedBeforeAnyGameCall) {
    struct Case {
        const char* what;
        // build is what the version reports; stamp and size belong to the loaded image. The first
        // three rows change one of them each, so each check is seen to refuse by itself.
        uint32_t build, stamp, size;
        bool image;
        const char* reason;
    };
    const Case cases[] = {
        {"another build", 0x6B000000, kKnownBuild, kKnownSize, true, "only build 1.0.2.1 is known"},
        {"another time stamp", kKnownBuild, 0x6B000000, kKnownSize, true, "needs game build 1.0.2.1"},
        {"another size", kKnownBuild, kKnownBuild, kKnownSize + 0x1000, true, "needs game build 1.0.2.1"},
        {"no image", kKnownBuild, kKnownBuild, kKnownSize, false, "game image not found"},
    };
    const Entity ped = addPed();
    for (const Case& c : cases) {
        sim_setGameVersion(c.build);
        sim_setGameImage(c.stamp, c.size);
        if (!c.image) sim_dropGameImage();
        const int tasks = sim_scriptTaskCount(0);
        const int queries = sim_virtualQueryCount();
        const Created made = createIn(false);
        std::string given;
        bool gave = true;
        runInWorker([&] { gave = script_tasks::giveItem(ped, kItem, 1, &given); });
        EXPECT_FALSE(made.ok) << c.what;
        EXPECT_EQ(made.error, c.reason) << c.what;
        EXPECT_FALSE(gave) << c.what;
        EXPECT_EQ(given, c.reason) << c.what;
        EXPECT_EQ(sim_scriptTaskCount(0), tasks) << c.what;
        // A wrong version is refused before the image is looked for, so no VirtualQuery is made.
        // The other rows have the right version and may query memory, so the count isn't compared
        // for them.
        if (c.build != kKnownBuild) {
            EXPECT_EQ(sim_virtualQueryCount(), queries) << c.what;
        }
    }
}

TEST_F(ScriptTaskTest, ACreationEndsOnlyAtStatusFive) {
    struct Case {
        // With -1 frames the task doesn't end in time. The first row ends properly at 5 but
        // without an entity. The last one shows 6 after 2 frames, which isn't taken as an end, so
        // the creation waits out its 300 frames.
        int frames, status, refused;
        const char* reason;
    };
    const Case cases[] = {
        {2, 5, 1, "the game refused it"},
        {-1, 5, 0, "not done after 300 frames"},
        {2, 6, 0, "not done after 300 frames"},
    };
    for (const Case& c : cases) {
        sim_setScriptTaskOutcome(c.frames, c.status, c.refused);
        const int peds = sim_entityCount(SIM_PED);
        const int from = sim_logCount();
        const Created made = createIn(false);
        EXPECT_FALSE(made.ok);
        EXPECT_EQ(made.error, c.reason);
        EXPECT_EQ(made.entity, Entity{});
        EXPECT_EQ(sim_entityCount(SIM_PED), peds);
        // Only the refused task has really ended and can be let go. The two given up on stay
        // pinned, and the log must say so for them alone.
        const bool timedOut = c.refused == 0;
        EXPECT_EQ(sim_findLog("spawn: ped still running after 300 frames (left pinned)", from) >= 0, timedOut);
    }
}

// A copy that went away while it held a creation task leaves it in state.ini under this run of the
// game; the next copy (a fresh module) takes it over, releases it when it ends and hands on what it
// made. A list of another run names nothing of this one: it is dropped, and the task left alone.
TEST_F(ScriptTaskTest, TheHeldTasksOfACopyBeforeAreTakenOverInThisRunOfTheGameOnly) {
    sim_setScriptTaskOutcome(400, 5, 0);
    const int vehicles = sim_entityCount(SIM_VEHICLE);
    EXPECT_FALSE(createIn(true).ok) << "given up on after 300 frames, still held";
    const std::string held = story::readRuntimeText("creation_tasks_held", "");
    ASSERT_EQ(held.rfind(util::sessionId() + " v", 0), 0u) << held;
    // Tasks an earlier test gave up on may still be held: only this one's hold counts.
    const int holds = sim_scriptTaskCount(1);
    const struct Case {
        const char* name;
        // The foreign record keeps everything from the first space on and swaps only the session
        // id before it, so the id alone decides whether the list is taken over.
        std::string record;
        size_t taken;
        int heldAfter;
    } cases[] = {
        {"an earlier run", "0123456789ABCDEF-1" + held.substr(held.find(' ')), 0, holds},
        {"this run", held, 1, holds - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting stands in for loading a fresh copy, which knows of no task. The record is
        // written after it, so that takeOverHeldTasks finds this case's text and nothing the round
        // before left.
        script_tasks::resetState();
        story::writeRuntimeText("creation_tasks_held", c.record);
        ASSERT_EQ(story::readRuntimeText("creation_tasks_held", ""), c.record);
        size_t taken = 9;
        runInWorker([&] { taken = script_tasks::takeOverHeldTasks(); });
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(script_tasks::lateTaskCount(), c.taken);
        // The task ends some 100 frames after it was given up on, in the first case or before: wait for
        // its car and for what this run takes over to be handed on, not for a number of frames.
        std::vector<script_tasks::LateEntity> late;
        // The first row takes over nothing and waits for the car alone. That car isn't handed on
        // and stays, so the second row has it from the start and waits only for its one entry in
        // late. The frame limit turns a task that never ends into a failure.
        for (int frame = 0; frame < kMostLateFrames && (sim_entityCount(SIM_VEHICLE) == vehicles || late.size() < c.taken);
             ++frame)
            runInWorker([&] { script_tasks::takeLateEntities(&late); });
        runInWorker([&] { script_tasks::takeLateEntities(&late); });  // the ended task seen once more
        EXPECT_EQ(sim_entityCount(SIM_VEHICLE), vehicles + 1) << "the task made its car";
        ASSERT_EQ(late.size(), c.taken);
        for (const script_tasks::LateEntity& each : late) EXPECT_EQ(sim_entityModel(each.entity), kCarModel);
        EXPECT_EQ(sim_scriptTaskCount(1), c.heldAfter) << "a task is released only by the run that holds it";
        EXPECT_EQ(story::readRuntimeText("creation_tasks_held", "?"), "");
        for (const script_tasks::LateEntity& each : late) sim_removeEntity(each.entity);
    }
}

TEST_F(ScriptTaskTest, GivingAnItemEndsAtStatusFiveOrAboveOrCountsAfterNinetyFrames) {
    struct Case {
        // hold is whether pinning the task gives a handle. Status 5 means given and 7 failed; a
        // task still running after 90 frames counts as given, with a reason that says so, and one
        // that can't be held counts as not given.
        int frames, status, hold;
        bool given;
        const char* reason;
    };
    const Case cases[] = {
        {2, 5, 1, true, ""},
        {2, 7, 1, false, "status 7"},
        {-1, 5, 1, true, "still running"},
        {2, 5, 0, false, "couldn't hold the task (pin gave no handle)"},
    };
    for (const Case& c : cases) {
        sim_setScriptTaskOutcome(c.frames, c.status, 0);
        sim_setTaskHoldGivesHandle(c.hold);
        const Entity ped = addPed();
        const int from = sim_logCount();
        bool gave = !c.given;
        std::string reason;
        const int frames = runInWorker([&] { gave = script_tasks::giveItem(ped, kItem, 3, &reason); });
        EXPECT_EQ(gave, c.given) << c.reason;
        EXPECT_EQ(reason, c.reason);
        const std::vector<uint64_t> words = {ped.w0, ped.w1, 0, 0, kItem, 0xFFFFFFFF00000003ULL, 0xE4DF46D500000000ULL,
                                             1, 0, 18};
        EXPECT_EQ(pushed(kGiveItemTask), words);
        if (c.hold) {
            EXPECT_GE(sim_findLog("give item 1234ABCD: frame 0 status 1", from), 0);
        }
        if (c.frames < 0) {
            EXPECT_GE(frames, 90);
        }
        sim_runFrames(3);
        // Being told an item was given isn't the same as having it: the task still running returns
        // true, yet the ped has no item after three more frames. The count is 1 for the first row
        // only.
        EXPECT_EQ(sim_pedItemCount(ped), c.given && c.frames >= 0 ? 1 : 0);
    }
}

TEST_F(ScriptTaskTest, AFaultInAnyGameRoutineSwitchesThePathOffForThatImage) {
    for (int stub : {SIM_STUB_SCRIPT_PROGRAM, SIM_STUB_TASK_HOLD, SIM_STUB_TASK_RELEASE}) {
        // Putting the image in again lifts the switch-off of the round before. Without it the
        // second and third routines would never be reached, and no new log line would come after
        // from.
        sim_setGameImage(kKnownBuild, kKnownSize);
        sim_setGameStubFault(stub, 1);
        const int from = sim_logCount();
        createIn(false);
        const Created later = createIn(true);
        EXPECT_FALSE(later.ok) << stub;
        EXPECT_EQ(later.error, kSwitchedOff) << stub;
        const int line = sim_findLog("script-task creation is off for this session", from);
        EXPECT_GE(line, 0) << stub;
        EXPECT_EQ(sim_findLog("script-task creation is off", line + 1), -1) << stub;
        sim_setGameStubFault(stub, 0);
    }
    sim_setGameImage(kKnownBuild, kKnownSize);
    EXPECT_TRUE(createIn(true).ok) << "a new image is judged afresh";
}

}  // namespace
