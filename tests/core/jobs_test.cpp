/*
 * Checks the job queue by stepping the sim's frames: work queued here runs on the script side only
 * while frames go by. Queue and running job are shared by the whole process, so each test resets
 * them first and drains them before it ends, which also keeps jobs from outliving the locals they
 * captured. Pausing the module keeps jobs waiting, so a test can look at a full queue with nothing
 * running.
 */
#include "core/jobs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ririvode.h"
#include "sim.h"
#include "support/session.h"

namespace {

// Gives up after 200 frames so that a stuck job fails the test instead of hanging it. The ASSERT
// returns from this helper only; the calling test goes on.
void drain() {
    for (int i = 0; i < 200 && jobs::busy(); ++i) sim_runFrames(1);
    ASSERT_FALSE(jobs::busy());
}

TEST(Jobs, RunInQueueOrderOneStartPerFrame) {
    jobs::resetState();
    std::vector<std::pair<char, uint64_t>> started;
    for (char name : {'a', 'b', 'c'})
        ASSERT_TRUE(jobs::queue(nullptr, [&started, name] { started.emplace_back(name, sim_frameIndex()); }));
    EXPECT_TRUE(jobs::busy());
    EXPECT_EQ(jobs::queuedCount(), 3u);
    drain();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].first, 'a');
    EXPECT_EQ(started[1].first, 'b');
    EXPECT_EQ(started[2].first, 'c');
    // Jobs that end at once still start one frame apart, so three of them take three frames.
    EXPECT_EQ(started[1].second, started[0].second + 1);
    EXPECT_EQ(started[2].second, started[1].second + 1);
}

TEST(Jobs, ARunningJobWaitsAcrossFramesUnderItsName) {
    jobs::resetState();
    std::string seenName;
    ASSERT_TRUE(jobs::queue(nullptr, [&seenName] {
        seenName = jobs::runningName();
        for (int i = 0; i < 5; ++i) scriptWait(0);
    }));
    ASSERT_TRUE(jobs::queue("Teleporting", [] {}));
    // By now the first job sits in its waits and holds the second back. A job queued with a null
    // name goes by "job".
    sim_runFrames(2);
    EXPECT_EQ(seenName, "job");
    EXPECT_STREQ(jobs::runningName(), "job");
    EXPECT_TRUE(jobs::busy());
    EXPECT_EQ(jobs::queuedCount(), 1u);
    drain();
    EXPECT_STREQ(jobs::runningName(), "");
}

TEST(Jobs, ThirtyThreeWaitingIsOneTooManyAndNamesTheRunningJob) {
    jobs::resetState();
    int runs = 0;
    ASSERT_TRUE(jobs::queue("Dressing", [&runs] {
        ++runs;
        for (int i = 0; i < 3; ++i) scriptWait(0);
    }));
    sim_runFrames(1);
    ASSERT_STREQ(jobs::runningName(), "Dressing");
    // The running job doesn't count towards the limit of 32, so all of these fit and the next one
    // is refused.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::queue("Spawning", [&runs] { ++runs; }));
    const int shown = sim_notificationCount();
    bool refusedRan = false;
    EXPECT_FALSE(jobs::queue("Spawning", [&refusedRan] { refusedRan = true; }));
    ASSERT_EQ(sim_notificationCount(), shown + 1);
    EXPECT_STREQ(sim_notification(shown), "Busy: Dressing is still running");
    EXPECT_EQ(jobs::queuedCount(), 32u);
    drain();
    // The running job and the 32 that waited; the refused one is dropped, not kept for later.
    EXPECT_EQ(runs, 33);
    EXPECT_FALSE(refusedRan);
}

TEST(Jobs, FullQueueWithNothingRunningNamesAJob) {
    jobs::resetState();
    // With the module paused no job starts, so the refusal has no running name to show and says "a
    // job".
    sim_pauseModule(GetModuleHandleW(nullptr), 1);
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::queue("Saving", [] {}));
    const int shown = sim_notificationCount();
    EXPECT_FALSE(jobs::queue("Saving", [] {}));
    ASSERT_EQ(sim_notificationCount(), shown + 1);
    EXPECT_STREQ(sim_notification(shown), "Busy: a job is still running");
    sim_pauseModule(GetModuleHandleW(nullptr), 0);
    drain();
}

TEST(Jobs, AResetDropsTheWaitingJobsUnrun) {
    jobs::resetState();
    sim_pauseModule(GetModuleHandleW(nullptr), 1);
    bool ran = false;
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::queue("Saving", [&ran] { ran = true; }));
    jobs::resetState();
    EXPECT_FALSE(jobs::busy());
    EXPECT_STREQ(jobs::nextName(), "");
    // The queue was full before the reset, so this is accepted only if the slots were freed.
    EXPECT_TRUE(jobs::queue("Saving", [] {}));
    sim_pauseModule(GetModuleHandleW(nullptr), 0);
    drain();
    EXPECT_FALSE(ran);
}

TEST(Jobs, EmptyOrThrowingWorkEndsTheJobAndTheWorkerGoesOn) {
    jobs::resetState();
    bool after = false;
    const int errors = session::logCount("[Quorvane] jobs: Throwing stopped on an error: no model");
    // A null function must be passed over rather than called.
    ASSERT_TRUE(jobs::queue("Empty", nullptr));
    ASSERT_TRUE(jobs::queue("Throwing", [] { throw std::runtime_error("no model"); }));
    ASSERT_TRUE(jobs::queue("After", [&after] { after = true; }));
    drain();
    EXPECT_TRUE(after);
    // The error is logged once under the job's name, and the exception stays inside that job.
    EXPECT_EQ(session::logCount("[Quorvane] jobs: Throwing stopped on an error: no model"), errors + 1);
}

}  // namespace
