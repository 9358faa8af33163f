// The Mod Shop's fitting as product code in the simulated game on build 1.0.2.1: a fit checked 0.4 s
// later, the fallback to the game's add routine, a part that doesn't show, Back to Stock, Full
// Upgrade and its pick, Random Look, the tires, a vehicle gone mid-batch and the catalog by slot.
#include "vehicles/modshop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/file_writer.h"
#include "core/files.h"
#include "core/hash.h"
#include "core/log.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"
#include "modshop_support.h"
#include "sim.h"
#include "support/mod_items.h"
#include "vehicles/modshop_parts.h"

namespace {

using modshop_support::notified;
using mod_items::filedPart;

using Items = std::vector<uint32_t>;

constexpr uint32_t kKit = 0x4B170001;
constexpr uint32_t kSpoilerSlot = 0x00C0FFEE;
constexpr uint32_t kBumperSlot = 0x00B0B0B0;
constexpr uint32_t kSkirtSlot = 0x00D0D0D0;
constexpr uint32_t kEngineSlot = 0x00E0E0E0;
// The A parts are on the fixture's car from the start and the B parts are what the tests change
// to. The skirt's B part is in the catalog but not in the car's kit, which leaves that slot
// without a choice.
constexpr uint32_t kSpoilerA = 0x1A000001, kSpoilerB = 0x1A000002;
constexpr uint32_t kBumperA = 0x1A000003, kBumperB = 0x1A000004;
constexpr uint32_t kSkirtA = 0x1A000005, kSkirtB = 0x1A000006;
// Stage 3 stands before Level 3, so the two share the highest number and the pick between them
// shows that the first wins.
constexpr uint32_t kEngine2 = 0x1A000007, kEngineStage3 = 0x1A000008, kEngine3 = 0x1A000009;
constexpr uint32_t kBoostA = 0x1A00000A, kBoostB = 0x1A00000B;
// The groups decide what the actions touch: Body slots are open to Random Look, Performance slots
// to Full Upgrade. The bumper parts have no P lines, so they go by their hash.
constexpr char kPartLines[] =
    "S|C0FFEE|Body|Spoiler\n"
    "S|B0B0B0|Body|Bumper\n"
    "S|D0D0D0|Lights|Skirt Lights\n"
    "S|E0E0E0|Performance|Engine\n"
    "P|1A000001|Carbon Spoiler\n"
    "P|1A000002|Race Spoiler\n"
    "P|1A000007|Engine Level 2\n"
    "P|1A000008|Engine Stage 3\n"
    "P|1A000009|Engine Level 3\n"
    "P|1A00000A|Turbo Stage 1\n"
    "P|1A00000B|Turbo Stage 2\n";

// The slot is the hash of a name, so its line in the parts file is formatted from this value and
// the two can't drift apart.
uint32_t boostSlot() { return util::joaat("boost"); }

// The file's lines, with boost a Performance slot that Full Upgrade leaves alone.
std::string partsFile() { return kPartLines + util::formatPlain("S|%X|Performance|Boost\n", boostSlot()); }


// Each test starts in a tailgater with the A parts on, the names of partsFile() and an empty
// transcript. Time passes only through runFrames(), so delayed checks don't happen until a test
// runs frames.
struct ModShop : ::testing::Test {
    Entity car;

