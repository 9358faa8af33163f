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

constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120,
              F10 = 121, F11 = 122, F12 = 123, kHome = 36, kEnd = 35, kPageUp = 33, kPageDown = 34,
              kDelete = 46, kPause = 19, kScrollLock = 145, kInsert = 45;

const ui::Layer kVIctory = input_support::layerOf(ui::LayerVIctory);
const ui::Layer kDarner = input_support::layerOf(ui::LayerDarner);
const ui::Layer kLarp = input_support::layerOf(ui::LayerLarp);
const ui::Layer kBandaid = input_support::layerOf(ui::LayerLarp, false, false, true);
const ui::Layer kNerr = input_support::layerOf(ui::LayerLarp, false, true);
const ui::Layer kMiniXS = input_support::layerOf(ui::LayerLarp, true);
const ui::Layer kVodka = input_support::layerOf(ui::LayerVodka);

std::vector<int> keysUnder(const ui::Layer& layer) {
    std::vector<int> keys;
    for (int slot = 0; slot < ui::kHotkeySlots; ++slot) keys.push_back(ui::hotkeyKeyUnder(layer, slot));
    return keys;
}

class Hotkeys : public ::testing::Test {
protected:
    void SetUp() override { input_support::settle(); }
    void TearDown() override { input_support::settle(); }
};

TEST(KeyNames, SlotTitlesAndSettingKeys) {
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
    for (int slot = 0; slot < ui::kHotkeySlots; ++slot) {
        EXPECT_STREQ(ui::hotkeyTitle(slot), slots[slot].first);
        EXPECT_STREQ(ui::hotkeySettingKey(slot), slots[slot].second);
    }
    EXPECT_STREQ(ui::hotkeyTitle(11), "");
    EXPECT_STREQ(ui::hotkeySettingKey(-1), "");
}

TEST_F(Hotkeys, AutomaticKeysPerLayer) {
    struct Case {
        const ui::Layer* layer;
        std::vector<int> keys;
    };
    const std::vector<int> none(5, 0);
    const Case cases[] = {
        {&kVIctory, {F7, F8, F9, F11, F5}}, {&kDarner, {F6, F10, F9, F11, F5}}, {&kLarp, {F4, F3, F1, F11, F12}},
        {&kBandaid, {F4, F3, F1, F11, F12}}, {&kNerr, {F5, F8, kHome, F11, F12}},
        {&kMiniXS, {F4, F2, kHome, F11, kEnd}}, {&kVodka, {F4, F3, F2, F11, F12}},
    };
    for (const Case& c : cases) {
        std::vector<int> expected = c.keys;
        expected.insert(expected.end(), none.begin(), none.end());
        expected.push_back(kInsert);
        EXPECT_EQ(keysUnder(*c.layer), expected) << ui::layerNameOf(*c.layer);
        for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(ui::layerDefaultHotkeyUnder(*c.layer, slot), c.keys[slot]);
        EXPECT_EQ(ui::layerDefaultHotkeyUnder(*c.layer, 5), 0);
    }
    // This test executable's own name is no layer's.
    EXPECT_EQ(ui::hotkeyKey(ui::HotkeyMenu), F7);
    EXPECT_EQ(ui::layerDefaultHotkey(ui::HotkeyFirstPerson), F5);
}

// A lower slot wins a contested default; a higher slot blocks one only with a key set by hand.
TEST_F(Hotkeys, NoclipOnF7MovesTheMenuToF5AndFirstPersonToF4) {
    ui::setStoredHotkeyKey(ui::HotkeyNoclip, F7);
    EXPECT_EQ(keysUnder(kVIctory), (std::vector<int>{F5, F8, F9, F7, F4, 0, 0, 0, 0, 0, kInsert}));
    ui::setStoredHotkeyKey(ui::HotkeyFirstPerson, F5);  // now set by hand: the menu moves on to F4
    EXPECT_EQ(keysUnder(kVIctory), (std::vector<int>{F4, F8, F9, F7, F5, 0, 0, 0, 0, 0, kInsert}));
}

TEST_F(Hotkeys, StoredKeysThatCantBeUsedFallBackToTheDefault) {
    struct Case {
        const ui::Layer* layer;
        int slot;
        int stored;
        int expected;
    };
    const Case cases[] = {
        {&kVIctory, 3, F12, F12},     // by hand
        {&kVIctory, 3, -1, 0},         // none
        {&kVIctory, 0, -1, 0},
        {&kVIctory, 3, 'W', F11},      // no hotkey name
        {&kVIctory, 3, 300, F11},
        {&kDarner, 0, F7, F6},         // darner's own key
        {&kVIctory, 2, 192, F9},       // RiriVode's console
        {&kVIctory, 6, kInsert, 0},    // RiriVode's reload key, and slot 6 has no default
        {&kVIctory, 6, 'K', 'K'},
        {&kVIctory, 10, F8, kInsert},  // Reload Plugins is RiriVode's key whatever is stored
    };
    for (const Case& c : cases) {
        input_support::settle();
        ui::setStoredHotkeyKey(c.slot, c.stored);
        EXPECT_EQ(ui::hotkeyKeyUnder(*c.layer, c.slot), c.expected) << c.slot << " " << c.stored;
    }
}

