// Looks on a ped in the simulated game, each put on inside a worker job as its callers queue it: the
// look's pieces replace the ped's, the dress record keeps the look and its snapshot, the look is
// learned for the model and found as another ped's own; the player's ped refused while it wears
// another character's look, an NPC dressed all the same; and why a look didn't go on.
#include "wardrobe/ped_looks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// The native whose last recorded arguments the first test reads back: the ped's two words, then a
// 1.
constexpr uint64_t kDeadTest = 0x7736AFC7CCE82124ULL;
constexpr uint32_t kFiledUnder = 0xF11ED0A1;
// A piece of look 1 that no catalog row names and the game keeps no key of its own for.
constexpr uint32_t kLookOnly = 0x7E57C0A1;
// The fixed end of the refusal. The names before it vary, so tests search for this part instead of
// comparing the whole message.
constexpr const char* kRefusal =
    "'s look (Wear Their Look): Revert it first in Model Changer > Wear Their Look, or pick another of their looks "
    "there";

// Gives each test a model with two looks: look 0 is the tee and the hat, look 1 the pants, the
// shoes and kLookOnly. Looks are put on through putLook, which runs the call inside a worker job
// and hands back its answer.
struct PedLooksTest : WardrobeTest {
    // Each test's model and look keys are its own, so what one test lets the game load no other sees.
    ModelKey model = 0;
    uint32_t lookKeys[2] = {};
    std::vector<Entity> made;

    void SetUp() override {
        WardrobeTest::SetUp();
        // Static, so it counts on through all tests of the process. The first test gets look keys
        // 0x10CA0010 and 0x10CA0011, the second 0x10CA0020 and 0x10CA0021: the step of 16 keeps
        // the pairs apart.
        static int tests = 0;
        ++tests;
        model = 0x00C0FFEE10000000ULL + static_cast<ModelKey>(tests);
        lookKeys[0] = 0x10CA0000u + static_cast<uint32_t>(tests) * 16;
        lookKeys[1] = lookKeys[0] + 1;
        sim_setModelLooks(model, kFiledUnder, lookKeys, 2);
        for (uint32_t key : lookKeys) sim_addMetapedItem(key, 0, 3, 0);
        knowPiece(kPants, "pants");
        knowPiece(kShoes, "shoes");
        knowPiece(kLookOnly, "hats");
        const SimPedPiece look0[] = {{h("tshirts"), kTee, 0, 0, 1}, {h("hats"), kHat, 0, 0, 1}};
        // The 0 that ends the hat's entry, where the others have 1, marks the piece the game keeps
        // no key for.
        const SimPedPiece look1[] = {
            {h("pants"), kPants, 0, 0, 1}, {h("shoes"), kShoes, 0, 0, 1}, {h("hats"), kLookOnly, 0, 0, 0}};
        sim_setLookPieces(lookKeys[0], look0, 2);
        sim_setLookPieces(lookKeys[1], look1, 3);
    }
    void TearDown() override {
        for (const Entity& e : made) sim_removeEntity(e);
        WardrobeTest::TearDown();
    }
    // 0 stands for the test's own model. A ped of another model is still remembered in made and
    // removed with the rest.
    Entity ped(ModelKey of = 0) {
        made.push_back(addPed(of ? of : model));
        return made.back();
    }
    // Runs putLookOnPed for the ped as "Pat" in a job; its answer.
    bool putLook(const Entity& target, int look, bool quiet = false, std::function<void(int)> each = {}) {
        // The job writes this local by reference, so it must have finished when runInWorker
        // returns. It stays false if the job never ran, and the check on the result being above 0
        // tells that apart from a look that was refused.
        bool on = false;
        EXPECT_GT(runInWorker([&] { on = ped_looks::putLookOnPed(target, "Pat", look, quiet); }, std::move(each)), 0);
        return on;
    }
    // Empty when nothing was told, which also avoids asking for notification -1.
    std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(PedLooksTest, ALookGoesOnAnNpcIsRecordedAndLearned) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", kTee}, {"hats", kOtherHat}});
    // Filled beforehand so that the test can see the look empty it: without this the later check
    // for an empty list would pass whatever the code did.
    dress_records::pedDressRecord(npc).piecesPutOn = {kOtherHat};
    // Another ped of the model, untouched, already in look 1's clothes.
    const Entity other = ped();
    // The same pieces as look 1 in another order: a ped's own look has to be matched by what it
    // wears, not by the order the pieces come in.
    dress(other, {{"shoes", kShoes}, {"hats", kLookOnly}, {"pants", kPants}});
    // Taken before the look is learned. The record has to wait with ownLook at -1 until look 1
    // becomes known for the model.
    dress_records::snapshotLook(other);
    EXPECT_EQ(dress_records::findRecord(other)->ownLook, -1) << "no look is learned yet";

