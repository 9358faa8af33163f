/*
 * Keeps a list of starred looks, each a model key with a look number, in a settings file and
 * offers them on two menu pages. The file is read on first use and written again on each change of
 * a star. Lines that don't fit the list are carried along and written back, so a change doesn't
 * lose them. The list page stores the chosen look in the shared state, and the look page reads it
 * from there to spawn it, become it or remove its star.
 */
#include "peds/saved_looks.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "game/models.h"
#include "peds/model_changer.h"
#include "peds/ped_catalog.h"
#include "peds/ped_spawner.h"
#include "peds/service.h"
#include "ui/navigation.h"

namespace {

constexpr char kHeader[] =
    "# Quorvane saved character looks (Model Changer > Saved Character Looks): <model key>.<look> = 1\n";

// A line of the file the list doesn't hold (one it couldn't read, one past the limit), with the look
// it names when it names one: a star taken off that look takes it along.
struct KeptLine {
    std::string key;
    std::string value;
    saved_looks::SavedLook names;
};

// Touched by the UI script alone.
struct State {
    std::vector<saved_looks::SavedLook> list;
    std::vector<KeptLine> kept;
    // False until a read succeeds. While it is false the next use tries again, and toggleSavedLook
    // refuses to write.
    bool loaded = false;
    // Set by a list row just before it opens the look page, which is one page shared by all the
    // looks.
    saved_looks::SavedLook opened;
    int listPage = -1;
    int lookPage = -1;
};
State state;

bool same(const saved_looks::SavedLook& a, const saved_looks::SavedLook& b) { return a.key == b.key && a.look == b.look; }

bool inList(const std::vector<saved_looks::SavedLook>& list, const saved_looks::SavedLook& look) {
    return std::any_of(list.begin(), list.end(), [&](const saved_looks::SavedLook& each) { return same(each, look); });
}

// The key "<hex model>.<decimal look>" read whole, each part as the C library reads it; {0, -1} for
// anything else.
saved_looks::SavedLook parseKey(const std::string& key) {
    const size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) return {};
    const std::string model = key.substr(0, dot);
    const std::string look = key.substr(dot + 1);
    // The C functions would skip leading spaces, and strtoull would even take a minus sign, so the
    // first character is tested here. A sign is let through on the look: "+3" reads as 3, while
    // "-1" fails the range test below.
    if (!std::isxdigit(static_cast<unsigned char>(model[0]))) return {};
    if (!std::isdigit(static_cast<unsigned char>(look[0])) && look[0] != '+' && look[0] != '-') return {};
    // These functions set errno on failure but don't clear it on success, so an old error would
    // make a good key look bad.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(model.c_str(), &end, 16);
    // A character left at end means the part wasn't read whole, as in "1Fz". Base 16 also accepts
    // a "0x" prefix, so "0x1F.3" and "1f.3" name the same look.
    if (errno || *end || value == 0) return {};
    const long number = std::strtol(look.c_str(), &end, 10);
    if (errno || *end || number < 0 || number > INT_MAX) return {};
    return {value, static_cast<int>(number)};
}

// The one spelling used for writing: model 0x1F with look 3 becomes "000000000000001F.3", whatever
// form the file had before.
std::string keyOf(const saved_looks::SavedLook& look) {
    return util::formatPlain("%016llX.%d", static_cast<unsigned long long>(look.key), look.look);
}

std::string lookName(ModelKey key) { return models::displayName(ped_catalog::modelKeyText(key)); }

}  // namespace

