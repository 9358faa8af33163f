/*
 * Checks how the story characters' wardrobes are read out of a simulated inventory tree and what
 * is then worked out from them. The tests build a tree with giveWardrobe, choose a character
 * through fixedCharacter() (1 for Jason, 2 for Lucia, 0 for whoever the player is) and call
 * readStoryWardrobe, which fills one shared cache. The lookups, the outfit text and the look
 * comparison answer from that cache, so a changed tree or a switched character needs another read
 * before they are asked. Taking displaced pieces off runs in a worker, because that walk waits for
 * frames between its changes.
 */
#include "wardrobe/story_wardrobe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/natives/player.h"
#include "wardrobe/dress_rules.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;
using clothing::kJasonBody;
using clothing::kLuciaBody;

// These pick out whose last call sim_lastNativeArgs reports. Both tests that use them also expect
// four arguments, so a change in how either native is called shows up there first.
constexpr uint64_t kChildRecord = 0xD4C7C4BB3265B7A0ULL;
constexpr uint64_t kSetWorn = 0x7AD89F2F8CBCEE1DULL;

// Both story peds are separate from the simulator's own player ped. With fixedCharacter() at 0
// neither of them is therefore found through the player, which some tests rely on and others
// change by tying the player's ped to a character.
struct StoryWardrobeTest : WardrobeTest {
    Entity jason, lucia;
    void SetUp() override {
        WardrobeTest::SetUp();
        jason = addPed(0x7A50);
        lucia = addPed(0x1C1A);
        sim_setStoryPed(kJason, jason);
        sim_setStoryPed(kLucia, lucia);
    }
    // The inventory trees are looked up by ped, so they are cleared while the peds still exist;
    // the base fixture is torn down last, the reverse of SetUp.
    void TearDown() override {
        sim_clearInventoryTree(jason);
        sim_clearInventoryTree(lucia);
        sim_removeEntity(jason);
        sim_removeEntity(lucia);
        WardrobeTest::TearDown();
    }
};

// Keeps the order of the walk and includes unworn entries and the body item, so comparing against
// it checks the order as well as the contents.
std::vector<uint32_t> entryItems(const story_wardrobe::Wardrobe& wardrobe) {
    std::vector<uint32_t> items;
    for (const auto& entry : wardrobe.entries) items.push_back(entry.item);
    return items;
}

// Reads Jason's wardrobe, then Lucia's, through the same cache. The second read has to replace the
// owner, the entries and the text made from them, with nothing of Jason's left over.
TEST_F(StoryWardrobeTest, ReadsBothWardrobesWithTheirWornMarksAndOutfitText) {
    giveWardrobe(jason, {{kTee, true}, {kJasonBody, true}, {kJacket, false}, {kPants, true}});
    giveWardrobe(lucia, {{kLuciaBody, true}, {kBra, true}, {kDress, false}});
    story_wardrobe::fixedCharacter() = 1;
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe()) << story_wardrobe::cache().readError;
    const story_wardrobe::StoryWardrobeCache& cache = story_wardrobe::cache();
    EXPECT_EQ(cache.isJason, 1);
    EXPECT_EQ(cache.wardrobe.owner, 1);
    EXPECT_EQ(entryItems(cache.wardrobe), (std::vector<uint32_t>{kTee, kJasonBody, kJacket, kPants}));
    // The text lists the worn entries in wardrobe order and keeps the body item: tee, body, pants.
    // The jacket lies between the last two in the tree but isn't worn, so it is skipped.
    EXPECT_EQ(story_wardrobe::storyWornText(), "7E570010,28B9713F,7E570050");
    EXPECT_TRUE(story_wardrobe::findWardrobeEntry(kTee)->worn);
    EXPECT_FALSE(story_wardrobe::findWardrobeEntry(kJacket)->worn);
    EXPECT_EQ(story_wardrobe::findWardrobeEntry(kDress), nullptr);
    EXPECT_EQ(story_wardrobe::wornLabelsInCategory(cTees), "Test Tee (Red)");
    EXPECT_EQ(story_wardrobe::wornLabelsInCategory(cOtherClothing), "");

    story_wardrobe::fixedCharacter() = 2;
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_EQ(story_wardrobe::cache().isJason, 0);
    EXPECT_EQ(story_wardrobe::cache().wardrobe.owner, 0);
    EXPECT_EQ(story_wardrobe::storyWornText(), "F31883A7,7E570030");
    EXPECT_EQ(story_wardrobe::characterName(), "Lucia");
    // The walk reads each child through the child native with the inventory, the parent's handle and
    // the index, into a record of the game's size.
    uint64_t words[8] = {};
    ASSERT_EQ(sim_lastNativeArgs(kChildRecord, words, 8), 4);
    EXPECT_EQ(words[0], story_wardrobe::cache().wardrobe.inventory);
    // Lucia's wardrobe has three entries, indexes 0 to 2, so the last child asked for is index 2.
    EXPECT_EQ(words[2], 2u);
}

