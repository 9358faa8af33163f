#include "player/effects.h"

#include <gtest/gtest.h>

namespace {

TEST(Effects, AFreshRecordHasItsDefaults) {
    const player::Effects fresh;
    for (int index = 0; index < player::kEffectFlagCount; ++index) {
        player::Effects copy = fresh;
        EXPECT_EQ(*player::effectFlag(copy, index), 0) << index;
    }
    EXPECT_FLOAT_EQ(fresh.jumpHeight, 5.0f);
    EXPECT_FLOAT_EQ(fresh.runSpeed, 1.0f);
    EXPECT_EQ(fresh.stars, 0);
    EXPECT_EQ(player::effects(), player::effects());
}

TEST(Effects, FlagsAreAddressedByTheirIndex) {
    player::Effects record;
    const struct {
        int index;
        uint8_t player::Effects::* field;
    } cases[] = {{0, &player::Effects::godMode},      {2, &player::Effects::freezePlayer},
                 {5, &player::Effects::neverWanted},  {6, &player::Effects::noRagdoll},
                 {9, &player::Effects::fastHealthRegeneration}, {11, &player::Effects::jumpForward45}};
    for (const auto& c : cases) EXPECT_EQ(player::effectFlag(record, c.index), &(record.*c.field)) << c.index;
    EXPECT_EQ(player::effectFlag(record, -1), nullptr);
    EXPECT_EQ(player::effectFlag(record, player::kEffectFlagCount), nullptr);
}

}  // namespace
