// RiriVode's overlay in the simulated game: while it shows over the game's window in front, an open
// menu says nothing about it; hidden, the menu says after two seconds why it can't be seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim.h"
#include "support/session.h"

namespace {

using session::kMenuKey;

// Opens the menu, keeps it open for three seconds and closes it.
void openForThreeSeconds() {
    sim_tapKey(kMenuKey);
    sim_runFrames(60 * 3);
    sim_tapKey(kMenuKey);
    sim_runFrames(5);
}

TEST(Overlay, AnOpenMenuSpeaksOfTheOverlayOnlyWhileItIsHidden) {
    const std::wstring folder = session::prepare("overlay");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    if (!sim_gameWindow()) GTEST_SKIP() << "wine has no display driver here, so no window can be made";
    HWND overlay = FindWindowW(L"RiriVodeOverlay", nullptr);
    ASSERT_NE(overlay, nullptr);
    sim_runFrames(3);
    openForThreeSeconds();
    EXPECT_EQ(session::logCount("overlay: "), 0);

    ShowWindow(overlay, SW_HIDE);
    openForThreeSeconds();
    ShowWindow(overlay, SW_SHOWNOACTIVATE);
    char named[96];
    snprintf(named, sizeof named, "Game window %p (class \"SimulatedGame\", 1920x1080",
             static_cast<void*>(sim_gameWindow()));
    EXPECT_EQ(session::logCount("overlay: the menu is open but RiriVode's overlay isn't showing"), 1);
    EXPECT_EQ(session::logCount(named), 1);
    EXPECT_EQ(session::logCount("not the window in front"), 0);  // drawn over the game's window
}

}  // namespace
