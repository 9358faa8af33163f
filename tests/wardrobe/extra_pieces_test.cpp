/*
 * Checks the menu pages that offer the extra pieces, and the jobs that put them on. A piece's kind
 * and category decide its group, and the body and the person being served decide whether it is
 * offered. The group list shows a link with a count per group; a link's action chooses the group,
 * the group page is built next, and the action of a phone case row there queues the job that
 * equips it. The pages read shared switches (story character or target, which character, both
 * genders), so the tests set these before building a page.
 */
#include "wardrobe/extra_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jobs.h"
#include "ui/menu.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// The test table's phone case (men's) and its kit pieces of category 17.
constexpr uint32_t kCase = 0x7E57E001;
constexpr int kHeadwear = 17;

// The result points into `page`, so it is good only while that menu lives. Null when no row has
// the label.
const menu::Row* rowOf(const menu::Menu& page, const std::string& label) {
    for (const menu::Row& row : page.rows)
        if (row.label == label) return &row;
    return nullptr;
}

std::vector<std::string> labelsOf(const menu::Menu& page) {
    std::vector<std::string> labels;
    for (const menu::Row& row : page.rows) labels.push_back(row.label);
    return labels;
}

// Empty when nothing has been told yet, so a test compares texts instead of asking for
// notification -1.
std::string lastNotification() { return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : ""; }

// The player's ped plays Jason: it is registered as his story ped, and fixedCharacter 1 makes the
// story pages serve him (2 is Lucia). The switches and the story ped outlive a test, so they are
// reset on the way in or out. The ped is asked for after the base setup, and its inventory is
// cleared before the base teardown.
struct ExtraPiecesTest : WardrobeTest {
    Entity jason;
    void SetUp() override {
        WardrobeTest::SetUp();
        wardrobe_pages::buildPages();
        wardrobe_pages::bothGenders() = false;
        extra_pieces::resetState();
        undressing::resetState();
        jason = sim_playerPed();
        sim_setStoryPed(kJason, jason);
        story_wardrobe::fixedCharacter() = 1;
        ped_clothing::resetState();
    }
    void TearDown() override {
        sim_clearInventoryTree(jason);
        sim_setStoryPed(kJason, Entity{});
        extra_pieces::resetState();
        ped_clothing::resetState();
        WardrobeTest::TearDown();
    }
    // Built anew on each call, so it shows the switches as they are at that moment.
    menu::Menu groups() {
        menu::Menu page;
        extra_pieces::buildExtraPage(page);
        return page;
    }
    // The group page its link on the group list opens.
    menu::Menu group(const std::string& link) {
        // Kept in a local because `row` points into it and its action is run below. That action is
        // what selects the group: buildExtraGroupPage isn't told which one to show.
        const menu::Menu list = groups();
        const menu::Row* row = rowOf(list, link);
        EXPECT_NE(row, nullptr) << link;
        // EXPECT_NE goes on after a failure, and ASSERT can't be used in a function that returns a
        // value, so a missing link is guarded against here.
        if (row && row->action) row->action();
        menu::Menu page;
        extra_pieces::buildExtraGroupPage(page);
        return page;
    }
    void runJobs() {
        // The frame limit turns a job that never ends into a failed test instead of a hang.
        for (int frame = 0; frame < 3000 && jobs::busy(); ++frame) sim_runFrames(1);
        ASSERT_FALSE(jobs::busy());
    }
};

