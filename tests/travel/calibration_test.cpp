// The map calibration over fixes of the tests' own: the fit and its fall-backs to a shift, the mean
// error, the teleport target of a place, Fix Last Location's reach, and the recent list.
#include "travel/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "game/travel_flags.h"
#include "sim.h"

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979 / 180.0;

locations::Loc fixedAt(float mapX, float mapY, float exactX, float exactY) {
    locations::Loc place;
    place.name = "fix";
    place.mapX = mapX;
    place.mapY = mapY;
    place.fixed = true;
    place.exactX = exactX;
    place.exactY = exactY;
    return place;
}

// The exact spot of a map position under scale s, rotation a degrees and a shift.
locations::Loc movedBy(float mapX, float mapY, double s, double degrees, double tx, double ty) {
    const double c = s * std::cos(degrees * kRadiansPerDegree), d = s * std::sin(degrees * kRadiansPerDegree);
    return fixedAt(mapX, mapY, static_cast<float>(c * mapX - d * mapY + tx), static_cast<float>(d * mapX + c * mapY + ty));
}

struct FitCase {
    const char* what;
    float apart;        // metres between the two fixes' map positions
    double scale;       // what the fixes imply
    double degrees;
    bool fitted;        // scale and rotation are taken; else a shift only
    const char* refusal;  // the log line of a refused scale, or null
};

TEST(Calibration, TwoFixesFitScaleAndRotationOnlyWhenFarEnoughApartAndAgreeing) {
    const FitCase cases[] = {
        {"710 m apart: a spread of 252050 m2", 710, 1.1, 10, true, nullptr},
        {"700 m apart: a spread of 245000 m2", 700, 1.1, 10, false, nullptr},
        {"a scale of 1.3", 2000, 1.3, 0, false, "locations: fixes disagree on scale (1.30): using a shift only"},
        {"a scale of 0.75", 2000, 0.75, 0, false, "locations: fixes disagree on scale (0.75): using a shift only"},
        {"a scale of 1.24", 2000, 1.24, 0, true, nullptr},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int from = sim_logCount();
        const std::vector<locations::Loc> fixes = {movedBy(100, 200, c.scale, c.degrees, 100, -50),
                                                   movedBy(100 + c.apart, 200, c.scale, c.degrees, 100, -50)};
        const calibration::Calibration fit = calibration::fit(fixes);
        EXPECT_EQ(fit.fixedCount, 2);
        EXPECT_EQ(sim_findLog("fixes disagree on scale", from) >= 0, c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_GE(sim_findLog(c.refusal, from), 0);
        }
        if (c.fitted) {
            EXPECT_NEAR(std::hypot(fit.c, fit.d), c.scale, 1e-4);
            EXPECT_NEAR(std::atan2(fit.d, fit.c) / kRadiansPerDegree, c.degrees, 1e-3);
            EXPECT_NEAR(fit.meanError, 0, 0.01);
        } else {
            EXPECT_FLOAT_EQ(fit.c, 1);
            EXPECT_FLOAT_EQ(fit.d, 0);
            EXPECT_GT(fit.meanError, 1);
        }
    }
}

TEST(Calibration, TheFitIsLoggedWithItsScaleRotationShiftAndError) {
    const int from = sim_logCount();
    calibration::fit({movedBy(0, 0, 1.1, 10, 100, -50), movedBy(710, 0, 1.1, 10, 100, -50)});
    EXPECT_GE(sim_findLog("locations: calibrated from 2 fixes: scale 1.1000, rotation 10.000 deg, shift 100.0 -50.0, "
                          "mean error 0.0 m",
                          from),
              0);
}

// A shift only moves the centroid of the map positions onto that of the exact spots; each fix is then
// off by what the shift can't take up.
TEST(Calibration, AShiftOnlyIsTheCentroidsDifferenceAndTheMeanErrorWhatRemains) {
    const calibration::Calibration fit = calibration::fit({fixedAt(0, 0, 10, 0), fixedAt(700, 0, 720, 20)});
    EXPECT_FLOAT_EQ(fit.tx, 15);
    EXPECT_FLOAT_EQ(fit.ty, 10);
    EXPECT_NEAR(fit.meanError, std::sqrt(125.0), 1e-4);
}

