/*
 * Tests how menu rows are drawn, by recording the draw calls of a row and comparing their colours,
 * places and texts with the theme's values. Most checks index into the recorded list, so the order
 * of drawing is part of what they test. The first tests draw the value part alone and check the
 * edge it returns, the right limit of the room for the label; the last two draw whole rows.
 * Coordinates are fractions of the window, turned into pixels of a 1920 by 1080 window where whole
 * pixels matter. The last test changes the theme and window size that the others rely on, and puts
 * them back.
 */
#include "ui/menu_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/globals.h"
#include "ui/draw.h"
#include "ui/draw_support.h"
#include "ui/theme.h"
#include "ui/theme_support.h"

namespace {

using draw_support::Drawn;
using draw_support::drawnBy;
using draw_support::textsOf;

// As a whole pixel this is 518 (0.27 * 1920 = 518.4), the number behind the knob positions below.
constexpr float kRight = 0.27f;
constexpr float kTop = 0.3f;

// Reads the row height from the theme at the time of the call, so it follows whichever theme is in
// use.
float centre() { return kTop + theme::theme().rowHeight * 0.5f; }

// Rounding matters here: a 30 px width stored as a float fraction may come back as 29.9999, which
// a plain cast would turn into 29.
int px(float fraction) { return static_cast<int>(std::lround(fraction * 1920)); }
int py(float fraction) { return static_cast<int>(std::lround(fraction * 1080)); }

// The value pointers are left for the caller to set. A row refers to the caller's variables, so
// these must live until the drawing is done.
menu::Row rowOf(menu::RowKind kind, const char* label) {
    menu::Row row;
    row.kind = kind;
    row.label = label;
    return row;
}

// The value part alone, with the edge it gave back.
std::vector<Drawn> valueOf(const menu::Row& row, bool selected, float* edge) {
    // The lambda writes the edge while drawnBy runs it, so callers may read it as soon as this
    // returns.
    return drawnBy([&] { *edge = menu_rows::drawRowValue(row, kRight, kTop, centre(), selected); });
}

// Compares the whole colour including its alpha, and returns the first match. The pointer leads
// into the given vector, so it is valid only until that vector is changed or destroyed.
const Drawn* rectIn(const std::vector<Drawn>& calls, uint32_t rgba) {
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == rgba) return &d;
    return nullptr;
}

TEST(MenuRows, ToggleShowsTrackKnobAndWord) {
    const theme::Theme& theme = theme::theme();
    for (const bool on : {true, false}) {
        // The row needs the address of a bool it may change, which the const loop variable can't
        // give.
        bool value = on;
        menu::Row row = rowOf(menu::RowKind::Toggle, "God Mode");
        row.toggle = &value;
        float edge = 0;
        const auto calls = valueOf(row, false, &edge);
        ASSERT_EQ(calls.size(), 4u) << on;
        // Switched on, the track is the knob's colour made more transparent; switched off, it has
        // a theme colour of its own.
        const uint32_t track = on ? draw::withAlpha(theme.toggleOn, 0x48) : theme.toggleTrack;
        EXPECT_EQ(calls[0].call.rgba, track);
        EXPECT_EQ(px(calls[0].call.width), 30);
        EXPECT_EQ(py(calls[0].call.height), 14);
        EXPECT_EQ(calls[1].call.rgba, on ? draw::withAlpha(theme.toggleOn, 0x90) : 0xFFFFFF18u);
        EXPECT_EQ(py(calls[1].call.height), 1);
        // The knob sits right when on, left when off.
        const SimDraw& knob = calls[2].call;
        EXPECT_EQ(knob.rgba, on ? theme.toggleOn : theme.toggleOff);
        // With kRight at pixel 518 the knob starts at 504 when on and 490 when off. Being 12 px
        // wide, it ends at 516 when on, 2 px short of the right edge.
        EXPECT_EQ(px(knob.x), px(kRight) - (on ? 14 : 28));
        EXPECT_EQ(px(knob.width), 12);
        EXPECT_EQ(py(knob.height), 10);
        EXPECT_EQ(calls[3].text, on ? "ON" : "OFF");
        EXPECT_EQ(calls[3].call.align, 2);
        EXPECT_EQ(calls[3].call.rgba, on ? theme.toggleOn : theme.toggleOff);
        // The 46 px hold the 30 px track and 16 px of spacing. The word's own width comes off as
        // well, so the label's room differs between ON and OFF.
        EXPECT_NEAR(edge, kRight - 46.0f / 1920 - draw::textWidth(calls[3].text, theme.textSmall), 1e-6f);
    }
}

