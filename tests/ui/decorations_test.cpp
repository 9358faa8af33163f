/*
 * Draws the menu's holiday banner in the simulated host and compares the recorded draw calls with
 * expected counts, places and opacities. The fixture writes the pictures to disk and resets the
 * shared state, then a test changes a global, a file or the clock and draws inside one frame. Some
 * tests use the banner functions, which take their decor and time from that state. Others call
 * setBannerRect and then a lower drawing function with a time of their own; that order matters,
 * because those functions take no banner rectangle and use the one set before.
 */
#include "ui/decorations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/text.h"
#include "sim.h"
#include "theme_support.h"
#include "ui/draw.h"
#include "ui/theme.h"

namespace {

using theme_support::countKind;
using theme_support::drawnBy;
using theme_support::logsSince;

// The order must match the picture indices in decorations: tests remove the file for an index such
// as kXmasStripe and expect that same index to come back as -1. A missing entry would leave a null
// pointer here for pictureFile to convert.
const char* const kNames[decorations::kXmasPictureCount] = {
    "flake_0",   "flake_1",    "flake_2",     "flake_3",    "dot",         "bulb_red",   "bulb_gold",  "bulb_green",
    "bulb_blue", "bulb_white", "glow_red",    "glow_gold",  "glow_green",  "glow_blue",  "glow_white", "bokeh_red",
    "bokeh_gold", "bokeh_green", "star",      "holly_left", "holly_right", "snowcap",    "stripe",
};

// The menu's default banner on a 1920 x 1080 client.
constexpr float kX = 0.03f, kY = 0.07f, kW = 0.25f, kH = 0.088f;

std::wstring pictureFile(int index) { return L"xmas\\" + util::toWide(kNames[index]) + L".png"; }

// Every test starts with all holiday pictures in place and not yet loaded.
struct Decorations : ::testing::Test {
    // The files go in before restore, which drops what was loaded, so that the next drawing finds
    // the full set on disk.
    void SetUp() override {
        for (int i = 0; i < decorations::kXmasPictureCount; ++i) theme_support::put(pictureFile(i), theme_support::png(64, 64));
        restore();
    }
    // Both folders go before restore, so its theme scan no longer finds a theme that a test has
    // added.
    void TearDown() override {
        theme_support::remove(L"xmas");
        theme_support::remove(L"themes");
        restore();
    }
    // Accent 5 is the one that bannerDecor reports as Christmas, and with snow off its time is 0.
    // This state is shared by the whole process, so a value left behind would reach the next test.
    static void restore() {
        decorations::resetXmasPictures();
        draw::resetDrawState();
        globals::globals().accent = 5;
        globals::globals().snow = false;
        theme::scanThemes();
    }
};

// Drawing order is kept, so tests can pick a picture by its index after the rectangles are
// filtered out.
std::vector<SimDraw> imagesOf(const std::vector<SimDraw>& calls) {
    std::vector<SimDraw> images;
    for (const SimDraw& call : calls)
        if (call.kind == SIM_DRAW_IMAGE) images.push_back(call);
    return images;
}

// Floats are compared exactly on purpose: two drawings from the same state and time should agree
// to the last bit. Draw order counts too.
bool same(const std::vector<SimDraw>& a, const std::vector<SimDraw>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width ||
            a[i].height != b[i].height || a[i].rgba != b[i].rgba || a[i].texture != b[i].texture ||
            a[i].opacity != b[i].opacity)
            return false;
    return true;
}

// The three layers share one frame, so they see the same clock, and the result holds them in the
// order back, front, snow cap.
std::vector<SimDraw> wholeBanner() {
    return drawnBy([] {
        decorations::drawBannerBack(kX, kY, kW, kH);
        decorations::drawBannerFront(kX, kY, kW, kH);
        decorations::drawBannerSnowCap(kX, kY, kW, kH);
    });
}