    void SetUp() override {
        modshop_support::resetGameAndModShop();
        models::load();
        // Written after the reset, so the first lookup of the test reads these lines.
        ASSERT_TRUE(util::writeFile(util::dataDir() + L"vehicle_parts.txt", partsFile()));
        sim_setModCatalog(nullptr, 0);
        std::vector<SimModItem> catalog;
        for (const uint32_t item : {kSpoilerA, kSpoilerB}) catalog.push_back(filedPart(item, kSpoilerSlot));
        for (const uint32_t item : {kBumperA, kBumperB}) catalog.push_back(filedPart(item, kBumperSlot));
        for (const uint32_t item : {kSkirtA, kSkirtB}) catalog.push_back(filedPart(item, kSkirtSlot));
        for (const uint32_t item : {kEngine2, kEngineStage3, kEngine3}) catalog.push_back(filedPart(item, kEngineSlot));
        for (const uint32_t item : {kBoostA, kBoostB}) catalog.push_back(filedPart(item, boostSlot()));
        sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
        car = addCar({kSpoilerA, kBumperA, kSkirtA});
        sim_setPedInVehicle(sim_playerPed(), car, -1);
        // Comes last so that the set-up's own lines aren't counted by tests that expect no
        // notification.
        sim_clearTranscript();
    }
    void TearDown() override {
        modshop_support::forgetModShop();
    }
    // A tailgater whose kit lists the four slots and boost, with these parts on.
    static Entity addCar(const Items& fitted) {
        const Vec3 at{10, 10, 30, 0};
        const Entity vehicle = sim_addEntity(SIM_VEHICLE, util::murmurLower("tailgater"), &at, 0);
        const Items slots{kSpoilerSlot, kBumperSlot, kSkirtSlot, kEngineSlot, boostSlot()};
        sim_setVehicleKit(vehicle, kKit, slots.data(), static_cast<int>(slots.size()));
        // Ten parts in all, 2+2+1+3+2, the figures Full Upgrade logs later. The one skirt part is
        // what makes that slot a slot without a choice.
        const std::pair<uint32_t, Items> parts[] = {{kSpoilerSlot, {kSpoilerA, kSpoilerB}},
                                                    {kBumperSlot, {kBumperA, kBumperB}},
                                                    {kSkirtSlot, {kSkirtA}},
                                                    {kEngineSlot, {kEngine2, kEngineStage3, kEngine3}},
                                                    {boostSlot(), {kBoostA, kBoostB}}};
        for (const auto& [slot, list] : parts)
            sim_setVehicleKitParts(vehicle, slot, list.data(), static_cast<int>(list.size()));
        sim_setVehicleFitted(vehicle, fitted.data(), static_cast<int>(fitted.size()));
        return vehicle;
    }
    // Frames with the shop's step after each, as the vehicle step runs it.
    static void runFrames(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            // The frame comes first so that tick() gets the time after it.
            sim_runFrames(1);
            modshop::tick(util::nowSeconds());
        }
    }
    // The game runs at 60 frames a second, so 0.5 s is 30 frames. Rounding matters, as a product
    // such as 0.15 * 60 may fall just under 9 and a plain cast would lose a frame.
    static void run(double seconds) { runFrames(static_cast<int>(std::lround(seconds * 60))); }
    // Sorted by hash, so the order in which parts were fitted doesn't matter; expected lists must
    // be written in rising order. The count is capped at the buffer's 32 before it is used as a
    // length.
    static Items fitted(const Entity& vehicle) {
        uint32_t items[32] = {};
        const int count = sim_vehicleFitted(vehicle, items, 32);
        Items list(items, items + std::min(count, 32));
        std::sort(list.begin(), list.end());
        return list;
    }
    static bool logged(const std::string& text) { return sim_findLog(("[Quorvane] " + text).c_str(), 0) >= 0; }
};

// Fits made in one frame come due together: their checks run a share a frame, in order, and the
// batch tells its count once, as when they all ran at once.
TEST_F(ModShop, ManyChecksDueTogetherRunAShareAFrame) {
    constexpr int kFits = 50;
    std::vector<SimModItem> catalog;
    Items slots;
    for (int i = 0; i < kFits; ++i) {
        // Item i belongs in slot i, so each fit has a slot of its own and none replaces another's.
        catalog.push_back(filedPart(0x1C000000u + static_cast<uint32_t>(i), 0x00F00000u + static_cast<uint32_t>(i)));
        slots.push_back(0x00F00000u + static_cast<uint32_t>(i));
    }
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
    sim_setVehicleKit(car, kKit, slots.data(), kFits);
    // The batch joins the fifty fits into one count; it is closed before any frame runs, so no
    // check can come due while it is still open.
    modshop::beginBatch("Many");
    for (int i = 0; i < kFits; ++i) modshop::fit(car, slots[static_cast<size_t>(i)], catalog[static_cast<size_t>(i)].item, false);
    modshop::endBatch();
    int framesChecking = 0;
    int mostInAFrame = 0;
    // Stops at the batch's notification, or after 120 frames, two seconds, if it doesn't come.
    for (int frame = 0; frame < 120 && notified("Many: 50 of 50 parts on") == 0; ++frame) {
        sim_runFrames(1);
        // Counted on both sides of tick() alone, so calls made while the frame itself runs aren't
        // taken for checks.
        const int before = sim_gameRoutineCalls(SIM_ROUTINE_ITEM_IN_SLOT);
        modshop::tick(util::nowSeconds());
        const int checks = sim_gameRoutineCalls(SIM_ROUTINE_ITEM_IN_SLOT) - before;
        framesChecking += checks > 0;
        mostInAFrame = std::max(mostInAFrame, checks);
    }
    EXPECT_EQ(notified("Many: 50 of 50 parts on"), 1);
    EXPECT_TRUE(logged("mod shop: Many: 50 of 50 parts in their slots"));
    EXPECT_LE(mostInAFrame, static_cast<int>(modshop::kChecksPerFrame));
    // Together with the limit above, this shows the work was really spread out: fifty checks over
    // at least three frames.
    EXPECT_GE(framesChecking, 3);
}

