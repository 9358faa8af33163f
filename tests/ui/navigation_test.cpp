// The menu step: the navigation stack, the buttons on rows, key bindings running rows, opening and
// closing, and what the game is kept from. Input goes in through the keyboard handler and the pad
// stand-in, and each frame is one navigation::tick on the sim's virtual clock. Sections: clamping; moving the
// selection; Left and Right on value rows; Select, the second action, Back; the page operations;
// opening and closing, and what the game is kept from; a row binding waiting for its row; rows run by
// a key binding.
#include "ui/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime.h"
#include "core/globals.h"
#include "input_support.h"
#include "theme_support.h"
#include "sim.h"
#include "support/keypress.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/theme.h"

namespace {

using input_support::press;
using input_support::release;

constexpr double kStep = 1.0 / 64;  // exact in binary, so repeat times land where the table says
constexpr DWORD kUp = VK_UP, kDown = VK_DOWN, kLeft = VK_LEFT, kRight = VK_RIGHT, kEnter = VK_RETURN,
                kBack = VK_BACK;

using input_support::frame;
using input_support::frames;

// A tap: down and up straight into the handler, then one frame.
const keypress::Keyboard kKeys{keyboard::keyboardHandler, input_support::frames, 0, 1};

// The key held for the time with the menu's own repeat (no further messages), then let go.
void holdFor(DWORD vk, double seconds) {
    press(vk);
    for (double t = 0; t < seconds; t += kStep) frame();
    release(vk);
    frame();
}

// The key held with Windows' auto-repeat: a key-down message with the was-down flag every frame.
void holdRepeating(DWORD vk, int repeats) {
    press(vk);
    frame();
    for (int i = 0; i < repeats; ++i) {
        press(vk, true);
        frame();
    }
    release(vk);
    frame();
}

int menuKey() { return hotkeys::hotkeyKey(hotkeys::kHotkeyMenu); }

std::vector<std::string> notificationsSince(int from) {
    std::vector<std::string> texts;
    for (int i = from; i < sim_notificationCount(); ++i) texts.emplace_back(sim_notification(i));
    return texts;
}

navigation::NavEntry top() { return navigation::navStack().back(); }

// Each test registers pages of its own; their builders and rows capture the test's locals, so they
// are emptied when the test ends and no later open or rebuild can reach them.
class Navigation : public ::testing::Test {
protected:
    // A built-in theme, whose rows_visible is the 11 that the tables below count with.
    void SetUp() override {
        accent_ = globals::globals().accent;
        globals::globals().accent = 0;
        quiet();
        navigation::resetNavigationState();
    }
    void TearDown() override {
        nextCase();
        globals::globals().experimental = true;
        globals::globals().accent = accent_;
        runtime::cleanRecordingMode = false;
    }

    // Every key up, the menu closed (to the end of its animation) and nothing waiting for a row, the
    // game given its input back.
    void quiet() {
        input_support::settle();
        navigation::setPendingRowBinding(nullptr);
        if (navigation::menuOpen()) navigation::closeMenu();
        frames(10);
    }

    // Between the cases of a table: quiet, and the pages so far emptied.
    void nextCase() {
        quiet();
        for (int id : pages_) {
            menu::pageAt(id)->builder = {};
            menu::pageAt(id)->rows.clear();
        }
    }

    int addPage(std::function<void(menu::Menu&)> builder) {
        const int id = menu::newPage("Navigation Test", "navigation_test");
        menu::pageAt(id)->builder = std::move(builder);
        pages_.push_back(id);
        return id;
    }

    // A page of its own on top of the stack with the menu open.
    int openOn(std::function<void(menu::Menu&)> builder) {
        const int id = addPage(std::move(builder));
        if (!navigation::menuOpen()) navigation::openMenu();
        navigation::openPage(id);
        frame();
        return id;
    }

    // A page of n Action rows named "Row 0" on.
    int openActions(int n, std::vector<std::string>* ran = nullptr) {
        return openOn([n, ran](menu::Menu& page) {
            for (int i = 0; i < n; ++i) {
                const std::string label = "Row " + std::to_string(i);
                page.addAction(label, "", [ran, label] {
                    if (ran) ran->push_back(label);
                });
            }
        });
    }

