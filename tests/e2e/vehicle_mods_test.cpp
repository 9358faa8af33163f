// Vehicle Modifications in the real plug-in, driven with keys: painting from a Paint Colour preset and
// with the sliders under Live Paint (and nothing on foot), Apply Paint with the secondary's fallback
// kind, putting the original paint back on the last painted car only, the sliders brought back by
// Remember Options without painting, nitrous fitted, taken off and refilled, a fit the game doesn't take
// reported once, and Unlimited Nitrous keeping the car full and giving back what it fitted or gave
// when the player gets out, switches it off or unloads Quorvane.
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
constexpr uint64_t kAddModItem = 0xF8D9720AB9633C40ULL;
constexpr uint64_t kRemoveModItem = 0xBAF45734DD937C4EULL;
// The paint kinds (each its own slot) and nitrous, as the game has them.
constexpr uint32_t kPrimary = 0xFDB508CB;
constexpr uint32_t kSecondary = 0x96853611;
constexpr uint32_t kFourth = 0x32A87BF6;
constexpr uint32_t kNitrousSlot = 0xCF237743;
constexpr uint32_t kBasicNitrous = 0x587B20F4;
// The tests' own paints.
constexpr uint32_t kOriginalPrimary = 0xA00000F1;    // 50,50,200
constexpr uint32_t kCrimson = 0xA0000001;            // 200,20,20
constexpr uint32_t kOrange = 0xA0000002;             // 240,100,20
constexpr uint32_t kRed210 = 0xA0000004;             // 210,20,20
constexpr uint32_t kOriginalSecondary = 0xB00000F1;  // 100,100,100
constexpr uint32_t kBlack = 0xB0000001;              // 12,12,14
constexpr uint32_t kFourthBlack = 0xC0000001;        // 0,0,0 of the fourth kind
constexpr char kFittedNitrousLine[] =
    "[Quorvane] vehicle mods: Unlimited Nitrous: fitted nitrous to a car that had none";

const keypress::Keyboard kKeys = session::keyboard();

using mod_items::paint;
using mod_items::part;

const std::vector<SimModItem> kCatalog = {
    part(kBasicNitrous, kNitrousSlot),
    paint(kOriginalPrimary, kPrimary, 50, 50, 200),
    paint(kCrimson, kPrimary, 200, 20, 20),
    paint(kOrange, kPrimary, 240, 100, 20),
    paint(kRed210, kPrimary, 210, 20, 20),
    paint(kOriginalSecondary, kSecondary, 100, 100, 100),
    paint(kBlack, kSecondary, 12, 12, 14),
    paint(kFourthBlack, kFourth, 0, 0, 0),
};

std::wstring folder;
size_t shownAtStart = 0;  // the start-up's own notifications

// Nothing was shown since the start-up.
bool nothingShown() { return session::notifications().size() == shownAtStart; }

void start(const char* name, const char* settings = "", const std::vector<SimModItem>& catalog = kCatalog) {
    folder = session::prepare(name, settings);
    sim_addModel(kCar, SIM_VEHICLE, 0, 3);
    ASSERT_TRUE(session::loadWithCatalog(folder, catalog));
    shownAtStart = session::notifications().size();
}

// A car of the test's model with the original paint on, the player in its driver's seat.
Entity seatPlayerInNewCar() {
    const Entity car = session::addVehicleBesidePlayer(kCar);
    const uint32_t original[] = {kOriginalPrimary, kOriginalSecondary};
    sim_setVehicleFitted(car, original, 2);
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    return car;
}

void getOut() { sim_setPedInVehicle(sim_playerPed(), Entity{}, -1); }

using session::choose;

// The one way to the Vehicle Modifications page: the menu opened, its link chosen.
void openVehicleModifications() { session::openPage({"Vehicle", "Vehicle Modifications"}); }

void openPaint() {
    openVehicleModifications();
    choose("Paint");
}

