// The whole menu as navigation::tick draws it, on pages of the test's own: the footer hints by row kind, the
// scroll bar, the description's composition and text size, the path line, and the theme's glow and
// border. Each frame is one navigation::tick inside a frame of the sim.
#include "ui/menu_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/globals.h"
#include "input_support.h"
#include "sim.h"
#include "ui/draw.h"
#include "ui/draw_support.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/theme.h"

namespace {

using draw_support::Drawn;
using draw_support::drawnBy;
using draw_support::textsOf;

// One menu step with a frame time long enough to finish any fade; what it drew.
std::vector<Drawn> menuFrame() {
    // The tick takes input as well as drawing, so keys pressed before this call already show in
    // the frame it returns.
    return drawnBy([] { navigation::tick(sim_clockSeconds(), 0.2f); });
}

// Gives 0 unless the hint was drawn exactly once, so that a missing or doubled hint fails the
// colour comparison in the same way as a wrong colour.
uint32_t hintColour(const std::vector<Drawn>& calls, const std::string& hint) {
    const auto found = textsOf(calls, hint);
    return found.size() == 1 ? found[0].call.rgba : 0;
}

// Compares the whole colour with its alpha, which keeps a faded rectangle apart from a solid one
// of the same hue.
int rectsIn(const std::vector<Drawn>& calls, uint32_t rgba) {
    int count = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == rgba) ++count;
    return count;
}

// The menu, its pages and the globals outlive a test. The fixture therefore notes the pages it
// makes, empties them at the end and puts back the globals that the tests here change, apart from
// the accent, which its test restores itself.
class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        input_support::settle();
        // A key press last, so the footer shows the keyboard's hints whatever an earlier test pressed.
        input_support::press(VK_F24);
        input_support::release(VK_F24);
        input_support::poll();
        // The tests turn pixels into fractions of the window by dividing by 1920 and 1080, so
        // their expected positions hold for this size.
        draw::setWindowSize(1920, 1080);
        // Drops what the drawing keeps from frame to frame, such as the title bar's counter, so a
        // test doesn't start from the one before it.
        menu_draw::resetMenuDrawState();
    }
    void TearDown() override {
        navigation::setPendingRowBinding(nullptr);
        if (navigation::menuOpen()) navigation::closeMenu();
        // Lets the closing fade run out while the pages still have their rows; they are emptied
        // just after.
        for (int i = 0; i < 3; ++i) menuFrame();
        for (int id : pages_) {
            // The page itself stays registered, so its builder, rows and search are cleared
            // instead. A builder left here could run again after its test has ended.
            menu::pageAt(id)->builder = {};
            menu::pageAt(id)->rows.clear();
            menu::pageAt(id)->search.clear();
        }
        globals::globals().experimental = true;
        globals::globals().menuY = 0.07f;
    }

    // The menu open on a page of the test's own, fully faded in.
    int openOn(const char* title, std::function<void(menu::Menu&)> builder) {
        const int id = menu::newPage(title, "menu_draw_test");
        menu::pageAt(id)->builder = std::move(builder);
        // Noted before the page is opened, so TearDown empties it whatever happens next.
        pages_.push_back(id);
        // An open menu is kept, so a second openOn in a test puts its page on top of the first.
        // The path line test builds its crumbs this way.
        if (!navigation::menuOpen()) navigation::openMenu();
        navigation::openPage(id);
        // Finishes the fade in, so the next frame, the one a test measures, has its final colours.
        menuFrame();
        return id;
    }

    std::vector<int> pages_;
};

// At file scope because rows hold the addresses of these values and can outlive the builder call
// that added them.
bool flag = true;
int number = 3;

