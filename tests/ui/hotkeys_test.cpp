// The hotkey slots' keys per emulator layer, and pad combos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_support.h"
#include "ui/hotkeys.h"
#include "ui/layers.h"
#include "ui/navigation.h"

namespace {

using input_support::poll;
using input_support::press;
using input_support::release;
using input_support::setPad;

// Windows virtual-key codes in decimal. The function keys follow one another, so F7 is 112 + 6 =
// 118.
constexpr int kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120,
              kF10 = 121, kF11 = 122, kF12 = 123, kHome = 36, kEnd = 35, kPageUp = 33, kPageDown = 34,
              kDelete = 46, kPause = 19, kScrollLock = 145, kInsert = 45;

const layers::Layer kVIctory = input_support::layerOf(layers::kLayerVIctory);
const layers::Layer kDarner = input_support::layerOf(layers::kLayerDarner);
const layers::Layer kLarp = input_support::layerOf(layers::kLayerLarp);
// This layer and the next two share Larp's id and differ from it by one flag each, so key lookups
// have to look at the flags as well as the id.
const layers::Layer kBandaid = input_support::layerOf(layers::kLayerLarp, false, false, true);
const layers::Layer kNerr = input_support::layerOf(layers::kLayerLarp, false, true);
const layers::Layer kMiniXS = input_support::layerOf(layers::kLayerLarp, true);
const layers::Layer kVodka = input_support::layerOf(layers::kLayerVodka);

// Resolves the slots in order into one list, so a comparison also catches a key that moved in a
// slot the test wasn't aimed at.
std::vector<int> keysUnder(const layers::Layer& layer) {
    std::vector<int> keys;
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) keys.push_back(hotkeys::hotkeyKeyUnder(layer, slot));
    return keys;
}

class Hotkeys : public ::testing::Test {
protected:
    // Stored keys and input state live outside the fixture, so settling on both sides keeps one
    // test's keys from deciding another's result.
    void SetUp() override { input_support::settle(); }
    void TearDown() override { input_support::settle(); }
};

TEST(KeyNames, SlotTitlesAndSettingKeys) {
    // The position in this list is the slot number, so the order matters as much as the text. The
    // second text of each pair is the name used for the setting.
    const std::vector<std::pair<const char*, const char*>> slots = {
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
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        EXPECT_STREQ(hotkeys::hotkeyTitle(slot), slots[slot].first);
        EXPECT_STREQ(hotkeys::hotkeySettingKey(slot), slots[slot].second);
    }
    // A slot past the end or below zero gives an empty string, not null, which EXPECT_STREQ would
    // tell apart.
    EXPECT_STREQ(hotkeys::hotkeyTitle(11), "");
    EXPECT_STREQ(hotkeys::hotkeySettingKey(-1), "");
}

TEST_F(Hotkeys, AutomaticKeysPerLayer) {
    struct Case {
        const layers::Layer* layer;
        std::vector<int> keys;
    };
    // Slots 5 to 9 have no automatic key, and 0 means no key. Slot 10 follows them with RiriVode's
    // reload key, which is Insert here on each layer.
    const std::vector<int> none(5, 0);
    const Case cases[] = {
        {&kVIctory, {kF7, kF8, kF9, kF11, kF5}}, {&kDarner, {kF6, kF10, kF9, kF11, kF5}}, {&kLarp, {kF4, kF3, kF1, kF11, kF12}},
        {&kBandaid, {kF4, kF3, kF1, kF11, kF12}}, {&kNerr, {kF5, kF8, kHome, kF11, kF12}},
        {&kMiniXS, {kF4, kF2, kHome, kF11, kEnd}}, {&kVodka, {kF4, kF3, kF2, kF11, kF12}},
    };
    for (const Case& c : cases) {
        std::vector<int> expected = c.keys;
        expected.insert(expected.end(), none.begin(), none.end());
        expected.push_back(kInsert);
        EXPECT_EQ(keysUnder(*c.layer), expected) << layers::layerNameOf(*c.layer);
        // With nothing stored, the resolved key and the layer's default agree for the first five
        // slots.
        for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(hotkeys::layerDefaultHotkeyUnder(*c.layer, slot), c.keys[slot]);
        EXPECT_EQ(hotkeys::layerDefaultHotkeyUnder(*c.layer, 5), 0);
    }
    // This test executable's own name is no layer's.
    EXPECT_EQ(hotkeys::hotkeyKey(hotkeys::kHotkeyMenu), kF7);
    EXPECT_EQ(hotkeys::layerDefaultHotkey(hotkeys::kHotkeyFirstPerson), kF5);
}