TEST(MenuRows, NumbersDimTheArrowAtTheirEnds) {
    const theme::Theme& theme = theme::theme();
    // In pixels: 0.076 * 1920 = 145.92, less 28 is 117.92, which px rounds to 118.
    const float track = 0.076f - 28.0f / 1920;
    struct Case {
        const char* what;
        menu::RowKind kind;
        int intValue, intMin, intMax;
        float floatValue;
        bool leftDim, rightDim;
        float fill;  // fraction of the track, before the 2 px floor
    };
    // The float range is 0 to 1, so a value in range is its own fill: 0.25 of 117.92 px is about
    // 29 px, and 0 gives the 2 px floor. A value of 3.0 counts as the maximum. Equal int bounds
    // leave a range of zero, where a plain division would fail; the expected result is an empty
    // track with just the left arrow dimmed.
    const Case cases[] = {
        {"float at its minimum", menu::RowKind::Float, 0, 0, 0, 0.0f, true, false, 0.0f},
        {"float at its maximum", menu::RowKind::Float, 0, 0, 0, 1.0f, false, true, 1.0f},
        {"float in the middle", menu::RowKind::Float, 0, 0, 0, 0.25f, false, false, 0.25f},
        {"float past its maximum", menu::RowKind::Float, 0, 0, 0, 3.0f, false, true, 1.0f},
        {"int with equal bounds", menu::RowKind::Int, 5, 5, 5, 0, true, false, 0.0f},
        {"int at its maximum", menu::RowKind::Int, 10, 0, 10, 0, false, true, 1.0f},
    };
    for (const Case& c : cases) {
        // The cases are const, while the row takes pointers to values it may change, so it gets
        // copies.
        int intValue = c.intValue;
        float floatValue = c.floatValue;
        menu::Row row = rowOf(c.kind, "Value");
        row.intValue = &intValue;
        row.intMin = c.intMin;
        row.intMax = c.intMax;
        row.floatValue = &floatValue;
        row.floatMin = 0;
        row.floatMax = 1;
        float edge = 0;
        const auto calls = valueOf(row, true, &edge);
        ASSERT_EQ(calls.size(), 5u) << c.what;
        EXPECT_EQ(calls[0].text, "<");
        EXPECT_EQ(calls[0].call.rgba, c.leftDim ? draw::withAlpha(theme.accent, 0x40) : theme.accent) << c.what;
        EXPECT_EQ(calls[1].text, ">");
        EXPECT_EQ(calls[1].call.rgba, c.rightDim ? draw::withAlpha(theme.accent, 0x40) : theme.accent) << c.what;
        EXPECT_EQ(calls[2].text, row.valueText());
        EXPECT_EQ(calls[2].call.align, 1);
        // 0.038 is half of the 0.076 wide column, so the text's anchor is the column's middle.
        EXPECT_NEAR(calls[2].call.x, kRight - 0.038f, 1e-6f);
        EXPECT_EQ(calls[3].call.rgba, theme.scrollbar);
        EXPECT_EQ(px(calls[3].call.width), px(track));
        // Snapping both edges to whole pixels may move the width by one.
        EXPECT_NEAR(px(calls[4].call.width), std::max(px(track * c.fill), 2), 1) << c.what;
        EXPECT_EQ(calls[4].call.rgba, theme.accent);
        EXPECT_NEAR(edge, kRight - 0.076f - 8.0f / 1920, 1e-6f);
    }
}

