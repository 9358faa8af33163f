// The release check: reading versions and tags, their precedence, and whole checks on the check
// thread against the sim's scripted servers. Each check test starts from resetState, as from a load
// of the plug-in: its first tick is the first ever and its first update notification the run's first.
#include "core/updates.h"

#include <gtest/gtest.h>
#include <winhttp.h>

#include <string>

#include "core/clock.h"
#include "core/globals.h"
#include "sim.h"
#include "support/release_servers.h"

namespace {

using namespace release_servers;

constexpr const char* kNothingRead =
    "[Quorvane] updates: no release version could be read (offline, or the servers didn't answer); nothing said";

// Clears the scripted servers and the check's state around each test. The log and notification
// lists are not taken to be empty, so the two start marks limit the counting to what the test
// itself caused.
struct ReleaseCheck : ::testing::Test {
    int logStart = 0;
    int notificationStart = 0;

    // The marks are taken last, so that nothing logged or shown during the reset is counted.
    void SetUp() override {
        sim_clearHttp();
        updates::resetState();
        logStart = sim_logCount();
        notificationStart = sim_notificationCount();
    }

    void TearDown() override {
        updates::resetState();
        sim_clearHttp();
    }

    // Starts a check at once, waits for its thread to ask `sessions` times and end, and reports it.
    static void runCheck(int sessions) {
        // The session count runs on from earlier checks in the same test, so the wait is for the
        // old count plus the new sessions. The first tick starts the thread and the second, after
        // the wait, picks up its result. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        const int before = sim_httpSessionCount();
        updates::recheck();
        updates::tick(util::nowSeconds());
        ASSERT_EQ(sim_httpWait(before + sessions, 5000), 1);
        updates::tick(util::nowSeconds());
    }

    // Counts the log entries since the start mark that match the text. Each search resumes one
    // entry after the last hit, and a negative index ends the loop.
    int logs(const char* text) const {
        int count = 0;
        for (int at = sim_findLog(text, logStart); at >= 0; at = sim_findLog(text, at + 1)) ++count;
        return count;
    }

    int newNotifications() const { return sim_notificationCount() - notificationStart; }
};

// The first tick sets the starting point and the check begins 6 seconds after it, so 5.9 still
// says soon and 6.0 doesn't. The 404 from the first host sends the check on to the API, and as
// that gives a version the release page is not asked at all.
TEST_F(ReleaseCheck, FirstCheckSixSecondsInFallsBackToGitHubAndNotifiesOncePerRun) {
    sim_setHttpReply(kOwnHost, kOwnPath, 404, "{\"message\":\"Not Found\"}", nullptr);
    sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("v0.12.0").c_str(), nullptr);
    const double start = util::nowSeconds();
    updates::tick(start);
    updates::tick(start + 5.9);
    EXPECT_EQ(updates::statusText(), "soon");
    EXPECT_EQ(globals::globals().updateStatus, 0);
    updates::tick(start + 6.0);
    EXPECT_NE(updates::statusText(), "soon");
    ASSERT_EQ(sim_httpWait(2, 5000), 1);
    updates::tick(start + 6.1);
    // A second tick after the result must add neither a log line nor a notification.
    updates::tick(start + 6.2);

    EXPECT_EQ(logs("[Quorvane] updates: the latest release is v0.12.0 (from GitHub), this is v0.11.1-alpha: an "
                   "update is out"),
              1);
    // With the line above this shows that the result is the only thing logged; the 404 on the way
    // leaves no line of its own.
    EXPECT_EQ(logs("[Quorvane] updates: "), 1);
    EXPECT_EQ(sim_httpRequestCount(kOwnHost, kOwnPath), 1);
    EXPECT_EQ(sim_httpRequestCount(kApiHost, kApiPath), 1);
    EXPECT_EQ(sim_httpRequestCount(kPageHost, nullptr), 0);
    EXPECT_EQ(updates::statusText(), "v0.12.0 (update out)");
    EXPECT_EQ(globals::globals().updateStatus, 2);
    ASSERT_EQ(newNotifications(), 1);
    EXPECT_STREQ(sim_notification(notificationStart),
                 "Quorvane v0.12.0 is out (you have v0.11.1-alpha): https://quorvane.app/download, or update.bat in "
                 "the Quorvane folder");

