// The Weapons pages in the real plug-in, driven with keys: Give Weapons by category giving each
// weapon through the game's give-item task, the Weapons page's Current Weapon and Drop Current Weapon,
// Refill All and Infinite Ammo holding the ammo, No Reload on and off, Turn Everything Off, and each
// gun mode on a shot at a ped and at a car (the Teleport Gun recording
// its undo, the Delete Gun sparing the player's car).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

// The sim counts calls by these hashes through sim_nativeCallsOf, and session::lastNativeArgs
// returns the arguments of the latest one, so a test can check what was sent as well as its
// effect.
constexpr uint64_t kGiveItemTask = 0xF6B90B9A3B4F8493ULL;
constexpr uint64_t kInfiniteAmmoClip = 0x494358BE0455E1F9ULL;
constexpr uint64_t kFillLoadedAmmo = 0x543FAA0BF5D54848ULL;
constexpr uint64_t kRemoveAllAmmo = 0x14344DEBE47C3F21ULL;
constexpr ModelKey kPedModel = 0x2222000000000001ULL;
constexpr ModelKey kCarModel = 0x2222000000000002ULL;
// The models the model check waits for before it starts.
constexpr ModelKey kVehicleCalibration = 0x4A107770FE63D53AULL;
constexpr ModelKey kPedCalibration = 0x6B13B6B43F959856ULL;

// Weapons of the plug-in's own table, as the sim's game knows them for these tests.
struct TestWeapon {
    uint32_t hash;
    const char* name;
    const char* group;
    int carryClass;
    // Each row has its own ammo type, so sim_pedAmmo on one weapon's type isn't changed by the
    // others.
    uint32_t ammoType;
    // The exact amount a give through the menu, Refill All Ammo and Infinite Ammo must reach.
    int maxAmmo;
};
// Tests pick rows by index: the rifles come first, row 2 is the pistol, and the ammo tests keep
// row 0 in hand, so a new row belongs at the end.
constexpr TestWeapon kWeapons[] = {
    {0x5DD5E66D, "Kozlov KZ-59", "GROUP_RIFLE", 3, 0xA0001001, 300},
    {0x298D4E30, "Duke 556", "GROUP_RIFLE", 3, 0xA0001002, 240},
    {0x5875B5DC, "Klose K17", "GROUP_PISTOL", 2, 0xA0001003, 120},
};
// The number of leading rifle rows. The give test loops over them, and the last one, at kRifles -
// 1, is the weapon it expects in hand.
constexpr int kRifles = 2;

const keypress::Keyboard kKeys = session::keyboard();

// An entity is two words, w0 and w1, and natives receive them as two separate arguments, as the
// argument checks below show.
Entity player() { return sim_playerPed(); }

void start(const char* name) {
    const std::wstring folder = session::prepare(name);
    // The sim's game must know the weapons before the plug-in starts. It returns nothing because
    // ASSERT_NE can only stand in a void function.
    for (const TestWeapon& w : kWeapons)
        sim_addWeapon(w.hash, 1, sim_nameHash(w.group), w.carryClass, w.ammoType, w.maxAmmo);
    ASSERT_NE(session::start(folder), nullptr);
}

// Opens the menu and a page the Weapons page links to.
void openWeaponsPage(const char* label) { session::openPage({"Weapons", label}); }

// No page need ask for the catalog: the weapons' step builds it once the models are checked, and not
// before.
TEST(WeaponsPages, TheWeaponsStepBuildsTheCatalogOnceTheModelsAreChecked) {
    start("weapons-catalog");
    // The 3 matches the rows of kWeapons. The text stops before the total, so the size of the
    // plug-in's own table doesn't matter here.
    constexpr const char* kBuilt = "[Quorvane] weapons: 3 of ";
    sim_runFrames(30);
    EXPECT_EQ(session::logCount(kBuilt), 0) << "the model check still waits for its calibration models";
    // Added only after the zero count above, while the plug-in is already running, so the change
    // in the log can only follow from these two models.
    sim_addModel(kVehicleCalibration, SIM_VEHICLE, 0, 0);
    sim_addModel(kPedCalibration, SIM_PED, 0, 0);
    sim_runFrames(30);
    // Exactly one line after 30 more frames: the catalog isn't built again on later frames.
    EXPECT_EQ(session::logCount(kBuilt), 1);
    sim_unloadAllPlugins();
}