    ASSERT_TRUE(putLook(npc, 1));
    EXPECT_EQ(itemsOn(npc), (std::vector<uint32_t>{kPants, kShoes, kLookOnly}));
    EXPECT_EQ(sim_pedWornLook(npc), lookKeys[1]);
    const dress_records::PedDressRecord* record = dress_records::findRecord(npc);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->lookPutOn, 1);
    EXPECT_TRUE(record->piecesPutOn.empty()) << "a whole look leaves no live piece of the wardrobe's";
    // The snapshot holds the clothes from before the look, including the hat the record listed as
    // put on.
    EXPECT_EQ(dress_records::snapshotItems(*record), (std::vector<uint32_t>{kTee, kOtherHat}));
    EXPECT_EQ(dress_records::lookPutOn(npc), 1);
    ASSERT_NE(look_items::modelLooks(model), nullptr);
    EXPECT_EQ(look_items::modelLooks(model)->at(1), dress_records::sortedUnique({kPants, kShoes, kLookOnly}));
    // Nothing was asked about this ped since its snapshot: learning look 1 while dressing the
    // first ped also settles the waiting records of the same model.
    EXPECT_EQ(dress_records::findRecord(other)->ownLook, 1);
    const std::string otherName = story_wardrobe::pedName(other);
    EXPECT_EQ(linesWith(("wardrobe: " + otherName + "'s own look was look 1").c_str()), 1);
    // Counted without a name, so this covers all peds. One line in total means the dressed ped,
    // whose snapshot is the tee and another hat, was matched to no look.
    EXPECT_EQ(linesWith("'s own look was look"), 1) << "the ped dressed had other clothes before";
    const std::string line = lineWith("wardrobe: Pat in look 1 after ");
    // Two pieces before, the tee and the other hat, and three after, the pants, the shoes and
    // kLookOnly.
    EXPECT_NE(line.find(": look 2 -> 3 components, changed"), std::string::npos) << line;
    EXPECT_EQ(lastNotification(), "Pat is in look 1");
    uint64_t words[4] = {};
    // There is room for four words but three come back, so the check also fixes how many arguments
    // the call passed.
    ASSERT_EQ(sim_lastNativeArgs(kDeadTest, words, 4), 3);
    EXPECT_EQ(words[0], npc.w0);
    EXPECT_EQ(words[1], npc.w1);
    EXPECT_EQ(words[2], 1u);

    // The same look again: it goes on, nothing changes, the snapshot stays the first one.
    sim_clearTranscript();
    ASSERT_TRUE(putLook(npc, 1));
    EXPECT_NE(lineWith("wardrobe: Pat in look 1 after ").find(": look 3 -> 3 components, UNCHANGED"),
              std::string::npos);
    EXPECT_EQ(lastNotification(), "Pat: look 1 was put on, but nothing changed on screen (it may be the look it wears)");
    // Had the second run taken a new snapshot, it would hold look 1's three pieces and the clothes
    // from before would be lost.
    EXPECT_EQ(dress_records::snapshotItems(*dress_records::findRecord(npc)), (std::vector<uint32_t>{kTee, kOtherHat}));
    EXPECT_EQ(linesWith("wardrobe: saved the look of"), 0);
}

TEST_F(PedLooksTest, QuietLooksTellNothingButLogTheSame) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", kTee}});
    ASSERT_TRUE(putLook(npc, 0, true));
    EXPECT_EQ(itemsOn(npc), (std::vector<uint32_t>{kTee, kHat}));
    EXPECT_EQ(linesWith("wardrobe: Pat in look 0 after "), 1);
    // The model has looks 0 and 1, so 7 is past the end. The quiet flag must silence this failure
    // as well as the success above, while both are still logged.
    EXPECT_FALSE(putLook(npc, 7, true));
    EXPECT_EQ(linesWith("wardrobe: look 7 on Pat: no such look (this model has looks 0 to 1) after "), 1);
    EXPECT_EQ(sim_notificationCount(), 0);
}

