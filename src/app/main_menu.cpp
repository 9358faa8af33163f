#include "app/main_menu.h"

#include "app/hotkey_settings.h"
#include "app/settings_pages.h"
#include "camera/firstperson.h"
#include "camera/freecam.h"
#include "camera/noclip.h"
#include "core/runtime.h"
#include "player/pages.h"
#include "travel/autodrive.h"
#include "travel/autodrive_pages.h"
#include "travel/location_pages.h"
#include "travel/pages.h"
#include "vehicles/modshop_pages.h"
#include "vehicles/savedvehicles.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/vehicle_pages.h"
#include "weapons/weapon_pages.h"
#include "world/mission.h"
#include "world/time_weather_pages.h"
#include "world/world_pages.h"

namespace {

// Whether the menu was built, the UI script's alone.
struct State {
    bool built = false;
};
State state;

// A link to a page that isn't registered would open nothing, so each link waits for its page.
struct MainLink {
    const char* label;
    int main::MainPages::*page;
    const char* description;
};

constexpr MainLink kMainLinks[] = {
    {"Player", &main::MainPages::player,
     "God mode, health and abilities, the wanted level and heat, movement (noclip, run speed, super jump), your "
     "clothes, becoming anyone, animations, first person, cash, Jason and Lucia."},
    {"Weapons", &main::MainPages::weapons,
     "Every weapon by name, loadouts, infinite ammo, explosive rounds and gun modes."},
    {"Vehicle", &main::MainPages::vehicle,
     "Repair and flip, Auto Drive, Vehicle Modifications (paint, presets, a police siren, nitrous), performance, "
     "Grip, Vehicle Jump, fuel and keys, the speedometer."},
    {"Teleport", &main::MainPages::teleport,
     "The waypoint, Undo Last Teleport, 1,400+ named places, your saved locations, coordinates."},
    {"Spawner", &main::MainPages::spawner, "Vehicles, peds and bodyguards."},
    {"World", &main::MainPages::world,
     "Time and weather, clear the area, freeze traffic, riot mode, traffic and peds, gravity, reveal the map."},
    {"NPC Inspector", &main::MainPages::npcInspector,
     "Director mode: scan, select and mark the peds around you, then command them, give them weapons or dress "
     "them."},
    {"Visuals", &main::MainPages::visuals,
     "ESP for peds and vehicles, waypoint marker, crosshair, game minimap blips, overlay radar, info panel, hide "
     "from capture."},
    {"Creator & Freecam", &main::MainPages::creatorFreecam, "Ghost Observer, detached freecam, clean recording mode."},
    {"Mission", &main::MainPages::mission, "Force a mission fail."},
    {"Addons", &main::MainPages::addons, "Pages added by other plugins that use Quorvane's addon API."},
    {"Settings", &main::MainPages::settings,
     "Appearance, language, hotkeys (keyboard and controller), Remember Options, NEW tags, experimental options, "
     "turn everything off."},
};

struct SpawnerLink {
    const char* label;
    int main::SpawnerPages::*page;
    const char* description;
};

constexpr SpawnerLink kSpawnerLinks[] = {
    {"Vehicle Spawner", &main::SpawnerPages::vehicleSpawner,
     "Every vehicle in the game by category, police, coast guard, military and taxi versions, no trackers, spawn "
     "inside, despawn previous, placement."},
    {"Ped Spawner", &main::SpawnerPages::pedSpawner,
     "Any ped in front of you: story characters, police, gangs, animals, by category or by name, and dressed as "
     "you like."},
    {"Bodyguards", &main::SpawnerPages::bodyguards,
     "Armed guards that follow you, ride with you and fight anyone who comes for you."},
};

}  // namespace

namespace main {

// Modules register in the order the menu needs: a module that links another module's page is
// registered after it, so it always receives an id that exists.
void buildMenu() {
    if (state.built) return;
    state.built = true;
    MainPages links;
    const int mainPage = ui::newPage("Main Menu", "main_menu");

    // The wardrobe, Model Changer and animations pages come with their features.
    player::BorrowedRows borrowed;
    borrowed.noclipRows = noclip::addRows;
    borrowed.firstPersonRows = firstperson::addRows;
    borrowed.firstPersonOn = firstperson::isOn;
    links.player = player::buildPages(-1, -1, -1, borrowed);
    links.weapons = weapons::buildPages();
    // Linked from the Teleport page, not from here: registered first so the link has its id.
    locations::buildPages();
    links.teleport = bookmarks::buildPages(freecam::viewPosition);
    // Auto Drive lives in travel and hangs under the Vehicle page, which the app lends it and its step.
    autodrive::Borrowed autoDriveLent;
    autoDriveLent.captureHotkey = settings::captureHotkey;
    autoDriveLent.clearHotkey = settings::clearHotkey;
    autoDriveLent.hotkeyValueText = settings::hotkeyValueText;
    vehicles::Lent vehicleLent;
    vehicleLent.autoDrivePage = autodrive::buildPages(autoDriveLent);
    vehicleLent.autoDriveActive = autodrive::isActive;
    vehicleLent.autoDriveUpdate = autodrive::update;
    vehicleLent.captureHotkey = settings::captureHotkey;
    vehicleLent.clearHotkey = settings::clearHotkey;
    vehicleLent.hotkeyValueText = settings::hotkeyValueText;
    links.vehicle = vehicles::buildPages(vehicleLent);

    // The hub links pages registered before it; it is filled once and has no builder.
    SpawnerPages spawners;
    spawners.vehicleSpawner = vehicles::buildSpawnerPages();
    links.spawner = ui::newPage("Spawner", "spawner");
    addSpawnerLinks(*ui::pageAt(links.spawner), spawners);

    links.world = world::buildPages(world::buildTimeWeatherPage());

    links.creatorFreecam = freecam::buildPages();
    ui::pageAt(links.creatorFreecam)
        ->addToggle("Clean Recording Mode", &main::cleanRecordingMode,
                    "For OBS: while the menu is closed, Quorvane draws nothing (no marker, freecam bar or "
                    "notifications). Hotkey: Settings > Hotkeys.",
                    {})
        .markNotRemembered();
    links.mission = world::buildMissionPage();

    // Last: the Settings tree reaches into every other module's pages.
    links.settings = settings::buildPages();

    // The Main Menu's rows come from its builder, which runs each time the page opens.
    ui::pageAt(mainPage)->builder = [links](ui::Menu& page) { buildMainPage(page, links); };
}

void buildMainPage(ui::Menu& page, const MainPages& pages) {
    for (const MainLink& link : kMainLinks) {
        const int target = pages.*link.page;
        if (ui::pageAt(target)) page.addLink(link.label, target, link.description, {});
    }
}

void addSpawnerLinks(ui::Menu& page, const SpawnerPages& pages) {
    for (const SpawnerLink& link : kSpawnerLinks) {
        const int target = pages.*link.page;
        if (ui::pageAt(target)) page.addLink(link.label, target, link.description, {});
    }
}

}  // namespace main
