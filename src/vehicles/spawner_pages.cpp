/*
 * These are the menu pages that list the vehicle catalog, queue spawns from it, save the player's
 * vehicle as a new catalog line and step through a vehicle's presets. One static State ties them
 * together: a row's action stores the chosen category or model there, and the builder of the page
 * that opens reads it back. Category and search rows both come from addModelRows. captureCurrent
 * parks a Capture in the state until the name prompt calls appendCaptured, which writes the file
 * and reloads the catalogs. cyclePreset picks a preset and hands the outcome to reportPreset,
 * directly or from a queued job.
 */
#include "vehicles/spawner_pages.h"

#include <cstdio>
#include <set>
#include <string_view>

#include "core/files.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/task.h"
#include "game/spawning.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "vehicles/modshop_parts.h"
#include "vehicles/nokey.h"
#include "vehicles/spawn.h"
#include "vehicles/trackers.h"

namespace {

// The Versions page shares the Spawner's id; Remember Options keeps the Spawner's options under it.
constexpr const char* kSpawnerPageId = "vehicle_spawner";
// Compared with an entry's category in addModelRows, where a captured entry shows the name its
// user typed instead of a translated one. appendCaptured writes the same word as the first field
// of its line, so the two have to stay equal.
constexpr const char* kCapturedCategory = "Captured";
constexpr const wchar_t* kCapturedFile = L"vehicles_captured.txt";

// Add Current Vehicle to List, between reading the vehicle and the name the user gives it.
struct Capture {
    ModelKey key = 0;
    std::string modelName;    // the catalog's name of the model, or its key "0x%016llX"
    std::string defaultName;  // taken when the typed name is blank
    presets::Variant variant;
};

// The pages and what they show: the UI script's alone (the preset job only sets the position text,
// and the two scripts never run at once).
struct State {
    // The four page ids are -1 until buildSpawnerPages registers the pages, and
    // resetSpawnerPagesState carries them over.
    int spawnerPage = -1;
    int categoryPage = -1;
    int searchPage = -1;
    int versionsPage = -1;
    int currentCategory = -1;  // index in the vehicle catalog's categories
    // 0 means no model has been chosen yet; the Versions page then shows only a hint.
    ModelKey versionsModel = 0;
    // The Show Rejected Models row is bound to this field's address, so the field must stay where
    // it is for as long as the row exists.
    bool showRejected = false;
    std::string presetPosition;
    Capture capture;
};
State state;

// Only the text is lowered here. The needle must already be lower case, or a capital in it could
// never match; an empty needle matches everything.
bool contains(std::string_view text, const std::string& lowerNeedle) {
    return util::toLower(std::string(text)).find(lowerNeedle) != std::string::npos;
}

// Three spellings are tried, the raw model name, its display name and the entry's title, so a
// search finds a vehicle by its internal name as well as by the one on screen.
bool matchesSearch(const models::Entry& entry, const std::string& lowerNeedle) {
    return contains(entry.name, lowerNeedle) || contains(models::displayName(entry.name), lowerNeedle) ||
           contains(models::entryTitle(entry), lowerNeedle);
}

// The entries of a category that are listed: all of them while Show Rejected Models is on.
int listedCount(const models::Category& category) {
    const std::vector<models::Entry>& entries = models::entries(models::kVehicles);
    int count = 0;
    for (const int index : category.indices) {
        // Category indices are checked against the entry list before use, so an index that no
        // longer fits is passed over instead of read out of bounds.
        if (index < 0 || static_cast<size_t>(index) >= entries.size()) continue;
        // A check of -1 means the game rejected the model. Entries not checked yet count as
        // listed, so a category's number can fall while the background check runs.
        if (state.showRejected || entries[static_cast<size_t>(index)].check != -1) ++count;
    }
    return count;
}

// The catalog's own name serves both as the translation key and as the text to fall back on.
std::string categoryName(const std::string& name) { return i18n::translateName("category", name, name); }

// Deletes the vehicles in the spawn list, pruning that list before and after so that its count
// matches what is left, and reports only the deletions that succeeded.
void deleteAllSpawned() {
    spawn::pruneSpawned();
    const Entity ped = natives::player::playerPed();
    const Entity current = entities::playerVehicle();
    int deleted = 0;
    // The loop walks a copy, so its range stays fixed whatever happens to the spawn list while
    // entities are being deleted.
    for (Entity vehicle : std::vector<Entity>(spawn::spawnedList())) {
        // The player's tasks are cleared just before the vehicle they sit in is deleted. The check
        // on the current vehicle comes first, so that an unset handle is never matched against the
        // list.
        if (entities::entityIsSet(current) && vehicle == current) natives::task::clearPedTasksOnFoot(ped);
        if (spawning::deleteEntity(vehicle)) ++deleted;
    }
    spawn::pruneSpawned();
    if (deleted == 1)
        util::notify("Deleted %d spawned vehicle", deleted);
    else if (deleted > 1)
        util::notify("Deleted %d spawned vehicles", deleted);
    else
        util::notify("Nothing to delete");
}

void promptModelName() {
    text_entry::beginTextEntry("Model name or 0x key:", "", [](const std::string& typed) {
        const std::string text = util::trim(typed);
        // A blank answer, or one of spaces only, cancels without a message.
        if (text.empty()) return;
        // What was typed doubles as the label. The empty version text asks for the plain vehicle,
        // as the first row of the Versions page does.
        spawn::queueSpawn(models::typedKey(text), text, "", {});
    });
}

// The option rows are bound to references owned by the spawn, tracker and key modules, so a change
// made here takes effect there without any copying back.
void buildSpawnerPage(menu::Menu& page) {
    page.addToggle("Spawn Inside", &spawn::spawnInside(),
                   "Seat you in the driver's seat as soon as it spawns. Off: it appears in the nearest clear spot in "
                   "front of you.",
                   {});
    page.addToggle("Despawn Previous", &spawn::despawnPrevious(),
                   "One spawned vehicle at a time: the one you spawned before is deleted before the next one "
                   "appears. Sitting in it, it's held still while the new one appears beside it, you're moved into "
                   "the new one and the old one goes at once. Off: they stay, each in its own clear spot, up to the "
                   "Spawn Limit.",
                   {});
    page.addList("Placement", &spawn::placement(), {"Beside You", "On the Road"},
                 "Where a new vehicle goes. Beside You: the nearest clear spot ahead of you, then beside and behind, "
                 "like a car park. On the Road (EXP): lined up on the nearest road, facing the traffic, using the "
                 "game's own road nodes; beside you when there's no clear road spot. Every spot is checked against "
                 "the vehicles around it.",
                 {});
    page.addToggle("No Trackers", &trackers::autoRemove(),
                   "Every vehicle you spawn comes without a tracker, the factory part most police, military and "
                   "expensive cars have: it's taken off with the game's own remove call and checked again. If it "
                   "won't come off, a plain spawn gets a tracker-free preset (paint and trim can differ); a police "
                   "version keeps its look. Vehicle Modifications > Remove Tracker does it for the car you're in.",
                   {})
        .setKey("No Trackers");
    page.addToggle("No Key Needed", &nokey::noKeyNeeded(),
                   "Every vehicle you spawn starts without the Key Cloner, at any point in the story: no \"Clone "
                   "Key\", the engine starts. Quorvane unlocks it and clears its immobilizer as it appears (and "
                   "again 1 s and 4 s later). Vehicle > Fuel & Keys > Unlock (No Key) does it for the car you're in.",
                   {});
    page.addInt("Spawn Limit", &spawn::spawnLimit(), 2, 50, 1, "%d",
                "With Despawn Previous off: the most spawned vehicles kept. Spawning one more deletes the oldest "
                "(never the one you're in).",
                {});
    page.addAction("Delete Last Spawned", "Remove the last vehicle you spawned.",
                   [] { spawn::deleteVehicle(spawn::lastSpawned(), spawn::lastSpawnedLabel()); })
        .setValueGetter([] {
            // The last vehicle's label is shown only while that vehicle still exists; otherwise
            // the value is blank.
            return entities::entityExists(spawn::lastSpawned()) ? spawn::lastSpawnedLabel() : std::string();
        });
    page.addAction("Delete All Spawned", "Remove every vehicle this spawner made that's still in the world.",
                   deleteAllSpawned)
        .setValueGetter([] {
            // A count of zero is shown as a blank value instead of "0".
            const size_t count = spawn::spawnedList().size();
            return count ? util::formatPlain("%zu", count) : std::string();
        });
    page.addLink("Search All Vehicles", state.searchPage, "Find any vehicle by name.", {});
    page.addAction("Spawn by Model Name...",
                   "Type an internal model name exactly as in the game files (e.g. banshee), or a 64-bit key "
                   "(0x...) from the RiriVode console's GET_ENTITY_MODEL veh.",
                   promptModelName);
    page.addAction("Add Current Vehicle to List",
                   "Sit in any vehicle (a police car, a mission car...) and press this: its exact model and its "
                   "version (a police car's police preset: lightbar, sirens, livery) are saved under Captured "
                   "(vehicles_captured.txt) with a name you give it, so you can spawn it the same way any time.",
                   spawner_pages::captureCurrent);
    // One link per category that has something to list. A category whose models were all rejected
    // gets no link until Show Rejected Models is on.
    const std::vector<models::Category>& categories = models::categories(models::kVehicles);
    for (size_t i = 0; i < categories.size(); ++i) {
        const int count = listedCount(categories[i]);
        if (count <= 0) continue;
        const int index = static_cast<int>(i);
        // All categories share one page. Its link stores the index the builder will read and
        // clears the search, so a filter typed for one category doesn't hide rows in the next. The
        // row is keyed by the untranslated name, because the label changes with the language.
        page.addLink(categoryName(categories[i].name), state.categoryPage,
                     util::format("%d vehicles. Select one to spawn it.", count), [index] {
                         state.currentCategory = index;
                         if (menu::Menu* category = menu::pageAt(state.categoryPage)) category->search.clear();
                     })
            .setKey(categories[i].name)
            .setValueText(util::formatPlain("%d", count));
    }
    // The page is refreshed on a change because the category counts, and which links exist at all,
    // depend on this switch.
    page.addToggle("Show Rejected Models", &state.showRejected,
                   "Also list names the game rejected (for research: they can't spawn).", navigation::refreshPage);
    page.addInfo("Models Checked", "Vehicles are checked in the background against the running game.", [] {
        return util::formatPlain("%d / %zu", models::checkedCount(models::kVehicles),
                                 models::entries(models::kVehicles).size());
    });
}

void buildCategoryPage(menu::Menu& page) {
    const std::vector<models::Category>& categories = models::categories(models::kVehicles);
    // The index is -1 before any link was followed and may lie past the end once the catalogs are
    // reloaded. In both cases the builder stops here and adds no rows.
    if (state.currentCategory < 0 || static_cast<size_t>(state.currentCategory) >= categories.size()) return;
    const models::Category& category = categories[static_cast<size_t>(state.currentCategory)];
    const std::string name = categoryName(category.name);
    page.title = name;
    // The id is copied into a local so that the row's action holds its own value and doesn't
    // depend on the builder's page reference.
    const int self = state.categoryPage;
    page.addAction(util::format("Search in %s", name.c_str()), "Filter this category by name.",
                   [self] { spawner_pages::promptSearch(self); });
    // Offered only while a filter is set. Its action clears the search of whichever page is
    // current when it is pressed, then refreshes so that the rows are built again unfiltered.
    if (!page.search.empty())
        page.addAction("Clear Search", "Show the whole category again.", [] {
            if (menu::Menu* shown = menu::pageAt(navigation::currentPage())) shown->search.clear();
            navigation::refreshPage();
        });
    spawner_pages::addModelRows(page, category.indices, page.search);
}

void buildSearchPage(menu::Menu& page) {
    const int self = state.searchPage;
    page.addAction("Search...", "Type part of a model name, e.g. \"dom\" for every Dominator.",
                   [self] { spawner_pages::promptSearch(self); })
        .setValueGetter([self] {
            // The value is worked out from the page's stored search: "dom" appears in quotes, and
            // an empty search shows the hint instead.
            const menu::Menu* shown = menu::pageAt(self);
            return shown && !shown->search.empty() ? "\"" + shown->search + "\"" : i18n::translate("(type)");
        });
    // Without a search the page holds only its Search row, since listing the whole catalog would
    // be of no use here.
    if (page.search.empty()) return;
    // addModelRows takes a list of indices, so the whole catalog is passed as 0, 1, 2 and so on.
    // This keeps filtering, duplicate handling and labels the same as on the category page.
    std::vector<int> every(models::entries(models::kVehicles).size());
    for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    spawner_pages::addModelRows(page, every, page.search);
}

// A model's versions are its kits that vehicle_parts.txt names, each made by one or more of the game's
// presets: a row per preset, spawned as that preset's version.
void addKitRows(menu::Menu& page, ModelKey key, const std::string& title, const std::vector<modshop_parts::Kit>& kits) {
    for (size_t j = 0; j < kits.size(); ++j) {
        const modshop_parts::Kit& kit = kits[j];
        // A kit without presets gives no row but still uses up its number, so the version numbers
        // follow the kit's place in the list and may have gaps.
        if (kit.presets.empty()) continue;
        const int number = static_cast<int>(j) + 1;
        std::string version = kit.name;
        // A kit with no name, or a later kit that repeats the vehicle's title, is told apart by
        // number. For a vehicle titled T, kits named "T", "T" and "" become "T", "T (Version 2)"
        // and "T (Version 3)"; the first may keep the bare title.
        if (version.empty() || (j > 0 && version == title))
            version = util::format("%s (Version %d)", title.c_str(), number);
        const int count = static_cast<int>(kit.presets.size());
        for (int i = 0; i < count; ++i) {
            presets::Variant variant;
            // A single preset takes the version's name as it is; with two presets, "T" becomes "T
            // 1" and "T 2".
            variant.name = count == 1 ? version : util::formatPlain("%s %d", version.c_str(), i + 1);
            variant.preset = kit.presets[static_cast<size_t>(i)];
            const std::string label = variant.name;
            const std::string text = presets::variantText(variant);
            // The action keeps copies of the key, label and version text, because it runs long
            // after this loop's locals are gone.
            page.addAction(label,
                           util::format("Preset %d of %d on this version's kit (%08X): the game's own paint, trim, "
                                        "livery and parts for it.",
                                        i + 1, count, kit.hash),
                           [key, label, text] { spawn::queueSpawn(key, label, text, {}); });
        }
    }
}

void buildVersionsPage(menu::Menu& page) {
    page.title = "Versions";
    const ModelKey key = state.versionsModel;
    // A key of 0 skips the lookup, so "nothing chosen" and "not in the catalog" both end in the
    // hint below.
    const models::Entry* entry = key ? models::findByKey(models::kVehicles, key) : nullptr;
    if (!entry) {
        page.addInfo("No vehicle", "Press Right on a vehicle in the Spawner's lists.", {});
        return;
    }
    std::string title = models::vehicleTitle(key);
    // The title found by key is preferred, and the entry's own title fills in when that one is
    // empty.
    if (title.empty()) title = models::entryTitle(*entry);
    page.title = title;
    page.addAction(util::format("%s (as the game makes it)", title.c_str()),
                   "The plain vehicle: the game picks its paint and trim.",
                   [key, title] { spawn::queueSpawn(key, title, "", {}); });
    // The row count before the kits are added. If it is unchanged afterwards, no kit had a preset,
    // and the page says so instead of ending without a word.
    const size_t plainOnly = page.rows.size();
    addKitRows(page, key, title, modshop_parts::modelKits(std::string(entry->name)));
    if (page.rows.size() == plainOnly)
        page.addInfo("No presets", "The game files list no presets for this vehicle: it has only the plain version.",
                     {});
}

// The preset is on the vehicle (or it couldn't be put on): what Next and Previous Preset say.
void reportPreset(const Entity& vehicle, uint32_t preset, bool applied, const std::string& name, int index, int n) {
    // A failure returns before anything is recorded, so the position text and the remembered
    // preset keep describing the last success.
    if (!applied) {
        util::log("presets: %s preset 0x%08X (%d of %d) couldn't be applied", name.c_str(), preset, index + 1, n);
        util::notify("Couldn't apply preset %d of %d to %s", index + 1, n, name.c_str());
        return;
    }
    // Recorded after success only, whether the preset was applied directly or by the worker's job.
    spawn::rememberPreset(vehicle, preset);
    // A preset can bring a tracker back onto the vehicle, so it is watched again, but only when No
    // Trackers is on and this preset has one.
    if (trackers::autoRemove() && trackers::presetHasTracker(preset)) trackers::watch(vehicle, true, name, false);
    // The index counts from 0 and the text from 1: index 0 of 5 reads "1 of 5".
    state.presetPosition = util::formatPlain("%d of %d", index + 1, n);
    util::log("presets: %s preset 0x%08X (%d of %d)", name.c_str(), preset, index + 1, n);
    util::notify("%s: preset %s", name.c_str(), state.presetPosition.c_str());
}

}  // namespace