    std::vector<int> pages_;
    int accent_ = 0;
};

// ---- clamping ----------------------------------------------------------------------------------------

TEST(NavEntry, ClampKeepsTheSelectionAndTheRowsShownInside) {
    struct Case {
        int rows, selection, top;
        int wantSelection, wantTop;
    };
    const Case cases[] = {
        {0, 5, 3, 0, 0},      // no rows
        {-1, 5, 3, 0, 0},
        {30, -2, 0, 0, 0},    // before the first row
        {30, 40, 0, 29, 19},  // past the last row: it shows at the bottom
        {30, 15, 0, 15, 5},   // below the rows shown: they scroll down to it
        {30, 3, 10, 3, 3},    // above the rows shown: they scroll up to it
        {30, 20, 25, 20, 19}, // top past the last full screen
        {5, 2, 4, 2, 0},      // fewer rows than fit: top stays 0
        {11, 10, 0, 10, 0},   // exactly one screen
        {12, 11, 0, 11, 1},
    };
    for (const Case& c : cases) {
        navigation::NavEntry entry{7, c.selection, c.top};
        entry.clamp(c.rows);
        EXPECT_EQ(entry.selection, c.wantSelection) << c.rows << " " << c.selection << " " << c.top;
        EXPECT_EQ(entry.top, c.wantTop) << c.rows << " " << c.selection << " " << c.top;
        EXPECT_EQ(entry.page, 7);
    }
}

// ---- moving the selection ---------------------------------------------------------------------------

TEST_F(Navigation, ArrowsMoveWrapOnlyOnAFreshPressAndPageLongPages) {
    enum How { Tap, Hold, WindowsRepeat };
    struct Case {
        const char* what;
        int rows, start;
        DWORD key;
        How how;
        int selection;
        int snapped;  // 1 the bar jumped to the selection, 0 it eases there, -1 the selection stayed
    };
    const Case cases[] = {
        {"Up on the first row wraps", 5, 0, kUp, Tap, 4, 1},
        {"Down on the last row wraps", 5, 4, kDown, Tap, 0, 1},
        {"Up moves one row", 5, 3, kUp, Tap, 2, 0},
        {"Down moves one row", 5, 1, kDown, Tap, 2, 0},
        {"holding Up stops at the first row", 5, 2, kUp, Hold, 0, -1},
        {"holding Down stops at the last row", 5, 2, kDown, Hold, 4, -1},
        {"Windows' repeats of Up don't wrap", 5, 1, kUp, WindowsRepeat, 0, -1},
        {"Windows' repeats of Down don't wrap", 5, 3, kDown, WindowsRepeat, 4, -1},
        {"a single row stays put", 1, 0, kDown, Tap, 0, -1},
        {"Left pages up by ten", 30, 25, kLeft, Tap, 15, 1},
        {"Right pages down by ten", 30, 5, kRight, Tap, 15, 1},
        {"Left stops at the first row", 30, 4, kLeft, Tap, 0, 1},
        {"Right stops at the last row", 30, 25, kRight, Tap, 29, 1},
        {"no paging on a page that fits", 8, 5, kLeft, Tap, 5, -1},
        {"no paging on a page that fits, Right", 8, 5, kRight, Tap, 5, -1},
        {"no paging on a page of exactly one screen", 11, 5, kRight, Tap, 5, -1},
        {"paging on a page one row longer", 12, 5, kRight, Tap, 11, 1},
    };
    for (const Case& c : cases) {
        openActions(c.rows);
        keypress::tap(kKeys, kDown, c.start);
        frames(60);  // the bar settles
        ASSERT_EQ(top().selection, c.start) << c.what;
        if (c.how == Tap) keypress::tap(kKeys, c.key);
        if (c.how == Hold) holdFor(c.key, 1.0);
        if (c.how == WindowsRepeat) holdRepeating(c.key, 12);
        EXPECT_EQ(top().selection, c.selection) << c.what;
        const float goal = static_cast<float>(top().selection - top().top);
        if (c.snapped >= 0) {
            EXPECT_EQ(navigation::selectionBarPosition() == goal, c.snapped == 1) << c.what;
        }
        nextCase();
    }
}

TEST_F(Navigation, PagingAndScrollingGoByTheThemesRowsShown) {
    theme_support::put(L"themes\\nav_short.ini", "name=Nav Short\nrows_visible=5\n");
    theme::scanThemes();
    const int index = theme::themeIndex("nav_short.ini");
    ASSERT_GE(index, theme::kBuiltinThemeCount);
    globals::globals().accent = index;
    openActions(30);
    keypress::tap(kKeys, kRight);
    EXPECT_EQ(top().selection, 4);
    EXPECT_EQ(top().top, 0);
    keypress::tap(kKeys, kRight);
    EXPECT_EQ(top().selection, 8);
    EXPECT_EQ(top().top, 4);
    globals::globals().accent = 0;
    theme_support::remove(L"themes\\nav_short.ini");
    theme::scanThemes();
}

TEST_F(Navigation, TheRowsShownFollowTheSelection) {
    openActions(30);
    keypress::tap(kKeys, kDown, 11);
    EXPECT_EQ(top().selection, 11);
    EXPECT_EQ(top().top, 1);
    keypress::tap(kKeys, kUp);
    keypress::tap(kKeys, kUp, 10);
    EXPECT_EQ(top().selection, 0);
    EXPECT_EQ(top().top, 0);
    keypress::tap(kKeys, kUp);  // wraps: the last screen shows
    EXPECT_EQ(top().selection, 29);
    EXPECT_EQ(top().top, 19);
}

TEST_F(Navigation, TheSelectionBarEasesAndSettlesOnTheRow) {
    openActions(5);
    frames(2);
    ASSERT_EQ(navigation::selectionBarPosition(), 0.0f);
    keypress::tap(kKeys, kDown);
    const float eased = 1.0f - std::exp(-24.0f * static_cast<float>(kStep));
    EXPECT_NEAR(navigation::selectionBarPosition(), eased, 1e-5);
    frames(60);
    EXPECT_EQ(navigation::selectionBarPosition(), 1.0f);
}

// ---- Left and Right on value rows ----------------------------------------------------------------------

TEST_F(Navigation, LeftAndRightChangeValueRowsWithinTheirBounds) {
    enum Kind { Int, Float, List, ListNoWrap, Toggle };
    struct Case {
        const char* what;
        Kind kind;
        float start;
        DWORD key;
        float want;
        int changes;  // on-change actions run
    };
    const Case cases[] = {
        {"int 0..10 step 3 at 9, Right: clamped to 10", Int, 9, kRight, 10, 1},
        {"int at 10, Right: nothing, no on-change", Int, 10, kRight, 10, 0},
        {"int at 1, Left: clamped to 0", Int, 1, kLeft, 0, 1},
        {"int at 3, Left", Int, 3, kLeft, 0, 1},
        {"float 0..1 step 0.1 at 0.95, Right: the maximum", Float, 0.95f, kRight, 1.0f, 1},
        {"float at 0.004, Left: the minimum", Float, 0.004f, kLeft, 0.0f, 1},
        {"float at 0.33, Right: onto the grid", Float, 0.33f, kRight, 0.4f, 1},
        {"float at 1, Right: nothing", Float, 1.0f, kRight, 1.0f, 0},
        {"list of 3 at 2, Right: wraps", List, 2, kRight, 0, 1},
        {"list at 0, Left: wraps", List, 0, kLeft, 2, 1},
        {"list without wrap at 2, Right: stays", ListNoWrap, 2, kRight, 2, 0},
        {"list without wrap at 0, Left: stays", ListNoWrap, 0, kLeft, 0, 0},
        {"toggle, Right flips", Toggle, 0, kRight, 1, 1},
        {"toggle, Left flips too", Toggle, 1, kLeft, 0, 1},
    };
    for (const Case& c : cases) {
        int number = static_cast<int>(c.start);
        float amount = c.start;
        bool flag = c.start != 0;
        int changes = 0;
        const auto changed = [&changes] { ++changes; };
        openOn([&](menu::Menu& page) {
            switch (c.kind) {
                case Int: page.addInt("Number", &number, 0, 10, 3, nullptr, "", changed); break;
                case Float: page.addFloat("Amount", &amount, 0, 1, 0.1f, nullptr, "", changed); break;
                case List: page.addList("Pick", &number, {"a", "b", "c"}, "", changed); break;
                case ListNoWrap: page.addList("Pick", &number, {"a", "b", "c"}, "", changed).markNoWrap(); break;
                case Toggle: page.addToggle("Flag", &flag, "", changed); break;
            }
        });
        keypress::tap(kKeys, c.key);
        const float got = c.kind == Float ? amount : c.kind == Toggle ? (flag ? 1.0f : 0.0f) : static_cast<float>(number);
        EXPECT_FLOAT_EQ(got, c.want) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
        nextCase();
    }
}

TEST_F(Navigation, ARefusedRowChangesNothingAndSaysWhy) {
    int number = 4;
    int changes = 0;
    openOn([&](menu::Menu& page) {
        page.addInt("Locked", &number, 0, 10, 1, nullptr, "", [&changes] { ++changes; }).markUnavailable();
    });
    const int from = sim_notificationCount();
    keypress::tap(kKeys, kRight);
    keypress::tap(kKeys, kEnter);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(notificationsSince(from), std::vector<std::string>{"Locked: not available in this game build"});
}

// ---- Select, the second action, Back -----------------------------------------------------------------

TEST_F(Navigation, SelectRunsTheRowByKind) {
    std::vector<std::string> ran;
    bool flag = false;
    int number = 2, index = 0;
    float amount = 0.5f;
    const int target = addPage([&ran](menu::Menu& page) {
        ran.push_back("target built");
        page.addInfo("Inside", "", {});
    });
    const int id = openOn([&](menu::Menu& page) {
        page.addAction("Action", "", [&ran] { ran.push_back("action"); })
            .addToggle("Toggle", &flag, "", [&ran] { ran.push_back("toggle changed"); })
            .addInt("Int", &number, 0, 10, 1, nullptr, "", [&ran] { ran.push_back("int changed"); })
            .addFloat("Float", &amount, 0, 1, 0.1f, nullptr, "", [&ran] { ran.push_back("float changed"); })
            .addList("List", &index, {"a", "b"}, "", [&ran] { ran.push_back("list changed"); })
            .setOnEnter([&ran] { ran.push_back("list entered"); })
            .addInfo("Info", "", {})
            .addLink("Link", target, "", [&ran] { ran.push_back("before open"); });
    });
    for (int row = 0; row < 7; ++row) {
        keypress::tap(kKeys, kEnter);
        EXPECT_EQ(navigation::currentPage(), row < 6 ? id : target) << row;
        if (row < 6) keypress::tap(kKeys, kDown);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"action", "toggle changed", "list entered", "before open",
                                             "target built"}));
    EXPECT_TRUE(flag);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(amount, 0.5f);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(top().selection, 0);  // a page opens on its first row
}

