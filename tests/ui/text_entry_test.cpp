// Key captures and text entry: keys go in through the keyboard handler and the pad stand-in, and each
// frame is one menu step on the sim's virtual clock, so the wiring into the step is tested as well.
#include "ui/text_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_support.h"
#include "sim.h"
#include "support/keypress.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/navigation.h"

namespace {

using input_support::press;
using input_support::release;
using input_support::setPad;

constexpr double kStep = 1.0 / 64;
constexpr DWORD kF5 = VK_F5, kEsc = VK_ESCAPE, kShift = VK_SHIFT, kCtrl = VK_CONTROL;

using input_support::frame;
using input_support::frames;

// A tap: down and up straight into the handler, no frame between.
const keypress::Keyboard kKeys{keyboard::keyboardHandler};

class Modal : public ::testing::Test {
protected:
    void SetUp() override { quiet(); }
    void TearDown() override { quiet(); }

    // No capture and no typing under way, every key up, the menu closed and the game given its input back.
    void quiet() {
        if (text_entry::isCapturingKey()) text_entry::beginKeyCapture({});
        while (text_entry::isCapturingKey()) {
            sim_advanceClock(11.0);
            frame();
        }
        if (text_entry::textEntryActive()) {
            keypress::tap(kKeys, kEsc);
            frame();
        }
        input_support::settle();
        if (navigation::menuOpen()) navigation::closeMenu();
        sim_advanceClock(1.0);
        frames(3);
        text_entry::resetTextEntryState();
    }

    void capture(bool binding) {
        results_.clear();
        auto done = [this](int value) { results_.push_back(value); };
        if (binding)
            text_entry::beginBindingCapture(done);
        else
            text_entry::beginKeyCapture(done);
    }

    void type(const std::string& initial = "") {
        handed_.clear();
        text_entry::beginTextEntry("Name", initial, [this](const std::string& text) { handed_.push_back(text); });
    }

