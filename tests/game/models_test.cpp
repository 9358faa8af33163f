/*
 * Tests the vehicle and ped catalogs from text line to checked entry. Files written to the data
 * directory, captured vehicles, addon lines and built-in lists are merged by models::load;
 * validateSome then asks the simulated game, a budget per call, which entries exist. The lists and
 * the check's progress are shared state that lasts between tests, so a test writes its files
 * before calling load, and the fixtures delete them and load again afterwards. The last tests
 * cover the names shown to the player and keys typed by hand.
 */
#include "game/models.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/text.h"
#include "game/slots.h"
#include "game_support.h"
#include "sim.h"
#include "support/locale_files.h"

namespace {

using game_support::GameTest;

// The vehicle check starts only once the game confirms this model; kPlayerStory does the same for
// the peds. If a known model is denied, the game's answers about the others mean nothing yet.
constexpr ModelKey kBuffalo = 0x4A107770FE63D53AULL;
constexpr ModelKey kPlayerStory = 0x6B13B6B43F959856ULL;
constexpr uint64_t kIsModelAPed = 0x292E82253C0F6216ULL;
constexpr uint64_t kIsModelAVehicle = 0xD21824F5CAB09D98ULL;

// A catalog file that a test writes has to be in this list, or removeFiles leaves it for the next
// test to load.
const wchar_t* const kFiles[] = {L"vehicles.txt", L"vehicles_captured.txt", L"peds.txt"};

ModelKey keyOf(const char* name) { return util::murmurLower(name); }

// The two parts are joined as they are, so any separator must already end dataDir.
std::wstring dataPath(const wchar_t* file) { return util::dataDir() + file; }

// Log lines since `from` that contain the text.
int logsSince(int from, const std::string& text) {
    // A line adds 0 or 1 however often the text occurs in it, so the result counts lines, not
    // matches.
    int found = 0;
    for (int i = from; i < sim_logCount(); ++i) found += std::string(sim_logLine(i)).find(text) != std::string::npos;
    return found;
}

// The expected sizes below are computed from the built-in list, so adding an animal there does not
// break these tests. rfind with position 0 matches only at the start of the string.
size_t builtinAnimals() {
    size_t count = 0;
    for (size_t i = 0; i < models::kBuiltinPedCount; ++i)
        count += std::string(models::kBuiltinPeds[i]).rfind("Animals/", 0) == 0;
    return count;
}

// Each test writes the catalog files it needs; none is left for the next test.
struct Catalogs : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        // Files left by a run that broke off would otherwise change what the first load reads.
        removeFiles();
    }
    void TearDown() override {
        removeFiles();
        // One test puts the player's arrival off by 1000 frames; this brings the player back for
        // the tests that follow.
        sim_setPlayerFromFrame(0);
        // Comes after the files are gone, so the shared lists go back to the built-in ones.
        models::load();
        GameTest::TearDown();
    }
    static void removeFiles() {
        // The result is ignored because a missing file is the normal case.
        for (const wchar_t* file : kFiles) DeleteFileW(dataPath(file).c_str());
    }
    // A failed assertion here marks the test as failed but returns only from this helper; the test
    // itself runs on.
    static void write(const wchar_t* file, const std::string& text) { ASSERT_TRUE(util::writeFile(dataPath(file), text)); }
    // The sim knows both calibration models, so the check may start.
    static void calibrationModelsExist() {
        sim_addModel(kBuffalo, SIM_VEHICLE, 0, 0);
        sim_addModel(kPlayerStory, SIM_PED, 0, 0);
    }
    static const models::Entry& at(int list, size_t index) { return models::entries(list).at(index); }
};

struct LineCase {
    const char* line;
    // When false, the line must add no entry and the remaining fields are not compared.
    bool listed;
    const char* category;
    const char* name;
    ModelKey key;  // 0: the name's key
    const char* tags;
    const char* title;
};