// Right on a row, `times` over.
void right(const char* label, int times = 1) {
    ASSERT_TRUE(session::goToRow(kKeys, label));
    keypress::tap(kKeys, VK_RIGHT, times);
}

std::vector<uint32_t> fitted(const Entity& car) {
    std::vector<uint32_t> items(32);
    items.resize(static_cast<size_t>(std::min(sim_vehicleFitted(car, items.data(), 32), 32)));
    return items;
}

bool isFitted(const Entity& car, uint32_t item) {
    const std::vector<uint32_t> items = fitted(car);
    return std::find(items.begin(), items.end(), item) != items.end();
}

SimNitrous nitrousOf(const Entity& car) {
    SimNitrous nitrous{};
    EXPECT_EQ(sim_vehicleNitrous(car, &nitrous), 1);
    return nitrous;
}

TEST(VehicleMods, APaintColourPresetPaintsThePrimaryWithTheNearestPaintAndSetsItsSliders) {
    start("vehicle-mods-preset");
    const Entity car = seatPlayerInNewCar();
    openPaint();
    ASSERT_TRUE(session::goToRow(kKeys, "Paint Catalog"));
    EXPECT_EQ(session::drawnValue("Paint Catalog"), "7 paints");
    right("Paint Colour");
    // Blaze Orange (245, 100, 15): 240, 100, 20 is the nearest primary paint.
    EXPECT_EQ(session::logCount(
                  "[Quorvane] vehicle mods: primary 245,100,15 -> item A0000002 in FDB508CB (240,100,20)"),
              1);
    EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kOriginalSecondary, kOrange}));
    EXPECT_EQ(session::lastNativeArgs(kRemoveModItem), (std::vector<uint64_t>{car.w0, car.w1, kOriginalPrimary}));
    EXPECT_EQ(session::lastNativeArgs(kAddModItem), (std::vector<uint64_t>{car.w0, car.w1, kOrange, 0}));
    // The sliders took the preset: a step of Primary Red paints from 250, 100, 15.
    right("Primary Red");
    EXPECT_EQ(session::logCount(
                  "[Quorvane] vehicle mods: primary 250,100,15 -> item A0000002 in FDB508CB (240,100,20)"),
              1);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::logCount("didn't show in slot"), 0) << "the paint took";
    EXPECT_TRUE(nothingShown());
    sim_unloadAllPlugins();
}

TEST(VehicleMods, LivePaintRepaintsOnlyThePrimaryAsItsSliderMovesAndNothingOnFoot) {
    start("vehicle-mods-live");
    const Entity car = seatPlayerInNewCar();
    openPaint();
    right("Primary Red", 3);
    // 205 lies as near Crimson as 210's paint: the earlier one, Crimson, goes on; 210 is exact; at 215
    // the nearest is the paint already on.
    EXPECT_EQ(session::logCount("[Quorvane] vehicle mods: primary 205,20,20 -> item A0000001 in FDB508CB (200,20,20)"),
              1);
    EXPECT_EQ(session::logCount("[Quorvane] vehicle mods: primary 210,20,20 -> item A0000004 in FDB508CB (210,20,20)"),
              1);
    EXPECT_EQ(session::logCount("[Quorvane] vehicle mods: primary 215,20,20 -> item A0000004 in FDB508CB (210,20,20)"),
              1);
    EXPECT_EQ(sim_nativeCallsOf(kAddModItem), 2u) << "the paint already on isn't fitted again";
    EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kOriginalSecondary, kRed210}));
    EXPECT_TRUE(nothingShown());

    getOut();
    right("Primary Red");
    right("Secondary Red");
    EXPECT_EQ(sim_nativeCallsOf(kAddModItem), 2u);
    EXPECT_TRUE(nothingShown()) << "on foot a slider says nothing";
    choose("Apply Paint");
    EXPECT_EQ(session::notified("Get in a vehicle first"), 1);
    EXPECT_EQ(sim_nativeCallsOf(kAddModItem), 2u);
    sim_unloadAllPlugins();
}

