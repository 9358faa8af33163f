// The Wardrobe page and Wearing Now built for Lucia in the simulated game: the rows in their order,
// those of the modules not there left out and put in by their slots (Restore Story Outfit ending Stay
// Undressed first), the original outfit kept only after a good read, the target mode each sets; the
// Character row's name and the wardrobe it reads; the look count taken at most once a second and
// never for a dead ped; Wearing Now's live pieces before the worn catalog pieces.
#include "wardrobe/wardrobe_pages.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "ui/menu.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/story_dressing.h"
#include "wardrobe/undressing.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;
using clothing::kJasonBody;
using clothing::kLuciaBody;

constexpr uint64_t kDeadTest = 0x7736AFC7CCE82124ULL;
constexpr uint32_t kFiledUnder = 0xF11ED0A1;
// Worn in her wardrobe but without a row in the tests' catalog, so the Wardrobe page counts it
// while Wearing Now has no row for it.
constexpr uint32_t kUncatalogued = 0x7E57AAA1;

// Each test starts as Lucia with four wardrobe entries, three of them worn, and two pieces on her
// ped. The numbers expected below rest on these: 4 owned, and 2 worn once the body item is left
// out.
struct WardrobePagesTest : WardrobeTest {
    Entity lucia;
    void SetUp() override {
        // The base goes first: it resets the shared modules and puts in the tests' catalog. The
        // two modules reset next aren't among those it handles.
        WardrobeTest::SetUp();
        wardrobe_pages::resetState();
        story_dressing::resetState();
        lucia = sim_playerPed();
        sim_setPlayerCharacter(kLucia);
        sim_setStoryPed(kLucia, lucia);
        sim_setPedMale(lucia, 0);
        giveWardrobe(lucia, {{kLuciaBody, true}, {kBra, true}, {kDress, false}, {kUncatalogued, true}});
        // The basetops piece is on the ped but in neither her wardrobe nor the catalog; the bra is
        // in all three.
        dress(lucia, {{"basetops", 0x7E57B101}, {"bras", kBra}});
    }
    // The player's ped isn't removed, so what a test set on it is put back by hand. Jobs are reset
    // too, so that one still queued can't run into the next test.
    void TearDown() override {
        for (const Entity& ped : made) sim_removeEntity(ped);
        sim_clearInventoryTree(lucia);
        sim_setStoryPed(kLucia, Entity{});
        sim_setPedMale(lucia, 1);
        sim_setPedDead(lucia, 0);
        sim_setPedComponents(lucia, nullptr, -1);
        jobs::resetState();
        wardrobe_pages::resetState();
        story_dressing::resetState();
        WardrobeTest::TearDown();
    }
    // Peds a test adds go here, so that TearDown removes them even when an assertion ends the test
    // early.
    std::vector<Entity> made;

