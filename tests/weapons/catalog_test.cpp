/*
 * Checks how the weapon catalog is built from a table of names and the weapons the simulated game
 * accepts: which rows stay, how repeated names are numbered and sorted, and which category and
 * kind each weapon gets. A test registers weapons in the sim, builds the catalog and reads it back
 * by place or by hash. The weapons must be registered before the build, because a catalog once
 * built stays as it is until the fixture is set up again. The last test needs no game and checks
 * the built-in table alone.
 */
#include "weapons/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/hash.h"
#include "weapons/give.h"
#include "weapons_support.h"

namespace {

using weapons_support::WeaponsTest;

// The tests' own hashes: the game's for these names are data this program doesn't carry.
constexpr uint32_t kGolf[] = {0x7E570001, 0x7E570002, 0x7E570003, 0x7E570004, 0x7E570005};
constexpr uint32_t kRifle1 = 0x7E570011, kRifle2 = 0x7E570012, kSmg = 0x7E570013;
constexpr uint32_t kOddTool = 0x7E570021, kHeavyBat = 0x7E570022, kPistol = 0x7E570023, kRejected = 0x7E570024;
constexpr uint32_t kNoSuchGroup = 0x0BADC0DE;

// Fourteen rows with thirteen different hashes: kRifle1 stands twice, and its second row must not
// become a third "Assault Rifle".
const std::vector<weapon_table::WeaponName> kTable = {
    {kRifle1, "Assault Rifle"}, {kRifle2, "Assault Rifle"}, {kSmg, "Assault SMG"},
    {kGolf[0], "Golf Club"},    {kGolf[1], "Golf Club"},    {kGolf[2], "Golf Club"},
    {kGolf[3], "Golf Club"},    {kGolf[4], "Golf Club"},    {kHeavyBat, "Heavy Bat"},
    {kPistol, "Pistol"},        {kRejected, "Rejected"},    {kOddTool, "Strange Tool"},
    {weapon_table::kUnarmed, "Unarmed"}, {kRifle1, "Assault Rifle"},
};

// Registers a weapon the game accepts, which is the 1; a 0 there makes it refused. A null group
// gives a hash that belongs to no known group.
void addWeapon(uint32_t hash, const char* group, int carryClass = -1) {
    sim_addWeapon(hash, 1, group ? util::joaat(group) : kNoSuchGroup, carryClass, 0, 0);
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const catalog::CatalogEntry& entry : catalog::catalog()) out.push_back(entry.name);
    return out;
}

