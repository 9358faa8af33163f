// The real plug-in's menu on screen: opened with its key in the simulated game, the frame's draw
// list holds the banner, the title, the rows with their values and the footer in the theme's colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr const char* kWordMarkLog = "[Quorvane] Quorvane\\banner.png not found: drawing the wordmark";

// Colours of the default theme body and of two built-in themes' accents.
constexpr uint32_t kText = 0xE9E4F5FF;
constexpr uint32_t kTextSelected = 0xFFFFFFFF;
constexpr uint32_t kTextDim = 0xA59CBDFF;
constexpr uint32_t kTextMutedHint = 0x6E658570;
constexpr uint32_t kViolet = 0xA66BFFFF, kVioletPink = 0xFF5FA8FF;
constexpr uint32_t kChristmasRed = 0xFF3B4EFF, kChristmasGreen = 0x34D67AFF;

struct Drawn {
    SimDraw call;
    std::string text;
};

std::vector<Drawn> frameDraws() {
    std::vector<Drawn> calls;
    for (int i = 0; i < sim_drawCount(); ++i) calls.push_back({*sim_draw(i), sim_draw(i)->text});
    return calls;
}

std::vector<Drawn> textsOf(const std::vector<Drawn>& calls, const std::string& text) {
    std::vector<Drawn> found;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.text == text) found.push_back(d);
    return found;
}

// The one text drawn in the colour; empty when none or several.
std::string textIn(const std::vector<Drawn>& calls, uint32_t rgba, float minY = 0) {
    std::string found;
    int count = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.call.rgba == rgba && d.call.y >= minY) {
            found = d.text;
            ++count;
        }
    return count == 1 ? found : std::string();
}

// Each key held through one frame and let go before the next.
const keypress::Keyboard kKeys = session::keyboard(1, 1);

// A game folder with the plug-in, optional settings and banner picture, run to its ready line.
std::wstring startGame(const char* name, const std::string& settings, bool banner) {
    const std::wstring folder = session::prepare(name, settings);
    if (banner) {
        // The PNG signature and header the host and the aspect reader look at: 400 x 100 pixels.
        const char header[] = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x01\x90\0\0\0\x64\x08\x06\0\0\0";
        session::writeFile(folder, L"mods\\Quorvane\\banner.png", std::string(header, sizeof header - 1));
    }
    EXPECT_NE(session::start(folder), nullptr);
    EXPECT_EQ(session::logCount(" ready (game "), 1);
    return folder;
}

// Opens the menu with F7 and lets its fade-in finish.
void openMenu() {
    keypress::tap(kKeys, session::kMenuKey);
    sim_runFrames(20);
}

constexpr const char* kVioletSettings = "accent=0\nholiday_2026=1\n";

