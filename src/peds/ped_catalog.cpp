/*
 * Builds the ped catalog's menu pages from the model entries and supplies the names shown for
 * them. Choosing a link stores in the shared `state` which category or animal group was picked,
 * and the links of the catalog list also store whether rows spawn or become a model; the page
 * builders read that state afterwards. The category and search pages both end in `addModelRows`,
 * which filters, removes duplicates and adds the rows that queue the work. Lists travel as indices
 * into the ped entries, resolved through `entryAt`, and search text lives on the menu page itself.
 */
#include "peds/ped_catalog.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "peds/model_changer.h"
#include "peds/ped_pages.h"
#include "peds/ped_spawner.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

constexpr std::string_view kAnimals = "Animals";
constexpr std::string_view kNameTag = "name=";

// What the catalog pages show: the UI script's alone.
struct State {
    bool spawnMode = false;
    // At -1 the page takes its rows and title from `groupIndices` and `groupTitle`; otherwise this
    // is a position in models::categories and those two are ignored.
    int categoryIndex = 0;  // -1: the Category page shows an animal group
    std::vector<int> groupIndices;
    std::string groupTitle;
    bool showRejected = false;
};
State state;

const std::vector<models::Entry>& pedEntries() { return models::entries(models::kPeds); }

// Null for an index outside the catalog, so callers can skip a bad index instead of reading past
// the end.
const models::Entry* entryAt(int index) {
    const std::vector<models::Entry>& entries = pedEntries();
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? &entries[static_cast<size_t>(index)] : nullptr;
}

// `check` is 1 for accepted and -1 for rejected; other values mean not checked yet, and those
// entries are listed.
bool listed(const models::Entry& entry) { return state.showRejected || entry.check != -1; }

int listedCount(const std::vector<int>& indices) {
    int count = 0;
    for (const int index : indices)
        if (const models::Entry* entry = entryAt(index); entry && listed(*entry)) ++count;
    return count;
}

// Only the text is lower-cased here; a needle with capitals would never match.
bool holds(const std::string& text, const std::string& lowerNeedle) {
    return util::toLower(text).find(lowerNeedle) != std::string::npos;
}

std::string translatedName(const models::Entry& entry) {
    return i18n::translateName("ped", entry.name, ped_catalog::entryLabel(entry));
}

// The category and group links share one page, so a search typed in the last one would otherwise
// go on filtering the next.
void clearCategorySearch() {
    if (menu::Menu* category = menu::pageAt(ped_pages::ids().category)) category->search.clear();
}

// `part` picks the piece of the category name to compare: in "Animals/Birds/Sky", 1 is "Birds" and
// 2 is "Sky". A group with nothing to list gets no link.
void addAnimalGroupLink(menu::Menu& page, const char* label, int part, const char* filter,
                        const char* descriptionFormat) {
    std::vector<int> indices = ped_catalog::animalIndices(part, filter);
    const int count = listedCount(indices);
    if (count == 0) return;
    const std::string title = i18n::translateName("category", label, label);
    // The link keeps its own copy of the indices, counted before they are moved into it. It leaves
    // `spawnMode` alone, so the mode chosen on the way to the Animals page still holds.
    page.addLink(title, ped_pages::ids().category, util::format(descriptionFormat, count),
                 [indices = std::move(indices), title] {
                     state.categoryIndex = -1;
                     state.groupIndices = indices;
                     state.groupTitle = title;
                     clearCategorySearch();
                 })
        .setKey(label)
        .setValueText(util::formatPlain("%d", count));
}

}  // namespace

