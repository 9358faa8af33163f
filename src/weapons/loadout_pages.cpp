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

struct Place {
    const char* label;
    int kind;
};
constexpr Place kPlaces[weapons::kBuilderPlaces] = {
    {"Long Gun 1", weapons::kLongGun}, {"Long Gun 2", weapons::kLongGun}, {"Handgun 1", weapons::kHandgun},
    {"Handgun 2", weapons::kHandgun},  {"Melee", weapons::kMelee},        {"Throwable", weapons::kThrowable},
};

// The loadout pages' ids, the builder's choices, the selection and the delete deadline: the UI
// script's alone.
struct State {
    int loadouts = -1;
    int builder = -1;
    int saved = -1;
    int choices[weapons::kBuilderPlaces] = {};
    int selected = -1;
    double deleteDeadline = 0;
};
State state;

weapons::Loadout* selectedLoadout() {
    std::vector<weapons::Loadout>& list = weapons::savedLoadouts();
    if (state.selected < 0 || state.selected >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(state.selected)];
}

std::string joinedNames(const std::vector<uint32_t>& weapons) {
    std::string text;
    for (const uint32_t hash : weapons)
        if (hash) text += (text.empty() ? "" : ", ") + weapons::displayName(hash);
    return text;
}

std::string nextLoadoutName() { return util::format("Loadout %zu", weapons::savedLoadouts().size() + 1); }

// Appends the loadout under the typed name (the offered one when nothing is left of it).
void saveNew(weapons::Loadout loadout, const std::string& typed, const std::string& offered) {
    loadout.name = weapons::cleanName(typed, offered);
    weapons::savedLoadouts().push_back(loadout);
    // A file that can't be written was said so; "Saved" would say the opposite.
    if (weapons::saveLoadouts()) util::notify("Saved \"%s\"", loadout.name.c_str());
}

void saveWhatICarry() {
    const std::string offered = nextLoadoutName();
    ui::beginTextEntry("Name this loadout:", offered, [offered](const std::string& typed) {
        const weapons::Loadout loadout = weapons::loadoutFromCarried(natives::player::playerPed(), "");
        if (loadout.weapons.empty()) {
            util::notify("You aren't carrying any weapons to save");
            return;
        }
        saveNew(loadout, typed, offered);
        ui::refreshPage();
    });
}

void saveBuilder() {
    if (weapons::builderLoadout().weapons.empty()) {
        util::notify("Pick at least one weapon first");
        return;
    }
    const std::string offered = nextLoadoutName();
    ui::beginTextEntry("Name this loadout:", offered,
                       [offered](const std::string& typed) { saveNew(weapons::builderLoadout(), typed, offered); });
}

void overwriteSelected() {
    weapons::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    const weapons::Loadout carried = weapons::loadoutFromCarried(natives::player::playerPed(), chosen->name);
    if (carried.weapons.empty()) {
        util::notify("You aren't carrying any weapons to save");
        return;
    }
    *chosen = carried;
    if (weapons::saveLoadouts()) util::notify("Updated \"%s\"", carried.name.c_str());
    ui::refreshPage();
}

void renameSelected() {
    const weapons::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    ui::beginTextEntry("New name:", chosen->name, [](const std::string& typed) {
        weapons::Loadout* still = selectedLoadout();
        if (!still) return;
        still->name = weapons::cleanName(typed, still->name);
        weapons::saveLoadouts();
        ui::refreshPage();
    });
}

void deleteSelected() {
    const weapons::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    const double now = util::nowSeconds();
    if (now > state.deleteDeadline) {
        state.deleteDeadline = now + kDeleteConfirmSeconds;
        util::notify("Press Delete again to confirm");
        return;
    }
    const std::string name = chosen->name;
    weapons::eraseLoadout(static_cast<size_t>(state.selected));
    state.deleteDeadline = 0;
    state.selected = -1;
    if (weapons::saveLoadouts()) util::notify("Deleted \"%s\"", name.c_str());
    ui::goBack();
}