TEST_F(Decorations, PicturesLoadOnceAndCountWhatIsMissing) {
    int from = sim_logCount();
    const int textures = sim_textureCount();
    EXPECT_TRUE(decorations::xmasPicturesLoaded());
    // A second call must neither load again nor log again, which the texture and log counts below
    // would show.
    EXPECT_TRUE(decorations::xmasPicturesLoaded());
    EXPECT_EQ(sim_textureCount(), textures + decorations::kXmasPictureCount);
    EXPECT_EQ(logsSince(from, "xmas: the holiday banner's pictures loaded"), 1);
    for (int i = 0; i < decorations::kXmasPictureCount; ++i) EXPECT_GE(decorations::xmasPicture(i), 0) << kNames[i];

    theme_support::remove(pictureFile(decorations::kXmasStripe));
    theme_support::remove(pictureFile(decorations::kXmasDot));
    // Without this reset the pictures loaded above would still be in use and the removed files
    // would go unnoticed.
    decorations::resetXmasPictures();
    from = sim_logCount();
    EXPECT_FALSE(decorations::xmasPicturesLoaded());
    EXPECT_EQ(logsSince(from, "xmas: 2 picture(s) missing from Quorvane\\xmas: plain snow"), 1);
    EXPECT_EQ(decorations::xmasPicture(decorations::kXmasStripe), -1);
    // One missing file does not stop the others: the star still has a texture although the set as
    // a whole counts as not loaded.
    EXPECT_GE(decorations::xmasPicture(decorations::kXmasStar), 0);
}

TEST_F(Decorations, ChristmasWithoutSnowStandsStill) {
    const decorations::BannerDecor decor = decorations::bannerDecor();
    EXPECT_TRUE(decor.christmas);
    EXPECT_FALSE(decor.snow);
    EXPECT_TRUE(decor.pictures);
    EXPECT_EQ(decor.t, 0.0f);

    const auto back = drawnBy([] { decorations::drawBannerBack(kX, kY, kW, kH); });
    ASSERT_EQ(back.size(), 14u);  // six bokeh lights, eight stars, no snow
    // At time 0 the bokeh differ by index alone: light 0 has 0.17, and light 1 has sin(2.1) x 0.07
    // + 0.17, about 0.23.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(back[i].opacity, std::sin(2.1f * i) * 0.07f + 0.17f) << i;
    for (size_t i = 6; i < 14; ++i) EXPECT_FLOAT_EQ(back[i].opacity, 0.6f);

    const auto front = drawnBy([] { decorations::drawBannerFront(kX, kY, kW, kH); });
    EXPECT_EQ(countKind(front, SIM_DRAW_RECT), 54);  // two wires of 27 segments
    const auto images = imagesOf(front);
    ASSERT_EQ(images.size(), 22u);  // ten glows, ten bulbs, two holly
    // Glow and bulb alternate, glow first so that the bulb covers it: bulb k is image 2k + 1 and
    // the holly takes images 20 and 21. Standing still, the brightness is 0.85, giving a glow of
    // 0.8075 and a bulb of 0.9325.
    for (int k = 0; k < 10; ++k) {
        EXPECT_FLOAT_EQ(images[2 * k].opacity, 0.95f * 0.85f) << k;
        EXPECT_FLOAT_EQ(images[2 * k + 1].opacity, 0.45f * 0.85f + 0.55f) << k;
    }
    // The picture trim is the menu's own on Christmas: no snow cap here.
    EXPECT_TRUE(drawnBy([] { decorations::drawBannerSnowCap(kX, kY, kW, kH); }).empty());

    const auto first = wholeBanner();
    // Moving the clock by 3.7 seconds must change nothing, since with snow off the decor's time
    // stays 0.
    sim_advanceClock(3.7);
    EXPECT_TRUE(same(first, wholeBanner()));
}