TEST_F(Navigation, SelectWinsOverBackInTheSameFrame) {
    std::vector<std::string> ran;
    openActions(3, &ran);
    const size_t depth = navigation::navStack().size();
    press(kEnter);
    press(kBack);
    release(kEnter);
    release(kBack);
    frame();
    EXPECT_EQ(ran, std::vector<std::string>{"Row 0"});
    EXPECT_EQ(navigation::navStack().size(), depth);
    EXPECT_TRUE(navigation::menuOpen());
}

TEST_F(Navigation, RightRunsASecondActionInsteadOfPaging) {
    int second = 0, first = 0;
    openOn([&](menu::Menu& page) {
        for (int i = 0; i < 30; ++i) {
            page.addAction("Row " + std::to_string(i), "", [&first] { ++first; });
            if (i == 10) page.setOnRight([&second] { ++second; }, "Second");
        }
    });
    keypress::tap(kKeys, kRight);  // row 0 has none: a page down, onto the row that has one
    ASSERT_EQ(top().selection, 10);
    keypress::tap(kKeys, kRight);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(top().selection, 10);
    holdFor(kRight, 1.0);  // only the press runs it; the repeats don't page either
    EXPECT_EQ(second, 2);
    EXPECT_EQ(top().selection, 10);
    keypress::tap(kKeys, kLeft);  // Left still pages on such a row
    EXPECT_EQ(top().selection, 0);
    EXPECT_EQ(first, 0);
}

