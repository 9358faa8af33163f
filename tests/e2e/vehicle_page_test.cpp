// The Vehicle page in the real plug-in, driven with keys: Engine Power held every frame and let go,
// Indestructible and Auto Repair held against the game's damage (and an unload giving the car back),
// Instant Repair (its calls in order), Flip Upright, Speed Boost, Stop and Fix Tyres on the car the
// player drives, the rows that need a vehicle refusing on foot, Engine Power and Top Speed Boost put
// back, the Police Siren row, Delete Current Vehicle, the Speedometer link's value, and Auto Drive
// reached from the Vehicle page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/mod_items.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
// The same key as in the kVehicles row below, so a car spawned with it is found in the plug-in's
// catalog and carries that row's title.
constexpr ModelKey kCar = 0x7DA1D5000000F001ULL;
// The delete test expects this title in its notification, so the two must change together.
constexpr char kVehicles[] = "Sports|e2evpcar|0x7DA1D5000000F001|title=Page Car\n";
// Native hashes, used to count calls and read back their arguments. In the calls read here the
// vehicle takes words 0 and 1, so the value or wheel index is word 2.
constexpr uint64_t kPower = 0xAD41E5E73182066BULL;
constexpr uint64_t kFixed = 0x562E51A9867EED7DULL;
constexpr uint64_t kDirt = 0x116EA2F58A73CB9FULL;
constexpr uint64_t kTopSpeed = 0x8B353295CA526C73ULL;
constexpr uint64_t kSetEngine = 0x74B9AB107423A466ULL;
constexpr uint64_t kSetBody = 0x0D73985FAA33551BULL;
constexpr uint64_t kSetTank = 0x1C4136B3954D6E71ULL;
constexpr uint64_t kFixTire = 0xE96DF8FD94B93678ULL;

const keypress::Keyboard kKeys = session::keyboard();

void start(const char* name) {
    const std::wstring folder = session::prepare(name);
    // The list goes in after prepare has made the folder and before session::start loads the
    // plug-in from it.
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", kVehicles);
    ASSERT_NE(session::start(folder), nullptr);
}

using session::choose;

// From the closed menu to a page under the Vehicle page (null: the Vehicle page itself).
void openVehiclePage(const char* subPage) {
    // The key toggles the menu, so this needs it closed; a test that already has it open goes on
    // with choose instead.
    keypress::tap(kKeys, kMenuKey);
    choose("Vehicle");
    if (subPage) choose(subPage);
}

