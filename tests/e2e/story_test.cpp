// The story-character manager of the real plug-in across a hot reload: state.ini written by an
// earlier copy in this game process hands the hidden story ped over; one from another run doesn't.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim.h"
#include "support/session.h"

namespace {

constexpr uint32_t kJason = 0x072B3FF4;

std::string thisSession() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    char text[64];
    snprintf(text, sizeof text, "%08lX%08lX-%lu", created.dwHighDateTime, created.dwLowDateTime, GetCurrentProcessId());
    return text;
}

std::string handleText(const Entity& e) {
    char text[40];
    snprintf(text, sizeof text, "%016llX:%016llX", static_cast<unsigned long long>(e.w0),
             static_cast<unsigned long long>(e.w1));
    return text;
}

TEST(Story, AHotReloadTakesTheHiddenPedOverAndARestartDoesNot) {
    struct Case {
        const char* what;
        bool sameRun;
    };
    for (const Case& c : {Case{"a hot reload", true}, Case{"a restart", false}}) {
        const std::wstring folder = session::prepare("story");
        const Vec3 at{10, 10, 30, 0};
        const Entity hidden = sim_addEntity(SIM_PED, 0x00E5E5E5E5E5E5E5ULL, &at, 0);
        sim_setStoryPed(kJason, hidden);
        sim_setEntityVisible(hidden, 0);
        session::writeFile(folder, L"mods\\Quorvane\\state.ini",
                           "# Quorvane runtime state\naway=1\noriginal_char=072B3FF4\noriginal_ped=" +
                               handleText(hidden) + "\noriginal_session=" + (c.sameRun ? thisSession() : "1D0000000-42") +
                               "\n");
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_runFrames(120);
        EXPECT_EQ(session::logCount(c.sameRun
                                        ? "restore state: away from story character 0x072B3FF4 (this run of the game)"
                                        : "restore state: away from story character 0x072B3FF4 (an earlier run of the game)"),
                  1)
            << c.what;
        Vec3 player{}, kept{};
        sim_entityPosition(sim_playerPed(), &player);
        sim_entityPosition(hidden, &kept);
        // A taken-over hidden ped is parked 25 m under the player; one from another run is left alone.
        EXPECT_EQ(kept.z == player.z - 25.0f, c.sameRun) << c.what;
        EXPECT_TRUE(sim_entityVisible(sim_playerPed())) << c.what;
    }
}

}  // namespace
