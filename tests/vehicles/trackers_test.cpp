/*
 * Runs the tracker watch against the simulated game and checks what it leaves behind. A case fits
 * parts on a spawned car, sets how the simulator answers removals, hands the car to
 * trackers::watch and steps frames, each followed by trackers::tick. It then reads back the log,
 * the notifications, the parts still on the car and the number of remove calls. The simulator, the
 * watch list and the preset tables are shared by the whole process, so the fixture resets them
 * around each test, and cases that loop clear the transcript on each pass.
 */
#include "vehicles/trackers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/hash.h"
#include "game/models.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"
#include "sim.h"
#include "support/mod_items.h"

namespace {

// The log lines expected below spell this item out as 0x8BC8BE8D, so they depend on which item
// comes first in kTrackerItems.
constexpr uint32_t kTracker = trackers::kTrackerItems[0];
constexpr uint32_t kOddItem = 0x5EEDF00D;  // a part in the tracker slot that is none of the five
constexpr uint32_t kBumper = 0x00B0B0B0;
constexpr uint32_t kBumperSlot = 0x0000B0B0;
// The tests' own preset ids: the game's tables are data this program doesn't carry.
constexpr uint32_t kTrackerPreset = 0x7E000001;
constexpr uint32_t kFreePreset = 0x7E000002;
constexpr uint32_t kOtherBuildStamp = 0x12345678;
constexpr uint32_t kBuildStamp = 0x6AF783D4;
constexpr uint32_t kBuildSize = 0x0B06D000;
constexpr int kFramesPerSecond = 60;
constexpr int kRemoveCallsPerRound = 6;  // the five tracker items and the slot

using mod_items::part;

// Each test starts from the module as it is at load, with a catalog that puts the five tracker items
// and one other part in the tracker slot, and removes the cars it spawned.
struct Trackers : ::testing::Test {
    std::vector<Entity> spawned;
    // Set by makeUnreadable, so that TearDown puts the usual game image back when a test has
    // swapped it.
    bool otherBuild = false;

    void SetUp() override {
        trackers::resetState();
        vmods::resetState();
        models::load();
        std::vector<SimModItem> catalog;
        for (uint32_t item : trackers::kTrackerItems) catalog.push_back(part(item, trackers::kTrackerSlot));
        catalog.push_back(part(kOddItem, trackers::kTrackerSlot));
        catalog.push_back(part(kBumper, kBumperSlot));
        sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
        sim_clearTranscript();
    }
    void TearDown() override {
        // A test may have removed its car already; the car stays in the list and is passed to
        // sim_removeEntity a second time.
        for (const Entity& car : spawned) sim_removeEntity(car);
        if (otherBuild) sim_setGameImage(kBuildStamp, kBuildSize);
        sim_setNativeAvailable(natives::vehicle_mods::kListModItems, 1);
        sim_setModCatalog(nullptr, 0);
        trackers::resetState();
        vmods::resetState();
    }
    // A Banshee with these parts on.
    Entity spawn(const std::vector<uint32_t>& parts) {
        // The parts given are the whole fit, so a car spawned with {kBumper} has nothing in the
        // tracker slot. The car is noted in spawned for TearDown to remove.
        const Vec3 at{10, 10, 30, 0};
        const Entity car = sim_addEntity(SIM_VEHICLE, util::murmurLower("banshee"), &at, 0);
        sim_setVehicleFitted(car, parts.data(), static_cast<int>(parts.size()));
        spawned.push_back(car);
        return car;
    }
    // A game image of another build, and no item list native: nothing can read a tracker.
    void makeUnreadable(bool withList) {
        // The changed stamp takes away the direct reading of the slot. With withList true the
        // game's item list native stays as the one remaining way to see a tracker; with false
        // there is none. vmods is reset after the image changes, so it starts over on the new one.
        sim_setGameImage(kOtherBuildStamp, kBuildSize);
        otherBuild = true;
        vmods::resetState();
        sim_setNativeAvailable(natives::vehicle_mods::kListModItems, withList ? 1 : 0);
    }
    // One frame, then the watch step as the vehicle step runs it.
    static void step() {
        // The frame comes first, so the clock has moved on before the watch looks at it.
        sim_runFrames(1);
        trackers::tick(util::nowSeconds());
    }
    static void runFor(double seconds) {
        // The frame count is cut to a whole number: 0.5 s gives 30 frames, 6 s gives 360.
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) step();
    }
    static bool fitted(const Entity& car, uint32_t item) {
        uint32_t items[64];
        const int count = sim_vehicleFitted(car, items, 64);
        // Both bounds are needed: a count above 64 would otherwise run the loop past the end of
        // the array.
        for (int i = 0; i < count && i < 64; ++i)
            if (items[i] == item) return true;
        return false;
    }
    // The text may be just a piece of a line: the prefix the log puts in front is left out here. A
    // negative index means no line has it.
    static bool logged(const char* text) { return sim_findLog(text, 0) >= 0; }
    static std::vector<std::string> notifications() {
        std::vector<std::string> shown;
        for (int i = 0; i < sim_notificationCount(); ++i) shown.emplace_back(sim_notification(i));
        return shown;
    }
    // The one notification a case expects, none for "".
    static std::vector<std::string> noticesOf(const char* notice) {
        // A list holding "" would expect one blank notification, so the empty text has to become
        // an empty list.
        return *notice ? std::vector<std::string>{notice} : std::vector<std::string>{};
    }
    // The simulator's count keeps running, so cases take it before the watch and compare the
    // difference.
    static uint64_t removeCalls() { return sim_nativeCallsOf(natives::vehicle_mods::kRemoveModItem); }
};