void fillBuilderFromCarried() {
    weapons::loadIntoBuilder(weapons::loadoutFromCarried(natives::player::playerPed(), "").weapons);
}

void buildLoadoutsPage(ui::Menu& page) {
    weapons::buildCatalog();
    weapons::buildKinds();
    weapons::loadLoadouts();
    for (const int kind : weapons::kPlaceKinds) {
        const int places = weapons::kKindCapacity[kind];
        page.addInfo(weapons::kKindLabels[kind],
                     util::format("What you carry: %d place%s on your body.", places, i18n::pluralSuffix(places)),
                     [kind] { return weapons::carriedNamesOfKind(kind); });
    }
    page.addLink("Build a Loadout", state.builder,
                 "Pick each place yourself: 2 long guns, 2 handguns, a melee weapon and a throwable. Starts from "
                 "what you carry.",
                 fillBuilderFromCarried);
    page.addAction("Save What I Carry...", "Keep your current weapons as a loadout of your own (Quorvane\\loadouts.txt).",
                   saveWhatICarry);
    for (int index = 0; index < weapons::kPresetCount; ++index) {
        const weapons::Loadout preset = weapons::presetLoadout(index);
        page.addAction(preset.name,
                       util::format("Equip: %s Replaces what you carry of those kinds; nothing is dropped.",
                                    weapons::loadoutText(preset).c_str()),
                       [index] { weapons::queueEquip(weapons::presetLoadout(index), false); })
            .setKey("preset " + std::to_string(index))
            .setValueText(i18n::translate("Preset"));
    }
    if (weapons::loadoutsUnreadable())
        page.addInfo("loadouts.txt can't be read",
                     "The file is there but couldn't be opened (another program may have it open), so nothing is "
                     "saved over it. Opening this page again reads it again.",
                     {});
    const std::vector<weapons::Loadout>& list = weapons::savedLoadouts();
    for (size_t index = 0; index < list.size(); ++index) {
        page.addLink(list[index].name, state.saved, weapons::loadoutText(list[index]),
                     [index] { state.selected = static_cast<int>(index); })
            .setKey("loadout " + std::to_string(index))
            .setValueText(i18n::translate("Yours"));
    }
}

void buildBuilderPage(ui::Menu& page) {
    weapons::buildCatalog();
    weapons::buildKinds();
    weapons::refillKindLists();
    for (int place = 0; place < weapons::kBuilderPlaces; ++place) {
        const std::vector<uint32_t>& list = weapons::kindList(kPlaces[place].kind);
        std::vector<std::string> options{"Keep"};
        for (const uint32_t hash : list) options.push_back(weapons::displayName(hash));
        page.addList(kPlaces[place].label, &state.choices[place], std::move(options),
                     "Keep leaves whatever you carry there. Weapons are sorted into places the way the game carries "
                     "them.",
                     {});
    }
    page.addAction("Equip This Loadout", "Puts these weapons on your body with full ammo. What they replace is removed, not dropped.",
                   [] { weapons::queueEquip(weapons::builderLoadout(), true); });
    page.addAction("Save As Loadout...", "Keep these choices as a loadout of your own.", saveBuilder);
    page.addAction("Start From What I Carry", "Fill the places with your current weapons.", [] {
        fillBuilderFromCarried();
        ui::refreshPage();
    });
    page.addAction("Clear Choices", "Every place back to Keep.", [] {
        for (int& choice : state.choices) choice = 0;
        ui::refreshPage();
    });
}

void buildSavedPage(ui::Menu& page) {
    const weapons::Loadout* chosen = selectedLoadout();
    if (!chosen) return;
    page.title = chosen->name;
    page.addAction("Equip", "Put this loadout on your body with full ammo. What it replaces is removed, not dropped.", [] {
        if (const weapons::Loadout* now = selectedLoadout()) weapons::queueEquip(*now, false);
    });
    page.addLink("Edit in Builder", state.builder, "Load it into Build a Loadout.", [] {
        if (const weapons::Loadout* now = selectedLoadout()) weapons::loadIntoBuilder(now->weapons);
    });
    page.addAction("Overwrite With What I Carry", "Replace its weapons with your current ones.", overwriteSelected);
    page.addAction("Rename...", "Give it a new name.", renameSelected);
    page.addAction("Delete", "Press twice to delete this loadout.", deleteSelected);
    page.addInfo("Weapons", "", [] {
        const weapons::Loadout* now = selectedLoadout();
        return now ? joinedNames(now->weapons) : std::string();
    });
}

}  // namespace