TEST_F(Catalogs, LinesReadAsTheirFieldsSay) {
    // The third field is a key only from three characters on, counted with spaces: "01" gives the
    // name's key, " 1F" gives 0x1F. Reading stops at the first character that is not hexadecimal,
    // so 0x1Fg7 is 0x1F, and a result of zero or one too long for 64 bits falls back to the name's
    // key. In the fourth field the pieces between semicolons are trimmed and empty ones dropped;
    // title= pieces leave the tags and the last one wins, so " title=A ; b ;; title= B ;c" leaves
    // tags b;c and title B.
    const std::vector<LineCase> cases = {
        {"Super|emerus", true, "Super", "emerus", 0, "", ""},
        {"banshee", true, "Other", "banshee", 0, "", ""},
        {"Police & Service|buffalo|0x4A107770FE63D53A|name=Police Buffalo Classic;presets=0x1FD2CC6C", true,
         "Police & Service", "buffalo", kBuffalo, "name=Police Buffalo Classic;presets=0x1FD2CC6C", ""},
        {"Animals/Birds/Sky|a_c_parrot_01||name=Parrot", true, "Animals/Birds/Sky", "a_c_parrot_01", 0, "name=Parrot",
         ""},
        {"Super|emerus|0x1|x", true, "Super", "emerus", 1, "x", ""},
        {"Super|emerus|01", true, "Super", "emerus", 0, "", ""},
        {"Super|emerus|zzz", true, "Super", "emerus", 0, "", ""},
        {"Super|emerus|0x", true, "Super", "emerus", 0, "", ""},
        {"Super|emerus| 1F", true, "Super", "emerus", 0x1F, "", ""},
        {"Super|emerus|0x1Fg7", true, "Super", "emerus", 0x1F, "", ""},
        {"Super|emerus|0x12345678901234567", true, "Super", "emerus", 0, "", ""},
        {"Super|emerus||title=Emerus GT;fast", true, "Super", "emerus", 0, "fast", "Emerus GT"},
        {"Super|emerus|| title=A ; b ;; title= B ;c", true, "Super", "emerus", 0, "b;c", "B"},
        {"Super|emerus||title=", true, "Super", "emerus", 0, "", ""},
        // The tags are rebuilt over the title's own bytes: the title must come out whole.
        {"Super|emerus||title=Emerus;a_long_tag_piece;another_piece", true, "Super", "emerus", 0,
         "a_long_tag_piece;another_piece", "Emerus"},
        {"\t Super | emerus \r", true, "Super", "emerus", 0, "", ""},
        {"|emerus", true, "Other", "emerus", 0, "", ""},
        {"Super|emerus|0x2|t|ignored|too", true, "Super", "emerus", 2, "t", ""},
        {"", false, "", "", 0, "", ""},
        {"   ", false, "", "", 0, "", ""},
        {"# Super|emerus", false, "", "", 0, "", ""},
        {"Super|", false, "", "", 0, "", ""},
        {"Super| |0x5", false, "", "", 0, "", ""},
    };
    for (const LineCase& c : cases) {
        // A first line keeps the file from falling back to the built-in list.
        write(L"vehicles.txt", std::string("First|first\n") + c.line + "\n");
        models::load();
        const auto& list = models::entries(models::kVehicles);
        // Stops the test on a wrong size, since list[1] is read below without a bounds check.
        ASSERT_EQ(list.size(), c.listed ? 2u : 1u) << c.line;
        if (!c.listed) continue;
        const models::Entry& e = list[1];
        EXPECT_EQ(e.category, c.category) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.key, c.key ? c.key : keyOf(c.name)) << c.line;
        EXPECT_EQ(e.tags, c.tags) << c.line;
        EXPECT_EQ(e.title, c.title) << c.line;
        // An entry's check is 0 until the game has been asked, then 1 for a confirmed model and -1
        // for a refused one.
        EXPECT_EQ(e.check, 0) << c.line;
    }
}

// Six lines give four entries. The third tempesta repeats the first in key, category and tags.
// other_name is dropped too, because neither name nor title counts: key 0x9, Sports and empty tags
// are already there. The last emerus stays because its category differs.
TEST_F(Catalogs, ALineRepeatingKeyCategoryAndTagsAddsNothingAndTheFirstWins) {
    write(L"vehicles.txt",
          "Super|tempesta|0xC5DFEB180225A12A|name=A\n"
          "Super|tempesta|0xC5DFEB180225A12A|name=B\n"
          "Super|tempesta|0xC5DFEB180225A12A|name=A\n"
          "Sports|emerus|0x9|title=First\n"
          "Sports|other_name|0x9|title=Second\n"
          "Super|emerus|0x9\n");
    models::load();
    const auto& list = models::entries(models::kVehicles);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].tags, "name=A");
    EXPECT_EQ(list[1].tags, "name=B");
    EXPECT_EQ(list[2].name, "emerus");
    EXPECT_EQ(list[2].title, "First");
    EXPECT_EQ(list[3].category, "Super");
    const auto& categories = models::categories(models::kVehicles);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, "Super");
    // Categories stand in order of first appearance and hold positions in the entry list, so Super
    // takes 0, 1 and 3 around the Sports entry at 2.
    EXPECT_EQ(categories[0].indices, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(categories[1].name, "Sports");
    EXPECT_EQ(categories[1].indices, (std::vector<int>{2}));
    // Entries 2 and 3 share key 9; the lookup returns the earlier one.
    EXPECT_EQ(models::findByKey(models::kVehicles, 9), &list[2]);
    EXPECT_EQ(models::findByKey(models::kVehicles, 10), nullptr);
    // Only lists 0 and 1 exist; another number finds nothing instead of reading past them.
    EXPECT_EQ(models::findByKey(2, 9), nullptr);
}