// The player drives a car standing at heading 90 on the ground; the game moves it at that speed
// along +y.
Entity driveCar(float speed) {
    sim_addModel(kCar, SIM_VEHICLE, 0, 0);
    const Vec3 at{0, 0, sim_groundHeight(), 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns an Entity.
    EXPECT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    const Vec3 velocity{0, speed, 0, 0};
    EXPECT_TRUE(sim_setVehicleMoving(car, &velocity));
    return car;
}

// A fresh session with the player driving a car at that speed, on the Performance page's row.
Entity driveToPerformanceRow(const char* name, float speed, const char* row) {
    // The car is there before the page opens, and the row is left selected, so the caller can tap
    // Left or Right straight away.
    start(name);
    const Entity car = driveCar(speed);
    openVehiclePage("Performance");
    EXPECT_TRUE(session::goToRow(kKeys, row));
    return car;
}

SimVehicleCare careOf(const Entity& car) {
    // A snapshot of the moment: after more damage or a repair it has to be read again.
    SimVehicleCare care{};
    EXPECT_TRUE(sim_vehicleCare(car, &care));
    return care;
}

float floatWord(uint64_t word) {
    // The float's bits sit in the low half of the 64-bit word, and the cast drops the rest. memcpy
    // then reinterprets them without breaking aliasing rules: 0x40A00000 comes out as 5.0.
    const uint32_t bits = static_cast<uint32_t>(word);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The float word at `at` of the last call of the hash, NaN when there was none.
float lastFloatArg(uint64_t hash, size_t at) {
    const std::vector<uint64_t> words = session::lastNativeArgs(hash);
    // NaN equals nothing, so a missing call fails the comparison. A default of 0 would let the
    // checks that expect 0.0 pass with no call made.
    return at < words.size() ? floatWord(words[at]) : NAN;
}

TEST(VehiclePage, EnginePowerIsHeldEveryFrameWhileDrivingAndStockPutsItBackAtOnce) {
    const Entity car = driveToPerformanceRow("vehicle-page-engine", 10, "Engine Power");
    keypress::tap(kKeys, VK_RIGHT, 4);
    EXPECT_EQ(session::centredValue("Engine Power"), "x5");
    // Reading after every single frame catches a power that lapses between two settings, which one
    // check at the end could miss.
    for (int frame = 0; frame < 5; ++frame) {
        sim_runFrames(1);
        EXPECT_EQ(careOf(car).power, 5.0f) << frame;
    }
    EXPECT_EQ(lastFloatArg(kPower, 2), 5.0f);
    keypress::tap(kKeys, VK_LEFT, 4);
    EXPECT_EQ(session::centredValue("Engine Power"), "x1 (stock)");
    // Going back to stock has to send one last 1.0 itself, since the hold stops there.
    EXPECT_EQ(lastFloatArg(kPower, 2), 1.0f);
    // Counted after that last call, so the ten frames that follow must add none.
    const uint64_t calls = sim_nativeCallsOf(kPower);
    sim_runFrames(10);
    EXPECT_EQ(sim_nativeCallsOf(kPower), calls) << "stock is the game's own: not held";
    EXPECT_EQ(careOf(car).power, 1.0f);
}

TEST(VehiclePage, IndestructibleHoldsOffTheGamesDamageAndOffGivesTheCarBackToIt) {
    start("vehicle-page-indestructible");
    const Entity car = driveCar(0);
    openVehiclePage("Protection & Repair");
    choose("Indestructible");
    // 35 frames at 60 a second are about 0.58 s, so a step that runs each half second has come
    // round whatever its phase.
    sim_runFrames(35);  // the next half second
    // No frame runs between the damage and the reading, so full health means the damage was held
    // off, not repaired afterwards.
    sim_damageVehicle(car, 300, 2);
    SimVehicleCare care = careOf(car);
    EXPECT_EQ(care.engine, 1000.0f);
    EXPECT_EQ(care.body, 1000.0f);
    EXPECT_EQ(care.tank, 1000.0f);
    EXPECT_EQ(sim_vehicleTiresBurst(car), 0u);
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 0);
    // Back on the Vehicle page, where the link's own value names the protection that is on.
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::drawnValue("Protection & Repair"), "Indestructible");
    choose("Protection & Repair");
    // Choosing the row again switches it off. The damage follows with no wait of the test's own,
    // so the car must be given back by the switch itself and not by a later half-second step.
    choose("Indestructible");
    sim_damageVehicle(car, 300, 2);
    care = careOf(car);
    // The full 300 comes off 1000 this time.
    EXPECT_EQ(care.engine, 700.0f);
    EXPECT_EQ(care.canBeDamaged, 1);
    // The burst tyres are a bit mask by wheel index: tyre 2 is bit 2, value 4.
    EXPECT_EQ(sim_vehicleTiresBurst(car), 1u << 2);
}

TEST(VehiclePage, UnloadingGivesAnIndestructibleCarBackToTheGame) {
    start("vehicle-page-unload");
    const Entity car = driveCar(0);
    openVehiclePage("Protection & Repair");
    choose("Indestructible");
    sim_runFrames(35);
    // Two steps back, from Protection & Repair to the Vehicle page and on to the main menu, where
    // Settings is.
    keypress::tap(kKeys, VK_BACK, 2);
    choose("Settings");
    choose("Advanced");
    choose("Unload Quorvane");
    EXPECT_EQ(session::notified("Quorvane unloaded"), 1);
    // Time for another half-second step, so a protection still running after the unload would show
    // in the damage below.
    sim_runFrames(35);
    sim_damageVehicle(car, 300, 0);
    EXPECT_EQ(careOf(car).engine, 700.0f);
    EXPECT_EQ(sim_vehicleTiresBurst(car), 1u);
}

