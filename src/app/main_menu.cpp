#include "app/main_menu.h"

#include <cstddef>

#include "app/features.h"
#include "app/settings_pages.h"
#include "core/runtime.h"

namespace {

// Whether the menu was built, the UI script's alone.
struct State {
    bool built = false;
};
State state;

// A link by the target's page key: one to a page that isn't registered would open nothing, so each
// link waits for its page.
struct Link {
    const char* label;
    const char* pageKey;
    const char* description;
};

constexpr Link kMainLinks[] = {
    {"Player", "player",
     "God mode, health and abilities, the wanted level and heat, movement (noclip, run speed, super jump), your "
     "clothes, becoming anyone, animations, first person, cash, Jason and Lucia."},
    {"Weapons", "weapons",
     "Every weapon by name, loadouts, infinite ammo, explosive rounds and gun modes."},
    {"Vehicle", "vehicle_options",
     "Repair and flip, Auto Drive, Vehicle Modifications (paint, presets, a police siren, nitrous), performance, "
     "Grip, Vehicle Jump, fuel and keys, the speedometer."},
    {"Teleport", "teleport",
     "The waypoint, Undo Last Teleport, 1,400+ named places, your saved locations, coordinates."},
    {"Spawner", "spawner", "Vehicles, peds and bodyguards."},
    {"World", "world",
     "Time and weather, clear the area, freeze traffic, riot mode, traffic and peds, gravity, reveal the map."},
    {"NPC Inspector", "npc_inspector",
     "Director mode: scan, select and mark the peds around you, then command them, give them weapons or dress "
     "them."},
    {"Visuals", "visuals",
     "ESP for peds and vehicles, waypoint marker, crosshair, game minimap blips, overlay radar, info panel, hide "
     "from capture."},
    {"Creator & Freecam", "creator_freecam", "Ghost Observer, detached freecam, clean recording mode."},
    {"Mission", "mission", "Force a mission fail."},
    {"Addons", "addons", "Pages added by other plugins that use Quorvane's addon API."},
    {"Settings", "menu_settings",
     "Appearance, language, hotkeys (keyboard and controller), Remember Options, NEW tags, experimental options, "
     "turn everything off."},
};

constexpr Link kSpawnerLinks[] = {
    {"Vehicle Spawner", "vehicle_spawner",
     "Every vehicle in the game by category, police, coast guard, military and taxi versions, no trackers, spawn "
     "inside, despawn previous, placement."},
    {"Ped Spawner", "ped_spawner",
     "Any ped in front of you: story characters, police, gangs, animals, by category or by name, and dressed as "
     "you like."},
    {"Bodyguards", "bodyguards",
     "Armed guards that follow you, ride with you and fight anyone who comes for you."},
};

template <size_t N>
void addLinks(menu::Menu& page, const Link (&links)[N]) {
    for (const Link& link : links) {
        const int target = menu::pageByKey(link.pageKey);
        if (menu::pageAt(target)) page.addLink(link.label, target, link.description, {});
    }
}

// The one row app owns on a feature page.
void addCleanRecordingRow(menu::Menu& page) {
    page.addToggle("Clean Recording Mode", &runtime::cleanRecordingMode,
                   "For OBS: while the menu is closed, Quorvane draws nothing (no marker, freecam bar or "
                   "notifications). Hotkey: Settings > Hotkeys.",
                   {})
        .markNotRemembered();
}

}  // namespace

namespace main_menu {

// Links go by page key, so the folders may register in any order; the Spawner hub is filled once (it
// has no builder), after every folder's pages.
void buildMenu() {
    if (state.built) return;
    state.built = true;
    const int mainPage = menu::newPage("Main Menu", "main_menu");
    menu::addRowsTo("creator_freecam", addCleanRecordingRow);
    features::buildAllPages();
    addSpawnerLinks(*menu::pageAt(menu::newPage("Spawner", "spawner")));
    // Last: the Settings tree reaches into every other module's pages.
    settings_pages::buildPages();
    // The Main Menu's rows come from its builder, which runs each time the page opens.
    menu::pageAt(mainPage)->builder = buildMainPage;
}

void buildMainPage(menu::Menu& page) { addLinks(page, kMainLinks); }

void addSpawnerLinks(menu::Menu& page) { addLinks(page, kSpawnerLinks); }

}  // namespace main_menu
