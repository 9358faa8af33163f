#pragma once
// The Teleport page tree: Teleport, Saved Locations and Bookmark, their rows over the bookmarks
// module's actions and lists, and the distances and positions they show.
//
// Owns the pages' ids. Uses ui/menu.h for pages and rows, ui's text entry and navigation,
// travel/bookmarks.h for the actions, travel/location_pages.h for the Locations page it links (so
// that page is registered first), game/ for the player's place and the freecam's view slot, core's
// translation.
// Runs on the UI script: the pages are registered once at start, the two lower ones rebuilt each
// time they open.
#include <string>

namespace bookmarks {

// Registers "teleport", "saved_locations" and "bookmark", fills the Teleport page and returns its id.
// Save Camera Location asks the freecam's view through game::slots() (the camera features sit above
// travel); while that slot is empty it always says the freecam is off.
int buildPages();
// How far away a place is as its rows say it: "%.0f m" below 1000 m, else "%.1f km"; with back set,
// the Undo row's "%.0f m back" and "%.1f km back". Translated.
std::string distanceText(float metres, bool back);

}  // namespace bookmarks
