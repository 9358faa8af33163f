// The colour and the slot the game reports for a catalog item, from the first catalog entry with its
// hash: the colour native writes red, green and blue through its three pointers as the game keeps
// them (not held to 0-255) and answers 1 for an item with a colour; the slot native answers the
// item's paint kind, 0 for an item the catalog lacks.
#include <cstring>

#include "internal.h"

namespace {

constexpr uint64_t kItemColour = 0xCC9674C536710C5CULL;
constexpr uint64_t kItemSlot = 0xAC7E989CA0303B7AULL;

void writeThrough(const uint64_t* args, int count, int at, int32_t value) {
    if (void* area = reinterpret_cast<void*>(natives::wordAt(args, count, at))) std::memcpy(area, &value, sizeof value);
}

void itemColour(const uint64_t* args, int count, uint64_t* result) {
    const SimModItem* item = vehicle_mods_sim::findItem(natives::u32At(args, count, 0));
    const bool coloured = item && item->hasColour;
    if (coloured) {
        writeThrough(args, count, 1, item->red);
        writeThrough(args, count, 2, item->green);
        writeThrough(args, count, 3, item->blue);
    }
    natives::answer32(result, coloured ? 1 : 0);
}

void itemSlot(const uint64_t* args, int count, uint64_t* result) {
    const SimModItem* item = vehicle_mods_sim::findItem(natives::u32At(args, count, 0));
    natives::answer32(result, item ? item->paintKind : 0);
}

}  // namespace

namespace natives {

void registerPaint() {
    add(kItemColour, 4, itemColour);
    add(kItemSlot, 1, itemSlot);
}

}  // namespace natives
