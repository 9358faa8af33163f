// The Mod Shop pages in the real plug-in, driven with keys: a part fitted from its slot page and shown
// "Fitted" once checked, a fit the fit native doesn't take going on with the game's add (and one nothing
// takes reported), Back to Stock, Full Upgrade, Every Part in the Game read from the catalog and
// searched, Wheels & Tires, and every page's one row on foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/mod_items.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCar = 0x00000000000B0001ULL;
constexpr uint64_t kFitModItem = 0xF8D9720AB9633C40ULL;
constexpr uint32_t kKit = 0x4B170001;
// The tests' own slots and parts, named by the tests' own vehicle_parts.txt.
constexpr uint32_t kSpoilerSlot = 0x00C0FFEE;
constexpr uint32_t kEngineSlot = 0x00E0E0E0;
constexpr uint32_t kRimSlot = 0x00A1A1A1;
constexpr uint32_t kCarbonSpoiler = 0x1A000001, kRaceSpoiler = 0x1A000002;
constexpr uint32_t kEngine2 = 0x1A000007, kEngineStage3 = 0x1A000008, kEngine3 = 0x1A000009;
constexpr uint32_t kStockRims = 0x1A000010, kSportRims = 0x1A000011;
constexpr uint32_t kHornSlot = 0x00B0B0B0;
constexpr uint32_t kHornA = 0x1A000030, kHornB = 0x1A000031, kHornC = 0x1A000032;
// Spoilers of other vehicles, only in the catalog.
constexpr uint32_t kCarbonWing = 0x1A000020, kDuckTail = 0x1A000021, kCarbonLip = 0x1A000022;
constexpr char kPartNames[] =
    "S|C0FFEE|Body|Spoiler\n"
    "S|E0E0E0|Performance|Engine\n"
    "S|A1A1A1|Wheels & Tires|Rims\n"
    "P|1A000001|Carbon Spoiler\n"
    "P|1A000002|Race Spoiler\n"
    "P|1A000007|Engine Level 2\n"
    "P|1A000008|Engine Stage 3\n"
    "P|1A000009|Engine Level 3\n"
    "P|1A000010|Stock Rims\n"
    "P|1A000011|Sport Rims\n"
    "P|1A000020|CARBON Wing\n"
    "P|1A000021|Duck Tail\n"
    "P|1A000022|Carbon Lip\n";

const keypress::Keyboard kKeys = session::keyboard();

using mod_items::filedPart;

std::wstring folder;
size_t shownAtStart = 0;  // the start-up's own notifications

void start(const char* name) {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\vehicle_parts.txt", kPartNames);
    sim_addModel(kCar, SIM_VEHICLE, 0, 3);
    std::vector<SimModItem> catalog;
    for (const uint32_t item : {kCarbonSpoiler, kRaceSpoiler, kCarbonWing, kDuckTail, kCarbonLip})
        catalog.push_back(filedPart(item, kSpoilerSlot));
    for (const uint32_t item : {kEngine2, kEngineStage3, kEngine3}) catalog.push_back(filedPart(item, kEngineSlot));
    // Horns the catalog files under a slot the game doesn't agree with: too many for the catalog's
    // slots to be trusted, so the game is asked each item's.
    for (const uint32_t item : {kHornA, kHornB, kHornC}) {
        catalog.push_back(filedPart(item, kHornSlot));
        catalog.back().slot = kSpoilerSlot;
    }
    for (const uint32_t item : {kStockRims, kSportRims}) catalog.push_back(filedPart(item, kRimSlot));
    ASSERT_TRUE(session::loadWithCatalog(folder, catalog));
    shownAtStart = session::notifications().size();
}

