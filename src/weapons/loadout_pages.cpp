/*
 * Fills three menu pages: the list of presets and saved loadouts, the builder, and the page of one
 * saved loadout. The pages share one state: a list row stores the index of the loadout it opens,
 * and the saved page's actions look that index up again whenever they run. The builder keeps a
 * number per place that points into the kind's weapon list, and turns these into a loadout only
 * when one is equipped or saved. buildLoadoutPages must run first, because the links between pages
 * use the ids it stores.
 */
#include "weapons/loadout_pages.h"

#include <algorithm>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "weapons/equip.h"

namespace {

constexpr double kDeleteConfirmSeconds = 3.0;

// One row of the builder. Its position in kPlaces is also its index in state.choices.
struct Place {
    const char* label;
    int kind;
};
// A kind appears as often as kKindCapacity allows: two long guns, two handguns, one melee weapon
// and one throwable.
constexpr Place kPlaces[loadout_pages::kBuilderPlaces] = {
    {"Long Gun 1", catalog::kLongGun}, {"Long Gun 2", catalog::kLongGun}, {"Handgun 1", catalog::kHandgun},
    {"Handgun 2", catalog::kHandgun},  {"Melee", catalog::kMelee},        {"Throwable", catalog::kThrowable},
};

// The loadout pages' ids, the builder's choices, the selection and the delete deadline: the UI
// script's alone.
struct State {
    int loadouts = -1;
    int builder = -1;
    int saved = -1;
    // 0 is Keep; n stands for entry n - 1 of the place's kind list.
    int choices[loadout_pages::kBuilderPlaces] = {};
    // An index into savedLoadouts, or -1 for none. Removing a loadout shifts the ones after it, so
    // the index has to be dropped then.
    int selected = -1;
    double deleteDeadline = 0;
};
State state;

// The pointer goes straight into the saved list and is good only until that list grows or shrinks.
// Code that runs later, such as a menu action or a text entry callback, calls this again and copes
// with null.
loadouts::Loadout* selectedLoadout() {
    std::vector<loadouts::Loadout>& list = loadouts::savedLoadouts();
    if (state.selected < 0 || state.selected >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(state.selected)];
}

// Zero hashes are skipped, so an empty place leaves no stray comma.
std::string joinedNames(const std::vector<uint32_t>& weapons) {
    std::string text;
    for (const uint32_t hash : weapons)
        if (hash) text += (text.empty() ? "" : ", ") + catalog::displayName(hash);
    return text;
}

// With three saved it offers "Loadout 4". The number can come up again after a deletion, which is
// harmless here because rows are told apart by index and not by name.
std::string nextLoadoutName() { return util::format("Loadout %zu", loadouts::savedLoadouts().size() + 1); }

// Appends the loadout under the typed name (the offered one when nothing is left of it).
void saveNew(loadouts::Loadout loadout, const std::string& typed, const std::string& offered) {
    loadout.name = loadout_pages::cleanName(typed, offered);
    // The loadout joins the list in memory before the file is written, so it stays there even when
    // the write fails.
    loadouts::savedLoadouts().push_back(loadout);
    // A file that can't be written was said so; "Saved" would say the opposite.
    if (loadouts::saveLoadouts()) util::notify("Saved \"%s\"", loadout.name.c_str());
}

void saveWhatICarry() {
    const std::string offered = nextLoadoutName();
    text_entry::beginTextEntry("Name this loadout:", offered, [offered](const std::string& typed) {
        // The weapons are read when the name is confirmed, not when the prompt opens, so the check
        // for empty hands belongs in here too. The empty name is a filler that saveNew replaces.
        const loadouts::Loadout loadout = loadouts::loadoutFromCarried(natives::player::playerPed(), "");
        if (loadout.weapons.empty()) {
            util::notify("You aren't carrying any weapons to save");
            return;
        }
        saveNew(loadout, typed, offered);
        navigation::refreshPage();
    });
}

void saveBuilder() {
    // Checked before the prompt so that nobody types a name for nothing. The loadout itself is
    // built again from the choices once the name is in.
    if (loadout_pages::builderLoadout().weapons.empty()) {
        util::notify("Pick at least one weapon first");
        return;
    }
    const std::string offered = nextLoadoutName();
    text_entry::beginTextEntry("Name this loadout:", offered,
                       [offered](const std::string& typed) { saveNew(loadout_pages::builderLoadout(), typed, offered); });
}

void overwriteSelected() {
    loadouts::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    // Built aside first, so finding no weapons leaves the saved loadout as it was. It takes over
    // the old name, since the whole entry is replaced below.
    const loadouts::Loadout carried = loadouts::loadoutFromCarried(natives::player::playerPed(), chosen->name);
    if (carried.weapons.empty()) {
        util::notify("You aren't carrying any weapons to save");
        return;
    }
    *chosen = carried;
    if (loadouts::saveLoadouts()) util::notify("Updated \"%s\"", carried.name.c_str());
    navigation::refreshPage();
}

void renameSelected() {
    const loadouts::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    text_entry::beginTextEntry("New name:", chosen->name, [](const std::string& typed) {
        // Looked up again because the prompt answers later, when the earlier pointer may no longer
        // be good. The lambda captures nothing for that reason.
        loadouts::Loadout* still = selectedLoadout();
        if (!still) return;
        // A name with nothing left after cleaning keeps the current one.
        still->name = loadout_pages::cleanName(typed, still->name);
        loadouts::saveLoadouts();
        navigation::refreshPage();
    });
}

void deleteSelected() {
    const loadouts::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    const double now = util::nowSeconds();
    // The first press opens a window of 3 seconds and the second one deletes. A press at 10.0 sets
    // the deadline to 13.0: another at 12.5 deletes, while one at 13.5 only asks again.
    if (now > state.deleteDeadline) {
        state.deleteDeadline = now + kDeleteConfirmSeconds;
        util::notify("Press Delete again to confirm");
        return;
    }
    // Copied before the erase, because chosen points into the list that is about to change.
    const std::string name = chosen->name;
    loadouts::eraseLoadout(static_cast<size_t>(state.selected));
    state.deleteDeadline = 0;
    // The old index would now mean the next loadout, or lie past the end.
    state.selected = -1;
    if (loadouts::saveLoadouts()) util::notify("Deleted \"%s\"", name.c_str());
    navigation::goBack();
}

void fillBuilderFromCarried() {
    loadout_pages::loadIntoBuilder(loadouts::loadoutFromCarried(natives::player::playerPed(), "").weapons);
}

void buildLoadoutsPage(menu::Menu& page) {
    // The catalog comes before the kinds, and both before the rows, whose texts need weapon names
    // sorted by kind.
    catalog::buildCatalog();
    catalog::buildKinds();
    loadouts::loadLoadouts();
    for (const int kind : loadouts::kPlaceKinds) {
        const int places = catalog::kKindCapacity[kind];
        page.addInfo(catalog::kKindLabels[kind],
                     util::format("What you carry: %d place%s on your body.", places, i18n::pluralSuffix(places)),
                     [kind] { return loadout_pages::carriedNamesOfKind(kind); });
    }
    page.addLink("Build a Loadout", state.builder,
                 "Pick each place yourself: 2 long guns, 2 handguns, a melee weapon and a throwable. Starts from "
                 "what you carry.",
                 fillBuilderFromCarried);
    page.addAction("Save What I Carry...", "Keep your current weapons as a loadout of your own (Quorvane\\loadouts.txt).",
                   saveWhatICarry);
    for (int index = 0; index < loadouts::kPresetCount; ++index) {
        const loadouts::Loadout preset = loadouts::presetLoadout(index);
        // The key is made from the index and not the name, so a saved loadout with a preset's name
        // still has a different key. Keep is false here: a preset with one long gun doesn't hold
        // on to a second one you carry, while kinds it doesn't mention stay untouched.
        page.addAction(preset.name,
                       util::format("Equip: %s Replaces what you carry of those kinds; nothing is dropped.",
                                    loadout_pages::loadoutText(preset).c_str()),
                       [index] { equip::queueEquip(loadouts::presetLoadout(index), false); })
            .setKey("preset " + std::to_string(index))
            .setValueText(i18n::translate("Preset"));
    }
    if (loadouts::loadoutsUnreadable())
        page.addInfo("loadouts.txt can't be read",
                     "The file is there but couldn't be opened (another program may have it open), so nothing is "
                     "saved over it. Opening this page again reads it again.",
                     {});
    const std::vector<loadouts::Loadout>& list = loadouts::savedLoadouts();
    for (size_t index = 0; index < list.size(); ++index) {
        // Choosing the row stores its position, which the saved page needs to find its loadout;
        // without it that page stays empty.
        page.addLink(list[index].name, state.saved, loadout_pages::loadoutText(list[index]),
                     [index] { state.selected = static_cast<int>(index); })
            .setKey("loadout " + std::to_string(index))
            .setValueText(i18n::translate("Yours"));
    }
}

void buildBuilderPage(menu::Menu& page) {
    catalog::buildCatalog();
    catalog::buildKinds();
    // The lists must be filled before the options are made, because a choice is a position in
    // them.
    catalog::refillKindLists();
    for (int place = 0; place < loadout_pages::kBuilderPlaces; ++place) {
        const std::vector<uint32_t>& list = catalog::kindList(kPlaces[place].kind);
        // "Keep" takes option 0 and shifts the weapons by one, so option 3 is list[2].
        // builderLoadout and loadIntoBuilder rely on the same shift.
        std::vector<std::string> options{"Keep"};
        for (const uint32_t hash : list) options.push_back(catalog::displayName(hash));
        // The menu gets the address of the choice itself. It stays valid because the state is
        // static and a reset assigns into it in place.
        page.addList(kPlaces[place].label, &state.choices[place], std::move(options),
                     "Keep leaves whatever you carry there. Weapons are sorted into places the way the game carries "
                     "them.",
                     {});
    }
    // Keep is true, so with one long gun picked and the other place on Keep, a carried long gun
    // can stay in the free place.
    page.addAction("Equip This Loadout", "Puts these weapons on your body with full ammo. What they replace is removed, not dropped.",
                   [] { equip::queueEquip(loadout_pages::builderLoadout(), true); });
    page.addAction("Save As Loadout...", "Keep these choices as a loadout of your own.", saveBuilder);
    page.addAction("Start From What I Carry", "Fill the places with your current weapons.", [] {
        fillBuilderFromCarried();
        navigation::refreshPage();
    });
    page.addAction("Clear Choices", "Every place back to Keep.", [] {
        for (int& choice : state.choices) choice = 0;
        navigation::refreshPage();
    });
}

void buildSavedPage(menu::Menu& page) {
    const loadouts::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    page.title = chosen->name;
    page.addAction("Equip", "Put this loadout on your body with full ammo. What it replaces is removed, not dropped.", [] {
        // The action asks for the selection when pressed instead of holding on to the pointer used
        // to build the page.
        if (const loadouts::Loadout* now = selectedLoadout()) equip::queueEquip(*now, false);
    });
    page.addLink("Edit in Builder", state.builder, "Load it into Build a Loadout.", [] {
        if (const loadouts::Loadout* now = selectedLoadout()) loadout_pages::loadIntoBuilder(now->weapons);
    });
    page.addAction("Overwrite With What I Carry", "Replace its weapons with your current ones.", overwriteSelected);
    page.addAction("Rename...", "Give it a new name.", renameSelected);
    page.addAction("Delete", "Press twice to delete this loadout.", deleteSelected);
    page.addInfo("Weapons", "", [] {
        const loadouts::Loadout* now = selectedLoadout();
        return now ? joinedNames(now->weapons) : std::string();
    });
}

}  // namespace