TEST(Calibration, OneFixIsAPureShiftAndNoneLeavesTheMapAsItIs) {
    const calibration::Calibration one = calibration::fit({fixedAt(30, 40, 35, 28)});
    EXPECT_EQ(one.fixedCount, 1);
    EXPECT_FLOAT_EQ(one.c, 1);
    EXPECT_FLOAT_EQ(one.d, 0);
    EXPECT_FLOAT_EQ(one.tx, 5);
    EXPECT_FLOAT_EQ(one.ty, -12);
    EXPECT_FLOAT_EQ(one.meanError, 0);
    const int from = sim_logCount();
    locations::Loc unfixed = fixedAt(1, 2, 3, 4);
    unfixed.fixed = false;
    const calibration::Calibration none = calibration::fit({unfixed});
    EXPECT_EQ(none.fixedCount, 0);
    EXPECT_FLOAT_EQ(none.c, 1);
    EXPECT_FLOAT_EQ(none.tx, 0);
    EXPECT_LT(sim_findLog("locations: calibrated", from), 0);
}

// A fix typed into the file far off the map would drag every place after it: it is left out of the
// fit, logged.
TEST(Calibration, AFixOffTheMapIsLeftOutOfTheFit) {
    const int from = sim_logCount();
    locations::Loc outside = fixedAt(30, 40, 3e38f, 28);
    outside.id = "far";
    const calibration::Calibration fit = calibration::fit({outside, fixedAt(30, 40, 35, 28)});
    EXPECT_EQ(fit.fixedCount, 1);
    EXPECT_FLOAT_EQ(fit.tx, 5);
    EXPECT_FLOAT_EQ(fit.ty, -12);
    EXPECT_GE(sim_findLog("locations: the fix of far is off the map: left out of the calibration", from), 0);
}

// Fixes each on the map can still agree on a fit that moves places off it (here nearly a half turn
// and a scale of 1.24 about a corner): refused, and every place stays at its map position.
TEST(Calibration, AFitThatWouldMovePlacesOffTheMapIsRefused) {
    std::vector<locations::Loc> fixes;
    for (const float x : {13600.0f, 14400.0f})
        for (const float y : {13600.0f, 14400.0f}) fixes.push_back(movedBy(x, y, 1.24, 170, 35111, 29083));
    for (const locations::Loc& place : fixes) {
        ASSERT_LE(std::fabs(place.exactX), 16000.0f);
        ASSERT_LE(std::fabs(place.exactY), 16000.0f);
    }
    const int from = sim_logCount();
    const calibration::Calibration fit = calibration::fit(fixes);
    EXPECT_FLOAT_EQ(fit.c, 1);
    EXPECT_FLOAT_EQ(fit.d, 0);
    EXPECT_FLOAT_EQ(fit.tx, 0);
    EXPECT_FLOAT_EQ(fit.ty, 0);
    EXPECT_EQ(fit.fixedCount, 4);
    EXPECT_GE(sim_findLog("locations: the calibration from 4 fixes is off the map: places stay at their map positions",
                          from),
              0);
}

struct Places : ::testing::Test {
    void SetUp() override {
        locations::resetState();
        teleport::resetBusyState();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(util::dataDir()) / "locations_fixes.txt", ignored);
        const Vec3 home{0, 0, 30, 0};
        sim_setEntityPosition(sim_playerPed(), &home);
        locations::resetState();
        teleport::resetBusyState();
    }
    static void putPlayer(float x, float y) {
        const Vec3 at{x, y, 30, 0};
        sim_setEntityPosition(sim_playerPed(), &at);
    }
    static bool notified(const std::string& text, int from) {
        for (int i = from; i < sim_notificationCount(); ++i)
            if (text == sim_notification(i)) return true;
        return false;
    }
};

TEST_F(Places, ATargetIsTheExactSpotWhenFixedOrItsHeightKnownElseAGroundSearch) {
    locations::loadLines({"hill|100|200|35|R|D|C||Hill Top", "flat|300|400|0|R|D|C||Flat Field",
                          "low|500|600|1|R|D|C||Low Dock", "fixed|700|800|0|R|D|C||Fixed Spot"},
                         {"fixed|710|790|12"});
    const std::vector<locations::Loc>& all = locations::places();
    const teleport::Target hill = calibration::targetFor(all[0]);
    EXPECT_EQ(hill.mode, teleport::kExactSpot);
    EXPECT_FLOAT_EQ(hill.position.x, 110);
    EXPECT_FLOAT_EQ(hill.position.y, 190);
    EXPECT_FLOAT_EQ(hill.position.z, 35);
    EXPECT_EQ(hill.label, "Hill Top");
    EXPECT_TRUE(hill.recordUndo);
    EXPECT_FALSE(hill.quiet);
    EXPECT_FALSE(hill.hasHeading);
    EXPECT_EQ(calibration::targetFor(all[1]).mode, teleport::kGroundSearch);
    EXPECT_FLOAT_EQ(calibration::targetFor(all[1]).position.x, 310);
    EXPECT_EQ(calibration::targetFor(all[2]).mode, teleport::kGroundSearch);
    const teleport::Target fixed = calibration::targetFor(all[3]);
    EXPECT_EQ(fixed.mode, teleport::kExactSpot);
    EXPECT_FLOAT_EQ(fixed.position.x, 710);
    EXPECT_FLOAT_EQ(fixed.position.z, 12);
}

