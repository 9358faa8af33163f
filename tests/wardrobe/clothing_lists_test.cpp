/*
 * Checks the menu lists that lead from a clothing group to its categories and on to the pieces,
 * once for the live target and once for the story character. A test builds a list of links, runs a
 * link's action, which picks the category and clears its search, and then builds the category
 * page. Rows are found by label, and their actions queue the jobs that dress or undress. The
 * target's piece counts are kept between builds, and the switches, searches and catalog tables are
 * shared state, so the fixture sets or clears them before each test.
 */
#include "wardrobe/clothing_lists.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <string>
#include <vector>

#include "core/jobs.h"
#include "core/log.h"
#include "ui/menu.h"
#include "wardrobe/extra_pieces.h"
#include "wardrobe/wardrobe_pages.h"
#include "wardrobe/worn.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// Gives the first row with the label, or null. The pointer leads into the page's own rows, so it
// is good just as long as that page lives and its rows aren't changed.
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

// A missing row gives a text no real value has, so a failed check says so instead of reading
// through null.
std::string valueOf(const menu::Menu& page, const std::string& label) {
    const menu::Row* row = rowOf(page, label);
    return row ? row->valueText() : "(no row)";
}

struct ClothingListsTest : WardrobeTest {
    void SetUp() override {
        WardrobeTest::SetUp();
        wardrobe_pages::buildPages();
        wardrobe_pages::wardrobeItemsOnly() = false;
        wardrobe_pages::bothGenders() = false;
        // Drops the kept counts. A test asking for the same body, look id and switch as the one
        // before would otherwise be shown that test's numbers.
        clothing_lists::resetState();
        sim_setPedMale(sim_playerPed(), 1);
        extra_pieces::resetState();
    }
    // The body is given as its sex, 1 for men's and 0 for women's, and its look id. With -1 there
    // is no look id, so no body table takes part.
    menu::Menu liveLinks(uint32_t group, bodies::BodyInfo body) {
        menu::Menu page;
        clothing_lists::addLiveCategoryLinks(page, group, body);
        return page;
    }
    // Opens the live category page through its link on the target's Clothing or Hair & Body list.
    menu::Menu openLiveCategory(const std::string& link, uint32_t group = clothing::kClothingGroup) {
        menu::Menu list = liveLinks(group, bodies::targetBody());
        const menu::Row* row = rowOf(list, link);
        EXPECT_NE(row, nullptr) << link;
        // The check above doesn't leave the function, which has a value to return, so a missing
        // link has to be skipped here.
        if (row) row->action();
        return buildLiveCategory();
    }
    menu::Menu buildLiveCategory() {
        menu::Menu page;
        // The builder reads the search from the page it is handed, and this page is new, so the
        // text is copied over from the registered page, where links and tests set it.
        if (const menu::Menu* shown = menu::pageAt(menu::pageByKey("wardrobe_live_category"))) page.search = shown->search;
        clothing_lists::buildLiveCategoryPage(page);
        return page;
    }
};

