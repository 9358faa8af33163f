#pragma once
// The feature folders' rows in the overview's order (player, weapons, world, travel, camera,
// vehicles, peds), and the start-up, page building, switch-off and unload that go through them. The
// frame's steps are not iterated from here: the frame's one table (app/main.cpp) names each step at
// its place.
//
// Owns the list. Uses each folder's row (ui/feature.h) and the menu's page slots.
// UI script only.
#include <span>

#include "ui/feature.h"

namespace features {

// Every row, in the overview's order.
std::span<const feature::Row* const> rows();
// Each folder's load, in order (start-up, after the catalogs).
void loadAll();
// Hands every row's rows for other pages to those pages, then registers each folder's pages: the
// wardrobe's first, then the others in order.
void buildAllPages();
// Turn Everything Off: each folder's switch-off, last folder first, since a later folder builds on an
// earlier one's switches (Ghost Observer holds the player's) and gives them back before they go off.
void switchOffAll();
// Once, on the first frame with a player ped: what a copy that went away mid-use left behind, each
// folder in order.
void recoverAll();
// Unload: every switch-off, then what only an unload gives back, in the same order.
void unloadAll();

}  // namespace features
