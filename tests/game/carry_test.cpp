// Carry limits against the stand-in image's inventory records: the count a raise aims at, raising
// and giving back only what was raised, to what the inventory had before; a record without a
// character's fingerprint left alone, raised or not; a record that takes no writes, whose give-back
// waits for a later frame; the weapons' carry classes, another build's lock reason and the first fault
// switching the module off, with what was raised before it still given back.
#include "game/carry.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "game/entities.h"
#include "game/give_back.h"
#include "sim.h"

namespace {

using Block = std::array<uint32_t, SIM_CARRY_WORDS>;
// The time stamp and image size go together: a test that changes either one finds the module
// locked.
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint32_t kKnownSize = 0x0B06D000;

// Reads the player's raw record, which the simulator addresses by an empty Entity. The array
// starts zeroed, so a failed read gives zeros rather than stray values. It uses EXPECT because
// ASSERT works only in functions that return void.
Block block() {
    Block out{};
    EXPECT_EQ(sim_carryLimitBlock(Entity{}, out.data()), 1);
    return out;
}

// The long-gun, handgun and third limits of the player's record.
std::array<uint32_t, 3> limits() {
    // Words 1, 2 and 5 are the limits. Words 7 and 8 form the fingerprint, both 50 in a
    // character's record.
    const Block words = block();
    return {words[1], words[2], words[5]};
}

// Writes through the simulator, past the module, so the module sees it as a change made by the
// game.
void setLimits(uint32_t longGuns, uint32_t handguns, uint32_t third) {
    sim_setCarryLimitWord(Entity{}, 1, longGuns);
    sim_setCarryLimitWord(Entity{}, 2, handguns);
    sim_setCarryLimitWord(Entity{}, 5, third);
}

// Counts matching lines, going on from the line after each hit until the search returns a negative
// index.
int logCount(const char* text) {
    int count = 0;
    for (int at = sim_findLog(text, 0); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

// Each test starts with limits 2/2/1, an empty log and no memory of earlier raises. The tear-down
// undoes whatever a test may have set in the simulator: routine faults, page protection,
// fingerprint word 7 and the image.
struct CarryTest : ::testing::Test {
    void SetUp() override {
        carry::resetState();
        give_back::resetState();
        ASSERT_EQ(sim_setWalletStacks(Entity{}, SIM_CASH_WALLET, nullptr, 0), 1);
        setLimits(2, 2, 1);
        sim_clearTranscript();
    }
    void TearDown() override {
        sim_setGameRoutineFault(SIM_ROUTINE_INVENTORY_LOOKUP, 0);
        sim_setGameRoutineFault(SIM_ROUTINE_WEAPON_DEFINITION, 0);
        sim_setCarryRecordProtection(Entity{}, PAGE_READWRITE);
        sim_setCarryLimitWord(Entity{}, 7, 50);
        sim_setGameImage(kKnownBuild, kKnownSize);
        // A fault switched the module off for the session: the other tests start from a fresh one.
        carry::resetState();
        // Give-backs still waiting would otherwise be tried during a later test and change its
        // limits.
        give_back::resetState();
    }
};

// A count below 1 becomes 1 and one above 50 becomes 50; between them it is kept.
TEST(CarryTarget, TheWantedCountIsKeptToOneToFifty) {
    const struct {
        int wanted;
        int target;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}, {50, 50}, {80, 50}};
    for (const auto& c : cases) EXPECT_EQ(carry::raiseTarget(c.wanted), c.target) << c.wanted;
}

TEST_F(CarryTest, BindsOnTheKnownImageAndReadsACharactersLimits) {
    // Filled beforehand to show that success clears the text rather than leaving it alone.
    std::string reason = "unset";
    EXPECT_TRUE(carry::isAvailable(&reason));
    EXPECT_EQ(reason, "");
    carry::Limits read;
    ASSERT_TRUE(carry::readLimits(natives::player::playerPed(), &read));
    EXPECT_NE(read.inventory, 0u);
    EXPECT_EQ(read.longGuns, 2);
    EXPECT_EQ(read.handguns, 2);
    EXPECT_EQ(read.third, 1);
    // To the module an empty handle is no ped, though the simulator's own functions take it for
    // the player.
    EXPECT_FALSE(carry::readLimits(Entity{}, &read)) << "no ped";
}

// Limits are only ever raised. Wanted 0 becomes a target of 1, and none of 2/2/1 is below that, so
// nothing is written; with 9/9/3 and a target of 6 just the third changes. A raise with nothing to
// do still returns true but logs nothing.
TEST_F(CarryTest, RaisingWritesOnlyTheLimitsBelowTheTarget) {
    const struct {
        const char* name;
        std::array<uint32_t, 3> before;
        int wanted;
        std::array<uint32_t, 3> after;
        bool logged;
    } cases[] = {
        {"wanted 0 changes nothing on 2/2/1", {2, 2, 1}, 0, {2, 2, 1}, false},
        {"wanted 80 raises to 50", {2, 2, 1}, 80, {50, 50, 50}, true},
        {"only the third below", {9, 9, 3}, 6, {9, 9, 6}, true},
        {"nothing to raise", {12, 12, 12}, 10, {12, 12, 12}, false},
    };
    for (const auto& c : cases) {
        // Forgets the previous case's raise, whose remembered limits would otherwise carry over.
        carry::resetState();
        setLimits(c.before[0], c.before[1], c.before[2]);
        sim_clearTranscript();
        EXPECT_TRUE(carry::raiseLimits(natives::player::playerPed(), c.wanted)) << c.name;
        EXPECT_EQ(limits(), c.after) << c.name;
        EXPECT_EQ(sim_findLog("carry: inventory", 0) >= 0, c.logged) << c.name;
    }
    EXPECT_GE(sim_nativeCallsOf(0x8534B36C6846E0EFULL), 1u) << "the long-gun limit goes through the game's native";
}

TEST_F(CarryTest, RestoringPutsBackWhatTheInventoryHadBeforeTheRaise) {
    setLimits(3, 4, 2);
    // Remembers 3/4/2. The second raise, to 20, must not replace them with 10/10/10, or the
    // restore would stop at the raised limits.
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 10));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{10, 10, 10}));
    EXPECT_GE(sim_findLog("limits 3/4/2 -> 10/10/10", 0), 0);
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 20)) << "a second raise keeps the first limits";
    ASSERT_TRUE(carry::restoreLimits(natives::player::playerPed()));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{3, 4, 2}));
    EXPECT_GE(sim_findLog("limits back to 3/4/2 (from 20/20/20)", 0), 0);
    // Limits this module never raised, or a raise that changed nothing, are not its to give back.
    setLimits(7, 7, 7);
    // The restore above ended the raise, so there is nothing to give back: the call succeeds and
    // leaves 7/7/7 alone.
    ASSERT_TRUE(carry::restoreLimits(natives::player::playerPed()));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{7, 7, 7}));
    setLimits(12, 12, 12);
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 10));
    ASSERT_TRUE(carry::restoreLimits(natives::player::playerPed()));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{12, 12, 12}));
    EXPECT_EQ(logCount("limits back to 2/2/1"), 0);
    // One line for each of the two restores that had nothing to do.
    EXPECT_EQ(logCount("nothing raised here to give back"), 2);
}