// Works on counts alone, without a catalog. With counts 2, 1, 3, 4, group 0 and merging, the two
// A's of that group give 2 + 3 = 5 under index 0, B gives 1, and the A of group 1 is left out.
// Without merging the first A keeps its own 2 and the later one isn't listed.
TEST(ListedCategories, TheFirstOfANameIsListedAndWithMergeCountsTheOthers) {
    const clothing::Category categories[] = {
        {"A", 0, 0, "A", "A"}, {"B", 0, 0, "B", "B"}, {"A", 0, 0, "A", "A"}, {"A", 1, 0, "A", "A"}};
    using Listed = std::vector<std::pair<int, int>>;
    const struct {
        // One count for each category, by the same index; the pairs expected in `listed` are a
        // category's index and the number it shows.
        std::vector<int> counts;
        uint32_t group;
        bool merge;
        Listed listed;
    } cases[] = {
        {{2, 1, 3, 4}, 0, true, {{0, 5}, {1, 1}}},
        {{2, 1, 3, 4}, 0, false, {{0, 2}, {1, 1}}},
        {{2, 1, 3, 4}, 1, true, {{3, 4}}},
        // An empty category hides nothing: the next of its name is listed.
        {{0, 1, 3, 4}, 0, true, {{1, 1}, {2, 3}}},
        {{0, 0, 0, 4}, 0, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clothing_lists::listedCategories(categories, c.counts, c.group, c.merge), c.listed)
            << c.counts[0] << c.group << c.merge;
}

TEST_F(ClothingListsTest, TheTargetsLinksCountThePiecesOfItsBody) {
    menu::Menu men = liveLinks(clothing::kClothingGroup, {1, -1});
    EXPECT_EQ(valueOf(men, "T-Shirts, Tanks & Long Sleeve Tops"), "2") << "the men's tee and the one for both";
    EXPECT_EQ(rowOf(men, "T-Shirts, Tanks & Long Sleeve Tops")->description, "2 items. Select one to put it on.");
    EXPECT_EQ(valueOf(men, "Headwear"), "2");
    // Body items are in the catalog as well, but they can't be picked as clothes, so they must not
    // raise the number.
    EXPECT_EQ(valueOf(men, "Other"), "1") << "the body items aren't counted";
    EXPECT_EQ(rowOf(men, "Bras, Bikini Tops & Sports Bras"), nullptr);
    EXPECT_EQ(rowOf(men, "Hairstyles"), nullptr) << "the other group";
    EXPECT_EQ(rowOf(men, "Base Layer Tops"), nullptr) << "a category with no fitting piece has no link";

    menu::Menu women = liveLinks(clothing::kClothingGroup, {0, -1});
    EXPECT_EQ(valueOf(women, "T-Shirts, Tanks & Crop Tops"), "3");
    EXPECT_EQ(valueOf(women, "Bras, Bikini Tops & Sports Bras"), "1");
    EXPECT_EQ(rowOf(women, "Jackets, Blazers & Shrugs"), nullptr);

    menu::Menu hair = liveLinks(clothing::kHairAndBodyGroup, {1, -1});
    EXPECT_EQ(labelsOf(hair), (std::vector<std::string>{"Hairstyles", "Hair Color", "Other"}));

    // The switch adds the women's two tees to the two that fit a man, which makes 4. It is part of
    // what the kept counts depend on, so the same body is counted again.
    ped_clothing::targetBothGenders() = true;
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, -1}), "T-Shirts, Tanks & Long Sleeve Tops"), "4");
}

// The counts are the one result kept between builds: until the body, its look id or the switch change.
TEST_F(ClothingListsTest, TheTargetsCountsAreKeptUntilItsBodyKeyChanges) {
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, -1}), "Headwear"), "2");
    // The catalog is swapped without a reset, so an old number shows that the counts were kept and
    // a new one that they were redone.
    const clothing::CatalogItem oneHat[] = {{kHat, cHats, tHat, 0, 1, 0, cHats, 0}};
    clothing::setTables(clothing::Tables{oneHat, kExtras, kTexts});
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, -1}), "Headwear"), "2") << "kept for the same body";
    // The new table has just a hat, so a count of 1 for hair can come from the first counting
    // alone: one pass covers both groups, whichever is asked for.
    EXPECT_EQ(valueOf(liveLinks(clothing::kHairAndBodyGroup, {1, -1}), "Hairstyles"), "1") << "both groups counted";
    // The look id goes from -1 to 0, which is enough for a recount, and the new table has one hat.
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, 0}), "Headwear"), "1") << "another look id";
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, 1}), "Headwear"), "1");
    clothing::setTables(clothing::Tables{kItems, kExtras, kTexts});
    ped_clothing::targetBothGenders() = true;
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, 1}), "Headwear"), "2") << "the switch";
    clothing::setTables(clothing::Tables{oneHat, kExtras, kTexts});
    // The switch is still on, so the men's hat counts for a woman too. Without a recount this
    // would still be the 2 from above.
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {0, 1}), "Headwear"), "1") << "another body";
}