TEST(WeaponsPages, GiveWeaponsByCategoryGivesEachThroughTheGameTaskAndDropCurrentWeaponLetsTheLastGo) {
    start("weapons-give");
    openWeaponsPage("Give Weapons");
    EXPECT_EQ(session::drawnValue("Assault Rifles"), "2");
    EXPECT_EQ(session::drawnValue("Pistols"), "1");
    EXPECT_EQ(session::drawnValue("Weapons Found"), "3");
    session::choose(kKeys, "Assault Rifles");
    // Read before the loop, so that the difference afterwards counts only the calls made for these
    // two choices.
    const uint64_t tasksBefore = sim_nativeCallsOf(kGiveItemTask);
    for (int i = 0; i < kRifles; ++i) {
        session::choose(kKeys, kWeapons[i].name);
        // Two seconds at 60 frames a second for the task to run its course before the weapon is
        // looked for.
        sim_runFrames(120);
        EXPECT_TRUE(sim_pedCarriesWeapon(player(), kWeapons[i].hash)) << kWeapons[i].name;
        EXPECT_EQ(sim_pedAmmo(player(), kWeapons[i].ammoType), kWeapons[i].maxAmmo);
        EXPECT_EQ(sim_pedCurrentWeapon(player()), kWeapons[i].hash);
        EXPECT_EQ(session::notified(kWeapons[i].name), 1);
    }
    // One task for each weapon, 2 in all: a repeated request would fail here even if the player
    // ended up with the right weapons.
    EXPECT_EQ(sim_nativeCallsOf(kGiveItemTask) - tasksBefore, static_cast<uint64_t>(kRifles));
    EXPECT_FALSE(sim_pedCarriesWeapon(player(), kWeapons[2].hash)) << "the pistol is another category's";

    keypress::tap(kKeys, VK_BACK, 2);  // the Weapons page
    // Each given weapon became the current one, so the last of the loop, the Duke 556, is shown.
    EXPECT_EQ(session::drawnValue("Current Weapon"), kWeapons[kRifles - 1].name);
    session::choose(kKeys, "Drop Current Weapon");
    EXPECT_FALSE(sim_pedCarriesWeapon(player(), kWeapons[kRifles - 1].hash));
    // Dropping leaves the hands empty; the rifle given first isn't drawn in its place.
    EXPECT_EQ(session::drawnValue("Current Weapon"), "Unarmed");
    sim_unloadAllPlugins();
}

TEST(WeaponsPages, AWeaponTheGameRefusesIsToldWithWhereToLook) {
    start("weapons-refused");
    // Set before the weapon is chosen, so that the give started by that choice is the one that
    // fails.
    sim_setScriptTaskOutcome(2, 7, 0);
    openWeaponsPage("Give Weapons");
    session::choose(kKeys, "Pistols");
    session::choose(kKeys, kWeapons[2].name);
    sim_runFrames(240);
    EXPECT_FALSE(sim_pedCarriesWeapon(player(), kWeapons[2].hash));
    EXPECT_EQ(session::notified("The game didn't take the Klose K17 (the log says why)"), 1);
    // The refusal message contains the weapon's name too, so a count of 0 relies on notified not
    // matching a name in the middle of a longer text.
    EXPECT_EQ(session::notified(kWeapons[2].name), 0);
    sim_unloadAllPlugins();
}

