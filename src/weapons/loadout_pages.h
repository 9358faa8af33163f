#pragma once
// The three loadout pages of the Weapons tree: Loadouts (what you carry, the presets and the saved
// loadouts), Build a Loadout (six places filled by hand) and Loadout (one saved loadout: equip,
// edit, overwrite, rename, delete), with the builder's model and the description of a loadout.
//
// Owns the three pages' ids, the builder's six choices (kept between visits), the selected saved
// loadout and the delete confirmation deadline.
// Uses ui/ for the pages and text entry, the loadouts (weapons/loadouts.h), the equip job
// (weapons/equip.h) and the catalog.
// Runs on the UI script: the pages are registered once at start and built each time they are shown;
// equipping hands over to the worker job.
#include <cstdint>
#include <string>
#include <vector>

#include "weapons/loadouts.h"

namespace loadout_pages {

// The builder's places, in order: Long Gun 1 and 2, Handgun 1 and 2, Melee, Throwable.
constexpr int kBuilderPlaces = 6;

// Registers "loadouts", "loadout_builder" and "loadout_saved", in this order; the Loadouts page's id.
int buildLoadoutPages();

// The builder's choices as a loadout named with the translated "your loadout": for each place whose
// choice n is above 0 and within its kind list, the n-th weapon of it.
loadouts::Loadout builderLoadout();
// Every place back to Keep, then each given to the next weapon of its kind (the position in the kind
// list plus 1); a weapon the kind list hasn't leaves its place at Keep.
void loadIntoBuilder(const std::vector<uint32_t>& weapons);
// The choice of a place (0 Keep, n the n-th weapon of its kind list); null for another index.
int* builderChoice(int place);
// What a loadout holds, kind by kind, with what has no room; translated.
std::string loadoutText(const loadouts::Loadout& loadout);
// The display names of the carried weapons of the kind (the half-second cache), or "none"; translated.
std::string carriedNamesOfKind(int kind);
// A typed name fit for loadouts.txt: CR, LF and '|' as blanks, trimmed, a leading '#' dropped (the
// file's reader takes such a line for a comment); the fallback when nothing is left.
std::string cleanName(const std::string& typed, const std::string& fallback);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetLoadoutPages();

}  // namespace loadout_pages
