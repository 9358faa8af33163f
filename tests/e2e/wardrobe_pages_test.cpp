// The Wardrobe pages in the real plug-in, driven with keys and rows found by their labels: Lucia's
// Wardrobe page from the Player page with its counts (the body item never counted) and the
// catalog's real size; her worn crop top listed in Wearing Now, taken off there through its mark, and
// Put Clothes Back; her tee put on from her Clothing list and taken off in Wearing Now; the row that tells a wardrobe that couldn't be read; and the ped rows in
// place of the story rows while the player is a model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kLucia = 0xD058819F;
// The inventory's words for a wardrobe: the container type and the wardrobe item.
constexpr uint32_t kContainerType = 0x4F31C2D3, kWardrobeItem = 0x350BCC77;
// Shipped catalog rows: Lucia's body, a women's crop top and a women's tee; and an item it lacks.
constexpr uint32_t kLuciaBody = 0xF31883A7, kCropTop = 0xC7FFB6A3, kTee = 0xEE8FED89, kUnknown = 0x7E57AAA1;
// The name hashes of the MetaPed categories basetops, basebottoms and tshirts.
constexpr uint32_t kBaseTops = 0x34596CE1, kBaseBottoms = 0x4E347DC1, kTShirts = 0xB7174333;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;
Entity lucia;
std::vector<int> nodes;

// Lucia is the player in her own ped; her wardrobe holds her body, the crop top (worn, and on her),
// the tee and a worn item the catalog doesn't know.
void startAsLucia(const char* name, bool withWardrobe = true) {
    folder = session::prepare(name);
    lucia = sim_playerPed();
    sim_setPlayerCharacter(kLucia);
    sim_setStoryPed(kLucia, lucia);
    sim_setPedMale(lucia, 0);
    nodes.clear();
    if (withWardrobe) {
        const int container = sim_addInventoryNode(lucia, 0, kContainerType, 0);
        const int wardrobe = sim_addInventoryNode(lucia, container, kWardrobeItem, 0);
        for (const auto& [item, worn] : {std::pair{kLuciaBody, 1}, {kCropTop, 1}, {kTee, 0}, {kUnknown, 1}})
            nodes.push_back(sim_addInventoryNode(lucia, wardrobe, item, worn));
    }
    sim_addMetapedItem(kCropTop, kTShirts, 3, 0);
    sim_addMetapedItem(kTee, kTShirts, 3, 0);
    const uint32_t pieces[] = {kBaseTops, 0x7E57B101, kBaseBottoms, 0x7E57B102, kTShirts, kCropTop};
    sim_setPedComponents(lucia, pieces, 3);
    ASSERT_NE(session::start(folder), nullptr);
}

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

bool wears(uint32_t item) {
    std::vector<uint32_t> pairs(32);
    const int count = sim_pedComponents(lucia, pairs.data(), 16);
    for (int i = 0; i < count && i < 16; ++i)
        if (pairs[2 * i + 1] == item) return true;
    return false;
}

void endSession() {
    sim_unloadAllPlugins();
    sim_clearInventoryTree(lucia);
    sim_setPedMale(lucia, 1);
}

TEST(WardrobePages, LuciaTakesOffHerCropTopInWearingNowAndPutsHerClothesBack) {
    startAsLucia("wardrobe-pages-lucia");
    session::openPage({"Player", "Wardrobe"});
    EXPECT_EQ(session::centredValue("Character"), "Lucia") << "Automatic shows whose wardrobe it is";
    EXPECT_EQ(session::drawnValue("Wearing Now"), "2") << "the body item is never counted";
    ASSERT_TRUE(session::goToRow(kKeys, "Items Owned"));
    EXPECT_EQ(session::drawnValue("Items Owned"), "4");
    EXPECT_EQ(session::drawnRows("Wardrobe"), 0) << "no read failure to tell";
    ASSERT_TRUE(session::goToRow(kKeys, "Catalog"));
    EXPECT_EQ(session::drawnValue("Catalog"), "13 items") << "the catalog's own row count";

    session::choose("Wearing Now");
    EXPECT_EQ(session::drawnValue("777 Crop Top (Black)"), "T-Shirts, Tanks & Crop Tops");
    EXPECT_NE(session::drawnText().find("T-Shirts, Tanks & Crop Tops. Select to take it off. Item 0xC7FFB6A3."),
              std::string::npos)
        << session::drawnText();
    EXPECT_EQ(session::drawnRows("Female"), 0) << "the body isn't listed";
    EXPECT_EQ(session::drawnText().find("7E57AAA1"), std::string::npos) << "a piece the catalog lacks isn't listed";

    session::choose("777 Crop Top (Black)");
    ASSERT_TRUE(waitForNotification("Lucia took off 777 Crop Top (Black)"));
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[1]), 0) << "taken off through its mark";
    EXPECT_FALSE(wears(kCropTop));
    EXPECT_GE(session::logCount("wardrobe: took off in place ["), 1);
    sim_runFrames(5);
    EXPECT_EQ(session::drawnRows("777 Crop Top (Black)"), 0) << "the page shows it off";

    keypress::tap(kKeys, VK_BACK, 1);
    EXPECT_EQ(session::drawnValue("Wearing Now"), "1") << session::drawnText();
    session::choose("Put Clothes Back");
    ASSERT_TRUE(waitForNotification("Lucia is dressed again"));
    EXPECT_FALSE(wears(kCropTop)) << "dressed from the wardrobe as it is now";
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[0]), 1);
    endSession();
}

