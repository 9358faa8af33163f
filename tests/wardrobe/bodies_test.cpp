/*
 * Checks which catalog pieces have a version for a body and what that decides. A body's table, one
 * byte a catalog row, stays null until buildSome calls have gone through the whole catalog, so the
 * tests ask for it and build in turn, as frames would. A story piece for both bodies fits by that
 * table once it is complete and without question until then, while the target's body is read from
 * its ped and remembered. What the loader knows comes from items registered in the simulation, so
 * those are set before a table is built.
 */
#include "wardrobe/bodies.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/entities.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

constexpr uint64_t kSexTest = 0x8B7745B99260A055ULL;

struct BodiesTest : WardrobeTest {
    // Every catalog row known to the loader for both bodies but the women's pieces (body 1 only) and
    // kNoVersion (none).
    void knowEveryRow() {
        // The third argument is a set of bodies: 1 is body 0, 2 is body 1, 3 is both and 0 is
        // none.
        for (const clothing::CatalogItem& row : kItems)
            sim_addMetapedItem(row.item, h("tshirts"), row.item == kNoVersion ? 0 : row.body == 2 ? 2 : 3, 0);
    }
    // The frames of building until the table is complete; -1 when it never is.
    int build(int lookId) {
        // The table is asked for before each build step, so the result is the number of buildSome
        // calls it took: 1 for the 20 test rows, 10 for 1000.
        for (int frames = 0; frames < 1000; ++frames) {
            if (bodies::bodyVersionTable(lookId)) return frames;
            bodies::buildSome();
        }
        return -1;
    }
};

TEST_F(BodiesTest, ATableIsNoneUntilItsBuildIsComplete) {
    knowEveryRow();
    EXPECT_EQ(bodies::bodyVersionTable(-1), nullptr);
    EXPECT_EQ(bodies::bodyVersionTable(2), nullptr);
    EXPECT_EQ(bodies::bodyVersionTable(0), nullptr);
    EXPECT_EQ(linesWith("catalog pieces have a version"), 0);
    EXPECT_EQ(build(0), 1);
    const std::vector<uint8_t>* table = bodies::bodyVersionTable(0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), std::size(kItems));
    for (size_t i = 0; i < std::size(kItems); ++i)
        EXPECT_EQ((*table)[i], kItems[i].item != kNoVersion && kItems[i].body != 2 ? 1 : 0) << i;
    // kNoVersion has no version for either body and five women's pieces have none for body 0: 20 -
    // 1 - 5 = 14 here, and 20 - 1 = 19 for body 1.
    EXPECT_EQ(linesWith("wardrobe: 14 of 20 catalog pieces have a version for body 0"), 1);
    EXPECT_EQ(build(1), 1);
    EXPECT_EQ(linesWith("wardrobe: 19 of 20 catalog pieces have a version for body 1"), 1);
}

TEST_F(BodiesTest, AFullCatalogIsBuiltAShareAFrame) {
    std::vector<clothing::CatalogItem> rows;
    for (uint32_t i = 0; i < 1000; ++i) rows.push_back({0x7E580000 + i, cTees, 1, 0, 0, 0, cTees, 0});
    clothing::setTables(clothing::Tables{rows, {}, kTexts});
    for (const clothing::CatalogItem& row : rows) sim_addMetapedItem(row.item, h("tshirts"), 1, 0);
    const int calls = sim_gameRoutineCalls(SIM_ROUTINE_ITEM_KEY);
    EXPECT_EQ(build(0), 10);
    // One loader call a row, none repeated between steps: 10 steps of 100 rows.
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_ITEM_KEY) - calls, 1000);
    EXPECT_EQ(linesWith("wardrobe: 1000 of 1000 catalog pieces have a version for body 0"), 1);
}

TEST_F(BodiesTest, WithoutTheLoaderThereIsNoTableAndNothingIsRemembered) {
    knowEveryRow();
    sim_setGameVersion(0x12345678);
    sim_setGameImage(0x12345678, kKnownSize);
    // Makes the loader be looked for again, now in a game version that isn't known. The same reset
    // is needed after the known version is back.
    metaped::resetState();
    EXPECT_EQ(bodies::bodyVersionTable(0), nullptr);
    bodies::buildSome();
    EXPECT_EQ(bodies::bodyVersionTable(0), nullptr);
    setGameAsKnown();
    metaped::resetState();
    EXPECT_EQ(build(0), 1);
}

TEST_F(BodiesTest, FitsTheStoryBodyOfTheLastRead) {
    knowEveryRow();
    const Entity jason = addPed(0x7A50);
    sim_setStoryPed(kJason, jason);
    dress(jason, {{"basetops", 0x7E57B101}});
    giveWardrobe(jason, {{clothing::kJasonBody, true}});
    story_wardrobe::fixedCharacter() = 1;
    const auto fits = [](uint32_t item) { return bodies::fitsStoryBody(*clothing::findCatalogItem(item)); };
    // Before the first read: Jason's, no look id, so no table: every piece for both bodies fits.
    EXPECT_TRUE(fits(kTee));
    EXPECT_FALSE(fits(kWomensTee));
    EXPECT_TRUE(fits(kBothBodies));
    EXPECT_TRUE(fits(kSuit));
    ASSERT_TRUE(story_wardrobe::readStoryWardrobe());
    EXPECT_EQ(story_wardrobe::cache().lookId, 0);
    // The suit now has a version for body 1 alone, while the look id just read is 0. It goes on
    // fitting until the table is complete, then stops.
    sim_addMetapedItem(kSuit, h("tshirts"), 2, 0);
    EXPECT_TRUE(fits(kSuit));  // the table is being built
    build(0);
    EXPECT_FALSE(fits(kSuit));
    EXPECT_TRUE(fits(kBothBodies));
    wardrobe::slots().bothGenders = [] { return true; };
    EXPECT_TRUE(fits(kWomensTee));
    EXPECT_TRUE(fits(kSuit));
    sim_clearInventoryTree(jason);
    sim_setStoryPed(kJason, Entity{});
    sim_removeEntity(jason);
}

TEST_F(BodiesTest, TheTargetsBodyIsAskedOncePerPedAndModel) {
    const Entity player = sim_playerPed();
    const ModelKey model = entities::entityModel(player);
    dress(player, {{"basetops", 0x7E57B101}});
    sim_setPedMale(player, 0);
    const uint64_t asked = sim_nativeCallsOf(kSexTest);
    bodies::BodyInfo body = bodies::targetBody();
    EXPECT_EQ(body.mens, 0);
    EXPECT_EQ(body.lookId, 0);
    bodies::targetBody();
    // The second call reused the answer for the same ped and model; the model change below makes
    // it ask once more.
    EXPECT_EQ(sim_nativeCallsOf(kSexTest) - asked, 1u);
    sim_changePedModel(player, 0x9999);
    bodies::targetBody();
    EXPECT_EQ(sim_nativeCallsOf(kSexTest) - asked, 2u);
    const Entity chosen = addPed();
    ped_clothing::dressThisPed(chosen);
    body = bodies::targetBody();
    EXPECT_EQ(body.mens, 1);
    EXPECT_EQ(body.lookId, -1);  // no MetaPed look
    sim_removeEntity(chosen);
    body = bodies::targetBody();
    // The player's ped is still set as not male, so 1 here shows that the answer didn't fall back
    // to it when the chosen ped went away.
    EXPECT_EQ(body.mens, 1);
    EXPECT_EQ(body.lookId, -1);
    sim_setPedMale(player, 1);
    sim_changePedModel(player, model);
    sim_setPedComponents(player, nullptr, -1);
}

}  // namespace
