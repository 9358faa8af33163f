// The real plug-in's hotkey editing and key bindings, keys pressed through the sim: a hotkey captured
// on the Hotkeys page lands in settings.ini and opens the menu after a reload of the plug-in; a key
// binding made through Add Binding runs its row with the menu closed; a RiriVode without the key
// exports keeps its reload key. Both pages are reached through the Settings page.
#include <gtest/gtest.h>

#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr uint32_t kKeptAll = 3;

// Each tap through the sim, one frame after it.
const keypress::Keyboard kKeys = session::keyboard(1);

// From the closed menu: open it, open Settings and open the page of the row of that label.
void openFromSettings(const char* label) { session::openPage(kKeys, {"Settings", label}); }

bool shown(const std::string& text) {
    for (const std::string& line : session::notifications())
        if (line == text) return true;
    return false;
}

TEST(Keys, AHotkeyCapturedOnTheHotkeysPageOpensTheMenuAfterAReload) {
    const std::wstring folder = session::prepare("keys-hotkey");
    HMODULE plugin = session::start(folder);
    ASSERT_NE(plugin, nullptr);
    openFromSettings("Hotkeys");
    session::goToRow(kKeys, "Open / Close Menu");
    keypress::tap(kKeys, VK_RETURN);  // capture
    keypress::tap(kKeys, VK_F6);
    sim_runFrames(2);
    EXPECT_TRUE(shown("Open / Close Menu: F6"));
    keypress::tap(kKeys, VK_F6);  // the menu's key now: closes
    sim_runFrames(5);
    EXPECT_EQ(sim_blockedInput(), 0u);

    ASSERT_TRUE(sim_unloadPlugin(plugin));
    // The background writer keeps the copy mapped until settings.ini is written.
    ASSERT_TRUE(sim_waitUntilUnmapped(plugin, 5000));
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_GE(session::logCount("F6 opens the menu"), 1);
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 0u) << "F7 no longer opens the menu";
    keypress::tap(kKeys, VK_F6);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
}

TEST(Keys, AKeyBindingMadeThroughAddBindingRunsItsRowWithTheMenuClosed) {
    const std::wstring folder = session::prepare("keys-binding");
    ASSERT_NE(session::start(folder), nullptr);
    openFromSettings("Key Bindings");
    session::goToRow(kKeys, "Add Binding");
    keypress::tap(kKeys, VK_RETURN);  // back on the Settings page, picking a row
    EXPECT_TRUE(shown("Go to the row you want, on any page, and press Enter (Right on a link binds its page)"));
    EXPECT_TRUE(session::rowSelected("Key Bindings")) << "the Settings page kept its selection";
    keypress::tap(kKeys, VK_UP);
    EXPECT_TRUE(session::rowSelected("Hotkeys"));
    keypress::tap(kKeys, VK_RETURN);  // a link still opens
    session::goToRow(kKeys, "Reset Hotkeys");
    keypress::tap(kKeys, VK_RETURN);  // picked: the capture starts
    sim_keyDown(VK_CONTROL);
    sim_tapKey('J');
    sim_keyUp(VK_CONTROL);
    sim_runFrames(3);
    EXPECT_TRUE(shown("Ctrl+J now runs Hotkeys > Reset Hotkeys"));
    EXPECT_FALSE(shown("Hotkeys reset: F7 / F8 / F9 / F11 / F5")) << "picking the row doesn't run it";
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(5);
    ASSERT_EQ(sim_blockedInput(), 0u);

    sim_keyDown(VK_CONTROL);
    sim_tapKey('J');
    sim_keyUp(VK_CONTROL);
    sim_runFrames(2);
    EXPECT_TRUE(shown("Hotkeys reset: F7 / F8 / F9 / F11 / F5"));
    EXPECT_GE(session::logCount("keybinds: Ctrl+J -> Hotkeys > Reset Hotkeys"), 1);
    EXPECT_EQ(sim_blockedInput(), 0u) << "an action row leaves the menu closed";
    sim_runFrames(400);
    const std::string log = session::readLogFile(folder);
    EXPECT_NE(log.find("keybinds: Ctrl+J runs Hotkeys > Reset Hotkeys (hotkeys|Reset Hotkeys)"), std::string::npos);
}

TEST(Keys, ARiriVodeWithoutTheKeyExportsKeepsItsReloadKey) {
    const std::wstring folder = session::prepare("keys-old-hook");
    sim_setExportAvailable("setHookKey", 0);
    ASSERT_NE(session::start(folder), nullptr);
    openFromSettings("Hotkeys");
    session::goToRow(kKeys, "Reload Plugins");
    keypress::tap(kKeys, VK_RETURN);
    keypress::tap(kKeys, VK_F6);
    sim_runFrames(2);
    EXPECT_TRUE(shown(
        "This RiriVode.dll keeps Insert for Reload Plugins: install Quorvane 0.11.0's RiriVode.dll (update.bat)"));
    EXPECT_EQ(sim_hookKey(1), VK_INSERT);
}

}  // namespace