TEST_F(MenuDrawing, FooterHintsFollowTheSelectedRow) {
    const theme::Theme& theme = theme::theme();
    // An inactive hint is still drawn, in the muted colour with its alpha set to 0x70, so the
    // tests can find its text and judge it by colour.
    const uint32_t active = theme.textDim, inactive = draw::withAlpha(theme.textMuted, 0x70);
    struct Case {
        const char* what;
        std::function<void(menu::Menu&)> builder;
        bool binding;
        std::string rightHint;
        uint32_t colour;
        std::string select;
    };
    // What Right does depends on the row first and the page second: a switch or number adjusts,
    // and a second action puts its own label there. A plain action has no use for the key, so on a
    // long page it turns pages and on a short one the hint fades. While a binding waits, Enter
    // binds the row, and a link also offers its page on Right.
    const Case cases[] = {
        {"a switch", [](menu::Menu& m) { m.addToggle("Switch", &flag, "", {}); }, false, "Left/Right: Adjust", active,
         "Enter: Select"},
        {"a number", [](menu::Menu& m) { m.addInt("Number", &number, 0, 9, 1, nullptr, "", {}); }, false,
         "Left/Right: Adjust", active, "Enter: Select"},
        {"an action on a short page", [](menu::Menu& m) { m.addAction("Run", "", {}); }, false, "Left/Right: Adjust",
         inactive, "Enter: Select"},
        {"an action on a long page",
         [](menu::Menu& m) {
             // Twelve is one more than the 11 rows that fit, which is what makes the page long.
             for (int i = 0; i < 12; ++i) m.addAction("Run " + std::to_string(i), "", {});
         },
         false, "Left/Right: Page", active, "Enter: Select"},
        {"a second action", [](menu::Menu& m) { m.addAction("Spawn", "", {}).setOnRight([] {}, "Spawn Inside"); },
         false, "Right: Spawn Inside", active, "Enter: Select"},
        {"a link while a binding waits", [](menu::Menu& m) { m.addLink("Somewhere", 0, "", {}); }, true,
         "Right: Bind This Page", active, "Enter: Bind This Row"},
        {"an action while a binding waits", [](menu::Menu& m) { m.addAction("Run", "", {}); }, true,
         "Left/Right: Adjust", inactive, "Enter: Bind This Row"},
    };
    for (const Case& c : cases) {
        openOn("Hints", c.builder);
        // An empty function is enough, since the hints depend on a binding being set and not on
        // what it does.
        if (c.binding) navigation::setPendingRowBinding([](int, int) {});
        const auto calls = menuFrame();
        EXPECT_EQ(hintColour(calls, c.rightHint), c.colour) << c.what;
        EXPECT_EQ(hintColour(calls, c.select), active) << c.what;
        EXPECT_EQ(hintColour(calls, "Up/Down: Navigate"), active) << c.what;
        EXPECT_EQ(hintColour(calls, "Backspace / -: Back"), active) << c.what;
        navigation::setPendingRowBinding(nullptr);
    }
}

TEST_F(MenuDrawing, TwelveRowsBringTheScrollBarAndMoveTheValuesLeft) {
    const theme::Theme& theme = theme::theme();
    for (const int count : {11, 12}) {
        openOn("Rows", [count](menu::Menu& m) {
            for (int i = 0; i < count; ++i) m.addLink("Row " + std::to_string(i), 0, "", {});
        });
        const auto calls = menuFrame();
        // A visible link draws one arrow, so the arrows count the rows on screen: 11 for both
        // pages, with the twelfth row out of view.
        const auto arrows = textsOf(calls, ">");
        ASSERT_EQ(arrows.size(), 11u) << count;
        const float x = globals::globals().menuX, w = globals::globals().menuWidth;
        // The scroll bar takes 8 px from the right: the arrows of the 12-row page move left by 8 /
        // 1920, about 0.0042 of the window's width.
        const float expected = x + w - theme.padding - (count > 11 ? 8.0f / 1920 : 0.0f);
        EXPECT_NEAR(arrows[0].call.x, expected, 1e-6f) << count;
        // Track and thumb, 3 px wide at x + w - 7 px.
        int bars = 0;
        for (const Drawn& d : calls)
            if (d.call.kind == SIM_DRAW_RECT && std::lround(d.call.width * 1920) == 3 &&
                std::lround(d.call.x * 1920) == std::lround((x + w) * 1920) - 7)
                ++bars;
        EXPECT_EQ(bars, count > 11 ? 2 : 0) << count;
        EXPECT_EQ(textsOf(calls, "1 / " + std::to_string(count)).size(), 1u);
    }
}

// The description box's lines, left to right and top to bottom, and the size they are drawn at.
struct Description {
    std::string text;  // the lines joined by single spaces
    size_t lines = 0;
    float size = 0;
};

// Colour alone doesn't single out the description, because active footer hints use textDim too.
// The left alignment and the exact start, padding plus 4 px from the menu's edge, do the rest.
// Joining the lines with a space undoes the wrapping, so a test can compare the text without
// knowing where it broke.
Description descriptionOf(const std::vector<Drawn>& calls) {
    const theme::Theme& theme = theme::theme();
    const float x = globals::globals().menuX + theme.padding + 4.0f / 1920;
    Description found;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.call.rgba == theme.textDim && d.call.align == 0 &&
            std::fabs(d.call.x - x) < 1e-6f) {
            if (found.lines++ > 0) found.text += ' ';
            found.text += d.text;
            found.size = d.call.size;
        }
    return found;
}