TEST_F(Catalogs, FilesCapturedVehiclesAndBuiltInListsLoadInTheirOrder) {
    const int start = sim_logCount();
    models::load();
    EXPECT_EQ(models::entries(models::kVehicles).size(), models::kBuiltinVehicleCount);
    EXPECT_EQ(models::entries(models::kPeds).size(), models::kBuiltinPedCount);
    const std::string vehicles = util::toUtf8(dataPath(L"vehicles.txt"));
    const std::string peds = util::toUtf8(dataPath(L"peds.txt"));
    EXPECT_EQ(logsSince(start, "[Quorvane] " + vehicles + " missing or empty: using the built-in list (" +
                                   std::to_string(models::kBuiltinVehicleCount) + " models)"),
              1);
    EXPECT_EQ(logsSince(start, "[Quorvane] " + peds + " missing or empty: using the built-in list (" +
                                   std::to_string(models::kBuiltinPedCount) + " models)"),
              1);

    // The captured vehicles follow the file's; a captured line the file has already adds nothing.
    write(L"vehicles.txt", "Super|emerus\nSports|banshee\n");
    // The second line repeats one from vehicles.txt, so the list grows by one: 2 + 2 - 1 = 3.
    write(L"vehicles_captured.txt", "Captured|tailgater|0x00000000000000AB|\nSuper|emerus\n");
    // An empty file is treated like a missing one.
    write(L"peds.txt", "");
    int from = sim_logCount();
    models::load();
    const auto& list = models::entries(models::kVehicles);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, "tailgater");
    EXPECT_EQ(list[2].key, 0xABu);
    EXPECT_EQ(logsSince(from, "[Quorvane] " + vehicles + ": 2 models in 2 categories"), 1);
    // This counts the lines read, including the repeated one, while the message for vehicles.txt
    // counts only that file's own models.
    EXPECT_EQ(logsSince(from, "[Quorvane] vehicles_captured.txt: 2 lines"), 1);
    EXPECT_EQ(logsSince(from, vehicles + " missing or empty"), 0);
    EXPECT_EQ(logsSince(from, peds + " missing or empty"), 1);

    // Captured vehicles alone, without a vehicles.txt, are the whole list.
    DeleteFileW(dataPath(L"vehicles.txt").c_str());
    from = sim_logCount();
    models::load();
    EXPECT_EQ(models::entries(models::kVehicles).size(), 2u);
    // The one message is about the empty peds.txt. The captured lines already fill the vehicle
    // list, so it does not fall back to the built-in one.
    EXPECT_EQ(logsSince(from, "missing or empty"), 1);
}

// The running addons' lines come after everything else and never stand in for a built-in list.
TEST_F(Catalogs, AddonLinesFollowTheFilesWhileTheAddonsGiveThem) {
    write(L"vehicles.txt", "Super|emerus\n");
    std::vector<int> asked;
    // The function keeps a reference to the local vector, so the slot has to be emptied before
    // this test returns: TearDown loads once more and would call it.
    game::slots().addonCatalogLines = [&asked](int list) {
        asked.push_back(list);
        return std::vector<std::string>{list == models::kVehicles ? "Pack: Sports|banshee" : "Pack: Other|a_m_y_x"};
    };
    models::load();
    // One load asks once for each list, the vehicles first.
    EXPECT_EQ(asked, (std::vector<int>{models::kVehicles, models::kPeds}));
    const auto& vehicles = models::entries(models::kVehicles);
    ASSERT_EQ(vehicles.size(), 2u);
    EXPECT_EQ(vehicles[1].name, "banshee");
    // The category is everything before the bar, so the pack's prefix becomes part of its name and
    // keeps it apart from a plain Sports.
    EXPECT_EQ(vehicles[1].category, "Pack: Sports");
    EXPECT_EQ(models::entries(models::kPeds).size(), models::kBuiltinPedCount + 1) << "the built-in peds stay";
    // Without the addons there are no addon lines.
    game::slots().addonCatalogLines = {};
    models::load();
    EXPECT_EQ(models::entries(models::kVehicles).size(), 1u);
    EXPECT_EQ(models::entries(models::kPeds).size(), models::kBuiltinPedCount);
}

