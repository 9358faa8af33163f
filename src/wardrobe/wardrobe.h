#pragma once
// The wardrobe folder's row: its frame step (Stay Undressed and the dress records' housekeeping, and
// the body-version tables built a share a frame), its pages, and its recovery after an unload (the
// learned looks' stand-in).
//
// Owns the slot record of wardrobe/service.h. Uses the body-version tables, the slots, the page tree
// and the learned looks.
// Runs on the UI script.
#include "core/types.h"
#include "ui/feature.h"

namespace wardrobe {

// The folder's frame step, at its place in the frame's one table.
extern const feature::Step wardrobeStep;
// The folder's row.
const feature::Row& feature();

// Per-frame step, with the frame's player ped: undressing's, then the body-version tables' share.
void tick(double now, const Entity& player);

}  // namespace wardrobe