TEST_F(Navigation, BackRebuildsThePageBelowAndClampsIt) {
    int parentRows = 8;
    int parentBuilds = 0;
    const int child = addPage([](menu::Menu& page) { page.addInfo("Child", "", {}); });
    const int parent = openOn([&](menu::Menu& page) {
        ++parentBuilds;
        for (int i = 0; i < parentRows; ++i) page.addLink("Link " + std::to_string(i), child, "", {});
    });
    keypress::tap(kKeys, kDown, 6);
    keypress::tap(kKeys, kEnter);
    ASSERT_EQ(navigation::currentPage(), child);
    parentRows = 3;
    const int buildsBefore = parentBuilds;
    keypress::tap(kKeys, kBack);
    EXPECT_EQ(navigation::currentPage(), parent);
    EXPECT_EQ(parentBuilds, buildsBefore + 1);
    EXPECT_EQ(top().selection, 2);
    EXPECT_TRUE(navigation::menuOpen());
    EXPECT_EQ(navigation::selectionBarPosition(), 2.0f);  // a page change snaps the bar
}

// The root is whichever page this executable's stack began with: the first open shows page 0, and
// every later page went on top of it.
TEST_F(Navigation, BackAtTheRootClosesAndTheNextOpenShowsTheSameRow) {
    addPage([](menu::Menu& page) {
        for (int i = 0; i < 4; ++i) page.addInfo("Row " + std::to_string(i), "", {});
    });
    navigation::openMenu();
    while (navigation::navStack().size() > 1) navigation::goBack();
    ASSERT_EQ(navigation::navStack().size(), 1u);
    const int rootPage = navigation::currentPage();
    frame();
    if (menu::pageAt(rootPage)->rows.size() > 1) keypress::tap(kKeys, kDown);
    const int selection = top().selection;
    keypress::tap(kKeys, kBack);
    EXPECT_FALSE(navigation::menuOpen());
    EXPECT_EQ(navigation::navStack().size(), 1u);
    press(static_cast<DWORD>(menuKey()));
    release(static_cast<DWORD>(menuKey()));
    frame();
    EXPECT_TRUE(navigation::menuOpen());
    EXPECT_EQ(navigation::currentPage(), rootPage);
    EXPECT_EQ(top().selection, selection);
}

