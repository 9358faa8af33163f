/*
 * Checks the drawing helpers against the draw calls that the simulated host records, and the
 * measuring and layout helpers by their return values. A drawing test passes its code to drawnBy,
 * which runs it in the next frame and returns that frame's calls in order. Positions and sizes are
 * fractions of the window, so expected pixels depend on the current window size. That size, the
 * draw opacity and the text nudge are shared state, which the fixture resets before and after a
 * test. Kept gradients are part of what is tested, so several tests draw the same thing twice.
 */
#include "ui/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/globals.h"
#include "game/nearby.h"
#include "sim.h"
#include "ui/draw_support.h"
#include "ui/menu_draw.h"
#include "ui/theme.h"

namespace {

using draw_support::drawnBy;

// The client size and opacity every test starts from, and puts back.
struct DrawState : ::testing::Test {
    // Resetting on both sides keeps a test independent of what ran before it, and keeps its window
    // size from reaching tests with other fixtures.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The window goes back to 1920 x 1080 and the opacity to 1. The text nudge lives in the
    // globals, so it needs a line of its own.
    static void reset() {
        draw::resetDrawState();
        globals::globals().textNudge = 0;
    }
};

using Draw = DrawState;
using Gradient = DrawState;
using TextMeasure = DrawState;
using MenuShape = DrawState;

// Rounds to the nearest pixel, so float noise in a recorded fraction does not shift the result. It
// also hides an edge that is truly off the pixel grid, which needs a separate check.
int pixels(float fraction, float size) { return static_cast<int>(std::lround(fraction * size)); }

// ---- conversions and colours -------------------------------------------------------------

TEST_F(Draw, PixelConversionsFollowTheWindowSize) {
    EXPECT_FLOAT_EQ(draw::pxToX(96), 0.05f);
    EXPECT_FLOAT_EQ(draw::pxToY(54), 0.05f);
    EXPECT_FLOAT_EQ(draw::aspectRatio(), 1920.0f / 1080.0f);
    draw::setWindowSize(1280, 720);
    EXPECT_FLOAT_EQ(draw::pxToX(64), 0.05f);
    // 0.1003 x 1280 is 128.38 and snaps to pixel 128; below, 0.5006 x 720 is 360.43 and snaps to
    // 360.
    EXPECT_FLOAT_EQ(draw::snapX(0.1003f), 128.0f / 1280.0f);
    EXPECT_FLOAT_EQ(draw::snapY(0.5006f), 360.0f / 720.0f);
    // Halves go away from zero.
    EXPECT_FLOAT_EQ(draw::snapX(100.5f / 1280.0f), 101.0f / 1280.0f);
}

// The screen projection of the game module spreads x over the window's own shape.
TEST_F(Draw, TheWindowShapeReachesTheScreenProjection) {
    // An all-zero camera sits at the origin and looks along positive y, so the point (1, 10, 0) is
    // ten units ahead and one to the right.
    const Vec3 camera{0, 0, 0, 0};
    sim_setCamera(&camera, &camera);
    sim_setCameraFov(50);
    // Half the height seen ten units away with a 50 degree vertical view: tan(25°) x 10, about
    // 4.66. On the square window x is then 0.5 + 0.5 / 4.66, about 0.607; at 1920 x 1080 the view
    // is wider and x drops to about 0.560.
    const float halfHeight = std::tan(25.0f * 3.14159265f / 180.0f) * 10.0f;
    float x = 0, y = 0;
    draw::setWindowSize(1080, 1080);
    ASSERT_TRUE(nearby::worldToScreen(Vec3{1, 10, 0, 0}, &x, &y));
    EXPECT_NEAR(x, 0.5f + 0.5f / halfHeight, 1e-4f);
    draw::setWindowSize(1920, 1080);
    ASSERT_TRUE(nearby::worldToScreen(Vec3{1, 10, 0, 0}, &x, &y));
    EXPECT_NEAR(x, 0.5f + 0.5f / (halfHeight * 1920.0f / 1080.0f), 1e-4f);
}

TEST_F(Draw, ColourMixingPerChannel) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t expected;
    };
    // The four bytes are mixed separately, alpha included. In the last row 255 falls to 191.25 and
    // gives BF, 0 rises to 63.75 and gives 40, and alpha goes from 16 to 20, which is 14 in hex.
    const Case cases[] = {
        {0x00000000, 0xFFFFFFFF, 0.0f, 0x00000000},
        {0x00000000, 0xFFFFFFFF, 1.0f, 0xFFFFFFFF},
        {0x00000000, 0xFFFFFFFF, 0.5f, 0x80808080},  // 127.5 + 0.5 truncates to 128
        {0xA66BFFFF, 0xFFFFFFFF, 0.35f, 0xC59FFFFF},  // the site text's colour from the first accent
        {0xFF000010, 0x00FF0020, 0.25f, 0xBF400014},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw::lerpColor(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
    // The given alpha replaces the old one; the two are not multiplied.
    EXPECT_EQ(draw::withAlpha(0x11223344, 0x58), 0x11223358u);
}

// ---- rectangles and texts --------------------------------------------------------------------

TEST_F(Draw, RectangleAlphaFollowsTheOpacity) {
    struct Case {
        uint32_t colour;
        float opacity;
        bool drawn;
        uint32_t alpha;
    };
    // What decides is the alpha after the opacity is applied: 1 x 0.4 comes to 0 and the rectangle
    // is dropped, although neither factor is zero. 255 x 0.75 is 191.25, which becomes BF.
    const Case cases[] = {
        {0x11223380, 0.5f, true, 0x40}, {0x11223301, 0.4f, false, 0}, {0x112233FF, 1.0f, true, 0xFF},
        {0x11223300, 1.0f, false, 0},   {0x112233FF, 0.0f, false, 0}, {0x112233FF, 0.75f, true, 0xBF},
    };
    for (const Case& c : cases) {
        const auto calls = drawnBy([&] {
            draw::setDrawOpacity(c.opacity);
            draw::drawRect(0.1f, 0.1f, 0.2f, 0.2f, c.colour);
            draw::setDrawOpacity(1);
        });
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u) << std::hex << c.colour << " at " << c.opacity;
        if (c.drawn) {
            // The opacity touches the alpha byte alone; the colour bytes arrive unchanged.
            EXPECT_EQ(calls[0].call.rgba, (c.colour & 0xFFFFFF00u) | c.alpha);
        }
    }
}

