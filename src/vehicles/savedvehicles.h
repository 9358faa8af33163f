#pragma once
// Saved Vehicles: the slots of vehicles_saved.ini and the pages that save, spawn, rename and delete
// them.
//
// Owns the pages' ids. Uses ui/ for the pages.
// Runs on the UI script: the pages are registered once at start.

namespace savedvehicles {

// Registers the four Saved Vehicles pages; the Saved Vehicles page's id.
int buildPages();

}  // namespace savedvehicles