// A lower slot wins a contested default; a higher slot blocks one only with a key set by hand.
TEST_F(Hotkeys, NoclipOnF7MovesTheMenuToF5AndFirstPersonToF4) {
    // The menu's default F7 is now taken by hand, so it moves to F5, the first fallback. First
    // Person's default F5 doesn't block that, being a higher slot's automatic key, so First Person
    // has to move on to F4.
    hotkeys::setStoredHotkeyKey(hotkeys::kHotkeyNoclip, kF7);
    EXPECT_EQ(keysUnder(kVIctory), (std::vector<int>{kF5, kF8, kF9, kF7, kF4, 0, 0, 0, 0, 0, kInsert}));
    hotkeys::setStoredHotkeyKey(hotkeys::kHotkeyFirstPerson, kF5);  // now set by hand: the menu moves on to F4
    EXPECT_EQ(keysUnder(kVIctory), (std::vector<int>{kF4, kF8, kF9, kF7, kF5, 0, 0, 0, 0, 0, kInsert}));
}

TEST_F(Hotkeys, StoredKeysThatCantBeUsedFallBackToTheDefault) {
    struct Case {
        const layers::Layer* layer;
        int slot;
        int stored;
        int expected;
    };
    // Storing -1 is a real choice and leaves the slot without a key. An unusable value counts as
    // nothing stored: slot 3 returns to F11, while slot 6 has no default to return to and gets 0.
    const Case cases[] = {
        {&kVIctory, 3, kF12, kF12},     // by hand
        {&kVIctory, 3, -1, 0},         // none
        {&kVIctory, 0, -1, 0},
        {&kVIctory, 3, 'W', kF11},      // no hotkey name
        {&kVIctory, 3, 300, kF11},
        {&kDarner, 0, kF7, kF6},         // darner's own key
        {&kVIctory, 2, 192, kF9},       // RiriVode's console
        {&kVIctory, 6, kInsert, 0},    // RiriVode's reload key, and slot 6 has no default
        {&kVIctory, 6, 'K', 'K'},
        {&kVIctory, 10, kF8, kInsert},  // Reload Plugins is RiriVode's key whatever is stored
    };
    for (const Case& c : cases) {
        // Settled again for each case, because a key left in another slot could push the tested
        // one off its default.
        input_support::settle();
        hotkeys::setStoredHotkeyKey(c.slot, c.stored);
        EXPECT_EQ(hotkeys::hotkeyKeyUnder(*c.layer, c.slot), c.expected) << c.slot << " " << c.stored;
    }
}

TEST_F(Hotkeys, FallbacksSkipTheLayersKeysAndStopAtTheDefaultWhenNoneIsFree) {
    // darner: every free key before Page Up taken by hand, and darner's own keys passed over.
    const int darnerTaken[] = {kF5, kF4, kF12, kF11, kF6, kF9, kF10, kHome, kEnd};
    // Slot 1 gets the first entry, F5, and slot 9 the last, End. The menu's own default F6 is
    // among them, held by slot 5, which is what sends slot 0 searching through the fallbacks.
    for (int slot = 1; slot <= 9; ++slot) hotkeys::setStoredHotkeyKey(slot, darnerTaken[slot - 1]);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kDarner, 0), kPageUp);

    // Nerr: its eight keys, nine slots and RiriVode's two take all nineteen: the default stays.
    const int nerrTaken[] = {kF5, kF12, kF11, kF8, kHome, kEnd, kPageUp, kPageDown, kDelete};
    // All nine slots are overwritten, so nothing set for darner above remains.
    for (int slot = 1; slot <= 9; ++slot) hotkeys::setStoredHotkeyKey(slot, nerrTaken[slot - 1]);
    sim_setHookKey(0, kPause);
    sim_setHookKey(1, kScrollLock);
    // Slot 1 holds F5 by hand too, so the two slots share it: with no key free, the search ends at
    // the default and does not leave the menu without a key.
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kNerr, 0), kF5);
    // Moving RiriVode's reload key to Insert frees Scroll Lock, the one candidate left.
    sim_setHookKey(1, 45);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kNerr, 0), kScrollLock);
}

