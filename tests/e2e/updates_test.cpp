// The release check in the real plug-in: six seconds after the first frame its thread asks the
// sim's scripted servers, the next frame logs the verdict, notifies an update once and colours the
// banner's version; switched off in settings.ini it asks nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim.h"
#include "support/release_servers.h"
#include "support/session.h"

namespace {

using namespace release_servers;

constexpr const char* kNothingRead =
    "[Quorvane] updates: no release version could be read (offline, or the servers didn't answer); nothing said";

// A game folder with the plug-in loaded and its first frame run.
std::wstring startGame(const char* name, const char* settings = "") {
    const std::wstring folder = session::prepare(name, settings);
    EXPECT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(1);
    return folder;
}

// Runs the frames up to the check's start (6 s at 60 frames a second, with a few to spare), waits for
// its thread to have asked `sessions` times and ended, and runs the frame that reports.
void runPastTheCheck(int sessions) {
    sim_runFrames(366);
    ASSERT_EQ(sim_httpWait(sessions, 5000), 1);
    sim_runFrames(1);
}

// The colour of the banner's version text with the menu open.
uint32_t versionColour() {
    sim_keyDown(session::kMenuKey);
    sim_runFrames(1);
    sim_keyUp(session::kMenuKey);
    sim_runFrames(20);
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* draw = sim_draw(i);
        if (draw->kind == SIM_DRAW_TEXT && std::string(draw->text) == "v0.11.1-alpha" && draw->rgba != 0x00000090u)
            return draw->rgba;
    }
    return 0;
}

TEST(ReleaseCheck, SixSecondsInANewerTagFromGitHubIsLoggedNotifiedAndShownRed) {
    startGame("updates-newer");
    sim_setHttpReply(kOwnHost, kOwnPath, 404, "{\"message\":\"Not Found\"}", nullptr);
    sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("v0.12.0").c_str(), nullptr);
    sim_runFrames(350);
    EXPECT_EQ(sim_httpWait(1, 300), 0);
    EXPECT_EQ(sim_httpSessionCount(), 0);
    runPastTheCheck(2);

    EXPECT_EQ(session::logCount("[Quorvane] updates: the latest release is v0.12.0 (from GitHub), this is "
                                "v0.11.1-alpha: an update is out"),
              1);
    EXPECT_EQ(sim_httpRequestCount(kOwnHost, kOwnPath), 1);
    EXPECT_EQ(sim_httpRequestCount(kApiHost, kApiPath), 1);
    EXPECT_EQ(sim_httpRequestCount(kPageHost, nullptr), 0);
    const auto shown = session::notifications();
    ASSERT_EQ(shown.size(), 2u);  // the greeting, then the update
    EXPECT_EQ(shown[1],
              "Quorvane v0.12.0 is out (you have v0.11.1-alpha): https://quorvane.app/download, or update.bat in the "
              "Quorvane folder");
    EXPECT_EQ(versionColour(), 0xFF5468FFu);
    sim_runFrames(600);
    EXPECT_EQ(session::logCount("[Quorvane] updates: "), 1);
    EXPECT_EQ(session::notifications().size(), 2u);
}

TEST(ReleaseCheck, TheReleasePageRedirectGivesTheTagWhenTheAPIsDontAnswer) {
    startGame("updates-page");
    sim_setHttpReply(kPageHost, kPagePath, 302, "", releasePage("v0.11.1-alpha?x=1").c_str());
    runPastTheCheck(3);
    EXPECT_EQ(session::logCount("[Quorvane] updates: the latest release is v0.11.1-alpha (from GitHub (release "
                                "page)), this is v0.11.1-alpha: up to date"),
              1);
    EXPECT_EQ(session::notifications().size(), 1u);
    EXPECT_EQ(versionColour(), 0x5BE38AFFu);
}

TEST(ReleaseCheck, ATagThatIsNoVersionIsNeverLoggedOrShown) {
    startGame("updates-bad-tag", "accent=0\nholiday_2026=1\n");
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("release-%s%n").c_str(), nullptr);
    sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("1.2.3-beta_1").c_str(), nullptr);
    sim_setHttpReply(kPageHost, kPagePath, 302, "", releasePage("latest%x").c_str());
    runPastTheCheck(3);
    EXPECT_EQ(session::logCount(kNothingRead), 1);
    for (const char* tag : {"release-", "beta_1", "latest%x"}) EXPECT_EQ(session::logCount(tag), 0) << tag;
    EXPECT_EQ(session::notifications().size(), 1u);
    EXPECT_EQ(versionColour(), 0xA59CBDC0u);  // the theme's dim text: no verdict
}

TEST(ReleaseCheck, SwitchedOffInSettingsItAsksNothing) {
    startGame("updates-off", "update_check=0\n");
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.12.0").c_str(), nullptr);
    sim_runFrames(600);
    EXPECT_EQ(sim_httpWait(1, 300), 0);
    EXPECT_EQ(sim_httpSessionCount(), 0);
    EXPECT_EQ(session::logCount("[Quorvane] updates: "), 0);
    EXPECT_EQ(session::notifications().size(), 1u);
}

}  // namespace
