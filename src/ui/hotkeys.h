#pragma once
// Key names both ways, the eleven hotkey slots with their automatic keys per emulator layer, and
// two-button pad combos in settings text and on screen.
#include <string>

#include "ui/layers.h"

namespace hotkeys {

enum HotkeySlot : int {
    kHotkeyMenu = 0,
    kHotkeyCleanRecording = 1,
    kHotkeyGhostObserver = 2,
    kHotkeyNoclip = 3,
    kHotkeyFirstPerson = 4,
    kHotkeyWaypoint = 5,
    kHotkeyUndoTeleport = 6,
    kHotkeyAutoDrive = 7,
    kHotkeyVehicleJump = 8,
    kHotkeyRestoreCharacter = 9,
    kHotkeyReloadPlugins = 10,
};
constexpr int kHotkeySlots = 11;
// The slots 0-9 whose key is ours to keep; slot 10's key is RiriVode's own, kept in RiriVode.ini.
constexpr int kKeyedSlots = 10;
// RB + d-pad left: the menu's combo while its slot has none of its own.
constexpr int kDefaultMenuChord = 0x0204;

// The slot's English title ("Open / Close Menu"...); "" outside 0-10.
const char* hotkeyTitle(int slot);
// The slot's settings.ini key ("menu_key"...); "" outside 0-10.
const char* hotkeySettingKey(int slot);
// What the settings load stored for the slot: key 0 automatic, negative none, else a virtual key.
int storedHotkeyKey(int slot);
void setStoredHotkeyKey(int slot, int key);
// Sets what the settings load stored for the slot's pad combo (anything but two button bits: the
// default).
void setStoredHotkeyPad(int slot, int chord);
// The running layer's automatic key for the slot, 0 when it has none.
int layerDefaultHotkey(int slot);
// The same for a given layer.
int layerDefaultHotkeyUnder(const layers::Layer& layer, int slot);
// The key has a hotkey name and no one else claims it.
bool isUsableHotkeyKey(int vk);
// The same under a given layer.
bool isUsableHotkeyKeyUnder(const layers::Layer& layer, int vk);
// The key the slot answers to now, 0 for none; slot 10 is RiriVode's reload key.
int hotkeyKey(int slot);
// The same under a given layer.
int hotkeyKeyUnder(const layers::Layer& layer, int slot);
// The slot's pad combo: its stored one, else RB + d-pad left for the menu and none (0) for the rest.
int hotkeyPadChord(int slot);
// The slot's key or pad combo went down this frame (held keys fire once, not at the repeat rate).
bool hotkeyPressed(int slot);
// A settings text such as "RB+Left" to a combo; 0 unless it names exactly two different buttons.
int parsePadChord(const std::string& text);
// The combo as settings.ini writes it ("RB+Left"), or in the running pad family's names ("RB + Left").
std::string padChordName(int chord, bool settingsForm);
// The combo in one pad family's names joined by " + " (0 Xbox, 1 PlayStation, 2 Switch).
std::string padChordNameIn(int chord, int family);
// Both buttons of the combo are held now (ignored buttons aside) and were not both held before.
bool padChordPressed(int chord);
// padChordPressed for combos that act outside the menu's own modes.
bool padChordTriggered(int chord);

}  // namespace hotkeys
