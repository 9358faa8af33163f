#include "ui/hotkeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "core/globals.h"
#include "core/text.h"
#include "input/keys.h"
#include "ui/keyboard.h"
#include "ui/navigation.h"
#include "input/pads.h"
#include "ui/text_entry.h"

namespace {

constexpr int kFallbackCount = 19;

struct SlotEntry {
    const char* title;
    const char* settingKey;
};
constexpr SlotEntry kSlots[hotkeys::kHotkeySlots] = {
    {"Open / Close Menu", "menu_key"},
    {"Clean Recording Mode", "clean_key"},
    {"Ghost Observer", "ghost_key"},
    {"Noclip", "noclip_key"},
    {"First Person", "first_person_key"},
    {"Teleport to Waypoint", "waypoint_key"},
    {"Undo Last Teleport", "undo_teleport_key"},
    {"Auto Drive to Waypoint", "auto_drive_key"},
    {"Vehicle Jump", "vehicle_jump_key"},
    {"Restore Original Character", "restore_character_key"},
    {"Reload Plugins", "reload_plugins_key"},
};

// Automatic keys of slots 0-4, one row per layer table: VIctory, darner, larp (CNF) and bandaid, Nerr,
// MiniXS, Vodka.
enum DefaultsRow { kRowVIctory, kRowDarner, kRowLarp, kRowNerr, kRowMiniXS, kRowVodka };
constexpr int kLayerDefaults[6][5] = {
    {118, 119, 120, 122, 116},  // F7 F8 F9 F11 F5
    {117, 121, 120, 122, 116},  // F6 F10 F9 F11 F5
    {115, 114, 112, 122, 123},  // F4 F3 F1 F11 F12
    {116, 119, 36, 122, 123},   // F5 F8 Home F11 F12
    {115, 113, 36, 122, 35},    // F4 F2 Home F11 End
    {115, 114, 113, 122, 123},  // F4 F3 F2 F11 F12
};
// Where an automatic slot goes when its default is taken, first free one first.
constexpr int kFallbackKeys[kFallbackCount] = {116, 115, 123, 122, 119, 114, 117, 120, 118, 121,
                                               112, 113, 36,  35,  33,  34,  46,  19,  145};

struct PadName {
    uint16_t bit;
    const char* settings;
    const char* family[3];  // Xbox, PlayStation, Switch
};
// The order in which a combo's buttons are written; the Switch column names the button in the same
// place, so Xbox A is Switch B.
constexpr PadName kPadNames[] = {
    {0x0100, "LB", {"LB", "L1", "L"}},
    {0x0200, "RB", {"RB", "R1", "R"}},
    {0x0400, "LT", {"LT", "L2", "ZL"}},
    {0x0800, "RT", {"RT", "R2", "ZR"}},
    {0x0040, "LS", {"LS", "L3", "L Stick"}},
    {0x0080, "RS", {"RS", "R3", "R Stick"}},
    {0x0020, "View", {"View", "Share", "-"}},
    {0x0010, "Menu", {"Menu", "Options", "+"}},
    {0x1000, "A", {"A", "Cross", "B"}},
    {0x2000, "B", {"B", "Circle", "A"}},
    {0x4000, "X", {"X", "Square", "Y"}},
    {0x8000, "Y", {"Y", "Triangle", "X"}},
    {0x0001, "Up", {"Up", "Up", "Up"}},
    {0x0002, "Down", {"Down", "Down", "Down"}},
    {0x0004, "Left", {"Left", "Left", "Left"}},
    {0x0008, "Right", {"Right", "Right", "Right"}},
};
// The slots' stored keys and combos live in the global settings record, which settings.ini fills.
// The keys resolved last and what they were resolved from: the layer, the stored keys and RiriVode's
// two keys. A frame asks for a key several times, and each resolve asks the hook for its keys once
// for every key it checks. The UI script's alone; it checks its own sources, so nothing resets it.
struct Resolved {
    bool known = false;
    layers::Layer layer;
    int32_t stored[hotkeys::kKeyedSlots] = {};
    int hookKeys[2] = {};
    int keys[hotkeys::kKeyedSlots] = {};
};
Resolved resolved;

int32_t* storedKeys() { return globals::globals().hotkeyKeys; }
int32_t* storedPads() { return globals::globals().hotkeyPads; }

bool validSlot(int slot) { return slot >= 0 && slot < hotkeys::kHotkeySlots; }

// Typing and key captures own the keys and the pad for the moment: no hotkey or combo acts then.
bool inModalInput() { return text_entry::textEntryActive() || text_entry::isCapturingKey(); }

DefaultsRow defaultsRow(const layers::Layer& layer) {
    switch (layer.kind) {
        case layers::kLayerDarner: return kRowDarner;
        case layers::kLayerVodka: return kRowVodka;
        case layers::kLayerLarp: return layer.miniXS ? kRowMiniXS : layer.nerr ? kRowNerr : kRowLarp;
        default: return kRowVIctory;
    }
}

bool twoBits(int chord) { return chord >= 1 && chord <= 0xFFFF && __builtin_popcount(static_cast<unsigned>(chord)) == 2; }

std::string joinNames(int chord, const char* separator, int family) {
    std::string text;
    if (!twoBits(chord)) return text;
    for (const PadName& button : kPadNames) {
        if (!(chord & button.bit)) continue;
        if (!text.empty()) text += separator;
        text += family < 0 ? button.settings : button.family[family];
    }
    return text;
}

// Effective keys of slots 0-9 in slot order: a lower slot wins a contested default, and a higher slot
// only blocks one with a key set by hand.
void resolveKeys(const layers::Layer& layer, int* keys, int upTo) {
    bool byHand[hotkeys::kKeyedSlots];
    for (int slot = 0; slot < hotkeys::kKeyedSlots; ++slot) byHand[slot] = hotkeys::isUsableHotkeyKeyUnder(layer, storedKeys()[slot]);
    for (int slot = 0; slot <= upTo; ++slot) {
        const int stored = storedKeys()[slot];
        if (stored < 0) {
            keys[slot] = 0;
            continue;
        }
        if (byHand[slot]) {
            keys[slot] = stored;
            continue;
        }
        const auto taken = [&](int vk) {
            for (int other = 0; other < hotkeys::kKeyedSlots; ++other) {
                if (other == slot) continue;
                if (byHand[other] ? storedKeys()[other] == vk : other < slot && keys[other] == vk) return true;
            }
            return false;
        };
        const auto isFree = [&](int vk) { return !taken(vk) && !layers::reservedKeyOwnerUnder(layer, vk, nullptr); };
        const int wanted = hotkeys::layerDefaultHotkeyUnder(layer, slot);
        int chosen = wanted;
        if (wanted != 0 && !isFree(wanted))
            for (int fallback : kFallbackKeys)
                if (isFree(fallback)) {
                    chosen = fallback;
                    break;
                }
        keys[slot] = chosen;
    }
}

}  // namespace

