#pragma once
// Editing the hotkey slots: the Hotkeys page, capturing a new key or pad combo for a slot with its
// checks and messages, clearing a slot, resetting them all, the value a hotkey row shows, and the
// two questions key bindings ask before they take a key or combo. Uses the global settings record
// and its save (app/settings.h), the hotkey slots, layers, key capture and the key bindings (ui/).
// UI script only: the rows' actions and the capture's callback.
#include <string>

#include "ui/menu.h"

namespace hotkey_settings {

// The slot whose key capture runs, -1 when none.
int capturingSlot();
// Enter on a hotkey row: shows the capture prompt on it and waits for the key or combo.
void captureHotkey(int slot);
// Applies what the capture handed over for the slot (a key, a combo, Esc or a cancel).
void keyCaptured(int slot, int result);
// Stores a captured pad combo for the slot, unless another program, slot or binding has it.
void setPadCombo(int slot, int combo);
// Moves RiriVode's plugin reload key to the captured key (Esc: no key).
void setReloadKey(int result);
// Right on a hotkey row: the slot back to its automatic key and no combo (Reload Plugins to Insert).
void clearHotkey(int slot);
// The Reset Hotkeys row: every slot back to automatic, RiriVode's reload key as it is.
void resetHotkeys();
// What a hotkey row shows: the capture prompt, the key (auto), "-", and " / " and the combo.
std::string hotkeyValueText(int slot);
// A hotkey slot answers to the key now; why gets "F8 is the Noclip hotkey".
bool keyIsHotkey(int vk, std::string* why);
// Another program or a hotkey slot has the pad combo; why gets whose it is.
bool padComboTaken(int combo, std::string* why);
// Fills the Hotkeys page (id "hotkeys"); it is built again at each opening.
void buildHotkeysPage(menu::Menu& page);
// Registers the Hotkeys page with its builder once and returns its id.
int registerHotkeysPage();
// Forgets everything this module learned or was handed since load (each test starts from it).
// The page it registered stays, as the menu keeps it.
void resetHotkeySettingsState();

}  // namespace hotkey_settings
