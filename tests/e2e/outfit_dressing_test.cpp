// Dressing a ped in an outfit in the real plug-in, driven with keys and rows found by their labels:
// the officer the player faces saved into a Saved NPC slot, and a ped of that slot spawned from the
// Saved NPCs page, made by the game in its own clothes, then dressed piece by piece as it was saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hash.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
// The key of the name a_m_y_cop_01, as the game and saved_npcs.ini give it.
constexpr ModelKey kCop = 0x762EFBF9A9A19573ULL;
constexpr uint64_t kPutPieceOn = 0x33E80177B03DA5B6ULL;
// Made-up pieces: what the saved officer wore, and the clothes the game makes every officer in.
constexpr uint32_t kTee = 0x0BAD1001;
constexpr uint32_t kCap = 0x0BAD1002;
constexpr uint32_t kOwnTop = 0x0BAD1003;
constexpr uint32_t kOwnCap = 0x0BAD1004;
// The test's own catalog: a made-up entry, none of the game's data.
constexpr char kCatalog[] = "# the outfit dressing test's catalog\nPolice|a_m_y_cop_01|0x762EFBF9A9A19573|name=Officer\n";

uint32_t category(const char* name) { return util::joaat(name); }

std::vector<uint32_t> itemsOn(const Entity& ped) {
    std::vector<SimPedPiece> pieces(32);
    pieces.resize(static_cast<size_t>(std::min(sim_pedPieces(ped, pieces.data(), 32), 32)));
    std::vector<uint32_t> items;
    for (const SimPedPiece& piece : pieces) items.push_back(piece.item);
    std::sort(items.begin(), items.end());
    return items;
}

bool waitForNotification(const std::string& text, int seconds = 20) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

TEST(OutfitDressing, ASavedNpcIsSpawnedDressedAsItWasSavedPieceByPiece) {
    const std::wstring folder = session::prepare("outfit-dressing-saved-npc", "");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    for (const auto& [item, slot] : {std::pair{kTee, "tshirts"}, {kCap, "hats"}, {kOwnTop, "tshirts"},
                                     {kOwnCap, "hats"}})
        sim_addMetapedItem(item, category(slot), 3, 0);
    // The cap's files take a second to come in.
    sim_setMetapedItemGame(kCap, kFramesPerSecond, 0, 0, 0);
    const SimPedPiece own[] = {{category("tshirts"), kOwnTop, 0, 0, 1}, {category("hats"), kOwnCap, 0, 0, 1}};
    sim_setModelPieces(kCop, own, 2);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);

    const Entity saved = session::addPedAhead(kCop, 4);
    const SimPedPiece wore[] = {{category("tshirts"), kTee, 0, 0, 1}, {category("hats"), kCap, 0, 0, 1}};
    sim_setPedPieces(saved, wore, 2);
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitForNotification("Saved NPC 1: Officer with 2 pieces"));
    sim_removeEntity(saved);

    session::choose("Officer");
    const std::vector<Entity> before = session::pedsOf({kCop});
    session::choose("Spawn Them");
    ASSERT_TRUE(waitForNotification("Officer is wearing saved NPC 1, exactly as saved"));
    const std::vector<Entity> after = session::pedsOf({kCop});
    ASSERT_EQ(after.size(), before.size() + 1);
    const Entity spawned = after.back();
    EXPECT_EQ(itemsOn(spawned), (std::vector<uint32_t>{kTee, kCap}));
    EXPECT_EQ(session::logCount("wardrobe: saved the look of Officer: 2 pieces, 2 with their own key"), 1);
    EXPECT_EQ(session::logCount("wardrobe: dressed Officer in saved NPC 1: look -1, 2 off, 2 of 2 pieces on (0 already "
                                "on), 0 didn't load, 0 don't fit this body, 0 kept as they couldn't be saved"),
              1);
    EXPECT_EQ(session::logCount("wardrobe: Officer wears exactly the saved 2 pieces"), 1);
    // The last piece went on with the spawned ped, the game's key for its body, normalised, and 1.
    const std::vector<uint64_t> words = session::lastNativeArgs(kPutPieceOn);
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0], spawned.w0);
    EXPECT_EQ(words[1], spawned.w1);
    EXPECT_EQ(static_cast<uint32_t>(words[2]), kCap);
    EXPECT_EQ(words[3], 0xFF0F0001u);
    EXPECT_EQ(words[4], 1u);
    EXPECT_EQ(sim_unknownNativeCount(), 0);
    sim_unloadAllPlugins();
}

}  // namespace

namespace {

constexpr ModelKey kOfficer = 0x000000000C0FFEE2ULL;
// A shipped catalog row: the men's Full Respirator, a mask.
constexpr uint32_t kRespirator = 0x0703D646;

TEST(OutfitDressing, PutClothesBackGivesTheSpawnedOfficerHisOwnClothesAgain) {
    const std::wstring folder = session::prepare("outfit-dressing-clothes-back", "");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Police|a_m_y_cop_02|0x000000000C0FFEE2|name=Officer\n");
    session::playAsJason();
    sim_addModel(kOfficer, SIM_PED, 0, 3);
    sim_addMetapedItem(kRespirator, category("masks"), 3, 0);
    sim_addMetapedItem(kOwnCap, category("masks"), 3, 0);
    sim_addMetapedItem(kOwnTop, category("tshirts"), 3, 0);
    const SimPedPiece own[] = {{category("tshirts"), kOwnTop, 0, 0, 1}, {category("masks"), kOwnCap, 0, 0, 1}};
    sim_setModelPieces(kOfficer, own, 2);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("Spawned Officer"));
    const Entity officer = session::pedsOf({kOfficer}).at(0);
    keypress::tap(session::keyboard(), VK_BACK, 1);
    session::choose("Clothing");
    session::follow({"Clothing", "Masks & Bandanas"});
    session::choose("Full Respirator (Black)");
    ASSERT_TRUE(waitForNotification("Officer: Full Respirator (Black)"));
    EXPECT_EQ(itemsOn(officer), (std::vector<uint32_t>{kRespirator, kOwnTop}));

    keypress::tap(session::keyboard(), VK_BACK, 2);
    session::choose("Put Clothes Back");
    ASSERT_TRUE(waitForNotification("Officer is back in its own clothes"));
    EXPECT_EQ(itemsOn(officer), (std::vector<uint32_t>{kOwnTop, kOwnCap}));
    EXPECT_EQ(session::logCount("wardrobe: put clothes back on Officer: 1 off, 1 of 1 back on, 0 didn't load, 0 without "
                                "a key; look 2 -> 2"),
              1);
    EXPECT_EQ(sim_unknownNativeCount(), 0);
    sim_unloadAllPlugins();
}

}  // namespace
