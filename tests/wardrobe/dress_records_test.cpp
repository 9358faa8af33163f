/*
 * Checks the record kept for a ped: the pieces it wore before the first change, the learned look
 * they match, and what has been put on since. snapshotLook fills that record once and compares the
 * pieces with the looks learned for the ped's model. The way a record is reached matters:
 * pedDressRecord makes one, or starts it clean after a model change, while findRecord and
 * lookPutOn only read.
 */
#include "wardrobe/dress_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

using DressRecordsTest = WardrobeTest;

TEST_F(DressRecordsTest, TheSnapshotIsTakenOnceBeforeTheFirstChangeAndMatchesALearnedLook) {
    learnLooks(0x1001, {{2, {kTee, kHat}}, {5, {kShoes}}});
    const Entity ped = addPed();
    // The hat is worn twice but counts once, so the snapshot has two items and still equals look
    // 2.
    dress(ped, {{"tshirts", kTee}, {"hats", kHat}, {"hats", kHat}});
    dress_records::snapshotLook(ped);
    const dress_records::PedDressRecord* record = dress_records::findRecord(ped);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->snapshotTaken, 1);
    EXPECT_EQ(dress_records::snapshotItems(*record), (std::vector<uint32_t>{kTee, kHat}));
    EXPECT_EQ(record->ownLook, 2);
    EXPECT_EQ(linesWith("wardrobe: saved the look of 0x0000000000001001: 2 pieces, 2 with their own key, its look 2"), 1);
    // A second snapshot now would record the changed clothes as the ped's own, so the call has to
    // leave the first one alone.
    dress(ped, {{"shoes", kShoes}});
    dress_records::snapshotLook(ped);
    EXPECT_EQ(dress_records::snapshotItems(*dress_records::findRecord(ped)), (std::vector<uint32_t>{kTee, kHat}));
    EXPECT_EQ(linesWith("wardrobe: saved the look of"), 1);
    sim_removeEntity(ped);
}

TEST_F(DressRecordsTest, AnUnreadablePedGetsNoSnapshotUntilItCanBeRead) {
    const Entity ped = addPed();
    // A count of -1 makes the ped unreadable. The record must not be marked as taken then, or the
    // later call, when the pieces can be read, would do nothing.
    sim_setPedComponents(ped, nullptr, -1);
    dress_records::snapshotLook(ped);
    EXPECT_EQ(dress_records::pedDressRecord(ped).snapshotTaken, 0);
    dress(ped, {{"tshirts", kTee}});
    dress_records::snapshotLook(ped);
    EXPECT_EQ(dress_records::pedDressRecord(ped).snapshotTaken, 1);
    EXPECT_EQ(dress_records::pedDressRecord(ped).ownLook, -1);
    EXPECT_EQ(linesWith("wardrobe: saved the look of 0x0000000000001001: 1 pieces, 1 with their own key"), 1);
    sim_removeEntity(ped);
}

TEST_F(DressRecordsTest, AnotherModelOnTheHandleStartsTheRecordClean) {
    const Entity ped = addPed();
    dress(ped, {{"tshirts", kTee}});
    dress_records::snapshotLook(ped);
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    record.lookPutOn = 3;
    record.piecesPutOn = {kHat};
    EXPECT_EQ(dress_records::lookPutOn(ped), 3);
    // Forgets just the look. The pieces put on stay in the record.
    dress_records::forgetRecordedLook(ped);
    EXPECT_EQ(dress_records::lookPutOn(ped), -1);
    EXPECT_EQ(dress_records::findRecord(ped)->piecesPutOn, std::vector<uint32_t>{kHat});
    dress_records::pedDressRecord(ped).lookPutOn = 4;
    sim_changePedModel(ped, 0x2002);
    EXPECT_EQ(dress_records::lookPutOn(ped), -1);  // asked without making or resetting anything
    EXPECT_EQ(dress_records::findRecord(ped)->snapshotTaken, 1);
    // The record was made for 0x1001 and the ped is now 0x2002, so asking through pedDressRecord
    // is what drops the old snapshot, pieces and look 4.
    const dress_records::PedDressRecord& fresh = dress_records::pedDressRecord(ped);
    EXPECT_EQ(fresh.model, 0x2002u);
    EXPECT_EQ(fresh.snapshotTaken, 0);
    EXPECT_TRUE(fresh.piecesPutOn.empty());
    EXPECT_EQ(fresh.lookPutOn, -1);
    const Entity other = addPed();
    dress_records::forgetRecordedLook(other);
    EXPECT_EQ(dress_records::findRecord(other), nullptr);
    sim_removeEntity(ped);
    sim_removeEntity(other);
}

TEST_F(DressRecordsTest, LooksMatchAsSortedSetsInLookOrder) {
    learnLooks(0x1001, {{1, {kShoes}}, {4, {kTee, kHat}}, {7, {kTee, kHat}}});
    struct Case {
        std::vector<uint32_t> items;
        ModelKey model;
        int look;
    };
    // Looks 4 and 7 hold the same pieces and the lower one wins. A repeated tee changes nothing,
    // but the tee alone is no match, because the whole set has to be equal. No pieces match no
    // look.
    for (const Case& c : {Case{{kTee, kHat}, 0x1001, 4}, Case{{kTee, kHat, kTee}, 0x1001, 4}, Case{{kShoes}, 0x1001, 1},
                          Case{{kTee}, 0x1001, -1}, Case{{}, 0x1001, -1}, Case{{kShoes}, 0x2002, -1}})
        EXPECT_EQ(dress_records::matchingLook(c.model, c.items), c.look);
    look_items::resetState();
    EXPECT_EQ(dress_records::matchingLook(0x1001, {kShoes}), -1);
}

TEST_F(DressRecordsTest, TheRegistryKeysRecordsByBothHandleWordsInTheirOrder) {
    // Handles no ped has: their records are made all the same, each its own.
    const Entity handles[] = {{2, 1}, {1, ~0ULL}, {0x8000000000000000ULL, 0}, {1, 0}, {1, 7}};
    for (const Entity& handle : handles) EXPECT_TRUE(dress_records::pedDressRecord(handle).ped == handle);
    std::vector<Entity> order;
    for (const auto& [handle, record] : dress_records::registry()) order.push_back(handle);
    // Sorted by the first word, then the second, both unsigned: compared as signed numbers, ~0 and
    // 0x8000000000000000 would come first. The comparison also needs the registry to start empty.
    const std::vector<Entity> expected = {{1, 0}, {1, 7}, {1, ~0ULL}, {2, 1}, {0x8000000000000000ULL, 0}};
    EXPECT_TRUE(order == expected);
}

}  // namespace