TEST_F(Hotkeys, FallbacksSkipTheLayersKeysAndStopAtTheDefaultWhenNoneIsFree) {
    // darner: every free key before Page Up taken by hand, and darner's own keys passed over.
    const int darnerTaken[] = {F5, F4, F12, F11, F6, F9, F10, kHome, kEnd};
    for (int slot = 1; slot <= 9; ++slot) ui::setStoredHotkeyKey(slot, darnerTaken[slot - 1]);
    EXPECT_EQ(ui::hotkeyKeyUnder(kDarner, 0), kPageUp);

    // Nerr: its eight keys, nine slots and RiriVode's two take all nineteen: the default stays.
    const int nerrTaken[] = {F5, F12, F11, F8, kHome, kEnd, kPageUp, kPageDown, kDelete};
    for (int slot = 1; slot <= 9; ++slot) ui::setStoredHotkeyKey(slot, nerrTaken[slot - 1]);
    sim_setHookKey(0, kPause);
    sim_setHookKey(1, kScrollLock);
    EXPECT_EQ(ui::hotkeyKeyUnder(kNerr, 0), F5);
    sim_setHookKey(1, 45);
    EXPECT_EQ(ui::hotkeyKeyUnder(kNerr, 0), kScrollLock);
}

TEST_F(Hotkeys, RiriVodesKeysAreNotGiven) {
    sim_setHookKey(0, F7);
    EXPECT_EQ(ui::hotkeyKeyUnder(kVIctory, 0), F5);
    EXPECT_EQ(ui::hotkeyKeyUnder(kVIctory, 4), F4);
    sim_setHookKey(0, 192);
    sim_setHookKey(1, F11);
    EXPECT_EQ(ui::hotkeyKeyUnder(kVIctory, 3), F5);
    EXPECT_EQ(ui::hotkeyKeyUnder(kVIctory, 4), F4);
    EXPECT_EQ(ui::hotkeyKeyUnder(kVIctory, 10), F11);
    sim_setHookKey(1, 0);
    EXPECT_EQ(ui::hotkeyKey(ui::HotkeyReloadPlugins), 0);
    sim_setHookKey(1, 256);
    EXPECT_EQ(ui::hotkeyKey(ui::HotkeyReloadPlugins), 0);
}

TEST_F(Hotkeys, UsableKeys) {
    EXPECT_TRUE(ui::isUsableHotkeyKeyUnder(kVIctory, F7));
    EXPECT_FALSE(ui::isUsableHotkeyKeyUnder(kDarner, F7));
    EXPECT_FALSE(ui::isUsableHotkeyKeyUnder(kVIctory, 0));
    EXPECT_FALSE(ui::isUsableHotkeyKeyUnder(kVIctory, 'A'));
    EXPECT_FALSE(ui::isUsableHotkeyKeyUnder(kVIctory, kInsert));
    EXPECT_EQ(ui::isUsableHotkeyKey(F12), ui::isUsableHotkeyKeyUnder(ui::currentLayer(), F12));
}

TEST_F(Hotkeys, PadChordOfASlot) {
    struct Case {
        int stored;
        int menu;
        int other;
    };
    const Case cases[] = {
        {0, 0x0204, 0},       {0x0300, 0x0300, 0x0300}, {0x0200, 0x0204, 0}, {0x0204 | 0x1000, 0x0204, 0},
        {0x10300, 0x0204, 0}, {-1, 0x0204, 0},          {0x8001, 0x8001, 0x8001},
    };
    for (const Case& c : cases) {
        ui::setStoredHotkeyPad(ui::HotkeyMenu, c.stored);
        ui::setStoredHotkeyPad(ui::HotkeyReloadPlugins, c.stored);
        EXPECT_EQ(ui::hotkeyPadChord(ui::HotkeyMenu), c.menu) << c.stored;
        EXPECT_EQ(ui::hotkeyPadChord(ui::HotkeyReloadPlugins), c.other) << c.stored;
    }
    EXPECT_EQ(ui::hotkeyPadChord(11), 0);
}

TEST(PadChords, ParseSettingsText) {
    const std::pair<const char*, int> cases[] = {
        {"rb+left", 0x0204}, {" RB + Left ", 0x0204}, {"RB", 0},        {"RB+LB+A", 0},     {"RB+RB", 0},
        {"RB+", 0},          {"+RB+A", 0},            {"lt+rt", 0x0C00}, {"View+Menu", 0x30}, {"y+x", 0xC000},
        {"", 0},             {"R1+Left", 0},          {"rb left", 0},   {"LS + RS", 0x00C0},
    };
    for (const auto& [text, chord] : cases) EXPECT_EQ(ui::parsePadChord(text), chord) << text;
}

