#pragma once
// The fault guard: every read of game memory, call into game code and call into an addon plug-in runs
// inside it, so a bad pointer costs one failed operation instead of the game.
//
// A hardware fault (access violation, in-page error, a touched guard page, illegal or privileged
// instruction, integer divide by zero or overflow, misaligned data, array bounds, stack overflow; a
// thread's own stack growing into its guard page never comes here) raised on the fiber that runs a
// guarded work returns to that guard, the innermost one when guards nest; after a stack overflow the
// stack's guard page is rebuilt so that the next one is caught as well. Faults on other fibers or
// threads, faults outside any guard and every software exception (C++ throws, other modules'
// RaiseException codes, debugger events) are left to whoever else handles them. The handler comes
// first among vectored handlers, so a fault inside a guarded call comes back to the guard even where
// the game's own code would have handled it further down.
//
// A fault abandons every frame between the fault and the guard: no destructor of an object created
// inside the work runs, nothing the work allocated is freed and no lock it took is released. Keep the
// work to reads, stores and calls whose half-done state is harmless, and keep owning objects outside.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace guard {

// The code a C++ exception carries when it escapes the work (libgcc's SEH code for a throw).
constexpr uint32_t kCppException = 0x20474343;
// The code when the guard could not be set up; the work did not run.
constexpr uint32_t kUnavailable = 0;

struct Fault {
    uint32_t code = 0;      // the exception code (EXCEPTION_ACCESS_VIOLATION, ...) or one of the above
    uintptr_t address = 0;  // the data address an access violation, in-page error or guard page fault
                            // touched, else 0
    uintptr_t where = 0;    // the faulting instruction, 0 for an escaped C++ exception
};

// Runs the work on this fiber; true (the fault untouched) when it returned, false (with the fault
// filled) when it faulted or let an exception escape.
bool run(const std::function<void()>& work, Fault* fault = nullptr);
// Copies length bytes from address into out without a std::function; false (out partly written)
// when a byte could not be read or written.
bool read(const void* address, void* out, size_t length, Fault* fault = nullptr);
// The first 64 KB are never mapped: a pointer that low is a null pointer with an offset, never a place
// in the game. The lowest address any read of game memory takes.
constexpr uint64_t kLowestAddress = 0x10000;
// One page of memory, the unit Windows maps and protects.
constexpr uint64_t kPageSize = 4096;

// The regions the readable-range test found readable for a caller that walks many small records
// lying close together, so that a walk of hundreds costs a few queries. The caller keeps it and
// empties it (count 0) when what it walks may have been freed or moved.
struct ReadableRegions {
    struct Region {
        uint64_t start = 0;
        uint64_t end = 0;
    };
    static constexpr size_t kMost = 48;
    Region regions[kMost];
    size_t count = 0;
};

// True when every byte of [address, address + length) lies in committed memory whose protection is
// readable and neither no-access nor a guard page. Addresses below 0x10000 and ranges that wrap past
// the top of the address space are refused without a query; a length of 0 answers for the page the
// address lies in, and true at a page boundary. Reads nothing itself, and the answer is a snapshot
// that another thread may outdate at once: reads after it still go through the guard.
// With seen, a page inside one of its regions counts as readable without a query, and each page
// found readable adds its region (when all are taken, over the one the page's number picks).
bool isReadableRange(uint64_t address, uint64_t length, ReadableRegions* seen = nullptr);
// isReadableRange of a pointer.
inline bool isReadableRange(const void* address, uint64_t length, ReadableRegions* seen = nullptr) {
    return isReadableRange(reinterpret_cast<uint64_t>(address), length, seen);
}
// Removes the handler; called at plug-in detach, when no guard is active anywhere. A later run or
// read installs it again.
void shutdown();

}  // namespace guard
