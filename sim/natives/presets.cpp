// The presets and mod items the game lists for a vehicle, and applying a preset.
//
// Each list native has its own counted array (natives::CountedRecord), so that an array can be made
// unreadable as a whole or from its entries on. A call lays the array out afresh; the game keeps it,
// the caller only reads it.
#include <algorithm>

#include "internal.h"

namespace {

constexpr uint64_t kListPresets = 0xC16C62D9131B10A7ULL;
constexpr uint64_t kListModItems = 0xA94B764BC661FD57ULL;
constexpr uint64_t kApplyPreset = 0x6641A3E95C5A9BCFULL;

enum Which { kPresets = 0, kItems = 1 };
// Each list's record: two readable pages; with its entries unreadable, the 40 bytes up to them stay
// readable.
natives::CountedRecord records[2] = {{2, 40}, {2, 40}};

// Vehicle, the out-area's address: the array's address in the area's first word; nothing written for
// anything but a live vehicle.
void answerList(const uint64_t* args, int count, Which which) {
    auto* area = reinterpret_cast<uint64_t*>(natives::wordAt(args, count, 2));
    const vehicle_mods_sim::Vehicle* vehicle = vehicle_mods_sim::vehicleOf(natives::entityAt(args, count, 0));
    if (!area || !vehicle) return;
    const std::vector<uint32_t>& entries = which == kPresets ? vehicle->presets : vehicle->listed;
    natives::CountedRecord& record = records[which];
    const uint64_t shown = std::min(entries.size(), natives::countedRecordCapacity(record, sizeof(uint32_t)));
    if (const uint64_t address = natives::layOutCountedRecord(record, vehicle_mods_sim::listLayout(), shown,
                                                              entries.data(), sizeof(uint32_t), entries.size()))
        area[0] = address;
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
