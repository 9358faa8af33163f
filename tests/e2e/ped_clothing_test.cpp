// Clothing for peds in the real plug-in, driven with keys and rows found by their labels: the Ped
// Spawner's Clothing link makes the officer spawned last the target, and a piece from his Masks
// page goes on him (the shipped catalog has no hat: its respirator is the head piece here), shown
// in his Wearing Now as put on; his model's looks on Character Looks, Next Look putting the first
// on; every row of a chosen ped's page, his mask taken off and put back; Select Nearest Ped makes
// the officer in front the target and the NPC Inspector's ped.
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
// The officer model's looks in the game's outfit data, as the test has them.
constexpr uint32_t kFiledUnder = 0xF11ED0B1;
constexpr uint32_t kLookKeys[] = {0x10CC0000, 0x10CC0001};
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
    sim_setModelLooks(kCop, kFiledUnder, kLookKeys, 2);
    for (const uint32_t key : kLookKeys) sim_addMetapedItem(key, 0, 3, 0);
    const SimPedPiece look0[] = {{util::joaat("tshirts"), 0x7E57B201, 0, 0, 1}};
    sim_setLookPieces(kLookKeys[0], look0, 1);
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

// The officer spawned from the Ped Spawner's Police page, which stays open.
void spawnOfficer(Entity* officer) {
    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("Spawned Officer"));
    const std::vector<Entity> officers = session::pedsOf({kCop});
    ASSERT_EQ(officers.size(), 1u);
    *officer = officers[0];
}

TEST(PedClothing, TheSpawnersClothingLinkPutsAMaskOnTheOfficerSpawnedLast) {
    start("ped-clothing-spawned");
    Entity officer;
    ASSERT_NO_FATAL_FAILURE(spawnOfficer(&officer));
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
    keypress::tap(kKeys, VK_BACK, 1);
    EXPECT_EQ(session::drawnValue("Character Looks"), "2");
    session::choose("Character Looks");
    EXPECT_EQ(session::drawnValue("Next Look"), "2 looks");
    EXPECT_EQ(session::drawnRows("Look 1"), 1);
    session::choose("Next Look");
    ASSERT_TRUE(waitForNotification("Officer is in look 0"));
    EXPECT_EQ(sim_pedWornLook(officer), kLookKeys[0]);
    sim_runFrames(30);
    EXPECT_EQ(session::drawnValue("Next Look"), "0 of 1");
    EXPECT_EQ(session::drawnValue("Look 0"), "Put On");
    sim_unloadAllPlugins();
}

// With undressing, clothes back and the outfits of any ped in, the chosen ped's page has every row
// of its mode; Take Off Everything takes his mask off and Put Clothes Back puts it on again.
TEST(PedClothing, TheChosenPedsPageHasEveryRowAndItsUndressingWorks) {
    start("ped-clothing-rows");
    Entity officer;
    ASSERT_NO_FATAL_FAILURE(spawnOfficer(&officer));
    const uint32_t masked[] = {util::joaat("basetops"), 0x7E57B101, util::joaat("basebottoms"), 0x7E57B102,
                               util::joaat("masks"), kRespirator};
    sim_setPedComponents(officer, masked, 3);
    keypress::tap(kKeys, VK_BACK, 1);
    session::choose("Clothing");
    for (const char* label : {"Ped", "Select Nearest Ped", "Wearing Now", "Take Off Everything", "Stay Undressed",
                              "Put Clothes Back", "Character Looks", "Clothing", "Hair & Body", "Outfits",
                              "Dress Like Me", "Dress Me Like This Ped", "Both Genders", "Note"}) {
        ASSERT_TRUE(session::goToRow(kKeys, label)) << label;
    }
    EXPECT_EQ(session::drawnRows("Character"), 0) << "the player's row, not a chosen ped's";
    session::choose("Take Off Everything");
    for (int frame = 0; frame < 12 * kFramesPerSecond && wears(officer, kRespirator); ++frame) sim_runFrames(1);
    EXPECT_FALSE(wears(officer, kRespirator));
    session::choose("Put Clothes Back");
    for (int frame = 0; frame < 12 * kFramesPerSecond && !wears(officer, kRespirator); ++frame) sim_runFrames(1);
    EXPECT_TRUE(wears(officer, kRespirator));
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
