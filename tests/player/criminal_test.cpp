/*
 * Checks how a criminal profile is worked out from a character's condition, profile value and
 * score, and how changing or locking it writes back to the sim's game. Tests put a condition and
 * score into the sim, set a switch or value through its pointer, then call the matching changed
 * function or tick. What the game ends up with is read back through profileIn. The fixture resets
 * the game and the module's own state first, so no lock carries over.
 */
#include "player/criminal.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "game/natives.h"
#include "sim.h"

namespace {

constexpr uint32_t kJasonId = 0x257E5BAC;
constexpr uint32_t kLuciaId = 0x2FE5AF54;

struct CriminalTest : ::testing::Test {
    void SetUp() override {
        sim_resetGame();
        sim_redirectModule(GetModuleHandleW(nullptr));
        natives::resetNativesState();
        criminal::resetState();
    }
};

SimCriminalProfile profileIn(uint32_t character) {
    SimCriminalProfile profile{};
    sim_criminalProfile(character, &profile);
    return profile;
}

TEST(CriminalProfile, TheProfileComesFromTheConditionThenTheProfileValueThenTheScore) {
    // Condition 3 wins even over profile value 7, while condition 1 changes nothing. With profile
    // value 0 the score decides, and the steps lie at -11, -41 and -71: -40.9 is still hardened,
    // -41 is violent.
    const struct {
        int condition;
        int profileValue;
        float score;
        int profile;
    } cases[] = {
        {3, 7, 0.0f, criminal::kIrredeemable},     {0, 7, -90.0f, criminal::kProfessional},
        {0, 5, 0.0f, criminal::kHardened},         {0, 4, 0.0f, criminal::kViolent},
        {0, 2, 0.0f, criminal::kPsycho},           {0, 0, -10.5f, criminal::kProfessional},
        {0, 0, -11.0f, criminal::kHardened},       {0, 0, -40.9f, criminal::kHardened},
        {0, 0, -41.0f, criminal::kViolent},        {0, 0, -70.9f, criminal::kViolent},
        {0, 0, -71.0f, criminal::kPsycho},         {0, 0, -100.0f, criminal::kPsycho},
        {1, 0, 10.0f, criminal::kProfessional},
    };
    for (const auto& c : cases)
        EXPECT_EQ(criminal::profileFrom(c.condition, c.profileValue, c.score), c.profile)
            << c.condition << " " << c.profileValue << " " << c.score;
}

// Condition 3 outranks the score, so writing a score alone would leave the character irredeemable.
// Hardened writes -26, midway between -11 and -41, and Lucia's score must not move with Jason's.
TEST_F(CriminalTest, IrredeemableThenHardenedTakesTheConditionAwayFirst) {
    criminal::applyProfile(criminal::kJason, criminal::kIrredeemable);
    EXPECT_EQ(profileIn(kJasonId).condition, 3);
    EXPECT_EQ(criminal::profileOf(criminal::kJason), criminal::kIrredeemable);
    criminal::applyProfile(criminal::kJason, criminal::kHardened);
    EXPECT_EQ(profileIn(kJasonId).condition, 0);
    EXPECT_FLOAT_EQ(profileIn(kJasonId).score, -26.0f);
    EXPECT_EQ(criminal::profileOf(criminal::kJason), criminal::kHardened);
    EXPECT_FLOAT_EQ(profileIn(kLuciaId).score, 0.0f);
}

// The index follows the typed score: -50 lies between -41 and -71, so it shows violent.
TEST_F(CriminalTest, AScoreChangeWhileIrredeemableLeavesIt) {
    sim_setCriminalProfile(kLuciaId, 3, 0.0f);
    *criminal::scoreValue(criminal::kLucia) = -50.0f;
    criminal::scoreChanged(criminal::kLucia);
    EXPECT_EQ(profileIn(kLuciaId).condition, 0);
    EXPECT_FLOAT_EQ(profileIn(kLuciaId).score, -50.0f);
    EXPECT_EQ(*criminal::profileIndex(criminal::kLucia), criminal::kViolent);
}

// The lock keeps the -30 it found when switched on. A move to -30.4 is left alone, and that must
// not become the new locked score: the next cases still return to -30.
TEST_F(CriminalTest, TheLockPutsBackAScoreThatMovedHalfAPointOrMore) {
    sim_setCriminalProfile(kLuciaId, 0, -30.0f);
    *criminal::lockFlag(criminal::kLucia) = true;
    criminal::lockChanged(criminal::kLucia);
    const struct {
        float moved;
        float after;
    } cases[] = {{-30.4f, -30.4f}, {-30.5f, -30.0f}, {-29.5f, -30.0f}};
    double now = util::nowSeconds();
    for (const auto& c : cases) {
        sim_setCriminalProfile(kLuciaId, 0, c.moved);
        // The lock looks once a second, so each case needs a later time or its tick would do
        // nothing.
        now += 1.0;
        criminal::tick(now);
        EXPECT_FLOAT_EQ(profileIn(kLuciaId).score, c.after) << c.moved;
    }
    // Jason isn't locked: his score stays where the game put it.
    sim_setCriminalProfile(kJasonId, 0, -5.0f);
    criminal::tick(now + 1.0);
    EXPECT_FLOAT_EQ(profileIn(kJasonId).score, -5.0f);
}

// A tick 0.9 seconds on is too early. At a full second the condition is put back along with the
// score, since 3 would otherwise still outrank it.
TEST_F(CriminalTest, TheLockLooksOnceASecond) {
    sim_setCriminalProfile(kJasonId, 0, -30.0f);
    *criminal::lockFlag(criminal::kJason) = true;
    criminal::lockChanged(criminal::kJason);
    const double now = util::nowSeconds();
    criminal::tick(now);
    sim_setCriminalProfile(kJasonId, 3, -20.0f);
    criminal::tick(now + 0.9);
    EXPECT_FLOAT_EQ(profileIn(kJasonId).score, -20.0f);
    EXPECT_EQ(profileIn(kJasonId).condition, 3);
    criminal::tick(now + 1.0);
    EXPECT_FLOAT_EQ(profileIn(kJasonId).score, -30.0f);
    EXPECT_EQ(profileIn(kJasonId).condition, 0);
}

// Both calls together leave a single notification, and the score stays unwritten.
TEST_F(CriminalTest, WithoutTheNativesTheLockSwitchesItselfOff) {
    sim_setNativeAvailable(0x6FD083FFCF8D1155ULL, 0);
    *criminal::lockFlag(criminal::kJason) = true;
    criminal::lockChanged(criminal::kJason);
    EXPECT_FALSE(*criminal::lockFlag(criminal::kJason));
    EXPECT_EQ(criminal::nowText(criminal::kJason), "");
    criminal::applyProfile(criminal::kJason, criminal::kPsycho);
    ASSERT_EQ(sim_notificationCount(), 1);
    EXPECT_STREQ(sim_notification(0), "Criminal Profile needs natives this game build doesn't have");
    EXPECT_FLOAT_EQ(profileIn(kJasonId).score, 0.0f);
}

}  // namespace
