#pragma once
// Loadouts: named sets of weapons for the player's body, the four built-in presets, the user's own
// kept in loadouts.txt, sorting a loadout's weapons into the places of each kind, and the carried
// weapons the Loadouts page shows (taken at most every half second).
//
// Owns the saved list (read from the file on first use, kept for the game process, the file
// rewritten after every change) and the carried-weapons cache.
// Uses the catalog (weapons/catalog.h), hasWeapon and carriedOfKind (weapons/give.h), the atomic
// file writer, util::readLines, i18n and notifications.
// Runs on the two RiriVode scripts, one at a time: the pages on the UI script, the equip job (which
// drops the cache) on the worker script.
#include <cstdint>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/types.h"
#include "weapons/catalog.h"

namespace loadouts {

struct Loadout {
    std::string name;
    std::vector<uint32_t> weapons;  // any order; 0 entries are ignored wherever the list is read
};

constexpr int kPresetCount = 4;
// The loadout kinds a body has places for, in the order loadouts walk them.
constexpr int kPlaceKinds[] = {catalog::kLongGun, catalog::kHandgun, catalog::kMelee, catalog::kThrowable};

// The preset of that index (0 to 3), named with its translated name; an empty loadout for another.
Loadout presetLoadout(int index);

// Reads loadouts.txt the first time; later calls do nothing, unless the file was there but couldn't be
// read, when each call tries again (a read that fails again leaves the list as it is).
void loadLoadouts();
// The file is there but couldn't be read: every save is refused, and the Loadouts page says so.
bool loadoutsUnreadable();
// Rewrites loadouts.txt from the list; false (with the "Couldn't save loadouts.txt" notification, or
// the refusal to replace a file that couldn't be read) when the file wasn't written, the list in
// memory keeping the change.
bool saveLoadouts();
// Removes the saved loadout at index (the lines kept around the others stay where they stood).
void eraseLoadout(size_t index);
// The saved list, in file order (read first when it wasn't yet).
std::vector<Loadout>& savedLoadouts();
// The loadouts of a file's lines: blank lines and the header skipped, comments ('#') and lines without
// a bar or with an empty name (logged once each with its number and why) handed to *kept when given,
// to be written back as they were; pieces that aren't a whole hexadecimal 32-bit number or that read
// 0 dropped (logged), text after a second bar ignored.
std::vector<Loadout> readLoadoutLines(const std::vector<std::string>& lines, std::vector<util::KeptLine>* kept = nullptr);
// The whole file for a list, header line first, the kept lines back in their places.
std::string loadoutsFileText(const std::vector<Loadout>& list, const std::vector<util::KeptLine>& kept = {});

// Sorts the weapons into per-kind lists in order: 0, weapons not in the catalog, kind other and
// repeats skipped; one past its kind's places joins *noRoom by its display name (", " between)
// when a note is given.
void splitByKind(const std::vector<uint32_t>& weapons, std::vector<uint32_t> (&byKind)[catalog::kKindCount],
                 std::string* noRoom);
// The first weapons the ped carries of each kind, at most its places, as a loadout of that name.
Loadout loadoutFromCarried(const Entity& ped, const std::string& name);

// The catalog weapons the player carries, taken again when older than half a second.
const std::vector<uint32_t>& carriedWeapons();
// The next carriedWeapons takes them again (after an equip or a single give).
void dropCarriedCache();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetLoadouts();

}  // namespace loadouts
