#pragma once
// The weapons folder's row: the weapons' frame step, the Weapons page tree and its switch-off.
//
// Owns nothing itself. Uses the weapons' step and switch-off (weapons/weapon_effects.h) and the page
// builder (weapons/weapon_pages.h).
// Runs on the UI script: the step in its frame, the rest at start-up and from the Settings rows.
#include "ui/feature.h"

namespace weapons {

// The folder's frame step, at its place in the frame's one table.
extern const feature::Step weaponsStep;
// The folder's row.
const feature::Row& feature();

}  // namespace weapons
