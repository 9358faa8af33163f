/*
 * Checks the text form of an outfit in both directions, then the step that builds an outfit from
 * what a ped wears. The first tests use plain values: parseOutfit turns text into an Outfit and
 * outfitText writes it again. The later ones use the simulated game of WardrobeTest, where a ped
 * gets pieces, looks are learned and outfitOf reads both. Learned looks and dress records live
 * outside the ped, so the loop over the look cases clears them itself.
 */
#include "wardrobe/outfit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wardrobe/worn.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// A text as read, and the text that reading it and writing it again gives.
struct TextCase {
    const char* text;
    const char* written;
};

// Entries are written in a fixed order whatever order they were read in: look, pieces, pieces off,
// unsaveable, exact, as the last row shows. Numbers too large stop at the highest value of their
// field, and an item of 0 drops its entry. 0000000100000000:00000005 goes too, since the low 32
// bits of its key are 0. In =1:2:0:5:6 only the key is 0, so the piece stays and just its key part
// is lost.
constexpr TextCase kTexts[] = {
    {"", ""},
    {" look:3 , , -0000ABCD", "look:3,-0000ABCD"},
    {"look:", "look:0"},
    {"look:2,look:5", "look:5"},
    {"look:7x", "look:7"},
    {"look:-4", ""},
    {"look:99999999999", "look:2147483647"},
    {"LOOK:1", ""},
    {"\tlook:1\r\n", "look:1"},
    {"-0,?00000000", ""},
    {"-0x1f,?abc", "-0000001F,?00000ABC"},
    {"?123456789AB", "?FFFFFFFF"},
    {"1234", ""},
    {"0000000100000000:00000005", ""},
    {"000000001A2B3C4D:1", "000000001A2B3C4D:00000001"},
    {"FFFFFFFFFFFFFFFFFFFF:1", "FFFFFFFFFFFFFFFF:00000001"},
    {"=1:2", "=00000001:00000002"},
    {"=ABC", ""},
    {"=0:5:1:2:3", ""},
    {"=1:2:0:5:6", "=00000001:00000002"},
    {"=1A:2B:00000000DEADBEEF:000F0001:3:more", "=0000001A:0000002B:00000000DEADBEEF:000F0001:3"},
    {"junk,;;,=,-,?,:", ""},
    {"=1:2,look:2,-5,0000000000000009:0,?6",
     "look:2,0000000000000009:00000000,-00000005,?00000006,=00000001:00000002"},
};

TEST(OutfitText, EveryEntryFormIsReadAsWrittenAndJunkIsSkipped) {
    for (const TextCase& c : kTexts) {
        const std::string written = outfit::outfitText(outfit::parseOutfit(c.text));
        EXPECT_EQ(written, c.written) << "read: " << c.text;
        EXPECT_EQ(outfit::outfitText(outfit::parseOutfit(written)), written) << "read again: " << written;
    }
}

