// The bodyguards as product code: the seven formation slots in the player's frame and their ground
// snap within 2.5 m, the toughness levels' health, and the model pick that alternates over a type's
// models and skips the ones the catalog found missing from this game build.
#include "peds/bodyguards.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/clock.h"
#include "core/hash.h"
#include "game/story.h"
#include "peds/bodyguard_recovery.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;

struct BodyguardsTest : PedsTest {
    Vec3 player{};
    float heading = 0;

    void SetUp() override {
        PedsTest::SetUp();
        bodyguards::resetState();
        sim_entityPosition(sim_playerPed(), &player);
        heading = sim_entityHeading(sim_playerPed());
        sim_setEntityHeading(sim_playerPed(), 0);
    }
    void TearDown() override {
        sim_setEntityHeading(sim_playerPed(), heading);
        bodyguards::resetState();
        PedsTest::TearDown();
    }
};

TEST_F(BodyguardsTest, SevenSlotsInThePlayersFrameTakenByTheNumberModSeven) {
    const struct Case {
        int number;
        float x, y;
    } cases[] = {{0, -1.4f, -1.2f}, {1, 1.4f, -1.2f}, {2, -2.4f, -2.6f}, {3, 2.4f, -2.6f}, {4, 0.0f, -3.0f},
                 {5, -3.4f, -0.2f}, {6, 3.4f, -0.2f}, {7, -1.4f, -1.2f}, {13, 3.4f, -0.2f}, {11, 0.0f, -3.0f}};
    sim_setGroundHeight(player.z);
    for (const Case& c : cases) {
        const bodyguards::Offset slot = bodyguards::formationSlot(c.number);
        EXPECT_FLOAT_EQ(slot.x, c.x) << c.number;
        EXPECT_FLOAT_EQ(slot.y, c.y) << c.number;
        // Facing north, the player's frame is the world's: x east, y north.
        const engine::Point3 spot = bodyguards::slotSpot(sim_playerPed(), c.number);
        EXPECT_NEAR(spot.x, player.x + c.x, 1e-3f) << c.number;
        EXPECT_NEAR(spot.y, player.y + c.y, 1e-3f) << c.number;
    }
    // Turned to face west, behind is east: slot 4 lies 3 m east.
    sim_setEntityHeading(sim_playerPed(), 1.5707964f);
    const engine::Point3 turned = bodyguards::slotSpot(sim_playerPed(), 4);
    EXPECT_NEAR(turned.x, player.x + 3.0f, 1e-3f);
    EXPECT_NEAR(turned.y, player.y, 1e-3f);
}

TEST_F(BodyguardsTest, ASlotSpotTakesTheGroundOnlyWithinTwoAndAHalfMetres) {
    const struct Case {
        float ground;  // below (negative) or above the player's height
        float z;       // the spot's height above the player's
    } cases[] = {{0.0f, 0.0f}, {-1.0f, -1.0f}, {-2.4f, -2.4f}, {2.4f, 2.4f}, {-2.6f, 0.0f}, {2.6f, 0.0f}, {-9.0f, 0.0f}};
    for (const Case& c : cases) {
        sim_setGroundHeight(player.z + c.ground);
        const engine::Point3 spot = bodyguards::slotSpot(sim_playerPed(), 2);
        EXPECT_NEAR(spot.z, player.z + c.z, 1e-3f) << c.ground;
    }
}

TEST_F(BodyguardsTest, ToughnessGivesTheHealthOfItsLevel) {
    const struct Case {
        int toughness, health;
    } cases[] = {{0, 200}, {1, 400}, {2, 800}, {3, 200}, {-1, 200}, {9, 200}};
    for (const Case& c : cases) EXPECT_EQ(bodyguards::toughnessHealth(c.toughness), c.health) << c.toughness;
}

