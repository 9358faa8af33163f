/*
 * Gives weapons to peds in a simulated game and checks what ends up on the body, in the hands and
 * in the inventory. A give first tries the game's own task; when that brings no weapon, it logs
 * why and tries again by replacing one of the same kind. The calls run inside inWorker, because a
 * give waits over several frames, and the tests then read the sim's state and its log, which tells
 * the two ways apart.
 */
#include "weapons/give.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "weapons_support.h"

namespace {

using weapons_support::WeaponsTest;

// The tests' own weapons: two rifles and a third of the same carry class, and a pistol.
constexpr uint32_t kRifleA = 0x7E571001, kRifleB = 0x7E571002, kRifleC = 0x7E571003, kPistol = 0x7E571004;
constexpr uint32_t kRifleAmmo = 0xA0000001, kPistolAmmo = 0xA0000002;
constexpr int kLongGunClass = 3, kHandgunClass = 2;

const std::vector<weapon_table::WeaponName> kTable = {
    {kRifleA, "Rifle A"}, {kRifleB, "Rifle B"}, {kRifleC, "Rifle C"}, {kPistol, "Pistol"}};

struct Give : WeaponsTest {
    void SetUp() override {
        WeaponsTest::SetUp();
        // The rifles share one carry class and one ammo kind, so two of them fill the class for
        // the third.
        for (uint32_t rifle : {kRifleA, kRifleB, kRifleC})
            sim_addWeapon(rifle, 1, util::joaat("GROUP_RIFLE"), kLongGunClass, kRifleAmmo, 250);
        // The last value is the ammo maximum, and 0 means that the pistol has none, which is the
        // case that falls back to 9999.
        sim_addWeapon(kPistol, 1, util::joaat("GROUP_PISTOL"), kHandgunClass, kPistolAmmo, 0);
        catalog::buildCatalogFrom(kTable);
        catalog::buildKinds();
    }
    // The lambda writes to a local variable, so this relies on the work being finished when
    // inWorker returns. If it never ran, the result stays false.
    static bool give(uint32_t hash, bool inHands) {
        bool given = false;
        inWorker([&] { given = give::give(sim_playerPed(), hash, inHands); });
        return given;
    }
    static int logged(const std::string& text) {
        int lines = 0;
        for (int i = 0; i < sim_logCount(); ++i) lines += std::string(sim_logLine(i)).find(text) != std::string::npos;
        return lines;
    }
};

TEST_F(Give, AWeaponComesThroughTheTaskWithItsAmmoAndInTheHands) {
    const Entity player = sim_playerPed();
    ASSERT_TRUE(give(kRifleA, true));
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kRifleA));
    EXPECT_EQ(sim_pedAmmo(player, kRifleAmmo), 250);
    EXPECT_EQ(sim_pedCurrentWeapon(player), kRifleA);
    // On an empty body the plain give is enough, so the replacing one must not have run.
    EXPECT_EQ(logged("replacing one of that kind"), 0);
    EXPECT_EQ(give::pedWeapons(player), (std::vector<uint32_t>{kRifleA}));
    EXPECT_EQ(give::carriedOfKind(player, catalog::kLongGun), (std::vector<uint32_t>{kRifleA}));
    EXPECT_TRUE(give::carriedOfKind(player, catalog::kHandgun).empty());
}

TEST_F(Give, AWeaponWithoutAMaximumIsFilledTo9999AndLeftOutOfTheHands) {
    const Entity player = sim_playerPed();
    ASSERT_TRUE(give(kPistol, false));
    EXPECT_EQ(sim_pedAmmo(player, kPistolAmmo), 9999);
    EXPECT_EQ(sim_pedCurrentWeapon(player), 0u);
}