TEST(VehicleMods, ApplyPaintPutsBothColoursOnAndFallsBackForTheSecondary) {
    const std::vector<SimModItem> noSecondary = {kCatalog[2], kCatalog[7]};
    const std::vector<SimModItem> primaryOnly = {kCatalog[2]};
    const struct Case {
        const char* name;
        std::vector<SimModItem> catalog;
        uint32_t secondaryItem;  // 0: none went on
        const char* line;
        const char* shown;
    } cases[] = {
        {"vehicle-mods-apply", kCatalog, kBlack,
         "[Quorvane] vehicle mods: secondary 12,12,14 -> item B0000001 in 96853611 (12,12,14)", "Paint on"},
        {"vehicle-mods-apply-fourth", noSecondary, kFourthBlack,
         "[Quorvane] vehicle mods: secondary 12,12,14 -> item C0000001 in 32A87BF6 (0,0,0)", "Paint on"},
        {"vehicle-mods-apply-primary", primaryOnly, 0, "[Quorvane] vehicle mods: primary 200,20,20 -> item A0000001",
         "Paint on (no matching paint for the other colour)"},
    };
    for (const Case& c : cases) {
        start(c.name, "", c.catalog);
        const Entity car = seatPlayerInNewCar();
        openPaint();
        choose("Live Paint");  // off: the sliders only pick
        right("Primary Green", 2);
        keypress::tap(kKeys, VK_LEFT, 2);
        EXPECT_EQ(sim_nativeCallsOf(kAddModItem), 0u) << c.name;
        choose("Apply Paint");
        EXPECT_EQ(session::notified(c.shown), 1) << c.name;
        EXPECT_EQ(session::logCount(c.line), 1) << c.name;
        EXPECT_TRUE(isFitted(car, kCrimson)) << c.name;
        if (c.secondaryItem) {
            EXPECT_TRUE(isFitted(car, c.secondaryItem)) << c.name;
        }
        sim_unloadAllPlugins();
    }
}

TEST(VehicleMods, RestoreOriginalPaintPutsBackTheLastPaintedCarsPaintOnly) {
    start("vehicle-mods-restore");
    const Entity first = seatPlayerInNewCar();
    openPaint();
    right("Paint Colour");
    choose("Secondary Same As Primary");
    EXPECT_EQ(session::notified("Paint on"), 1);
    EXPECT_EQ(fitted(first), (std::vector<uint32_t>{kOriginalSecondary, kOrange}))
        << "no secondary paint near orange but the original grey";
    choose("Restore Original Paint");
    EXPECT_EQ(session::notified("Original paint back on"), 1);
    EXPECT_EQ(fitted(first), (std::vector<uint32_t>{kOriginalSecondary, kOriginalPrimary}));

    const Entity second = seatPlayerInNewCar();
    choose("Apply Paint");
    EXPECT_TRUE(isFitted(second, kOrange));
    sim_setPedInVehicle(sim_playerPed(), first, -1);
    choose("Restore Original Paint");
    EXPECT_EQ(session::notified("Quorvane hasn't painted this vehicle"), 1);
    EXPECT_EQ(session::notified("Original paint back on"), 1);
    sim_setPedInVehicle(sim_playerPed(), second, -1);
    choose("Restore Original Paint");
    EXPECT_EQ(session::notified("Original paint back on"), 2);
    EXPECT_EQ(fitted(second), (std::vector<uint32_t>{kOriginalSecondary, kOriginalPrimary}));
    sim_unloadAllPlugins();
}

TEST(VehicleMods, RememberedSlidersComeBackWithoutPainting) {
    start("vehicle-mods-remember",
          "remember.vehicle_mods.Paint Colour=1\nremember.vehicle_mods.Primary Red=215\n");
    const Entity car = seatPlayerInNewCar();
    sim_runFrames(6 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("[Quorvane] remember: 2 option(s) restored"), 1);
    EXPECT_EQ(sim_nativeCallsOf(kAddModItem), 0u);
    openPaint();
    choose("Apply Paint");
    // Blaze Orange's preset didn't reach the sliders either: Primary Red's 215 with the default 20, 20.
    EXPECT_EQ(session::logCount("[Quorvane] vehicle mods: primary 215,20,20 -> item A0000004"), 1);
    EXPECT_TRUE(isFitted(car, kRed210));
    sim_unloadAllPlugins();
}