TEST_F(Decorations, SnowNeedsChristmasOrTheThemesSnowFlag) {
    globals::globals().snow = true;
    // Accent 0 is neither Christmas nor a theme with the snow flag, so the snow setting alone
    // draws nothing.
    globals::globals().accent = 0;
    EXPECT_FALSE(decorations::bannerDecor().snow);
    EXPECT_TRUE(wholeBanner().empty());

    theme_support::put(L"themes\\snowy.ini", "snow=1\n");
    // The scan has to come before themeIndex, which looks the new file up by name.
    theme::scanThemes();
    globals::globals().accent = theme::themeIndex("snowy.ini");
    const decorations::BannerDecor decor = decorations::bannerDecor();
    EXPECT_TRUE(decor.snow);
    EXPECT_FALSE(decor.christmas);
    EXPECT_GT(decor.t, 0.0f);
    const auto calls = wholeBanner();
    EXPECT_GT(countKind(calls, SIM_DRAW_IMAGE), 20);  // soft dots, flakes and the snowcap picture
    // No rectangles at all: with the pictures present, neither plain specks nor the plain cap are
    // drawn.
    EXPECT_EQ(countKind(calls, SIM_DRAW_RECT), 0);

    // The snow setting off stills everything, theme flag or not.
    globals::globals().snow = false;
    EXPECT_TRUE(wholeBanner().empty());
}

TEST_F(Decorations, OneMissingPictureGivesPlainSnowAndCap) {
    theme_support::remove(pictureFile(decorations::kXmasHollyRight));
    globals::globals().snow = true;
    EXPECT_FALSE(decorations::bannerDecor().pictures);
    // The back layer is exactly the plain snow of 34 specks at alpha 200 for this frame's time.
    const auto back = drawnBy([] {
        decorations::drawBannerBack(kX, kY, kW, kH);
        decorations::drawSnowfall(34, 200, decorations::bannerDecor().t);
    });
    EXPECT_EQ(countKind(back, SIM_DRAW_IMAGE), 0);
    // Two snowfalls of 34 make at most 68 specks; the lower bound leaves room for specks that have
    // faded out at the ends of their fall.
    ASSERT_GE(back.size(), 60u);
    const size_t half = back.size() / 2;
    EXPECT_TRUE(same(std::vector<SimDraw>(back.begin(), back.begin() + static_cast<long>(half)),
                     std::vector<SimDraw>(back.begin() + static_cast<long>(half), back.end())));
    EXPECT_TRUE(drawnBy([] { decorations::drawBannerFront(kX, kY, kW, kH); }).empty());
    // 480 px of banner: 18 bumps, each with its line, under the band.
    const auto cap = drawnBy([] { decorations::drawBannerSnowCap(kX, kY, kW, kH); });
    EXPECT_EQ(countKind(cap, SIM_DRAW_RECT), 1 + 2 * 18);
    EXPECT_EQ(countKind(cap, SIM_DRAW_IMAGE), 0);
}

TEST_F(Decorations, PlainSnowCapBumpCount) {
    // The widths fit one bump for 26 whole pixels with at least 6: 60 / 26 gives 2 and is raised
    // to 6, 181 stays at 6, 182 is exactly 7 x 26, and 520 gives 20.
    for (const auto& [pixels, bumps] : std::vector<std::pair<int, int>>{{60, 6}, {181, 6}, {182, 7}, {520, 20}}) {
        const float w = static_cast<float>(pixels) / 1920.0f;
        const auto calls = drawnBy([w] { decorations::drawSnowCap(0.1f, 0.2f, w); });
        ASSERT_EQ(calls.size(), static_cast<size_t>(1 + 2 * bumps)) << pixels;
        // The band comes first, then a bump and its line in turn, so calls 1 and 2 stand for the
        // first pair.
        EXPECT_EQ(calls[0].rgba, 0xF4F8FFF0u);
        EXPECT_NEAR(calls[0].height, 3.0f / 1080.0f, 1e-7);
        EXPECT_EQ(calls[1].rgba, 0xE8F0FFD8u);
        EXPECT_EQ(calls[2].rgba, 0xE8F0FF70u);
    }
}

