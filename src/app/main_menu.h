#pragma once
// The menu as a whole: the two pages that belong to no feature (the Main Menu and the Spawner hub),
// every module's pages registered in one fixed order, and the links between them. Uses the menu
// model (ui/menu.h) and each feature's page builder. UI script only.
#include "ui/menu.h"

namespace main {

// The pages the Main Menu links, in its order; -1 while a page isn't registered.
struct MainPages {
    int player = -1;
    int weapons = -1;
    int vehicle = -1;
    int teleport = -1;
    int spawner = -1;
    int world = -1;
    int npcInspector = -1;
    int visuals = -1;
    int creatorFreecam = -1;
    int mission = -1;
    int addons = -1;
    int settings = -1;
};

// The pages the Spawner hub links, in its order; -1 while a page isn't registered.
struct SpawnerPages {
    int vehicleSpawner = -1;
    int pedSpawner = -1;
    int bodyguards = -1;
};

// Registers every page of the menu, the Main Menu first (page 0); called once at start-up, after the
// settings and data files are loaded. Page ids are handed out once: a second call does nothing.
void buildMenu();
// The Main Menu's builder: one link per registered page, in the menu's order.
void buildMainPage(ui::Menu& page, const MainPages& pages);
// The Spawner hub's rows: one link per registered page, in the hub's order.
void addSpawnerLinks(ui::Menu& page, const SpawnerPages& pages);

}  // namespace main