TEST_F(ModShop, AFitIsMadeWithTheFitNativeAndCheckedInItsSlot) {
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    EXPECT_TRUE(logged("mod shop: Spoiler Race Spoiler: 1A000001 -> 1A000002 (fit native)"));
    // The native takes the vehicle as its two words, then the part and a 0.
    const std::vector<uint64_t> words = {car.w0, car.w1, kSpoilerB, 0};
    uint64_t args[4] = {};
    ASSERT_EQ(sim_lastNativeArgs(natives::vehicle_mods::kFitModItem, args, 4), 4);
    EXPECT_EQ(std::vector<uint64_t>(args, args + 4), words);
    // The old spoiler is taken off with one call of its own; the bumper and the skirt are left on.
    EXPECT_EQ(sim_nativeCallsOf(natives::vehicle_mods::kRemoveModItem), 1u);
    EXPECT_EQ(fitted(car), (Items{kSpoilerB, kBumperA, kSkirtA}));
    // The record holds what was in the slot before the change, and only for slots that were
    // changed.
    EXPECT_EQ(modshop::stockRecord(car, false)->items, (std::map<uint32_t, uint32_t>{{kSpoilerSlot, kSpoilerA}}));
    // Half a second takes in the check at 0.4 s. A check that finds the part says nothing, hence
    // the two expectations of silence.
    run(0.5);
    EXPECT_FALSE(logged("mod shop: Spoiler: Race Spoiler (1A000002) didn't show"));
    EXPECT_EQ(sim_notificationCount(), 0);

    // Again: nothing to do, so nothing is logged or checked.
    const int lines = sim_logCount();
    // The part is already in its slot, so the call ends before the native, the log line and the
    // check.
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    EXPECT_EQ(sim_logCount(), lines);
    EXPECT_EQ(modshop::slotItemCached(car, kSpoilerSlot), kSpoilerB);
}

TEST_F(ModShop, APartTheFitNativeDoesntTakeGoesOnWithTheGamesAddOnce) {
    // With -1 and 1 the fit native leaves the slot empty while the game's add still works; with -1
    // and 0, as in the next test, neither takes the part.
    sim_setModSlotRefusal(car, kSpoilerSlot, -1, 1);
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    // The check at 0.4 s finds the slot empty and calls the add, so the part is on by the end of
    // this run.
    run(0.5);
    EXPECT_TRUE(logged("mod shop: Spoiler: 1A000002 wasn't taken by the fit native (the slot holds 00000000): the "
                       "game's add instead"));
    EXPECT_EQ(fitted(car), (Items{kSpoilerB, kBumperA, kSkirtA}));
    // The add gets a check of its own, and this run is long enough for it to pass in silence.
    run(0.5);
    EXPECT_FALSE(logged("mod shop: Spoiler: Race Spoiler (1A000002) didn't show"));
    EXPECT_EQ(sim_notificationCount(), 0);
}