TEST(VehiclePage, AutoRepairFixesTheCarWithinHalfASecondOfDamageAndLeavesAWholeOneAlone) {
    start("vehicle-page-auto-repair");
    const Entity car = driveCar(0);
    openVehiclePage("Protection & Repair");
    choose("Auto Repair");
    sim_runFrames(60);
    EXPECT_EQ(sim_nativeCallsOf(kFixed), 0u) << "a whole car is left alone";
    struct Case {
        const char* what;
        float amount;
        int tire;
    } const cases[] = {{"damage", 250, -1}, {"a burst tyre", 0, 5}};
    for (const Case& c : cases) {
        sim_damageVehicle(car, c.amount, c.tire);
        // Just over the 30 frames that make half a second.
        sim_runFrames(32);
        const SimVehicleCare care = careOf(car);
        EXPECT_EQ(care.engine, 1000.0f) << c.what;
        EXPECT_EQ(care.body, 1000.0f) << c.what;
        EXPECT_EQ(care.tank, 1000.0f) << c.what;
        EXPECT_EQ(sim_vehicleTiresBurst(car), 0u) << c.what;
    }
    // One repair for each case and no more: a car already mended isn't fixed again at the next
    // step.
    EXPECT_EQ(sim_nativeCallsOf(kFixed), 2u);
}

TEST(VehiclePage, RepairFlipBoostAndStopActOnTheCarTheyFindAndRefuseOnFoot) {
    start("vehicle-page-actions");
    const Entity car = driveCar(20);
    sim_damageVehicle(car, 400, 1);
    // The tilt stays through the repair and is there for Flip Upright to undo.
    sim_setVehicleTilt(car, 30, 170);
    openVehiclePage(nullptr);
    choose("Instant Repair");
    EXPECT_EQ(session::notified("Vehicle repaired"), 1);
    const SimVehicleCare care = careOf(car);
    EXPECT_EQ(care.engine, 1000.0f);
    EXPECT_EQ(care.body, 1000.0f);
    EXPECT_EQ(care.tank, 1000.0f);
    EXPECT_EQ(care.dirt, 0.0f);
    EXPECT_EQ(lastFloatArg(kDirt, 2), 0.0f);
    EXPECT_EQ(sim_vehicleTiresBurst(car), 0u);

    // A heading other than 0, so a flip that reset the heading would be told from one that kept
    // it.
    sim_setEntityHeading(car, 1.0f);
    choose("Flip Upright");
    SimVehiclePhysics physics{};
    ASSERT_TRUE(sim_vehiclePhysics(car, &physics));
    EXPECT_EQ(physics.pitch, 0.0f);
    EXPECT_EQ(physics.roll, 0.0f);
    EXPECT_NEAR(sim_entityHeading(car), 1.0f, 0.001f) << "back on its wheels facing the same way";

    choose("Performance");
    choose("Speed Boost");
    ASSERT_TRUE(sim_vehiclePhysics(car, &physics));
    // Along the heading of 1.0 the flip kept.
    EXPECT_NEAR(std::hypot(physics.velocity.x, physics.velocity.y), 35.0f, 0.01f);
    // The length alone would also pass for a boost along the old +y direction. At heading 1.0 the
    // y part is 35 * cos(1.0), about 18.9, where the old direction would give 35.
    EXPECT_NEAR(physics.velocity.y, 35.0f * std::cos(1.0f), 0.01f);
    choose("Stop");
    ASSERT_TRUE(sim_vehiclePhysics(car, &physics));
    EXPECT_EQ(physics.velocity.x, 0.0f);
    EXPECT_EQ(physics.velocity.y, 0.0f);

    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    // Taken before the refused choice: on foot, Max Performance must neither move the two rows nor
    // call the native.
    const uint64_t topSpeedCalls = sim_nativeCallsOf(kTopSpeed);
    choose("Max Performance");
    EXPECT_EQ(session::notified("Get in a vehicle first"), 1);
    EXPECT_EQ(session::centredValue("Engine Power"), "x1 (stock)");
    EXPECT_EQ(session::centredValue("Top Speed Boost"), "+0%");
    EXPECT_EQ(sim_nativeCallsOf(kTopSpeed), topSpeedCalls);
    choose("Stop");
    // Notifications add up over the session, so the second refusal makes it 2.
    EXPECT_EQ(session::notified("Get in a vehicle first"), 2);

    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    // A boost the car has already is raised at once, not left to the step that boosts a new car.
    ASSERT_TRUE(session::goToRow(kKeys, "Top Speed Boost"));
    // Four steps of 5% each make the 20% checked below.
    keypress::tap(kKeys, VK_RIGHT, 4);
    // Lets the half-second step see this car first. Without the wait, the 40% further down could
    // come from the step rather than from Max Performance.
    sim_runFrames(35);
    ASSERT_EQ(careOf(car).topSpeedPercent, 20.0f);
    // Damage for Max Performance to mend, which shows that it repairs as well as raising the two
    // rows.
    sim_damageVehicle(car, 300, -1);
    choose("Max Performance");
    EXPECT_EQ(session::notified("Max performance"), 1);
    EXPECT_EQ(session::centredValue("Engine Power"), "x5");
    EXPECT_EQ(session::centredValue("Top Speed Boost"), "+40%");
    EXPECT_EQ(careOf(car).engine, 1000.0f);
    // Read before any further frames are run by the test, so the raise has to come with the choice
    // itself.
    EXPECT_EQ(careOf(car).topSpeedPercent, 40.0f);
    sim_runFrames(35);
    EXPECT_EQ(careOf(car).power, 5.0f);
    // Again nothing runs between damage and reading: Max Performance must have left the car
    // protected, not just repaired.
    sim_damageVehicle(car, 300, -1);
    EXPECT_EQ(careOf(car).engine, 1000.0f) << "indestructible";
}