    // Checking again finds a newer release still: logged, but the notification was this run's one.
    sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("0.13.0").c_str(), nullptr);
    runCheck(2);
    EXPECT_EQ(logs("[Quorvane] updates: the latest release is 0.13.0 (from GitHub), this is v0.11.1-alpha: an "
                   "update is out"),
              1);
    // The tag came as 0.13.0 and is logged like that, while the status text puts a v in front of
    // it.
    EXPECT_EQ(updates::statusText(), "v0.13.0 (update out)");
    EXPECT_EQ(newNotifications(), 1);
}

TEST_F(ReleaseCheck, AsksWithOneSecureGetThatReadsRedirectsInsteadOfFollowingThem) {
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.11.1-alpha").c_str(), nullptr);
    runCheck(1);
    SimHttpSeen seen{};
    sim_httpLastSeen(&seen);
    EXPECT_STREQ(seen.userAgent, "Quorvane/0.11.1-alpha (update check; https://quorvane.app)");
    EXPECT_EQ(seen.accessType, static_cast<uint32_t>(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY));
    EXPECT_STREQ(seen.host, kOwnHost);
    EXPECT_EQ(seen.port, static_cast<uint32_t>(INTERNET_DEFAULT_HTTPS_PORT));
    EXPECT_STREQ(seen.verb, "GET");
    EXPECT_STREQ(seen.path, kOwnPath);
    EXPECT_EQ(seen.requestFlags, static_cast<uint32_t>(WINHTTP_FLAG_SECURE));
    EXPECT_EQ(seen.referrerOrAcceptTypes, 0);
    // WinHTTP follows redirects on its own unless told not to, and then the Location that names
    // the release page's tag would never reach the check.
    EXPECT_EQ(seen.disabledFeatures, static_cast<uint32_t>(WINHTTP_DISABLE_REDIRECTS));
    EXPECT_STREQ(seen.headers, "Accept: application/json\r\n");
    // In milliseconds. The last one is what the slow-server test relies on when it lets 6.5
    // seconds pass.
    const int32_t timeouts[4] = {4000, 4000, 4000, 6000};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen.timeouts[i], timeouts[i]) << i;
    // The session, connection and request handles each need closing, so a count above zero means
    // that a check leaks.
    EXPECT_EQ(sim_httpOpenHandles(), 0);
    EXPECT_EQ(logs("[Quorvane] updates: the latest release is v0.11.1-alpha (from releases.quorvane.app), this is "
                   "v0.11.1-alpha: up to date"),
              1);
    EXPECT_EQ(updates::statusText(), "v0.11.1-alpha (up to date)");
    EXPECT_EQ(globals::globals().updateStatus, 1);
    EXPECT_EQ(newNotifications(), 0);
}

TEST_F(ReleaseCheck, WithoutTheAutomaticProxyItOpensWithTheDefaultOne) {
    sim_refuseHttpAccessType(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY);
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("0.11.0").c_str(), nullptr);
    // One endpoint but two sessions: the refused open with the automatic proxy is counted, then
    // the one with the default proxy that works.
    runCheck(2);
    SimHttpSeen seen{};
    sim_httpLastSeen(&seen);
    EXPECT_EQ(seen.accessType, static_cast<uint32_t>(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY));
    EXPECT_EQ(logs("[Quorvane] updates: the latest release is 0.11.0 (from releases.quorvane.app), this is "
                   "v0.11.1-alpha: this build is newer"),
              1);
    // The v is added for display because the tag has none. A release older than this build reads
    // as up to date in the status, although the log line tells the two apart.
    EXPECT_EQ(updates::latestText(), "v0.11.0");
    EXPECT_EQ(updates::statusText(), "v0.11.0 (up to date)");
}