TEST_F(ModShop, APartNothingTakesIsLoggedAndToldOnceARun) {
    sim_setModSlotRefusal(car, kSpoilerSlot, -1, 0);
    sim_setModSlotRefusal(car, kBumperSlot, -1, 0);
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    // A full second leaves room for the first check, the fallback to the add and the check after
    // that.
    run(1);
    EXPECT_TRUE(logged("mod shop: Spoiler: Race Spoiler (1A000002) didn't show in its slot (it holds 00000000)"));
    EXPECT_EQ(notified("The game didn't take Race Spoiler on this vehicle (some parts and vehicles can't be changed)"),
              1);
    modshop::fit(car, kBumperSlot, kBumperB, true);
    run(1);
    // The bumper fails in the same way, but the player was already told, so the count stays at 1.
    EXPECT_EQ(sim_notificationCount(), 1);
}

TEST_F(ModShop, BackToStockPutsTheStockPartsBackInABatch) {
    // Nothing was changed yet, so there is no record to go back to and no batch is started.
    modshop::backToStock();
    EXPECT_EQ(notified("Quorvane hasn't changed this vehicle's parts"), 1);
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    modshop::fit(car, kBumperSlot, kBumperB, false);
    // A fit of part 0 empties the slot, and the record keeps the skirt part that was there.
    modshop::fit(car, kSkirtSlot, 0, false);
    run(0.5);
    EXPECT_EQ(fitted(car), (Items{kSpoilerB, kBumperB}));
    // A second change of a slot keeps its first stock part.
    modshop::fit(car, kSpoilerSlot, kSpoilerA, false);
    // Were the stock part recorded again at each change, the result could depend on the last fit.
    // The record still says A, and that is what goes back on below.
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    run(0.5);

    // The skirt slot now takes nothing, so of the three changed slots only the spoiler and the
    // bumper get their parts back.
    sim_setModSlotRefusal(car, kSkirtSlot, -1, 0);
    modshop::backToStock();
    run(1);
    EXPECT_EQ(fitted(car), (Items{kSpoilerA, kBumperA}));
    EXPECT_EQ(notified("Back to Stock: 2 of 3 parts on"), 1);
    EXPECT_TRUE(logged("mod shop: Back to Stock: 2 of 3 parts in their slots"));

    // The slot works again. The record outlived the failed try, and only the slot that still
    // differs from it is fitted: 1 of 1, not 3.
    sim_setModSlotRefusal(car, kSkirtSlot, 0, 1);
    modshop::backToStock();
    run(1);
    EXPECT_EQ(fitted(car), (Items{kSpoilerA, kBumperA, kSkirtA}));
    EXPECT_EQ(notified("Back to Stock: 1 of 1 parts on"), 1);
    // The record is still there but nothing differs from it, which is told in other words than
    // having no record at all.
    modshop::backToStock();
    EXPECT_EQ(notified("Already on its own parts"), 1);
}

TEST_F(ModShop, TheSeventhVehicleChangedDropsTheFirstsStockParts) {
    std::vector<Entity> cars{car};
    for (int i = 0; i < 6; ++i) cars.push_back(addCar({kSpoilerA}));
    // Seven vehicles are changed in order while records are kept for six, so the oldest, that of
    // the fixture's car, makes way.
    for (const Entity& each : cars) modshop::fit(each, kSpoilerSlot, kSpoilerB, false);
    EXPECT_EQ(modshop::stockRecord(cars[0], false), nullptr);
    EXPECT_NE(modshop::stockRecord(cars[1], false), nullptr);
    // The player still sits in the first car. It was changed, but with its record gone it is told
    // as unchanged.
    modshop::backToStock();
    EXPECT_EQ(notified("Quorvane hasn't changed this vehicle's parts"), 1);
    for (size_t i = 1; i < cars.size(); ++i) sim_removeEntity(cars[i]);
}