// A row's value is read afresh for another vehicle at once, not kept from the last one.
TEST(VehiclePage, TheRefuelValueFollowsTheVehicleAtOnce) {
    start("vehicle-page-fuel-value");
    const Entity car = driveCar(0);
    // A tank of 60 holding 30 reads 50%; the other car's 15 of 60 reads 25%, so a value kept from
    // the first car can't pass.
    sim_setVehicleTank(car, 60, 30);
    openVehiclePage("Fuel & Keys");
    EXPECT_EQ(session::drawnValue("Refuel"), "50%");
    const Vec3 at{10, 0, sim_groundHeight(), 0};
    const Entity other = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    sim_setVehicleTank(other, 60, 15);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), other, -1));
    sim_runFrames(1);
    EXPECT_EQ(session::drawnValue("Refuel"), "25%");
}

TEST(VehiclePage, TopSpeedBoostIsSetOnceForEachVehicleEntered) {
    const Entity car = driveToPerformanceRow("vehicle-page-top-speed", 0, "Top Speed Boost");
    keypress::tap(kKeys, VK_RIGHT, 8);
    EXPECT_EQ(session::centredValue("Top Speed Boost"), "+40%");
    EXPECT_EQ(careOf(car).topSpeedPercent, 40.0f);
    sim_runFrames(35);
    // The row set it at once for this car; the step sets it once more when it first sees the car.
    const int calls = careOf(car).topSpeedCalls;
    // Two seconds, several half-second steps, in which the count for this car must stand still.
    sim_runFrames(120);
    EXPECT_EQ(careOf(car).topSpeedCalls, calls);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    // Long enough on foot for the step to notice that the player is out, so getting in again is a
    // real new entry.
    sim_runFrames(35);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    sim_runFrames(35);
    EXPECT_EQ(careOf(car).topSpeedCalls, calls) << "the same car again: not again";
    const Vec3 at{10, 0, sim_groundHeight(), 0};
    const Entity other = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), other, -1));
    sim_runFrames(35);
    // The row isn't touched after this car appears, so its single call can only come from the
    // step.
    EXPECT_EQ(careOf(other).topSpeedCalls, 1);
    EXPECT_EQ(careOf(other).topSpeedPercent, 40.0f);
}

// A change made on foot reaches the next car entered, the one just left included.
TEST(VehiclePage, TopSpeedBoostChangedOnFootIsSetOnTheSameCarEnteredAgain) {
    const Entity car = driveToPerformanceRow("vehicle-page-top-speed-on-foot", 0, "Top Speed Boost");
    keypress::tap(kKeys, VK_RIGHT, 8);
    sim_runFrames(35);
    struct Case {
        int taps;  // right, or left when negative
        float percent;
    } const cases[] = {{4, 60.0f}, {-12, 0.0f}};
    for (const Case& c : cases) {
        sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
        sim_runFrames(2);
        keypress::tap(kKeys, c.taps > 0 ? VK_RIGHT : VK_LEFT, std::abs(c.taps));
        ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
        sim_runFrames(35);
        // The 0% case matters because the car still carries 60% from the case before: a zero has
        // to be sent to a car that was boosted.
        EXPECT_EQ(careOf(car).topSpeedPercent, c.percent);
    }
}

