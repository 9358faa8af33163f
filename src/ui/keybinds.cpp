// Key bindings. Sections: state; running bindings; the pages; the operations.
#include "ui/keybinds.h"

#include <algorithm>
#include <cstdlib>

#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/entities.h"
#include "input/keys.h"
#include "ui/hotkeys.h"
#include "input/keep_input.h"
#include "ui/keyboard.h"
#include "ui/layers.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/slots.h"
#include "ui/text_entry.h"

// ---- state --------------------------------------------------------------------------------------

namespace {

// A binding's settings.ini key is this prefix and its 1-based place in the list, such as
// keybind.1. save removes all keys that start with it before writing, so no other setting may
// begin this way.
constexpr const char* kKeyPrefix = "keybind.";
// As the self index of keyTaken and padChordTaken this matches no list entry, so a new binding is
// checked against all the existing ones. It equals the idle value of shownIndex, which is why a
// test for it needs the capture state beside it.
constexpr int kNewBinding = -1;
constexpr int kKeyTarget = 0;  // a capture from the Key row, or for a new binding
constexpr int kPadTarget = 1;  // a capture from the Pad Combo row
// The bits add up to 7, and modifierOptions lists the sums 1 to 7 in order, so an option's index
// is also its modifier value.
constexpr int kEveryModifier = 1 | 2 | 4;  // Ctrl, Alt and Shift

// The two pages this module registered, kept as long as the menu keeps its pages: UI script only.
struct Pages {
    // -1 until buildPages has registered the pages. resetState leaves both ids alone, so the pages
    // aren't registered a second time.
    int listPageId = -1;
    int bindingPageId = -1;
};
Pages pages;

// The bindings and what the pages and the capture are working on: the UI script's alone.
struct State {
    // Order counts: the first match in the list is the one that runs, and a binding's place gives
    // its number in settings.ini.
    std::vector<keybinds::Binding> list;
    // Index into list, -1 for none or while a new binding is being captured. It can go stale when
    // the list shrinks, so read it through shown().
    int shownIndex = -1;
    // kKeyTarget or kPadTarget for the capture started here, -1 once it has ended.
    int target = -1;
    // The Key Binding page's rows edit these; building it copies the shown binding's values in.
    int shownModifiers = 0;
    int shownWhen = 0;
    bool shownKeep = true;
    // Keep From Game without a keyboard filter in the layer is said once per run.
    bool toldNoFilter = false;
};
State state;

// ---- running bindings ---------------------------------------------------------------------------

// The When list's option as the Key Bindings page shows it beside a binding.
std::string whenText(int when) {
    // The case numbers are the stored when values and must agree with whenHolds and with the order
    // of the When list's options in buildBindingPage.
    switch (when) {
        case 1: return i18n::translate("On Foot");
        case 2: return i18n::translate("In a Vehicle");
        default: return i18n::translate("Always");
    }
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A place text holding '|', '=' or a line break would split the line or add a key when read back.
std::string placeText(std::string text) {
    // Each such character becomes one space, so the field count that parseLine relies on stays the
    // same.
    for (char& c : text)
        if (c == '|' || c == '=' || c == '\r' || c == '\n') c = ' ';
    return text;
}

// Pass the real vehicle state as soon as one binding has a when other than 0; with none, the flag
// isn't looked at, and tick passes false.
bool whenHolds(const keybinds::Binding& binding, bool inVehicle) {
    switch (binding.when) {
        case 1: return !inVehicle;
        case 2: return inVehicle;
        default: return true;
    }
}

// The pointer goes into the list's own storage, so adding, erasing or loading bindings can leave
// it dangling. The page callbacks fetch it anew each time instead of capturing it, and must handle
// null.
keybinds::Binding* shown() {
    return state.shownIndex >= 0 && state.shownIndex < static_cast<int>(state.list.size())
               ? &state.list[state.shownIndex]
               : nullptr;
}

// Windows' virtual key codes for letters are the codes of the capital letters, so the characters
// compare directly.
bool isWalkingKey(int vk) { return vk == 'W' || vk == 'A' || vk == 'S' || vk == 'D'; }

// A key pressed this frame from not being held: Windows' auto-repeat of a held key doesn't run the
// row again, or holding a switch's key would flip it at the repeat rate.
bool keyFired(int vk) { return vk > 0 && keyboard::keyPressedAnew(vk); }

// Keeps each binding's key from the game this frame while it could run now; a layer without a
// keyboard filter can't, which is said once per run.
void keepKeysFromGame(bool inVehicle) {
    // Must run each frame the bindings are live, ahead of the press itself, as the request covers
    // just the current frame.
    const int held = keyboard::currentModifiers();
    for (const keybinds::Binding& binding : state.list) {
        if (binding.key <= 0 || !binding.keepFromGame || !whenHolds(binding, inVehicle)) continue;
        // A bare key is kept whatever modifiers are held, because chosenBinding may run it with
        // them. A combination is kept only on an exact match: Alt+E (2) is kept with Alt held (2),
        // but the game gets E with nothing held (0) or with Alt and Shift held (6).
        if (binding.modifiers != 0 && binding.modifiers != held) continue;
        // The request comes first in the condition on purpose: with toldNoFilter tested before it,
        // one failure would stop the requests for the rest of the run.
        if (keep_input::keepKeyFromGame(binding.key) || state.toldNoFilter) continue;
        state.toldNoFilter = true;
        util::log("keybinds: no keyboard filter in this layer: Keep From Game can't keep %s from the game",
                  keys::bindingName(binding.key).c_str());
    }
}

// The row is looked up at the moment of the press, since a binding stores page and row keys and
// not positions, which can change when a page is rebuilt. A row that can't be found leaves the
// binding in place and is only reported.
void runBinding(const keybinds::Binding& binding) {
    const std::string trigger = keybinds::triggerText(binding);
    const std::string name = keybinds::title(binding);
    const keybinds::RowPlace place = keybinds::findRow(binding);
    const bool found = place.page >= 0;
    util::log("keybinds: %s -> %s%s", trigger.c_str(), name.c_str(), found ? "" : " (not in the menu now)");
    if (found)
        navigation::runBoundRow(place.page, place.row);
    else
        util::notify("%s: %s isn't in the menu now", trigger.c_str(), name.c_str());
}

// The binding the frame runs: exact modifiers first, then a bare-key binding pressed with modifiers
// that no binding has exactly (E pressed with Shift held to sprint runs the E binding).
const keybinds::Binding* chosenBinding(bool inVehicle) {
    // First pass, in list order: with E and Shift+E both bound, pressing E while Shift is held
    // gives modifiers 4, so E (0) fails here and Shift+E (4) is returned. Pad combos are tested
    // here too, which is why the second pass deals with keys alone.
    for (const keybinds::Binding& binding : state.list) {
        if (!whenHolds(binding, inVehicle)) continue;
        if (keyFired(binding.key) && keyboard::keyPressModifiers(binding.key) == binding.modifiers) return &binding;
        if (binding.padChord > 0 && hotkeys::padChordTriggered(binding.padChord)) return &binding;
    }
    // Second pass, reached when nothing matched exactly: with only E bound and Shift held, the
    // press carries 4, no binding of E has 4, and so the E binding runs.
    for (const keybinds::Binding& binding : state.list) {
        if (!whenHolds(binding, inVehicle) || binding.modifiers != 0 || !keyFired(binding.key)) continue;
        const int held = keyboard::keyPressModifiers(binding.key);
        // This looks at key and modifiers but not at When, so a Shift+E binding holds back the
        // plain E even in a place where Shift+E itself doesn't run.
        const bool exact = std::any_of(state.list.begin(), state.list.end(), [&](const keybinds::Binding& other) {
            return other.key == binding.key && other.modifiers == held;
        });
        if (!exact) return &binding;
    }
    return nullptr;
}

// ---- the pages ----------------------------------------------------------------------------------

void onCaptured(int index, int capturedFor, keybinds::Binding fresh, int value) {
    // Receives the end of a capture begun by startCapture: cancelled, Esc, a pad combo or a key.
    // The target is cleared first so the pages refreshed below no longer show the capture prompt.
    // Refused input returns before anything is changed or saved, so an existing binding keeps its
    // old trigger.
    state.target = -1;
    const bool isNew = index == kNewBinding;
    // The list may have become shorter between the start of the capture and its end, so the index
    // is checked again before use.
    if (!isNew && index >= static_cast<int>(state.list.size())) {
        navigation::refreshPage();
        return;
    }
    // For a new binding this refers to the local copy, so the list stays untouched until the input
    // has passed every check; for an existing one it refers to the list entry itself.
    keybinds::Binding& binding = isNew ? fresh : state.list[index];
    if (value == text_entry::kCaptureCancelled) {
        util::notify(isNew ? "Key binding cancelled" : "Key binding unchanged");
        navigation::refreshPage();
        return;
    }
    if (value == text_entry::kCapturedEsc) {
        if (isNew) {
            util::notify("Key binding cancelled");
        } else {
            // Esc clears the half whose row started the capture; the other half stays and can
            // still run the binding, which is why the message below looks at both.
            if (capturedFor == kPadTarget) {
                binding.padChord = 0;
            } else {
                binding.key = 0;
                binding.modifiers = 0;
            }
            keybinds::save();
            if (binding.key > 0 || binding.padChord > 0)
                util::notify("%s: now %s", keybinds::title(binding).c_str(), keybinds::triggerText(binding).c_str());
            else
                util::notify("%s: no key or pad combo (it does nothing until you give it one)",
                             keybinds::title(binding).c_str());
        }
        navigation::refreshPage();
        return;
    }
    std::string why;
    // What was pressed decides which half is set, not the row that started the capture: a pad
    // combo pressed from the Key row becomes the pad combo and leaves the key as it was. The flag
    // lies above the low 16 bits, which carry the two button bits, for example 0x0204 for RB+Left.
    if (value & text_entry::kCapturedPadCombo) {
        const int chord = value & 0xFFFF;
        if (keybinds::padChordTaken(chord, index, &why)) {
            util::notify("%s: pick another", why.c_str());
            navigation::refreshPage();
            return;
        }
        binding.padChord = chord;
    } else {
        const int modifiers = text_entry::captureModifiers();
        if (keybinds::keyTaken(value, modifiers, index, &why)) {
            util::notify("%s: pick another key", why.c_str());
            navigation::refreshPage();
            return;
        }
        binding.key = value;
        binding.modifiers = modifiers;
    }
    // From here the new binding is the shown one, at the index it just got at the end of the list.
    if (isNew) {
        state.list.push_back(binding);
        state.shownIndex = static_cast<int>(state.list.size()) - 1;
    }
    const keybinds::Binding& now = isNew ? state.list.back() : binding;
    keybinds::save();
    const std::string trigger = keybinds::triggerText(now);
    const std::string name = keybinds::title(now);
    util::log("keybinds: %s runs %s (%s|%s)", trigger.c_str(), name.c_str(), now.page.c_str(), now.row.c_str());
    util::notify("%s now runs %s", trigger.c_str(), name.c_str());
    navigation::refreshPage();
}

// Both tests are needed: text_entry may be capturing a key for someone else, and the target may
// still be set with no capture running.
bool capturingFor(int which) { return state.target == which && text_entry::isCapturingKey(); }

// The list row has already written its new value to shownModifiers when this runs, so a refusal
// has to put the old value back. For example, moving a W binding from Ctrl (1) to None (0) is
// refused by the walking key rule in keyTaken, and the row returns to 1. Without a key, the row
// goes back to None.
void changeModifiers() {
    keybinds::Binding* binding = shown();
    if (!binding) return;
    std::string why;
    if (binding->key <= 0) {
        state.shownModifiers = 0;
    } else if (keybinds::keyTaken(binding->key, state.shownModifiers, state.shownIndex, &why)) {
        util::notify("%s: pick another", why.c_str());
        state.shownModifiers = binding->modifiers;
    } else {
        binding->modifiers = state.shownModifiers;
    }
    keybinds::save();
}

// Ignores When and the trigger, so a binding without a key can be tried too. The same message
// covers a row that wasn't found and one that navigation declined to run.
void tryShown() {
    const keybinds::Binding* binding = shown();
    if (!binding) return;
    const keybinds::RowPlace place = keybinds::findRow(*binding);
    if (place.page < 0 || !navigation::runBoundRow(place.page, place.row))
        util::notify("%s isn't in the menu now", keybinds::title(*binding).c_str());
}

void deleteShown() {
    const keybinds::Binding* binding = shown();
    if (!binding) return;
    // The message comes before the erase because it reads the entry that is about to go.
    util::notify("%s no longer bound (%s)", keybinds::title(*binding).c_str(), keybinds::triggerText(*binding).c_str());
    state.list.erase(state.list.begin() + state.shownIndex);
    // Without this reset the index would point at the binding that moved up into the freed place,
    // and the page would show and edit that one.
    state.shownIndex = -1;
    keybinds::save();
    navigation::goBack();
}

void buildListPage(menu::Menu& page) {
    page.addAction("Add Binding",
                   "Bind a key, a combination such as Alt+E, or two pad buttons to any row of the menu: press this, "
                   "go to the row on any page and press Enter (on a link, Right binds the page), then press the key "
                   "or hold one pad button and press another. With the menu closed it then does what Enter does "
                   "there: Speed Boost, God Mode on and off, a list's next option, a number's next step, a page to "
                   "open. Letters and digits work too (they're the game's keys as well: see Keep From Game).",
                   keybinds::chooseRow)
        .setValueGetter([] {
            // Adding goes through two waits, first for the row and then for the key, and the value
            // follows them in that order. Otherwise it shows the count against the limit.
            if (navigation::rowBindingPending()) return i18n::translate("Pick a row...");
            if (state.shownIndex == kNewBinding && capturingFor(kKeyTarget))
                return i18n::translate("Key or 2 pad buttons...");
            return util::format("%zu / %d", state.list.size(), keybinds::kMaxBindings);
        });
    for (size_t i = 0; i < state.list.size(); ++i) {
        const keybinds::Binding& binding = state.list[i];
        // The callbacks capture this number by value, as they run long after the loop has ended.
        const int index = static_cast<int>(i);
        page.addLink(keybinds::triggerText(binding) + "  " + keybinds::title(binding), pages.bindingPageId,
                     "Change its key or pad combo, when it works, whether the game still gets the key, or delete it.",
                     [index] { state.shownIndex = index; })
            .setKey("binding " + std::to_string(i + 1))
            .setValueGetter([index] {
                // The row can still be asked for its value after the list has shrunk and before
                // the page is rebuilt, so the index is checked here.
                return whenText(index < static_cast<int>(state.list.size()) ? state.list[index].when : 0);
            });
    }
    if (state.list.empty()) page.addInfo("No key bindings yet", "Add Binding above.", {});
    page.addInfo("How They Run",
                 "With the menu closed, not while you type. An action runs; a switch flips (a notification says on or "
                 "off); a list steps to its next option; a number steps up, back to its lowest past its highest; a "
                 "link opens the menu on its page; a row that asks for a name or a key opens the menu on it. On a "
                 "pad: two buttons held together, as the hotkeys (the game gets the buttons too). A key a hotkey, the "
                 "emulator or RiriVode uses can't be a binding's.",
                 {});
}

// The Key and Pad Combo rows, after their action: the value shows the trigger (or the capture's
// prompt) and Right clears it.
void wireTriggerRow(menu::Menu& page, int which, const char* clearHint) {
    const bool pad = which == kPadTarget;
    page.setValueGetter([which, pad] {
        // Only the Pad Combo row changes its prompt while the capture waits for a second button;
        // the Key row keeps the general one.
        if (capturingFor(which))
            return i18n::translate(pad && text_entry::captureWantsSecondButton() ? "Hold one, press another"
                                                                         : "Key or 2 pad buttons...");
        const keybinds::Binding* now = shown();
        const std::string text = !now ? "" : pad ? keybinds::padText(*now) : keybinds::keyText(*now);
        return text.empty() ? std::string("-") : text;
    });
    page.setOnRight(
        [pad] {
            keybinds::Binding* now = shown();
            if (!now) return;
            // Clears just this row's half. A binding left with neither stays in the list and in
            // settings.ini, shown with the trigger "-", until it is given a new one or deleted.
            if (pad) {
                now->padChord = 0;
            } else {
                now->key = 0;
                now->modifiers = 0;
            }
            keybinds::save();
            util::notify(pad ? "%s: no pad combo" : "%s: no key", keybinds::title(*now).c_str());
            navigation::refreshPage();
        },
        clearHint);
}

void buildBindingPage(menu::Menu& page) {
    const keybinds::Binding* binding = shown();
    if (!binding) {
        page.addInfo("No key binding", "Go back and pick one.", {});
        return;
    }
    // The rows below are handed pointers to these copies, whose address is fixed, while the
    // bindings themselves can move in memory when the list grows or shrinks. The change callbacks
    // then carry the values back to the binding.
    state.shownModifiers = binding->modifiers;
    state.shownWhen = binding->when;
    state.shownKeep = binding->keepFromGame;
    page.addInfo("Runs", "The row this binding runs, and its page.", [] {
        const keybinds::Binding* now = shown();
        return now ? keybinds::title(*now) : std::string();
    });
    page.addAction("Key",
                   "Press this, then the key, with Ctrl, Alt or Shift held for a combination (Alt+E). Esc: no key; "
                   "Backspace cancels. Right clears it.",
                   [] { keybinds::startCapture(state.shownIndex, kKeyTarget, {}); });
    wireTriggerRow(page, kKeyTarget, "Clear Key");
    // The chosen option's index is stored directly as the modifier bits, so the options must stay
    // in the order modifierOptions gives.
    page.addList("Modifier", &state.shownModifiers, keybinds::modifierOptions(),
                 "Held with the key: the binding runs with exactly these held, so E and Alt+E can run different rows "
                 "(E alone also runs with Shift held to sprint, unless Shift+E has a binding of its own).",
                 changeModifiers)
        .markNoWrap();
    page.addAction("Pad Combo",
                   "Press this, then hold one pad button and press another (B alone cancels). Esc: no pad combo. "
                   "Right clears it. The game gets the buttons too.",
                   [] { keybinds::startCapture(state.shownIndex, kPadTarget, {}); });
    wireTriggerRow(page, kPadTarget, "Clear Pad Combo");
    // The option order is the meaning of the stored when value: 0, 1, 2. Reordering it would
    // change what existing settings.ini lines mean.
    page.addList("When", &state.shownWhen, {"Always", "On Foot", "In a Vehicle"},
                 "Always, only on foot, or only in a vehicle (any seat). On Foot / In a Vehicle let one key do two "
                 "things: bind E to an action in a vehicle and the game keeps its own E on foot.",
                 [] {
                     if (keybinds::Binding* now = shown()) now->when = state.shownWhen;
                     keybinds::save();
                 });
    page.addToggle("Keep From Game", &state.shownKeep,
                   "On: while the binding can run (see When), the game doesn't get its key (a combination: while its "
                   "Ctrl, Alt or Shift are held), so it only runs the row. Off: the game gets it too. Needs the "
                   "layer's keyboard filter (the one that lets WASD through with the menu open): where there's none, "
                   "the game always gets the key. Pad buttons always reach the game.",
                   [] {
                       if (keybinds::Binding* now = shown()) now->keepFromGame = state.shownKeep;
                       keybinds::save();
                   });
    page.addAction("Try It", "Runs the row now, as the binding would.", tryShown);
    page.addAction("Delete Binding", "Removes this key binding.", deleteShown);
}

}  // namespace

// ---- the operations -----------------------------------------------------------------------------

namespace keybinds {

// This is the live list, not a copy: a change made through it takes effect at once but reaches
// settings.ini only with the next save.
std::vector<Binding>& bindings() { return state.list; }

// Registers the two pages on the first call and returns the same list page id on later ones. The
// rows are made by the builders, so the pages need no bindings loaded yet.
int buildPages() {
    if (pages.listPageId >= 0) return pages.listPageId;
    pages.listPageId = menu::newPage("Key Bindings", "key_bindings");
    pages.bindingPageId = menu::newPage("Key Binding", "key_binding");
    menu::Menu& listMenu = *menu::pageAt(pages.listPageId);
    listMenu.remembered = false;
    listMenu.newIn = "0.11.0";
    listMenu.builder = buildListPage;
    menu::Menu& bindingMenu = *menu::pageAt(pages.bindingPageId);
    bindingMenu.remembered = false;
    bindingMenu.builder = buildBindingPage;
    return pages.listPageId;
}

int listPage() { return pages.listPageId; }

int bindingPage() { return pages.bindingPageId; }

// Replaces the list with what settings.ini holds. Each binding is checked against those loaded
// before it, so of two lines with the same key the first keeps it and the second stays in the list
// without a key, ready to be given another.
void load() {
    util::Settings file;
    file.load(globals::iniPath());
    state.list.clear();
    for (const auto& [key, value] : file.pairs) {
        if (!startsWith(key, kKeyPrefix)) continue;
        Binding binding;
        const LineRead read = parseLine(value, &binding);
        if (read == LineRead::TooFewFields) {
            util::log("keybinds: %s = %s isn't a key binding; skipped", key.c_str(), value.c_str());
            continue;
        }
        if (read == LineRead::NoPlace) continue;
        // Tested after parsing, so lines that were skipped as unreadable don't count towards the
        // limit.
        if (state.list.size() >= static_cast<size_t>(kMaxBindings)) {
            util::log("keybinds: more than %d bindings in settings.ini; the rest are skipped", kMaxBindings);
            break;
        }
        // The index this binding is about to get. No entry has it yet, so the checks below compare
        // with every binding loaded so far.
        const int self = static_cast<int>(state.list.size());
        std::string why;
        if (binding.key > 0 && keyTaken(binding.key, binding.modifiers, self, &why)) {
            util::log("keybinds: %s: %s; the binding keeps no key", key.c_str(), why.c_str());
            util::notifyOnly("Key binding %s: %s", title(binding).c_str(), why.c_str());
            binding.key = 0;
            binding.modifiers = 0;
        }
        if (binding.padChord > 0 && padChordTaken(binding.padChord, self, &why)) {
            util::log("keybinds: %s: %s; the binding keeps no pad combo", key.c_str(), why.c_str());
            binding.padChord = 0;
        }
        state.list.push_back(binding);
    }
    if (!state.list.empty()) util::log("keybinds: %zu binding(s) loaded", state.list.size());
}

// Reads the whole file first so that the other settings survive, then writes the bindings numbered
// from 1 again. After deleting the second of three, the old third is written as keybind.2 and no
// keybind.3 remains.
void save() {
    util::Settings file;
    file.load(globals::iniPath());
    std::erase_if(file.pairs, [](const auto& pair) { return startsWith(pair.first, kKeyPrefix); });
    for (size_t i = 0; i < state.list.size(); ++i) file.set(kKeyPrefix + std::to_string(i + 1), lineText(state.list[i]));
    file.save(globals::iniPath(), QUORVANE_SETTINGS_FIRST_LINE);
    if (slots::slots().saveSettings) slots::slots().saveSettings();
}

// Runs once per frame. Nothing is kept from the game or run while the menu is open, text or a key
// is being entered, or a row is being picked for a binding.
void tick(double) {
    if (state.list.empty() || navigation::menuOpen() || text_entry::textEntryActive() || text_entry::isCapturingKey() ||
        navigation::rowBindingPending())
        return;
    // The player's vehicle is looked up only when some binding depends on the place.
    const bool anyPlace = std::any_of(state.list.begin(), state.list.end(), [](const Binding& b) { return b.when != 0; });
    const bool inVehicle = anyPlace && entities::entityIsSet(entities::playerVehicle());
    keepKeysFromGame(inVehicle);
    if (const Binding* binding = chosenBinding(inVehicle)) runBinding(*binding);
}

// Negative modifiers match the key with any modifiers. The text is written only when the answer is
// true and may be null.
bool keyInUse(int vk, int modifiers, std::string* text) {
    if (vk <= 0) return false;
    for (const Binding& binding : state.list) {
        if (binding.key != vk || (modifiers >= 0 && binding.modifiers != modifiers)) continue;
        if (text) *text = util::format("%s runs %s", keyText(binding).c_str(), title(binding).c_str());
        return true;
    }
    return false;
}

bool padChordInUse(int chord, std::string* text) {
    if (chord <= 0) return false;
    for (const Binding& binding : state.list) {
        if (binding.padChord != chord) continue;
        if (text) *text = util::format("%s runs %s", padText(binding).c_str(), title(binding).c_str());
        return true;
    }
    return false;
}

// The checks go from the strongest claim to the weakest, and the first hit gives the reason. The
// reserved key and hotkey checks are given the key without its modifiers, so adding Ctrl doesn't
// free such a key. Between bindings, key and modifiers must both be equal, and When plays no part:
// E on foot and E in a vehicle can't be two bindings.
bool keyTaken(int vk, int modifiers, int self, std::string* why) {
    std::string owner;
    if (layers::reservedKeyOwner(vk, &owner)) {
        if (why)
            *why = util::format("%s is %s", keys::bindingName(vk).c_str(), i18n::translate(owner).c_str());
        return true;
    }
    if (slots::slots().keyIsHotkey && slots::slots().keyIsHotkey(vk, why)) return true;
    for (size_t i = 0; i < state.list.size(); ++i) {
        const Binding& other = state.list[i];
        if (static_cast<int>(i) == self || other.key != vk || other.modifiers != modifiers) continue;
        if (why) *why = util::format("%s already runs %s", keyText(other).c_str(), title(other).c_str());
        return true;
    }
    // Comes last and applies to bare keys alone: W is refused, Alt+W passes.
    if (modifiers == 0 && isWalkingKey(vk)) {
        if (why)
            *why = util::format("%s alone walks and drives: hold Ctrl, Alt or Shift with it",
                                keys::bindingName(vk).c_str());
        return true;
    }
    return false;
}

// Combos are compared as button bits, so the order in which the two buttons were pressed or
// written makes no difference.
bool padChordTaken(int chord, int self, std::string* why) {
    if (slots::slots().padComboTaken && slots::slots().padComboTaken(chord, why)) return true;
    for (size_t i = 0; i < state.list.size(); ++i) {
        const Binding& other = state.list[i];
        if (static_cast<int>(i) == self || other.padChord != chord) continue;
        if (why) *why = util::format("%s already runs %s", padText(other).c_str(), title(other).c_str());
        return true;
    }
    return false;
}

RowPlace findRow(const Binding& binding) {
    // Pages without a builder are searched first, as their rows are already there. Pages with one
    // come second, and only those whose id or title matches are rebuilt, so a lookup doesn't build
    // the whole menu.
    for (const bool withBuilder : {false, true}) {
        for (int page = 0; page < menu::pageCount(); ++page) {
            menu::Menu* menu = menu::pageAt(page);
            if (static_cast<bool>(menu->builder) != withBuilder) continue;
            if (menu->id != binding.page && menu->title != binding.page) continue;
            // Has to come before the rows are read, as a built page may hold old rows or none. Row
            // positions taken from this page earlier may no longer fit.
            if (withBuilder) menu::rebuildPage(page);
            for (size_t row = 0; row < menu->rows.size(); ++row)
                if (menu->rows[row].key == binding.row) return {page, static_cast<int>(row)};
        }
    }
    // The default place has a negative page, which callers test for before they use the row.
    return {};
}

// Takes the modifiers off the front one at a time, in any order and letter case. "Alt+Shift+E"
// loses "Alt+" (2), then "Shift+" (4), and leaves "E" with the bits 6. Empty text and "none" give
// no key.
void parseKeyText(const std::string& text, int* modifiers, int* key) {
    *modifiers = 0;
    *key = 0;
    std::string rest = util::trim(text);
    if (rest.empty() || util::toLower(rest) == "none") return;
    static const struct {
        const char* prefix;
        int bit;
    } kPrefixes[] = {{"ctrl+", 1}, {"alt+", 2}, {"shift+", 4}};
    int bits = 0;
    for (bool stripped = true; stripped;) {
        stripped = false;
        const std::string lower = util::toLower(rest);
        for (const auto& prefix : kPrefixes) {
            const size_t length = std::char_traits<char>::length(prefix.prefix);
            // A prefix with nothing after it isn't taken off, so the rest never becomes empty
            // here.
            if (lower.size() <= length || lower.compare(0, length, prefix.prefix) != 0) continue;
            bits |= prefix.bit;
            rest.erase(0, length);
            stripped = true;
            break;
        }
    }
    *key = keys::parseBindingName(rest);
    // A name that isn't recognised leaves both results 0, so modifiers never come back without a
    // key.
    if (*key != 0) *modifiers = bits;
}

// Reads key, pad combo, when, keep flag, page, row and label, in that order; with six fields the
// label is absent. In "Alt+E|RB+Left|2|1|cars|boost|Cars" the when is field 2 and the row field 5,
// while the five-field "E|2|1|cars|boost" has them at 1 and 4. The output is written only when the
// result is Read.
LineRead parseLine(const std::string& value, Binding* out) {
    const std::vector<std::string> fields = util::split(value, '|');
    const bool fiveFields = fields.size() == 5;
    if (!fiveFields && fields.size() < 6) return LineRead::TooFewFields;
    Binding binding;
    parseKeyText(fields[0], &binding.modifiers, &binding.key);
    // The five-field form has no pad combo: every field after the key sits one place earlier.
    const size_t at = fiveFields ? 1 : 2;
    if (!fiveFields) {
        const std::string pad = util::toLower(util::trim(fields[1]));
        binding.padChord = pad.empty() || pad == "none" ? 0 : hotkeys::parsePadChord(pad);
    }
    // Text that isn't a number counts as 0, Always, and larger numbers are brought down to 2.
    binding.when = static_cast<int32_t>(std::clamp(atol(util::trim(fields[at]).c_str()), 0L, 2L));
    // Anything but "0" means on, an empty field included.
    binding.keepFromGame = util::trim(fields[at + 1]) != "0";
    binding.page = util::trim(fields[at + 2]);
    binding.row = util::trim(fields[at + 3]);
    binding.label = fields.size() >= 7 ? util::trim(fields[6]) : binding.page;
    if (binding.page.empty() || binding.row.empty()) return LineRead::NoPlace;
    *out = binding;
    return LineRead::Read;
}

// Writes all seven fields, so a line read in a shorter form is stored in the full one at the next
// save. The pad combo uses the settings names and not those of the connected pad, because
// parsePadChord reads only the former.
std::string lineText(const Binding& binding) {
    const std::string key = keyText(binding);
    const std::string pad = hotkeys::padChordName(binding.padChord, true);
    return (key.empty() ? "none" : key) + "|" + (pad.empty() ? "none" : pad) + "|" + std::to_string(binding.when) +
           "|" + (binding.keepFromGame ? "1" : "0") + "|" + placeText(binding.page) + "|" + placeText(binding.row) +
           "|" + placeText(binding.label);
}

std::vector<std::string> modifierOptions() {
    // The option names come from the key text itself, so the list and "Alt+E" can't drift apart.
    std::vector<std::string> options = {"None"};
    for (int bits = 1; bits <= kEveryModifier; ++bits) {
        std::string name = keyboard::modifierText(bits);
        // The modifier text ends in the plus sign that joins it to a key, so "Alt+" becomes "Alt".
        name.pop_back();
        options.push_back(name);
    }
    return options;
}

// For display only: the text is translated, so it must not be used to find the row again.
std::string title(const Binding& binding) {
    const std::string& label = binding.label.empty() ? binding.page : binding.label;
    return i18n::translate(label) + " > " + i18n::translate(binding.row);
}

std::string keyText(const Binding& binding) {
    if (binding.key <= 0) return "";
    return keyboard::modifierText(binding.modifiers) + keys::bindingName(binding.key);
}

std::string padText(const Binding& binding) {
    return binding.padChord > 0 ? hotkeys::padChordName(binding.padChord, false) : "";
}

std::string triggerText(const Binding& binding) {
    const std::string key = keyText(binding);
    const std::string pad = padText(binding);
    if (!key.empty() && !pad.empty()) return key + " / " + pad;
    if (!key.empty()) return key;
    return pad.empty() ? "-" : pad;
}

// First step of adding a binding. The chosen row arrives in onRowPicked, which starts the capture,
// and onCaptured adds the binding at the end. The limit is checked here alone, before the user
// goes looking for a row.
void chooseRow() {
    if (state.list.size() >= static_cast<size_t>(kMaxBindings)) {
        util::notify("At most %d key bindings: delete one first", kMaxBindings);
        return;
    }
    util::notify("Go to the row you want, on any page, and press Enter (Right on a link binds its page)");
    navigation::setPendingRowBinding(onRowPicked);
    navigation::goBack();
}

void onRowPicked(int page, int row) {
    menu::Menu* menu = menu::pageAt(page);
    if (!menu || row < 0 || row >= static_cast<int>(menu->rows.size())) return;
    const menu::Row& picked = menu->rows[row];
    if (page == pages.listPageId || page == pages.bindingPageId) {
        util::notify("Key Bindings' own rows can't be bound");
        return;
    }
    // The row's key is what findRow searches for later, so a row without one couldn't be found
    // again.
    if (picked.kind == menu::RowKind::Info || picked.key.empty()) {
        util::notify("%s can't be bound: it only shows something", picked.label.c_str());
        return;
    }
    if (picked.availability == menu::Availability::Unavailable) {
        util::notify("%s: not available in this game build", picked.label.c_str());
        return;
    }
    // Everything needed is copied out before the list page opens, so nothing after that depends on
    // the picked page's rows.
    Binding fresh;
    fresh.page = menu::pageKey(page);
    fresh.row = picked.key;
    fresh.label = menu->title;
    navigation::openPage(pages.listPageId);
    startCapture(kNewBinding, kKeyTarget, fresh);
}

// The index must be set before shown() is asked for the binding. With an index outside the list no
// capture begins; the target then stays set, but capturingFor still answers false.
void startCapture(int index, int capturedFor, const Binding& fresh) {
    state.shownIndex = index;
    state.target = capturedFor;
    const Binding* binding = index == kNewBinding ? &fresh : shown();
    if (!binding) return;
    util::notify(
        "Press the key for %s (Ctrl, Alt or Shift too), or hold one pad button and press another. Esc: no key, "
        "Backspace: cancel",
        title(*binding).c_str());
    // The callback holds its own copies, since the binding passed in may be a temporary that is
    // gone when the key arrives.
    text_entry::beginBindingCapture([index, capturedFor, fresh](int value) { onCaptured(index, capturedFor, fresh, value); });
    navigation::refreshPage();
}

int editIndex() { return state.shownIndex; }

int captureTarget() { return state.target; }

// Empties the list in memory without touching settings.ini; load brings the bindings back. The
// missing filter notice can then be logged again.
void resetState() { state = State{}; }

}  // namespace keybinds