TEST(MenuDraw, ClosedMenuDrawsNothingAndF7OpensIt) {
    startGame("menu-draw-open", kVioletSettings, true);
    sim_runFrames(5);
    EXPECT_EQ(sim_drawCount(), 0);
    openMenu();
    const auto calls = frameDraws();
    ASSERT_FALSE(calls.empty());

    // The banner: its gradient starts at the menu's corner, between the theme's two banner colours.
    const SimDraw& first = calls[0].call;
    EXPECT_EQ(first.kind, SIM_DRAW_RECT);
    EXPECT_EQ(std::lround(first.x * 1920), 58);  // menu_x 0.03 on whole pixels
    EXPECT_EQ(std::lround(first.y * 1080), 76);  // menu_y 0.07
    EXPECT_EQ(first.rgba & 0xFF, 0xFFu);
    EXPECT_GE(first.rgba >> 24, 0x0Fu);
    EXPECT_LE(first.rgba >> 24, 0x2Au);
    // The logo is banner.png, 0.7 of the banner high, centred, at full opacity; no word mark.
    int images = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_IMAGE) {
            ++images;
            EXPECT_GE(d.call.texture, 1);
            EXPECT_NEAR(d.call.height, 0.088f * 0.7f, 1e-4f);
            EXPECT_NEAR(d.call.width, 0.088f * 0.7f * 4 * 1080 / 1920, 1e-4f);
            EXPECT_NEAR(d.call.x + d.call.width / 2, 0.03f + 0.125f, 1.0f / 1920);
            EXPECT_FLOAT_EQ(d.call.opacity, 1.0f);
        }
    EXPECT_EQ(images, 1);
    EXPECT_TRUE(textsOf(calls, "QUORVANE").empty());
    EXPECT_EQ(session::logCount("[Quorvane] banner.png loaded"), 1);
    EXPECT_EQ(session::logCount(kWordMarkLog), 0);

    // Version in the banner's corner, no verdict yet.
    const auto version = textsOf(calls, "v0.11.1-alpha");
    ASSERT_EQ(version.size(), 1u);
    EXPECT_EQ(version[0].call.rgba, 0xA59CBDC0u);
    EXPECT_EQ(version[0].call.align, 2);

    // The title with its shadow first, the counter and the breadcrumb.
    const auto title = textsOf(calls, "MAIN MENU");
    ASSERT_EQ(title.size(), 2u);
    EXPECT_EQ(title[0].call.rgba, 0x000000B0u);
    EXPECT_EQ(title[1].call.rgba, kTextSelected);
    EXPECT_NEAR(title[1].call.size, 0.022f, 1e-6f);
    const auto home = textsOf(calls, "HOME");
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home[0].call.rgba, kTextDim);
    bool counter = false;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.text.rfind("1 / ", 0) == 0) {
            counter = true;
            EXPECT_EQ(d.call.rgba, kTextDim);
            EXPECT_EQ(d.call.align, 2);
        }
    EXPECT_TRUE(counter);

    // The rows: the selected one in the selected colour, the others in the text colour, each link with
    // its arrow; the selected arrow in the accent.
    const auto spawner = textsOf(calls, "Spawner");
    ASSERT_EQ(spawner.size(), 1u);
    EXPECT_TRUE(spawner[0].call.rgba == kTextSelected || spawner[0].call.rgba == kText);
    int arrows = 0, accentArrows = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.text == ">") {
            ++arrows;
            if (d.call.rgba == kViolet) ++accentArrows;
            EXPECT_EQ(d.call.align, 2);
        }
    EXPECT_GE(arrows, 1);
    EXPECT_EQ(accentArrows, 1);
    // The title bar's mark is one bar in the second accent, not a candy cane.
    int marks = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == kVioletPink && std::lround(d.call.width * 1920) == 3) ++marks;
    EXPECT_EQ(marks, 1);

    // The footer: keyboard hints in the dim text colour, the unusable one muted.
    const char* active[] = {"Up/Down: Navigate", "Enter: Select", "Backspace / -: Back", "F7: Close"};
    for (const char* hint : active) {
        const auto found = textsOf(calls, hint);
        ASSERT_EQ(found.size(), 1u) << hint;
        EXPECT_EQ(found[0].call.rgba, kTextDim) << hint;
        EXPECT_EQ(found[0].call.align, 1) << hint;
    }
    const auto adjust = textsOf(calls, "Left/Right: Adjust");
    ASSERT_EQ(adjust.size(), 1u);
    EXPECT_EQ(adjust[0].call.rgba, kTextMutedHint);
}

TEST(MenuDraw, AMissingBannerDrawsTheWordMarkAndSaysSoOnce) {
    startGame("menu-draw-wordmark", "", false);  // a first start: the holiday theme
    openMenu();
    const auto calls = frameDraws();
    const auto mark = textsOf(calls, "QUORVANE");
    ASSERT_EQ(mark.size(), 2u);
    // The shadow 3 px right and down in the second accent, then the mark in the accent.
    EXPECT_EQ(mark[0].call.rgba, (kChristmasGreen & 0xFFFFFF00u) | 0xB0u);
    EXPECT_EQ(mark[1].call.rgba, kChristmasRed);
    EXPECT_NEAR(mark[0].call.x - mark[1].call.x, 3.0f / 1920, 1e-6f);
    EXPECT_NEAR(mark[1].call.size, 0.044f, 1e-6f);
    EXPECT_NEAR(mark[1].call.x, 0.03f + 0.125f, 1.0f / 1920);
    for (const Drawn& d : calls) EXPECT_NE(d.call.kind, SIM_DRAW_IMAGE);
    // The holiday theme's title mark is a red and white candy cane.
    int red = 0, white = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && std::lround(d.call.width * 1920) == 3) {
            if (d.call.rgba == kChristmasRed) ++red;
            if (d.call.rgba == 0xFFFFFFFF) ++white;
        }
    EXPECT_GE(red, 2);
    EXPECT_GE(white, 2);
    sim_runFrames(120);
    keypress::tap(kKeys, session::kMenuKey);
    sim_runFrames(30);
    openMenu();
    EXPECT_EQ(session::logCount(kWordMarkLog), 1);
}

TEST(MenuDraw, FadesInAndSlidesThenFadesOut) {
    startGame("menu-draw-fade", kVioletSettings, true);
    sim_keyDown(session::kMenuKey);
    float lastX = -1;
    uint32_t lastAlpha = 0;
    for (int frame = 0; frame < 12; ++frame) {
        sim_runFrames(1);
        if (frame == 0) sim_keyUp(session::kMenuKey);
        const auto title = textsOf(frameDraws(), "MAIN MENU");
        ASSERT_EQ(title.size(), 2u) << frame;
        const uint32_t alpha = title[1].call.rgba & 0xFF;
        EXPECT_GE(alpha, lastAlpha) << frame;
        EXPECT_GE(title[1].call.x, lastX) << frame;
        lastAlpha = alpha;
        lastX = title[1].call.x;
    }
    EXPECT_EQ(lastAlpha, 0xFFu);
    EXPECT_NEAR(lastX, 0.03f + 0.012f, 1e-6f);  // menu_x + padding, at rest
    keypress::tap(kKeys, session::kMenuKey);
    int drawnFrames = 1;
    for (; drawnFrames < 30 && sim_drawCount() > 0; ++drawnFrames) sim_runFrames(1);
    EXPECT_GE(drawnFrames, 7);   // the closing animation is drawn to its end
    EXPECT_LE(drawnFrames, 11);
    EXPECT_EQ(sim_drawCount(), 0);
}

