/*
 * Checks the record of player effects: its starting values, and the lookup that turns a flag's
 * index into the address of its field.
 */
#include "player/effects.h"

#include <gtest/gtest.h>

namespace {

TEST(Effects, AFreshRecordHasItsDefaults) {
    const effects::Effects fresh;
    for (int index = 0; index < effects::kEffectFlagCount; ++index) {
        // The lookup points into the record it is given, so it gets a copy and the const one stays
        // untouched.
        effects::Effects copy = fresh;
        EXPECT_EQ(*effects::effectFlag(copy, index), 0) << index;
    }
    EXPECT_FLOAT_EQ(fresh.jumpHeight, 5.0f);
    EXPECT_FLOAT_EQ(fresh.runSpeed, 1.0f);
    EXPECT_EQ(fresh.stars, 0);
    EXPECT_EQ(effects::effects(), effects::effects());
}

TEST(Effects, FlagsAreAddressedByTheirIndex) {
    effects::Effects record;
    const struct {
        int index;
        uint8_t effects::Effects::* field;
    } cases[] = {{0, &effects::Effects::godMode},      {2, &effects::Effects::freezePlayer},
                 {5, &effects::Effects::neverWanted},  {6, &effects::Effects::noRagdoll},
                 {9, &effects::Effects::fastHealthRegeneration}, {11, &effects::Effects::jumpForward45}};
    // Comparing addresses ties an index to its field, so reordering the flags would fail here.
    // Indexes just outside the range give null, not a neighbouring field.
    for (const auto& c : cases) EXPECT_EQ(effects::effectFlag(record, c.index), &(record.*c.field)) << c.index;
    EXPECT_EQ(effects::effectFlag(record, -1), nullptr);
    EXPECT_EQ(effects::effectFlag(record, effects::kEffectFlagCount), nullptr);
}

}  // namespace
