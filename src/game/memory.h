#pragma once
// Guarded game memory: the two primitives through which the system touches memory of the game process
// that it does not own, a test that a range can be read without a fault and a 32-bit store that
// survives one.
//
// Owns nothing: every answer is the memory's state at the moment of the call.
// Uses the readable-range test and the fault guard (core/guard.h).
// Runs on any thread; the answer is a snapshot that a game thread may outdate at once, so reads that
// must survive a page being freed or re-protected in between run inside a fault guard of their own.
#include <cstdint>

#include "core/guard.h"

namespace memory {

// Copies length bytes from the game's address into out, after the readable-range test and inside a
// fault guard (the game may free the page in between): false when either refused.
bool readGuarded(uint64_t address, void* out, uint64_t length);

// readGuarded of one value.
template <typename T>
bool readValue(uint64_t address, T* out) {
    return readGuarded(address, out, sizeof(T));
}

// True when every page of the range (not empty, above the first 64 KB) is committed, neither no-access
// nor guard, and writable: the test
// a store makes at the time of the store, since the game may re-protect a page it once left writable.
bool isWritableRange(uint64_t address, uint64_t length);

// One 32-bit store of the value at the address inside a fault guard: true when it completed, false
// when it faulted. The page is not tested first and nothing is logged.
bool writeU32Guarded(uint32_t* address, uint32_t value);

}  // namespace memory