TEST(ExtraPieceGroups, EachKindHasItsGroupAndPhoneCasesAreForTheStoryCharacterOnly) {
    // The third field is the category, -1 for none, the sixth the body (1 men's, 2 women's) and
    // the last the kind.
    const clothing::ExtraPiece phone{1, 0, -1, 1, 0, 1, clothing::kKindPhoneCase};
    const clothing::ExtraPiece story{2, 5, 9, 1, 0, 2, clothing::kKindStoryPiece};
    const clothing::ExtraPiece kit{3, 5, -1, 1, 0, 1, clothing::kKindKitPiece};
    const clothing::ExtraPiece hat{4, 5, kHeadwear, 1, 0, 2, clothing::kKindKitPiece};
    EXPECT_EQ(extra_pieces::groupOf(phone), extra_pieces::kPhoneCases);
    EXPECT_EQ(extra_pieces::groupOf(story), extra_pieces::kStoryPieces) << "whatever its category";
    // A kit piece goes to the group numbered like its category. Without a category, -1, it lands
    // among the unsorted ones.
    EXPECT_EQ(extra_pieces::groupOf(kit), extra_pieces::kUnsortedKit);
    EXPECT_EQ(extra_pieces::groupOf(hat), kHeadwear);
    // The three flags are: for the story character, men's body, both genders. A phone case needs
    // the first whatever the third says, and still has to fit the body. For other kinds the body
    // decides, unless both genders are on: the women's story piece is refused to a man (true,
    // true, false) but offered with both on (false, true, true).
    struct Case {
        const clothing::ExtraPiece& piece;
        bool forStory, mens, both, offered;
    } cases[] = {
        {phone, true, true, false, true},   {phone, false, true, false, false}, {phone, false, true, true, false},
        {phone, true, false, false, false}, {story, true, false, false, true},  {story, true, true, false, false},
        {story, false, true, true, true},   {kit, false, true, false, true},    {hat, false, true, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extra_pieces::offered(c.piece, c.forStory, c.mens, c.both), c.offered)
            << c.piece.item << c.forStory << c.mens << c.both;
}

TEST_F(ExtraPiecesTest, TheGroupListCountsWhatIsOfferedToWhomThePagesServe) {
    const std::string headwear = clothing::categoryLabel(kHeadwear, true);
    extra_pieces::setExtraForStory(true);
    const menu::Menu forJason = groups();
    EXPECT_EQ(labelsOf(forJason), (std::vector<std::string>{"Note", "Phone Cases", headwear}));
    EXPECT_EQ(rowOf(forJason, "Note")->valueText(), "EXP");
    EXPECT_EQ(rowOf(forJason, "Phone Cases")->valueText(), "1");
    EXPECT_EQ(rowOf(forJason, headwear)->valueText(), "2") << "the men's kit hats";
    EXPECT_EQ(rowOf(forJason, headwear)->description, "2 items. Select one to put it on.");

    extra_pieces::setExtraForStory(false);
    // A group with nothing to offer drops out of the list instead of showing a count of 0.
    EXPECT_EQ(labelsOf(groups()), (std::vector<std::string>{"Note", headwear})) << "no phone cases for the target";
    // Both genders adds the women's kit hat to the two men's.
    ped_clothing::targetBothGenders() = true;
    EXPECT_EQ(rowOf(groups(), headwear)->valueText(), "3");
}

// The story outfit pieces of both characters, 20 of Jason's and 25 of Lucia's, and a case for each.
std::vector<clothing::ExtraPiece> storyPiecesTable() {
    std::vector<clothing::ExtraPiece> rows = {{0x7E57E001, 0, -1, tKitCap, 0, 1, clothing::kKindPhoneCase},
                                              {0x7E57E003, 0, -1, tKitCap, 0, 2, clothing::kKindPhoneCase}};
    // Items 0x7E571000 to 0x7E57102C: the first 20 are men's, the other 25 women's. The uneven
    // split makes a count for the wrong body show. Category 9 must not matter, as story pieces
    // have a group of their own.
    for (uint32_t n = 0; n < 45; ++n)
        rows.push_back({0x7E571000 + n, 0x7E57CCCC, 9, tKitCap, 0, static_cast<uint8_t>(n < 20 ? 1 : 2),
                        clothing::kKindStoryPiece});
    return rows;
}

TEST_F(ExtraPiecesTest, StoryPiecesCountForTheBodyReadLastAndTheTargetNeverGetsPhoneCases) {
    const std::vector<clothing::ExtraPiece> rows = storyPiecesTable();
    clothing::setTables(clothing::Tables{kItems, rows, kTexts});
    const Entity lucia = addPed();
    sim_setPedMale(lucia, 0);
    sim_setStoryPed(kLucia, lucia);
    // Each character owns a body piece, so that reading a wardrobe tells which body it belongs to.
    giveWardrobe(jason, {{clothing::kJasonBody, true}});
    giveWardrobe(lucia, {{clothing::kLuciaBody, true}});
    extra_pieces::setExtraForStory(true);
    const struct Case {
        int character;
        const char* pieces;
    } cases[] = {{1, "20"}, {2, "25"}};
    for (const Case& c : cases) {
        story_wardrobe::fixedCharacter() = c.character;
        // Read again after each switch of character, so the counts that follow belong to the one
        // just read: 20, then 25.
        ASSERT_TRUE(story_wardrobe::readStoryWardrobe()) << story_wardrobe::cache().readError;
        const menu::Menu list = groups();
        EXPECT_EQ(labelsOf(list), (std::vector<std::string>{"Note", "Phone Cases", "Story Outfit Pieces"}));
        EXPECT_EQ(rowOf(list, "Phone Cases")->valueText(), "1") << c.character;
        EXPECT_EQ(rowOf(list, "Story Outfit Pieces")->valueText(), c.pieces) << c.character;
    }

    extra_pieces::setExtraForStory(false);
    for (const Entity& story : {jason, lucia}) {
        ped_clothing::dressThisPed(story);
        ped_clothing::targetBothGenders() = true;
        EXPECT_EQ(labelsOf(groups()), (std::vector<std::string>{"Note", "Story Outfit Pieces"}))
            << "no phone cases for the target, even a story character's ped";
        // Both genders are on, so the count is 20 + 25 whichever character's ped is the target.
        EXPECT_EQ(rowOf(groups(), "Story Outfit Pieces")->valueText(), "45");
    }
    // The fixture's teardown undoes only Jason's ped and inventory, so Lucia's are undone here.
    sim_setStoryPed(kLucia, Entity{});
    sim_clearInventoryTree(lucia);
}

TEST_F(ExtraPiecesTest, AGroupPageListsItsPiecesWithTheirPackAndBodyTag) {
    extra_pieces::setExtraForStory(false);
    ped_clothing::targetBothGenders() = true;
    const menu::Menu page = group(clothing::categoryLabel(kHeadwear, true));
    EXPECT_EQ(page.title, clothing::categoryLabel(kHeadwear, true));
    // An ASSERT, because the lines below index the rows. Item 0x7E570100 is listed twice, women's
    // in one pack and men's in the other, so the item alone doesn't identify a row.
    ASSERT_EQ(page.rows.size(), 3u);
    EXPECT_EQ(page.rows[0].label, "Kit Cap (Red) (Women's)");
    EXPECT_EQ(page.rows[0].description, "Select to put it on. Item 0x7E570100, pack 0x7E57AAAA.");
    EXPECT_EQ(page.rows[1].label, "Kit Cap (Men's)") << "the same piece in its other pack";
    EXPECT_EQ(page.rows[1].description, "Select to put it on. Item 0x7E570100, pack 0x7E57BBBB.");
    EXPECT_EQ(page.rows[0].valueText(), "");
}

TEST_F(ExtraPiecesTest, APhoneCaseInTheInventoryIsPutOnThePhoneWithoutAGift) {
    extra_pieces::setExtraForStory(true);
    // The case is already owned, so the job has to go straight to equipping it: the node is worn
    // and no line says "given".
    const int owned = sim_addInventoryNode(jason, 0, kCase, 0);
    sim_addPhoneCaseItem(kCase, 0);
    const menu::Menu page = group("Phone Cases");
    ASSERT_EQ(page.rows.size(), 1u);
    EXPECT_EQ(page.rows[0].description,
              "Puts this case on the character's phone (added to their inventory first). Item 0x7E57E001.");
    // The action only queues the job. Nothing is worn until the frames have run.
    page.rows[0].action();
    runJobs();
    EXPECT_EQ(sim_inventoryNodeWorn(jason, owned), 1);
    EXPECT_EQ(sim_pedPhoneCase(jason), kCase);
    EXPECT_EQ(linesWith("given"), 0);
    EXPECT_EQ(linesWith("wardrobe: phone case 7E57E001 on Jason's phone: equip -> 1"), 1);
    EXPECT_EQ(lastNotification(), "Jason's phone: Kit Cap");
}

// A case given is looked for at once and then every 100 ms: found at the third look, or never.
TEST_F(ExtraPiecesTest, AGivenPhoneCaseIsLookedForTwentyTimesAndEquippedWhenItArrives) {
    sim_addInventoryNode(jason, 0, story_wardrobe::kContainerType, 0);
    // The order matters: the case that never arrives goes first, because once the other run has
    // brought it into the inventory, a later run would find it there without a gift.
    struct Case {
        int showFrames;
        const char* logged;
        const char* told;
    } cases[] = {
        {-1, "wardrobe: phone case 7E57E001 for Jason: given, never arrived", "Jason: the game wouldn't add Kit Cap"},
        {10, "wardrobe: phone case 7E57E001 for Jason: given, in the inventory", "Jason's phone: Kit Cap"},
    };
    for (const Case& c : cases) {
        // Cleared for each run, so that the count of 1 below belongs to this run alone.
        sim_clearTranscript();
        sim_addPhoneCaseItem(kCase, c.showFrames);
        ASSERT_TRUE(jobs::queue("test", [] { extra_pieces::runPhoneCase(kCase, "Kit Cap"); }));
        runJobs();
        EXPECT_EQ(linesWith(c.logged), 1) << c.logged;
        EXPECT_EQ(lastNotification(), c.told);
    }
    EXPECT_EQ(sim_pedPhoneCase(jason), kCase);
}

// A piece for the story character ends the player's Stay Undressed; one for the target doesn't.
TEST_F(ExtraPiecesTest, AnExtraPieceOnTheStoryCharacterEndsStayUndressed) {
    *undressing::stayUndressedSwitch() = true;
    extra_pieces::setExtraForStory(false);
    extra_pieces::wearExtraPiece(0x7E570100, 0x7E57BBBB, "Kit Cap", false);
    EXPECT_TRUE(*undressing::stayUndressedSwitch());
    EXPECT_STREQ(jobs::nextName(), "Dressing Jason");
    // The queued job is dropped without being run: the switch and the job's name are enough here,
    // and the second call starts with an empty queue.
    jobs::resetState();
    extra_pieces::setExtraForStory(true);
    extra_pieces::wearExtraPiece(0x7E570100, 0x7E57BBBB, "Kit Cap", false);
    EXPECT_FALSE(*undressing::stayUndressedSwitch());
    EXPECT_EQ(lastNotification(), "Stay Undressed off: you put something on");
    jobs::resetState();
}

}  // namespace