// An empty list can mean nothing worn or nothing read, and readOk tells the two apart. The
// player's ped is tied to no story character at first, so the read fails; once it is tied to Jason
// the same call succeeds.
TEST_F(StoryWardrobeTest, TheWornItemsOfThePlayersCharacterLeaveTheBodyOut) {
    giveWardrobe(jason, {{kTee, true}, {kJasonBody, true}, {kJacket, false}});
    bool readOk = true;
    EXPECT_TRUE(story_wardrobe::storyWornItems(&readOk).empty());
    EXPECT_FALSE(readOk);
    const Entity player = sim_playerPed();
    sim_setStoryPed(kJason, player);
    giveWardrobe(player, {{kTee, true}, {kJasonBody, true}, {kShoes, true}});
    // Unlike storyWornText, this list drops the body item: three entries are worn but two come
    // back.
    EXPECT_EQ(story_wardrobe::storyWornItems(&readOk), (std::vector<uint32_t>{kTee, kShoes}));
    EXPECT_TRUE(readOk);
    EXPECT_EQ(story_wardrobe::fixedCharacter(), 0);
    sim_clearInventoryTree(player);
    sim_setStoryPed(kJason, jason);
}

// The last argument of readWardrobe asks for an owner: 1 for Jason, 0 for Lucia, -1 to decide from
// the ped. The first wardrobe whose owner matches is the one returned.
TEST_F(StoryWardrobeTest, TheOwnerIsToldByTheBodyItemAndTheLastOneWins) {
    // One inventory holding three wardrobes: Lucia's, a mixed one (Lucia's body after Jason's), Jason's.
    const int container = sim_addInventoryNode(jason, 0, story_wardrobe::kContainerType, 0);
    sim_addInventoryNode(jason, 0, 0x12340000, 0);  // a node of another type, never walked
    giveWardrobe(jason, {{kLuciaBody, false}, {kBra, true}}, container);
    // Lucia's body comes after Jason's here, so this wardrobe counts as Lucia's. Asking for Jason
    // must pass over it and reach the third; asking for Lucia stops at the first, before this one.
    giveWardrobe(jason, {{kJasonBody, false}, {kLuciaBody, false}, {kDress, true}}, container);
    giveWardrobe(jason, {{kTee, true}, {kJasonBody, false}}, container);
    story_wardrobe::Wardrobe out;
    std::string why;
    ASSERT_TRUE(story_wardrobe::readWardrobe(jason, &out, &why, 1));
    EXPECT_EQ(entryItems(out), (std::vector<uint32_t>{kTee, kJasonBody}));
    ASSERT_TRUE(story_wardrobe::readWardrobe(jason, &out, &why, 0));
    EXPECT_EQ(entryItems(out), (std::vector<uint32_t>{kLuciaBody, kBra}));
    // Decided from the ped: Jason's unless the game ties it to Lucia.
    ASSERT_TRUE(story_wardrobe::readWardrobe(jason, &out, &why, -1));
    EXPECT_EQ(out.owner, 1);
    sim_clearInventoryTree(jason);
    // A lone wardrobe with both bodies counts as Lucia's, so asking for Jason finds no match. The
    // read still succeeds with the first one found, and out.owner is how a caller learns it got
    // the other character's.
    giveWardrobe(jason, {{kJasonBody, false}, {kLuciaBody, false}});
    ASSERT_TRUE(story_wardrobe::readWardrobe(jason, &out, &why, 1));
    EXPECT_EQ(out.owner, 0);  // none is Jason's: the first found
}