TEST_F(Draw, RectanglesSnapToWholePixelsAndKeepOne) {
    struct Case {
        float x, y, w, h;
        int left, top, width, height;  // pixels on 1920 x 1080
    };
    // Corners go to the nearest pixel, so 100.4 becomes 100 and 10.6 becomes 11. A size that would
    // come to nothing, zero and negative ones included, is raised to one pixel so that thin lines
    // stay visible.
    const Case cases[] = {
        {0.5f, 0.5f, 0.0001f, 0.0001f, 960, 540, 1, 1},
        {100.4f / 1920, 10.6f / 1080, 50.0f / 1920, 20.0f / 1080, 100, 11, 50, 20},
        {0.25f, 0.25f, 0, 0, 480, 270, 1, 1},
        {0.25f, 0.25f, -0.01f, -0.01f, 480, 270, 1, 1},
    };
    for (const Case& c : cases) {
        const auto calls = drawnBy([&] { draw::drawRect(c.x, c.y, c.w, c.h, 0xFFFFFFFF); });
        ASSERT_EQ(calls.size(), 1u);
        const SimDraw& d = calls[0].call;
        EXPECT_EQ(pixels(d.x, 1920), c.left);
        EXPECT_EQ(pixels(d.y, 1080), c.top);
        EXPECT_EQ(pixels(d.width, 1920), c.width);
        EXPECT_EQ(pixels(d.height, 1080), c.height);
        // Checks the unrounded position, since pixels() would also accept an edge that lies a
        // little off the grid.
        EXPECT_FLOAT_EQ(d.x * 1920, static_cast<float>(c.left));
    }
}

TEST_F(Draw, TextIsHandedOverAboveItsCentreLine) {
    struct Case {
        float nudge;
        float expectedY;
    };
    // The offset is (0.74 - nudge) x size above the given y. With size 0.02 and no nudge the text
    // goes to 0.4852, and a negative nudge lifts it further.
    const Case cases[] = {{0.0f, 0.5f - 0.74f * 0.02f}, {0.3f, 0.5f - 0.44f * 0.02f}, {-0.3f, 0.5f - 1.04f * 0.02f}};
    for (const Case& c : cases) {
        globals::globals().textNudge = c.nudge;
        const auto calls = drawnBy([] { draw::drawText("Menu", 0.123f, 0.5f, 0.02f, 0xAABBCCDD, 2); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, "Menu");
        EXPECT_FLOAT_EQ(calls[0].call.x, 0.123f);  // x is not snapped
        EXPECT_NEAR(calls[0].call.y, c.expectedY, 1e-6f);
        EXPECT_EQ(calls[0].call.align, 2);
        EXPECT_EQ(calls[0].call.rgba, 0xAABBCCDDu);
    }
    // Nudge 0.3 moves texts 0.3 x size down compared with 0.
    globals::globals().textNudge = 0.3f;
    const float down = drawnBy([] { draw::drawText("x", 0, 0.5f, 0.02f, 0xFFFFFFFF, 0); })[0].call.y;
    globals::globals().textNudge = 0;
    const float plain = drawnBy([] { draw::drawText("x", 0, 0.5f, 0.02f, 0xFFFFFFFF, 0); })[0].call.y;
    EXPECT_NEAR(down - plain, 0.3f * 0.02f, 1e-6f);
}

TEST_F(Draw, EmptyOrInvisibleTextsAreSkipped) {
    const auto calls = drawnBy([] {
        // An empty text is dropped whatever its colour, and the next one because its alpha is 0.
        // The third survives with 0x80 halved to 0x40.
        draw::drawText(std::string(), 0, 0.5f, 0.02f, 0xFFFFFFFF, 0);
        draw::drawText("seen", 0, 0.5f, 0.02f, 0xFFFFFF00, 0);
        draw::setDrawOpacity(0.5f);
        draw::drawText("half", 0, 0.5f, 0.02f, 0xFFFFFF80, 0);
        draw::setDrawOpacity(1);
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "half");
    EXPECT_EQ(calls[0].call.rgba, 0xFFFFFF40u);
}

TEST_F(Draw, ShadowedTextDrawsTheShadowFirst) {
    const auto calls = drawnBy([] { draw::drawTextShadowed("Title", 0.1f, 0.2f, 0.02f, 0xFFFFFFFF, 0); });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call.rgba, theme::theme().textShadow);
    // The shadow lies one pixel right and one pixel down. Being drawn first, it is covered by the
    // text where the two overlap.
    EXPECT_NEAR(calls[0].call.x - calls[1].call.x, 1.0f / 1920, 1e-7f);
    EXPECT_NEAR(calls[0].call.y - calls[1].call.y, 1.0f / 1080, 1e-7f);
    EXPECT_EQ(calls[1].call.rgba, 0xFFFFFFFFu);
}

TEST_F(Draw, PicturesBelowZeroAreNotDrawn) {
    const auto calls = drawnBy([] {
        // loadPng returns -1 on failure, so a caller may pass its result on unchecked and simply
        // get no picture.
        draw::drawPicture(-1, 0, 0, 0.1f, 0.1f, 1);
        draw::setDrawOpacity(0.5f);
        draw::drawPicture(3, 0.1f, 0.2f, 0.3f, 0.4f, 0.8f);
        draw::setDrawOpacity(1);
    });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call.kind, SIM_DRAW_IMAGE);
    EXPECT_EQ(calls[0].call.texture, 3);
    EXPECT_FLOAT_EQ(calls[0].call.opacity, 0.4f);
}