// A car whose kit lists the spoiler, engine and rim slots, on its first parts, the player at the wheel.
Entity seatPlayerInNewCar() {
    const Entity car = session::addVehicleBesidePlayer(kCar);
    const uint32_t slots[] = {kSpoilerSlot, kEngineSlot, kRimSlot};
    sim_setVehicleKit(car, kKit, slots, 3);
    const uint32_t spoilers[] = {kCarbonSpoiler, kRaceSpoiler};
    const uint32_t engines[] = {kEngine2, kEngineStage3, kEngine3};
    const uint32_t rims[] = {kStockRims, kSportRims};
    sim_setVehicleKitParts(car, kSpoilerSlot, spoilers, 2);
    sim_setVehicleKitParts(car, kEngineSlot, engines, 3);
    sim_setVehicleKitParts(car, kRimSlot, rims, 2);
    const uint32_t fitted[] = {kCarbonSpoiler, kEngine2, kStockRims};
    sim_setVehicleFitted(car, fitted, 3);
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    return car;
}

using session::choose;

// The one way to the Mod Shop page: the menu opened, the Vehicle page, its link chosen.
void openModShop() { session::openPage({"Vehicle", "Mod Shop"}); }

void openSpoiler() {
    openModShop();
    choose("Body");
    choose("Spoiler");
}

void back() { keypress::tap(kKeys, VK_BACK); }

std::vector<uint32_t> fitted(const Entity& car) {
    std::vector<uint32_t> items(32);
    items.resize(static_cast<size_t>(std::min(sim_vehicleFitted(car, items.data(), 32), 32)));
    std::sort(items.begin(), items.end());
    return items;
}

bool nothingShown() { return session::notifications().size() == shownAtStart; }

TEST(ModShopPages, APartFittedFromItsSlotPageIsCheckedAndShownFitted) {
    start("modshop-fit");
    const Entity car = seatPlayerInNewCar();
    openModShop();
    EXPECT_EQ(session::drawnValue("Body"), "1");
    EXPECT_EQ(session::drawnValue("Performance"), "1");
    EXPECT_EQ(session::drawnRows("Lights"), 0) << "no slot of the kit is a light";
    choose("Body");
    EXPECT_EQ(session::drawnValue("Spoiler"), "Carbon Spoiler");
    choose("Spoiler");
    EXPECT_EQ(session::drawnRows("Stock: Carbon Spoiler"), 0) << "nothing was changed yet";
    EXPECT_EQ(session::drawnValue("Carbon Spoiler"), "Fitted");
    EXPECT_EQ(session::drawnValue("Race Spoiler"), "");
    choose("Race Spoiler");
    EXPECT_EQ(session::logCount("[Quorvane] mod shop: Spoiler Race Spoiler: 1A000001 -> 1A000002 (fit native)"), 1);
    EXPECT_EQ(session::lastNativeArgs(kFitModItem), (std::vector<uint64_t>{car.w0, car.w1, kRaceSpoiler, 0}));
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::drawnValue("Race Spoiler"), "Fitted");
    EXPECT_EQ(session::drawnValue("Carbon Spoiler"), "");
    EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kRaceSpoiler, kEngine2, kStockRims}));
    EXPECT_EQ(session::logCount("didn't show in its slot"), 0);
    EXPECT_TRUE(nothingShown());
    // Back on the group page the slot shows its new part; on the slot page the stock one is offered.
    back();
    EXPECT_EQ(session::drawnValue("Spoiler"), "Race Spoiler");
    choose("Spoiler");
    choose("Stock: Carbon Spoiler");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::drawnValue("Carbon Spoiler"), "Fitted");
    sim_unloadAllPlugins();
}

