// The paint and nitrous module below its pages: where a slot's item is read from (the mod record, the
// slot native, neither), a fit of the item already on, a read-back that can't read the slot, and the
// Paint Colour presets' colours, and what an action says when it can't go on.
#include "vehicles/vehiclemods.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/clock.h"
#include "game/natives.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"
#include "sim.h"
#include "ui/menu.h"
#include "support/mod_items.h"

namespace {

namespace mods = natives::vehicle_mods;

constexpr uint32_t kSpoilerSlot = 0x0000C0C0;
// Two items share the one slot, so fitting the second has to push out the first.
constexpr uint32_t kSpoiler = 0x00C0C001;
constexpr uint32_t kOtherSpoiler = 0x00C0C002;
constexpr uint32_t kOtherBuildStamp = 0x12345678;
constexpr uint32_t kBuildStamp = 0x6AF783D4;
constexpr uint32_t kBuildSize = 0x0B06D000;
constexpr ModelKey kCar = 0x00000000000B0002ULL;

// Each test starts from the modules as loaded, on build 1.0.2.1's image with the slot native there, and
// a car with the spoiler on.
struct VehicleMods : ::testing::Test {
    Entity car;

    void SetUp() override {
        vehiclemods::resetState();
        vmods::resetState();
        natives::resetNativesState();
        const SimModItem catalog[] = {mod_items::part(kSpoiler, kSpoilerSlot),
                                      mod_items::part(kOtherSpoiler, kSpoilerSlot)};
        sim_setModCatalog(catalog, 2);
        const Vec3 at{10, 10, 30, 0};
        car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
        sim_setVehicleFitted(car, &kSpoiler, 1);
        // Clears what the setup logged, so the tests' searches and notification counts start from
        // nothing.
        sim_clearTranscript();
    }
    void TearDown() override {
        sim_removeEntity(car);
        // The image, the native and the catalog belong to the simulator and outlive the fixture,
        // so they go back whichever test changed them.
        sim_setGameImage(kBuildStamp, kBuildSize);
        sim_setNativeAvailable(mods::kItemInSlot, 1);
        sim_setModCatalog(nullptr, 0);
        vehiclemods::resetState();
        vmods::resetState();
        natives::resetNativesState();
    }
};

TEST_F(VehicleMods, ASlotIsReadFromTheModRecordElseTheSlotNativeElseUnknown) {
    // The first flag takes away the mod record, the second the car's mod component, and the third
    // says whether the slot native is there.
    const struct Case {
        const char* name;
        bool otherBuild;
        bool noModComponent;
        bool slotNative;
        // Wide enough for any 32-bit item hash and also for -1, which means the slot couldn't be
        // read and so can't be mistaken for an item.
        int64_t read;
    } cases[] = {
        {"the record", false, false, true, kSpoiler},
        {"the record without a mod component: the native can't tell either", false, true, true, -1},
        {"the slot native on another build", true, false, true, kSpoiler},
        {"the slot native answering the slot hash", true, true, true, -1},
        {"neither", true, false, false, -1},
    };
    for (const Case& c : cases) {
        // The image, the native and the component are set on each pass, on or off, so nothing is
        // left over from the case before. The resets that follow make the modules look at them
        // afresh.
        sim_setGameImage(c.otherBuild ? kOtherBuildStamp : kBuildStamp, kBuildSize);
        sim_setNativeAvailable(mods::kItemInSlot, c.slotNative ? 1 : 0);
        vmods::resetState();
        natives::resetNativesState();
        sim_setVehicleModObjectsMissing(car, c.noModComponent ? SIM_MOD_NO_MOD_COMPONENT : 0);
        const uint64_t nativeCalls = sim_nativeCallsOf(mods::kItemInSlot);
        EXPECT_EQ(vehiclemods::itemInSlot(car, kSpoilerSlot), c.read) << c.name;
        // The native is asked only when the record gives no answer, and then once. The first case
        // reads the record and makes 0 calls; the second has no component and makes 1, though the
        // answer is no use; the last has no native to call and makes 0.
        EXPECT_EQ(sim_nativeCallsOf(mods::kItemInSlot) - nativeCalls,
                  (c.otherBuild || c.noModComponent) && c.slotNative ? 1u : 0u)
            << c.name;
    }
}

TEST_F(VehicleMods, FittingTheItemAlreadyInTheSlotDoesNothingAndAnotherReplacesIt) {
    const uint64_t adds = sim_nativeCallsOf(mods::kFitModItem), removes = sim_nativeCallsOf(mods::kRemoveModItem);
    // The car already has kSpoiler on, so the call must stop before the remove and the add.
    vehiclemods::fitItem(car, kSpoilerSlot, kSpoiler, "primary");
    EXPECT_EQ(sim_nativeCallsOf(mods::kFitModItem), adds);
    EXPECT_EQ(sim_nativeCallsOf(mods::kRemoveModItem), removes);
    // A due time of 0 means no check is waiting.
    EXPECT_EQ(vehiclemods::pendingCheck().due, 0.0) << "no check is made";

    // Taken before the fit, since the check falls due 0.4 s after it. The simulated clock moves
    // only when a test moves it, so the exact comparison below holds.
    const double now = util::nowSeconds();
    vehiclemods::fitItem(car, kSpoilerSlot, kOtherSpoiler, "secondary");
    EXPECT_EQ(sim_nativeCallsOf(mods::kRemoveModItem), removes + 1);
    EXPECT_EQ(sim_nativeCallsOf(mods::kFitModItem), adds + 1);
    uint32_t fitted[4];
    // A count of 1 shows that the old spoiler came off and the new one wasn't just added beside
    // it.
    ASSERT_EQ(sim_vehicleFitted(car, fitted, 4), 1);
    EXPECT_EQ(fitted[0], kOtherSpoiler);
    const vehiclemods::PendingCheck& check = vehiclemods::pendingCheck();
    EXPECT_EQ(check.vehicle, car);
    EXPECT_EQ(check.slot, kSpoilerSlot);
    EXPECT_EQ(check.item, kOtherSpoiler);
    EXPECT_DOUBLE_EQ(check.due, now + 0.4);
    EXPECT_STREQ(check.label, "secondary");
    // It took: the check is made when due and says nothing.
    vehiclemods::tick(check.due - 0.01);
    EXPECT_NE(vehiclemods::pendingCheck().due, 0.0);
    // The time is passed in, so the clock needn't move. Exactly 0.4 s counts as due, while 0.01 s
    // earlier the check was still waiting.
    vehiclemods::tick(now + 0.4);
    EXPECT_EQ(vehiclemods::pendingCheck().due, 0.0);
    EXPECT_LT(sim_findLog("didn't show", 0), 0);
}

TEST_F(VehicleMods, AReadBackThatCantReadTheSlotReportsNothing) {
    // On another build the mod record can't be used, which leaves the slot native as the one way
    // to read the slot.
    sim_setGameImage(kOtherBuildStamp, kBuildSize);
    vmods::resetState();
    // The fit doesn't take, so a read-back that could see the slot would have something to report.
    sim_setFitRefused(car, 0, 1);
    const uint64_t adds = sim_nativeCallsOf(mods::kFitModItem);
    vehiclemods::fitItem(car, kSpoilerSlot, kOtherSpoiler, "primary");
    ASSERT_EQ(sim_nativeCallsOf(mods::kFitModItem), adds + 1);
    // Comes after the fit, so the slot could still be read when the item was put on and turns
    // unreadable only for the check.
    sim_setVehicleModObjectsMissing(car, SIM_MOD_NO_MOD_COMPONENT);  // the slot native can't tell now
    vehiclemods::tick(util::nowSeconds() + 1);
    // The check is dropped and not kept for another try, even though it learned nothing.
    EXPECT_EQ(vehiclemods::pendingCheck().due, 0.0);
    EXPECT_LT(sim_findLog("didn't show", 0), 0);
    EXPECT_EQ(sim_notificationCount(), 0);
}

// The row of that label on the Vehicle Modifications page or its Paint page, or null.
menu::Row* pageRow(const std::string& label) {
    // Each call builds the pages again, and callers go on using rows from earlier calls, so a
    // rebuild must leave the rows where they are in memory. The first row whose label matches
    // exactly is returned; the Paint page is searched when its row is reached.
    menu::Menu* mods = menu::pageAt(vehiclemods::buildPages({}));
    for (menu::Row& row : mods->rows) {
        if (row.label == label) return &row;
        if (row.label == "Paint")
            for (menu::Row& paintRow : menu::pageAt(row.targetPage)->rows)
                if (paintRow.label == label) return &paintRow;
    }
    return nullptr;
}

TEST_F(VehicleMods, EachPaintColourPresetSetsThePrimarySlidersToItsColour) {
    const struct Preset {
        const char* name;
        int red, green, blue;
    } presets[] = {
        {"Crimson Red", 200, 20, 20},     {"Blaze Orange", 245, 100, 15},  {"Race Yellow", 245, 205, 25},
        {"Lime Green", 110, 225, 40},     {"Racing Green", 15, 95, 40},    {"Electric Cyan", 25, 205, 235},
        {"Ultra Blue", 20, 75, 225},      {"Royal Purple", 125, 35, 200},  {"Hot Pink", 245, 55, 155},
        {"Pure White", 240, 240, 240},    {"Metallic Silver", 165, 170, 178}, {"Graphite", 48, 52, 58},
        {"Midnight Black", 12, 12, 14},
    };
    menu::Row* colour = pageRow("Paint Colour");
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->options.size(), std::size(presets));
    menu::Row* sliders[] = {pageRow("Primary Red"), pageRow("Primary Green"), pageRow("Primary Blue")};
    for (const menu::Row* slider : sliders) ASSERT_NE(slider, nullptr);
    for (size_t i = 0; i < std::size(presets); ++i) {
        SCOPED_TRACE(presets[i].name);
        // The index is what gets written to the row below, so the options must be in the same
        // order as the table: 1 is Blaze Orange and must give 245, 100, 15.
        EXPECT_EQ(colour->options[i], presets[i].name);
        *colour->intValue = static_cast<int>(i);
        // Setting the value alone changes no slider; the row's action copies the chosen colour to
        // them.
        colour->action();
        EXPECT_EQ(*sliders[0]->intValue, presets[i].red);
        EXPECT_EQ(*sliders[1]->intValue, presets[i].green);
        EXPECT_EQ(*sliders[2]->intValue, presets[i].blue);
    }
    // Remember Options puts these back without painting.
    for (const char* label : {"Paint Colour", "Primary Red", "Primary Green", "Primary Blue", "Secondary Red",
                              "Secondary Green", "Secondary Blue"}) {
        ASSERT_NE(pageRow(label), nullptr) << label;
        EXPECT_TRUE(pageRow(label)->quietRestore) << label;
    }
}