TEST_F(Trackers, ASpawnedCarWithoutATrackerIsCheckedAfterATenthThenAtOnePointSixAndFivePointOneSeconds) {
    ASSERT_NE(models::findByKey(models::kVehicles, util::murmurLower("banshee")), nullptr);
    const Entity car = spawn({kBumper});
    const double start = util::nowSeconds();
    // After the car come whether to keep its look, the name to show and whether the player asked
    // by hand. An empty name falls back to the model's, here "Banshee".
    trackers::watch(car, false, "", false);
    std::vector<double> checks;
    const uint64_t removesBefore = removeCalls();
    uint64_t lists = sim_nativeCallsOf(natives::vehicle_mods::kListModItems);
    // Seven seconds are 420 frames, which leaves almost two seconds after the last expected check
    // for a fourth to show up.
    for (int frame = 0; frame < 7 * kFramesPerSecond; ++frame) {
        step();
        const uint64_t now = sim_nativeCallsOf(natives::vehicle_mods::kListModItems);
        // A check is seen from outside, as a frame in which the item list native was called.
        // Several calls in one frame still count as one check.
        if (now != lists) checks.push_back(util::nowSeconds() - start);
        lists = now;
    }
    const double expected[] = {0.1, 1.6, 5.1};
    ASSERT_EQ(checks.size(), 3u);
    // The window runs from 0.005 s before the expected time to 0.055 s after it, because a check
    // can only fall on a frame and may come a few frames late. The first one passes between 0.095
    // and 0.155 s.
    for (size_t i = 0; i < checks.size(); ++i) EXPECT_NEAR(checks[i], expected[i] + 0.025, 0.03) << "check " << i;
    EXPECT_TRUE(logged("trackers: Banshee (banshee): no tracker"));
    EXPECT_TRUE(notifications().empty());
    EXPECT_TRUE(trackers::watched().empty());
    // A car that shows no tracker must not get even one round of remove calls.
    EXPECT_EQ(removeCalls(), removesBefore);
}

TEST_F(Trackers, RemoveTrackerOnACarWithoutOneSaysSoOnce) {
    const Entity car = spawn({kBumper});
    trackers::watch(car, true, "", true);
    runFor(6);
    EXPECT_EQ(notifications(), std::vector<std::string>{"Banshee has no tracker"});
    EXPECT_TRUE(trackers::watched().empty());
}

