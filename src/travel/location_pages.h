#pragma once
// The Locations pages: the Locations page reached from the Teleport page, By Region with a page per
// region, By Category, and one list page that shows a district's places, a category's, the
// interiors, a search, the 40 nearest or the recent ones, each place a row that teleports there.
//
// Owns the pages' ids, the list page's mode, the picked region, district, category and search text
// (kept until unload; a load leaves them), and the cached number of interiors.
// Uses travel/locations.h's catalog, travel/calibration.h's teleport, fixes and recent list,
// travel/pages.h's distance text, ui/ for pages, rows and text entry, game/ for where the player is,
// core's translation, clock and notifications.
// Runs on the UI script: the pages are registered once at start and rebuilt each time they open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "travel/locations.h"
#include "ui/menu.h"

namespace location_pages {

// What the list page shows.
enum class ListMode : int32_t { District = 0, Category = 1, Interiors = 2, Search = 3, Nearest = 4, Recent = 5 };

constexpr size_t kNearestCount = 40;

// Registers the five pages and their builders; the Locations page's id.
int buildPages();
// The Locations page's id (-1 before buildPages).
int pageId();

// The region the Region page shows.
void pickRegion(const std::string& region);
// What the list page shows next: the mode, with its district (of the picked region), category or
// search text; the modes that pick nothing ignore it.
void pickList(ListMode mode, const std::string& picked);
// The places the list page shows in its mode, in its order; `from` is where the player is, for the
// nearest.
std::vector<size_t> listPlaces(const Vec3& from);
// A to Z: the untranslated names, ASCII case aside, byte by byte, a beginning before the longer name.
bool byName(const locations::Loc& a, const locations::Loc& b);
// A place row's description: its street or region, its category, how sure its spot is, its tags.
std::string placeDescription(const locations::Loc& place);
// Appends a place's row that teleports there, with the value text when not empty.
void placeRow(menu::Menu& page, size_t index, const std::string& value);

void buildMainPage(menu::Menu& page);
void buildRegionsPage(menu::Menu& page);
void buildRegionPage(menu::Menu& page);
void buildCategoriesPage(menu::Menu& page);
void buildListPage(menu::Menu& page);

// Forgets the picks, the search text and the cached count; the page ids stay (each test starts from it).
void resetPages();

}  // namespace location_pages
