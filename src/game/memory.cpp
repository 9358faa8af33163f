/*
 * Reads and stores game memory under the fault guard, and tells page by page whether a range can
 * be written.
 */
#include "game/memory.h"

#include <windows.h>

#include "core/guard.h"

namespace {

constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

namespace memory {

bool isWritableRange(uint64_t address, uint64_t length) {
    // The second test refuses an empty range and one whose end wraps past the top of the address
    // space.
    if (address < guard::kLowestAddress || address + length <= address) return false;
    for (uint64_t page = address & ~(guard::kPageSize - 1); page < address + length; page += guard::kPageSize) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info) || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(info.Protect & kWritable))
            return false;
    }
    return true;
}

bool readGuarded(uint64_t address, void* out, uint64_t length) {
    // The range test comes first; the guarded read covers a page that goes away after it.
    return guard::isReadableRange(address, length) && guard::read(reinterpret_cast<const void*>(address), out, length);
}

bool writeU32Guarded(uint32_t* address, uint32_t value) {
    volatile uint32_t* const target = address;
    return guard::run([target, value] { *target = value; });
}

}  // namespace memory
