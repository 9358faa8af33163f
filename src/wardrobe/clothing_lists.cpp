/*
 * Builds the menu pages that browse the clothing catalog, once for the story character and once
 * for the targeted ped. A group page counts the catalog rows per category and adds a link for each
 * category worth showing; opening a link stores its category in the shared state and empties the
 * search, and the category page then lists the pieces from that state. Story rows are judged
 * against the wardrobe read at the start of the build, target rows against the ped's body and worn
 * pieces. Picking a row hands the change to the dressing modules, with the worn state the row was
 * built with.
 */
#include "wardrobe/clothing_lists.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/natives/player.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "wardrobe/extra_pieces.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/service.h"
#include "wardrobe/story_dressing.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"
#include "wardrobe/worn.h"

namespace clothing_lists {

namespace {

// Sizes the count arrays and doubles as the "nothing chosen yet" value, one past the last index,
// so it must stay equal to the length of the category table.
constexpr int kCategories = 43;

struct State {
    int storyCategory = kCategories;
    int targetCategory = kCategories;
    // The target's counts and the key of the body they were counted for: -1, no body yet.
    std::array<int, kCategories> targetCounts{};
    int countKey = -1;
};
State state;

// Answers from the last wardrobe read, so the page builders call readStoryWardrobe before they use
// it for men's or women's labels.
bool lastReadWasJason() { return story_wardrobe::cache().isJason == 1; }

std::vector<uint32_t> livePieceItems() {
    std::vector<uint32_t> items;
    for (const story_wardrobe::LivePiece& piece : story_wardrobe::storyLivePieces()) items.push_back(piece.item);
    return items;
}

bool holds(const std::vector<uint32_t>& items, uint32_t item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The group has to match too, because the name "Other" appears in both groups and would otherwise
// mix clothes with hair and body pieces.
bool sameName(const clothing::Category& a, const clothing::Category& b) {
    return a.group == b.group && std::string(a.name) == b.name;
}

// The rows a category page lists: those of every listing category with the chosen one's name and group.
bool underChosen(const clothing::CatalogItem& row, int chosen) {
    const clothing::Category* category = clothing::categoryAt(row.category);
    return category && sameName(*category, *clothing::categoryAt(chosen)) && !clothing::isBodyItem(row.item);
}

// Takes the row's text from the page title, so the builder must set the title first. The actions
// look the page up again when picked and hold no reference to the one being built.
void addSearchRows(menu::Menu& page) {
    page.addAction(util::format("Search in %s", page.title.c_str()), "Filter by name or colour.",
                   [] { askSearch(navigation::currentPage()); });
    if (!page.search.empty())
        page.addAction("Clear Search", "Show the whole category.", [] {
            if (menu::Menu* shown = menu::pageAt(navigation::currentPage())) shown->search.clear();
            navigation::refreshPage();
        });
}

// The link's before-open: the category page lists this category, its search starting empty.
std::function<void()> openCategory(int* chosen, int category, int categoryPage) {
    // Keeps a pointer to a field of the file's state, which outlives the menu rows. Emptying the
    // search keeps a filter typed for one category from hiding the pieces of the next.
    return [chosen, category, categoryPage] {
        *chosen = category;
        if (menu::Menu* target = menu::pageAt(categoryPage)) target->search.clear();
    };
}

std::string bodySentence(const clothing::CatalogItem& row) {
    return row.body == 1   ? i18n::translate(" Men's.")
           : row.body == 2 ? i18n::translate(" Women's.")
                           : std::string();
}

// The Extra Pieces link's before-open: the pages serve the story character, or the target.
std::function<void()> openExtraPieces(bool forStory) {
    return [forStory] { extra_pieces::setExtraForStory(forStory); };
}

// A piece the body has a version of: men's or women's by the body, one for both by its table.
bool fitsBody(const clothing::CatalogItem& row, const bodies::BodyInfo& body) {
    // Gendered pieces are settled by the body alone. A piece for both needs a 1 at its catalog row
    // in the look's version table, so the piece of row 7 is decided by entry 7; a look without a
    // table takes all such pieces.
    if (row.body == 1) return body.mens;
    if (row.body == 2) return !body.mens;
    const std::vector<uint8_t>* table = bodies::bodyVersionTable(body.lookId);
    return !table || (*table)[clothing::rowOf(row)] == 1;
}

bool listedForTarget(const clothing::CatalogItem& row, const bodies::BodyInfo& body, bool bothGenders) {
    return (bothGenders || fitsBody(row, body)) && !clothing::isBodyItem(row.item);
}

void countForTarget(const bodies::BodyInfo& body) {
    const bool bothGenders = ped_clothing::targetBothGenders();
    // Packs what the counts depend on into one number: bit 0 for a men's body, bit 1 for both
    // genders, the look above them. A men's body with look 2 and the switch off gives 1 | 0 | 12 =
    // 13. Look -1 adds 0, so its keys are 0 to 3 and still differ from the starting -1.
    const int key = (body.mens ? 1 : 0) | (bothGenders ? 2 : 0) | (4 * body.lookId + 4);
    if (key == state.countKey) return;
    state.countKey = key;
    // The loop below only adds, so the counts of the previous body must be cleared first.
    state.targetCounts.fill(0);
    for (const clothing::CatalogItem& row : clothing::tables().items)
        if (row.category < kCategories && listedForTarget(row, body, bothGenders)) ++state.targetCounts[row.category];
}

// The read comes first so that the failure row can tell of this very read, and that row stands
// above the links added afterwards.
void readAndTell(menu::Menu& page) {
    story_wardrobe::readStoryWardrobe();
    wardrobe_pages::addReadFailureRow(page);
}

}  // namespace

void buildClothingPage(menu::Menu& page) {
    readAndTell(page);
    addStoryCategoryLinks(page, clothing::kClothingGroup);
    page.addLink("Extra Pieces", wardrobe_pages::ids().extra,
                 "Pieces the game has outside its clothing catalog: from its kit tables and Jason's and Lucia's "
                 "story outfit sets, and the phone cases. They go on the live look (phone cases on the phone).",
                 openExtraPieces(true))
        .markExperimental()
        .setNewIn("0.11.0");
}

void buildBodyPage(menu::Menu& page) {
    readAndTell(page);
    addStoryCategoryLinks(page, clothing::kHairAndBodyGroup);
}

void addStoryCategoryLinks(menu::Menu& page, uint32_t group) {
    // Both arrays are indexed by listing category. The null test on categoryAt in the loop also
    // keeps a row with a category past the table from writing outside them.
    std::array<int, kCategories> total{}, owned{};
    const std::vector<uint32_t> live = livePieceItems();
    const bool bothGenders = wardrobe_pages::bothGenders();
    for (const clothing::CatalogItem& row : clothing::tables().items) {
        const clothing::Category* category = clothing::categoryAt(row.category);
        if (!category || category->group != group || clothing::isBodyItem(row.item)) continue;
        const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(row.item);
        // A piece made for another body still counts while it is worn or live on the character.
        if (!bothGenders && !bodies::fitsStoryBody(row) && !(entry && entry->worn) && !holds(live, row.item)) continue;
        ++total[row.category];
        owned[row.category] += entry != nullptr;
    }
    // A category with nothing to show counts as unlisted, so that one of its name after it is listed.
    std::array<int, kCategories> shown{};
    // With the switch for wardrobe items on, a category needs at least one owned piece to be
    // linked: 12 pieces with 3 owned keep the link, 12 with none owned lose it.
    for (int category = 0; category < kCategories; ++category)
        if (!wardrobe_pages::wardrobeItemsOnly() || owned[category] > 0) shown[category] = total[category];
    const int categoryPage = menu::pageByKey("wardrobe_category");
    for (const auto& [category, count] : listedCategories(clothing::categories(), shown, group, false)) {
        const std::string worn = story_wardrobe::wornLabelsInCategory(category);
        const int all = count, mine = owned[category];
        page.addLink(clothing::categoryLabel(category, lastReadWasJason()), categoryPage,
                     util::format("%d items, %d in the wardrobe. Wearing: %s", all, mine,
                                  worn.empty() ? i18n::translate("nothing").c_str() : worn.c_str()),
                     openCategory(&state.storyCategory, category, categoryPage))
            .setValueGetter([all, mine] {
                // The switch is read whenever the getter runs, while both counts are fixed at the
                // build: of 12 pieces with 3 owned, the link shows 3 with the switch on and 12
                // with it off.
                return util::formatPlain("%d", wardrobe_pages::wardrobeItemsOnly() ? mine : all);
            });
    }
}

void buildCategoryPage(menu::Menu& page) {
    // Until a link has chosen a category the value is 43, for which categoryAt returns null, and
    // underChosen dereferences that result without a test.
    if (state.storyCategory >= kCategories) return;
    // The order matters: the title's men's or women's label depends on this read, and the search
    // row takes its text from the title.
    story_wardrobe::readStoryWardrobe();
    page.title = clothing::categoryLabel(state.storyCategory, lastReadWasJason());
    addSearchRows(page);
    // Both sides are lowered before they are compared, so "RED" finds "Hat (Red)". The label is
    // matched as shown, after translation and with its gender tag.
    const std::string filter = util::toLower(page.search);
    const std::vector<story_wardrobe::LivePiece> live = story_wardrobe::storyLivePieces();
    const bool bothGenders = wardrobe_pages::bothGenders();
    for (const clothing::CatalogItem& row : clothing::tables().items) {
        if (!underChosen(row, state.storyCategory)) continue;
        const auto livePiece = std::find_if(live.begin(), live.end(),
                                            [&](const story_wardrobe::LivePiece& p) { return p.item == row.item; });
        const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(row.item);
        const bool fits = bodies::fitsStoryBody(row);
        const bool worn = entry && entry->worn;
        if (livePiece == live.end() && !fits && !worn) continue;
        const std::string label = clothing::catalogLabel(row) + clothing::genderTag(row, bothGenders || !fits);
        if (!filter.empty() && util::toLower(label).find(filter) == std::string::npos) continue;
        const uint32_t item = row.item;
        // Handled before the test for wardrobe items only, so a live piece stays listed and can be
        // taken off though it has no wardrobe entry. Its removal needs the category it was put on
        // in, which is why the live piece is looked up and not just its hash.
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
        // Worn implies an entry, so the order of the tests gives three states: worn, owned but not
        // worn, and not owned. The value text further down follows the same order.
        const std::string what = worn    ? i18n::translate("Wearing it now (select to take it off)")
                                  : entry ? i18n::translate("Select to put it on")
                                          : i18n::translate("Not in the wardrobe yet: select to add it and put it on");
        const std::string body = bodySentence(row);
        page.addAction(label,
                       util::format("%s. Item 0x%08X.%s", what.c_str(), item, body.c_str()) + clothing::itemNotes(row),
                       [item, label, worn] { story_dressing::queueStoryPiece(item, label, !worn); })
            .setValueText(worn    ? i18n::translate("Wearing")
                          : entry ? i18n::translate("Owned")
                                  : i18n::translate("Add"));
    }
}

void buildLiveClothingPage(menu::Menu& page) {
    addLiveCategoryLinks(page, clothing::kClothingGroup, bodies::targetBody());
    page.addLink("Extra Pieces", wardrobe_pages::ids().extra,
                 "Pieces the game has outside its clothing catalog: from its kit tables (NPC and shop-display hats, "
                 "glasses, shoes, bags...) and Jason's and Lucia's story outfit sets. They have no names in the "
                 "game's files.",
                 openExtraPieces(false))
        .markExperimental()
        .setNewIn("0.11.0");
}

void buildLiveBodyPage(menu::Menu& page) {
    addLiveCategoryLinks(page, clothing::kHairAndBodyGroup, bodies::targetBody());
}

// Counts first, since the links are made from the stored counts. Merging is on because the
// category page lists the pieces of both categories that share a name: counts of 5 and 3 make one
// link showing 8.
void addLiveCategoryLinks(menu::Menu& page, uint32_t group, const bodies::BodyInfo& body) {
    countForTarget(body);
    const int categoryPage = menu::pageByKey("wardrobe_live_category");
    for (const auto& [category, count] : listedCategories(clothing::categories(), state.targetCounts, group, true))
        page.addLink(clothing::categoryLabel(category, body.mens), categoryPage,
                     util::format("%d items. Select one to put it on.", count),
                     openCategory(&state.targetCategory, category, categoryPage))
            .setValueText(util::formatPlain("%d", count));
}

void buildLiveCategoryPage(menu::Menu& page) {
    if (state.targetCategory >= kCategories) return;
    // Read once for the whole build, so that the title, the filter and the version check all speak
    // of the same body.
    const bodies::BodyInfo body = bodies::targetBody();
    page.title = clothing::categoryLabel(state.targetCategory, body.mens);
    addSearchRows(page);
    const std::string filter = util::toLower(page.search);
    const Entity ped = ped_clothing::currentTarget();
    std::vector<uint32_t> worn;
    // Without a living target the worn list stays empty, so the page still lists the pieces and
    // each row offers to put its piece on.
    if (one_piece::isPedAlive(ped))
        for (const worn::PedPiece& piece : worn::pedPieces(ped, nullptr)) worn.push_back(piece.item);
    const bool bothGenders = ped_clothing::targetBothGenders();
    for (const clothing::CatalogItem& row : clothing::tables().items) {
        if (!underChosen(row, state.targetCategory) || !listedForTarget(row, body, bothGenders)) continue;
        const std::string label = clothing::catalogLabel(row) + clothing::genderTag(row, bothGenders);
        if (!filter.empty() && util::toLower(label).find(filter) == std::string::npos) continue;
        const uint32_t item = row.item;
        const bool wearing = holds(worn, item);
        const std::string body = bodySentence(row);
        // The worn state is captured with the row, so a pick does what the row's text says even if
        // the ped's clothes have changed since the build.
        page.addAction(label,
                       (wearing ? util::format("Wearing it now: select to take it off. Item 0x%08X.%s", item,
                                               body.c_str())
                                : util::format("Select to put it on. Item 0x%08X.%s", item, body.c_str())) +
                           clothing::itemNotes(row),
                       [item, label, wearing] {
                           // A worn piece comes off whatever category it is worn in.
                           if (wearing)
                               ped_clothing::takePieceOffTarget(item, 0, label);
                           else
                               ped_clothing::putPieceOnTarget(item, label);
                       })
            .setValueText(wearing ? i18n::translate("Wearing") : i18n::translate("Put On"));
    }
}

std::vector<std::pair<int, int>> listedCategories(std::span<const clothing::Category> categories,
                                                  std::span<const int> counts, uint32_t group, bool merge) {
    std::vector<std::pair<int, int>> listed;
    for (size_t category = 0; category < categories.size() && category < counts.size(); ++category) {
        // Empty categories are passed over before names are compared, so counts of 0 and 4 under
        // one name list the second index with 4. Counts of 3 and 2 list the first index, with 5
        // when merging and 3 when not.
        if (categories[category].group != group || counts[category] == 0) continue;
        const auto named = std::find_if(listed.begin(), listed.end(), [&](const std::pair<int, int>& earlier) {
            return sameName(categories[earlier.first], categories[category]);
        });
        if (named == listed.end())
            listed.emplace_back(static_cast<int>(category), counts[category]);
        else if (merge)
            named->second += counts[category];
    }
    return listed;
}

// Carries the page index into the callback and looks the page up again there, since the text
// arrives later and the page may be gone by then. The refresh rebuilds the list with the new
// filter; empty text brings the whole category back.
void askSearch(int page) {
    const menu::Menu* searched = menu::pageAt(page);
    if (!searched) return;
    text_entry::beginTextEntry("Search (part of a name or colour):", searched->search,
                               [page](const std::string& typed) {
                                   if (menu::Menu* shown = menu::pageAt(page)) shown->search = typed;
                                   navigation::refreshPage();
                               });
}

// Assigns into the same object, so pointers held by links already built stay valid. The count key
// returns to -1, which makes the next target page count afresh.
void resetState() { state = State{}; }

}  // namespace clothing_lists