namespace spawner_pages {

// Creates the pages and stores their ids before it sets any builder. The builders read those ids
// from the state when they link pages, so they must not run before this is done.
int buildSpawnerPages() {
    state.spawnerPage = menu::newPage("Vehicle Spawner", kSpawnerPageId);
    state.categoryPage = menu::newPage("Category", "vehicle_category");
    state.searchPage = menu::newPage("Search Vehicles", "vehicle_search");
    state.versionsPage = menu::newPage("Versions", kSpawnerPageId);
    menu::Menu* spawner = menu::pageAt(state.spawnerPage);
    spawner->builder = buildSpawnerPage;
    spawner->rememberId = kSpawnerPageId;
    menu::pageAt(state.categoryPage)->builder = buildCategoryPage;
    menu::pageAt(state.searchPage)->builder = buildSearchPage;
    menu::Menu* versions = menu::pageAt(state.versionsPage);
    versions->builder = buildVersionsPage;
    // This page shares the Spawner's id, so it is kept out of Remember Options; its rows change
    // with the model and are not options.
    versions->remembered = false;
    return state.spawnerPage;
}

// Filters, removes duplicates and labels in a single pass, and keeps the order of the indices it
// is given.
void addModelRows(menu::Menu& page, const std::vector<int>& entries, const std::string& search) {
    const std::vector<models::Entry>& list = models::entries(models::kVehicles);
    // Lowered once here, because matchesSearch expects a lower-case needle.
    const std::string needle = util::toLower(search);
    std::set<std::string> listed;
    for (const int index : entries) {
        if (index < 0 || static_cast<size_t>(index) >= list.size()) continue;
        const models::Entry& entry = list[static_cast<size_t>(index)];
        if (entry.check == -1 && !state.showRejected) continue;
        if (!needle.empty() && !matchesSearch(entry, needle)) continue;
        const std::string tags(entry.tags);
        // The set holds the 16-digit key, a bar and the tags. A model that appears in two
        // categories with the same tags gives one row in a search of all vehicles, while the same
        // key with other tags is another version and gets its own.
        if (!listed.insert(util::formatPlain("%016llX|", static_cast<unsigned long long>(entry.key)) + tags).second)
            continue;
        const std::string title = models::entryTitle(entry);
        std::string label = title;
        // No tags means the plain vehicle, under its title. With tags the label depends on the
        // version's name: without one it is the title marked as captured, under Captured it is the
        // typed name untouched, and elsewhere it is the translated version name.
        if (!tags.empty()) {
            const presets::Variant variant = presets::parseVariant(tags);
            if (variant.name.empty())
                label = util::format("%s (captured version)", title.c_str());
            else if (entry.category == kCapturedCategory)
                label = variant.name;
            else
                label = variantLabel(entry, variant, variant.name);
        }
        // Copied out of the entry because the row's actions outlive this loop, and a reload of the
        // catalogs may replace the entries.
        const ModelKey key = entry.key;
        page.addAction(label, modelInfoText(entry) + "  " + i18n::translate("Right: every version of it."),
                       [key, label, tags] { spawn::queueSpawn(key, label, tags, {}); })
            .setOnRight(
                [key] {
                    state.versionsModel = key;
                    navigation::openPage(state.versionsPage);
                },
                "Versions");
        // Rejected entries get this far only while Show Rejected Models is on; they are listed but
        // marked as unavailable.
        if (entry.check == -1) page.markUnavailable();
    }
}

std::string modelInfoText(const models::Entry& entry) {
    // Only 1 and -1 are verdicts; any other value reads as not checked yet.
    const std::string checked = i18n::translate(entry.check == 1    ? "accepted by the game"
                                                : entry.check == -1 ? "REJECTED by this game build"
                                                                    : "not checked yet");
    const std::string name(entry.name);
    return util::format("%s  |  model \"%s\", key 0x%016llX, %s.",
                        i18n::translateName("category", entry.category, entry.category).c_str(), name.c_str(),
                        static_cast<unsigned long long>(entry.key), checked.c_str());
}

std::string variantKeyText(const models::Entry& entry, const presets::Variant& variant) {
    const std::string name(entry.name);
    // A single applied preset takes precedence over the list. For the model banshee, preset 0xABCD
    // gives "banshee|0x0000ABCD", while no preset and the list 1, 2 gives
    // "banshee|0x00000001,0x00000002". Translations are looked up by this exact text, so its
    // format must not change.
    if (variant.preset) return name + "|" + util::formatPlain("0x%08X", variant.preset);
    if (variant.presets.empty()) return "";
    std::string text = name + "|";
    for (size_t i = 0; i < variant.presets.size(); ++i)
        text += (i ? "," : "") + util::formatPlain("0x%08X", variant.presets[i]);
    return text;
}

std::string variantLabel(const models::Entry& entry, const presets::Variant& variant, const std::string& name) {
    const std::string key = variantKeyText(entry, variant);
    // A version without presets has no key to look up, so its name is shown untranslated.
    return key.empty() ? name : i18n::translateName("vehicle_variant", key, name);
}

void promptSearch(int page) {
    const menu::Menu* menu = menu::pageAt(page);
    if (!menu) return;
    // The prompt starts with the page's present search. The answer arrives later, so the action
    // keeps the page's id and looks the page up again instead of holding the pointer. An empty
    // answer removes the filter.
    text_entry::beginTextEntry("Search vehicles (part of a name):", menu->search, [page](const std::string& typed) {
        if (menu::Menu* searched = menu::pageAt(page)) searched->search = typed;
        navigation::refreshPage();
    });
}

// Everything about the vehicle is read now, before the prompt opens, because the player may have
// left it or it may be gone by the time a name is typed.
void captureCurrent() {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) {
        util::notify("Get in the vehicle you want to add first");
        return;
    }
    Capture capture;
    capture.key = entities::entityModel(vehicle);
    // Null for a model the catalog doesn't list. The capture still works: its hexadecimal key then
    // stands in for both the model name and the default name.
    const models::Entry* entry = models::findByKey(models::kVehicles, capture.key);
    capture.modelName = presets::fieldText(entry ? std::string(entry->name)
                                       : util::formatPlain("0x%016llX", static_cast<unsigned long long>(capture.key)));
    capture.variant.preset = spawn::appliedPreset(vehicle);
    capture.variant.presets = presets::listPresets(vehicle);
    capture.variant.items = presets::listModItems(vehicle);
    util::log("capture %s: kit 0x%08X, %zu parts, %zu presets, preset 0x%08X", capture.modelName.c_str(),
              presets::kitHash(vehicle), capture.variant.items.size(), capture.variant.presets.size(),
              capture.variant.preset);
    capture.defaultName = entry ? models::entryTitle(*entry) : capture.modelName;
    // The local is moved from here on, so the default name below has to be read from the state.
    state.capture = std::move(capture);
    text_entry::beginTextEntry("Name it (e.g. Police Lowline):", state.capture.defaultName, appendCaptured);
}

