/*
 * Builds the menu pages for browsing the location catalog and teleporting to a place in it.
 * Several routes (search, nearest, recent, district, category, interiors) share one list page: a
 * link's action stores the mode and the pick in the shared state, and the list page's builder
 * reads them to choose its rows and title. Rows carry catalog indexes, which go to the calibration
 * code when a place is chosen. The page ids live apart from the picks, so resetting the picks
 * keeps the pages registered.
 */
#include "travel/location_pages.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "travel/calibration.h"
#include "travel/pages.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

// The interiors count may be this old before the catalog is scanned again.
constexpr double kInteriorsRecountSeconds = 1.0;

// Ids stay -1 until the pages are registered.
struct PageIds {
    int main = -1;
    int regions = -1;
    int region = -1;
    int categories = -1;
    int list = -1;
};

// The list page's picks, the search text and the interiors count: the UI script's, kept until unload.
struct State {
    // Decides which of the picks below the list page reads; the others keep their last value
    // without effect.
    location_pages::ListMode mode = location_pages::ListMode::District;
    std::string region;
    std::string district;
    std::string category;
    std::string search;
    int32_t interiorsCount = 0;
    // Negative means not counted yet, which forces a scan at the first request.
    double countedAt = -1;
};
State state;
// Registered once at start; a reset of the picks leaves them.
PageIds pages;

// Regions, districts and categories share the one "category" translation group. The text itself is
// passed as the fallback.
std::string categoryName(const std::string& text) { return i18n::translateName("category", text, text); }

// Looks for the word anywhere in the tag text, so it also matches inside a longer tag. Case
// matters.
bool hasTag(const locations::Loc& place, const char* word) { return place.tags.find(word) != std::string::npos; }

bool isInterior(const locations::Loc& place) { return hasTag(place, "enterable"); }

Vec3 playerPlace() { return natives::entity::entityPosition(entities::playerVehicleOrPed()); }

// Scans the catalog at most once a second however often the row asks for its value. A count made
// at 10.0 s still answers at 10.9 s and is renewed at 11.0 s, so after a reload the old number can
// stay for up to a second.
int32_t interiorsCount() {
    const double now = util::nowSeconds();
    if (state.countedAt < 0 || now - state.countedAt >= kInteriorsRecountSeconds) {
        const std::vector<locations::Loc>& all = locations::places();
        state.interiorsCount = static_cast<int32_t>(std::count_if(all.begin(), all.end(), isInterior));
        state.countedAt = now;
    }
    return state.interiorsCount;
}

// The places the predicate keeps, A to Z.
template <typename Keep>
std::vector<size_t> sortedPlaces(Keep keep) {
    const std::vector<locations::Loc>& all = locations::places();
    std::vector<size_t> out;
    for (size_t index = 0; index < all.size(); ++index)
        if (keep(all[index])) out.push_back(index);
    // Sorts indexes rather than places, so the catalog keeps its order and the indexes stay usable
    // for teleporting. The sort is stable: places whose names compare equal stay in catalog order.
    std::stable_sort(out.begin(), out.end(), [&all](size_t a, size_t b) { return location_pages::byName(all[a], all[b]); });
    return out;
}

// The search text stays from one visit to the next; only a typed one replaces it.
void openList(location_pages::ListMode mode) { state.mode = mode; }

void reloadLocations() {
    locations::load();
    util::notify("%zu locations loaded", locations::places().size());
}

// Shows the number of fixes and their rounded mean error: 3 fixes with a mean error of 12.4 m read
// "3 checked, ~12 m".
std::string accuracyValue() {
    const calibration::Calibration& fit = calibration::calibration();
    if (fit.fixedCount == 0) return i18n::translate("map positions");
    return util::format("%d checked, ~%.0f m", fit.fixedCount, static_cast<double>(fit.meanError));
}

