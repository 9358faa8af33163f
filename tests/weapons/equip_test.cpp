// The equip job with the real module code in the simulated game: each preset equipped over a full
// body of other weapons, with the game's removal by carry class also taking a weapon of another kind
// and the job giving it back; keep, no room, a weapon that stays in the inventory, nothing to change,
// and a second equip while one runs.
#include "weapons/equip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/ririvode.h"
#include "weapons/give.h"
#include "weapons/loadout_pages.h"
#include "weapons_support.h"

namespace {

using weapons_support::WeaponsTest;

struct TestWeapon {
    uint32_t hash;
    const char* name;
    const char* group;
    int carryClass;
};

// The presets' weapons by their table names, with groups and classes of the tests' own, and a full
// body of other weapons: two rifles, two pistols, a bat and a torch (a tool, no class) that the
// game's removal of long guns also takes.
constexpr uint32_t kOldRifleA = 0x7E573001, kOldRifleB = 0x7E573002, kOldPistolA = 0x7E573003,
                   kOldPistolB = 0x7E573004, kOldBat = 0x7E573005, kTorch = 0x7E573006, kMusket = 0x7E573007,
                   kOddClub = 0x7E573008;
const TestWeapon kWeapons[] = {
    {0x5DD5E66D, "Kozlov KZ-59", "GROUP_RIFLE", 3},      {0x298D4E30, "Duke 556", "GROUP_RIFLE", 3},
    {0x5875B5DC, "Klose K17", "GROUP_PISTOL", 2},        {0xA96D4140, "Scorpio Akulus", "GROUP_REVOLVER", 2},
    {0x4969611C, "Combat Knife", "GROUP_MELEE", 1},      {0xC24E18BF, "Frag Grenade", "GROUP_THROWN", -1},
    {0x2E40179C, "Girardi AZ1200", "GROUP_SHOTGUN", 3},  {0x9B877501, "Vom Feuer VF5", "GROUP_SMG", 3},
    {0xED6E6008, "Machete", "GROUP_MELEE", 1},           {0x517AB3F0, "Molotov", "GROUP_THROWN", -1},
    {0xF6F083A9, "Fairview FF-50", "GROUP_SNIPER", 3},   {0xACBF3E81, "Hillinger M306", "GROUP_RIFLE", 3},
    {0x6B992EEE, "Hunting Knife", "GROUP_MELEE", 1},     {0x82ACE2D4, "Flash Grenade", "GROUP_THROWN", -1},
    {0xD1882243, "AdB M350", "GROUP_MG", 3},             {0x1FEF3CBD, "Hauners H-AT", "GROUP_HEAVY", 3},
    {0x40C2BFB8, "Wortham WCR1", "GROUP_REVOLVER", 2},   {0x027DF103, "Sledgehammer", "GROUP_MELEE", 1},
    {0x25EAE03C, "Sticky Bomb", "GROUP_THROWN", -1},     {kOldRifleA, "Old Rifle A", "GROUP_RIFLE", 3},
    {kOldRifleB, "Old Rifle B", "GROUP_RIFLE", 3},       {kOldPistolA, "Old Pistol A", "GROUP_PISTOL", 2},
    {kOldPistolB, "Old Pistol B", "GROUP_PISTOL", 2},    {kOldBat, "Old Bat", "GROUP_MELEE", 1},
    {kTorch, "Torch", "GROUP_TOOL", -1},                 {kMusket, "Old Musket", "GROUP_RIFLE", -1},
    {kOddClub, "Odd Club", "GROUP_MELEE", 3},  // a melee weapon the game carries as a long gun
};
constexpr uint32_t kFullBody[] = {kOldRifleA, kOldRifleB, kOldPistolA, kOldPistolB, kOldBat, kTorch};

struct Equip : WeaponsTest {
    std::vector<weapon_table::WeaponName> table;
    void SetUp() override {
        WeaponsTest::SetUp();
        loadouts::resetLoadouts();
        equip::resetEquip();
        for (const TestWeapon& weapon : kWeapons) {
            sim_addWeapon(weapon.hash, 1, util::joaat(weapon.group), weapon.carryClass, weapon.hash ^ 0xA0000000u, 120);
            table.push_back({weapon.hash, weapon.name});
        }
        std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return std::string(a.name) < b.name; });
        catalog::setCarryClassSource([](uint32_t hash) {
            for (const TestWeapon& weapon : kWeapons)
                if (weapon.hash == hash) return weapon.carryClass;
            return -1;
        });
        catalog::buildCatalogFrom(table);
    }
    void TearDown() override {
        loadouts::resetLoadouts();
        equip::resetEquip();
        WeaponsTest::TearDown();
    }
    static void equip(const loadouts::Loadout& loadout, bool keep) {
        equip::queueEquip(loadout, keep);
        for (int frame = 0; frame < 1200 && jobs::busy(); ++frame) sim_runFrames(1);
        ASSERT_FALSE(jobs::busy()) << "the equip still ran after 1200 frames";
        EXPECT_FALSE(equip::equipBusy());
    }
    static std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
    static int logged(const std::string& text) {
        int lines = 0;
        for (int i = 0; i < sim_logCount(); ++i) lines += std::string(sim_logLine(i)).find(text) != std::string::npos;
        return lines;
    }
};

