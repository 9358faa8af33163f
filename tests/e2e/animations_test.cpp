// The Animations pages in the real plug-in, driven with keys and rows found by their labels: the
// shipped plug-in, whose table is empty, saying there is nothing to play; and the plug-in with the
// tests' table playing an animation from its group on the player, on the nearest ped anchored at its
// own spot and on everyone nearby, Stop reaching every ped around, Replay Last and Random Animation,
// and the searches of the whole catalog and of a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/plugins/animation_table.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using namespace animation_table;

// The task log names the native behind each event in its `by` field, so these hashes serve two
// purposes: counting calls and telling which path started or ended a scenario.
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDULL;
constexpr uint64_t kInPlace = 0xEDD6EAB0ADB4ABC9ULL;
constexpr uint64_t kAnchored = 0xCB50C32EB2E09E03ULL;
constexpr ModelKey kModel = 0x000000000C0FFEE1ULL;

const keypress::Keyboard kKeys = session::keyboard();

// A game folder whose game knows the table's scenarios, with the shipped plug-in or with the one
// that has the tests' table, started and on its feet.
void start(const char* name, bool withTable) {
    const std::wstring folder = session::prepare(name);
    if (withTable) {
        // Passing FALSE lets the copy replace a plug-in already lying in the folder. It has to
        // happen before session::start, which starts the plug-in from that folder.
        ASSERT_TRUE(CopyFileW((session::binDir() + L"fixtures\\animation_table\\Quorvane.asi").c_str(),
                              (folder + L"mods\\Quorvane.asi").c_str(), FALSE));
    }
    // The scenarios are registered for the shipped plug-in too, so an empty page there comes from
    // the plug-in's own table and not from a game that lacks the scenarios.
    for (const animations::Animation& record : kTable) sim_addScenario(record.id);
    sim_addModel(kModel, SIM_PED, 0, 0);
    // A failed ASSERT here returns from this helper alone; the calling test carries on with its
    // next line.
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}

using session::positionOf;

// A ped that far east and north of the player, facing the heading; an animal when asked.
Entity addPed(float east, float north, float heading = 0, bool animal = false) {
    // The offsets count from where the player stands at the time of the call, at the player's own
    // height.
    const Vec3 player = positionOf(sim_playerPed());
    const Vec3 at{player.x + east, player.y + north, player.z, 0};
    const Entity ped = sim_addEntity(SIM_PED, kModel, &at, heading);
    if (animal) {
        // The body state is read first and written back with one flag added, so the ped's other
        // flags survive.
        SimBodyState state{};
        sim_bodyState(ped, &state);
        state.flags |= SIM_ANIMAL;
        sim_setBodyState(ped, &state);
    }
    return ped;
}

// The task log's lines from the index on.
std::vector<SimScenarioTask> scenarioLog(int from = 0) {
    // Indexes are absolute from the first event of the test, and reading stops at the first one
    // the log doesn't have. A start past the end gives an empty list.
    std::vector<SimScenarioTask> lines;
    SimScenarioTask line{};
    for (int i = from; sim_scenarioLogLine(i, &line); ++i) lines.push_back(line);
    return lines;
}

// Fits in-place starts alone, since it demands the in-place native and no anchor; a test of an
// anchored start has to check the fields itself. `enter` is 1 with Enter Animation on and 0 with
// it off.
void expectStarted(const SimScenarioTask& line, const Entity& ped, uint32_t scenario, int enter) {
    EXPECT_EQ(line.event, SIM_SCENARIO_STARTED);
    EXPECT_TRUE(line.ped == ped);
    EXPECT_EQ(line.scenario, scenario);
    EXPECT_EQ(line.anchored, 0);
    EXPECT_EQ(line.enter, enter);
    EXPECT_EQ(line.by, kInPlace);
}

// Checking `by` proves that clearing the ped's tasks ended the scenario, not that it ran out by
// itself.
void expectEnded(const SimScenarioTask& line, const Entity& ped, uint32_t scenario) {
    EXPECT_EQ(line.event, SIM_SCENARIO_ENDED);
    EXPECT_TRUE(line.ped == ped);
    EXPECT_EQ(line.scenario, scenario);
    EXPECT_EQ(line.by, kClearTasks);
}

