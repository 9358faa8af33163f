// The Clothing-for-peds target in the simulated game: the rows each mode gets, what every operation
// says about a chosen ped that has died, the body items refused in every mode, Next Look after the
// look last put on, the kept counts (once a second for the same ped, at once for another) and the
// Look rows' state text.
#include "wardrobe/ped_clothing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jobs.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

constexpr uint32_t kFiledUnder = 0xF11ED0A2;

struct PedClothingTest : WardrobeTest {
    std::vector<Entity> made;
    // Index of the first notification toldSince reads. Tests move it up to the current count
    // before each operation, so a message from an earlier case can't be taken for the present one.
    int from = 0;

    // The start index is read last, so notifications raised by the base set-up or by the reset
    // fall before it.
    void SetUp() override {
        WardrobeTest::SetUp();
        ped_clothing::resetState();
        from = sim_notificationCount();
    }
    // Jobs are dropped before the peds go, so no queued dressing is left holding a removed ped.
    // The peds slots are emptied because a test puts its own lambda there.
    void TearDown() override {
        jobs::resetState();
        for (const Entity& e : made) sim_removeEntity(e);
        peds::slots() = peds::Slots{};
        ped_clothing::resetState();
        WardrobeTest::TearDown();
    }
    // Every ped made here is remembered in made, which is how TearDown can remove it even when an
    // ASSERT ends the test early.
    Entity ped(ModelKey model = 0x1001) {
        made.push_back(addPed(model));
        return made.back();
    }
    // Reads the half-open range from the start index to the present count: with from at 2 and
    // three notifications, just number 2 is returned.
    std::vector<std::string> toldSince() const {
        std::vector<std::string> told;
        for (int i = from; i < sim_notificationCount(); ++i) told.push_back(sim_notification(i));
        return told;
    }
    static std::vector<std::string> labels(const menu::Menu& page) {
        std::vector<std::string> shown;
        for (const menu::Row& row : page.rows) shown.push_back(row.label);
        return shown;
    }
    // The pointer leads into page.rows, so it holds only while the page lives and gets no more
    // rows. The first row with the label wins, and nullptr means there is none.
    static const menu::Row* rowOf(const menu::Menu& page, const std::string& label) {
        for (const menu::Row& row : page.rows)
            if (row.label == label) return &row;
        return nullptr;
    }
};