// ---- the page operations -----------------------------------------------------------------------------

TEST_F(Navigation, RefreshAndGoBackKeepTheSelectionInsideTheRebuiltRows) {
    int rows = 20;
    const int id = openOn([&rows](menu::Menu& page) {
        for (int i = 0; i < rows; ++i) page.addInfo("Row " + std::to_string(i), "", {});
    });
    keypress::tap(kKeys, kRight, 2);  // pages: 0 -> 10 -> 19
    ASSERT_EQ(top().selection, 19);
    ASSERT_EQ(top().top, 9);
    rows = 5;
    navigation::refreshPage();
    EXPECT_EQ(navigation::currentPage(), id);
    EXPECT_EQ(top().selection, 4);
    EXPECT_EQ(top().top, 0);
    EXPECT_EQ(menu::pageAt(id)->rows.size(), 5u);
    rows = 0;
    navigation::refreshPage();
    EXPECT_EQ(top().selection, 0);
    EXPECT_EQ(top().top, 0);

    rows = 20;
    navigation::refreshPage();
    keypress::tap(kKeys, kRight, 2);
    navigation::openPage(id);  // the same page again: a second entry
    rows = 2;
    navigation::goBack();
    EXPECT_EQ(navigation::currentPage(), id);
    EXPECT_EQ(top().selection, 1);
}

TEST_F(Navigation, OpenPageIgnoresUnknownIdsAndPushesTheSamePageAgain) {
    const int id = openActions(3);
    const size_t depth = navigation::navStack().size();
    navigation::openPage(menu::pageCount() + 3);
    navigation::openPage(-1);
    EXPECT_EQ(navigation::navStack().size(), depth);
    keypress::tap(kKeys, kDown);
    navigation::openPage(id);
    EXPECT_EQ(navigation::navStack().size(), depth + 1);
    EXPECT_EQ(top().page, id);
    EXPECT_EQ(top().selection, 0);
}

// ---- opening and closing, and what the game is kept from ----------------------------------------------

TEST_F(Navigation, TheMenuKeyOpensAndClosesAndTheGameGetsItsKeysBackOnlyOnceTheyAreUp) {
    const DWORD key = static_cast<DWORD>(menuKey());
    ASSERT_EQ(sim_blockedInput(), 0u);
    press(key);
    frame();
    EXPECT_TRUE(navigation::menuOpen());
    EXPECT_EQ(sim_blockedInput(), 3u);
    release(key);
    frames(3);
    EXPECT_EQ(sim_blockedInput(), 3u);  // kept while open
    press(key);
    frame();
    EXPECT_FALSE(navigation::menuOpen());
    frames(5);
    EXPECT_EQ(sim_blockedInput(), 3u);  // the closing key is still down
    release(key);
    frame();
    EXPECT_EQ(sim_blockedInput(), 0u);

    // Closed while Select is held down: the game gets nothing until it is let go too.
    openOn([](menu::Menu& page) { page.addInfo("Still", "", {}); });
    press(kEnter);
    frame();
    keypress::tap(kKeys, key);
    ASSERT_FALSE(navigation::menuOpen());
    frames(5);
    EXPECT_EQ(sim_blockedInput(), 3u);
    release(kEnter);
    frame();
    EXPECT_EQ(sim_blockedInput(), 0u);
}