// ---- gradients ---------------------------------------------------------------------------------

TEST_F(Gradient, StepsFollowTheLargestChannelDifference) {
    struct Case {
        uint32_t c1, c2;
        int pixels, cap, expected;
    };
    // The count is (largest difference + 2) / 3 in whole numbers, limited by the cap and by the
    // pixels, and at least 1. A full range gives 257 / 3 = 85 and is cut to 40 or 32, or to 7 on
    // seven pixels. A difference of 1 gives a single band.
    const Case cases[] = {
        {0x000000FF, 0x000000FF, 200, 40, 1},  {0x000000FF, 0xFFFFFFFF, 200, 40, 40},
        {0x000000FF, 0xFFFFFFFF, 200, 32, 32}, {0x000000FF, 0x1E0000FF, 200, 40, 10},  // (30 + 2) / 3
        {0x000000FF, 0x000000FE, 200, 40, 1},  {0x000000FF, 0xFFFFFFFF, 7, 40, 7},
        {0xA66BFF58, 0xA66BFF1C, 480, 40, 20},  // alpha 0x58 to 0x1C: (60 + 2) / 3
        {0x000000FF, 0xFFFFFFFF, 0, 40, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draw::gradientSteps(c.c1, c.c2, c.pixels, c.cap), c.expected) << std::hex << c.c1 << " " << c.c2;
}

TEST_F(Gradient, BandsTileTheRectangleInWholePixels) {
    struct Case {
        bool horizontal;
        uint32_t from, to;
        int expectedBands;
    };
    // The same colours give 40 bands across but 32 down, as the two directions have different
    // caps. A difference of 6 gives (6 + 2) / 3 = 2.
    const Case cases[] = {
        {true, 0x000000FF, 0x000000FF, 1},
        {true, 0x000000FF, 0xFFFFFFFF, 40},
        {false, 0x000000FF, 0xFFFFFFFF, 32},
        {false, 0x000000FF, 0x060000FF, 2},
    };
    // 200 pixels split evenly into 40 bands of 5, but 32 bands would be 6.25 pixels each, so their
    // whole-pixel lengths have to vary.
    const float x = 100.0f / 1920, y = 50.0f / 1080, w = 200.0f / 1920, h = 200.0f / 1080;
    for (const Case& c : cases) {
        const auto calls = drawnBy([&] {
            if (c.horizontal)
                draw::drawGradientH(x, y, w, h, c.from, c.to);
            else
                draw::drawGradientV(x, y, w, h, c.from, c.to);
        });
        ASSERT_EQ(static_cast<int>(calls.size()), c.expectedBands);
        // Follows the end of the previous band. A band that starts later leaves a gap, and one
        // that starts earlier overlaps, which would show as a darker or brighter line with
        // translucent colours.
        int edge = c.horizontal ? 100 : 50;
        for (size_t i = 0; i < calls.size(); ++i) {
            const SimDraw& band = calls[i].call;
            const int start = c.horizontal ? pixels(band.x, 1920) : pixels(band.y, 1080);
            const int length = c.horizontal ? pixels(band.width, 1920) : pixels(band.height, 1080);
            EXPECT_EQ(start, edge) << "band " << i;
            edge = start + length;
            // Across the bands the other axis stays the whole rectangle.
            EXPECT_EQ(c.horizontal ? pixels(band.height, 1080) : pixels(band.width, 1920), 200);
        }
        // The last band must end exactly on the far edge: 100 + 200 across, 50 + 200 down.
        EXPECT_EQ(edge, c.horizontal ? 300 : 250);
    }
}

TEST_F(Gradient, EachBandTakesTheColourAtItsMiddle) {
    const auto calls = drawnBy([] { draw::drawGradientH(0, 0, 200.0f / 1920, 0.01f, 0x000000FF, 0xFFFFFFFF); });
    ASSERT_EQ(calls.size(), 40u);
    // Band 0 of 40: 255 x 0.5 / 40 = 3.19 -> 3; the last: 255 x 39.5 / 40 = 251.8 -> 252.
    EXPECT_EQ(calls[0].call.rgba, 0x030303FFu);
    EXPECT_EQ(calls[39].call.rgba, 0xFCFCFCFFu);
}

// The drawing rounds and truncates without the library's calls; every snap and mix must come out
// as the library's would, to the bit: halves, negatives and signed zeros, and past 2^23.
TEST_F(Draw, SnapsAndMixesMatchTheLibrarysRoundingToTheBit) {
    // Comparing bits tells -0.0 from 0.0, which an ordinary float comparison treats as equal.
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    for (const float width : {1920.0f, 1366.0f, 2560.0f, 7.0f}) {
        draw::setWindowSize(width, 1080.0f);
        // Dividing by twice the width makes odd values of half land halfway between two pixels,
        // over positions from -2 to 2.
        for (int half = -4 * static_cast<int>(width); half <= 4 * static_cast<int>(width); ++half) {
            const float x = static_cast<float>(half) / (2.0f * width);
            // The neighbouring floats on either side of a half show whether rounding flips at the
            // right place. Multiplying by 3e4 takes the larger positions past 2^23 pixels, where a
            // float has no fraction left.
            for (const float at : {x, -x, std::nextafter(x, 1.0f), std::nextafter(x, -1.0f), x * 3e4f}) {
                ASSERT_EQ(bits(draw::snapX(at)), bits(std::round(width * at) / width)) << width << " " << at;
                ASSERT_EQ(bits(draw::snapY(at)), bits(std::round(1080.0f * at) / 1080.0f)) << at;
            }
        }
    }
    // The pairs cover channels that rise, fall and stay equal; with equal colours, no t may change
    // the result.
    const uint32_t pairs[][2] = {{0x000000FF, 0xFFFFFFFF}, {0xFF5FA8FF, 0xA66BFF00}, {0x12345678, 0x12345678}};
    for (const auto& pair : pairs)
        for (int step = 0; step <= 97; ++step) {
            const float t = static_cast<float>(step) / 97.0f;
            uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const float a = static_cast<float>((pair[0] >> shift) & 0xFF);
                const float b = static_cast<float>((pair[1] >> shift) & 0xFF);
                // The reference adds a half and truncates, then limits the result to a byte.
                const float mixed = std::clamp(std::trunc(a + (b - a) * t + 0.5f), 0.0f, 255.0f);
                expected |= static_cast<uint32_t>(mixed) << shift;
            }
            ASSERT_EQ(draw::lerpColor(pair[0], pair[1], t), expected) << step;
        }
}

