// The learned looks: which look holds a ped's pieces (at least half of them, ties to fewer other
// pieces, then to the lower look), look_items.ini read leniently and written with a failure told, and
// learning a model's looks on a hidden stand-in that is deleted however the run ends.
#include "wardrobe/look_items.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/log.h"
#include "game/story.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

constexpr ModelKey kModel = 0x0ABCDEF0;
constexpr uint32_t kFiledUnder = 0xF11ED0B2;
// Counts up from 0x7E57A001 to G at 0x7E57A007. Left unscoped so the names convert to item hashes
// without a cast.
enum : uint32_t { A = 0x7E57A001, B, C, D, E, F, G };

// Learned looks live both in memory and in a file, so both are cleared before and after a test, or
// one test's looks would answer another's questions. Peds put into `made` are removed in the
// teardown, which also runs when an ASSERT ends a test early.
struct LookItemsTest : WardrobeTest {
    std::vector<Entity> made;
    void SetUp() override {
        WardrobeTest::SetUp();
        look_items::resetState();
        DeleteFileW(look_items::lookItemsPath().c_str());
        DeleteFileW(story::runtimeStatePath().c_str());
    }
    void TearDown() override {
        for (const Entity& e : made) sim_removeEntity(e);
        DeleteFileW(look_items::lookItemsPath().c_str());
        DeleteFileW(story::runtimeStatePath().c_str());
        look_items::resetState();
        WardrobeTest::TearDown();
    }
    static std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(LookItemsTest, TheClosestLookHoldsAtLeastHalfAndTiesGoToFewerOthersThenTheLowerLook) {
    struct Case {
        const char* what;
        std::map<int, std::vector<uint32_t>> looks;
        std::vector<uint32_t> items;
        int look;
        bool all;
        int matched;
    };
    // In the first case look 1 holds A and B, two of four pieces, just the half that is needed;
    // one of four falls short. With equal hits the pieces the ped doesn't wear decide: look 1 has
    // E and F, look 2 only E, so 2 wins. Hits come first, though: two hits with three others beat
    // one hit with none. B, A, A counts as two pieces.
    const Case cases[] = {
        {"two of four in look 1", {{1, {A, B, E, F}}, {3, {G}}}, {A, B, C, D}, 1, false, 2},
        {"one of four is too few", {{1, {A, E, F}}}, {A, B, C, D}, -1, false, 0},
        {"the same hits: fewer other pieces", {{1, {A, B, E, F}}, {2, {A, B, E}}}, {A, B}, 2, true, 2},
        {"the same hits and others: the lower look", {{5, {A, B, F}}, {2, {A, B, E}}}, {A, B}, 2, true, 2},
        {"more hits beat fewer others", {{1, {A}}, {2, {A, B, E, F, G}}}, {A, B}, 2, true, 2},
        {"repeats count once", {{0, {A, B, C}}}, {B, A, A}, 0, true, 2},
        {"no look holds any", {{0, {E}}, {1, {F}}}, {A}, -1, false, 0},
        {"no items", {{0, {A}}}, {}, -1, false, 0},
    };
    for (const Case& c : cases) {
        look_items::resetState();
        for (const auto& [look, items] : c.looks) look_items::learnLook(kModel, look, items);
        // Both start with values that a failed search must not leave behind: when no look is
        // found, `all` still has to become false and `matched` 0.
        bool all = true;
        int matched = -1;
        EXPECT_EQ(look_items::closestLook(kModel, c.items, &all, &matched), c.look) << c.what;
        EXPECT_EQ(all, c.all) << c.what;
        EXPECT_EQ(matched, c.matched) << c.what;
        // Looks belong to one model, so the neighbouring key finds nothing. Asked last because it
        // overwrites both results.
        EXPECT_EQ(look_items::closestLook(kModel + 1, c.items, &all, &matched), -1) << c.what << ": another model";
    }
}

TEST_F(LookItemsTest, TheFileIsReadOnceAsPeopleTypeItAndWrittenPerModel) {
    // Of these lines one look of kModel survives, look 2 with 0x1A2B: spaces are ignored, the 0
    // dropped and the repeat merged. A key without a look, a negative look and a look with nothing
    // but zeros give no entry, and the last line belongs to another model.
    ASSERT_TRUE(util::writeFile(look_items::lookItemsPath(),
                                "# mine\n000000000ABCDEF0.2 = 1A2B, 0 ,1A2B\n000000000ABCDEF0=1A2B\n"
                                "000000000ABCDEF0.-1=1A2B\n000000000ABCDEF0.3=0,0\n00000000000000FF.1=C,B\n"));
    look_items::loadLookItems();
    const wardrobe::ModelLooks* looks = look_items::modelLooks(kModel);
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(*looks, (wardrobe::ModelLooks{{2, {0x1A2B}}}));
    // Changes the file behind the loaded looks, to show that a second load doesn't read it again.
    // The save below does meet this line.
    ASSERT_TRUE(util::writeFile(look_items::lookItemsPath(), "000000000ABCDEF0.4=1\n"));
    look_items::loadLookItems();
    EXPECT_EQ(look_items::modelLooks(kModel)->count(4), 0u) << "read once a load";

    look_items::learnLook(kModel, 1, {0x30, 0x10, 0x30});
    ASSERT_TRUE(look_items::saveLookItems(kModel));
    // Saving merges with what is on disk. Look 4, never loaded, keeps its line as typed. Looks 1
    // and 2 are added with eight-digit items, sorted and without the repeated 0x30. The other
    // model's look, no longer in the file, isn't written back, because only kModel is saved.
    EXPECT_EQ(util::readText(look_items::lookItemsPath()),
              "# Quorvane: the pieces of each look of a model (Model Changer > Saved NPCs learns them once): <model "
              "key>.<look> = items\n000000000ABCDEF0.4=1\n000000000ABCDEF0.1=00000010,00000030\n"
              "000000000ABCDEF0.2=00001A2B\n");
}

// A model with three looks whose files are ready, each dressing a ped in its own pieces.
struct LearningTest : LookItemsTest {
    ModelKey model = 0;
    uint32_t lookKeys[3] = {};
    Entity npc;
    void SetUp() override {
        LookItemsTest::SetUp();
        // Counts the tests of this fixture over the whole run, so each gets a model and look keys
        // of its own. Learning happens once per model while loaded, so a shared model could be
        // skipped in the second test. The look keys are 16 apart, room for the three: the second
        // test has 0x10CB0020 to 0x10CB0022.
        static int tests = 0;
        ++tests;
        model = 0x00C0FFEE20000000ULL + static_cast<ModelKey>(tests);
        for (int i = 0; i < 3; ++i) lookKeys[i] = 0x10CB0000u + static_cast<uint32_t>(tests) * 16 + i;
        sim_addModel(model, SIM_PED, 0, 0);
        sim_setModelLooks(model, kFiledUnder, lookKeys, 3);
        const uint32_t items[3][2] = {{A, B}, {C, D}, {E, F}};
        for (int i = 0; i < 3; ++i) {
            sim_addMetapedItem(lookKeys[i], 0, 3, 0);
            const SimPedPiece pieces[] = {{h("hats"), items[i][0], 0, 0, 0}, {h("shoes"), items[i][1], 0, 0, 0}};
            sim_setLookPieces(lookKeys[i], pieces, 2);
        }
        const int ready[] = {0, 1, 2};
        sim_setModelLooksReady(model, ready, 3);
        npc = addPed(model);
        made.push_back(npc);
    }
    int pedsOfModel() const {
        std::vector<Entity> all(512);
        all.resize(static_cast<size_t>(sim_liveEntities(all.data(), 512)));
        int count = 0;
        for (const Entity& e : all) count += sim_entityType(e) == SIM_PED && sim_entityModel(e) == model;
        return count;
    }
};

TEST_F(LearningTest, EachReadyLookIsLearnedOnAHiddenStandInThatGoesAfter) {
    EXPECT_GT(runInWorker([&] { look_items::learnModelLooks(npc); }, [&](int) {
                  EXPECT_LE(pedsOfModel(), 2);
              }),
              0);
    EXPECT_EQ(pedsOfModel(), 1) << "the stand-in is gone";
    const wardrobe::ModelLooks* looks = look_items::modelLooks(model);
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(*looks, (wardrobe::ModelLooks{{0, {A, B}}, {1, {C, D}}, {2, {E, F}}}));
    EXPECT_EQ(linesWith("saved npc: learned 3 of 3 loaded looks of "), 1);
    // Compared with an empty text, not with the "?" handed in, so the run has to leave this entry
    // blank when it is done.
    EXPECT_EQ(story::readRuntimeText("look_learning_ped", "?"), "");
    // Once per model while loaded.
    sim_clearTranscript();
    runInWorker([&] { look_items::learnModelLooks(npc); });
    EXPECT_EQ(linesWith("saved npc: learned"), 0);
}

TEST_F(LearningTest, AFaultEndsTheRunAndTheStandInIsDeleted) {
    // The counter isn't reset between tests, so the calls of this run are a difference.
    const int calls = sim_gameRoutineCalls(SIM_ROUTINE_PUT_LOOK_ON);
    sim_setGameRoutineFault(SIM_ROUTINE_PUT_LOOK_ON, 1);
    runInWorker([&] { look_items::learnModelLooks(npc); });
    // Taken back before the checks, so the fault can't reach a later test even if one of them
    // fails.
    sim_setGameRoutineFault(SIM_ROUTINE_PUT_LOOK_ON, 0);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_PUT_LOOK_ON) - calls, 1) << "no look is tried after the fault";
    EXPECT_EQ(pedsOfModel(), 1);
    EXPECT_EQ(linesWith("saved npc: learned 0 of 3 loaded looks of "), 1);
    EXPECT_EQ(story::readRuntimeText("look_learning_ped", "?"), "");
}