TEST_F(Navigation, TheMenuPadComboOpensAndClosesWhileTheGameIsInView) {
    input_support::setPad(0x0204);  // RB + d-pad left
    frame();
    EXPECT_TRUE(navigation::menuOpen());
    frames(3);
    EXPECT_TRUE(navigation::menuOpen());  // held, not pressed again
    input_support::setPad(0);
    frame();
    input_support::setPad(0x0204);
    frame();
    EXPECT_FALSE(navigation::menuOpen());
    EXPECT_EQ(sim_blockedInput(), 3u);
    input_support::setPad(0);
    frame();
    EXPECT_EQ(sim_blockedInput(), 0u);

    sim_setGameInView(0);
    input_support::setPad(0x0204);
    frames(2);
    EXPECT_FALSE(navigation::menuOpen());
    EXPECT_EQ(sim_blockedInput(), 0u);
}

TEST_F(Navigation, OpeningAndClosingTakeAFewHundredthsOfASecond) {
    EXPECT_EQ(navigation::openFraction(), 0.0f);
    navigation::openMenu();
    frame(0.07f);
    EXPECT_FLOAT_EQ(navigation::openFraction(), 0.5f);
    frame(0.05f);
    EXPECT_FLOAT_EQ(navigation::openFraction(), 0.12f / 0.14f);
    frame(0.05f);
    EXPECT_EQ(navigation::openFraction(), 1.0f);  // never past the end
    frame(0.0f);
    EXPECT_EQ(navigation::openFraction(), 1.0f);
    navigation::closeMenu();
    frame(0.07f);
    EXPECT_FLOAT_EQ(navigation::openFraction(), 0.5f);
    frame(0.1f);
    EXPECT_EQ(navigation::openFraction(), 0.0f);
}

// The drawing follows the client size of the window in front while it is the game process's own,
// and keeps what it had while another process's window, or none, is in front.
TEST_F(Navigation, TheWindowSizeFollowsTheWindowInFrontOnlyWhileItIsTheGames) {
    if (!sim_gameWindow()) GTEST_SKIP() << "wine has no display driver here, so no window can be made";
    HWND dialog = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        HWND front;
        float width, height;
    };
    const Case cases[] = {{sim_gameWindow(), 1920, 1080}, {dialog, 800, 600}, {GetDesktopWindow(), 1280, 720},
                          {nullptr, 1280, 720}};
    for (const Case& c : cases) {
        draw::setWindowSize(1280, 720);
        sim_setForegroundWindow(c.front);
        frames(40);  // past a window check
        EXPECT_EQ(draw::windowWidth(), c.width) << c.front;
        EXPECT_EQ(draw::windowHeight(), c.height) << c.front;
    }
    sim_setGameInView(1);
    DestroyWindow(dialog);
    draw::setWindowSize(1920, 1080);
}

TEST_F(Navigation, TheHudHidesOnlyInCleanRecordingModeWithTheMenuClosed) {
    struct Case {
        bool clean, open, hidden;
    };
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        runtime::cleanRecordingMode = c.clean;
        if (c.open)
            navigation::openMenu();
        else
            navigation::closeMenu();
        EXPECT_EQ(navigation::menuOpen(), c.open);
        EXPECT_EQ(navigation::hudHidden(), c.hidden) << c.clean << c.open;
    }
}

// ---- a row binding waiting for its row ----------------------------------------------------------------

TEST_F(Navigation, APendingBindingTakesTheNextRowChosen) {
    std::vector<std::string> ran;
    std::vector<std::pair<int, int>> bound;
    const auto binding = [&bound](int page, int row) { bound.emplace_back(page, row); };
    const int target = addPage([](menu::Menu& page) { page.addInfo("Inside", "", {}); });
    const int id = openOn([&](menu::Menu& page) {
        page.addAction("Action", "", [&ran] { ran.push_back("action"); })
            .addLink("Link", target, "", [&ran] { ran.push_back("before open"); });
    });

    navigation::setPendingRowBinding([&ran](int, int) { ran.push_back("dropped binding"); });
    navigation::setPendingRowBinding(binding);  // replaces the first without calling it
    EXPECT_TRUE(navigation::rowBindingPending());
    keypress::tap(kKeys, kEnter);
    EXPECT_EQ(bound, (std::vector<std::pair<int, int>>{{id, 0}}));
    EXPECT_FALSE(navigation::rowBindingPending());
    EXPECT_TRUE(ran.empty());

    // On a link Select still opens it; Right binds it.
    navigation::setPendingRowBinding(binding);
    keypress::tap(kKeys, kDown);
    keypress::tap(kKeys, kRight);
    EXPECT_EQ(bound.back(), std::make_pair(id, 1));
    EXPECT_EQ(navigation::currentPage(), id);
    navigation::setPendingRowBinding(binding);
    keypress::tap(kKeys, kEnter);
    EXPECT_EQ(navigation::currentPage(), target);
    EXPECT_TRUE(navigation::rowBindingPending());
    EXPECT_EQ(bound.size(), 2u);
    EXPECT_EQ(ran, std::vector<std::string>{"before open"});
}

