/*
 * Checks how clothes are taken off peds and kept off, for the player and for other peds. The
 * player's Stay Undressed is a global switch worked by tick, while another ped is kept undressed
 * by a flag in its dress record, worked by tickPeds. Both take the time as an argument, so the
 * tests step through deadlines with exact numbers instead of waiting. One-off removals run in a
 * worker and are judged by the pieces left on the ped, the notification and the log line.
 */
#include "wardrobe/undressing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wardrobe/dress_records.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// Made-up items whose role comes from the category they are put in: the two bodies go in basetops
// and basebottoms, which is what makes a ped count as having a body under its clothes.
constexpr uint32_t kTop = 0x7E57C001, kCap = 0x7E57C002, kBody1 = 0x7E57C003, kBody2 = 0x7E57C004;

// Gives an empty string when nothing was notified, so index -1 is never asked for.
std::string lastNotification() { return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : ""; }

bool onPed(const Entity& ped, uint32_t item) {
    for (uint32_t worn : itemsOn(ped))
        if (worn == item) return true;
    return false;
}

// The switch and the records live outside the fixture, so they are reset on both sides of a test;
// a switch left on would otherwise strip peds in the next one.
struct UndressingTest : WardrobeTest {
    void SetUp() override {
        WardrobeTest::SetUp();
        undressing::resetState();
    }
    void TearDown() override {
        undressing::resetState();
        WardrobeTest::TearDown();
    }
    // A ped with its body layers, a top and a cap.
    Entity dressedPed(bool bodyLayers = true) {
        const Entity ped = addPed();
        if (bodyLayers)
            dress(ped, {{"basetops", kBody1}, {"basebottoms", kBody2}, {"shirts", kTop}, {"hats", kCap}});
        else
            dress(ped, {{"shirts", kTop}, {"hats", kCap}});
        return ped;
    }
};

// The brake: 100 re-strips fit in a window, the 101st doesn't; a window older than 60 s starts again.
TEST(UndressingBrake, AHundredRestripsFitInSixtySecondsAndTheNextDoesNot) {
    // The window starts at 100.0 in each case. A refused re-strip is still counted, so the 101st
    // leaves 101, and the window restarts only when more than 60 seconds have gone by: 60.0 is
    // still inside, 60.1 starts a new one with a count of 1.
    struct Case {
        const char* what;
        int before;         // re-strips already counted in the window
        double elapsed;     // seconds since the window started
        bool within;
        int countAfter;
    } cases[] = {
        {"the first", 0, 0.4, true, 1},
        {"the 100th", 99, 30.0, true, 100},
        {"the 101st", 100, 59.9, false, 101},
        {"the 101st at the window's 60th second", 100, 60.0, false, 101},
        {"past the window: a new one", 100, 60.1, true, 1},
    };
    for (const Case& c : cases) {
        double windowStart = 100.0;
        int32_t count = c.before;
        EXPECT_EQ(undressing::countRestrip(100.0 + c.elapsed, &windowStart, &count), c.within) << c.what;
        EXPECT_EQ(count, c.countAfter) << c.what;
        EXPECT_DOUBLE_EQ(windowStart, c.elapsed > 60.0 ? 100.0 + c.elapsed : 100.0) << c.what;
    }
}

