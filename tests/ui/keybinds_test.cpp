// Key bindings: what settings.ini lines give and get back, which keys and combos a binding may take,
// which binding a frame runs (E, Shift+E, Alt+E; On Foot and In a Vehicle; held keys), and the Add
// Binding flow through a real capture. Keys go in through the keyboard handler, one poll a frame.
#include "ui/keybinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings_store.h"
#include "input_support.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/keypress.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/slots.h"
#include "ui/text_entry.h"

namespace {

using input_support::press;
using input_support::release;

// These are bits that add up to a set of held keys: Ctrl+Shift is 1 | 4 = 5. The same number is
// the place of "Ctrl+Shift" in the Modifier list, which one of the tests below relies on.
constexpr int kCtrl = 1, kAlt = 2, kShift = 4;
constexpr int kRbA = 0x1200;     // RB + A
// RB is 0x0200 and d-pad Left 0x0004. SetUp's padComboTaken reports just this combo as a hotkey's.
constexpr int kMenuCombo = 0x0204;

// A page of rows that count their runs, found by bindings through its id.
int targetPage = -1;
// SetUp zeroes these before each test. A test that loops over cases and compares exact counts has
// to zero them again for each case.
int eRuns = 0, shiftERuns = 0, otherRuns = 0;

// Tests address these rows by position: "Shift E Row" is one Down from the top, "Other Row" is
// index 2 and the info row is index 3. New rows belong at the end, or those indexes have to change
// with them.
void buildTarget(menu::Menu& page) {
    page.addAction("E Row", "", [] { ++eRuns; });
    page.addAction("Shift E Row", "", [] { ++shiftERuns; });
    page.addAction("Other Row", "", [] { ++otherRuns; });
    page.addInfo("Info Row", "", {});
}

// The pad combo and Keep From Game stay at the defaults of Binding, which write as "none" and "1".
// A test that needs other values sets them on the result. The row is matched by the text given
// here, so it must equal a title from buildTarget unless the test wants a missing row.
keybinds::Binding bindingOn(int key, int modifiers, const char* row, int when = 0) {
    keybinds::Binding binding;
    binding.key = key;
    binding.modifiers = modifiers;
    binding.when = when;
    binding.page = "binding_target";
    binding.row = row;
    binding.label = "Binding Target";
    return binding;
}

// One frame of the UI script as far as bindings go: the poll, then the bindings' step.
void frame() {
    // The poll has to come first, because a key counts as pressed only from the poll after its
    // message until the next poll. The clock moves last, so both steps see the same time.
    keyboard::pollInput(sim_clockSeconds());
    keybinds::tick(sim_clockSeconds());
    sim_advanceClock(1.0 / 64);
}

// The argument is a sim_notificationCount() taken earlier, which is also the index of the first
// notification to come after it. The result is empty if nothing was shown since.
std::vector<std::string> notificationsSince(int from) {
    std::vector<std::string> shown;
    for (int i = from; i < sim_notificationCount(); ++i) shown.push_back(sim_notification(i));
    return shown;
}

// The page registry outlives a single test, while bindings, slots, keys, menu and vehicle state
// are put back around each one. A test can therefore assign keybinds::bindings() directly and skip
// the checks that the menu flow makes.
class KeyBindings : public ::testing::Test {
protected:
    void SetUp() override {
        // The pages are registered once per process: targetPage keeps its index, so later tests
        // skip this block and the checks in it. The newIn check has to stay above the line that
        // clears that field.
        if (targetPage < 0) {
            targetPage = menu::newPage("Binding Target", "binding_target");
            menu::pageAt(targetPage)->builder = buildTarget;
            const int list = keybinds::buildPages();
            EXPECT_EQ(list, keybinds::listPage());
            EXPECT_EQ(keybinds::buildPages(), list) << "a second call registers nothing";
            EXPECT_EQ(menu::pageKey(keybinds::listPage()), "key_bindings");
            EXPECT_EQ(menu::pageKey(keybinds::bindingPage()), "key_binding");
            EXPECT_STREQ(menu::pageAt(keybinds::listPage())->newIn, "0.11.0");
            EXPECT_FALSE(menu::pageAt(keybinds::listPage())->remembered);
            EXPECT_FALSE(menu::pageAt(keybinds::bindingPage())->remembered);
            // The badge tests of this executable count every new page of the registry.
            menu::pageAt(keybinds::listPage())->newIn = nullptr;
        }
        slots::Slots& slots = slots::slots();
        // The slot is given only the key and not its modifiers, so F8 counts as taken with Ctrl,
        // Alt or Shift held too. Callers may pass a null why when they need no text.
        slots.keyIsHotkey = [](int vk, std::string* why) {
            if (vk != VK_F8) return false;
            if (why) *why = "F8 is the Noclip hotkey";
            return true;
        };
        slots.padComboTaken = [](int chord, std::string* why) {
            if (chord != kMenuCombo) return false;
            if (why) *why = "RB + Left is the Open / Close Menu hotkey";
            return true;
        };
        // The lambda holds this fixture's address, and GoogleTest destroys the fixture after each
        // test. TearDown therefore has to empty the slot, or a later save would count into a dead
        // object.
        slots.saveSettings = [this] { ++globalSaves; };
        quiet();
        eRuns = shiftERuns = otherRuns = 0;
        // Both starting points are taken after quiet(), so anything it shows or logs while
        // clearing up stays out of what the test looks at.
        notificationStart = sim_notificationCount();
        logStart = sim_logCount();
    }
    void TearDown() override {
        quiet();
        slots::Slots& slots = slots::slots();
        slots.keyIsHotkey = {};
        slots.padComboTaken = {};
        slots.saveSettings = {};
    }