// The band colours are kept between frames: a gradient drawn again, among more pairs of colours than
// are kept, comes out as it did the first time.
TEST_F(Gradient, AGradientDrawnAgainKeepsItsBands) {
    // The local name does not hide the namespace: before ::, name lookup considers only
    // namespaces, types and templates whose specializations are types.
    const auto draw = [] {
        // Twelve different pairs: n raises the third byte of the first colour and lowers the first
        // byte of the second. For n = 3 they are 0x000003FF and 0xFCFFFFFF.
        for (uint32_t n = 0; n < 12; ++n)
            draw::drawGradientH(0, 0, 0.1f, 0.01f, 0x000000FF + (n << 8), 0xFFFFFFFF - (n << 24));
        // This has the colours of the n = 0 gradient but 32 bands where that one has 40, so
        // colours kept for one band count must not be used for the other.
        draw::drawGradientV(0, 0, 0.1f, 0.1f, 0x000000FF, 0xFFFFFFFF);
    };
    const auto first = drawnBy(draw);
    const auto again = drawnBy(draw);
    ASSERT_EQ(first.size(), again.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].call.rgba, again[i].call.rgba) << i;
        EXPECT_EQ(first[i].call.x, again[i].call.x) << i;
        EXPECT_EQ(first[i].call.height, again[i].call.height) << i;
    }
    // The first of them on its own, once the others have pushed its colours out.
    const auto alone = drawnBy([] { draw::drawGradientH(0, 0, 0.1f, 0.01f, 0x000000FF, 0xFFFFFFFF); });
    ASSERT_FALSE(alone.empty());
    // The n = 0 gradient was drawn first, so its bands are at the start of the first list and the
    // indices line up.
    for (size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i].call.rgba, first[i].call.rgba) << i;
}

