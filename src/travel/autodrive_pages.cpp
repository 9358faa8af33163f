/*
 * Puts the auto-drive runs on three menu pages: a main page of fixed rows and two lists of
 * destinations. buildPages registers them, fills the main page on the spot and gives each list a
 * builder function that reads its places afresh. Picking a destination row calls autodrive::start,
 * while the speed and style rows change the integers autodrive hands out by pointer and then call
 * applySettings. The page ids sit in one shared struct, so addVehiclePageLink adds its link only
 * after buildPages has run.
 */
#include "travel/autodrive_pages.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "travel/autodrive.h"
#include "travel/locations.h"
#include "travel/service.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/slots.h"
#include "ui/text_entry.h"

namespace {

constexpr char kNewIn[] = "0.11.0";
// Passed to findNearest as the cap on rows, for a search as well as for the plain nearest list.
constexpr size_t kMostPlaces = 40;

// The pages' ids and the places search: the UI script's alone.
struct Pages {
    // -1 stands for a page not registered yet; buildPages sets all three ids.
    int autoDrive = -1;
    int saved = -1;
    int places = -1;
    // Empty means no filter, shown as "Nearest to You". The text stays until another search
    // replaces it or resetPagesState clears it.
    std::string placesSearch;
};
Pages pages;

Vec3 playerPlace() { return natives::entity::entityPosition(entities::playerVehicleOrPed()); }

// One destination row of the two lists: its distance is read when it is drawn.
void addDestination(menu::Menu& page, const bookmarks::Place& place, size_t index) {
    // Copied because the row's lambdas run long after this call, when the builder's local vector
    // that place refers to is gone. The row key uses the index, so two places with the same name
    // still get different keys.
    const Vec3 position = place.position;
    const std::string name = place.name;
    page.addAction(place.name, "Drive there by itself.",
                   [position, name] { autodrive::start(autodrive::DestinationPoint, position, name); })
        .setKey("destination " + std::to_string(index))
        .setValueGetter([position] {
            const Vec3 from = playerPlace();
            // Flat distance with height left out: 1200 m east and 500 m north gives hypot 1300,
            // shown as "1.3 km".
            return util::format("%.1f km", static_cast<double>(std::hypot(position.x - from.x, position.y - from.y) /
                                                               1000.0f));
        });
}

void buildSavedPage(menu::Menu& page) {
    const std::vector<bookmarks::Place> saved = bookmarks::list();
    if (saved.empty()) {
        page.addInfo("Nothing here yet.", "Save a spot in Teleport > Saved Locations first.", {});
        return;
    }
    for (size_t index = 0; index < saved.size(); ++index) addDestination(page, saved[index], index);
}

void searchPlaces() {
    text_entry::beginTextEntry("Search locations (name, street or area):", pages.placesSearch, [](const std::string& text) {
        // Stored before the refresh, since the rebuilt page searches with this text.
        pages.placesSearch = text;
        navigation::refreshPage();
    });
}

void buildPlacesPage(menu::Menu& page) {
    // The order is fixed from this one position, while each row's distance is read live, so after
    // moving the two can disagree until the page is rebuilt.
    const Vec3 from = playerPlace();
    // Added ahead of the empty check, so a search without matches can still be changed.
    page.addAction("Search...", "Type part of a name, street or area, e.g. \"ocean beach\" or \"gas\".", searchPlaces)
        .setValueGetter(
            [] { return pages.placesSearch.empty() ? i18n::translate("Nearest to You") : pages.placesSearch; });
    const std::vector<bookmarks::Place> found = locations::findNearest(pages.placesSearch, from, kMostPlaces);
    if (found.empty()) {
        page.addInfo("No matches", "Nothing in locations.txt matches that.", {});
        return;
    }
    for (size_t index = 0; index < found.size(); ++index) addDestination(page, found[index], index);
}

void addHotkeyRow(menu::Menu& page) {
    // Leaving here also keeps the lambdas below from reaching slots::slots() when hotkeys can't be
    // edited.
    if (!slots::canEditHotkeys()) return;
    page.addAction("Hotkey",
                   "Starts or stops Auto Drive. Press this, then the key you want (Esc: no key; Backspace cancels), or "
                   "hold one pad button and press another (B alone cancels); also in Settings > Hotkeys. Right clears "
                   "it.",
                   [] { slots::slots().captureHotkey(hotkeys::kHotkeyAutoDrive); })
        .setValueGetter([] { return slots::slots().hotkeyValueText(hotkeys::kHotkeyAutoDrive); })
        .setOnRight([] { slots::slots().clearHotkey(hotkeys::kHotkeyAutoDrive); }, "Clear Hotkey");
}

void fillAutoDrivePage(menu::Menu& page) {
    page.addAction("Drive to Waypoint",
                   "Your vehicle takes itself to the waypoint on the map (a car to the road nearest it). Get in the "
                   "driver's seat and set a waypoint first. W, A, S, D, Space or the arrow keys take the wheel back; it "
                   "slows down near the end and stops when you arrive. Boats, helicopters (they land) and planes too: "
                   "not yet checked in game.",
                   autodrive::driveToWaypoint)
        .setValueGetter(autodrive::statusText);
    // The link takes the id as it is now, so both list pages must be registered before this
    // function runs.
    page.addLink("Drive to Saved Location", pages.saved,
                 "Your saved locations (bookmarks): pick one and it drives there.", {});
    page.addLink("Drive to a Place", pages.places,
                 "The 1,400+ named places: nearest first, or search by name, street or area.", {});
    page.addAction("Cruise Around",
                   "No destination: the car drives around the city by itself, keeping to the roads, until you take the "
                   "wheel or stop it. For filming. Cars only.",
                   [] { autodrive::start(autodrive::DestinationCruise, Vec3{}, ""); });
    page.addAction("Stop Auto Drive", "Gives the wheel back to you.", autodrive::stopByUser);
    // Both settings keep their own keys in settings.ini, so Remember Options leaves them alone.
    page.addInt("Auto Drive Speed", autodrive::speedSetting(), autodrive::kMinSpeedKmh, autodrive::kMaxSpeedKmh,
                autodrive::kSpeedStepKmh, "%d km/h",
                "The speed the car keeps on the way (it slows for corners and near the end). Changes at once, also "
                "while driving, and is remembered.",
                autodrive::applySettings)
        .markNotRemembered();
    // The row stores the picked position as the style index, so these labels must keep the order
    // of kDrivingStyles: the third label gives index 2, the Aggressive row there. A new style has
    // to be added in both places.
    page.addList("Driving Style", autodrive::styleSetting(),
                 {"Calm (obeys traffic)", "Fast (avoids traffic)", "Aggressive (rushed)", "Off-Road (shortest way)"},
                 "Calm keeps to the traffic rules; Fast goes round traffic and through red lights; Aggressive drives "
                 "as fast as it can, dirt tracks too; Off-Road goes the shortest way, across fields. Changes at once, "
                 "also while driving, and is remembered.",
                 autodrive::applySettings)
        .markNotRemembered();
    page.addInfo("Vehicle Type",
                 "What Auto Drive takes it for: Car (roads), Boat, Helicopter (lands at the end) or Plane (hands you "
                 "the controls at the end, at least 250 km/h).",
                 autodrive::vehicleTypeText);
    addHotkeyRow(page);
}

}  // namespace

