// Undressing and the extra pieces in the real plug-in, driven with keys and rows found by their
// labels: Take Off Everything on Lucia leaves her wardrobe as it is, and on an officer chosen on the
// Clothing-for-peds page; Stay Undressed holds while the game keeps putting Lucia's or the officer's
// clothes back, and Lucia's ends, saying why, when she puts something on; a phone case
// put on her phone from the Extra Pieces pages, given first; and a story outfit piece put on her live.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/hash.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kLucia = 0xD058819F;
constexpr uint32_t kContainerType = 0x4F31C2D3, kWardrobeItem = 0x350BCC77;
// Shipped rows: Lucia's body, a women's crop top and tee, her phone case and her story outfit piece.
constexpr uint32_t kLuciaBody = 0xF31883A7, kCropTop = 0xC7FFB6A3, kTee = 0xEE8FED89;
constexpr uint32_t kPlainCase = 0x27CB9281, kLuciaStoryPiece = 0x05839B0C;
constexpr uint32_t kCap = 0x7E57C002;
// The name hashes of the MetaPed categories basetops, basebottoms, tshirts, hats and the phone-case kind.
constexpr uint32_t kBaseTops = 0x34596CE1, kBaseBottoms = 0x4E347DC1, kTShirts = 0xB7174333, kHats = 0x9925C067;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr uint64_t kSetWornNative = 0x7AD89F2F8CBCEE1DULL, kFirstItemNative = 0xE7A37576779202C1ULL;

const keypress::Keyboard kKeys = session::keyboard();
// How often the game puts the clothes back here: after a strip's checks (about 4 s) are over.
constexpr int kBackEvery = 5 * kFramesPerSecond;

// Three times the game puts the piece back on the ped, and each time it is off again within half a
// second (the checks come every 0.4 s), logged.
void keepsComingOff(const Entity& ped, uint32_t item, const char* logged) {
    const int from = session::logCount(logged);
    sim_runFrames(kBackEvery - 4 * kFramesPerSecond);
    for (int time = 1; time <= 3; ++time) {
        sim_runFrames(kBackEvery - kFramesPerSecond / 2);
        EXPECT_FALSE(session::pedWears(ped, item)) << time;
        sim_runFrames(kFramesPerSecond / 2);
    }
    EXPECT_GE(session::logCount(logged) - from, 3);
}

std::wstring folder;
Entity lucia;
std::vector<int> nodes;

// Lucia is the player in her own ped, in her crop top and a cap; her wardrobe holds her body, the crop
// top (worn) and the tee.
void startAsLucia(const char* name) {
    folder = session::prepare(name);
    lucia = sim_playerPed();
    sim_setPlayerCharacter(kLucia);
    sim_setStoryPed(kLucia, lucia);
    sim_setPedMale(lucia, 0);
    nodes.clear();
    const int container = sim_addInventoryNode(lucia, 0, kContainerType, 0);
    const int wardrobe = sim_addInventoryNode(lucia, container, kWardrobeItem, 0);
    for (const auto& [item, worn] : {std::pair{kLuciaBody, 1}, {kCropTop, 1}, {kTee, 0}})
        nodes.push_back(sim_addInventoryNode(lucia, wardrobe, item, worn));
    sim_addMetapedItem(kCropTop, kTShirts, 3, 0);
    sim_addMetapedItem(kTee, kTShirts, 3, 0);
    sim_addMetapedItem(kCap, kHats, 3, 0);
    const uint32_t pieces[] = {kBaseTops, 0x7E57B101, kBaseBottoms, 0x7E57B102, kTShirts, kCropTop, kHats, kCap};
    sim_setPedComponents(lucia, pieces, 4);
    ASSERT_NE(session::start(folder), nullptr);
}

void endSession() {
    sim_unloadAllPlugins();
    sim_setClothesBackEvery(lucia, 0);
    sim_clearInventoryTree(lucia);
    sim_setPedMale(lucia, 1);
}

bool wears(uint32_t item) { return session::pedWears(lucia, item); }