TEST(MenuRows, ListLinkAndValueTexts) {
    const theme::Theme& theme = theme::theme();
    // Picks the second option, the one too long for the column.
    int index = 1;
    menu::Row list = rowOf(menu::RowKind::List, "Weather");
    list.intValue = &index;
    list.options = {"Clear", "An option name far too long for the list's value column"};
    float edge = 0;
    auto calls = valueOf(list, false, &edge);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call.rgba, theme.textMuted);  // arrows of a row that isn't selected
    EXPECT_EQ(calls[1].call.rgba, theme.textMuted);
    // A text shorter than three characters would make size() - 3 wrap round to a huge number and
    // substr throw, so the test would still fail.
    EXPECT_EQ(calls[2].text.substr(calls[2].text.size() - 3), "...");
    // The text's share of the column is 0.104 * 1920 = 199.68 px less 30 px, so 169.68 px.
    EXPECT_LE(draw::textWidth(calls[2].text, theme.textRow), 0.104f - 30.0f / 1920);
    EXPECT_NEAR(edge, kRight - 0.104f - 8.0f / 1920, 1e-6f);

    menu::Row link = rowOf(menu::RowKind::Link, "Saved Vehicles");
    link.valueGetter = [] { return std::string("12 saved"); };
    calls = valueOf(link, false, &edge);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, ">");
    EXPECT_EQ(calls[1].text, "12 saved");
    EXPECT_EQ(calls[1].call.rgba, theme.textMuted);
    // The 18 px keep the value text clear of the arrow at the right edge. The returned edge lies 8
    // px further left than the text, hence 26 px below.
    EXPECT_NEAR(calls[1].call.x, kRight - 18.0f / 1920, 1e-6f);
    EXPECT_NEAR(edge, kRight - 26.0f / 1920 - draw::textWidth("12 saved", theme.textSmall), 1e-6f);

    struct Case {
        menu::RowKind kind;
        uint32_t colour;
    };
    for (const Case& c : {Case{menu::RowKind::Info, theme.textDim}, Case{menu::RowKind::Action, theme.textMuted}}) {
        menu::Row row = rowOf(c.kind, "Position");
        row.valueGetter = [] { return std::string("x 1234.5, y -876.25, z 30.0, heading 270"); };
        calls = valueOf(row, false, &edge);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].call.rgba, c.colour);
        EXPECT_EQ(calls[0].call.align, 2);
        EXPECT_LE(draw::textWidth(calls[0].text, theme.textSmall), 0.104f + 20.0f / 1920);
        // Measured from the text as drawn, so the edge follows the text even when it was
        // shortened.
        EXPECT_NEAR(edge, kRight - draw::textWidth(calls[0].text, theme.textSmall) - 8.0f / 1920, 1e-6f);
    }
    // Without a value text an action row keeps the whole width.
    calls = valueOf(rowOf(menu::RowKind::Action, "Repair"), false, &edge);
    EXPECT_TRUE(calls.empty());
    EXPECT_FLOAT_EQ(edge, kRight);
}

TEST(MenuRows, BadgesForUnavailableAndExperimentalRows) {
    const theme::Theme& theme = theme::theme();
    bool value = true;
    menu::Row row = rowOf(menu::RowKind::Toggle, "Heat");
    row.toggle = &value;
    // The switch still has a true value to show, but an unavailable row draws its badge in place
    // of the switch.
    row.availability = menu::Availability::Unavailable;
    float edge = 0;
    auto calls = valueOf(row, false, &edge);
    // Only the badge: fill, bar and its word.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call.rgba, draw::withAlpha(theme.badgeNa, 0x30));
    EXPECT_EQ(calls[1].call.rgba, theme.badgeNa);
    EXPECT_EQ(px(calls[1].call.width), 2);
    EXPECT_EQ(py(calls[0].call.height), 16);
    EXPECT_EQ(calls[2].text, "N/A");
    EXPECT_EQ(calls[2].call.rgba, theme.badgeNa);
    EXPECT_NEAR(calls[2].call.size, theme.textSmall - 0.001f, 1e-6f);
    // The badge takes its word's width plus 18 px, but at least 52 px. The word is measured at
    // textSmall here although it is drawn 0.001 smaller.
    EXPECT_NEAR(edge, kRight - std::max(draw::textWidth("N/A", theme.textSmall) + 18.0f / 1920, 52.0f / 1920), 1e-6f);

    row.availability = menu::Availability::Experimental;
    calls = valueOf(row, false, &edge);
    ASSERT_EQ(calls.size(), 7u);  // the switch, then the badge left of it
    EXPECT_EQ(calls[3].text, "ON");
    const float switchEdge = kRight - 46.0f / 1920 - draw::textWidth("ON", theme.textSmall);
    // Found by colour, and valid while calls isn't assigned again.
    const Drawn* fill = rectIn(calls, draw::withAlpha(theme.badgeExp, 0x30));
    ASSERT_NE(fill, nullptr);
    // The badge ends where the switch's room begins; 1.5 px of tolerance allow for rounding its
    // edges to whole pixels.
    EXPECT_NEAR(fill->call.x + fill->call.width, switchEdge, 1.5f / 1920);
    EXPECT_EQ(calls[6].text, "EXP");
    EXPECT_NEAR(edge, switchEdge - std::max(draw::textWidth("EXP", theme.textSmall) + 18.0f / 1920, 44.0f / 1920),
                1e-6f);
}