    static menu::Menu built(void (*builder)(menu::Menu&)) {
        menu::Menu page;
        builder(page);
        return page;
    }
    static std::vector<std::string> labels(const menu::Menu& page) {
        std::vector<std::string> all;
        for (const menu::Row& row : page.rows) all.push_back(row.label);
        return all;
    }
    // The pointer goes into the page's own rows, so it holds only until the page is built again;
    // null when no row has the label.
    static menu::Row* rowOf(menu::Menu& page, const std::string& label) {
        for (menu::Row& row : page.rows)
            if (row.label == label) return &row;
        return nullptr;
    }
    // A missing row gives "(no row)", so the check fails by its text and the test goes on.
    static std::string valueOf(menu::Menu& page, const std::string& label) {
        const menu::Row* row = rowOf(page, label);
        return row ? row->valueText() : "(no row)";
    }
    // Runs frames until no job is left, 3000 at most, so that a stuck job fails the test instead
    // of hanging it. The ASSERT returns from this helper only; the calling test goes on.
    void runJobs() {
        for (int frame = 0; frame < 3000 && jobs::busy(); ++frame) sim_runFrames(1);
        ASSERT_FALSE(jobs::busy());
    }
    std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(WardrobePagesTest, TheStoryRowsComeInTheirOrderAndTheSlotsPutInTheRowsOfLaterModules) {
    // Starting from another mode than kPlayer makes the check below show that building the page
    // set it.
    ped_clothing::setTargetMode(ped_clothing::kChosenPed);
    // Loads the outfits anew at each call, so it can be asked again after each build; an empty
    // text means no original was kept.
    const auto original = [] { return outfits_file::loadOutfits().get("lucia_original", ""); };
    DeleteFileW(outfits_file::outfitsPath().c_str());
    menu::Menu page = built(wardrobe_pages::buildWardrobePage);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Character", "Wearing Now", "Take Off Everything",
                                                      "Stay Undressed", "Put Clothes Back", "Clothing", "Hair & Body",
                                                      "Character Looks", "Outfits", "Restore Story Outfit",
                                                      "Wardrobe Items Only", "Both Genders", "Items Owned", "Note",
                                                      "Catalog"}));
    EXPECT_EQ(ped_clothing::targetMode(), ped_clothing::kPlayer) << "the page dresses the player's own ped";
    // The worn entries in the wardrobe's order: the body, the bra 7E570030 and the uncatalogued
    // 7E57AAA1. The dress is owned but not worn, so it isn't there.
    EXPECT_EQ(original(), "F31883A7,7E570030,7E57AAA1") << "a good read keeps the original outfit";
    EXPECT_EQ(valueOf(page, "Wearing Now"), "2") << "the body item never counts; a piece the catalog lacks does";
    // All four entries count here, the body and the unworn dress too.
    EXPECT_EQ(valueOf(page, "Items Owned"), "4");
    EXPECT_EQ(valueOf(page, "Note"), "EXP");
    // The 20 rows of kItems; the extra pieces in kExtras aren't counted.
    EXPECT_EQ(valueOf(page, "Catalog"), util::formatPlain("%zu items", std::size(kItems)));
    rowOf(page, "Character Looks")->action();
    EXPECT_EQ(ped_clothing::targetMode(), ped_clothing::kStoryCharacter)
        << "Character Looks opens on the story character";

    // Making this turns Stay Undressed on, without which its end would not be logged and the steps
    // below would stay empty.
    Seen steps;
    page = built(wardrobe_pages::buildWardrobePage);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Character", "Wearing Now", "Take Off Everything",
                                                      "Stay Undressed", "Put Clothes Back", "Clothing", "Hair & Body",
                                                      "Character Looks", "Outfits", "Restore Story Outfit",
                                                      "Wardrobe Items Only", "Both Genders", "Items Owned", "Note",
                                                      "Catalog"}));
    // The row holds a pointer to the switch itself, so the menu and the undressing module share
    // one value.
    EXPECT_EQ(rowOf(page, "Stay Undressed")->toggle, undressing::stayUndressedSwitch());
    EXPECT_FALSE(rowOf(page, "Stay Undressed")->remembered);
    EXPECT_FALSE(rowOf(page, "Character")->remembered);
    // The builds above kept an original outfit. With the file gone the restore has nothing to put
    // back, which gives the notification checked below.
    DeleteFileW(outfits_file::outfitsPath().c_str());
    rowOf(page, "Restore Story Outfit")->activate();
    EXPECT_STREQ(jobs::nextName(), "Restoring the story outfit");
    // Read before any frame runs: Stay Undressed ends when the row is activated, not when the job
    // gets its turn.
    EXPECT_EQ(steps.all(), (std::vector<std::string>{"undressed off you restored the story outfit"}));
    runJobs();
    EXPECT_EQ(lastNotification(), "No story outfit was replaced yet") << "the restore ran as the job";

    // A wardrobe that can't be read keeps nothing and says so on top.
    sim_clearInventoryTree(lucia);
    // Deleted again, so that an empty original afterwards can only mean that this build kept none.
    DeleteFileW(outfits_file::outfitsPath().c_str());
    page = built(wardrobe_pages::buildWardrobePage);
    EXPECT_EQ(original(), "") << "only the good reads";
    ASSERT_FALSE(page.rows.empty());
    EXPECT_EQ(page.rows[0].label, "Wardrobe");
    EXPECT_EQ(page.rows[0].valueText(), "unavailable");
    // A dash, not 0, tells a wardrobe that can't be read from an empty one.
    EXPECT_EQ(valueOf(page, "Items Owned"), "-");
}

// Automatic names the character it reads; choosing Jason while playing Lucia reads his wardrobe.
TEST_F(WardrobePagesTest, TheCharacterRowNamesWhoseWardrobeItReads) {
    const Entity jason = addPed(0x1001);
    made.push_back(jason);
    sim_setStoryPed(kJason, jason);
    // Three entries, all worn, give 2 without the body, the same as Lucia's. Only Items Owned, 3
    // against her 4, tells the two wardrobes apart.
    giveWardrobe(jason, {{kJasonBody, true}, {kTee, true}, {kShoes, true}});
    menu::Menu page = built(wardrobe_pages::buildWardrobePage);
    EXPECT_EQ(valueOf(page, "Character"), "Lucia");
    EXPECT_EQ(valueOf(page, "Wearing Now"), "2");
    // One step up from Automatic, which is 0, fixes the character to 1, Jason; the next step goes
    // on to Lucia.
    rowOf(page, "Character")->adjust(+1);
    EXPECT_EQ(story_wardrobe::fixedCharacter(), 1);
    page = built(wardrobe_pages::buildWardrobePage);
    EXPECT_EQ(valueOf(page, "Character"), "Jason");
    EXPECT_EQ(valueOf(page, "Wearing Now"), "2");
    EXPECT_EQ(valueOf(page, "Items Owned"), "3");
    rowOf(page, "Character")->adjust(+1);
    page = built(wardrobe_pages::buildWardrobePage);
    EXPECT_EQ(valueOf(page, "Character"), "Lucia");
    EXPECT_EQ(valueOf(page, "Items Owned"), "4");
    story_wardrobe::fixedCharacter() = 0;
    // TearDown clears only Lucia's wardrobe and story ped, so Jason's are undone here.
    sim_clearInventoryTree(jason);
    sim_setStoryPed(kJason, Entity{});
}