// A bare Animals category marks the file as old. Its animal lines are dropped and the built-in
// animals follow the people, here one person plus builtinAnimals().
TEST_F(Catalogs, OldPedsFileTradesItsAnimalsForTheBuiltInOnes) {
    write(L"peds.txt", "Ambient Male|a_m_y_cop_01\nAnimals|a_c_cat_01\n# comment\n");
    const int from = sim_logCount();
    models::load();
    const auto& list = models::entries(models::kPeds);
    ASSERT_EQ(list.size(), 1 + builtinAnimals());
    EXPECT_EQ(list[0].name, "a_m_y_cop_01");
    // The file's cat is gone, and this key is not among the built-in animals either, so a lookup
    // finds nothing.
    EXPECT_EQ(models::findByKey(models::kPeds, keyOf("a_c_cat_01")), nullptr);
    EXPECT_EQ(list[1].category.rfind("Animals/", 0), 0u);
    EXPECT_EQ(logsSince(from, "[Quorvane] " + util::toUtf8(dataPath(L"peds.txt")) +
                                  " is from before 0.10.0: its 1 animals replaced by the built-in " +
                                  std::to_string(builtinAnimals()) + " (copy the new peds.txt to keep this quiet)"),
              1);

    // A file that classes its animals keeps every line as written.
    write(L"peds.txt", "Ambient Male|a_m_y_cop_01\nAnimals|a_c_cat_01\n Animals/Mammals/Land|a_c_cat_02||name=Cat\n");
    models::load();
    EXPECT_EQ(models::entries(models::kPeds).size(), 3u);
    EXPECT_NE(models::findByKey(models::kPeds, keyOf("a_c_cat_01")), nullptr);
}

// No old-style animal line dates the file: someone's list of people gains the animals and is told so.
TEST_F(Catalogs, PedsFileOfPeopleAloneGainsTheAnimalsWithoutBeingCalledOld) {
    write(L"peds.txt", "Ambient Male|a_m_y_cop_01\n");
    const int from = sim_logCount();
    models::load();
    EXPECT_EQ(models::entries(models::kPeds).size(), 1 + builtinAnimals());
    // The people gain the same animals as in an old file, but nothing was replaced, so the message
    // must be the other one.
    EXPECT_EQ(logsSince(from, "is from before 0.10.0"), 0);
    EXPECT_EQ(logsSince(from, "[Quorvane] " + util::toUtf8(dataPath(L"peds.txt")) + " lists no animals: the built-in " +
                                  std::to_string(builtinAnimals()) +
                                  " added (an Animals/... line of its own keeps them out)"),
              1);
}

// Comments alone have no people to keep: the file counts as empty, not as an old one.
TEST_F(Catalogs, PedsFileOfCommentsOnlyKeepsTheBuiltInPeople) {
    // Covers Windows line ends, a blank line and an indented comment; none of them may count as
    // content.
    write(L"peds.txt", "# my peds\r\n\r\n   # more\r\n");
    const int from = sim_logCount();
    models::load();
    EXPECT_EQ(models::entries(models::kPeds).size(), models::kBuiltinPedCount);
    // The player model comes from the built-in people, which proves that more than the animals was
    // loaded.
    EXPECT_NE(models::findByKey(models::kPeds, kPlayerStory), nullptr);
    EXPECT_EQ(logsSince(from, "is from before 0.10.0"), 0);
    EXPECT_EQ(logsSince(from, "peds.txt missing or empty: using the built-in list"), 1);
}

