#pragma once
// The Player page tree: Player, Cash & Bank, Wanted Level, Heat, Health & Abilities, Movement and
// Jason & Lucia (which links the Criminal Profile and Relationship pages), their rows over the
// switches of player/effects.h and the player step's state, the actions they run and the live values
// they show.
//
// Owns the pages' ids, the value texts' caches and cash editing's verdicts taken when the pages are
// built. Uses ui/menu.h for pages and rows, player/player.h and player/cash.h for the actions and
// values, player/wallet.h for whether cash editing works here, player/heat.h, player/criminal.h and
// player/relation.h for the records' pages and rows, core/ for the clock and translation.
// Runs on the UI script: the pages are built once at start, their rows each time a page opens.
#include <cstdint>
#include <string>

namespace player {

// Registers the Player page tree and returns the Player page's id. The Player page links the
// Wardrobe ("wardrobe"), Model Changer ("ped_clothing") and Animations ("animations") pages by their
// keys while they are registered. Other folders' rows come in by page key: on the Player page after
// those links, first on Movement ("player_movement"), and all of First Person ("player_first_person").
int buildPages();
// "$" and the amount's digits grouped in threes by ","; a negative amount has "-" after the "$".
std::string moneyText(int64_t amount);

}  // namespace player
