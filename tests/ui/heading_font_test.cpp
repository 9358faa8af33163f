/*
 * Builds small fonts on disk from a metrics text and two pictures per character, then checks when
 * the heading font counts as loaded, how wide it measures text and where it draws it. The font
 * keeps the result of its first load attempt, so files, font and setting are cleared around each
 * test and again between looped cases. Loading is judged by log lines and the texture count,
 * drawing by the calls that drawnBy records. Expected positions are worked out in font units and
 * scaled to fractions of a 1920 x 1080 screen.
 */
#include "ui/heading_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "sim.h"
#include "theme_support.h"
#include "ui/draw.h"

namespace {

using theme_support::logsSince;

// Compared as the exact log text, so a reworded message makes the failure tests count 0 instead of
// 1.
const char* const kMissing = "Quorvane\\pricedown\\ letters missing: headings use the overlay font";

// Every test starts with no font files and a font that was never tried.
struct HeadingFont : ::testing::Test {
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        // Deleting the files is not enough, because a finished load attempt would still answer
        // from memory; the reset makes the next headingFontReady look at the disk again.
        theme_support::remove(L"pricedown");
        heading_font::resetHeadingFont();
        globals::globals().pricedownHeadings = true;
        draw::resetDrawState();
    }
};

std::wstring picture(char layer, int code) {
    wchar_t name[32];
    // The code is padded to three digits: layer 'g' and code 40 give pricedown\g_040.png. The
    // longest name built here is 19 characters, well within the 32 of the buffer.
    std::swprintf(name, 32, L"pricedown\\%c_%03d.png", layer, code);
    return name;
}

// Both pictures of each code, and the "c" records for them (advance 30, width 28).
std::string glyphs(const std::vector<int>& codes) {
    // The pictures are written as a side effect, so a caller can ignore the returned records to
    // get pictures that no metrics describe.
    std::string records;
    for (int code : codes) {
        theme_support::put(picture('w', code), theme_support::png(28, 80));
        theme_support::put(picture('g', code), theme_support::png(28, 80));
        records += "c " + std::to_string(code) + " 30 28\n";
    }
    return records;
}

// The first n printable codes after the space, leaving out the ones a test defines itself.
std::vector<int> filler(int n, const std::set<int>& taken = {}) {
    std::vector<int> codes;
    // Codes 33 to 126 are 94 characters, so a request for 94 takes them all, and a larger one, or
    // one with taken codes, may return fewer than n.
    for (int code = 33; code <= 126 && static_cast<int>(codes.size()) < n; ++code)
        if (!taken.count(code)) codes.push_back(code);
    return codes;
}

void metrics(const std::string& text) { theme_support::put(L"pricedown\\metrics.txt", text); }

TEST_F(HeadingFont, ReadyOnlyWithNinetyCompleteCharacters) {
    struct Case {
        const char* what;
        int complete;
        const wchar_t* removed;  // a picture taken away after writing
        bool ready;
    };
    // A character counts when it has its record and both pictures. The third case loses one of 91
    // and still has 90, while the last two drop from 90 to 89. The space has a record in each case
    // but doesn't count, or the 89 case would be ready.
    const Case cases[] = {
        {"89 characters", 89, nullptr, false},
        {"90 characters", 90, nullptr, true},
        {"91 characters without one g picture", 91, L"pricedown\\g_040.png", true},
        {"90 characters without one g picture", 90, L"pricedown\\g_040.png", false},
        {"90 characters without one w picture", 90, L"pricedown\\w_100.png", false},
    };
    for (const Case& c : cases) {
        clean();
        metrics("font 64 0 80 60\nc 32 20 0\n" + glyphs(filler(c.complete)));
        if (c.removed) theme_support::remove(c.removed);
        const int from = sim_logCount();
        EXPECT_EQ(heading_font::headingFontReady(), c.ready) << c.what;
        EXPECT_EQ(logsSince(from, kMissing), c.ready ? 0 : 1) << c.what;
    }
}

TEST_F(HeadingFont, MissingOrEmptyMetricsFail) {
    // The null entry stands for no metrics file at all. Its cast is needed because a bare nullptr
    // and the strings would give the list no common type to deduce.
    for (const char* text : {static_cast<const char*>(nullptr), "", " \r\n\t\n"}) {
        clean();
        // All pictures are present, so the failure can come from the metrics alone.
        glyphs(filler(94));
        if (text) metrics(text);
        const int from = sim_logCount();
        EXPECT_FALSE(heading_font::headingFontReady());
        EXPECT_EQ(logsSince(from, kMissing), 1);
    }
}

