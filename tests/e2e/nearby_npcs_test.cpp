// Taking over and copying the person in front of the player in the real plug-in, driven with keys and
// rows found by their labels: Jason plays as the officer he faces and comes back with Restore
// Original Character; then he becomes a copy of the officer, who stays where he is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr uint32_t kAmbient = 1;

const keypress::Keyboard kKeys = session::keyboard();

Entity jason;

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

// Jason with an officer 3 m in front of him, and a second one 2 m behind him, both passers-by.
Entity startFacingAnOfficer(const char* name) {
    const std::wstring folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n");
    jason = session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    const Vec3 at = session::positionOf(jason);
    const float heading = sim_entityHeading(jason);
    const Vec3 ahead{at.x - 3.0f * std::sin(heading), at.y + 3.0f * std::cos(heading), at.z, 0};
    const Vec3 behind{at.x + 2.0f * std::sin(heading), at.y - 2.0f * std::cos(heading), at.z, 0};
    const Entity officer = sim_addEntity(SIM_PED, kCop, &ahead, 0);
    const Entity other = sim_addEntity(SIM_PED, kCop, &behind, 0);
    // Passers-by of the street, not a story scene's cast.
    for (const Entity& ped : {officer, other}) sim_setPopulationType(ped, kAmbient);
    EXPECT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    return officer;
}

TEST(NearbyNpcs, JasonPlaysAsTheOfficerInFrontAndComesBack) {
    const Entity officer = startFacingAnOfficer("nearby-play-as");
    session::openPage({"Player", "Model Changer"});
    session::choose("Play as Nearest NPC");
    ASSERT_TRUE(waitForNotification("You are now Officer"));
    EXPECT_EQ(session::notified("Model Changer > Restore Original Character brings you back"), 1);
    EXPECT_TRUE(sim_playerPed() == officer) << "the one in front, not the nearer one behind";
    EXPECT_GE(session::logCount("play as npc: now "), 1);
    session::choose("Restore Original Character");
    ASSERT_TRUE(waitForNotification("You're yourself again"));
    EXPECT_TRUE(sim_playerPed() == jason);
    EXPECT_TRUE(sim_entityVisible(jason));
    EXPECT_TRUE(sim_entityExists(officer)) << "they stay in the world";
    sim_unloadAllPlugins();
}

TEST(NearbyNpcs, JasonBecomesACopyOfTheOfficerWhoStaysWhereHeIs) {
    const Entity officer = startFacingAnOfficer("nearby-copy");
    const Vec3 stood = session::positionOf(officer);
    session::openPage({"Player", "Model Changer"});
    session::choose("Copy Nearest NPC");
    ASSERT_TRUE(waitForNotification("You are now a copy of Officer: Restore Original Character brings you back"));
    const Entity player = sim_playerPed();
    EXPECT_FALSE(player == officer);
    EXPECT_FALSE(player == jason);
    EXPECT_EQ(sim_entityModel(player), kCop);
    ASSERT_TRUE(sim_entityExists(officer));
    const Vec3 now = session::positionOf(officer);
    EXPECT_NEAR(now.x, stood.x, 0.01f);
    EXPECT_NEAR(now.y, stood.y, 0.01f);
    EXPECT_GE(session::logCount("copy npc: Officer"), 1);
    session::choose("Restore Original Character");
    ASSERT_TRUE(waitForNotification("You're yourself again"));
    EXPECT_TRUE(sim_playerPed() == jason);
    sim_unloadAllPlugins();
}

}  // namespace