TEST_F(Decorations, PlainFlakesFadeAtTheEdgesOfTheirFall) {
    // Flake 0 starts at the top (its noise is 0), so its height in the fall is speed x t.
    const float speed = decorations::decorationNoise(1) * 0.16f + 0.1f;
    struct Case {
        float fy;
        int alpha;
    };
    // The alphas fit a fade over the first and last 0.15 of the fall: 200 x 0.05 / 0.15 is 66, the
    // middle keeps 200, and 200 x (1 - 0.925) / 0.15 is 100.
    for (const Case& c : {Case{0.05f, 66}, Case{0.5f, 200}, Case{0.925f, 100}}) {
        // Turns the wanted height into the time at which flake 0 reaches it.
        const float t = c.fy / speed;
        const auto calls = drawnBy([t] {
            decorations::setBannerRect(kX, kY, kW, kH);
            decorations::drawSnowfall(34, 200, t);
        });
        ASSERT_EQ(calls.size(), 34u);
        EXPECT_NEAR(static_cast<int>(calls[0].rgba & 0xFF), c.alpha, 1) << c.fy;
        EXPECT_EQ(calls[0].rgba & 0xFFFFFF00u, 0xFFFFFF00u);
    }
}

TEST_F(Decorations, PicturesAreKeptInsideTheBanner) {
    ASSERT_TRUE(decorations::xmasPicturesLoaded());
    const int star = decorations::xmasPicture(decorations::kXmasStar);
    const float size = 0.02f;
    // A picture's size is its height as a part of the window height. The window's shape turns that
    // into a width, 0.02 x 0.5625, and the 1.5 stretches it to 0.016875.
    const float width = size * 1080.0f / 1920.0f * 1.5f;
    const auto calls = drawnBy([&] {
        decorations::setBannerRect(kX, kY, kW, kH);
        // Positions are picture centres, so at a corner half of the picture would hang outside; it
        // is moved in, not cut, and keeps its full size.
        decorations::drawXmasPicture(star, kX, kY, size, 1.5f, 1);                      // top left corner
        decorations::drawXmasPicture(star, kX + kW, kY + kH, size, 1.5f, 1);            // bottom right corner
        decorations::drawXmasPicture(star, kX + kW * 0.5f, kY + kH * 0.5f, 0.2f, 1, 1);  // taller than the banner
        decorations::drawXmasPicture(star, kX + 0.1f, kY + 0.04f, size, 1, 0.004f);      // too faint: nothing
        draw::setDrawOpacity(0.5f);
        // An opacity of 2 is first limited to 1 and then halved by the draw opacity, hence 0.5
        // below and not 1.
        decorations::drawXmasPicture(star, kX + 0.1f, kY + 0.04f, size, 1, 2.0f);
        draw::setDrawOpacity(1);
    });
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_FLOAT_EQ(calls[0].x, kX);
    EXPECT_FLOAT_EQ(calls[0].y, kY);
    EXPECT_FLOAT_EQ(calls[0].width, width);
    EXPECT_FLOAT_EQ(calls[0].height, size);
    EXPECT_FLOAT_EQ(calls[1].x + calls[1].width, kX + kW);
    EXPECT_FLOAT_EQ(calls[1].y + calls[1].height, kY + kH);
    // A picture 0.2 tall cannot fit in 0.088, so its top edge is the one that is held to the
    // banner.
    EXPECT_FLOAT_EQ(calls[2].y, kY);
    EXPECT_FLOAT_EQ(calls[3].opacity, 0.5f);
    EXPECT_FLOAT_EQ(calls[3].x, kX + 0.1f - size * 1080.0f / 1920.0f * 0.5f);
}