TEST_F(Navigation, ClosingOrBackingOutOfTheRootCancelsAPendingBinding) {
    bool called = false;
    for (bool byBack : {false, true}) {
        openActions(2);
        navigation::setPendingRowBinding([&called](int, int) { called = true; });
        const int from = sim_notificationCount();
        if (byBack) {
            while (navigation::navStack().size() > 1) navigation::goBack();
            navigation::goBack();
        } else {
            navigation::closeMenu();
        }
        EXPECT_FALSE(navigation::menuOpen());
        EXPECT_FALSE(navigation::rowBindingPending());
        EXPECT_EQ(notificationsSince(from), std::vector<std::string>{"Key binding cancelled"}) << byBack;
        nextCase();
    }
    EXPECT_FALSE(called);
    const int from = sim_notificationCount();
    navigation::closeMenu();  // nothing pending: nothing said
    EXPECT_EQ(sim_notificationCount(), from);
}

// ---- rows run by a key binding --------------------------------------------------------------------------

TEST_F(Navigation, BoundRowsStepAndSayTheirValue) {
    enum Kind { Toggle, Int, IntStep3, Float, List, ListNoWrap };
    struct Case {
        const char* what;
        Kind kind;
        float start;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"a toggle flips each time", Toggle, 0, {"Flag: on", "Flag: off", "Flag: on"}},
        {"int 1..5 goes round", Int, 1, {"Count: 2", "Count: 3", "Count: 4", "Count: 5", "Count: 1", "Count: 2"}},
        {"int 0..10 step 3 goes back to 0 from 9", IntStep3, 6, {"Count: 9", "Count: 0", "Count: 3"}},
        {"float 0..1 step 0.25 goes round", Float, 0.5f, {"Amount: 0.75", "Amount: 1.00", "Amount: 0.00"}},
        {"float off the grid near the top goes back", Float, 0.999f, {"Amount: 0.00", "Amount: 0.25"}},
        {"list wraps", List, 1, {"Pick: c", "Pick: a", "Pick: b"}},
        {"list without wrap goes back to the first", ListNoWrap, 1, {"Pick: c", "Pick: a"}},
    };
    for (const Case& c : cases) {
        bool flag = c.start != 0;
        int number = static_cast<int>(c.start);
        float amount = c.start;
        int changes = 0;
        const auto changed = [&changes] { ++changes; };
        const int id = addPage([&](menu::Menu& page) {
            page.addInfo("Before", "", {});
            switch (c.kind) {
                case Toggle: page.addToggle("Flag", &flag, "", changed); break;
                case Int: page.addInt("Count", &number, 1, 5, 1, nullptr, "", changed); break;
                case IntStep3: page.addInt("Count", &number, 0, 10, 3, nullptr, "", changed); break;
                case Float: page.addFloat("Amount", &amount, 0, 1, 0.25f, nullptr, "", changed); break;
                case List: page.addList("Pick", &number, {"a", "b", "c"}, "", changed); break;
                case ListNoWrap: page.addList("Pick", &number, {"a", "b", "c"}, "", changed).markNoWrap(); break;
            }
        });
        menu::buildPage(id);
        const int from = sim_notificationCount();
        for (size_t i = 0; i < c.said.size(); ++i) EXPECT_TRUE(navigation::runBoundRow(id, 1)) << c.what;
        EXPECT_EQ(notificationsSince(from), c.said) << c.what;
        EXPECT_EQ(changes, static_cast<int>(c.said.size())) << c.what;
        EXPECT_FALSE(navigation::menuOpen()) << c.what;
        nextCase();
    }
}