    // Runs both before and after each test, so a test that a failed ASSERT ended early still
    // leaves a clean start for the next one.
    void quiet() {
        if (text_entry::isCapturingKey()) text_entry::beginKeyCapture({});
        while (text_entry::isCapturingKey()) {
            // A capture gives up after 10 s without a key, so a step of 11 s lets the next
            // captureTick end it.
            sim_advanceClock(11.0);
            text_entry::captureTick(sim_clockSeconds());
        }
        navigation::setPendingRowBinding({});
        if (navigation::menuOpen()) navigation::closeMenu();
        keybinds::resetState();
        input_support::settle();
        Entity player = sim_playerPed();
        // Tests that use a car take the player out at their end, but a failed ASSERT skips that.
        // Doing it here as well keeps the next test on foot.
        sim_setPedInVehicle(player, Entity{}, 0);
    }

    // Calls of the saveSettings slot. It starts at 0 in every test because GoogleTest builds a new
    // fixture for each.
    int globalSaves = 0;
    int notificationStart = 0;
    int logStart = 0;
};

// ---- settings.ini lines ------------------------------------------------------------------------

TEST_F(KeyBindings, LinesInEveryFormReadAndWriteBackInSevenFields) {
    // For a line that is refused, only value and read matter; the loop leaves before it compares
    // the other fields.
    struct Case {
        const char* value;
        keybinds::LineRead read;
        int key, modifiers, pad, when;
        bool keep;
        const char* page;
        const char* row;
        const char* label;
        const char* written;
    };
    // The first line is the short form of five fields: no pad combo and no label, so the label
    // falls back to the page. Spaces around fields and the case of key names don't matter. When is
    // held to 0..2: 7 becomes 2 and -3 becomes 0. A key or combo that can't be read, such as
    // "Shift+" or "B+B", becomes none and drops its modifiers, yet the line still counts as read.
    // A missing or blank page or row is what makes a line unusable.
    const Case cases[] = {
        {"F|0|1|Player|God Mode", keybinds::LineRead::Read, 'F', 0, 0, 0, true, "Player", "God Mode", "Player",
         "F|none|0|1|Player|God Mode|Player"},
        {" Alt+E | rb+a |2| 0 | player | God Mode |Player", keybinds::LineRead::Read, 'E', kAlt, kRbA, 2, false,
         "player", "God Mode", "Player", "Alt+E|RB+A|2|0|player|God Mode|Player"},
        {"shift+CTRL+k|none|1|x|veh|Repair", keybinds::LineRead::Read, 'K', kCtrl | kShift, 0, 1, true, "veh",
         "Repair", "veh", "Ctrl+Shift+K|none|1|1|veh|Repair|veh"},
        {"NONE|NONE|7|0|p|r|l", keybinds::LineRead::Read, 0, 0, 0, 2, false, "p", "r", "l", "none|none|2|0|p|r|l"},
        {"Shift+|none|-3|1|p|r|l", keybinds::LineRead::Read, 0, 0, 0, 0, true, "p", "r", "l", "none|none|0|1|p|r|l"},
        {"Ctrl+Nonsense|B+B|0|1|p|r|l", keybinds::LineRead::Read, 0, 0, 0, 0, true, "p", "r", "l",
         "none|none|0|1|p|r|l"},
        {"F|0|1|Player", keybinds::LineRead::TooFewFields, 0, 0, 0, 0, false, "", "", "", ""},
        {"", keybinds::LineRead::TooFewFields, 0, 0, 0, 0, false, "", "", "", ""},
        {"F|none|0|1||God Mode", keybinds::LineRead::NoPlace, 0, 0, 0, 0, false, "", "", "", ""},
        {"F|none|0|1|Player|  ", keybinds::LineRead::NoPlace, 0, 0, 0, 0, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        keybinds::Binding got;
        // A marker for refused lines: if it is still there afterwards, the parser left the
        // caller's label alone.
        got.label = "untouched";
        EXPECT_EQ(keybinds::parseLine(c.value, &got), c.read) << c.value;
        if (c.read != keybinds::LineRead::Read) {
            EXPECT_EQ(got.label, "untouched") << c.value;
            continue;
        }
        EXPECT_EQ(got.key, c.key) << c.value;
        EXPECT_EQ(got.modifiers, c.modifiers) << c.value;
        EXPECT_EQ(got.padChord, c.pad) << c.value;
        EXPECT_EQ(got.when, c.when) << c.value;
        EXPECT_EQ(got.keepFromGame, c.keep) << c.value;
        EXPECT_EQ(got.page, c.page) << c.value;
        EXPECT_EQ(got.row, c.row) << c.value;
        EXPECT_EQ(got.label, c.label) << c.value;
        EXPECT_EQ(keybinds::lineText(got), c.written) << c.value;
    }
}

TEST_F(KeyBindings, PlaceTextsAreWrittenWithoutBarsEqualsOrLineBreaks) {
    // A bar separates the fields, an equals sign separates name and value, and a line break ends
    // the entry, so any of them inside a text would change how the line reads back. Each such
    // character becomes one space: "\r\n" gives two, and the last "=" leaves a trailing one.
    keybinds::Binding binding = bindingOn('J', kCtrl, "x=y|z");
    binding.page = "a|b";
    binding.label = "l\r\nm=";
    EXPECT_EQ(keybinds::lineText(binding), "Ctrl+J|none|0|1|a b|x y z|l  m ");
}

TEST_F(KeyBindings, LoadSkipsJunkDropsTakenKeysAndCombosAndStopsAtThirty) {
    std::string file = "# hand-written\n"
                       "keybind.1=F|none|0|1|Player|God Mode\n"
                       "keybind.2=F|none|1|1|Player|Other\n"
                       "keybind.3=F8|none|0|1|P|R\n"
                       "keybind.4=junk\n"
                       "keybind.5=G|none|0|1||R\n"
                       "keybind.6=Ctrl+W|RB+Left|0|1|P|Walk\n"
                       "menu_x=0.5\n";
    for (int n = 7; n <= 33; ++n)
        file += "keybind." + std::to_string(n) + "=none|none|0|1|P|Row " + std::to_string(n) + "\n";
    ASSERT_TRUE(util::writeFile(globals::iniPath(), file));

    keybinds::load();
    const auto& list = keybinds::bindings();
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list[0].key, 'F');
    // Only the key is dropped. The binding keeps its place, its When and its row, so it can be
    // given another key later. It loses F even though it is for On Foot only, because the first F
    // binding runs everywhere.
    EXPECT_EQ(list[1].key, 0) << "the second F loses its key";
    EXPECT_EQ(list[1].when, 1);
    EXPECT_EQ(list[2].key, 0) << "a hotkey's key";
    EXPECT_EQ(list[3].key, 'W');
    EXPECT_EQ(list[3].modifiers, kCtrl);
    EXPECT_EQ(list[3].padChord, 0) << "the menu's combo";
    EXPECT_EQ(list[29].row, "Row 32");
    EXPECT_GE(sim_findLog("keybinds: keybind.2: F already runs Player > God Mode; the binding keeps no key", logStart),
              0);
    EXPECT_GE(sim_findLog("keybinds: keybind.3: F8 is the Noclip hotkey; the binding keeps no key", logStart), 0);
    EXPECT_GE(sim_findLog("keybinds: keybind.4 = junk isn't a key binding; skipped", logStart), 0);
    EXPECT_LT(sim_findLog("keybind.5", logStart), 0) << "a line without its page is skipped silently";
    EXPECT_GE(sim_findLog("keybinds: keybind.6: RB + Left is the Open / Close Menu hotkey; the binding keeps no pad "
                          "combo",
                          logStart),
              0);
    EXPECT_GE(sim_findLog("keybinds: more than 30 bindings in settings.ini; the rest are skipped", logStart), 0);
    EXPECT_GE(sim_findLog("keybinds: 30 binding(s) loaded", logStart), 0);
    const auto shown = notificationsSince(notificationStart);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Key binding Player > Other: F already runs Player > God Mode");

    keybinds::save();
    EXPECT_EQ(globalSaves, 1);
    util::Settings saved;
    ASSERT_TRUE(saved.load(globals::iniPath()));
    // Saving numbers the bindings anew from 1 without gaps and writes the seven-field form, so the
    // old keybind.32 is now keybind.30. Higher numbers left over from the old file have to go, or
    // the next load would read them again. Settings that aren't bindings, like menu_x, stay.
    EXPECT_EQ(saved.get("keybind.1", ""), "F|none|0|1|Player|God Mode|Player");
    EXPECT_EQ(saved.get("keybind.30", ""), "none|none|0|1|P|Row 32|P");
    EXPECT_EQ(saved.get("keybind.31", "gone"), "gone");
    EXPECT_EQ(saved.get("menu_x", ""), "0.5");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the file
    // begins with this text.
    EXPECT_EQ(scratch::onDisk(globals::iniPath()).rfind(
                  "# Quorvane settings (written by the menu; safe to edit while the game is closed)\nmenu_x=0.5\n", 0),
              0u);
}

// ---- which keys and combos a binding may take -------------------------------------------------

TEST_F(KeyBindings, KeyTakenNamesWhoHasTheKey) {
    keybinds::bindings() = {bindingOn('E', 0, "E Row"), bindingOn('E', kShift, "Shift E Row")};
    struct Case {
        // self is the index of the binding being edited, which can't clash with itself; -1 stands
        // for one that isn't in the list yet. Plain E is free for binding 0, its owner, while
        // Shift+E is refused to it because binding 1 has that.
        int vk, modifiers, self;
        const char* why;  // null: free
    };
    // Insert and F8 are refused even with a modifier, whereas W and D are refused only on their
    // own. Insert is taken because settle() gives hook key 1 the value 45, which is VK_INSERT.
    const Case cases[] = {
        {VK_INSERT, kCtrl, -1, "Insert is RiriVode's plugin reload (Settings > Hotkeys > Reload Plugins)"},
        {VK_F8, kAlt, -1, "F8 is the Noclip hotkey"},
        {'E', 0, -1, "E already runs Binding Target > E Row"},
        {'E', kShift, 0, "Shift+E already runs Binding Target > Shift E Row"},
        {'E', 0, 0, nullptr},
        {'E', kAlt, -1, nullptr},
        {'W', 0, -1, "W alone walks and drives: hold Ctrl, Alt or Shift with it"},
        {'D', 0, -1, "D alone walks and drives: hold Ctrl, Alt or Shift with it"},
        {'W', kCtrl, -1, nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(keybinds::keyTaken(c.vk, c.modifiers, c.self, &why), c.why != nullptr) << c.vk << " " << c.modifiers;
        if (c.why) {
            EXPECT_EQ(why, c.why);
        }
    }
    std::string text;
    // Real modifier sets run from 0 to 7, so -1 asks about the key whatever is held with it, and
    // the answer here names the first binding on E. Passing kAlt asks for that exact set, which no
    // binding has.
    EXPECT_TRUE(keybinds::keyInUse('E', -1, &text));
    EXPECT_EQ(text, "E runs Binding Target > E Row");
    EXPECT_TRUE(keybinds::keyInUse('E', kShift, &text));
    EXPECT_EQ(text, "Shift+E runs Binding Target > Shift E Row");
    EXPECT_FALSE(keybinds::keyInUse('E', kAlt, nullptr));
    EXPECT_FALSE(keybinds::keyInUse(0, -1, nullptr));

    keybinds::bindings()[0].padChord = kRbA;
    EXPECT_TRUE(keybinds::padChordTaken(kMenuCombo, 1, &text));
    EXPECT_EQ(text, "RB + Left is the Open / Close Menu hotkey");
    EXPECT_TRUE(keybinds::padChordTaken(kRbA, 1, &text));
    EXPECT_EQ(text, "RB + A already runs Binding Target > E Row");
    EXPECT_FALSE(keybinds::padChordTaken(kRbA, 0, nullptr));
    EXPECT_TRUE(keybinds::padChordInUse(kRbA, &text));
    EXPECT_EQ(text, "RB + A runs Binding Target > E Row");
    // Binding 1 has no pad combo, so its padChord is 0 as well. Zero must still not count as a
    // combo in use.
    EXPECT_FALSE(keybinds::padChordInUse(0, nullptr));
}

// Without the hotkey settings behind the slots, no key or combo is a hotkey's and a save writes only
// the bindings.
TEST_F(KeyBindings, EmptySlotsLeaveEveryHotkeyFreeAndSaveOnlyTheBindings) {
    // SetUp has filled the slots, so they are emptied here by hand. Code that uses a slot has to
    // check that it is set, as calling an empty one isn't an answer of "free".
    slots::Slots& slots = slots::slots();
    slots.keyIsHotkey = {};
    slots.padComboTaken = {};
    slots.saveSettings = {};
    EXPECT_FALSE(keybinds::keyTaken(VK_F8, kAlt, -1, nullptr));
    EXPECT_FALSE(keybinds::padChordTaken(kMenuCombo, -1, nullptr));
    keybinds::bindings() = {bindingOn('E', kShift, "Shift E Row")};
    keybinds::save();
    EXPECT_EQ(globalSaves, 0);
    util::Settings saved;
    saved.load(globals::iniPath());
    EXPECT_FALSE(saved.get("keybind.1", "").empty());
}

// The Modifier list is read by index as the modifier bits, so each option must name exactly its bits.
TEST_F(KeyBindings, ModifierOptionsAreIndexedByTheirBits) {
    const std::vector<std::string> expected = {"None",  "Ctrl",       "Alt",       "Ctrl+Alt",
                                               "Shift", "Ctrl+Shift", "Alt+Shift", "Ctrl+Alt+Shift"};
    EXPECT_EQ(keybinds::modifierOptions(), expected);
    keybinds::bindings() = {bindingOn('E', kCtrl | kShift, "E Row")};
    navigation::openMenu();
    navigation::openPage(keybinds::listPage());
    // Row 0 of the list page shows the count, so row 1 is the link of binding 0. Activating it
    // makes that binding the edited one before the Key Binding page shows it. Its modifiers, 1 | 4
    // = 5, select the sixth option.
    menu::pageAt(keybinds::listPage())->rows[1].activate();
    EXPECT_EQ(menu::pageAt(keybinds::bindingPage())->rows[2].valueText(), "Ctrl+Shift");
}

// ---- which binding a frame runs ----------------------------------------------------------------

TEST_F(KeyBindings, ExactModifiersFirstThenTheBareKeyUnlessTheComboHasItsOwn) {
    struct Case {
        bool bareE, shiftE;  // which bindings exist
        int modifiers;       // held with E
        int eRuns, shiftERuns;
    };
    // With both bindings present, Shift+E runs its own row and not the bare one, while Alt+E has
    // no binding and falls back to bare E. The fallback goes one way only: with just Shift+E
    // bound, neither E nor Alt+E runs anything.
    const Case cases[] = {
        {true, true, 0, 1, 0},  {true, true, kShift, 0, 1},  {true, true, kAlt, 1, 0},
        {true, false, kShift, 1, 0}, {true, false, kAlt, 1, 0}, {true, false, kCtrl | kShift, 1, 0},
        {false, true, 0, 0, 0}, {false, true, kAlt, 0, 0},   {false, true, kShift, 0, 1},
    };
    for (const Case& c : cases) {
        keybinds::bindings().clear();
        if (c.bareE) keybinds::bindings().push_back(bindingOn('E', 0, "E Row"));
        if (c.shiftE) keybinds::bindings().push_back(bindingOn('E', kShift, "Shift E Row"));
        eRuns = shiftERuns = 0;
        keypress::tapWith(keyboard::keyboardHandler, c.modifiers, 'E');
        frame();
        // The second frame shows that one tap runs the row once. If the press carried over, the
        // count would be 2.
        frame();
        EXPECT_EQ(eRuns, c.eRuns) << c.bareE << c.shiftE << " modifiers " << c.modifiers;
        EXPECT_EQ(shiftERuns, c.shiftERuns) << c.bareE << c.shiftE << " modifiers " << c.modifiers;
    }
}

TEST_F(KeyBindings, OneBindingAFrameAndAHeldKeyRunsItsRowOnce) {
    keybinds::bindings() = {bindingOn('E', 0, "E Row"), bindingOn('J', 0, "Other Row")};
    // Both presses fall before the same poll, so both bindings are due in one frame. The checks
    // further down show that E, the first in the list, is the one that runs.
    press('E');
    press('J');
    frame();
    EXPECT_EQ(eRuns + otherRuns, 1);
    // Windows repeats the held key: the row doesn't run again at the repeat rate.
    for (int i = 0; i < 5; ++i) {
        // A repeat still counts as pressed in keyPressed(), but not in keyPressedAnew(). If the
        // bindings followed repeats, eRuns would reach 6 instead of staying at 1.
        press('E', true);
        frame();
    }
    release('E');
    release('J');
    frame();
    EXPECT_EQ(eRuns, 1);
    // The J press that lost to E isn't kept for a later frame. The fresh tap below does run, so J
    // was passed over and not blocked.
    EXPECT_EQ(otherRuns, 0);
    keypress::tapWith(keyboard::keyboardHandler, 0, 'J');
    frame();
    EXPECT_EQ(otherRuns, 1);
}

TEST_F(KeyBindings, OnFootAndInAVehicleBindingsRunOnlyInTheirPlace) {
    // Two bindings may share a key when their places don't overlap: 1 is on foot, 2 is in a
    // vehicle and 0 is everywhere.
    keybinds::bindings() = {bindingOn('E', 0, "E Row", 1), bindingOn('E', 0, "Other Row", 2)};
    keypress::tapWith(keyboard::keyboardHandler, 0, 'E');
    frame();
    EXPECT_EQ(eRuns, 1);
    EXPECT_EQ(otherRuns, 0);

    const Vec3 at{0, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    ASSERT_EQ(sim_setPedInVehicle(sim_playerPed(), car, 1), 1);
    keypress::tapWith(keyboard::keyboardHandler, 0, 'E');
    frame();
    EXPECT_EQ(eRuns, 1);
    EXPECT_EQ(otherRuns, 1);
    // The player gets out before the car is removed, so the sim isn't left with a player seated in
    // an entity that is gone.
    sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
    sim_removeEntity(car);
}

// This executable has no keyboard filter, so a binding that asks to keep its key says so in the log:
// the line shows whether a frame asked for the key, with nothing pressed.
TEST_F(KeyBindings, KeepFromGameAsksForTheKeyOnlyWhereAndWithWhatTheBindingRuns) {
    // keep is the binding's own Keep From Game setting, and asked says whether the frame should
    // log that it can't keep J.
    struct Case {
        int when;
        bool inVehicle;
        int modifiers;  // the binding's
        int held;
        bool keep;
        bool asked;
    };
    // The key is asked for exactly when pressing it now would run the binding. A bare J also runs
    // with Shift held, so it is asked for then. Alt+J isn't asked for with nothing held, nor with
    // Alt+Shift held, because that is another set. A binding for the other place, or one with the
    // setting off, never asks.
    const Case cases[] = {
        {1, false, 0, 0, true, true},       {1, true, 0, 0, true, false},        {2, true, 0, 0, true, true},
        {2, false, 0, 0, true, false},      {0, true, 0, 0, true, true},         {0, false, kAlt, 0, true, false},
        {0, false, kAlt, kAlt, true, true}, {0, false, kAlt, kAlt | kShift, true, false},
        {0, false, 0, kShift, true, true},  {0, false, 0, 0, false, false},
    };
    const Vec3 at{0, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    for (const Case& c : cases) {
        // The line has to be logged afresh for each case that expects it, so no state may carry
        // over from the case before.
        keybinds::resetState();
        keybinds::Binding binding = bindingOn('J', c.modifiers, "E Row", c.when);
        binding.keepFromGame = c.keep;
        keybinds::bindings() = {binding};
        ASSERT_EQ(sim_setPedInVehicle(sim_playerPed(), c.inVehicle ? car : Entity{}, 1), 1);
        if (c.held & kAlt) press(VK_MENU);
        if (c.held & kShift) press(VK_SHIFT);
        // Taken after the modifiers go down, so only what the frame itself logs is searched.
        const int from = sim_logCount();
        frame();
        release(VK_MENU);
        release(VK_SHIFT);
        EXPECT_EQ(sim_findLog("keybinds: no keyboard filter in this layer: Keep From Game can't keep J from the game",
                              from) >= 0,
                  c.asked)
            << "when " << c.when << " in a vehicle " << c.inVehicle << " modifiers " << c.modifiers << " held "
            << c.held << " keep " << c.keep;
    }
    // J is never pressed in this test, so the request comes from the binding being ready to run
    // and not from a press.
    EXPECT_EQ(eRuns, 0);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
    sim_removeEntity(car);
}

TEST_F(KeyBindings, NothingFiresWhileTheMenuIsOpenOrACaptureRuns) {
    keybinds::bindings() = {bindingOn('J', 0, "E Row")};
    navigation::openMenu();
    keypress::tapWith(keyboard::keyboardHandler, 0, 'J');
    // This poll takes in the tap while the menu is open. A press lasts for one poll only, so it
    // can't run the row after the menu closes either.
    frame();
    navigation::closeMenu();
    text_entry::beginKeyCapture({});
    keyboard::pollInput(sim_clockSeconds());
    keybinds::tick(sim_clockSeconds());
    EXPECT_EQ(eRuns, 0);
}

TEST_F(KeyBindings, ARowNotInTheMenuSaysSoAndTheBindingStays) {
    // The page exists but has no such row. The message is built from the binding's label and row
    // text, not from the page id, so the player reads "Binding Target" and not "binding_target".
    keybinds::bindings() = {bindingOn('J', 0, "Gone Row")};
    keypress::tapWith(keyboard::keyboardHandler, 0, 'J');
    frame();
    EXPECT_GE(sim_findLog("keybinds: J -> Binding Target > Gone Row (not in the menu now)", logStart), 0);
    const auto shown = notificationsSince(notificationStart);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "J: Binding Target > Gone Row isn't in the menu now");
    EXPECT_EQ(keybinds::bindings().size(), 1u);
}

TEST_F(KeyBindings, FindRowMatchesTheIdOrTitleAndRebuildsBuiltPages) {
    // With the rows emptied, the lookup can succeed only if findRow runs the page's builder again.
    menu::pageAt(targetPage)->rows.clear();
    const keybinds::RowPlace byId = keybinds::findRow(bindingOn(0, 0, "Other Row"));
    EXPECT_EQ(byId.page, targetPage);
    EXPECT_EQ(byId.row, 2);
    keybinds::Binding byTitle = bindingOn(0, 0, "E Row");
    // The page is given by its title here instead of its id; a hand-written settings.ini line may
    // use either.
    byTitle.page = "Binding Target";
    EXPECT_EQ(keybinds::findRow(byTitle).row, 0);
    const keybinds::RowPlace none = keybinds::findRow(bindingOn(0, 0, "No Such Row"));
    // When the row is missing, the page comes back as -1 too, even though it was found. Callers
    // get both parts or neither.
    EXPECT_EQ(none.page, -1);
    EXPECT_EQ(none.row, -1);
}

// ---- the Add Binding flow ---------------------------------------------------------------------

TEST_F(KeyBindings, AddBindingPicksARowThenCapturesItsKey) {
    navigation::openMenu();
    navigation::openPage(keybinds::listPage());
    keybinds::chooseRow();
    EXPECT_TRUE(navigation::rowBindingPending());
    // Both of these picks are refused with a message, but the pick itself stays pending, which is
    // why the Enter below still works.
    keybinds::onRowPicked(targetPage, 3);  // the info row
    keybinds::onRowPicked(keybinds::listPage(), 0);
    EXPECT_FALSE(text_entry::isCapturingKey());
    // Navigation hands the next Enter to the pending binding instead of running the row.
    navigation::openPage(targetPage);
    // This is input_support's frame(), which runs navigation's step; the frame() of this file runs
    // only the poll and the bindings. Down moves to row 1, "Shift E Row", and Enter picks it, each
    // in a frame of its own.
    for (const DWORD vk : {VK_DOWN, VK_RETURN}) {
        keypress::tapWith(keyboard::keyboardHandler, 0, vk);
        input_support::frame();
    }
    EXPECT_FALSE(navigation::rowBindingPending());
    EXPECT_EQ(shiftERuns, 0);
    EXPECT_EQ(navigation::currentPage(), keybinds::listPage());
    EXPECT_TRUE(text_entry::isCapturingKey());
    // While a new binding waits for its key it isn't in the list, so there is no index to edit.
    // Capture target 0 is the key, 1 is the pad combo and -1 means that no capture runs.
    EXPECT_EQ(keybinds::editIndex(), -1);
    EXPECT_EQ(keybinds::captureTarget(), 0);

    keypress::tapWith(keyboard::keyboardHandler, kCtrl, 'J');
    text_entry::captureTick(sim_clockSeconds());
    ASSERT_EQ(keybinds::bindings().size(), 1u);
    const keybinds::Binding& made = keybinds::bindings()[0];
    EXPECT_EQ(made.key, 'J');
    EXPECT_EQ(made.modifiers, kCtrl);
    EXPECT_EQ(made.page, "binding_target");
    EXPECT_EQ(made.row, "Shift E Row");
    EXPECT_EQ(keybinds::editIndex(), 0);
    EXPECT_EQ(keybinds::captureTarget(), -1);
    EXPECT_GE(sim_findLog("keybinds: Ctrl+J runs Binding Target > Shift E Row (binding_target|Shift E Row)", logStart),
              0);
    const auto shown = notificationsSince(notificationStart);
    // In order: the hint from chooseRow, the two refusals, one message for the capture before its
    // outcome, and the outcome. The fourth isn't compared.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0], "Go to the row you want, on any page, and press Enter (Right on a link binds its page)");
    EXPECT_EQ(shown[1], "Info Row can't be bound: it only shows something");
    EXPECT_EQ(shown[2], "Key Bindings' own rows can't be bound");
    EXPECT_EQ(shown[4], "Ctrl+J now runs Binding Target > Shift E Row");
    util::Settings saved;
    ASSERT_TRUE(saved.load(globals::iniPath()));
    EXPECT_EQ(saved.get("keybind.1", ""), "Ctrl+J|none|0|1|binding_target|Shift E Row|Binding Target");

    // The list page shows it, and its link opens the Key Binding page on it.
    navigation::refreshPage();
    const menu::Menu& list = *menu::pageAt(keybinds::listPage());
    // One row for the count, one for the single binding and one more. The page has to be refreshed
    // first, since its rows are made when it is built.
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].valueText(), "1 / 30");
    EXPECT_EQ(list.rows[1].label, "Ctrl+J  Binding Target > Shift E Row");
    EXPECT_EQ(list.rows[1].key, "binding 1");
    EXPECT_EQ(list.rows[1].valueText(), "Always");
}

// Esc, Backspace or 10 s of nothing: a new binding is never added, an existing one stays as it was.
TEST_F(KeyBindings, ACancelledCaptureAddsOrChangesNothing) {
    const keybinds::Binding bound = bindingOn('J', 0, "E Row");
    struct Case {
        // -1 captures for a new binding and 0 for the one already in the list. The new row is
        // passed in both cases, and in neither may it end up in the list.
        int index;
        DWORD key;  // 0: nothing pressed until the capture gives up
        const char* shown;
    };
    const Case cases[] = {
        {-1, VK_ESCAPE, "Key binding cancelled"},
        {-1, VK_BACK, "Key binding cancelled"},
        {-1, 0, "Key binding cancelled"},
        {0, 0, "Key binding unchanged"},
    };
    for (const Case& c : cases) {
        keybinds::bindings() = {bound};
        const int from = sim_notificationCount();
        keybinds::startCapture(c.index, 0, bindingOn(0, 0, "Other Row"));
        if (c.key)
            keypress::tapWith(keyboard::keyboardHandler, 0, c.key);
        else
            sim_advanceClock(11.0);
        text_entry::captureTick(sim_clockSeconds());
        release(VK_ESCAPE);
        const auto shown = notificationsSince(from);
        ASSERT_EQ(shown.size(), 2u) << c.key;
        EXPECT_EQ(shown[1], c.shown) << c.key;
        ASSERT_EQ(keybinds::bindings().size(), 1u) << c.key;
        EXPECT_EQ(keybinds::bindings()[0].key, 'J') << c.key;
        EXPECT_EQ(keybinds::captureTarget(), -1) << c.key;
    }
}

TEST_F(KeyBindings, CaptureResultsForAnExistingBindingAndAThirtyFirstRefused) {
    keybinds::Binding bound = bindingOn('J', 0, "E Row");
    bound.padChord = kRbA;
    keybinds::bindings() = {bound};
    struct Case {
        int target;
        DWORD key;
        const char* shown;
        int keyAfter, padAfter;
    };
    // These cases build on each other, because the binding isn't set up again between them.
    // Backspace and a refused W leave it alone, Escape on the key clears J and keeps RB + A, and
    // Escape on the pad combo then clears the last input. The binding itself stays in the list
    // with neither. For a new binding, Escape cancels instead.
    const Case cases[] = {
        {0, VK_BACK, "Key binding unchanged", 'J', kRbA},
        {0, 'W', "W alone walks and drives: hold Ctrl, Alt or Shift with it: pick another key", 'J', kRbA},
        {0, VK_ESCAPE, "Binding Target > E Row: now RB + A", 0, kRbA},
        {1, VK_ESCAPE, "Binding Target > E Row: no key or pad combo (it does nothing until you give it one)",
         0, 0},
    };
    for (const Case& c : cases) {
        const int from = sim_notificationCount();
        keybinds::startCapture(0, c.target, {});
        keypress::tapWith(keyboard::keyboardHandler, 0, c.key);
        text_entry::captureTick(sim_clockSeconds());
        release(VK_ESCAPE);
        const auto shown = notificationsSince(from);
        ASSERT_EQ(shown.size(), 2u) << c.key;
        EXPECT_EQ(shown[1], c.shown);
        EXPECT_EQ(keybinds::bindings()[0].key, c.keyAfter) << c.key;
        EXPECT_EQ(keybinds::bindings()[0].padChord, c.padAfter) << c.key;
    }

    // The limit is checked before a row is picked, so the player isn't sent looking for a row that
    // couldn't be added.
    keybinds::bindings().assign(keybinds::kMaxBindings, bindingOn(0, 0, "E Row"));
    const int from = sim_notificationCount();
    keybinds::chooseRow();
    EXPECT_FALSE(navigation::rowBindingPending());
    const auto shown = notificationsSince(from);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "At most 30 key bindings: delete one first");
}