TEST(OutfitText, ReadingBackGivesTheFieldsWithEveryStateLookedUpAgain) {
    outfit::Outfit saved;
    saved.look = 2;
    saved.pieces = {{0x1A2B3C4D, 0, -1}, {0x00AB00001A2B3C4EULL, 0x000F0011, 3}};
    saved.lookPiecesOff = {0x123};
    saved.unsaveable = {0xCAFE};
    // Has a key, unlike plain, which adds key, word and body to the text; 0x7000 and the offset 4
    // are left out of it.
    metaped::Piece keyed{0x51, 0x52, 0x7000, 0x00AB000000000051ULL, 0x000F0011, 1, 4};
    metaped::Piece plain{0x61, 0x62, 0x7000, 0, 0, -1, -1};
    metaped::Piece slotWithoutKey{0x71, 0x72, 0, 0, 9, 2, 8};
    saved.exact = {keyed, plain, slotWithoutKey};
    const std::string text = outfit::outfitText(saved);
    EXPECT_EQ(text,
              "look:2,000000001A2B3C4D:00000000,00AB00001A2B3C4E:000F0011,-00000123,?0000CAFE,"
              "=00000051:00000052:00AB000000000051:000F0011:1,=00000061:00000062,"
              "=00000071:00000072:0000000000000000:00000009:2");
    EXPECT_TRUE(outfit::hasExactPieces(text));
    const outfit::Outfit read = outfit::parseOutfit(text);
    EXPECT_EQ(read.look, 2);
    ASSERT_EQ(read.pieces.size(), 2u);
    EXPECT_EQ(read.pieces[1].key, 0x00AB00001A2B3C4EULL);
    EXPECT_EQ(read.pieces[1].word, 0x000F0011u);
    EXPECT_EQ(read.pieces[0].body, -1);
    EXPECT_EQ(read.pieces[1].body, -1);
    EXPECT_EQ(read.lookPiecesOff, std::vector<uint32_t>{0x123});
    EXPECT_EQ(read.unsaveable, std::vector<uint32_t>{0xCAFE});
    ASSERT_EQ(read.exact.size(), 3u);
    EXPECT_EQ(read.exact[0].key, keyed.key);
    EXPECT_EQ(read.exact[0].keyWord, keyed.keyWord);
    EXPECT_EQ(read.exact[0].keyBody, 1);
    // Offset 4 was not in the text, so it can't come back: a piece read with a key gets 0, one
    // without gets -1.
    EXPECT_EQ(read.exact[0].keyOffset, 0);
    EXPECT_EQ(read.exact[0].record, 0u);
    EXPECT_EQ(read.exact[1].keyBody, -1);
    EXPECT_EQ(read.exact[1].keyOffset, -1);
    // A slot set with a key of 0 comes back without one, and loses its key part at the next write.
    EXPECT_EQ(read.exact[2].keyOffset, -1);
    // The text before the last piece is the same in both writings, so an offset found in the first
    // cuts the second at the same place.
    EXPECT_EQ(outfit::outfitText(read).substr(text.rfind(",=")), ",=00000071:00000072");
}

