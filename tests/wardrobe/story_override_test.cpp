#include "wardrobe/story_override.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/file_writer.h"
#include "core/files.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

constexpr uint32_t kMission = 0x0000ABCD;

struct StoryOverrideTest : WardrobeTest {
    void SetUp() override {
        WardrobeTest::SetUp();
        story_override::resetState();
        DeleteFileW(outfits_file::outfitsPath().c_str());
        story_wardrobe::fixedCharacter() = 2;
    }
    void TearDown() override {
        sim_setOutfitOverride(kLucia, 0);
        DeleteFileW(outfits_file::outfitsPath().c_str());
        WardrobeTest::TearDown();
    }
    static std::string kept() { return outfits_file::loadOutfits().get("lucia_story", ""); }
};

struct RecordCase {
    const char* what;
    int holds;            // holds taken before the clear
    int releases;         // holds given back after them
    bool lookOn;          // Wear Their Look is on
    const char* stored;   // lucia_story before the clear
    const char* expected; // lucia_story after it
};

// The override is cleared every time; only the first, with no hold and no look on, is kept.
TEST_F(StoryOverrideTest, TheFirstOverrideIsKeptUnlessAHoldOrALookIsOnAndEveryOneIsCleared) {
    const RecordCase cases[] = {
        {"the first", 0, 0, false, "", "0000ABCD"},
        {"while held", 1, 0, false, "", ""},
        {"held and given back", 2, 2, false, "", "0000ABCD"},
        {"given back more than held", 1, 3, false, "", "0000ABCD"},
        {"a look on", 0, 0, true, "", ""},
        {"a later one", 0, 0, false, "00001111", "00001111"},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        story_override::resetState();
        DeleteFileW(outfits_file::outfitsPath().c_str());
        if (*c.stored) {
            ASSERT_TRUE(util::writeFile(outfits_file::outfitsPath(), std::string("lucia_story=") + c.stored + "\n"));
        }
        for (int i = 0; i < c.holds; ++i) story_override::holdStoryOutfitRecord(false);
        for (int i = 0; i < c.releases; ++i) story_override::holdStoryOutfitRecord(true);
        wardrobe::slots().wearLookAnyOn = [&c] { return c.lookOn; };
        sim_setOutfitOverride(kLucia, kMission);
        sim_clearTranscript();
        story_override::clearOutfitOverride();
        EXPECT_EQ(sim_outfitOverride(kLucia), 0u);
        EXPECT_EQ(kept(), c.expected);
        EXPECT_EQ(linesWith("wardrobe: Lucia's outfit override 0000ABCD cleared (Restore Story Outfit puts it back)"), 1);
    }
}

TEST_F(StoryOverrideTest, NoOverrideIsNothingToDo) {
    story_override::clearOutfitOverride();
    EXPECT_EQ(linesWith("outfit override"), 0);
    EXPECT_EQ(util::readText(outfits_file::outfitsPath()), "");
}

// Cleared unkept, the mission outfit would be lost: it stays, and the player is told.
TEST_F(StoryOverrideTest, AnOverrideThatCantBeKeptStaysOn) {
    ASSERT_TRUE(util::writeFile(outfits_file::outfitsPath(), "lucia_1=F31883A7\n"));
    const HANDLE held = CreateFileW(outfits_file::outfitsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    sim_setOutfitOverride(kLucia, kMission);
    story_override::clearOutfitOverride();
    CloseHandle(held);
    EXPECT_EQ(sim_outfitOverride(kLucia), kMission);
    EXPECT_EQ(linesWith("cleared"), 0);
    EXPECT_EQ(linesWith("wardrobe: Lucia's outfit override 0000ABCD stays: outfits.ini couldn't keep it"), 1);
    EXPECT_EQ(kept(), "");
}

struct RestoreCase {
    const char* what;
    bool lookOnPlayer;  // Wear Their Look is on the player, and switching it off answers 1
    bool lookAnyOn;     // a look of another character is on
    const char* told;
};

// With nothing kept the restore sets nothing and says why: a look switched off, a look that is the
// thing on, or no story outfit replaced yet.
TEST_F(StoryOverrideTest, RestoreWithNothingKeptSaysWhy) {
    const RestoreCase cases[] = {
        {"a look switched off", true, true, "Wear Their Look is off: Lucia is back in their own look"},
        {"a look on", false, true,
         "That's a character's look, not a story outfit: Model Changer > Restore Original Character takes it off"},
        {"nothing on", false, false, "No story outfit was replaced yet"},
    };
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.what);
        int restores = 0;
        wardrobe::slots().wearLookOnPlayer = [&c] { return c.lookOnPlayer; };
        wardrobe::slots().wearLookRestore = [&restores](bool byOutfit) {
            EXPECT_TRUE(byOutfit);
            ++restores;
            return 1;
        };
        wardrobe::slots().wearLookAnyOn = [&c] { return c.lookAnyOn; };
        sim_clearTranscript();
        story_override::restoreStoryOutfit();
        EXPECT_EQ(restores, c.lookOnPlayer ? 1 : 0);
        ASSERT_GT(sim_notificationCount(), 0);
        EXPECT_STREQ(sim_notification(sim_notificationCount() - 1), c.told);
        EXPECT_EQ(linesWith("in place: "), 0) << "nothing set";
    }
}

}  // namespace
