/*
 * Turns pipe-separated text lines into one list of places, with lists of regions, districts and
 * categories beside it, and writes the saved exact spots back out. Reading fills the file-wide
 * state afresh; the saved spots are then laid over the places by id, and only after that is the
 * calibration worked out and the recent list dropped. Searches and teleports read the same state,
 * so a place's exact spot, when it has one, decides both where it leads and how far away it
 * counts.
 */
#include "travel/locations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/slots.h"
#include "travel/calibration.h"

namespace {

constexpr const char* kFixesHeader =
    "# Quorvane: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n";
// Fields 0 to 8 must be there, the last being the name. The street is a tenth field a line may
// leave out.
constexpr size_t kLeastFields = 9;
constexpr size_t kStreetField = 9;
constexpr size_t kFixFields = 4;
constexpr const char* kNoRegion = "Other";
constexpr const char* kNoCategory = "Businesses & Other";

// The catalog and its indexes, from one load to the next: the UI script's.
struct State {
    // Only a load or a reset adds, removes or moves elements here, so an index stays good between
    // loads, while a reference to an element doesn't outlive one.
    std::vector<locations::Loc> places;
    std::vector<std::string> regions;
    std::map<std::string, std::vector<std::string>> districts;
    std::vector<std::string> categories;
    bool fixesUnreadable = false;  // locations_fixes.txt was there but couldn't be read at the load
};
State state;

std::wstring placesPath() { return util::dataDir() + L"locations.txt"; }
std::wstring fixesPath() { return util::dataDir() + L"locations_fixes.txt"; }

// A field as a number: text that is no number reads 0.
float fieldNumber(const std::string& field) { return std::strtof(util::trim(field).c_str(), nullptr); }

// Sorted in byte order with repeats gone: one sort for the whole list rather than a search per place.
void sortOnce(std::vector<std::string>& list) {
    // unique drops only equal neighbours, hence the sort first: B, A, B becomes A, B, B and then
    // A, B.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Lower-cased once at load, so a search only has to lower-case its query. Name "Bay Store", no
// street, district "Docks" and category "Shop" give "bay store docks shop"; region, tags and id
// aren't searched.
std::string searchTextOf(const locations::Loc& place) {
    std::string joined;
    for (const std::string* part : {&place.name, &place.street, &place.district, &place.category}) {
        if (part->empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += *part;
    }
    return util::toLower(joined);
}

// The places of each id, looked up once per fix line rather than searched for.
std::unordered_map<std::string, std::vector<size_t>> placesById() {
    std::unordered_map<std::string, std::vector<size_t>> byId;
    for (size_t index = 0; index < state.places.size(); ++index) byId[state.places[index].id].push_back(index);
    return byId;
}

// Needs state.places complete, since it works by index. Places sharing an id all get the spot, and
// when two lines have the same id the later one wins.
void applyFixes(const std::vector<std::string>& fixLines) {
    const std::unordered_map<std::string, std::vector<size_t>> byId = placesById();
    int number = 0;
    for (const std::string& line : fixLines) {
        locations::Fix fix;
        // The number goes up for skipped lines too, so that a logged number matches the line's
        // place in the file.
        if (!locations::readFixLine(line, ++number, &fix)) continue;
        const auto found = byId.find(fix.id);
        if (found == byId.end()) continue;
        for (const size_t index : found->second) {
            locations::Loc& place = state.places[index];
            place.fixed = true;
            place.exactX = fix.x;
            place.exactY = fix.y;
            place.exactZ = fix.z;
        }
    }
}

}  // namespace

namespace locations {

void load() {
    std::vector<std::string> lines = util::readLines(placesPath());
    if (game::slots().addonCatalogLines) {
        const std::vector<std::string> addon = game::slots().addonCatalogLines(kAddonPlaceLines);
        lines.insert(lines.end(), addon.begin(), addon.end());
    }
    std::vector<std::string> fixLines;
    const bool fixesUnreadable = util::readLinesChecked(fixesPath(), fixLines) == util::FileRead::Unreadable;
    loadLines(lines, fixLines);
    // Set only after loadLines, which replaces the whole state and would clear the flag.
    state.fixesUnreadable = fixesUnreadable;
    if (fixesUnreadable) util::log("locations: locations_fixes.txt is there but can't be read");
}

void loadLines(const std::vector<std::string>& placeLines, const std::vector<std::string>& fixLines) {
    // Starting from an empty state means a second load doesn't add to the first one's places.
    state = State{};
    std::unordered_set<std::string> seenRegions;
    for (const std::string& line : placeLines) {
        Loc place;
        if (!readLine(line, &place)) continue;
        // insert's second is true only the first time a region is seen, which keeps the regions in
        // order of appearance without repeats.
        if (seenRegions.insert(place.region).second) state.regions.push_back(place.region);
        state.districts[place.region].push_back(place.district);
        state.categories.push_back(place.category);
        // Moved last, because the lines above still read the place's region, district and
        // category.
        state.places.push_back(std::move(place));
    }
    for (auto& [region, list] : state.districts) sortOnce(list);
    sortOnce(state.categories);
    // The fixes go in before calibrate(), whose fit depends on them. The recent list names places
    // by index, and those indexes belong to the catalog just replaced.
    applyFixes(fixLines);
    calibration::calibrate();
    calibration::forgetRecent();
    util::log("locations: %zu loaded, %zu regions, %zu categories, %d checked in game", state.places.size(),
              state.regions.size(), state.categories.size(), calibration::calibration().fixedCount);
}

bool readLine(const std::string& line, Loc* out) {
    const std::string text = util::trim(line);
    if (text.empty() || text[0] == '#') return false;
    const std::vector<std::string> fields = util::split(text, '|');
    if (fields.size() < kLeastFields) return false;
    Loc place;
    place.id = util::trim(fields[0]);
    // strtof also accepts "nan" and "inf", and gives infinity for a number too large for a float,
    // hence the finite checks further down.
    place.mapX = fieldNumber(fields[1]);
    place.mapY = fieldNumber(fields[2]);
    place.mapZ = fieldNumber(fields[3]);
    place.region = util::trim(fields[4]);
    place.district = util::trim(fields[5]);
    place.category = util::trim(fields[6]);
    place.tags = util::trim(fields[7]);
    place.name = util::trim(fields[8]);
    if (fields.size() > kStreetField) place.street = util::trim(fields[kStreetField]);
    if (place.name.empty() || !std::isfinite(place.mapX) || !std::isfinite(place.mapY)) return false;
    // A height that isn't a number would send the teleport to an exact spot out of the world: the
    // place is kept with its height unknown, so the ground is searched for.
    if (!std::isfinite(place.mapZ)) place.mapZ = 0;
    // The order matters: an empty district copies the region after the region's own default, and
    // the search text is joined once the defaults are in. With region and district both empty,
    // both read "Other" and a search for "other" finds the place.
    if (place.region.empty()) place.region = kNoRegion;
    if (place.district.empty()) place.district = place.region;
    if (place.category.empty()) place.category = kNoCategory;
    place.searchText = searchTextOf(place);
    *out = std::move(place);
    return true;
}

bool readFixLine(const std::string& line, int lineNumber, Fix* out) {
    const std::vector<std::string> fields = util::split(util::trim(line), '|');
    if (fields.size() < kFixFields) return false;
    const std::string id = util::trim(fields[0]);
    // The file's own header holds three bars and so splits into four fields; the field count lets
    // it through and this test is what stops it.
    if (id.empty() || id[0] == '#') return false;
    const float x = fieldNumber(fields[1]);
    const float y = fieldNumber(fields[2]);
    const float z = fieldNumber(fields[3]);
    // One such line would turn the whole fit, and so every place, into nowhere.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        util::log("locations: locations_fixes.txt line %d skipped: a number that isn't finite", lineNumber);
        return false;
    }
    *out = Fix{id, x, y, z};
    return true;
}

std::string fixesText(const std::vector<std::string>& oldLines) {
    std::string text = kFixesHeader;
    for (const Loc& place : state.places)
        if (place.fixed)
            text += place.id + util::formatPlain("|%.2f|%.2f|%.2f\n", static_cast<double>(place.exactX),
                                                 static_cast<double>(place.exactY), static_cast<double>(place.exactZ));
    // Holds the ids of unfixed places as well, so a place whose fix was taken back doesn't get its
    // old line again. Of the old lines, those readFixLine turns down, comments included, aren't
    // carried over.
    std::unordered_set<std::string> held;
    for (const Loc& place : state.places) held.insert(place.id);
    int number = 0;
    for (const std::string& line : oldLines) {
        Fix fix;
        if (readFixLine(line, ++number, &fix) && !held.count(fix.id)) text += util::trim(line) + "\n";
    }
    return text;
}

bool saveFixes() {
    // Written from the places' fixes, which a file that couldn't be read never gave them: the exact
    // spots it holds would be gone.
    std::vector<std::string> oldLines;
    // The flag from the load counts even if the file can be read by now: the places still lack its
    // spots. A later load that manages to read it lifts the refusal.
    if (state.fixesUnreadable || util::readLinesChecked(fixesPath(), oldLines) == util::FileRead::Unreadable) {
        util::refuseUnreadable(fixesPath());
        return false;
    }
    return util::writeFile(fixesPath(), fixesText(oldLines));
}

const std::vector<Loc>& places() { return state.places; }
const std::vector<std::string>& regions() { return state.regions; }
const std::map<std::string, std::vector<std::string>>& districts() { return state.districts; }
const std::vector<std::string>& categories() { return state.categories; }

// Changes the place in memory only; writing the file is saveFixes' work, and the calibration isn't
// redone here.
void setFix(int index, bool fixed, const Vec3& exact) {
    if (index < 0 || index >= static_cast<int>(state.places.size())) return;
    Loc& place = state.places[static_cast<size_t>(index)];
    place.fixed = fixed;
    // The old exact numbers stay behind but aren't used, as teleportPosition and fixesText look at
    // fixed first.
    if (!fixed) return;
    place.exactX = exact.x;
    place.exactY = exact.y;
    place.exactZ = exact.z;
}

Vec3 teleportPosition(const Loc& place) {
    if (place.fixed) return Vec3{place.exactX, place.exactY, place.exactZ, 0};
    return calibration::calibrated(place.mapX, place.mapY, place.mapZ);
}

std::vector<Nearby> nearest(const std::string& query, const Vec3& from, size_t count) {
    const std::string wanted = util::toLower(util::trim(query));
    std::vector<Nearby> found;
    for (size_t index = 0; index < state.places.size(); ++index) {
        const Loc& place = state.places[index];
        // A plain substring test: "store docks" finds "bay store docks shop", "docks store"
        // doesn't.
        if (!wanted.empty() && place.searchText.find(wanted) == std::string::npos) continue;
        const Vec3 at = teleportPosition(place);
        found.push_back({index, std::hypot(at.x - from.x, at.y - from.y)});
    }
    // The hits were gathered in catalog order, and a stable sort keeps that order among equal
    // distances.
    std::stable_sort(found.begin(), found.end(),
                     [](const Nearby& a, const Nearby& b) { return a.distance < b.distance; });
    // Only ever shortens: resizing upwards would add blank entries that point at place 0.
    if (found.size() > count) found.resize(count);
    return found;
}

std::vector<bookmarks::Place> findNearest(const std::string& query, const Vec3& from, size_t count) {
    std::vector<bookmarks::Place> out;
    for (const Nearby& hit : nearest(query, from, count)) {
        const Loc& place = state.places[hit.index];
        out.push_back({placeName(place), teleportPosition(place)});
    }
    return out;
}

std::string placeName(const Loc& place) { return i18n::translateName("location", place.id, place.name); }

void resetState() {
    state = State{};
    calibration::resetCalibration();
}

}  // namespace locations