namespace hotkeys {

const char* hotkeyTitle(int slot) { return validSlot(slot) ? kSlots[slot].title : ""; }

const char* hotkeySettingKey(int slot) { return validSlot(slot) ? kSlots[slot].settingKey : ""; }

int storedHotkeyKey(int slot) { return validSlot(slot) ? storedKeys()[slot] : 0; }

void setStoredHotkeyKey(int slot, int key) {
    if (validSlot(slot)) storedKeys()[slot] = key;
}


void setStoredHotkeyPad(int slot, int chord) {
    if (validSlot(slot)) storedPads()[slot] = chord;
}

int layerDefaultHotkey(int slot) { return layerDefaultHotkeyUnder(layers::currentLayer(), slot); }

int layerDefaultHotkeyUnder(const layers::Layer& layer, int slot) {
    if (slot < 0 || slot > 4) return 0;
    return kLayerDefaults[defaultsRow(layer)][slot];
}

bool isUsableHotkeyKey(int vk) { return isUsableHotkeyKeyUnder(layers::currentLayer(), vk); }

bool isUsableHotkeyKeyUnder(const layers::Layer& layer, int vk) {
    return vk != 0 && keys::hasHotkeyName(vk) && !layers::reservedKeyOwnerUnder(layer, vk, nullptr);
}

int hotkeyKey(int slot) { return hotkeyKeyUnder(layers::currentLayer(), slot); }

int hotkeyKeyUnder(const layers::Layer& layer, int slot) {
    if (slot == kHotkeyReloadPlugins) return layers::hookKey(1);
    if (slot < 0 || slot >= hotkeys::kKeyedSlots) return 0;
    const int hookKeys[2] = {layers::hookKey(0), layers::hookKey(1)};
    const bool same = resolved.known && resolved.layer == layer &&
                      std::equal(resolved.stored, resolved.stored + hotkeys::kKeyedSlots, storedKeys()) &&
                      std::equal(hookKeys, hookKeys + 2, resolved.hookKeys);
    if (!same) {
        resolved.known = true;
        resolved.layer = layer;
        std::copy(storedKeys(), storedKeys() + hotkeys::kKeyedSlots, resolved.stored);
        std::copy(hookKeys, hookKeys + 2, resolved.hookKeys);
        resolveKeys(layer, resolved.keys, hotkeys::kKeyedSlots - 1);
    }
    return resolved.keys[slot];
}

int hotkeyPadChord(int slot) {
    if (!validSlot(slot)) return 0;
    if (twoBits(storedPads()[slot])) return storedPads()[slot];
    return slot == kHotkeyMenu ? kDefaultMenuChord : 0;
}

bool hotkeyPressed(int slot) {
    // Most frames nothing went down: the keys then need no resolving, as nothing can match them.
    if (!validSlot(slot) || !keyboard::anythingWentDown() || inModalInput()) return false;
    if (slot != kHotkeyReloadPlugins && keyboard::keyPressedAnew(hotkeyKey(slot))) return true;
    const int chord = hotkeyPadChord(slot);
    // With the menu open the d-pad, A and B drive the menu, so combos using them belong to it.
    if (chord == 0 || (navigation::menuOpen() && (chord & 0x300F))) return false;
    return padChordPressed(chord);
}

int parsePadChord(const std::string& typed) {
    int chord = 0;
    for (const std::string& part : util::split(util::toLower(util::trim(typed)), '+')) {
        const std::string name = util::trim(part);
        int bit = 0;
        for (const PadName& button : kPadNames)
            if (util::toLower(button.settings) == name) bit = button.bit;
        if (bit == 0 || (chord & bit)) return 0;
        chord |= bit;
    }
    return twoBits(chord) ? chord : 0;
}

std::string padChordName(int chord, bool settingsForm) {
    return settingsForm ? joinNames(chord, "+", -1) : padChordNameIn(chord, pads::padKind());
}

std::string padChordNameIn(int chord, int family) {
    return joinNames(chord, " + ", family == 1 || family == 2 ? family : 0);
}

bool padChordPressed(int chord) {
    if (!twoBits(chord)) return false;
    const keyboard::PadButtonState& pad = keyboard::padButtons();
    const unsigned usable = pad.buttons & ~pad.ignoredButtons & 0xFFFFu;
    const unsigned bits = static_cast<unsigned>(chord);
    return (usable & bits) == bits && (pad.previousButtons & bits) != bits;
}

bool padChordTriggered(int chord) { return !inModalInput() && padChordPressed(chord); }

}  // namespace hotkeys
