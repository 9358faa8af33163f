#pragma once
// What the menu modules ask of the modules above them, and the orders they give them, one slot each.
// The composition root fills each slot at start-up with the module that answers it; a slot whose
// module isn't there stays empty, and its caller does what is written beside it.
//
// Owns the slots and the record one of them answers with. Uses the menu model for a feature's hotkey row.
// Read on the UI script; filled once at start-up (tests fill a slot and empty it after).
#include <functional>
#include <string>
#include <vector>

namespace menu {
struct Menu;
}

namespace slots {

// An addon whose themes folder joins the theme list.
struct ThemeAddon {
    std::string id;
    std::string displayName;
};

struct Slots {
    // The global settings fill it: writes settings.ini's global keys (after the NEW badges' seen set or
    // a key binding changed). Empty: nothing is written.
    std::function<void()> saveSettings;
    // The hotkey settings fill it: a hotkey slot answers to the key (why gets the reason). Empty: none does.
    std::function<bool(int vk, std::string* why)> keyIsHotkey;
    // The hotkey settings fill it: a hotkey slot has the pad combo (why gets the reason). Empty: none has.
    std::function<bool(int chord, std::string* why)> padComboTaken;
    // Remember Options fills it: told after every build of a page. Empty: nobody is told.
    std::function<void(int page)> pageBuilt;
    // Remember Options fills it: told after a remembered row's value changed through Left, Right or
    // Select. Empty: nobody is told.
    std::function<void()> rememberedRowChanged;
    // The hotkey settings fill these three: start capturing a new key or pad combo for a hotkey slot,
    // clear the slot, and the slot's value text as the Hotkeys page shows it. A feature's own hotkey
    // row calls them; without all three it leaves that row out.
    std::function<void(int slot)> captureHotkey;
    std::function<void(int slot)> clearHotkey;
    std::function<std::string(int slot)> hotkeyValueText;
    // The addons fill it: the running addons, whose themes folders join the list. Empty: no addon's do.
    std::function<std::vector<ThemeAddon>()> themeAddons;
};

// The one set of menu slots.
Slots& slots();
// All three hotkey-editing slots are filled, so a feature's hotkey row can work.
bool canEditHotkeys();
// A feature's own hotkey row for the hotkey slot: Select captures a new key, Right clears it, the value
// is the slot's key; new in that version. Left out while the hotkey editing can't work.
void addHotkeyRow(menu::Menu& page, std::string label, std::string description, int hotkey, const char* newIn);

}  // namespace slots