// A piece for both bodies fits by the body-version table of the look id, and always without one.
TEST_F(ClothingListsTest, APieceForBothBodiesFitsTheTargetByItsBodyTable) {
    // The last argument is the set of bodies with a version: 2 gives kBothBodies one for body 1
    // alone, 3 gives the others one for both.
    for (const clothing::CatalogItem& row : kItems) knowPiece(row.item, "tshirts", row.item == kBothBodies ? 2 : 3);
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, 0}), "T-Shirts, Tanks & Long Sleeve Tops"), "2")
        << "no table yet";
    // The tables are built one after the other, with a limit on the frames so that a build that
    // doesn't finish fails the check below instead of looping on.
    for (int frame = 0; frame < 10 && !bodies::bodyVersionTable(0); ++frame) bodies::buildSome();
    for (int frame = 0; frame < 10 && !bodies::bodyVersionTable(1); ++frame) bodies::buildSome();
    ASSERT_NE(bodies::bodyVersionTable(0), nullptr);
    // Asking for look id 1 first also changes the key, so the 2 counted for look id 0 before its
    // table was complete is no longer kept when that body is asked for again.
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, 1}), "T-Shirts, Tanks & Long Sleeve Tops"), "2");
    EXPECT_EQ(valueOf(liveLinks(clothing::kClothingGroup, {1, 0}), "T-Shirts, Tanks & Long Sleeve Tops"), "1")
        << "body 0 has no version of it";
}

TEST_F(ClothingListsTest, EachClothingPageLinksTheExtraPiecesForWhomItServes) {
    menu::Menu live;
    clothing_lists::buildLiveClothingPage(live);
    menu::Menu story;
    clothing_lists::buildClothingPage(story);
    std::vector<bool> servesStory;
    // The extra pieces share one page, so what it offers depends on the link that was followed
    // last. The order here, live and then story, is the order of the two results.
    for (menu::Menu* page : {&live, &story}) {
        ASSERT_FALSE(page->rows.empty());
        const menu::Row& link = page->rows.back();
        EXPECT_EQ(link.label, "Extra Pieces");
        EXPECT_EQ(link.targetPage, menu::pageByKey("wardrobe_extra"));
        EXPECT_EQ(link.availability, menu::Availability::Experimental);
        EXPECT_STREQ(link.newIn, "0.11.0");
        // Run before the page is built, because the action is what settles whom the page serves.
        link.action();
        // Only the story character's pages offer the test table's phone case.
        menu::Menu extras;
        extra_pieces::buildExtraPage(extras);
        servesStory.push_back(rowOf(extras, "Phone Cases") != nullptr);
    }
    EXPECT_EQ(servesStory, (std::vector<bool>{false, true}));
    EXPECT_NE(live.rows.back().description.find("(NPC and shop-display hats, glasses, shoes, bags...)"),
              std::string::npos);
    EXPECT_NE(story.rows.back().description.find("and the phone cases. They go on the live look (phone cases on "
                                                 "the phone)."),
              std::string::npos);
    menu::Menu body;
    clothing_lists::buildLiveBodyPage(body);
    EXPECT_EQ(rowOf(body, "Extra Pieces"), nullptr);
}