    std::vector<int> results_;
    std::vector<std::string> handed_;
};

// ---- key capture ----------------------------------------------------------------------------------

TEST_F(Modal, ACaptureTakesTheNextKeyItCanNameOrItsMeaning) {
    struct Case {
        bool binding;
        DWORD modifier;  // held before the key, 0 none
        bool withAlt;
        DWORD key;
        int result, modifiers;
    };
    const Case cases[] = {
        {false, 0, false, kF5, kF5, 0},
        {false, kCtrl, false, kF5, kF5, 0},      // a hotkey capture keeps no modifiers
        {true, 0, false, 'W', 'W', 0},           // bindings may use W
        {true, 0, true, 'E', 'E', 2},            // Alt+E
        {true, kCtrl, false, 'K', 'K', 1},
        {false, 0, false, kEsc, text_entry::kCapturedEsc, 0},
        {false, 0, false, VK_BACK, 0, 0},
        {true, 0, false, 189, 0, 0},             // '-'
        {false, 0, false, VK_NUMPAD0, 0, 0},
    };
    for (const Case& c : cases) {
        capture(c.binding);
        frame();
        if (c.modifier) press(c.modifier);
        press(c.key, false, c.withAlt);
        EXPECT_TRUE(text_entry::isCapturingKey()) << c.key;  // the result waits for the menu step
        frame();
        EXPECT_FALSE(text_entry::isCapturingKey()) << c.key;
        EXPECT_EQ(results_, std::vector<int>{c.result}) << c.key;
        if (c.result == static_cast<int>(c.key)) {
            EXPECT_EQ(text_entry::captureModifiers(), c.modifiers) << c.key;
        }
        // The captured press reaches nothing else, and its release is swallowed.
        EXPECT_FALSE(keyboard::keyPressed(static_cast<int>(c.key))) << c.key;
        release(c.key);
        EXPECT_FALSE(keyboard::keyDown(static_cast<int>(c.key))) << c.key;
        EXPECT_EQ(text_entry::consumedKey(), 0) << c.key;
        quiet();
    }
}

TEST_F(Modal, ACaptureIgnoresUnnamedKeysRepeatsAndModifiersAlone) {
    capture(false);
    frame();
    press('W');              // no hotkey name
    press(kShift);           // a modifier alone
    press(VK_LSHIFT, true);  // and its repeat
    press(kF5, true);        // an auto-repeat of a key held from before
    frames(2);
    EXPECT_TRUE(text_entry::isCapturingKey());
    EXPECT_TRUE(results_.empty());
    EXPECT_TRUE(keyboard::keyDown(kShift));  // modifiers are still tracked
    EXPECT_FALSE(keyboard::keyPressed('W'));
    press(VK_F6);
    press(VK_F7);  // after the result: not taken
    frame();
    EXPECT_EQ(results_, std::vector<int>{VK_F6});
    EXPECT_EQ(text_entry::consumedKey(), static_cast<int>(VK_F6));
}

TEST_F(Modal, EscKeepsTheGameFromKeysHalfASecondAndWhileHeld) {
    capture(false);
    frame();
    EXPECT_EQ(sim_blockedInput(), 3u);  // a capture keeps everything from the game
    press(kEsc);
    frame();
    EXPECT_EQ(results_, std::vector<int>{text_entry::kCapturedEsc});
    EXPECT_TRUE(keyboard::keyDown(kEsc));
    // Held for a second: kept all along.
    for (int i = 0; i < 64; ++i) {
        frame();
        ASSERT_EQ(sim_blockedInput(), 3u) << i;
    }
    release(kEsc);
    frames(1);
    EXPECT_EQ(sim_blockedInput(), 3u);
    sim_advanceClock(0.3);
    frame();
    EXPECT_EQ(sim_blockedInput(), 0u);

    // Let go at once: still kept for half a second.
    capture(false);
    frame();
    keypress::tap(kKeys, kEsc);
    frame();
    const double ended = sim_clockSeconds() - kStep;
    while (sim_clockSeconds() < ended + 0.49) {
        frame();
        ASSERT_EQ(sim_blockedInput(), 3u);
    }
    sim_advanceClock(0.02);
    frame();
    EXPECT_EQ(sim_blockedInput(), 0u);
}

TEST_F(Modal, PadCombosFormFromButtonsPressedAfterTheStart) {
    // LB and X on the same frame.
    capture(false);
    frame();
    setPad(0x0100 | 0x4000);
    frame();
    EXPECT_EQ(results_, std::vector<int>{0x10000 + 0x0100 + 0x4000});
    quiet();

    // RB held at the start counts only once it is pressed again.
    setPad(0x0200);
    frame();
    capture(false);
    frame();
    setPad(0x0200 | 0x1000);
    frames(2);
    EXPECT_TRUE(results_.empty());
    setPad(0x1000);
    frame();
    setPad(0x0200 | 0x1000);
    frame();
    EXPECT_EQ(results_, std::vector<int>{0x10000 + 0x1000 + 0x0200});
    // The combo's buttons act on nothing until let go.
    EXPECT_EQ(keyboard::padButtons().ignoredButtons, 0x1200);
    EXPECT_FALSE(keyboard::keyDown(195));
    quiet();

    // One button alone asks for a second; B alone cancels.
    capture(false);
    frame();
    setPad(0x8000);
    frame();
    EXPECT_FALSE(text_entry::captureWantsSecondButton());
    setPad(0);
    frame();
    EXPECT_TRUE(text_entry::isCapturingKey());
    EXPECT_TRUE(text_entry::captureWantsSecondButton());
    setPad(0x2000);
    frame();
    setPad(0);
    frame();
    EXPECT_EQ(results_, std::vector<int>{0});
    EXPECT_FALSE(text_entry::captureWantsSecondButton());
}

TEST_F(Modal, ACaptureTimesOutAndARestartDropsTheOldCallback) {
    int dropped = 0;
    text_entry::beginKeyCapture([&dropped](int) { ++dropped; });
    capture(false);
    frame();
    sim_advanceClock(9.9);
    frame();
    EXPECT_TRUE(text_entry::isCapturingKey());
    sim_advanceClock(0.2);
    frame();
    EXPECT_FALSE(text_entry::isCapturingKey());
    EXPECT_EQ(results_, std::vector<int>{0});
    EXPECT_EQ(dropped, 0);
}

TEST_F(Modal, ACallbackMayStartTheNextCapture) {
    std::vector<int> second;
    text_entry::beginKeyCapture([&second](int) { text_entry::beginKeyCapture([&second](int v) { second.push_back(v); }); });
    frame();
    keypress::tap(kKeys, kF5);
    frame();
    EXPECT_TRUE(text_entry::isCapturingKey());
    keypress::tap(kKeys, VK_F6);
    frame();
    EXPECT_EQ(second, std::vector<int>{VK_F6});
}

TEST_F(Modal, HotkeysAndCombosStayQuietWhileACaptureRunsOrTextIsTyped) {
    const int chord = 0x0100 | 0x4000;
    hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyNoclip, chord);
    const int key = hotkeys::hotkeyKey(hotkeys::kHotkeyNoclip);
    ASSERT_NE(key, 0);
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 0) {
            capture(false);
        } else {
            type();
        }
        frame();
        setPad(static_cast<uint16_t>(chord));
        press(static_cast<DWORD>(key));
        keyboard::pollInput(sim_clockSeconds());
        EXPECT_FALSE(hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip)) << mode;
        EXPECT_FALSE(hotkeys::padChordTriggered(chord)) << mode;
        EXPECT_TRUE(hotkeys::padChordPressed(chord)) << mode;
        quiet();
        hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyNoclip, chord);
    }
}