// Each action that can't go on says why, and Unlimited Nitrous goes off again without its natives.
TEST_F(VehicleMods, AnActionThatCantGoOnSaysWhy) {
    // The fixture's car has just a spoiler on, so the "no nitrous" case needs no setup of its own.
    // Each case has one thing in the way, which ties the message to its cause.
    const struct Case {
        const char* name;
        bool seated;
        uint64_t missing;  // a native the game build lacks; 0: none
        const char* row;
        const char* shown;
    } cases[] = {
        {"on foot", false, 0, "Refill Nitrous", "Get in a vehicle first"},
        {"no fill native", true, 0xF8608BD96BB7A1E7ULL, "Refill Nitrous",
         "Refill needs natives this game build doesn't have"},
        {"no nitrous", true, 0, "Refill Nitrous", "This vehicle has no nitrous: fit it first"},
        {"no add native", true, mods::kFitModItem, "Nitrous", "This game build doesn't have the mod item natives"},
        {"no paint", true, 0, "Apply Paint", "The game's paint catalog can't be read on this build (see the log)"},
        {"no nitrous native", true, 0xCAC43A3DF62352DDULL, "Unlimited Nitrous",
         "Unlimited Nitrous needs natives this game build doesn't have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim_clearTranscript();
        sim_setPedInVehicle(sim_playerPed(), c.seated ? car : Entity{}, -1);
        if (c.missing) sim_setNativeAvailable(c.missing, 0);
        // Has to follow the change in availability, so that a native looked up in an earlier case
        // isn't taken as still there, or still missing.
        natives::resetNativesState();
        menu::Row* row = pageRow(c.row);
        ASSERT_NE(row, nullptr);
        // Switches the row on before its action runs. Unlimited Nitrous must then switch itself
        // off again; rows without a toggle have a null pointer here.
        if (row->toggle) *row->toggle = true;
        row->action();
        // Exactly one message: a second would mean the action went on after it had given up.
        ASSERT_EQ(sim_notificationCount(), 1);
        EXPECT_STREQ(sim_notification(0), c.shown);
        EXPECT_FALSE(vehiclemods::unlimitedNitrous());
        // Put back at once, so the next case lacks only its own native.
        if (c.missing) sim_setNativeAvailable(c.missing, 1);
    }
    // The player is taken out of the seat before TearDown removes the car.
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    natives::resetNativesState();
}

}  // namespace