TEST_F(ReleaseCheck, TheReleasePageGivesItsRedirectTargetsTag) {
    // The API answers 500 with a tag in its body: only a 200 counts there.
    sim_setHttpReply(kApiHost, kApiPath, 500, releaseBody("v9.9.9").c_str(), nullptr);
    sim_setHttpReply(kPageHost, kPagePath, 302, "", releasePage("V0.12.0?x=1").c_str());
    // Three sessions, one for each endpoint: the first host has no scripted reply, the API's 500
    // is refused, and the page's 302 gives the tag up to its question mark.
    runCheck(3);
    EXPECT_EQ(sim_httpRequestCount(kOwnHost, nullptr), 1);
    EXPECT_EQ(logs("[Quorvane] updates: the latest release is V0.12.0 (from GitHub (release page)), this is "
                   "v0.11.1-alpha: an update is out"),
              1);
    // A capital V already counts as the prefix, so no second one is added.
    EXPECT_EQ(updates::latestText(), "V0.12.0");

    // A Location on an answer that is no redirect is not read.
    sim_setHttpReply(kPageHost, kPagePath, 200, "", releasePage("v0.12.0").c_str());
    runCheck(3);
    EXPECT_EQ(logs(kNothingRead), 1);
    // The check before this one had found an update. A check that reads nothing replaces that
    // result, so the status and the banner value don't keep showing it.
    EXPECT_EQ(updates::statusText(), "couldn't check");
    EXPECT_EQ(globals::globals().updateStatus, 0);
}

// Only a 200 counts on the JSON endpoints, and 300 to 399 on the release page; a redirect's Location
// may end right after the tag.
TEST_F(ReleaseCheck, EachEndpointTakesItsTagOnlyFromItsOwnStatuses) {
    // A pageStatus of 0 leaves the release page without a scripted reply. The pairs sit on the
    // edges of the accepted ranges: 299 and 400 are refused for the page where 300 and 399 are
    // taken, and 201, 204 and 299 are refused for the API although they are successes in HTTP.
    struct Case {
        int apiStatus, pageStatus;
        const char* expected;  // the label the tag came from, or null for nothing read
    } cases[] = {
        {200, 0, "GitHub"},   {201, 302, "GitHub (release page)"}, {299, 300, "GitHub (release page)"},
        {204, 399, "GitHub (release page)"}, {404, 299, nullptr}, {404, 400, nullptr},
    };
    for (const Case& c : cases) {
        sim_clearHttp();
        // A mark for each case, since the line of an earlier case could otherwise satisfy the
        // search.
        const int from = sim_logCount();
        sim_setHttpReply(kApiHost, kApiPath, c.apiStatus, releaseBody("v0.12.1").c_str(), nullptr);
        if (c.pageStatus) sim_setHttpReply(kPageHost, kPagePath, c.pageStatus, "", releasePage("v0.12.1").c_str());
        // Only a 200 from the API ends the check at the second endpoint; after any other status
        // the release page is asked as the third.
        runCheck(c.apiStatus == 200 ? 2 : 3);
        if (c.expected) {
            const std::string line =
                std::string("[Quorvane] updates: the latest release is v0.12.1 (from ") + c.expected + ")";
            EXPECT_GE(sim_findLog(line.c_str(), from), 0) << c.apiStatus << " " << c.pageStatus;
        } else {
            EXPECT_GE(sim_findLog(kNothingRead, from), 0) << c.apiStatus << " " << c.pageStatus;
        }
    }
}

TEST_F(ReleaseCheck, AFailureAtAnyStepMovesOnToTheNextEndpoint) {
    const int steps[] = {SIM_HTTP_CONNECT, SIM_HTTP_OPEN_REQUEST, SIM_HTTP_SEND,
                         SIM_HTTP_RECEIVE, SIM_HTTP_STATUS,       SIM_HTTP_READ};
    for (int step : steps) {
        sim_clearHttp();
        const int from = sim_logCount();
        // The failing host would offer v0.13.0 and the API has v0.12.5, so the version in the log
        // tells which answer was used. The reply is complete, which leaves the injected failure as
        // the only reason to move on.
        sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.13.0").c_str(), nullptr);
        sim_setHttpFailure(kOwnHost, kOwnPath, step);
        sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("v0.12.5").c_str(), nullptr);
        runCheck(2);
        EXPECT_GE(sim_findLog("[Quorvane] updates: the latest release is v0.12.5 (from GitHub)", from), 0) << step;
        // Wherever the request broke off, the handles opened up to then must be closed.
        EXPECT_EQ(sim_httpOpenHandles(), 0) << step;
    }
}