// Right on the list row until it shows the option.
void pick(const std::string& row, const std::string& option) {
    // The value is compared before each tap, so an option already showing costs no key press. One
    // more than three steps to the right fails the last assertion.
    ASSERT_TRUE(session::goToRow(kKeys, row));
    for (int taps = 0; taps < 3 && session::centredValue(row) != option; ++taps) keypress::tap(kKeys, VK_RIGHT);
    ASSERT_EQ(session::centredValue(row), option);
}

TEST(Animations, TheShippedTableIsEmptyAndThePagesSaySoRandomRefused) {
    start("animations-shipped", false);
    session::openPage({"Player", "Animations"});
    EXPECT_EQ(session::drawnValue("Animations"), "0");
    EXPECT_EQ(session::drawnRows("Nothing to play"), 1);
    EXPECT_EQ(session::drawnRows("Stand"), 0) << "no group has a record";
    EXPECT_EQ(session::drawnRows("Search All Animations"), 1);
    EXPECT_EQ(session::drawnValue("Replay Last"), "-");
    session::choose("Random Animation");
    EXPECT_EQ(session::notified("Nothing to play: this build has no list of the game's animations"), 1);
    session::choose("Replay Last");
    EXPECT_EQ(session::notified("Nothing played yet"), 1);
    // Neither way of starting a scenario was called, so the refusals above stopped before reaching
    // the game.
    EXPECT_EQ(sim_nativeCallsOf(kInPlace) + sim_nativeCallsOf(kAnchored), 0u);
    EXPECT_TRUE(scenarioLog().empty());
}

TEST(Animations, OnYouFromItsGroupStoppedReplayedAndAtRandom) {
    start("animations-you", true);
    const Entity player = sim_playerPed();
    session::openPage({"Player", "Animations"});
    ASSERT_TRUE(session::goToRow(kKeys, "Animations"));
    EXPECT_EQ(session::drawnValue("Animations"), "6");
    EXPECT_EQ(session::drawnRows("Nothing to play"), 0);
    EXPECT_EQ(session::drawnValue("Dance"), "2");
    EXPECT_EQ(session::drawnValue("Animals"), "1");
    EXPECT_EQ(session::drawnRows("Other"), 0);
    session::choose("Dance");
    // Counted before the choice, so that the comparison further down shows the successful start
    // added no notification.
    const size_t told = session::notifications().size();
    session::choose("Dance Party Test (Male)");
    std::vector<SimScenarioTask> log = scenarioLog();
    ASSERT_EQ(log.size(), 1u);
    expectStarted(log[0], player, kDanceParty, 1);
    // A ped takes two argument words, so the native's own flags are the third and fourth.
    EXPECT_EQ(session::lastNativeArgs(kClearTasks), (std::vector<uint64_t>{player.w0, player.w1, 1, 0}));
    // The order matters because clearing tasks ends a running scenario: done after the start, it
    // would end the one just begun.
    EXPECT_LT(sim_lastCallOf(kClearTasks), sim_lastCallOf(kInPlace)) << "the tasks cleared first";
    EXPECT_EQ(sim_pedScenario(player), kDanceParty);
    EXPECT_EQ(session::drawnValue("Dance Party Test (Male)"), "Playing");
    EXPECT_EQ(session::drawnValue("Slow Shuffle (Female)"), "");
    EXPECT_EQ(session::logCount("animations: scenario 0A000004 \"Dance Party Test (Male)\" on 1 ped(s)"), 1);
    EXPECT_EQ(session::notifications().size(), told) << "nothing is told on success";

    session::choose("Stop Animation");
    log = scenarioLog();
    ASSERT_EQ(log.size(), 2u);
    expectEnded(log[1], player, kDanceParty);
    EXPECT_EQ(sim_pedScenario(player), 0u);

    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::drawnValue("Replay Last"), "Dance Party Test (Male)");
    // The player is idle after the stop, so the replay adds a single started line, at index 2,
    // with no ended line before it.
    session::choose("Replay Last");
    log = scenarioLog();
    ASSERT_EQ(log.size(), 3u);
    expectStarted(log[2], player, kDanceParty, 1);

    session::choose("Random Animation");
    const uint32_t drawn = sim_pedScenario(player);
    // The draw can't be foreseen, so the test asks for membership of the table instead of a fixed
    // record. The check against 0 keeps an idle player from matching anything.
    const auto record = std::find_if(kTable.begin(), kTable.end(),
                                     [&](const animations::Animation& a) { return a.id == drawn && drawn != 0; });
    ASSERT_NE(record, kTable.end()) << "a scenario of the table plays";
    // The table does hold one record in Animals, so this shows that the random draw passes over
    // that group for a human player.
    EXPECT_NE(record->group, animations::kAnimalsGroup);
    EXPECT_EQ(session::notified(record->label), 1);
}

