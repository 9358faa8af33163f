/*
 * Tests how a model's looks are found, cached, listed and put on a ped, with the sim standing in
 * for the game. Tests give a fresh model its looks, usually through pedWithLooks, and wearIn runs
 * looks::wear in a worker job, since wearing can wait over many frames for files. Outcomes are
 * checked by result code and error text, by the sim's call counters and by log lines. Faults,
 * put-on behaviour and the image are state shared through the sim, so the fixture or the test
 * itself has to put them back.
 */
#include "game/looks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/jobs.h"
#include "game/metaped.h"
#include "game_support.h"
#include "looks_support.h"
#include "sim.h"

namespace {

using game_support::runInWorker;
using looks_support::kKnownBuild;
using looks_support::kKnownSize;
using looks_support::kSwitchedOff;
using looks_support::linesWith;
using LooksTest = looks_support::LooksTest;

constexpr uint32_t kPedObjectRoutine = SIM_ROUTINE_PED_RECORD;
// What a model's looks are filed under in these tests; it shows up as F11ED001 in the log line.
// Passing 0 instead makes a model with no looks.
constexpr uint32_t kFiledUnder = 0xF11ED001;
constexpr uint32_t kLooks[] = {0x100C0001, 0x100C0002, 0x100C0003};
// 1 << 30 is 1,073,741,824 requests, far more than a loop that asks about once a second for ten
// seconds can make.
constexpr int kNeverLoads = 1 << 30;

// Each ped gets a model of its own, so that what one test gives a model no other test sees.
ModelKey nextModel() {
    // The counter is raised before it is returned, so the first key is 0x00C0FFEE00000001. Being
    // static, it runs on from test to test in the same process.
    static ModelKey model = 0x00C0FFEE00000000ULL;
    return ++model;
}

// A ped whose model has the three looks, their files loading after `requests` asks.
Entity pedWithLooks(int requests = 0, uint32_t filedUnder = kFiledUnder) {
    // Only the model is new for each ped. The three look hashes are the same each time, and
    // `requests` is set on the loader's entry for the hash, not on the ped. With `filedUnder` 0
    // the looks are still handed to the sim, but the module finds none.
    const ModelKey model = nextModel();
    const Vec3 at{};
    const Entity ped = sim_addEntity(SIM_PED, model, &at, 0);
    sim_setModelLooks(model, filedUnder, kLooks, 3);
    // The 3 is a mask of the bodies the piece exists for, bit 0 for body 0 and bit 1 for body 1,
    // so these looks suit either.
    for (uint32_t look : kLooks) sim_addMetapedItem(look, 0, 3, requests);
    return ped;
}

// The result starts at -1, which is no result code (those run from 0 to 7), so a job that never
// ran can't pass for kDone.
struct Worn {
    int result = -1;
    std::string error;
};

// The job writes into a local through a reference, so this depends on runInWorker returning only
// after the job has ended.
Worn wearIn(const Entity& ped, int index) {
    Worn worn;
    runInWorker([&] { worn.result = looks::wear(ped, index, &worn.error); });
    return worn;
}

TEST(LooksNames, EveryResultHasItsText) {
    const char* names[] = {"done",
                           "unavailable",
                           "no ped",
                           "no looks of its own",
                           "no such look",
                           "didn't load",
                           "the game didn't take it",
                           "faulted"};
    // The array is in the numeric order of the result codes. A new code needs its text here and a
    // higher bound, and the 8 in the next loop would then stop being an unknown value.
    for (int result = 0; result < 8; ++result) EXPECT_STREQ(looks::resultName(result), names[result]);
    for (int other : {-1, 8, 100}) EXPECT_STREQ(looks::resultName(other), "?");
}

TEST_F(LooksTest, AModelsLooksAreReadOnceInTheGamesOrder) {
    const Entity ped = pedWithLooks();
    std::string error;
    EXPECT_TRUE(looks::available(&error)) << error;
    EXPECT_EQ(looks::countForPed(ped, &error), 3) << error;
    std::vector<uint32_t> keys;
    ASSERT_TRUE(looks::list(ped, &keys, &error)) << error;
    EXPECT_EQ(keys, std::vector<uint32_t>(std::begin(kLooks), std::end(kLooks))) << "stops where the reader wraps";
    EXPECT_EQ(linesWith("filed under F11ED001): 3 looks"), 1) << "the second read comes from the cache";
    EXPECT_EQ(sim_lastModelLookupThird(), 1u);
    const Entity other = pedWithLooks();
    // `other` has three looks as well, so this line alone doesn't show whose were counted. The
    // next one does: a model key that isn't loaded gives 0, although the ped asked through is the
    // same.
    EXPECT_EQ(looks::countForModel(other, sim_entityModel(ped), &error), 3) << error;
    EXPECT_EQ(looks::countForModel(other, 0x0000DEAD0000BEEFULL, &error), 0);
    EXPECT_EQ(error, "that model isn't loaded in the game's model list");
    // -1 means the question couldn't be answered, while 0 is a real answer: no looks.
    EXPECT_EQ(looks::countForPed(Entity{5, 5}, &error), -1);
    EXPECT_EQ(error, "no ped");
}

TEST_F(LooksTest, AModelFiledUnderNothingHasNoLooks) {
    const Entity ped = pedWithLooks(0, 0);
    std::string error;
    EXPECT_EQ(looks::countForPed(ped, &error), 0);
    // Starts with a stale entry to show that list empties its output. Having no looks isn't a
    // failure, so list still returns true.
    std::vector<uint32_t> keys = {1};
    EXPECT_TRUE(looks::list(ped, &keys, &error));
    EXPECT_TRUE(keys.empty());
    const Worn worn = wearIn(ped, 0);
    EXPECT_EQ(worn.result, looks::kNoLooksOfItsOwn);
    EXPECT_EQ(worn.error, "this model has no looks of its own");
}

TEST_F(LooksTest, AnIndexPastTheLastLookNamesTheLastOne) {
    const Entity ped = pedWithLooks();
    // Three looks make 0 to 2 the valid indices, so 3 is the first one past the end and -1 the
    // first one below.
    for (int index : {3, -1}) {
        const Worn worn = wearIn(ped, index);
        EXPECT_EQ(worn.result, looks::kNoSuchLook);
        EXPECT_EQ(worn.error, "this model has looks 0 to 2");
    }
}

TEST_F(LooksTest, ALookIsPutOnOnceItsFilesAreIn) {
    const Entity ped = pedWithLooks(2);
    // The stale 9 shows that the output is cleared even when no look is ready.
    std::vector<int> ready = {9};
    std::string error;
    ASSERT_TRUE(looks::readyIndices(ped, &ready, &error)) << error;
    EXPECT_TRUE(ready.empty());
    const Worn worn = wearIn(ped, 1);
    EXPECT_EQ(worn.result, looks::kDone) << worn.error;
    EXPECT_EQ(sim_pedWornLook(ped), kLooks[1]);
    // Exactly the two requests the files need: wear stops asking once they are in.
    EXPECT_EQ(sim_metapedItemRequests(kLooks[1]), 2);
    EXPECT_EQ(linesWith("in look 1 (100C0002) after"), 1);
    ASSERT_TRUE(looks::readyIndices(ped, &ready, &error)) << error;
    // Files were requested for look 1 alone, so looks 0 and 2, which also need two requests, are
    // still not ready.
    EXPECT_EQ(ready, std::vector<int>{1});
}

TEST_F(LooksTest, AGivenModelsLookGoesOnAnotherPed) {
    const Entity owner = pedWithLooks();
    // This ped's own model has no looks, so kLooks[2] can only have come from the owner's model.
    const Entity ped = pedWithLooks(0, 0);
    int result = -1;
    std::string error;
    runInWorker([&] { result = looks::wearForModel(ped, sim_entityModel(owner), 2, &error); });
    EXPECT_EQ(result, looks::kDone) << error;
    EXPECT_EQ(sim_pedWornLook(ped), kLooks[2]);
}

TEST_F(LooksTest, ALookReadThatFaultsIsTriedThreeTimesWithoutSwitchingOff) {
    const Entity ped = pedWithLooks();
    std::string error;
    // Counting first puts the list in the cache. The fault set below then hits the fresh read of
    // one look's key that wear makes before putting it on, not the reading of the list.
    ASSERT_EQ(looks::countForPed(ped, &error), 3) << error;
    sim_clearTranscript();
    sim_setGameRoutineFault(SIM_ROUTINE_READ_LOOK, 1);
    const Worn worn = wearIn(ped, 2);
    sim_setGameRoutineFault(SIM_ROUTINE_READ_LOOK, 0);
    EXPECT_EQ(worn.result, looks::kDidntLoad);
    EXPECT_EQ(worn.error, "the game's looks couldn't be read just now: try again");
    for (const char* attempt : {"(try 1 of 3)", "(try 2 of 3)", "(try 3 of 3)"})
        EXPECT_EQ(linesWith(attempt), 1) << attempt;
    EXPECT_EQ(linesWith("looks: reading the key of look 2 (100C0003) of model"), 3);
    // This reader is the exception among the routines: its faults fail the request and leave the
    // module on, so the same wear succeeds as soon as the fault is lifted.
    EXPECT_TRUE(looks::available(&error)) << error;
    EXPECT_EQ(wearIn(ped, 2).result, looks::kDone);
}

TEST_F(LooksTest, LooksThatChangedSinceTheyWereListedAreNotPutOn) {
    const Entity ped = pedWithLooks();
    std::string error;
    // Caches the old keys, so that the change below leaves the cache and the game disagreeing.
    ASSERT_EQ(looks::countForPed(ped, &error), 3) << error;
    const uint32_t changed[] = {0x100C0001, 0x200C0002, 0x100C0003};
    sim_setModelLooks(sim_entityModel(ped), kFiledUnder, changed, 3);
    // The new look's files are known to the loader and need no requests, so the refusal can't be
    // put down to loading. Wear compares the key at the index, 200C0002, with the listed 100C0002
    // and stops.
    sim_addMetapedItem(changed[1], 0, 3, 0);
    const Worn worn = wearIn(ped, 1);
    EXPECT_EQ(worn.result, looks::kNoSuchLook);
    EXPECT_EQ(worn.error, "the game's looks for this model changed: open the page again");
    std::vector<uint32_t> keys;
    // The mismatch also drops the cached list, so this call returns the changed keys.
    ASSERT_TRUE(looks::list(ped, &keys, &error)) << error;
    EXPECT_EQ(keys, std::vector<uint32_t>(std::begin(changed), std::end(changed))) << "read afresh";
}

TEST_F(LooksTest, FilesTheGameTurnsAwayThreeTimesEndTheLoop) {
    const ModelKey model = nextModel();
    const Vec3 at{};
    const Entity ped = sim_addEntity(SIM_PED, model, &at, 0);
    // The model lists this look but sim_addMetapedItem was never called for it, so the loader
    // turns each request away.
    const uint32_t unknown[] = {0x300C0001};
    sim_setModelLooks(model, kFiledUnder, unknown, 1);
    sim_clearTranscript();
    const Worn worn = wearIn(ped, 0);
    EXPECT_EQ(worn.result, looks::kDidntLoad);
    EXPECT_EQ(worn.error, "the game wouldn't load it");
    // The refusals are summed up in one line, not logged one by one.
    EXPECT_EQ(linesWith("looks: the game turned away the files of look 0 (300C0001) of model"), 1);
    EXPECT_EQ(linesWith("3 times: the game wouldn't load it"), 1);
}

// The number of calls the give-up line reports; -1 without one.
int callsTheGiveUpLineCounts() {
    for (int i = 0; i < sim_logCount(); ++i) {
        if (!std::strstr(sim_logLine(i), "not put on after")) continue;
        int calls = -1;
        // The number follows the seconds: from a line holding " s: 33 call" this takes 33. If the
        // wording doesn't match, `calls` stays -1 and the comparison with the real count fails.
        if (const char* at = std::strstr(sim_logLine(i), " s: ")) std::sscanf(at, " s: %d call", &calls);
        return calls;
    }
    return -1;
}

TEST_F(LooksTest, TheDressLoopGivesUpAfterTenSeconds) {
    struct Case {
        int requests;
        int outfitPresent;
        int result;
        const char* reason;
        const char* last;
    };
    // What decides the result is whether a put-on call could be made, not whether the files came
    // in. With an outfit record the answer is kNotTaken even though the files never load; without
    // one it is kDidntLoad even when they are in.
    for (const Case& c : {Case{kNeverLoads, 1, looks::kNotTaken,
                               "the game didn't take it (the ped may be too far away to change)",
                               "last not taken, files not in"},
                          Case{kNeverLoads, 0, looks::kDidntLoad, "its files didn't load",
                               "last no outfit record, files not in"},
                          Case{0, 0, looks::kDidntLoad, "its files didn't load", "last no outfit record, files in"}}) {
        const Entity ped = pedWithLooks(c.requests);
        // With -1 the game never takes the look, so the loop runs to its time limit. The fixture
        // sets this back to 1.
        sim_setLookPutOnCalls(-1);
        sim_setLookOutfitPresent(c.outfitPresent);
        sim_clearTranscript();
        // The sim's counters run on across the cases, so both are compared with their value before
        // the call.
        const int calls = sim_gameRoutineCalls(SIM_ROUTINE_PUT_LOOK_ON);
        const int holders = sim_gameRoutineCalls(SIM_ROUTINE_OUTFIT_HOLDER);
        const Worn worn = wearIn(ped, 0);
        // setGameAsKnown doesn't touch this setting, so it is put back here, before the checks.
        sim_setLookOutfitPresent(1);
        EXPECT_EQ(worn.result, c.result);
        EXPECT_EQ(worn.error, c.reason);
        EXPECT_EQ(linesWith(c.last), 1);
        const int made = sim_gameRoutineCalls(SIM_ROUTINE_PUT_LOOK_ON) - calls;
        const int tried = sim_gameRoutineCalls(SIM_ROUTINE_OUTFIT_HOLDER) - holders;
        // About every 0.25 s at the loop's 0.1 s steps: from 0.75 s, or from the start when the files
        // are in; a call that finds no outfit record counts as one.
        EXPECT_GE(tried, 28);
        // With 0.1 s steps a wait of 0.25 s ends on the third step, so tries come about 0.3 s
        // apart: some 33 in ten seconds, or 31 when starting at 0.75 s. An exact 0.25 s pace would
        // give 40. The bounds of 28 and 42 take in both.
        EXPECT_LE(tried, 42);
        EXPECT_EQ(callsTheGiveUpLineCounts(), tried);
        // Without an outfit record the put-on routine is never reached, so the tries show only in
        // the holder count.
        EXPECT_EQ(made, c.outfitPresent ? tried : 0);
        if (c.requests == kNeverLoads) {
            EXPECT_GE(sim_metapedItemRequests(kLooks[0]), 9) << "asked again every second";
        }
    }
}

TEST_F(LooksTest, APedThatChangesDuringTheLoopEndsIt) {
    struct Case {
        bool removed;
        const char* reason;
    };
    for (const Case& c : {Case{false, "it changed model"}, Case{true, "the ped is gone"}}) {
        const Entity ped = pedWithLooks(kNeverLoads);
        // Neither the files nor the put-on can succeed here, so the loop ends early only if it
        // notices the change to the ped.
        sim_setLookPutOnCalls(-1);
        Worn worn;
        // Queued instead of run through wearIn, so that the test can change the ped while the job
        // is under way. The job writes to `worn`, which has to live until the job is done.
        ASSERT_TRUE(jobs::queue("wear", [&] { worn.result = looks::wear(ped, 0, &worn.error); }));
        sim_runFrames(120);
        if (c.removed)
            sim_removeEntity(ped);
        else
            sim_changePedModel(ped, nextModel());
        // Stops as soon as no job is busy and gives up after 100 frames, so a loop that missed the
        // change fails the checks below instead of hanging the test.
        for (int frame = 0; frame < 100 && jobs::busy(); ++frame) sim_runFrames(1);
        EXPECT_EQ(worn.result, looks::kNoPed);
        EXPECT_EQ(worn.error, c.reason);
    }
}

TEST_F(LooksTest, AnImageThatIsntTheBuildsIsRefusedWithoutACallIntoIt) {
    struct Case {
        uint32_t timeStamp;
        uint32_t changedByte;
        const char* reason;
    };
    for (const Case& c :
         {Case{0x12345678, 0, "needs game build 1.0.2.1"},
          Case{kKnownBuild, SIM_ROUTINE_MODEL_LOOKUP + 11, "the game's look routines aren't where 1.0.2.1 has them"},
          Case{kKnownBuild, SIM_ROUTINE_PUT_LOOK_ON + 17, "the game's look routines aren't where 1.0.2.1 has them"}}) {
        // Setting the image again also undoes the byte changed by the case before.
        sim_setGameImage(c.timeStamp, kKnownSize);
        if (c.changedByte) {
            // If the byte couldn't be written, the image would still match and the case would
            // prove nothing.
            ASSERT_EQ(sim_setGameByte(c.changedByte, 0xCC), 1);
        }
        const Entity ped = pedWithLooks();
        sim_clearTranscript();
        // Taken before the first question and compared after the last, so it covers available,
        // countForPed and wear together.
        const int calls = sim_gameRoutineCallTotal();
        std::string error;
        EXPECT_FALSE(looks::available(&error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(looks::countForPed(ped, &error), -1);
        EXPECT_EQ(error, c.reason);
        const Worn worn = wearIn(ped, 0);
        EXPECT_EQ(worn.result, looks::kUnavailable);
        EXPECT_EQ(worn.error, c.reason);
        EXPECT_EQ(sim_gameRoutineCallTotal(), calls);
        // A wrong build is refused without this log line. A changed byte logs it once, although
        // three calls are refused for it.
        EXPECT_EQ(linesWith("looks: signature check failed, switched off"), c.changedByte ? 1 : 0);
    }
}

TEST_F(LooksTest, AFaultInARoutineSwitchesTheModuleOffWithOneLine) {
    struct Case {
        uint32_t routine;
        int result;
        const char* reason;
        const char* line;
        bool off;
    };
    const Case cases[] = {
        {kPedObjectRoutine, looks::kFaulted, "fault reading the ped (switched off)", "looks: reading the ped faulted",
         true},
        {SIM_ROUTINE_MODEL_LOOKUP, looks::kFaulted, "the game's model lookup faulted (switched off for this session)",
         "looks: model lookup faulted; switched off", true},
        {SIM_ROUTINE_FILES_LOADED, looks::kFaulted, "the game's loader faulted (switched off for this session)",
         "looks: the files test faulted; switched off", true},
        {SIM_ROUTINE_OUTFIT_HOLDER, looks::kFaulted, "the game's dressing faulted (switched off for this session)",
         "looks: dressing faulted on look 0 (100C0001); switched off", true},
        {SIM_ROUTINE_PUT_LOOK_ON, looks::kFaulted, "the game's dressing faulted (switched off for this session)",
         "looks: dressing faulted on look 0 (100C0001); switched off", true},
        {SIM_ROUTINE_READ_LOOK, looks::kDidntLoad, "the game's looks couldn't be read just now: try again",
         "looks: reading look 0 of model", false},
    };
    for (const Case& c : cases) {
        // Brings the module back after the case before switched it off; without this, later cases
        // would meet the switched-off answer and not their own fault.
        sim_setGameImage(kKnownBuild, kKnownSize);
        // The new model isn't cached, so the lookup and the look reader really run. The reader's
        // fault therefore hits the listing, which gives up after one logged failure, unlike the
        // three tries made on a look already listed.
        const Entity ped = pedWithLooks();
        sim_clearTranscript();
        sim_setGameRoutineFault(c.routine, 1);
        const Worn worn = wearIn(ped, 0);
        // Lifted before the follow-up calls, so their refusals come from the module being off and
        // not from a second fault.
        sim_setGameRoutineFault(c.routine, 0);
        EXPECT_EQ(worn.result, c.result) << std::hex << c.routine;
        EXPECT_EQ(worn.error, c.reason);
        EXPECT_EQ(linesWith(c.line), 1) << c.line;
        EXPECT_EQ(linesWith("faulted"), 1) << "one line for the fault";
        std::string error;
        EXPECT_EQ(looks::available(&error), !c.off);
        if (c.off) {
            EXPECT_EQ(error, kSwitchedOff);
            EXPECT_EQ(wearIn(ped, 0).result, looks::kFaulted);
            EXPECT_EQ(looks::countForPed(ped, &error), -1);
            EXPECT_EQ(error, kSwitchedOff);
        } else {
            EXPECT_EQ(looks::countForPed(ped, &error), 3) << "the reader's fault cost only that request";
        }
    }
}

TEST_F(LooksTest, AMetapedFaultSwitchesTheLooksOffToo) {
    const Entity ped = pedWithLooks();
    sim_setGameRoutineFault(SIM_ROUTINE_LOOK_RECORD, 1);
    std::vector<uint32_t> categories;
    const uint32_t pairs[] = {looks_support::h("hats"), 0x1234};
    sim_setPedComponents(ped, pairs, 1);
    // Reads the ped through metaped alone; no looks function has run on it yet. The null error
    // pointer is allowed.
    EXPECT_FALSE(metaped::componentCategories(ped, &categories, nullptr));
    sim_setGameRoutineFault(SIM_ROUTINE_LOOK_RECORD, 0);
    std::string error;
    EXPECT_FALSE(looks::available(&error));
    EXPECT_EQ(error, kSwitchedOff);
    // kUnavailable and not kFaulted: the fault was in metaped, and looks only finds that it can't
    // be used.
    EXPECT_EQ(wearIn(ped, 0).result, looks::kUnavailable);
}

}  // namespace