void appendCaptured(const std::string& typedName) {
    const Capture& capture = state.capture;
    // A name left blank after trimming falls back to the default taken at capture time.
    std::string name = util::trim(typedName);
    if (name.empty()) name = capture.defaultName;
    // The typed name goes on a copy, so the capture in the state stays as it was read.
    presets::Variant variant = capture.variant;
    variant.name = name;
    const std::string text = presets::variantText(variant);
    // Append mode creates the file when it is missing and puts writes at its end; the plus allows
    // the last byte to be read first. Binary mode keeps that byte and the line feeds free of
    // translation.
    FILE* file = _wfopen((util::dataDir() + kCapturedFile).c_str(), L"ab+");
    if (!file) {
        util::notify("Couldn't open vehicles_captured.txt to add it");
        return;
    }
    // A file whose last line has no line feed (typed by hand) would take the capture onto that line.
    std::string line;
    // In an empty file the seek to one byte before the end fails, so no line feed is added. If the
    // last byte is a letter, the new text starts with one.
    if (std::fseek(file, -1, SEEK_END) == 0 && std::fgetc(file) != '\n') line = "\n";
    // Joined, not formatted: the line is written whole whatever its texts' length.
    line += "Captured|" + capture.modelName +
            util::formatPlain("|0x%016llX|", static_cast<unsigned long long>(capture.key)) + text + "\n";
    // The C standard requires a repositioning call between reading from and writing to the same
    // stream. Without it, the write after fgetc would be undefined.
    std::fseek(file, 0, SEEK_END);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
    // The reload comes after fclose, which flushes the new line to the file; reading any earlier
    // could miss it.
    models::load();
    util::log("captured vehicle model %s (0x%016llX): %s", capture.modelName.c_str(),
              static_cast<unsigned long long>(capture.key), text.c_str());
    // With neither an applied preset nor a list there is nothing to restore the version from, so
    // the message tells the user what to expect.
    if (variant.preset == 0 && variant.presets.empty())
        util::notify("Added %s under Captured (its version couldn't be read: it spawns as the plain car)",
                     name.c_str());
    else
        util::notify("Added %s under Captured", name.c_str());
    navigation::refreshPage();
}