TEST(ModShopPages, AFitTheNativeDoesntTakeGoesOnWithTheGamesAddOrIsReported) {
    const struct Case {
        const char* name;
        int addRoutineTakes;
        uint32_t spoilerAfter;
        const char* line;
        int reported;
    } cases[] = {
        {"modshop-fallback", 1, kRaceSpoiler,
         "[Quorvane] mod shop: Spoiler: 1A000002 wasn't taken by the fit native (the slot holds 00000000): the game's "
         "add instead",
         0},
        {"modshop-refused", 0, 0,
         "[Quorvane] mod shop: Spoiler: Race Spoiler (1A000002) didn't show in its slot (it holds 00000000)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.name);
        const Entity car = seatPlayerInNewCar();
        sim_setModSlotRefusal(car, kSpoilerSlot, -1, c.addRoutineTakes);
        openSpoiler();
        choose("Race Spoiler");
        sim_runFrames(kFramesPerSecond * 2);
        EXPECT_EQ(session::logCount(c.line), 1);
        EXPECT_EQ(session::drawnValue("Race Spoiler"), c.spoilerAfter ? "Fitted" : "");
        EXPECT_EQ(session::drawnValue("Remove"), c.spoilerAfter ? "" : "Empty");
        EXPECT_EQ(session::notified("The game didn't take Race Spoiler on this vehicle (some parts and vehicles can't "
                                    "be changed)"),
                  c.reported);
        sim_unloadAllPlugins();
    }
}

TEST(ModShopPages, BackToStockPutsTheFirstPartsBackAndFullUpgradeFitsTheBestStage) {
    start("modshop-stock");
    const Entity car = seatPlayerInNewCar();
    openSpoiler();
    choose("Race Spoiler");
    back();
    back();
    choose("Full Upgrade");
    EXPECT_EQ(session::logCount(
                  "[Quorvane] mod shop: Full Upgrade: Engine (00E0E0E0): Engine Stage 3 (1A000008) of 3"),
              1);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Full Upgrade: 1 of 1 parts on"), 1);
    EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kRaceSpoiler, kEngineStage3, kStockRims}));
    choose("Full Upgrade");
    EXPECT_EQ(session::notified("Already fully upgraded (1 slots)"), 1);

    choose("Back to Stock");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Back to Stock: 2 of 2 parts on"), 1);
    EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kCarbonSpoiler, kEngine2, kStockRims}));
    choose("Back to Stock");
    EXPECT_EQ(session::notified("Already on its own parts"), 1);
    sim_unloadAllPlugins();
}

TEST(ModShopPages, EveryPartInTheGameIsReadFromTheCatalogAndSearched) {
    start("modshop-catalog");
    const Entity car = seatPlayerInNewCar();
    openSpoiler();
    choose("Every Part in the Game");
    // The page opened on "Reading the game's catalog..." and came back once the game answered every
    // item's slot.
    sim_runFrames(5);
    EXPECT_EQ(session::logCount("[Quorvane] mod shop: catalog read by the slot native: 4 slots"), 1);
    EXPECT_EQ(session::drawnRows("Reading the game's catalog..."), 0);
    EXPECT_EQ(session::drawnValue("Search..."), "(type)");
    EXPECT_EQ(session::drawnValue("Parts"), "5");
    choose("Search...");
    for (const char c : std::string("CARBON")) {
        sim_keyDown(VK_SHIFT);
        keypress::tap(kKeys, static_cast<DWORD>(c));
        sim_keyUp(VK_SHIFT);
    }
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::drawnValue("Search..."), "\"CARBON\"");
    EXPECT_EQ(session::drawnValue("Parts"), "3");
    for (const char* label : {"CARBON Wing", "Carbon Lip", "Carbon Spoiler"}) EXPECT_EQ(session::drawnRows(label), 1) << label;
    EXPECT_EQ(session::drawnRows("Duck Tail"), 0);
    EXPECT_EQ(session::drawnRows("Race Spoiler"), 0);
    choose("Carbon Lip");
    EXPECT_EQ(session::logCount("[Quorvane] mod shop: Spoiler Carbon Lip: 1A000001 -> 1A000022 (the game's add)"), 1);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::drawnValue("Carbon Lip"), "Fitted");
    EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kEngine2, kStockRims, kCarbonLip}));
    // Opened again from the slot page, the search starts empty.
    back();
    choose("Every Part in the Game");
    EXPECT_EQ(session::drawnValue("Parts"), "5");
    sim_unloadAllPlugins();
}

