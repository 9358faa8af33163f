// Code patching. Sections: recognising a stub; making and placing one; shared records; code near an
// address and a call's displacement.
#include "game/patch.h"

#include <windows.h>

#include <cstring>

#include "core/guard.h"
#include "game/memory.h"

namespace patch {

// ---- recognising a stub ----------------------------------------------------------------------------

bool isReadableTarget(const void* target) { return target && guard::isReadableRange(target, 1); }

const void* stubRecordAt(const void* target, const StubTemplate& code, uint32_t recordTag, size_t recordSize,
                         size_t tagAt) {
    if (!target || !guard::isReadableRange(target, code.size)) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(target);
    const size_t operandEnd = code.recordOperand + sizeof(void*);
    if (std::memcmp(bytes, code.code, code.recordOperand) != 0 ||
        std::memcmp(bytes + operandEnd, code.code + operandEnd, code.size - operandEnd) != 0)
        return nullptr;
    const void* record = nullptr;
    std::memcpy(&record, bytes + code.recordOperand, sizeof record);
    if (!record || recordSize < tagAt + sizeof(uint32_t) || !guard::isReadableRange(record, recordSize)) return nullptr;
    uint32_t tag = 0;
    std::memcpy(&tag, static_cast<const uint8_t*>(record) + tagAt, sizeof tag);
    return tag == recordTag ? record : nullptr;
}

// ---- making and placing a stub -------------------------------------------------------------------------

void* makeStub(const StubTemplate& code, const void* record) {
    auto* stub = static_cast<uint8_t*>(VirtualAlloc(nullptr, code.size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!stub) return nullptr;
    std::memcpy(stub, code.code, code.size);
    std::memcpy(stub + code.recordOperand, &record, sizeof record);
    DWORD previous = 0;
    if (!VirtualProtect(stub, code.size, PAGE_EXECUTE_READ, &previous)) {
        VirtualFree(stub, 0, MEM_RELEASE);
        return nullptr;
    }
    FlushInstructionCache(GetCurrentProcess(), stub, code.size);
    return stub;
}

namespace {

// The writable protection that keeps the page's execute rights: protection is per page, and code
// sharing a page with the slot would fault on another thread while they were gone.
DWORD writableKeepingExecute(DWORD protection) {
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return protection & kExecutable ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
}

}  // namespace

bool swapSlot(void** slot, void* stub) {
    MEMORY_BASIC_INFORMATION page{};
    if (!VirtualQuery(slot, &page, sizeof page)) return false;
    DWORD previous = 0;
    if (!VirtualProtect(slot, sizeof *slot, writableKeepingExecute(page.Protect), &previous)) return false;
    // One aligned 8-byte exchange: a thread calling through the slot sees the old or the new target.
    InterlockedExchangePointer(slot, stub);
    VirtualProtect(slot, sizeof *slot, previous, &previous);
    return true;
}

bool placeStub(void** slot, const StubTemplate& code, void* record) {
    void* stub = makeStub(code, record);
    if (stub && swapSlot(slot, stub)) return true;
    // Nothing points at them yet, so they can go.
    if (stub) VirtualFree(stub, 0, MEM_RELEASE);
    VirtualFree(record, 0, MEM_RELEASE);
    return false;
}

// ---- shared records ------------------------------------------------------------------------------------

void* allocateShared(size_t size) { return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }

void* tickCount64Address() {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64"));
}

// ---- code near an address and a call's displacement -----------------------------------------------

namespace {


// The stub's pages at a free place: the code page execute-read, the rest read/write. Null (nothing
// kept) when the place was taken meanwhile or the protection can't be set.
void* stubAt(uint64_t at, const uint8_t* code, size_t size, size_t dataPages) {
    const size_t bytes = guard::kPageSize * (1 + dataPages);
    auto* page = static_cast<uint8_t*>(
        VirtualAlloc(reinterpret_cast<void*>(at), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
    if (!page) return nullptr;
    std::memcpy(page, code, size);
    DWORD previous = 0;
    if (!VirtualProtect(page, guard::kPageSize, PAGE_EXECUTE_READ, &previous) ||
        (dataPages && !VirtualProtect(page + guard::kPageSize, guard::kPageSize * dataPages, PAGE_READWRITE, &previous))) {
        VirtualFree(page, 0, MEM_RELEASE);
        return nullptr;
    }
    FlushInstructionCache(GetCurrentProcess(), page, size);
    return page;
}

}  // namespace

void* makeStubNear(uint64_t address, const uint8_t* code, size_t size, size_t dataPages) {
    if (size > guard::kPageSize) return nullptr;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uint64_t granularity = system.dwAllocationGranularity ? system.dwAllocationGranularity : 0x10000;
    const uint64_t lowest = address > kNearReach ? address - kNearReach : granularity;
    const uint64_t highest = address + kNearReach;
    for (uint64_t distance = granularity; distance < kNearReach; distance += granularity) {
        for (const bool below : {true, false}) {
            if (below && distance > address) continue;
            const uint64_t at = (below ? address - distance : address + distance) / granularity * granularity;
            if (at < lowest || at > highest) continue;
            MEMORY_BASIC_INFORMATION region{};
            if (!VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) || region.State != MEM_FREE)
                continue;
            if (void* stub = stubAt(at, code, size, dataPages)) return stub;
        }
    }
    return nullptr;
}

bool writeCodeWord(uint32_t* address, uint32_t value) {
    DWORD previous = 0;
    if (!VirtualProtect(address, sizeof *address, PAGE_EXECUTE_READWRITE, &previous)) return false;
    const bool stored = memory::writeU32Guarded(address, value);
    VirtualProtect(address, sizeof *address, previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), address, sizeof *address);
    return stored;
}

}  // namespace patch
