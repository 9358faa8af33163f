/*
 * Builds the Teleport page and the two pages for saved bookmarks beneath it. The Teleport page is
 * filled once, so its changing values come from getters, while the Saved Locations and Bookmark
 * pages have builders that fill them from the current bookmark list. Choosing a bookmark's row
 * records its index through bookmarks::select, and the Bookmark page reads it back with
 * bookmarks::selected. Typed names and coordinates go to the bookmarks functions as text entry
 * callbacks.
 */
#include "travel/pages.h"

#include <cstdio>
#include <functional>
#include <string>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/slots.h"
#include "travel/bookmarks.h"
#include "travel/location_pages.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

constexpr float kKilometre = 1000.0f;

// The ids the tree's pages were handed, for the links between them: the UI script's alone.
struct Pages {
    // The three ids are -1 until buildPages hands them out, and a link made before then would keep
    // the -1.
    int teleport = -1;
    int savedLocations = -1;
    int bookmark = -1;
    // The Current Position row's text, remade into the same buffer only when the shown place moves.
    Vec3 shownPlace;
    // Without it, a player standing at exactly 0, 0, 0 would match the blank shownPlace and get
    // the empty starting text.
    bool placeShown = false;
    std::string placeText;
};
Pages pages;

Vec3 playerPlace() { return natives::entity::entityPosition(entities::playerVehicleOrPed()); }

// The true asks for the "back" wording: a last position 250 metres away reads "250 m back".
std::string undoValue() {
    const bookmarks::UndoEntry* last = bookmarks::lastUndo();
    if (!last) return i18n::translate("none");
    return bookmarks::distanceText(entities::distance(playerPlace(), last->position), true);
}

// Returns a reference to the kept buffer, so the next call after a move changes the text a caller
// still holds. The coordinates are compared exactly, so even a move too small to show at one
// decimal remakes it.
const std::string& currentPositionText() {
    const Vec3 at = playerPlace();
    if (!pages.placeShown || at.x != pages.shownPlace.x || at.y != pages.shownPlace.y || at.z != pages.shownPlace.z) {
        char text[96];
        std::snprintf(text, sizeof text, "%.1f  %.1f  %.1f", static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z));
        pages.placeText.assign(text);
        pages.shownPlace = at;
        pages.placeShown = true;
    }
    return pages.placeText;
}

void askCoordinates() { text_entry::beginTextEntry("Coordinates X Y Z (or X Y):", "", bookmarks::goToCoordinates); }

void buildTeleportPage(menu::Menu& page) {
    page.addAction("Teleport to Waypoint",
                   "Puts you on the ground at the waypoint (or on the water) once it has loaded.",
                   bookmarks::teleportToWaypoint);
    page.addAction("Undo Last Teleport",
                   "Go back to where you were before your last teleport (waypoint, bookmark, coordinates, Go to Ped, "
                   "Move Player to Camera, teleport gun). Press again to keep going back, up to 10 jumps.",
                   bookmarks::undoTeleportAction)
        .setValueGetter(undoValue);
    // The id is copied into the link here, and pageId() is -1 until location_pages::buildPages has
    // run, so that has to come first.
    page.addLink("Locations", location_pages::pageId(),
                 "1,400+ named places in Leonida: search, nearest, by region or category, interiors.", {});
    page.addLink("Saved Locations", pages.savedLocations,
                 "Your own spots, by name (bookmarks.txt): save where you stand or where the freecam is, then go back, "
                 "rename or overwrite them.",
                 {})
        .setValueGetter([] {
            // Counted when the getter is called, because this page isn't rebuilt when bookmarks
            // are added or deleted. With none saved the value is empty rather than 0.
            const size_t count = bookmarks::all().size();
            return count ? util::formatPlain("%zu", count) : std::string();
        });
    page.addAction("Go to Coordinates...",
                   "Type X Y Z for that exact spot, or just X Y to land on the ground there (spaces or commas).",
                   askCoordinates);
    page.addKeptInfo("Current Position", "Where you are now.", currentPositionText);
}

// The spot is taken when the row is chosen, not when the name is typed: the camera may move meanwhile.
void saveCameraLocation() {
    Vec3 spot;
    const std::function<bool(Vec3& out)>& freecamView = game::slots().freecamView;
    // An unset slot is tested before it is called, since calling an empty std::function throws.
    // Both that and a view that returns false end in the same message.
    if (!freecamView || !freecamView(spot)) {
        util::notify("Turn the freecam on first");
        return;
    }
    // The spot is captured by value, as the local is gone by the time the name is typed. The
    // suggested number counts all bookmarks, whether shots or spots: with 3 saved it offers "Shot
    // 4".
    text_entry::beginTextEntry("Name this camera spot:", util::format("Shot %zu", bookmarks::all().size() + 1),
                       [spot](const std::string& typed) { bookmarks::saveSpot(spot, typed); });
}