TEST_F(LearningTest, AFileThatCantBeWrittenIsToldNotShownAsLearned) {
    ASSERT_TRUE(util::writeFile(look_items::lookItemsPath(), "# mine\n"));
    // Shares the file for reading only: while this handle is open, opening the file for writing
    // fails but reading still works. It is closed before the checks, so that the teardown can
    // delete the file.
    const HANDLE held = CreateFileW(look_items::lookItemsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    runInWorker([&] { look_items::learnModelLooks(npc); });
    CloseHandle(held);
    // Learning itself succeeds, 3 of 3, and only the save fails, so the log line has to say both.
    const std::string line = lineWith("saved npc: learned 3 of 3 loaded looks of ");
    EXPECT_NE(line.find("s, but look_items.ini couldn't be written"), std::string::npos) << line;
    // rfind from position 0 tests that the text starts this way; what follows the colon is left
    // open.
    EXPECT_EQ(lastNotification().rfind("Couldn't write look_items.ini: ", 0), 0u) << lastNotification();
    EXPECT_EQ(util::readText(look_items::lookItemsPath()), "# mine\n");
    EXPECT_EQ(pedsOfModel(), 1);
}

int notificationsWith(const char* text) {
    int count = 0;
    for (int i = 0; i < sim_notificationCount(); ++i) count += std::strstr(sim_notification(i), text) != nullptr;
    return count;
}

// Pieces without keys of their own, none in the catalog: only a learned look can tell them apart.
void wearLoose(const Entity& ped, uint32_t hat, uint32_t shoes) {
    const SimPedPiece pieces[] = {{h("hats"), hat, 0, 0, 0}, {h("shoes"), shoes, 0, 0, 0}};
    sim_setPedPieces(ped, pieces, 2);
}

TEST_F(LearningTest, ACaptureLearnsOnceAndKeepsTheClosestLook) {
    struct Case {
        const char* what;
        uint32_t hat, shoes;
        int look;
        bool exact;
        int matched;
        std::vector<uint32_t> unsaveable;
        const char* logged;  // after "copy npc: <name>"
    };
    // The cases build on each other: the first capture learns the model's looks, the others use
    // them. E and F are the whole of look 2. A and G share only A with look 0, one of two, which
    // is still half. G and G + 1 are in no look, so both come back as unsaveable, while a capture
    // that finds a look reports none.
    const Case cases[] = {
        {"every piece in a look, learned first", E, F, 2, true, 2, {}, " wears  look 2 (2 of 2 pieces)"},
        {"half the pieces: about that look, not learned again", A, G, 0, false, 1, {},
         " wears about look 0 (1 of 2 pieces)"},
        {"no look holds half", G, G + 1, -1, false, 0, {G, G + 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_clearTranscript();
        const Entity ped = addPed(model);
        made.push_back(ped);
        wearLoose(ped, c.hat, c.shoes);
        // Starts as the opposite of the expected answer, so the check passes only if the capture
        // writes it.
        bool exact = !c.exact;
        int matched = -1;
        outfit::Outfit got;
        runInWorker([&] { got = look_items::captureOutfit(ped, "copy npc", &exact, &matched); });
        EXPECT_EQ(got.look, c.look);
        EXPECT_EQ(exact, c.exact);
        EXPECT_EQ(matched, c.matched);
        EXPECT_EQ(got.unsaveable, c.unsaveable);
        // True for the first case alone, found by address, which works because `c` is a reference
        // into the array. The notice and the learning line may appear in that run and in no other.
        const int notices = &c == cases ? 1 : 0;
        EXPECT_EQ(notificationsWith(": learning its model's looks (once, a few seconds)..."), notices);
        EXPECT_EQ(linesWith("saved npc: learned 3 of 3 loaded looks of "), notices);
        if (c.logged) {
            const std::string line = lineWith("copy npc: ");
            EXPECT_NE(line.find(c.logged), std::string::npos) << line;
        } else {
            EXPECT_EQ(linesWith("copy npc: "), 0);
        }
    }
}

TEST_F(LookItemsTest, APedWhoseModelHasNoLooksIsCapturedWithoutLearning) {
    const Entity ped = addPed(0x1001);
    made.push_back(ped);
    wearLoose(ped, A, B);
    // Without a look to name, the capture still has to set both results, to false and 0, and list
    // both pieces as unsaveable.
    bool exact = true;
    int matched = -1;
    outfit::Outfit got;
    runInWorker([&] { got = look_items::captureOutfit(ped, "copy npc", &exact, &matched); });
    EXPECT_EQ(got.look, -1);
    EXPECT_EQ(got.unsaveable, (std::vector<uint32_t>{A, B}));
    EXPECT_FALSE(exact);
    EXPECT_EQ(matched, 0);
    EXPECT_EQ(sim_notificationCount(), 0);
    EXPECT_EQ(linesWith("saved npc"), 0);
}

}  // namespace