TEST_F(HeadingFont, FailedLoadIsNotTriedAgain) {
    EXPECT_FALSE(heading_font::headingFontReady());
    // The font on disk is complete from here on, yet the failed first attempt stands: switching
    // the setting off and on doesn't reload it, log again or create textures.
    metrics("font 64 0 80 60\n" + glyphs(filler(94)));
    const int from = sim_logCount();
    const int textures = sim_textureCount();
    globals::globals().pricedownHeadings = false;
    globals::globals().pricedownHeadings = true;
    EXPECT_FALSE(heading_font::headingFontReady());
    EXPECT_EQ(logsSince(from, kMissing), 0);
    EXPECT_EQ(sim_textureCount(), textures);
}

TEST_F(HeadingFont, SettingOffNeitherLoadsNorUses) {
    metrics("font 64 0 80 60\n" + glyphs(filler(94)));
    // Switched off before the first query, so that query must leave the load untried rather than
    // mark it failed; otherwise switching the setting on below could not succeed.
    globals::globals().pricedownHeadings = false;
    const int textures = sim_textureCount();
    EXPECT_FALSE(heading_font::headingFontReady());
    EXPECT_EQ(sim_textureCount(), textures);
    globals::globals().pricedownHeadings = true;
    EXPECT_TRUE(heading_font::headingFontReady());
    // One texture for each of the two pictures of 94 characters, 188 in all. No record for the
    // space is needed to be ready.
    EXPECT_EQ(sim_textureCount(), textures + 2 * 94);
    globals::globals().pricedownHeadings = false;
    EXPECT_FALSE(heading_font::headingFontReady());
}

// A font with em 64, pictures starting 4 units left of the pen, 80 units high, baseline 60, the
// letters A (advance 40), V (38) and B (30, its record spread over two lines) and the kerning AV -3.
void kernedFont() {
    // Kept out of the filler so their widths come from the records below alone. These 3 and 87
    // filler codes make exactly 90, so losing one record, such as the split B, would leave the
    // font not ready.
    const std::set<int> own = {'A', 'V', 'B'};
    glyphs({'A', 'V', 'B'});
    // Code 200 lies outside the printable range and is passed over. The x spoils the whole "c 67"
    // line, including the kerning that follows it, so C gets its advance of 30 from the filler.
    metrics(
        "# heading font\n"
        "font 64 4 80 60\n"
        "c 65 40 36\n"
        "c 86 38 34\n"
        "c\n66 30\n28\n"
        "c 200 99 99\n"
        "note this line is skipped 1 2 3\n"
        "c 67 x 5 k 65 67 -9\n"
        "k 65 86 -3\n"
        "c 32 20 0\n" +
        glyphs(filler(87, own)));
    ASSERT_TRUE(heading_font::headingFontReady());
}

TEST_F(HeadingFont, WidthsFollowMetricsAndKerning) {
    kernedFont();
    // Size is a fraction of the screen height and width a fraction of the screen width, hence the
    // 1080 / 1920. AV is 40 - 3 + 38 = 75 units, about 0.0119 of the screen width.
    const float unit = (1080.0f / 1920.0f) * (0.018f / 64.0f);
    EXPECT_FLOAT_EQ(heading_font::headingWidth("AV", 0.018f), unit * (40 - 3 + 38));
    // Kerning belongs to the ordered pair, so VA gets none.
    EXPECT_FLOAT_EQ(heading_font::headingWidth("VA", 0.018f), unit * (38 + 40));
    EXPECT_FLOAT_EQ(heading_font::headingWidth("B", 0.018f), unit * 30);
    EXPECT_FLOAT_EQ(heading_font::headingWidth("A B", 0.018f), unit * (40 + 20 + 30));
    // A byte outside 32-126 adds nothing; the bad "c 67" line left AC without kerning.
    EXPECT_FLOAT_EQ(heading_font::headingWidth("A\xC3\xA9", 0.018f), unit * 40);
    EXPECT_FLOAT_EQ(heading_font::headingWidth("AC", 0.018f), unit * (40 + 30));
    EXPECT_FLOAT_EQ(heading_font::headingWidth("", 0.018f), 0.0f);
}