TEST(WeaponsPages, RefillAllAndInfiniteAmmoHoldTheAmmoAndRemoveAllEmptiesIt) {
    start("weapons-ammo");
    // Given straight through the sim, so this test doesn't depend on the Give Weapons page or its
    // task.
    for (const TestWeapon& w : kWeapons) sim_giveWeaponNow(player(), w.hash);
    sim_setPedCurrentWeapon(player(), kWeapons[0].hash);
    openWeaponsPage("Ammo");
    session::choose(kKeys, "Refill All Ammo");
    for (const TestWeapon& w : kWeapons) EXPECT_EQ(sim_pedAmmo(player(), w.ammoType), w.maxAmmo) << w.name;
    EXPECT_EQ(session::lastNativeArgs(kFillLoadedAmmo), (std::vector<uint64_t>{player().w0, player().w1}));
    EXPECT_EQ(session::notified("Ammo refilled"), 1);

    session::choose(kKeys, "Infinite Ammo");
    for (int burst = 0; burst < 3; ++burst) {
        sim_fireRounds(player(), 50);
        // No frame has run since the shots, so the loss still shows: 300 - 50 = 250. Without this
        // check, a magazine that never emptied would pass as refilled.
        EXPECT_EQ(sim_pedAmmo(player(), kWeapons[0].ammoType), 250);
        sim_runFrames(16);  // a quarter second and a frame
        EXPECT_EQ(sim_pedAmmo(player(), kWeapons[0].ammoType), 300) << "burst " << burst;
    }
    // Must be off before the ammo is removed, or the next refill would undo the removal.
    session::choose(kKeys, "Infinite Ammo");  // off
    session::choose(kKeys, "Remove All Ammo");
    EXPECT_EQ(session::lastNativeArgs(kRemoveAllAmmo), (std::vector<uint64_t>{player().w0, player().w1}));
    // Longer than the 16 frames a refill needs above, so a hold that was still running would show
    // as ammo here.
    sim_runFrames(30);
    for (const TestWeapon& w : kWeapons) EXPECT_EQ(sim_pedAmmo(player(), w.ammoType), 0) << w.name;
    sim_unloadAllPlugins();
}

TEST(WeaponsPages, NoReloadHoldsTheMagazineEveryFrameAndSendsTheZeroWhenSwitchedOff) {
    start("weapons-no-reload");
    sim_giveWeaponNow(player(), kWeapons[0].hash);
    sim_setPedCurrentWeapon(player(), kWeapons[0].hash);
    openWeaponsPage("Ammo");
    session::choose(kKeys, "No Reload");
    EXPECT_TRUE(sim_pedNoReload(player()));
    // Counted from after the switch, so that ten frames must give exactly ten calls, one a frame.
    const uint64_t before = sim_nativeCallsOf(kInfiniteAmmoClip);
    sim_runFrames(10);
    EXPECT_EQ(sim_nativeCallsOf(kInfiniteAmmoClip) - before, 10u);
    EXPECT_EQ(session::lastNativeArgs(kInfiniteAmmoClip), (std::vector<uint64_t>{player().w0, player().w1, 1}));
    // Read rather than assumed. Unlike Infinite Ammo, which lets the count fall and then fills it,
    // No Reload must leave it unchanged right after the shots, with no frame between.
    const int loaded = sim_pedAmmo(player(), kWeapons[0].ammoType);
    sim_fireRounds(player(), 20);
    EXPECT_EQ(sim_pedAmmo(player(), kWeapons[0].ammoType), loaded);

    session::choose(kKeys, "No Reload");  // off
    EXPECT_FALSE(sim_pedNoReload(player()));
    // The last argument is the switch, 1 while held and 0 to end it. Merely stopping the calls
    // wouldn't send this 0.
    EXPECT_EQ(session::lastNativeArgs(kInfiniteAmmoClip), (std::vector<uint64_t>{player().w0, player().w1, 0}));
    // Taken after the 0 was sent, so an equal count ten frames later shows that it isn't repeated.
    const uint64_t off = sim_nativeCallsOf(kInfiniteAmmoClip);
    sim_runFrames(10);
    EXPECT_EQ(sim_nativeCallsOf(kInfiniteAmmoClip), off);
    sim_unloadAllPlugins();
}