TEST_F(ReleaseCheck, ABodyIsReadOnlyUpToItsCap) {
    // The cap lets 65536 + 4096 = 69632 bytes be read. With 70000 blanks in front, the first
    // host's tag lies beyond that and is never seen, while the API's tag stands ahead of its
    // padding and is found although the rest is cut off.
    const std::string padding(70000, ' ');
    sim_setHttpReply(kOwnHost, kOwnPath, 200, (padding + releaseBody("v0.20.0")).c_str(), nullptr);
    sim_setHttpReply(kApiHost, kApiPath, 200, (releaseBody("v0.12.1") + padding + padding).c_str(), nullptr);
    runCheck(2);
    EXPECT_EQ(sim_httpBytesRead(kOwnHost, kOwnPath), 65536u + 4096u);
    EXPECT_EQ(sim_httpBytesRead(kApiHost, kApiPath), 65536u + 4096u);
    EXPECT_EQ(logs("[Quorvane] updates: the latest release is v0.12.1 (from GitHub)"), 1);
}

TEST_F(ReleaseCheck, TagsThatAreNoVersionAreNeitherKeptNorShown) {
    // All three endpoints answer with a status that counts, so only the form of the tag can refuse
    // them: percent signs, a fourth number and an underscore.
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("release-%s%n").c_str(), nullptr);
    sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("1.2.3.4").c_str(), nullptr);
    sim_setHttpReply(kPageHost, kPagePath, 301, "", releasePage("v1.2.3-beta_1").c_str());
    runCheck(3);
    EXPECT_EQ(logs(kNothingRead), 1);
    EXPECT_EQ(logs("[Quorvane] updates: "), 1);
    // Looks for pieces of the refused tags, to show that text from a server that is no version
    // doesn't get into the log.
    for (const char* tag : {"release-", "1.2.3.4", "beta_1"}) EXPECT_EQ(logs(tag), 0) << tag;
    EXPECT_EQ(updates::latestText(), "");
    EXPECT_EQ(updates::statusText(), "couldn't check");
    EXPECT_EQ(newNotifications(), 0);
}

TEST_F(ReleaseCheck, ASlowServerNeverHoldsAFrameAndTimesOutAfterSixSeconds) {
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.11.1-alpha").c_str(), nullptr);
    sim_setHttpDelay(kOwnHost, kOwnPath, 3000, 1);
    updates::recheck();
    // The reply is held back for 3 seconds of the sim's clock, so these ticks can only return if
    // none of them waits for the thread.
    for (int frame = 0; frame < 5; ++frame) updates::tick(util::nowSeconds());
    EXPECT_EQ(updates::statusText(), "checking...");
    // A recheck while the thread runs changes nothing.
    updates::recheck();
    updates::tick(util::nowSeconds());
    EXPECT_EQ(updates::statusText(), "checking...");
    // Moves the sim's clock past the 3-second delay, so the reply arrives without the test waiting
    // that long.
    sim_advanceClock(3.5);
    ASSERT_EQ(sim_httpWait(1, 5000), 1);
    updates::tick(util::nowSeconds());
    EXPECT_EQ(updates::statusText(), "v0.11.1-alpha (up to date)");

    sim_clearHttp();
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.13.0").c_str(), nullptr);
    // The reply would come at 7 seconds and the clock moves by 6.5: past the 6-second limit but
    // short of the reply. The first host is given up and GitHub's v0.12.2 is the one logged.
    sim_setHttpDelay(kOwnHost, kOwnPath, 7000, 1);
    sim_setHttpReply(kApiHost, kApiPath, 200, releaseBody("v0.12.2").c_str(), nullptr);
    updates::recheck();
    updates::tick(util::nowSeconds());
    sim_advanceClock(6.5);
    ASSERT_EQ(sim_httpWait(2, 5000), 1);
    updates::tick(util::nowSeconds());
    EXPECT_EQ(logs("[Quorvane] updates: the latest release is v0.12.2 (from GitHub)"), 1);
}

