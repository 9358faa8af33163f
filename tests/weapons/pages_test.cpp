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

const ui::Row* rowOf(const ui::Menu& page, const std::string& key) {
    for (const ui::Row& row : page.rows)
        if (row.key == key) return &row;
    return nullptr;
}

// The tree registers its eight pages in a row, the three loadout pages in their place, and the
// Weapons page's links reach the pages of its tree.
TEST(WeaponPages, TheTreeRegistersItsPagesInOrderAndTheWeaponsPageLinksThem) {
    const int first = ui::pageCount();
    const int weapons = weapons::buildPages();
    EXPECT_EQ(weapons, first);
    const std::vector<std::string> ids = {"weapons",      "loadouts",        "loadout_builder", "loadout_saved",
                                          "give_weapons", "weapon_category", "ammo",            "gun_modes"};
    ASSERT_EQ(ui::pageCount(), first + static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ui::pageAt(first + static_cast<int>(i))->id, ids[i]);

    const ui::Menu& page = *ui::pageAt(weapons);
    const std::vector<std::pair<std::string, int>> links = {
        {"Loadouts", first + 1}, {"Give Weapons", first + 4}, {"Ammo", first + 6}, {"Bullets & Gun Modes", first + 7}};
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
    const int first = weapons::buildPages();
    const ui::Menu& ammo = *ui::pageAt(first + 6);
    const ui::Menu& gunModes = *ui::pageAt(first + 7);
    struct Expected {
        const ui::Menu* page;
        const char* key;
        ui::RowKind kind;
        const char* description;
    };
    const Expected rows[] = {
        {&ammo, "Refill All Ammo", ui::RowKind::Action, "Max ammo for every weapon."},
        {&ammo, "Infinite Ammo", ui::RowKind::Toggle, "Keeps the weapon in your hands full."},
        {&ammo, "No Reload", ui::RowKind::Toggle, "Bottomless magazine."},
        {&ammo, "Remove All Ammo", ui::RowKind::Action, "Empties every weapon."},
        {&gunModes, "Impact Effect", ui::RowKind::List, "What happens where your shots land."},
        {&gunModes, "Explosion Type", ui::RowKind::Int, "The game's explosion type for Explosive rounds."},
        {&gunModes, "Explosion Size", ui::RowKind::Float, "Explosion scale."},
        {&gunModes, "Explosion Sound", ui::RowKind::Toggle, "Audible explosions."},
        {&gunModes, "One-Hit Kills", ui::RowKind::Toggle, "Any ped you shoot dies at once."},
    };
    for (const Expected& e : rows) {
        const ui::Row* row = rowOf(*e.page, e.key);
        ASSERT_NE(row, nullptr) << e.key;
        EXPECT_EQ(row->kind, e.kind) << e.key;
        EXPECT_EQ(row->description, e.description) << e.key;
    }
    EXPECT_EQ(rowOf(gunModes, "Impact Effect")->options,
              (std::vector<std::string>{"Off", "Explosive", "Incendiary", "Teleport Gun", "Delete Gun", "Force Gun"}));
    const ui::Row& type = *rowOf(gunModes, "Explosion Type");
    EXPECT_EQ(std::vector<int>({type.intMin, type.intMax, type.intStep}), std::vector<int>({0, 80, 1}));
    EXPECT_STREQ(type.format, "%d");
    const ui::Row& size = *rowOf(gunModes, "Explosion Size");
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
    sim_giveWeaponNow(player, kKozlov);
    sim_setPedCurrentWeapon(player, kKozlov);
    const ui::Row* current = rowOf(*ui::pageAt(weapons::buildPages()), "Current Weapon");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->valueText(), "Kozlov KZ-59");
}

// A weapon given from its category page is in the carried list at once, not when the list is next due.
TEST_F(WeaponPagesInGame, AWeaponGivenFromItsCategoryIsCarriedAtOnce) {
    constexpr uint32_t kKozlov = 0x5DD5E66D;
    sim_addWeapon(kKozlov, 1, util::joaat("GROUP_RIFLE"), 3, 0xA0000021, 300);
    weapons::resetLoadouts();
    const int first = weapons::buildPages();
    ui::buildPage(first + 4);
    const ui::Row* rifles = rowOf(*ui::pageAt(first + 4), "Assault Rifles");
    ASSERT_NE(rifles, nullptr);
    rifles->action();
    ui::buildPage(first + 5);
    const ui::Row* kozlov = rowOf(*ui::pageAt(first + 5), "Kozlov KZ-59");
    ASSERT_NE(kozlov, nullptr);
    EXPECT_TRUE(weapons::carriedWeapons().empty());
    kozlov->action();
    for (int frame = 0; frame < 600 && jobs::busy(); ++frame) sim_runFrames(1);
    EXPECT_EQ(weapons::carriedWeapons(), std::vector<uint32_t>{kKozlov});
}


}  // namespace