// The player's ped as the target in the mode the target starts in: its worn hat first, by the
// search, then taken off or put on by the target's jobs.
TEST_F(ClothingListsTest, TheTargetsCategoryPageListsWhatFitsWithWhatItWears) {
    const Entity player = sim_playerPed();
    sim_setPedMale(player, 1);
    // The worn hat is listed before the other one, and its row takes it off where the other row
    // puts on.
    dress(player, {{"basetops", 0x7E57B101}, {"hats", kHat}});
    menu::Menu page = openLiveCategory("Headwear");
    EXPECT_EQ(page.title, "Headwear");
    EXPECT_EQ(labelsOf(page), (std::vector<std::string>{"Search in Headwear", "Test Hat", "Test Hat (Red)"}));
    EXPECT_EQ(valueOf(page, "Test Hat"), "Wearing");
    EXPECT_EQ(rowOf(page, "Test Hat")->description, "Wearing it now: select to take it off. Item 0x7E570070. Men's.");
    EXPECT_EQ(valueOf(page, "Test Hat (Red)"), "Put On");
    EXPECT_EQ(rowOf(page, "Test Hat (Red)")->description, "Select to put it on. Item 0x7E570071. Men's.");

    rowOf(page, "Test Hat")->action();
    ASSERT_EQ(jobs::queuedCount(), 1u);
    EXPECT_STREQ(jobs::nextName(), util::formatPlain("Undressing %s", story_wardrobe::pedName(player).c_str()).c_str());
    // The job does its work over several frames. The limit ends the wait if it doesn't finish, and
    // the check on the worn items then fails.
    for (int frame = 0; frame < 1200 && jobs::busy(); ++frame) sim_runFrames(1);
    const std::vector<uint32_t> worn = worn::wornItems(player);
    EXPECT_EQ(std::count(worn.begin(), worn.end(), kHat), 0) << "the hat came off the player's ped";
    // This page was built before the hat came off; its rows can still be used, as they act on the
    // target at the time they are selected.
    rowOf(page, "Test Hat (Red)")->action();
    ASSERT_EQ(jobs::queuedCount(), 1u);
    EXPECT_STREQ(jobs::nextName(), util::formatPlain("Dressing %s", story_wardrobe::pedName(player).c_str()).c_str());
    // The name was all there was to check, so the dressing job is dropped before it runs.
    jobs::resetState();

    // The text matches whatever the case: "RED" finds "Test Hat (Red)". A search also brings the
    // row that clears it.
    menu::pageAt(menu::pageByKey("wardrobe_live_category"))->search = "RED";
    page = buildLiveCategory();
    EXPECT_EQ(labelsOf(page), (std::vector<std::string>{"Search in Headwear", "Clear Search", "Test Hat (Red)"}));
    page = openLiveCategory("Headwear");
    EXPECT_EQ(rowOf(page, "Clear Search"), nullptr) << "a link opens its page unsearched";

    sim_setPedDead(player, 1);
    page = buildLiveCategory();
    EXPECT_EQ(valueOf(page, "Test Hat"), "Put On") << "a dead target wears nothing";
    // The player's ped outlasts the page, so it is brought back to life before the test ends.
    sim_setPedDead(player, 0);
}

TEST_F(ClothingListsTest, TheTargetsOwnBothGendersListsTheOtherBodysPiecesTagged) {
    // This is the story lists' switch. Turning it on while the target's own is off shows that the
    // two are kept apart.
    wardrobe::slots().bothGenders = [] { return true; };
    menu::Menu page = openLiveCategory("T-Shirts, Tanks & Long Sleeve Tops");
    EXPECT_EQ(labelsOf(page), (std::vector<std::string>{"Search in T-Shirts, Tanks & Long Sleeve Tops",
                                                        "Test Tee (Red)", "Test Tee"}))
        << "the story page's switch isn't the target's";
    ped_clothing::targetBothGenders() = true;
    page = openLiveCategory("T-Shirts, Tanks & Long Sleeve Tops");
    // With the switch on, a piece for one body carries a tag, the target's own included. The
    // untagged tee is the one for both bodies, and its description names no body either.
    EXPECT_EQ(labelsOf(page), (std::vector<std::string>{"Search in T-Shirts, Tanks & Long Sleeve Tops",
                                                        "Test Tee (Red) (Men's)", "Test Tee (Women's)", "Test Tee",
                                                        "Test Tee (Women's)"}));
    EXPECT_EQ(rowOf(page, "Test Tee")->description, "Select to put it on. Item 0x7E5700D0.");
}