TEST_F(WeaponsTest, RepeatedNamesAreNumberedAmongTheWeaponsTheGameAccepts) {
    struct Case {
        std::vector<int> accepted;  // places among the five Golf Clubs
        std::vector<std::string> names;
    };
    // The numbers count accepted weapons, not table places: with places 1 and 3 accepted, place 1
    // keeps the bare name and place 3 becomes "#2".
    const Case cases[] = {
        {{2}, {"Golf Club"}},
        {{1, 3}, {"Golf Club", "Golf Club #2"}},
        {{0, 1, 2, 3, 4}, {"Golf Club", "Golf Club #2", "Golf Club #3", "Golf Club #4", "Golf Club #5"}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh start: a second build changes nothing, so the first case's
        // single Golf Club would remain.
        SetUp();
        for (int place : c.accepted) addWeapon(kGolf[place], "GROUP_MELEE");
        catalog::buildCatalogFrom(kTable);
        EXPECT_EQ(names(), c.names);
        for (size_t i = 0; i < c.accepted.size(); ++i)
            EXPECT_EQ(catalog::weaponName(kGolf[c.accepted[i]]), c.names[i]);
    }
}

TEST_F(WeaponsTest, TheCatalogIsInByteOrderWithoutUnarmedOrWhatTheGameRefuses) {
    addWeapon(kSmg, "GROUP_SMG");
    addWeapon(kRifle2, "GROUP_RIFLE");
    addWeapon(kRifle1, "GROUP_RIFLE");
    // The game accepts Unarmed here, so its absence below is the catalog's own doing, unlike that
    // of kRejected.
    addWeapon(weapon_table::kUnarmed, "GROUP_MELEE");
    sim_addWeapon(kRejected, 0, util::joaat("GROUP_PISTOL"), 2, 0, 0);
    catalog::buildCatalogFrom(kTable);
    EXPECT_EQ(names(), (std::vector<std::string>{"Assault Rifle", "Assault Rifle #2", "Assault SMG"}));
    // Categories come in an order of their own: SMGs lead although the rifles are first in the
    // catalog.
    EXPECT_EQ(catalog::categoriesPresent(), (std::vector<std::string>{"SMGs", "Assault Rifles"}));
    // Without a catalog entry the name is the hash in hex.
    EXPECT_EQ(catalog::weaponName(weapon_table::kUnarmed), "0x5595784F");
    bool logged = false;
    for (int i = 0; i < sim_logCount(); ++i)
        logged |= std::string(sim_logLine(i)).find("weapons: 3 of 13 table entries are weapons in this build") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
    // An empty table would leave no entries if this call built anything.
    catalog::buildCatalogFrom({});
    EXPECT_EQ(catalog::catalog().size(), 3u) << "built once";
}

TEST_F(WeaponsTest, TheCatalogIsSortedByTheNamesBytesAfterTheSuffixes) {
    const uint32_t hashes[] = {0x7E570031, 0x7E570032, 0x7E570033, 0x7E570034, 0x7E570035};
    const std::vector<weapon_table::WeaponName> table = {{hashes[0], "Pistol"},
                                                    {hashes[1], "Pistol .50"},
                                                    {hashes[2], "Pistol"},
                                                    {hashes[3], "Baseball Bat"},
                                                    {hashes[4], "BZI Vatra"}};
    for (uint32_t hash : hashes) addWeapon(hash, "GROUP_PISTOL");
    catalog::buildCatalogFrom(table);
    // Bytes, not letters, decide: 'Z' (0x5A) comes before 'a' (0x61), so "BZI" precedes
    // "Baseball", and '#' (0x23) before '.' (0x2E) puts "Pistol #2" ahead of "Pistol .50".
    EXPECT_EQ(names(), (std::vector<std::string>{"BZI Vatra", "Baseball Bat", "Pistol", "Pistol #2", "Pistol .50"}));
}

TEST_F(WeaponsTest, TheBuiltInRepeatedNamesAreNumberedInTheGamesOrder) {
    constexpr uint32_t kGolfClubs[] = {0x0208AC5F, 0x1D1EABBB, 0x2B14D923, 0x6D3C24F6, 0x74FBF8D2};
    for (uint32_t hash : kGolfClubs) addWeapon(hash, "GROUP_MELEE");
    catalog::buildCatalog();
    EXPECT_EQ(names(), (std::vector<std::string>{"Golf Club", "Golf Club #2", "Golf Club #3", "Golf Club #4",
                                                 "Golf Club #5"}));
    // The names alone can't show which club got which number, so the hashes are checked place by
    // place.
    for (size_t i = 0; i < std::size(kGolfClubs); ++i) EXPECT_EQ(catalog::catalog()[i].hash, kGolfClubs[i]);
}

TEST_F(WeaponsTest, KindsComeFromTheCategoryFirstThenTheCarryClass) {
    struct Case {
        uint32_t hash;
        const char* group;
        int carryClass;
        std::string category;
        int kind;
    };
    // Melee and Throwables settle the kind whatever the class: the Heavy Bat stays melee with
    // class 3. Otherwise class 1 gives melee, 2 a handgun and 3 a long gun, even for a weapon
    // under Pistols. With -1, no class read, the category decides again, and "Tools & Other" gives
    // kOther.
    const Case cases[] = {
        {kOddTool, nullptr, -1, "Tools & Other", catalog::kOther},
        {kHeavyBat, "GROUP_MELEE", 3, "Melee", catalog::kMelee},
        {kPistol, "GROUP_PISTOL", -1, "Pistols", catalog::kHandgun},
        {kSmg, "GROUP_SMG", 2, "SMGs", catalog::kHandgun},
        {kRifle1, "GROUP_RIFLE", -1, "Assault Rifles", catalog::kLongGun},
        {kGolf[0], nullptr, 1, "Tools & Other", catalog::kMelee},
        {kGolf[1], "GROUP_THROWN", 3, "Throwables", catalog::kThrowable},
        {kGolf[2], "GROUP_PISTOL", 3, "Pistols", catalog::kLongGun},
    };
    for (const Case& c : cases) addWeapon(c.hash, c.group);
    // Set before buildKinds, which needs the classes; addWeapon above registered the weapons
    // without one.
    catalog::setCarryClassSource([&](uint32_t hash) {
        for (const Case& c : cases)
            if (c.hash == hash) return c.carryClass;
        return -1;
    });
    catalog::buildCatalogFrom(kTable);
    catalog::buildKinds();
    for (const Case& c : cases) {
        const auto* entry = &catalog::catalog()[0];
        for (const catalog::CatalogEntry& e : catalog::catalog())
            if (e.hash == c.hash) entry = &e;
        EXPECT_EQ(catalog::groupName(entry->group), c.category) << entry->name;
        EXPECT_EQ(catalog::kindOf(c.hash), c.kind) << entry->name;
    }
    // A kind's list keeps the catalog's order, "Assault SMG" before "Pistol".
    EXPECT_EQ(catalog::kindList(catalog::kHandgun), (std::vector<uint32_t>{kSmg, kPistol}));
    // The eight cases add up as 2 + 2 + 2 + 1 + 1. Three of them have class -1, which leaves five
    // read.
    EXPECT_GE(sim_findLog("weapons: loadout kinds: 2 long guns, 2 handguns, 2 melee, 1 throwables, 1 other (carry "
                          "class read for 5 of 8)",
                          0),
              0);
    // Never registered in this test, so it has no catalog entry and falls to kOther.
    EXPECT_EQ(catalog::kindOf(kRejected), catalog::kOther);
}

TEST_F(WeaponsTest, DisplayNamesFallBackToTheCatalogName) {
    addWeapon(kSmg, "GROUP_SMG");
    catalog::buildCatalogFrom(kTable);
    EXPECT_EQ(catalog::displayName(kSmg), "Assault SMG");
    // A hash the catalog doesn't hold either ends as its hex text.
    EXPECT_EQ(catalog::displayName(0x12345678), "0x12345678");
}

}  // namespace

namespace {

TEST(WeaponTable, TheBuiltInRowsAreInByteOrderOfTheNamesWithNoHashTwice) {
    const auto rows = weapon_table::builtInWeapons();
    std::vector<uint32_t> hashes;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // Equal neighbours are allowed, since names may repeat; the hashes may not.
            EXPECT_LE(std::string(rows[i - 1].name), std::string(rows[i].name)) << rows[i].name;
        }
        hashes.push_back(rows[i].hash);
    }
    // The rows are in name order, so the copied hashes are sorted first: adjacent_find sees only
    // neighbours, and binary_search needs sorted input.
    std::sort(hashes.begin(), hashes.end());
    EXPECT_EQ(std::adjacent_find(hashes.begin(), hashes.end()), hashes.end());
    // The table itself must hold Unarmed, though the catalog built from it leaves it out.
    EXPECT_TRUE(std::binary_search(hashes.begin(), hashes.end(), weapon_table::kUnarmed));
}

}  // namespace