// Finds the vehicle's applied preset in the game's list, moves by the step with wrap-around and
// applies the result, either here or on the worker.
void cyclePreset(int step) {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) {
        util::notify("Get in a vehicle first");
        return;
    }
    if (!presets::available()) {
        util::notify("Presets need natives this game build doesn't have");
        return;
    }
    const std::vector<uint32_t> list = presets::listPresets(vehicle);
    const models::Entry* entry = models::findByKey(models::kVehicles, entities::entityModel(vehicle));
    const std::string name = entry ? models::entryTitle(*entry) : i18n::translate("This vehicle");
    if (list.empty()) {
        // The old position belonged to another vehicle, so it is cleared instead of left on show.
        state.presetPosition.clear();
        util::notify("%s: the game lists no presets for it", name.c_str());
        return;
    }
    const int n = static_cast<int>(list.size());
    const uint32_t current = spawn::appliedPreset(vehicle);
    // Stays -1 when the applied preset isn't in the list.
    int pos = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == current) pos = i;
    // Adding n keeps the sum from going negative, as C++ remainders take the sign of the step.
    // With 5 presets, position 0 and step -1 give (-1 + 5 + 0) % 5 = 4, and position 4 and step 1
    // give 0. From an unknown position, forward starts at the first preset and backward at the
    // last.
    const int index = pos >= 0 ? ((step % n) + n + pos) % n : (step <= 0 ? n - 1 : 0);
    const uint32_t preset = list[static_cast<size_t>(index)];
    if (!presets::stripsBody(preset)) {
        reportPreset(vehicle, preset, presets::apply(vehicle, preset), name, index, n);
        return;
    }
    // A preset that strips the body waits frames while its parts go back on: the worker's to run.
    const bool queued = jobs::queue("Applying a preset", [vehicle, preset, name, index, n] {
        reportPreset(vehicle, preset, presets::applyKeepBody(vehicle, preset), name, index, n);
    });
    // A refused job changes nothing: the preset and the position text stay as they were.
    if (!queued)
        util::log("presets: %s preset 0x%08X (%d of %d) not applied: the worker is busy", name.c_str(), preset,
                  index + 1, n);
}

// A reference into the state, so its text changes with later preset cycling; copy it to keep a
// value.
const std::string& presetPositionText() { return state.presetPosition; }


void resetSpawnerPagesState() {
    const State pages = state;
    // Assigned in place, so the address the Show Rejected Models row is bound to stays valid. The
    // page ids are put back afterwards, since the pages are still registered and links need them.
    state = State{};
    state.spawnerPage = pages.spawnerPage;
    state.categoryPage = pages.categoryPage;
    state.searchPage = pages.searchPage;
    state.versionsPage = pages.versionsPage;
}

}  // namespace spawner_pages