TEST_F(PedClothingTest, EachModeGetsItsRowsAndARowWhoseModuleIsMissingIsLeftOut) {
    const Entity chosen = ped();
    dress(chosen, {{"tshirts", kTee}});
    // An empty function is enough here: the test looks at which rows appear and never runs them,
    // and the row depends on the slot being filled.
    auto fillSlots = [] {
        wardrobe::Slots& slots = wardrobe::slots();
        slots.putClothesBack = [](const Entity&, std::string) {};
    };
    const std::vector<std::string> shared = {"Wearing Now", "Take Off Everything", "Stay Undressed",
                                             "Put Clothes Back", "Character Looks", "Clothing", "Hair & Body",
                                             "Outfits"};
    // Builds a mode's expected list as its own first rows, the eight shared ones, its own last
    // rows and the two closing ones. The player's case gives 1 + 8 + 0 + 2 = 11 labels.
    auto with = [&](std::vector<std::string> first, std::vector<std::string> last) {
        first.insert(first.end(), shared.begin(), shared.end());
        first.insert(first.end(), last.begin(), last.end());
        first.insert(first.end(), {"Both Genders", "Note"});
        return first;
    };
    const struct Case {
        const char* what;
        int mode;
        bool slotsFilled;
        std::vector<std::string> expected;
    } cases[] = {
        {"the player", ped_clothing::kPlayer, true, with({"Character"}, {})},
        {"a chosen ped", ped_clothing::kChosenPed, true,
         with({"Ped", "Select Nearest Ped"}, {"Dress Like Me", "Dress Me Like This Ped"})},
        {"the story character, not there: no Stay Undressed", ped_clothing::kStoryCharacter, true,
         {"Ped", "Wearing Now", "Take Off Everything", "Put Clothes Back", "Character Looks", "Clothing",
          "Hair & Body", "Outfits", "Both Genders", "Note"}},
        {"a chosen ped before clothes back", ped_clothing::kChosenPed, false,
         {"Ped", "Select Nearest Ped", "Wearing Now", "Take Off Everything", "Stay Undressed", "Character Looks",
          "Clothing", "Hair & Body", "Outfits", "Dress Like Me", "Dress Me Like This Ped", "Both Genders", "Note"}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, otherwise the slot filled for the first three would still be
        // there in the last one, which expects no Put Clothes Back.
        wardrobe::slots() = wardrobe::Slots{};
        if (c.slotsFilled) fillSlots();
        ped_clothing::dressThisPed(chosen);
        // Set after the ped is chosen, so the rows are built for the case's mode whatever choosing
        // a ped does to it.
        ped_clothing::setTargetMode(c.mode);
        menu::Menu page;
        ped_clothing::addTargetRows(page);
        EXPECT_EQ(labels(page), c.expected) << c.what;
    }
}

TEST_F(PedClothingTest, AChosenPedThatDiedStillNamesThePageAndEveryOperationSaysSelectOneFirst) {
    const Entity chosen = ped();
    dress(chosen, {{"tshirts", kTee}});
    // Filled so that "clothes back" is refused because of the dead ped and not because its slot is
    // empty.
    wardrobe::slots().putClothesBack = [](const Entity&, std::string) {};
    ped_clothing::dressThisPed(chosen);
    // The ped dies after it was chosen: the choice itself is kept, which is why the Ped row can
    // still show its name while the operations refuse it.
    sim_setPedDead(chosen, 1);
    menu::Menu character;
    ped_clothing::addTargetRows(character);
    ASSERT_NE(rowOf(character, "Ped"), nullptr);
    EXPECT_EQ(rowOf(character, "Ped")->valueText(), story_wardrobe::pedName(chosen));
    EXPECT_EQ(rowOf(character, "Stay Undressed"), nullptr) << "only while the ped is alive";
    menu::Menu wearing;
    ped_clothing::buildLiveWearingPage(wearing);
    ASSERT_EQ(wearing.rows.size(), 1u);
    EXPECT_EQ(wearing.rows[0].description, "No ped selected.");
    // Plain function pointers: the lambdas capture nothing, so they convert, and the operations
    // without parameters are listed directly.
    const struct Case {
        const char* what;
        void (*run)();
    } cases[] = {
        {"a piece on", [] { ped_clothing::putPieceOnTarget(kHat, "Test Hat"); }},
        {"a piece off", [] { ped_clothing::takePieceOffTarget(kTee, h("tshirts"), "Test Tee"); }},
        {"everything off", ped_clothing::takeOffEverythingOnTarget},
        {"clothes back", ped_clothing::putClothesBackOnTarget},
        {"a look", [] { ped_clothing::putLookOnTarget(0); }},
        {"the next look", ped_clothing::nextLookOnTarget},
    };
    for (const Case& c : cases) {
        from = sim_notificationCount();
        c.run();
        // The whole list is compared, so a second message beside the refusal would fail the case
        // as well as a missing one.
        EXPECT_EQ(toldSince(), std::vector<std::string>{"No ped to dress: select one first"}) << c.what;
        EXPECT_FALSE(jobs::busy()) << c.what;
    }
}

TEST_F(PedClothingTest, TheBodyItemsStayInEveryModeBeforeTheTargetIsAsked) {
    const Entity chosen = ped();
    // No story character is placed in this test, so in that mode there is nobody to dress. Getting
    // the body message there too shows that the item is checked before the target.
    for (const int mode : {ped_clothing::kPlayer, ped_clothing::kChosenPed, ped_clothing::kStoryCharacter})
        for (const uint32_t body : {clothing::kJasonBody, clothing::kLuciaBody}) {
            ped_clothing::dressThisPed(chosen);
            ped_clothing::setTargetMode(mode);
            from = sim_notificationCount();
            ped_clothing::putPieceOnTarget(body, "Body");
            EXPECT_EQ(toldSince(), std::vector<std::string>{"That's the body: it stays"}) << mode;
            EXPECT_FALSE(jobs::busy()) << mode;
        }
}

TEST_F(PedClothingTest, NextLookFollowsTheLookPutOnLastAndWrapsToTheFirst) {
    constexpr ModelKey kModel = 0x00C0FFEE20000001ULL;
    // Three looks, numbered 0 to 2 by their place here, so that stepping on from the middle and
    // wrapping from the end are separate cases.
    const uint32_t keys[] = {0x10CB0000, 0x10CB0001, 0x10CB0002};
    sim_setModelLooks(kModel, kFiledUnder, keys, 3);
    for (uint32_t key : keys) sim_addMetapedItem(key, 0, 3, 0);
    const Entity chosen = ped(kModel);
    dress(chosen, {{"tshirts", kTee}});
    ped_clothing::dressThisPed(chosen);
    const struct Case {
        const char* what;
        int recorded;  // the look put on last, -1 none
        uint32_t worn;
    } cases[] = {
        {"none recorded: the first", -1, keys[0]},
        {"after look 0: look 1", 0, keys[1]},
        {"after the last: the first again", 2, keys[0]},
    };
    for (const Case& c : cases) {
        // Written straight into the record to set the starting point, replacing what the case
        // before left there. For the last case 2 is the final look, so the next one is 0 again.
        dress_records::pedDressRecord(chosen).lookPutOn = c.recorded;
        ped_clothing::nextLookOnTarget();
        // Stops as soon as the queue is idle. The limit of 3000 frames turns a job that never ends
        // into a failed expectation instead of a hung test.
        for (int frames = 0; frames < 3000 && jobs::busy(); ++frames) sim_runFrames(1);
        EXPECT_EQ(sim_pedWornLook(chosen), c.worn) << c.what;
    }
}

TEST_F(PedClothingTest, ThePieceCountIsKeptASecondForTheSamePedAndTakenAgainForAnother) {
    const Entity first = ped();
    const Entity second = ped();
    dress(first, {{"tshirts", kTee}});
    // One piece against three, so the count shown also tells which ped was counted.
    dress(second, {{"tshirts", kTee}, {"pants", kPants}, {"shoes", kShoes}});
    ped_clothing::dressThisPed(first);
    menu::Menu page;
    ped_clothing::addTargetRows(page);
    // The same row is asked throughout: valueText works out its answer on each call, so the page
    // isn't built again when the count changes.
    const menu::Row* wearing = rowOf(page, "Wearing Now");
    ASSERT_NE(wearing, nullptr);
    EXPECT_EQ(wearing->valueText(), "1");
    dress(first, {{"tshirts", kTee}, {"pants", kPants}});
    // 30 frames are still inside the second, and the 31 that follow make 61, just past it. The
    // clothes changed before both, so the old "1" can only come from the kept count.
    sim_runFrames(30);
    EXPECT_EQ(wearing->valueText(), "1") << "kept for a second";
    sim_runFrames(31);
    EXPECT_EQ(wearing->valueText(), "2") << "taken again after it";
    // No frame runs between this and the next check, so the new number can't come from the second
    // running out: the kept count belongs to one ped.
    ped_clothing::dressThisPed(second);
    EXPECT_EQ(wearing->valueText(), "3") << "another ped: at once";
}

TEST_F(PedClothingTest, ALookRowTellsWhetherItIsStarredAndWhetherItWasPutOnLast) {
    constexpr ModelKey kModel = 0x00C0FFEE20000002ULL;
    const Entity chosen = ped(kModel);
    ped_clothing::dressThisPed(chosen);
    dress_records::pedDressRecord(chosen).lookPutOn = 1;
    // Looks 0 and 1 count as saved and look 2 doesn't. The model is compared too, so asking with
    // another model would lose the star.
    peds::slots().isLookSaved = [](ModelKey model, int look) { return model == kModel && look != 2; };
    const struct Case {
        int look;
        const char* expected;
    } cases[] = {{1, "Starred, Put On"}, {0, "Starred"}, {2, ""}};
    for (const Case& c : cases) EXPECT_EQ(ped_clothing::lookStateText(kModel, c.look), c.expected) << c.look;
    // With the slot empty the same look 1 loses "Starred" but keeps "Put On", which comes from the
    // dress record and not from the slot.
    peds::slots().isLookSaved = {};
    EXPECT_EQ(ped_clothing::lookStateText(kModel, 1), "Put On") << "no star without Saved Character Looks";
}

}  // namespace