TEST_F(Places, FixLastReachesExactly1500MetresAndNoFurther) {
    locations::loadLines({"spot|0|0|0|R|D|C||Test Spot"}, {});
    calibration::rememberTeleport(0);
    int from = sim_notificationCount();
    putPlayer(1500.1f, 0);
    calibration::fixLast();
    EXPECT_TRUE(notified("You're 1.5 km from Test Spot: go there first", from));
    EXPECT_FALSE(locations::places()[0].fixed);
    from = sim_notificationCount();
    putPlayer(1500, 0);
    calibration::fixLast();
    EXPECT_TRUE(notified("Test Spot fixed (1500 m from the map position). 1 checked place now calibrate the rest.", from));
    EXPECT_TRUE(locations::places()[0].fixed);
    EXPECT_FLOAT_EQ(locations::places()[0].exactX, 1500);
    EXPECT_FLOAT_EQ(locations::places()[0].exactZ, 30);
    EXPECT_EQ(calibration::calibration().fixedCount, 1);
}

TEST_F(Places, FixAndClearWithoutALastPlaceSaySo) {
    locations::loadLines({"spot|0|0|0|R|D|C||Test Spot"}, {});
    const int from = sim_notificationCount();
    calibration::fixLast();
    calibration::clearFix();
    EXPECT_TRUE(notified("Teleport to a location first", from));
    EXPECT_TRUE(notified("The last location has no fix", from));
}

TEST_F(Places, TheRecentListKeepsFifteenNewestFirstWithoutRepeats) {
    std::vector<std::string> lines;
    for (int i = 0; i < 17; ++i) lines.push_back("p" + std::to_string(i) + "|0|0|0|R|D|C||Place " + std::to_string(i));
    locations::loadLines(lines, {});
    for (int i = 0; i < 16; ++i) calibration::rememberTeleport(i);
    ASSERT_EQ(calibration::recent().size(), 15u);
    EXPECT_EQ(calibration::recent().front(), 15);
    EXPECT_EQ(calibration::recent().back(), 1);
    calibration::rememberTeleport(7);
    EXPECT_EQ(calibration::recent().size(), 15u);
    EXPECT_EQ(calibration::recent().front(), 7);
    EXPECT_EQ(std::count(calibration::recent().begin(), calibration::recent().end(), 7), 1);
    EXPECT_EQ(calibration::lastPlace(), 7);
    locations::loadLines(lines, {});
    EXPECT_TRUE(calibration::recent().empty());
    EXPECT_EQ(calibration::lastPlace(), -1);
}

// A place whose line puts it far off the map is refused by the teleport, not sent there.
TEST_F(Places, APlaceOffTheMapIsNotTeleportedTo) {
    locations::loadLines({"far|1e30|0|0|R|D|C||Far Away", "high|100|100|1e8|R|D|C||High Up"}, {});
    const int from = sim_notificationCount();
    EXPECT_FALSE(calibration::teleportTo(0));
    EXPECT_FALSE(calibration::teleportTo(1));
    EXPECT_FALSE(teleport::isBusy());
    EXPECT_TRUE(notified("That's off the map: x and y go from -16000 to 16000, z from -200 to 2600", from));
    EXPECT_TRUE(calibration::recent().empty());
}

// A refused teleport leaves the last place and the recent list as they were; a name that no place
// has is logged as typed.
TEST_F(Places, ARefusedOrUnknownTeleportChangesNothing) {
    locations::loadLines({"hut|0|0|0|R|D|C||Fish Hut"}, {});
    const uint32_t claim = teleport::claimBusy();
    int from = sim_logCount();
    EXPECT_FALSE(calibration::teleportByName("  fish HUT "));
    EXPECT_LT(sim_findLog("locations: no place", from), 0);
    EXPECT_FALSE(calibration::teleportTo(0));
    EXPECT_FALSE(calibration::teleportTo(1));
    teleport::releaseBusy(claim);
    EXPECT_TRUE(calibration::recent().empty());
    EXPECT_EQ(calibration::lastPlace(), -1);
    from = sim_logCount();
    EXPECT_FALSE(calibration::teleportByName(" Nowhere Inn"));
    EXPECT_GE(sim_findLog("locations: no place \" Nowhere Inn\"", from), 0);
}

}  // namespace