struct EquipPreset : Equip, testing::WithParamInterface<int> {};

TEST_P(EquipPreset, ReplacesAFullBodyAndGetsBackWhatTheRemovalTookOfAnotherKind) {
    const loadouts::Loadout preset = loadouts::presetLoadout(GetParam());
    sim_setRemovalAlsoTakes(3, kTorch);
    const Entity player = sim_playerPed();
    for (const uint32_t hash : kFullBody) sim_giveWeaponNow(player, hash);

    equip(preset, false);
    for (const uint32_t hash : preset.weapons) {
        if (!hash) continue;
        EXPECT_TRUE(sim_pedCarriesWeapon(player, hash)) << catalog::weaponName(hash);
        EXPECT_EQ(sim_pedAmmo(player, hash ^ 0xA0000000u), 120) << catalog::weaponName(hash);
    }
    for (const uint32_t hash : {kOldRifleA, kOldRifleB, kOldPistolA, kOldPistolB, kOldBat}) {
        EXPECT_FALSE(sim_pedCarriesWeapon(player, hash)) << catalog::weaponName(hash);
        EXPECT_TRUE(sim_pedHasStowedWeapon(player, hash)) << "removed, not dropped: " << catalog::weaponName(hash);
    }
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kTorch)) << "the torch the removal took came back";
    EXPECT_EQ(sim_pedCurrentWeapon(player), preset.weapons[0]);
    EXPECT_EQ(lastNotification(), "Loadout ready: " + preset.name);
    EXPECT_EQ(logged("weapons: loadout: removing class 3 also took Torch; giving it back"), 1);
    EXPECT_EQ(logged("weapons: loadout: Long Guns not fully cleared; giving anyway"), 1);
    EXPECT_EQ(logged("weapons: loadout \"" + preset.name + "\": "), 1);
    EXPECT_EQ(logged("changes, 0 failed"), 1);

    equip(preset, false);
    EXPECT_EQ(lastNotification(), "You already carry " + preset.name);
    EXPECT_EQ(logged("weapons: loadout \"" + preset.name + "\": 0 changes, 0 failed"), 1);
}

INSTANTIATE_TEST_SUITE_P(EachPreset, EquipPreset, testing::Range(0, loadouts::kPresetCount));

TEST_F(Equip, KeepFillsThePlacesLeftOpenWithWhatIsCarried) {
    const Entity player = sim_playerPed();
    sim_giveWeaponNow(player, kOldRifleB);
    sim_giveWeaponNow(player, kOldRifleA);
    const uint32_t chosen = 0x5DD5E66D;
    equip({"your loadout", {chosen}}, true);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, chosen));
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kOldRifleA)) << "the first carried in catalog order is kept";
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kOldRifleB));
    EXPECT_TRUE(sim_pedHasStowedWeapon(player, kOldRifleB));
    EXPECT_EQ(lastNotification(), "Loadout ready: your loadout");

    // Without keep the same choice leaves one long gun.
    equip({"one gun", {chosen}}, false);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, chosen));
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kOldRifleA));
}