TEST_F(Hotkeys, RiriVodesKeysAreNotGiven) {
    // Index 0 is the console key and index 1 the reload key. With F7 taken by the console, the
    // menu moves to F5 and pushes First Person from F5 to F4.
    sim_setHookKey(0, kF7);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kVIctory, 0), kF5);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kVIctory, 4), kF4);
    // Puts the console back on its usual key, so that only the reload key on F11 displaces
    // anything. Noclip loses F11 and takes F5, which again sends First Person to F4, and slot 10
    // reports F11 itself.
    sim_setHookKey(0, 192);
    sim_setHookKey(1, kF11);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kVIctory, 3), kF5);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kVIctory, 4), kF4);
    EXPECT_EQ(hotkeys::hotkeyKeyUnder(kVIctory, 10), kF11);
    // A reload key outside 1 to 255 counts as none, as 0 and 256 show.
    sim_setHookKey(1, 0);
    EXPECT_EQ(hotkeys::hotkeyKey(hotkeys::kHotkeyReloadPlugins), 0);
    sim_setHookKey(1, 256);
    EXPECT_EQ(hotkeys::hotkeyKey(hotkeys::kHotkeyReloadPlugins), 0);
}

TEST_F(Hotkeys, UsableKeys) {
    EXPECT_TRUE(hotkeys::isUsableHotkeyKeyUnder(kVIctory, kF7));
    // The same key can be usable on one layer and not on another: F7 is a key of darner's own.
    EXPECT_FALSE(hotkeys::isUsableHotkeyKeyUnder(kDarner, kF7));
    EXPECT_FALSE(hotkeys::isUsableHotkeyKeyUnder(kVIctory, 0));
    EXPECT_FALSE(hotkeys::isUsableHotkeyKeyUnder(kVIctory, 'A'));
    EXPECT_FALSE(hotkeys::isUsableHotkeyKeyUnder(kVIctory, kInsert));
    // The form without a layer must give the answer for the current one, whichever that is.
    EXPECT_EQ(hotkeys::isUsableHotkeyKey(kF12), hotkeys::isUsableHotkeyKeyUnder(layers::currentLayer(), kF12));
}

TEST_F(Hotkeys, PadChordOfASlot) {
    struct Case {
        int stored;
        int menu;
        int other;
    };
    // A chord is exactly two bits among the low sixteen. Anything else counts as not stored and
    // gives the slot's default, RB + Left (0x0204) for the menu and none for Reload Plugins.
    // 0x0204 | 0x1000 has three bits, and 0x10300 has one above the sixteen. Unlike a stored key,
    // -1 doesn't mean none here.
    const Case cases[] = {
        {0, 0x0204, 0},       {0x0300, 0x0300, 0x0300}, {0x0200, 0x0204, 0}, {0x0204 | 0x1000, 0x0204, 0},
        {0x10300, 0x0204, 0}, {-1, 0x0204, 0},          {0x8001, 0x8001, 0x8001},
    };
    for (const Case& c : cases) {
        hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyMenu, c.stored);
        hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyReloadPlugins, c.stored);
        EXPECT_EQ(hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu), c.menu) << c.stored;
        EXPECT_EQ(hotkeys::hotkeyPadChord(hotkeys::kHotkeyReloadPlugins), c.other) << c.stored;
    }
    EXPECT_EQ(hotkeys::hotkeyPadChord(11), 0);
}