TEST_F(Navigation, BoundRowsThatDontExistOrCantRunAnswerFalse) {
    int ran = 0;
    const int id = addPage([&ran](menu::Menu& page) {
        page.addAction("Go", "", [&ran] { ++ran; })
            .addInfo("Info", "", {})
            .addLink("Nowhere", menu::pageCount() + 50, "", [&ran] { ran += 10; });
    });
    menu::buildPage(id);
    struct Case {
        int page, row;
        bool answer;
    };
    const Case cases[] = {
        {menu::pageCount() + 5, 0, false}, {-1, 0, false}, {id, -1, false}, {id, 3, false},
        {id, 1, false},  // Info
        {id, 2, false},  // a link to no page, and its before-open action doesn't run
        {id, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(navigation::runBoundRow(c.page, c.row), c.answer) << c.page << " " << c.row;
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(navigation::menuOpen());
}

TEST_F(Navigation, ARefusedBoundRowSaysWhyAndStillAnswersTrue) {
    bool flag = false;
    const int id = addPage([&flag](menu::Menu& page) {
        page.addToggle("Trial", &flag, "", {}).markExperimental().addInfo("N/A", "", {}).markUnavailable();
    });
    menu::buildPage(id);
    globals::globals().experimental = false;
    const int from = sim_notificationCount();
    EXPECT_TRUE(navigation::runBoundRow(id, 0));
    EXPECT_FALSE(flag);
    EXPECT_EQ(notificationsSince(from),
              std::vector<std::string>{"Experimental options are off (Settings > Experimental Options)"});
}

TEST_F(Navigation, ABoundLinkOpensTheMenuOnItsPage) {
    int beforeOpen = 0;
    const int target = addPage([](menu::Menu& page) { page.addInfo("Inside", "", {}); });
    const int id = addPage([&](menu::Menu& page) {
        page.addLink("Go There", target, "", [&beforeOpen] { ++beforeOpen; })
            .addLink("Locked", target, "", [&beforeOpen] { ++beforeOpen; })
            .markUnavailable();
    });
    menu::buildPage(id);
    EXPECT_TRUE(navigation::runBoundRow(id, 0));
    EXPECT_TRUE(navigation::menuOpen());
    EXPECT_EQ(navigation::currentPage(), target);
    EXPECT_EQ(beforeOpen, 1);
    const size_t depth = navigation::navStack().size();
    EXPECT_TRUE(navigation::runBoundRow(id, 0));  // already on top: not pushed again
    EXPECT_EQ(navigation::navStack().size(), depth);
    EXPECT_EQ(beforeOpen, 2);
    const int from = sim_notificationCount();
    EXPECT_TRUE(navigation::runBoundRow(id, 1));
    EXPECT_EQ(beforeOpen, 2);
    EXPECT_EQ(notificationsSince(from), std::vector<std::string>{"Locked: not available in this game build"});
}

TEST_F(Navigation, ABoundActionThatNeedsTheMenuBringsItUp) {
    const int other = addPage([](menu::Menu& page) { page.addInfo("Other", "", {}); });
    int waited = 0;
    const int id = addPage([&](menu::Menu& page) {
        page.addInfo("Zero", "", {})
            .addInfo("One", "", {})
            .addAction("Wait For A Row", "", [&waited] { navigation::setPendingRowBinding([&waited](int, int) { ++waited; }); })
            .addAction("Open Other", "", [other] { navigation::openPage(other); })
            .addAction("Quiet", "", {});
    });
    menu::buildPage(id);

    // An action that waits for a row: the menu comes up on the bound row's page, on that row.
    EXPECT_TRUE(navigation::runBoundRow(id, 2));
    EXPECT_TRUE(navigation::menuOpen());
    EXPECT_EQ(navigation::currentPage(), id);
    EXPECT_EQ(top().selection, 2);
    frame();
    EXPECT_EQ(navigation::selectionBarPosition(), 2.0f);
    quiet();

    // An action that opened a page: the menu comes up there.
    EXPECT_TRUE(navigation::runBoundRow(id, 3));
    EXPECT_TRUE(navigation::menuOpen());
    EXPECT_EQ(navigation::currentPage(), other);
    quiet();

    // An action that needs nothing leaves the menu closed.
    EXPECT_TRUE(navigation::runBoundRow(id, 4));
    EXPECT_FALSE(navigation::menuOpen());
    EXPECT_EQ(waited, 0);
}

TEST_F(Navigation, ARebuiltBoundRowSaysNothing) {
    bool flag = false;
    bool renamed = false;
    int id = -1;
    id = addPage([&](menu::Menu& page) {
        page.addToggle(renamed ? "Other Row" : "Flag", &flag, "", [&] {
            renamed = true;
            menu::rebuildPage(id);
        });
    });
    menu::buildPage(id);
    const int from = sim_notificationCount();
    EXPECT_TRUE(navigation::runBoundRow(id, 0));
    EXPECT_TRUE(flag);
    EXPECT_EQ(sim_notificationCount(), from);
}

}  // namespace