TEST(VehicleMods, NitrousIsFittedAndTakenOff) {
    start("vehicle-mods-nitrous");
    const Entity car = seatPlayerInNewCar();
    openVehicleModifications();
    ASSERT_TRUE(session::goToRow(kKeys, "Nitrous"));
    EXPECT_EQ(session::drawnValue("Nitrous"), "None");
    choose("Nitrous");
    EXPECT_EQ(session::notified("Nitrous fitted"), 1);
    EXPECT_TRUE(isFitted(car, kBasicNitrous));
    EXPECT_EQ(session::drawnValue("Nitrous"), "Fitted");
    sim_setNitrousFiring(car, 1);
    sim_runFrames(2);
    EXPECT_EQ(session::drawnValue("Nitrous"), "Firing");
    sim_setNitrousFiring(car, 0);
    // Taken off before the fit's read-back is due: no part the game refused.
    choose("Nitrous");
    EXPECT_EQ(session::notified("Nitrous off"), 1);
    EXPECT_FALSE(isFitted(car, kBasicNitrous));
    EXPECT_EQ(session::drawnValue("Nitrous"), "None");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::logCount("didn't show in slot"), 0);
    EXPECT_EQ(session::notified("The game didn't take the nitrous on this vehicle (some vehicles can't be modded)"), 0);
    sim_unloadAllPlugins();
}

TEST(VehicleMods, RefillNitrousFillsOnlyACarWithNitrous) {
    start("vehicle-mods-refill", "experimental = 1\n");
    const Entity car = seatPlayerInNewCar();
    openVehicleModifications();
    choose("Refill Nitrous");
    EXPECT_EQ(session::notified("This vehicle has no nitrous: fit it first"), 1);
    choose("Nitrous");
    sim_setNitrousFiring(car, 1);
    sim_runFrames(2 * kFramesPerSecond);
    sim_setNitrousFiring(car, 0);
    ASSERT_LT(nitrousOf(car).fill, 0.6f);
    choose("Refill Nitrous");
    EXPECT_EQ(session::notified("Nitrous refilled"), 1);
    EXPECT_EQ(nitrousOf(car).fill, 1.0f);
    sim_unloadAllPlugins();
}

TEST(VehicleMods, AFitTheGameDoesntTakeIsReportedOnce) {
    start("vehicle-mods-not-taken");
    const Entity car = seatPlayerInNewCar();
    sim_setFitRefused(car, kNitrousSlot, 1);
    openVehicleModifications();
    choose("Nitrous");
    EXPECT_EQ(session::notified("Nitrous fitted"), 1);
    sim_runFrames(kFramesPerSecond / 2);
    const char* line =
        "[Quorvane] vehicle mods: nitrous: item 587B20F4 didn't show in slot CF237743 (it holds 00000000): this "
        "vehicle may have no mod component";
    EXPECT_EQ(session::logCount(line), 1);
    const char* shown = "The game didn't take the nitrous on this vehicle (some vehicles can't be modded)";
    EXPECT_EQ(session::notified(shown), 1);
    choose("Nitrous");
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_EQ(session::logCount(line), 2);
    EXPECT_EQ(session::notified(shown), 1) << "told once a run";
    sim_unloadAllPlugins();
}

// How Unlimited Nitrous lets the car go.
enum class LetGo { GetOut, SwitchOff, Unload };