// Each case stops at a different point: a ped with no tree at all, a container holding no
// wardrobe, and a wardrobe item lying under a node that isn't a container. The entries must stay
// empty in all three.
TEST_F(StoryWardrobeTest, ReadFailuresSayWhy) {
    const Entity stranger = addPed();
    struct Case {
        Entity ped;
        std::function<void()> setUp;
        const char* why;
    };
    const Case cases[] = {
        {stranger, [] {}, "this ped has no wardrobe (only the story characters do)"},
        {jason, [&] { sim_addInventoryNode(jason, 0, story_wardrobe::kContainerType, 0); },
         "no wardrobe in this character's inventory"},
        {lucia, [&] { sim_addInventoryNode(lucia, sim_addInventoryNode(lucia, 0, 0x12340000, 0),
                                           story_wardrobe::kWardrobeItem, 0); },
         "no character wardrobe found"},
    };
    for (const Case& c : cases) {
        c.setUp();
        story_wardrobe::Wardrobe out;
        std::string why;
        EXPECT_FALSE(story_wardrobe::readWardrobe(c.ped, &out, &why, 1));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(out.entries.empty());
    }
    // The reason is optional: a null pointer for it is accepted, and a failed read leaves the
    // inventory at kNoInventory.
    story_wardrobe::Wardrobe out;
    story_wardrobe::readWardrobe(stranger, &out, nullptr, 1);
    EXPECT_EQ(out.inventory, story_wardrobe::kNoInventory);
    sim_removeEntity(stranger);
}

// The child counts are only what the simulator claims; the tree itself stays small. That makes
// each of the three levels (root, container, wardrobe) exceed its cap without building thousands
// of nodes.
TEST_F(StoryWardrobeTest, TheWalksReadUpToTheirCapsAndSaySoOnce) {
    const std::vector<int> entries = giveWardrobe(jason, {{kTee, true}, {kJasonBody, true}});
    // Relies on nodes being numbered in the order they are added: the container, then the
    // wardrobe, then its entries. One before the first entry is the wardrobe, and two before it is
    // the container.
    const int wardrobeNode = entries.front() - 1;
    sim_setInventoryChildCountShown(jason, 0, 500);
    sim_setInventoryChildCountShown(jason, wardrobeNode - 1, 900);
    sim_setInventoryChildCountShown(jason, wardrobeNode, 20000);
    story_wardrobe::Wardrobe out;
    ASSERT_TRUE(story_wardrobe::readWardrobe(jason, &out, nullptr, 1));
    // Read a second time on purpose: the counts of 1 below then show that each warning is logged
    // once and not at every read.
    ASSERT_TRUE(story_wardrobe::readWardrobe(jason, &out, nullptr, 1));
    EXPECT_EQ(entryItems(out), (std::vector<uint32_t>{kTee, kJasonBody}));
    EXPECT_EQ(linesWith("wardrobe: the inventory root lists 500, more than the 64 read"), 1);
    EXPECT_EQ(linesWith("wardrobe: a container lists 900, more than the 256 read"), 1);
    EXPECT_EQ(linesWith("wardrobe: a wardrobe lists 20000, more than the 8192 read"), 1);
    // The child native was asked 64 + 256 + 8192 times in a read, no more.
    const uint64_t before = sim_nativeCallCount();
    story_wardrobe::readWardrobe(jason, &out, nullptr, 1);
    // The caps add up to 64 + 256 + 8192 = 8512 child calls, and 16 more are allowed for the other
    // natives a read needs. The lower bound shows that the walk goes on past children that give no
    // record, since just two entries exist.
    EXPECT_LE(sim_nativeCallCount() - before, 64u + 256u + 8192u + 16u);
    EXPECT_GE(sim_nativeCallCount() - before, 8192u);
}