TEST(PadChords, NamesInSettingsFormAndEachPadFamily) {
    struct Case {
        int chord;
        const char* settings;
        const char* xbox;
        const char* playStation;
        const char* nintendo;
    };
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
        EXPECT_EQ(ui::padChordName(c.chord, true), c.settings) << c.chord;
        EXPECT_EQ(ui::padChordNameIn(c.chord, 0), c.xbox) << c.chord;
        EXPECT_EQ(ui::padChordNameIn(c.chord, 1), c.playStation) << c.chord;
        EXPECT_EQ(ui::padChordNameIn(c.chord, 2), c.nintendo) << c.chord;
        EXPECT_EQ(ui::padChordNameIn(c.chord, 7), c.xbox) << c.chord;
    }
    EXPECT_EQ(ui::padChordName(0x0204, false), "RB + Left");
}

TEST(PadChords, EveryPairSurvivesItsSettingsText) {
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b) {
            const int chord = (1 << a) | (1 << b);
            EXPECT_EQ(ui::parsePadChord(ui::padChordName(chord, true)), chord) << chord;
        }
}

TEST_F(Hotkeys, KeyFiresOnceWhenHeldWithWindowsRepeats) {
    press(F11);  // Noclip's automatic key under this executable's layer
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyNoclip));
    int fired = 0;
    for (int frame = 0; frame < 60; ++frame) {
        if (frame % 2 == 0) press(F11, true);
        poll();
        EXPECT_TRUE(ui::keyPressed(F11) == (frame % 2 == 0));
        fired += ui::hotkeyPressed(ui::HotkeyNoclip);
    }
    EXPECT_EQ(fired, 0);
    release(F11);
    poll();
    press(F11);
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyNoclip));
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyGhostObserver));
}

TEST_F(Hotkeys, ModifiersDontMatterToAHotkey) {
    press(VK_CONTROL);
    press(F9);
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyGhostObserver));
}

TEST_F(Hotkeys, ReloadPluginsKeyIsLeftToRiriVodeButItsComboWorks) {
    press(kInsert);
    poll();
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyReloadPlugins));
    ui::setStoredHotkeyPad(ui::HotkeyReloadPlugins, 0x0300);
    setPad(0x0100);
    poll();
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyReloadPlugins));
    setPad(0x0300);
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyReloadPlugins));
    poll();
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyReloadPlugins));  // held, not pressed again
}

TEST_F(Hotkeys, CombosWithMenuButtonsCountOnlyWhileTheMenuIsClosed) {
    struct Case {
        int chord;
        bool countsWithMenuOpen;
    } cases[] = {{0x1100, false}, {0x0104, false}, {0x0300, true}, {0x0C00, true}};  // LB+A, LB+Up, LB+RB, LT+RT
    for (const Case& c : cases) {
        for (const bool open : {false, true}) {
            ui::setStoredHotkeyPad(ui::HotkeyNoclip, c.chord);
            if (open) ui::openMenu();
            setPad(static_cast<uint16_t>(c.chord & 0xF3FF), c.chord & 0x0400 ? 200 : 0, c.chord & 0x0800 ? 200 : 0);
            poll();
            EXPECT_EQ(ui::hotkeyPressed(ui::HotkeyNoclip), !open || c.countsWithMenuOpen) << c.chord << open;
            if (open) ui::closeMenu();
            input_support::settle();
        }
    }
}

// A frame in which nothing went down answers every slot at once; one key or one button going down,
// with the rest held from before, still fires its slot.
TEST_F(Hotkeys, FiresOnTheOneThingThatWentDownWhileTheRestIsHeld) {
    ui::setStoredHotkeyPad(ui::HotkeyNoclip, 0x4100);  // LB + X, neither of them a menu key
    setPad(0x0100);
    press(F9);  // Ghost Observer's automatic key
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyGhostObserver));
    poll();
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyGhostObserver));
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyNoclip));
    setPad(0x4100);
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyNoclip));
    EXPECT_FALSE(ui::hotkeyPressed(ui::HotkeyGhostObserver));
    press(F11);  // Noclip's key, while both buttons stay held
    poll();
    EXPECT_TRUE(ui::hotkeyPressed(ui::HotkeyNoclip));
}

TEST_F(Hotkeys, ComboPressNeedsBothButtonsNewlyTogether) {
    const int chord = 0x1100;  // LB + A
    setPad(0x0100);
    poll();
    EXPECT_FALSE(ui::padChordPressed(chord));
    setPad(0x1100);
    poll();
    EXPECT_TRUE(ui::padChordPressed(chord));
    EXPECT_TRUE(ui::padChordTriggered(chord));
    setPad(0x1100 | 0x0001);
    poll();
    EXPECT_FALSE(ui::padChordPressed(chord));
    setPad(0x0100);
    poll();
    setPad(0x1100);
    poll();
    EXPECT_TRUE(ui::padChordPressed(chord));
    EXPECT_FALSE(ui::padChordPressed(0x1000));  // one bit is no combo
    ui::ignoreHeldPadButtons();
    setPad(0);
    poll();
    setPad(0x1100);
    poll();
    EXPECT_TRUE(ui::padChordPressed(chord));  // released since, so no longer ignored
}

}  // namespace
