// Giving back a word of the stand-in image: written back only while it holds what was written and its
// holder keeps its fingerprint; a data word on a page that takes no store waits, told once, and holds
// on the first frame's retry after the page takes stores again; a code word's protection changed for
// its store; a waiting give-back reclaimed by a new write, or given its last try at the unload.
#include "game/give_back.h"

#include <windows.h>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "core/ririvode.h"
#include "game_support.h"
#include "sim.h"
#include "support/image_pages.h"
#include "support/session.h"

namespace {

// The value before the feature's write and the value it wrote. They must differ, since a give-back
// tells its cases apart by what the word holds.
constexpr uint32_t kOriginal = 0x11;
constexpr uint32_t kWritten = 0x22;
// Offsets from the game's base, in the form that sim_setGamePageProtection takes.
constexpr uint32_t kDataPage = 0x2000;
constexpr uint32_t kCodePage = 0x3000;

// Waiting give-backs outlive a test unless reset, so both ends clear them. The transcript is
// cleared last in SetUp because the tests count log lines exactly.
struct GiveBackTest : game_support::GameTest {
    void SetUp() override {
        GameTest::SetUp();
        give_back::resetState();
        sim_clearTranscript();
    }
    void TearDown() override {
        // A test may end early with its page still read-only; both pages are made writable again
        // for whatever runs next.
        for (const uint32_t page : {kDataPage, kCodePage}) sim_setGamePageProtection(page, PAGE_READWRITE);
        give_back::resetState();
        GameTest::TearDown();
    }
};

// The word lies 0x40 into its page, so page 0x2000 gives base + 0x2040. The base is asked for on
// each call instead of being kept.
uint32_t* wordAt(uint32_t page) { return reinterpret_cast<uint32_t*>(getGameBase() + page + 0x40); }

// Describes the word as data and without a fingerprint; tests that need code or a fingerprint set
// those fields on the result. The two names appear in the log lines as "test: the word ...".
give_back::Word wordOf(uint32_t page) { return give_back::word("test", "the word", wordAt(page), kOriginal, kWritten); }

// A word that already holds the original counts as given. One that holds a third value, 0x33, is
// left alone, so a later change by someone else isn't overwritten.
TEST_F(GiveBackTest, AWordIsWrittenBackOnlyWhileItIsStillOurs) {
    struct Case {
        const char* name;
        uint32_t holds;
        bool fingerprint;
        give_back::Result result;
        uint32_t after;
        const char* logLine;  // null: nothing logged
    };
    const Case cases[] = {
        {"still ours", kWritten, true, give_back::Result::Given, kOriginal, nullptr},
        {"back already", kOriginal, true, give_back::Result::Given, kOriginal, nullptr},
        {"changed since", 0x33, true, give_back::Result::Left, 0x33, "test: the word was changed since; left as it is"},
        {"fingerprint lost", kWritten, false, give_back::Result::Left, kWritten,
         "test: the word not given back: its holder is gone; left as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_clearTranscript();
        *wordAt(kDataPage) = c.holds;
        give_back::Word word = wordOf(kDataPage);
        // Says whether the word's holder is still the expected one. When it isn't, even a word
        // that still holds kWritten stays untouched.
        word.fingerprint = [&c] { return c.fingerprint; };
        word.fingerprintLost = "its holder is gone";
        EXPECT_EQ(give_back::giveBack(word), c.result);
        EXPECT_EQ(*wordAt(kDataPage), c.after);
        EXPECT_EQ(session::logLines().size(), c.logLine ? 1u : 0u);
        if (c.logLine) {
            EXPECT_EQ(session::logCount(c.logLine), 1);
        }
        // Given and Left are both final: neither leaves anything for retry to do.
        EXPECT_FALSE(give_back::isWaiting(wordAt(kDataPage)));
    }
}

TEST_F(GiveBackTest, ARefusedWordWaitsToldOnceAndHoldsOnTheNextRetry) {
    *wordAt(kDataPage) = kWritten;
    // The word is filled before this, since a read-only page would refuse the test's own store
    // too.
    ASSERT_EQ(sim_setGamePageProtection(kDataPage, PAGE_READONLY), 1);
    EXPECT_EQ(give_back::giveBack(wordOf(kDataPage)), give_back::Result::Waiting);
    give_back::retry();
    give_back::retry();
    EXPECT_TRUE(give_back::isWaiting(wordAt(kDataPage)));
    // Three refused tries, the first and two retries, but a single line in the log.
    EXPECT_EQ(session::logLines().size(), 1u);
    EXPECT_EQ(session::logCount("test: giving back the word was refused (its page isn't writable); it is tried again "
                                "every frame until it holds"),
              1);
    ASSERT_EQ(sim_setGamePageProtection(kDataPage, PAGE_READWRITE), 1);
    give_back::retry();
    EXPECT_EQ(*wordAt(kDataPage), kOriginal);
    EXPECT_FALSE(give_back::isWaiting(wordAt(kDataPage)));
    // The count includes the first give-back: one refusal there, two refused retries and the one
    // that held make 4.
    EXPECT_EQ(session::logCount("test: the word given back after 4 tries"), 1);
}

// Game code is execute-read: its store goes through a passing protection of its own.
TEST_F(GiveBackTest, ACodeWordIsWrittenThroughItsOwnProtection) {
    *wordAt(kCodePage) = kWritten;
    ASSERT_EQ(sim_setGamePageProtection(kCodePage, PAGE_EXECUTE_READ), 1);
    // Left waiting on purpose: the give-back as code below is for the same address and must take
    // its place.
    EXPECT_EQ(give_back::giveBack(wordOf(kCodePage)), give_back::Result::Waiting) << "as data it takes no store";
    give_back::Word code = wordOf(kCodePage);
    code.code = true;
    EXPECT_EQ(give_back::giveBack(code), give_back::Result::Given);
    EXPECT_EQ(*wordAt(kCodePage), kOriginal);
    EXPECT_FALSE(give_back::isWaiting(wordAt(kCodePage))) << "the waiting data give-back was replaced";
}

// A waiting word can leave the list without being written in two ways: a feature claims it again,
// or the unload's last try fails.
TEST_F(GiveBackTest, AWaitingWordIsReclaimedByANewWriteOrTriedLastAtTheUnload) {
    *wordAt(kDataPage) = kWritten;
    ASSERT_EQ(sim_setGamePageProtection(kDataPage, PAGE_READONLY), 1);
    ASSERT_EQ(give_back::giveBack(wordOf(kDataPage)), give_back::Result::Waiting);
    uint32_t original = 0;
    // The reclaim hands back the original value, which the word itself no longer shows, and drops
    // the wait. A second call therefore finds nothing and returns false.
    EXPECT_TRUE(give_back::reclaim(wordAt(kDataPage), &original));
    EXPECT_EQ(original, kOriginal);
    EXPECT_FALSE(give_back::reclaim(wordAt(kDataPage), &original));
    ASSERT_EQ(sim_setGamePageProtection(kDataPage, PAGE_READWRITE), 1);
    give_back::retry();
    // The page takes stores again, so a wait still listed would have put kOriginal here.
    EXPECT_EQ(*wordAt(kDataPage), kWritten) << "the feature's own again";

    ASSERT_EQ(sim_setGamePageProtection(kDataPage, PAGE_READONLY), 1);
    ASSERT_EQ(give_back::giveBack(wordOf(kDataPage)), give_back::Result::Waiting);
    // The page is still read-only, so the last try fails, is logged and the word is dropped.
    give_back::finish();
    EXPECT_FALSE(give_back::isWaiting(wordAt(kDataPage)));
    EXPECT_EQ(session::logCount("test: the word not given back before the unload (its page isn't writable)"), 1);
    ASSERT_EQ(sim_setGamePageProtection(kDataPage, PAGE_READWRITE), 1);
    give_back::retry();
    // Nothing is written after finish, even once the page allows it.
    EXPECT_EQ(*wordAt(kDataPage), kWritten);
}

}  // namespace