// A gradient's host rectangles are kept whole between frames: once any of what they follow from
// changes, the gradient drawn again comes out as it would on a first drawing.
TEST_F(Gradient, AKeptGradientFollowsWhatItWasDrawnFrom) {
    // Holds what the host rectangles follow from. A value added to that dependency needs a field
    // here and a case below, or a stale gradient could pass unnoticed.
    struct Shape {
        float x, y, w, h;
        uint32_t c1, c2;
        bool vertical;
        float windowW, windowH, opacity;
    };
    const Shape base{0.1f, 0.2f, 0.15f, 0.05f, 0x102030FF, 0xF0E0D0FF, false, 1920, 1080, 1.0f};
    struct Case {
        const char* name;
        Shape shape;
    };
    // Copies the base and changes that copy, so a failing case points to the input that was not
    // noticed.
    const auto with = [&](auto change) {
        Shape s = base;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"same", base},
        {"window", with([](Shape& s) { s.windowW = 1280, s.windowH = 720; })},
        {"opacity", with([](Shape& s) { s.opacity = 0.5f; })},
        {"x", with([](Shape& s) { s.x = 0.3f; })},
        {"y", with([](Shape& s) { s.y = 0.4f; })},
        {"width", with([](Shape& s) { s.w = 0.05f; })},
        {"height", with([](Shape& s) { s.h = 0.01f; })},
        {"first colour", with([](Shape& s) { s.c1 = 0x000000FF; })},
        {"second colour", with([](Shape& s) { s.c2 = 0xFFFFFF80; })},
        {"direction", with([](Shape& s) { s.vertical = true; })},
    };
    // Sets the window and the opacity before drawing, and returns the raw bits of each rectangle
    // with its colour, so even a rounding difference counts.
    const auto drawn = [](const Shape& s) {
        draw::setWindowSize(s.windowW, s.windowH);
        draw::setDrawOpacity(s.opacity);
        const auto calls = drawnBy([&] {
            if (s.vertical)
                draw::drawGradientV(s.x, s.y, s.w, s.h, s.c1, s.c2);
            else
                draw::drawGradientH(s.x, s.y, s.w, s.h, s.c1, s.c2);
        });
        std::vector<std::vector<uint32_t>> words;
        for (const auto& d : calls)
            words.push_back({std::bit_cast<uint32_t>(d.call.x), std::bit_cast<uint32_t>(d.call.y),
                             std::bit_cast<uint32_t>(d.call.width), std::bit_cast<uint32_t>(d.call.height), d.call.rgba});
        return words;
    };
    for (const Case& c : cases) {
        // The expected result is drawn straight after a reset. Then, after another reset, the base
        // is drawn first, so that its rectangles are the ones kept when the changed shape follows.
        reset();
        const auto fresh = drawn(c.shape);
        reset();
        drawn(base);
        EXPECT_EQ(drawn(c.shape), fresh) << c.name;
    }
}