TEST(WeaponsPages, TurnEverythingOffEndsNoReloadAndInfiniteAmmo) {
    start("weapons-all-off");
    sim_giveWeaponNow(player(), kWeapons[0].hash);
    sim_setPedCurrentWeapon(player(), kWeapons[0].hash);
    openWeaponsPage("Ammo");
    session::choose(kKeys, "Infinite Ammo");
    session::choose(kKeys, "No Reload");
    ASSERT_TRUE(sim_pedNoReload(player()));
    // Two steps back, from Ammo to Weapons and on to the main menu, where Settings is.
    keypress::tap(kKeys, VK_BACK, 2);
    session::choose(kKeys, "Settings");
    session::choose(kKeys, "Turn Everything Off");
    EXPECT_EQ(session::notified("All Quorvane effects off"), 1);
    EXPECT_FALSE(sim_pedNoReload(player()));
    sim_fireRounds(player(), 50);
    // More than the 16 frames in which Infinite Ammo would have brought 250 back to 300.
    sim_runFrames(20);
    EXPECT_EQ(sim_pedAmmo(player(), kWeapons[0].ammoType), 250) << "nothing fills the weapon any more";
    sim_unloadAllPlugins();
}

// The gun modes, each on one shot at a ped and at a car 10 m ahead of the camera, which stands on
// the player looking along +y.
struct GunModes : ::testing::Test {
    // Where the player stood at the start; the camera is placed here, and expected hits are
    // measured from it even after the player has moved.
    Vec3 at;
    void SetUp() override {
        start("weapons-gun-modes");
        sim_entityPosition(player(), &at);
        const Vec3 level{0, 0, 0, 0};
        sim_setCamera(&at, &level);
        openWeaponsPage("Bullets & Gun Modes");
    }
    void TearDown() override {
        sim_unloadAllPlugins();
    }
    // Impact Effect moved right from Off to the mode.
    void chooseMode(int mode) {
        session::goToRow(kKeys, "Impact Effect");
        // The steps count from the row's present value: 3 from Off reaches the Teleport Gun, while
        // a second call with 1 goes on from Explosive to Incendiary.
        keypress::tap(kKeys, VK_RIGHT, mode);
    }
    Entity ahead(int type, float metres) {
        const float radius = type == SIM_VEHICLE ? 2.0f : 0.5f;
        // The centre is set back by the radius so that the near side lies at the given distance: a
        // car at 10 m has its centre at 12 m and a ped at 10.5 m, yet both are hit at 10 m.
        const Vec3 where{at.x, at.y + metres + radius, at.z, 0};
        return sim_addEntity(type, type == SIM_VEHICLE ? kCarModel : kPedModel, &where, 0);
    }
    // One frame of shooting, then a pause longer than the impact's 80 ms.
    void shoot() {
        sim_setPedShooting(player(), 1);
        sim_runFrames(1);
        sim_setPedShooting(player(), 0);
        // Six frames are 100 ms at 60 frames a second, so the next shot counts as a new impact.
        sim_runFrames(6);
    }
};

TEST_F(GunModes, ExplosiveAndIncendiaryRoundsGoOffWhereTheShotLands) {
    chooseMode(1);
    const Entity ped = ahead(SIM_PED, 10.0f);
    shoot();
    ASSERT_EQ(sim_explosionCount(), 1);
    SimExplosion blast{};
    sim_explosion(0, &blast);
    EXPECT_NEAR(blast.position.y, at.y + 10.0f, 0.01f);
    EXPECT_EQ(blast.type, 0);
    EXPECT_EQ(blast.size, 1.0f);
    // Cleared away so that the next shot reaches the car, whose near side is at the same distance.
    sim_removeEntity(ped);
    ahead(SIM_VEHICLE, 10.0f);
    chooseMode(1);  // Incendiary
    shoot();
    ASSERT_EQ(sim_fireCount(), 1);
    Vec3 fire{};
    sim_fire(0, &fire);
    EXPECT_NEAR(fire.y, at.y + 10.0f, 0.01f);
    // Still the one from the first shot: the Incendiary mode replaces the Explosive one instead of
    // adding to it.
    EXPECT_EQ(sim_explosionCount(), 1);
}

