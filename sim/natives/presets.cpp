// The presets and mod items the game lists for a vehicle, and applying a preset.
//
// Each list native has its own counted array in pages the sim owns: two readable pages and a
// no-access page after them, so that an array can be made unreadable as a whole or from its entries
// on. A call lays the array out afresh; the game keeps it, the caller only reads it.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace {

constexpr uint64_t kListPresets = 0xC16C62D9131B10A7ULL;
constexpr uint64_t kListModItems = 0xA94B764BC661FD57ULL;
constexpr uint64_t kApplyPreset = 0x6641A3E95C5A9BCFULL;

constexpr size_t kPageSize = 4096;
constexpr size_t kReadablePages = 2;
// The array: 16 bytes the game keeps, the count, 16 more, then the uint32 entries.
constexpr size_t kCountOffset = 16;
constexpr size_t kEntriesOffset = 40;
constexpr size_t kCapacity = (kReadablePages * kPageSize - kEntriesOffset) / sizeof(uint32_t);

enum Which { kPresets = 0, kItems = 1 };
unsigned char* pages[2] = {nullptr, nullptr};

unsigned char* arrayPages(Which which) {
    unsigned char*& base = pages[which];
    if (!base) {
        base = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, (kReadablePages + 1) * kPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD before;
        if (base) VirtualProtect(base + kReadablePages * kPageSize, kPageSize, PAGE_NOACCESS, &before);
    }
    return base;
}

// Vehicle, the out-area's address: the array's address in the area's first word; nothing written for
// anything but a live vehicle.
void answerList(const uint64_t* args, int count, Which which) {
    auto* area = reinterpret_cast<uint64_t*>(natives::wordAt(args, count, 2));
    const vehicle_mods_sim::Vehicle* vehicle = vehicle_mods_sim::vehicleOf(natives::entityAt(args, count, 0));
    unsigned char* base = arrayPages(which);
    if (!area || !vehicle || !base) return;
    const std::vector<uint32_t>& entries = which == kPresets ? vehicle->presets : vehicle->listed;
    const int layout = vehicle_mods_sim::listLayout();
    unsigned char* array = base;
    if (layout == SIM_RECORD_UNREADABLE) array = base + kReadablePages * kPageSize;
    if (layout == SIM_RECORD_ENTRIES_UNREADABLE) array = base + kReadablePages * kPageSize - kEntriesOffset;
    if (layout != SIM_RECORD_UNREADABLE) {
        std::memset(base, 0, kReadablePages * kPageSize);
        const uint64_t shown = std::min(entries.size(), kCapacity);
        std::memcpy(array + kCountOffset, &shown, sizeof shown);
        if (layout == SIM_RECORD_READABLE) std::memcpy(array + kEntriesOffset, entries.data(), shown * sizeof(uint32_t));
    }
    area[0] = reinterpret_cast<uintptr_t>(array);
}

void listPresets(const uint64_t* args, int count, uint64_t*) { answerList(args, count, kPresets); }

void listModItems(const uint64_t* args, int count, uint64_t*) { answerList(args, count, kItems); }

// Vehicle, preset: a preset the game doesn't know changes nothing.
void applyPreset(const uint64_t* args, int count, uint64_t*) {
    vehicle_mods_sim::applyPreset(natives::entityAt(args, count, 0), natives::u32At(args, count, 2));
}

}  // namespace

namespace natives {

void registerPresets() {
    add(kListPresets, 3, listPresets);
    add(kListModItems, 3, listModItems);
    add(kApplyPreset, 3, applyPreset);
}

}  // namespace natives