TEST(MenuRows, LabelColourStripeAndShortening) {
    const theme::Theme& theme = theme::theme();
    struct Case {
        const char* what;
        menu::RowKind kind;
        menu::Availability availability;
        int index;
        bool selected;
        uint32_t label;
        bool stripe;
    };
    // The table fixes which state wins. Being unavailable beats being selected, so such a label
    // stays muted. An unselected info row keeps its dim colour even when unavailable. The stripe
    // needs an odd index and a row that isn't selected.
    const Case cases[] = {
        {"plain", menu::RowKind::Action, menu::Availability::Available, 0, false, theme.text, false},
        {"odd row", menu::RowKind::Action, menu::Availability::Available, 1, false, theme.text, true},
        {"selected odd row", menu::RowKind::Action, menu::Availability::Available, 1, true, theme.textSelected, false},
        {"unavailable", menu::RowKind::Action, menu::Availability::Unavailable, 2, false, theme.textMuted, false},
        {"unavailable selected", menu::RowKind::Action, menu::Availability::Unavailable, 2, true, theme.textMuted, false},
        {"info", menu::RowKind::Info, menu::Availability::Available, 2, false, theme.textDim, false},
        {"unavailable info", menu::RowKind::Info, menu::Availability::Unavailable, 2, false, theme.textDim, false},
        {"selected info", menu::RowKind::Info, menu::Availability::Available, 2, true, theme.textSelected, false},
    };
    for (const Case& c : cases) {
        menu::Row row = rowOf(c.kind, "Clear Area");
        row.availability = c.availability;
        const menu_rows::RowPlace place{0.03f, 0.25f, kTop, kRight, c.index, c.selected};
        const auto calls = drawnBy([&] { menu_rows::drawRow(row, place); });
        const auto label = textsOf(calls, "Clear Area");
        ASSERT_EQ(label.size(), 1u) << c.what;
        EXPECT_EQ(label[0].call.rgba, c.label) << c.what;
        EXPECT_NEAR(label[0].call.x, 0.03f + theme.padding + (c.selected ? 4.0f / 1920 : 0), 1e-6f) << c.what;
        EXPECT_EQ(rectIn(calls, theme.rowStripe) != nullptr, c.stripe) << c.what;
    }
    // A label too long for the room left of the value is cut and ends with "...".
    menu::Row longRow = rowOf(menu::RowKind::Link, "A label that goes on and on past the value column of the row");
    const menu_rows::RowPlace place{0.03f, 0.25f, kTop, kRight, 0, false};
    const auto calls = drawnBy([&] { menu_rows::drawRow(longRow, place); });
    // The link's arrow comes first and the label second, since the label's room depends on the
    // edge of the value. Index 0 without selection adds no stripe, so there are just these two
    // calls.
    ASSERT_EQ(calls.size(), 2u);
    const std::string& cut = calls[1].text;
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LE(calls[1].call.x + draw::textWidth(cut, theme.textRow), kRight - 18.0f / 1920 + 1e-6f);
}