// bestPart() returns a place in the list, not a part. In {1, 2, 3} the numbers are 2, 3 and 3, so
// place 1 wins. In {4, 8, 9} there is no number, so the last wins. {1, 5} shows that Stage 4 Level
// 1 doesn't count as 4, or it would beat Level 2. {5, 6} shows that capitals are read too. In {7,
// 4} Level two has no digits but still beats Plain.
TEST(FullUpgradePick, TheFirstPartWithTheHighestNumberElseTheLast) {
    modshop_parts::resetPartNamesState();
    ASSERT_TRUE(util::writeFile(util::dataDir() + L"vehicle_parts.txt",
                                "S|1|Performance|X\nP|1|Engine Level 2\nP|2|Engine Stage 3\nP|3|Engine Level 3\n"
                                "P|4|Plain\nP|5|Stage 4 Level 1\nP|6|TIER 7\nP|7|Level two\n"));
    const struct {
        Items parts;
        size_t best;
    } cases[] = {
        {{1, 2, 3}, 1}, {{4, 8, 9}, 2}, {{1, 5}, 0}, {{5, 6}, 1}, {{7, 4}, 0}, {{9}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(modshop::bestPart(c.parts), c.best) << c.parts.size() << " " << c.best;
    // No fixture cleans up here, so the test removes its file and forgets the names itself.
    DeleteFileW((util::dataDir() + L"vehicle_parts.txt").c_str());
    modshop_parts::resetPartNamesState();
}

TEST_F(ModShop, FullUpgradeFitsTheBestPartOfEachUpgradeSlot) {
    modshop::fullUpgrade();
    // Stage 3 and Level 3 both have the number 3; the first in the kit's list is chosen.
    EXPECT_TRUE(logged("mod shop: Full Upgrade: Engine (00E0E0E0): Engine Stage 3 (1A000008) of 3"));
    EXPECT_TRUE(logged("mod shop: Tailgater: 5 slots, 5 with parts listed, 10 parts: Spoiler=2 Bumper=2 Skirt "
                       "Lights=1 Engine=3 Boost=2"));
    // Boost is in the Performance group and has a better part to offer, but Full Upgrade passes it
    // over.
    EXPECT_FALSE(logged("mod shop: Full Upgrade: Boost"));
    run(0.5);
    EXPECT_EQ(fitted(car), (Items{kSpoilerA, kBumperA, kSkirtA, kEngineStage3}));
    EXPECT_EQ(notified("Full Upgrade: 1 of 1 parts on"), 1);
    // The engine holds its best part already, so no batch is started; the one slot it mentions is
    // again the engine's.
    modshop::fullUpgrade();
    EXPECT_EQ(notified("Already fully upgraded (1 slots)"), 1);

    // This vehicle's only slot is in the Body group, so there is nothing for Full Upgrade to
    // choose from.
    const Entity bare = addCar({});
    const Items none{kSpoilerSlot};
    sim_setVehicleKit(bare, kKit, none.data(), 1);
    sim_setPedInVehicle(sim_playerPed(), bare, -1);
    modshop::fullUpgrade();
    EXPECT_EQ(notified("The game lists no upgrade parts for this vehicle"), 1);
    sim_removeEntity(bare);
}

TEST_F(ModShop, AVehicleGoneBeforeItsChecksIsToldNotCountedAsPartsOn) {
    // With the vehicle stripped first, the stock part recorded for both slots is 0. Going back to
    // stock then means two empty slots, and a vehicle that is gone must not pass for that.
    sim_setVehicleFitted(car, nullptr, 0);
    modshop::fit(car, kSpoilerSlot, kSpoilerB, false);
    modshop::fit(car, kBumperSlot, kBumperB, false);
    modshop::backToStock();  // both slots were empty
    // Removed before any frame runs, so all the checks find the vehicle gone.
    sim_removeEntity(car);
    run(1);
    EXPECT_EQ(notified("Back to Stock: the vehicle was gone before its parts could be checked"), 1);
    EXPECT_EQ(notified("Back to Stock: 0 of 2 parts on"), 0);
}

TEST_F(ModShop, RandomLookChangesOnlyLookSlotsWithAChoice) {
    modshop::randomLook();
    // The pick is random, so the test looks for what must not be logged: the skirt has one part
    // and no choice, and Engine and Boost are not look slots.
    for (int i = 0; i < sim_logCount(); ++i) {
        const std::string line = sim_logLine(i);
        EXPECT_EQ(line.find("mod shop: Skirt Lights"), std::string::npos) << line;
        EXPECT_EQ(line.find("mod shop: Engine"), std::string::npos) << line;
        EXPECT_EQ(line.find("mod shop: Boost"), std::string::npos) << line;
    }
    const Items on = fitted(car);
    // Either spoiler may have been picked, but exactly one has to be on: not both, and not none.
    EXPECT_TRUE(std::count(on.begin(), on.end(), kSpoilerA) + std::count(on.begin(), on.end(), kSpoilerB) == 1);
    EXPECT_TRUE(std::count(on.begin(), on.end(), kSkirtA) == 1);
}

TEST_F(ModShop, ActionsNeedAVehicleAndTheModItemNatives) {
    // The player is in a vehicle here, so the notice comes from the missing native alone.
    sim_setNativeAvailable(natives::vehicle_mods::kFitModItem, 0);
    modshop::fullUpgrade();
    EXPECT_EQ(notified("This game build doesn't have the mod item natives"), 1);
    sim_setNativeAvailable(natives::vehicle_mods::kFitModItem, 1);
    // An empty entity leaves the player without a vehicle, while the natives are back.
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    for (void (*action)() : {modshop::backToStock, modshop::fullUpgrade, modshop::randomLook, modshop::fixTires})
        action();
    // One notice for each of the four actions, so none of them goes on without a vehicle.
    EXPECT_EQ(notified("Get in a vehicle first"), 4);
    EXPECT_EQ(fitted(car), (Items{kSpoilerA, kBumperA, kSkirtA}));
}

TEST_F(ModShop, ARemovalIsCheckedAndAnEmptySlotNeedsNone) {
    // removeSelected() acts on the slot chosen in the shop, so that is set first through the
    // reference.
    modshop::selectedSlot() = kSkirtSlot;
    modshop::removeSelected(car);
    EXPECT_TRUE(logged("mod shop: Skirt Lights off: 1A000005 -> 00000000 (removed)"));
    run(0.5);
    EXPECT_EQ(fitted(car), (Items{kSpoilerA, kBumperA}));
    const int lines = sim_logCount();
    // The slot is empty by now, so the second removal ends without a log line or a check.
    modshop::removeSelected(car);
    EXPECT_EQ(sim_logCount(), lines);
    EXPECT_EQ(sim_notificationCount(), 0);
}

TEST_F(ModShop, FixTiresAndBulletproofTires) {
    sim_setVehicleTireBurst(car, 0);
    sim_setVehicleTireBurst(car, 7);
    modshop::fixTires();
    EXPECT_EQ(sim_vehicleTiresBurst(car), 0u);
    EXPECT_EQ(notified("Tires fixed"), 1);
    modshop::bulletproofTires() = true;
    // A few frames are enough, since the setting is first applied without waiting out the
    // interval.
    run(0.1);
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 0);
    // Kept every 0.5 s.
    natives::vehicle::setTiresCanBurst(car, true);
    run(0.3);
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 1);
    run(0.15);
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 0);
    modshop::bulletproofTires() = false;
    // Turning the setting off isn't enough by itself: this call lets the tires burst again at
    // once, with no frame run.
    modshop::bulletproofChanged();
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 1);
}