// A nonzero answer from setWornInWardrobe doesn't prove that the mark changed. Code that depends
// on the mark has to read the wardrobe again, as the end of this test does.
TEST_F(StoryWardrobeTest, TheWornMarkTakesTheHandleAndZerosAndItsAnswerIsNoPromise) {
    const std::vector<int> nodes = giveWardrobe(jason, {{kTee, true}, {kJasonBody, true}});
    story_wardrobe::fixedCharacter() = 1;
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    const story_wardrobe::StoryWardrobeCache& cache = story_wardrobe::cache();
    const story_wardrobe::Handle tee = cache.wardrobe.entries[0].handle;
    EXPECT_NE(story_wardrobe::setWornInWardrobe(cache.wardrobe.inventory, &tee, false, 0), 0u);
    uint64_t words[8] = {};
    ASSERT_EQ(sim_lastNativeArgs(kSetWorn, words, 8), 4);
    EXPECT_EQ(words[0], cache.wardrobe.inventory);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(sim_inventoryNodeWorn(jason, nodes[0]), 0);
    // From here the simulator ignores a new mark on the tee while the native still answers
    // nonzero. The tee was just taken off, so the next read must find it unworn despite that
    // answer.
    sim_setInventoryNodeWornRefused(jason, nodes[0], 1);
    EXPECT_NE(story_wardrobe::setWornInWardrobe(cache.wardrobe.inventory, &tee, true, 0), 0u);
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_FALSE(story_wardrobe::findWardrobeEntry(kTee)->worn);
}

// A piece already worn under the same item isn't displaced by itself: asking for the bra while it
// is on takes off just the tee. An item the rules don't know, the last case, takes nothing off.
TEST_F(StoryWardrobeTest, APieceTakesOffTheWornEntriesItDisplaces) {
    struct Case {
        uint32_t item;
        std::vector<uint32_t> takenOff;
    };
    // Worn: a tee, a jacket, a bra, pants, shoes; a dress (0x03) takes the tee and the pants, a bra
    // (0x11) the tee, an outfit (0x0F) everything but bra and shoes, the shades nothing.
    const Case cases[] = {
        {kDress, {kTee, kPants}},
        {kBra, {kTee}},
        {kSuit, {kTee, kJacket, kPants}},
        {kShades, {}},
        {0x7E57FFFF, {}},
    };
    for (const Case& c : cases) {
        // The previous case cleared worn marks in this tree, so it is built again; otherwise later
        // cases would start with pieces missing and find less to take off.
        sim_clearInventoryTree(lucia);
        giveWardrobe(lucia, {{kLuciaBody, true}, {kTee, true}, {kJacket, true}, {kOtherHat, false}, {kBra, true},
                             {kPants, true}, {kShoes, true}});
        story_wardrobe::fixedCharacter() = 2;
        ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
        std::vector<uint32_t> taken;
        ASSERT_GT(runInWorker([&] { taken = dress_rules::takeOffConflicting(c.item); }), 0);
        EXPECT_EQ(taken, c.takenOff) << std::hex << c.item;
        // The cache still holds the marks from before the walk, so they are read again before
        // being checked.
        ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
        for (uint32_t item : c.takenOff) EXPECT_FALSE(story_wardrobe::findWardrobeEntry(item)->worn) << std::hex << item;
        EXPECT_TRUE(story_wardrobe::findWardrobeEntry(kLuciaBody)->worn);
    }
}

// The walk waits a frame after each change, and the UI script may read the wardrobe again meanwhile
// (the Wardrobe page showing the other character), which replaces the cache: what the walk goes on
// with is its own copy.
TEST_F(StoryWardrobeTest, TheDisplacedEntriesAreWalkedWhileTheWardrobeIsReadAgain) {
    giveWardrobe(lucia, {{kLuciaBody, true}, {kTee, true}, {kJacket, true}, {kPants, true}, {kShoes, true}});
    // Jason's list is longer and ordered differently, so a position kept from Lucia's list would
    // hit another item: index 3 is the pants in hers and the shades in his.
    giveWardrobe(jason, {{kJasonBody, true}, {kShoes, true}, {kHat, true}, {kShades, true}, {kJacket, true},
                         {kCut, true}, {kOtherHat, true}, {kWomensTee, true}, {kBothBodies, true}});
    story_wardrobe::fixedCharacter() = 2;
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    std::vector<uint32_t> taken;
    // Leaves the cache holding Jason's entries but sets the character back to Lucia, so the walk
    // goes on for the right character with nothing but its own copy of her entries.
    const auto readJasons = [](int) {
        story_wardrobe::fixedCharacter() = 1;
        story_wardrobe::readStoryWardrobe();
        story_wardrobe::fixedCharacter() = 2;
    };
    ASSERT_GT(runInWorker([&] { taken = dress_rules::takeOffConflicting(kDress); }, readJasons), 0);
    EXPECT_EQ(taken, (std::vector<uint32_t>{kTee, kPants}));
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_FALSE(story_wardrobe::findWardrobeEntry(kTee)->worn);
    EXPECT_FALSE(story_wardrobe::findWardrobeEntry(kPants)->worn);
    EXPECT_TRUE(story_wardrobe::findWardrobeEntry(kJacket)->worn);
}