TEST_F(ReleaseCheck, SwitchedOffItAsksNothingAndShowsNothing) {
    sim_setHttpReply(kOwnHost, kOwnPath, 200, releaseBody("v0.11.1-alpha").c_str(), nullptr);
    *updates::enabledFlag() = false;
    // Even a check asked for by hand must not start while the switch is off. The ticks below reach
    // past the 6 seconds after which the first check would otherwise run.
    updates::recheck();
    const double now = util::nowSeconds();
    for (double t : {now, now + 7, now + 100}) updates::tick(t);
    EXPECT_EQ(sim_httpWait(1, 200), 0);
    EXPECT_EQ(sim_httpSessionCount(), 0);
    EXPECT_EQ(updates::statusText(), "off");
    EXPECT_EQ(globals::globals().updateStatus, 0);

    *updates::enabledFlag() = true;
    runCheck(1);
    EXPECT_EQ(globals::globals().updateStatus, 1);
    // A result kept from before the switch went off shows neither in the banner nor in the row.
    *updates::enabledFlag() = false;
    // The banner value is brought up to date by a tick, so one is needed after the switch changes.
    updates::tick(util::nowSeconds());
    EXPECT_EQ(globals::globals().updateStatus, 0);
    EXPECT_EQ(updates::statusText(), "off");
}

struct VersionCase {
    const char* text;
    int major, minor, patch;
    const char* preRelease;
};

// A missing third number counts as 0, and a dot after the second is let through. The first hyphen
// opens the pre-release part, later ones belong to it, and a plus ends it: 1.2.3-x-y.7+b-1 gives
// x-y.7, and the build part is dropped.
TEST(ReleaseVersion, ReadsTwoOrThreeNumbersWithPreReleaseAndBuild) {
    const VersionCase cases[] = {
        {"1.2.3+build.5", 1, 2, 3, ""},     {"0.12", 0, 12, 0, ""},
        {"0.12.", 0, 12, 0, ""},            {"  v0.11.1-alpha ", 0, 11, 1, "alpha"},
        {"V2.0.0-rc.1", 2, 0, 0, "rc.1"},   {"1.100000.0", 1, 100000, 0, ""},
        {"1.2.3-x-y.7+b-1", 1, 2, 3, "x-y.7"},
    };
    for (const VersionCase& c : cases) {
        updates::Version v;
        ASSERT_TRUE(updates::parseVersion(c.text, v)) << c.text;
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.patch, c.patch) << c.text;
        EXPECT_EQ(v.preRelease, c.preRelease) << c.text;
    }
}

// 100000 is the largest number taken, so 1.100001.0 fails. The dot allowed after two numbers is
// refused after three, and a newline at the end is not trimmed as blanks are.
TEST(ReleaseVersion, RefusesWhatIsNoVersion) {
    const char* cases[] = {"release-1", "1",        "1.2.3.4", "1.200000.0", "1.2.3-beta_1", "",
                           "   ",       "v",        "v.1.2",   "1..2",       "1.2.3.",       "1.2a",
                           "-1.2",      "1.2.3\n",  "1.2.3+b%n", "1.2-%s",
                           "1.100001.0"};
    for (const char* text : cases) {
        updates::Version v;
        EXPECT_FALSE(updates::parseVersion(text, v)) << text;
    }
}

