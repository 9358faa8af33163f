// The keyboard handler's tables, the pad fold-in and the seven menu buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "input_support.h"

namespace {

using input_support::poll;
using input_support::press;
using input_support::release;
using input_support::setPad;
using keyboard::MenuButton;

constexpr DWORD kPadA = 195, kPadRB = 199, kPadLeft = 205;

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        input_support::settle();
        keyboard::resetKeyboardState();
    }
    void TearDown() override { input_support::settle(); }
};

TEST_F(Keyboard, DownPressedAndUpFollowTheMessages) {
    press('G');
    EXPECT_TRUE(keyboard::keyDown('G'));
    EXPECT_FALSE(keyboard::keyPressed('G'));  // not before the poll
    poll();
    EXPECT_TRUE(keyboard::keyPressed('G'));
    EXPECT_TRUE(keyboard::keyPressedAnew('G'));
    poll();
    EXPECT_FALSE(keyboard::keyPressed('G'));
    EXPECT_TRUE(keyboard::keyDown('G'));
    release('G');
    poll();
    EXPECT_FALSE(keyboard::keyDown('G'));
    EXPECT_FALSE(keyboard::keyPressed('G'));
}

TEST_F(Keyboard, KeysOutsideOneTo255AreIgnored) {
    press(256);
    press(0x1234);
    poll();
    for (int vk : {0, 256, 0x1234, -1}) {
        EXPECT_FALSE(keyboard::keyDown(vk)) << vk;
        EXPECT_FALSE(keyboard::keyPressed(vk)) << vk;
        EXPECT_EQ(keyboard::keyPressModifiers(vk), 0) << vk;
    }
}

TEST_F(Keyboard, AutoRepeatCountsAsAPressButNotAsAFreshOne) {
    press(VK_BACK);
    poll();
    EXPECT_TRUE(keyboard::keyPressed(VK_BACK));
    EXPECT_TRUE(keyboard::keyPressedAnew(VK_BACK));
    const bool repeatOnFrame[] = {true, false, true, true, false};
    for (bool repeat : repeatOnFrame) {
        if (repeat) press(VK_BACK, true);
        poll();
        EXPECT_EQ(keyboard::keyPressed(VK_BACK), repeat);
        EXPECT_FALSE(keyboard::keyPressedAnew(VK_BACK));
    }
}

// The poll visits only the keys pressed since it last looked, 64 keys to a word: every key pressed
// between two polls counts once at the next one, whichever word it sits in and however many share it.
TEST_F(Keyboard, PressesBetweenPollsCountOnceWhateverWordTheyShare) {
    const std::vector<DWORD> cases[] = {
        {'A'},
        {'A', 'B', 'C', 'Z'},
        {1, 63},
        {64, 127},
        {128, 191},
        {192, 255},
        {1, 'M', VK_LSHIFT, VK_OEM_7, 255},
    };
    for (const std::vector<DWORD>& pressed : cases) {
        for (DWORD vk : pressed) {
            press(vk);
            release(vk);
        }
        poll();
        for (int vk = 1; vk <= 255; ++vk) {
            const bool expected = std::find(pressed.begin(), pressed.end(), static_cast<DWORD>(vk)) != pressed.end();
            EXPECT_EQ(keyboard::keyPressed(vk), expected) << vk << " of " << pressed.size();
            EXPECT_EQ(keyboard::keyPressedAnew(vk), expected) << vk << " of " << pressed.size();
        }
        poll();
        for (DWORD vk : pressed) EXPECT_FALSE(keyboard::keyPressed(static_cast<int>(vk))) << vk;
    }
}

