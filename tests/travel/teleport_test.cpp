#include "travel/teleport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlanCase {
    float hint;
    std::vector<teleport::Probe> expected;
};

bool sameProbes(const std::vector<teleport::Probe>& a, const std::vector<teleport::Probe>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].height != b[i].height || a[i].waitMs != b[i].waitMs) return false;
    return true;
}

const std::vector<teleport::Probe> kTable = {{40, 1400}, {140, 700}, {8, 700}, {280, 600},
                                             {450, 600}, {650, 600}, {850, 600}};

std::vector<teleport::Probe> withHint(float height) {
    std::vector<teleport::Probe> plan{{height, 700}};
    plan.insert(plan.end(), kTable.begin(), kTable.end());
    return plan;
}

TEST(TeleportProbes, TheHintProbeGoesFirstOnlyAboveOneMetre) {
    const PlanCase cases[] = {
        {0.0f, kTable},           {1.0f, kTable},           {-12.0f, kTable},
        {1.5f, withHint(31.5f)},  {100.0f, withHint(130.0f)},
    };
    for (const PlanCase& c : cases)
        EXPECT_TRUE(sameProbes(teleport::probePlan(c.hint), c.expected)) << "hint " << c.hint;
}

TEST(TeleportProbes, AFullPassHoldsAboutFiveSecondsSoTwoFitTheTenSecondLimit) {
    int withoutHint = 0;
    for (const teleport::Probe& probe : teleport::probePlan(0)) withoutHint += probe.waitMs;
    int hinted = 0;
    for (const teleport::Probe& probe : teleport::probePlan(50)) hinted += probe.waitMs;
    EXPECT_EQ(withoutHint, 5200);
    EXPECT_EQ(hinted, 5900);
}

TEST(TeleportPlacing, PedsAndVehiclesSitTheirOwnHeightAboveTheSurface) {
    struct Case {
        bool ped;
        bool water;
        float originHeight;
        float offset;
    };
    const Case cases[] = {
        {true, false, 0.0f, 1.0f},  {true, true, 0.0f, 0.5f},   {true, false, 2.0f, 1.0f},
        {false, false, 1.0f, 1.3f}, {false, true, 1.0f, 1.3f},  {false, false, 0.45f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(teleport::placementOffset(c.ped, c.water, c.originHeight), c.offset)
            << (c.ped ? "ped" : "vehicle") << (c.water ? " on water" : " on ground") << " origin " << c.originHeight;
}

TEST(TeleportPlacing, AnExactSpotSaysHowItsCollisionWasConfirmed) {
    EXPECT_STREQ(teleport::exactCollisionText(true, true), "reported loaded");
    EXPECT_STREQ(teleport::exactCollisionText(true, false), "found by probe");
    EXPECT_STREQ(teleport::exactCollisionText(false, true), "not confirmed");
    EXPECT_STREQ(teleport::exactCollisionText(false, false), "not confirmed");
}

}  // namespace
