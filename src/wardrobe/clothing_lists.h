#pragma once
// The catalog lists, in two families: the story character's Clothing and Hair & Body pages, one link
// per listing category of their group with its counts, and the category page that lists its pieces,
// each a row that puts it on or takes it off through the wardrobe; and the same pages for the
// Clothing-for-peds target, whose rows dress that ped live.
//
// Owns the category each category page lists, and the target's counts per category with the body
// they were counted for.
// Uses the catalog, the bodies, the story wardrobe and dressing, the worn pieces, one piece and the
// Extra Pieces pages of this folder, the wardrobe's slots (the target, its Both Genders, its
// dressing), the Wardrobe pages' switches and read-failure row, the menu and its text entry.
// Runs on the UI script; the rows' actions queue worker jobs.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "wardrobe/bodies.h"
#include "wardrobe/clothing.h"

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

// The builders of "wardrobe_live_clothing" (group 0) and "wardrobe_live_body" (group 1).
void buildLiveClothingPage(menu::Menu& page);
void buildLiveBodyPage(menu::Menu& page);
// One link per listing category of the group that has pieces for the body, counts kept per body.
void addLiveCategoryLinks(menu::Menu& page, uint32_t group, const bodies::BodyInfo& body);
// The builder of "wardrobe_live_category": the pieces of the chosen category for the target.
void buildLiveCategoryPage(menu::Menu& page);

// The categories of the group a list links, in index order with their counts: those with a count,
// the later of two with one name left out; with merge, the one listed counts the pieces of both.
std::vector<std::pair<int, int>> listedCategories(std::span<const clothing::Category> categories,
                                                  std::span<const int> counts, uint32_t group, bool merge);

// Asks for the text the page's list is narrowed by (case aside), and shows the page narrowed.
void askSearch(int page);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace clothing_lists
