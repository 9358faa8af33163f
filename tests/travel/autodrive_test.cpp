// Auto Drive's tables: the four driving styles as the game's tasks get them, the speed and style
// clamps of its settings, the speed a task gets by kind and slow-down, and the kinds' names.
#include <gtest/gtest.h>

#include <cstring>

#include "travel/autodrive.h"

namespace {

TEST(AutoDrive, DrivingStyleTable) {
    struct Case {
        int index;
        const char* name;
        uint32_t flags;
        float aggressiveness;
        bool keepsToRoads;
    };
    const Case cases[] = {
        {0, "Calm (obeys traffic)", 0x000C00AB, 0.0f, true},
        {1, "Fast (avoids traffic)", 0x000C0024, 0.5f, true},
        {2, "Aggressive (rushed)", 0x402C0325, 1.0f, true},
        {3, "Off-Road (shortest way)", 0x006C0324, 1.0f, false},
        // Out of range indexes are clamped wherever the setting is used.
        {-1, "Calm (obeys traffic)", 0x000C00AB, 0.0f, true},
        {4, "Off-Road (shortest way)", 0x006C0324, 1.0f, false},
        {99, "Off-Road (shortest way)", 0x006C0324, 1.0f, false},
    };
    for (const Case& c : cases) {
        const autodrive::DrivingStyle& style = autodrive::drivingStyle(c.index);
        EXPECT_STREQ(style.name, c.name) << c.index;
        EXPECT_EQ(style.flags, c.flags) << c.index;
        EXPECT_FLOAT_EQ(style.aggressiveness, c.aggressiveness) << c.index;
        EXPECT_EQ(style.keepsToRoads, c.keepsToRoads) << c.index;
    }
}

TEST(AutoDrive, SettingClamps) {
    const int speeds[][2] = {{29, 30}, {30, 30}, {90, 90}, {200, 200}, {201, 200}, {-5, 30}};
    for (const auto& c : speeds) EXPECT_EQ(autodrive::clampSpeedKmh(c[0]), c[1]) << c[0];
    const int styles[][2] = {{-1, 0}, {0, 0}, {3, 3}, {4, 3}};
    for (const auto& c : styles) EXPECT_EQ(autodrive::clampStyle(c[0]), c[1]) << c[0];
}

TEST(AutoDrive, TaskSpeedByKindAndSlowDown) {
    struct Case {
        int kmh;
        bool slowed;
        autodrive::VehicleKind kind;
        float kmhGiven;
    };
    const Case cases[] = {
        {90, false, autodrive::KindCar, 90},  {90, true, autodrive::KindCar, 40},
        {30, true, autodrive::KindCar, 30},   {40, true, autodrive::KindBoat, 40},
        {200, false, autodrive::KindHelicopter, 200},
        // A plane never flies below 250 km/h, slowed or not.
        {90, false, autodrive::KindPlane, 250}, {90, true, autodrive::KindPlane, 250},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(autodrive::speedMps(c.kmh, c.slowed, c.kind), c.kmhGiven / 3.6f) << c.kmh << " " << c.kind;
}

TEST(AutoDrive, KindNames) {
    const char* const names[] = {"Car", "Boat", "Helicopter", "Plane", "Car", "Car"};
    const int kinds[] = {0, 1, 2, 3, 4, -1};
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_STREQ(autodrive::kindName(kinds[i]), names[i]) << kinds[i];
}

}  // namespace