TEST_F(KeyBindings, TheKeyBindingPageEditsTheShownBinding) {
    keybinds::Binding bare = bindingOn('E', 0, "E Row");
    bare.padChord = kRbA;
    keybinds::bindings() = {bare, bindingOn('E', kShift, "Shift E Row")};
    navigation::openMenu();
    navigation::openPage(keybinds::listPage());
    menu::pageAt(keybinds::listPage())->rows[1].activate();  // the first binding's link
    ASSERT_EQ(navigation::currentPage(), keybinds::bindingPage());
    EXPECT_EQ(keybinds::editIndex(), 0);
    menu::Menu& page = *menu::pageAt(keybinds::bindingPage());
    const std::vector<std::string> labels = {"Runs", "Key", "Modifier", "Pad Combo", "When", "Keep From Game",
                                             "Try It", "Delete Binding"};
    ASSERT_EQ(page.rows.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(page.rows[i].label, labels[i]);
    EXPECT_EQ(page.rows[0].valueText(), "Binding Target > E Row");
    EXPECT_EQ(page.rows[1].valueText(), "E");
    EXPECT_EQ(page.rows[2].valueText(), "None");
    EXPECT_EQ(page.rows[3].valueText(), "RB + A");
    EXPECT_EQ(page.rows[4].valueText(), "Always");

    // Shift+E has a binding of its own: the list goes back; Alt is free.
    const int from = sim_notificationCount();
    // The Modifier row moves by list index, which is also the modifier bits: 0 + 4 is Shift.
    // Binding 1 has Shift+E, so the change is refused and the row shows None again.
    page.rows[2].adjust(4);
    EXPECT_EQ(keybinds::bindings()[0].modifiers, 0);
    EXPECT_EQ(page.rows[2].valueText(), "None");
    // The list stops at its start: 0 - 2 stays at 0, and + 2 then lands on Alt. If it wrapped
    // round its eight options, it would go to 6 and back to 0.
    page.rows[2].adjust(-2);
    page.rows[2].adjust(2);
    EXPECT_EQ(keybinds::bindings()[0].modifiers, kAlt);
    page.rows[4].adjust(1);
    EXPECT_EQ(keybinds::bindings()[0].when, 1);
    page.rows[5].activate();
    EXPECT_FALSE(keybinds::bindings()[0].keepFromGame);
    // Try It runs the bound row at once, even with the menu open, when a key press would do
    // nothing.
    page.rows[6].activate();
    EXPECT_EQ(eRuns, 1);
    // Right on the Pad Combo row clears the combo.
    page.rows[3].onRight();
    EXPECT_EQ(keybinds::bindings()[0].padChord, 0);
    util::Settings saved;
    ASSERT_TRUE(saved.load(globals::iniPath()));
    // Nothing here called save(): each edit on the page writes settings.ini by itself.
    EXPECT_EQ(saved.get("keybind.1", ""), "Alt+E|none|1|0|binding_target|E Row|Binding Target");

    menu::pageAt(keybinds::bindingPage())->rows[7].activate();
    ASSERT_EQ(keybinds::bindings().size(), 1u);
    // Deleting moves the second binding to index 0. The edit index goes to -1 so that the page
    // can't go on to change the binding that took the old place.
    EXPECT_EQ(keybinds::bindings()[0].row, "Shift E Row");
    EXPECT_EQ(keybinds::editIndex(), -1);
    EXPECT_EQ(navigation::currentPage(), keybinds::listPage());
    const auto shown = notificationsSince(from);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Shift+E already runs Binding Target > Shift E Row: pick another");
    EXPECT_EQ(shown.back(), "Binding Target > E Row no longer bound (Alt+E)");
    // Built with nothing to edit, the page shows a single row in place of the eight. The reference
    // taken above still refers to this page, so it sees the new rows.
    menu::buildPage(keybinds::bindingPage());
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].label, "No key binding");
}

}  // namespace