void addSearchRow(menu::Menu& page) {
    page.addAction("Search...", "Type part of a name, street or area, e.g. \"ocean beach\" or \"gas\".", [] {
            // The current search text is handed to the text entry. The typed text is stored before
            // the refresh, because the rebuilt page takes its matches from the state.
            text_entry::beginTextEntry("Search locations (name, street or area):", state.search, [](const std::string& typed) {
                location_pages::pickList(location_pages::ListMode::Search, util::trim(typed));
                navigation::refreshPage();
            });
        })
        .setValueGetter([] { return state.search.empty() ? i18n::translate("(type)") : "\"" + state.search + "\""; });
}

}  // namespace

namespace location_pages {

// Registers the five pages before attaching a builder, since the builders link to other pages by
// id. Must run before those links are built, or they would carry -1.
int buildPages() {
    pages.main = menu::newPage("Locations", "locations");
    pages.regions = menu::newPage("By Region", "locations_region");
    pages.region = menu::newPage("Region", "locations_region");
    pages.categories = menu::newPage("By Category", "locations_category");
    pages.list = menu::newPage("Locations", "locations");
    menu::pageAt(pages.main)->builder = buildMainPage;
    menu::pageAt(pages.regions)->builder = buildRegionsPage;
    menu::pageAt(pages.region)->builder = buildRegionPage;
    menu::pageAt(pages.categories)->builder = buildCategoriesPage;
    menu::pageAt(pages.list)->builder = buildListPage;
    return pages.main;
}

int pageId() { return pages.main; }

// The region page has no parameter of its own: its builder, and the district list after it, read
// the region stored here.
void pickRegion(const std::string& region) { state.region = region; }

// The picked text is used only by the district, category and search modes and ignored by the rest.
// A district pick also relies on the region chosen earlier, which is left as it is.
void pickList(ListMode mode, const std::string& picked) {
    state.mode = mode;
    if (mode == ListMode::District) state.district = picked;
    if (mode == ListMode::Category) state.category = picked;
    if (mode == ListMode::Search) state.search = picked;
}

// Returns catalog indexes in display order for the current mode. The position matters only for the
// nearest mode; the other modes ignore it.
std::vector<size_t> listPlaces(const Vec3& from) {
    switch (state.mode) {
        case ListMode::District:
            // Both names must match, so a district name that occurs in two regions lists only the
            // places of the chosen one.
            return sortedPlaces(
                [](const locations::Loc& place) { return place.region == state.region && place.district == state.district; });
        case ListMode::Category:
            return sortedPlaces([](const locations::Loc& place) { return place.category == state.category; });
        case ListMode::Interiors:
            return sortedPlaces(isInterior);
        case ListMode::Search: {
            // An empty text is found in every string, so without this check an empty search would
            // list the whole catalog.
            if (state.search.empty()) return {};
            // Only the typed text is lowered here. The match is case-sensitive after that, so a
            // place's search text must be in lower case to be found.
            const std::string wanted = util::toLower(state.search);
            return sortedPlaces(
                [&wanted](const locations::Loc& place) { return place.searchText.find(wanted) != std::string::npos; });
        }
        case ListMode::Nearest: {
            std::vector<size_t> out;
            // The order nearest() returns is kept, as sorting by name would lose it.
            for (const locations::Nearby& hit : locations::nearest("", from, kNearestCount)) out.push_back(hit.index);
            return out;
        }
        case ListMode::Recent:
            // Newest first, as the recent list stands. The conversion to unsigned relies on the
            // indexes being valid, which teleportTo checks before it remembers one.
            return std::vector<size_t>(calibration::recent().begin(), calibration::recent().end());
    }
    return {};
}

// Compares the untranslated names with case aside, so the order is the same in every language even
// though the rows show translated names.
bool byName(const locations::Loc& a, const locations::Loc& b) { return util::toLower(a.name) < util::toLower(b.name); }

// Joins the street (or the region when no street is known), the category and how far the position
// can be trusted, then adds a note for each tag that applies.
std::string placeDescription(const locations::Loc& place) {
    std::string text = place.street.empty() ? categoryName(place.region)
                                            : i18n::translateName("location", place.street, place.street);
    text += "  |  " + categoryName(place.category) + "  |  ";
    const int32_t fixedCount = calibration::calibration().fixedCount;
    // The place's own fix comes first: an exact spot owes nothing to the calibration, so the
    // number of fixes matters only for places without one.
    if (place.fixed)
        text += i18n::translate("Exact spot (checked in game).");
    else if (fixedCount > 0)
        text += util::format("Map position, calibrated from %d checked place%s.", fixedCount,
                             i18n::pluralSuffix(fixedCount));
    else
        text += i18n::translate("Approximate map position: if you land off, go to the right spot and use Fix Last "
                                "Location.");
    if (isInterior(place)) text += " " + i18n::translate("Has an interior (you land outside or on the roof until fixed).");
    // Either tag gives the same note, and a place with both gets it once.
    if (hasTag(place, "unconfirmed") || hasTag(place, "may-not-exist"))
        text += " " + i18n::translate("Not confirmed by the mappers.");
    if (hasTag(place, "closed")) text += " " + i18n::translate("Closed in game.");
    if (hasTag(place, "demolished")) text += " " + i18n::translate("Demolished in game.");
    return text;
}

// The index must lie inside the catalog, as it isn't checked here. The action keeps the index and
// not the place, because a reference could dangle once the catalog is reloaded, while teleportTo
// checks an index again when the row is chosen.
void placeRow(menu::Menu& page, size_t index, const std::string& value) {
    const locations::Loc& place = locations::places()[index];
    page.addAction(locations::placeName(place), placeDescription(place), [index] { calibration::teleportTo(static_cast<int>(index)); });
    if (!value.empty()) page.setValueText(value);
}

void buildMainPage(menu::Menu& page) {
    // The links to the shared list page differ only in the mode their action sets, so a new route
    // there needs an action that sets the mode too.
    page.addLink("Search All Locations", pages.list, "Find any of them by name, street or area.",
                 [] { openList(ListMode::Search); });
    page.addLink("Nearest to You", pages.list, "The 40 closest places, with distances.",
                 [] { openList(ListMode::Nearest); });
    page.addLink("Recent", pages.list, "Where you've teleported this session.", [] { openList(ListMode::Recent); });
    page.addLink("By Region", pages.regions,
                 "Vice City and Vice Beach by district, the towns, the counties, the keys.", {});
    page.addLink("By Category", pages.categories, "Hotels, food, shops, gas stations, transport, landmarks and more.",
                 {});
    page.addLink("Interiors", pages.list,
                 "Buildings with an interior. You land at the building (often the roof) until its spot is fixed.",
                 [] { openList(ListMode::Interiors); })
        .setValueGetter([] { return util::formatPlain("%d", interiorsCount()); });
    page.addAction("Fix Last Location",
                   "Landed off? Go to the right spot (on foot or in your vehicle), then press this: it becomes that "
                   "place's exact spot, height included, and recalibrates every other place. Saved to "
                   "locations_fixes.txt.",
                   calibration::fixLast)
        .setValueGetter([] {
            // The getter runs later than this build, so it reads the last place afresh and checks
            // it against the catalog as it is then. Without a valid one the value is empty.
            const int last = calibration::lastPlace();
            if (last < 0 || last >= static_cast<int>(locations::places().size())) return std::string();
            return locations::placeName(locations::places()[static_cast<size_t>(last)]);
        });
    page.addAction("Clear Fix for Last Location", "Back to its map position.", calibration::clearFix);
    page.addInfo("Accuracy",
                 "Places checked in game (exact) and the calibration's mean error on them. The map positions are "
                 "those of locations.txt, whose header names where they come from and under which licence.",
                 accuracyValue);
    page.addAction("Reload Locations", "Re-read locations.txt and locations_fixes.txt.", reloadLocations);
    page.addInfo("Total", "Every place in locations.txt.",
                 [] { return util::formatPlain("%zu", locations::places().size()); });
}

void buildRegionsPage(menu::Menu& page) {
    const std::vector<locations::Loc>& all = locations::places();
    for (const std::string& region : locations::regions()) {
        const int count = static_cast<int>(
            std::count_if(all.begin(), all.end(), [&region](const locations::Loc& place) { return place.region == region; }));
        // The action holds its own copy of the region name, so it doesn't depend on the catalog's
        // strings staying in place. The key is made from the untranslated name and so stays the
        // same when the label's language changes.
        page.addLink(categoryName(region), pages.region, util::format("%d places, by district or town.", count),
                     [region] { pickRegion(region); })
            .setKey("region " + region)
            .setValueText(util::formatPlain("%d", count));
    }
}

void buildRegionPage(menu::Menu& page) {
    // Set before the lookup, so a region without districts still gets its title above an empty
    // page.
    page.title = categoryName(state.region);
    const auto found = locations::districts().find(state.region);
    if (found == locations::districts().end()) return;
    const std::vector<locations::Loc>& all = locations::places();
    for (const std::string& district : found->second) {
        // Counts with the same region and district test the list page uses, so the number shown
        // agrees with the rows the link opens.
        const int count = static_cast<int>(std::count_if(all.begin(), all.end(), [&district](const locations::Loc& place) {
            return place.region == state.region && place.district == district;
        }));
        const std::string name = categoryName(district);
        page.addLink(name, pages.list, util::format("%d places in %s.", count, name.c_str()),
                     [district] { pickList(ListMode::District, district); })
            .setKey("district " + district)
            .setValueText(util::formatPlain("%d", count));
    }
}

void buildCategoriesPage(menu::Menu& page) {
    const std::vector<locations::Loc>& all = locations::places();
    for (const std::string& category : locations::categories()) {
        const int count = static_cast<int>(
            std::count_if(all.begin(), all.end(), [&category](const locations::Loc& place) { return place.category == category; }));
        page.addLink(categoryName(category), pages.list, util::format("%d places, A to Z.", count),
                     [category] { pickList(ListMode::Category, category); })
            .setKey("category " + category)
            .setValueText(util::formatPlain("%d", count));
    }
}

void buildListPage(menu::Menu& page) {
    // Read once per build, so the choice of nearest places and the distances shown start from the
    // same point.
    const Vec3 from = playerPlace();
    const std::vector<locations::Loc>& all = locations::places();
    const std::vector<size_t> shown = listPlaces(from);
    // The page is shared by the modes, so its title has to be set anew at each build.
    switch (state.mode) {
        case ListMode::District: page.title = categoryName(state.district); break;
        case ListMode::Category: page.title = categoryName(state.category); break;
        case ListMode::Interiors: page.title = i18n::translate("Interiors"); break;
        case ListMode::Search: page.title = i18n::translate("Search Locations"); break;
        case ListMode::Nearest: page.title = i18n::translate("Nearest to You"); break;
        case ListMode::Recent: page.title = i18n::translate("Recent"); break;
    }
    // The search row comes first and is there even without results, since it is the way to type
    // another text. "No matches" appears only after a text was given; an empty search shows the
    // row alone.
    if (state.mode == ListMode::Search) {
        addSearchRow(page);
        if (!state.search.empty() && shown.empty())
            page.addInfo("No matches", "Nothing in locations.txt matches that.", {});
    }
    if (state.mode == ListMode::Recent && shown.empty())
        page.addInfo("Nothing yet", "Places you teleport to this session show up here.", {});
    for (size_t index : shown) {
        const locations::Loc& place = all[index];
        std::string value;
        if (state.mode == ListMode::Nearest) {
            // Measured flat to the spot a teleport would aim for, not to the raw map position.
            const Vec3 at = locations::teleportPosition(place);
            value = bookmarks::distanceText(std::hypot(at.x - from.x, at.y - from.y), false);
        } else if (state.mode != ListMode::District) {
            // The district tells the rows apart in the other modes. In a district list it would
            // repeat the title on every row, so the value stays empty there.
            value = categoryName(place.district);
        }
        placeRow(page, index, value);
    }
}

// Also drops the cached interiors count, so the next request scans the catalog again.
void resetPages() { state = State{}; }

}  // namespace location_pages
