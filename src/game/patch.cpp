// Code patching. Sections: recognising a stub; making and placing one; shared records.
#include "game/patch.h"

#include <windows.h>

#include <cstring>

#include "core/guard.h"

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

}  // namespace patch