// The player's Stay Undressed takes off what the game puts back at each look, 0.4 s apart, and switches
// itself off at the 101st within a minute, saying why.
TEST_F(UndressingTest, StayUndressedTakesOffWhatComesBackUntilTheBrake) {
    const Entity player = sim_playerPed();
    dress(player, {{"basetops", kBody1}, {"basebottoms", kBody2}, {"hats", kCap}});
    *undressing::stayUndressedSwitch() = true;
    // Makes the simulated game put the cap back as frames run, so each of the 100 looks finds it
    // on again. They run from 10.0 to 49.6, well inside one window, so the brake is reached by
    // count.
    sim_setClothesBackEvery(player, 1);
    double now = 10.0;
    for (int look = 1; look <= 100; ++look, now += undressing::kCheckEvery) {
        sim_runFrames(2);
        ASSERT_TRUE(onPed(player, kCap)) << look;
        undressing::tick(now, sim_playerPed());
        ASSERT_FALSE(onPed(player, kCap)) << "look " << look << ": taken off again";
    }
    EXPECT_EQ(linesWith("wardrobe: stay undressed: 1 back [hats], taken off"), 100);
    // The last look was at 49.6 and the next is due at 50.0. A tick at 49.9 must therefore do
    // nothing, even after frames have brought the cap back.
    undressing::tick(now - 0.1, sim_playerPed());
    sim_runFrames(2);
    undressing::tick(now - 0.1, sim_playerPed());
    EXPECT_TRUE(onPed(player, kCap)) << "no look before 0.4 s went by";
    // At 50.0 the look is due and is the 101st. The brake switches Stay Undressed off before
    // anything is removed, so the cap stays on.
    undressing::tick(now, sim_playerPed());
    EXPECT_FALSE(*undressing::stayUndressedSwitch()) << "the 101st within the minute";
    EXPECT_TRUE(onPed(player, kCap));
    EXPECT_EQ(lastNotification(), "Stay Undressed off: the game keeps putting them back");
    EXPECT_EQ(linesWith("wardrobe: stay undressed off: the game keeps putting them back"), 1);
    sim_setClothesBackEvery(player, 0);
}

// A tick during a job takes nothing off but still moves the deadline. The one at 20.0 sets it to
// 20.4, so 20.2 is too early and 20.4 is the first to take the cap off.
TEST_F(UndressingTest, StayUndressedLooksAtNothingWhileAJobRuns) {
    const Entity player = sim_playerPed();
    dress(player, {{"basetops", kBody1}, {"basebottoms", kBody2}, {"hats", kCap}});
    *undressing::stayUndressedSwitch() = true;
    runInWorker([] { scriptWait(500); }, [&](int) { undressing::tick(20.0, sim_playerPed()); });
    EXPECT_TRUE(onPed(player, kCap));
    undressing::tick(20.2, sim_playerPed());
    EXPECT_TRUE(onPed(player, kCap)) << "its deadline moved on while the job ran";
    undressing::tick(20.4, sim_playerPed());
    EXPECT_FALSE(onPed(player, kCap));
}

// Ending it is told once, with the reason, and only while it is on.
TEST_F(UndressingTest, EndingStayUndressedTellsTheReasonOnlyWhileItIsOn) {
    undressing::endStayUndressed("you put something on");
    EXPECT_EQ(sim_notificationCount(), 0);
    *undressing::stayUndressedSwitch() = true;
    // For the player's ped this ends the global switch and tells the reason; for another ped it
    // clears the flag in that ped's record without a notification.
    undressing::stayUndressedOff(sim_playerPed(), "you put something on");
    EXPECT_FALSE(*undressing::stayUndressedSwitch());
    EXPECT_EQ(lastNotification(), "Stay Undressed off: you put something on");
    EXPECT_EQ(linesWith("wardrobe: stay undressed off: you put something on"), 1);
}

// A chosen ped is kept undressed by its record until it dies; its records go with it at the next sweep.
TEST_F(UndressingTest, AChosenPedStaysUndressedUntilItDiesAndItsRecordGoesWhenItIsGone) {
    const Entity ped = dressedPed();
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    // Setting this flag is all it takes to have a ped kept undressed; tickPeds finds it through
    // its record.
    record.stayUndressed = 1;
    EXPECT_TRUE(undressing::keptUndressed(ped));
    undressing::tickPeds(1.0, sim_playerPed());
    EXPECT_FALSE(onPed(ped, kCap));
    EXPECT_FALSE(onPed(ped, kTop));
    EXPECT_TRUE(onPed(ped, kBody1)) << "the body stays";
    EXPECT_EQ(linesWith("stay undressed ("), 1);
    sim_setPedDead(ped, 1);
    // Death ends the keeping but leaves the record in place. Removing it is the sweep's work: that
    // ran at 1.0 and is next due at 3.0, so at 2.9 the record of a ped already gone is still
    // found.
    undressing::tickPeds(1.4, sim_playerPed());
    EXPECT_FALSE(undressing::keptUndressed(ped)) << "not kept undressed once dead";
    sim_removeEntity(ped);
    undressing::tickPeds(2.9, sim_playerPed());
    EXPECT_NE(dress_records::findRecord(ped), nullptr) << "swept every 2 s only";
    undressing::tickPeds(3.0, sim_playerPed());
    EXPECT_EQ(dress_records::findRecord(ped), nullptr);
}

