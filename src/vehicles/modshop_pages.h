#pragma once
// The Mod Shop pages: the Mod Shop, its group, slot and part pages, and Wheels & Tires. They only
// choose what to list; fitting, checking and remembering are the engine's (vehicles/modshop.h), names
// and labels vehicles/modshop_parts.h's.
//
// Owns the pages' ids and the search text of Every Part in the Game (kept on its page).
// Uses ui/ for the pages and text entry, the engine's state and row actions, the part names and
// models::vehicleTitle.
// Runs on the UI script: the pages are registered once at start and built when opened.
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "ui/menu.h"

namespace modshop_pages {

// Registers the Mod Shop's pages; the Mod Shop page's id.
int buildPages();
// The Wheels & Tires page's id, the pages registered on the first call.
int wheelsPage();
// Every Part in the Game's id, -1 before the pages are registered: the engine rebuilds it when the
// catalog becomes ready while it is on screen.
int catalogPage();

// The page builders.
void buildMainPage(menu::Menu& page);
void buildGroupPage(menu::Menu& page);
void buildSlotPage(menu::Menu& page);
void buildModelPartsPage(menu::Menu& page);
void buildCatalogPage(menu::Menu& page);
void buildWheelsPage(menu::Menu& page);

// A row that fits the item in the slot on the vehicle the page is made for (never another the player
// sits in by then), labelled through the page's counter of unnamed parts and showing "Fitted" while
// that vehicle's slot holds it.
void addPartRow(menu::Menu& page, const Entity& vehicle, uint32_t slot, uint32_t item, bool gameAdd,
                const char* description, int* counter);
// Links to the Slot page for the slots, those with parts listed first.
void addSlotRows(menu::Menu& page, std::vector<uint32_t> slots);
// The slots of a group on the shop vehicle: the table's in file order (those the kit lists, or all
// with Show Every Slot), for Advanced also the kit's slots the table doesn't know.
std::vector<uint32_t> slotsInGroup(int group);

}  // namespace modshop_pages