TEST(VehiclePage, EnginePowerPutBackToStockOnFootIsNeverSetOnTheNextCar) {
    const Entity car = driveToPerformanceRow("vehicle-page-engine-on-foot", 0, "Engine Power");
    // The choices aren't evenly spaced: two steps reach x2, while four reach x5 in the test above.
    keypress::tap(kKeys, VK_RIGHT, 2);
    EXPECT_EQ(session::centredValue("Engine Power"), "x2");
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_runFrames(2);
    // Counted once the player is out, so a call made on leaving doesn't matter; from here neither
    // the taps on foot nor getting back in may add one.
    const uint64_t calls = sim_nativeCallsOf(kPower);
    keypress::tap(kKeys, VK_LEFT, 2);
    EXPECT_EQ(session::centredValue("Engine Power"), "x1 (stock)");
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    sim_runFrames(35);
    EXPECT_EQ(sim_nativeCallsOf(kPower), calls);
    EXPECT_EQ(careOf(car).power, 1.0f);
}

TEST(VehiclePage, TopSpeedBoostBackToNothingWhileDrivingIsSetAtOnceThenLeftAlone) {
    const Entity car = driveToPerformanceRow("vehicle-page-top-speed-zero", 0, "Top Speed Boost");
    keypress::tap(kKeys, VK_RIGHT);
    // The step has seen the car at +5% by now, so the zero below must come from the row.
    sim_runFrames(35);
    keypress::tap(kKeys, VK_LEFT);
    EXPECT_EQ(session::centredValue("Top Speed Boost"), "+0%");
    EXPECT_EQ(lastFloatArg(kTopSpeed, 2), 0.0f);
    EXPECT_EQ(careOf(car).topSpeedPercent, 0.0f);
    const int calls = careOf(car).topSpeedCalls;
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_runFrames(35);
    const Vec3 at{10, 0, sim_groundHeight(), 0};
    const Entity other = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), other, -1));
    sim_runFrames(35);
    EXPECT_EQ(careOf(car).topSpeedCalls, calls);
    // A car that never had a boost gets no call at all, not even one with 0.
    EXPECT_EQ(careOf(other).topSpeedCalls, 0);
}

TEST(VehiclePage, InstantRepairFixesTheCarThenSetsItsThreeHealthValuesThenWashesIt) {
    start("vehicle-page-repair-calls");
    driveCar(0);
    openVehiclePage(nullptr);
    choose("Instant Repair");
    // Each entry places the last call of its native in the order of calls. The first must be above
    // 0, which shows it was made, and the strict rise after it proves the same for the other four.
    const uint64_t order[] = {sim_lastCallOf(kFixed), sim_lastCallOf(kSetEngine), sim_lastCallOf(kSetBody),
                              sim_lastCallOf(kSetTank), sim_lastCallOf(kDirt)};
    EXPECT_GT(order[0], 0u);
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
    for (const uint64_t health : {kSetEngine, kSetBody, kSetTank}) EXPECT_EQ(lastFloatArg(health, 2), 1000.0f);
}

TEST(VehiclePage, FixTyresMendsEveryWheelAndNothingElse) {
    start("vehicle-page-fix-tyres");
    const Entity car = driveCar(0);
    sim_damageVehicle(car, 100, 2);
    // No damage with this second tyre, so the engine stays at the 900 left by the 100 above.
    sim_damageVehicle(car, 0, 6);
    openVehiclePage("Protection & Repair");
    choose("Fix Tyres");
    EXPECT_EQ(sim_vehicleTiresBurst(car), 0u);
    // Two tyres were burst but eight calls are made: the wheels are gone through without asking
    // which need it, and the last index is 7.
    EXPECT_EQ(sim_nativeCallsOf(kFixTire), 8u);
    const std::vector<uint64_t> words = session::lastNativeArgs(kFixTire);
    // Stops the test before words[2] is read from a call that wasn't made.
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(static_cast<int32_t>(words[2]), 7);
    EXPECT_EQ(careOf(car).engine, 900.0f) << "tyres only, not a repair";
    EXPECT_EQ(sim_nativeCallsOf(kFixed), 0u);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    choose("Fix Tyres");
    EXPECT_EQ(session::notified("Get in a vehicle first"), 1);
    EXPECT_EQ(sim_nativeCallsOf(kFixTire), 8u);
}