// If a calibration model left its built-in list or changed its key, this fails. The ped's constant
// is also compared with the key computed from its name.
TEST_F(Catalogs, BuiltInListsHoldTheCalibrationModelsUnderTheirKeys) {
    models::load();
    const models::Entry* buffalo = models::findByKey(models::kVehicles, kBuffalo);
    ASSERT_NE(buffalo, nullptr);
    EXPECT_EQ(buffalo->name, "buffalo");
    const models::Entry* story = models::findByKey(models::kPeds, kPlayerStory);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->key, keyOf("player_story000_00"));
}

TEST_F(Catalogs, NothingIsCheckedBeforeThePlayerPedExists) {
    calibrationModelsExist();
    models::load();
    // With the player due only 1000 frames from now, playerPed has no ped to return in this frame.
    sim_setPlayerFromFrame(sim_frameIndex() + 1000);
    const uint64_t asked = sim_nativeCallsOf(kIsModelAVehicle) + sim_nativeCallsOf(kIsModelAPed);
    models::validateSome(40, natives::player::playerPed());
    EXPECT_EQ(models::checkedCount(models::kVehicles), 0);
    EXPECT_EQ(models::checkedCount(models::kPeds), 0);
    // Not even the calibration question may be asked before the player exists.
    EXPECT_EQ(sim_nativeCallsOf(kIsModelAVehicle) + sim_nativeCallsOf(kIsModelAPed), asked);
}

TEST_F(Catalogs, EachListWaitsForItsCalibrationModel) {
    write(L"vehicles.txt", "Super|emerus\n");
    write(L"peds.txt", "Animals/Birds/Sky|g_m_m_guardia_00\n");
    // The models are taken out explicitly, as the simulated game may still know them from an
    // earlier test.
    sim_removeModel(kBuffalo);
    sim_removeModel(kPlayerStory);
    models::load();
    int from = sim_logCount();
    models::validateSome(40, natives::player::playerPed());
    EXPECT_EQ(models::checkedCount(models::kVehicles) + models::checkedCount(models::kPeds), 0);
    EXPECT_FALSE(models::validationDone());

    sim_addModel(kBuffalo, SIM_VEHICLE, 0, 0);
    models::validateSome(40, natives::player::playerPed());
    EXPECT_EQ(logsSince(from, "[Quorvane] model check calibrated for vehicles"), 1);
    EXPECT_EQ(models::checkedCount(models::kVehicles), 1);
    // The vehicles go ahead alone: the peds' missing calibration model holds up only their own
    // list.
    EXPECT_EQ(models::checkedCount(models::kPeds), 0);

    sim_addModel(kPlayerStory, SIM_PED, 0, 0);
    models::validateSome(40, natives::player::playerPed());
    // The repeated call shows that calibration is logged once, not on each call.
    models::validateSome(40, natives::player::playerPed());
    EXPECT_EQ(logsSince(from, "[Quorvane] model check calibrated for peds"), 1);
    EXPECT_EQ(logsSince(from, "calibrated for vehicles"), 1);
    EXPECT_EQ(models::checkedCount(models::kPeds), 1);
    EXPECT_TRUE(models::validationDone());
}

