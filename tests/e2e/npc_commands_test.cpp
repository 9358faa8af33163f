// The NPC Inspector's commands in the real plug-in, driven with keys and rows found by their labels:
// the selected ped frozen, brought in front of the player and sent running with the task lock pair
// first (read from the ped's task log), the player sent behind it and back with Undo Last Teleport,
// and a scenario of scenarios.txt played on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/task_log.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kClerk = 0x000000000C0FFEE5ULL;
constexpr uint64_t kLockFirst = 0x9268240B607556B2ULL;
constexpr uint64_t kLockSecond = 0xF043FD1068E2C789ULL;
constexpr uint64_t kFlee = 0x9202831602BAE8A5ULL;
constexpr uint64_t kScenario = 0xEDD6EAB0ADB4ABC9ULL;
constexpr uint32_t kAmbient = 1;
constexpr char kCatalog[] =
    "# the NPC commands test's catalog\n"
    "Shops|a_m_y_clerk_test|0x000000000C0FFEE5|name=Clerk\n";
const keypress::Keyboard kKeys = session::keyboard();

struct Scene {
    std::wstring folder;
    Vec3 player{};
    Entity clerk;
};

// The player (Jason when asked) facing north with a clerk of the street 6 m north of it, the only ped
// around, in a game whose settings let experimental rows run; the scenarios file as given.
Scene start(const char* name, const std::string& scenarios = "", bool asJason = false) {
    Scene s;
    s.folder = session::prepare(name, "experimental=1\n");
    if (asJason) session::playAsJason();
    session::writeFile(s.folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    if (!scenarios.empty()) session::writeFile(s.folder, L"mods\\Quorvane\\scenarios.txt", scenarios);
    sim_addModel(kClerk, SIM_PED, 0, 3);
    sim_entityPosition(sim_playerPed(), &s.player);
    sim_setEntityHeading(sim_playerPed(), 0);
    const Vec3 at{s.player.x, s.player.y + 6, s.player.z, 0};
    s.clerk = sim_addEntity(SIM_PED, kClerk, &at, 0);
    sim_setPopulationType(s.clerk, kAmbient);
    EXPECT_NE(session::start(s.folder), nullptr);
    sim_runFrames(30);
    session::openPage({"NPC Inspector"});
    session::choose("Next Ped");
    EXPECT_EQ(session::drawnValue("Selected"), "Clerk");
    return s;
}

using task_log::Task;
using task_log::tasksOf;

TEST(NpcCommands, FreezeBringAndSendTheSelectedPed) {
    const Scene s = start("npc-commands-move");
    session::choose("Actions");
    session::choose("Freeze");
    EXPECT_EQ(sim_entityFrozen(s.clerk), 1);
    // The clerk walked off 30 m east; Bring to Me puts it 2 m in front of the player (facing north).
    const Vec3 off{s.player.x + 30, s.player.y, s.player.z, 0};
    sim_setEntityPosition(s.clerk, &off);
    session::choose("Bring to Me");
    EXPECT_NEAR(session::positionOf(s.clerk).x, s.player.x, 0.01f);
    EXPECT_NEAR(session::positionOf(s.clerk).y, s.player.y + 2, 0.01f);
    session::choose("Unfreeze");
    EXPECT_EQ(sim_entityFrozen(s.clerk), 0);

    // Go to Ped: the player 2 m behind the clerk (facing north: 2 m south of it), and Undo Last
    // Teleport brings the player back where it stood.
    const Vec3 distant{s.player.x + 80, s.player.y + 40, s.player.z, 0};
    sim_setEntityPosition(s.clerk, &distant);
    session::choose("Go to Ped");
    EXPECT_NEAR(session::positionOf(sim_playerPed()).x, distant.x, 0.01f);
    EXPECT_NEAR(session::positionOf(sim_playerPed()).y, distant.y - 2, 0.01f);
    keypress::tap(kKeys, VK_BACK, 2);
    session::follow({"Teleport", "Undo Last Teleport"});
    for (int frame = 0; frame < 5 * kFramesPerSecond && session::positionOf(sim_playerPed()).y > s.player.y + 1;
         ++frame)
        sim_runFrames(1);
    EXPECT_NEAR(session::positionOf(sim_playerPed()).x, s.player.x, 0.5f);
    EXPECT_NEAR(session::positionOf(sim_playerPed()).y, s.player.y, 0.5f);

    // Sent running from the player: the task lock pair first, as Lock Tasks is on.
    keypress::tap(kKeys, VK_BACK);
    session::follow({"NPC Inspector", "Tasks"});
    EXPECT_EQ(session::drawnValue("Lock Tasks"), "ON");
    session::choose("Flee From You");
    const Entity you = sim_playerPed();
    EXPECT_EQ(tasksOf(s.clerk), (std::vector<Task>{{kLockFirst, {1}}, {kLockSecond, {1}}, {kFlee, {you.w0, you.w1, 0, 0}}}));
    session::choose("Lock Tasks");
    session::choose("Flee From You");
    EXPECT_EQ(tasksOf(s.clerk).size(), 4u) << "no lock with Lock Tasks off";
    EXPECT_EQ(sim_unknownNativeCount(), 0);
}

TEST(NpcCommands, JasonPlaysAsTheSelectedPed) {
    const Scene s = start("npc-commands-play-as", "", true);
    const Entity jason = sim_playerPed();
    session::choose("Actions");
    session::choose("Play As Selected Ped");
    ASSERT_TRUE(session::waitForNotification("You are now Clerk"));
    EXPECT_TRUE(sim_playerPed() == s.clerk);
    EXPECT_FALSE(sim_playerPed() == jason);
    EXPECT_EQ(sim_unknownNativeCount(), 0);
}

TEST(NpcCommands, AScenarioFromScenariosTxtPlaysOnTheSelectedPed) {
    const Scene s = start("npc-commands-scenario", "# mine\nSmoke|0x1234ABCD\nLean|0x0BADF00D\n");
    sim_addScenario(0x0BADF00D);
    session::choose("Tasks");
    ASSERT_TRUE(session::goToRow(kKeys, "Scenario"));
    EXPECT_EQ(session::centredValue("Scenario"), "Smoke");
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(session::centredValue("Scenario"), "Lean");
    session::choose("Play Scenario");
    EXPECT_EQ(sim_pedScenario(s.clerk), 0x0BADF00Du);
    const std::vector<uint64_t> words = session::lastNativeArgs(kScenario);
    EXPECT_EQ(words, (std::vector<uint64_t>{s.clerk.w0, s.clerk.w1, 0x0BADF00D, 0, 1, 0,
                                            session::floatWords(-1.0f, 0) & 0xFFFFFFFFu, 0}));
    EXPECT_EQ(tasksOf(s.clerk).front(), (Task{kLockFirst, {1}}));
    EXPECT_EQ(sim_unknownNativeCount(), 0);
}

TEST(NpcCommands, WithoutScenariosTheRowSaysWhereToAddThem) {
    start("npc-commands-no-scenarios");
    session::choose("Tasks");
    ASSERT_TRUE(session::goToRow(kKeys, "Scenario"));
    // The one option, cut to the row's width.
    EXPECT_EQ(session::centredValue("Scenario").rfind("(none: see scena", 0), 0u) << session::centredValue("Scenario");
    session::choose("Play Scenario");
    EXPECT_EQ(session::notified("No scenarios in Quorvane\\scenarios.txt yet"), 1);
}

}  // namespace