// The rows keep each label as shortened to its room and each number's text between frames: once the
// label, the room, the text size, the value or its format changed, the row comes out as a first
// drawing would draw it.
TEST(MenuRows, KeptLabelsAndNumbersFollowWhatTheyWereMadeFrom) {
    // The defaults describe the drawing that fills the kept texts; a case then alters one field of
    // it, or none.
    struct Shape {
        std::string label = "A label that goes on and on past the value column of the row";
        float valueRight = kRight;
        menu::RowKind kind = menu::RowKind::Int;
        int intValue = 5;
        float floatValue = 0.25f;
        const char* format = nullptr;
        bool bigText = false;
        float windowHeight = 1080;
    };
    struct Case {
        const char* what;
        void (*change)(Shape&);
    };
    // The first label change keeps the length, so comparing lengths alone would miss it. Likewise
    // the change to 6 keeps the number's width, while 1234 alters it.
    const Case cases[] = {
        {"same", [](Shape&) {}},
        {"label of the same length", [](Shape& s) { s.label[10] = 'X'; }},
        {"short label", [](Shape& s) { s.label = "Clear Area"; }},
        {"room", [](Shape& s) { s.valueRight = kRight - 0.04f; }},
        {"value", [](Shape& s) { s.intValue = 6; }},
        {"value of another width", [](Shape& s) { s.intValue = 1234; }},
        {"format", [](Shape& s) { s.format = "%d%%"; }},
        {"float", [](Shape& s) { s.kind = menu::RowKind::Float; }},
        {"text size", [](Shape& s) { s.bigText = true; }},
        {"window height alone", [](Shape& s) { s.windowHeight = 1440; }},
    };
    const int plainTheme = globals::globals().accent;
    // Declared outside the lambda so that successive drawings pass the same addresses: a row that
    // judged by the pointer instead of the number behind it would show the old value.
    int intValue = 0;
    float floatValue = 0;
    const auto texts = [&](const Shape& s) {
        theme_support::put(L"themes\\big.ini", "text_scale=1.5\n");
        theme::scanThemes();
        // The accent setting holds the index of a theme, so this line is what switches to the
        // larger text.
        globals::globals().accent = s.bigText ? theme::themeIndex("big.ini") : plainTheme;
        draw::setWindowSize(1920, s.windowHeight);
        intValue = s.intValue;
        floatValue = s.floatValue;
        menu::Row row = rowOf(s.kind, "");
        row.label = s.label;
        row.intValue = &intValue;
        row.floatValue = &floatValue;
        // Wide enough for the case with 1234 to lie within the range.
        row.intMax = 10000;
        row.floatMax = 1;
        row.format = s.format;
        const menu_rows::RowPlace place{0.03f, 0.25f, kTop, s.valueRight, 3, false};
        std::vector<std::string> out;
        // Rectangles are left out. std::to_string writes six decimals, so places and sizes are
        // compared to that precision.
        for (const Drawn& d : drawnBy([&] { menu_rows::drawRow(row, place); }))
            if (d.call.kind == SIM_DRAW_TEXT)
                out.push_back(d.text + " @" + std::to_string(d.call.x) + " " + std::to_string(d.call.size));
        return out;
    };
    for (const Case& c : cases) {
        Shape changed;
        c.change(changed);
        // The first drawing after a reset is the reference. The second reset discards what it
        // kept, the default shape then fills the kept texts, and the changed shape has to come out
        // like the reference. Without the second reset, the texts kept from the reference itself
        // could hide a stale one.
        menu_rows::resetMenuRowsState();
        const auto fresh = texts(changed);
        menu_rows::resetMenuRowsState();
        texts(Shape{});
        EXPECT_EQ(texts(changed), fresh) << c.what;
    }
    // The checks above are EXPECTs, which don't leave the test, so this also runs after a failure.
    // The accent goes back first, before the theme files it may point to are removed.
    globals::globals().accent = plainTheme;
    draw::setWindowSize(1920, 1080);
    theme_support::remove(L"themes");
    theme::resetThemeState();
}

}  // namespace