TEST_F(Give, AFullClassRefusesThePlainGiveAndTheReplacingGiveTakes) {
    const Entity player = sim_playerPed();
    sim_giveWeaponNow(player, kRifleA);
    sim_giveWeaponNow(player, kRifleB);
    // Starts at the opposite of the expected result, so a lambda that never ran fails the test.
    bool plain = true;
    std::string note;
    inWorker([&] { plain = give::giveItem(player, kRifleC, 0, &note); });
    EXPECT_FALSE(plain) << "the game takes no third long gun";
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kRifleC));

    ASSERT_TRUE(give(kRifleC, false));
    EXPECT_EQ(logged("give weapon 7E571003: no room; replacing one of that kind"), 1);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kRifleC));
    EXPECT_TRUE(sim_pedHasStowedWeapon(player, kRifleA)) << "the game put the oldest away";
    // Here the two questions part: a rifle that was put away is still in the inventory but no
    // longer counts as a weapon the ped has.
    EXPECT_TRUE(give::isInInventory(player, kRifleA));
    EXPECT_FALSE(give::hasWeapon(player, kRifleA));
}

// In the inventory is also what the ped's inventory holds when the weapon isn't on its body: a ped
// sharing the story character's inventory finds the character's weapons there.
TEST_F(Give, TheInventoryHoldsWhatItsCharacterCarriesForAPedSharingIt) {
    const Entity player = sim_playerPed();
    const int64_t cash[] = {100};
    ASSERT_EQ(sim_setWalletStacks(Entity{}, SIM_CASH_WALLET, cash, 1), 1) << "the character's inventory";
    const Vec3 at{5, 5, 30, 0};
    const Entity sharer = sim_addEntity(SIM_PED, 0x0000000000F00001ULL, &at, 0);
    sim_shareInventory(sharer, Entity{});
    sim_giveWeaponNow(player, kRifleA);
    // Nobody has Rifle B, which shows that sharing doesn't simply answer yes. The player's own row
    // shows that a carried weapon counts as in the inventory too.
    const struct {
        Entity ped;
        uint32_t hash;
        bool inInventory;
    } cases[] = {{sharer, kRifleA, true}, {sharer, kRifleB, false}, {player, kRifleA, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(give::isInInventory(c.ped, c.hash), c.inInventory) << std::hex << c.hash;
        EXPECT_EQ(give::hasWeapon(c.ped, c.hash), c.ped == player) << std::hex << c.hash;
    }
    sim_removeEntity(sharer);
}

TEST_F(Give, AWeaponThatShowsSoonAfterTheTasksWatchEndsIsGiven) {
    // The give-item watch gives up on a task after 90 frames; the give waits 30 more for the weapon.
    const Entity player = sim_playerPed();
    // The two waits add up to 120 frames: a task of 100 ends within them, one of 200 doesn't.
    // Rifle B still has a free place beside Rifle A, so its failure comes from the time and not
    // from a full class.
    const struct {
        uint32_t hash;
        int taskFrames;
        bool given;
    } cases[] = {{kRifleA, 100, true}, {kRifleB, 200, false}};
    for (const auto& c : cases) {
        sim_setScriptTaskOutcome(c.taskFrames, 5, 0);
        bool given = !c.given;
        std::string note;
        inWorker([&] { given = give::giveItem(player, c.hash, 0, &note); });
        EXPECT_EQ(given, c.given) << c.taskFrames << " frames: " << note;
        EXPECT_EQ(sim_pedCarriesWeapon(player, c.hash) != 0, c.given) << c.taskFrames;
    }
}

TEST_F(Give, ATaskThatEndsBadlyIsReportedWithItsStatus) {
    sim_setScriptTaskOutcome(2, 7, 0);
    EXPECT_FALSE(give(kRifleA, false));
    EXPECT_EQ(logged("give weapon 7E571001: status 7; replacing one of that kind"), 1);
    // The search matches parts of lines, so this also counts the line above that goes on with
    // "replacing". The second match is the replacing give failing with the same status.
    EXPECT_EQ(logged("give weapon 7E571001: status 7"), 2);
}

TEST_F(Give, GivingToAPedThatIsGoneDoesNothing) {
    bool given = true;
    // A handle that belongs to nothing in the sim, while the line below passes the empty handle;
    // both must be harmless to ask about.
    inWorker([&] { given = give::giveToPed(Entity{0x51, 0x52}, kRifleA); });
    EXPECT_FALSE(given);
    EXPECT_TRUE(give::pedWeapons(Entity{}).empty());
}

}  // namespace