// A car without nitrous gets the basic nitrous, or a capacity of its own when the part doesn't take,
// kept full while it fires; getting out, switching off or unloading Quorvane takes both back.
TEST(VehicleMods, UnlimitedNitrousGivesBackWhatItGaveWhenThePlayerLeaves) {
    const struct Case {
        const char* name;
        bool fitRefused;
        LetGo letGo;
    } cases[] = {
        {"vehicle-mods-unlimited-leave", false, LetGo::GetOut},
        {"vehicle-mods-unlimited-capacity", true, LetGo::GetOut},
        {"vehicle-mods-unlimited-off", false, LetGo::SwitchOff},
        {"vehicle-mods-unlimited-unload", true, LetGo::Unload},
    };
    for (const Case& c : cases) {
        start(c.name, "experimental = 1\n");
        const Entity car = seatPlayerInNewCar();
        if (c.fitRefused) sim_setFitRefused(car, 0, 1);
        openVehicleModifications();
        choose("Unlimited Nitrous");
        sim_runFrames(kFramesPerSecond / 2);
        EXPECT_EQ(session::logCount(kFittedNitrousLine), 1) << c.name;
        EXPECT_EQ(isFitted(car, kBasicNitrous), !c.fitRefused) << c.name;
        EXPECT_EQ(nitrousOf(car).capacity, 0.0f) << c.name << ": the part fitted has a second to show first";
        sim_runFrames(kFramesPerSecond);
        EXPECT_EQ(session::logCount("[Quorvane] vehicle mods: Unlimited Nitrous: no nitrous part took: gave the car a "
                                    "capacity of its own"),
                  c.fitRefused ? 1 : 0)
            << c.name;
        EXPECT_EQ(nitrousOf(car).capacity, c.fitRefused ? 100.0f : 0.0f) << c.name;
        sim_setNitrousFiring(car, 1);
        sim_runFrames(2 * kFramesPerSecond);
        EXPECT_EQ(nitrousOf(car).has, 1) << c.name;
        EXPECT_GE(nitrousOf(car).fill, 0.9f) << c.name << ": kept full while it fires";
        sim_setNitrousFiring(car, 0);

        if (c.letGo == LetGo::SwitchOff) {
            choose("Unlimited Nitrous");
        } else if (c.letGo == LetGo::GetOut) {
            getOut();
        } else {
            keypress::tap(kKeys, VK_BACK, 2);  // the Vehicle page, then the Main Menu
            choose("Settings");
            choose("Advanced");
            choose("Unload Quorvane");
            EXPECT_EQ(session::notified("Quorvane unloaded"), 1) << c.name;
        }
        sim_runFrames(kFramesPerSecond / 2);
        EXPECT_EQ(nitrousOf(car).has, 0) << c.name;
        EXPECT_FALSE(isFitted(car, kBasicNitrous)) << c.name;
        EXPECT_EQ(nitrousOf(car).capacity, 0.0f) << c.name;
        EXPECT_EQ(fitted(car), (std::vector<uint32_t>{kOriginalPrimary, kOriginalSecondary})) << c.name;
        sim_unloadAllPlugins();
    }
}

// Nitrous the player fits by hand while Unlimited Nitrous works on the car stays on when it lets go.
TEST(VehicleMods, NitrousFittedByHandStaysWhenThePlayerLeaves) {
    start("vehicle-mods-unlimited-own", "experimental = 1\n");
    const Entity car = seatPlayerInNewCar();
    sim_setFitRefused(car, 0, 1);
    openVehicleModifications();
    choose("Unlimited Nitrous");
    sim_runFrames(kFramesPerSecond / 2);
    ASSERT_EQ(session::logCount(kFittedNitrousLine), 1);
    sim_setFitRefused(car, 0, 0);
    choose("Nitrous");
    EXPECT_EQ(session::notified("Nitrous fitted"), 1);
    ASSERT_TRUE(isFitted(car, kBasicNitrous));
    getOut();
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_TRUE(isFitted(car, kBasicNitrous));
    EXPECT_EQ(nitrousOf(car).has, 1);
    sim_unloadAllPlugins();
}

}  // namespace
