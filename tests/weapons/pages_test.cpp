/*
 * Builds the weapon pages and reads them back through the menu, checking their order, links, row
 * texts and ranges, then presses a few rows against the simulated game. buildPages returns the
 * index of the first page it registers, and the tests reach the other pages by their offset from
 * it, so a change in the registration order moves every offset used here. The first two tests need
 * nothing but the menu's data. The last two run on the shared weapons fixture, which gives them a
 * fresh game and an unbuilt catalog.
 */
#include "weapons/weapon_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "ui/menu.h"
#include "weapons/loadouts.h"
#include "weapons_support.h"

namespace {

// The first row with the key wins, and null means there is none. The pointer leads into the page's
// own rows, so use it before anything refills that page.
const menu::Row* rowOf(const menu::Menu& page, const std::string& key) {
    for (const menu::Row& row : page.rows)
        if (row.key == key) return &row;
    return nullptr;
}

// The tree registers its eight pages in a row, the three loadout pages in their place, and the
// Weapons page's links reach the pages of its tree.
TEST(WeaponPages, TheTreeRegistersItsPagesInOrderAndTheWeaponsPageLinksThem) {
    // Counted before the build, so the test holds however many pages are registered already: with
    // 8 there, the Weapons page is 8 and the gun modes page 15.
    const int first = menu::pageCount();
    const int weapons = weapon_pages::buildPages();
    EXPECT_EQ(weapons, first);
    const std::vector<std::string> ids = {"weapons",      "loadouts",        "loadout_builder", "loadout_saved",
                                          "give_weapons", "weapon_category", "ammo",            "gun_modes"};
    // Asserted, not expected, because the loop below dereferences each page it asks for.
    ASSERT_EQ(menu::pageCount(), first + static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(menu::pageAt(first + static_cast<int>(i))->id, ids[i]);

    const menu::Menu& page = *menu::pageAt(weapons);
    // The offsets are positions in ids: 4 is give_weapons, 6 is ammo and 7 is gun_modes.
    const std::vector<std::pair<std::string, int>> links = {
        {"Loadouts", first + 1}, {"Give Weapons", first + 4}, {"Ammo", first + 6}, {"Bullets & Gun Modes", first + 7}};
    // Four links plus two make six rows, which covers the fixed indices 4 and 5 read below.
    // Further rows may follow.
    ASSERT_GE(page.rows.size(), links.size() + 2);
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(page.rows[i].key, links[i].first);
        EXPECT_EQ(page.rows[i].targetPage, links[i].second) << links[i].first;
    }
    EXPECT_EQ(page.rows[4].key, "Drop Current Weapon");
    EXPECT_EQ(page.rows[5].key, "Current Weapon");
}

// What the Ammo and Bullets & Gun Modes rows say, and the values the gun-mode rows step through.
TEST(WeaponPages, TheAmmoAndGunModeRowsSayWhatTheyDo) {
    const int first = weapon_pages::buildPages();
    const menu::Menu& ammo = *menu::pageAt(first + 6);
    const menu::Menu& gunModes = *menu::pageAt(first + 7);
    struct Expected {
        const menu::Menu* page;
        const char* key;
        menu::RowKind kind;
        const char* description;
    };
    const Expected rows[] = {
        {&ammo, "Refill All Ammo", menu::RowKind::Action, "Max ammo for every weapon."},
        {&ammo, "Infinite Ammo", menu::RowKind::Toggle, "Keeps the weapon in your hands full."},
        {&ammo, "No Reload", menu::RowKind::Toggle, "Bottomless magazine."},
        {&ammo, "Remove All Ammo", menu::RowKind::Action, "Empties every weapon."},
        {&gunModes, "Impact Effect", menu::RowKind::List, "What happens where your shots land."},
        {&gunModes, "Explosion Type", menu::RowKind::Int, "The game's explosion type for Explosive rounds."},
        {&gunModes, "Explosion Size", menu::RowKind::Float, "Explosion scale."},
        {&gunModes, "Explosion Sound", menu::RowKind::Toggle, "Audible explosions."},
        {&gunModes, "One-Hit Kills", menu::RowKind::Toggle, "Any ped you shoot dies at once."},
    };
    // A missing row ends the test here, which is why the lookups after the loop use their result
    // without a null check.
    for (const Expected& e : rows) {
        const menu::Row* row = rowOf(*e.page, e.key);
        ASSERT_NE(row, nullptr) << e.key;
        EXPECT_EQ(row->kind, e.kind) << e.key;
        EXPECT_EQ(row->description, e.description) << e.key;
    }
    EXPECT_EQ(rowOf(gunModes, "Impact Effect")->options,
              (std::vector<std::string>{"Off", "Explosive", "Incendiary", "Teleport Gun", "Delete Gun", "Force Gun"}));
    const menu::Row& type = *rowOf(gunModes, "Explosion Type");
    EXPECT_EQ(std::vector<int>({type.intMin, type.intMax, type.intStep}), std::vector<int>({0, 80, 1}));
    EXPECT_STREQ(type.format, "%d");
    // The floats are compared exactly, so the row has to be built from these very values.
    const menu::Row& size = *rowOf(gunModes, "Explosion Size");
    EXPECT_EQ(std::vector<float>({size.floatMin, size.floatMax, size.floatStep}),
              std::vector<float>({0.1f, 10.0f, 0.1f}));
    EXPECT_STREQ(size.format, "%.1fx");
}

using WeaponPagesInGame = weapons_support::WeaponsTest;

// The menu may be opened before the models are checked and before anything asked for the catalog.
TEST_F(WeaponPagesInGame, CurrentWeaponNamesTheWeaponInTheHandsBeforeAnythingElseBuiltTheCatalog) {
    constexpr uint32_t kKozlov = 0x5DD5E66D;
    sim_addWeapon(kKozlov, 1, util::joaat("GROUP_RIFLE"), 3, 0xA0000021, 300);
    const Entity player = sim_playerPed();
    // The order matters: the game must know the weapon before it can be given, and the ped must
    // carry it before it can be in the hands.
    sim_giveWeaponNow(player, kKozlov);
    sim_setPedCurrentWeapon(player, kKozlov);
    // The fixture has just reset the catalog and nothing here rebuilds it, so the name can only
    // come out if reading the row's text gets the catalog built.
    const menu::Row* current = rowOf(*menu::pageAt(weapon_pages::buildPages()), "Current Weapon");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->valueText(), "Kozlov KZ-59");
}