// A new player ped makes the target's body be asked again: the game may answer otherwise for it.
TEST_F(UndressingTest, ANewPlayerPedForgetsTheTargetsBody) {
    const Entity ped = addPed();
    ped_clothing::dressThisPed(ped);
    sim_setPedMale(ped, 1);
    undressing::tickPeds(1.0, sim_playerPed());
    EXPECT_EQ(bodies::targetBody().mens, 1);
    sim_setPedMale(ped, 0);
    undressing::tickPeds(1.1, sim_playerPed());
    EXPECT_EQ(bodies::targetBody().mens, 1) << "the same player ped: the kept answer";
    // Passing the chosen ped as the player's is what makes the player ped new here. The kept
    // answer of 1 is dropped, and asking again gives 0, the sex set before the previous tick.
    undressing::tickPeds(1.2, ped);
    EXPECT_EQ(bodies::targetBody().mens, 0);
}

// Another ped without body layers loses only its accessories; ending its Stay Undressed is quiet.
TEST_F(UndressingTest, AChosenPedWithoutABodyLosesOnlyAccessoriesAndEndsQuietly) {
    const Entity ped = dressedPed(false);
    dress_records::pedDressRecord(ped).stayUndressed = 1;
    undressing::tickPeds(1.0, sim_playerPed());
    EXPECT_FALSE(onPed(ped, kCap));
    EXPECT_TRUE(onPed(ped, kTop));
    undressing::stayUndressedOff(ped, "you put something on");
    EXPECT_FALSE(undressing::keptUndressed(ped));
    EXPECT_EQ(sim_notificationCount(), 0);
}

// The capOn column matters only without body layers. The last case has nothing that may come off,
// so the message explains why instead of reporting zero pieces.
TEST_F(UndressingTest, StrippingAPedTellsWhatCameOffOrThatOnlyAccessoriesCould) {
    struct Case {
        bool bodyLayers;
        bool capOn;
        const char* told;
        const char* logged;
    } cases[] = {
        {true, true, "Ped: 2 pieces off", "body layers there; asked 2 [shirts hats], off 2, back 0"},
        {false, true, "Ped: 1 piece off (accessories only: this model has no body under its clothes)",
         "body layers missing; asked 1 [hats], off 1, back 0, left on 1 [shirts]"},
        {false, false, "Ped has no body under its clothes: only accessories come off, and it wears none",
         "asked 0 [], off 0, back 0, left on 1 [shirts]"},
    };
    for (const Case& c : cases) {
        // Each case looks up the same log line, so the earlier ones are cleared first or lineWith
        // could find the line of a previous case.
        sim_clearTranscript();
        const Entity ped = addPed();
        if (c.bodyLayers)
            dress(ped, {{"basetops", kBody1}, {"basebottoms", kBody2}, {"shirts", kTop}, {"hats", kCap}});
        else if (c.capOn)
            dress(ped, {{"shirts", kTop}, {"hats", kCap}});
        else
            dress(ped, {{"shirts", kTop}});
        dress_records::pedDressRecord(ped).lookPutOn = 2;
        ASSERT_GT(runInWorker([ped] { undressing::stripPed(ped, "Ped"); }), 0);
        EXPECT_EQ(lastNotification(), c.told);
        EXPECT_NE(lineWith("wardrobe: take off everything on Ped: ran;").find(c.logged), std::string::npos)
            << lineWith("wardrobe: take off everything on Ped");
        EXPECT_FALSE(onPed(ped, kCap));
        EXPECT_EQ(dress_records::lookPutOn(ped), -1) << "no look is worn any more";
        // The snapshot is expected even in the last case, where no piece came off.
        EXPECT_TRUE(dress_records::findRecord(ped)->snapshotTaken) << "kept for Put Clothes Back";
        sim_removeEntity(ped);
    }
}