TEST_F(PedLooksTest, WearTheirLookRefusesThePlayersPedAndLeavesAnNpcToBeDressed) {
    const Entity player = sim_playerPed();
    // Together these two stand for the player wearing another character's look: the first says
    // that it is so, the second whose model the look came from.
    wardrobe::slots().wearLookOnPlayer = [] { return true; };
    wardrobe::slots().wearLookDonorModel = [this] { return model; };
    // Counted before the attempt. The same number afterwards shows that the refusal comes before
    // the model's looks are searched.
    const int lookups = sim_gameRoutineCalls(SIM_ROUTINE_MODEL_LOOKUP);
    // Quiet or not, the refusal is told: it is why nothing happens.
    EXPECT_FALSE(putLook(player, 1, true));
    const std::string told = lastNotification();
    // Only the leading digits all the tests' models share are compared, because the last ones
    // depend on how many tests ran before.
    EXPECT_NE(told.find(" is wearing 0x00C0FFEE1"), std::string::npos) << told;
    EXPECT_NE(told.find(kRefusal), std::string::npos) << told;
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_MODEL_LOOKUP), lookups) << "nothing asked of the looks";
    EXPECT_EQ(dress_records::findRecord(player), nullptr) << "nothing read of the player";

    const Entity npc = ped();
    dress(npc, {{"tshirts", kTee}});
    bool on = false;
    // Called with no name, unlike putLookOnPed, so the message uses the ped's own name instead of
    // "Pat".
    ASSERT_GT(runInWorker([&] { on = ped_looks::putLookOn(npc, 1); }), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(itemsOn(npc), (std::vector<uint32_t>{kPants, kShoes, kLookOnly}));
    EXPECT_EQ(lastNotification(), story_wardrobe::pedName(npc) + " is in look 1");

    // The look off, the player's ped is tried like any other.
    wardrobe::slots().wearLookOnPlayer = {};
    // Whether the look goes on doesn't matter here. It is enough that the lookup is reached and
    // the refusal isn't told.
    putLook(player, 1);
    EXPECT_GT(sim_gameRoutineCalls(SIM_ROUTINE_MODEL_LOOKUP), lookups);
    EXPECT_EQ(lastNotification().find(kRefusal), std::string::npos);
}

