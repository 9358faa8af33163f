#include "wardrobe/story_outfits.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/jobs.h"
#include "sim.h"
#include "ui/menu.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/undressing.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

struct PickCase {
    int accepted;  // picks the queue takes, one after the other
    int refused;   // picks after them, while the queue is full
    std::vector<int> worn;  // the tickets whose work finds itself the newest pick
};

class PickCounter : public ::testing::TestWithParam<PickCase> {};

// Only the newest pick the queue took does its work; a pick the full queue refused cancels none.
TEST_P(PickCounter, OnlyTheNewestAcceptedPickWorks) {
    const PickCase& c = GetParam();
    jobs::resetState();
    story_outfits::resetState();
    sim_pauseModule(GetModuleHandleW(nullptr), 1);
    std::vector<int> worn;
    const auto pick = [&worn] {
        return story_outfits::queuePick("Changing into outfit", [&worn](int ticket) {
            if (story_outfits::isNewestPick(ticket)) worn.push_back(ticket);
        });
    };
    for (int i = 0; i < c.accepted; ++i) ASSERT_TRUE(pick());
    if (c.refused > 0) {
        while (jobs::queuedCount() < 32) ASSERT_TRUE(jobs::queue("Filler", [] {}));
    }
    for (int i = 0; i < c.refused; ++i) EXPECT_FALSE(pick());
    sim_pauseModule(GetModuleHandleW(nullptr), 0);
    for (int i = 0; i < 200 && jobs::busy(); ++i) sim_runFrames(1);
    ASSERT_FALSE(jobs::busy());
    EXPECT_EQ(worn, c.worn);
}

INSTANTIATE_TEST_SUITE_P(Tickets, PickCounter,
                         ::testing::Values(PickCase{1, 0, {1}}, PickCase{3, 0, {3}}, PickCase{1, 1, {1}},
                                           PickCase{2, 3, {2}}, PickCase{0, 1, {}}));

struct StoryOutfitsTest : WardrobeTest {
    Entity lucia;
    void SetUp() override {
        WardrobeTest::SetUp();
        jobs::resetState();
        undressing::resetState();
        story_outfits::resetState();
        DeleteFileW(outfits_file::outfitsPath().c_str());
        lucia = addPed();
        sim_setStoryPed(kLucia, lucia);
        story_wardrobe::fixedCharacter() = 2;
    }
    void TearDown() override {
        jobs::resetState();
        undressing::resetState();
        sim_setStoryPed(kLucia, Entity{});
        sim_removeEntity(lucia);
        DeleteFileW(outfits_file::outfitsPath().c_str());
        WardrobeTest::TearDown();
    }
    static std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

// From another model the story character's ped isn't the one kept undressed: the player's own Stay
// Undressed ends before the way back is queued.
TEST_F(StoryOutfitsTest, TheWayBackFromAnotherModelEndsThePlayersStayUndressedFirst) {
    *undressing::stayUndressedSwitch() = true;
    story_outfits::backToStoryOutfit("F31883A7", 1);
    EXPECT_FALSE(*undressing::stayUndressedSwitch());
    EXPECT_EQ(lastNotification(), "Stay Undressed off: you changed into an outfit");
    EXPECT_STREQ(jobs::nextName(), "Restoring your character");
}

TEST_F(StoryOutfitsTest, OriginalOutfitBeforeAnythingWasKeptSaysSo) {
    menu::Menu page;
    story_outfits::buildOutfitsPage(page);
    ASSERT_FALSE(page.rows.empty());
    menu::Row* original = nullptr;
    for (menu::Row& row : page.rows)
        if (row.label == "Original Outfit") original = &row;
    ASSERT_NE(original, nullptr);
    original->activate();
    EXPECT_EQ(lastNotification(), "No original outfit saved yet");
    EXPECT_FALSE(jobs::busy()) << "no outfit job queued";
}

}  // namespace
