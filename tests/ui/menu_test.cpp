// The menu model. Sections: the page registry; builders and modifiers; value texts; adjusting
// values; availability; Select on a row; building pages.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/i18n.h"
#include "core/globals.h"
#include "sim.h"
#include "support/locale_files.h"
#include "support/session.h"
#include "ui/navigation.h"

namespace {

using menu::Availability;
using menu::RowKind;

// NaN compares unequal to everything, itself included, so the tests below look for it with
// std::isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Pass the count taken before the step under test. The list of notifications goes on growing from
// test to test, so this start leaves out what earlier steps said. The result is empty when nothing
// was said since.
std::vector<std::string> notificationsSince(int from) {
    std::vector<std::string> texts;
    for (int i = from; i < sim_notificationCount(); ++i) texts.emplace_back(sim_notification(i));
    return texts;
}

// Experimental options switched off for one test, and back on (their default) after it.
struct ExperimentalOff {
    // The destructor also runs when a failed ASSERT leaves the test early, so the tests after it
    // find the option on. It sets true and not a saved value, so two of these must not be nested.
    ExperimentalOff() { globals::globals().experimental = false; }
    ~ExperimentalOff() { globals::globals().experimental = true; }
};

// ---- the page registry ----------------------------------------------------------------------

TEST(Registry, IdsAreIndexesAndPagesNeverMove) {
    // The registry is shared by all tests of the program and pages stay in it, so ids are compared
    // relative to the count at the start.
    const int start = menu::pageCount();
    const int first = menu::newPage("First", "first_page");
    menu::Menu* firstPage = menu::pageAt(first);
    EXPECT_EQ(first, start);
    EXPECT_EQ(menu::newPage("Second", "second_page"), start + 1);
    EXPECT_EQ(menu::newPage("Third", "third_page"), start + 2);
    EXPECT_EQ(menu::pageCount(), start + 3);
    // Enough pages that a growing vector would have moved its elements several times.
    for (int i = 0; i < 300; ++i) menu::newPage("Filler", "");
    // Compares addresses: code elsewhere holds on to a Menu pointer while more pages are
    // registered, as several tests here do. The next line reads the title through the old pointer,
    // which would dangle if the page had moved.
    EXPECT_EQ(menu::pageAt(first), firstPage);
    EXPECT_EQ(firstPage->title, "First");
    EXPECT_EQ(menu::pageAt(start + 2)->id, "third_page");
}

TEST(Registry, NewPageDefaultsAndNullTexts) {
    // Null texts have to become empty strings; building a std::string straight from a null pointer
    // is undefined behaviour.
    const int id = menu::newPage(nullptr, nullptr);
    const menu::Menu& page = *menu::pageAt(id);
    EXPECT_EQ(page.title, "");
    EXPECT_EQ(page.id, "");
    EXPECT_EQ(page.titleImage, -2);
    EXPECT_TRUE(page.rows.empty());
    EXPECT_FALSE(page.builder);
    EXPECT_TRUE(page.remembered);
    EXPECT_EQ(page.newIn, nullptr);
    EXPECT_EQ(page.newInside, nullptr);
    EXPECT_EQ(page.rememberId, "");
}

TEST(Registry, PageKeyIsTheIdElseTheTitle) {
    const int withId = menu::newPage("Vehicle Spawner", "vehicle_spawner");
    const int withoutId = menu::newPage("Loose Page", "");
    EXPECT_EQ(menu::pageKey(withId), "vehicle_spawner");
    EXPECT_EQ(menu::pageKey(withoutId), "Loose Page");
    // One id below the range, the first one past its end, and the largest int, which would
    // overflow if anything added one to it.
    for (int outside : {-1, menu::pageCount(), INT_MAX}) {
        EXPECT_EQ(menu::pageKey(outside), "") << outside;
        EXPECT_EQ(menu::pageAt(outside), nullptr) << outside;
        // Nothing to compare for these two calls: they pass if an id outside the registry is
        // simply ignored.
        menu::rebuildPage(outside);
        menu::buildPage(outside);
    }
}

// A link by key finds the first page registered under it (its id, else its title), also one
// registered after the page that links it.
TEST(Registry, PageByKeyFindsTheFirstPageUnderTheKey) {
    // Has to come before the page is registered. No other test may use this key, since pages stay
    // in the registry.
    EXPECT_EQ(menu::pageByKey("by_key_target"), -1);
    const int first = menu::newPage("By Key", "by_key_target");
    menu::newPage("By Key Again", "by_key_target");
    const int loose = menu::newPage("By Key Loose", "");
    EXPECT_EQ(menu::pageByKey("by_key_target"), first);
    EXPECT_EQ(menu::pageByKey("By Key Loose"), loose);
    EXPECT_EQ(menu::pageByKey("By Key"), -1) << "a page with an id answers to its id only";
    // A page made with neither id nor title has an empty key, as in the test of the defaults
    // above, so an empty key needs its own refusal to find nothing.
    EXPECT_EQ(menu::pageByKey(""), -1);
}

// A named function can be handed twice as the very same function, which is how the test below
// makes its duplicate. Two lambdas with equal bodies would be two different functions.
void addHandedA(menu::Menu& page) { page.addInfo("Handed A", "", {}); }
void addHandedB(menu::Menu& page) { page.addInfo("Handed B", "", {}); }

// The rows handed for a page's key come in where its builder declares them, in the order handed; the
// same rows handed twice come once, and a page of another key gets none.
TEST(Registry, RowsHandedForAPageComeInAtItsSlot) {
    // Handed before the page exists, so rows are kept by key and not by page id. B comes before A
    // to show that the order of handing counts, not that of the names.
    menu::addRowsTo("slot_page", addHandedB);
    menu::addRowsTo("slot_page", addHandedA);
    menu::addRowsTo("slot_page", addHandedB);
    menu::addRowsTo("other_slot_page", addHandedA);
    const int page = menu::newPage("Slot Page", "slot_page");
    // The slot sits between two rows of the page's own, so the test can tell a true insertion
    // point from rows put at the start or the end.
    menu::pageAt(page)->builder = [](menu::Menu& menu) {
        menu.addInfo("Own First", "", {});
        menu::addSlotRows(menu);
        menu.addInfo("Own Last", "", {});
    };
    menu::buildPage(page);
    std::vector<std::string> keys;
    for (const menu::Row& row : menu::pageAt(page)->rows) keys.push_back(row.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Own First", "Handed B", "Handed A", "Own Last"}));
    // This page is not registered; setting its id is enough for addSlotRows to look up its key.
    // Nobody handed rows for that key, so it stays empty.
    menu::Menu none;
    none.id = "no_slot_rows";
    menu::addSlotRows(none);
    EXPECT_TRUE(none.rows.empty());
}

// ---- builders and modifiers -------------------------------------------------------------------

TEST(Builders, EachStoresItsFieldsAndChains) {
    bool flag = false;
    int number = 0, index = 0;
    float amount = 0;
    int ran = 0;
    // All six rows that take an action share this counter, so the total at the end shows that none
    // of them lost its function.
    auto count = [&ran] { ++ran; };
    menu::Menu page;
    menu::Menu& chained = page.addAction("Heal", "Full health.", count)
                            .addToggle("God Mode", &flag, "Never take damage.", count)
                            .addInt("Stars", &number, 0, 6, 2, "%d stars", "Wanted level.", count)
                            .addFloat("Speed", &amount, 1, 5, 0.5f, "%.1fx", "Run speed.", count)
                            .addList("Weather", &index, {"Sunny", "Rain"}, "The sky.", count)
                            .addLink("Wardrobe", 42, "Clothes.", count)
                            .addInfo("Position", "Where you are.", [] { return std::string("here"); });
    // The calls hand back the page itself. If one returned a copy, the rows added after it would
    // go to a temporary and be lost.
    EXPECT_EQ(&chained, &page);
    ASSERT_EQ(page.rows.size(), 7u);

    // Kinds, labels and descriptions are parallel arrays in the order of adding. The ASSERT on the
    // row count keeps the loop from reading past their seven entries.
    const RowKind kinds[] = {RowKind::Action, RowKind::Toggle, RowKind::Int, RowKind::Float,
                             RowKind::List,   RowKind::Link,   RowKind::Info};
    const char* labels[] = {"Heal", "God Mode", "Stars", "Speed", "Weather", "Wardrobe", "Position"};
    const char* descriptions[] = {"Full health.", "Never take damage.", "Wanted level.", "Run speed.",
                                  "The sky.",     "Clothes.",           "Where you are."};
    for (size_t i = 0; i < page.rows.size(); ++i) {
        const menu::Row& row = page.rows[i];
        EXPECT_EQ(row.kind, kinds[i]) << i;
        EXPECT_EQ(row.label, labels[i]) << i;
        // The key starts as the label given in code; setKey and translations can make the two
        // differ later.
        EXPECT_EQ(row.key, labels[i]) << i;
        EXPECT_EQ(row.description, descriptions[i]) << i;
        EXPECT_EQ(row.canRun(), row.kind != RowKind::Info) << i;
        // An info row takes a value getter where the others take an action, so it has nothing to
        // run.
        EXPECT_EQ(static_cast<bool>(row.action), row.kind != RowKind::Info) << i;
        EXPECT_EQ(row.availability, Availability::Available) << i;
        EXPECT_TRUE(row.remembered) << i;
        EXPECT_TRUE(row.wrap) << i;
    }
    const std::vector<menu::Row>& r = page.rows;
    // The rows hold the addresses of the caller's variables and not copies, so the variables must
    // outlive the page.
    EXPECT_EQ(r[1].toggle, &flag);
    EXPECT_EQ(r[2].intValue, &number);
    EXPECT_EQ(r[2].intMin, 0);
    EXPECT_EQ(r[2].intMax, 6);
    EXPECT_EQ(r[2].intStep, 2);
    EXPECT_STREQ(r[2].format, "%d stars");
    EXPECT_EQ(r[3].floatValue, &amount);
    EXPECT_EQ(r[3].floatMin, 1.0f);
    EXPECT_EQ(r[3].floatMax, 5.0f);
    EXPECT_EQ(r[3].floatStep, 0.5f);
    EXPECT_STREQ(r[3].format, "%.1fx");
    EXPECT_EQ(r[4].intValue, &index);
    EXPECT_EQ(r[4].options, (std::vector<std::string>{"Sunny", "Rain"}));
    // The target is stored as given; building a link doesn't check that the page exists.
    EXPECT_EQ(r[5].targetPage, 42);
    EXPECT_EQ(r[6].valueGetter(), "here");
    // A row leaves the fields of other kinds at their defaults: no target page is -1, and the
    // steps are 0.1 for floats and 1 for ints.
    EXPECT_EQ(r[0].targetPage, -1);
    EXPECT_EQ(r[0].floatStep, 0.1f);
    EXPECT_EQ(r[0].intStep, 1);

    // Calls the stored functions directly, not through activate, so no value changes and no page
    // opens. The info row has none, which makes six.
    for (const menu::Row& row : page.rows)
        if (row.action) row.action();
    EXPECT_EQ(ran, 6);
}

TEST(Modifiers, ActOnTheLastRowOnly) {
    struct Case {
        const char* what;
        std::function<void(menu::Menu&)> apply;
        std::function<bool(const menu::Row&)> changed;
    };
    // Static, so the lambdas in the table can use them without capturing anything.
    static const char* const kVersion = "0.11.1";
    static const char* const kPage = "player";
    const Case cases[] = {
        {"markExperimental", [](menu::Menu& m) { m.markExperimental(); },
         [](const menu::Row& r) { return r.availability == Availability::Experimental; }},
        {"markUnavailable", [](menu::Menu& m) { m.markUnavailable(); },
         [](const menu::Row& r) { return r.availability == Availability::Unavailable; }},
        {"markNotRemembered", [](menu::Menu& m) { m.markNotRemembered(); },
         [](const menu::Row& r) { return !r.remembered; }},
        {"markQuietRestore", [](menu::Menu& m) { m.markQuietRestore(); },
         [](const menu::Row& r) { return r.quietRestore; }},
        {"markNoWrap", [](menu::Menu& m) { m.markNoWrap(); }, [](const menu::Row& r) { return !r.wrap; }},
        {"setOnEnter", [](menu::Menu& m) { m.setOnEnter([] {}); },
         [](const menu::Row& r) { return static_cast<bool>(r.onEnter); }},
        {"setOnRight", [](menu::Menu& m) { m.setOnRight([] {}, "Right: Delete"); },
         [](const menu::Row& r) { return r.onRight && r.rightHint == "Right: Delete"; }},
        {"setKey", [](menu::Menu& m) { m.setKey("stable"); }, [](const menu::Row& r) { return r.key == "stable"; }},
        {"setNewIn", [](menu::Menu& m) { m.setNewIn(kVersion); }, [](const menu::Row& r) { return r.newIn == kVersion; }},
        {"setRememberPage", [](menu::Menu& m) { m.setRememberPage(kPage); },
         [](const menu::Row& r) { return r.rememberPage == kPage; }},
        {"setValueGetter", [](menu::Menu& m) { m.setValueGetter([] { return std::string("v"); }); },
         [](const menu::Row& r) { return r.valueGetter && r.valueGetter() == "v"; }},
    };
    // A modifier has to reach the second row and leave the first alone. The list's null index
    // pointer does no harm, as the modifiers don't read the value.
    for (const Case& c : cases) {
        menu::Menu page;
        page.addAction("One", "", {}).addList("Two", nullptr, {"a"}, "", {});
        c.apply(page);
        EXPECT_TRUE(c.changed(page.rows[1])) << c.what;
        EXPECT_FALSE(c.changed(page.rows[0])) << c.what;
        EXPECT_EQ(page.rows[0].key, "One") << c.what;

        // On a page without rows there is no last row to change. Taking back() of an empty vector
        // is undefined behaviour, so the modifiers must check first and add nothing.
        menu::Menu empty;
        c.apply(empty);
        EXPECT_TRUE(empty.rows.empty()) << c.what;
    }
}

// A translation loaded for one test, and English with the files that were there put back after it.
struct Translated : locale_files::Fixture {
    static std::string line(const char* english, const char* text) { return locale_files::line(english, text); }

    void SetUp() override {
        // The English file gives two formats as they are, and the Portuguese one translates them.
        // Texts missing from the translation stay English, which the labels Switch and Distance
        // below depend on.
        write(L"en-US.ini", line("%d m", "%d m") + line("%s: not available in this game build",
                                                         "%s: not available in this game build"));
        write(L"pt-BR.ini", line("God Mode", "Modo Deus") + line("Never take damage.", "Nunca sofra dano.") +
                                line("On", "Ligado") + line("%d m", "%d metros") +
                                line("%s: not available in this game build", "%s: indisponível nesta versão"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // translation missing.
        ASSERT_TRUE(i18n::load("pt-BR"));
    }
};

TEST_F(Translated, LabelsAreTranslatedAndKeysStayEnglish) {
    bool flag = false;
    // The index 3 lies past the list's two options and wraps to 3 % 2 = 1, the option On.
    int index = 3, metres = 12;
    menu::Menu page;
    page.addToggle("God Mode", &flag, "Never take damage.", {})
        .addList("Switch", &index, {"Off", "On"}, "", {})
        .addInt("Distance", &metres, 0, 100, 1, "%d m", "", {})
        .markUnavailable();
    // Label and description are translated when the row is added, while the key keeps the English
    // text. So whatever finds a row by its key works in any language.
    EXPECT_EQ(page.rows[0].label, "Modo Deus");
    EXPECT_EQ(page.rows[0].key, "God Mode");
    EXPECT_EQ(page.rows[0].description, "Nunca sofra dano.");
    // Options are stored in English and translated when the value text is made, so the stored
    // option reads On and the text shown is Ligado. The format follows the same way: "%d m"
    // becomes "%d metros", which gives 12 metros.
    EXPECT_EQ(page.rows[1].options[1], "On");
    EXPECT_EQ(page.rows[1].valueText(), "Ligado");
    EXPECT_EQ(page.rows[2].valueText(), "12 metros");

    const int from = sim_notificationCount();
    // Asking is not silent: available() itself sends the notification that the next line reads.
    // Its sentence is translated, but Distance stays, having no translation.
    EXPECT_FALSE(page.rows[2].available());
    EXPECT_EQ(notificationsSince(from), std::vector<std::string>{"Distance: indisponível nesta versão"});
}

// ---- value texts --------------------------------------------------------------------------------

TEST(ValueText, PerKind) {
    bool flag = true;
    int seven = 7, three = 3, zero = 0, minusOne = -1, minusFive = -5;
    // Values that show the rounding of the default format, two decimals: 0.5 gives 0.50. NaN must
    // give a text too, and not break the row.
    float half = 0.5f, twoAndAHalf = 2.5f, nearGrid = 0.30000001f, nan = kNaN;
    auto getter = [] { return std::string("from the getter"); };
    struct Case {
        const char* what;
        // A std::function and not a plain function pointer, because these lambdas capture the
        // local variables above.
        std::function<void(menu::Menu&)> build;
        std::string expected;
    };
    // Int rows ignore a getter, whereas toggle, link, action and info rows show its text. A list
    // index past the end wraps, 3 of two options giving the second. A negative one shows the first
    // option: -5 of three would wrap to B, but A is expected. A list without options shows a dash,
    // where a remainder by zero would crash.
    const Case cases[] = {
        {"toggle without a getter", [&](menu::Menu& m) { m.addToggle("T", &flag, "", {}); }, ""},
        {"toggle with a getter", [&](menu::Menu& m) { m.addToggle("T", &flag, "", {}).setValueGetter(getter); },
         "from the getter"},
        {"int without a format", [&](menu::Menu& m) { m.addInt("I", &seven, 0, 10, 1, nullptr, "", {}); }, "7"},
        {"int with a format", [&](menu::Menu& m) { m.addInt("I", &seven, 0, 10, 1, "%d m", "", {}); }, "7 m"},
        {"int ignores a getter",
         [&](menu::Menu& m) { m.addInt("I", &seven, 0, 10, 1, nullptr, "", {}).setValueGetter(getter); }, "7"},
        {"float without a format", [&](menu::Menu& m) { m.addFloat("F", &half, 0, 1, 0.1f, nullptr, "", {}); }, "0.50"},
        {"float with a format", [&](menu::Menu& m) { m.addFloat("F", &twoAndAHalf, 0, 5, 0.5f, "%.1fx", "", {}); },
         "2.5x"},
        {"float on its grid", [&](menu::Menu& m) { m.addFloat("F", &nearGrid, 0, 1, 0.1f, nullptr, "", {}); }, "0.30"},
        {"float NaN", [&](menu::Menu& m) { m.addFloat("F", &nan, 0, 1, 0.1f, nullptr, "", {}); }, "nan"},
        {"list", [&](menu::Menu& m) { m.addList("L", &zero, {"Off", "On"}, "", {}); }, "Off"},
        {"list past the end wraps", [&](menu::Menu& m) { m.addList("L", &three, {"Off", "On"}, "", {}); }, "On"},
        {"list index -1 shows the first", [&](menu::Menu& m) { m.addList("L", &minusOne, {"Off", "On"}, "", {}); },
         "Off"},
        {"list index -5 shows the first", [&](menu::Menu& m) { m.addList("L", &minusFive, {"A", "B", "C"}, "", {}); },
         "A"},
        {"list without options", [&](menu::Menu& m) { m.addList("L", &three, {}, "", {}); }, "-"},
        {"link without a getter", [&](menu::Menu& m) { m.addLink("K", 0, "", {}); }, ""},
        {"link with a getter", [&](menu::Menu& m) { m.addLink("K", 0, "", {}).setValueGetter(getter); },
         "from the getter"},
        {"action with a getter", [&](menu::Menu& m) { m.addAction("A", "", {}).setValueGetter(getter); },
         "from the getter"},
        {"info without a getter", [&](menu::Menu& m) { m.addInfo("N", "", {}); }, ""},
        {"info with a getter", [&](menu::Menu& m) { m.addInfo("N", "", getter); }, "from the getter"},
    };
    for (const Case& c : cases) {
        menu::Menu page;
        c.build(page);
        // The builder added a single row, so back() is the row of this case.
        EXPECT_EQ(page.rows.back().valueText(), c.expected) << c.what;
    }
}

// ---- adjusting values ----------------------------------------------------------------------------

TEST(Adjust, IntStepsAndClamps) {
    struct Case {
        int min, max, step, value, dir, expected;
    };
    // The value moves by dir * step and is then held within the bounds: 9 + 3 = 12 becomes 10, and
    // 5 - 4 = 1 stays. With the crossed bounds 5 and 2, 3 + 1 = 4 ends at 5. The rows near INT_MAX
    // and INT_MIN need wider arithmetic: the last one adds INT_MAX * INT_MAX, about 4.6e18, which
    // still fits in 64 bits but not in an int.
    const Case cases[] = {
        {0, 10, 3, 9, +1, 10},  {0, 10, 3, 10, +1, 10}, {0, 10, 3, 4, +1, 7},
        {0, 10, 3, 3, -1, 0},   {0, 10, 3, 0, -1, 0},   {1, 5, 1, 5, -4, 1},
        {5, 2, 1, 3, +1, 5},  // crossed bounds: the minimum wins
        {0, INT_MAX, 1000, INT_MAX - 1, +1, INT_MAX},
        {INT_MIN, 0, 1000, INT_MIN + 1, -1, INT_MIN},
        {INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        int value = c.value, changes = 0;
        menu::Menu page;
        page.addInt("I", &value, c.min, c.max, c.step, nullptr, "", [&changes] { ++changes; });
        page.rows[0].adjust(c.dir);
        EXPECT_EQ(value, c.expected) << c.value << " by " << c.dir;
        // The change function runs once if the value moved and not at all if it was already at its
        // bound, as with 10 stepped up in a range ending at 10.
        EXPECT_EQ(changes, c.expected != c.value ? 1 : 0) << c.value << " by " << c.dir;
    }
}

TEST(Adjust, FloatStepsOnItsGrid) {
    struct Case {
        const char* what;
        float min, max, step, value;
        int dir;
        float expected;
        bool changed;
    };
    // The grid is counted from the minimum, not from zero. 0.33 lies 3.3 steps up and goes to step
    // 4, so 0.4; 2.1 in the range from 1 lies 4.4 steps of 0.25 up and goes to step 5, so 2.25. A
    // step that is zero, negative or NaN, or a NaN bound, leaves the value alone. A NaN value
    // restarts at the minimum. In the last case the number of steps is about 1e60, more than a
    // float holds, and the result must still be a bound and not NaN.
    const Case cases[] = {
        {"0.95 up reaches the maximum", 0, 1, 0.1f, 0.95f, +1, 1.0f, true},
        {"0.004 down reaches the minimum", 0, 1, 0.1f, 0.004f, -1, 0.0f, true},
        {"0.33 up snaps to the grid", 0, 1, 0.1f, 0.33f, +1, 0.4f, true},
        {"0.5 down", 0, 1, 0.1f, 0.5f, -1, 0.4f, true},
        {"at the maximum", 0, 1, 0.1f, 1.0f, +1, 1.0f, false},
        {"at the minimum", 0, 1, 0.1f, 0.0f, -1, 0.0f, false},
        {"grid from the minimum", 1, 5, 0.25f, 2.1f, +1, 2.25f, true},
        {"step 0 doesn't move", 0, 1, 0.0f, 0.5f, +1, 0.5f, false},
        {"step NaN doesn't move", 0, 1, kNaN, 0.5f, +1, 0.5f, false},
        {"negative step doesn't move", 0, 1, -0.1f, 0.5f, +1, 0.5f, false},
        {"NaN bound doesn't move", 0, kNaN, 0.1f, 0.5f, +1, 0.5f, false},
        {"NaN value restarts up from the minimum", 0, 1, 0.1f, kNaN, +1, 0.1f, true},
        {"NaN value restarts down at the minimum", 0, 1, 0.1f, kNaN, -1, 0.0f, true},
        {"infinite value comes back to the maximum", 0, 1, 0.1f, kInf, -1, 1.0f, true},
        {"tiny step over a wide range", -1e30f, 1e30f, 1e-30f, 5.0f, +1, 1e30f, true},
    };
    for (const Case& c : cases) {
        float value = c.value;
        int changes = 0;
        menu::Menu page;
        page.addFloat("F", &value, c.min, c.max, c.step, nullptr, "", [&changes] { ++changes; });
        page.rows[0].adjust(c.dir);
        // Holds for all cases, also those that start from NaN: once adjusted, the value is a
        // usable number again.
        EXPECT_FALSE(std::isnan(value)) << c.what;
        EXPECT_FLOAT_EQ(value, c.expected) << c.what;
        EXPECT_EQ(changes, c.changed ? 1 : 0) << c.what;
    }
}

TEST(Adjust, ListWrapsOrStopsAndNeverLeavesItsOptions) {
    struct Case {
        int options;
        bool wrap;
        int index, dir, expected;
    };
    // The step is taken first, then the index is wrapped or held. Wrapping, -7 - 1 = -8 becomes 1
    // of three, since -8 + 9 = 1. Stopping, 9 - 1 = 8 is held at 2; holding first would have given
    // 1. INT_MAX + 1 must not overflow: 2147483648 leaves 2 when divided by 3. A list without
    // options keeps whatever index it had, as there is nothing to wrap to.
    const Case cases[] = {
        {3, true, 2, +1, 0},   {3, false, 2, +1, 2},  {3, true, 0, -1, 2},  {3, false, 0, -1, 0},
        {3, true, 1, +1, 2},   {3, true, 5, +1, 0},   {3, true, -1, +1, 0}, {3, true, -7, -1, 1},
        {3, false, 9, -1, 2},  {3, false, -4, +1, 0}, {0, true, 0, +1, 0},  {0, false, 2, -1, 2},
        {3, true, INT_MAX, +1, 2}, {3, true, INT_MIN, -1, 0},
    };
    for (const Case& c : cases) {
        int index = c.index, changes = 0;
        menu::Menu page;
        // Just the number of options matters here, so they all have the same text.
        page.addList("L", &index, std::vector<std::string>(static_cast<size_t>(c.options), "x"), "",
                     [&changes] { ++changes; });
        if (!c.wrap) page.markNoWrap();
        page.rows[0].adjust(c.dir);
        EXPECT_EQ(index, c.expected) << c.index << (c.wrap ? " wrapping" : " stopping") << " by " << c.dir;
        // Compares with the starting index, so bringing a stray index back into range counts as a
        // change too, as with 9 ending at 2.
        EXPECT_EQ(changes, c.expected != c.index ? 1 : 0) << c.index << " by " << c.dir;
    }
}

TEST(Adjust, ToggleFlipsEitherWayAndOtherKindsStay) {
    bool flag = false;
    int changes = 0;
    menu::Menu page;
    // The four rows after the first have nothing to step: an action, a link, an info row, and a
    // toggle whose pointer is null.
    page.addToggle("T", &flag, "", [&changes] { ++changes; })
        .addAction("A", "", [&changes] { ++changes; })
        .addLink("K", -1, "", [&changes] { ++changes; })
        .addInfo("N", "", {})
        .addToggle("Nothing to flip", nullptr, "", [&changes] { ++changes; });
    // Left and right both flip a toggle, as it has just two states. Each flip runs the change
    // function once.
    page.rows[0].adjust(-1);
    EXPECT_TRUE(flag);
    page.rows[0].adjust(+1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(changes, 2);
    // Starts at 1 to skip the real toggle. The count staying at 2 shows that Left and Right don't
    // run an action, open a link or report a change where there is no flag.
    for (size_t i = 1; i < page.rows.size(); ++i) page.rows[i].adjust(+1);
    EXPECT_EQ(changes, 2);
}

// ---- availability ----------------------------------------------------------------------------------

TEST(Availability, RefusalsChangeNothingAndSayWhy) {
    struct Case {
        Availability availability;
        bool experimentalOn;
        const char* refusal;  // null: allowed
    };
    const Case cases[] = {
        {Availability::Available, false, nullptr},
        {Availability::Experimental, true, nullptr},
        {Availability::Experimental, false, "Experimental options are off (Settings > Experimental Options)"},
        {Availability::Unavailable, true, "Cheat: not available in this game build"},
        {Availability::Unavailable, false, "Cheat: not available in this game build"},
    };
    // The last two cases differ in the experimental setting alone: it has no influence on a row
    // that is unavailable.
    for (const Case& c : cases) {
        globals::globals().experimental = c.experimentalOn;
        int value = 0, ran = 0;
        menu::Menu page;
        // Both rows have the same label, so a refusal reads the same from either and one expected
        // text serves for both.
        page.addInt("Cheat", &value, 0, 10, 1, nullptr, "", {}).addAction("Cheat", "", [&ran] { ++ran; });
        for (menu::Row& row : page.rows) row.availability = c.availability;
        const int from = sim_notificationCount();
        // The first of three steps that can be refused: asking, adjusting, and pressing Select.
        // Each one notifies once, so a refused case expects the same sentence three times and an
        // allowed case none.
        EXPECT_EQ(page.rows[0].available(), c.refusal == nullptr);
        page.rows[0].adjust(+1);
        page.rows[1].activate();
        EXPECT_EQ(value, c.refusal ? 0 : 1) << c.refusal;
        EXPECT_EQ(ran, c.refusal ? 0 : 1) << c.refusal;
        const std::vector<std::string> said = notificationsSince(from);
        EXPECT_EQ(said, c.refusal ? std::vector<std::string>(3, c.refusal) : std::vector<std::string>{});
    }
    // Just EXPECTs stand above, so this line is reached after a failure as well and the later
    // tests find the default again.
    globals::globals().experimental = true;
}

// Opening a page changes nothing in the game, so a link marked experimental opens even while
// experimental options are off. An unavailable link neither opens nor runs its function.
TEST(Availability, ExperimentalLinksStillOpenUnavailableOnesSayWhy) {
    ExperimentalOff off;
    const int target = menu::newPage("Behind", "behind_link");
    int opened = 0;
    menu::Menu page;
    page.addLink("Locked Link", target, "", [&opened] { ++opened; })
        .markUnavailable()
        .addLink("Trial Link", target, "", [&opened] { ++opened; })
        .markExperimental()
        .addInfo("Locked Info", "", {})
        .markUnavailable()
        .addInfo("Plain Info", "", {});
    const int from = sim_notificationCount();
    page.rows[0].activate();
    EXPECT_EQ(opened, 0);
    EXPECT_NE(navigation::currentPage(), target);
    page.rows[1].activate();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(navigation::currentPage(), target);
    // Select on an unavailable info row gives the reason, while a plain info row stays silent.
    // Together with the locked link that makes two notifications.
    page.rows[2].activate();
    page.rows[3].activate();
    EXPECT_EQ(notificationsSince(from), (std::vector<std::string>{"Locked Link: not available in this game build",
                                                                  "Locked Info: not available in this game build"}));
}

// ---- Select on a row ------------------------------------------------------------------------------

TEST(Activate, ByKind) {
    std::vector<std::string> ran;
    bool flag = false;
    // Both lists use this index, so it staying 0 shows that Select moved neither of them.
    int number = 4, index = 0;
    float amount = 0.5f;
    const int target = menu::newPage("Target", "activate_target");
    // Captures a local vector by reference, and the page outlives this test; that is why the
    // builder is taken off again in the last line.
    menu::pageAt(target)->builder = [&ran](menu::Menu& page) {
        ran.push_back("target built");
        page.addInfo("Inside", "", {});
    };
    menu::Menu page;
    page.addAction("Action", "", [&ran] { ran.push_back("action"); })
        .addToggle("Toggle", &flag, "", [&ran] { ran.push_back("toggle changed"); })
        .addInt("Int", &number, 0, 10, 1, nullptr, "", [&ran] { ran.push_back("int changed"); })
        .addFloat("Float", &amount, 0, 1, 0.1f, nullptr, "", [&ran] { ran.push_back("float changed"); })
        .addList("List", &index, {"a", "b"}, "", [&ran] { ran.push_back("list changed"); })
        .setOnEnter([&ran] { ran.push_back("list entered"); })
        .addList("Plain List", &index, {"a", "b"}, "", [&ran] { ran.push_back("plain list changed"); })
        .addLink("Link", target, "", [&ran] { ran.push_back("before open"); })
        .addLink("Nowhere", menu::pageCount() + 5, "", [&ran] { ran.push_back("before nowhere"); })
        .addAction("Empty", "", {});
    // Runs the rows in the order they were added, so the list of events can be compared as one
    // sequence.
    for (menu::Row& row : page.rows) {
        const int pageBefore = navigation::currentPage();
        row.activate();
        // The target lies past the end of the registry. The link's function still runs, but the
        // page shown stays the same.
        if (row.key == "Nowhere") {
            EXPECT_EQ(navigation::currentPage(), pageBefore);
        }
    }
    // Select runs an action, flips a toggle and calls a list's enter function. It does nothing on
    // the int, the float, the list without an enter function, or the empty action. A link runs its
    // own function before its target is built, so the function can prepare what the builder will
    // read.
    EXPECT_EQ(ran, (std::vector<std::string>{"action", "toggle changed", "list entered", "before open",
                                             "target built", "before nowhere"}));
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(amount, 0.5f);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(navigation::currentPage(), target);
    EXPECT_EQ(menu::pageAt(target)->rows.size(), 1u);
    // Without this, a later build of the page would write to the vector of a test that has ended.
    menu::pageAt(target)->builder = {};
}

// ---- building pages ---------------------------------------------------------------------------------

TEST(Build, RebuildLeavesExactlyWhatTheBuilderAdds) {
    const int built = menu::newPage("Built", "built_page");
    menu::Menu* page = menu::pageAt(built);
    // Rows added by hand before there is a builder; the first build must clear them, or the page
    // would have seven rows.
    for (int i = 0; i < 5; ++i) page->addInfo("Stale", "", {});
    page->builder = [](menu::Menu& p) { p.addAction("One", "", {}).addAction("Two", "", {}); };
    menu::buildPage(built);
    ASSERT_EQ(page->rows.size(), 2u);
    // A second build replaces the rows too, so there are still two and not four.
    menu::rebuildPage(built);
    ASSERT_EQ(page->rows.size(), 2u);
    EXPECT_EQ(page->rows[1].key, "Two");

    // A page without a builder keeps its rows through both calls, because nothing could add them
    // again after a clear.
    const int fixed = menu::newPage("Fixed", "fixed_page");
    menu::pageAt(fixed)->addInfo("Kept", "", {}).addInfo("Also kept", "", {});
    menu::buildPage(fixed);
    menu::rebuildPage(fixed);
    ASSERT_EQ(menu::pageAt(fixed)->rows.size(), 2u);
    EXPECT_EQ(menu::pageAt(fixed)->rows[0].key, "Kept");
}

TEST(Build, PageIdsStayAcrossRebuildsAndLaterPages) {
    // Static because the page and its getter stay registered after the test ends, and because the
    // builder can then use it without a capture.
    static int builds = 0;
    const int id = menu::newPage("Stable", "stable_page");
    menu::Menu* page = menu::pageAt(id);
    // The getter reads the counter when the text is asked for, not when the row is built. So after
    // three builds it shows 3, although the counter was 2 when the row was added.
    page->builder = [](menu::Menu& p) { p.addInfo("Build", "", [] { return std::to_string(builds); }); ++builds; };
    for (int i = 0; i < 3; ++i) {
        menu::rebuildPage(id);
        // Fifty more pages after each rebuild, 150 in all, to make the registry grow between the
        // builds.
        for (int j = 0; j < 50; ++j) menu::newPage("Later", "later_page");
    }
    EXPECT_EQ(menu::pageAt(id), page);
    EXPECT_EQ(menu::pageKey(id), "stable_page");
    ASSERT_EQ(page->rows.size(), 1u);
    EXPECT_EQ(page->rows[0].valueText(), "3");
}

TEST(Build, ABuilderMayReplaceItselfWhileItRuns) {
    const int id = menu::newPage("Changing", "changing_page");
    // The assignment replaces the function the page holds while that function is still running.
    // The build under way has to finish with the old one, so the long row still arrives, and the
    // new builder takes effect at the next build.
    menu::pageAt(id)->builder = [](menu::Menu& p) {
        const std::string first(200, 'f');  // long enough to live on the heap
        p.builder = [](menu::Menu& q) { q.addInfo("Second", "", {}); };
        p.addInfo(first, "", {});
    };
    menu::buildPage(id);
    ASSERT_EQ(menu::pageAt(id)->rows.size(), 1u);
    EXPECT_EQ(menu::pageAt(id)->rows[0].key, std::string(200, 'f'));
    menu::buildPage(id);
    EXPECT_EQ(menu::pageAt(id)->rows[0].key, "Second");
}

// Counts the markers alive: a row's callables share one marker per build, so while a callable runs
// after its page was rebuilt, its build's marker is alive only if the running callable is a copy.
int liveMarkers = 0;
// The count is right only as long as a marker is shared and not copied: the copy constructor the
// compiler adds doesn't count up, but the destructor of the copy would count down.
struct Marker {
    Marker() { ++liveMarkers; }
    ~Marker() { --liveMarkers; }
};

// Every callable of a row runs as a copy, so one that rebuilds the page (destroying its row) still
// has its own captures to finish with.
TEST(Build, RowCallablesMayRebuildTheirOwnPage) {
    // Static so that the builder can use them without captures, and because the page keeps its
    // rows and their callables after the test has ended.
    static std::vector<std::string> finished;
    static bool flag = false;
    static int index = 0;
    static int id = -1;
    id = menu::newPage("Self", "self_rebuilding_page");
    menu::pageAt(id)->builder = [](menu::Menu& p) {
        // One marker per build. The callables made below hold a shared pointer to it, so it dies
        // with the last of them, normally when the next build clears the rows.
        const auto marker = std::make_shared<Marker>();
        auto rebuildThen = [marker](const char* what) {
            return [marker, what] {
                // This destroys the row whose function is running. The line after it still reads
                // marker and what from the captures, which is possible only if activate or adjust
                // called a copy.
                menu::rebuildPage(id);
                finished.push_back(std::string(what) + " " + std::to_string(liveMarkers));
            };
        };
        p.addAction("Rebuild", "", rebuildThen("action"))
            .addToggle("Flip", &flag, "", rebuildThen("toggle"))
            .addList("Pick", &index, {"a", "b"}, "", rebuildThen("list"))
            .setOnEnter(rebuildThen("enter"))
            .addLink("Again", id, "", rebuildThen("link"));
    };
    menu::buildPage(id);
    menu::Menu* page = menu::pageAt(id);
    // The rows are looked up again for each call, since every callable replaces them all; a
    // reference to a row kept across two calls would dangle. The page pointer itself stays valid.
    page->rows[0].activate();
    page->rows[1].activate();
    // Moves the index from 0 to 1 and runs the change function. The Select that follows runs the
    // enter function and leaves the index at 1.
    page->rows[2].adjust(+1);
    page->rows[2].activate();
    page->rows[3].activate();
    // The 2 counts the marker of the new build and that of the old build, kept alive by the
    // running copy. Without the copy the old marker would be gone and the count would be 1.
    EXPECT_EQ(finished, (std::vector<std::string>{"action 2", "toggle 2", "list 2", "enter 2", "link 2"}));
    // Once the callables have returned, just the marker of the latest build is left, so no earlier
    // build is still held somewhere.
    EXPECT_EQ(liveMarkers, 1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(index, 1);
    // The enter function belongs to the list's row and adds none of its own, so five callables
    // make four rows.
    EXPECT_EQ(page->rows.size(), 4u);
    // The link still opened its page after its own function had rebuilt it, so the target must be
    // read without relying on the destroyed row.
    EXPECT_EQ(navigation::currentPage(), id);
}

}  // namespace
