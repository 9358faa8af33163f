#pragma once
// The catalog of named places: locations.txt's places with the running addons' place lines after
// them, indexed by region (in the order they first appear), district and category (in byte order),
// completed by the exact spots the player saved in locations_fixes.txt; where a place is teleported
// to, and the places nearest to a point.
//
// Owns the place list and its indexes. The calibration, the last place and the recent list are
// travel/calibration.h's; the pages are travel/location_pages.h's.
// Uses core's files, text helpers, translation and log, game's addonCatalogLines slot for the
// addons' place lines.
// Runs on the UI script (start-up, Reload Data Files, Reload Locations, menu actions).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/types.h"
#include "travel/service.h"

namespace locations {

// The addons' data-line kind whose lines are places.
constexpr int kAddonPlaceLines = 3;

// One place, kept in one list in load order; its index in that list names it to the pages, the
// recent list and the lab.
struct Loc {
    std::string id;          // locations_fixes.txt's and the translations' key; not unique
    std::string region;      // "Other" when the line leaves it empty
    std::string district;    // the region's text when empty
    std::string category;    // "Businesses & Other" when empty
    std::string tags;        // free words ("enterable", "closed"...)
    std::string name;        // never empty
    std::string street;      // optional
    std::string searchText;  // lower-case name, street, district and category, single blanks between
    float mapX = 0, mapY = 0, mapZ = 0;  // the list's position; z above 1 means the height is known
    bool fixed = false;                  // an exact spot has been saved
    float exactX = 0, exactY = 0, exactZ = 0;
};

// One line of locations_fixes.txt as read.
struct Fix {
    std::string id;
    float x = 0, y = 0, z = 0;
};

// Builds the catalog anew from locations.txt, the addons' place lines and locations_fixes.txt, then
// calibrates, forgets the last place and the recent list, and logs the counts.
void load();
// The same from the lines themselves: locations.txt's with the addons' after them, then
// locations_fixes.txt's.
void loadLines(const std::vector<std::string>& placeLines, const std::vector<std::string>& fixLines);
// One line of locations.txt read as a place, defaults and search text filled in: false for a comment,
// a blank line, fewer than nine fields, no name, or an x or y that isn't finite.
bool readLine(const std::string& line, Loc* out);
// One line of locations_fixes.txt: false for a comment, a short line, an empty id, or a number that
// isn't finite (that one logged with its line number, counted from 1).
bool readFixLine(const std::string& line, int lineNumber, Fix* out);
// Writes locations_fixes.txt: the header, every fixed place in catalog order, then the old file's
// lines whose ids no place holds now (an addon's places while it isn't loaded). False when the write
// failed.
bool saveFixes();
// The whole of locations_fixes.txt for the catalog as it stands, keeping those of the old file's lines
// whose ids no place holds now.
std::string fixesText(const std::vector<std::string>& oldLines);

// The catalog.
const std::vector<Loc>& places();
// Every region, in the order of its first place.
const std::vector<std::string>& regions();
// Each region's districts, in byte order.
const std::map<std::string, std::vector<std::string>>& districts();
// Every category, in byte order.
const std::vector<std::string>& categories();
// The place at index saved with that exact spot, or (fixed false) back to its map position; nothing
// for an index outside the catalog.
void setFix(int index, bool fixed, const Vec3& exact);

// A place of the catalog and how far it is.
struct Nearby {
    size_t index = 0;
    float distance = 0;  // 2D, metres, to where it is teleported to
};

// The exact spot of a fixed place, else its calibrated map position with the list's z.
Vec3 teleportPosition(const Loc& place);
// The catalog's places whose search text holds the trimmed, lower-cased query (all for an empty one),
// nearest first in 2D from `from` (equal distances in catalog order), at most count.
std::vector<Nearby> nearest(const std::string& query, const Vec3& from, size_t count);
// The same places as other features list them, with their translated names.
std::vector<bookmarks::Place> findNearest(const std::string& query, const Vec3& from, size_t count);
// A place's name as the player reads it.
std::string placeName(const Loc& place);

// Forgets the catalog (each test starts from it).
void resetState();

}  // namespace locations
