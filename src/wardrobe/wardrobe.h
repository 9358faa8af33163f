#pragma once
// The wardrobe folder's row: its frame step (the dress records' housekeeping when it comes, and the
// body-version tables built a share a frame), its pages, and its recovery after an unload (the learned
// looks' stand-in).
//
// Owns the slot record of wardrobe/service.h. Uses the body-version tables, the slots, the page tree
// and the learned looks.
// Runs on the UI script.
#include "ui/feature.h"

namespace wardrobe {

// The folder's frame step, at its place in the frame's one table.
extern const feature::Step wardrobeStep;
// The folder's row.
const feature::Row& feature();

// Per-frame step.
void tick(double now);

}  // namespace wardrobe