TEST(Undressing, TakeOffEverythingStripsLuciaAndLeavesHerWardrobeAsItIs) {
    startAsLucia("undressing-lucia");
    session::openPage({"Player", "Wardrobe"});
    session::choose("Take Off Everything");
    ASSERT_TRUE(session::waitForNotification("Lucia: 2 pieces off"));
    EXPECT_FALSE(wears(kCropTop));
    EXPECT_FALSE(wears(kCap));
    EXPECT_TRUE(wears(0x7E57B101)) << "the body stays";
    EXPECT_EQ(session::logCount("wardrobe: take off everything on Lucia: ran; body layers there; asked 2 [tshirts "
                                "hats], off 2, back 0 [], left on 0 []"),
              1);
    EXPECT_EQ(session::logCount("wardrobe: take off everything on Lucia had [basetops basebottoms tshirts hats]"), 1);
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[1]), 1) << "the wardrobe still says she wears the crop top";
    endSession();
}

// The game puts her clothes back every second; each time they come off again within 0.4 s. Her tee put
// on from her Clothing list ends it first, with its reason.
TEST(Undressing, StayUndressedHoldsAgainstTheGameAndEndsWhenLuciaPutsSomethingOn) {
    startAsLucia("undressing-stay");
    session::openPage({"Player", "Wardrobe"});
    EXPECT_EQ(session::drawnValue("Stay Undressed"), "OFF");
    // The game dresses her again every 5 s, a second after the strip's own checks end.
    sim_setClothesBackEvery(lucia, kBackEvery);
    session::choose("Stay Undressed");
    EXPECT_EQ(session::notified("Stay Undressed on: clothes that come back are taken off again"), 1);
    ASSERT_TRUE(session::waitForNotification("Lucia: 2 pieces off", 5)) << "turning it on takes everything off now";
    keepsComingOff(lucia, kCropTop, "wardrobe: stay undressed: 2 back [tshirts hats], taken off");
    EXPECT_EQ(session::drawnValue("Stay Undressed"), "ON");
    sim_setClothesBackEvery(lucia, 0);

    session::follow({"Clothing", "T-Shirts, Tanks & Crop Tops"});
    keypress::tap(kKeys, VK_DOWN, 1);
    EXPECT_NE(session::drawnText().find("Item 0xEE8FED89"), std::string::npos) << session::drawnText();
    keypress::tap(kKeys, VK_RETURN, 1);
    EXPECT_EQ(session::notified("Stay Undressed off: you put something on"), 1);
    EXPECT_EQ(session::logCount("wardrobe: stay undressed off: you put something on"), 1);
    ASSERT_TRUE(session::waitForNotification("Lucia: 2Hype Boyz T-Shirt (White, Warning! Big Booty)"));
    sim_runFrames(kFramesPerSecond);
    EXPECT_TRUE(wears(kTee)) << "nothing takes it off again";
    keypress::tap(kKeys, VK_BACK, 2);
    EXPECT_EQ(session::drawnValue("Stay Undressed"), "OFF");
    endSession();
}

// Her phone case isn't in her inventory: it is given, found once the game added it, and put on her
// phone with the worn-mark native.
TEST(Undressing, APhoneCaseFromTheExtraPiecesGoesOnLuciasPhone) {
    startAsLucia("undressing-phone-case");
    sim_addPhoneCaseItem(kPlainCase, 20);
    session::openPage({"Player", "Wardrobe", "Clothing", "Extra Pieces"});
    EXPECT_EQ(session::drawnValue("Phone Cases"), "1") << "the women's case of the shipped rows";
    EXPECT_EQ(session::drawnValue("Story Outfit Pieces"), "1");
    session::choose("Phone Cases");
    session::choose("Plain Color Phone Case (White)");
    ASSERT_TRUE(session::waitForNotification("Lucia's phone: Plain Color Phone Case (White)"));
    EXPECT_EQ(sim_pedPhoneCase(lucia), kPlainCase);
    EXPECT_EQ(session::logCount("wardrobe: phone case 27CB9281 for Lucia: given, in the inventory"), 1);
    EXPECT_EQ(session::logCount("wardrobe: phone case 27CB9281 on Lucia's phone: equip -> 1"), 1);
    const std::vector<uint64_t> search = session::lastNativeArgs(kFirstItemNative);
    ASSERT_EQ(search.size(), 5u);
    EXPECT_EQ(static_cast<uint32_t>(search[2]), kPlainCase);
    EXPECT_EQ(static_cast<uint32_t>(search[3]), 0x851847C4u);
    const std::vector<uint64_t> equip = session::lastNativeArgs(kSetWornNative);
    ASSERT_EQ(equip.size(), 4u);
    EXPECT_EQ(equip[2], 1u);
    EXPECT_EQ(equip[3], 0u);
    endSession();
}

