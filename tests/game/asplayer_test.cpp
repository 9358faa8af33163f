#include "game/asplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Health after applying: never above the new max, never below the ped's health before unless the
// max is lower; no health of yours leaves the health.
TEST(AsPlayer, TheHealthRule) {
    struct Case {
        const char* what;
        int32_t ownMax, now, yourMax, yourHealth;
        int32_t max, health;
    };
    const Case cases[] = {
        {"your max raises theirs, your health taken", 150, 100, 300, 250, 300, 250},
        {"their higher max stays", 400, 100, 300, 250, 400, 250},
        {"their health above yours stays", 200, 190, 200, 150, 200, 190},
        {"your health above the max is held to it", 150, 150, 200, 260, 200, 200},
        {"their health above your max: held to the max", 200, 250, 100, 80, 200, 200},
        {"no health of yours leaves theirs", 150, 120, 300, 0, 300, 0},
        {"equal maxima", 200, 50, 200, 120, 200, 120},
    };
    for (const Case& c : cases) {
        const std::pair<int32_t, int32_t> after = asplayer::healthAfter(c.ownMax, c.now, c.yourMax, c.yourHealth);
        EXPECT_EQ(after.first, c.max) << c.what;
        EXPECT_EQ(after.second, c.health) << c.what;
    }
}

// Flags differ by their set state, not their raw value; each piece names theirs as 0 or 1, while the
// difference keeps their raw value for the copy.
TEST(AsPlayer, TheDifferencesOfTwoPeds) {
    struct Case {
        const char* what;
        std::vector<int32_t> theirs, mine;
        std::string text;
        std::vector<int32_t> rawValues;
    };
    const Case cases[] = {
        {"the same", {0, 1, 0}, {0, 1, 0}, "", {}},
        {"set and not set both ways", {0, 1, 0, 1}, {1, 1, 0, 0}, "0=0 3=1", {0, 1}},
        {"a raw value is set", {7, 0}, {0, 0}, "0=1", {7}},
        {"two raw values both set: no difference", {7, -1}, {1, 3}, "", {}},
        {"a negative raw value is set", {0, -1}, {0, 0}, "1=1", {-1}},
        {"only the ids both have", {1, 1, 1}, {0}, "0=1", {1}},
    };
    for (const Case& c : cases) {
        const std::vector<asplayer::Difference> list = asplayer::differences(c.theirs, c.mine);
        EXPECT_EQ(asplayer::differenceText(list), c.text) << c.what;
        std::vector<int32_t> raw;
        for (const asplayer::Difference& d : list) raw.push_back(d.value);
        EXPECT_EQ(raw, c.rawValues) << c.what;
    }
}

TEST(AsPlayer, TheOptionsStartAsTheyShould) {
    asplayer::resetState();
    EXPECT_TRUE(asplayer::fightLikeYourCharacter());
    EXPECT_FALSE(asplayer::copyFlags());
    asplayer::copyFlags() = true;
    EXPECT_TRUE(asplayer::copyFlags()) << "the row edits the option itself";
    asplayer::resetState();
    EXPECT_FALSE(asplayer::copyFlags());
}

}  // namespace
