#pragma once
// The Weapons page tree: Weapons (the links, Drop Current Weapon, Current Weapon), Give Weapons with
// one page per category, Ammo and Bullets & Gun Modes, with the three loadout pages registered in
// their place.
//
// Owns the pages' ids and the category chosen for the Category page.
// Uses ui/ for the pages, the catalog, the give routine and the settings of weapons/, the worker's
// job queue, the weapon natives and notifications.
// Runs on the UI script; a weapon row's give runs as a worker job.

namespace weapon_pages {

// Registers "weapons", the three loadout pages, "give_weapons", "weapon_category", "ammo" and
// "gun_modes", in this order; the Weapons page's id.
int buildPages();

}  // namespace weapon_pages