// Only the one limit raised is given back; the game's change of another since is kept.
TEST_F(CarryTest, ALimitTheGameChangedSinceIsLeftAsItIs) {
    // With a target of 6 only the third limit is raised, from 3 to 6.
    setLimits(9, 9, 3);
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 6));
    // The handgun limit was never raised, so its new value is not the module's concern. The third
    // now reads 8 instead of the 6 that was written, which shows that the game has changed it;
    // putting 3 back would undo that, so the restore returns false.
    sim_setCarryLimitWord(Entity{}, 2, 4);
    sim_setCarryLimitWord(Entity{}, 5, 8);
    sim_clearTranscript();
    EXPECT_FALSE(carry::restoreLimits(natives::player::playerPed()));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{9, 4, 8}));
    EXPECT_EQ(logCount("third limit was changed since; left as it is"), 1);
    EXPECT_EQ(logCount("carry: inventory"), 1);
}

// Refused, the give-back is told once per limit and waits for a frame on which the record takes
// stores again.
TEST_F(CarryTest, ARecordThatTakesNoWritesIsNeitherWrittenNorAFaultAndIsGivenBackLater) {
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 5));
    // The page refuses stores from here on. The long-gun limit stays at 5 as well, because giving
    // back writes the word directly, while a raise of it goes through the game's native.
    ASSERT_EQ(sim_setCarryRecordProtection(Entity{}, PAGE_READONLY), 1);
    EXPECT_FALSE(carry::restoreLimits(natives::player::playerPed()));
    give_back::retry();
    give_back::retry();
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{5, 5, 5}));
    std::string reason;
    EXPECT_TRUE(carry::isAvailable(&reason)) << reason;
    // Three limits, one line each, although three tries have been refused by now.
    EXPECT_EQ(logCount("was refused (its page isn't writable); it is tried again every frame until it holds"), 3);
    ASSERT_EQ(sim_setCarryRecordProtection(Entity{}, PAGE_READWRITE), 1);
    give_back::retry();
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{2, 2, 1}));
    // The restore was the first try and the two retries the second and third, so the retry on the
    // writable page is the fourth.
    EXPECT_EQ(logCount("limit given back after 4 tries"), 3);
}