// Two of the four worn entries count as clothing, the tee and the pants; the body and kCut are
// left out of the total. The answer is true only when the whole total is on the look.
TEST_F(StoryWardrobeTest, TheWardrobesClothingIsOnTheLookWhenEveryWornPieceIs) {
    giveWardrobe(jason, {{kJasonBody, true}, {kTee, true}, {kPants, true}, {kCut, true}});
    story_wardrobe::fixedCharacter() = 1;
    std::string text = "untouched";
    dress(jason, {{"tshirts", kTee}, {"basetops", 0x7E57B001}, {"basebottoms", 0x7E57B002}});
    EXPECT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_FALSE(story_wardrobe::wardrobeClothingOnLook(jason, &text));
    EXPECT_EQ(text, "1 of 2 wardrobe clothing pieces on the look");
    dress(jason, {{"tshirts", kTee}, {"pants", kPants}});
    EXPECT_TRUE(story_wardrobe::wardrobeClothingOnLook(jason, &text));
    EXPECT_EQ(text, "2 of 2 wardrobe clothing pieces on the look");
    sim_setOutfitOverride(kJason, 1);
    // With an outfit override on, the function answers false before it writes to the text, so a
    // caller mustn't take the text as filled in whenever the answer is false.
    text = "untouched";
    EXPECT_FALSE(story_wardrobe::wardrobeClothingOnLook(jason, &text));
    EXPECT_EQ(text, "untouched");
    sim_setOutfitOverride(kJason, 0);
    sim_clearInventoryTree(jason);
    // With no countable piece worn the result is 0 of 0, which must answer false: an empty total
    // is not a match.
    giveWardrobe(jason, {{kJasonBody, true}, {kCut, true}});
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_FALSE(story_wardrobe::wardrobeClothingOnLook(jason, &text));
    EXPECT_EQ(text, "0 of 0 wardrobe clothing pieces on the look");
}

// A ped that is neither story character is named by its model as sixteen hex digits, and an empty
// entity is named "none".
TEST_F(StoryWardrobeTest, WhichCharacterAndTheirNames) {
    EXPECT_EQ(story_wardrobe::pedName(jason), "Jason");
    EXPECT_EQ(story_wardrobe::pedName(Entity{}), "none");
    const Entity stranger = addPed(0xABCDEF);
    EXPECT_EQ(story_wardrobe::storyNameOf(stranger), "0x0000000000ABCDEF");
    EXPECT_FALSE(story_wardrobe::isStoryCharacterPed(stranger));
    EXPECT_TRUE(story_wardrobe::isStoryCharacterPed(lucia));
    EXPECT_EQ(story_wardrobe::pedName(stranger), "0x0000000000ABCDEF");
    // Fixed by the page, whoever the player is.
    story_wardrobe::fixedCharacter() = 2;
    EXPECT_FALSE(story_wardrobe::isJason());
    EXPECT_EQ(story_wardrobe::storyCharacterPed(), lucia);
    story_wardrobe::fixedCharacter() = 0;
    // The player's ped is neither: the ped the game ties it to, else its sex.
    EXPECT_TRUE(story_wardrobe::isJason());
    // The ped is still male here, so a false answer can only come from the tie to Lucia, which
    // shows that the tie outranks the sex.
    sim_setPedCharacter(sim_playerPed(), kLucia);
    EXPECT_FALSE(story_wardrobe::isJason());
    sim_setPedCharacter(sim_playerPed(), 0);
    sim_setPedMale(sim_playerPed(), 0);
    EXPECT_FALSE(story_wardrobe::isJason());
    sim_setPedMale(sim_playerPed(), 1);
    sim_removeEntity(stranger);
}

