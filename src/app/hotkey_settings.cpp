/*
 * Turns what the player captures on a hotkey row into a stored key or pad combo, and builds the
 * page with those rows. A row's action starts the capture, and its callback enters keyCaptured,
 * which sorts the result into cancel, pad combo, reload key, Esc or plain key. A new key or combo
 * is checked against reserved owners, other slots and key bindings before anything is written.
 * Slot choices go into the shared settings record and are saved at once, while RiriVode's reload
 * key goes through layers instead. Messages and row values ask hotkeys what a slot resolves to
 * now, so automatic keys show up as well as stored ones.
 */
#include "app/hotkey_settings.h"

#include <windows.h>

#include "app/settings.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "input/keys.h"
#include "ui/hotkeys.h"
#include "ui/keybinds.h"
#include "ui/layers.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

// In hotkeyKeys a positive entry is the user's own key, 0 leaves the slot on automatic and -1
// means no key at all. In hotkeyPads 0 means no combo of the user's own. A change here lasts only
// once settings::save() has run.
globals::Globals& record = globals::globals();

// The slot whose key capture runs: the UI script's alone.
struct State {
    int capturing = -1;
};
State state;

// The page this module registered, kept as long as the menu keeps its pages: UI script only.
struct Pages {
    int hotkeysPageId = -1;
};
Pages pages;

constexpr int kInsert = VK_INSERT;  // RiriVode's reload key until the user moves it
// In XInput's button bits 0x000F is the d-pad, 0x1000 A and 0x2000 B. RB + Left is 0x0204, which
// meets this mask in 0x0004, so it counts as a steering combo.
constexpr int kMenuSteeringButtons = 0x300F;  // the d-pad, A and B also move through the menu
// How many entries a reset clears in both arrays of the record; neither array may be shorter than
// this.
constexpr int kSlotEntries = 16;

std::string slotTitle(int slot) { return i18n::translate(hotkeys::hotkeyTitle(slot)); }

// A slot that resolves to no key is named "no key" in messages, not left blank.
std::string keyNameOrNoKey(int vk) {
    const std::string name = vk > 0 ? keys::name(vk) : "";
    return name.empty() ? i18n::translate("no key") : name;
}

// For the log: the word stays English, where keyNameOrNoKey translates its own for the player.
std::string keyNameOrNone(int vk) {
    const std::string name = vk > 0 ? keys::name(vk) : "";
    return name.empty() ? "none" : name;
}

std::string comboName(int combo) { return hotkeys::padChordName(combo, false); }

// "RB + Left" as a row's value shows it, "RB+Left", so a key and a combo fit beside each other.
std::string joinedTight(const std::string& name) {
    std::string tight;
    for (size_t at = 0; at < name.size(); ++at) {
        // Near the end compare() looks only at the characters left, so a short tail simply doesn't
        // match. In "RB + Left" the match is at 2: one '+' is added, at goes to 4, and the loop's
        // own step lands on the L at 5.
        if (name.compare(at, 3, " + ") == 0) {
            tight += '+';
            at += 2;
        } else {
            tight += name[at];
        }
    }
    return tight;
}

// The first slot other than skip among the first `count` whose own stored key is positive and that
// answers to the key, -1 when none.
int userSlotWithKey(int vk, int skip, int count) {
    // Both tests count: a slot on its automatic key has 0 stored and is passed over, so it doesn't
    // stand in the way of a new reload key.
    for (int slot = 0; slot < count; ++slot)
        if (slot != skip && record.hotkeyKeys[slot] > 0 && hotkeys::hotkeyKey(slot) == vk) return slot;
    return -1;
}