TEST(ModShopPages, WheelsAndTiresListsTheRimsAndKeepsTheTiresWhole) {
    start("modshop-wheels");
    const Entity car = seatPlayerInNewCar();
    openModShop();
    EXPECT_EQ(session::drawnValue("Wheels & Tires"), "1");
    choose("Wheels & Tires");
    EXPECT_EQ(session::drawnValue("Rims"), "Stock Rims");
    choose("Rims");
    choose("Sport Rims");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::drawnValue("Sport Rims"), "Fitted");
    back();
    EXPECT_EQ(session::drawnValue("Rims"), "Sport Rims");
    sim_setVehicleTireBurst(car, 2);
    choose("Fix Tires");
    EXPECT_EQ(sim_vehicleTiresBurst(car), 0u);
    EXPECT_EQ(session::notified("Tires fixed"), 1);
    choose("Bulletproof Tires");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 0);
    choose("Bulletproof Tires");
    EXPECT_EQ(sim_vehicleTiresCanBurst(car), 1);
    sim_unloadAllPlugins();
}

TEST(ModShopPages, OnFootEveryPageShowsOnlyGetInAVehicle) {
    start("modshop-on-foot");
    seatPlayerInNewCar();
    openSpoiler();
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    choose("Every Part in the Game");
    EXPECT_EQ(session::drawnRows("Get in a vehicle"), 1);
    EXPECT_EQ(session::drawnRows("Search..."), 1);
    EXPECT_EQ(session::drawnRows("Parts"), 0);
    // Each page below comes back rebuilt, with only its one row.
    for (const char* gone : {"Remove", "Spoiler", "Full Upgrade"}) {
        back();
        EXPECT_EQ(session::drawnRows("Get in a vehicle"), 1) << gone;
        EXPECT_EQ(session::drawnRows(gone), 0);
    }
    sim_unloadAllPlugins();
}

// A slot page is made for the car the player sat in when it opened: its rows fit that car alone, when
// the player has got into another since, and say so when it is gone.
TEST(ModShopPages, ASlotPageFitsTheCarItWasMadeForOrSaysItIsGone) {
    const struct Case {
        const char* name;
        bool firstRemoved;
        std::vector<uint32_t> firstAfter;
        int toldGone;
    } cases[] = {
        {"modshop-page-car-kept", false, {kRaceSpoiler, kEngine2, kStockRims}, 0},
        {"modshop-page-car-gone", true, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.name);
        const Entity first = seatPlayerInNewCar();
        openSpoiler();
        if (c.firstRemoved) sim_removeEntity(first);
        const Entity second = seatPlayerInNewCar();
        const uint64_t fitsBefore = sim_nativeCallsOf(kFitModItem);
        choose("Race Spoiler");
        sim_runFrames(kFramesPerSecond);
        EXPECT_EQ(fitted(second), (std::vector<uint32_t>{kCarbonSpoiler, kEngine2, kStockRims}));
        if (!c.firstRemoved) {
            EXPECT_EQ(fitted(first), c.firstAfter);
            EXPECT_EQ(session::drawnValue("Race Spoiler"), "Fitted");
        } else {
            EXPECT_EQ(sim_nativeCallsOf(kFitModItem), fitsBefore);
        }
        // Remove, too, takes the part off that car alone.
        choose("Remove");
        sim_runFrames(kFramesPerSecond);
        EXPECT_EQ(fitted(second), (std::vector<uint32_t>{kCarbonSpoiler, kEngine2, kStockRims}));
        if (!c.firstRemoved) {
            EXPECT_EQ(fitted(first), (std::vector<uint32_t>{kEngine2, kStockRims}));
            EXPECT_EQ(session::drawnValue("Remove"), "Empty");
        }
        EXPECT_EQ(session::notified("The vehicle this page was made for is gone: open the Mod Shop again"),
                  c.toldGone);
        EXPECT_EQ(session::logCount("didn't show in its slot"), 0);
        sim_unloadAllPlugins();
    }
}

