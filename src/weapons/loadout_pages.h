#pragma once
// The three loadout pages of the Weapons tree: Loadouts (what you carry, the presets and the saved
// loadouts), Build a Loadout and Loadout (one saved loadout).
//
// Owns the three pages' ids. Uses ui/ for the pages.
// Runs on the UI script: the pages are registered once at start.

namespace weapons {

// Registers "loadouts", "loadout_builder" and "loadout_saved", in this order; the Loadouts page's id.
int buildLoadoutPages();

}  // namespace weapons