TEST_F(Gradient, ANarrowGradientIsOneBandOfOnePixel) {
    // 0.0001 of 1920 is 0.19 pixels, which is raised to one pixel and so allows one band. Its
    // colour is taken at the middle, where 127.5 + 0.5 gives 0x80.
    const auto calls = drawnBy([] { draw::drawGradientH(0.5f, 0.5f, 0.0001f, 0.01f, 0x000000FF, 0xFFFFFFFF); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(pixels(calls[0].call.width, 1920), 1);
    EXPECT_EQ(calls[0].call.rgba, 0x808080FFu);
}

// ---- UTF-8 and widths ----------------------------------------------------------------------

TEST_F(TextMeasure, DecodingIsLenient) {
    struct Case {
        std::string text;
        uint32_t code;
        size_t next;
    };
    // A sequence that is cut short, or a byte that cannot start one, yields the byte itself and
    // moves on by one, so a loop over any text comes to an end. In the second row the parts join
    // as (3 << 6) | 0x29 = 0xE9.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},                // é
        {"\xE4\xB8\xAD", 0x4E2D, 3},          // 中
        {"\xF0\x9F\x98\x80", 0x1F600, 4},     // an emoji
        {"\xC3", 0xC3, 1},                    // a lone lead byte at the end
        {"\xE4\xB8", 0xE4, 1},                // a three-byte lead with one byte after it
        {"\x80", 0x80, 1},                    // a stray continuation byte
        {"\xC3\x41", (0x03u << 6) | 0x01, 2}, // continuation bytes are taken as they are
        {"\xFF\x41", 0xFF, 1},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(draw::decodeUtf8(c.text, pos), c.code) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
}

TEST_F(TextMeasure, AdvanceTable) {
    struct Case {
        uint32_t code;
        float em;
    };
    // Widths are in parts of the text size. 0.567 is the fallback for characters without an entry,
    // such as é and the control characters. The pairs 0x10FF and 0x1100, 0x115F and 0x1160, and
    // 0x2E7F and 0x2E80 test both sides of the limits between the fallback and the full-width
    // ranges.
    const Case cases[] = {
        {' ', 0.275f},   {'!', 0.313f},   {'@', 0.954f},   {'W', 0.981f},   {'i', 0.270f},   {'|', 0.297f},
        {'~', 0.699f},   {0x7F, 0.567f},  {0x1F, 0.567f},  {0xA0, 0.275f},  {0xB0, 0.379f},  {0xE9, 0.567f},
        {0x2013, 0.5f},  {0x2014, 1.0f},  {0x2026, 0.852f}, {0x2039, 0.335f}, {0x203A, 0.335f}, {0x10FF, 0.567f},
        {0x1100, 1.0f},  {0x115F, 1.0f},  {0x1160, 0.567f}, {0x2E7F, 0.567f}, {0x2E80, 1.0f},  {0x4E2D, 1.0f},
        {0x1F600, 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(draw::glyphAdvance(c.code), c.em) << std::hex << c.code;
}

TEST_F(TextMeasure, WidthsFromTheTable) {
    // Turns table widths into a part of the window width: a factor of 1.02, the text size, and the
    // window's height over its width, because sizes are measured against the height.
    const float k = 1.02f * 0.018f * 1080.0f / 1920.0f;
    struct Case {
        std::string text;
        float em;
    };
    const Case cases[] = {
        {"", 0.0f},
        {"Hi", 0.747f + 0.270f},
        {"...", 3 * 0.253f},
        {"\xE4\xB8\xAD\xE6\x96\x87", 2.0f},   // two wide characters
        {"caf\xC3\xA9", 0.474f + 0.528f + 0.360f + 0.567f},
        {"a\xC3", 0.528f + 0.567f},           // a lone byte counts as one character
    };
    for (const Case& c : cases) EXPECT_NEAR(draw::textWidth(c.text, 0.018f), c.em * k, 1e-6f) << c.text;
    // Hi on a 1920 x 1080 client, as the table gives it.
    EXPECT_FLOAT_EQ(draw::textWidth("Hi", 0.018f), (0.747f + 0.270f) * 1.02f * 0.018f * 0.5625f);
    // On a square window the shape factor is 1, so the same text takes a larger part of the width.
    draw::setWindowSize(1080, 1080);
    EXPECT_NEAR(draw::textWidth("Hi", 0.018f), (0.747f + 0.270f) * 1.02f * 0.018f, 1e-6f);
}

// ASCII is measured without the decoder: every byte below 128, control characters and DEL too,
// still measures and shortens as the character it decodes to.
TEST_F(TextMeasure, EveryAsciiByteMeasuresAsItsCharacter) {
    const float size = 0.018f;
    const float k = 1.02f * size * 1080.0f / 1920.0f;
    for (int b = 1; b < 128; ++b) {
        const std::string one(1, static_cast<char>(b));
        // Exact equality is intended: the direct path for ASCII must give the same float as the
        // table, not merely a close one.
        EXPECT_EQ(draw::textWidth(one, size), draw::glyphAdvance(static_cast<uint32_t>(b)) * k) << b;
        const std::string row = "ab" + one + "cd";
        // Slightly less than the row needs, so it cannot stay whole and has to be shortened.
        const float narrower = draw::textWidth(row, size) - 0.0001f;
        std::string fitted;
        draw::fitTextInto(row, narrower, size, fitted);
        // The dots take the place of c and d if they fit beside the tested byte; otherwise that
        // byte has to go as well.
        EXPECT_EQ(fitted, draw::textWidth("ab" + one + "...", size) <= narrower ? "ab" + one + "..." : "ab...") << b;
    }
}

TEST_F(TextMeasure, FitShortensWithDotsAndNeverWidens) {
    const float size = 0.018f;
    const std::string latin = "Spawn a vehicle in front of you";
    const std::string chinese = "\xE5\x9C\xA8\xE4\xBD\xA0\xE9\x9D\xA2\xE5\x89\x8D\xE7\x94\x9F\xE6\x88\x90\xE8\xBD\xA6";
    const float dots = draw::textWidth("...", size);
    struct Case {
        std::string text;
        float maxWidth;
        std::string expected;  // empty: only the general rules are checked
    };
    // A text exactly as wide as the limit stays whole. Room for Spawn and the dots gives Spawn...,
    // and a little less costs one more letter. Below the width of the dots they are still
    // returned, although they do not fit.
    const Case cases[] = {
        {latin, 1.0f, latin},
        {latin, draw::textWidth(latin, size), latin},
        {latin, draw::textWidth("Spawn", size) + dots + 1e-6f, "Spawn..."},
        {latin, draw::textWidth("Spawn", size) + dots - 0.0001f, "Spaw..."},
        {latin, dots * 0.5f, "..."},
        {latin, 0.0f, "..."},
        {chinese, draw::textWidth("\xE5\x9C\xA8\xE4\xBD\xA0", size) + dots + 0.0001f, "\xE5\x9C\xA8\xE4\xBD\xA0..."},
        {chinese, 0.05f, ""},
        {latin, 0.07f, ""},
    };
    for (const Case& c : cases) {
        const std::string fitted = draw::fitText(c.text, c.maxWidth, size);
        if (!c.expected.empty()) {
            EXPECT_EQ(fitted, c.expected) << c.maxWidth;
        }
        if (fitted != c.text) {
            EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
            // With less room than the dots need, the result is wider than asked, so the width can
            // be checked only from there up.
            if (c.maxWidth >= dots) {
                EXPECT_LE(draw::textWidth(fitted, size), c.maxWidth) << fitted;
            }
        }
        // Never a character cut apart: the kept part is a prefix of whole characters.
        const std::string kept = fitted.substr(0, fitted.size() - (fitted == c.text ? 0 : 3));
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0);
        if (kept.size() < c.text.size()) {
            // A byte of the form 10xxxxxx continues a character. If the first byte left out were
            // one, the cut would have gone through the middle of a character.
            EXPECT_NE(static_cast<unsigned char>(c.text[kept.size()]) & 0xC0, 0x80) << fitted;
        }
    }
}

TEST_F(TextMeasure, WrapBreaksAtSpacesAndBetweenWideCharacters) {
    const float size = 0.015f;
    const std::string zhong = "\xE4\xB8\xAD";  // 中
    const float wide = draw::textWidth(zhong, size);
    struct Case {
        const char* what;
        std::string text;
        float maxWidth;
        std::vector<std::string> expected;
    };
    // Runs of spaces count as one, and spaces at a line's ends are dropped. Wide characters may
    // break without a space: room for 2.5 of them puts two on a line. A word too long for a line
    // fills up the current one first, which is why go abc comes before defghi.
    const Case cases[] = {
        {"words", "Turn every effect off", draw::textWidth("Turn every", size), {"Turn every", "effect off"}},
        {"extra spaces", "  Turn   every effect  off ", draw::textWidth("Turn every", size),
         {"Turn every", "effect off"}},
        {"one line", "Short text", 1.0f, {"Short text"}},
        {"empty", "", 1.0f, {}},
        {"only spaces", "    ", 1.0f, {}},
        {"chinese without spaces", zhong + zhong + zhong + zhong + zhong, wide * 2.5f,
         {zhong + zhong, zhong + zhong, zhong}},
        {"a long word breaks between characters", "abcdefghij", draw::textWidth("abcd", size),
         {"abcd", "efgh", "ij"}},
        {"a long word starts on the line before it", "go abcdefghij", draw::textWidth("go abc", size),
         {"go abc", "defghi", "j"}},
        {"latin and chinese break at the chinese", "ab" + zhong + zhong + "cd", draw::textWidth("ab", size) + wide,
         {"ab" + zhong, zhong + "cd"}},
        {"a wide character after a space", "ab " + zhong, 1.0f, {"ab " + zhong}},
    };
    for (const Case& c : cases) {
        // The largest size_t stands for no line limit.
        const auto lines = draw::wrapText(c.text, c.maxWidth, size, static_cast<size_t>(-1));
        EXPECT_EQ(lines, c.expected) << c.what;
        for (const std::string& line : lines) EXPECT_LE(draw::textWidth(line, size), c.maxWidth) << c.what;
    }
}

TEST_F(TextMeasure, WrapStopsAtTheLineLimitWithDots) {
    const float size = 0.015f;
    const float width = draw::textWidth("Turn every", size);
    const auto lines = draw::wrapText("Turn every effect off right now", width, size, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Turn every");
    // Words are left over after the second line, so dots are added to it, and the result is then
    // shortened like any other text because the dots may not fit.
    EXPECT_EQ(lines[1], draw::fitText("effect off ...", width, size));
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "...");
    // A limit that the text never reaches changes nothing.
    EXPECT_EQ(draw::wrapText("Turn every effect off", width, size, 5).size(), 2u);
}

TEST_F(TextMeasure, AWideCharacterWiderThanTheLineBecomesDots) {
    const float size = 0.015f;
    // The character is 1 em wide, while the line has little more than the 0.759 em of three dots.
    // It cannot be split, so wrapping must replace it and finish.
    const auto lines = draw::wrapText("\xE4\xB8\xAD", draw::textWidth("...", size) + 0.0001f, size, 10);
    EXPECT_EQ(lines, std::vector<std::string>{"..."});
}

TEST_F(TextMeasure, NonAsciiAndDecorationTime) {
    EXPECT_FALSE(draw::hasNonAscii("MAIN MENU"));
    EXPECT_TRUE(draw::hasNonAscii("R\xC3\x89GLAGES"));
    EXPECT_FALSE(draw::hasNonAscii(""));
    EXPECT_EQ(draw::decorationTime(false), 0.0f);
    const float t = draw::decorationTime(true);
    // The running time moves in steps of a twentieth of a second, so 20 times it is a whole
    // number, and drawings within one step get the same time.
    EXPECT_FLOAT_EQ(t * 20.0f, std::round(t * 20.0f));
    EXPECT_GT(t, 0.0f);
}

// ---- pictures ------------------------------------------------------------------------------

TEST_F(Draw, PngsLoadFromTheDataFolder) {
    const std::wstring folder = util::dataDir() + L"draw_test";
    std::filesystem::create_directories(folder);
    FILE* file = _wfopen((folder + L"\\pixel.png").c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    // Just the beginning of a PNG, without any picture data: enough for loadPng to accept the file
    // and for the simulated host to hand out a texture.
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    fwrite(signature, 1, sizeof signature, file);
    // Closing writes out the buffered bytes, so the file is complete before loadPng reads it.
    fclose(file);
    FILE* text = _wfopen((folder + L"\\not_a_png.png").c_str(), L"wb");
    ASSERT_NE(text, nullptr);
    fputs("plain text", text);
    fclose(text);

    const int before = sim_textureCount();
    EXPECT_EQ(draw::loadPng("draw_test\\missing.png"), -1);
    EXPECT_EQ(sim_textureCount(), before);  // a missing file never reaches the host
    EXPECT_EQ(draw::loadPng("draw_test\\not_a_png.png"), -1);
    const int texture = draw::loadPng("draw_test\\pixel.png");
    EXPECT_GE(texture, 0);
    // One more texture after three attempts: the file with plain text did not add one either.
    EXPECT_EQ(sim_textureCount(), before + 1);
}

// ---- the menu's own shapes ---------------------------------------------------------------------

TEST_F(MenuShape, FadeCurveAndSlide) {
    struct Case {
        float t, opacity, slide;
    };
    // These values fit 1 - (1 - t)² for the opacity and 0.015 x (1 - t)² for the slide. Halfway
    // the rest is 0.25, which gives 0.75 and 0.00375, so most of the movement comes early.
    const Case cases[] = {{0.0f, 0.0f, 0.015f}, {0.5f, 0.75f, 0.00375f}, {1.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(menu_draw::menuOpacity(c.t), c.opacity) << c.t;
        EXPECT_NEAR(menu_draw::menuSlide(c.t), c.slide, 1e-7f) << c.t;
    }
}

TEST_F(MenuShape, ScrollBarOnlyWhenRowsOverflow) {
    const float top = 0.3f, rowHeight = 0.0335f;
    struct Case {
        int rows, visible, first;
        bool shown, fadeTop, fadeBottom;
    };
    // The top fades once a row is hidden above, and the bottom while first + visible is below the
    // row count: 0 + 11 of 12 fades below, 1 + 11 does not. As many rows as fit, or no rows, give
    // no bar.
    const Case cases[] = {
        {11, 11, 0, false, false, false}, {12, 11, 0, true, false, true}, {12, 11, 1, true, true, false},
        {30, 11, 19, true, true, false},  {30, 11, 5, true, true, true},  {0, 11, 0, false, false, false},
    };
    for (const Case& c : cases) {
        const int shownRows = std::min(c.visible, c.rows);
        // An empty list still has a panel one row high.
        const float panel = std::max(shownRows, 1) * rowHeight;
        const menu_draw::ScrollBar bar = menu_draw::scrollBar(c.rows, c.visible, c.first, top, panel);
        EXPECT_EQ(bar.shown, c.shown) << c.rows << " rows from " << c.first;
        // The other fields mean nothing without a bar, and with no rows the thumb formula below
        // would divide by zero.
        if (!bar.shown) continue;
        EXPECT_EQ(bar.fadeTop, c.fadeTop) << c.rows << " rows from " << c.first;
        EXPECT_EQ(bar.fadeBottom, c.fadeBottom) << c.rows << " rows from " << c.first;
        // The track keeps 4 pixels free at both ends of the panel.
        const float track = panel - 8.0f / 1080;
        EXPECT_NEAR(bar.trackTop, top + 4.0f / 1080, 1e-7f);
        EXPECT_NEAR(bar.trackHeight, track, 1e-7f);
        // The thumb covers the same share of the track as the shown rows do of the list, with a
        // floor of 16 pixels so that it stays visible in a long list.
        EXPECT_NEAR(bar.thumbHeight, std::max(shownRows * track / c.rows, 16.0f / 1080), 1e-7f);
        EXPECT_GE(bar.thumbTop, bar.trackTop);
        EXPECT_LE(bar.thumbTop + bar.thumbHeight, bar.trackTop + bar.trackHeight + 1e-6f);
    }
    // Scrolled to the end, the thumb sits at the bottom of its track.
    const menu_draw::ScrollBar end = menu_draw::scrollBar(30, 11, 19, top, 11 * rowHeight);
    // Row 19 is the last possible start, since 19 + 11 = 30.
    EXPECT_NEAR(end.thumbTop + end.thumbHeight, end.trackTop + end.trackHeight, 1e-6f);
    // Twelve rows at the top: the thumb starts at the track's top and is eleven twelfths of it.
    const menu_draw::ScrollBar twelve = menu_draw::scrollBar(12, 11, 0, top, 11 * rowHeight);
    EXPECT_NEAR(twelve.thumbTop, twelve.trackTop, 1e-7f);
    EXPECT_NEAR(twelve.thumbHeight, twelve.trackHeight * 11 / 12, 1e-6f);
}

}  // namespace
