// The game's part definitions, the objects its add-part routine takes: a word at +0 that points into the
// image (the definition's class), the mark 0xFFFF at +8 and the item hash at +32. Either the catalog's
// entries are the definitions, or the game keeps them apart in a heap of its own, where the fitted
// lists point; beside them lie decoys that show a definition's bytes but are no object of the game's.
//
// Index: layout; regions; views for the image's routines; controls.
#include <windows.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/ririvode.h"
#include "internal.h"

namespace {

// ---- layout --------------------------------------------------------------------------------------

constexpr size_t kClass = 0;
constexpr size_t kMark = 8;
constexpr uint16_t kMarkValue = 0xFFFF;
constexpr size_t kItem = 32;
constexpr size_t kDefinitionStride = 64;
// Where the class word of every definition points: a place inside the image (it is never read).
constexpr uint32_t kClassOffset = 0x8000000;
// The heap is asked for at these addresses, each tried in turn: far from what wine hands out, so
// that what lies near it is the game's alone.
constexpr uintptr_t kHeapCandidates[] = {0x3F0000000000ULL, 0x3E0000000000ULL, 0x3D0000000000ULL};
constexpr size_t kRegionBytes = 64 * 1024;
constexpr size_t kPartsBytes = 1024 * 1024;
constexpr size_t kFirstDefinition = 0x1000;

using game_image::get;
using game_image::put;

struct Region {
    unsigned char* base = nullptr;
    bool mapped = false;
    HANDLE mapping = nullptr;
};

struct State {
    int layout = SIM_DEFINITIONS_NONE;
    unsigned char* heap = nullptr;  // the parts region, the heap's start
    size_t partsUsed = kFirstDefinition;
    std::map<uint32_t, uint64_t> definitions;  // item, its definition kept apart
    std::set<uint64_t> decoys;
    std::vector<Region> regions;
    int foreignAdds = 0;
};
State state;

uint64_t classWord() { return getGameBase() ? getGameBase() + kClassOffset : 0; }

void writeDefinition(unsigned char* at, uint32_t item) {
    put(at + kClass, classWord());
    put(at + kMark, kMarkValue);
    put(at + kItem, item);
}

// ---- regions ---------------------------------------------------------------------------------------

unsigned char* allocateAt(uintptr_t address, size_t bytes) {
    void* at = VirtualAlloc(reinterpret_cast<void*>(address), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (at && reinterpret_cast<uintptr_t>(at) != address) {
        VirtualFree(at, 0, MEM_RELEASE);
        return nullptr;
    }
    if (at) state.regions.push_back(Region{static_cast<unsigned char*>(at)});
    return static_cast<unsigned char*>(at);
}

bool makeHeap() {
    if (state.heap) return true;
    for (const uintptr_t candidate : kHeapCandidates)
        if ((state.heap = allocateAt(candidate, kPartsBytes))) return true;
    return false;
}

// A region at offset bytes from the heap's start, rounded down to 64 KB.
uintptr_t placeAt(int64_t offset) {
    return (reinterpret_cast<uintptr_t>(state.heap) + static_cast<uintptr_t>(offset)) & ~uintptr_t{kRegionBytes - 1};
}

// What the game's heap holds between its objects: words that look like nothing of the above.
void fill(unsigned char* at, size_t bytes) {
    uint32_t word = 0x2545F491;
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        word ^= word << 13;
        word ^= word >> 17;
        word ^= word << 5;
        put(at + i, word);
    }
}

unsigned char* mappedAt(uintptr_t address) {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kRegionBytes, nullptr);
    if (!mapping) return nullptr;
    void* view = MapViewOfFileEx(mapping, FILE_MAP_WRITE, 0, 0, kRegionBytes, reinterpret_cast<void*>(address));
    if (!view) {
        CloseHandle(mapping);
        return nullptr;
    }
    state.regions.push_back(Region{static_cast<unsigned char*>(view), true, mapping});
    return static_cast<unsigned char*>(view);
}

void freeRegions() {
    for (const Region& region : state.regions) {
        if (region.mapped) {
            UnmapViewOfFile(region.base);
            CloseHandle(region.mapping);
        } else {
            VirtualFree(region.base, 0, MEM_RELEASE);
        }
    }
    state.regions.clear();
}

}  // namespace

// ---- views for the image's routines ----------------------------------------------------------------

