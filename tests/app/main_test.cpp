#include "app/main.h"
#include "core/perf.h"

#include <gtest/gtest.h>

#include <string>

#include "core/globals.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/ririvode.h"
#include "sim.h"
#include "support/locale_files.h"
#include "support/session.h"
#include "ui/hotkeys.h"

namespace {

TEST(FrameTime, ClampsStallsAndBackwardsClocks) {
    struct Case {
        double now, previous;
        float expected;
    } cases[] = {
        {10.0 + 1.0 / 60, 10.0, 1.0f / 60},
        {13.0, 10.0, 0.1f},  // a 3-second stall
        {9.0, 10.0, 0.0f},   // the clock went back
        {10.0, 10.0, 0.0f},
        {10.1, 10.0, 0.1f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(main::frameTime(c.now, c.previous), c.expected) << c.now;
}

TEST(Scripts, SecondStartOfEitherScriptStops) {
    const int before = sim_scriptCount(GetModuleHandleW(nullptr));
    scriptRegister(GetModuleHandleW(nullptr), main::uiScript);
    scriptRegister(GetModuleHandleW(nullptr), jobs::workerScript);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount("[Quorvane] UI script started a second time in this copy: the second one stops"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] worker script started a second time in this copy: the second one stops"),
              1);
    EXPECT_EQ(sim_scriptCount(GetModuleHandleW(nullptr)), before);
}

void holdPad(uint16_t buttons) {
    PadReport report;
    report.buttons = buttons;
    sim_setPad(&report, 1);
}

// A reset is the frame of a copy just loaded: a combo held from it must be let go before it counts.
TEST(Frame, AfterAResetAHeldReloadComboWaitsToBeLetGo) {
    constexpr uint16_t kCombo = 0x0300;  // LB + RB
    int32_t& stored = globals::globals().hotkeyPads[hotkeys::kHotkeyReloadPlugins];
    const int32_t before = stored;
    stored = kCombo;
    const char* kLine = "[Quorvane] hotkeys: Reload Plugins (pad)";
    // Seen let go first, as by a copy running for a while.
    holdPad(0);
    sim_runFrames(1);
    const int answered = session::logCount(kLine);
    holdPad(kCombo);
    main::resetMainState();
    sim_runFrames(30);
    EXPECT_EQ(session::logCount(kLine), answered);
    holdPad(0);
    sim_runFrames(3);
    holdPad(kCombo);
    sim_runFrames(30);
    holdPad(0);
    sim_runFrames(3);
    EXPECT_EQ(session::logCount(kLine), answered + 1);
    stored = before;
    sim_setPad(nullptr, 0);
}

// The timing table is shared with the running UI script; these tests wait for a report to empty it.
void waitForReport() {
    const int reports = session::logCount("[Quorvane] perf: ");
    for (int i = 0; i < 700 && session::logCount("[Quorvane] perf: ") == reports; ++i) sim_runFrames(1);
}

TEST(Perf, TimingIsOnAndReportsEveryTenSeconds) {
    ASSERT_TRUE(perf::perfOn());
    waitForReport();
    const double start = sim_clockSeconds();
    waitForReport();
    EXPECT_NEAR(sim_clockSeconds() - start, 10.0, 0.05);
    const std::string last = sim_logLine(sim_logCount() - 1);
    EXPECT_NE(last.find("[Quorvane] perf: 60"), std::string::npos) << last;
    EXPECT_NE(last.find(" frames in 10 s (60.0 a second): Quorvane "), std::string::npos) << last;
}

// The steps of the frames in the window take real time too: the tests' own measurements are of
// seconds, so that no step's comes near them.
TEST(Perf, ListsTheFiveLargestTotalsWithTiesInFirstMeasuredOrder) {
    waitForReport();
    static const char* names[] = {"a", "b", "c", "d", "e", "f", "g"};
    const double totals[] = {1000, 5000, 3000, 5000, 500, 4000, 3000};
    for (int i = 0; i < 7; ++i) perf::perfAdd(names[i], totals[i]);
    waitForReport();
    const std::string last = sim_logLine(sim_logCount() - 1);
    const size_t most = last.find("Most: ");
    ASSERT_NE(most, std::string::npos) << last;
    const std::string list = last.substr(most + 6);
    const size_t b = list.find("b "), d = list.find("d "), f = list.find("f "), c = list.find("c "),
                 g = list.find("g ");
    ASSERT_NE(g, std::string::npos) << list;
    EXPECT_TRUE(b < d && d < f && f < c && c < g) << list;
    EXPECT_EQ(list.find("a "), std::string::npos) << list;
    EXPECT_NE(list.find("c 5.000 ms avg, 3000.00 worst"), std::string::npos) << list;
}

using PerfTranslated = locale_files::Fixture;

TEST_F(PerfTranslated, TheReportStaysEnglishUnderAnotherLanguage) {
    const char* entry = "%s%s %.3f ms avg, %.2f worst";
    write(L"en-US.ini", locale_files::line(entry, entry));
    write(L"de-DE.ini", locale_files::line(entry, "%s%s %.3f ms Schnitt, %.2f schlimmstenfalls"));
    ASSERT_TRUE(i18n::load("de-DE"));
    waitForReport();
    perf::perfAdd("step", 6000.0);
    waitForReport();
    const std::string last = sim_logLine(sim_logCount() - 1);
    EXPECT_NE(last.find("Most: step 10.000 ms avg, 6000.00 worst"), std::string::npos) << last;
}

// Each step keeps one record under its name, found again by the same pointer every frame.
TEST(Perf, TheMenuStepIsTimedUnderItsName) {
    waitForReport();
    sim_runFrames(3);
    int count = 0;
    const perf::PerfEntry* entries = perf::perfEntries(&count);
    int records = 0;
    for (int i = 0; i < count; ++i)
        if (std::string(entries[i].name) == "navigation::tick") ++records;
    EXPECT_EQ(records, 1);
}

// The vehicles' step runs in the frame between the release check's and the teleport's: a fresh table
// holds the steps in the order they ran.
TEST(Perf, TheVehicleStepRunsAfterTheReleaseCheckAndBeforeTheTeleportWatch) {
    waitForReport();
    sim_runFrames(2);
    int count = 0;
    const perf::PerfEntry* entries = perf::perfEntries(&count);
    const auto placeOf = [&](const std::string& name) {
        for (int i = 0; i < count; ++i)
            if (entries[i].name == name) return i;
        return -1;
    };
    const int updates = placeOf("updates::tick"), vehicles = placeOf("vehicles::tick"),
              teleport = placeOf("teleport::tick");
    ASSERT_GE(updates, 0);
    EXPECT_GT(vehicles, updates);
    EXPECT_GT(teleport, vehicles);
}

TEST(Perf, TableHoldsSixtyFourNamesAndDropsTheRest) {
    perf::resetPerfState();
    static char names[70][8];
    for (int i = 0; i < 70; ++i) {
        snprintf(names[i], sizeof names[i], "n%d", i);
        perf::perfAdd(names[i], 1.0);
    }
    perf::perfAdd(names[0], 2.0);
    perf::perfAdd(names[66], 2.0);
    int count = 0;
    const perf::PerfEntry* entries = perf::perfEntries(&count);
    ASSERT_EQ(count, 64);
    EXPECT_EQ(entries[0].name, names[0]);
    EXPECT_DOUBLE_EQ(entries[0].total, 3.0);
    EXPECT_DOUBLE_EQ(entries[0].worst, 2.0);
    EXPECT_EQ(entries[63].name, names[63]);
    waitForReport();
}

}  // namespace