// Checks everything before the first write, so a refused key leaves the record as it was. The page
// is refreshed by keyCaptured afterwards, whichever way this returns.
void storeKey(int slot, int result) {
    std::string owner, binding;
    const std::string name = keys::name(result);
    if (layers::reservedKeyOwner(result, &owner)) {
        util::notify("%s is %s: pick another key", name.c_str(), i18n::translate(owner).c_str());
        return;
    }
    if (keybinds::keyInUse(result, -1, &binding)) {
        util::notify("%s: change that key binding first", binding.c_str());
        return;
    }
    int moving = -1;
    // A slot whose user picked this key keeps it and the new choice is refused. A slot that has it
    // only automatically gives way, and is remembered for the message.
    for (int other = 0; other < hotkeys::kHotkeySlots; ++other) {
        if (other == slot || hotkeys::hotkeyKey(other) != result) continue;
        if (record.hotkeyKeys[other] > 0) {
            util::notify("%s is already %s: change that one first", name.c_str(), slotTitle(other).c_str());
            return;
        }
        moving = other;
    }
    record.hotkeyKeys[slot] = result;
    settings::save();
    if (moving < 0) {
        util::notify("%s: %s", slotTitle(slot).c_str(), name.c_str());
        return;
    }
    // The other slot's key is asked for after the write, so the message names the key it resolves
    // to now, or "no key" when nothing is left for it.
    util::notify("%s: %s (%s moves to %s)", slotTitle(slot).c_str(), name.c_str(), slotTitle(moving).c_str(),
                 keyNameOrNoKey(hotkeys::hotkeyKey(moving)).c_str());
}

// A hotkey row, after its action: the value shows the slot's key and combo, Right clears the slot.
void wireSlotRow(menu::Menu& page, int slot, const char* rightHint) {
    // Goes straight after the addAction of its row, since the getter and the Right action are set
    // on the page without naming a row.
    page.setValueGetter([slot] { return hotkey_settings::hotkeyValueText(slot); })
        .setOnRight([slot] { hotkey_settings::clearHotkey(slot); }, rightHint);
}

}  // namespace