// A weapon given from its category page is in the carried list at once, not when the list is next due.
TEST_F(WeaponPagesInGame, AWeaponGivenFromItsCategoryIsCarriedAtOnce) {
    constexpr uint32_t kKozlov = 0x5DD5E66D;
    sim_addWeapon(kKozlov, 1, util::joaat("GROUP_RIFLE"), 3, 0xA0000021, 300);
    // The fixture does not reset the loadouts, so a carried list from an earlier test could
    // otherwise linger.
    loadouts::resetLoadouts();
    const int first = weapon_pages::buildPages();
    menu::buildPage(first + 4);
    const menu::Row* rifles = rowOf(*menu::pageAt(first + 4), "Assault Rifles");
    ASSERT_NE(rifles, nullptr);
    // Pressing the category row decides what the category page shows, so it comes before that page
    // is built.
    rifles->action();
    menu::buildPage(first + 5);
    const menu::Row* kozlov = rowOf(*menu::pageAt(first + 5), "Kozlov KZ-59");
    ASSERT_NE(kozlov, nullptr);
    // This read gives the last check its meaning: a list held over from here would still be empty
    // after the give.
    EXPECT_TRUE(loadouts::carriedWeapons().empty());
    kozlov->action();
    // The give runs as a worker job, so frames must pass before it lands. The loop stops once no
    // job is left, or after 600 frames.
    for (int frame = 0; frame < 600 && jobs::busy(); ++frame) sim_runFrames(1);
    EXPECT_EQ(loadouts::carriedWeapons(), std::vector<uint32_t>{kKozlov});
}


}  // namespace
