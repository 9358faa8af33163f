#pragma once
// Entries of the simulated game's mod item catalog as tests lay it out: a part in its slot, one whose
// slot the slot native answers as the catalog files it, and a paint in its kind's slot with its colour.
#include <cstdint>

#include "sim.h"

namespace mod_items {

inline SimModItem part(uint32_t item, uint32_t slot) {
    SimModItem entry{};
    entry.item = item;
    entry.slot = slot;
    entry.modItem = 1;
    return entry;
}

// A catalog part whose slot the slot native answers as the catalog files it.
inline SimModItem filedPart(uint32_t item, uint32_t slot) {
    SimModItem entry = part(item, slot);
    entry.paintKind = slot;
    return entry;
}

// A paint the colour native answers for and the slot native files under its kind.
inline SimModItem paint(uint32_t item, uint32_t kind, int red, int green, int blue) {
    SimModItem entry = part(item, kind);
    entry.hasColour = 1;
    entry.red = red;
    entry.green = green;
    entry.blue = blue;
    entry.paintKind = kind;
    return entry;
}

}  // namespace mod_items