namespace hotkey_settings {

int capturingSlot() { return state.capturing; }

void captureHotkey(int slot) {
    state.capturing = slot;
    navigation::refreshPage();
    // The callback carries its own copy of the slot, so the result reaches the right one without
    // reading state.capturing.
    text_entry::beginKeyCapture([slot](int result) { keyCaptured(slot, result); });
}

void keyCaptured(int slot, int result) {
    // Cleared before any branch, so the refresh that follows shows the row's value and not the
    // prompt.
    state.capturing = -1;
    if (result == text_entry::kCaptureCancelled) {
        util::notify("%s unchanged", slotTitle(slot).c_str());
    } else if (result & text_entry::kCapturedPadCombo) {
        // The flag sits above the low 16 bits and the mask leaves just the buttons. setPadCombo
        // refreshes the page itself, hence the return.
        setPadCombo(slot, result & 0xFFFF);
        return;
    } else if (slot == hotkeys::kHotkeyReloadPlugins) {
        // Stands before the Esc branch on purpose: Esc on this slot must reach setReloadKey, which
        // turns it into "no key" for RiriVode, and not be stored as -1 in the record.
        setReloadKey(result);
        return;
    } else if (result == text_entry::kCapturedEsc) {
        const bool menu = slot == hotkeys::kHotkeyMenu;
        // The menu gets 0, back to automatic, because with -1 it would have no key to open it.
        record.hotkeyKeys[slot] = menu ? 0 : -1;
        settings::save();
        if (menu)
            util::notify("%s: back to %s (the menu always has a key)", slotTitle(slot).c_str(),
                         keyNameOrNoKey(hotkeys::hotkeyKey(slot)).c_str());
        else
            util::notify("%s: no key", slotTitle(slot).c_str());
    } else {
        storeKey(slot, result);
    }
    navigation::refreshPage();
}

void setPadCombo(int slot, int combo) {
    std::string owner, binding;
    const std::string name = comboName(combo);
    // Ends at the first other slot with this combo, or at kHotkeySlots when there is none. The
    // combo must not be 0: that is what a slot without a combo answers, so it would look taken.
    int other = 0;
    while (other < hotkeys::kHotkeySlots && (other == slot || hotkeys::hotkeyPadChord(other) != combo)) ++other;
    if (layers::reservedPadChordOwner(combo, &owner)) {
        util::notify("%s is %s: pick another pair", name.c_str(), i18n::translate(owner).c_str());
    } else if (other < hotkeys::kHotkeySlots) {
        util::notify("%s is already %s: change that one first", name.c_str(), slotTitle(other).c_str());
    } else if (keybinds::padChordInUse(combo, &binding)) {
        util::notify("%s: change that key binding first", binding.c_str());
    } else {
        record.hotkeyPads[slot] = combo;
        settings::save();
        // A combo with a button that also steers the menu only fires while the menu is closed.
        if ((combo & kMenuSteeringButtons) != 0 && slot != hotkeys::kHotkeyMenu)
            util::notify("%s: %s on a pad (with the menu closed)", slotTitle(slot).c_str(), name.c_str());
        else
            util::notify("%s: %s on a pad", slotTitle(slot).c_str(), name.c_str());
    }
    navigation::refreshPage();
}

void setReloadKey(int result) {
    const std::string title = slotTitle(hotkeys::kHotkeyReloadPlugins);
    if (!layers::canSetHookKeys()) {
        util::notify(
            "This RiriVode.dll keeps Insert for Reload Plugins: install Quorvane 0.11.0's RiriVode.dll (update.bat)");
        navigation::refreshPage();
        return;
    }
    // From here 0 stands for no key. The vk > 0 tests below let it pass the ownership checks and
    // go straight to setHookKey.
    const int vk = result == text_entry::kCapturedEsc ? 0 : result;
    // Read before the change, both to spot an unchanged key and to give the log its old name.
    const int old = layers::hookKey(1);
    std::string owner, binding;
    const std::string name = keys::name(vk);
    const int user = vk > 0 ? userSlotWithKey(vk, hotkeys::kHotkeyReloadPlugins, hotkeys::kKeyedSlots) : -1;
    // Comes before the ownership checks, so picking the present key again is just "unchanged" and
    // RiriVode isn't told anything.
    if (vk == old) {
        util::notify("%s unchanged", title.c_str());
    } else if (vk > 0 && layers::reservedKeyOwner(vk, &owner)) {
        util::notify("%s is %s: pick another key", name.c_str(), i18n::translate(owner).c_str());
    } else if (user >= 0) {
        util::notify("%s is already %s: change that one first", name.c_str(), slotTitle(user).c_str());
    } else if (vk > 0 && keybinds::keyInUse(vk, -1, &binding)) {
        util::notify("%s: change that key binding first", binding.c_str());
    } else if (layers::setHookKey(1, vk)) {
        util::log("hotkeys: RiriVode's plugin reload: %s -> %s", keyNameOrNone(old).c_str(), keyNameOrNone(vk).c_str());
        if (vk > 0)
            util::notify("%s: %s (kept in RiriVode.ini)", title.c_str(), name.c_str());
        else
            util::notify("%s: no key (the console's reload command and a pad combo still work)", title.c_str());
    } else {
        util::notify("RiriVode didn't take %s for Reload Plugins",
                     vk > 0 ? name.c_str() : i18n::translate("no key").c_str());
    }
    navigation::refreshPage();
}

void clearHotkey(int slot) {
    // Insert is put back only if no key binding and no keyed slot has taken it meanwhile. The slot
    // search is skipped once a binding is found and stops at its first match, so the message names
    // one holder.
    if (slot == hotkeys::kHotkeyReloadPlugins && layers::canSetHookKeys() && layers::hookKey(1) != kInsert) {
        std::string user;
        if (!keybinds::keyInUse(kInsert, -1, &user)) {
            for (int other = 0; other < hotkeys::kKeyedSlots && user.empty(); ++other)
                if (hotkeys::hotkeyKey(other) == kInsert)
                    user = util::format("Insert is the %s hotkey", slotTitle(other).c_str());
        }
        if (!user.empty())
            util::notify("%s: Reload Plugins keeps its key", user.c_str());
        else
            layers::setHookKey(1, kInsert);
    }
    // Runs for Reload Plugins too, even when its key had to stay: its pad combo is cleared either
    // way.
    record.hotkeyKeys[slot] = 0;
    record.hotkeyPads[slot] = 0;
    settings::save();
    // Asked after the clearing, so it shows what the slot falls back to, such as an automatic key.
    // A bare "-" is spelled out as "no key" for the message.
    const std::string value = hotkeyValueText(slot);
    const std::string shown = value == "-" ? i18n::translate("no key") : value;
    util::notify("%s cleared: %s", slotTitle(slot).c_str(), shown.c_str());
    navigation::refreshPage();
}

void resetHotkeys() {
    // Only the record is cleared. RiriVode's reload key isn't kept there, so it survives a reset.
    for (int entry = 0; entry < kSlotEntries; ++entry) {
        record.hotkeyKeys[entry] = 0;
        record.hotkeyPads[entry] = 0;
    }
    settings::save();
    // Slots 0 to 4 are named as they resolve after the reset.
    util::notify("Hotkeys reset: %s / %s / %s / %s / %s", keyNameOrNoKey(hotkeys::hotkeyKey(0)).c_str(),
                 keyNameOrNoKey(hotkeys::hotkeyKey(1)).c_str(), keyNameOrNoKey(hotkeys::hotkeyKey(2)).c_str(),
                 keyNameOrNoKey(hotkeys::hotkeyKey(3)).c_str(), keyNameOrNoKey(hotkeys::hotkeyKey(4)).c_str());
    navigation::refreshPage();
}

std::string hotkeyValueText(int slot) {
    // Both conditions are needed: only the row being captured shows the prompt, and only while
    // text_entry is really waiting.
    if (state.capturing == slot && text_entry::isCapturingKey())
        return i18n::translate(text_entry::captureWantsSecondButton() ? "Hold one, press another" : "Key or 2 pad buttons...");
    const int vk = hotkeys::hotkeyKey(slot);
    const std::string name = vk > 0 ? keys::name(vk) : "";
    std::string text = name.empty() ? "-" : name;
    // Reload Plugins never gets "(auto)", as its key comes from RiriVode and a 0 in the record
    // says nothing about it. For another slot, 0 stored, F8 resolved and RB + Left as combo give
    // "F8 (auto) / RB+Left"; without a key it is "- / RB+Left".
    if (!name.empty() && record.hotkeyKeys[slot] <= 0 && slot != hotkeys::kHotkeyReloadPlugins)
        text = util::format("%s (auto)", name.c_str());
    const int combo = hotkeys::hotkeyPadChord(slot);
    if (combo == 0) return text;
    return text + " / " + joinedTight(comboName(combo));
}

bool keyIsHotkey(int vk, std::string* why) {
    // A slot without a key may resolve to 0 or less, which must not count as a match.
    if (vk <= 0) return false;
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        // Compares resolved keys, so a binding is also kept off a key that a slot has only
        // automatically. storeKey asks keybinds the same question from the other side.
        if (hotkeys::hotkeyKey(slot) != vk) continue;
        if (why) *why = util::format("%s is the %s hotkey", keys::name(vk).c_str(), slotTitle(slot).c_str());
        return true;
    }
    return false;
}