TEST_F(GunModes, TheTeleportGunTakesThePlayerToTheHitAndUndoBringsThePlayerBack) {
    chooseMode(3);
    const Entity car = ahead(SIM_VEHICLE, 10.0f);
    shoot();
    Vec3 now{};
    sim_entityPosition(player(), &now);
    EXPECT_NEAR(now.y, at.y + 10.0f, 0.01f);
    // The player is set down 1 m above the point that was hit, not at its height.
    EXPECT_NEAR(now.z, at.z + 1.0f, 0.01f);
    EXPECT_TRUE(sim_entityExists(car));

    keypress::tap(kKeys, VK_BACK, 2);
    session::choose(kKeys, "Teleport");
    session::choose(kKeys, "Undo Last Teleport");
    sim_runFrames(120);
    sim_entityPosition(player(), &now);
    EXPECT_NEAR(now.x, at.x, 0.01f);
    EXPECT_NEAR(now.y, at.y, 0.01f);
}

TEST_F(GunModes, TheDeleteGunDeletesWhatIsHitButNeverThePlayersCar) {
    chooseMode(4);
    const Entity ped = ahead(SIM_PED, 10.0f);
    shoot();
    EXPECT_FALSE(sim_entityExists(ped));
    const Entity car = ahead(SIM_VEHICLE, 10.0f);
    shoot();
    EXPECT_FALSE(sim_entityExists(car));

    const Entity own = ahead(SIM_VEHICLE, 10.0f);
    // This car stands just where the deleted one stood; having the player inside is the only thing
    // that sets it apart.
    ASSERT_TRUE(sim_setPedInVehicle(player(), own, -1));
    shoot();
    EXPECT_TRUE(sim_entityExists(own));
    EXPECT_TRUE(sim_entityExists(player()));
}

TEST_F(GunModes, TheForceGunPushesAlongTheLineOfSightAndUp) {
    chooseMode(5);
    const Entity ped = ahead(SIM_PED, 10.0f);
    shoot();
    const Entity car = ahead(SIM_VEHICLE, 20.0f);
    // The ped at 10 m stands in front of the car at 20 m and would take the second shot as well.
    sim_removeEntity(ped);
    shoot();
    ASSERT_EQ(sim_forceCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SimForce push{};
        sim_force(i, &push);
        EXPECT_EQ(push.entity, i == 0 ? ped : car);
        EXPECT_NEAR(push.force.x, 0.0f, 0.01f);
        // The same 60 forward and 10 up for both, so neither the distance nor the kind of entity
        // changes the push.
        EXPECT_NEAR(push.force.y, 60.0f, 0.01f);
        EXPECT_NEAR(push.force.z, 10.0f, 0.01f);
        // The force is given along the world's axes, so the way the entity faces doesn't turn it.
        EXPECT_EQ(push.inEntityFrame, 0);
    }
}

TEST_F(GunModes, OneHitKillsKillsAShotPedOnThePlayersAccountAndNotACar) {
    // A row of its own: Impact Effect stays at Off, so the kill can't come from a gun mode.
    session::choose(kKeys, "One-Hit Kills");
    const Entity car = ahead(SIM_VEHICLE, 10.0f);
    shoot();
    EXPECT_EQ(sim_killCount(), 0);
    sim_removeEntity(car);
    const Entity ped = ahead(SIM_PED, 10.0f);
    shoot();
    ASSERT_EQ(sim_killCount(), 1);
    SimKill kill{};
    sim_kill(0, &kill);
    EXPECT_EQ(kill.victim, ped);
    EXPECT_EQ(kill.credited, player());
}

}  // namespace