TEST_F(Trackers, ATrackerTheGamePutsBackIsRemovedAgain) {
    const Entity car = spawn({kBumper, kTracker});
    // The game puts the tracker back once, 30 frames (half a second) after it is removed.
    sim_setModItemReturn(car, kTracker, kFramesPerSecond / 2, 1);
    const uint64_t before = removeCalls();
    trackers::watch(car, false, "", false);
    // The tracker comes off for good only at the second removal, and the last log line wanted
    // below comes five seconds after that, so six seconds could be too short.
    runFor(8);
    EXPECT_TRUE(logged("trackers: Banshee: tracker 0x8BC8BE8D fitted"));
    EXPECT_TRUE(logged("trackers: Banshee: tracker 0x8BC8BE8D fitted again"));
    EXPECT_TRUE(logged("trackers: Banshee (banshee): tracker off, still off 5 s later"));
    EXPECT_FALSE(fitted(car, kTracker));
    EXPECT_TRUE(fitted(car, kBumper));
    EXPECT_TRUE(notifications().empty());
    // Two rounds of six calls, 12 in all: one for the tracker fitted at the start and one for its
    // return.
    EXPECT_EQ(removeCalls() - before, 2u * kRemoveCallsPerRound);
}

TEST_F(Trackers, AStuckTrackerMakesAPlainCarTrackerFreeWhileAPoliceVersionKeepsItsLook) {
    // Where the tracker-free preset comes from: nowhere (the tables as they ship), the presets the
    // game lists for the car, or the model's own pairs when the car lists none.
    enum Tables { kNone, kListed, kModelPair, kStrippingOnly };
    struct Case {
        const char* what;
        bool keepLook;
        Tables tables;
        uint32_t preset;  // the preset the car ends on
        const char* logLine;
        int rounds;          // rounds of remove calls
        const char* notice;  // "" for none
    };
    const char* const kFreed = "trackers: Banshee: the remove call left it on, tracker-free preset 0x7E000002 put on";
    const char* const kRefused = "Couldn't remove the tracker from Banshee (the game refused)";
    // Where a tracker-free preset can be used, it takes the place of the third try: 2 rounds make
    // 12 calls, against 18 for 3 rounds. The police version has such a preset listed too, but
    // keepLook rules it out, so it goes through all three tries and the player is told.
    const Case cases[] = {
        {"plain car", false, kListed, kFreePreset, kFreed, 2, ""},
        {"plain car, by its model", false, kModelPair, kFreePreset, kFreed, 2, ""},
        {"plain car, no tables", false, kNone, 0,
         "trackers: Banshee: every preset of banshee has a tracker; only the remove call is left", 3, kRefused},
        {"police version", true, kListed, 0, "trackers: Banshee (banshee): tracker 0x8BC8BE8D stays on after 3 tries",
         3, kRefused},
        // A tracker-free preset that takes the body off would leave the car a shell: never chosen.
        {"plain car, its only tracker-free preset strips the body", false, kStrippingOnly, 0,
         "trackers: Banshee: every preset of banshee has a tracker; only the remove call is left", 3, kRefused},
    };
    // Given to the module as tracker-free just like kFreePreset, yet the case expects it to be
    // passed over and the third round to be made.
    constexpr uint32_t kStrippingFree = 0x526BC3A0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also drops the tables of the case before, which kNone relies on since it sets none of
        // its own.
        trackers::resetState();
        // The three lists are the presets with a tracker, those without one, and pairs of a model
        // and its tracker-free preset.
        if (c.tables == kListed) trackers::setPresetTables({kTrackerPreset}, {kFreePreset}, {});
        // The pairs are keyed by joaat of the model name, while the car itself is spawned by the
        // murmurLower hash.
        if (c.tables == kModelPair)
            trackers::setPresetTables({kTrackerPreset}, {kFreePreset}, {{util::joaat("banshee"), kFreePreset}});
        if (c.tables == kStrippingOnly)
            trackers::setPresetTables({kTrackerPreset}, {kStrippingFree},
                                      {{util::joaat("banshee"), kStrippingFree}});
        sim_clearTranscript();
        const Entity car = spawn({kBumper, kTracker});
        // For kModelPair just the first entry is passed on, so the car lists no tracker-free
        // preset and the module has to go to the model's pair.
        const uint32_t listed[] = {kTrackerPreset, c.tables == kStrippingOnly ? kStrippingFree : kFreePreset};
        sim_setVehiclePresets(car, listed, c.tables == kModelPair ? 1 : 2);
        // Holds the bumper and no tracker, so putting it on is what gets the stuck tracker off.
        sim_definePreset(kFreePreset, 0, &kBumper, 1, 0);
        // No delay and no limit: the tracker is back at once after each removal, which is how a
        // stuck one looks.
        sim_setModItemReturn(car, kTracker, 0, -1);
        const uint64_t before = removeCalls();
        trackers::watch(car, c.keepLook, "", false);
        runFor(6);
        EXPECT_EQ(sim_vehicleAppliedPreset(car), c.preset);
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_EQ(removeCalls() - before, static_cast<uint64_t>(c.rounds * kRemoveCallsPerRound));
        EXPECT_EQ(fitted(car, kTracker), c.preset == 0);
        EXPECT_EQ(notifications(), noticesOf(c.notice));
        EXPECT_TRUE(trackers::watched().empty());
    }
}