void buildSavedLocationsPage(menu::Menu& page) {
    page.addAction("Save Current Location...", "Name it, and it's saved to bookmarks.txt (vehicle position when driving).",
                   [] {
                       text_entry::beginTextEntry("Name this location:",
                                          util::format("Spot %zu", bookmarks::all().size() + 1),
                                          bookmarks::saveCurrentLocation);
                   });
    page.addAction("Save Camera Location...", "Save where the freecam is (freecam must be on).", saveCameraLocation);
    const std::vector<bookmarks::Bookmark>& list = bookmarks::all();
    // Tested before the empty list, so that a file that couldn't be opened isn't shown as having
    // no saved locations.
    if (bookmarks::unreadable())
        page.addInfo("bookmarks.txt can't be read",
                     "The file is there but couldn't be opened (another program may have it open), so nothing is "
                     "saved over it. Settings > Reload Data Files reads it again.",
                     {});
    else if (list.empty())
        page.addInfo("No saved locations yet",
                     "Save Current Location above keeps where you stand; Save Camera Location where the freecam is.",
                     {});
    // Taken once for the whole list, so the distances are all measured from the same point and
    // stay as they were when the page was built.
    const Vec3 here = playerPlace();
    for (size_t index = 0; index < list.size(); ++index) {
        const bookmarks::Bookmark& bookmark = list[index];
        const std::string distance = bookmarks::distanceText(entities::distance(here, bookmark.position), false);
        // The index is captured rather than the bookmark, and selecting it is what tells the
        // Bookmark page which one to show. The key is made from the index too, so two bookmarks
        // with the same name still get different keys.
        page.addLink(bookmark.name, pages.bookmark,
                     util::formatPlain("%.1f, %.1f, %.1f", static_cast<double>(bookmark.position.x),
                                       static_cast<double>(bookmark.position.y),
                                       static_cast<double>(bookmark.position.z)),
                     [index] { bookmarks::select(static_cast<int>(index)); })
            .setKey("bookmark " + std::to_string(index))
            .setValueGetter([distance] { return distance; });
    }
}

void buildBookmarkPage(menu::Menu& page) {
    const int index = bookmarks::selected();
    const std::vector<bookmarks::Bookmark>& list = bookmarks::all();
    // With nothing selected, or an index past the end of the list, the page is left without rows.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    page.title = list[static_cast<size_t>(index)].name;
    page.addAction("Teleport Here", "Go to this bookmark (your vehicle comes with you).", bookmarks::teleportToSelected);
    page.addAction("Rename...", "Give it a new name.", [] {
        // Selection and list are read again when the row is chosen: the list may have changed
        // since the page was built, and the outer index could then name another bookmark or none.
        const int at = bookmarks::selected();
        const std::vector<bookmarks::Bookmark>& now = bookmarks::all();
        if (at < 0 || at >= static_cast<int>(now.size())) return;
        text_entry::beginTextEntry("New name:", now[static_cast<size_t>(at)].name, bookmarks::renameSelected);
    });
    page.addAction("Overwrite With Current Position", "Replace its coordinates with where you are now.",
                   bookmarks::overwriteSelected);
    // Each press passes the current time on; the row itself remembers nothing about a first press.
    page.addAction("Delete", "Press twice to delete this bookmark.", [] { bookmarks::deleteSelected(util::nowSeconds()); });
    page.addInfo("Coordinates", "", [] {
        // Looked up on each call, so the row follows an overwrite and reads empty once the
        // selection is out of range.
        const int at = bookmarks::selected();
        const std::vector<bookmarks::Bookmark>& now = bookmarks::all();
        if (at < 0 || at >= static_cast<int>(now.size())) return std::string();
        const Vec3& position = now[static_cast<size_t>(at)].position;
        return util::formatPlain("%.2f  %.2f  %.2f", static_cast<double>(position.x), static_cast<double>(position.y),
                                 static_cast<double>(position.z));
    });
}

}  // namespace

namespace bookmarks {

// All three pages are created before any is filled, because the Teleport page's link copies the
// Saved Locations id. The other two only get their builders here, as their rows depend on the
// bookmarks.
int buildPages() {
    pages.teleport = menu::newPage("Teleport", "teleport");
    pages.savedLocations = menu::newPage("Saved Locations", "saved_locations");
    pages.bookmark = menu::newPage("Bookmark", "bookmark");
    buildTeleportPage(*menu::pageAt(pages.teleport));
    menu::pageAt(pages.savedLocations)->builder = buildSavedLocationsPage;
    menu::pageAt(pages.bookmark)->builder = buildBookmarkPage;
    return pages.teleport;
}

// The unit is picked before rounding: 999.6 reads "1000 m", 1000 reads "1.0 km" and 1540 reads
// "1.5 km".
std::string distanceText(float metres, bool back) {
    if (metres < kKilometre)
        return back ? util::format("%.0f m back", static_cast<double>(metres))
                    : util::format("%.0f m", static_cast<double>(metres));
    const double km = static_cast<double>(metres / kKilometre);
    return back ? util::format("%.1f km back", km) : util::format("%.1f km", km);
}

}  // namespace bookmarks
