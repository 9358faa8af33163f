#include "wardrobe/clothing_lists.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "wardrobe/bodies.h"
#include "wardrobe/clothing.h"
#include "wardrobe/story_dressing.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/wardrobe_pages.h"

namespace clothing_lists {

namespace {

constexpr int kCategories = 43;

struct State {
    int storyCategory = kCategories;
};
State state;

bool lastReadWasJason() { return story_wardrobe::cache().isJason == 1; }

std::vector<uint32_t> livePieceItems() {
    std::vector<uint32_t> items;
    for (const story_wardrobe::LivePiece& piece : story_wardrobe::storyLivePieces()) items.push_back(piece.item);
    return items;
}

bool holds(const std::vector<uint32_t>& items, uint32_t item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A category listed under the name of an earlier one of its group isn't listed again.
bool nameListedBefore(int category) {
    const clothing::Category* own = clothing::categoryAt(category);
    for (int earlier = 0; earlier < category; ++earlier) {
        const clothing::Category* other = clothing::categoryAt(earlier);
        if (other->group == own->group && std::string(other->name) == own->name) return true;
    }
    return false;
}

void readAndTell(menu::Menu& page) {
    story_wardrobe::readStoryWardrobe();
    wardrobe_pages::addReadFailureRow(page);
}

}  // namespace

void buildClothingPage(menu::Menu& page) {
    readAndTell(page);
    addStoryCategoryLinks(page, clothing::kClothingGroup);
}

void buildBodyPage(menu::Menu& page) {
    readAndTell(page);
    addStoryCategoryLinks(page, clothing::kHairAndBodyGroup);
}

void addStoryCategoryLinks(menu::Menu& page, uint32_t group) {
    std::array<int, kCategories> total{}, owned{};
    const std::vector<uint32_t> live = livePieceItems();
    const bool bothGenders = wardrobe_pages::bothGenders();
    for (const clothing::CatalogItem& row : clothing::tables().items) {
        const clothing::Category* category = clothing::categoryAt(row.category);
        if (!category || category->group != group || clothing::isBodyItem(row.item)) continue;
        const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(row.item);
        if (!bothGenders && !bodies::fitsStoryBody(row) && !(entry && entry->worn) && !holds(live, row.item)) continue;
        ++total[row.category];
        owned[row.category] += entry != nullptr;
    }
    const int categoryPage = menu::pageByKey("wardrobe_category");
    for (int category = 0; category < kCategories; ++category) {
        if (clothing::categoryAt(category)->group != group || total[category] == 0) continue;
        if (wardrobe_pages::wardrobeItemsOnly() && owned[category] == 0) continue;
        if (nameListedBefore(category)) continue;
        const std::string worn = story_wardrobe::wornLabelsInCategory(category);
        const int all = total[category], mine = owned[category];
        page.addLink(clothing::categoryLabel(category, lastReadWasJason()), categoryPage,
                     util::format("%d items, %d in the wardrobe. Wearing: %s", all, mine,
                                  worn.empty() ? i18n::translate("nothing").c_str() : worn.c_str()),
                     [category, categoryPage] {
                         state.storyCategory = category;
                         if (menu::Menu* target = menu::pageAt(categoryPage)) target->search.clear();
                     })
            .setValueGetter([all, mine] {
                return util::formatPlain("%d", wardrobe_pages::wardrobeItemsOnly() ? mine : all);
            });
    }
}

void buildCategoryPage(menu::Menu& page) {
    if (state.storyCategory >= kCategories) return;
    story_wardrobe::readStoryWardrobe();
    page.title = clothing::categoryLabel(state.storyCategory, lastReadWasJason());
    page.addAction(util::format("Search in %s", page.title.c_str()), "Filter by name or colour.",
                   [] { askSearch(navigation::currentPage()); });
    if (!page.search.empty())
        page.addAction("Clear Search", "Show the whole category.", [] {
            if (menu::Menu* shown = menu::pageAt(navigation::currentPage())) shown->search.clear();
            navigation::refreshPage();
        });
    const std::string filter = util::toLower(page.search);
    const std::vector<story_wardrobe::LivePiece> live = story_wardrobe::storyLivePieces();
    const clothing::Category* chosen = clothing::categoryAt(state.storyCategory);
    const bool bothGenders = wardrobe_pages::bothGenders();
    for (const clothing::CatalogItem& row : clothing::tables().items) {
        const clothing::Category* category = clothing::categoryAt(row.category);
        if (!category || category->group != chosen->group || std::string(category->name) != chosen->name ||
            clothing::isBodyItem(row.item))
            continue;
        const auto livePiece = std::find_if(live.begin(), live.end(),
                                            [&](const story_wardrobe::LivePiece& p) { return p.item == row.item; });
        const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(row.item);
        const bool fits = bodies::fitsStoryBody(row);
        const bool worn = entry && entry->worn;
        if (livePiece == live.end() && !fits && !worn) continue;
        const std::string label = clothing::catalogLabel(row) + clothing::genderTag(row, bothGenders || !fits);
        if (!filter.empty() && util::toLower(label).find(filter) == std::string::npos) continue;
        const uint32_t item = row.item;
        if (livePiece != live.end()) {
            const uint32_t pieceCategory = livePiece->category;
            page.addAction(label,
                           util::format("Put on by Quorvane, not in the wardrobe (the game wouldn't add it). Select "
                                        "to take it off. Item 0x%08X.",
                                        item),
                           [item, pieceCategory, label] {
                               wardrobe_pages::queueTakePieceOff(item, pieceCategory, label);
                           })
                .setValueText(i18n::translate("Wearing"));
            continue;
        }
        if (wardrobe_pages::wardrobeItemsOnly() && !entry) continue;
        const std::string what = worn    ? i18n::translate("Wearing it now (select to take it off)")
                                  : entry ? i18n::translate("Select to put it on")
                                          : i18n::translate("Not in the wardrobe yet: select to add it and put it on");
        const std::string body = row.body == 1   ? i18n::translate(" Men's.")
                                 : row.body == 2 ? i18n::translate(" Women's.")
                                                 : std::string();
        page.addAction(label,
                       util::format("%s. Item 0x%08X.%s", what.c_str(), item, body.c_str()) + clothing::itemNotes(row),
                       [item, label, worn] { story_dressing::queueStoryPiece(item, label, !worn); })
            .setValueText(worn    ? i18n::translate("Wearing")
                          : entry ? i18n::translate("Owned")
                                  : i18n::translate("Add"));
    }
}

void askSearch(int page) {
    const menu::Menu* searched = menu::pageAt(page);
    if (!searched) return;
    text_entry::beginTextEntry("Search (part of a name or colour):", searched->search,
                               [page](const std::string& typed) {
                                   if (menu::Menu* shown = menu::pageAt(page)) shown->search = typed;
                                   navigation::refreshPage();
                               });
}

void resetState() { state = State{}; }

}  // namespace clothing_lists