// A key held across polls counts only at its own presses and repeats, while keys of its word come
// and go; two presses between polls are one pressed frame.
TEST_F(Keyboard, HeldKeyCountsOnlyItsOwnPressesBesideItsWord) {
    press('W');
    poll();
    EXPECT_TRUE(keyboard::keyPressedAnew('W'));
    for (DWORD other : {DWORD{'A'}, DWORD{'S'}, DWORD{'D'}}) {
        press(other);
        release(other);
        poll();
        EXPECT_TRUE(keyboard::keyPressed(static_cast<int>(other)));
        EXPECT_FALSE(keyboard::keyPressed('W'));
        EXPECT_TRUE(keyboard::keyDown('W'));
    }
    press('W', true);
    press('W', true);
    poll();
    EXPECT_TRUE(keyboard::keyPressed('W'));
    EXPECT_FALSE(keyboard::keyPressedAnew('W'));
    poll();
    EXPECT_FALSE(keyboard::keyPressed('W'));
    release('W');
    press('Q');
    release('Q');
    press('Q');
    release('Q');
    poll();
    EXPECT_TRUE(keyboard::keyPressed('Q'));
    poll();
    EXPECT_FALSE(keyboard::keyPressed('Q'));
}

// Presses counted before a copy takes the game over do nothing, and the next one counts as usual.
TEST_F(Keyboard, DroppedPressesAreGoneAndTheNextCounts) {
    for (DWORD vk : {DWORD{'E'}, DWORD{VK_F7}, DWORD{VK_RETURN}}) {
        press(vk);
        release(vk);
    }
    keyboard::dropCountedPresses();
    poll();
    for (int vk : {int{'E'}, VK_F7, VK_RETURN}) EXPECT_FALSE(keyboard::keyPressed(vk)) << vk;
    press('E');
    release('E');
    poll();
    EXPECT_TRUE(keyboard::keyPressed('E'));
    EXPECT_FALSE(keyboard::keyPressed(VK_F7));
}

TEST_F(Keyboard, ModifiersHeldAtThePress) {
    struct Case {
        std::vector<DWORD> held;
        bool withAlt;  // the message's own Alt flag counts at the press but not as held
        int heldNow;
        int atPress;
    };
    const Case cases[] = {
        {{}, false, 0, 0},           {{VK_CONTROL}, false, 1, 1},          {{VK_RCONTROL}, false, 1, 1},
        {{VK_LMENU}, false, 2, 2},   {{}, true, 0, 2},                     {{VK_LSHIFT}, false, 4, 4},
        {{VK_RSHIFT, VK_RMENU}, false, 6, 6}, {{VK_SHIFT, VK_LCONTROL}, true, 5, 7},
    };
    for (const Case& c : cases) {
        for (DWORD vk : c.held) press(vk);
        EXPECT_EQ(keyboard::currentModifiers(), c.heldNow);
        press('K', false, c.withAlt);
        for (DWORD vk : c.held) release(vk);
        release('K');
        EXPECT_EQ(keyboard::keyPressModifiers('K'), c.atPress);
        EXPECT_EQ(keyboard::currentModifiers(), 0);
    }
}

TEST_F(Keyboard, ModifierText) {
    const std::pair<int, const char*> cases[] = {
        {0, ""}, {1, "Ctrl+"}, {2, "Alt+"}, {4, "Shift+"}, {5, "Ctrl+Shift+"}, {6, "Alt+Shift+"}, {7, "Ctrl+Alt+Shift+"},
    };
    for (const auto& [bits, text] : cases) EXPECT_EQ(keyboard::modifierText(bits), text) << bits;
}

TEST_F(Keyboard, LastPressWasPadFollowsTheLastCountedPress) {
    press(kPadA);
    EXPECT_TRUE(keyboard::lastPressWasPad());
    press('E');
    EXPECT_FALSE(keyboard::lastPressWasPad());
    setPad(0x2000);  // B through our own read
    poll();
    EXPECT_TRUE(keyboard::lastPressWasPad());
}

