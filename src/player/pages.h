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

namespace ui {
struct Menu;
}

namespace player {

// The rows the camera features add to the Player pages, handed in by the app: those features read
// the player's switches, so the player can't reach up to them. An empty slot adds nothing (and the
// First Person link then shows no value).
struct BorrowedRows {
    ui::Menu& (*noclipRows)(ui::Menu& page) = nullptr;       // first on Movement
    ui::Menu& (*firstPersonRows)(ui::Menu& page) = nullptr;  // all of First Person
    bool (*firstPersonOn)() = nullptr;                       // the First Person link's value
};

// Registers the Player page tree and returns the Player page's id; the three pages it links (the
// wardrobe's, the Model Changer's and the animations' pages) are left out while they are -1.
int buildPages(int wardrobePage, int modelChangerPage, int animationsPage, const BorrowedRows& borrowed = {});
// "$" and the amount's digits grouped in threes by ","; a negative amount has "-" after the "$".
std::string moneyText(int64_t amount);

}  // namespace player