// The Police Siren row lent to Vehicle Modifications puts the game's four siren parts on the car the
// player drives, whether the item catalog holds their definitions or the memory search finds them.
TEST(VehiclePage, PoliceSirenGoesOnFromTheCatalogOrFromTheSearch) {
    constexpr uint32_t kSirenParts[] = {0x4FD248B1, 0xE98F6CA0, 0xECEABCD5, 0x8B99F1D5};
    constexpr uint32_t kBumper = 0x00B0B0B0;
    struct Case {
        const char* name;
        int layout;
        const char* source;
    } const cases[] = {{"vehicle-page-siren-catalog", SIM_DEFINITIONS_IN_CATALOG, "(the item catalog)"},
                       {"vehicle-page-siren-search", SIM_DEFINITIONS_APART, "(a memory search)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SimModItem> catalog{mod_items::part(kBumper, 0xB0B0)};
        // Each siren part gets a slot of its own, 0x0051E100 to 0x0051E103, so fitting one doesn't
        // push out another.
        for (size_t i = 0; i < std::size(kSirenParts); ++i)
            catalog.push_back(mod_items::part(kSirenParts[i], 0x0051E100 + static_cast<uint32_t>(i)));
        start(c.name);
        sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
        // Decides where the definitions can be found, and so which of the two routes the plug-in
        // has to take.
        sim_setPartDefinitions(c.layout);
        const Entity car = driveCar(0);
        sim_setVehicleFitted(car, &kBumper, 1);
        openVehiclePage("Vehicle Modifications");
        choose("Police Siren");
        // Two seconds for the parts to be found and fitted.
        sim_runFrames(120);
        EXPECT_EQ(session::notified("Police siren added: the horn turns it on and off"), 1);
        // The log names the route taken; without this check both cases could pass by the same one.
        EXPECT_EQ(session::logCount(c.source), 1);
        uint32_t fitted[16];
        const int count = sim_vehicleFitted(car, fitted, 16);
        for (const uint32_t item : kSirenParts)
            EXPECT_NE(std::find(fitted, fitted + count, item), fitted + count) << std::hex << item;
    }
}

TEST(VehiclePage, DeleteCurrentVehicleRemovesTheCarByItsCatalogTitle) {
    start("vehicle-page-delete");
    const Entity car = driveCar(0);
    openVehiclePage(nullptr);
    choose("Delete Current Vehicle");
    sim_runFrames(60);
    EXPECT_EQ(session::notified("Deleted Page Car"), 1);
    EXPECT_FALSE(sim_entityExists(car));
    // The car is gone and the player with no vehicle, and this row then has its own answer instead
    // of the usual "Get in a vehicle first".
    choose("Delete Current Vehicle");
    EXPECT_EQ(session::notified("Nothing to delete"), 1);
}

TEST(VehiclePage, TheSpeedometerLinkShowsWhetherItIsOn) {
    start("vehicle-page-speedometer-value");
    openVehiclePage(nullptr);
    ASSERT_TRUE(session::goToRow(kKeys, "Speedometer"));
    EXPECT_EQ(session::drawnValue("Speedometer"), "Off");
    choose("Speedometer");
    choose("Show Speedometer");
    // The value belongs to the link on the Vehicle page, so the test has to go back there to read
    // it.
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::drawnValue("Speedometer"), "On");
}

TEST(VehiclePage, AutoDriveIsReachedFromTheVehiclePage) {
    start("vehicle-page-auto-drive");
    keypress::tap(kKeys, kMenuKey);
    choose("Vehicle");
    EXPECT_EQ(session::drawnValue("Auto Drive"), "");
    choose("Auto Drive");
    // Finding this row proves that the link opened the Auto Drive page.
    EXPECT_TRUE(session::goToRow(kKeys, "Drive to Waypoint"));
}

}  // namespace
