// Remember Options in the real plug-in: when the restore comes, that nothing comes back while it is
// switched off, and that a row kept under another page's key comes back on its own page.
#include <gtest/gtest.h>

#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
using session::kMenuKey;
// Each tap through the sim, two frames after it.
const keypress::Keyboard kKeys = session::keyboard();

TEST(RememberOptions, TheRestoreComesFiveSecondsAfterThePlayerExistsAndOnlyWhenOn) {
    struct Case {
        const char* settings;
        const char* loadLine;
        int restores;
    } cases[] = {
        {"remember.player.God Mode=1\n", "[Quorvane] remember: on, 1 option(s) in settings.ini", 1},
        {"remember_options=0\nremember.player.God Mode=1\n", "[Quorvane] remember: off, 1 option(s) in settings.ini",
         0},
    };
    for (const Case& c : cases) {
        const std::wstring folder = session::prepare("remember");
        session::writeFile(folder, L"mods\\Quorvane\\settings.ini", c.settings);
        sim_setPlayerFromFrame(2 * kFramesPerSecond);  // a loading screen first
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_runFrames(2 * kFramesPerSecond);
        EXPECT_EQ(session::logCount(c.loadLine), 1) << c.settings;
        sim_runFrames(5 * kFramesPerSecond - 10);
        EXPECT_EQ(session::logCount("[Quorvane] remember: 1 option(s) restored"), 0) << c.settings;
        sim_runFrames(20);
        EXPECT_EQ(session::logCount("[Quorvane] remember: 1 option(s) restored"), c.restores) << c.settings;
        sim_runFrames(10 * kFramesPerSecond);
        EXPECT_EQ(session::logCount("[Quorvane] remember: 1 option(s) restored"), c.restores) << c.settings;
        int shown = 0;
        for (const std::string& text : session::notifications())
            shown += text == "Restored 1 option from last time (Settings > Remember Options)";
        EXPECT_EQ(shown, c.restores) << c.settings;
        sim_unloadAllPlugins();
    }
}

// The 5 s start again when the player's ped goes away before they are up (a loading screen).
TEST(RememberOptions, ThePlayerGoingAwayStartsTheFiveSecondsAgain) {
    const std::wstring folder = session::prepare("remember-away");
    sim_setPlayerFromFrame(0);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(3 * kFramesPerSecond);
    sim_setPlayerFromFrame(1u << 30);  // gone
    sim_runFrames(kFramesPerSecond);
    sim_setPlayerFromFrame(0);
    sim_runFrames(4 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("[Quorvane] remember: 0 option(s) restored"), 0);
    sim_runFrames(kFramesPerSecond + 10);
    EXPECT_EQ(session::logCount("[Quorvane] remember: 0 option(s) restored"), 1);
    sim_unloadAllPlugins();
}

// "Police Ignore You" is a Wanted Level row kept under the Player page's key: stored alone it still
// comes back, the police leave the player alone, and the Wanted Level page shows it on.
TEST(RememberOptions, ARowKeptUnderThePlayerPagesKeyComesBackOnTheWantedPage) {
    const std::wstring folder = session::prepare("remember-police", "remember.player.Police Ignore You=1\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(6 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("[Quorvane] remember: player.Police Ignore You = 1"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] remember: 1 option(s) restored"), 1);
    SimVitals vitals{};
    ASSERT_EQ(sim_pedVitals(sim_playerPed(), &vitals), 1);
    EXPECT_EQ(vitals.policeIgnore, 1);

    keypress::tap(kKeys, kMenuKey);
    session::goToRow(kKeys, "Player");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Wanted Level");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Police Ignore You");
    EXPECT_EQ(session::drawnValue("Police Ignore You"), "ON");
    EXPECT_EQ(session::drawnValue("Never Wanted"), "OFF");
    sim_unloadAllPlugins();
}

}  // namespace