TEST_F(Trackers, ADeletedCarsEntryGoesAtTheNextFrame) {
    const Entity car = spawn({kTracker});
    trackers::watch(car, false, "", false);
    ASSERT_EQ(trackers::watched().size(), 1u);
    sim_removeEntity(car);
    // One frame is about 0.017 s, well before the first check at 0.1 s, so the entry goes because
    // the car is gone and not as the outcome of a check.
    step();
    EXPECT_TRUE(trackers::watched().empty());
}

TEST_F(Trackers, ACarWatchedTwiceHasOneEntryAndNoTrackersOffWatchesOnlyByHand) {
    const Entity car = spawn({kTracker});
    trackers::watch(car, false, "", false);
    trackers::watch(car, false, "", false);
    // Asking by hand for a car already watched turns its entry into a by-hand one instead of
    // adding a second.
    trackers::watch(car, true, "", true);
    ASSERT_EQ(trackers::watched().size(), 1u);
    EXPECT_TRUE(trackers::watched()[0].byHand);
    EXPECT_EQ(trackers::watched()[0].name, "Banshee");

    const Entity other = spawn({kTracker});
    // Turning this off stops new automatic watches: the next call adds nothing, the by-hand one
    // after it does, and the entry made earlier stays.
    trackers::autoRemove() = false;
    trackers::watch(other, false, "Other", false);
    EXPECT_EQ(trackers::watched().size(), 1u);
    trackers::watch(other, true, "Other", true);
    EXPECT_EQ(trackers::watched().size(), 2u);
}

TEST_F(Trackers, AnotherPartInTheTrackerSlotIsRemovedToo) {
    struct Case {
        bool sticks;
        bool byHand;
        const char* logLine;
        const char* notice;  // "" for none
    };
    const char* const kUnknownStays = "trackers: Police Banshee (banshee): tracker 0x5EEDF00D stays on after 3 tries "
                                      "(not a known tracker item: the slot reader may be off)";
    // A known tracker that sticks is reported to the player even on an automatic watch, as the
    // test above shows; an unknown part is reported only when the player asked.
    const Case cases[] = {
        {false, false, "trackers: Police Banshee (banshee): tracker off, still off 5 s later", ""},
        {true, false, kUnknownStays, ""},
        // The player who asked is told, whatever the part is.
        {true, true, kUnknownStays, "Couldn't remove the tracker from Police Banshee (the game refused)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sticks ? (c.byHand ? "sticks, by hand" : "sticks") : "comes off");
        sim_clearTranscript();
        const Entity car = spawn({kOddItem});
        if (c.sticks) sim_setModItemReturn(car, kOddItem, 0, -1);
        const uint64_t before = removeCalls();
        trackers::watch(car, true, "Police Banshee", c.byHand);
        runFor(6);
        EXPECT_TRUE(logged("trackers: Police Banshee: tracker 0x5EEDF00D fitted"));
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_EQ(fitted(car, kOddItem), c.sticks);
        // The part found in the slot is removed by its own hash on top of the usual six calls, so
        // a round is 7: 7 calls when it comes off, 21 when it sticks.
        EXPECT_EQ(removeCalls() - before, static_cast<uint64_t>((c.sticks ? 3 : 1) * (kRemoveCallsPerRound + 1)));
        EXPECT_EQ(notifications(), noticesOf(c.notice));
    }
}

TEST_F(Trackers, WhereNothingReadsTheTrackerTheWatchEndsAtItsFirstCheck) {
    struct Case {
        bool byHand;
        const char* logLine;
        int rounds;
        const char* notice;
    };
    const Case cases[] = {
        {false, "trackers: Banshee (banshee): no preset of its kit has a tracker", 0, ""},
        {true, "trackers: Banshee (banshee): remove call made (the slot can't be read to confirm)", 1,
         "Remove Tracker done on Banshee (this game build can't confirm it)"},
    };
    makeUnreadable(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byHand ? "by hand" : "spawned");
        sim_clearTranscript();
        const Entity car = spawn({kTracker});
        const uint64_t before = removeCalls();
        trackers::watch(car, c.byHand, "", c.byHand);
        // Long enough for the check at 0.1 s and too short for the one at 1.6 s, so an empty list
        // means the first check ended the watch.
        runFor(0.5);
        EXPECT_TRUE(trackers::watched().empty());
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_EQ(removeCalls() - before, static_cast<uint64_t>(c.rounds * kRemoveCallsPerRound));
        EXPECT_EQ(notifications(), noticesOf(c.notice));
    }
}