TEST(Animations, OnTheNearestAtItsOwnSpotThenOnEveryoneNearbyAndStopReachesEveryPedAround) {
    start("animations-nearby", true);
    const Entity player = sim_playerPed();
    session::openPage({"Player", "Animations"});
    pick("Play On", "Nearest Ped");
    pick("Method", "At Your Position");
    session::choose("Sit");
    session::choose("Bench Sit Test (Male)");
    EXPECT_EQ(session::notified("No peds nearby"), 1);
    EXPECT_TRUE(scenarioLog().empty());
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::drawnValue("Replay Last"), "Bench Sit Test (Male)") << "remembered all the same";

    // The distances decide the outcome: the dog at 1 m is closer than the person at 3 m, so
    // picking the person proves animals are skipped. The second person stands at 6 m, and the last
    // one at 30 m is outside the 25 m range.
    const Entity dog = addPed(-1, 0, 0, true);
    const Entity closest = addPed(3, 0, 1.0f);
    const Entity second = addPed(0, 6);
    const Entity away = addPed(30, 0);
    session::choose("Replay Last");
    std::vector<SimScenarioTask> log = scenarioLog();
    ASSERT_EQ(log.size(), 1u) << "the nearest person alone, the dog left out";
    EXPECT_EQ(log[0].event, SIM_SCENARIO_STARTED);
    EXPECT_TRUE(log[0].ped == closest);
    EXPECT_EQ(log[0].scenario, kBenchSit);
    EXPECT_EQ(log[0].anchored, 1);
    EXPECT_EQ(log[0].by, kAnchored);
    // Despite the option's name, the anchor for another ped is that ped's own position and
    // heading, not the player's. The heading of 1.0 given above tells it apart from the default of
    // 0.
    const Vec3 at = positionOf(closest);
    EXPECT_EQ(log[0].at.x, at.x);
    EXPECT_EQ(log[0].at.y, at.y);
    EXPECT_EQ(log[0].at.z, at.z);
    EXPECT_FLOAT_EQ(log[0].heading, 1.0f) << "facing its own way";

    pick("Play On", "Everyone Nearby");
    pick("Method", "In Place");
    // Choosing the row switches it from on to off, which is why the starts below expect `enter` to
    // be 0.
    session::choose("Enter Animation");
    EXPECT_EQ(session::drawnValue("Enter Animation"), "OFF");
    session::choose("Stand");
    session::choose("Arms Folded Test (Female, Male)");
    // Index 1 skips the anchored start already checked. Three lines follow: the closest ped's
    // bench scenario ends, then both people start. The second person had nothing running, so no
    // ended line appears for them.
    log = scenarioLog(1);
    ASSERT_EQ(log.size(), 3u);
    expectEnded(log[0], closest, kBenchSit);
    expectStarted(log[1], closest, kArmsFolded, 0);
    expectStarted(log[2], second, kArmsFolded, 0);
    EXPECT_EQ(sim_pedScenario(player), 0u);
    EXPECT_EQ(sim_pedScenario(dog), 0u);
    EXPECT_EQ(sim_pedScenario(away), 0u);

    // A bodyguard within 25 m, recruited on the Bodyguards page, is stopped too.
    const Entity guard = addPed(0, -4);
    // Three steps back lead from Stand through Animations and Player to the main menu, where
    // follow can find Spawner.
    keypress::tap(kKeys, VK_BACK, 3);
    session::follow({"Spawner", "Bodyguards"});
    // Recruiting works on the ped the player aims at, so the aim is set just for this choice and
    // emptied afterwards.
    sim_setPlayerAimTarget(guard);
    session::choose("Recruit Aimed Ped");
    sim_setPlayerAimTarget(Entity{});
    const std::vector<std::string> told = session::notifications();
    // Asserted first because back() on an empty vector is undefined. Only the ending of the text
    // is compared, as the name before it isn't set by this test.
    ASSERT_FALSE(told.empty());
    ASSERT_TRUE(told.back().ends_with(" works for you now")) << told.back();
    keypress::tap(kKeys, VK_BACK, 2);
    session::follow({"Player", "Animations"});

    // Taken after the recruiting, so that any tasks cleared up to then stay out of the difference.
    const uint64_t clearsBefore = sim_nativeCallsOf(kClearTasks);
    session::choose("Stop Animation");
    EXPECT_EQ(sim_nativeCallsOf(kClearTasks) - clearsBefore, 4u)
        << "the two people, the dog and the bodyguard, all within 25 m";
    EXPECT_EQ(session::lastNativeArgs(kClearTasks)[2], 1u);
    // The log held 1 + 3 = 4 lines, so reading resumes at index 4. Four peds are cleared but two
    // lines appear, because the dog and the bodyguard had no scenario to end.
    log = scenarioLog(4);
    ASSERT_EQ(log.size(), 2u);
    expectEnded(log[0], closest, kArmsFolded);
    expectEnded(log[1], second, kArmsFolded);
    EXPECT_EQ(session::logCount("animations: stopped on 4 ped(s) nearby"), 1);
}

