// Remember Options on pages of the test's own: the keys rows are kept under, reading stored texts
// back, capturing into settings.ini and restoring at the next start.
#include "app/remember.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/wiring.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "game/entities.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/locale_files.h"
#include "ui/menu.h"
#include "ui/slots.h"

namespace {

// Pages stay in the registry after the test that added them, and their rows keep pointers to the
// values. That is why the bound variables are static, and why many tests set them back to their
// first value at the end: later captures read these rows again. For the same reason each test uses
// page ids of its own.
int addPage(const char* title, const char* id) { return menu::newPage(title, id); }

// Works on the settings.ini at globals::iniPath(): SetUp keeps a copy of its text and TearDown
// puts it back, so a test may overwrite the file. Each test starts with Remember Options reset,
// the slots filled and its notifications counted from that point.
struct RememberOptions : ::testing::Test {
    std::optional<std::string> before;
    int notificationStart = 0;

    void SetUp() override {
        ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        before = locale_files::readWhole(globals::iniPath());
        remember::resetState();
        // The menu tells Remember Options through the slots start-up filled.
        wiring::fillSlots();
        remember::snapshotDefaults();
        notificationStart = sim_notificationCount();
    }
    void TearDown() override {
        remember::resetState();
        wiring::fillSlots();
        // Waits first, so that a late background write can't land on top of the copy put back on
        // the next line.
        scratch::waitUntilWritten(globals::iniPath());
        if (before) scratch::put(globals::iniPath(), *before);
    }
    // settings.ini as the background writer leaves it.
    util::Settings written() {
        // values() shows what is kept in memory at once; the file follows from a background
        // writer, so reading it without the wait could show the state before.
        EXPECT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        util::Settings file;
        file.load(globals::iniPath());
        return file;
    }
    std::vector<std::string> notifications() const {
        std::vector<std::string> shown;
        for (int i = notificationStart; i < sim_notificationCount(); ++i) shown.push_back(sim_notification(i));
        return shown;
    }
};

TEST_F(RememberOptions, AChangedValueIsKeptAndGoesAwayAtItsDefault) {
    static bool god = false;
    const int page = addPage("Health & Abilities", "rm_health");
    // rememberId takes the place of the page's own id in the key, so the value is kept as
    // player.God Mode and not as rm_health.God Mode.
    menu::pageAt(page)->rememberId = "player";
    menu::pageAt(page)->addToggle("God Mode", &god, "", {});
    remember::capture();  // a page registered after start-up has its defaults recorded here

    god = true;
    remember::capture();
    ASSERT_EQ(remember::values().count("player.God Mode"), 1u);
    EXPECT_EQ(remember::values().at("player.God Mode"), "1");
    EXPECT_EQ(written().get("remember.player.God Mode", ""), "1");

    god = false;
    remember::capture();
    EXPECT_EQ(remember::values().count("player.God Mode"), 0u);
    EXPECT_EQ(written().get("remember.player.God Mode", "gone"), "gone");
}

TEST_F(RememberOptions, KeysOfPagesAndRows) {
    static int a = 0, b = 0, c = 0;
    const int twice = addPage("Twice", "rm_twice");
    // Two rows with one label on one page would share a key; the second gets #2, which gives
    // rm_twice.Speed and rm_twice.Speed#2.
    menu::pageAt(twice)->addInt("Speed", &a, 0, 9, 1, nullptr, "", {}).addInt("Speed", &b, 0, 9, 1, nullptr, "", {});
    menu::pageAt(twice)->addInt("Height", &c, 0, 9, 1, nullptr, "", {}).setRememberPage("player");
    // With an empty id the title serves as the key, and the second page of that title gets #2.
    const int first = addPage("Options", "");
    const int second = addPage("Options", "");
    const int odd = addPage("Odd", "rm|odd=page");
    remember::capture();

    a = b = c = 1;
    remember::capture();
    EXPECT_EQ(remember::values().count("rm_twice.Speed"), 1u);
    EXPECT_EQ(remember::values().count("rm_twice.Speed#2"), 1u);
    EXPECT_EQ(remember::values().count("player.Height"), 1u);
    EXPECT_EQ(remember::uniquePageKey(first), "Options");
    EXPECT_EQ(remember::uniquePageKey(second), "Options#2");
    EXPECT_EQ(remember::pageKey(odd), "rm odd page");
    // Each =, |, CR and LF turns into one space, then spaces and tabs at both ends go, so the CR
    // LF in the first text leaves two spaces before d. A tab inside the text stays. In
    // settings.ini = parts key from value, a line break ends an entry, and | parts a list's index
    // from its label, so none of them may appear in a key or label.
    for (const auto& [raw, clean] : std::vector<std::pair<const char*, const char*>>{
             {"  a=b|c\r\nd  ", "a b c  d"}, {"\t=|x|=\n", "x"}, {"=|", ""}, {"a\tb", "a\tb"}})
        EXPECT_EQ(remember::sanitize(raw), clean) << raw;
    a = b = c = 0;
    remember::capture();
}

TEST_F(RememberOptions, StoredTextsAreReadBackClampedOrRefused) {
    static bool toggle = false;
    static int number = 3, index = 1;
    static float value = 1.0f;
    const int page = addPage("Parse", "rm_parse");
    menu::Menu& menu = *menu::pageAt(page);
    menu.addToggle("T", &toggle, "", {});
    menu.addInt("I", &number, 0, 10, 1, nullptr, "", {});
    menu.addFloat("F", &value, 0.0f, 2.0f, 0.1f, nullptr, "", {});
    menu.addList("L", &index, {"Basic", "Gunslinger", "Heavy"}, "", {});
    // Taken only after the last add: adding a row can move the vector's elements and leave earlier
    // references dangling.
    const menu::Row &t = menu.rows[0], &i = menu.rows[1], &f = menu.rows[2], &l = menu.rows[3];

    // One stored text for one row, with what parseValue must make of it. Only the field for the
    // row's kind is compared: toggle, index or number.
    struct Case {
        const menu::Row* row;
        const char* text;
        // Refused are texts that aren't wholly a value of the row's kind: 2 or nothing for a
        // toggle, x and 5x for an integer, nan and inf for a float. Numbers out of range are
        // accepted and clamped: 42 becomes 10, -3 becomes 0, 2.5 becomes 2.0.
        bool accepted;
        // For a list the label wins over the index: 0|Heavy gives 2, where Heavy stands. An
        // unknown label falls back to the index if that is in range, so 2|Gone gives 2 while
        // 7|Gone is refused.
        int index;  // Int and List
        float number;
        bool toggle;
        // Whether the parsed value is other than the one the row holds now (false, 3, 1.0 and
        // index 1). Floats are compared with some tolerance: 1.000005 counts as equal to 1.0.
        bool differs;
    } cases[] = {
        {&t, "1", true, 0, 0, true, true},      {&t, "0", true, 0, 0, false, false},
        {&t, "2", false, 0, 0, false, false},   {&t, "", false, 0, 0, false, false},
        {&i, "7", true, 7, 0, false, true},     {&i, "42", true, 10, 0, false, true},
        {&i, "-3", true, 0, 0, false, true},    {&i, "3", true, 3, 0, false, false},
        {&i, "x", false, 0, 0, false, false},   {&i, "5x", false, 0, 0, false, false},
        {&f, "2.5", true, 0, 2.0f, false, true}, {&f, "1.000005", true, 0, 1.000005f, false, false},
        {&f, "nan", false, 0, 0, false, false}, {&f, "inf", false, 0, 0, false, false},
        {&l, "2|Heavy", true, 2, 0, false, true}, {&l, "0|Heavy", true, 2, 0, false, true},
        {&l, "2|Gone", true, 2, 0, false, true}, {&l, "7|Gone", false, 0, 0, false, false},
        {&l, "1", true, 1, 0, false, false},    {&l, "|", false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        remember::Parsed parsed;
        ASSERT_EQ(remember::parseValue(*c.row, c.text, &parsed), c.accepted) << c.row->key << " " << c.text;
        if (!c.accepted) continue;
        EXPECT_EQ(parsed.differs, c.differs) << c.row->key << " " << c.text;
        if (c.row == &t) {
            EXPECT_EQ(parsed.toggle, c.toggle) << c.text;
        } else if (c.row == &f) {
            EXPECT_FLOAT_EQ(parsed.number, c.number) << c.text;
        } else {
            EXPECT_EQ(parsed.index, c.index) << c.row->key << " " << c.text;
        }
    }
    // Still the starting values after all the cases: parseValue only reports and leaves the bound
    // variables untouched.
    EXPECT_EQ(remember::valueText(f), "1.0000");
    EXPECT_EQ(remember::valueText(l), "1|Gunslinger");
}

// The texts settings.ini holds, for each kind of row.
TEST_F(RememberOptions, ValueTextsAsStored) {
    static bool toggle = true;
    static int number = -12345, inRange = 2, outOfRange = 5;
    // A float near 98765 moves in steps of 1/128, so this literal is held as -98765.4296875 and
    // comes out with four decimals as -98765.4297.
    static float scale = -98765.4321f;
    const int page = addPage("Texts", "rm_texts");
    menu::Menu& menu = *menu::pageAt(page);
    menu.addToggle("T", &toggle, "", {});
    menu.addInt("I", &number, -100000, 100000, 1, nullptr, "", {});
    menu.addFloat("F", &scale, -100000.0f, 100000.0f, 0.1f, nullptr, "", {});
    menu.addList("L", &inRange, {"Clear", "Rain", " Thunder|storm = hail "}, "", {});
    menu.addList("Out", &outOfRange, {"Clear"}, "", {});
    // The list label is cleaned as sanitize does it: the inner | turns into a space, the = with
    // its two spaces into three, and the ends are trimmed. The one | left parts index from label.
    // An index past the choices, 5 with a single choice, is stored without a label.
    const std::vector<std::string> expected = {"1", "-12345", "-98765.4297", "2|Thunder storm   hail", "5"};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(remember::valueText(menu.rows[i]), expected[i]) << i;
}

// A capture that finds nothing new makes no heap allocation, with nothing to remember and with values
// kept: keys and value texts past the short-string room, a second row with one key, a row kept under
// another page's key, on top of every page the tests registered before.
TEST_F(RememberOptions, ASteadyCaptureAllocatesNothing) {
    static bool toggle = false;
    static int number = 0, again = 0, choice = 0;
    static float scale = 0.5f;
    const int page = addPage("Steady Capture", "rm_steady_capture_page");
    menu::pageAt(page)
        ->addToggle("A Switch With A Long Label", &toggle, "", {})
        .addInt("A Number With A Long Label", &number, -100000, 100000, 1, nullptr, "", {})
        .addInt("A Number With A Long Label", &again, -100000, 100000, 1, nullptr, "", {})
        .addFloat("A Scale Kept Elsewhere", &scale, -100000.0f, 100000.0f, 0.1f, nullptr, "", {})
        .setRememberPage("rm_steady_capture_elsewhere")
        .addList("A Choice", &choice, {"Clear", "Thunderstorm With Hail"}, "", {});
    remember::capture();
    const auto allocationsOfACapture = [] {
        const uint32_t before = sim_heapAllocationsSoFar();
        remember::capture();
        return sim_heapAllocationsSoFar() - before;
    };
    EXPECT_EQ(allocationsOfACapture(), 0u) << "nothing to remember";

    toggle = true;
    number = again = -12345;
    scale = -12345.5f;
    choice = 1;
    remember::capture();
    // Through written() this also waits for the background write of the new values, so none is
    // pending when the second count starts.
    ASSERT_EQ(written().get("remember.rm_steady_capture_page.A Number With A Long Label#2", ""), "-12345");
    ASSERT_EQ(written().get("remember.rm_steady_capture_elsewhere.A Scale Kept Elsewhere", ""), "-12345.5000");
    EXPECT_EQ(allocationsOfACapture(), 0u) << "values kept";

    toggle = false;
    number = again = choice = 0;
    scale = 0.5f;
    remember::capture();
}

TEST_F(RememberOptions, RestorePutsValuesBackRunsTheirActionsAndLeavesEarlyChangesAlone) {
    static bool jump = false, early = false;
    static int mode = 0;
    static float height = 1.0f;
    static int jumpActions = 0, heightActions = 0;
    const int page = addPage("Restore", "rm_restore");
    menu::pageAt(page)->builder = [](menu::Menu& m) {
        m.addToggle("Jump", &jump, "", [] { ++jumpActions; });
        // A later version put "Light" before "Heavy": the stored text still finds it.
        m.addList("Mode", &mode, {"Basic", "Gunslinger", "Light", "Heavy"}, "", {});
        m.addFloat("Height", &height, 0.0f, 2.0f, 0.1f, nullptr, "", [] { ++heightActions; }).markQuietRestore();
        m.addToggle("Early", &early, "", {});
    };
    // All four values still hold their starting state while the page is built. Early is switched
    // on only afterwards, so the restore finds it changed and leaves its stored 0 unused.
    menu::buildPage(page);
    early = true;  // changed by the user before the restore came

    // Mode's stored index 2 now means Light, but the label finds Heavy at 3. Height is above its
    // range and is clamped to 2.0. Gone has no row on the page, so the count told to the user is
    // three: Jump, Mode and Height.
    scratch::put(globals::iniPath(), "remember.rm_restore.Jump=1\nremember.rm_restore.Mode=2|Heavy\n"
                                      "remember.rm_restore.Height=2.5\nremember.rm_restore.Early=0\n"
                                      "remember.rm_restore.Gone=1\n");
    remember::load();
    remember::restore();
    EXPECT_TRUE(jump);
    EXPECT_EQ(mode, 3);
    EXPECT_FLOAT_EQ(height, 2.0f);
    EXPECT_TRUE(early);
    EXPECT_EQ(jumpActions, 1);
    // A row marked with markQuietRestore gets its value back without its action being run, unlike
    // Jump.
    EXPECT_EQ(heightActions, 0);
    EXPECT_EQ(notifications(), std::vector<std::string>{"Restored 3 options from last time (Settings > Remember Options)"});

    jump = false;
    mode = 0;
    height = 1.0f;
    early = false;
    // The values are put back first, since forgetAll makes whatever is set at that moment the
    // default.
    remember::forgetAll();
    EXPECT_EQ(remember::count(), 0);
    EXPECT_EQ(written().get("remember.rm_restore.Jump", "gone"), "gone");
}

TEST_F(RememberOptions, OneRestoredOptionIsNamedInTheSingular) {
    static int level = 0;
    const int page = addPage("Single", "rm_single");
    menu::pageAt(page)->addInt("Level", &level, 0, 5, 1, nullptr, "", {});
    scratch::put(globals::iniPath(), "remember.rm_single.Level=4\n");
    remember::load();
    remember::restore();
    EXPECT_EQ(level, 4);
    EXPECT_EQ(notifications(), std::vector<std::string>{"Restored 1 option from last time (Settings > Remember Options)"});
    level = 0;
}

TEST_F(RememberOptions, SwitchingOffIsWrittenAndSwitchingOnStartsFromWhatIsSetNow) {
    static int level = 0;
    const int page = addPage("Switch", "rm_switch");
    menu::pageAt(page)->addInt("Level", &level, 0, 5, 1, nullptr, "", {});
    remember::capture();
    remember::setEnabled(false);
    EXPECT_EQ(written().get("remember_options", ""), "0");
    level = 2;
    // Switching on captures at once: the level set while it was off reaches the file with no
    // capture call here.
    remember::setEnabled(true);
    EXPECT_EQ(written().get("remember_options", ""), "1");
    EXPECT_EQ(written().get("remember.rm_switch.Level", ""), "2");
    level = 0;
}

TEST_F(RememberOptions, AChangeThroughTheMenuIsTold) {
    static int level = 0;
    const int page = addPage("Told", "rm_told");
    menu::pageAt(page)->addInt("Level", &level, 0, 5, 1, nullptr, "", {}).addInt("Free", &level, 0, 5, 1, nullptr, "", {});
    // Acts on the row added last, so Free is left out while Level stays remembered, though both
    // change the same variable.
    menu::pageAt(page)->markNotRemembered();
    int told = 0;
    slots::slots().rememberedRowChanged = [&told] { ++told; };
    menu::pageAt(page)->rows[0].adjust(+1);
    menu::pageAt(page)->rows[1].adjust(+1);
    EXPECT_EQ(told, 1);
    // The function in the slot refers to the local told, so it has to go before the test returns.
    slots::slots().rememberedRowChanged = {};
    menu::pageAt(page)->rows[0].adjust(+1);
    EXPECT_EQ(told, 1) << "with the slot empty nobody is told";
    level = 0;
}

TEST_F(RememberOptions, ForgettingMakesWhatIsSetNowTheDefault) {
    static int level = 0;
    const int page = addPage("Forget", "rm_forget");
    menu::pageAt(page)->addInt("Level", &level, 0, 5, 1, nullptr, "", {});
    remember::capture();
    level = 3;
    remember::capture();
    ASSERT_EQ(remember::count() > 0, true);
    // Level is 3 at this point and becomes the new default, so the next capture finds no
    // difference to keep.
    remember::forgetAll();
    remember::capture();
    EXPECT_EQ(remember::values().count("rm_forget.Level"), 0u);
    level = 0;
}

TEST_F(RememberOptions, ExperimentalRowsAreNeitherReadNorPutBackWhileTheyAreOff) {
    static int level = 0;
    const int page = addPage("Lab", "rm_lab");
    menu::pageAt(page)->addInt("Level", &level, 0, 5, 1, nullptr, "", {}).markExperimental();
    remember::capture();
    globals::globals().experimental = false;
    level = 2;
    remember::capture();
    EXPECT_EQ(remember::values().count("rm_lab.Level"), 0u);
    scratch::put(globals::iniPath(), "remember.rm_lab.Level=4\n");
    remember::load();
    level = 0;
    remember::restore();
    EXPECT_EQ(level, 0);
    globals::globals().experimental = true;
    // The restore with the switch off left the stored 4 in place, so it can still come back now.
    remember::restore();
    EXPECT_EQ(level, 4);
    level = 0;
}

TEST_F(RememberOptions, OnlyPagesWithStoredValuesAreRebuiltAtTheRestore) {
    static int builds = 0, level = 0;
    const int page = addPage("Quiet", "rm_quiet");
    menu::pageAt(page)->builder = [](menu::Menu& m) {
        ++builds;
        m.addInt("Level", &level, 0, 5, 1, nullptr, "", {});
    };
    scratch::put(globals::iniPath(), "remember.rm_other.Level=1\n");
    remember::load();
    // Cleared after load so that only builds made by the restore count. The one stored key names
    // rm_other, which isn't this page's key.
    builds = 0;
    remember::restore();
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(notifications().empty());
}

// A row kept under another page's key comes back when it is the only stored key of its page, and only
// the pages that could hold it are built for it.
TEST_F(RememberOptions, ARowKeptUnderAnotherPagesKeyIsFoundOnItsOwnPage) {
    static bool guest = false;
    static int hostBuilds = 0, guestBuilds = 0, otherBuilds = 0, guestActions = 0;
    const int host = addPage("Host", "rm_host");
    // Adds no rows: the stored key names this page, so it is built, but Guest isn't found on it
    // and the search has to go on to the next page.
    menu::pageAt(host)->builder = [](menu::Menu&) { ++hostBuilds; };
    const int guestPage = addPage("Guest", "rm_guest");
    menu::pageAt(guestPage)->builder = [](menu::Menu& m) {
        ++guestBuilds;
        m.addToggle("Guest", &guest, "", [] { ++guestActions; }).setRememberPage("rm_host");
    };
    const int other = addPage("Other", "rm_later");
    menu::pageAt(other)->builder = [](menu::Menu&) { ++otherBuilds; };
    scratch::put(globals::iniPath(), "remember.rm_host.Guest=1\n");
    remember::load();
    remember::restore();
    EXPECT_TRUE(guest);
    EXPECT_EQ(guestActions, 1);
    EXPECT_EQ(hostBuilds, 1);
    EXPECT_EQ(guestBuilds, 1);
    EXPECT_EQ(otherBuilds, 0) << "once every stored key has its row, no other page is built";
    EXPECT_EQ(notifications(), std::vector<std::string>{"Restored 1 option from last time (Settings > Remember Options)"});
    guest = false;
}

// The restore from the per-frame step builds one page a frame and reads nothing until it is over (a
// row not restored yet would read as its default and lose its stored value).
TEST_F(RememberOptions, TheStepRestoresAPageAFrameAndEveryValueComesBack) {
    static int first = 0, fixed = 0, second = 0;
    const int a = addPage("Spread A", "rm_spread_a");
    menu::pageAt(a)->builder = [](menu::Menu& m) { m.addInt("Level", &first, 0, 5, 1, nullptr, "", {}); };
    menu::pageAt(addPage("Spread Fixed", "rm_spread_fixed"))->addInt("Level", &fixed, 0, 5, 1, nullptr, "", {});
    const int b = addPage("Spread B", "rm_spread_b");
    menu::pageAt(b)->builder = [](menu::Menu& m) { m.addInt("Level", &second, 0, 5, 1, nullptr, "", {}); };
    scratch::put(globals::iniPath(), "remember.rm_spread_a.Level=1\nremember.rm_spread_fixed.Level=2\n"
                                      "remember.rm_spread_b.Level=3\n");
    remember::load();
    const double t = 20000.0;  // far past the UI script's own clock
    // The first tick only sees the ped; the restore begins at the tick 5 s later. Each following
    // tick brings one page, in the order of registration: {1, 0, 0}, {1, 2, 0}, {1, 2, 3}. A page
    // without a builder takes its frame too, and the notification comes only at the tick after the
    // last value.
    remember::tick(t, natives::player::playerPed());  // the player's ped is seen
    remember::tick(t + 5.0, natives::player::playerPed());
    EXPECT_EQ(std::vector<int>({first, fixed, second}), std::vector<int>({1, 0, 0}));
    remember::tick(t + 5.02, natives::player::playerPed());
    EXPECT_EQ(std::vector<int>({first, fixed, second}), std::vector<int>({1, 2, 0}));
    EXPECT_TRUE(notifications().empty());
    remember::tick(t + 5.03, natives::player::playerPed());
    EXPECT_EQ(std::vector<int>({first, fixed, second}), std::vector<int>({1, 2, 3}));
    remember::tick(t + 5.05, natives::player::playerPed());  // the pages after B hold nothing: the end
    EXPECT_EQ(notifications(), std::vector<std::string>{"Restored 3 options from last time (Settings > Remember Options)"});
    EXPECT_EQ(remember::count(), 3);
    first = fixed = second = 0;
}

// The rows are read every 3 s, and 0.5 s after a change made through the menu.
TEST_F(RememberOptions, RowsAreReadEveryThreeSecondsAndSoonAfterAMenuChange) {
    static int level = 0;
    const int page = addPage("Timing", "rm_timing");
    menu::pageAt(page)->addInt("Level", &level, 0, 5, 1, nullptr, "", {});
    remember::load();            // as start-up does: the step waits for settings.ini to be read
    remember::setEnabled(true);  // nothing old comes back: the step goes straight to reading
    const double t = 10000.0;    // far past the UI script's own clock
    // Starts the 3 s interval: the change to 1 goes unread at t + 2.9 and is kept at t + 3.0.
    remember::tick(t, natives::player::playerPed());
    level = 1;
    remember::tick(t + 2.9, natives::player::playerPed());
    EXPECT_EQ(remember::values().count("rm_timing.Level"), 0u);
    remember::tick(t + 3.0, natives::player::playerPed());
    EXPECT_EQ(remember::values().at("rm_timing.Level"), "1");

    level = 2;
    // markChanged is given no time; the half second runs from the tick at t + 3.0. So t + 3.4 is
    // too early and t + 3.5 reads the 2, long before a regular reading at t + 6.0.
    remember::markChanged();
    remember::tick(t + 3.4, natives::player::playerPed());
    EXPECT_EQ(remember::values().at("rm_timing.Level"), "1");
    remember::tick(t + 3.5, natives::player::playerPed());
    EXPECT_EQ(remember::values().at("rm_timing.Level"), "2");
    level = 0;
}

}  // namespace
