/*
 * Tests the table that turns the program's own combat and setting numbers into those of one game
 * build, and the engine_build calls that go through it. Plain tests inspect the 1021 table itself:
 * its numbers, check lists and routine offsets. Fixture tests act on a simulated ped, then compare
 * what the simulator recorded: native call counts, the words pushed, log lines and the ped's
 * state. That simulator state is shared, so tests clear it, restore it or compare differences.
 * Tests that need a table lacking some number edit a copy and pass it to an overload, leaving the
 * shared table alone.
 */
#include "game/engine_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "builds/build_table.h"
#include "core/ririvode.h"
#include "game/image_binding.h"
#include "game/natives.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::addPed;
using game_support::GameTest;
using game_support::pushed;

// Serves both as the table's id and as the image's time stamp. The log prints it in decimal, as
// 1794606036.
constexpr uint32_t kBuild1021 = 0x6AF783D4;
constexpr uint32_t kOtherBuild = 0x12345678;
// Compared as a whole line, so its two decimal numbers must follow the constants above: 0x12345678
// is 305419896 and 0x6AF783D4 is 1794606036.
constexpr const char* kStandInLine =
    "[Quorvane] engine: game build 305419896 has no table in src/builds/; using 1794606036 (Xbox Series 1.0.2.1). "
    "Check the numbers before trusting them.";
// A part of the line without its numbers, so that a second such line is counted even if it named
// other builds.
constexpr const char* kNoTable = "has no table";

// The index is the setting's number, 0 to 3. The skipping test pairs these hashes with its
// expected counts by position, so the order matters.
constexpr uint64_t kSetSettings[] = {0xC94D0257389DD3F2ULL, 0x65042FA8B2635EFFULL, 0x4DC1B684C39F98B8ULL,
                                     0x67DC25B5F8FC46F8ULL};
constexpr uint64_t kSetCombatAttribute = 0xF86A1FE660886B8CULL;
constexpr uint64_t kSetCombatFloat = 0xBE1267E300BE4B4EULL;
constexpr uint64_t kGetCombatAttribute = 0x91D61B1C33D4DFA6ULL;
constexpr uint64_t kGetCombatFloat = 0xFAF7F6F5AD20075EULL;
// Expected twice over: as the value stored in the 1021 table and as the native that the wanted
// level read really calls.
constexpr uint64_t kWantedLevel = 0xF6740262543ACD06ULL;

// Counts matching log lines. The search resumes at the line after the last hit; resuming at the
// hit itself would find it again without end. A negative index ends the loop, so no match gives 0.
int logsOf(const char* text) {
    int count = 0;
    for (int at = sim_findLog(text, 0); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

// Empties the log after the base set-up, so a test's line counts start from zero, and puts back
// the known build and a wanted level of 0 before the base tear-down, because later tests in the
// process share the simulator.
struct BuildTableTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        sim_clearTranscript();
    }
    void TearDown() override {
        sim_setGameVersion(kBuild1021);
        sim_setWantedLevel(0);
        GameTest::TearDown();
    }
};

// With the known build the chosen table is also the one buildTable hands out, and the log stays
// empty: the line is for a build without a table.
TEST_F(BuildTableTest, TheKnownBuildGetsItsOwnTableWithoutALogLine) {
    const engine::BuildTable* table = engine_build::selectBuildTable();
    EXPECT_EQ(table->id, kBuild1021);
    EXPECT_STREQ(table->name, "Xbox Series 1.0.2.1");
    EXPECT_EQ(engine_build::buildTable(), table);
    EXPECT_TRUE(engine_build::buildTableExact());
    EXPECT_EQ(sim_logCount(), 0);
}

// Calls selectBuildTable directly rather than buildTable, which keeps one choice per load. The
// returned table has the known build's id, so buildTableExact is what tells a caller that the
// numbers belong to another build.
TEST_F(BuildTableTest, AnotherBuildGetsTheNewestTableWithTheLineSayingSo) {
    sim_setGameVersion(kOtherBuild);
    const engine::BuildTable* table = engine_build::selectBuildTable();
    EXPECT_EQ(table->id, kBuild1021);
    ASSERT_EQ(sim_logCount(), 1);
    EXPECT_STREQ(sim_logLine(0), kStandInLine);
    EXPECT_FALSE(engine_build::buildTableExact());
}

