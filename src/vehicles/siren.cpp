/*
 * Fits the siren parts to a vehicle by handing the game its own part definitions, found in game
 * memory and kept for later requests. A request checks the game build and the busy flag, then
 * queues a job that reads the vehicle, makes sure the definitions are known and adds the parts the
 * vehicle lacks. Definitions come from the item catalog when it agrees with the car, else from a
 * memory search that starts near the car's fitted parts and widens to their allocations. Kept
 * addresses are read again before use, so stale ones lead to a new lookup. The search waits
 * frames, so the vehicle is read again after it.
 */
#include "vehicles/siren.h"

// Index: state and numbers; definitions; the search; the job and the request.

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/guard.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"

namespace {

// ---- state and numbers -----------------------------------------------------------------------

const engine::SirenNumbers& numbers() { return engine::build1021().siren; }

// How far below the lowest and above the highest of the car's part entries the first pass reads:
// 128 MB each way.
constexpr uint64_t kNearReach = 128ULL << 20;
// The second pass reads at most this much, 4 GB, from the base of each allocation.
constexpr uint64_t kBlockBytes = 4ULL << 30;
// Allocations beyond the first four distinct ones are left out of the second pass; their parts
// still widen the first.
constexpr size_t kMostBlocks = 4;
constexpr DWORD kReadable = 0xEE;
constexpr DWORD kUnreadable = PAGE_NOACCESS | PAGE_GUARD;
// The protection bits that say what may be done with a page; the rest (guard, caching) are modifiers.
constexpr DWORD kProtectionKind = 0xFF;
// Candidates are tried only at multiples of 16, so a chunk has to start on one as well.
constexpr uint64_t kAlign = 16;
// Chunks overlap by this much, so that a definition lying across two of them is still read whole.
constexpr uint64_t kChunkOverlap = 32;

// Address 0 means not found yet. The kind is the one seen when the address was accepted, and
// partValid wants the same kind later.
struct Definition {
    uint64_t address = 0;
    siren::MemoryKind kind;
};

// The definitions and the game base last for the run of the game; the busy flag from a request (UI
// script) to its job's end (worker script), which never run at once.
struct State {
    // 0 until gameBase first asks for it.
    uint64_t base = 0;
    Definition definitions[siren::kPartCount];
    bool busy = false;
};
State state;

uint64_t gameBase() {
    if (!state.base) state.base = getGameBase();
    return state.base;
}

const void* pointer(uint64_t address) { return reinterpret_cast<const void*>(address); }

// Copied with memcpy because the offset need not suit T's alignment; the caller makes sure that
// offset plus size lies within the bytes.
template <typename T>
T fieldAt(const unsigned char* bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// ---- definitions -------------------------------------------------------------------------------

// The part whose hash the bytes of a candidate show, with the mark and the word into the image a
// definition has; -1 for none. bytes holds at least definitionBytes.
int partShown(const unsigned char* bytes) {
    const engine::SirenNumbers& n = numbers();
    const uint32_t item = fieldAt<uint32_t>(bytes, n.definitionItem);
    const auto found = std::find(std::begin(siren::kParts), std::end(siren::kParts), item);
    if (found == std::end(siren::kParts) || fieldAt<uint16_t>(bytes, n.definitionMark) != n.markValue) return -1;
    const uint64_t word = fieldAt<uint64_t>(bytes, n.definitionClass);
    const uint64_t base = gameBase();
    // The end is exclusive: with base 0x1000 and an image of 0x200 bytes, 0x11FF passes and 0x1200
    // doesn't. While the base is unknown no candidate passes.
    if (!base || word < base || word >= base + engine::build1021().image.sizeOfImage) return -1;
    return static_cast<int>(found - std::begin(siren::kParts));
}

// Looks at the memory again on every call, since the game may have freed or reused it; changed
// bytes or a changed kind make the part count as missing.
bool partValid(int part) {
    const Definition& kept = state.definitions[part];
    siren::MemoryKind kind;
    return kept.address && siren::isDefinition(kept.address, part) && siren::memoryKind(kept.address, &kind) &&
           kind == kept.kind;
}

// A candidate that shows a definition is taken only from memory of a kind the car's own parts lie in:
// a copy of a definition elsewhere (a read-only view, code, another module's data) would reach the
// game's add-part routine as an object the game never made.
bool accepted(uint64_t address, int part, const std::vector<siren::MemoryKind>& kinds, Definition* out) {
    siren::MemoryKind kind;
    if (!siren::isDefinition(address, part) || !siren::memoryKind(address, &kind) ||
        std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        return false;
    *out = Definition{address, kind};
    // Written only once every test has passed: scanChunk hands in the kept entry itself, which a
    // refused candidate must leave alone.
    return true;
}

// The distinct kinds of memory the car's parts lie in. Entries that can't be queried add nothing,
// and with an empty list accepted refuses every candidate.
std::vector<siren::MemoryKind> kindsOf(const std::vector<vmods::FittedPart>& fitted) {
    std::vector<siren::MemoryKind> kinds;
    for (const vmods::FittedPart& part : fitted) {
        siren::MemoryKind kind;
        if (siren::memoryKind(reinterpret_cast<uint64_t>(part.entry), &kind) &&
            std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            kinds.push_back(kind);
    }
    return kinds;
}

// ---- the search ----------------------------------------------------------------------------------

bool readable(const MEMORY_BASIC_INFORMATION& region) {
    // Guard pages are left out although they carry a readable bit, because touching one raises an
    // exception and clears its guard.
    return region.State == MEM_COMMIT && (region.Protect & kReadable) && !(region.Protect & kUnreadable);
}

// bytes is a copy of the memory at chunk, so an offset in it is the same offset in the game. The
// copy only proposes candidates; accepted reads the live memory again. If a definition took 40
// bytes, a 64-byte chunk would be tried at offsets 0 and 16.
void scanChunk(uint64_t chunk, uint64_t length, const unsigned char* bytes, siren::Scan& scan) {
    const uint64_t need = numbers().definitionBytes;
    for (uint64_t offset = 0; offset + need <= length; offset += kAlign) {
        const int part = partShown(bytes + offset);
        // A part that is already valid keeps its address, so the first accepted match wins and
        // later ones are passed over.
        if (part < 0 || partValid(part) || !accepted(chunk + offset, part, scan.kinds, &state.definitions[part]))
            continue;
        scan.complete = siren::definitionsValid();
        if (scan.complete) return;
    }
}

// The vehicle, its mod record and its fitted parts, read whole.
bool readVehicle(const Entity& vehicle, vmods::VehicleModRecord& record, std::vector<vmods::FittedPart>& fitted) {
    // The order matters: the record must be filled before its component is tested and its parts
    // are listed. The list may still come back empty, which run handles.
    return entities::entityExists(vehicle) && vmods::fillModRecord(vehicle, record) && record.modCompC1E &&
           record.fittedParts(fitted);
}

bool has(const std::vector<vmods::FittedPart>& fitted, uint32_t item) {
    return std::any_of(fitted.begin(), fitted.end(),
                       [item](const vmods::FittedPart& part) { return part.item == item; });
}

// The catalog's entries are the definitions when its entry of the car's first part is the car's own.
bool fromCatalog(const std::vector<vmods::FittedPart>& fitted) {
    // One item more than the siren parts: the last is the car's first fitted part, whose entry is
    // already known and so tests the catalog. fitted must not be empty.
    uint32_t items[siren::kPartCount + 1];
    std::copy(std::begin(siren::kParts), std::end(siren::kParts), items);
    items[siren::kPartCount] = fitted.front().item;
    const void* entries[siren::kPartCount + 1] = {};
    if (!vmods::findCatalogEntries(items, siren::kPartCount + 1, entries)) {
        util::log("siren: the item catalog couldn't be read");
        return false;
    }
    if (entries[siren::kPartCount] != fitted.front().entry) {
        util::log("siren: the catalog's %08X is %llX, the car's %llX: not the definitions, searching",
                  static_cast<unsigned>(fitted.front().item),
                  static_cast<unsigned long long>(reinterpret_cast<uint64_t>(entries[siren::kPartCount])),
                  static_cast<unsigned long long>(reinterpret_cast<uint64_t>(fitted.front().entry)));
        return false;
    }
    const std::vector<siren::MemoryKind> kinds = kindsOf(fitted);
    // Gathered here and copied to the state only when every part is accepted, so a failure halfway
    // leaves the kept definitions as they were.
    Definition found[siren::kPartCount];
    for (int i = 0; i < siren::kPartCount; ++i) {
        const uint64_t entry = reinterpret_cast<uint64_t>(entries[i]);
        if (!accepted(entry, i, kinds, &found[i])) {
            util::log("siren: %08X isn't in the catalog as a definition (%llX)",
                      static_cast<unsigned>(siren::kParts[i]), static_cast<unsigned long long>(entry));
            return false;
        }
    }
    std::copy(std::begin(found), std::end(found), std::begin(state.definitions));
    return true;
}

}  // namespace

namespace siren {

bool memoryKind(uint64_t address, MemoryKind* kind) {
    MEMORY_BASIC_INFORMATION region{};
    if (address < guard::kLowestAddress || !VirtualQuery(pointer(address), &region, sizeof region) || !readable(region))
        return false;
    *kind = MemoryKind{region.Type, region.Protect & kProtectionKind};
    return true;
}

bool isDefinition(uint64_t address, int part) {
    const engine::SirenNumbers& n = numbers();
    if (part < 0 || part >= kPartCount || address < guard::kLowestAddress) return false;
    unsigned char bytes[64] = {};
    // The guarded read copes with an address that is no longer mapped; the size test keeps the
    // copy within the local buffer.
    if (n.definitionBytes > sizeof bytes || !guard::read(pointer(address), bytes, n.definitionBytes)) return false;
    return partShown(bytes) == part;
}

bool definitionsValid() {
    for (int i = 0; i < kPartCount; ++i)
        if (!partValid(i)) return false;
    return true;
}

// The address as last kept, without looking at the memory again; 0 when the part is out of range
// or not found.
uint64_t definition(int part) { return part >= 0 && part < kPartCount ? state.definitions[part].address : 0; }

// Walks the memory regions from start to end and reads the readable ones in chunks. buffer must
// hold kChunkBytes, and the caller must be on a script that may wait. scan carries the byte count
// and the next wait from one range to the next.
void scanRange(uint64_t start, uint64_t end, unsigned char* buffer, Scan& scan) {
    const uint64_t bufferStart = reinterpret_cast<uint64_t>(buffer);
    const uint64_t bufferEnd = bufferStart + kChunkBytes;
    scan.complete = definitionsValid();
    for (uint64_t query = std::max(start, guard::kLowestAddress); query < end && !scan.complete;) {
        MEMORY_BASIC_INFORMATION region{};
        if (!VirtualQuery(pointer(query), &region, sizeof region)) return;
        const uint64_t regionStart = reinterpret_cast<uint64_t>(region.BaseAddress);
        const uint64_t regionEnd = regionStart + region.RegionSize;
        // A region that doesn't end past the query would keep the loop from moving on.
        if (regionEnd <= query) return;
        const uint64_t to = std::min(regionEnd, end);
        // Rounded down to a multiple of 16, so 0x1008 becomes 0x1000 and scanChunk's offsets fall
        // on aligned addresses. For an unreadable region the body never runs and the walk goes to
        // the next one.
        for (uint64_t chunk = std::max(regionStart, query) & ~(kAlign - 1); readable(region) && chunk < to &&
                                                                            !scan.complete;) {
            const uint64_t length = std::min<uint64_t>(kChunkBytes, to - chunk);
            // The buffer holds copies of what was just read, so reading it as game memory could
            // turn up a definition that is only a copy.
            const bool overlapsBuffer = chunk < bufferEnd && bufferStart < chunk + length;
            // A chunk that faults (the game freed or re-protected it since the query) is skipped.
            if (!overlapsBuffer && guard::read(pointer(chunk), buffer, length)) {
                scan.bytesRead += length;
                scanChunk(chunk, length, buffer, scan);
            }
            // Gives the game a frame after each stretch of reading. The region was queried before
            // the wait and may have changed since, which the guarded read allows for.
            if (scan.bytesRead >= scan.nextYield) {
                scriptWait(0);
                scan.nextYield += kYieldEvery;
            }
            // A chunk of 0x1000 bytes at 0x10000 is followed by one at 0x10FE0. The last chunk has
            // to go straight to the end: stepping back from there would read the same 32 bytes
            // forever.
            chunk = chunk + length >= to ? to : chunk + length - kChunkOverlap;
        }
        query = regionEnd;
    }
}

void searchMemory(const std::vector<vmods::FittedPart>& fitted) {
    if (fitted.empty()) return;
    // The buffer is a region of its own, given back when the search ends, so that no copy of a
    // definition it held stays behind in memory of the kind the definitions live in.
    auto* buffer = static_cast<unsigned char*>(VirtualAlloc(nullptr, kChunkBytes, MEM_RESERVE | MEM_COMMIT,
                                                            PAGE_READWRITE));
    if (!buffer) {
        util::log("siren: no memory for the search");
        return;
    }
    // One Scan serves both passes, so the byte count and the waits run on across them.
    Scan scan;
    scan.kinds = kindsOf(fitted);
    uint64_t lowest = UINT64_MAX, highest = 0;
    uint64_t blocks[kMostBlocks];
    size_t blockCount = 0;
    for (const vmods::FittedPart& part : fitted) {
        const uint64_t entry = reinterpret_cast<uint64_t>(part.entry);
        lowest = std::min(lowest, entry);
        highest = std::max(highest, entry);
        MEMORY_BASIC_INFORMATION region{};
        if (blockCount == kMostBlocks || !VirtualQuery(pointer(entry), &region, sizeof region)) continue;
        const uint64_t allocation = reinterpret_cast<uint64_t>(region.AllocationBase);
        if (allocation && std::find(blocks, blocks + blockCount, allocation) == blocks + blockCount)
            blocks[blockCount++] = allocation;
    }
    // The test keeps the subtraction from wrapping below zero: a lowest entry at 0x10000000 gives
    // a start of 0x08000000.
    const uint64_t nearStart = lowest > kNearReach ? lowest - kNearReach : guard::kLowestAddress;
    scanRange(nearStart, highest + kNearReach, buffer, scan);
    const uint64_t nearBytes = scan.bytesRead;
    // The wide pass runs only while a part is still missing, and this is checked again before each
    // block.
    for (size_t i = 0; i < blockCount && !definitionsValid(); ++i)
        scanRange(blocks[i], blocks[i] + kBlockBytes, buffer, scan);
    VirtualFree(buffer, 0, MEM_RELEASE);
    util::log("siren: %d block(s), %llu MB read (%llu MB near the car's parts)", static_cast<int>(blockCount),
              static_cast<unsigned long long>(scan.bytesRead >> 20), static_cast<unsigned long long>(nearBytes >> 20));
}

// Runs inside the worker job, as the search may wait frames. Each early return tells the player
// why, and the caller clears the busy flag after any of them.
void run(const Entity& vehicle) {
    vmods::VehicleModRecord record;
    std::vector<vmods::FittedPart> fitted;
    if (!readVehicle(vehicle, record, fitted)) {
        util::notify("Police Siren: can't read this vehicle's parts");
        return;
    }
    if (!definitionsValid()) {
        const double started = util::nowSeconds();
        // The empty test comes first because fromCatalog uses the first fitted part.
        const bool catalog = !fitted.empty() && fromCatalog(fitted);
        if (!catalog) {
            if (fitted.empty()) {
                util::notify("Police Siren: can't read this vehicle's parts");
                return;
            }
            searchMemory(fitted);
        }
        const bool valid = definitionsValid();
        util::log("siren: definitions %s in %.1f s (%s)", valid ? "found" : "NOT found", util::nowSeconds() - started,
                  catalog ? "the item catalog" : "a memory search");
        if (!valid) {
            util::notify("Police Siren: the game's siren parts weren't found");
            return;
        }
        // Frames may have passed during the search, so the record and the part list are read
        // afresh before anything is added.
        if (!readVehicle(vehicle, record, fitted)) {
            util::notify("Police Siren: the vehicle is gone");
            return;
        }
    }
    int added = 0, alreadyOn = 0;
    for (int i = 0; i < kPartCount; ++i) {
        // Parts already on are skipped, so a request after a refusal adds only what is still
        // missing.
        if (has(fitted, kParts[i])) {
            ++alreadyOn;
        } else if (record.addPart(pointer(state.definitions[i].address))) {
            ++added;
        } else {
            util::log("siren: the game refused %08X after %d added", static_cast<unsigned>(kParts[i]), added);
            // With one part already on and one added before the refusal, this says 2 of 4. The 4
            // is part of the text and doesn't follow kPartCount.
            util::notify("Police Siren: the game refused a part (%d of 4 on)", added + alreadyOn);
            return;
        }
    }
    util::log("siren: %d part(s) added, %d already on", added, alreadyOn);
    if (added > 0)
        util::notify("Police siren added: the horn turns it on and off");
    else
        util::notify("This vehicle already has a siren: use the horn");
}

void add(const Entity& vehicle) {
    // The offsets and marks in numbers() belong to this one build, so nothing is read on another.
    if (getGameVersion() != engine::build1021().id) {
        util::notify("Police Siren: needs game build 1.0.2.1");
        return;
    }
    if (state.busy) {
        util::notify("Police Siren: a moment, still adding");
        return;
    }
    // Set before queueing, so a second request is turned away until the job ends. If the queue
    // refuses the job, the flag is cleared here, since no job will do it.
    state.busy = true;
    // The job runs after this call has returned, so it takes its own copy of the entity.
    const Entity copy = vehicle;
    if (!jobs::queue("police siren", [copy] {
            run(copy);
            state.busy = false;
        }))
        state.busy = false;
}

bool busy() { return state.busy; }

// Drops the game base, the definitions and the busy flag together; the next request looks
// everything up again.
void resetState() { state = State{}; }

}  // namespace siren
