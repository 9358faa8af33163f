// Clothing for peds in the real plug-in, driven with keys and rows found by their labels: the Ped
// Spawner's Clothing link makes the officer spawned last the target, and a piece from his Masks
// page goes on him (the shipped catalog has no hat: its respirator is the head piece here), shown
// in his Wearing Now as put on; Select Nearest Ped makes the officer in front the target and the
// NPC Inspector's ped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/hash.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
// A shipped catalog row: the men's Full Respirator, a mask.
constexpr uint32_t kRespirator = 0x0703D646;
constexpr char kPutOnLine[] = "wardrobe: Full Respirator (Black) on Officer: key ";

const keypress::Keyboard kKeys = session::keyboard();

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

void start(const char* name) {
    const std::wstring folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n");
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    sim_addMetapedItem(kRespirator, util::joaat("masks"), 3, 0);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}

// The officer in his base top and bottoms.
void dressInBase(const Entity& ped) {
    const uint32_t base[] = {util::joaat("basetops"), 0x7E57B101, util::joaat("basebottoms"), 0x7E57B102};
    sim_setPedComponents(ped, base, 2);
}

bool wears(const Entity& ped, uint32_t item) {
    std::vector<uint32_t> pairs(32);
    const int count = std::min(sim_pedComponents(ped, pairs.data(), 16), 16);
    for (int i = 0; i < count; ++i)
        if (pairs[2 * i + 1] == item) return true;
    return false;
}

TEST(PedClothing, TheSpawnersClothingLinkPutsAMaskOnTheOfficerSpawnedLast) {
    start("ped-clothing-spawned");
    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("Spawned Officer"));
    const std::vector<Entity> officers = session::pedsOf({kCop});
    ASSERT_EQ(officers.size(), 1u);
    const Entity officer = officers[0];
    dressInBase(officer);
    keypress::tap(kKeys, VK_BACK, 1);
    session::choose("Clothing");
    EXPECT_EQ(session::drawnValue("Ped"), "Officer");
    EXPECT_EQ(session::drawnRows("Select Nearest Ped"), 1);
    EXPECT_EQ(session::drawnValue("Wearing Now"), "0") << "his base pieces don't come off";
    session::follow({"Clothing", "Masks & Bandanas"});
    session::choose("Full Respirator (Black)");
    ASSERT_GE(session::runUntilLogged(kPutOnLine, 0, 12 * kFramesPerSecond), 0);
    EXPECT_TRUE(wears(officer, kRespirator));
    EXPECT_EQ(session::logCount(kPutOnLine), 1);
    EXPECT_EQ(session::notified("Officer: Full Respirator (Black)"), 1);
    int told = 0;
    for (const std::string& text : session::notifications()) told += text.find("Officer: ") == 0;
    EXPECT_EQ(told, 1) << "one message, naming him first";
    keypress::tap(kKeys, VK_BACK, 2);
    session::choose("Wearing Now");
    EXPECT_EQ(session::drawnValue("Full Respirator (Black)"), "Put On");
    sim_unloadAllPlugins();
}

TEST(PedClothing, SelectNearestPedDressesTheOfficerInFront) {
    start("ped-clothing-nearest");
    const Vec3 at = session::positionOf(sim_playerPed());
    const float heading = sim_entityHeading(sim_playerPed());
    const Vec3 ahead{at.x - 4.0f * std::sin(heading), at.y + 4.0f * std::cos(heading), at.z, 0};
    const Entity officer = sim_addEntity(SIM_PED, kCop, &ahead, 0);
    dressInBase(officer);
    session::openPage({"Spawner", "Ped Spawner"});
    session::choose("Clothing");
    EXPECT_EQ(session::drawnValue("Ped"), "none") << "nobody spawned, nobody chosen";
    session::choose("Select Nearest Ped");
    EXPECT_TRUE(waitForNotification("Clothing: now Officer"));
    sim_runFrames(2);
    EXPECT_EQ(session::drawnValue("Ped"), "Officer");
    session::follow({"Clothing", "Masks & Bandanas"});
    session::choose("Full Respirator (Black)");
    ASSERT_GE(session::runUntilLogged(kPutOnLine, 0, 12 * kFramesPerSecond), 0);
    EXPECT_TRUE(wears(officer, kRespirator));
    sim_unloadAllPlugins();
}

}  // namespace
