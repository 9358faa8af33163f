/*
 * Fires the player's weapon in a simulated game and checks what the weapon effects then asked of
 * that game: blasts, fires, kills, ammo, teleports and deletions. The fixture puts a rifle in the
 * player's hands and the camera at the player, and a target straight ahead gives the trace
 * something to hit. A test picks its settings, steps through shots and pauses, then reads the
 * sim's counters and records. Effect state, teleport claims and the freecam slot are shared by the
 * whole program, so they are reset around each test.
 */
#include "weapons/weapon_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hash.h"
#include "game/slots.h"
#include "game/travel_flags.h"
#include "weapons_support.h"

namespace {

using weapons_support::WeaponsTest;

constexpr uint32_t kRifle = 0x7E572001;
constexpr uint32_t kRifleAmmo = 0xA0000011;
constexpr uint64_t kSetAmmoByType = 0xEE189281A02E1E0FULL;
constexpr ModelKey kPedModel = 0x1111000000000001ULL;
constexpr ModelKey kCarModel = 0x1111000000000002ULL;

const std::vector<weapon_table::WeaponName> kTable = {{kRifle, "Rifle"}};

TEST(BlastDistance, ExplosiveAndIncendiaryRoundsKeepTheirSafetyRadius) {
    struct Case {
        float size, metres;
        bool tooClose;
    };
    const Case cases[] = {
        {4.0f, 5.0f, true},  {4.0f, 7.0f, false},  // 25 < 36 <= 49
        {0.5f, 2.9f, true},  {0.5f, 3.1f, false},  // below 1 the radius stays 3 m
        {1.0f, 2.9f, true},  {1.0f, 3.1f, false},
    };
    // The function takes a squared distance, so the metres are squared here: for size 4, 5 m goes
    // in as 25 and 7 m as 49. The 2.9 m and 3.1 m cases become 8.41 and 9.61, on either side of 9.
    for (const Case& c : cases)
        EXPECT_EQ(weapon_effects::tooCloseForBlast(c.metres * c.metres, c.size), c.tooClose)
            << "size " << c.size << " at " << c.metres << " m";
}

// The player with a rifle in the hands, the camera on the player looking along +y, and a target
// straight ahead.
struct Effects : WeaponsTest {
    Entity player;
    Vec3 at;
    void SetUp() override {
        WeaponsTest::SetUp();
        weapon_effects::resetEffects();
        teleport::resetBusyState();
        sim_addWeapon(kRifle, 1, util::joaat("GROUP_RIFLE"), 3, kRifleAmmo, 250);
        catalog::buildCatalogFrom(kTable);
        player = sim_playerPed();
        sim_entityPosition(player, &at);
        // A rotation of zero looks along +y, the axis ahead() measures on. With the camera exactly
        // where the player stands, a distance from the camera is also one from the player.
        const Vec3 level{0, 0, 0, 0};
        sim_setCamera(&at, &level);
        sim_giveWeaponNow(player, kRifle);
        sim_setPedCurrentWeapon(player, kRifle);
    }
    void TearDown() override {
        weapon_effects::resetEffects();
        teleport::resetBusyState();
        game::slots().freecamActive = nullptr;
        WeaponsTest::TearDown();
    }
    // A body whose near side is metres ahead of the camera (a ped's ball is 0.5 m, a car's 2 m).
    Entity ahead(int type, float metres) {
        // The trace stops at the near side of the ball, so the centre goes one radius further: a
        // car asked for at 20 m has its centre at 22 m, a ped at 10 m has its centre at 10.5 m.
        const float radius = type == SIM_VEHICLE ? 2.0f : 0.5f;
        const Vec3 where{at.x, at.y + metres + radius, at.z, 0};
        return sim_addEntity(type, type == SIM_VEHICLE ? kCarModel : kPedModel, &where, 0);
    }
    // The step's clock: each shot and each pause a tenth of a second, longer than the impact's 80 ms.
    double clock = 1000.0;
    // The clock moves on after the tick, so the first step of a test runs at 1000.0 and the next
    // at 1000.1.
    void step(bool shooting) {
        sim_setPedShooting(player, shooting ? 1 : 0);
        weapon_effects::tick(clock, player);
        clock += 0.1;
    }
    // One shot and the pause after it, which ends the burst.
    void shootOnce() {
        step(true);
        step(false);
    }
    // Compares whole texts and adds one for each match. The result is a running total, so a later
    // check in the same test must count the earlier notices too.
    int notifiedCount(const std::string& text) {
        int told = 0;
        for (int i = 0; i < sim_notificationCount(); ++i) told += std::string(sim_notification(i)) == text;
        return told;
    }
};

TEST_F(Effects, AnExplosiveRoundTooCloseForItsSizeDoesNothing) {
    weapon_settings::settings().impactEffect = 1;
    weapon_settings::settings().explosionSize = 4.0f;
    const Entity tooClose = ahead(SIM_PED, 5.0f);
    shootOnce();
    EXPECT_EQ(sim_explosionCount(), 0);
    // The nearer ped has to go, or the second shot would stop at 5 m again and never reach the one
    // at 7 m.
    sim_removeEntity(tooClose);
    ahead(SIM_PED, 7.0f);
    shootOnce();
    ASSERT_EQ(sim_explosionCount(), 1);
    SimExplosion blast{};
    sim_explosion(0, &blast);
    // The blast belongs where the trace met the ped's ball, 7 m ahead, and not at the ped's centre
    // at 7.5 m.
    EXPECT_NEAR(blast.position.y, at.y + 7.0f, 0.01f);
    EXPECT_EQ(blast.size, 4.0f);
    EXPECT_EQ(blast.audible, 1);
}

// Unfinished, the result's areas hold what the game's trace record held before: nothing in a fresh
// game, an earlier shot's hit once the record served one.
TEST_F(Effects, ATraceTheGameHasNotFinishedInTheSameFrameIsAMiss) {
    weapon_settings::settings().impactEffect = 1;
    const struct {
        const char* record;
        int earlierShots;
    } cases[] = {{"fresh", 0}, {"an earlier hit in it", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const Entity target = ahead(SIM_PED, 10.0f);
        for (int shot = 0; shot < c.earlierShots; ++shot) shootOnce();
        // Taken after the earlier shots, so their traces and blasts don't count towards the shot
        // under test.
        const int traces = sim_traceCount(), blasts = sim_explosionCount();
        sim_setTraceDelay(1);
        // With the target gone, a blast could only come from an old hit still standing in the
        // record.
        sim_removeEntity(target);
        shootOnce();
        sim_setTraceDelay(0);
        // One more trace shows that the shot did ask the game, and that the pause after it didn't
        // ask again. The missing blast is then the unfinished result being taken as a miss.
        EXPECT_EQ(sim_traceCount(), traces + 1);
        EXPECT_EQ(sim_explosionCount(), blasts);
    }
}

TEST_F(Effects, AtMostOneImpactEvery80MsHoweverFastTheWeaponFires) {
    weapon_settings::settings().impactEffect = 2;
    ahead(SIM_PED, 10.0f);
    sim_setPedShooting(player, 1);
    // The 80 ms run from the last impact: 100.0 lights a fire, 100.05 and 100.079 come too early,
    // 100.081 lights the second, and 100.1 is only 19 ms after that one.
    for (const double now : {100.0, 100.05, 100.079, 100.081, 100.1}) weapon_effects::tick(now, player);
    EXPECT_EQ(sim_fireCount(), 2);
}

TEST_F(Effects, OneHitKillsWithTheGunModeOffKillsAPedOnThePlayersAccountAndLeavesACar) {
    weapon_settings::settings().oneHitKills = true;
    const Entity car = ahead(SIM_VEHICLE, 10.0f);
    shootOnce();
    EXPECT_EQ(sim_killCount(), 0);
    // One-hit kills need the trace even without a gun mode. Counting it shows that the car was
    // passed over after a real shot, and not because nothing was traced.
    EXPECT_EQ(sim_traceCount(), 1);
    // The car's near side is at the same 10 m as the ped's will be, so it would stand in the way
    // of the next shot.
    sim_removeEntity(car);
    const Entity ped = ahead(SIM_PED, 10.0f);
    shootOnce();
    ASSERT_EQ(sim_killCount(), 1);
    SimKill kill{};
    sim_kill(0, &kill);
    EXPECT_EQ(kill.victim, ped);
    EXPECT_EQ(kill.credited, player);
}

// The trace and each impact hand the game the words it expects around the points and entities.
TEST_F(Effects, TheTraceAndEachImpactGiveTheGameTheirWords) {
    constexpr uint64_t kStartLineTrace = 0x5CE1AA79C886F927ULL;
    constexpr uint64_t kAddExplosion = 0x6256DACF8290A709ULL;
    constexpr uint64_t kStartScriptFire = 0xFBAFC777947C9E81ULL;
    constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ULL;
    constexpr uint64_t kSetHealth = 0x742054EA53D89812ULL;
    // Fetches the words of the last call to a native and drops the first ones: of seven words,
    // from 2 leaves five. When the call had fewer words than that, min makes the list empty, so
    // the comparison fails instead of reading a range that ends before it starts.
    const auto wordsFrom = [](uint64_t hash, size_t from) {
        uint64_t words[16] = {};
        const size_t count = static_cast<size_t>(sim_lastNativeArgs(hash, words, 16));
        return std::vector<uint64_t>(words + std::min(from, count), words + count);
    };
    const Entity ped = ahead(SIM_PED, 10.0f);
    weapon_settings::Settings& s = weapon_settings::settings();
    s.explosionType = 7;
    s.explosionSize = 2.0f;
    s.explosionSound = false;
    struct Case {
        int mode;
        uint64_t hash;
        size_t from;  // the words after the point or the entity
        std::vector<uint64_t> words;
    };
    // A point or an entity fills two words, so the blast's own words start at 2, with the type 7
    // and size 2.0 set above. The force starts at 5: the entity's two words, the type that is
    // checked separately below, and two more are left out.
    const Case cases[] = {
        {1, kAddExplosion, 2, {7, natives::word(2.0f), 0, 0, natives::word(1.0f)}},
        {2, kStartScriptFire, 2, {natives::word(25.0f), 0, natives::word(1.0f), 0}},
        {5, kApplyForce, 5, {0, 0, 0, 0, 1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        s.impactEffect = c.mode;
        shootOnce();
        EXPECT_EQ(wordsFrom(c.hash, c.from), c.words) << "gun mode " << c.mode;
    }
    EXPECT_EQ(wordsFrom(kApplyForce, 0).at(2), 1u) << "the force's type";
    EXPECT_EQ(wordsFrom(kStartLineTrace, 4), (std::vector<uint64_t>{0xFFFFFFFF, player.w0, player.w1, 7}));

    s.impactEffect = 0;
    s.oneHitKills = true;
    shootOnce();
    // The ped's two words, its new health of 0, then the player's two words, which credit the
    // player with the kill.
    EXPECT_EQ(wordsFrom(kSetHealth, 0), (std::vector<uint64_t>{ped.w0, ped.w1, 0, player.w0, player.w1, 0, 0}));
}

TEST_F(Effects, InfiniteAmmoFillsTheWeaponInTheHandsEveryQuarterSecondAndNeverTheBareHands) {
    weapon_settings::settings().infiniteAmmo = true;
    sim_fireRounds(player, 0);
    weapon_effects::tick(200.0, player);
    EXPECT_EQ(sim_pedAmmo(player, kRifleAmmo), 250);
    sim_fireRounds(player, 40);
    weapon_effects::tick(200.2, player);
    EXPECT_EQ(sim_pedAmmo(player, kRifleAmmo), 210) << "not yet a quarter second on";
    // Exactly 0.25 s after the fill at 200.0, and both times are exact in binary, so this pins the
    // limit itself as already long enough.
    weapon_effects::tick(200.25, player);
    EXPECT_EQ(sim_pedAmmo(player, kRifleAmmo), 250);

    const Entity unarmed = sim_addEntity(SIM_PED, kPedModel, &at, 0);
    const uint64_t fills = sim_nativeCallsOf(kSetAmmoByType);
    // At 201.0 the last fill is 0.75 s old, so the quarter second can't be what holds this one
    // back; only the empty hands can.
    weapon_effects::tick(201.0, unarmed);
    EXPECT_EQ(sim_nativeCallsOf(kSetAmmoByType), fills);
}

// The Teleport Gun moves the player like any teleport, so it waits while the engine would refuse.
TEST_F(Effects, TheTeleportGunStandsAsideWhileTheFreecamRunsOrATeleportIsBusy) {
    weapon_settings::settings().impactEffect = 3;
    ahead(SIM_PED, 10.0f);
    game::slots().freecamActive = [] { return true; };
    // Two shots without a pause are one burst, and shootOnce() below is the second, hence two
    // notices for three shots. The steps are 0.1 s apart, so the 80 ms limit isn't what silences
    // the second shot.
    step(true);
    step(true);
    step(false);
    shootOnce();
    Vec3 now{};
    sim_entityPosition(player, &now);
    EXPECT_EQ(now.y, at.y);
    EXPECT_EQ(notifiedCount("Turn the freecam off first"), 2) << "once for each burst of fire";

    game::slots().freecamActive = nullptr;
    const uint32_t claim = teleport::claimBusy();
    shootOnce();
    sim_entityPosition(player, &now);
    EXPECT_EQ(now.y, at.y);
    EXPECT_EQ(notifiedCount("Still teleporting"), 1);
    teleport::releaseBusy(claim);
    shootOnce();
    sim_entityPosition(player, &now);
    // The player lands at the point that was hit, on the ped's near side, and one metre above it.
    EXPECT_NEAR(now.y, at.y + 10.0f, 0.01f);
    EXPECT_NEAR(now.z, at.z + 1.0f, 0.01f);
}

// The Delete Gun never takes the other story character or the car it sits in.
TEST_F(Effects, TheDeleteGunSparesTheOtherStoryCharacterAndItsCar) {
    weapon_settings::settings().impactEffect = 4;
    const Entity other = ahead(SIM_PED, 10.0f);
    sim_setOtherProtagonist(other);
    shootOnce();
    EXPECT_TRUE(sim_entityExists(other));

    const Entity car = ahead(SIM_VEHICLE, 20.0f);
    sim_setPedInVehicle(other, car, -1);
    shootOnce();
    EXPECT_TRUE(sim_entityExists(car));

    // The same shot at the same car now deletes it, which proves that the car was spared for who
    // sat in it and not because the shots missed.
    sim_setOtherProtagonist(Entity{});
    shootOnce();
    EXPECT_FALSE(sim_entityExists(car));
}

TEST_F(Effects, TurningEverythingOffEndsTheSwitchesAndTheGunModeAndGivesTheMagazineBackOnce) {
    constexpr uint64_t kInfiniteAmmoClip = 0x494358BE0455E1F9ULL;
    weapon_settings::Settings& s = weapon_settings::settings();
    s.noReload = s.infiniteAmmo = s.oneHitKills = true;
    s.impactEffect = 5;
    s.explosionSize = 2.0f;
    weapon_effects::tick(clock, player);
    ASSERT_TRUE(sim_pedNoReload(player));
    weapon_effects::effectsOff();
    EXPECT_FALSE(sim_pedNoReload(player));
    EXPECT_FALSE(s.noReload || s.infiniteAmmo || s.oneHitKills);
    EXPECT_EQ(s.impactEffect, 0);
    EXPECT_EQ(s.explosionSize, 2.0f) << "the explosion's values stay for the next time";
    // Counted after the first call, so an equal number means the second found nothing left to give
    // back and left the game alone.
    const uint64_t calls = sim_nativeCallsOf(kInfiniteAmmoClip);
    weapon_effects::effectsOff();
    EXPECT_EQ(sim_nativeCallsOf(kInfiniteAmmoClip), calls);
}

}  // namespace