namespace weapons {

int buildLoadoutPages() {
    state.loadouts = ui::newPage("Loadouts", "loadouts");
    state.builder = ui::newPage("Build a Loadout", "loadout_builder");
    state.saved = ui::newPage("Loadout", "loadout_saved");
    ui::pageAt(state.loadouts)->builder = buildLoadoutsPage;
    ui::Menu* builder = ui::pageAt(state.builder);
    builder->builder = buildBuilderPage;
    builder->remembered = false;
    ui::pageAt(state.saved)->builder = buildSavedPage;
    return state.loadouts;
}

Loadout builderLoadout() {
    Loadout loadout{i18n::translate("your loadout"), {}};
    for (int place = 0; place < kBuilderPlaces; ++place) {
        const std::vector<uint32_t>& list = kindList(kPlaces[place].kind);
        const int choice = state.choices[place];
        if (choice <= 0 || choice > static_cast<int>(list.size())) continue;
        if (const uint32_t hash = list[static_cast<size_t>(choice - 1)]) loadout.weapons.push_back(hash);
    }
    return loadout;
}

void loadIntoBuilder(const std::vector<uint32_t>& weapons) {
    buildCatalog();
    buildKinds();
    refillKindLists();
    std::vector<uint32_t> byKind[kKindCount];
    splitByKind(weapons, byKind, nullptr);
    size_t placed[kKindCount] = {};
    for (int place = 0; place < kBuilderPlaces; ++place) {
        const int kind = kPlaces[place].kind;
        state.choices[place] = 0;
        if (placed[kind] >= byKind[kind].size()) continue;
        const uint32_t hash = byKind[kind][placed[kind]++];
        const std::vector<uint32_t>& list = kindList(kind);
        const auto at = std::find(list.begin(), list.end(), hash);
        if (at != list.end()) state.choices[place] = static_cast<int>(at - list.begin()) + 1;
    }
}

int* builderChoice(int place) { return place >= 0 && place < kBuilderPlaces ? &state.choices[place] : nullptr; }

std::string loadoutText(const Loadout& loadout) {
    std::vector<uint32_t> byKind[kKindCount];
    std::string noRoom;
    splitByKind(loadout.weapons, byKind, &noRoom);
    std::string text;
    for (const int kind : kPlaceKinds) {
        if (byKind[kind].empty()) continue;
        text += util::format("%s%s: %s.", text.empty() ? "" : " ", i18n::translate(kKindLabels[kind]).c_str(),
                             joinedNames(byKind[kind]).c_str());
    }
    if (!noRoom.empty())
        text += (text.empty() ? "" : " ") + util::format("Not carried (no room): %s.", noRoom.c_str());
    return text.empty() ? i18n::translate("None of its weapons are in this game build.") : text;
}

std::string carriedNamesOfKind(int kind) {
    std::vector<uint32_t> ofKind;
    for (const uint32_t hash : carriedWeapons())
        if (kindOf(hash) == kind) ofKind.push_back(hash);
    return ofKind.empty() ? i18n::translate("none") : joinedNames(ofKind);
}

std::string cleanName(const std::string& typed, const std::string& fallback) {
    std::string name = typed;
    for (char& c : name)
        if (c == '\r' || c == '\n' || c == '|') c = ' ';
    const size_t first = name.find_first_not_of("# \t");
    name = first == std::string::npos ? std::string() : util::trim(name.substr(first));
    return name.empty() ? fallback : name;
}

void resetLoadoutPages() { state = State{}; }

}  // namespace weapons