namespace part_definitions {

void markCatalogEntry(unsigned char* entry, uint32_t item) {
    if (state.layout == SIM_DEFINITIONS_IN_CATALOG) writeDefinition(entry, item);
}

uint64_t apartDefinitionOf(uint32_t item) {
    if (state.layout != SIM_DEFINITIONS_APART || !item || !makeHeap()) return 0;
    const auto found = state.definitions.find(item);
    if (found != state.definitions.end()) return found->second;
    if (state.partsUsed + kDefinitionStride > kPartsBytes) return 0;
    unsigned char* at = state.heap + state.partsUsed;
    state.partsUsed += kDefinitionStride;
    writeDefinition(at, item);
    return state.definitions[item] = reinterpret_cast<uint64_t>(at);
}

bool takenByAddRoutine(const unsigned char* entry) {
    if (state.layout == SIM_DEFINITIONS_NONE) return true;
    const bool definition = entry && !state.decoys.count(reinterpret_cast<uint64_t>(entry)) &&
                            get<uint64_t>(entry + kClass) == classWord() && get<uint16_t>(entry + kMark) == kMarkValue;
    if (!definition) ++state.foreignAdds;
    return definition;
}

void reset() {
    freeRegions();
    state = State{};
}

}  // namespace part_definitions

// ---- controls --------------------------------------------------------------------------------------

SIM_API void sim_setPartDefinitions(int layout) {
    part_definitions::reset();
    state.layout = layout;
    // The game has a definition of every part it knows.
    for (const SimModItem& item : vehicle_mods_sim::catalog()) part_definitions::apartDefinitionOf(item.item);
    mod_routines::writeCatalog();
}

SIM_API uint64_t sim_partHeapStart() { return reinterpret_cast<uint64_t>(state.heap); }

SIM_API void* sim_movePartDefinitions(const uint32_t* items, int count, int64_t offset, uint32_t leadBytes) {
    if (state.layout != SIM_DEFINITIONS_APART || !items || count <= 0 || !makeHeap()) return nullptr;
    const size_t bytes = (leadBytes + static_cast<size_t>(count) * kDefinitionStride + kRegionBytes - 1) &
                         ~(kRegionBytes - 1);
    unsigned char* region = allocateAt(placeAt(offset), bytes);
    if (!region) return nullptr;
    fill(region, leadBytes);
    for (int i = 0; i < count; ++i) {
        unsigned char* at = region + leadBytes + static_cast<size_t>(i) * kDefinitionStride;
        // The object moves: where it was, nothing of it is left.
        const auto was = state.definitions.find(items[i]);
        if (was != state.definitions.end()) std::memset(reinterpret_cast<void*>(was->second), 0, kDefinitionStride);
        writeDefinition(at, items[i]);
        state.definitions[items[i]] = reinterpret_cast<uint64_t>(at);
    }
    return region;
}

SIM_API void* sim_addPartDefinitionDecoy(uint32_t item, int kind, int64_t offset) {
    if (state.layout != SIM_DEFINITIONS_APART || !makeHeap()) return nullptr;
    const uintptr_t address = placeAt(offset);
    unsigned char* region = kind == SIM_DEFINITION_DECOY_MAPPED ? mappedAt(address) : allocateAt(address, kRegionBytes);
    if (!region) return nullptr;
    unsigned char* decoy = region + (kind == SIM_DEFINITION_DECOY_UNALIGNED ? 8 : 16);
    writeDefinition(decoy, item);
    if (kind == SIM_DEFINITION_DECOY_NO_MARK) put(decoy + kMark, uint16_t{0xFFFE});
    if (kind == SIM_DEFINITION_DECOY_CLASS_OUTSIDE) put(decoy + kClass, getGameBase() - kRegionBytes);
    state.decoys.insert(reinterpret_cast<uint64_t>(decoy));
    DWORD old = 0;
    if (kind == SIM_DEFINITION_DECOY_READ_ONLY) VirtualProtect(region, kRegionBytes, PAGE_READONLY, &old);
    if (kind == SIM_DEFINITION_DECOY_EXECUTABLE) VirtualProtect(region, kRegionBytes, PAGE_EXECUTE_READ, &old);
    return decoy;
}

SIM_API void* sim_takePartHeapPage(int64_t offset) {
    if (state.layout != SIM_DEFINITIONS_APART || !makeHeap()) return nullptr;
    unsigned char* region = allocateAt(placeAt(offset), kRegionBytes);
    if (!region) return nullptr;
    DWORD old = 0;
    VirtualProtect(region, kRegionBytes, PAGE_NOACCESS, &old);
    sim_setPageTakenAfterQuery(region);
    return region;
}

SIM_API int sim_partDefinitionForeignAdds() { return state.foreignAdds; }
