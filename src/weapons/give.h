#pragma once
// Giving weapons to peds through the game's give-item task, and what a ped carries: the answers the
// weapon pages, the loadouts and the peds feature ask.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses the catalog (weapons/catalog.h), script_tasks::giveItemTask (game/script_tasks.h), the build's give
// words (builds/build_table.h), the weapon and inventory natives, the log and scriptWait.
// Runs on the two RiriVode scripts; giveItem, give and giveToPed wait with scriptWait(0), so only
// inside a worker job.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace give {

// The ped carries the weapon on its body.
bool hasWeapon(const Entity& ped, uint32_t hash);
// The ped carries it, has it put away, or its inventory holds at least one.
bool isInInventory(const Entity& ped, uint32_t hash);
// The catalog weapons of a kind the ped carries, in catalog order.
std::vector<uint32_t> carriedOfKind(const Entity& ped, int kind);
// Every catalog weapon the ped carries; empty when the ped doesn't exist.
std::vector<uint32_t> pedWeapons(const Entity& ped);
// One give through the game's task in the mode given; true when the weapon is in the inventory
// afterwards. A refusal's reason is in *note.
bool giveItem(const Entity& ped, uint32_t hash, uint64_t mode, std::string* note);
// Waits at most 30 frames for the ped to carry the weapon; whether it does.
bool waitForWeapon(const Entity& ped, uint32_t hash);
// A plain give and, when the weapon doesn't show, a second one that replaces a weapon of its kind;
// before the second, beforeReplacing hears the first one's reason ("" when the game gave none). The
// second one's reason is left in *note. Whether the ped carries the weapon in the end.
bool giveReplacingWhenFull(const Entity& ped, uint32_t hash,
                           const std::function<void(const std::string&)>& beforeReplacing, std::string* note);
// Gives the weapon, replacing one of its kind when there is no room, fills its ammo and, when asked,
// puts it in the hands; false (with the log's reason) when the ped doesn't carry it in the end.
bool give(const Entity& ped, uint32_t hash, bool inHands);
// give without the hands, for a ped that exists.
bool giveToPed(const Entity& ped, uint32_t hash);
// Fills the ammo of the weapon's type to the most the ped can hold.
void refillAmmo(const Entity& ped, uint32_t hash);

}  // namespace give