TEST_F(PedLooksTest, ALookThatDoesntGoOnSaysWhy) {
    // One way for a look to fail. before sets up the fault once the ped is dressed, during runs on
    // each frame of the job, and after puts the simulated game back, so a case must undo all it
    // changed or the next one fails for the wrong reason.
    struct Case {
        const char* what;
        int look;
        std::function<void(const Entity& ped)> before;
        std::function<void(const Entity& ped, int frame)> during;
        std::function<void()> after;
        const char* result;
        const char* reason;
        bool gone;
    };
    // No looks are set for this model. The offset of 0x1000 keeps it apart from the models
    // numbered by the test counter.
    const Entity lookless = ped(model + 0x1000);
    const Case cases[] = {
        {"files turned away", 0, [&](const Entity&) { sim_setMetapedItemGame(lookKeys[0], 0, 1, 0, 0); }, {},
         [&] { sim_setMetapedItemGame(lookKeys[0], 0, 0, 0, 0); }, "didn't load", "the game wouldn't load it",
         false},
        {"a look past the last", 2, {}, {}, {}, "no such look", "this model has looks 0 to 1", false},
        {"a model without looks", 0, {}, {}, {}, "no looks of its own", "this model has no looks of its own", false},
        {"gone while dressing", 1, [](const Entity&) { sim_setLookPutOnCalls(-1); },
         [](const Entity& p, int frame) {
             // With -1 set above the game never takes the look, so the job is still waiting when
             // the ped is removed at frame 60.
             if (frame == 60) sim_removeEntity(p);
         },
         [] { sim_setLookPutOnCalls(1); }, "no ped", "the ped is gone", true},
        {"never taken", 1, [](const Entity&) { sim_setLookPutOnCalls(-1); }, {}, [] { sim_setLookPutOnCalls(1); },
         "the game didn't take it", "the game didn't take it (the ped may be too far away to change)", false},
        {"a fault", 1, [](const Entity&) { sim_setGameRoutineFault(SIM_ROUTINE_PUT_LOOK_ON, 1); }, {},
         [] {
             sim_setGameRoutineFault(SIM_ROUTINE_PUT_LOOK_ON, 0);
             // A fault switches dressing off for the session, so without this reset the next case
             // would meet that switch and not the unknown game build.
             looks::resetState();
         },
         "faulted", "the game's dressing faulted (switched off for this session)", false},
        {"another build", 1, [](const Entity&) { sim_setGameImage(0x12345678, kKnownSize); }, {},
         [] {
             setGameAsKnown();
             looks::resetState();
             metaped::resetState();
         },
         "unavailable", "needs game build 1.0.2.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as a std::string: two const char pointers would be compared by address, not by
        // text.
        const Entity target = std::string(c.what) == "a model without looks" ? lookless : ped();
        dress(target, {{"tshirts", kTee}});
        if (c.before) c.before(target);
        // Cleared after the set-up, so the lines counted below come from this attempt alone.
        sim_clearTranscript();
        std::function<void(int)> each;
        // Captures by reference, which is fine because the job has ended before c and target go
        // out of scope.
        if (c.during) each = [&](int frame) { c.during(target, frame); };
        EXPECT_FALSE(putLook(target, c.look, false, each));
        if (c.after) c.after();
        // For look 2 this gives "wardrobe: look 2 on Pat: no such look (this model has looks 0 to
        // 1) after ". The log has both the short result and the reason, the notification only the
        // reason.
        const std::string line = util::formatPlain("wardrobe: look %d on Pat: %s (%s) after ", c.look, c.result, c.reason);
        EXPECT_EQ(linesWith(line.c_str()), 1) << lineWith("wardrobe: look");
        EXPECT_EQ(lastNotification(),
                  c.gone ? std::string("Pat is gone") : util::formatPlain("Pat: look %d didn't go on: %s", c.look, c.reason));
        // -1 means no look is recorded. A failed attempt must leave it so, or Next Look would go
        // on from a look the ped never wore.
        EXPECT_EQ(dress_records::lookPutOn(target), -1);
        EXPECT_EQ(linesWith("wardrobe: Pat in look"), 0);
    }
}

TEST_F(PedLooksTest, APedDeadOrGoneIsNotTouched) {
    const Entity dead = ped();
    const Entity gone = ped();
    sim_setPedDead(dead, 1);
    sim_removeEntity(gone);
    const int lookups = sim_gameRoutineCalls(SIM_ROUTINE_MODEL_LOOKUP);
    for (const Entity& npc : {dead, gone}) {
        sim_clearTranscript();
        EXPECT_FALSE(putLook(npc, 0));
        EXPECT_EQ(lastNotification(), "Pat is gone");
        // No record at all, not just one without a look: the ped is checked before its snapshot is
        // taken.
        EXPECT_EQ(dress_records::findRecord(npc), nullptr);
    }
    // Compared after both peds, so neither attempt got as far as looking up the model.
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_MODEL_LOOKUP), lookups);
}

// The look goes on and the ped vanishes while it settles: told gone, nothing recorded.
TEST_F(PedLooksTest, APedGoneWhileTheLookSettlesIsToldGone) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", kTee}});
    bool removed = false;
    EXPECT_FALSE(putLook(npc, 1, false, [&](int) {
        // Waits for the frame on which the ped wears look 1, then removes it once. The flag is
        // tested first, so a ped already removed isn't asked again.
        if (removed || sim_pedWornLook(npc) != lookKeys[1]) return;
        sim_removeEntity(npc);
        removed = true;
    }));
    // Without this the false above could come from a look that never went on, and the test would
    // pass without reaching the moment it is about.
    ASSERT_TRUE(removed);
    EXPECT_EQ(linesWith("wardrobe: look 1 on Pat"), 0) << "the game took the look";
    EXPECT_EQ(linesWith("wardrobe: Pat in look"), 0);
    EXPECT_EQ(lastNotification(), "Pat is gone");
    const dress_records::PedDressRecord* record = dress_records::findRecord(npc);
    ASSERT_NE(record, nullptr) << "the snapshot came first";
    // The look is recorded only after it has settled with the ped still there, so the record has
    // the snapshot but no look.
    EXPECT_EQ(record->lookPutOn, -1);
}

}  // namespace