// ---- text entry -----------------------------------------------------------------------------------

TEST_F(Modal, TypedKeysAddTheirCharactersAndEnterHandsOverTheTrimmedText) {
    struct Case {
        std::vector<DWORD> keys;
        bool shift;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{'A', 'Z'}, false, "az"},
        {{'A', 'Z'}, true, "AZ"},
        {{'0', '5', '9'}, false, "059"},
        {{'0', '1', '2', '3', '9'}, true, ")!#("},  // Shift+2 adds nothing
        {{VK_NUMPAD0, VK_NUMPAD9, 109, 110}, false, "09-."},
        {{188, 189, 190}, false, ",-."},
        {{189}, true, "_"},
        {{VK_TAB, VK_F5, 186}, false, ""},         // keys outside the table add nothing
    };
    for (const Case& c : cases) {
        type("x");
        frame();
        if (c.shift) press(kShift);
        for (DWORD vk : c.keys) keypress::tap(kKeys, vk);
        frame();
        if (c.shift) release(kShift);
        EXPECT_EQ(text_entry::textEntryText(), "x" + c.text) << c.text;
        keypress::tap(kKeys, VK_RETURN);
        frame();
        EXPECT_FALSE(text_entry::textEntryActive());
        EXPECT_EQ(handed_, std::vector<std::string>{"x" + c.text}) << c.text;
    }

    type("  ab ");
    EXPECT_EQ(text_entry::textEntryPrompt(), "Name");
    keypress::tap(kKeys, VK_SPACE);
    frame();
    keypress::tap(kKeys, 195);  // pad A
    frame();
    EXPECT_EQ(handed_, std::vector<std::string>{"ab"});
}

TEST_F(Modal, TypingStopsAtFortyBytesAndBackspaceTakesWholeCharacters) {
    type(std::string(39, 'a'));
    frame();
    keypress::tap(kKeys, 'B');
    keypress::tap(kKeys, 'C');  // the 41st
    frame();
    EXPECT_EQ(text_entry::textEntryText(), std::string(39, 'a') + "b");
    keypress::tap(kKeys, VK_BACK);
    frame();
    EXPECT_EQ(text_entry::textEntryText(), std::string(39, 'a'));

    // An initial text is taken whole, however long; Backspace works on it.
    type(std::string(45, 'a'));
    frame();
    keypress::tap(kKeys, 'B');
    frame();
    EXPECT_EQ(text_entry::textEntryText(), std::string(45, 'a'));

    // Multi-byte characters go whole, an empty text stays empty.
    type("Zo\xC3\xAB\xE2\x82\xAC");
    frame();
    keypress::tap(kKeys, VK_BACK);
    frame();
    EXPECT_EQ(text_entry::textEntryText(), "Zo\xC3\xAB");
    for (int i = 0; i < 4; ++i) {
        keypress::tap(kKeys, VK_BACK);
        frame();
    }
    EXPECT_EQ(text_entry::textEntryText(), "");
}

TEST_F(Modal, EscOrPadBDropTheTextAndTheMenuWaitsWhileTyping) {
    for (DWORD cancel : {kEsc, static_cast<DWORD>(196)}) {
        navigation::openMenu();
        frame();
        type("keep");
        frame();
        EXPECT_EQ(sim_blockedInput(), 3u);
        // The menu key is a letter now: it neither closes the menu nor is lost to the text.
        keypress::tap(kKeys, static_cast<DWORD>(hotkeys::hotkeyKey(hotkeys::kHotkeyMenu)));
        frame();
        EXPECT_TRUE(navigation::menuOpen());
        press(cancel);
        keypress::tap(kKeys, 'Q');  // after Esc in the same frame: not typed
        frame();
        release(cancel);
        EXPECT_FALSE(text_entry::textEntryActive());
        EXPECT_TRUE(handed_.empty());
        EXPECT_TRUE(navigation::menuOpen());
        quiet();
    }
}

}  // namespace
