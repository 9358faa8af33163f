/*
 * Checks setting and locking the relationship value against a simulated game record. A set writes
 * the value at once with the story's range widened around the write, and a later relation::tick
 * follows with the grade and logs the read-back. The same tick serves the lock, which compares the
 * value now and then and sets it back. The tests move time by handing tick a later time instead of
 * waiting. Faults and other game builds are simulated to see that the record is left as it was.
 */
#include "player/relation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "game/natives.h"
#include "sim.h"

namespace {

constexpr uint64_t kSetValue = 0xE511D254B392363DULL;

struct RelationTest : ::testing::Test {
    void SetUp() override {
        sim_resetGame();
        // GetModuleHandleW(nullptr) is the module of the running program, so the redirection
        // applies to the test program itself. The game is reset first and the two modules after
        // it, so they hold nothing from the game before the reset.
        sim_redirectModule(GetModuleHandleW(nullptr));
        natives::resetNativesState();
        relation::resetState();
    }
};

// A snapshot: it doesn't follow the game, so it is taken again after each step that may change the
// record.
SimRelationship inGame() {
    SimRelationship now{};
    sim_relationship(&now);
    return now;
}

bool logged(const char* text) { return sim_findLog(text, 0) >= 0; }

bool notified(const std::string& text) {
    for (int i = 0; i < sim_notificationCount(); ++i)
        if (text == sim_notification(i)) return true;
    return false;
}

TEST(Relationship, GradesAtTheirEdges) {
    // Both sides of each border: 0 to 20 is grade 0, 21 to 60 is 1, 61 to 85 is 2 and 86 to 100 is
    // 3.
    const int cases[][2] = {{0, 0}, {20, 0}, {21, 1}, {60, 1}, {61, 2}, {85, 2}, {86, 3}, {100, 3}};
    for (const auto& c : cases) EXPECT_EQ(relation::grade(c[0]), c[1]) << c[0];
}

TEST(Relationship, TheLockLeavesLessThanHalfAPointAlone) {
    // Half a point itself counts as moved: 70.5 is off by exactly 0.5 and is set back, while 69.6
    // and 70.4 are off by 0.4 and are left alone.
    const struct {
        float read;
        bool moved;
    } cases[] = {{69.6f, false}, {69.4f, true}, {70.4f, false}, {70.5f, true}, {70.0f, false}};
    for (const auto& c : cases) EXPECT_EQ(relation::movedFromLock(c.read, 70), c.moved) << c.read;
}

TEST_F(RelationTest, ASetIsClampedTo0To100) {
    const int cases[][2] = {{150, 100}, {-5, 0}, {42, 42}};
    for (const auto& c : cases) {
        EXPECT_TRUE(relation::set(c[0], true)) << c[0];
        EXPECT_FLOAT_EQ(inGame().value, static_cast<float>(c[1])) << c[0];
    }
}

TEST_F(RelationTest, TheStoryRangeIsWidenedOnlyWhileTheValueIsWritten) {
    // The story allows 40 to 60 and the set asks for 80. While the value is written the upper
    // bound is 80 and the flag 0, and the lower bound, which isn't in the way, stays at 40.
    // Afterwards 60, 40 and the flag are back, though the value stays at 80.
    sim_setRelationshipRange(40, 60, 1);
    ASSERT_TRUE(relation::set(80, false));
    SimRelationship now = inGame();
    EXPECT_EQ(now.upperAtSet, 80);
    EXPECT_EQ(now.lowerAtSet, 40);
    EXPECT_EQ(now.flagAtSet, 0);
    EXPECT_FLOAT_EQ(now.value, 80.0f);
    EXPECT_EQ(now.upper, 60);
    EXPECT_EQ(now.lower, 40);
    EXPECT_EQ(now.flag, 1);
    // A quarter of a second later the grade follows and the read-back is told.
    relation::tick(util::nowSeconds() + 0.3);
    EXPECT_EQ(inGame().grade, 2);
    EXPECT_TRUE(logged("relationship: 80 -> reads 80.0, grade 2"));
    EXPECT_EQ(inGame().flag, 1);
}

// RiriVode's word says 1.0.2.1, but the image is another build's: its word at the record's place is
// not the record's address, and nothing is written through it.
TEST_F(RelationTest, NothingIsWrittenIntoAnImageOfAnotherBuild) {
    sim_setGameImage(0x6AF783D5, 0x0B06D000);
    EXPECT_FALSE(relation::set(80, false));
    EXPECT_EQ(inGame().setValueCalls, 0);
    EXPECT_EQ(inGame().upper, 100);
    // Zero stands for no record found, and the unchanged range above shows that nothing was
    // widened either.
    EXPECT_EQ(relation::findRecord(nullptr), 0u);
    EXPECT_TRUE(notified("Couldn't change the relationship right now"));
}

// Remember Options may switch the lock on at start, on any build: it goes back off there.
TEST_F(RelationTest, OnAnotherBuildSetAndLockSayItCantBeChanged) {
    sim_setGameVersion(0x6AF783D5);
    EXPECT_FALSE(relation::set(80, false));
    *relation::lockFlag() = true;
    relation::lockChanged();
    EXPECT_FALSE(*relation::lockFlag());
    // Counts the exact message, since both ways in must tell the player: one from the set and one
    // from the lock.
    int told = 0;
    for (int i = 0; i < sim_notificationCount(); ++i)
        told += std::string(sim_notification(i)) == "Relationship can't be changed on this game build";
    EXPECT_EQ(told, 2);
    EXPECT_EQ(inGame().setValueCalls, 0);
}

TEST_F(RelationTest, AFaultWhileSettingPutsTheRangeBackAndSwitchesSettingOff) {
    sim_setRelationshipRange(40, 60, 1);
    // The fault strikes in the middle, when the range is already widened. If it weren't put back
    // on this path too, the story would go on with the wrong limits.
    sim_setNativeFault(kSetValue, 1);
    EXPECT_FALSE(relation::set(80, false));
    const SimRelationship now = inGame();
    EXPECT_EQ(now.upper, 60);
    EXPECT_EQ(now.lower, 40);
    EXPECT_EQ(now.flag, 1);
    EXPECT_TRUE(logged("relationship: setting the relationship faulted: switched off for this session"));
    sim_setNativeFault(kSetValue, 0);
    // The fault is gone by now, yet the set is still refused: the switch-off lasts for the
    // session, and the range isn't touched again.
    EXPECT_FALSE(relation::set(50, true));
    EXPECT_EQ(inGame().upper, 60);
}

TEST_F(RelationTest, AFaultWhileTheGradeIsWrittenPutsTheFlagBack) {
    // Here the value goes through and the later grade write faults, so set() succeeds and the tick
    // reports the failure. The wanted grade for 70 is 2; the game's doesn't become that, hence
    // "didn't take" although the value reads right.
    sim_setNativeFault(0x3F29BC097139E9E0ULL, 1);
    ASSERT_TRUE(relation::set(70, false));
    relation::tick(util::nowSeconds() + 0.3);
    EXPECT_EQ(inGame().flag, 1);
    EXPECT_TRUE(logged("relationship: setting the relationship's grade faulted: switched off for this session"));
    EXPECT_TRUE(logged("relationship: 70 -> reads 70.0, grade 2 (didn't take)"));
    EXPECT_TRUE(notified("The relationship didn't change (it reads 70)"));
    sim_setNativeFault(0x3F29BC097139E9E0ULL, 0);
}

TEST_F(RelationTest, TheLockSetsAMovedValueBackQuietly) {
    ASSERT_TRUE(relation::set(70, true));
    double now = util::nowSeconds() + 0.3;
    // Finishes the set first, so the lock starts with nothing pending and the value at 70.
    relation::tick(now);
    *relation::lockFlag() = true;
    relation::lockChanged();
    const struct {
        float moved;
        float after;
    } cases[] = {{69.6f, 69.6f}, {69.4f, 70.0f}};
    for (const auto& c : cases) {
        sim_setRelationshipValue(c.moved);
        // Two seconds on is when the lock looks again, so a check is due in both rounds. 69.6 is
        // within half a point and stays; 69.4 goes back to 70.
        now += 2.0;
        relation::tick(now);
        EXPECT_FLOAT_EQ(inGame().value, c.after) << c.moved;
    }
    EXPECT_TRUE(logged("relationship: moved to 69.4 while locked: back to 70"));
}

TEST_F(RelationTest, TheGradeFollowsAQuarterOfASecondLaterAndTheLockLooksEveryTwoSeconds) {
    ASSERT_TRUE(relation::set(70, true));
    // Read after the set, so the set itself happened slightly earlier. Testing at 0.24 and not
    // closer to 0.25 leaves room for that.
    const double setAt = util::nowSeconds();
    relation::tick(setAt + 0.24);
    EXPECT_EQ(inGame().setGradeCalls, 0);
    relation::tick(setAt + 0.25);
    EXPECT_EQ(inGame().setGradeCalls, 1);
    *relation::lockFlag() = true;
    relation::lockChanged();
    // The first look fixes the rhythm: the next one is due two seconds after it, so 60 is still
    // there at 1.9 and gone at 2.0.
    const double firstCheck = setAt + 1.0;
    relation::tick(firstCheck);
    sim_setRelationshipValue(60.0f);
    relation::tick(firstCheck + 1.9);
    EXPECT_FLOAT_EQ(inGame().value, 60.0f);
    relation::tick(firstCheck + 2.0);
    EXPECT_FLOAT_EQ(inGame().value, 70.0f);
}

TEST_F(RelationTest, LockingWhileASetIsPendingLocksThePendingValue) {
    ASSERT_TRUE(relation::set(30, true));
    // The game reads 55 while the set to 30 is still pending. The lock must take the value the
    // player asked for, not the one just read.
    sim_setRelationshipValue(55.0f);
    *relation::lockFlag() = true;
    relation::lockChanged();
    EXPECT_TRUE(notified("Relationship locked on 30"));
}

}  // namespace
