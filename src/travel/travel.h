#pragma once
// The travel folder's row: its load (the bookmarks and the locations), its frame steps (the bookmarks'
// hotkeys, Auto Drive's update inside the vehicle steps, the teleport watch), its pages (Locations,
// Teleport, Auto Drive), Auto Drive's link on the Vehicle page and its switch-off.
//
// Owns nothing itself. Uses travel/bookmarks.h, travel/locations.h, travel/teleport.h,
// travel/autodrive.h and the three page builders.
// Runs on the UI script: the steps in its frame, the rest at start-up and from the Settings rows.
#include "ui/feature.h"

namespace travel {

// The folder's frame steps, each at its place in the frame's one table.
extern const feature::Step hotkeysStep;
extern const feature::Step autoDriveStep;
extern const feature::Step teleportStep;
// The folder's row.
const feature::Row& feature();

}  // namespace travel