TEST_F(CarryTest, ARaiseSkipsTheWordsItsPageWontTake) {
    ASSERT_EQ(sim_setCarryRecordProtection(Entity{}, PAGE_READONLY), 1);
    // Returns false because the handgun and third limits could not be written, even though the
    // long-gun limit was. The refusal is no fault, so the module stays available.
    EXPECT_FALSE(carry::raiseLimits(natives::player::playerPed(), 5));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{5, 2, 1})) << "the long-gun limit goes through the game's native";
    std::string reason;
    EXPECT_TRUE(carry::isAvailable(&reason)) << reason;
    EXPECT_EQ(logCount("faulted"), 0);
}

TEST_F(CarryTest, ARecordWithoutTheFingerprintIsLeftAloneAndLoggedOnce) {
    // Word 7 is 40 instead of 50, which is enough for the record not to pass as a character's.
    ASSERT_EQ(sim_setCarryLimitWord(Entity{}, 7, 40), 1);
    carry::Limits read;
    EXPECT_FALSE(carry::readLimits(natives::player::playerPed(), &read));
    EXPECT_FALSE(carry::raiseLimits(natives::player::playerPed(), 50));
    EXPECT_TRUE(carry::restoreLimits(natives::player::playerPed())) << "nothing raised, nothing to give back";
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{2, 2, 1}));
    // The numbers logged are words 1, 2, 5, 7 and 8. The read, the raise and the restore leave a
    // single line between them.
    EXPECT_EQ(logCount("doesn't look like a character's (2 2 1 40 50); left alone"), 1);
}

// A record that lost a character's fingerprint since the raise is never written, and the log says why.
TEST_F(CarryTest, ARestoreIntoARecordThatLostItsFingerprintIsRefusedAndSaysSo) {
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 10));
    ASSERT_EQ(sim_setCarryLimitWord(Entity{}, 7, 40), 1);
    EXPECT_FALSE(carry::restoreLimits(natives::player::playerPed()));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{10, 10, 10}));
    EXPECT_EQ(logCount("limit not given back: its record no longer looks like a character's; left as it is"), 3);
    // Even with the fingerprint back, the retry writes nothing: this refusal drops the give-back,
    // whereas one caused by a page that isn't writable keeps it waiting.
    ASSERT_EQ(sim_setCarryLimitWord(Entity{}, 7, 50), 1);
    give_back::retry();
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{10, 10, 10})) << "refused for good";
}