TEST_F(Equip, AThirdLongGunIsReportedAsHavingNoRoom) {
    equip({"Three", {0x5DD5E66D, 0x298D4E30, 0xF6F083A9}}, false);
    EXPECT_FALSE(sim_pedCarriesWeapon(sim_playerPed(), 0xF6F083A9));
    EXPECT_EQ(lastNotification(), "Loadout ready: Three. No room for: Fairview FF-50");
}

TEST_F(Equip, AWeaponTheGameKeepsInTheInventoryIsNamedInTheNotification) {
    const Entity player = sim_playerPed();
    sim_setCarryCapacity(player, 1, 0);
    sim_giveWeaponNow(player, kOldRifleA);
    sim_giveWeaponNow(player, kOldBat);
    sim_setRemovalAlsoTakes(3, kOldBat);
    equip({"Rifle", {0x5DD5E66D}}, false);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, 0x5DD5E66D));
    EXPECT_TRUE(sim_pedHasStowedWeapon(player, kOldBat));
    EXPECT_EQ(lastNotification(), "Loadout ready: Rifle. Old Bat went to your inventory");
}

// The game may take several weapons of other kinds at once; each one comes back, not only the first.
TEST_F(Equip, EveryWeaponOfAnotherKindTheRemovalTookComesBack) {
    const Entity player = sim_playerPed();
    for (const uint32_t hash : {kOldRifleA, kOldPistolA, kTorch}) sim_giveWeaponNow(player, hash);
    sim_setRemovalAlsoTakes(3, kOldPistolA);
    sim_setRemovalAlsoTakes(3, kTorch);
    equip({"Rifle", {0x5DD5E66D}}, false);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, 0x5DD5E66D));
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kOldRifleA));
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kOldPistolA));
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kTorch));
    EXPECT_EQ(logged("weapons: loadout: removing class 3 also took Old Pistol A; giving it back"), 1);
    EXPECT_EQ(logged("weapons: loadout: removing class 3 also took Torch; giving it back"), 1);
    EXPECT_EQ(lastNotification(), "Loadout ready: Rifle");
}

// The Loadouts page's kind rows ask often; the game is asked again only after half a second, or at
// once after an equip or when the clock went back.
TEST_F(Equip, TheCarriedWeaponsAreTakenAtMostEveryHalfSecond) {
    const Entity player = sim_playerPed();
    sim_giveWeaponNow(player, kOldRifleA);
    EXPECT_EQ(loadouts::carriedWeapons(), (std::vector<uint32_t>{kOldRifleA}));
    sim_giveWeaponNow(player, kOldPistolA);
    sim_runFrames(20);
    EXPECT_EQ(loadouts::carriedWeapons(), (std::vector<uint32_t>{kOldRifleA}));
    sim_runFrames(12);
    EXPECT_EQ(loadouts::carriedWeapons(), (std::vector<uint32_t>{kOldPistolA, kOldRifleA}));
    equip({"Pistol", {kOldPistolB}}, true);
    EXPECT_EQ(loadouts::carriedWeapons(), (std::vector<uint32_t>{kOldPistolA, kOldPistolB, kOldRifleA}));
    EXPECT_EQ(loadout_pages::carriedNamesOfKind(catalog::kHandgun), "Old Pistol A, Old Pistol B");
    EXPECT_EQ(loadout_pages::carriedNamesOfKind(catalog::kMelee), "none");
    // A clock that went back takes them again at once.
    sim_giveWeaponNow(player, kOldBat);
    sim_advanceClock(-1.0);
    EXPECT_EQ(loadout_pages::carriedNamesOfKind(catalog::kMelee), "Old Bat");
}