// A pad button can come both as RiriVode's key message and through our own read; it counts once.
TEST_F(Keyboard, PadPressFromBothSourcesWithin300MsCountsOnce) {
    setPad(0x1000);
    poll();
    EXPECT_TRUE(keyboard::keyPressed(kPadA));
    sim_advanceClock(0.2);
    press(kPadA);  // the same press, echoed by RiriVode
    poll();
    EXPECT_FALSE(keyboard::keyPressed(kPadA));
    EXPECT_TRUE(keyboard::keyDown(kPadA));

    setPad(0);
    release(kPadA);
    poll();
    sim_advanceClock(0.4);
    press(kPadA);  // RiriVode first this time
    setPad(0x1000);
    poll();
    EXPECT_TRUE(keyboard::keyPressed(kPadA));
    setPad(0);
    release(kPadA);
    poll();
    EXPECT_FALSE(keyboard::keyPressed(kPadA));

    sim_advanceClock(0.4);  // a new press from either source long after counts again
    press(kPadA);
    poll();
    EXPECT_TRUE(keyboard::keyPressed(kPadA));
}

TEST_F(Keyboard, PadBitsBecomeGamepadKeys) {
    const std::pair<uint16_t, DWORD> keyed[] = {
        {0x0001, 203}, {0x0002, 204}, {0x0004, 205}, {0x0008, 206}, {0x0200, 199}, {0x1000, 195}, {0x2000, 196},
    };
    for (const auto& [bit, vk] : keyed) {
        setPad(bit);
        poll();
        EXPECT_TRUE(keyboard::keyDown(static_cast<int>(vk))) << vk;
        EXPECT_TRUE(keyboard::keyPressed(static_cast<int>(vk))) << vk;
        setPad(0);
        poll();
        EXPECT_FALSE(keyboard::keyDown(static_cast<int>(vk))) << vk;
        sim_advanceClock(0.4);
    }
    // X, Y, the shoulders' left one and the sticks make no key.
    setPad(0x4000 | 0x8000 | 0x0100 | 0x0040);
    poll();
    for (int vk = 195; vk <= 218; ++vk) EXPECT_FALSE(keyboard::keyDown(vk)) << vk;
    EXPECT_EQ(keyboard::padButtons().buttons, 0x4000 | 0x8000 | 0x0100 | 0x0040);
}

TEST_F(Keyboard, TriggersHaveHysteresis) {
    const std::pair<uint8_t, bool> steps[] = {{129, true}, {100, true}, {64, false}, {100, false}, {129, true},
                                              {65, true},  {0, false},  {128, false}};
    for (const auto& [value, on] : steps) {
        setPad(0, value, value);
        poll();
        EXPECT_EQ(keyboard::padButtons().leftTriggerOn, on) << int(value);
        EXPECT_EQ((keyboard::padButtons().buttons & 0x0C00) == 0x0C00, on) << int(value);
    }
    // The pad's own trigger bits don't stand for a trigger.
    setPad(0x0C00, 0, 0);
    poll();
    EXPECT_EQ(keyboard::padButtons().buttons, 0);
}

TEST_F(Keyboard, AnotherWindowInFrontClearsThePad) {
    setPad(0x1000 | 0x0001);
    poll();
    ASSERT_TRUE(keyboard::keyDown(kPadA));
    sim_setGameInView(0);
    poll();
    EXPECT_EQ(keyboard::padButtons().buttons, 0);
    EXPECT_FALSE(keyboard::keyDown(kPadA));
    EXPECT_FALSE(keyboard::keyDown(203));
    poll();
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Up).held);
    sim_setGameInView(1);
    poll();
    EXPECT_TRUE(keyboard::keyDown(kPadA));
}

TEST_F(Keyboard, WithoutAPadRiriVodesGamepadKeysDriveCombos) {
    press(kPadRB);
    poll();
    EXPECT_EQ(keyboard::padButtons().buttons, 0x0200);
    press(kPadLeft);
    poll();
    EXPECT_EQ(keyboard::padButtons().buttons, 0x0204);
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).pressed);
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Left).pressed);
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Left).held);
}

