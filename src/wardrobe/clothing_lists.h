#pragma once
// The story character's catalog lists: the Clothing and Hair & Body pages, one link per listing
// category of their group with its counts, and the category page that lists its pieces, each a row
// that puts it on or takes it off through the wardrobe.
//
// Owns the category the story category page lists.
// Uses the catalog, the body fit, the story wardrobe and dressing of this folder, the Wardrobe
// pages' switches and read-failure row, the menu and its text entry.
// Runs on the UI script; the rows' actions queue worker jobs.
#include <cstdint>

namespace menu {
struct Menu;
}

namespace clothing_lists {

// The builders of "wardrobe_clothing" (group 0) and "wardrobe_body" (group 1).
void buildClothingPage(menu::Menu& page);
void buildBodyPage(menu::Menu& page);
// One link per listing category of the group that has pieces for the story character.
void addStoryCategoryLinks(menu::Menu& page, uint32_t group);
// The builder of "wardrobe_category": the pieces of the chosen category.
void buildCategoryPage(menu::Menu& page);

// Asks for the text the page's list is narrowed by (case aside), and shows the page narrowed.
void askSearch(int page);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace clothing_lists