// A budget of 2 covers entries 0 and 1. Entry 0 asks about 0x51 and marks all three entries with
// that key; entry 1 uses its unit without asking. The next budget of 4 spends two units on entries
// 2 and 3 and two on the first two peds.
TEST_F(Catalogs, TheBudgetCountsEntriesVisitedAndEachKeyIsAskedOnce) {
    calibrationModelsExist();
    sim_addModel(0x51, SIM_VEHICLE, 0, 0);
    sim_addModel(0x61, SIM_PED, 0, 0);
    write(L"vehicles.txt",
          "Super|tempesta|0x51|name=A\n"
          "Sports|tempesta|0x51|name=B\n"
          "Super|missing|0x52\n"
          "Super|tempesta|0x51|name=C\n");
    write(L"peds.txt", "Gangs|one|0x61\nGangs|two|0x62\nAnimals/Fish/Water|three|0x63\n");
    models::load();
    const uint64_t asked = sim_nativeCallsOf(kIsModelAVehicle);
    models::validateSome(2, natives::player::playerPed());
    // The second tempesta was marked with the first: it costs its unit without a question.
    EXPECT_EQ(sim_nativeCallsOf(kIsModelAVehicle) - asked, 2u);  // calibration and 0x51
    EXPECT_EQ(at(models::kVehicles, 1).check, 1);
    EXPECT_EQ(at(models::kVehicles, 3).check, 1);
    EXPECT_EQ(at(models::kVehicles, 2).check, 0);
    // Counts distinct keys, not entries: three entries are marked, but all of them are 0x51.
    EXPECT_EQ(models::checkedCount(models::kVehicles), 1);

    // What the vehicles leave of the budget goes on to the peds.
    models::validateSome(4, natives::player::playerPed());
    EXPECT_EQ(at(models::kVehicles, 2).check, -1);
    EXPECT_EQ(models::checkedCount(models::kVehicles), 2);
    EXPECT_EQ(models::validCount(models::kVehicles), 1);
    EXPECT_EQ(models::checkedCount(models::kPeds), 2);
    EXPECT_EQ(models::validCount(models::kPeds), 1);
    EXPECT_FALSE(models::validationDone());
    models::validateSome(40, natives::player::playerPed());
    EXPECT_TRUE(models::validationDone());
    // The third ped was left without budget until this last call.
    EXPECT_EQ(models::checkedCount(models::kPeds), 3);

    // A frame after the end asks nothing; a load starts the check over, and the frames check again.
    const uint64_t askedAtTheEnd = sim_nativeCallsOf(kIsModelAVehicle) + sim_nativeCallsOf(kIsModelAPed);
    models::validateSome(40, natives::player::playerPed());
    EXPECT_EQ(sim_nativeCallsOf(kIsModelAVehicle) + sim_nativeCallsOf(kIsModelAPed), askedAtTheEnd);
    models::load();
    EXPECT_EQ(models::checkedCount(models::kVehicles), 0);
    // The loaded entries are new ones, so earlier answers do not carry over even for the same
    // keys.
    EXPECT_EQ(at(models::kVehicles, 0).check, 0);
    EXPECT_FALSE(models::validationDone());
    models::validateSome(40, natives::player::playerPed());
    EXPECT_TRUE(models::validationDone());
    EXPECT_EQ(models::checkedCount(models::kVehicles), 2);
}

TEST_F(Catalogs, AConfirmedBoatOutsideBoatsIsListedUnderBoatsToo) {
    calibrationModelsExist();
    // The 1 makes this model a boat in the simulated game; 0xC1 below has 0 there and gets no
    // copy.
    sim_addModel(0xB1, SIM_VEHICLE, 1, 0);
    sim_addModel(0xB2, SIM_VEHICLE, 1, 0);
    sim_addModel(0xC1, SIM_VEHICLE, 0, 0);
    write(L"vehicles.txt",
          "Sports|seacar|0xB1|name=Sea Car;title=Sea Car\n"
          "Boats|dinghy_like|0xB2\n"
          "Sports|landcar|0xC1\n");
    write(L"peds.txt", "Animals/Birds/Sky|a_c_parrot_01||name=Parrot\n");
    models::load();
    models::validateSome(40, natives::player::playerPed());
    const auto& list = models::entries(models::kVehicles);
    ASSERT_EQ(list.size(), 4u);
    // The copy goes to the end, so positions already held by the categories stay right. The dinghy
    // gets none because it is listed under Boats already.
    const models::Entry& copy = list[3];
    EXPECT_EQ(copy.category, "Boats");
    EXPECT_EQ(copy.name, "seacar");
    EXPECT_EQ(copy.key, 0xB1u);
    // The copy takes over the answer of its original, so it needs no question of its own.
    EXPECT_EQ(copy.check, 1);
    EXPECT_EQ(copy.tags, "name=Sea Car");
    EXPECT_EQ(copy.title, "Sea Car");
    const auto& categories = models::categories(models::kVehicles);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[1].indices, (std::vector<int>{1, 3}));
    // Three keys among four entries: the copy does not raise the count.
    EXPECT_EQ(models::checkedCount(models::kVehicles), 3);
    EXPECT_EQ(models::validCount(models::kVehicles), 3);
    EXPECT_TRUE(models::validationDone());
}

