#pragma once
// The weapon catalog: the rows of the weapon table that the running game accepts as weapons (never
// the bare hands), named with " #k" where a name repeats and sorted by the names' bytes, with each
// one's group, menu category, carry class and loadout kind, and the per-kind lists the loadout
// builder shows.
//
// Owns the catalog, the categories present, the carry classes and kinds, the kind lists and the carry
// class source the composition root hands in (none: every class is -1 and the kinds follow the
// categories).
// Uses the weapon natives (game/natives/weapon.h), util::joaat, i18n::translateIdName and the log.
// Runs on the two RiriVode scripts only (building asks the game), one at a time.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "weapons/weapon_table.h"

namespace catalog {

struct CatalogEntry {
    uint32_t hash = 0;
    std::string name;
    uint32_t group = 0;
};

// The loadout kinds, and how many of each the body holds.
enum Kind : int { kLongGun = 0, kHandgun = 1, kMelee = 2, kThrowable = 3, kOther = 4 };
constexpr int kKindCount = 5;
constexpr int kKindCapacity[kKindCount] = {2, 2, 1, 1, 0};
constexpr const char* kKindLabels[kKindCount] = {"Long Guns", "Handguns", "Melee", "Throwable", "Other"};

// The menu's categories in menu order; the last is every group not named.
constexpr const char* kCategories[] = {"Pistols",      "Revolvers", "SMGs",     "Assault Rifles",
                                       "Rifles",       "Machine Guns", "Shotguns", "Sniper Rifles",
                                       "Heavy & Launchers", "Throwables", "Melee", "Tools & Other"};

// Builds the catalog from the built-in table on the first call; later calls do nothing.
void buildCatalog();
// The same from another table (the catalog of a table of the caller's own).
void buildCatalogFrom(std::span<const weapon_table::WeaponName> table);
// Reads the carry classes and decides the kinds on the first call after the catalog.
void buildKinds();
// Where the carry classes come from: the game's class of a weapon, -1 for none. The app hands it
// carry::weaponClass; tests hand classes of their own without binding to a game build.
void setCarryClassSource(std::function<int(uint32_t)> classOf);

const std::vector<CatalogEntry>& catalog();
// The categories at least one catalog entry has, in menu order.
const std::vector<std::string>& categoriesPresent();
// The kind of a catalog weapon, kOther for a hash not in the catalog.
int kindOf(uint32_t hash);
// The carry class of a catalog weapon, -1 when the game gives none or it is not in the catalog.
int carryClassOf(uint32_t hash);
// The category a group hash sorts into.
std::string groupName(uint32_t group);
// The catalog name, or the hash as "0x%08X" for one not in the catalog.
std::string weaponName(uint32_t hash);
// The name shown to the user: the weapon's translation, else its catalog name.
std::string displayName(uint32_t hash);
// Fills the per-kind lists again from the catalog (the loadout builder calls it when shown).
void refillKindLists();
// The catalog hashes of a kind in catalog order, as last filled.
const std::vector<uint32_t>& kindList(int kind);

// Forgets the catalog, the kinds and the carry class source (each test starts from it).
void resetCatalog();

}  // namespace catalog