TEST(PadChords, ParseSettingsText) {
    // Two different known names joined by a plus, in either order and any case, with spaces
    // allowed around them. RB+RB sets a single bit and fails. R1 is a display name for another pad
    // family, so settings text doesn't accept it.
    const std::pair<const char*, int> cases[] = {
        {"rb+left", 0x0204}, {" RB + Left ", 0x0204}, {"RB", 0},        {"RB+LB+A", 0},     {"RB+RB", 0},
        {"RB+", 0},          {"+RB+A", 0},            {"lt+rt", 0x0C00}, {"View+Menu", 0x30}, {"y+x", 0xC000},
        {"", 0},             {"R1+Left", 0},          {"rb left", 0},   {"LS + RS", 0x00C0},
    };
    for (const auto& [text, chord] : cases) EXPECT_EQ(hotkeys::parsePadChord(text), chord) << text;
}

TEST(PadChords, NamesInSettingsFormAndEachPadFamily) {
    struct Case {
        int chord;
        const char* settings;
        const char* xbox;
        const char* playStation;
        const char* nintendo;
    };
    // The settings form uses the Xbox names without spaces, whatever pad is in use. Name order
    // isn't bit order: 0x2001 reads B before Up, though Up is the lower bit. On Nintendo pads A
    // and B, and X and Y, change places, so 0x1100 is L + B. Values without exactly two valid bits
    // have no name.
    const Case cases[] = {
        {0x0204, "RB+Left", "RB + Left", "R1 + Left", "R + Left"},
        {0x1100, "LB+A", "LB + A", "L1 + Cross", "L + B"},
        {0x0C00, "LT+RT", "LT + RT", "L2 + R2", "ZL + ZR"},
        {0x2001, "B+Up", "B + Up", "Circle + Up", "A + Up"},
        {0x00C0, "LS+RS", "LS + RS", "L3 + R3", "L Stick + R Stick"},
        {0x0030, "View+Menu", "View + Menu", "Share + Options", "- + +"},
        {0xC000, "X+Y", "X + Y", "Square + Triangle", "Y + X"},
        {0x0001, "", "", "", ""},
        {0x0007, "", "", "", ""},
        {0x10003, "", "", "", ""},
        {-3, "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hotkeys::padChordName(c.chord, true), c.settings) << c.chord;
        EXPECT_EQ(hotkeys::padChordNameIn(c.chord, 0), c.xbox) << c.chord;
        EXPECT_EQ(hotkeys::padChordNameIn(c.chord, 1), c.playStation) << c.chord;
        EXPECT_EQ(hotkeys::padChordNameIn(c.chord, 2), c.nintendo) << c.chord;
        // An unknown family number falls back to the Xbox names.
        EXPECT_EQ(hotkeys::padChordNameIn(c.chord, 7), c.xbox) << c.chord;
    }
    EXPECT_EQ(hotkeys::padChordName(0x0204, false), "RB + Left");
}

TEST(PadChords, EveryPairSurvivesItsSettingsText) {
    // Starting b above a visits each of the 16 * 15 / 2 = 120 pairs once. A name that padChordName
    // writes but parsePadChord can't read would lose the user's combo when settings are loaded.
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) {
            const int chord = (1 << a) | (1 << b);
            EXPECT_EQ(hotkeys::parsePadChord(hotkeys::padChordName(chord, true)), chord) << chord;
        }
}

TEST_F(Hotkeys, KeyFiresOnceWhenHeldWithWindowsRepeats) {
    press(kF11);  // Noclip's automatic key under this executable's layer
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip));
    int fired = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Every second frame brings a key repeat as Windows sends it while a key is held.
        // keyPressed reports those 30 repeats, but a hotkey needs the key to go from up to down,
        // so a toggle such as Noclip doesn't flicker.
        if (frame % 2 == 0) press(kF11, true);
        poll();
        EXPECT_TRUE(keyboard::keyPressed(kF11) == (frame % 2 == 0));
        fired += hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip);
    }
    EXPECT_EQ(fired, 0);
    release(kF11);
    // The release needs a poll of its own; released and pressed again between two polls, the key
    // might never be seen as up.
    poll();
    press(kF11);
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip));
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyGhostObserver));
}

TEST_F(Hotkeys, ModifiersDontMatterToAHotkey) {
    press(VK_CONTROL);
    press(kF9);
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyGhostObserver));
}