TEST_F(Keyboard, MenuComboTakesDpadLeftOnlyWhileRbIsHeld) {
    setPad(0x0004);  // d-pad Left alone moves left
    poll();
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Left).pressed);
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Menu).held);
    setPad(0);
    poll();
    sim_advanceClock(0.4);

    setPad(0x0200);  // RB, then d-pad Left: the menu, and no step left
    poll();
    setPad(0x0204);
    poll();
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).pressed);
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Left).pressed);
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Left).held);
    poll();
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Menu).pressed);
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).held);
    // The arrow key still moves left while RB is held: only the pad's d-pad belongs to the combo.
    press(VK_LEFT);
    poll();
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Left).pressed);
}

TEST_F(Keyboard, StoredMenuComboWithoutExactlyTwoBitsBehavesAsRbLeft) {
    struct Case {
        int stored;
        uint16_t opens;
    };
    const Case cases[] = {{0x0200, 0x0204}, {0x0204 | 0x1000, 0x0204}, {-1, 0x0204}, {0x10300, 0x0204},
                          {0x0300, 0x0300}};
    for (const Case& c : cases) {
        hotkeys::setStoredHotkeyPad(hotkeys::kHotkeyMenu, c.stored);
        setPad(c.opens);
        poll();
        EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).pressed) << c.stored;
        setPad(0);
        poll();
        sim_advanceClock(0.4);
    }
    // With LB + RB as the menu's combo, RB + Left is no combo at all.
    setPad(0x0204);
    poll();
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Menu).held);
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Left).pressed);
}

TEST_F(Keyboard, IgnoredPadButtonsCountForNothingUntilLetGo) {
    setPad(0x0200);
    poll();
    keyboard::ignoreHeldPadButtons();
    setPad(0x0204);
    poll();
    EXPECT_FALSE(keyboard::menuButton(MenuButton::Menu).held);
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Left).pressed);  // RB doesn't count, so Left is Left
    EXPECT_FALSE(keyboard::keyDown(kPadRB));
    setPad(0x0004);  // RB let go and pressed again
    poll();
    EXPECT_EQ(keyboard::padButtons().ignoredButtons, 0);
    setPad(0x0204);
    poll();
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).pressed);
}

TEST_F(Keyboard, MenuButtonsAndTheirInputs) {
    struct Case {
        MenuButton button;
        std::vector<DWORD> keys;
        uint16_t padBit;
    };
    const Case cases[] = {
        {MenuButton::Up, {VK_UP, VK_NUMPAD8}, 0x0001},        {MenuButton::Down, {VK_DOWN, VK_NUMPAD2}, 0x0002},
        {MenuButton::Left, {VK_LEFT, VK_NUMPAD4}, 0x0004},    {MenuButton::Right, {VK_RIGHT, VK_NUMPAD6}, 0x0008},
        {MenuButton::Select, {VK_RETURN, VK_NUMPAD5}, 0x1000}, {MenuButton::Back, {VK_BACK, VK_NUMPAD0, 189}, 0x2000},
        {MenuButton::Menu, {VK_F7}, 0},
    };
    for (const Case& c : cases) {
        for (DWORD vk : c.keys) {
            press(vk);
            poll();
            EXPECT_TRUE(keyboard::menuButton(c.button).pressed) << vk;
            EXPECT_TRUE(keyboard::menuButton(c.button).fired) << vk;
            for (int other = 0; other < keyboard::kMenuButtons; ++other) {
                if (other == static_cast<int>(c.button)) continue;
                EXPECT_FALSE(keyboard::menuButton(static_cast<MenuButton>(other)).held) << vk << " " << other;
            }
            release(vk);
            poll();
            EXPECT_FALSE(keyboard::menuButton(c.button).held) << vk;
        }
        if (c.padBit == 0) continue;
        setPad(c.padBit);
        poll();
        EXPECT_TRUE(keyboard::menuButton(c.button).pressed) << c.padBit;
        setPad(0);
        poll();
        sim_advanceClock(0.4);
    }
}

