// Outfit variants over a catalog of the test's own: numbered siblings stepped round both ways, the
// names that share five "_" words when no number does, rejected and repeated entries left out, and
// the answers that find none.
#include "peds/outfit_variants.h"

#include <gtest/gtest.h>

#include <string>

#include "core/hash.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;

// Three numbered siblings (their lines out of order, one key given twice), a numbered one the game
// rejects, a family named by its first five words with a rejected member, and a loner.
constexpr char kCatalog[] =
    "Gangs|g_m_y_crew_03\n"
    "Gangs|g_m_y_crew_01\n"
    "Gangs|g_m_y_crew_02\n"
    "Gangs|g_m_y_crew_02\n"
    "Gangs|g_m_y_crew_09\n"
    "Shops|s_f_y_shop_clerk_red\n"
    "Shops|s_f_y_shop_clerk_blue\n"
    "Shops|s_f_y_shop_clerk_gone\n"
    "Shops|s_f_y_shop_clerk_green\n"
    "Other|a_m_y_loner\n"
    "Other|a_m_y_single_07\n";

ModelKey key(const char* name) { return util::murmurLower(name); }

struct Variants : PedsTest {
    void SetUp() override {
        PedsTest::SetUp();
        useCatalog(kCatalog);
        // The check's calibration models, then every model but the two rejected ones.
        sim_addModel(key("buffalo"), SIM_VEHICLE, 0, 0);
        sim_addModel(key("player_story000_00"), SIM_PED, 0, 0);
        for (const char* name : {"g_m_y_crew_01", "g_m_y_crew_02", "g_m_y_crew_03", "s_f_y_shop_clerk_red",
                                 "s_f_y_shop_clerk_blue", "s_f_y_shop_clerk_green", "a_m_y_loner", "a_m_y_single_07"})
            sim_addModel(key(name), SIM_PED, 0, 0);
        for (int frame = 0; frame < 100 && !models::validationDone(); ++frame) models::validateSome(40, sim_playerPed());
        ASSERT_TRUE(models::validationDone());
    }
    void TearDown() override {
        for (const char* name : {"buffalo", "player_story000_00", "g_m_y_crew_01", "g_m_y_crew_02", "g_m_y_crew_03",
                                 "s_f_y_shop_clerk_red", "s_f_y_shop_clerk_blue", "s_f_y_shop_clerk_green",
                                 "a_m_y_loner", "a_m_y_single_07"})
            sim_removeModel(key(name));
        PedsTest::TearDown();
    }
};

TEST_F(Variants, StepRoundTheSiblingsBothWays) {
    const struct Case {
        const char* from;
        int step;
        const char* expected;  // null: none found
    } cases[] = {
        {"g_m_y_crew_03", 1, "g_m_y_crew_01"},
        {"g_m_y_crew_03", -1, "g_m_y_crew_02"},
        {"g_m_y_crew_01", 5, "g_m_y_crew_02"},
        {"g_m_y_crew_01", 0, "g_m_y_crew_03"},
        // The rejected 09 is never offered, and counts as the first place when it is the start.
        {"g_m_y_crew_09", 1, "g_m_y_crew_02"},
        {"g_m_y_crew_09", -1, "g_m_y_crew_03"},
        // No number: the names sharing "s_f_y_shop_clerk_", sorted blue, green, red.
        {"s_f_y_shop_clerk_red", 1, "s_f_y_shop_clerk_blue"},
        {"s_f_y_shop_clerk_blue", -1, "s_f_y_shop_clerk_red"},
        {"s_f_y_shop_clerk_blue", 1, "s_f_y_shop_clerk_green"},
        // The rejected one counts as position 0: next gives the second, previous the last.
        {"s_f_y_shop_clerk_gone", 1, "s_f_y_shop_clerk_green"},
        {"s_f_y_shop_clerk_gone", -1, "s_f_y_shop_clerk_red"},
        // Fewer than five words and no numbered sibling; a number with no sibling; not in the catalog.
        {"a_m_y_loner", 1, nullptr},
        {"a_m_y_single_07", 1, nullptr},
        {"a_m_y_unknown_01", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " by " + std::to_string(c.step));
        ModelKey found = 7;
        std::string name = "untouched";
        const bool ok = outfit_variants::nextOutfitVariant(key(c.from), c.step, &found, &name);
        ASSERT_EQ(ok, c.expected != nullptr);
        EXPECT_EQ(found, c.expected ? key(c.expected) : 7u);
        EXPECT_EQ(name, c.expected ? c.expected : "untouched");
    }
}

TEST_F(Variants, NumberedVariantsCountEachKeyOnceInNameOrder) {
    std::vector<std::string> names;
    for (const models::Entry* entry : outfit_variants::numberedVariants("g_m_y_crew_"))
        names.emplace_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"g_m_y_crew_01", "g_m_y_crew_02", "g_m_y_crew_03"}));
    EXPECT_TRUE(outfit_variants::numberedVariants("g_m_y_crew_0").size() == 3u) << "one digit or more after it";
    EXPECT_TRUE(outfit_variants::numberedVariants("s_f_y_shop_clerk_").empty());
    ModelKey found = 0;
    EXPECT_TRUE(outfit_variants::nextOutfitVariant(key("g_m_y_crew_02"), 1, &found, nullptr));
    EXPECT_EQ(found, key("g_m_y_crew_03"));
}

}  // namespace