TEST_F(Trackers, OnAnotherBuildTheGamesItemListShowsTheTrackerAndItsAbsenceAfterwards) {
    makeUnreadable(true);
    const Entity car = spawn({kBumper, kTracker});
    trackers::watch(car, true, "", true);
    runFor(6);
    EXPECT_FALSE(fitted(car, kTracker));
    EXPECT_TRUE(logged("trackers: Banshee: tracker off"));
    EXPECT_TRUE(logged("trackers: Banshee (banshee): tracker off, still off 5 s later"));
    EXPECT_EQ(notifications(), std::vector<std::string>{"Tracker removed from Banshee"});
}

TEST_F(Trackers, TheRowsValueSaysWhetherATrackerIsOn) {
    const Entity withTracker = spawn({kBumper, kTracker});
    const Entity without = spawn({kBumper});
    const Entity gone = spawn({kTracker});
    sim_removeEntity(gone);
    // "Fitted" and "None" come from a reading of the slot, "" stands for no car, and "?" for a car
    // whose slot gives no usable answer.
    EXPECT_EQ(trackers::statusText(withTracker), "Fitted");
    EXPECT_EQ(trackers::statusText(without), "None");
    EXPECT_EQ(trackers::statusText(gone), "");
    EXPECT_EQ(trackers::statusText(Entity{}), "");
    // A slot reader that answers the slot's own hash is reading something else: no answer.
    std::vector<SimModItem> catalog;
    for (uint32_t item : trackers::kTrackerItems) catalog.push_back(part(item, trackers::kTrackerSlot));
    catalog.push_back(part(trackers::kTrackerSlot, trackers::kTrackerSlot));
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
    const Entity ownHash = spawn({trackers::kTrackerSlot});
    EXPECT_EQ(trackers::statusText(ownHash), "?");
    // The same car read "Fitted" above, so the change comes from the lost reading and not from its
    // parts.
    makeUnreadable(false);
    EXPECT_EQ(trackers::statusText(withTracker), "?");
}

// A tracker that the game puts back after every removal ends the watch after four remove calls; the
// player who asked by hand was told it came off, so is told that it didn't after all.
TEST_F(Trackers, RemoveTrackerOnACarWhoseTrackerKeepsComingBackSaysItFailed) {
    const Entity car = spawn({kBumper, kTracker});
    sim_setModItemReturn(car, kTracker, kFramesPerSecond / 2, -1);
    const uint64_t before = removeCalls();
    trackers::watch(car, true, "", true);
    runFor(8);
    EXPECT_TRUE(logged("trackers: Banshee (banshee): the game keeps putting tracker 0x8BC8BE8D back"));
    EXPECT_EQ(removeCalls() - before, 4u * kRemoveCallsPerRound);
    // Order counts: the success comes first, then the failure. The outer parentheses keep the
    // macro from splitting the list at its comma.
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Tracker removed from Banshee",
                                                         "Couldn't remove the tracker from Banshee (the game refused)"}));
    EXPECT_TRUE(trackers::watched().empty());
}

}  // namespace