// A kind carried in two classes takes a removal for each: the first pass leaves the other class on.
TEST_F(Equip, AKindCarriedInTwoClassesIsClearedPassByPass) {
    const Entity player = sim_playerPed();
    for (const uint32_t hash : {kOldBat, kOddClub}) sim_giveWeaponNow(player, hash);
    equip({"Knife", {0x4969611C}}, false);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, 0x4969611C));
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kOldBat));
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kOddClub));
    EXPECT_EQ(logged("not fully cleared"), 0);
    EXPECT_EQ(lastNotification(), "Loadout ready: Knife");
}

// A long gun by its group alone has no class to remove by: the chosen one is still given.
TEST_F(Equip, AKindWithoutAClassToRemoveByIsGivenAnyway) {
    const Entity player = sim_playerPed();
    sim_giveWeaponNow(player, kMusket);
    equip({"Rifle", {0x5DD5E66D}}, false);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, 0x5DD5E66D));
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kMusket));
    EXPECT_EQ(sim_nativeCallsOf(0xEA2BB98924C11E6CULL), 0u) << "no class was asked to be removed";
    EXPECT_EQ(logged("weapons: loadout: Old Musket has no carry class the game can remove by"), 1);
    EXPECT_EQ(logged("weapons: loadout: Long Guns not fully cleared; giving anyway"), 1);
    EXPECT_EQ(lastNotification(), "Loadout ready: Rifle");
}

// Without a long gun the loadout's first handgun, in its own order, goes to the hands.
TEST_F(Equip, WithoutALongGunTheFirstHandgunGoesToTheHands) {
    equip({"Sidearms", {0xA96D4140, 0x5875B5DC, 0x4969611C}}, false);
    EXPECT_EQ(sim_pedCurrentWeapon(sim_playerPed()), 0xA96D4140u);
}

TEST_F(Equip, AWeaponTheGameDoesntTakeIsReportedAndLogged) {
    sim_setScriptTaskOutcome(2, 7, 0);
    equip({"Refused", {0x5DD5E66D}}, false);
    EXPECT_EQ(lastNotification(), "Loadout ready: Refused. The game didn't take: Kozlov KZ-59");
    EXPECT_EQ(logged("weapons: loadout: Kozlov KZ-59 didn't fit (status 7); replacing"), 1);
    EXPECT_EQ(logged("weapons: loadout \"Refused\": 1 changes, 1 failed"), 1);
}

TEST_F(Equip, WithoutAPlayerCharacterNothingIsEquipped) {
    ASSERT_EQ(sim_removeEntity(sim_playerPed()), 1);
    equip(loadouts::presetLoadout(0), false);
    EXPECT_EQ(lastNotification(), "No player character right now");
}

TEST_F(Equip, ASecondEquipWhileOneRunsIsRefused) {
    equip::queueEquip(loadouts::presetLoadout(0), false);
    EXPECT_TRUE(equip::equipBusy());
    equip::queueEquip(loadouts::presetLoadout(1), false);
    EXPECT_EQ(lastNotification(), "Still working on the last request");
    for (int frame = 0; frame < 1200 && jobs::busy(); ++frame) sim_runFrames(1);
    EXPECT_FALSE(equip::equipBusy());
    EXPECT_EQ(lastNotification(), "Loadout ready: Assault");
    EXPECT_TRUE(sim_pedCarriesWeapon(sim_playerPed(), 0x5DD5E66D));
    EXPECT_FALSE(sim_pedCarriesWeapon(sim_playerPed(), 0x2E40179C));

    // Another job under way refuses it too.
    jobs::queue("Waiting", [] {
        for (int frame = 0; frame < 30; ++frame) scriptWait(0);
    });
    sim_runFrames(1);
    equip::queueEquip(loadouts::presetLoadout(1), false);
    EXPECT_EQ(lastNotification(), "Still working on the last request");
    EXPECT_FALSE(equip::equipBusy());
    for (int frame = 0; frame < 1200 && jobs::busy(); ++frame) sim_runFrames(1);
    EXPECT_FALSE(sim_pedCarriesWeapon(sim_playerPed(), 0x2E40179C));
}

}  // namespace