// Hitman's two models alternate by the number of guards; once the catalog marks cs_the_hitman as not
// in this build, every hire is cs_hitman, and with both marked none is.
TEST_F(BodyguardsTest, ThePickAlternatesOverTheTypesModelsAndSkipsTheMissingOnes) {
    const ModelKey theHitman = util::murmurLower("cs_the_hitman");
    const ModelKey hitman = util::murmurLower("cs_hitman");
    constexpr int kHitman = 5;
    useCatalog("Story|cs_the_hitman\nStory|cs_hitman\n");
    std::string name;
    EXPECT_EQ(bodyguards::pickModel(kHitman, 0, &name), theHitman) << "not checked yet: taken";
    EXPECT_EQ(name, "Cs The Hitman");
    EXPECT_EQ(bodyguards::pickModel(kHitman, 1, &name), hitman);
    EXPECT_EQ(name, "Cs Hitman");
    EXPECT_EQ(bodyguards::pickModel(kHitman, 2, &name), theHitman);

    // The check's calibration models, which each list waits for.
    sim_addModel(util::murmurLower("buffalo"), SIM_VEHICLE, 0, 0);
    sim_addModel(util::murmurLower("player_story000_00"), SIM_PED, 0, 0);
    sim_addModel(hitman, SIM_PED, 0, 1);
    for (int frame = 0; frame < 100 && !models::validationDone(); ++frame) models::validateSome(40, sim_playerPed());
    ASSERT_TRUE(models::validationDone());
    for (int index = 0; index < 3; ++index) EXPECT_EQ(bodyguards::pickModel(kHitman, index, &name), hitman) << index;

    sim_removeModel(hitman);
    models::load();
    for (int frame = 0; frame < 100 && !models::validationDone(); ++frame) models::validateSome(40, sim_playerPed());
    name = "kept";
    EXPECT_EQ(bodyguards::pickModel(kHitman, 0, &name), 0u);
    EXPECT_EQ(name, "kept");
    sim_removeModel(util::murmurLower("buffalo"));
    sim_removeModel(util::murmurLower("player_story000_00"));
}

// Every new guard is set up in one order: a mission entity, on the player's side, in the player's
// group, the combat setup, its health, invincibility by Toughness, its tasks cleared, its loadout.
TEST_F(BodyguardsTest, ANewGuardIsSetUpInItsEightStepsInOrder) {
    sim_addModel(0x00C1C1C1C1C1C1C1ULL, SIM_PED, 0, 0);
    const Vec3 at{player.x + 2, player.y, player.z, 0};
    bodyguards::Guard guard;
    guard.ped = sim_addEntity(SIM_PED, 0x00C1C1C1C1C1C1C1ULL, &at, 0);
    bodyguards::setUpGuard(guard, true);
    const struct Step {
        const char* what;
        uint64_t native;
    } steps[] = {{"mission entity", 0xF7D1A79123E63D77ULL},   {"off its side", 0x0E8BD0B87E6522A1ULL},
                 {"onto the player's", 0x79B61FEAF10E504EULL}, {"group member", 0x9A24CE4A60CB7F01ULL},
                 {"group flag", 0x4C0DB9B8D1D0BDBFULL},        {"setup pair", 0x66F8AD239EB25FDDULL},
                 {"combat floats", 0xBE1267E300BE4B4EULL},     {"ragdoll block", 0xE4B883B7859ACA96ULL},
                 {"health", 0x742054EA53D89812ULL},            {"tasks locked again", 0xF043FD1068E2C789ULL},
                 {"invincible", 0x3BD903475A3C78C9ULL},        {"ragdoll", 0x16F545DA2066C11AULL},
                 {"tasks cleared", 0x834CDF67555CB075ULL},     {"loadout", 0x338DA2FB7665FB50ULL}};
    for (size_t i = 1; i < std::size(steps); ++i) {
        ASSERT_NE(sim_lastCallOf(steps[i].native), 0u) << steps[i].what;
        EXPECT_LT(sim_lastCallOf(steps[i - 1].native), sim_lastCallOf(steps[i].native))
            << steps[i - 1].what << " before " << steps[i].what;
    }
    sim_removeEntity(guard.ped);
    sim_removeModel(0x00C1C1C1C1C1C1C1ULL);
}

// The take-back of the guards a copy before left waits for the player ped and runs once: a key naming
// another ped later is not read again.
TEST_F(BodyguardsTest, TheTakeBackWaitsForThePlayerPedAndRunsOnce) {
    constexpr ModelKey kModel = 0x00C1C1C1C1C1C1C4ULL;
    sim_addModel(kModel, SIM_PED, 0, 0);
    const Vec3 at{player.x + 4, player.y, player.z, 0};
    const Entity first = sim_addEntity(SIM_PED, kModel, &at, 0);
    const Entity second = sim_addEntity(SIM_PED, kModel, &at, 0);
    const auto name = [](const Entity& ped) {
        story::writeRuntimeTexts(
            {{bodyguard_recovery::kKey, story::runtimeEntityText(ped)}, {bodyguard_recovery::kSessionKey, util::sessionId()}});
    };
    name(first);
    bodyguards::tick(1.0, Entity{});
    EXPECT_TRUE(bodyguards::guards().empty());
    bodyguards::tick(1.5, sim_playerPed());
    ASSERT_EQ(bodyguards::guards().size(), 1u);
    EXPECT_EQ(bodyguards::guards()[0].ped, first);
    name(second);
    bodyguards::tick(2.0, sim_playerPed());
    ASSERT_EQ(bodyguards::guards().size(), 1u);
    EXPECT_FALSE(bodyguards::isGuard(second));
    for (const Entity& ped : {first, second}) sim_removeEntity(ped);
    sim_removeModel(kModel);
}

}  // namespace