TEST(MenuDraw, APageDeeperShowsItsTitleAndPath) {
    startGame("menu-draw-spawner", kVioletSettings, true);
    openMenu();
    session::goToRow(kKeys, "Spawner");
    ASSERT_EQ(textIn(frameDraws(), kTextSelected, 0.2f), "Spawner");
    keypress::tap(kKeys, VK_RETURN);
    sim_runFrames(2);
    const auto calls = frameDraws();
    ASSERT_EQ(textsOf(calls, "SPAWNER").size(), 2u);
    ASSERT_EQ(textsOf(calls, "HOME  >  SPAWNER").size(), 1u);
    bool counted = false;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.text.find(" / ") != std::string::npos && d.call.rgba == kTextDim) {
            counted = true;
            if (d.text == "0 / 0") {
                EXPECT_EQ(textsOf(calls, "(empty)").size(), 1u);
                EXPECT_EQ(textsOf(calls, "Nothing here yet.").size(), 1u);
            }
        }
    EXPECT_TRUE(counted);
    // Back returns to the main page.
    keypress::tap(kKeys, VK_BACK);
    sim_runFrames(2);
    EXPECT_EQ(textsOf(frameDraws(), "HOME").size(), 1u);
}

// A page's steady frame allocates nothing: the Player page, the Teleport page (the player's position,
// a text past the short-string room, drawn each frame), the Settings page (rows tagged new, a
// list, value texts, a label wider than its room beside its NEW badge) and the Diagnostics page (27
// rows of value texts fixed at its opening, labels shortened to their room) with a theme of 20 rows,
// past their opening and over the second-long recounts of the NEW tags and Remember Options' reads of
// the rows every 3 s. The pad emulation is off: its look at the layer every two seconds is no page's,
// as the module scans' frames are the one-copy check's.
TEST(MenuDraw, AnOpenPageAllocatesNothingFrameAfterFrame) {
    const std::wstring folder = session::prepare("menu-draw-allocations");
    session::writeFile(folder, L"mods\\Quorvane\\themes\\rows20.ini", "name = Twenty Rows\nrows_visible = 20\n");
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini",
                       "pad_emulation=0\ntheme_file=rows20.ini\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    // Past the start's own one-off work: the update check, the first module scans.
    sim_runFrames(35 * 60);
    openMenu();
    const std::vector<const char*> paths[] = {
        {"Player"}, {"Teleport"}, {"Settings"}, {"Settings", "Advanced", "Diagnostics"}};
    for (const std::vector<const char*>& path : paths) {
        for (const char* label : path) {
            ASSERT_TRUE(session::goToRow(kKeys, label));
            keypress::tap(kKeys, VK_RETURN);
        }
        sim_runFrames(30);
        int checked = 0;
        for (int frame = 0; frame < 150; ++frame) {
            sim_runFrames(1);
            SimFrameStats stats{};
            sim_lastFrameStats(&stats);
            if (stats.toolhelpCalls > 0) continue;
            ++checked;
            EXPECT_EQ(stats.heapAllocations, 0u) << path.back() << ", frame " << frame;
        }
        EXPECT_GT(checked, 140) << path.back();
        for (size_t back = 0; back < path.size(); ++back) keypress::tap(kKeys, VK_BACK);
        sim_runFrames(2);
    }
}

TEST(MenuDraw, APadPressShowsThePadHints) {
    startGame("menu-draw-pad", kVioletSettings, true);
    openMenu();
    PadReport down{};
    down.buttons = 0x0002;  // d-pad down
    sim_setPad(&down, 1);
    sim_runFrames(1);
    sim_setPad(nullptr, 0);
    sim_runFrames(2);
    const auto calls = frameDraws();
    for (const char* hint : {"D-Pad: Navigate", "A: Select", "B: Back", "RB+Left: Close", "D-Pad L/R: Adjust"})
        EXPECT_EQ(textsOf(calls, hint).size(), 1u) << hint;
    EXPECT_TRUE(textsOf(calls, "Enter: Select").empty());
    // A key press brings the keyboard set back.
    keypress::tap(kKeys, VK_UP);
    EXPECT_EQ(textsOf(frameDraws(), "Enter: Select").size(), 1u);
}

}  // namespace
