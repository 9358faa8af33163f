/*
 * Checks the text helpers against the sim's log and notification list: the prefix, the cut
 * lengths, and which of the two outputs each call reaches. Both lists only grow here, so the tests
 * compare with counts taken before a call.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <string>

#include "core/runtime.h"
#include "sim.h"

namespace {

std::string lastLog() { return sim_logCount() ? sim_logLine(sim_logCount() - 1) : ""; }

// The limit of 1023 holds for the text alone; the prefix comes on top of it.
TEST(Log, PrefixesAndCutsAt1023Characters) {
    util::log("teleport: %s", "done");
    EXPECT_EQ(lastLog(), "[Quorvane] teleport: done");
    const std::string longText(2000, 'x');
    util::log("%s", longText.c_str());
    EXPECT_EQ(lastLog(), "[Quorvane] " + std::string(1023, 'x'));
}

// A null format gives an empty string, and a long result is cut rather than refused.
TEST(Format, FillsAndCutsAndTakesNull) {
    EXPECT_EQ(util::format("%d of %s", 3, "five"), "3 of five");
    EXPECT_EQ(util::format("%s", std::string(1500, 'y').c_str()).size(), 1023u);
    EXPECT_EQ(util::format(nullptr), "");
}

// The screen text is cut at 511 characters, shorter than a log line.
TEST(Notify, LogsAndShowsAndCutsAt511) {
    const int shown = sim_notificationCount();
    util::notify("Couldn't spawn %s (RiriVode.log)", "adder");
    ASSERT_EQ(sim_notificationCount(), shown + 1);
    EXPECT_STREQ(sim_notification(shown), "Couldn't spawn adder (RiriVode.log)");
    EXPECT_EQ(lastLog(), "[Quorvane] Couldn't spawn adder (RiriVode.log)");
    util::notify("%s", std::string(900, 'z').c_str());
    EXPECT_EQ(std::string(sim_notification(shown + 1)).size(), 511u);
}

TEST(Notify, CleanRecordingModeSilencesTheScreenButNotTheLog) {
    // The flag is global and is put back before the checks, so a failing ASSERT can't leave it on
    // for later tests.
    runtime::cleanRecordingMode = true;
    const int shown = sim_notificationCount();
    const int logged = sim_logCount();
    util::notify("Clean recording mode off");
    util::notifyOnly("Quorvane v%s ready", "1");
    runtime::cleanRecordingMode = false;
    EXPECT_EQ(sim_notificationCount(), shown);
    ASSERT_EQ(sim_logCount(), logged + 1);
    EXPECT_EQ(lastLog(), "[Quorvane] Clean recording mode off");
}

// The count of log lines must stay the same, not just the last line.
TEST(Notify, NotifyOnlyShowsWithoutALogLine) {
    const int shown = sim_notificationCount();
    const int logged = sim_logCount();
    util::notifyOnly("All Quorvane effects off");
    EXPECT_EQ(sim_logCount(), logged);
    ASSERT_EQ(sim_notificationCount(), shown + 1);
    EXPECT_STREQ(sim_notification(shown), "All Quorvane effects off");
}

}  // namespace
