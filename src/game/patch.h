#pragma once
// Code patching: the one place the process makes executable stubs, swaps pointer slots and allocates
// the records stubs read. A stub is a template's machine code with one embedded address, its
// record's, reached through a pointer slot (an import address-table entry, an entry of a COM table)
// whose previous target the record keeps. Nothing a slot points at is ever freed: a copy of the
// plug-in loaded again in the same process finds a stub of ours in the slot, finds its record
// through the embedded address (stubRecordAt) by the record's tag, and adopts both instead of
// stacking a second stub, so the record's layout is fixed for every copy.
//
// Owns nothing: what it allocates is the caller's, and once placed the process's.
// Uses VirtualAlloc, VirtualProtect, FlushInstructionCache, GetSystemInfo and VirtualQuery, the guarded
// 32-bit store (game/memory.h) for game code, the readable-range test (core/guard.h)
// before it reads anything a slot points at, and kernel32's GetTickCount64 for the stubs' clock.
// Placing runs on the UI script; a stub runs on whatever thread calls through its slot.
#include <cstddef>
#include <cstdint>

namespace patch {

// A stub's code with the place of its one embedded address, the record's.
struct StubTemplate {
    const uint8_t* code;
    size_t size;
    size_t recordOperand;  // offset of the 8-byte record address in the code
};

// True when the slot's target is committed memory that is neither no-access nor a guard page.
bool isReadableTarget(const void* target);
// The record embedded in the code at target when it is the template's code (the record's address
// aside), readable and tagged at `tagAt`; null otherwise. Reads only after the readable-range test.
// Records keep their tag after their three leading pointers unless they say otherwise.
const void* stubRecordAt(const void* target, const StubTemplate& code, uint32_t recordTag, size_t recordSize,
                         size_t tagAt = 3 * sizeof(void*));
// An executable, no longer writable copy of the template with the record's address filled in and the
// instruction cache flushed; null (nothing left allocated) when it could not be made executable.
void* makeStub(const StubTemplate& code, const void* record);
// Exchanges the slot's 8 bytes for the stub in one atomic write under a passing writable protection
// that keeps the page's execute rights, the old protection given back after; false (the slot
// untouched) when the protection can't be changed.
bool swapSlot(void** slot, void* stub);
// makeStub of the record, then swapSlot into the slot: true when the slot holds the new stub. On
// failure neither the stub nor the record (allocateShared's, which nothing points at yet) is kept.
bool placeStub(void** slot, const StubTemplate& code, void* record);
// Zeroed read/write memory of its own for a record or block shared with the stubs and with later
// copies (never freed once a stub reads it); null when refused.
void* allocateShared(size_t size);
// kernel32's GetTickCount64, which every stub calls for its deadlines; null when it can't be found.
void* tickCount64Address();

// ---- code near an address and a call's displacement ------------------------------------------------
// A stub that a rel32 call or jump of the game's code reaches must lie within 2 GB of it; its code is
// followed by a read/write page for what it stores, since its own page is made execute-read.

// The farthest a stub may lie from the instruction that reaches it, with room for the instruction.
constexpr uint64_t kNearReach = 0x7FF00000;
// Pages of their own within kNearReach of the address, found by the allocation granularity outwards
// (below first, then above), with the code copied into the first and made execute-read, the
// instruction cache flushed, and `dataPages` zeroed read/write pages after it; null when no free place
// near enough takes them or the code can't be made executable.
void* makeStubNear(uint64_t address, const uint8_t* code, size_t size, size_t dataPages);
// The 4-byte-aligned 32-bit word of game code at the address replaced by one store inside a fault
// guard, under a passing execute-read-write protection, the old protection back and the instruction
// cache flushed after: a thread running the code sees the old word or the new, so none is suspended.
// False when the protection can't be changed or the store faulted.
bool writeCodeWord(uint32_t* address, uint32_t value);

}  // namespace patch
