#pragma once
// The menu as a whole: the two pages that belong to no feature (the Main Menu and the Spawner hub),
// every feature folder's pages registered through its row, and the links to them by page key. Uses
// the menu model (ui/menu.h) and the feature rows (app/features.h). UI script only.
#include "ui/menu.h"

namespace main_menu {

// Registers every page of the menu, the Main Menu first (page 0); called once at start-up, after the
// settings and data files are loaded. Page ids are handed out once: a second call does nothing.
void buildMenu();
// The Main Menu's builder: one link per registered page, found by its key, in the menu's order.
void buildMainPage(menu::Menu& page);
// The Spawner hub's rows: one link per registered page, found by its key, in the hub's order.
void addSpawnerLinks(menu::Menu& page);

}  // namespace main_menu