TEST_F(HeadingFont, DrawsOnePicturePerCharacter) {
    kernedFont();
    const float size = 0.018f;
    const float c = size / 64.0f;
    const float b = c * 1080.0f / 1920.0f;
    const float width = heading_font::headingWidth("AV", size);
    // The baseline sits half an em, 32 units, below the given y, which puts the picture's top 60 -
    // 32 = 28 units above it. The top is then snapped to a whole line of 1080: 531.495 becomes
    // 531.
    const float top = std::round((0.5f - (60 - 32) * c) * 1080.0f) / 1080.0f;
    struct Case {
        int align;
        float start;
    };
    const Case cases[] = {{0, 0.1f}, {1, 0.1f - width * 0.5f}, {2, 0.1f - width}};
    for (const Case& k : cases) {
        const auto calls = theme_support::drawnBy([&] {
            // The global opacity multiplies the call's own, 0.5 * 0.8 = 0.4, and is put back to 1
            // so it doesn't carry over into later drawing.
            draw::setDrawOpacity(0.5f);
            heading_font::drawHeading("AV", 0.1f, 0.5f, size, 0, 0.8f, k.align);
            draw::setDrawOpacity(1);
        });
        ASSERT_EQ(calls.size(), 2u) << k.align;
        EXPECT_EQ(calls[0].kind, SIM_DRAW_IMAGE);
        EXPECT_NEAR(calls[0].x, k.start - 4 * b, 1e-6) << k.align;
        // The pen moves by A's advance plus the kerning, 40 - 3 = 37 units, and each picture
        // starts 4 units left of the pen.
        EXPECT_NEAR(calls[1].x, k.start + 37 * b - 4 * b, 1e-6) << k.align;
        EXPECT_FLOAT_EQ(calls[0].y, top);
        EXPECT_FLOAT_EQ(calls[0].width, 36 * b);
        EXPECT_FLOAT_EQ(calls[1].width, 34 * b);
        EXPECT_FLOAT_EQ(calls[0].height, 80 * c);
        EXPECT_FLOAT_EQ(calls[0].opacity, 0.4f);
        EXPECT_NE(calls[0].texture, calls[1].texture);
    }
}

TEST_F(HeadingFont, LayersAndCharactersWithoutPictures) {
    kernedFont();
    const auto letters = theme_support::drawnBy([] { heading_font::drawHeading("A A", 0.2f, 0.3f, 0.02f, 0, 1, 0); });
    const auto outline = theme_support::drawnBy([] { heading_font::drawHeading("A A", 0.2f, 0.3f, 0.02f, 1, 1, 0); });
    ASSERT_EQ(letters.size(), 2u);
    ASSERT_EQ(outline.size(), 2u);
    // A repeated letter reuses its texture, while the other layer has a picture of its own.
    EXPECT_EQ(letters[0].texture, letters[1].texture);
    EXPECT_NE(letters[0].texture, outline[0].texture);
    // The space draws nothing but moves the pen; a byte outside ASCII neither draws nor moves.
    const float b = 0.02f / 64.0f * 1080.0f / 1920.0f;
    EXPECT_NEAR(letters[1].x - letters[0].x, (40 + 20) * b, 1e-6);
    // The literal is split because a hex escape takes in all hex digits after it, and the final A
    // would become part of \xA9.
    const auto accented = theme_support::drawnBy([] { heading_font::drawHeading("A\xC3\xA9" "A", 0.2f, 0.3f, 0.02f, 0, 1, 0); });
    ASSERT_EQ(accented.size(), 2u);
    EXPECT_NEAR(accented[1].x - accented[0].x, 40 * b, 1e-6);
}

TEST_F(HeadingFont, ScaleIsSizeOverEm) {
    metrics("font 64 0 80 60\n" + glyphs(filler(94)));
    ASSERT_TRUE(heading_font::headingFontReady());
    // The exclamation mark is code 33, the first filler character. Its 80 units at 0.018 / 64 make
    // 0.0225 of the screen height, so the em sets the scale, not the picture's height.
    const auto calls = theme_support::drawnBy([] { heading_font::drawHeading("!", 0, 0.5f, 0.018f, 0, 1, 0); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].height, 80 * 0.018f / 64);
    EXPECT_FLOAT_EQ(calls[0].width, 28 * 0.018f / 64 * 1080.0f / 1920.0f);
}

}  // namespace