bool padComboTaken(int combo, std::string* why) {
    if (combo <= 0) return false;
    std::string owner;
    // Reserved combos come first, so their owner is the one named. why may be null, and is left
    // untouched when the answer is false.
    if (layers::reservedPadChordOwner(combo, &owner)) {
        if (why) *why = util::format("%s is %s", comboName(combo).c_str(), i18n::translate(owner).c_str());
        return true;
    }
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        if (hotkeys::hotkeyPadChord(slot) != combo) continue;
        if (why) *why = util::format("%s is the %s hotkey", comboName(combo).c_str(), slotTitle(slot).c_str());
        return true;
    }
    return false;
}

void buildHotkeysPage(menu::Menu& page) {
    for (int slot = 0; slot < hotkeys::kKeyedSlots; ++slot) {
        // The slot is captured by value, since the row's action runs long after this loop has
        // ended.
        page.addAction(hotkeys::hotkeyTitle(slot),
                       "Press this, then the key you want: F1-F12, a letter (not W, A, S or D) or a digit (it reaches "
                       "the game too), Home, End, Page Up/Down, Delete, numpad 9 * / - + ., Scroll Lock, Pause or ; ' "
                       ", . / [ ] =, or Insert once RiriVode's reload has another key. Esc: no key (the menu's goes "
                       "back to automatic); Backspace cancels. On a pad: hold one button and press another (B alone "
                       "cancels). Right: back to automatic, no pad combo.",
                       [slot] { captureHotkey(slot); });
        wireSlotRow(page, slot, "Clear Hotkey");
        if (slot >= hotkeys::kHotkeyWaypoint) page.setNewIn("0.11.0");
    }
    // Added apart from the loop because its help and its Right hint differ: Right means back to
    // Insert here, not back to automatic.
    page.addAction(hotkeys::hotkeyTitle(hotkeys::kHotkeyReloadPlugins),
                   "RiriVode's key that unloads every plugin and loads them again (Insert until you change it; kept "
                   "in RiriVode.ini beside RiriVode.dll). Press this, then the new key; Esc: no key at all (for a "
                   "screen overlay that also sits on Insert: give one of them another key). On a pad: hold one button "
                   "and press another. Right: back to Insert, no pad combo. Needs Quorvane 0.11.0's RiriVode.dll.",
                   [] { captureHotkey(hotkeys::kHotkeyReloadPlugins); });
    wireSlotRow(page, hotkeys::kHotkeyReloadPlugins, "Back to Insert");
    page.setNewIn("0.11.0");
    page.addAction("Reset Hotkeys",
                   "Back to the automatic keys for the menu, clean recording, Ghost Observer, Noclip and First "
                   "Person: VIctory F7 F8 F9 F11 F5, darner F6 F10 F9 F11 F5, larp F4 F3 F1 F11 F12, Nerr F5 F8 Home "
                   "F11 F12, MiniXS F4 F2 Home F11 End, Vodka F4 F3 F2 F11 F12. The other hotkeys have none, and "
                   "every pad combo but the menu's goes. Reload Plugins keeps its key (RiriVode's).",
                   resetHotkeys);
    page.addInfo("Pad",
                 "Every hotkey can have a pad combo: on its row, hold one pad button and press another (Xbox, "
                 "PlayStation and Switch pads, under every emulator). The menu's is RB + d-pad left until you pick "
                 "another; Reset Hotkeys puts it back.",
                 [] { return comboName(hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu)); })
        .setNewIn("0.11.0");
    page.addInfo("Emulator",
                 "The automatic keys depend on the emulator the game runs under, and the keys an emulator uses itself "
                 "can't be hotkeys: darner F1-F3, F7 and F8; larp F5-F10 (and F2 under one larp build); Nerr F1-F4, "
                 "F6, F7, F9 and F10; MiniXS F1, F3, F5-F8, F10 and F12; Vodka F5-F10.",
                 [] { return std::string(layers::layerName()); });
}

int registerHotkeysPage() {
    // A second call returns the first id, so the menu never gets two Hotkeys pages.
    if (pages.hotkeysPageId >= 0) return pages.hotkeysPageId;
    pages.hotkeysPageId = menu::newPage("Hotkeys", "hotkeys");
    menu::Menu& page = *menu::pageAt(pages.hotkeysPageId);
    page.newInside = "0.11.0";
    page.builder = buildHotkeysPage;
    return pages.hotkeysPageId;
}

// Clears only the capture slot. The page id lives in its own struct so that this can't make
// registerHotkeysPage add the page again.
void resetHotkeySettingsState() { state = State{}; }

}  // namespace hotkey_settings