namespace autodrive_pages {

int buildPages() {
    // Comes first so that the speed and style rows start from the stored values.
    autodrive::loadSettings();
    pages.autoDrive = menu::newPage("Auto Drive", "auto_drive");
    pages.saved = menu::newPage("Drive to Saved Location", "auto_drive_saved");
    pages.places = menu::newPage("Drive to a Place", "auto_drive_places");
    // Fetched after the last newPage call, so the reference doesn't depend on whether registering
    // a page moves earlier ones.
    menu::Menu& page = *menu::pageAt(pages.autoDrive);
    page.newIn = kNewIn;
    fillAutoDrivePage(page);
    // Only the lists need a builder; the main page keeps its rows, and their changing values come
    // from getters.
    menu::pageAt(pages.saved)->builder = buildSavedPage;
    menu::pageAt(pages.places)->builder = buildPlacesPage;
    return pages.autoDrive;
}

void addVehiclePageLink(menu::Menu& page) {
    if (!menu::pageAt(pages.autoDrive)) return;
    page.addLink("Auto Drive", pages.autoDrive,
                 "Your vehicle drives itself to the waypoint, a saved location or a named place, or cruises around: "
                 "speed, driving style, hotkey.",
                 {})
        .setValueGetter([] { return autodrive::isActive() ? i18n::translate("Driving") : std::string(); });
}

// The ids are kept, so links to the registered pages go on working.
void resetPagesState() { pages.placesSearch.clear(); }

}  // namespace autodrive_pages