namespace loadout_pages {

int buildLoadoutPages() {
    // All three pages are created before any builder function is attached, so the ids are known by
    // the time a page adds links.
    state.loadouts = menu::newPage("Loadouts", "loadouts");
    state.builder = menu::newPage("Build a Loadout", "loadout_builder");
    state.saved = menu::newPage("Loadout", "loadout_saved");
    menu::pageAt(state.loadouts)->builder = buildLoadoutsPage;
    menu::Menu* builder = menu::pageAt(state.builder);
    builder->builder = buildBuilderPage;
    builder->remembered = false;
    menu::pageAt(state.saved)->builder = buildSavedPage;
    return state.loadouts;
}

// Reads the choices against the kind lists as last filled, so those must be the lists the choices
// were made from. The same weapon picked in two places is added twice.
loadouts::Loadout builderLoadout() {
    loadouts::Loadout loadout{i18n::translate("your loadout"), {}};
    for (int place = 0; place < kBuilderPlaces; ++place) {
        const std::vector<uint32_t>& list = catalog::kindList(kPlaces[place].kind);
        const int choice = state.choices[place];
        // Skips Keep and any number past the end of the list; a choice of 2 in a list of five
        // takes list[1].
        if (choice <= 0 || choice > static_cast<int>(list.size())) continue;
        if (const uint32_t hash = list[static_cast<size_t>(choice - 1)]) loadout.weapons.push_back(hash);
    }
    return loadout;
}

// Overwrites every place, so earlier choices are lost. Weapons go into the places of their kind in
// order: long guns A and B with handgun C fill the first three places, and the other three go back
// to Keep.
void loadIntoBuilder(const std::vector<uint32_t>& weapons) {
    catalog::buildCatalog();
    catalog::buildKinds();
    catalog::refillKindLists();
    std::vector<uint32_t> byKind[catalog::kKindCount];
    loadouts::splitByKind(weapons, byKind, nullptr);
    size_t placed[catalog::kKindCount] = {};
    for (int place = 0; place < kBuilderPlaces; ++place) {
        const int kind = kPlaces[place].kind;
        state.choices[place] = 0;
        // placed counts how many weapons of the kind have been used, so the second place of a kind
        // takes the second weapon, or stays on Keep when there is none.
        if (placed[kind] >= byKind[kind].size()) continue;
        const uint32_t hash = byKind[kind][placed[kind]++];
        const std::vector<uint32_t>& list = catalog::kindList(kind);
        const auto at = std::find(list.begin(), list.end(), hash);
        // A weapon that isn't in the kind list leaves its place on Keep.
        if (at != list.end()) state.choices[place] = static_cast<int>(at - list.begin()) + 1;
    }
}

// The pointer leads to the live choice, so writing through it changes what the builder equips and
// saves.
int* builderChoice(int place) { return place >= 0 && place < kBuilderPlaces ? &state.choices[place] : nullptr; }

// Lists the weapons under their kinds in place order, then those that don't fit. When neither part
// yields text, a fixed sentence stands in, so the result isn't blank.
std::string loadoutText(const loadouts::Loadout& loadout) {
    std::vector<uint32_t> byKind[catalog::kKindCount];
    std::string noRoom;
    loadouts::splitByKind(loadout.weapons, byKind, &noRoom);
    std::string text;
    for (const int kind : loadouts::kPlaceKinds) {
        if (byKind[kind].empty()) continue;
        text += util::format("%s%s: %s.", text.empty() ? "" : " ", i18n::translate(catalog::kKindLabels[kind]).c_str(),
                             joinedNames(byKind[kind]).c_str());
    }
    if (!noRoom.empty())
        text += (text.empty() ? "" : " ") + util::format("Not carried (no room): %s.", noRoom.c_str());
    return text.empty() ? i18n::translate("None of its weapons are in this game build.") : text;
}

std::string carriedNamesOfKind(int kind) {
    std::vector<uint32_t> ofKind;
    for (const uint32_t hash : loadouts::carriedWeapons())
        if (catalog::kindOf(hash) == kind) ofKind.push_back(hash);
    return ofKind.empty() ? i18n::translate("none") : joinedNames(ofKind);
}

// Line breaks and bars become spaces first, then leading #, spaces and tabs are dropped: "#
// Night|Set" gives "Night Set". A # further in is kept, and "###" leaves nothing, so the fallback
// is returned just as it was passed.
std::string cleanName(const std::string& typed, const std::string& fallback) {
    std::string name = typed;
    for (char& c : name)
        if (c == '\r' || c == '\n' || c == '|') c = ' ';
    const size_t first = name.find_first_not_of("# \t");
    name = first == std::string::npos ? std::string() : util::trim(name.substr(first));
    return name.empty() ? fallback : name;
}

void resetLoadoutPages() { state = State{}; }

}  // namespace loadout_pages