// One piece off: by its item; when that changes nothing, by its category unless another piece of it
// is worn.
TEST_F(UndressingTest, APieceComesOffByItsItemThenByItsCategoryWhenNoOtherPieceIsInIt) {
    struct Case {
        bool keptOnRemoval;  // the game won't take it off by its item
        bool secondCapOn;
        bool changed;
        const char* how;
        const char* told;
    } cases[] = {
        {false, false, true, "by its item", "Ped took off Cap"},
        {true, false, true, "by its category", "Ped took off Cap"},
        {true, true, false, "by its item", "Ped: the game keeps Cap on"},
    };
    for (const Case& c : cases) {
        sim_clearTranscript();
        const Entity ped = addPed();
        // The third case puts a second piece in the hats category. Emptying the category would
        // take that one off too, so the fallback is held back and the cap stays on.
        if (c.secondCapOn)
            dress(ped, {{"basetops", kBody1}, {"hats", kCap}, {"hats", kTop}});
        else
            dress(ped, {{"basetops", kBody1}, {"hats", kCap}});
        sim_setKeptOnPieceRemoval(kCap, c.keptOnRemoval ? 1 : 0);
        // The cap is listed twice to show that every copy is dropped from the record. That happens
        // in the third case too, where the cap itself stays on.
        dress_records::pedDressRecord(ped).piecesPutOn = {kCap, kTop, kCap};
        // Starts as the opposite of the expected answer, so the check fails if the worker never
        // sets it.
        bool changed = !c.changed;
        ASSERT_GT(runInWorker([&] { changed = undressing::takePieceOff(ped, "Ped", kCap, h("hats"), "Cap", false); }),
                  0);
        EXPECT_EQ(changed, c.changed) << c.how;
        EXPECT_EQ(onPed(ped, kCap), !c.changed) << c.how;
        EXPECT_EQ(linesWith(c.how), 1) << c.how;
        EXPECT_EQ(lastNotification(), c.told);
        EXPECT_EQ(dress_records::pedDressRecord(ped).piecesPutOn, std::vector<uint32_t>{kTop});
        sim_removeEntity(ped);
    }
    // The refusal is set by item, not by ped, so removing the peds doesn't end it and it has to be
    // switched off here.
    sim_setKeptOnPieceRemoval(kCap, 0);
}

// The player wears no body layers here, yet the shirt comes off, where another ped would have kept
// it. A story character isn't held to the accessories, and the log says why the layers are
// missing.
TEST_F(UndressingTest, TheStoryCharactersAreStrippedWithoutTheirBodyLayersListed) {
    const Entity player = sim_playerPed();
    dress(player, {{"shirts", kTop}, {"hats", kCap}});
    ASSERT_GT(runInWorker([player] {
                  undressing::runTakeOffEverything(player, sim_entityModel(player), "Lucia");
              }),
              0);
    EXPECT_FALSE(onPed(player, kTop));
    EXPECT_NE(lineWith("wardrobe: take off everything on Lucia: ran; body layers not listed (story character);"),
              "");
    EXPECT_EQ(lastNotification(), "Lucia: 2 pieces off");
    sim_clearTranscript();
    // The model passed in is the one the request was made for. It differs from the model the ped
    // has now, so the run stops and tells the player instead of stripping a different character.
    ASSERT_GT(runInWorker([player] { undressing::runTakeOffEverything(player, 0x5EED, "Lucia"); }), 0);
    EXPECT_EQ(lastNotification(), "You changed character before the clothes came off");
}

}  // namespace