// The Boats copies grow list 0 while pages hold entries they looked up: those stay where they are.
TEST_F(Catalogs, EntriesStayPutWhileBoatCopiesAreAppended) {
    calibrationModelsExist();
    std::string lines;
    for (int i = 0; i < 300; ++i) {
        const ModelKey key = 0x7000 + static_cast<ModelKey>(i);
        sim_addModel(key, SIM_VEHICLE, 1, 0);
        char line[64];
        // The longest line, "Sports|boat299|0x712B" with its line end, has 22 characters and fits
        // the buffer.
        std::snprintf(line, sizeof line, "Sports|boat%03d|0x%llX\n", i, static_cast<unsigned long long>(key));
        lines += line;
    }
    write(L"vehicles.txt", lines);
    models::load();
    // Both pointers are taken before the list grows. They stay good only if appending never moves
    // existing entries, which a plain vector does not promise when it has to reallocate.
    const models::Entry* first = models::findByKey(models::kVehicles, 0x7000);
    const models::Entry* last = &models::entries(models::kVehicles).back();
    // 300 boats at 40 a frame need eight frames, so ten see them all; each then has a copy, giving
    // 600 entries.
    for (int frame = 0; frame < 10; ++frame) models::validateSome(40, natives::player::playerPed());
    ASSERT_EQ(models::entries(models::kVehicles).size(), 600u);
    // The address is compared first, then the name is read through the old pointer, so both a
    // moved entry and changed contents would be noticed.
    EXPECT_EQ(first, &models::entries(models::kVehicles)[0]);
    EXPECT_EQ(first->name, "boat000");
    EXPECT_EQ(last, &models::entries(models::kVehicles)[299]);
    EXPECT_EQ(last->name, "boat299");
}

// Each underscore becomes one space, so two in a row give two spaces. Only the character after a
// space or at the start is raised: in "9lives_b" that is the 9, which has no capital, and the l
// behind it stays small.
TEST(ModelNames, DisplayNamesRaiseTheStartOfEachWord) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ag_beu_player01_m_00", "Ag Beu Player01 M 00"},
        {"emerus", "Emerus"},
        {"_x", " X"},
        {"x__y", "X  Y"},
        {"9lives_b", "9lives B"},
        {"Already_Up", "Already Up"},
        {"", ""},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(models::displayName(name), shown) << name;
}

struct Titles : locale_files::Fixture {
    void TearDown() override {
        // This fixture does not derive from Catalogs, so it has to delete the catalog files and
        // reload the lists itself.
        Catalogs::removeFiles();
        models::load();
        locale_files::Fixture::TearDown();
    }
};

TEST_F(Titles, TranslatedNameThenTitleThenDisplayName) {
    ASSERT_TRUE(util::writeFile(dataPath(L"vehicles.txt"),
                                "Super|tempesta|0x7|name=A\n"
                                "Super|tempesta|0x7|name=B;title=Tempesta B\n"
                                "Super|emerus_gt\n"
                                "Super|adder|0x8|title=Adder Title\n"));
    models::load();
    // The first entry with key 7 has no title; the search goes on to the second before it settles
    // for a name made from "tempesta".
    EXPECT_EQ(models::vehicleTitle(7), "Tempesta B");
    EXPECT_EQ(models::vehicleTitle(keyOf("emerus_gt")), "Emerus Gt");
    // An unknown key gives an empty string, so the caller can tell that nothing was found.
    EXPECT_EQ(models::vehicleTitle(0x99), "");
    write(L"fr-FR.ini", "name.vehicle.adder=Adder (FR)\n");
    ASSERT_TRUE(i18n::load("fr-FR"));
    // The translation is found by the model's name, not its key, and goes before the title in the
    // catalog line. It applies without loading the models again.
    EXPECT_EQ(models::vehicleTitle(8), "Adder (FR)");
    // The French file has no line for this model and the entry has no title, so the name made from
    // emerus_gt remains.
    EXPECT_EQ(models::entryTitle(models::entries(models::kVehicles)[2]), "Emerus Gt");
}

// Text of three or more characters starting with 0x is read as hexadecimal to the end of its valid
// digits. Unlike in a catalog line, a result of zero stays zero: "0x 1F" gives 0, not the key of
// that text. "0x" alone is too short and is taken as a name.
TEST(TypedModelKeys, AreHexadecimalFromThreeCharactersElseTheNamesKey) {
    const struct Case {
        const char* text;
        ModelKey key;
    } cases[] = {
        {"0X1A", 0x1A},
        {"0x4892BE1F9E76DE37", 0x4892BE1F9E76DE37ULL},
        {"0x", util::murmurLower("0x")},
        {"0x1Fg7", 0x1F},
        {"0x 1F", 0},
        {"0x0x1F", 0},
        {"0x-1", 0},
        {"Banshee", util::murmurLower("banshee")},
    };
    for (const Case& c : cases) EXPECT_EQ(models::typedKey(c.text), c.key) << c.text;
}

}  // namespace