namespace ped_catalog {

// A key outside the catalog is shown as 16 hex digits, so 0x1A becomes 0x000000000000001A.
std::string modelKeyText(ModelKey key) {
    if (const models::Entry* entry = models::findByKey(models::kPeds, key)) return translatedName(*entry);
    return util::format("0x%016llX", static_cast<unsigned long long>(key));
}

// A "name=" tag overrides the name derived from the model name. It ends at the next ";" or at the
// end of the tags, so "name=Red Fox;a=b" gives "Red Fox".
std::string entryLabel(const models::Entry& entry) {
    const size_t at = entry.tags.find(kNameTag);
    if (at == std::string_view::npos) return models::displayName(entry.name);
    const size_t from = at + kNameTag.size();
    const size_t end = entry.tags.find(';', from);
    return std::string(entry.tags.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

void addCatalogRows(menu::Menu& page, bool spawnMode) {
    page.addLink("Search All Peds", ped_pages::ids().search,
                 spawnMode ? "Find a ped by name and spawn it." : "Find a ped model by name.",
                 [spawnMode] { state.spawnMode = spawnMode; });
    const std::vector<models::Category>& categories = models::categories(models::kPeds);
    // The total is summed in a pass of its own because the single Animals link is added at the
    // first animal category with something to list, before the later ones are reached.
    int animals = 0;
    for (const models::Category& category : categories)
        if (isAnimalCategory(category.name)) animals += listedCount(category.indices);
    bool animalsLinked = false;
    for (size_t i = 0; i < categories.size(); ++i) {
        const models::Category& category = categories[i];
        const int count = listedCount(category.indices);
        if (count == 0) continue;
        if (isAnimalCategory(category.name)) {
            // Later animal categories are already covered by that link and its total.
            if (animalsLinked) continue;
            animalsLinked = true;
            page.addLink("Animals", ped_pages::ids().animals,
                         spawnMode ? util::format("%d animals by class (mammals, birds, reptiles, fish...) and habitat "
                                                  "(land, water, sky). Select one to spawn it.",
                                                  animals)
                                   : util::format("%d animals by class (mammals, birds, reptiles, fish...) and habitat "
                                                  "(land, water, sky). Select one to become it.",
                                                  animals),
                         [spawnMode] { state.spawnMode = spawnMode; })
                .setValueText(util::formatPlain("%d", animals));
            continue;
        }
        // The link captures the position by value, and `buildCategoryPage` looks the category up
        // again with it.
        const int index = static_cast<int>(i);
        page.addLink(category.name, ped_pages::ids().category,
                     spawnMode ? util::format("%d peds. Select one to spawn it in front of you.", count)
                               : util::format("%d models.", count),
                     [index, spawnMode] {
                         state.categoryIndex = index;
                         state.spawnMode = spawnMode;
                         clearCategorySearch();
                     })
            .setValueText(util::formatPlain("%d", count));
    }
    // The counts and rows depend on this switch, so changing it refreshes the page.
    page.addToggle("Show Rejected Models", &state.showRejected,
                   "Also list names the game rejected (they can't be used).", navigation::refreshPage);
    // The last number is the size of the whole catalog, rejected entries included, whatever the
    // switch above says.
    page.addInfo("Models Checked",
                 "Every name is checked against the running game in the background; rejected ones are hidden.", [] {
                     return util::format("%d accepted / %d checked / %zu listed", models::validCount(models::kPeds),
                                         models::checkedCount(models::kPeds), pedEntries().size());
                 });
}

void addModelRows(menu::Menu& page, const std::vector<int>& indices, const std::string& search) {
    const std::string needle = util::toLower(search);
    std::set<ModelKey> added;
    // Copied into each row's action, so a row keeps the mode its description was written for even
    // if the state changes later.
    const bool spawning = state.spawnMode;
    const std::string verb =
        i18n::translate(spawning ? "Spawn" : model_changer::becomeMode() == 1 ? "Become" : "Wear the look of");
    for (const int index : indices) {
        const models::Entry* entry = entryAt(index);
        if (!entry || !listed(*entry)) continue;
        if (!needle.empty() && !matchesSearch(*entry, needle)) continue;
        // The key is recorded only after the filters. If two entries share a key and only the
        // second matches the search, the second still gets its row.
        if (!added.insert(entry->key).second) continue;
        const std::string label = translatedName(*entry);
        const std::string checked = i18n::translate(entry->check == 1    ? "accepted by the game"
                                                    : entry->check == -1 ? "REJECTED by this game build"
                                                                         : "not checked yet");
        const std::string name(entry->name);
        const ModelKey key = entry->key;
        page.addAction(label,
                       util::format("%s this ped. Model \"%s\", key 0x%016llX, %s.", verb.c_str(), name.c_str(),
                                    static_cast<unsigned long long>(key), checked.c_str()),
                       [spawning, key, label] {
                           if (spawning)
                               ped_spawner::queueSpawn(key, label, {});
                           else
                               model_changer::queueBecomeModel(key, label);
                       });
        // Reached only with Show Rejected Models on, since `listed` drops these entries otherwise.
        if (entry->check == -1) page.markUnavailable();
    }
}

void askSearch(int page) {
    const menu::Menu* searched = menu::pageAt(page);
    if (!searched) return;
    // Typing ends later, so the callback keeps the page's id and looks the page up again instead
    // of holding the pointer. The current search is passed along with the prompt.
    text_entry::beginTextEntry("Search peds (part of a model name):", searched->search,
                               [page](const std::string& typed) {
                                   if (menu::Menu* shown = menu::pageAt(page)) shown->search = typed;
                                   navigation::refreshPage();
                               });
}

// Trying all three names lets a ped be found by its raw model name even when the menu shows a
// translated one.
bool matchesSearch(const models::Entry& entry, const std::string& lowerNeedle) {
    return holds(std::string(entry.name), lowerNeedle) || holds(entryLabel(entry), lowerNeedle) ||
           holds(translatedName(entry), lowerNeedle);
}

void buildCategoryPage(menu::Menu& page) {
    std::vector<int> list;
    // The title has to be set in both branches before the rows are added, because the Search row's
    // text contains it. A category index out of range leaves the page without rows.
    if (state.categoryIndex == -1) {
        page.title = state.groupTitle;
        list = state.groupIndices;
    } else {
        const std::vector<models::Category>& categories = models::categories(models::kPeds);
        if (state.categoryIndex < 0 || static_cast<size_t>(state.categoryIndex) >= categories.size()) return;
        const models::Category& category = categories[static_cast<size_t>(state.categoryIndex)];
        page.title = i18n::translateName("category", category.name, category.name);
        list = category.indices;
    }
    // The page is asked for when the row is chosen, not when it is built.
    page.addAction(util::format("Search in %s", page.title.c_str()), "Filter this category by name.",
                   [] { askSearch(navigation::currentPage()); });
    if (!page.search.empty())
        page.addAction("Clear Search", "Show the whole category.", [] {
            if (menu::Menu* shown = menu::pageAt(navigation::currentPage())) shown->search.clear();
            navigation::refreshPage();
        });
    addModelRows(page, list, page.search);
}

void buildSearchPage(menu::Menu& page) {
    page.addAction("Search...", "Type part of a model name, e.g. \"police\" or \"shark\".",
                   [] { askSearch(ped_pages::ids().search); })
        .setValueGetter([] {
            const menu::Menu* shown = menu::pageAt(ped_pages::ids().search);
            return shown && !shown->search.empty() ? "\"" + shown->search + "\"" : i18n::translate("(type)");
        });
    // Without a search the page holds only the Search row, rather than the whole catalog.
    if (page.search.empty()) return;
    // Passes every index from 0 to the catalog size minus 1 and leaves the filtering to
    // `addModelRows`.
    std::vector<int> every(pedEntries().size());
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    addModelRows(page, every, page.search);
}

// The filters are compared exactly with pieces of the category names, so they must be spelled as
// the catalog spells them, whatever the translated title says. One animal can appear under both a
// class and a habitat.
void buildAnimalsPage(menu::Menu& page) {
    addAnimalGroupLink(page, "Mammals", 1, "Mammals", "%d animals.");
    addAnimalGroupLink(page, "Birds", 1, "Birds", "%d animals.");
    addAnimalGroupLink(page, "Reptiles", 1, "Reptiles", "%d animals.");
    addAnimalGroupLink(page, "Fish", 1, "Fish", "%d animals.");
    addAnimalGroupLink(page, "Amphibians", 1, "Amphibians", "%d animals.");
    addAnimalGroupLink(page, "Crustaceans & Insects", 1, "Crustaceans & Insects", "%d animals.");
    addAnimalGroupLink(page, "Land", 2, "Land", "%d animals that live on land.");
    addAnimalGroupLink(page, "Water", 2, "Water", "%d animals that live in the water: become one in the water.");
    addAnimalGroupLink(page, "Sky", 2, "Sky", "%d birds and bats that fly.");
    addAnimalGroupLink(page, "All Animals", 0, "", "%d animals, A to Z.");
    page.addLink("Animal Controls", ped_pages::ids().animalControls,
                 "Attack, jump, call and fly when you're an animal: keys, pad and buttons.", {});
}

bool isAnimalCategory(const std::string& category) {
    // The slash keeps out a category that merely begins with the same letters, such as "Animals2".
    return category == kAnimals || category.starts_with(std::string(kAnimals) + "/");
}

std::string categoryPart(const std::string& category, int n) {
    const std::vector<std::string> parts = util::split(category, '/');
    return n >= 0 && static_cast<size_t>(n) < parts.size() ? parts[static_cast<size_t>(n)] : "";
}

std::vector<int> animalIndices(int part, const std::string& filter) {
    std::vector<int> indices;
    for (const models::Category& category : models::categories(models::kPeds)) {
        if (!isAnimalCategory(category.name)) continue;
        if (!filter.empty() && categoryPart(category.name, part) != filter) continue;
        indices.insert(indices.end(), category.indices.begin(), category.indices.end());
    }
    // Categories are appended one after another, so the sort is needed to mix them into one A to Z
    // list. Equal labels keep the order they were appended in.
    std::stable_sort(indices.begin(), indices.end(), labelLess);
    return indices;
}

bool labelLess(int a, int b) {
    const models::Entry* first = entryAt(a);
    const models::Entry* second = entryAt(b);
    // An index outside the catalog sorts before a real one and two such indices count as equal,
    // which keeps the ordering consistent as the sort requires.
    if (!first || !second) return first == nullptr && second != nullptr;
    return entryLabel(*first) < entryLabel(*second);
}

// Replacing the whole struct brings back its defaults: become mode, category 0, no group and
// rejected models hidden.
void resetState() { state = State{}; }

}  // namespace ped_catalog