// From her Clothing list: the tee she owns goes on in place of the crop top, shows in Wearing Now, and
// comes off there.
TEST(WardrobePages, LuciaPutsOnHerTeeFromHerClothingListAndTakesItOffInWearingNow) {
    startAsLucia("wardrobe-pages-list");
    session::openPage({"Player", "Wardrobe", "Clothing"});
    EXPECT_EQ(session::drawnValue("T-Shirts, Tanks & Crop Tops"), "2") << "her tee and crop top, not Jason's";
    EXPECT_NE(session::drawnText().find("2 items, 2 in the wardrobe. Wearing: 777 Crop Top (Black)"),
              std::string::npos)
        << session::drawnText();
    session::choose("T-Shirts, Tanks & Crop Tops");
    const std::string tee = "2Hype Boyz T-Shirt (White, Warning! Big Booty)";
    EXPECT_EQ(session::drawnValue("777 Crop Top (Black)"), "Wearing");
    // Its label is drawn cut short: the row below the search, selected, tells it by its description.
    keypress::tap(kKeys, VK_DOWN, 1);
    EXPECT_NE(session::drawnText().find("Select to put it on. Item 0xEE8FED89. Women's."), std::string::npos)
        << session::drawnText();
    EXPECT_EQ(session::drawnText().find("Tonight We Funk"), std::string::npos) << "a men's piece she doesn't wear";
    keypress::tap(kKeys, VK_RETURN, 1);
    ASSERT_TRUE(waitForNotification("Lucia: " + tee));
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[2]), 1);
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[1]), 0) << "the crop top it displaces comes off";
    EXPECT_TRUE(wears(kTee));
    EXPECT_FALSE(wears(kCropTop));
    // A search narrows the list by name or colour, case aside; Clear Search shows it whole again.
    session::choose("Search in T-Shirts, Tanks & Crop Tops");
    session::typeAndConfirm("BLACK");
    EXPECT_EQ(session::drawnRows("777 Crop Top (Black)"), 1);
    EXPECT_EQ(session::drawnText().find("2Hype"), std::string::npos) << session::drawnText();
    session::choose("Clear Search");
    EXPECT_NE(session::drawnText().find("2Hype"), std::string::npos);

    keypress::tap(kKeys, VK_BACK, 2);
    session::choose("Wearing Now");
    EXPECT_NE(session::drawnText().find("T-Shirts, Tanks & Crop Tops. Select to take it off. Item 0xEE8FED89."),
              std::string::npos)
        << session::drawnText();
    EXPECT_EQ(session::drawnRows("777 Crop Top (Black)"), 0);
    keypress::tap(kKeys, VK_RETURN, 1);
    ASSERT_TRUE(waitForNotification("Lucia took off " + tee));
    EXPECT_FALSE(wears(kTee));
    endSession();
}

TEST(WardrobePages, AWardrobeThatCantBeReadIsToldOnEveryStoryPage) {
    startAsLucia("wardrobe-pages-unread", false);
    session::openPage({"Player", "Wardrobe"});
    EXPECT_EQ(session::drawnValue("Wardrobe"), "unavailable");
    EXPECT_EQ(session::drawnValue("Wearing Now"), "0");
    ASSERT_TRUE(session::goToRow(kKeys, "Items Owned"));
    EXPECT_EQ(session::drawnValue("Items Owned"), "-");
    session::choose("Wearing Now");
    EXPECT_EQ(session::drawnValue("Wardrobe"), "unavailable");
    EXPECT_EQ(session::drawnRows("777 Crop Top (Black)"), 0);
    endSession();
}

// As the model it became, the player is dressed by the target's rows: none of the story rows show.
TEST(WardrobePages, AsAModelThePlayerGetsThePedRowsAndNoStoryRows) {
    folder = session::prepare("wardrobe-pages-model");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n");
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    session::openPage({"Player", "Wardrobe"});
    EXPECT_EQ(session::drawnRows("Put Clothes Back"), 1) << "Jason's own rows first";
    keypress::tap(kKeys, VK_BACK, 1);
    session::follow({"Model Changer", "Choose a Model", "Police", "Officer"});
    ASSERT_TRUE(waitForNotification("You are now Officer"));
    keypress::tap(kKeys, VK_BACK, 3);
    session::choose("Wardrobe");
    EXPECT_EQ(session::drawnValue("Character"), "Officer") << session::drawnText();
    for (const char* row : {"Wearing Now", "Character Looks", "Clothing", "Hair & Body", "Outfits", "Both Genders"})
        EXPECT_EQ(session::drawnRows(row), 1) << row;
    for (const char* row : {"Select Nearest Ped", "Wardrobe Items Only", "Items Owned", "Catalog"})
        EXPECT_EQ(session::drawnRows(row), 0) << row;
    sim_unloadAllPlugins();
}

}  // namespace
