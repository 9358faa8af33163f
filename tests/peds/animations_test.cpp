/*
 * Checks how animation rows are filtered, how the random pick draws and which peds a start
 * reaches. The tests swap in a table with useCatalog or place peds around the player, then look at
 * the menu rows or at what the sim recorded of the start native. Its recorded words hold the ped
 * in the first two and the scenario in the third. Both fixtures reset the module inside their
 * base's set-up and tear-down, as playOn() outlives a test.
 */
#include "peds/animations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fixtures/plugins/animation_table.h"
#include "peds_support.h"
#include "sim.h"
#include "ui/menu.h"

namespace {

using peds_support::PedsTest;

constexpr uint64_t kInPlace = 0xEDD6EAB0ADB4ABC9ULL;

struct AnimationsTest : PedsTest {
    void SetUp() override {
        PedsTest::SetUp();
        animations::resetState();
    }
    void TearDown() override {
        animations::resetState();
        PedsTest::TearDown();
    }
    // The scenario the last start native was given.
    static uint32_t lastStarted() {
        // Fewer than three words means no scenario was passed, so the result is 0, which no table
        // in the draw tests uses.
        uint64_t words[8] = {};
        return sim_lastNativeArgs(kInPlace, words, 8) >= 3 ? static_cast<uint32_t>(words[2]) : 0;
    }
};

TEST_F(AnimationsTest, RowsMatchTheGroupAndTheSearchInLabelOrGroupNameCaseBlind) {
    animations::useCatalog(animation_table::kTable);
    struct Case {
        int group;
        const char* search;
        std::vector<std::string> labels;
    };
    // Group -1 takes every group, and group and search must both hold: group 1 with "dance" gives
    // nothing. "Slow Shuffle (Female)" has no "dance" in its label and is found through its
    // group's name.
    const Case cases[] = {
        {4, "", {"Slow Shuffle (Female)", "Dance Party Test (Male)"}},
        {-1, "dance", {"Slow Shuffle (Female)", "Dance Party Test (Male)"}},
        {-1, "TEST (MALE)", {"Bench Sit Test (Male)", "Dance Party Test (Male)", "Cigarette Test (Male)"}},
        {-1, "0a00beef", {"Animals Dog scenario 0A00BEEF"}},
        {-1, "smoke", {"Cigarette Test (Male)"}},
        {4, "party", {"Dance Party Test (Male)"}},
        {1, "dance", {}},
        {-1, "nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " in group " + std::to_string(c.group));
        menu::Menu page;
        animations::addAnimationRows(page, c.group, c.search);
        EXPECT_EQ(labels(page), c.labels);
    }
    menu::Menu page;
    animations::addAnimationRows(page, 4, "");
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[0].description, "Dance. Scenario 0x0A000003.");
}

// The draw goes over the table in use: a two-record table is never read past its end.
TEST_F(AnimationsTest, RandomDrawsOverTheTablesOwnSize) {
    constexpr std::array<animations::Animation, 2> kTwo = {{
        {0x0B000001, 0, {}, "First Test"},
        {0x0B000002, 1, {}, "Second Test"},
    }};
    animations::useCatalog(kTwo);
    std::set<uint32_t> drawn;
    // If both records are equally likely, 60 draws miss one of them about once in 2^59 runs, so
    // chance won't fail this.
    for (int i = 0; i < 60; ++i) {
        animations::randomAnimation();
        drawn.insert(lastStarted());
    }
    EXPECT_EQ(drawn, (std::set<uint32_t>{0x0B000001, 0x0B000002}));
}

TEST_F(AnimationsTest, RandomKeepsToPeopleUnlessFiftyAnimalDrawsCameInARow) {
    constexpr std::array<animations::Animation, 3> kMostlyAnimals = {{
        {0x0C000001, 0, {}, "Person Test"},
        {0x0C000002, animations::kAnimalsGroup, {}, "Animals Test scenario 0C000002"},
        {0x0C000003, animations::kAnimalsGroup, {}, "Animals Test scenario 0C000003"},
    }};
    // Two of three records are animals, so an even draw gives fifty in a row with a chance of
    // (2/3)^50, under two in a billion: all forty picks should land on the person.
    animations::useCatalog(kMostlyAnimals);
    for (int i = 0; i < 40; ++i) {
        animations::randomAnimation();
        ASSERT_EQ(lastStarted(), 0x0C000001u);
    }
    constexpr std::array<animations::Animation, 1> kOnlyAnimals = {{
        {0x0C000004, animations::kAnimalsGroup, {}, "Animals Test scenario 0C000004"},
    }};
    animations::useCatalog(kOnlyAnimals);
    const int before = sim_notificationCount();
    animations::randomAnimation();
    EXPECT_EQ(lastStarted(), 0x0C000004u) << "the 50th Animals draw is used";
    ASSERT_EQ(sim_notificationCount(), before + 1);
    EXPECT_STREQ(sim_notification(before), "Animals Test scenario 0C000004");
}

struct AnimationsNearbyTest : peds_support::AlonePlayerTest {
    void SetUp() override {
        AlonePlayerTest::SetUp();
        animations::resetState();
    }
    void TearDown() override {
        animations::resetState();
        AlonePlayerTest::TearDown();
    }
};

// 34 peds within 25 m and one beyond: Everyone Nearby reaches 32 of them, Nearest Ped the nearest.
TEST_F(AnimationsNearbyTest, EveryoneNearbyPlaysOnAtMost32PedsAndNearestPedOnOne) {
    // Distances rise by half a metre from 2 m to 18.5 m, so added[0] is the nearest and added[31],
    // at 17.5 m, the 32nd.
    for (int i = 0; i < 34; ++i) addPed(2.0f + 0.5f * static_cast<float>(i), 10.0f * static_cast<float>(i));
    addPed(26, 0);
    const struct {
        int playOn;
        uint64_t plays;
    } cases[] = {{2, 32}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playOn);
        animations::playOn() = c.playOn;
        const uint64_t before = sim_nativeCallsOf(kInPlace);
        animations::play(0x0D000001, "Test");
        EXPECT_EQ(sim_nativeCallsOf(kInPlace) - before, c.plays);
        const std::vector<uint64_t> words = peds_support::pushed(kInPlace);
        ASSERT_GE(words.size(), 2u);
        const Entity last{words[0], words[1]};
        // Thirty-two starts ending at added[31] fit a walk from near to far that stops at the
        // limit. With playOn 0 the player's own ped plays.
        EXPECT_EQ(last, c.playOn == 1 ? added[0] : c.playOn == 0 ? sim_playerPed() : added[31]);
    }
}

}  // namespace