// Held from poll 0 at 1/64 s a poll: at once, after 0.32 s, every 0.075 s, every 0.03 s past 1.2 s.
TEST_F(Keyboard, HeldButtonRepeatsOnTheClock) {
    const std::vector<int> expected = {0, 21, 26, 31, 36, 41, 46, 51, 56, 61, 66, 71, 76, 81, 83, 85, 87, 89, 91};
    for (bool fromPad : {false, true}) {
        if (fromPad)
            setPad(0x0001);
        else
            press(VK_UP);
        std::vector<int> fired;
        for (int i = 0; i <= expected.back(); ++i) {
            poll();
            if (keyboard::menuButton(MenuButton::Up).fired) fired.push_back(i);
            EXPECT_EQ(keyboard::menuButton(MenuButton::Up).pressed, i == 0) << i;
        }
        EXPECT_EQ(fired, expected) << fromPad;
        release(VK_UP);
        setPad(0);
        poll();
        EXPECT_FALSE(keyboard::menuButton(MenuButton::Up).fired);
        sim_advanceClock(0.4);
    }
}

TEST_F(Keyboard, WindowsRepeatsStepAnArrowButNeverToggleTheMenu) {
    press(VK_DOWN);
    press(VK_F7);
    poll();
    EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).pressed);
    int downPresses = 1, menuPresses = 1;
    for (int frame = 0; frame < 60; ++frame) {
        // Windows repeats a held key about every other frame.
        if (frame % 2 == 0) {
            press(VK_DOWN, true);
            press(VK_F7, true);
        }
        poll();
        downPresses += keyboard::menuButton(MenuButton::Down).pressed;
        menuPresses += keyboard::menuButton(MenuButton::Menu).pressed;
        EXPECT_TRUE(keyboard::menuButton(MenuButton::Menu).held);
    }
    EXPECT_EQ(downPresses, 31);
    EXPECT_EQ(menuPresses, 1);
}

// The handler runs on RiriVode's input threads while the UI script polls: no press may fall between
// the poll's read of a counter and its reset.
TEST_F(Keyboard, PressesFromOtherThreadsAreNeverLost) {
    constexpr int kPresses = 1000;
    const DWORD keysByThread[] = {'B', 'C', VK_F9};
    std::atomic<int> polls{0};
    std::atomic<int> running{static_cast<int>(std::size(keysByThread))};
    std::vector<std::thread> threads;
    for (DWORD vk : keysByThread)
        threads.emplace_back([vk, &polls, &running] {
            uint32_t random = vk;
            for (int i = 0; i < kPresses; ++i) {
                // Somewhere inside a poll, not always at its start.
                random = random * 1664525u + 1013904223u;
                for (uint32_t spin = random >> 20; spin > 0; --spin) asm volatile("pause");
                press(vk);
                release(vk);
                // Two polls later this press has been seen, so the next one lands in another frame.
                const int seen = polls.load();
                while (polls.load() < seen + 2) std::this_thread::yield();
            }
            --running;
        });
    int counted[std::size(keysByThread)] = {};
    while (running.load() > 0) {
        keyboard::pollInput(0);
        for (size_t k = 0; k < std::size(keysByThread); ++k)
            counted[k] += keyboard::keyPressed(static_cast<int>(keysByThread[k]));
        ++polls;
    }
    for (std::thread& thread : threads) thread.join();
    keyboard::pollInput(0);
    for (size_t k = 0; k < std::size(keysByThread); ++k) {
        counted[k] += keyboard::keyPressed(static_cast<int>(keysByThread[k]));
        EXPECT_EQ(counted[k], kPresses) << keysByThread[k];
    }
}

}  // namespace