TEST(ReleaseVersion, PrecedenceFollowsSemanticVersioning) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // of a against b
    };
    // Pre-release parts are compared piece by piece between the dots. Two numbers compare by
    // value, so alpha.10 is above alpha.9 and 01 equals 1; a number ranks below a word; and if all
    // shared pieces are equal, the longer list is higher. No pre-release at all ranks above having
    // one, and the build part doesn't count.
    const Case cases[] = {
        {"v0.11.1-alpha", "0.11.1-alpha", 0},
        {"0.11.1", "0.11.1-alpha", 1},
        {"0.11.1-beta", "0.11.1-alpha", 1},
        {"0.11.1-alpha.2", "0.11.1-alpha", 1},
        {"0.11.1-2", "0.11.1-alpha", -1},
        {"0.12.0", "0.11.1-alpha", 1},
        {"0.12", "0.11.1-alpha", 1},
        {"0.11", "0.11.1", -1},
        {"1.2.3+build.5", "1.2.3", 0},
        {"2.0.0", "10.0.0", -1},
        {"1.0.0-alpha.10", "1.0.0-alpha.9", 1},
        {"1.0.0-alpha.01", "1.0.0-alpha.1", 0},
        {"1.0.0-alpha", "1.0.0-alphab", -1},
        {"1.0.0-alpha.a", "1.0.0-alpha.b", -1},
        // The chain Semantic Versioning 2.0.0 gives, each lower than the next.
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-alpha.beta", "1.0.0-beta", -1},
        {"1.0.0-beta", "1.0.0-beta.2", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-beta.11", "1.0.0-rc.1", -1},
        {"1.0.0-rc.1", "1.0.0", -1},
    };
    // Reduces the result to -1, 0 or 1, because only its sign is tested, not its size.
    const auto sign = [](int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); };
    for (const Case& c : cases) {
        updates::Version a, b;
        ASSERT_TRUE(updates::parseVersion(c.a, a)) << c.a;
        ASSERT_TRUE(updates::parseVersion(c.b, b)) << c.b;
        EXPECT_EQ(sign(updates::compareVersions(a, b)), c.order) << c.a << " against " << c.b;
        // The swapped order must give the opposite sign, or sorting by this comparison would
        // depend on which version came first.
        EXPECT_EQ(sign(updates::compareVersions(b, a)), -c.order) << c.b << " against " << c.a;
    }
}

TEST(ReleaseTag, JsonTagNameReadsTheFirstQuotedValue) {
    // Forty characters is the longest tag taken. One more gives an empty result and not a tag cut
    // to forty, which could pass for a different version.
    const std::string forty(40, '1');
    const struct {
        std::string body;
        std::string tag;
    } cases[] = {
        {release_servers::releaseBody("v0.12.0"), "v0.12.0"},
        {"{\"tag_name\" :\n \"v1\", \"tag_name\":\"v2\"}", "v1"},
        {"{\"name\":\"v1\"}", ""},
        {"{tag_name:\"v1\"}", ""},
        {"{\"tag_name\" \"v1\"}", ""},
        {"{\"tag_name\": 12}", ""},
        {"{\"tag_name\": \"v1", ""},
        {"{\"tag_name\":\"\"}", ""},
        {"{\"tag_name\":\"" + forty + "\"}", forty},
        {"{\"tag_name\":\"" + forty + "1\"}", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(updates::jsonTagName(c.body), c.tag) << c.body;
}

// The tag is what follows the release's path up to the first ?, # or /. The limit of forty applies
// to the tag alone, and an address that names no tag, such as the one ending in latest, gives an
// empty result.
TEST(ReleaseTag, LocationTagEndsAtQueryFragmentOrSlash) {
    const std::string forty(40, '2');
    const struct {
        std::string location;
        std::string tag;
    } cases[] = {
        {release_servers::releasePage("v0.12.0?x=1"), "v0.12.0"},
        {release_servers::releasePage("v0.12.0#notes"), "v0.12.0"},
        {release_servers::releasePage("v0.12.0/assets"), "v0.12.0"},
        {release_servers::releasePage("v0.12.0"), "v0.12.0"},
        {"https://github.com/Tarnwick/Quorvane/releases/latest", ""},
        {"https://github.com/Tarnwick/Quorvane/releases", ""},
        {release_servers::releasePage(forty), forty},
        {release_servers::releasePage(forty + "2?x"), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(updates::locationTag(c.location), c.tag) << c.location;
}

}  // namespace
