#include "game/memory.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/guard.h"
#include "core/ririvode.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::GameTest;

constexpr uint64_t kPage = 4096;
// The stand-in image is committed for its first 64 KB and only reserved after that.
constexpr uint64_t kCommitted = 0x10000;

// Pages of the image given their own protection for the duration of a test.
constexpr uint32_t kNoAccess = 0x2000;
constexpr uint32_t kExecuteReadGuard = 0x3000;
constexpr uint32_t kReadWriteNoCache = 0x4000;
constexpr uint32_t kExecuteOnly = 0x5000;
constexpr uint32_t kReadWriteGuard = 0x6000;
constexpr uint32_t kExecuteRead = 0x7000;
constexpr uint32_t kLastReadOnly = 0xF000;  // the last committed page, the reserved part follows

struct Protection {
    uint32_t offset;
    uint32_t protect;
};
const Protection kProtections[] = {
    {kNoAccess, PAGE_NOACCESS},
    {kExecuteReadGuard, PAGE_EXECUTE_READ | PAGE_GUARD},
    {kReadWriteNoCache, PAGE_READWRITE | PAGE_NOCACHE},
    {kExecuteOnly, PAGE_EXECUTE},
    {kReadWriteGuard, PAGE_READWRITE | PAGE_GUARD},
    {kExecuteRead, PAGE_EXECUTE_READ},
    {kLastReadOnly, PAGE_READONLY},
};

struct MemoryTest : GameTest {
    uint64_t base = 0;

    void SetUp() override {
        GameTest::SetUp();
        base = getGameBase();
        ASSERT_NE(base, 0u);
        for (const Protection& p : kProtections) {
            ASSERT_EQ(sim_setGamePageProtection(p.offset, p.protect), 1);
            // The modifier bits must show in the answer for the cases to test what they say.
            MEMORY_BASIC_INFORMATION info;
            ASSERT_NE(VirtualQuery(reinterpret_cast<const void*>(base + p.offset), &info, sizeof info), 0u);
            ASSERT_EQ(info.Protect, p.protect) << std::hex << p.offset;
        }
    }
    void TearDown() override {
        for (const Protection& p : kProtections) sim_setGamePageProtection(p.offset, PAGE_READWRITE);
        GameTest::TearDown();
    }
    uint32_t* word(uint64_t offset) const { return reinterpret_cast<uint32_t*>(base + offset); }
};

TEST_F(MemoryTest, RangesAreJudgedPageByPage) {
    struct Case {
        const char* name;
        uint64_t address;
        uint64_t length;
        std::optional<bool> readable;  // unset: whatever its page is, the system's own memory
        int queries;
    };
    const std::vector<Case> cases = {
        {"the image's header", base, 1024, true, 1},
        {"across two committed read/write pages", base + kPage - 8, 16, true, 2},
        {"seven read/write pages of one region, one query a page", base + 0x8000, 7 * kPage, true, 7},
        {"a read-only page up to the reserved part", base + kLastReadOnly, kPage, true, 1},
        {"from a read-only page into the reserved part", base + kLastReadOnly, kPage + 1, false, 2},
        {"a reserved page", base + kCommitted, 1, false, 1},
        {"inside a no-access page", base + kNoAccess + 16, 4, false, 1},
        {"into a no-access page", base + kNoAccess - 16, 32, false, 2},
        {"execute-read with a guard", base + kExecuteReadGuard, 8, false, 1},
        {"read/write with a guard", base + kReadWriteGuard + 100, 8, false, 1},
        {"read/write without caching", base + kReadWriteNoCache, kPage, true, 1},
        {"execute only", base + kExecuteOnly, 8, false, 1},
        {"execute-read", base + kExecuteRead + kPage - 4, 4, true, 1},
        {"zero length at a page boundary of a no-access page", base + kNoAccess, 0, true, 0},
        {"zero length inside a no-access page", base + kNoAccess + 8, 0, false, 1},
        {"zero length inside a readable page", base + 8, 0, true, 1},
        {"null", 0, 4, false, 0},
        {"null with zero length", 0, 0, false, 0},
        {"the last address of the null region", 0xFFFF, 1, false, 0},
        {"the first address above the null region", 0x10000, 1, std::nullopt, 1},
        {"a range that wraps past the top", 0xFFFFFFFFFFFFF000ULL, kPage, false, 0},
        {"the last byte with a length of 2", UINT64_MAX, 2, false, 0},
        {"an address no query answers", 0xFFFF800000000000ULL, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = sim_virtualQueryCount();
        const bool readable = carry::isReadableRange(c.address, c.length);
        if (c.readable) {
            EXPECT_EQ(readable, *c.readable);
        }
        EXPECT_EQ(sim_virtualQueryCount() - before, c.queries);
    }
}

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
        EXPECT_EQ(carry::writeU32Guarded(word(c.offset), 0xC0FFEE42u), c.stored);
        if (c.stored) {
            EXPECT_EQ(*word(c.offset), 0xC0FFEE42u);
            EXPECT_EQ(*word(c.offset - 4), 0u);
            EXPECT_EQ(*word(c.offset + 4), 0u);
        }
    }
    EXPECT_FALSE(carry::writeU32Guarded(nullptr, 1));
    // Faults cost only the store: the read-only word is as it was and the process goes on.
    uint32_t readOnly = 1;
    ASSERT_TRUE(guard::read(word(kLastReadOnly + 8), &readOnly, sizeof readOnly));
    EXPECT_EQ(readOnly, 0u);
    *word(0x1000 + 64) = 0;
    *word(kReadWriteNoCache + 8) = 0;
}

TEST_F(MemoryTest, ReadOfAPageReprotectedAfterTheTestFailsInItsGuard) {
    const uint64_t address = base + kExecuteRead + 16;
    ASSERT_TRUE(carry::isReadableRange(address, sizeof(uint32_t)));
    // The game takes the page away between the test and the read.
    ASSERT_EQ(sim_setGamePageProtection(kExecuteRead, PAGE_NOACCESS), 1);
    uint32_t out = 7;
    guard::Fault fault;
    EXPECT_FALSE(guard::read(reinterpret_cast<const void*>(address), &out, sizeof out, &fault));
    EXPECT_EQ(fault.code, static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(fault.address, address);
    EXPECT_FALSE(carry::isReadableRange(address, sizeof(uint32_t)));

    // Given back, the same read goes through.
    ASSERT_EQ(sim_setGamePageProtection(kExecuteRead, PAGE_EXECUTE_READ), 1);
    ASSERT_TRUE(carry::isReadableRange(base, 2));
    uint16_t signature = 0;
    EXPECT_TRUE(guard::read(reinterpret_cast<const void*>(base), &signature, sizeof signature));
    EXPECT_EQ(signature, IMAGE_DOS_SIGNATURE);
    EXPECT_TRUE(guard::read(reinterpret_cast<const void*>(address), &out, sizeof out));
}

}  // namespace