// What the rows show is read again 0.3 s after it was read, or at once after a fit in that slot; the
// vehicle's mod record is kept 1 s.
TEST_F(ModShop, TheSlotItemIsKeptForAFewFramesAndTheRecordForASecond) {
    EXPECT_EQ(modshop::slotItemCached(car, kSpoilerSlot), kSpoilerA);
    const Items behind{kSpoilerB, kBumperA, kSkirtA};
    // Changed directly in the game, so the shop isn't told and still shows what it read before. At
    // 0.25 s the old part is shown, at 0.35 s the new one.
    sim_setVehicleFitted(car, behind.data(), static_cast<int>(behind.size()));
    run(0.25);
    EXPECT_EQ(modshop::slotItemCached(car, kSpoilerSlot), kSpoilerA);
    run(0.1);
    EXPECT_EQ(modshop::slotItemCached(car, kSpoilerSlot), kSpoilerB);
    // No frames run before the next look, so the fit itself must bring the kept value up to date.
    modshop::fit(car, kSpoilerSlot, kSpoilerA, false);
    EXPECT_EQ(modshop::slotItemCached(car, kSpoilerSlot), kSpoilerA);

    // A vehicle gone keeps its record until the second is over.
    modshop::forgetRecord();
    ASSERT_NE(modshop::cachedRecord(car), nullptr);
    sim_removeEntity(car);
    run(0.9);
    EXPECT_NE(modshop::cachedRecord(car), nullptr);
    run(0.15);
    EXPECT_EQ(modshop::cachedRecord(car), nullptr);
}