TEST_F(CarryTest, AnotherInventoryWithoutTheFingerprintIsLoggedAgain) {
    const Vec3 at{1, 2, 30, 0};
    const Entity other = sim_addEntity(SIM_PED, 0x1234, &at, 0);
    ASSERT_EQ(sim_setWalletStacks(other, SIM_CASH_WALLET, nullptr, 0), 1);
    ASSERT_EQ(sim_setCarryLimitWord(Entity{}, 7, 40), 1);
    ASSERT_EQ(sim_setCarryLimitWord(other, 8, 30), 1);
    carry::Limits read;
    // The order of the reads matters. The second read of the other ped in a row is silent, but
    // returning to the player logs again, so the player has two lines and the other ped one: only
    // the inventory last complained of is remembered.
    for (const Entity& ped : {natives::player::playerPed(), other, other, natives::player::playerPed()})
        EXPECT_FALSE(carry::readLimits(ped, &read));
    EXPECT_EQ(logCount("doesn't look like a character's (2 2 1 40 50); left alone"), 2);
    EXPECT_EQ(logCount("doesn't look like a character's (2 2 1 50 30); left alone"), 1);
    sim_removeEntity(other);
}

TEST_F(CarryTest, WeaponsHaveTheClassTheirDefinitionGives) {
    ASSERT_EQ(sim_setWeaponCarryClass(0x1111, 3), 1);
    // Classes go up to 16. A definition that says 17 is answered with -1, like a weapon without
    // one.
    ASSERT_EQ(sim_setWeaponCarryClass(0x2222, 17), 1);
    EXPECT_EQ(carry::weaponClass(0x1111), 3);
    EXPECT_EQ(carry::weaponClass(0x2222), -1) << "above 16";
    EXPECT_EQ(carry::weaponClass(0x3333), -1) << "no definition";
    EXPECT_EQ(carry::weaponClass(0), -1);
}

TEST_F(CarryTest, AFaultInTheLookupTurnsCarryOffForTheSession) {
    ASSERT_EQ(sim_setWeaponCarryClass(0x1111, 2), 1);
    sim_setGameRoutineFault(SIM_ROUTINE_INVENTORY_LOOKUP, 1);
    EXPECT_FALSE(carry::raiseLimits(natives::player::playerPed(), 10));
    EXPECT_GE(sim_findLog("carry: the inventory lookup faulted; carry limits are left alone for this session", 0), 0);
    // The fault is taken away again, yet the module stays off: one fault is enough for the whole
    // session.
    sim_setGameRoutineFault(SIM_ROUTINE_INVENTORY_LOOKUP, 0);
    std::string reason;
    EXPECT_FALSE(carry::isAvailable(&reason));
    EXPECT_EQ(reason, "turned off after a fault");
    // This lookup has no fault set and the weapon has class 2, so the -1 comes from the module
    // being off.
    EXPECT_EQ(carry::weaponClass(0x1111), -1);
    EXPECT_TRUE(carry::restoreLimits(natives::player::playerPed())) << "nothing raised, nothing to give back";
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{2, 2, 1}));
}

// Switched off by a fault, the module still gives back what it raised before, with no call into the
// game.
TEST_F(CarryTest, LimitsRaisedBeforeAFaultAreStillGivenBack) {
    setLimits(3, 4, 2);
    ASSERT_TRUE(carry::raiseLimits(natives::player::playerPed(), 10));
    ASSERT_EQ(sim_setWeaponCarryClass(0x1111, 2), 1);
    // The fault is in the weapon lookup, not in the inventory one, and still switches off the
    // whole module.
    sim_setGameRoutineFault(SIM_ROUTINE_WEAPON_DEFINITION, 1);
    EXPECT_EQ(carry::weaponClass(0x1111), -1);
    ASSERT_FALSE(carry::isAvailable(nullptr));
    // The restore must work from what the raise remembered: the count of inventory lookups is the
    // same afterwards.
    const int lookups = sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_LOOKUP);
    EXPECT_TRUE(carry::restoreLimits(natives::player::playerPed()));
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{3, 4, 2}));
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_LOOKUP), lookups);
}