// A piece goes on the player's own ped by the target's job, ending Stay Undressed first.
TEST_F(ClothingListsTest, ACategoryRowDressesThePlayersOwnPedLive) {
    const Entity player = sim_playerPed();
    sim_setPedMale(player, 1);
    dress(player, {{"hats", kHat}});
    // The loader has to know the hat, or the job couldn't put it on the ped.
    knowPiece(kOtherHat, "hats");
    Seen seen;
    menu::Menu page = openLiveCategory("Headwear");
    rowOf(page, "Test Hat (Red)")->action();
    EXPECT_TRUE(jobs::busy()) << "the job Dressing";
    // Recorded as soon as the row is selected, before the queued job has had a frame.
    EXPECT_EQ(seen.all(), (std::vector<std::string>{"undressed off you put something on"}));
    for (int frame = 0; frame < 1200 && jobs::busy(); ++frame) sim_runFrames(1);
    const std::vector<uint32_t> on = itemsOn(player);
    EXPECT_NE(std::find(on.begin(), on.end(), kOtherHat), on.end());

    sim_setPedDead(player, 1);
    page = buildLiveCategory();
    // The row is still listed for a dead ped. Selecting it looks for a living target first, so it
    // ends in a log line and no job is queued.
    rowOf(page, "Test Hat (Red)")->action();
    EXPECT_EQ(linesWith("No character to dress"), 1);
    EXPECT_FALSE(jobs::busy());
    sim_setPedDead(player, 0);
}

// ---- the story lists ----

struct StoryListsTest : ClothingListsTest {
    Entity jason;
    void SetUp() override {
        ClothingListsTest::SetUp();
        jason = sim_playerPed();
        sim_setStoryPed(kJason, jason);
        sim_setPedMale(jason, 1);
        story_wardrobe::fixedCharacter() = 1;
        dress(jason, {{"basetops", 0x7E57B101}});
    }
    void TearDown() override {
        sim_clearInventoryTree(jason);
        ClothingListsTest::TearDown();
    }
    menu::Menu storyLinks(uint32_t group) {
        menu::Menu page;
        if (group == clothing::kClothingGroup)
            clothing_lists::buildClothingPage(page);
        else
            clothing_lists::buildBodyPage(page);
        return page;
    }
    // The same path as for the live category: follow the link, carry over the registered page's
    // search, then build.
    menu::Menu openStoryCategory(const std::string& link, uint32_t group = clothing::kClothingGroup) {
        menu::Menu list = storyLinks(group);
        const menu::Row* row = rowOf(list, link);
        EXPECT_NE(row, nullptr) << link;
        if (row) row->action();
        menu::Menu page;
        if (const menu::Menu* shown = menu::pageAt(menu::pageByKey("wardrobe_category"))) page.search = shown->search;
        clothing_lists::buildCategoryPage(page);
        return page;
    }
};

// A women's piece Jason wears is his to take off, tagged; one he doesn't wear isn't offered.
TEST_F(StoryListsTest, AWomensPieceJasonWearsIsListedTagged) {
    // True marks a piece as worn and false as owned but not worn. Of the two extra women's pieces
    // just kWomensTee is worn, so the count is 2 + 1 = 3 and kNoVersion isn't listed.
    giveWardrobe(jason, {{clothing::kJasonBody, true}, {kWomensTee, true}, {kNoVersion, false}, {kTee, false}});
    const menu::Menu links = storyLinks(clothing::kClothingGroup);
    EXPECT_EQ(valueOf(links, "T-Shirts, Tanks & Long Sleeve Tops"), "3") << "his two and the one he wears";
    const menu::Menu page = openStoryCategory("T-Shirts, Tanks & Long Sleeve Tops");
    EXPECT_EQ(labelsOf(page), (std::vector<std::string>{"Search in T-Shirts, Tanks & Long Sleeve Tops",
                                                        "Test Tee (Red)", "Test Tee (Women's)", "Test Tee"}));
    EXPECT_EQ(valueOf(page, "Test Tee (Women's)"), "Wearing");
}