// The other versions' parts follow the shop vehicle's model: read when it comes to another model.
TEST_F(ModShop, TheModelsOtherPartsAreReadWhenTheShopVehicleChangesModel) {
    ASSERT_TRUE(util::writeFile(util::dataDir() + L"vehicle_model_parts.txt", "tailgater|1A000002,1A000004\n"));
    modshop::currentVehicle(true);
    EXPECT_EQ(modshop_parts::modelSlotParts(kBumperSlot), (Items{kBumperB}));
    const Vec3 at{20, 10, 30, 0};
    const Entity banshee = sim_addEntity(SIM_VEHICLE, util::murmurLower("banshee"), &at, 0);
    sim_setPedInVehicle(sim_playerPed(), banshee, -1);
    // The banshee has no line in the file, so the tailgater's parts are cleared and nothing takes
    // their place.
    modshop::currentVehicle(false);
    EXPECT_TRUE(modshop_parts::modelSlotParts(kBumperSlot).empty());
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    modshop::currentVehicle(false);
    // Coming back to the first model reads its line again, after the map was emptied in between.
    EXPECT_EQ(modshop_parts::modelSlotParts(kSpoilerSlot), (Items{kSpoilerB}));
    sim_removeEntity(banshee);
    // The fixture's clean-up deletes only vehicle_parts.txt, so this file is removed here.
    DeleteFileW((util::dataDir() + L"vehicle_model_parts.txt").c_str());
}

// The catalog's own slots are sampled: up to 64 items with a slot, one in count / 64 of a large catalog.
TEST_F(ModShop, TheCatalogsSlotsAreTrustedWhenTheGameAgrees) {
    // Of 6400 items one in 6400 / 64 = 100 is asked: places 0, 100, 200 and so on. When every
    // hundredth agrees, all 64 asked do, though most of the catalog doesn't. When every two
    // hundredth agrees, half of them do, and the catalog's slots are given up.
    const struct {
        size_t size;
        size_t agreeingEvery;  // the items whose slot native agrees with the catalog
        const char* line;
        int state;
    } cases[] = {
        {100, 1, "mod shop: catalog 100 mod items; the meta's slot agrees with the game's on 64 of 64: used as it is",
         modshop::kCatalogReady},
        {6400, 100,
         "mod shop: catalog 6400 mod items; the meta's slot agrees with the game's on 64 of 64: used as it is",
         modshop::kCatalogReady},
        {6400, 200,
         "mod shop: catalog 6400 mod items; the meta's slot agrees with the game's on 32 of 64: every item asked "
         "instead",
         modshop::kCatalogAsking},
    };
    for (const auto& c : cases) {
        // Forgets the last case's result, so each catalog is sorted from the start.
        modshop::resetState();
        std::vector<SimModItem> catalog;
        for (size_t i = 0; i < c.size; ++i) {
            SimModItem entry = filedPart(0x2B000000 + static_cast<uint32_t>(i), kSpoilerSlot);
            // paintKind is the slot the native answers with. The remainder is 0 for the items that
            // agree; the others answer with the bumper's slot while the catalog says spoiler.
            if (i % c.agreeingEvery) entry.paintKind = kBumperSlot;
            if (c.size == 100 && i >= 64) entry.paintKind = 0;  // never asked
            catalog.push_back(entry);
        }
        sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
        sim_clearTranscript();
        modshop::sortCatalog();
        EXPECT_TRUE(logged(c.line)) << c.line;
        EXPECT_EQ(modshop::catalogState(), c.state) << c.line;
    }
    // Asked item by item, 1000 a frame.
    runFrames(5);
    EXPECT_EQ(modshop::catalogState(), modshop::kCatalogAsking);
    EXPECT_EQ(modshop::catalogPercent(), 78u);
    runFrames(3);
    EXPECT_EQ(modshop::catalogState(), modshop::kCatalogReady);
    EXPECT_TRUE(logged("mod shop: catalog read by the slot native: 2 slots"));
    // The native's answers now decide: 6400 / 200 = 32 items stay with the spoiler and the other
    // 6368 go to the bumper.
    EXPECT_EQ(modshop::catalogInSlot(kSpoilerSlot).size(), 32u);
    EXPECT_EQ(modshop::catalogInSlot(kBumperSlot).size(), 6368u);
}

}  // namespace
