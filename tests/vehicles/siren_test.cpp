/*
 * Runs the siren module against the simulated game: a test asks for the siren on a car, pumps
 * frames until the module and the job worker are both idle, then checks the parts fitted, the log
 * and the notifications. Where the simulator keeps the part definitions, in the item catalog or
 * apart from it, decides whether the module takes them straight or searches memory. The game, job,
 * siren and vmods state is shared, so the fixture resets it before and after each test. Placement,
 * decoys and faults are set before the request, because the job meets them as the frames run.
 */
#include "vehicles/siren.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "game/vmods.h"
#include "sim.h"
#include "support/mod_items.h"

namespace {

constexpr uint32_t kBumper = 0x00B0B0B0;
constexpr uint32_t kBumperSlot = 0x0000B0B0;
// The base of a run of slots: part i goes in kSirenSlot + i, so the fourth is in 0x0051E103 and no
// two parts share one.
constexpr uint32_t kSirenSlot = 0x0051E100;  // the tests' own slot for the four parts
constexpr uint32_t kOtherBuild = 0x12345678;
constexpr int64_t kMegabyte = 1 << 20;
// The bound on waitForJob: a job that doesn't end then fails the test's expectations instead of
// hanging the run.
constexpr int kMostFrames = 2000;

using mod_items::part;

// Each test starts from a fresh game whose catalog holds the four siren parts (each in a slot of its
// own) and a bumper, and a car with the bumper on.
struct Siren : ::testing::Test {
    Entity car;

    void SetUp() override { setUp(true); }
    // A test may call this again for another start: everything is reset first and car is assigned
    // anew. With false the catalog holds the bumper alone.
    void setUp(bool sirenInCatalog) {
        sim_resetGame();
        jobs::resetState();
        siren::resetState();
        vmods::resetState();
        std::vector<SimModItem> catalog{part(kBumper, kBumperSlot)};
        for (int i = 0; sirenInCatalog && i < siren::kPartCount; ++i)
            catalog.push_back(part(siren::kParts[i], kSirenSlot + static_cast<uint32_t>(i)));
        sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
        const Vec3 at{10, 10, 30, 0};
        car = sim_addEntity(SIM_VEHICLE, util::murmurLower("banshee"), &at, 0);
        // The bumper gives the module a part of the car's own to hold against the catalog; the
        // search test expects the log to name it, 00B0B0B0.
        sim_setVehicleFitted(car, &kBumper, 1);
    }
    void TearDown() override {
        sim_resetGame();
        jobs::resetState();
        siren::resetState();
        vmods::resetState();
    }
    // Asks for the siren and runs frames until its job ended; the frames it took.
    int addAndWait() {
        siren::add(car);
        return waitForJob();
    }
    static int waitForJob() {
        int frames = 0;
        // Tested before a frame is run, so a request that queued nothing gives 0. A result of
        // kMostFrames means the wait most likely ran out.
        while ((siren::busy() || jobs::busy()) && frames < kMostFrames) {
            sim_runFrames(1);
            ++frames;
        }
        return frames;
    }
    // Counts fitted items, not distinct parts: one siren part fitted twice adds 2, so a full set
    // plus a duplicate gives 5 and fails the comparison with kPartCount.
    int sirenPartsOn() const {
        uint32_t items[64];
        // The count may be larger than the buffer, so the loop below also stops at 64.
        const int count = sim_vehicleFitted(car, items, 64);
        int on = 0;
        for (uint32_t item : siren::kParts)
            for (int i = 0; i < count && i < 64; ++i) on += items[i] == item;
        return on;
    }
    // The text may be a fragment of a line, which lets the tests leave out times and addresses
    // that vary.
    static bool logged(const char* text) { return sim_findLog(text, 0) >= 0; }
    static std::vector<std::string> notifications() {
        std::vector<std::string> shown;
        for (int i = 0; i < sim_notificationCount(); ++i) shown.emplace_back(sim_notification(i));
        return shown;
    }
    // Compared with the whole list of notices, so an extra one fails the test as much as a missing
    // one.
    static std::vector<std::string> only(const char* notice) { return {notice}; }
    static std::string lineWith(const char* text) {
        const int at = sim_findLog(text, 0);
        return at >= 0 ? sim_logLine(at) : "";
    }
};

TEST_F(Siren, GoesOnFromTheCatalogWhenItsEntriesAreTheCarsOwn) {
    sim_setPartDefinitions(SIM_DEFINITIONS_IN_CATALOG);
    addAndWait();
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
    EXPECT_TRUE(logged("siren: definitions found in 0.0 s (the item catalog)"));
    // The memory search reports its work in blocks, so without this text no search was made.
    EXPECT_FALSE(logged("block(s)"));
    EXPECT_TRUE(logged("siren: 4 part(s) added, 0 already on"));
    EXPECT_EQ(notifications(), only("Police siren added: the horn turns it on and off"));
    EXPECT_EQ(sim_partDefinitionForeignAdds(), 0);
}

TEST_F(Siren, IsSearchedForNearTheCarsPartsWhenTheCatalogHoldsOtherObjects) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    addAndWait();
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
    EXPECT_NE(lineWith("siren: the catalog's 00B0B0B0 is "), "");
    EXPECT_NE(lineWith("not the definitions, searching"), "");
    EXPECT_TRUE(logged("(a memory search)"));
    EXPECT_TRUE(logged("siren: definitions found in "));
    EXPECT_TRUE(logged("siren: 1 block(s), "));
    EXPECT_EQ(notifications(), only("Police siren added: the horn turns it on and off"));
    EXPECT_EQ(sim_partDefinitionForeignAdds(), 0);
    // The addresses must lie in the part heap, which shows that they came from the search and not
    // from the catalog's objects.
    for (int i = 0; i < siren::kPartCount; ++i) EXPECT_GE(siren::definition(i), sim_partHeapStart());
}

