// The Ped Spawner as product code: where a ped is made (3 m ahead, on the ground within 4 m, facing
// the player, marked as the game's mission entity), the retry of a refused creation, Despawn
// Previous and what it spares, the list kept pruned, the delete rows, typed names and keys, and the
// new ped handed to the NPC Inspector's slot.
#include "peds/ped_spawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/hash.h"
#include "game/natives/entity.h"
#include "peds_support.h"

namespace {

using peds_support::finishJobs;
using peds_support::PedsTest;

// Half a turn in radians, added to the player's heading to get that of a ped looking back at them.
constexpr float kPi = 3.1415927f;

// Gives the tests one loadable ped model, and the player's position and heading as read at the
// start. The expected spots are worked out from those two, so a test that moves the player can't
// use ahead() afterwards.
struct SpawnerTest : PedsTest {
    ModelKey cop = util::murmurLower("a_m_y_cop_01");
    Vec3 player{};
    float heading = 0;

    void SetUp() override {
        PedsTest::SetUp();
        sim_addModel(cop, SIM_PED, 0, 4);
        sim_entityPosition(sim_playerPed(), &player);
        heading = sim_entityHeading(sim_playerPed());
    }
    void TearDown() override {
        // Must come before the base TearDown, which resets the spawner, and before the model the
        // peds use is removed.
        ped_spawner::deleteAllSpawned();
        sim_removeModel(cop);
        PedsTest::TearDown();
    }
    // spawnByText only queues the work, so the frames have to run before the spawner is asked for
    // its last ped.
    Entity spawn(const std::string& text) {
        ped_spawner::spawnByText(text);
        finishJobs();
        return ped_spawner::lastSpawned();
    }
    // The spot 3 m in front of the player at that height.
    Vec3 ahead(float z) const { return Vec3{player.x - 3.0f * std::sin(heading), player.y + 3.0f * std::cos(heading), z, 0}; }
};

TEST_F(SpawnerTest, APedComesThreeMetresAheadOnTheGroundWithinFourMetresFacingThePlayer) {
    // Ground at 27 and 33.5 lies within 4 m of height 30 and is used. Ground at 25 (5 m below) and
    // 36 (6 m above) is too far off, so the ped is made at 30.
    const struct Case {
        float ground;
        float z;
    } cases[] = {{30.0f, 30.0f}, {27.0f, 27.0f}, {33.5f, 33.5f}, {25.0f, 30.0f}, {36.0f, 30.0f}};
    for (const Case& c : cases) {
        sim_setGroundHeight(c.ground);
        const Entity ped = spawn("a_m_y_cop_01");
        ASSERT_TRUE(sim_entityExists(ped)) << c.ground;
        Vec3 at{};
        sim_entityPosition(ped, &at);
        const Vec3 want = ahead(c.z);
        EXPECT_NEAR(at.x, want.x, 0.01f) << c.ground;
        EXPECT_NEAR(at.y, want.y, 0.01f) << c.ground;
        EXPECT_NEAR(at.z, want.z, 0.01f) << c.ground;
        EXPECT_NEAR(sim_entityHeading(ped), heading + kPi, 0.001f) << c.ground;
        // The entity handle takes up two words, and the two flags of the call follow it, both 1.
        const std::vector<uint64_t> marked = peds_support::pushed(natives::entity::kMarkMission);
        EXPECT_EQ(marked, (std::vector<uint64_t>{ped.w0, ped.w1, 1, 1})) << c.ground;
    }
    EXPECT_TRUE(logged("ped spawn \"a_m_y_cop_01\": key 0x" + util::formatPlain("%016llX", static_cast<unsigned long long>(cop)) +
                       " loaded 1 ped 1"));
    // One notification for each of the five ground heights, as the transcript was last cleared in
    // SetUp.
    EXPECT_EQ(notified("Spawned a_m_y_cop_01"), 5);
}

TEST_F(SpawnerTest, ARefusedCreationIsTriedOnceMoreAtTheSameSpot) {
    // One refusal uses up the first attempt, so the retry makes the ped.
    sim_refusePedCreations(1);
    const Entity ped = spawn("a_m_y_cop_01");
    ASSERT_TRUE(sim_entityExists(ped));
    EXPECT_TRUE(logged("ped spawn \"a_m_y_cop_01\": first attempt failed, retrying once"));
    Vec3 at{};
    sim_entityPosition(ped, &at);
    EXPECT_NEAR(at.x, ahead(30).x, 0.01f);
    // Two refusals use up both the attempt and its retry. There is no third try, and the list must
    // not grow.
    sim_refusePedCreations(2);
    const size_t before = ped_spawner::spawnedList().size();
    spawn("a_m_y_cop_01");
    EXPECT_EQ(notified("Couldn't spawn a_m_y_cop_01 (RiriVode.log)"), 1);
    EXPECT_EQ(ped_spawner::spawnedList().size(), before);
}

// A key of 0 in the table stands for the cop's, which is a member of the fixture. "0X1F" is read
// as a hex key, while "0x" has no digits after it and is hashed as a name. The padded name loses
// its spaces and matches in any case, but the notification keeps the capitals as typed.
TEST_F(SpawnerTest, TypedKeysAndNames) {
    const struct Case {
        const char* typed;
        ModelKey key;
    } cases[] = {{"0X1F", 0x1F}, {"0x", util::murmurLower("0x")}, {"  A_M_Y_Cop_01 ", 0}};
    for (const Case& c : cases) {
        ped_spawner::spawnByText(c.typed);
        finishJobs();
        const ModelKey key = c.key ? c.key : cop;
        EXPECT_TRUE(logged(util::formatPlain("key 0x%016llX loaded", static_cast<unsigned long long>(key)))) << c.typed;
    }
    EXPECT_EQ(notified("0X1F is not a ped model in this game build"), 1);
    EXPECT_EQ(notified("Spawned A_M_Y_Cop_01"), 1);
    // Nothing is left once the spaces are trimmed, so no job may be queued.
    ped_spawner::spawnByText("   ");
    EXPECT_FALSE(jobs::busy());
}

TEST_F(SpawnerTest, DespawnPreviousSparesTheGuardsAndTheSpawnsWithAnAction) {
    // The setting is handed out by reference and stays on for all four spawns. The second deletes
    // the first, the third spares the second as a guard, and the fourth spares the third because
    // it carries an action.
    ped_spawner::despawnPrevious() = true;
    const Entity first = spawn("a_m_y_cop_01");
    const Entity second = spawn("a_m_y_cop_01");
    EXPECT_FALSE(sim_entityExists(first));
    EXPECT_EQ(ped_spawner::spawnedList(), std::vector<Entity>{second});
    game::slots().isGuard = [second](const Entity& ped) { return ped == second; };
    const Entity third = spawn("a_m_y_cop_01");
    EXPECT_TRUE(sim_entityExists(second)) << "a bodyguard stays";
    std::vector<Entity> dressed;
    ped_spawner::queueSpawn(cop, "Saved", [&](const Entity& ped) { dressed.push_back(ped); });
    finishJobs();
    EXPECT_TRUE(sim_entityExists(third)) << "a spawn with an action deletes nothing";
    ASSERT_EQ(dressed.size(), 1u);
    EXPECT_TRUE(dressed[0] == ped_spawner::lastSpawned());
}

// A spawned ped the player has since taken over is the player's body: nothing of the spawner deletes
// it, and it stays in the list for when the player has left it.
TEST_F(SpawnerTest, APedThePlayerTookOverStaysWhateverDeletes) {
    // Kept so that the player can be put back into their own body before the ped they took over is
    // removed.
    const Entity own = sim_playerPed();
    ped_spawner::despawnPrevious() = true;
    const Entity first = spawn("a_m_y_cop_01");
    sim_setPlayerPed(first);
    const Entity second = spawn("a_m_y_cop_01");
    EXPECT_TRUE(sim_entityExists(first)) << "Despawn Previous spares the body played";
    sim_setPlayerPed(second);
    ped_spawner::deleteLastSpawned();
    EXPECT_TRUE(sim_entityExists(second)) << "Delete Last Spawned spares it";
    // By now the player is in the second ped, so the first is an ordinary spawn again and is
    // deleted.
    ped_spawner::deleteAllSpawned();
    EXPECT_TRUE(sim_entityExists(second)) << "Delete All Spawned spares it";
    EXPECT_FALSE(sim_entityExists(first)) << "left by the player, it goes with the others";
    sim_setPlayerPed(own);
    sim_removeEntity(second);
}

TEST_F(SpawnerTest, TheDeleteRowsCountWhatIsStillThere) {
    std::vector<Entity> selected;
    peds::slots().selectPed = [&](const Entity& ped) { selected.push_back(ped); };
    const Entity a = spawn("a_m_y_cop_01");
    const Entity b = spawn("a_m_y_cop_01");
    const Entity c = spawn("a_m_y_cop_01");
    EXPECT_EQ(selected, (std::vector<Entity>{a, b, c}));
    EXPECT_EQ(ped_spawner::spawnedCountText(), "3");
    EXPECT_EQ(ped_spawner::lastSpawnedText(), "a_m_y_cop_01");
    // The game took the last one away itself.
    sim_removeEntity(c);
    // With the last ped gone, the text goes empty and Delete Last Spawned finds nothing. Neither
    // falls back to b, though a and b still stand.
    EXPECT_EQ(ped_spawner::lastSpawnedText(), "");
    ped_spawner::deleteLastSpawned();
    EXPECT_EQ(notified("Nothing to delete"), 1);
    const Entity d = spawn("a_m_y_cop_01");
    ped_spawner::deleteLastSpawned();
    EXPECT_FALSE(sim_entityExists(d));
    EXPECT_EQ(notified("Deleted a_m_y_cop_01"), 1);
    // The list still held a and b. With b gone from the world, only a is left to delete, hence the
    // count of 1.
    sim_removeEntity(b);
    ped_spawner::deleteAllSpawned();
    EXPECT_FALSE(sim_entityExists(a));
    EXPECT_EQ(notified("Deleted 1 spawned peds"), 1) << "only those still in the world";
    ped_spawner::deleteAllSpawned();
    EXPECT_EQ(notified("No spawned peds to delete"), 1);
    EXPECT_EQ(ped_spawner::spawnedCountText(), "");
}

}  // namespace