// The choice is made once per load: a fresh process of this executable is a fresh load.
TEST_F(BuildTableTest, TheStandInLineIsWrittenOncePerLoad) {
    // The block runs in a child process, whose failed expectations would not be reported by the
    // parent, so each result is folded into the exit code: 0 when all hold, otherwise 1. The
    // version is set before the first buildTable call because that call fixes the choice. Two more
    // calls must give the same pointer without a second log line.
    EXPECT_EXIT(
        {
            sim_setGameVersion(kOtherBuild);
            const engine::BuildTable* first = engine_build::buildTable();
            const bool same = engine_build::buildTable() == first && engine_build::buildTable() == first;
            const bool exact = engine_build::buildTableExact();
            std::exit(same && !exact && logsOf(kNoTable) == 1 && sim_findLog(kStandInLine, 0) >= 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Taking the array by reference lets the compiler deduce N, so the whole map is walked whatever
// its length, and a map that grows is covered without a change here.
template <size_t N>
void expectAllNone(const int32_t (&map)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(map[i], -1) << name << "[" << i << "]";
}

// Minus one is the mark for a number the build lacks. Zero could not serve, since it is a real
// game number: the 1021 table maps value 0 of each setting to 0.
TEST(BuildTable, ABlankTableHoldsMinusOneInEveryMap) {
    const engine::BuildTable table = engine::blankBuildTable(7, "seven");
    expectAllNone(table.combatAttributes, "combatAttributes");
    expectAllNone(table.combatFloats, "combatFloats");
    expectAllNone(table.setting0Map, "setting0Map");
    expectAllNone(table.setting1Map, "setting1Map");
    expectAllNone(table.setting2Map, "setting2Map");
    expectAllNone(table.setting3Map, "setting3Map");
    // One sum covers four check lists; a blank table brings no checks, just as it brings no
    // routine to call.
    EXPECT_EQ(table.metaped.recordChecks.count + table.metaped.loaderChecks.count +
                  table.metaped.dressingChecks.count + table.looks.checks.count,
              0u);
    EXPECT_EQ(table.scriptTasks.holdRoutine, 0u);
}

// Pins the 1021 numbers one by one, so that an accidental edit, a swap or a shifted row in the
// build's table fails here rather than showing up as odd behaviour in a ped.
TEST(BuildTable, The1021TableHoldsItsNumbers) {
    const engine::BuildTable table = engine::makeBuild1021();
    // Copied into a vector so that the comparison covers length and order and prints both sides.
    // The index is the program's attribute and the value the game's: index 0 gives 7, 10 gives 43,
    // 23 gives 102 and 34 gives 113.
    const std::vector<int32_t> attributes(std::begin(table.combatAttributes), std::end(table.combatAttributes));
    EXPECT_EQ(attributes, (std::vector<int32_t>{7,  8,  15, 16, 17, 19, 23, 25, 38, 42, 43, 48,
                                                50, 54, 61, 64, 65, 75, 76, 78, 80, 90, 96, 102,
                                                115, 122, 123, 124, 127, 144, 145, 161, 13, 22, 113}));
    // Same layout as the attributes: index 1 gives the game's float 8, and index 10, the last,
    // gives 69.
    const std::vector<int32_t> floats(std::begin(table.combatFloats), std::end(table.combatFloats));
    EXPECT_EQ(floats, (std::vector<int32_t>{7, 8, 12, 30, 44, 48, 50, 55, 61, 62, 69}));
    // The four maps are flattened in order, with 3, 4, 4 and 3 values. In this build each value
    // maps to itself.
    const std::vector<int32_t> settings = {table.setting0Map[0], table.setting0Map[1], table.setting0Map[2],
                                           table.setting1Map[0], table.setting1Map[1], table.setting1Map[2],
                                           table.setting1Map[3], table.setting2Map[0], table.setting2Map[1],
                                           table.setting2Map[2], table.setting2Map[3], table.setting3Map[0],
                                           table.setting3Map[1], table.setting3Map[2]};
    EXPECT_EQ(settings, (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    // The two health limits behind pedIsDown: 20 or less is down by itself, 100 or less is down
    // while ragdolling.
    EXPECT_EQ(table.downHealth, 20);
    EXPECT_EQ(table.injuredCeiling, 100);
    EXPECT_EQ(table.wantedLevelNative, kWantedLevel);
    EXPECT_EQ(table.id, kBuild1021);
    EXPECT_EQ(table.image.timeDateStamp, kBuild1021);
    EXPECT_EQ(table.image.sizeOfImage, 0x0B06D000u);
    // The same address twice shows that build1021 hands out one lasting object, so references to
    // it may be kept. makeBuild1021 returns a separate table that a test may change.
    EXPECT_EQ(&engine::build1021(), &engine::build1021());
    EXPECT_EQ(engine::build1021().looks.outfitRecord, table.looks.outfitRecord);
}

// The check lists of a table, by the module and group that test them.
struct CheckList {
    // Used in failure messages, to tell which list an index belongs to.
    const char* name;
    engine::Signatures checks;
};

// Both the bounds test and the byte test walk this list, so a new check list must be added here to
// be covered by them.
std::vector<CheckList> checkListsOf(const engine::BuildTable& table) {
    return {{"metaped records", table.metaped.recordChecks},
            {"metaped loader", table.metaped.loaderChecks},
            {"metaped dressing", table.metaped.dressingChecks},
            {"looks", table.looks.checks},
            {"wallet", table.wallet.checks},
            {"wallet payment", table.wallet.paymentChecks},
            {"snow level", table.weather.snowChecks}};
}

// Looks for a check that starts exactly at the offset. One that merely spans it does not count,
// and no lists or empty lists give false.
bool isChecked(const std::vector<engine::Signatures>& lists, uint32_t offset) {
    for (const engine::Signatures& list : lists)
        for (size_t i = 0; i < list.count; ++i)
            if (list.list[i].offset == offset) return true;
    return false;
}

// A check or routine past the end of the image is a slip in the build's file.
TEST(BuildTable, Every1021CheckAndRoutineLiesInsideItsImage) {
    // Uses the shared table, the one the other table tests compare with too.
    const engine::BuildTable& table = engine::build1021();
    for (const CheckList& list : checkListsOf(table)) {
        // An empty list would pass the loop below without testing anything, so it fails here
        // first.
        ASSERT_GT(list.checks.count, 0u) << list.name;
        for (size_t i = 0; i < list.checks.count; ++i) {
            const engine::Signature& check = list.checks.list[i];
            // Widened to 64 bits before adding, because an offset near the top of 32 bits would
            // wrap to a small end and pass. A check of length 0 is counted as eight bytes, so in
            // this image of 0x0B06D000 bytes it may start no later than 0x0B06CFF8. The end is
            // exclusive, hence the comparison with less or equal.
            const uint64_t end = uint64_t{check.offset} + (check.length ? check.length : sizeof(uint64_t));
            EXPECT_LE(end, table.image.sizeOfImage) << list.name << " check " << i;
            // Holds in both directions: a check with a length and known bytes must carry them, and
            // one with length 0 or marked bytesUnknown must have a null pointer.
            EXPECT_EQ(check.bytes == nullptr, check.length == 0 || check.bytesUnknown) << list.name << " check " << i;
        }
    }
    // These two routines are in none of the lists above, so their bounds are tested by themselves.
    // Zero is what a blank table holds for the hold routine, so it cannot count as an offset here.
    for (const uint32_t routine : {table.scriptTasks.holdRoutine, table.scriptTasks.releaseRoutine}) {
        EXPECT_GT(routine, 0u);
        EXPECT_LT(routine, table.image.sizeOfImage);
    }
}

// A routine the modules call without a check of its own would be called on an image that moved it.
TEST(BuildTable, Every1021RoutineIsCheckedByItsModule) {
    // The lists are searched by owner: it is not enough that some other module checks the same
    // offset.
    const engine::BuildTable& t = engine::build1021();
    const engine::MetapedNumbers& m = t.metaped;
    // The metaped routines may be covered by any of the module's three lists, so they are searched
    // together.
    const std::vector<engine::Signatures> metaped = {m.recordChecks, m.loaderChecks, m.dressingChecks};
    for (const uint32_t offset :
         {m.pedRecordRoutine, m.lookRecordRoutine, m.removeCategoriesRoutine, m.itemKeyRoutine, m.filesLoadedRoutine,
          m.requestRoutine, m.removePieceRoutine, m.createInventoryRoutine, m.tieRoutine, m.addItemRoutine,
          m.startBuildRoutine, m.buildCallbackA, m.buildCallbackB, m.buildCallbackC, m.buildCallbackD,
          m.emptyCallback, m.pedPoolPointer})
        EXPECT_TRUE(isChecked(metaped, offset)) << std::hex << offset;
    // The last two offsets come from the metaped numbers, yet they must appear in the looks list
    // itself, so that looks does not depend on another module's checks having run.
    for (const uint32_t offset : {t.looks.modelLookupRoutine, t.looks.readLookRoutine, t.looks.outfitHolderRoutine,
                                  t.looks.putLookRoutine, m.pedRecordRoutine, m.filesLoadedRoutine})
        EXPECT_TRUE(isChecked({t.looks.checks}, offset)) << std::hex << offset;
    const engine::WalletNumbers& w = t.wallet;
    // The wallet's lists are searched apart: these routines must be in its general checks, and the
    // three below in its payment checks. A routine listed only on the wrong side fails.
    for (const uint32_t offset : {w.cashBalanceRoutine, w.bankBalanceRoutine, w.stashBalanceRoutine,
                                  w.totalBalanceRoutine, w.hudMessageRoutine, w.handleCheckRoutine, w.lookupRoutine,
                                  w.walkRoutine, w.itemAccessorRoutine, w.walkHelperA, w.walkHelperB,
                                  w.inventoryByIdRoutine})
        EXPECT_TRUE(isChecked({w.checks}, offset)) << std::hex << offset;
    for (const uint32_t offset : {w.pedObjectRoutine, w.characterCashRoutine, w.paymentRoutine})
        EXPECT_TRUE(isChecked({w.paymentChecks}, offset)) << std::hex << offset;
}

// The module tests call what the game would only while the stand-in image serves the routines at
// the table's offsets.
TEST(BuildTable, TheStandInServesThe1021RoutinesAtTheTablesOffsets) {
    const engine::BuildTable& t = engine::build1021();
    // Pairs an offset from the table with the simulator's constant for the same routine; the name
    // identifies the pair on failure.
    struct Case {
        const char* name;
        uint32_t table;
        uint32_t sim;
    };
    // The metaped ped record and the wallet's ped object are both compared with
    // SIM_ROUTINE_PED_RECORD, so those two table entries must hold the same offset. Changing one
    // of them alone fails here.
    for (const Case& c : {Case{"ped record", t.metaped.pedRecordRoutine, SIM_ROUTINE_PED_RECORD},
                          Case{"look record", t.metaped.lookRecordRoutine, SIM_ROUTINE_LOOK_RECORD},
                          Case{"category removal", t.metaped.removeCategoriesRoutine, SIM_ROUTINE_REMOVE_CATEGORIES},
                          Case{"item key", t.metaped.itemKeyRoutine, SIM_ROUTINE_ITEM_KEY},
                          Case{"files loaded", t.metaped.filesLoadedRoutine, SIM_ROUTINE_FILES_LOADED},
                          Case{"request", t.metaped.requestRoutine, SIM_ROUTINE_REQUEST_FILES},
                          Case{"piece removal", t.metaped.removePieceRoutine, SIM_ROUTINE_REMOVE_PIECE},
                          Case{"create inventory", t.metaped.createInventoryRoutine, SIM_ROUTINE_CREATE_INVENTORY},
                          Case{"tie", t.metaped.tieRoutine, SIM_ROUTINE_TIE_INVENTORY},
                          Case{"add item", t.metaped.addItemRoutine, SIM_ROUTINE_ADD_INVENTORY_ITEM},
                          Case{"start build", t.metaped.startBuildRoutine, SIM_ROUTINE_START_BUILD},
                          Case{"model lookup", t.looks.modelLookupRoutine, SIM_ROUTINE_MODEL_LOOKUP},
                          Case{"read look", t.looks.readLookRoutine, SIM_ROUTINE_READ_LOOK},
                          Case{"outfit holder", t.looks.outfitHolderRoutine, SIM_ROUTINE_OUTFIT_HOLDER},
                          Case{"put look on", t.looks.putLookRoutine, SIM_ROUTINE_PUT_LOOK_ON},
                          Case{"task hold", t.scriptTasks.holdRoutine, SIM_TASK_HOLD_ROUTINE},
                          Case{"task release", t.scriptTasks.releaseRoutine, SIM_TASK_RELEASE_ROUTINE},
                          Case{"cash balance", t.wallet.cashBalanceRoutine, SIM_ROUTINE_CASH_BALANCE},
                          Case{"bank balance", t.wallet.bankBalanceRoutine, SIM_ROUTINE_BANK_BALANCE},
                          Case{"stash balance", t.wallet.stashBalanceRoutine, SIM_ROUTINE_STASH_BALANCE},
                          Case{"total balance", t.wallet.totalBalanceRoutine, SIM_ROUTINE_TOTAL_BALANCE},
                          Case{"HUD money message", t.wallet.hudMessageRoutine, SIM_ROUTINE_HUD_MONEY_MESSAGE},
                          Case{"inventory handle check", t.wallet.handleCheckRoutine,
                               SIM_ROUTINE_INVENTORY_HANDLE_CHECK},
                          Case{"cash lookup", t.wallet.lookupRoutine, SIM_ROUTINE_CASH_LOOKUP},
                          Case{"inventory walk", t.wallet.walkRoutine, SIM_ROUTINE_INVENTORY_WALK},
                          Case{"item accessor", t.wallet.itemAccessorRoutine, SIM_ROUTINE_ITEM_ACCESSOR},
                          Case{"walk helper A", t.wallet.walkHelperA, SIM_ROUTINE_WALK_HELPER_A},
                          Case{"walk helper B", t.wallet.walkHelperB, SIM_ROUTINE_WALK_HELPER_B},
                          Case{"inventory by id", t.wallet.inventoryByIdRoutine, SIM_ROUTINE_INVENTORY_BY_ID},
                          Case{"ped object", t.wallet.pedObjectRoutine, SIM_ROUTINE_PED_RECORD},
                          Case{"character cash", t.wallet.characterCashRoutine, SIM_ROUTINE_CHARACTER_CASH},
                          Case{"payment", t.wallet.paymentRoutine, SIM_ROUTINE_PAYMENT}})
        EXPECT_EQ(c.table, c.sim) << c.name;
}

using BuildImageTest = game_support::TaskPathTest;

// The image binding passes a check only up to its longest length and with every byte the build's:
// each check of the table holds on the stand-in image, which has 1.0.2.1's bytes.
TEST_F(BuildImageTest, Every1021CheckHoldsOnTheStandInImage) {
    const uint64_t base = getGameBase();
    std::string reason;
    // Settled first and fatally: on an image of another identity the offsets below would point at
    // unrelated bytes, and each check would fail for the same reason.
    ASSERT_TRUE(image_binding::identityMatches(base, &reason)) << reason;
    for (const CheckList& list : checkListsOf(engine::build1021()))
        for (size_t i = 0; i < list.checks.count; ++i)
            EXPECT_TRUE(image_binding::signatureMatches(base, list.checks.list[i])) << list.name << " check " << i;
}

// The attribute read asks the game for the build's number of the program's attribute.
TEST_F(BuildTableTest, AnAttributeIsReadByTheGamesNumber) {
    const Entity ped = addPed();
    struct Case {
        uint8_t attribute;
        int32_t game;
    };
    // Besides the named attributes, this takes entries from the tail of the map, where the game's
    // numbers stop ascending: 31 gives 161, then 32 gives 13. A rule that merely added an offset
    // would fail there.
    for (const Case& c : {Case{engine_build::kAlwaysFight, 7}, Case{engine_build::kNoFlee, 43}, Case{engine_build::kCover, 102},
                          Case{31, 161}, Case{32, 13}, Case{34, 113}}) {
        // Reads both states, so an answer that is constant cannot pass.
        for (const int on : {1, 0}) {
            // Set by the game's number and read back by the program's, so the two agree only if
            // the read goes through the map.
            ASSERT_EQ(sim_setPedCombatAttribute(ped, c.game, on), 1);
            EXPECT_EQ(engine_build::getCombatAttribute(ped, c.attribute), on) << int(c.attribute);
            // The native gets the ped's two words, then the game's number, not the program's.
            EXPECT_EQ(pushed(kGetCombatAttribute), (std::vector<uint64_t>{ped.w0, ped.w1, uint64_t(c.game)}));
        }
    }
}

TEST_F(BuildTableTest, AnAttributeOrFloatTheBuildLacksIsAnsweredWithoutTheGame) {
    const Entity ped = addPed();
    // A copy, so taking numbers out does not affect the table that other tests share.
    engine::BuildTable table = engine::makeBuild1021();
    table.combatAttributes[engine_build::kNoFlee] = -1;
    table.combatFloats[engine_build::kLastMan] = -1;
    // Both kinds of refusal are measured against this count: a number mapped to -1, and an index
    // one past the end of the map. Neither may reach a native.
    const uint64_t before = sim_nativeCallCount();
    EXPECT_EQ(engine_build::getCombatAttribute(table, ped, engine_build::kNoFlee), -1);
    EXPECT_EQ(engine_build::getCombatAttribute(ped, engine::kCombatAttributeCount), -1);
    const float lacked = engine_build::getCombatFloat(table, ped, engine_build::kLastMan);
    const float pastTheEnd = engine_build::getCombatFloat(ped, engine::kCombatFloatCount);
    EXPECT_EQ(sim_nativeCallCount(), before);
    for (const float value : {lacked, pastTheEnd}) {
        // Compared by bits because a NaN never equals itself, as the next line shows. It lets a
        // caller tell a float the build lacks from a real 0.0.
        EXPECT_EQ(std::bit_cast<uint32_t>(value), 0x7FC00000u);
        EXPECT_FALSE(value == value);
        EXPECT_NE(value, 0.0f);
    }
}

TEST_F(BuildTableTest, AFloatIsReadByTheGamesNumber) {
    const Entity ped = addPed();
    // Game float 8 is what kLastMan maps to. 0.25 has an exact binary form, so comparing with
    // plain equality is sound.
    ASSERT_EQ(sim_setPedCombatFloat(ped, 8, 0.25f), 1);
    EXPECT_EQ(engine_build::getCombatFloat(ped, engine_build::kLastMan), 0.25f);
    EXPECT_EQ(pushed(kGetCombatFloat), (std::vector<uint64_t>{ped.w0, ped.w1, 8}));
    // A float the build has but nobody set is a real 0.0 from the game, unlike the NaN given for
    // one the table lacks.
    EXPECT_EQ(engine_build::getCombatFloat(ped, 10), 0.0f);  // game number 69, never set
}

TEST_F(BuildTableTest, TheWantedLevelComesFromTheBuildsNativeForThePlayer) {
    sim_setWantedLevel(3);
    EXPECT_EQ(engine_build::playerWantedLevel(), 3u);
    // The native takes one word, the player's number 0.
    EXPECT_EQ(pushed(kWantedLevel), (std::vector<uint64_t>{0}));
    engine::BuildTable table = engine::makeBuild1021();
    // A native of 0 means the build has none: the level is then 0, and no call is made with that
    // hash.
    table.wantedLevelNative = 0;
    const uint64_t before = sim_nativeCallCount();
    EXPECT_EQ(engine_build::playerWantedLevel(table), 0u);
    EXPECT_EQ(sim_nativeCallCount(), before);
}

// The fifty calls are 4 settings, 35 attributes and 11 floats, one for each entry. A change to the
// profile or to the size of a map changes this number.
TEST_F(BuildTableTest, TheBodyguardsProfileLandsOnThePedInFiftyCalls) {
    const Entity ped = addPed();
    const engine_build::CombatProfile& profile = engine_build::bodyguardCombatProfile();
    // The profile is one lasting object, so the reference held here stays the one in use.
    EXPECT_EQ(&engine_build::bodyguardCombatProfile(), &profile);
    const uint64_t before = sim_nativeCallCount();
    engine_build::applyCombatProfile(ped, profile);
    EXPECT_EQ(sim_nativeCallCount() - before, 50u);
    // Settings 0 to 3 take the values 2, 0, 3 and 1. The skipping test below relies on exactly
    // these when it removes one map entry per setting.
    EXPECT_EQ(sim_pedCombatSetting(ped, 0), 2);
    EXPECT_EQ(sim_pedCombatSetting(ped, 1), 0);
    EXPECT_EQ(sim_pedCombatSetting(ped, 2), 3);
    EXPECT_EQ(sim_pedCombatSetting(ped, 3), 1);
    // Every attribute is switched one way or the other: on for those the bodyguards fight with.
    const engine::BuildTable& table = *engine_build::buildTable();
    // Program numbers, 13 of the 35; the other 22 must be switched off rather than left unset.
    const std::vector<uint8_t> on = {0, 10, 8, 9, 11, 12, 13, 6, 24, 17, 14, 28, 34};
    for (uint8_t attribute = 0; attribute < engine::kCombatAttributeCount; ++attribute) {
        const bool expected = std::find(on.begin(), on.end(), attribute) != on.end();
        // The simulator is asked by the game's number: attribute 10 is looked up as 43 and must be
        // 1, attribute 1 as 8 and must be 0.
        EXPECT_EQ(sim_pedCombatAttribute(ped, table.combatAttributes[attribute]), expected ? 1 : 0) << int(attribute);
    }
    struct Float {
        int32_t game;
        float value;
    };
    // Listed by the game's number and not in the order of the calls: 69, for one, is the program's
    // float 10.
    for (const Float& f : {Float{8, 0.0f}, Float{7, 0.0f}, Float{69, 0.0f}, Float{12, 0.0f}, Float{44, 0.0f},
                           Float{48, -1.0f}, Float{50, -1.0f}, Float{55, 250.0f}, Float{30, 100.0f},
                           Float{61, 100000.0f}, Float{62, 100000.0f}}) {
        // A value that none of the cases expects, so a read that wrote nothing cannot pass by
        // chance.
        float value = -2.0f;
        EXPECT_EQ(sim_pedCombatFloat(ped, f.game, &value), 1) << f.game;
        EXPECT_EQ(value, f.value) << f.game;
    }
    // The float pushed last is game number 62, with the value's bits in the fourth word.
    EXPECT_EQ(pushed(kSetCombatFloat), (std::vector<uint64_t>{ped.w0, ped.w1, 62, natives::word(100000.0f)}));
}

// Each number a table lacks is one call fewer; what the table has still lands.
TEST_F(BuildTableTest, ApplyingAProfileSkipsWhatTheTableLacks) {
    // A case edits a fresh copy of the 1021 table and gives the number of calls that should remain
    // for each kind of native.
    struct Case {
        const char* name;
        std::function<void(engine::BuildTable&)> lack;
        std::vector<uint64_t> settingCalls;  // by setting 0 to 3
        uint64_t attributeCalls;
        uint64_t floatCalls;
    };
    // A setting is skipped only when the value the profile wants is lacking. The profile wants
    // value 2 of setting 0, so losing value 2 costs that call, while losing value 1 costs nothing.
    // Two attributes fewer leave 33 of 35 calls, two floats fewer leave 9 of 11, and a blank table
    // leaves none.
    const std::vector<Case> cases = {
        {"nothing lacked", [](engine::BuildTable&) {}, {1, 1, 1, 1}, 35, 11},
        {"setting 0's value 2", [](engine::BuildTable& t) { t.setting0Map[2] = -1; }, {0, 1, 1, 1}, 35, 11},
        {"another value of setting 0", [](engine::BuildTable& t) { t.setting0Map[1] = -1; }, {1, 1, 1, 1}, 35, 11},
        {"setting 1", [](engine::BuildTable& t) { t.setting1Map[0] = -1; }, {1, 0, 1, 1}, 35, 11},
        {"setting 2", [](engine::BuildTable& t) { t.setting2Map[3] = -1; }, {1, 1, 0, 1}, 35, 11},
        {"setting 3", [](engine::BuildTable& t) { t.setting3Map[1] = -1; }, {1, 1, 1, 0}, 35, 11},
        {"an attribute on and one off",
         [](engine::BuildTable& t) {
             // One attribute from the profile's on list and one from its off list, so that
             // skipping is shown in both passes.
             t.combatAttributes[engine_build::kAlwaysFight] = -1;
             t.combatAttributes[engine_build::kCover] = -1;
         },
         {1, 1, 1, 1}, 33, 11},
        {"two floats", [](engine::BuildTable& t) { t.combatFloats[engine_build::kLastMan] = t.combatFloats[10] = -1; },
         {1, 1, 1, 1}, 35, 9},
        {"everything", [](engine::BuildTable& t) { t = engine::blankBuildTable(t.id, t.name); }, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // A new ped for each case: the last check expects -1 for an attribute never set, which a
        // ped reused from an earlier case would not give.
        const Entity ped = addPed();
        engine::BuildTable table = engine::makeBuild1021();
        c.lack(table);
        std::vector<uint64_t> settingsBefore;
        // The simulator's counters run on between cases, so the counts are taken before and after,
        // and the differences compared.
        for (const uint64_t hash : kSetSettings) settingsBefore.push_back(sim_nativeCallsOf(hash));
        const uint64_t attributesBefore = sim_nativeCallsOf(kSetCombatAttribute);
        const uint64_t floatsBefore = sim_nativeCallsOf(kSetCombatFloat);
        engine_build::applyCombatProfile(table, ped, engine_build::bodyguardCombatProfile());
        std::vector<uint64_t> settingCalls;
        for (size_t i = 0; i < std::size(kSetSettings); ++i)
            settingCalls.push_back(sim_nativeCallsOf(kSetSettings[i]) - settingsBefore[i]);
        EXPECT_EQ(settingCalls, c.settingCalls) << c.name;
        EXPECT_EQ(sim_nativeCallsOf(kSetCombatAttribute) - attributesBefore, c.attributeCalls) << c.name;
        EXPECT_EQ(sim_nativeCallsOf(kSetCombatFloat) - floatsBefore, c.floatCalls) << c.name;
        // A skipped attribute leaves the game's one as it was; the others land.
        EXPECT_EQ(sim_pedCombatAttribute(ped, 7), table.combatAttributes[engine_build::kAlwaysFight] == -1 ? -1 : 1) << c.name;
        sim_removeEntity(ped);
    }
}

TEST_F(BuildTableTest, AttributesGoOnThenOffAndFloatsInOrder) {
    const Entity ped = addPed();
    engine_build::CombatProfile profile;
    profile.attributesOn = {engine_build::kOverwhelmed};
    profile.attributesOff = {engine_build::kOverwhelmed};
    profile.floats = {{engine_build::kLastMan, 1.0f}, {engine_build::kLastMan, 2.0f}};
    engine_build::applyCombatProfile(ped, profile);
    EXPECT_EQ(sim_pedCombatAttribute(ped, 15), 0);
    float value = 0;
    ASSERT_EQ(sim_pedCombatFloat(ped, 8, &value), 1);
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(pushed(kSetCombatAttribute), (std::vector<uint64_t>{ped.w0, ped.w1, 15, 0}));
    // The profile's settings were left at their defaults, yet setting 0 is still sent, with the
    // value 0.
    EXPECT_EQ(pushed(kSetSettings[0]), (std::vector<uint64_t>{ped.w0, ped.w1, 0}));
}

struct PedState {
    int health;
    int maxHealth;
    bool dead;
    bool ragdoll;
};

// Builds a ped in the given state. The caller removes it with sim_removeEntity.
Entity pedIn(const PedState& state) {
    const Entity ped = addPed();
    sim_setEntityHealth(ped, state.health);
    sim_setEntityMaxHealth(ped, state.maxHealth);
    sim_setPedDead(ped, state.dead);
    sim_setPedRagdoll(ped, state.ragdoll);
    return ped;
}

TEST_F(BuildTableTest, APedIsDownWhenGoneDeadLowOrRagdollingWhileInjured) {
    struct Case {
        PedState state;
        bool down;
    };
    // The edges of the rule: health 20 is down and 21 is not, unless ragdolling. Ragdolling counts
    // up to 100, so 100 is down and 101 is not. The dead flag is enough even at full health.
    const std::vector<Case> cases = {
        {{200, 200, true, false}, true},  {{20, 200, false, false}, true},  {{0, 200, false, false}, true},
        {{21, 200, false, false}, false}, {{21, 200, false, true}, true},   {{100, 200, false, true}, true},
        {{100, 200, false, false}, false}, {{101, 200, false, true}, false}, {{200, 200, false, false}, false},
    };
    for (const Case& c : cases) {
        const Entity ped = pedIn(c.state);
        EXPECT_EQ(engine_build::pedIsDown(ped), c.down)
            << "health " << c.state.health << " dead " << c.state.dead << " ragdoll " << c.state.ragdoll;
        sim_removeEntity(ped);
    }
    // In full health and on its feet when removed, so its absence alone can make it down.
    const Entity gone = pedIn({200, 200, false, false});
    sim_removeEntity(gone);
    EXPECT_TRUE(engine_build::pedIsDown(gone));
    // The empty handle is treated like a ped that is gone.
    EXPECT_TRUE(engine_build::pedIsDown(Entity{}));
}

TEST_F(BuildTableTest, LowHealthCountsAsDeadOnlyForAPedWithMoreThanSixtyMaximum) {
    struct Case {
        PedState state;
        bool dead;
    };
    // The dead flag decides by itself. Without it, health must be 20 or less and the maximum above
    // 60: 15 of 60 is alive, 15 of 61 is dead, 21 of 200 is alive. Unlike pedIsDown, ragdolling
    // plays no part.
    const std::vector<Case> cases = {
        {{15, 60, false, false}, false},  {{15, 60, true, false}, true},    {{15, 61, false, false}, true},
        {{20, 61, false, false}, true},   {{21, 200, false, false}, false}, {{21, 200, true, false}, true},
        {{200, 200, true, false}, true},  {{200, 200, false, true}, false},
    };
    for (const Case& c : cases) {
        const Entity ped = pedIn(c.state);
        EXPECT_EQ(engine_build::pedCountsAsDead(ped), c.dead)
            << "health " << c.state.health << " of " << c.state.maxHealth << " dead " << c.state.dead;
        sim_removeEntity(ped);
    }
}

}  // namespace