TEST_F(Hotkeys, ReloadPluginsKeyIsLeftToRiriVodeButItsComboWorks) {
    // The slot reports Insert as its key, but pressing it must not fire here, since RiriVode acts
    // on that key itself. The pad combo has no such owner, so it fires.
    press(kInsert);
    poll();
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyReloadPlugins));
    hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyReloadPlugins, 0x0300);
    setPad(0x0100);
    poll();
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyReloadPlugins));
    setPad(0x0300);
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyReloadPlugins));
    poll();
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyReloadPlugins));  // held, not pressed again
}

TEST_F(Hotkeys, CombosWithMenuButtonsCountOnlyWhileTheMenuIsClosed) {
    // A and Up also work the menu, so combos with them are held back while it is open. LB+RB and
    // LT+RT contain no menu button and count either way.
    struct Case {
        int chord;
        bool countsWithMenuOpen;
    } cases[] = {{0x1100, false}, {0x0104, false}, {0x0300, true}, {0x0C00, true}};  // LB+A, LB+Up, LB+RB, LT+RT
    for (const Case& c : cases) {
        for (const bool open : {false, true}) {
            hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyNoclip, c.chord);
            if (open) navigation::openMenu();
            // Triggers are analog values rather than button bits, so 0x0400 and 0x0800 are masked
            // out and passed as pressure. For LT+RT the buttons become 0 and both triggers 200.
            setPad(static_cast<uint16_t>(c.chord & 0xF3FF), c.chord & 0x0400 ? 200 : 0, c.chord & 0x0800 ? 200 : 0);
            poll();
            EXPECT_EQ(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip), !open || c.countsWithMenuOpen) << c.chord << open;
            if (open) navigation::closeMenu();
            // Lets go of the pad before the next round, as a chord still held would not count as
            // newly pressed.
            input_support::settle();
        }
    }
}

// A frame in which nothing went down answers every slot at once; one key or one button going down,
// with the rest held from before, still fires its slot.
TEST_F(Hotkeys, FiresOnTheOneThingThatWentDownWhileTheRestIsHeld) {
    hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyNoclip, 0x4100);  // LB + X, neither of them a menu key
    setPad(0x0100);
    press(kF9);  // Ghost Observer's automatic key
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyGhostObserver));
    poll();
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyGhostObserver));
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip));
    // Only X goes down here. LB and F9 are held from earlier frames, so the combo is completed
    // while Ghost Observer stays quiet.
    setPad(0x4100);
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip));
    EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyGhostObserver));
    press(kF11);  // Noclip's key, while both buttons stay held
    poll();
    EXPECT_TRUE(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip));
}

TEST_F(Hotkeys, ComboPressNeedsBothButtonsNewlyTogether) {
    // What counts is the frame in which the pair becomes complete. LB alone isn't enough, adding
    // Up to the held pair doesn't fire it again, and letting go of A alone and pressing it again
    // does, with LB down throughout.
    const int chord = 0x1100;  // LB + A
    setPad(0x0100);
    poll();
    EXPECT_FALSE(hotkeys::padChordPressed(chord));
    setPad(0x1100);
    poll();
    EXPECT_TRUE(hotkeys::padChordPressed(chord));
    EXPECT_TRUE(hotkeys::padChordTriggered(chord));
    setPad(0x1100 | 0x0001);
    poll();
    EXPECT_FALSE(hotkeys::padChordPressed(chord));
    setPad(0x0100);
    poll();
    setPad(0x1100);
    poll();
    EXPECT_TRUE(hotkeys::padChordPressed(chord));
    EXPECT_FALSE(hotkeys::padChordPressed(0x1000));  // one bit is no combo
    // Buttons held at this call are ignored until they are let go. The poll with an empty pad is
    // what registers the release, so the next LB + A counts as a fresh press.
    keyboard::ignoreHeldPadButtons();
    setPad(0);
    poll();
    setPad(0x1100);
    poll();
    EXPECT_TRUE(hotkeys::padChordPressed(chord));  // released since, so no longer ignored
}

}  // namespace