TEST_F(Siren, IsFoundInTheCarsBlockBeyondTheNearReach) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    // The definitions go 512 MB past the heap's start, at offset 0 of their own region. The log
    // below still counts just 1 MB near the parts, so that distance falls outside the near reach.
    ASSERT_NE(sim_movePartDefinitions(siren::kParts, siren::kPartCount, 512 * kMegabyte, 0), nullptr);
    addAndWait();
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
    EXPECT_TRUE(logged("siren: 1 block(s), "));
    EXPECT_TRUE(logged("MB read (1 MB near the car's parts)"));
    EXPECT_GE(siren::definition(0), sim_partHeapStart() + 512 * kMegabyte);
}

TEST_F(Siren, TheSearchGivesAFrameBackEveryEightMegabytes) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    // The region starts 16 MB up and the definitions lie 40 MB into it. The search reads them in
    // the 41st megabyte, and 41 / 8 gives five full steps.
    ASSERT_NE(sim_movePartDefinitions(siren::kParts, siren::kPartCount, 16 * kMegabyte, 40 * kMegabyte), nullptr);
    const int frames = addAndWait();
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
    // 41 MB near the car: at least five frames given back on the way.
    EXPECT_TRUE(logged("MB read (41 MB near the car's parts)")) << lineWith("block(s)");
    EXPECT_GE(frames, 5);
    // The upper bound catches a frame given back too often: at one for each 64 KB chunk, 41 MB
    // would take 656 frames.
    EXPECT_LT(frames, 20);
}

TEST_F(Siren, ADefinitionAcrossTwoChunksIsReadWhole) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    // The first part's 36 bytes start 16 bytes before the region's first 64 KB end.
    const uint32_t lead = static_cast<uint32_t>(siren::kChunkBytes - 16);
    void* region = sim_movePartDefinitions(siren::kParts, siren::kPartCount, 16 * kMegabyte, lead);
    ASSERT_NE(region, nullptr);
    addAndWait();
    EXPECT_EQ(siren::definition(0), reinterpret_cast<uint64_t>(region) + lead);
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
}

TEST_F(Siren, ObjectsThatOnlyLookLikeDefinitionsNeverReachTheAddRoutine) {
    const int kinds[] = {SIM_DEFINITION_DECOY_NO_MARK,    SIM_DEFINITION_DECOY_CLASS_OUTSIDE,
                         SIM_DEFINITION_DECOY_UNALIGNED,  SIM_DEFINITION_DECOY_READ_ONLY,
                         SIM_DEFINITION_DECOY_EXECUTABLE, SIM_DEFINITION_DECOY_MAPPED};
    for (const int kind : kinds) {
        SCOPED_TRACE(kind);
        // Found definitions are kept between requests, so without a new start the second kind
        // would skip the search and test nothing.
        setUp(true);
        sim_setPartDefinitions(SIM_DEFINITIONS_APART);
        // Below the car's parts, so the search meets every decoy before the definitions.
        void* decoys[siren::kPartCount];
        for (int i = 0; i < siren::kPartCount; ++i) {
            // The decoys are 1 MB apart, from 64 MB below for the first part to 61 MB below for
            // the fourth.
            decoys[i] = sim_addPartDefinitionDecoy(siren::kParts[i], kind, -(64 - i) * kMegabyte);
            ASSERT_NE(decoys[i], nullptr);
        }
        addAndWait();
        EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
        EXPECT_EQ(sim_partDefinitionForeignAdds(), 0);
        for (int i = 0; i < siren::kPartCount; ++i)
            EXPECT_NE(siren::definition(i), reinterpret_cast<uint64_t>(decoys[i]));
        EXPECT_EQ(notifications(), only("Police siren added: the horn turns it on and off"));
    }
}

TEST_F(Siren, AChunkThatFaultsIsSkippedAndTheSearchGoesOn) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    // The missing page is 32 MB below the heap's start, on the search's way to the definitions, so
    // giving up at the fault would leave the car without its siren.
    ASSERT_NE(sim_takePartHeapPage(-32 * kMegabyte), nullptr);
    addAndWait();
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
    EXPECT_TRUE(logged("siren: definitions found in "));
}

