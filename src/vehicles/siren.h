#pragma once
// Police Siren: gives the vehicle the player sits in the game's police siren, lights and sound, by
// putting on the four parts that make it up with the game's own add-part routine; the horn then turns
// it on and off and the vehicle's look doesn't change. The parts go on from their definitions (the
// game objects the add-part routine takes), found the first time in the game's item catalog or, when
// the catalog's entries aren't the definitions, by a search of the game's memory around the car's own
// parts. Build 1.0.2.1 only.
//
// Owns the four definitions with the kind of memory each was found in and the game base, kept for the
// run of the game and checked again before every use, and the busy flag, from a request to its job's end.
// Uses the vehicle mod record (game/vmods.h) for the fitted parts, the catalog and the add-part
// routine, the fault guard for every read of game memory, VirtualQuery and VirtualAlloc (the search's
// own buffer), core/jobs.h for the job, RiriVode's getGameVersion, getGameBase and scriptWait, and
// core's log, notifications and clock.
// Runs on the UI script (add) and on the worker script (the job, which gives a frame back every 8 MB
// it reads); the two never run at once, so nothing is locked.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/types.h"
#include "game/vmods.h"

namespace siren {

// The game's siren parts, in the order they go on.
constexpr uint32_t kParts[] = {0x4FD248B1, 0xE98F6CA0, 0xECEABCD5, 0x8B99F1D5};
constexpr int kPartCount = static_cast<int>(std::size(kParts));
constexpr size_t kChunkBytes = 64 * 1024;
constexpr uint64_t kYieldEvery = 0x800000;

// The kind of memory a definition lies in, as VirtualQuery tells it: its type (MEM_PRIVATE...) and
// its protection without the modifier bits.
struct MemoryKind {
    uint32_t type = 0;
    uint32_t protect = 0;
    bool operator==(const MemoryKind&) const = default;
};

// One search's progress: the bytes read, where the next frame is given back, and the kinds of memory
// the car's own parts lie in, the only kinds a definition is taken from.
struct Scan {
    uint64_t bytesRead = 0;
    uint64_t nextYield = kYieldEvery;
    bool complete = false;  // all four definitions are valid
    std::vector<MemoryKind> kinds;
};

// The row's action: refused on another build or while a request runs, else the job "police siren".
void add(const Entity& vehicle);
// The job's body: finds the definitions when they aren't known and puts on the parts the car lacks.
void run(const Entity& vehicle);
// All four kept definitions still are definitions, in the memory they were found in.
bool definitionsValid();
// A guarded copy of the candidate shows the definition of that part.
bool isDefinition(uint64_t address, int part);
// The memory search, near the car's parts first, then in up to 4 of their allocations' blocks.
void searchMemory(const std::vector<vmods::FittedPart>& fitted);
// Reads [start, end) region by region in guarded chunks into buffer, taking what it finds.
void scanRange(uint64_t start, uint64_t end, unsigned char* buffer, Scan& scan);
// The kind of memory the address lies in; false when it isn't committed and readable.
bool memoryKind(uint64_t address, MemoryKind* kind);
// The kept definition of a part, 0 when none.
uint64_t definition(int part);
// A request is queued or running.
bool busy();

// Forgets everything this module learned or was handed since load (each test starts from it): the
// definitions, the game base, the busy flag.
void resetState();

}  // namespace siren