TEST_F(MenuDrawing, DescriptionAddsTheExperimentalNoteAndShrinksToFit) {
    const theme::Theme& theme = theme::theme();
    openOn("Notes", [](menu::Menu& m) { m.addAction("Try", "Runs it.", {}).markExperimental(); });
    EXPECT_EQ(descriptionOf(menuFrame()).text, "Runs it. [EXP: built on natives not yet checked in game]");
    // The page isn't rebuilt between the two frames: the note is chosen while drawing, from the
    // current setting.
    globals::globals().experimental = false;
    EXPECT_EQ(descriptionOf(menuFrame()).text, "Runs it. [EXP: locked, see Settings]");

    // Low on the screen the text takes the smallest size and still shows every word.
    const std::string words =
        "A description long enough to need several lines in the box under the rows, so that the box runs out of "
        "room when the menu sits low on the screen and its text has to get smaller to fit.";
    openOn("Long", [words](menu::Menu& m) { m.addAction("Long", words, {}); });
    const Description high = descriptionOf(menuFrame());
    EXPECT_EQ(high.text, words);
    // At least two lines are needed here, or the text would fit low on the screen without
    // shrinking and the second half would prove nothing.
    EXPECT_GE(high.lines, 2u);
    EXPECT_NEAR(high.size, theme.textDescription, 1e-6f);
    // Leaves a fifth of the window's height for the title bar, the row, the box and the footer
    // together.
    globals::globals().menuY = 0.8f;
    const Description low = descriptionOf(menuFrame());
    EXPECT_EQ(low.text, words);
    EXPECT_NEAR(low.size, theme.textDescription * 0.80f, 1e-6f);
}

// The title bar's counter, kept between frames, follows the selection and the row count.
TEST_F(MenuDrawing, TheCounterFollowsTheSelectionAndTheRowCount) {
    static int rows = 3;
    // The static is initialised once per process, so it is set again here in case the test is
    // repeated after an earlier run left it at 4.
    rows = 3;
    const int id = openOn("Counter", [](menu::Menu& m) {
        for (int i = 0; i < rows; ++i) m.addAction("Row " + std::to_string(i), "", {});
    });
    EXPECT_EQ(textsOf(menuFrame(), "1 / 3").size(), 1u);
    input_support::press(VK_DOWN);
    // Down and up both happen before the frame, and the short press still has to move the
    // selection by one row.
    input_support::release(VK_DOWN);
    EXPECT_EQ(textsOf(menuFrame(), "2 / 3").size(), 1u);
    rows = 4;
    // Runs the builder again for the fourth row. The selection stays at 2 while the count changes,
    // so a counter that is renewed just on a move would still show 2 / 3.
    menu::buildPage(id);
    EXPECT_EQ(textsOf(menuFrame(), "2 / 4").size(), 1u);
}

TEST_F(MenuDrawing, SearchTextAndAnEmptyResult) {
    const theme::Theme& theme = theme::theme();
    const int id = openOn("Search", [](menu::Menu&) {});
    auto calls = menuFrame();
    EXPECT_EQ(textsOf(calls, "(empty)").size(), 1u);
    EXPECT_EQ(textsOf(calls, "Nothing here yet.").size(), 1u);
    EXPECT_EQ(textsOf(calls, "0 / 0").size(), 1u);
    // Set straight on the page, without a rebuild: the next frame already words the empty list as
    // a failed search.
    menu::pageAt(id)->search = "a search of thirty characters!";
    calls = menuFrame();
    EXPECT_EQ(textsOf(calls, "(no matches)").size(), 1u);
    // Without this the test would pass when no search text was drawn at all, since the checks sit
    // inside the loop.
    bool quoted = false;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.call.rgba == theme.accent2 && d.text.front() == '"') {
            quoted = true;
            // The last four characters are the dots and the closing quote, so the cut is made
            // inside the quotes. The width limit below is for the text without them.
            EXPECT_EQ(d.text.substr(d.text.size() - 4), "...\"");
            EXPECT_LE(draw::textWidth(d.text.substr(1, d.text.size() - 2), theme.textSmall), 0.07f);
            EXPECT_EQ(d.call.align, 2);
        }
    EXPECT_TRUE(quoted);
}