TEST_F(WardrobePagesTest, TheLookCountIsTakenAtMostOnceASecondAndNeverForADeadPed) {
    const uint32_t keys[] = {0x10CA7001, 0x10CA7002};
    const ModelKey model = sim_entityModel(lucia);
    sim_setModelLooks(model, kFiledUnder, keys, 2);
    EXPECT_EQ(wardrobe_pages::storyLookCountText(), "2");
    sim_setPedDead(lucia, 1);
    // 50 frames stay within the second, so the count from before her death is still shown; the 15
    // after them pass it, and the new count finds her dead.
    sim_runFrames(50);
    EXPECT_EQ(wardrobe_pages::storyLookCountText(), "2") << "kept for a second";
    sim_runFrames(15);
    EXPECT_EQ(wardrobe_pages::storyLookCountText(), "-");
    uint64_t words[4] = {};
    // The dead test was asked about her ped: the handle's two words come first, then a 1.
    ASSERT_EQ(sim_lastNativeArgs(kDeadTest, words, 4), 3);
    EXPECT_EQ(words[0], lucia.w0);
    EXPECT_EQ(words[1], lucia.w1);
    EXPECT_EQ(words[2], 1u);
    sim_setPedDead(lucia, 0);
    // The dash is kept for a second as well, so the frames must run before she is counted again.
    sim_runFrames(65);
    EXPECT_EQ(wardrobe_pages::storyLookCountText(), "2");
    // Jason chosen, and no Jason in the world.
    story_wardrobe::fixedCharacter() = 1;
    sim_runFrames(65);
    EXPECT_EQ(wardrobe_pages::storyLookCountText(), "-");
    story_wardrobe::fixedCharacter() = 0;
}

// A piece on her live comes first, told as put on; then what the wardrobe says she wears and the
// catalog knows, by its category; the body and an unknown piece are left out.
TEST_F(WardrobePagesTest, WearingNowListsTheLivePiecesThenTheWornCatalogPieces) {
    dress(lucia, {{"basetops", 0x7E57B101}, {"bras", kBra}, {"tshirts", kWomensTee}});
    // The tee is on her ped but not in her wardrobe; this record is what makes it a piece put on.
    dress_records::pedDressRecord(lucia).piecesPutOn = {kWomensTee};
    menu::Menu page = built(wardrobe_pages::buildWearingPage);
    const std::string tee = clothing::itemLabel(kWomensTee);
    const std::string bra = clothing::catalogLabel(*clothing::findCatalogItem(kBra));
    const std::string bras = clothing::categoryLabel(cBras, false);
    // The dress isn't worn, and the basetops piece is neither recorded as put on nor in the
    // wardrobe, so neither has a row. An ASSERT, since the rows are read by index below.
    ASSERT_EQ(labels(page), (std::vector<std::string>{tee, bra}));
    EXPECT_EQ(page.rows[0].description,
              "Put on by Quorvane, not in the wardrobe (the game wouldn't add it). Select to take it off. Item "
              "0x7E570011.");
    EXPECT_EQ(page.rows[0].valueText(), "Put On");
    EXPECT_EQ(page.rows[1].description, bras + ". Select to take it off. Item 0x7E570030.");
    EXPECT_EQ(page.rows[1].valueText(), bras);

    // The live piece comes off Lucia's ped in a job named after her, and she is told.
    page.rows[0].activate();
    // The job is only queued so far, so its name has to be read before runJobs lets it finish.
    EXPECT_STREQ(jobs::nextName(), "Undressing Lucia");
    runJobs();
    EXPECT_EQ(linesWith(util::formatPlain("wardrobe: took %s (7E570011) off Lucia ", tee.c_str()).c_str()), 1);
    EXPECT_EQ(lastNotification(), "Lucia took off " + tee);
}

}  // namespace
