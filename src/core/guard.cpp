#include "core/guard.h"

#include <malloc.h>
#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

// One active guard. It lives in the frame of guarded() on the stack of the fiber it protects; the
// handler writes the volatile fields while the compiler believes nothing touches them, so they are
// the only state the resumed path may trust.
struct Frame {
    CONTEXT resume;
    Frame* volatile outer;
    guard::Fault* volatile report;
    volatile bool faulted;
    volatile uint32_t code;
    volatile uintptr_t address;
    volatile uintptr_t where;
};

using Body = void (*)(const void* argument);

struct Copy {
    const void* from;
    void* to;
    size_t length;
};

// The handler and the fiber slot are set up on the first guard of any thread and kept until shutdown.
// Shared by every thread: installed is read without the lock, the rest is written only under it. Each
// thread's own guards live on its fibers' stacks, found through the slot, never in here.
struct State {
    SRWLOCK installLock = SRWLOCK_INIT;
    std::atomic<bool> installed{false};
    PVOID handler = nullptr;
    DWORD slot = FLS_OUT_OF_INDEXES;
};
State state;

bool isHardwareFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_GUARD_PAGE:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_STACK_OVERFLOW:
            return true;
        default:
            return false;
    }
}

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (!isHardwareFault(record->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    // Looking up the slot resets the last error, and code that handles its own faults further down
    // the chain must still find the one it set.
    const DWORD lastError = GetLastError();
    Frame* frame = static_cast<Frame*>(FlsGetValue(state.slot));
    SetLastError(lastError);
    if (!frame) return EXCEPTION_CONTINUE_SEARCH;

    const bool touchedData = (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
                              record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                              record->ExceptionCode == EXCEPTION_GUARD_PAGE) &&
                             record->NumberParameters >= 2;
    frame->code = record->ExceptionCode;
    frame->address = touchedData ? record->ExceptionInformation[1] : 0;
    frame->where = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    frame->faulted = true;
    *info->ContextRecord = frame->resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool ready() {
    if (state.installed.load(std::memory_order_acquire)) return true;
    AcquireSRWLockExclusive(&state.installLock);
    if (!state.installed.load(std::memory_order_relaxed)) {
        if (state.slot == FLS_OUT_OF_INDEXES) state.slot = FlsAlloc(nullptr);
        // First in line, so a crash reporter the game installed never sees a fault we were ready for.
        if (state.slot != FLS_OUT_OF_INDEXES) state.handler = AddVectoredExceptionHandler(1, onException);
        if (state.handler) state.installed.store(true, std::memory_order_release);
    }
    ReleaseSRWLockExclusive(&state.installLock);
    return state.installed.load(std::memory_order_acquire);
}

void fill(guard::Fault* fault, uint32_t code, uintptr_t address, uintptr_t where) {
    if (fault) *fault = guard::Fault{code, address, where};
}

// Kept out of guarded() so that the stack slots of guarded() are not reused while the work runs.
__attribute__((noinline)) bool enter(Frame& frame, Body body, const void* argument) {
    FlsSetValue(state.slot, &frame);
    bool escaped = false;
    try {
        body(argument);
    } catch (...) {
        escaped = true;
    }
    FlsSetValue(state.slot, frame.outer);
    if (escaped) fill(frame.report, guard::kCppException, 0, 0);
    return !escaped;
}

// The capture returns twice when the work faults: first as any call does, into enter(), then again
// when the handler resumes the captured context with the frame marked as faulted.
__attribute__((noinline)) bool guarded(Body body, const void* argument, guard::Fault* fault) {
    if (!ready()) {
        fill(fault, guard::kUnavailable, 0, 0);
        return false;
    }
    Frame frame;
    frame.outer = static_cast<Frame*>(FlsGetValue(state.slot));
    frame.report = fault;
    frame.faulted = false;
    RtlCaptureContext(&frame.resume);
    if (!frame.faulted) return enter(frame, body, argument);
    FlsSetValue(state.slot, frame.outer);
    // The overflow used up the stack's guard page; without a new one the next overflow on this stack
    // would end the process before any handler could run.
    if (frame.code == EXCEPTION_STACK_OVERFLOW) _resetstkoflw();
    fill(frame.report, frame.code, frame.address, frame.where);
    return false;
}

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// The page's own answer; *region gets the region Windows reports it in.
bool pageIsReadable(uint64_t page, guard::ReadableRegions::Region* region) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info) == 0) return false;
    if (info.State != MEM_COMMIT) return false;
    if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return false;
    const uint64_t start = reinterpret_cast<uint64_t>(info.BaseAddress);
    *region = {start, start + info.RegionSize};
    return (info.Protect & kReadable) != 0;
}

bool seenReadable(const guard::ReadableRegions& seen, uint64_t page) {
    for (size_t i = 0; i < seen.count; ++i)
        if (page >= seen.regions[i].start && page < seen.regions[i].end) return true;
    return false;
}

void remember(guard::ReadableRegions& seen, uint64_t page, const guard::ReadableRegions::Region& region) {
    if (seen.count < guard::ReadableRegions::kMost)
        seen.regions[seen.count++] = region;
    else
        seen.regions[(page / guard::kPageSize) % guard::ReadableRegions::kMost] = region;
}

void callWork(const void* argument) { (*static_cast<const std::function<void()>*>(argument))(); }

void copyBytes(const void* argument) {
    const Copy* copy = static_cast<const Copy*>(argument);
    std::memcpy(copy->to, copy->from, copy->length);
}

}  // namespace

namespace guard {

bool run(const std::function<void()>& work, Fault* fault) {
    return guarded(callWork, &work, fault);
}

bool read(const void* address, void* out, size_t length, Fault* fault) {
    Copy copy{address, out, length};
    return guarded(copyBytes, &copy, fault);
}

bool isReadableRange(uint64_t address, uint64_t length, ReadableRegions* seen) {
    if (address < kLowestAddress) return false;
    const uint64_t end = address + length;
    if (end < address) return false;
    // One query a page, never skipping ahead by the region size a query reports, so that every page
    // is judged by an answer of its own, or by a region the caller chose to trust.
    for (uint64_t page = address & ~(kPageSize - 1); page < end; page += kPageSize) {
        if (seen && seenReadable(*seen, page)) continue;
        ReadableRegions::Region region;
        if (!pageIsReadable(page, &region)) return false;
        if (seen) remember(*seen, page, region);
    }
    return true;
}

void shutdown() {
    AcquireSRWLockExclusive(&state.installLock);
    if (state.handler) RemoveVectoredExceptionHandler(state.handler);
    state.handler = nullptr;
    if (state.slot != FLS_OUT_OF_INDEXES) FlsFree(state.slot);
    state.slot = FLS_OUT_OF_INDEXES;
    state.installed.store(false, std::memory_order_release);
    ReleaseSRWLockExclusive(&state.installLock);
}

}  // namespace guard
