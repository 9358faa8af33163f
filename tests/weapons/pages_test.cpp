#include "weapons/weapon_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/menu.h"

namespace {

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

}  // namespace