TEST_F(Decorations, BulbPatternsFollowTheClock) {
    ASSERT_TRUE(decorations::xmasPicturesLoaded());
    const auto brightness = [](float t, int k) {
        // A pattern lasts 7 seconds and the three repeat after 21. The times given to this helper
        // fall in the first and third patterns: 0.5 and 3.25 give 0, 14 and 20.5 give 2.
        switch (static_cast<int>(t / 7) % 3) {
            // The whole number in the seed changes 2.5 times a second, so a bulb holds its state
            // between changes. At t = 3.25 it is 8, which makes bulb k's seed 13k + 56.
            case 0: return decorations::decorationNoise(13.0f * k + 7.0f * static_cast<int>(2.5f * t)) > 0.35f ? 1.0f : 0.15f;
            case 1: return 0.0f;  // the chase is spelled out below
            default: return std::sin(0.5f * k + 2.2f * t) * 0.45f + 0.55f;
        }
    };
    struct Case {
        float t;
        float expected[10];
    };
    // Both rows fit a bulb being lit when k + 100 - int(6t) is a multiple of 3: bulb 2 gives 60 in
    // the first and -66 in the second. The later time shows that the rule holds once the sum is
    // negative.
    const Case chases[] = {
        // int(6t) = 42: bulbs 2, 5, 8 are lit.
        {7.0f, {0.2f, 0.2f, 1, 0.2f, 0.2f, 1, 0.2f, 0.2f, 1, 0.2f}},
        // int(6t) = 168, past 100: k - 68 is a multiple of 3 for bulbs 2, 5, 8.
        {28.0f, {0.2f, 0.2f, 1, 0.2f, 0.2f, 1, 0.2f, 0.2f, 1, 0.2f}},
    };
    for (const Case& c : chases) {
        const auto images = imagesOf(drawnBy([&] {
            decorations::setBannerRect(kX, kY, kW, kH);
            decorations::drawBannerLights(c.t);
        }));
        ASSERT_EQ(images.size(), 22u);
        for (int k = 0; k < 10; ++k)
            EXPECT_FLOAT_EQ(images[2 * k + 1].opacity, 0.45f * c.expected[k] + 0.55f) << c.t << " bulb " << k;
    }
    for (float t : {0.5f, 3.25f, 14.0f, 20.5f}) {
        const auto images = imagesOf(drawnBy([&] {
            decorations::setBannerRect(kX, kY, kW, kH);
            decorations::drawBannerLights(t);
        }));
        ASSERT_EQ(images.size(), 22u);
        for (int k = 0; k < 10; ++k) {
            const float b = brightness(t, k);
            EXPECT_FLOAT_EQ(images[2 * k].opacity, std::min(0.95f * b, 1.0f)) << t << " bulb " << k;
            EXPECT_FLOAT_EQ(images[2 * k + 1].opacity, 0.45f * b + 0.55f) << t << " bulb " << k;
        }
    }
}

TEST_F(Decorations, SnowIsAFunctionOfTimeAlone) {
    ASSERT_TRUE(decorations::xmasPicturesLoaded());
    const auto at = [](float t) {
        return drawnBy([t] {
            decorations::setBannerRect(kX, kY, kW, kH);
            decorations::drawSnowflakes(false, t);
            decorations::drawSnowflakes(true, t);
            decorations::drawSnowfall(34, 200, t);
        });
    };
    const auto first = at(12.35f);
    // The plain snowfall adds at most 34 specks, so more than 50 calls means that picture flakes
    // were drawn as well.
    EXPECT_GT(first.size(), 50u);
    EXPECT_TRUE(same(first, at(12.35f)));
    // A step of 0.05 seconds is enough to move the snow.
    EXPECT_FALSE(same(first, at(12.4f)));
    // Standing still, the picture snow draws nothing.
    EXPECT_TRUE(drawnBy([] {
                    decorations::setBannerRect(kX, kY, kW, kH);
                    decorations::drawSnowflakes(false, 0);
                    decorations::drawSnowflakes(true, 0);
                }).empty());
    // Every picture flake stays inside the banner.
    for (const SimDraw& call : imagesOf(first)) {
        EXPECT_GE(call.x, kX - 1e-6f);
        EXPECT_GE(call.y, kY - 1e-6f);
        EXPECT_LE(call.x + call.width, kX + kW + 1e-6f);
        EXPECT_LE(call.y + call.height, kY + kH + 1e-6f);
    }
}

}  // namespace
