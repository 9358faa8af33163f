// The real plug-in's menu in the simulated game: the menu key and pad combo open and close it, the
// arrows, Select and Back move through its pages, the game is kept from the menu's keys while it
// is open, and the frame's two hotkeys. These watch what the menu does, not what it draws: which
// page is on screen shows in that Back closes the menu only from the main page, and the game gets
// its keys back once it is closed.
#include <gtest/gtest.h>

#include <string>

#include "core/types.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr DWORD kCleanKey = VK_F8;  // Clean Recording Mode's
constexpr uint16_t kMenuCombo = 0x0204;    // RB + d-pad left
constexpr uint16_t kReloadCombo = 0x0300;  // LB + RB, as settings.ini gives it below
constexpr uint32_t kKeptAll = 3;           // the keyboard and the pads

// Each tap through the sim, one frame after it.
const keypress::Keyboard kKeys = session::keyboard(1);

void setPad(uint16_t buttons) {
    PadReport report;
    report.buttons = buttons;
    sim_setPad(&report, 1);
}

HMODULE start(const char* name) {
    const std::wstring folder = session::prepare(name);
    return session::start(folder);
}

int notificationCount(const char* text) {
    int count = 0;
    for (const std::string& shown : session::notifications())
        if (shown == text) ++count;
    return count;
}

TEST(Menu, TheMenuKeyOpensAndClosesAndTheGameGetsItsKeysBackOnceTheyAreUp) {
    ASSERT_NE(start("menu-key"), nullptr);
    EXPECT_EQ(sim_blockedInput(), 0u);
    sim_keyDown(kMenuKey);
    sim_runFrames(1);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    // Windows repeats the held key: the menu stays open, it doesn't flicker at the repeat rate.
    for (int i = 0; i < 5; ++i) {
        sim_keyDown(kMenuKey);
        sim_runFrames(1);
    }
    sim_keyUp(kMenuKey);
    sim_runFrames(5);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);

    sim_keyDown(kMenuKey);  // closes; the key is still down
    sim_runFrames(10);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    sim_keyUp(kMenuKey);
    sim_runFrames(1);
    EXPECT_EQ(sim_blockedInput(), 0u);
    sim_runFrames(5);
    EXPECT_EQ(sim_blockedInput(), 0u);
}

TEST(Menu, ThePadComboOpensTheMenuOnlyWhileTheGameIsInView) {
    ASSERT_NE(start("menu-pad"), nullptr);
    sim_setGameInView(0);
    setPad(kMenuCombo);
    sim_runFrames(3);
    EXPECT_EQ(sim_blockedInput(), 0u);
    setPad(0);
    sim_runFrames(1);

    sim_setGameInView(1);
    setPad(kMenuCombo);
    sim_runFrames(1);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    setPad(0);
    sim_runFrames(3);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    setPad(kMenuCombo);
    sim_runFrames(3);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);  // closed, with the combo still held
    setPad(0);
    sim_runFrames(1);
    EXPECT_EQ(sim_blockedInput(), 0u);
}

// The game is in front when the window in front is its process's: the game's window or a dialog of
// the game lets the pad open the menu, another process's window or no window at all doesn't.
TEST(Menu, ThePadComboOpensTheMenuOnlyWhileAWindowOfTheGameIsInFront) {
    ASSERT_NE(start("menu-front"), nullptr);
    if (!sim_gameWindow()) GTEST_SKIP() << "wine has no display driver here, so no window can be made";
    HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 640, 360, sim_gameWindow(), nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* front;
        HWND window;
        bool opens;
    };
    const Case cases[] = {{"another process's window", GetDesktopWindow(), false},
                          {"the game's window", sim_gameWindow(), true},
                          {"no window", nullptr, false},
                          {"a dialog of the game", dialog, true}};
    for (const Case& c : cases) {
        sim_setForegroundWindow(c.window);
        setPad(kMenuCombo);
        sim_runFrames(3);
        EXPECT_EQ(sim_blockedInput(), c.opens ? kKeptAll : 0u) << c.front;
        setPad(0);
        sim_runFrames(1);
        if (c.opens) {
            setPad(kMenuCombo);
            sim_runFrames(1);
            setPad(0);
            sim_runFrames(1);
        }
        EXPECT_EQ(sim_blockedInput(), 0u) << c.front;
    }
    DestroyWindow(dialog);
}