// A batch whose car is gone before its parts are checked says that, not a count of parts on.
TEST(ModShopPages, ABatchWhoseCarIsGoneSaysSo) {
    start("modshop-batch-car-gone");
    const Entity car = seatPlayerInNewCar();
    openModShop();
    choose("Full Upgrade");
    sim_removeEntity(car);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Full Upgrade: the vehicle was gone before its parts could be checked"), 1);
    EXPECT_EQ(session::notified("Full Upgrade: 0 of 1 parts on"), 0);
    EXPECT_EQ(session::logCount("[Quorvane] mod shop: Full Upgrade: 0 of 1 parts in their slots (the vehicle was gone "
                                "before all were checked)"),
              1);
    sim_unloadAllPlugins();
}

}  // namespace

namespace {

// Bulletproof Tires and +40% top speed on three cars the player sat in one after the other, and
// Indestructible on the last two.
void threeEffectsOnThreeCars(Entity (&cars)[3]) {
    cars[0] = seatPlayerInNewCar();
    openModShop();
    choose("Wheels & Tires");
    choose("Bulletproof Tires");
    back();
    back();
    choose("Performance");
    ASSERT_TRUE(session::goToRow(kKeys, "Top Speed Boost"));
    keypress::tap(kKeys, VK_RIGHT, 8);
    sim_runFrames(kFramesPerSecond);
    back();
    cars[1] = seatPlayerInNewCar();
    choose("Protection & Repair");
    choose("Indestructible");
    sim_runFrames(kFramesPerSecond);
    cars[2] = seatPlayerInNewCar();
    sim_runFrames(kFramesPerSecond);
    back();
    back();
}

}  // namespace

// Every car an effect was put on gets its own state back, not only the one the player sits in.
TEST(ModShopPages, TurnEverythingOffAndUnloadGiveEachCarTheVehicleEffectsChangedBack) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
    } const cases[] = {{"Turn Everything Off", {"Settings", "Turn Everything Off"}},
                       {"Unload", {"Settings", "Advanced", "Unload Quorvane"}}};
    for (const Case& c : cases) {
        start("modshop-effects-off");
        Entity cars[3];
        threeEffectsOnThreeCars(cars);
        for (int i = 0; i < 3; ++i) {
            SimVehicleCare care{};
            ASSERT_TRUE(sim_vehicleCare(cars[i], &care));
            ASSERT_EQ(care.canBeDamaged, i == 0 ? 1 : 0) << c.what << ", car " << i;
            ASSERT_EQ(care.topSpeedPercent, 40.0f) << c.what << ", car " << i;
            ASSERT_EQ(sim_vehicleTiresCanBurst(cars[i]), 0) << c.what << ", car " << i;
        }
        for (const char* row : c.rows) choose(row);
        sim_runFrames(kFramesPerSecond);
        for (int i = 0; i < 3; ++i) {
            SimVehicleCare care{};
            ASSERT_TRUE(sim_vehicleCare(cars[i], &care));
            EXPECT_EQ(care.canBeDamaged, 1) << c.what << ", car " << i;
            EXPECT_EQ(care.topSpeedPercent, 0.0f) << c.what << ", car " << i;
            EXPECT_EQ(sim_vehicleTiresCanBurst(cars[i]), 1) << c.what << ", car " << i;
            sim_damageVehicle(cars[i], 300, 1);
            ASSERT_TRUE(sim_vehicleCare(cars[i], &care));
            EXPECT_EQ(care.engine, 700.0f) << c.what << ", car " << i;
            EXPECT_EQ(sim_vehicleTiresBurst(cars[i]), 1u << 1) << c.what << ", car " << i;
        }
        sim_unloadAllPlugins();
    }
}