// A fault in either of the two lookups has the same effect, and isAvailable accepts a null reason.
TEST_F(CarryTest, AFaultInTheDefinitionLookupTurnsCarryOff) {
    ASSERT_EQ(sim_setWeaponCarryClass(0x1111, 2), 1);
    sim_setGameRoutineFault(SIM_ROUTINE_WEAPON_DEFINITION, 1);
    EXPECT_EQ(carry::weaponClass(0x1111), -1);
    EXPECT_GE(sim_findLog("carry: the weapon definition lookup faulted", 0), 0);
    EXPECT_FALSE(carry::isAvailable(nullptr));
}

TEST_F(CarryTest, EachLockGivesItsReasonAndNoClasses) {
    const struct {
        // A case breaks one condition of the lock and names the reason given to the caller, plus
        // the log line where one is expected; a null log line is not checked.
        const char* name;
        std::function<void()> change;
        const char* reason;
        const char* logLine;
    } cases[] = {
        {"no image", [] { sim_dropGameImage(); }, "the game image can't be read", nullptr},
        {"another size of image", [] { sim_setGameImage(kKnownBuild, kKnownSize + 0x1000); },
         "needs game build 1.0.2.1 (this one is 6AF783D4)", nullptr},
        {"a checked place that isn't code", [] { sim_setGamePageProtection(0x1AAC000, PAGE_READONLY); },
         "the game's code at 01AAC8E4 isn't the expected one", "carry: locked: the bytes at RVA 01AAC8E4 don't match"},
    };
    for (const auto& c : cases) {
        // Puts the known image back before each change, since the case before has altered it, and
        // the reset drops the lock that was decided for that case. In the second case the time
        // stamp is right and just the size differs, by 0x1000, so the reason still prints
        // 6AF783D4. In the third, the page at 0x1AAC000 holds the checked place 01AAC8E4.
        sim_setGameImage(kKnownBuild, kKnownSize);
        carry::resetState();
        sim_clearTranscript();
        c.change();
        // The weapon has a valid class, so the -1 below can come only from the lock.
        ASSERT_EQ(sim_setWeaponCarryClass(0x1111, 2), 1);
        std::string reason;
        EXPECT_FALSE(carry::isAvailable(&reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        if (c.logLine) {
            EXPECT_EQ(logCount(c.logLine), 1) << c.name;
        }
        EXPECT_EQ(carry::weaponClass(0x1111), -1) << c.name;
    }
}

TEST_F(CarryTest, AnotherBuildIsLockedWithItsTimeStamp) {
    // Taken before the change of build, to show that a locked module reaches neither the game's
    // native nor its lookup routine.
    const uint64_t nativeCalls = sim_nativeCallsOf(0x8534B36C6846E0EFULL);
    const int lookups = sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_LOOKUP);
    // Here the size is the known one and the time stamp differs, the reverse of the size case
    // above; the reason prints the stamp found.
    sim_setGameImage(0x6B000000, kKnownSize);
    ASSERT_EQ(sim_setWalletStacks(Entity{}, SIM_CASH_WALLET, nullptr, 0), 1);
    std::string reason;
    EXPECT_FALSE(carry::isAvailable(&reason));
    EXPECT_EQ(reason, "needs game build 1.0.2.1 (this one is 6B000000)");
    EXPECT_FALSE(carry::raiseLimits(natives::player::playerPed(), 10));
    EXPECT_EQ(sim_nativeCallsOf(0x8534B36C6846E0EFULL), nativeCalls);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_LOOKUP), lookups);
    EXPECT_EQ(limits(), (std::array<uint32_t, 3>{2, 2, 1}));
}

}  // namespace