namespace saved_looks {

std::wstring savedLooksPath() { return util::dataDir() + L"saved_character_looks.ini"; }

void loadSavedLooks() {
    if (state.loaded) return;
    util::Settings file;
    file.load(savedLooksPath());
    // A file held open by another program is read at the next use: writing over it would lose it.
    state.loaded = !file.unreadable;
    // An earlier read that failed may be repeated, so both lists start empty and can't gather
    // entries twice.
    state.list.clear();
    state.kept.clear();
    for (const auto& [key, value] : file.pairs) {
        const SavedLook look = parseKey(key);
        // The limit counts the looks accepted so far, so when the file holds too many, the earlier
        // ones win and the rest become kept lines.
        const bool fits = value == "1" && look.key != 0 && static_cast<int>(state.list.size()) < kMostLooks;
        // With "1F.3 = 1" followed by "0x1f.03 = 1", the first enters the list and the second is
        // kept under the same look. A line such as "1F.3 = 0" is kept too but names no look, so
        // removing a star leaves it alone.
        if (fits && !inList(state.list, look))
            state.list.push_back(look);
        else
            state.kept.push_back(KeptLine{key, value, value == "1" ? look : SavedLook{}});
    }
}

// The reference is to the live list, which a successful toggle replaces, so copy a look out of it
// before keeping it for later.
const std::vector<SavedLook>& savedLooks() {
    loadSavedLooks();
    return state.list;
}

bool isLookSaved(ModelKey key, int look) { return inList(savedLooks(), SavedLook{key, look}); }

// Writes the list it is given, not state.list, so a caller can try a change before adopting it.
// Listed looks go first in their standard spelling; a kept line follows unless it names a listed
// look or its key is already in the file, which would otherwise overwrite that entry or store the
// look twice.
bool writeSavedLooks(const std::vector<SavedLook>& list) {
    util::Settings file;
    for (const SavedLook& look : list) file.set(keyOf(look), "1");
    for (const KeptLine& line : state.kept)
        if (!inList(list, line.names) &&
            std::none_of(file.pairs.begin(), file.pairs.end(), [&](const auto& pair) { return pair.first == line.key; }))
            file.set(line.key, line.value);
    return file.save(savedLooksPath(), kHeader);
}

void toggleSavedLook(ModelKey key, int look) {
    // Key 0 and negative looks are what parseKey rejects, so such an entry couldn't be read back.
    if (key == 0 || look < 0) return;
    loadSavedLooks();
    const SavedLook wanted{key, look};
    if (!state.loaded) {
        util::notify("Couldn't write saved_character_looks.ini");
        return;
    }
    // The change is made on a copy, and state.list takes it over once the file is written.
    std::vector<SavedLook> copy = state.list;
    const bool adding = !inList(copy, wanted);
    if (adding) {
        // The limit stops additions alone; a star can be taken off a full list.
        if (static_cast<int>(copy.size()) >= kMostLooks) {
            util::notify("Saved Character Looks is full (%d): take a star off first", kMostLooks);
            return;
        }
        copy.push_back(wanted);
    } else {
        std::erase_if(copy, [&](const SavedLook& each) { return same(each, wanted); });
    }
    // The other spellings of the look go with its star, or it would come back at the next start.
    std::vector<KeptLine> kept = state.kept;
    // This happens before the write, as writeSavedLooks reads state.kept; the copy above undoes it
    // if the write fails.
    std::erase_if(state.kept, [&](const KeptLine& line) { return same(line.names, wanted); });
    if (!writeSavedLooks(copy)) {
        state.kept = std::move(kept);
        util::notify("Couldn't write saved_character_looks.ini");
        return;
    }
    state.list = std::move(copy);
    if (adding)
        util::notify("Look %d starred in Model Changer > Saved Character Looks", look);
    else
        util::notify("Look %d taken out of Saved Character Looks", look);
    navigation::refreshPage();
}

void spawnSavedLook(SavedLook look) {
    // Having an after-spawn action means Despawn Previous doesn't apply to this spawn. The look is
    // captured by value because the job runs later, and if the slot is unfilled the ped stays as
    // it was made.
    ped_spawner::queueSpawn(look.key, lookName(look.key), [look](const Entity& ped) {
        if (peds::slots().putLookOn) peds::slots().putLookOn(ped, look.look);
    });
}

void registerPages() {
    // The list page's id doubles as the mark that both pages are registered.
    if (state.listPage >= 0) return;
    state.listPage = menu::newPage("Saved Character Looks", "saved_character_looks");
    state.lookPage = menu::newPage("Saved Look", "saved_look");
    menu::pageAt(state.listPage)->builder = buildSavedLooksPage;
    menu::pageAt(state.lookPage)->builder = buildSavedLookPage;
}

// Call after registerPages, or the link would carry -1. The value getter may be the first to ask
// for the list, and then it loads the file.
void addModelChangerLink(menu::Menu& page) {
    page.addLink("Saved Character Looks", state.listPage,
                 util::format("Looks you starred (Right on a look in Character Looks): spawn that model in that look, "
                              "or become it. Up to %d, kept between game sessions.",
                              kMostLooks),
                 {})
        .setValueGetter([] { return util::formatPlain("%zu", savedLooks().size()); })
        .markExperimental();
}

void buildSavedLooksPage(menu::Menu& page) {
    const std::vector<SavedLook>& list = savedLooks();
    if (list.empty()) {
        page.addInfo("No Saved Looks",
                     "Star a look to keep it here: open Character Looks (on any Clothing page, or the Wardrobe while "
                     "you're a model) and press Right on a look.",
                     {})
            .setValueText(util::formatPlain("0 / %d", kMostLooks));
        return;
    }
    for (const SavedLook& look : list) {
        // Rows capture their own copy of the look, so they don't depend on the list staying as it
        // was when the page was built.
        page.addLink(util::format("%s, Look %d", lookName(look.key).c_str(), look.look), state.lookPage,
                     "Select: spawn it, become it or take the star off. Right: spawn it now.",
                     [look] { state.opened = look; })
            .setOnRight([look] { spawnSavedLook(look); }, "Spawn")
            .markExperimental();
    }
    page.addInfo("Saved", "Starred looks are kept between game sessions (Quorvane\\saved_character_looks.ini).", {})
        .setValueText(util::formatPlain("%zu / %d", list.size(), kMostLooks));
}

void buildSavedLookPage(menu::Menu& page) {
    const SavedLook look = state.opened;
    // The page can be rebuilt after its look was removed, for instance by the refresh in
    // toggleSavedLook, and then it shows this one row without any actions.
    if (!inList(savedLooks(), look)) {
        page.addInfo("Look", "The star was taken off this look.", {}).setValueText(i18n::translate("none"));
        return;
    }
    const std::string name = lookName(look.key);
    page.addInfo("Look", "The model and its look.", {}).setValueText(util::format("%s, Look %d", name.c_str(), look.look));
    page.addAction("Spawn in This Look", "Spawn this model 3 m in front of you, in this look.",
                   [look] { spawnSavedLook(look); })
        .markExperimental();
    page.addAction("Become This Look",
                   "Wear Their Look (Model Changer's choice): you stay Jason or Lucia in this look. Become Them: you "
                   "become this model in this look, and Restore Original Character brings you back.",
                   [look, name] { model_changer::queueBecomeLook(look.key, look.look, name); })
        .markExperimental();
    // The page offers this row while the look is in the list, so the toggle acts as a removal
    // here. Going back comes after it, whether or not the file could be written.
    page.addAction("Remove Star", "Take this look out of Saved Character Looks.", [look] {
        toggleSavedLook(look.key, look.look);
        navigation::goBack();
    });
}

// Clears the page ids and the loaded mark as well: registerPages would then register again, and
// the next use reads the file anew.
void resetState() { state = State{}; }

}  // namespace saved_looks
