/*
 * Runs saved NPC slots through their text file: reading the slot count, turning a line into a
 * model and an outfit, changing one key, saving a ped and dressing a spawned one. A test writes
 * the file itself, calls the module, then compares results, file text, transcript lines or the
 * last notification. The fixture removes both the file and the module's state around each test.
 * Slots are read from the file as it stands, but the count is kept once read, so a test that edits
 * the count has to reset the state first.
 */
#include "wardrobe/saved_npcs.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// Goes on top when the store rewrites a file that lacks it and isn't doubled when it is there. The
// file comparisons are exact, so this text must match the store's to the last character.
constexpr char kHeader[] =
    "# Quorvane saved NPCs (Model Changer > Saved NPCs): npc.N = model|outfit, the outfit written as in outfits.ini\n";
constexpr uint32_t kLoose = 0x0BAD0001;

struct SavedNpcsTest : WardrobeTest {
    void SetUp() override {
        WardrobeTest::SetUp();
        // Deleting the file isn't enough: a slot count kept from an earlier test would outlive it.
        saved_npcs::resetState();
        DeleteFileW(saved_npcs::savedNpcsPath().c_str());
    }
    void TearDown() override {
        DeleteFileW(saved_npcs::savedNpcsPath().c_str());
        saved_npcs::resetState();
        WardrobeTest::TearDown();
    }
    // A failed ASSERT leaves this helper only, so the calling test is marked as failed but runs
    // on.
    static void putFile(const std::string& text) { ASSERT_TRUE(util::writeFile(saved_npcs::savedNpcsPath(), text)); }
    static std::string fileText() { return util::readText(saved_npcs::savedNpcsPath()); }
    // Held open as a program that shares it for reading only: it reads, but nothing replaces it.
    static HANDLE holdWritten() {
        // Without write or delete sharing, Windows refuses both a writer and a rename over the
        // file. It has to exist beforehand, and the caller closes the handle.
        return CreateFileW(saved_npcs::savedNpcsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Held open as a program that shares it with nobody: it can't be read, yet could be replaced.
    static HANDLE holdUnreadable() {
        // Delete sharing leaves a replacement possible, so only the store's own check of the
        // failed read keeps the old contents from being lost.
        return CreateFileW(saved_npcs::savedNpcsPath().c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(SavedNpcsTest, TheCountIsReadOnceWithinItsBounds) {
    struct Case {
        const char* file;
        int count;
    };
    // The count is held between 20 and 200: 5 becomes 20, 500 becomes 200 and 45 stays. No file,
    // no count key or a value that isn't a number gives 20.
    const Case cases[] = {{nullptr, 20}, {"count=5\n", 20}, {"count=500\n", 200}, {"count=45\n", 45},
                          {"count=many\n", 20}, {"npc.1=x\n", 20}};
    for (const Case& c : cases) {
        saved_npcs::resetState();
        DeleteFileW(saved_npcs::savedNpcsPath().c_str());
        if (c.file) putFile(c.file);
        EXPECT_EQ(saved_npcs::savedNpcCount(), c.count) << (c.file ? c.file : "missing");
        // 77 lies within the bounds, so a second read of the file would show up as 77.
        putFile("count=77\n");
        EXPECT_EQ(saved_npcs::savedNpcCount(), c.count) << "kept";
    }
}

TEST_F(SavedNpcsTest, ASlotReadsAsItsModelAndOutfitAndABadLineAsWhatCanBeRead) {
    struct Case {
        const char* value;
        ModelKey model;
        const char* outfit;
    };
    // A model is 0x with hex digits, or else a name hashed without regard to case or outer spaces;
    // a bare 0x has no digits and counts as a name. Unreadable outfit parts are dropped and the
    // rest kept: look:2,junk,-5 reads as look:2,-00000005. With no model the outfit is dropped as
    // well.
    const Case cases[] = {
        {"ambient_guy", util::murmurLower("ambient_guy"), ""},
        {" Ambient_Guy |look:1", util::murmurLower("ambient_guy"), "look:1"},
        {"0x", util::murmurLower("0x"), ""},
        {"0x|look:1", util::murmurLower("0x"), "look:1"},
        {"0x0000000000001001|look:2,junk,-5", 0x1001, "look:2,-00000005"},
        {"0X1001|", 0x1001, ""},
        {"|look:2", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        putFile(std::string("# a note\nnot a key line\nnpc.3=") + c.value + "\n");
        const saved_npcs::SavedNpc saved = saved_npcs::readSavedNpc(3);
        EXPECT_EQ(saved.model, c.model) << c.value;
        EXPECT_EQ(outfit::outfitText(saved.outfit), c.outfit) << c.value;
        EXPECT_EQ(saved_npcs::savedNpcModel(3), c.model) << c.value;
    }
    // Model 0 stands for an empty slot, whether its line or the whole file is absent.
    EXPECT_EQ(saved_npcs::readSavedNpc(4).model, 0u);
    DeleteFileW(saved_npcs::savedNpcsPath().c_str());
    EXPECT_EQ(saved_npcs::readSavedNpc(3).model, 0u);
}

TEST_F(SavedNpcsTest, TheLabelAndSummaryTellTheLookAndThePieces) {
    struct Case {
        const char* value;
        const char* label;
        const char* summary;
    };
    // A piece marked with ? isn't counted, so a slot with nothing else is in its own look. Entries
    // that start with = take over the summary: two of them give 2 pieces, saved 1:1, even beside
    // look:3, while the label still names the look.
    const Case cases[] = {
        {"", "", ""},
        {"0x1001", "0x0000000000001001", "0x0000000000001001, in its own look"},
        {"0x1001|?0BAD0001", "0x0000000000001001", "0x0000000000001001, in its own look"},
        {"0x1001|0000000000000011:0,0000000000000012:0", "0x0000000000001001", "0x0000000000001001: 2 pieces"},
        {"0x1001|look:3,0000000000000011:0", "0x0000000000001001, look 3", "0x0000000000001001: look 3 and 1 more"},
        {"0x1001|look:3,=11:22,=33:44:0:0:0", "0x0000000000001001, look 3", "0x0000000000001001: 2 pieces, saved 1:1"},
    };
    for (const Case& c : cases) {
        putFile(std::string("npc.1=") + c.value + "\n");
        EXPECT_EQ(saved_npcs::savedNpcLabel(1), c.label) << c.value;
        EXPECT_EQ(saved_npcs::savedNpcSummary(1), c.summary) << c.value;
    }
}

TEST_F(SavedNpcsTest, AChangeKeepsTheOtherKeysAndTheLinesTheStoreSkips) {
    putFile(std::string(kHeader) + "# my people\nnpc.1=0x1001|look:1\nthis line has no key\nnpc.2=0x1002\nodd=1\n");
    EXPECT_TRUE(saved_npcs::clearSavedNpc(1));
    // Clearing empties the value but leaves the line in its place, so the order of the file
    // doesn't change.
    EXPECT_EQ(fileText(), std::string(kHeader) + "# my people\nnpc.1=\nthis line has no key\nnpc.2=0x1002\nodd=1\n");
    // Slots run from 1 to the count, here 20. Slot 20 has no line yet, so clearing it appends one.
    EXPECT_FALSE(saved_npcs::clearSavedNpc(0));
    EXPECT_FALSE(saved_npcs::clearSavedNpc(21));
    EXPECT_TRUE(saved_npcs::clearSavedNpc(20));
    EXPECT_EQ(fileText(),
              std::string(kHeader) + "# my people\nnpc.1=\nthis line has no key\nnpc.2=0x1002\nodd=1\nnpc.20=\n");
}

TEST_F(SavedNpcsTest, MoreSlotsAreKeptOnlyWhenTheFileTookThemAndStopAt200) {
    putFile("count=190\n");
    EXPECT_TRUE(saved_npcs::addSavedNpcSlots());
    EXPECT_EQ(lastNotification(), "200 Saved NPC slots");
    EXPECT_EQ(saved_npcs::savedNpcCount(), 200);
    // At the limit the call still succeeds and tells the same number.
    EXPECT_TRUE(saved_npcs::addSavedNpcSlots());
    EXPECT_EQ(lastNotification(), "200 Saved NPC slots");
    EXPECT_EQ(fileText(), std::string(kHeader) + "count=200\n");

    putFile("count=30\n");
    // Without the reset the kept 200 would hide the 30 just written.
    saved_npcs::resetState();
    const HANDLE held = holdWritten();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(saved_npcs::addSavedNpcSlots());
    CloseHandle(held);
    EXPECT_EQ(lastNotification(), "Couldn't write saved_npcs.ini: still 30 Saved NPC slots");
    // The count in memory must not run ahead of the file when the write fails.
    EXPECT_EQ(saved_npcs::savedNpcCount(), 30);
    EXPECT_EQ(fileText(), "count=30\n");
}

TEST_F(SavedNpcsTest, AFileThatCantBeReadIsNeverWrittenAndItsCountIsReadOnceItCanBe) {
    const std::string kept = "count=60\nnpc.1=0x1001|look:1\n";
    putFile(kept);
    const HANDLE held = holdUnreadable();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The file says 60, but 20 is used while it can't be read. That 20 isn't kept: after the
    // handle closes, 60 is read without a reset.
    EXPECT_EQ(saved_npcs::savedNpcCount(), 20);
    EXPECT_FALSE(saved_npcs::addSavedNpcSlots());
    EXPECT_FALSE(saved_npcs::clearSavedNpc(1));
    const Entity ped = addPed();
    dress(ped, {{"tshirts", kTee}});
    std::string message;
    EXPECT_FALSE(saved_npcs::saveNpc(ped, 2, &message));
    // The message names only the failed write; the notification below gives the reason.
    EXPECT_EQ(message, "Couldn't write saved_npcs.ini");
    EXPECT_EQ(lastNotification(),
              "Couldn't save saved_npcs.ini: the file is there but can't be read, so it was left as it is");
    CloseHandle(held);
    EXPECT_EQ(fileText(), kept);
    EXPECT_EQ(saved_npcs::savedNpcCount(), 60);
    sim_removeEntity(ped);
}

TEST_F(SavedNpcsTest, SavingAPedWritesItsModelAndOutfitAndSaysWhatTheFileHolds) {
    std::string message;
    const Entity ped = addPed();
    EXPECT_FALSE(saved_npcs::saveNpc(ped, 0, &message));
    EXPECT_EQ(message, "No such slot");
    EXPECT_FALSE(saved_npcs::saveNpc(ped, 21, &message));
    EXPECT_EQ(message, "No such slot");
    // A bad slot number is refused before a file is created.
    EXPECT_FALSE(util::fileExists(saved_npcs::savedNpcsPath()));

    const SimPedPiece pieces[] = {{h("tshirts"), kTee, 0, 0, 1}, {h("hats"), kLoose, 0, 0, 0}};
    sim_setPedPieces(ped, pieces, 2);
    EXPECT_TRUE(saved_npcs::saveNpc(ped, 1, &message));
    // Both worn pieces are counted, though only one of them can be saved as an ordinary piece.
    EXPECT_EQ(message, "0x0000000000001001 with 2 pieces");
    const std::string text = fileText();
    // The leading newline ties the match to the start of a line.
    const size_t line = text.find("\nnpc.1=0x0000000000001001|");
    ASSERT_NE(line, std::string::npos) << text;
    const outfit::Outfit saved = saved_npcs::readSavedNpc(1).outfit;
    EXPECT_EQ(saved.look, -1);
    ASSERT_EQ(saved.pieces.size(), 1u);
    // The cast compares the low 32 bits of the key, which hold the item.
    EXPECT_EQ(static_cast<uint32_t>(saved.pieces[0].key), kTee);
    EXPECT_EQ(saved.unsaveable, std::vector<uint32_t>{kLoose});
    // The exact list keeps both pieces in the order worn, including the one that lands in
    // unsaveable.
    ASSERT_EQ(saved.exact.size(), 2u);
    EXPECT_EQ(saved.exact[1].item, kLoose);
    EXPECT_EQ(linesWith("saved npc 1: ped "), 1);
    EXPECT_NE(lineWith("saved npc 1: ped ").find(" wears 7E570010 0BAD0001"), std::string::npos);
    EXPECT_EQ(linesWith("saved npc 1: 1:1: tshirts:7E570010 hats:0BAD0001"), 1);
    EXPECT_EQ(linesWith("saved npc 1: 0x0000000000001001 (0x0000000000001001): look -1, 1 pieces, 0 look pieces off, "
                        "1 that can't be saved"),
              1);

    // A ped wearing nothing the game names keeps its model alone.
    sim_setPedPieces(ped, nullptr, 0);
    EXPECT_TRUE(saved_npcs::saveNpc(ped, 2, &message));
    EXPECT_EQ(message, "0x0000000000001001, in its own look (its clothes can't be saved piece by piece)");
    EXPECT_NE(fileText().find("\nnpc.2=0x0000000000001001|\n"), std::string::npos);

    const HANDLE held = holdWritten();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string before = fileText();
    EXPECT_FALSE(saved_npcs::saveNpc(ped, 3, &message));
    CloseHandle(held);
    EXPECT_EQ(message, "Couldn't write saved_npcs.ini");
    EXPECT_EQ(fileText(), before);

    sim_removeEntity(ped);
    // The file is writable again and slot 3 exists, so only the missing ped can stop this save.
    EXPECT_FALSE(saved_npcs::saveNpc(ped, 3, &message));
    EXPECT_EQ(message, "That ped is gone");
}

TEST_F(SavedNpcsTest, ASpawnedPedOfTheSlotsModelIsDressedInItsOutfit) {
    std::vector<std::string> dressed;
    // The hook refers to the local vector, so it must be cleared before the test returns; the last
    // case does that.
    wardrobe::slots().dressPed = [&](const Entity&, const std::string& name, const outfit::Outfit& outfit,
                                     const std::string& label) {
        dressed.push_back(name + "|" + outfit::outfitText(outfit) + "|" + label);
        return true;
    };
    putFile("npc.1=0x1001|look:2,-5\nnpc.2=0x1001|?5\nnpc.3=0x2002|look:1\n");
    const Entity ped = addPed(0x1001);
    // Slot 3 holds another model and slot 4 is empty: both are passed over without a word.
    saved_npcs::dressAsSavedNpc(ped, 3);
    saved_npcs::dressAsSavedNpc(ped, 4);
    EXPECT_TRUE(dressed.empty());
    EXPECT_EQ(sim_notificationCount(), 0);
    saved_npcs::dressAsSavedNpc(ped, 1);
    EXPECT_EQ(dressed, std::vector<std::string>{"0x0000000000001001|look:2,-00000005|saved NPC 1"});
    EXPECT_EQ(ped_clothing::targetMode(), ped_clothing::kChosenPed) << "the Clothing pages dress it now";
    EXPECT_EQ(ped_clothing::targetPed(), ped);
    // The model fits, but ?5 can't be worn, so the hook isn't called and the player is told why.
    saved_npcs::dressAsSavedNpc(ped, 2);
    EXPECT_EQ(dressed.size(), 1u);
    EXPECT_EQ(lastNotification(),
              "0x0000000000001001: this slot has no look of its own: save it again (Right) to keep its look");

    wardrobe::slots().dressPed = nullptr;
    saved_npcs::dressAsSavedNpc(ped, 1);
    EXPECT_EQ(lastNotification(),
              "0x0000000000001001: the outfit waits: this version can't dress a ped in an outfit yet");
    sim_removeEntity(ped);
}

}  // namespace