TEST_F(StoryListsTest, WardrobeItemsOnlyListsWhatTheCharacterOwns) {
    giveWardrobe(jason, {{clothing::kJasonBody, true}, {kTee, false}});
    wardrobe_pages::wardrobeItemsOnly() = true;
    const menu::Menu links = storyLinks(clothing::kClothingGroup);
    EXPECT_EQ(labelsOf(links), (std::vector<std::string>{"T-Shirts, Tanks & Long Sleeve Tops", "Extra Pieces"}))
        << "no category without an owned piece";
    EXPECT_EQ(valueOf(links, "T-Shirts, Tanks & Long Sleeve Tops"), "1") << "the owned count";
    // The list isn't built again here. The value of its row is worked out when it is read, so the
    // same row goes from the 1 owned piece to the 2 that fit.
    wardrobe_pages::wardrobeItemsOnly() = false;
    EXPECT_EQ(valueOf(links, "T-Shirts, Tanks & Long Sleeve Tops"), "2") << "decided when drawn";
    wardrobe_pages::wardrobeItemsOnly() = true;
    const menu::Menu page = openStoryCategory("T-Shirts, Tanks & Long Sleeve Tops");
    EXPECT_EQ(labelsOf(page),
              (std::vector<std::string>{"Search in T-Shirts, Tanks & Long Sleeve Tops", "Test Tee (Red)"}));
    // The tee was given as not worn, so it shows as owned instead of as being worn.
    EXPECT_EQ(valueOf(page, "Test Tee (Red)"), "Owned");
}

// Hair Color is for both bodies: listed while Jason's body-version entry is 1, or without a table.
TEST_F(StoryListsTest, HairColorIsListedByTheBodyTable) {
    giveWardrobe(jason, {{clothing::kJasonBody, true}});
    EXPECT_NE(rowOf(storyLinks(clothing::kHairAndBodyGroup), "Hair Color"), nullptr) << "no table";
    const int lookId = story_wardrobe::cache().lookId;
    // Without a look id there would be no table to wait for, and the rest of the test would prove
    // nothing.
    ASSERT_GE(lookId, 0) << "the sim gives his ped a look id";
    // The dye gets no version for either body, so its entry in the finished table is 0 and the
    // category has nothing left to list.
    for (const clothing::CatalogItem& row : kItems) knowPiece(row.item, "hair", row.item == kDye ? 0 : 3);
    for (int frame = 0; frame < 10 && !bodies::bodyVersionTable(lookId); ++frame) bodies::buildSome();
    ASSERT_NE(bodies::bodyVersionTable(lookId), nullptr);
    EXPECT_EQ(rowOf(storyLinks(clothing::kHairAndBodyGroup), "Hair Color"), nullptr) << "entry 0";
    knowPiece(kDye, "hair", 3);
    // A finished table isn't built again by itself: without this reset the entry would stay 0
    // although the loader now has the dye for both bodies.
    bodies::resetState();
    for (int frame = 0; frame < 10 && !bodies::bodyVersionTable(lookId); ++frame) bodies::buildSome();
    EXPECT_NE(rowOf(storyLinks(clothing::kHairAndBodyGroup), "Hair Color"), nullptr) << "entry 1";
}

TEST_F(StoryListsTest, AStoryLinkOpensItsPageUnsearched) {
    giveWardrobe(jason, {{clothing::kJasonBody, true}});
    // A text left from an earlier visit. Following a link has to clear it on the registered page
    // itself, since the page built here just copies it from there.
    menu::pageAt(menu::pageByKey("wardrobe_category"))->search = "red";
    EXPECT_EQ(rowOf(openStoryCategory("Headwear"), "Clear Search"), nullptr);
    EXPECT_EQ(menu::pageAt(menu::pageByKey("wardrobe_category"))->search, "");
}

}  // namespace