TEST(Undressing, AStoryOutfitPieceFromTheExtraPiecesGoesOnLuciaLive) {
    startAsLucia("undressing-extra-piece");
    sim_addMetapedItem(kLuciaStoryPiece, util::joaat("masks"), 3, 0);
    session::openPage({"Player", "Wardrobe", "Clothing", "Extra Pieces", "Story Outfit Pieces"});
    EXPECT_NE(session::drawnText().find("Select to put it on. Item 0x05839B0C, pack 0x44E21C90."), std::string::npos)
        << session::drawnText();
    session::choose("Lucia Story Piece 1 (from a story outfit set)");
    ASSERT_TRUE(session::waitForNotification("Lucia: Lucia Story Piece 1 (from a story outfit set)"));
    EXPECT_TRUE(wears(kLuciaStoryPiece));
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[1]), 1) << "put on live, not through the wardrobe";
    endSession();
}

// The officer in front chosen on the Clothing-for-peds page loses his shirt and cap; kept undressed,
// what the game puts back on him comes off again.
TEST(Undressing, AnOfficerChosenForClothingIsTakenOffEverythingAndKeptUndressed) {
    folder = session::prepare("undressing-officer");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n");
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    const Vec3 at = session::positionOf(sim_playerPed());
    const float heading = sim_entityHeading(sim_playerPed());
    const Vec3 ahead{at.x - 4.0f * std::sin(heading), at.y + 4.0f * std::cos(heading), at.z, 0};
    const Entity officer = sim_addEntity(SIM_PED, kCop, &ahead, 0);
    const uint32_t pieces[] = {kBaseTops, 0x7E57B101, kBaseBottoms, 0x7E57B102, kTShirts, kTee, kHats, kCap};
    sim_setPedComponents(officer, pieces, 4);
    session::openPage({"Spawner", "Ped Spawner", "Clothing"});
    session::choose("Select Nearest Ped");
    ASSERT_TRUE(session::waitForNotification("Clothing: now Officer"));
    sim_runFrames(2);
    session::choose("Take Off Everything");
    ASSERT_TRUE(session::waitForNotification("Officer: 2 pieces off"));
    EXPECT_FALSE(session::pedWears(officer, kTee));
    EXPECT_FALSE(session::pedWears(officer, kCap));
    EXPECT_TRUE(session::pedWears(officer, 0x7E57B101));
    EXPECT_EQ(session::logCount("wardrobe: take off everything on Officer: ran; body layers there; asked 2 [tshirts "
                                "hats], off 2, back 0, left on 0 []"),
              1);

    sim_setPedComponents(officer, pieces, 4);
    sim_setClothesBackEvery(officer, kBackEvery);
    session::choose("Stay Undressed");
    sim_runFrames(kBackEvery - 50);
    EXPECT_EQ(session::logCount("wardrobe: take off everything on Officer"), 2) << "on, it takes everything off now";
    keepsComingOff(officer, kTee, "wardrobe: stay undressed (Officer): 2 back [tshirts hats], taken off");
    EXPECT_EQ(session::drawnValue("Stay Undressed"), "ON");
    sim_setClothesBackEvery(officer, 0);
    sim_unloadAllPlugins();
}

}  // namespace
