// Putting a ped's clothes back and swapping a ped in the simulated game, each inside a worker job as
// its callers queue it: the snapshot's pieces back one by one, the ped's own look when pieces without
// a key are missing, the refusal when that look isn't known, an empty snapshot; a swap refused for a
// model that isn't a ped's, one whose ped isn't made, and one that goes through.
#include "wardrobe/clothes_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "peds/service.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

constexpr uint32_t kFiledUnder = 0xF11ED0A3;
// Made-up pieces the game keeps no key of its own for and no catalog row names.
constexpr uint32_t kLookTop = 0x7E57E101;
constexpr uint32_t kLookHat = 0x7E57E102;

std::vector<uint32_t> sorted(std::vector<uint32_t> items) {
    std::sort(items.begin(), items.end());
    return items;
}

struct ClothesBackTest : WardrobeTest {
    std::vector<Entity> made;
    ModelKey lookModel = 0;
    uint32_t lookKeys[2] = {};
    void SetUp() override {
        WardrobeTest::SetUp();
        static int tests = 0;
        ++tests;
        // Each test gets its own model and look keys, so nothing remembered about a model reaches
        // the next test. The first one run has model 0x00C0FFEE30000001 with looks 0x10CC0010 and
        // 0x10CC0011, the second 0x00C0FFEE30000002 with looks 0x10CC0020 and 0x10CC0021.
        lookModel = 0x00C0FFEE30000000ULL + static_cast<ModelKey>(tests);
        lookKeys[0] = 0x10CC0000u + static_cast<uint32_t>(tests) * 16;
        lookKeys[1] = lookKeys[0] + 1;
        sim_setModelLooks(lookModel, kFiledUnder, lookKeys, 2);
        for (uint32_t key : lookKeys) sim_addMetapedItem(key, 0, 3, 0);
        const SimPedPiece look1[] = {{h("tshirts"), kLookTop, 0, 0, 0}, {h("hats"), kLookHat, 0, 0, 0}};
        // Look 1 alone gets pieces. Both have 0 as their last field, so they have no key and come
        // back just as part of the look.
        sim_setLookPieces(lookKeys[1], look1, 2);
        knowPiece(kTee, "tshirts");
        knowPiece(kHat, "hats");
        knowPiece(kOtherHat, "hats");
    }
    void TearDown() override {
        for (const Entity& e : made) sim_removeEntity(e);
        peds::slots() = peds::Slots{};
        WardrobeTest::TearDown();
    }
    Entity wearing(const std::vector<SimPedPiece>& pieces, ModelKey model = 0x1001) {
        made.push_back(addPed(model));
        sim_setPedPieces(made.back(), pieces.data(), static_cast<int>(pieces.size()));
        return made.back();
    }
    void putOn(const Entity& ped, uint32_t item) {
        EXPECT_GT(runInWorker([&] { EXPECT_TRUE(one_piece::putPieceOn(ped, "Pat", item, "Piece", true, 0)); }), 0);
    }
    // Putting a piece on is what first records the clothes a ped wore; without a putOn before it
    // there is nothing to undo.
    void putBack(const Entity& ped) {
        EXPECT_GT(runInWorker([&] { clothes_back::putClothesBack(ped, "Pat"); }), 0);
    }
    std::string lastNotification() {
        // Without the count check, no notifications would mean asking for index -1.
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(ClothesBackTest, ThePiecesItWoreComeBackOneByOne) {
    const Entity ped = wearing({{h("tshirts"), kTee, 0, 0, 1}, {h("hats"), kOtherHat, 0, 0, 1}}, lookModel);
    putBack(ped);
    EXPECT_EQ(lastNotification(), "Pat is in its own clothes: Quorvane hasn't changed them");

    putOn(ped, kHat);
    ASSERT_EQ(sorted(itemsOn(ped)), sorted({kTee, kHat}));
    // Set by hand, so that the -1 expected below proves that putting the clothes back clears it,
    // and isn't just the value it began with.
    dress_records::pedDressRecord(ped).lookPutOn = 1;
    putBack(ped);
    EXPECT_EQ(sorted(itemsOn(ped)), sorted({kTee, kOtherHat})) << "keyed pieces, even on a model with looks";
    // kHat comes off and kOtherHat goes back on. The tee was worn all along, so it is in neither
    // count.
    EXPECT_EQ(linesWith("wardrobe: put clothes back on Pat: 1 off, 1 of 1 back on, 0 didn't load, 0 without a key"), 1);
    EXPECT_EQ(lastNotification(), "Pat is back in its own clothes");
    const dress_records::PedDressRecord* record = dress_records::findRecord(ped);
    EXPECT_EQ(record->lookPutOn, -1);
    EXPECT_TRUE(record->piecesPutOn.empty());
    EXPECT_EQ(dress_records::snapshotItems(*record), (std::vector<uint32_t>{kTee, kOtherHat})) << "kept for next time";

    // A handle the game gave a ped of another model counts as never changed.
    putOn(ped, kHat);
    // The record was made for lookModel, so under the same handle with model 0x1001 it no longer
    // counts, although kHat was put on just before.
    sim_changePedModel(ped, 0x1001);
    putBack(ped);
    EXPECT_EQ(lastNotification(), "Pat is in its own clothes: Quorvane hasn't changed them");
}

TEST_F(ClothesBackTest, MissingPiecesWithoutAKeyBringBackTheLookItWore) {
    struct Case {
        const char* what;
        bool lookLearned;
        std::vector<uint32_t> after;
        const char* message;
    };
    const Case cases[] = {
        {"its look is known: look 1 goes on", true, {kLookTop, kLookHat}, "Pat is back in its own clothes (look 1)"},
        {"its look isn't known: nothing changes", false, {kTee, kLookHat},
         "Pat's own clothes can't be put back piece by piece: put on the look it wore in Character Looks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use one model, so the look learned in the first has to be forgotten before
        // the second.
        look_items::resetState();
        if (c.lookLearned) look_items::learnLook(lookModel, 1, {kLookTop, kLookHat});
        // Leaves just the second case's lines for the check after the loop.
        sim_clearTranscript();
        const Entity ped = wearing({{h("tshirts"), kLookTop, 0, 0, 0}, {h("hats"), kLookHat, 0, 0, 0}}, lookModel);
        // The tee takes the place of kLookTop, which has no key. That one missing piece decides
        // the case: the whole look goes on, or nothing changes and the tee stays.
        putOn(ped, kTee);
        ASSERT_EQ(sorted(itemsOn(ped)), sorted({kTee, kLookHat}));
        putBack(ped);
        EXPECT_EQ(sorted(itemsOn(ped)), sorted(c.after));
        EXPECT_EQ(lastNotification(), c.message);
        EXPECT_EQ(dress_records::findRecord(ped)->lookPutOn, c.lookLearned ? 1 : -1);
    }
    EXPECT_EQ(linesWith("wardrobe: put clothes back on Pat: 1 of its own pieces have no key and its look isn't known"),
              1);
}

TEST_F(ClothesBackTest, WithoutLooksTheKeyedPiecesComeBackAndAnEmptySnapshotTakesAllOff) {
    // The same top goes missing, but this model has no looks, so whatever has a key is put back
    // instead of refusing. kOtherHat returns, both added pieces come off, and kLookTop is the 1
    // piece in the message.
    const Entity ped = wearing({{h("tshirts"), kLookTop, 0, 0, 0}, {h("hats"), kOtherHat, 0, 0, 1}});
    putOn(ped, kTee);
    putOn(ped, kHat);
    putBack(ped);
    EXPECT_EQ(itemsOn(ped), (std::vector<uint32_t>{kOtherHat}));
    EXPECT_EQ(lastNotification(), "Pat is back in its own clothes, except 1 piece the game wouldn't load");

    // An empty snapshot records that the ped wore nothing, which isn't the same as having no
    // record, so both pieces come off.
    const Entity bare = wearing({});
    putOn(bare, kTee);
    putOn(bare, kHat);
    putBack(bare);
    EXPECT_TRUE(itemsOn(bare).empty());
    EXPECT_EQ(lastNotification(), "Pat is back in its own clothes");
}

struct SwapPedTest : ClothesBackTest {
    static constexpr ModelKey kNewModel = 0x00C0FFEE40000001ULL;
    Entity selected;
    void SetUp() override {
        ClothesBackTest::SetUp();
        ped_clothing::resetState();
        sim_addModel(kNewModel, SIM_PED, 0, 3);
        // The new model brings no pieces of its own, so the hat found on the new ped comes from
        // the outfit of the swap.
        sim_setModelPieces(kNewModel, nullptr, 0);
        // The slot alone fills `selected`, so an empty one means that no new ped was handed over.
        peds::slots().selectPed = [this](const Entity& ped) { selected = ped; };
    }
    void TearDown() override {
        sim_refusePedCreations(0);
        ClothesBackTest::TearDown();
    }
    void swap(const Entity& ped, ModelKey model) {
        outfit::Outfit outfit;
        outfit.pieces = {outfit::OutfitPiece{kHat, 0, -1}};
        EXPECT_GT(runInWorker([&] { clothes_back::swapPed(ped, model, outfit, "Slot"); }), 0);
    }
};

TEST_F(SwapPedTest, TheNewPedStandsWhereTheOldOneStoodChosenAndDressed) {
    const Vec3 at{12, -30, 4, 0};
    made.push_back(sim_addEntity(SIM_PED, 0x1001, &at, 1.25f));
    const Entity old = made.back();
    swap(old, kNewModel);
    // The simulation gives model 0 for an entity that no longer exists.
    EXPECT_EQ(sim_entityModel(old), 0u) << "the old ped is gone";
    ASSERT_TRUE(sim_entityModel(selected) == kNewModel);
    // The swap made this ped, so it has to be added here for TearDown to remove it.
    made.push_back(selected);
    EXPECT_TRUE(ped_clothing::targetPed() == selected);
    EXPECT_EQ(ped_clothing::targetMode(), ped_clothing::kChosenPed);
    Vec3 now{};
    sim_entityPosition(selected, &now);
    EXPECT_NEAR(now.x, at.x, 0.01f);
    EXPECT_NEAR(now.y, at.y, 0.01f);
    EXPECT_NEAR(sim_entityHeading(selected), 1.25f, 0.01f);
    EXPECT_EQ(linesWith("wardrobe: swapped 0x0000000000001001 for 0x00C0FFEE40000001 for Slot"), 1);
    EXPECT_EQ(itemsOn(selected), (std::vector<uint32_t>{kHat}));
    EXPECT_EQ(lastNotification(), "0x00C0FFEE40000001 is wearing Slot");
}

TEST_F(SwapPedTest, AModelThatIsNoPedsOrAPedNotMadeLeavesTheOldPed) {
    const Entity old = wearing({});
    swap(old, 0x00C0FFEE4000DEADULL);
    EXPECT_EQ(lastNotification(), "0x00C0FFEE4000DEAD is not a ped model in this game build");
    sim_refusePedCreations(2);
    swap(old, kNewModel);
    EXPECT_EQ(lastNotification(), "Couldn't spawn 0x00C0FFEE40000001 (RiriVode.log)");
    EXPECT_EQ(linesWith("wardrobe: swapping 0x0000000000001001 for 0x00C0FFEE40000001: no ped made (loaded 1)"), 1);
    // The old ped stays until a new one has been made: after both failures it keeps model 0x1001,
    // nothing was selected and no target was set.
    EXPECT_EQ(sim_entityModel(old), 0x1001u);
    EXPECT_TRUE(selected == Entity{} && ped_clothing::targetPed() == Entity{});
}

}  // namespace