TEST(Animations, SearchesFindByLabelOrGroupCaseBlind) {
    start("animations-search", true);
    session::openPage({"Player", "Animations", "Search All Animations"});
    EXPECT_EQ(session::drawnValue("Search..."), "(type)");
    EXPECT_EQ(session::drawnRows("Slow Shuffle (Female)"), 0) << "nothing listed before a search";
    session::choose("Search...");
    session::typeAndConfirm("dance");
    EXPECT_EQ(session::drawnValue("Search..."), "\"dance\"");
    EXPECT_EQ(session::drawnRows("Slow Shuffle (Female)"), 1) << "a Dance record found by its group";
    EXPECT_EQ(session::drawnRows("Dance Party Test (Male)"), 1);
    EXPECT_EQ(session::drawnRows("Bench Sit Test (Male)"), 0);
    session::choose("Search...");
    // The label carries the number in capitals while the search is typed in small letters. The
    // dance rows going away shows that the new text took the place of the old search.
    session::typeAndConfirm("0a00beef", 5);
    EXPECT_EQ(session::drawnRows("Animals Dog scenario 0A00BEEF"), 1);
    EXPECT_EQ(session::drawnRows("Dance Party Test (Male)"), 0);

    keypress::tap(kKeys, VK_BACK);
    session::choose("Dance");
    // The row for clearing appears only while a search narrows the group, so its absence also
    // tells that the group is shown whole.
    EXPECT_EQ(session::drawnRows("Clear Search"), 0);
    session::choose("Search in Dance");
    // Capitals against the label's "Party" test the case-blind match the other way round, and
    // inside a single group.
    session::typeAndConfirm("PARTY");
    EXPECT_EQ(session::drawnRows("Dance Party Test (Male)"), 1);
    EXPECT_EQ(session::drawnRows("Slow Shuffle (Female)"), 0);
    session::choose("Clear Search");
    EXPECT_EQ(session::drawnRows("Dance Party Test (Male)"), 1);
    EXPECT_EQ(session::drawnRows("Slow Shuffle (Female)"), 1);
    EXPECT_EQ(session::drawnRows("Clear Search"), 0);

    // Opening the group again starts it without the search.
    session::choose("Search in Dance");
    session::typeAndConfirm("PARTY");
    // Makes sure the search is in force before leaving the page; otherwise finding the full list
    // on return would prove nothing.
    ASSERT_EQ(session::drawnRows("Slow Shuffle (Female)"), 0);
    keypress::tap(kKeys, VK_BACK);
    session::choose("Dance");
    EXPECT_EQ(session::drawnRows("Slow Shuffle (Female)"), 1);
    EXPECT_EQ(session::drawnRows("Clear Search"), 0);
}

}  // namespace