TEST(OutfitText, TheExactPartStandsAloneOrAfterACommaAndTheEmptyOutfitIsTheEmptyText) {
    EXPECT_EQ(outfit::outfitText(outfit::Outfit{}), "");
    const outfit::Outfit empty = outfit::parseOutfit("");
    EXPECT_EQ(empty.look, -1);
    EXPECT_TRUE(empty.pieces.empty() && empty.lookPiecesOff.empty() && empty.unsaveable.empty() && empty.exact.empty());

    outfit::Outfit exactOnly;
    exactOnly.exact = {metaped::Piece{0xA, 0xB, 0, 0, 0, -1, -1}};
    EXPECT_EQ(outfit::outfitText(exactOnly), "=0000000A:0000000B");
    EXPECT_TRUE(outfit::hasExactPieces(outfit::outfitText(exactOnly)));
    // The list from exactPiecesText starts with a comma, ready to follow other entries; outfitText
    // has to leave that comma out when nothing stands before it.
    EXPECT_EQ(outfit::exactPiecesText(exactOnly.exact), ",=0000000A:0000000B");
    EXPECT_FALSE(outfit::hasExactPieces("look:1,-0000000A"));
    EXPECT_TRUE(outfit::hasExactPieces("look:1,=0000000A:0000000B"));

    std::vector<metaped::Piece> read;
    // The result says whether the entry has the = of the exact form, not whether a piece came of
    // it. =ABC is claimed but adds nothing, while 1:2 is left for the other forms.
    EXPECT_TRUE(outfit::parseExactPiece("=ABC", &read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(outfit::parseExactPiece("1:2", &read));
    EXPECT_FALSE(outfit::parseExactPiece("", &read));
    EXPECT_TRUE(outfit::parseExactPiece("=1:2", &read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].item, 1u);
    EXPECT_EQ(read[0].category, 2u);
    EXPECT_EQ(read[0].key, 0u);
    EXPECT_EQ(read[0].keyWord, 0u);
    EXPECT_EQ(read[0].keyBody, -1);
    EXPECT_EQ(read[0].keyOffset, -1);

    std::string list;
    outfit::appendListItem(&list, "a");
    outfit::appendListItem(&list, "b");
    EXPECT_EQ(list, "a,b");
}

TEST(OutfitText, AHugeOutfitIsReadWhole) {
    outfit::Outfit big;
    // Starts at 1 because entries with item 0 are dropped on reading, which would make the counts
    // fall short of 20000.
    for (uint32_t i = 1; i <= 20000; ++i) {
        big.pieces.push_back({i, i, -1});
        big.lookPiecesOff.push_back(i);
        big.unsaveable.push_back(i);
        // Key i is never 0 and the offset is 0, not -1, so the piece keeps its key part and the
        // second writing can match the first.
        big.exact.push_back(metaped::Piece{i, i, 0, i, i, 0, 0});
    }
    const std::string text = outfit::outfitText(big);
    const outfit::Outfit read = outfit::parseOutfit(text);
    EXPECT_EQ(read.pieces.size(), 20000u);
    EXPECT_EQ(read.lookPiecesOff.size(), 20000u);
    EXPECT_EQ(read.unsaveable.size(), 20000u);
    EXPECT_EQ(read.exact.size(), 20000u);
    EXPECT_EQ(outfit::outfitText(read), text);
}

// ---- outfitOf ----

constexpr uint32_t kLoose1 = 0x0BAD0001, kLoose2 = 0x0BAD0002, kLoose3 = 0x0BAD0003, kKeyed = 0x0BAD0010;

struct OutfitOfTest : WardrobeTest {
    // Loose pieces have no key of their own; kKeyed and the catalog's kTee have one.
    static Entity pedWearing(std::vector<uint32_t> loose) {
        const Entity ped = addPed();
        // The last number is 1 where the game keeps a key beside the piece and 0 where it doesn't.
        std::vector<SimPedPiece> pieces = {{h("tshirts"), kTee, 0, 0, 1}, {h("hats"), kKeyed, 0, 0, 1}};
        for (uint32_t item : loose) pieces.push_back({h("hats"), item, 0, 0, 0});
        sim_setPedPieces(ped, pieces.data(), static_cast<int>(pieces.size()));
        return ped;
    }
};

// Which learned looks, and what outfitOf then takes.
struct LookCase {
    const char* what;
    std::vector<uint32_t> loose;
    wardrobe::ModelLooks looks;
    bool matchLook;
    // -1 leaves the dress record alone; in look below, -1 means that no look is taken.
    int lookPutOn;
    int look;
    std::vector<uint32_t> lookPiecesOff;
    std::vector<uint32_t> unsaveable;
};

TEST_F(OutfitOfTest, TheLookHoldingEveryCandidateAndMostOfTheWornSetWins) {
    // Candidates are the loose pieces, and a look scores by how many worn pieces it holds. In the
    // fourth row look 1 scores 1 with kLoose1, and look 4 scores 2 with kLoose1 and kKeyed; its
    // kLoose3 isn't worn and goes into lookPiecesOff. Unworn pieces cost nothing, so looks 3 and 5
    // tie at 1. A learned look that was put on last is taken even if it holds no candidate, as
    // with look 6.
    const std::vector<LookCase> cases = {
        {"no candidates", {}, {{1, {kTee, kKeyed}}}, true, -1, -1, {}, {}},
        {"not asked to match", {kLoose1}, {{1, {kLoose1}}}, false, -1, -1, {}, {kLoose1}},
        {"no look holds every candidate", {kLoose1, kLoose2}, {{1, {kLoose1}}, {2, {kLoose2}}}, true, -1, -1, {},
         {kLoose1, kLoose2}},
        {"the higher score wins", {kLoose1}, {{1, {kLoose1}}, {4, {kLoose1, kLoose3, kKeyed}}}, true, -1, 4,
         {kLoose3}, {}},
        {"a tie keeps the lower look", {kLoose1}, {{3, {kLoose1, kLoose3}}, {5, {kLoose1}}}, true, -1, 3, {kLoose3}, {}},
        {"the look put on last", {kLoose1}, {{1, {kLoose1}}, {6, {kLoose2}}}, true, 6, 6, {kLoose2}, {kLoose1}},
        {"a look put on that isn't learned", {kLoose1}, {{1, {kLoose1}}}, true, 7, 1, {}, {}},
    };
    for (const LookCase& c : cases) {
        look_items::resetState();
        learnLooks(0x1001, c.looks);
        const Entity ped = pedWearing(c.loose);
        if (c.lookPutOn >= 0) dress_records::pedDressRecord(ped).lookPutOn = c.lookPutOn;
        const outfit::Outfit got = outfit::outfitOf(ped, c.matchLook);
        EXPECT_EQ(got.look, c.look) << c.what;
        EXPECT_EQ(got.lookPiecesOff, c.lookPiecesOff) << c.what;
        EXPECT_EQ(got.unsaveable, c.unsaveable) << c.what;
        EXPECT_TRUE(got.exact.empty()) << c.what;
        // The look's own pieces are not listed again as pieces.
        const std::vector<uint32_t> inLook = c.look >= 0 ? c.looks.at(c.look) : std::vector<uint32_t>{};
        const bool keyedInLook = std::find(inLook.begin(), inLook.end(), kKeyed) != inLook.end();
        // The ped wears two keyed pieces, kTee and kKeyed. No look taken here holds kTee, so only
        // kKeyed can drop out.
        EXPECT_EQ(got.pieces.size(), keyedInLook ? 1u : 2u) << c.what;
        sim_removeEntity(ped);
        // Keeps a recorded look such as 6 from reaching the next row.
        dress_records::resetState();
    }
}

TEST_F(OutfitOfTest, PiecesGoByTheirOwnKeyOrTheCatalogsItemAndAnUnreadablePedIsEmpty) {
    const Entity ped = pedWearing({kLoose1});
    const std::vector<worn::PedPiece> worn = worn::pedPieces(ped, nullptr);
    const outfit::Outfit got = outfit::outfitOf(ped, true);
    EXPECT_EQ(got.look, -1);
    ASSERT_EQ(got.pieces.size(), 2u);
    EXPECT_EQ(got.pieces[0].key, worn[0].key.key);
    EXPECT_EQ(got.pieces[1].key, worn[1].key.key);
    EXPECT_EQ(got.pieces[1].word, worn[1].key.word);
    EXPECT_EQ(static_cast<uint32_t>(got.pieces[1].key), kKeyed);
    EXPECT_EQ(got.unsaveable, std::vector<uint32_t>{kLoose1});

    // A catalog piece the game keeps no key beside goes by its item hash.
    const SimPedPiece tee{h("tshirts"), kTee, 0, 0, 0};
    sim_setPedPieces(ped, &tee, 1);
    const outfit::Outfit byItem = outfit::outfitOf(ped, true);
    ASSERT_EQ(byItem.pieces.size(), 1u);
    EXPECT_EQ(byItem.pieces[0].key, kTee);
    EXPECT_EQ(byItem.pieces[0].word, 0u);
    EXPECT_EQ(byItem.pieces[0].body, -1);

    // A count of -1 makes the components unreadable, and the outfit must then be empty rather than
    // hold the tee set above.
    sim_setPedComponents(ped, nullptr, -1);
    EXPECT_EQ(outfit::outfitText(outfit::outfitOf(ped, true)), "");
    sim_removeEntity(ped);
}

}  // namespace