TEST(Menu, SelectOpensTheSpawnerBackComesBackAndTheMenuReopensWhereItWas) {
    ASSERT_NE(start("menu-pages"), nullptr);
    keypress::tap(kKeys, kMenuKey);
    ASSERT_TRUE(session::goToRow(kKeys, "Spawner"));
    keypress::tap(kKeys, VK_RETURN);
    keypress::tap(kKeys, VK_BACK);  // back on the main page: still open
    sim_runFrames(3);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    keypress::tap(kKeys, VK_BACK);  // Back on the main page closes
    sim_runFrames(1);
    EXPECT_EQ(sim_blockedInput(), 0u);

    keypress::tap(kKeys, kMenuKey);
    EXPECT_TRUE(session::rowSelected("Spawner")) << "the main page kept its selection";
    keypress::tap(kKeys, VK_RETURN);
    keypress::tap(kKeys, kMenuKey);  // closed on the Spawner page
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 0u);
    keypress::tap(kKeys, kMenuKey);  // reopens there: one Back to the main page, one more to close
    keypress::tap(kKeys, VK_BACK);
    sim_runFrames(3);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    keypress::tap(kKeys, VK_BACK);
    sim_runFrames(1);
    EXPECT_EQ(sim_blockedInput(), 0u);
}

TEST(Menu, CleanRecordingModeSaysSoOnlyWhenItGoesOff) {
    ASSERT_NE(start("menu-clean"), nullptr);
    const int shownBefore = sim_notificationCount();
    keypress::tap(kKeys, kCleanKey);
    sim_runFrames(2);
    EXPECT_EQ(sim_notificationCount(), shownBefore);
    EXPECT_EQ(session::logCount("Clean recording mode"), 0);
    keypress::tap(kKeys, kCleanKey);
    EXPECT_EQ(notificationCount("Clean recording mode off"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] Clean recording mode off"), 1);
    // Held down, the key flips the mode once, not at Windows' repeat rate.
    sim_keyDown(kCleanKey);
    sim_runFrames(1);
    for (int i = 0; i < 4; ++i) {
        sim_keyDown(kCleanKey);
        sim_runFrames(1);
    }
    sim_keyUp(kCleanKey);
    keypress::tap(kKeys, kCleanKey);
    EXPECT_EQ(notificationCount("Clean recording mode off"), 2);
}

TEST(Menu, ReloadPluginsAnswersItsPadCombo) {
    struct Case {
        const char* name;
        bool hookHasReload;
        bool hookReloads;  // what a hook that has the export answers
    };
    for (const Case c : {Case{"menu-reload", true, true}, Case{"menu-no-reload", false, false},
                         Case{"menu-reload-refused", true, false}}) {
        const std::wstring folder = session::prepare(c.name, "reload_plugins_pad = LB+RB\r\n");
        if (!c.hookHasReload) sim_setExportAvailable("requestPluginReload", 0);
        if (c.hookHasReload && !c.hookReloads) sim_setPluginReloadRefused(1);
        ASSERT_NE(session::start(folder), nullptr);
        // RiriVode answers the reload key itself: the key does nothing here.
        keypress::tap(kKeys, static_cast<DWORD>(sim_hookKey(1)));
        sim_runFrames(2);
        EXPECT_EQ(session::logCount("hotkeys: Reload Plugins"), 0) << c.name;
        // Held: answered once, and not again by the copy that the reload brought in.
        for (int presses = 1; presses <= 2; ++presses) {
            setPad(kReloadCombo);
            sim_runFrames(30);
            setPad(0);
            sim_runFrames(3);
            EXPECT_EQ(session::logCount("[Quorvane] hotkeys: Reload Plugins (pad)"), presses) << c.name;
            EXPECT_EQ(sim_reloadCount(), c.hookReloads ? presses : 0) << c.name;
            EXPECT_EQ(notificationCount("This RiriVode.dll can't reload on a pad combo: install Quorvane 0.11.0's "
                                        "RiriVode.dll (update.bat)"),
                      c.hookReloads ? 0 : presses)
                << c.name;
        }
    }
}

TEST(Menu, NothingRunsAfterThePluginUnloads) {
    HMODULE plugin = start("menu-unload");
    ASSERT_NE(plugin, nullptr);
    keypress::tap(kKeys, kMenuKey);
    ASSERT_EQ(sim_blockedInput(), kKeptAll);
    sim_unloadPlugin(plugin);
    // Leaving with the menu open gives the game its keys back.
    EXPECT_EQ(sim_blockedInput(), 0u);
    EXPECT_EQ(sim_keyboardHandlerCount(), 0);
    EXPECT_EQ(sim_scriptCount(nullptr), 0);
    const int logs = sim_logCount(), shown = sim_notificationCount();
    keypress::tap(kKeys, kMenuKey);
    keypress::tap(kKeys, kCleanKey);
    keypress::tap(kKeys, kCleanKey);
    setPad(kMenuCombo);
    sim_runFrames(10);
    EXPECT_EQ(sim_blockedInput(), 0u);
    EXPECT_EQ(sim_logCount(), logs);
    EXPECT_EQ(sim_notificationCount(), shown);
}

}  // namespace
