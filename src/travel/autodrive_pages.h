#pragma once
// The Auto Drive pages: "auto_drive" (the run's rows, speed, style, vehicle type, hotkey),
// "auto_drive_saved" (the saved locations to drive to) and "auto_drive_places" (the named places,
// nearest first or searched).
//
// Owns the pages' ids and the places page's search text. Uses travel/autodrive.h for the run and its
// settings, the bookmarks' list, the locations catalog's search, ui/ for pages, rows, text entry,
// navigation and the hotkey-editing slots.
// Runs on the UI script: the pages are registered once at start, the two lists rebuilt each time
// they open.
namespace menu {
struct Menu;
}

namespace autodrive_pages {

// Reads the settings, registers the three pages and returns the Auto Drive page's id. Without the
// hotkey-editing slots (ui/slots.h) the Hotkey row is left out.
int buildPages();
// The Auto Drive link the Vehicle page shows (its value "Driving" while a run goes); nothing before
// the pages are registered.
void addVehiclePageLink(menu::Menu& page);
// Forgets everything this module learned or was handed since load (each test starts from it).
// The pages it registered stay, as the menu keeps them.
void resetPagesState();

}  // namespace autodrive_pages
