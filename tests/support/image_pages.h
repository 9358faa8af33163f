#pragma once
// Pages of the sim's stand-in game image given protections of their own for the length of a test, for
// the readable-range test (core) and the guarded store (game). The image is committed for its first
// 64 KB and only reserved after that.
#include <windows.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "core/ririvode.h"
#include "sim.h"

namespace image_pages {

constexpr uint64_t kPage = 4096;
constexpr uint64_t kCommitted = 0x10000;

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
inline constexpr Protection kProtections[] = {
    {kNoAccess, PAGE_NOACCESS},
    {kExecuteReadGuard, PAGE_EXECUTE_READ | PAGE_GUARD},
    {kReadWriteNoCache, PAGE_READWRITE | PAGE_NOCACHE},
    {kExecuteOnly, PAGE_EXECUTE},
    {kReadWriteGuard, PAGE_READWRITE | PAGE_GUARD},
    {kExecuteRead, PAGE_EXECUTE_READ},
    {kLastReadOnly, PAGE_READONLY},
};

// Gives the pages of the image at getGameBase their protections; fails the test when one doesn't show.
inline void protect() {
    const uint64_t base = getGameBase();
    ASSERT_NE(base, 0u);
    for (const Protection& p : kProtections) {
        ASSERT_EQ(sim_setGamePageProtection(p.offset, p.protect), 1);
        // The modifier bits must show in the answer for the cases to test what they say.
        MEMORY_BASIC_INFORMATION info;
        ASSERT_NE(VirtualQuery(reinterpret_cast<const void*>(base + p.offset), &info, sizeof info), 0u);
        ASSERT_EQ(info.Protect, p.protect) << std::hex << p.offset;
    }
}

// Gives the pages back their read/write protection.
inline void restore() {
    for (const Protection& p : kProtections) sim_setGamePageProtection(p.offset, PAGE_READWRITE);
}

}  // namespace image_pages
