/*
 * Checks which pages main_menu::buildMenu registers, in what order, and which links the Main Menu
 * and the Spawner hub show for them. Each test calls buildMenu first, then finds pages by id with
 * findPage, and expectLinks compares a page's rows with the expected tables. The page registry is
 * shared and keeps its pages from one test to the next, so the order of the tests matters: those
 * that need the Visuals and Addons pages to be missing must run before those pages are added. A
 * page is known by its index, with the Main Menu at 0.
 */
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace {

// What one link row must show; expectLinks compares label with both the row's key and its visible
// text.
struct Link {
    std::string label;
    std::string description;
};

// Index i here belongs to the page kMainKeys[i], so an entry added or moved in one array must be
// added or moved in the other. The tests also pick entries by number: 7 is Visuals and 10 is
// Addons.
const std::vector<Link> kMainLinks = {
    {"Player",
     "God mode, health and abilities, the wanted level and heat, movement (noclip, run speed, super jump), your "
     "clothes, becoming anyone, animations, first person, cash, Jason and Lucia."},
    {"Weapons", "Every weapon by name, loadouts, infinite ammo, explosive rounds and gun modes."},
    {"Vehicle",
     "Repair and flip, Auto Drive, Vehicle Modifications (paint, presets, a police siren, nitrous), performance, "
     "Grip, Vehicle Jump, fuel and keys, the speedometer."},
    {"Teleport", "The waypoint, Undo Last Teleport, 1,400+ named places, your saved locations, coordinates."},
    {"Spawner", "Vehicles, peds and bodyguards."},
    {"World",
     "Time and weather, clear the area, freeze traffic, riot mode, traffic and peds, gravity, reveal the map."},
    {"NPC Inspector",
     "Director mode: scan, select and mark the peds around you, then command them, give them weapons or dress them."},
    {"Visuals",
     "ESP for peds and vehicles, waypoint marker, crosshair, game minimap blips, overlay radar, info panel, hide from "
     "capture."},
    {"Creator & Freecam", "Ghost Observer, detached freecam, clean recording mode."},
    {"Mission", "Force a mission fail."},
    {"Addons", "Pages added by other plugins that use Quorvane's addon API."},
    {"Settings",
     "Appearance, language, hotkeys (keyboard and controller), Remember Options, NEW tags, experimental options, turn "
     "everything off."},
};

const std::vector<Link> kSpawnerLinks = {
    {"Vehicle Spawner",
     "Every vehicle in the game by category, police, coast guard, military and taxi versions, no trackers, spawn "
     "inside, despawn previous, placement."},
    {"Ped Spawner",
     "Any ped in front of you: story characters, police, gangs, animals, by category or by name, and dressed as you "
     "like."},
    {"Bodyguards", "Armed guards that follow you, ride with you and fight anyone who comes for you."},
};


// Scans the registry from page 0 and gives the first match, or -1 when no page has the id. Page 0
// is the Main Menu, so the tests ask for a result above 0: that rules out a missing page and the
// Main Menu at once.
int findPage(const char* id) {
    for (int page = 0; page < menu::pageCount(); ++page)
        if (menu::pageAt(page)->id == id) return page;
    return -1;
}

// Checks that the rows are exactly these links with these targets, in order, with no action.
void expectLinks(const menu::Menu& page, const std::vector<Link>& links, const std::vector<int>& targets) {
    // Stops here on a count mismatch, since the loop indexes rows and links together. The ASSERT
    // leaves only this helper, and the calling test runs on. The targets aren't counted, so
    // callers must pass one for each link.
    ASSERT_EQ(page.rows.size(), links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        const menu::Row& row = page.rows[i];
        EXPECT_EQ(row.kind, menu::RowKind::Link) << i;
        EXPECT_EQ(row.key, links[i].label) << i;
        EXPECT_EQ(row.label, links[i].label) << i;
        EXPECT_EQ(row.description, links[i].description) << i;
        EXPECT_EQ(row.targetPage, targets[i]) << i;
        EXPECT_FALSE(row.action) << i;
    }
}

// The wardrobe's pages are the first feature pages, in their fixed order, its Clothing page for peds
// once; the Player page links the Wardrobe page.
TEST(MainMenu, TheWardrobesPagesComeFirstInTheirOrderAndThePlayerPageLinksThem) {
    main_menu::buildMenu();
    const char* const keys[] = {
        "wardrobe",          "wardrobe_clothing",     "wardrobe_body",          "wardrobe_category",
        "wardrobe_wearing",  "wardrobe_outfits",      "wardrobe_outfits_save",  "wardrobe_outfits_delete",
        "wardrobe_ped",      "wardrobe_live_wearing", "wardrobe_live_clothing", "wardrobe_live_body",
        "wardrobe_live_category", "wardrobe_live_outfits", "wardrobe_live_looks", "wardrobe_outfit_save",
        "wardrobe_outfit_delete", "wardrobe_extra",   "wardrobe_extra_group",
    };
    // Page 0 is the Main Menu, so key i belongs to page i + 1: the 19 wardrobe keys take pages 1
    // to 19.
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(menu::pageKey(static_cast<int>(i) + 1), keys[i]) << i;
    int peds = 0;
    for (int page = 0; page < menu::pageCount(); ++page) peds += menu::pageKey(page) == "wardrobe_ped";
    EXPECT_EQ(peds, 1);
    menu::Menu& player = *menu::pageAt(findPage("player"));
    menu::buildPage(findPage("player"));
    int links = 0;
    // Target 1 is the page "wardrobe", the first of the keys checked above.
    for (const menu::Row& row : player.rows) links += row.label == "Wardrobe" && row.targetPage == 1;
    EXPECT_EQ(links, 1);
}

TEST(MainMenu, TheMainMenuComesFirstAndLinksThePlayerWeaponsAndTeleportPagesAndTheSpawnerHubItsThreePages) {
    main_menu::buildMenu();
    const int pages = menu::pageCount();
    main_menu::buildMenu();
    EXPECT_EQ(menu::pageCount(), pages) << "a second build must hand out no further ids";

    ASSERT_GE(pages, 2);
    const menu::Menu& mainPage = *menu::pageAt(0);
    EXPECT_EQ(mainPage.title, "Main Menu");
    EXPECT_EQ(mainPage.id, "main_menu");
    ASSERT_TRUE(mainPage.builder);

    const int spawner = findPage("spawner");
    ASSERT_GT(spawner, 0);
    const menu::Menu& hub = *menu::pageAt(spawner);
    EXPECT_EQ(hub.title, "Spawner");
    // Without a builder the hub has its rows as soon as buildMenu is done, so the ids they point
    // at have to exist by then.
    EXPECT_FALSE(hub.builder);
    // The hub's pages, the Vehicle Spawner, the Ped Spawner and the Bodyguards, register before the hub.
    const int vehicleSpawner = findPage("vehicle_spawner");
    ASSERT_GT(vehicleSpawner, 0);
    EXPECT_LT(vehicleSpawner, spawner);
    const int pedSpawner = findPage("ped_spawner");
    ASSERT_GT(pedSpawner, 0);
    EXPECT_LT(pedSpawner, spawner);
    const int bodyguards = findPage("bodyguards");
    ASSERT_GT(bodyguards, 0);
    EXPECT_LT(bodyguards, spawner);
    expectLinks(hub, kSpawnerLinks, {vehicleSpawner, pedSpawner, bodyguards});

    const int player = findPage("player");
    ASSERT_GT(player, 0);
    const int teleport = findPage("teleport");
    ASSERT_GT(teleport, 0);
    const int settings = findPage("menu_settings");
    ASSERT_GT(settings, spawner) << "the Settings tree registers last";
    const int creatorFreecam = findPage("creator_freecam");
    ASSERT_GT(creatorFreecam, 0);
    const int weapons = findPage("weapons");
    ASSERT_GT(weapons, 0);
    const int world = findPage("world");
    ASSERT_GT(world, 0);
    const int mission = findPage("mission");
    ASSERT_GT(mission, 0);
    const int inspector = findPage("npc_inspector");
    ASSERT_GT(inspector, 0);
    // The Vehicle page links the Vehicle Modifications and Speedometer pages.
    const int vehicle = findPage("vehicle_options");
    ASSERT_GT(vehicle, 0);
    EXPECT_LT(vehicle, settings);
    // A missing page gives -1, which is below vehicle as well, so these two lines also check that
    // the pages exist.
    EXPECT_GT(findPage("vehicle_mods"), vehicle);
    EXPECT_GT(findPage("speedometer"), vehicle);
    // Auto Drive hangs under the Vehicle page, after Saved Vehicles, no longer at the end of the
    // Teleport page.
    const int autoDrive = findPage("auto_drive");
    ASSERT_GT(autoDrive, 0);
    const std::vector<menu::Row>& hubRows = menu::pageAt(vehicle)->rows;
    bool linked = false;
    // Starts at 1 because each row is looked at together with the one before it. With fewer than
    // two rows the loop doesn't run and linked stays false.
    for (size_t i = 1; i < hubRows.size(); ++i)
        linked |= hubRows[i].key == "Auto Drive" && hubRows[i].targetPage == autoDrive &&
                  hubRows[i - 1].key == "Saved Vehicles";
    EXPECT_TRUE(linked);
    for (const menu::Row& row : menu::pageAt(teleport)->rows) EXPECT_NE(row.key, "Auto Drive");
    menu::buildPage(0);
    // Entries 7 (Visuals) and 10 (Addons) are skipped because buildMenu doesn't register those
    // pages, which leaves 10 of the 12 links.
    expectLinks(mainPage,
                {kMainLinks[0], kMainLinks[1], kMainLinks[2], kMainLinks[3], kMainLinks[4], kMainLinks[5],
                 kMainLinks[6], kMainLinks[8], kMainLinks[9], kMainLinks[11]},
                {player, weapons, vehicle, teleport, spawner, world, inspector, creatorFreecam, mission, settings});
    // Building again must replace the rows: if they were appended, there would be 20.
    menu::buildPage(0);
    EXPECT_EQ(mainPage.rows.size(), 10u);
}

// The Creator & Freecam page's own rows, then the Clean Recording Mode switch the builder adds, which
// Remember Options never keeps.
TEST(MainMenu, TheCreatorAndFreecamPageEndsWithCleanRecordingMode) {
    main_menu::buildMenu();
    const int page = findPage("creator_freecam");
    ASSERT_GT(page, 0);
    const menu::Menu& freecam = *menu::pageAt(page);
    EXPECT_EQ(freecam.title, "Creator & Freecam");
    const char* labels[] = {"Ghost Observer Mode", "Detached Freecam", "Flight Speed", "FOV",
                            "Move Player to Camera", "Camera Mode", "Clean Recording Mode"};
    ASSERT_EQ(freecam.rows.size(), std::size(labels));
    for (size_t i = 0; i < std::size(labels); ++i) EXPECT_EQ(freecam.rows[i].label, labels[i]) << i;
    const menu::Row& clean = freecam.rows.back();
    EXPECT_EQ(clean.kind, menu::RowKind::Toggle);
    EXPECT_EQ(clean.description,
              "For OBS: while the menu is closed, Quorvane draws nothing (no marker, freecam bar or notifications). "
              "Hotkey: Settings > Hotkeys.");
    EXPECT_FALSE(clean.remembered);
}

// Page ids in the order of kMainLinks, entry for entry. Some differ from the label: Vehicle is
// vehicle_options and Settings is menu_settings.
constexpr const char* kMainKeys[] = {"player",  "weapons",       "vehicle_options", "teleport",
                                     "spawner", "world",         "npc_inspector",   "visuals",
                                     "creator_freecam", "mission", "addons",        "menu_settings"};

// A link whose page isn't registered is left out, and comes in at its place once the page is.
TEST(MainMenu, LeavesOutLinksToPagesNotRegistered) {
    main_menu::buildMenu();
    // These hold only while no earlier test has registered either page. This test adds visuals
    // itself and the next one adds addons, and both stay registered.
    ASSERT_EQ(findPage("visuals"), -1);
    ASSERT_EQ(findPage("addons"), -1);
    // Appends the expected links and their page ids for every main key but the absent ones. It
    // doesn't clear the two vectors, so the caller empties them before a second use.
    const auto shown = [](std::initializer_list<std::string> absent, std::vector<Link>* links, std::vector<int>* ids) {
        for (size_t i = 0; i < std::size(kMainKeys); ++i) {
            if (std::find(absent.begin(), absent.end(), kMainKeys[i]) != absent.end()) continue;
            links->push_back(kMainLinks[i]);
            ids->push_back(findPage(kMainKeys[i]));
        }
    };
    std::vector<Link> links;
    std::vector<int> ids;
    shown({"visuals", "addons"}, &links, &ids);
    menu::Menu page;
    main_menu::buildMainPage(page);
    expectLinks(page, links, ids);
    // This page is registered last, yet its link must come in as the eighth row, between NPC
    // Inspector and Creator & Freecam, taking the menu from 10 rows to 11.
    menu::newPage("Linked", "visuals");
    links.clear();
    ids.clear();
    shown({"addons"}, &links, &ids);
    menu::Menu later;
    main_menu::buildMainPage(later);
    expectLinks(later, links, ids);
}

// The links find their pages by key each time the Main Menu is built: pages registered after the
// menu (the Visuals', the Addons') come in at their places at the next build.
TEST(MainMenu, LinksEveryRegisteredPageInTheMenusOrderFoundByKeyWhenBuilt) {
    main_menu::buildMenu();
    // An earlier test leaves visuals registered in a full run, while this test run alone finds
    // neither page. Registering only what is missing suits both cases and avoids two pages with
    // one id.
    for (const char* key : {"visuals", "addons"})
        if (findPage(key) < 0) menu::newPage("Linked", key);
    std::vector<int> ids;
    for (const char* key : kMainKeys) ids.push_back(findPage(key));
    menu::Menu page;
    main_menu::buildMainPage(page);
    expectLinks(page, kMainLinks, ids);
}

TEST(MainMenu, SpawnerHubLinksItsRegisteredPagesInOrder) {
    main_menu::buildMenu();
    const int vehicles = findPage("vehicle_spawner");
    // The test of the hub above already expects both pages from buildMenu; newPage comes into play
    // only if one is missing.
    const int peds = findPage("ped_spawner") >= 0 ? findPage("ped_spawner") : menu::newPage("Ped Spawner", "ped_spawner");
    const int guards = findPage("bodyguards") >= 0 ? findPage("bodyguards") : menu::newPage("Bodyguards", "bodyguards");
    menu::Menu all;
    main_menu::addSpawnerLinks(all);
    expectLinks(all, kSpawnerLinks, {vehicles, peds, guards});
}

}  // namespace