// The refusal depends on the wearLookOnPlayer slot and notifies the player as well as answering
// true. The donor's model matches no known character, so the message shows it in hex.
TEST_F(StoryWardrobeTest, TheRefusalWhileAnotherCharactersLookIsOn) {
    EXPECT_FALSE(story_wardrobe::refuseWhileLookOn());
    wardrobe::slots().wearLookOnPlayer = [] { return true; };
    wardrobe::slots().wearLookDonorModel = [] { return ModelKey{0x77}; };
    story_wardrobe::fixedCharacter() = 1;
    EXPECT_TRUE(story_wardrobe::refuseWhileLookOn());
    ASSERT_GE(sim_notificationCount(), 1);
    EXPECT_STREQ(sim_notification(sim_notificationCount() - 1),
                 "Jason is wearing 0x0000000000000077's look (Wear Their Look): Revert it first in Model Changer > Wear Their "
                 "Look, or pick another of their looks there");
}

}  // namespace

namespace {

using namespace wardrobe_support;

// Follows the outfit text as parts are added behind the wardrobe items: live pieces, the look, the
// borrowed look and the exact pieces. Each part appears only while what it describes is really on
// the ped.
TEST_F(StoryWardrobeTest, TheOutfitTextCarriesLivePiecesAndTheLookStillWorn) {
    learnLooks(0x1C1A, {{3, {kHat, kTee}}});
    giveWardrobe(lucia, {{kTee, true}, {clothing::kLuciaBody, true}, {kBra, false}});
    dress(lucia, {{"tshirts", kTee}, {"hats", kHat}, {"shades", kShades}});
    story_wardrobe::fixedCharacter() = 2;
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_EQ(story_wardrobe::currentStoryOutfit(), "7E570010,F31883A7");
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(lucia);
    // The record claims two pieces, but the ped wears only the shades, so the shoes are dropped
    // and one live piece remains.
    record.piecesPutOn = {kShades, kShoes};
    record.lookPutOn = 3;
    EXPECT_EQ(story_wardrobe::storyLivePieces().size(), 1u);
    EXPECT_EQ(story_wardrobe::storyWornText(), "7E570010,F31883A7,live:7E570080,look:3");
    // Look 3 was learned as hat and tee. Without the hat it is no longer fully worn, so its part
    // leaves the text although the record still says 3.
    dress(lucia, {{"tshirts", kTee}, {"shades", kShades}});
    EXPECT_EQ(story_wardrobe::storyWornText(), "7E570010,F31883A7,live:7E570080");
    wardrobe::slots().exactPiecesText = [](const std::vector<metaped::Piece>& pieces) {
        return ",exact:" + std::to_string(pieces.size());
    };
    wardrobe::slots().wearLookOnPlayer = [] { return true; };
    wardrobe::slots().wearLookDonorModel = [] { return ModelKey{0xAB}; };
    wardrobe::slots().wearLookDonorLook = [] { return 2; };
    // The donor is written as its model in sixteen hex digits and its look number. The 2 after
    // "exact:" comes from the stub, which counts the pieces handed to it: the tee and the shades.
    EXPECT_EQ(story_wardrobe::currentStoryOutfit(), "7E570010,F31883A7,live:7E570080,wear:00000000000000AB:2,exact:2");
    sim_clearInventoryTree(lucia);
    giveWardrobe(lucia, {{clothing::kLuciaBody, false}});
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    // With the body unworn, no recorded pieces and the slots reset, no part has anything to say,
    // and the text is empty, not a row of separators.
    dress_records::pedDressRecord(lucia).piecesPutOn.clear();
    wardrobe::slots() = wardrobe::Slots{};
    EXPECT_EQ(story_wardrobe::storyWornText(), "");
}

}  // namespace