TEST_F(Siren, AnotherBuildIsToldAndNothingIsQueued) {
    sim_setPartDefinitions(SIM_DEFINITIONS_IN_CATALOG);
    sim_setGameVersion(kOtherBuild);
    siren::add(car);
    // Checked before a frame runs: the refusal comes from add itself, and no job is left behind.
    EXPECT_FALSE(siren::busy());
    EXPECT_FALSE(jobs::busy());
    sim_runFrames(2);
    EXPECT_EQ(sirenPartsOn(), 0);
    EXPECT_EQ(notifications(), only("Police Siren: needs game build 1.0.2.1"));
}

TEST_F(Siren, ASecondPressWhileTheFirstRunsWaits) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    ASSERT_NE(sim_movePartDefinitions(siren::kParts, siren::kPartCount, 16 * kMegabyte, 40 * kMegabyte), nullptr);
    siren::add(car);
    // Asked before the first frame, while the job still waits in the queue.
    EXPECT_STREQ(jobs::nextName(), "police siren");
    // The 41 MB take at least five frames, so after two the first request is still at work when
    // the second comes.
    sim_runFrames(2);
    siren::add(car);
    waitForJob();
    EXPECT_EQ(notifications(), std::vector<std::string>({"Police Siren: a moment, still adding",
                                                         "Police siren added: the horn turns it on and off"}));
}

TEST_F(Siren, KeptDefinitionsSkipTheSearchAndACarWithTheSirenIsToldSo) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    addAndWait();
    // Drops the first run's log and notices, which would otherwise spoil the checks below. The
    // siren state isn't reset, so the definitions stay known.
    sim_clearTranscript();
    addAndWait();
    EXPECT_FALSE(logged("siren: definitions"));
    EXPECT_TRUE(logged("siren: 0 part(s) added, 4 already on"));
    EXPECT_EQ(notifications(), only("This vehicle already has a siren: use the horn"));
}

TEST_F(Siren, ACarDeletedDuringTheSearchIsGone) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    ASSERT_NE(sim_movePartDefinitions(siren::kParts, siren::kPartCount, 16 * kMegabyte, 40 * kMegabyte), nullptr);
    siren::add(car);
    sim_runFrames(2);
    // The car goes in the middle of the search. The job must look at it again before adding, and
    // end with this one notice.
    sim_removeEntity(car);
    waitForJob();
    EXPECT_EQ(notifications(), only("Police Siren: the vehicle is gone"));
}

TEST_F(Siren, PartsTheGameDoesNotHaveAreReportedAndSearchedForAgain) {
    setUp(false);
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    addAndWait();
    EXPECT_TRUE(logged("siren: definitions NOT found in "));
    EXPECT_EQ(notifications(), only("Police Siren: the game's siren parts weren't found"));
    sim_clearTranscript();
    // A failed search isn't remembered as an answer: the second request searches and logs again,
    // unlike one after a success.
    addAndWait();
    EXPECT_TRUE(logged("siren: definitions NOT found in "));
}

TEST_F(Siren, ACatalogThatCantBeReadIsLoggedAndTheSearchFindsTheParts) {
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    sim_setModCatalogWordsPresent(0);
    addAndWait();
    EXPECT_TRUE(logged("siren: the item catalog couldn't be read"));
    EXPECT_TRUE(logged("(a memory search)"));
    EXPECT_EQ(sirenPartsOn(), siren::kPartCount);
}

TEST_F(Siren, ACatalogWithoutThePartsNamesTheFirstMissingOneAndSearches) {
    setUp(false);
    sim_setPartDefinitions(SIM_DEFINITIONS_IN_CATALOG);
    addAndWait();
    EXPECT_TRUE(logged("siren: 4FD248B1 isn't in the catalog as a definition (0)")) << lineWith("isn't in");
    EXPECT_TRUE(logged("siren: definitions NOT found in ")) << lineWith("definitions");
    EXPECT_TRUE(logged("(a memory search)"));
}

TEST_F(Siren, ACarWhosePartsCantBeReadIsTold) {
    sim_setPartDefinitions(SIM_DEFINITIONS_IN_CATALOG);
    sim_setVehicleModObjectsMissing(car, SIM_MOD_NO_SECOND_MOD_COMPONENT);
    addAndWait();
    EXPECT_EQ(notifications(), only("Police Siren: can't read this vehicle's parts"));
}

TEST_F(Siren, ARefusedPartIsReportedWithTheCountOn) {
    sim_setPartDefinitions(SIM_DEFINITIONS_IN_CATALOG);
    sim_setGameRoutineFault(SIM_ROUTINE_ADD_PART, 1);
    addAndWait();
    // Taken back before the checks. The fault hit the first part, so the job stopped with 0 of 4
    // on and didn't try the rest.
    sim_setGameRoutineFault(SIM_ROUTINE_ADD_PART, 0);
    EXPECT_TRUE(logged("siren: the game refused 4FD248B1 after 0 added"));
    EXPECT_EQ(notifications(), only("Police Siren: the game refused a part (0 of 4 on)"));
}

}  // namespace
