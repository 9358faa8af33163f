/*
 * Checks how saved outfits are kept in a file on disk: what a save keeps or drops, how slots and
 * their counts are read, how older model keys become slots, and when the original outfit is
 * recorded. Most tests write raw text with putFile or fill the settings, call the function under
 * test, then look at the file, the settings, the log or the last notification. The fixture deletes
 * the file before and after each test, so tests don't depend on each other's file.
 */
#include "wardrobe/outfits_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/file_writer.h"
#include "core/files.h"
#include "ui/menu.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// Compared in full with the start of a saved file, so it has to change together with the text
// saveOutfits writes.
constexpr char kHeader[] =
    "# Quorvane saved outfits: jason_N / lucia_N: the item ids each story character wears (Wardrobe > Outfits);\n"
    "# slot.N = model|outfit: an outfit of any ped, with its model (0.10.0; see docs/DEVELOPING.md);\n"
    "# =item:category[:key] every piece worn when it was saved (0.11.0, put back 1:1); count.* how many slots\n";

struct OutfitsFileTest : WardrobeTest {
    void SetUp() override {
        WardrobeTest::SetUp();
        removeFile();
    }
    // The handle doesn't share deletion, so it must be closed before the file can be removed.
    void TearDown() override {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        removeFile();
        WardrobeTest::TearDown();
    }
    static void removeFile() { DeleteFileW(outfits_file::outfitsPath().c_str()); }
    // Has to return void, as ASSERT_TRUE doesn't compile in a function that returns a value.
    static void putFile(const std::string& text) { ASSERT_TRUE(util::writeFile(outfits_file::outfitsPath(), text)); }
    static std::string fileText() { return util::readText(outfits_file::outfitsPath()); }
    // Held open by a program that shares it for reading only: it reads, but nothing replaces it.
    HANDLE held = INVALID_HANDLE_VALUE;
    // Needs the file to be there already because of OPEN_EXISTING, so putFile comes first.
    void holdReadOnly() {
        held = CreateFileW(outfits_file::outfitsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    static std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(OutfitsFileTest, AWriteKeepsTheOutfitKeyFormsInOrderAndNamesEachHandAddedKeyItDrops) {
    util::Settings ini;
    // Key forms are matched exactly: the space in slot. 3 or the capital in Slot.4 is enough to
    // get a key dropped. Filling pairs directly fixes the order that the saved file must follow.
    ini.pairs = {{"slot.2", "a_m_y_cop_01|look:1"}, {"note", "mine"},          {"jason_1", "7E570010"},
                 {"slot.1", ""},                    {"lucia_story", "0000ABCD"}, {"slot. 3", "x|look:1"},
                 {"Slot.4", "x|look:2"},            {"model.x_1", "look:2"},     {"count.slots", "20"},
                 {"lucia_original", "F31883A7"}};
    ASSERT_TRUE(outfits_file::saveOutfits(ini));
    EXPECT_EQ(fileText(), std::string(kHeader) +
                              "slot.2=a_m_y_cop_01|look:1\njason_1=7E570010\nlucia_story=0000ABCD\n"
                              "model.x_1=look:2\ncount.slots=20\nlucia_original=F31883A7\n");
    for (const char* dropped : {"note", "slot. 3", "Slot.4"})
        EXPECT_EQ(linesWith((std::string("wardrobe: outfits.ini: ") + dropped + " isn't an outfit key").c_str()), 1)
            << dropped;
    // An emptied key is a delete, not a loss.
    EXPECT_EQ(linesWith("slot.1 isn't"), 0);
    // Forgets the first save's messages. The file now holds only accepted keys, and its header
    // lines must not be taken for keys either.
    sim_clearTranscript();
    ASSERT_TRUE(outfits_file::saveOutfits(outfits_file::loadOutfits()));
    EXPECT_EQ(linesWith("isn't an outfit key"), 0);
}

TEST_F(OutfitsFileTest, AWriteThatFailsSaysSoAndLeavesTheFileAsItWas) {
    putFile("slot.1=x|look:1\n");
    holdReadOnly();
    util::Settings ini = outfits_file::loadOutfits();
    ini.set("slot.1", "");
    EXPECT_FALSE(outfits_file::saveOutfits(ini));
    EXPECT_EQ(linesWith("wardrobe: outfits.ini couldn't be written"), 1);
    EXPECT_EQ(fileText(), "slot.1=x|look:1\n");
}

TEST_F(OutfitsFileTest, ASlotReadsItsModelAsAKeyOrAName) {
    struct Case {
        const char* value;
        ModelKey model;
        int look;
        bool holds;
    };
    // Text before the bar is a key if it starts with 0x, otherwise a name that is trimmed and
    // hashed; 0xZZ gives 0 and isn't hashed as a name. Without a bar no outfit is read, so look:1
    // leaves look at -1. A slot holds an outfit only with both a model and something to put on,
    // and the last row's unsaveable and taken-off pieces don't count as that.
    const Case cases[] = {
        {"0x00000000DEADBEEF|look:1", 0xDEADBEEF, 1, true},
        {" a_f_y_beach_01 |look:1", util::murmurLower("a_f_y_beach_01"), 1, true},
        {"|look:1", 0, 1, false},
        {"look:1", 0, -1, false},
        {"a_f_y_beach_01|", util::murmurLower("a_f_y_beach_01"), -1, false},
        {"0xZZ|look:1", 0, 1, false},
        {"a_f_y_beach_01|000000007E570010:00000000", util::murmurLower("a_f_y_beach_01"), -1, true},
        {"a_f_y_beach_01|?7E570010,-7E570020", util::murmurLower("a_f_y_beach_01"), -1, false},
    };
    for (const Case& c : cases) {
        util::Settings ini;
        ini.set("slot.4", c.value);
        const outfits_file::OutfitSlot slot = outfits_file::readOutfitSlot(ini, 4);
        EXPECT_EQ(slot.model, c.model) << c.value;
        EXPECT_EQ(slot.outfit.look, c.look) << c.value;
        EXPECT_EQ(outfits_file::holdsOutfit(slot), c.holds) << c.value;
    }
    EXPECT_EQ(outfits_file::readOutfitSlot(util::Settings{}, 4).model, 0u);
}

TEST_F(OutfitsFileTest, CountsStayWithinTheirBounds) {
    struct Case {
        const char* line;
        int count;
    };
    // A count is kept between 15 and 200, and a value that is empty or a word gives 15. Numbers
    // follow C notation: 0x20 is 32, and 010 is octal 8, which rises to 15. The count for jason
    // has no effect on slots.
    const Case cases[] = {{"", 15},           {"count.slots=3\n", 15},   {"count.slots=300\n", 200},
                          {"count.slots=40\n", 40}, {"count.slots=\n", 15}, {"count.slots=many\n", 15},
                          {"count.slots=0x20\n", 32}, {"count.slots=010\n", 15}, {"count.jason=40\n", 15}};
    for (const Case& c : cases) {
        putFile(c.line);
        EXPECT_EQ(outfits_file::slotCountFromFile("slots"), c.count) << c.line;
    }
    putFile("count.jason=3\ncount.lucia=030\n");
    EXPECT_EQ(outfits_file::slotCountFromFile("jason"), 15);
    // 030 is octal, 3 * 8 = 24, and lies within the bounds.
    EXPECT_EQ(outfits_file::slotCountFromFile("lucia"), 24);
}

TEST_F(OutfitsFileTest, AddMoreSlotsGrowsByFiveUpToTwoHundredAndItsRowGoesAtTheEnd) {
    struct Case {
        int before;
        int after;
    };
    // 198 + 5 would be 203, so the second case stops at 200.
    for (const Case c : {Case{15, 20}, Case{198, 200}}) {
        putFile("count.lucia=" + std::to_string(c.before) + "\n");
        menu::Menu page;
        outfits_file::addMoreSlotsRow(page, "lucia");
        ASSERT_EQ(page.rows.size(), 1u);
        EXPECT_EQ(page.rows[0].label, "Add More Slots");
        EXPECT_EQ(page.rows[0].valueText(), std::to_string(c.before));
        EXPECT_TRUE(outfits_file::addOutfitSlots("lucia"));
        EXPECT_EQ(outfits_file::slotCountFromFile("lucia"), c.after);
        EXPECT_EQ(lastNotification(), std::to_string(c.after) + " outfit slots");
    }
    // Relies on the loop having left lucia at 200: a full count gets no row.
    menu::Menu page;
    outfits_file::addMoreSlotsRow(page, "lucia");
    EXPECT_TRUE(page.rows.empty());
}

TEST_F(OutfitsFileTest, AddMoreSlotsThatCantWriteSaysSoAndKeepsTheCount) {
    putFile("count.slots=30\n");
    holdReadOnly();
    EXPECT_FALSE(outfits_file::addOutfitSlots("slots"));
    // The message gives the count still in the file, not the 35 that was tried.
    EXPECT_EQ(lastNotification(), "Couldn't write outfits.ini: still 30 outfit slots");
    EXPECT_EQ(outfits_file::slotCountFromFile("slots"), 30);
}

TEST_F(OutfitsFileTest, ModelKeysOfAnOlderVersionMoveIntoFreeSlots) {
    struct Case {
        const char* file;
        bool moved;
        const char* slot2;
        const char* modelKey;  // the model key's value afterwards
    };
    // A key splits at its last underscore into model name and number, so a_m_y_cop_01_2 gives
    // a_m_y_cop_01. A key without a name, a number or a value isn't moved. Slot 1 is taken in each
    // row, which leaves slot 2 as the first free one.
    const Case cases[] = {
        {"slot.1=x|look:1\nmodel.a_m_y_cop_01_2=look:3\n", true, "a_m_y_cop_01|look:3", ""},
        {"slot.1=x|look:1\nmodel._2=look:1\n", false, "", "look:1"},
        {"slot.1=x|look:1\nmodel.cop=look:1\n", false, "", "look:1"},
        {"slot.1=x|look:1\nmodel.cop_1=\n", false, "", ""},
    };
    for (const Case& c : cases) {
        putFile(c.file);
        util::Settings ini = outfits_file::loadOutfits();
        EXPECT_EQ(outfits_file::moveModelOutfitsToSlots(ini), c.moved) << c.file;
        EXPECT_EQ(ini.get("slot.2", ""), c.slot2) << c.file;
        // The model key is named differently from row to row, so it's found by its prefix; kept
        // stays empty if the key is gone or emptied.
        std::string kept;
        for (const auto& [key, value] : ini.pairs)
            if (key.starts_with("model.")) kept = value;
        EXPECT_EQ(kept, c.modelKey) << c.file;
    }
    putFile("slot.1=x|look:1\nmodel.a_m_y_cop_01_2=look:3\n");
    // The first row above moved the same key and logged the same line, which would make the count
    // 2.
    sim_clearTranscript();
    util::Settings ini = outfits_file::loadOutfits();
    ASSERT_TRUE(outfits_file::moveModelOutfitsToSlots(ini));
    EXPECT_EQ(linesWith("wardrobe: outfit model.a_m_y_cop_01_2 moved to slot 2"), 1);
    ASSERT_TRUE(outfits_file::saveOutfits(ini));
    EXPECT_EQ(fileText(), std::string(kHeader) + "slot.1=x|look:1\nslot.2=a_m_y_cop_01|look:3\n");
}

TEST_F(OutfitsFileTest, AModelKeyWithoutAFreeSlotStaysAndSaysSo) {
    std::string file;
    // Without a count in the file there are 15 slots, so this fills them all; the move doesn't add
    // slots to make room.
    for (int i = 1; i <= 15; ++i) file += "slot." + std::to_string(i) + "=x|look:1\n";
    putFile(file + "model.cop_1=look:2\n");
    util::Settings ini = outfits_file::loadOutfits();
    EXPECT_FALSE(outfits_file::moveModelOutfitsToSlots(ini));
    EXPECT_EQ(linesWith("wardrobe: no free outfit slot for model.cop_1 (kept as it is)"), 1);
    EXPECT_EQ(ini.get("model.cop_1", ""), "look:2");
}

TEST_F(OutfitsFileTest, TheOriginalOutfitIsRecordedOnceAndOnlyFromAWardrobeThatWasRead) {
    const Entity lucia = addPed(0x1C1A);
    sim_setStoryPed(kLucia, lucia);
    story_wardrobe::fixedCharacter() = 2;
    // Not read: nothing kept.
    outfits_file::recordOriginalOutfit();
    EXPECT_FALSE(util::fileExists(outfits_file::outfitsPath()));

    giveWardrobe(lucia, {{clothing::kLuciaBody, true}, {kBra, true}});
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    outfits_file::recordOriginalOutfit();
    EXPECT_EQ(outfits_file::loadOutfits().get("lucia_original", ""), "F31883A7,7E570030");

    sim_clearInventoryTree(lucia);
    // Another item is given now, so a second recording would have a different text to write; the
    // first one has to stay.
    giveWardrobe(lucia, {{clothing::kLuciaBody, true}, {kDress, true}});
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    outfits_file::recordOriginalOutfit();
    EXPECT_EQ(outfits_file::loadOutfits().get("lucia_original", ""), "F31883A7,7E570030");
    EXPECT_EQ(outfits_file::loadOutfits().get("jason_original", ""), "");
    sim_clearInventoryTree(lucia);
    sim_removeEntity(lucia);
}

TEST_F(OutfitsFileTest, ASlotIsSummedUpByWhatItKeeps) {
    struct Case {
        const char* value;
        const char* summary;
    };
    // A slot with a model but nothing to put on counts as empty. Pieces beside a look are counted
    // as more, and exact pieces take the place of both: the last row keeps look 2 yet reports only
    // its two exact pieces.
    const Case cases[] = {
        {"", "Empty: save one first."},
        {"0x0000000000001001|", "Empty: save one first."},
        {"0x0000000000001001|look:2,000000007E570010:00000000,000000007E570020:00000000", "0x0000000000001001: look 2 and 2 more"},
        {"0x0000000000001001|000000007E570010:00000000", "0x0000000000001001: 1 pieces"},
        {"0x0000000000001001|look:2,=7E570010:7E570011,=7E570020:7E570021", "0x0000000000001001: 2 pieces, saved 1:1"},
    };
    for (const Case& c : cases) {
        util::Settings ini;
        ini.set("slot.1", c.value);
        EXPECT_EQ(outfits_file::outfitSlotSummary(outfits_file::readOutfitSlot(ini, 1)), c.summary) << c.value;
    }
}

}  // namespace
