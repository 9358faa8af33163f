/*
 * Checks that a guarded 32-bit store writes where the page is writable and returns false where it
 * isn't, without ending the process. The fixture gives pages of the simulated image different
 * protections before each test and restores them afterwards.
 */
#include "game/memory.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/guard.h"
#include "core/ririvode.h"
#include "game_support.h"
#include "sim.h"
#include "support/image_pages.h"

namespace {

using game_support::GameTest;

using namespace image_pages;

struct MemoryTest : GameTest {
    uint64_t base = 0;

    void SetUp() override {
        GameTest::SetUp();
        base = getGameBase();
        image_pages::protect();
    }
    void TearDown() override {
        image_pages::restore();
        GameTest::TearDown();
    }
    // The offset is in bytes from the image base, added before the cast, so it isn't scaled by
    // four.
    uint32_t* word(uint64_t offset) const { return reinterpret_cast<uint32_t*>(base + offset); }
};

TEST_F(MemoryTest, GuardedStoreLandsOnWritablePagesAndFailsElsewhere) {
    struct Case {
        const char* name;
        uint64_t offset;
        bool stored;
    };
    const std::vector<Case> cases = {
        {"read/write page", 0x1000 + 64, true},
        {"read/write without caching", kReadWriteNoCache + 8, true},
        {"read-only page", kLastReadOnly + 8, false},
        {"execute-read page", kExecuteRead, false},
        {"no-access page", kNoAccess + 4, false},
        {"guard page", kReadWriteGuard, false},
        {"reserved page", kCommitted + 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memory::writeU32Guarded(word(c.offset), 0xC0FFEE42u), c.stored);
        if (c.stored) {
            EXPECT_EQ(*word(c.offset), 0xC0FFEE42u);
            // The words on either side must still be 0, so the store wrote its four bytes and no
            // more.
            EXPECT_EQ(*word(c.offset - 4), 0u);
            EXPECT_EQ(*word(c.offset + 4), 0u);
        }
    }
    EXPECT_FALSE(memory::writeU32Guarded(nullptr, 1));
    // Faults cost only the store: the read-only word is as it was and the process goes on.
    uint32_t readOnly = 1;
    // Starting from 1 shows that the 0 was really read from the page.
    ASSERT_TRUE(guard::read(word(kLastReadOnly + 8), &readOnly, sizeof readOnly));
    EXPECT_EQ(readOnly, 0u);
    *word(0x1000 + 64) = 0;
    *word(kReadWriteNoCache + 8) = 0;
}

}  // namespace