TEST_F(MenuDrawing, PathLineDropsItsFirstCrumbsToFit) {
    EXPECT_EQ(menu_draw::joinCrumbs({"HOME"}, 0), "HOME");
    // The second argument is how many crumbs to leave out at the front. Kept crumbs are parted by
    // two spaces on either side of the arrow, but the dots that replace dropped ones by a single
    // space.
    EXPECT_EQ(menu_draw::joinCrumbs({"HOME", "SETTINGS", "HOTKEYS"}, 0), "HOME  >  SETTINGS  >  HOTKEYS");
    EXPECT_EQ(menu_draw::joinCrumbs({"HOME", "SETTINGS", "HOTKEYS"}, 1), "... > SETTINGS  >  HOTKEYS");
    EXPECT_EQ(menu_draw::joinCrumbs({"HOME", "SETTINGS", "HOTKEYS"}, 2), "... > HOTKEYS");

    openOn("Settings", [](menu::Menu&) {});
    openOn("Hotkeys", [](menu::Menu&) {});
    const float size = theme::theme().textSmall;
    const size_t depth = navigation::navStack().size();
    // HOME and the two pages are the least the stack can hold. It may hold more, so the full path
    // is compared at its two ends only.
    ASSERT_GE(depth, 3u);
    // Widths are fractions of the window, so 100 is far more than the path needs and nothing is
    // dropped.
    const std::string full = menu_draw::breadcrumbText(100.0f);
    EXPECT_EQ(full.substr(full.size() - std::string("SETTINGS  >  HOTKEYS").size()), "SETTINGS  >  HOTKEYS");
    EXPECT_EQ(full.rfind("HOME  >  ", 0), 0u);
    // Exactly the width of the shortened path plus a hair for rounding, so the next longer path
    // can't fit.
    const float narrow = draw::textWidth("... > SETTINGS  >  HOTKEYS", size) + 0.0001f;
    EXPECT_EQ(menu_draw::breadcrumbText(narrow), "... > SETTINGS  >  HOTKEYS");
    // The last crumb always stays, shortened when even it is too wide.
    const std::string tight = menu_draw::breadcrumbText(draw::textWidth("... > HOT", size));
    EXPECT_EQ(tight.rfind("... > ", 0), 0u);
    EXPECT_EQ(tight.substr(tight.size() - 3), "...");
}

TEST_F(MenuDrawing, GlowAndBorderFromATheme) {
    const std::wstring file = theme::themesDir() + L"menu_draw_test.ini";
    std::filesystem::create_directories(theme::themesDir());
    FILE* out = _wfopen(file.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    std::fputs("name = Menu Draw Test\nglow_color = #FF000080\nglow_size = 0.3\nborder_color = #00FF00C0\n"
               "border_width = 0.3\n",
               out);
    // Closing flushes the text to disk, which has to happen before scanThemes reads the folder.
    std::fclose(out);
    theme::scanThemes();
    const int before = globals::globals().accent;
    globals::globals().accent = theme::themeIndex("menu_draw_test.ini");
    // A theme from a file gets an index of 6 or more; a lower one would mean that it wasn't found
    // and the frame below would be drawn in another theme.
    ASSERT_GE(globals::globals().accent, 6);
    openOn("Framed", [](menu::Menu& m) { m.addAction("Row", "", {}); });
    const auto calls = menuFrame();
    // The glow: four rectangles at a fifth of its alpha; the border: four at its own.
    EXPECT_EQ(rectsIn(calls, 0xFF000019u), 4);
    // The glow's alpha in the file is 0x80, or 128; a fifth is 25.6, cut to 25, which is 0x19. The
    // border keeps its 0xC0. This count stops the test on failure because the sides are picked by
    // index below.
    ASSERT_EQ(rectsIn(calls, 0x00FF00C0u), 4);
    // Keeps the order of drawing, which the checks rely on: 0 is the strip above the menu, 1 the
    // strip below it, and 2 a side whose height is the menu's.
    std::vector<SimDraw> border;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == 0x00FF00C0u) border.push_back(d.call);
    std::vector<SimDraw> glow;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == 0xFF000019u) glow.push_back(d.call);
    // The glow follows last frame's height, which the border's sides show for this one.
    EXPECT_NEAR(glow[0].height, border[2].height, 3.0f / 1080);
    EXPECT_NEAR(border[0].y + border[0].height, globals::globals().menuY, 1.5f / 1080);
    EXPECT_NEAR(border[1].y, globals::globals().menuY + border[2].height, 1.5f / 1080);
    // The glow is drawn before everything else, the border after.
    EXPECT_EQ(calls.front().call.rgba, 0xFF000019u);
    // Being last keeps the border on top of what the menu draws inside it.
    EXPECT_EQ(calls.back().call.rgba, 0x00FF00C0u);

    // The old accent comes back before the file goes, so the rescan doesn't leave the setting
    // pointing at a theme that is no longer in the list.
    globals::globals().accent = before;
    std::filesystem::remove(file);
    theme::scanThemes();
}

}  // namespace
