#include "game/memory.h"

#include <windows.h>

#include "core/guard.h"

namespace {

constexpr uint64_t kPageSize = 4096;
// The first 64 KB are never mapped: a pointer that low is a null pointer with an offset.
constexpr uint64_t kLowestAddress = 0x10000;
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

bool pageIsReadable(uint64_t page) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info) == 0) return false;
    if (info.State != MEM_COMMIT) return false;
    if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return false;
    return (info.Protect & kReadable) != 0;
}

}  // namespace

namespace carry {

bool isReadableRange(uint64_t address, uint64_t length) {
    if (address < kLowestAddress) return false;
    const uint64_t end = address + length;
    if (end < address) return false;
    // One query a page, never skipping ahead by the region size a query reports, so that every page
    // is judged by an answer of its own.
    for (uint64_t page = address & ~(kPageSize - 1); page < end; page += kPageSize) {
        if (!pageIsReadable(page)) return false;
    }
    return true;
}

bool readGuarded(uint64_t address, void* out, uint64_t length) {
    return isReadableRange(address, length) && guard::read(reinterpret_cast<const void*>(address), out, length);
}

bool writeU32Guarded(uint32_t* address, uint32_t value) {
    volatile uint32_t* const target = address;
    return guard::run([target, value] { *target = value; });
}

}  // namespace carry
