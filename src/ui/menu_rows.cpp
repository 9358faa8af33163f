#include "ui/menu_rows.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "core/i18n.h"
#include "ui/badges.h"
#include "ui/draw.h"
#include "ui/theme.h"

namespace {

// Width of the number rows' value column and of the list rows' one, fractions of the client width.
constexpr float kNumberColumn = 0.076f;
constexpr float kListColumn = 0.104f;

// Room the rows' drawing reuses from frame to frame, so a steady frame allocates nothing: the UI
// script's alone. Nothing in it means anything past the row that filled it, so nothing resets it.
struct Scratch {
    std::string fitted;  // a text shortened to its room
    std::string value;   // what a row's value getter gave
};
Scratch scratch;

// More rows than a page ever shows at once: a visible row's slot, its index modulo this, is its own.
constexpr size_t kKeptRows = 32;

// A row's label as shortened to its room: a steady page draws each label at the same room every
// frame. Made again when the label, the room, the text size or the window's size changed (a text's
// width in window fractions follows the window's shape, and a row's room often does not).
struct KeptLabel {
    std::string label;
    float room = -1;
    float size = -1;
    float windowW = 0;
    float windowH = 0;
    std::string shown;  // the label, or its shortened form
};

// A number row's value text: made again when the value or the format as translated changed.
struct KeptNumber {
    bool filled = false;
    menu::RowKind kind = menu::RowKind::Int;
    uint32_t valueBits = 0;  // the int, or the float's bits
    std::string format;      // the row's format as the language gives it
    std::string text;
};

// What the rows' drawing keeps between frames: the UI script's alone.
struct State {
    KeptLabel labels[kKeptRows];
    KeptNumber numbers[kKeptRows];
};
State state;

// What a number row without a variable shows.
const std::string kNoText;

// Translated once per use without copying: the store's text or the English literal itself.
const char* tr(const char* english) { return i18n::translateFormat(english); }

float widthOf(const char* text, float size) { return draw::textWidth(text, size); }

uint32_t arrowColour(const theme::Theme& theme, bool selected) { return selected ? theme.accent : theme.textMuted; }

// The text as it is when it fits the room, else shortened into the scratch: neither costs a copy.
const char* fitted(const char* text, float maxWidth, float size) {
    if (draw::textWidth(text, size) <= maxWidth) return text;
    draw::fitTextInto(text, maxWidth, size, scratch.fitted);
    return scratch.fitted.c_str();
}

// The row's label shortened to its room, kept in the row's slot.
const char* fittedLabel(const std::string& label, int index, float room, float size) {
    KeptLabel& kept = state.labels[static_cast<size_t>(index) % kKeptRows];
    const float windowW = draw::windowWidth(), windowH = draw::windowHeight();
    if (kept.room != room || kept.size != size || kept.windowW != windowW || kept.windowH != windowH ||
        kept.label != label) {
        kept.label = label;
        kept.room = room;
        kept.size = size;
        kept.windowW = windowW;
        kept.windowH = windowH;
        kept.shown = fitted(label.c_str(), room, size);
    }
    return kept.shown.c_str();
}

// Row::valueText of an Int or Float row, kept in a slot its variable picks: the text follows from the
// key alone, so two rows that share a slot only make it again.
const std::string& numberText(const menu::Row& row) {
    const bool isInt = row.kind == menu::RowKind::Int;
    const void* variable = isInt ? static_cast<const void*>(row.intValue) : static_cast<const void*>(row.floatValue);
    if (!variable) return kNoText;
    KeptNumber& kept = state.numbers[reinterpret_cast<uintptr_t>(variable) / sizeof(int) % kKeptRows];
    uint32_t bits = 0;
    std::memcpy(&bits, variable, sizeof bits);
    const char* translated = i18n::translateFormat(row.format ? row.format : (isInt ? "%d" : "%.2f"));
    if (!kept.filled || kept.kind != row.kind || kept.valueBits != bits || kept.format != translated) {
        kept.filled = true;
        kept.kind = row.kind;
        kept.valueBits = bits;
        kept.format = translated;
        kept.text = row.valueText();
    }
    return kept.text;
}

// The row's value text: the fixed or module-kept one as it is, or what the getter gives, kept in the scratch.
const std::string& valueOf(const menu::Row& row) {
    if (row.keptValue) return row.keptValue();
    if (!row.valueGetter) return row.fixedValue;
    scratch.value = row.valueGetter();
    return scratch.value;
}

float drawToggle(const menu::Row& row, float right, float centre) {
    const theme::Theme& theme = theme::theme();
    const bool on = row.toggle && *row.toggle;
    const float trackX = right - draw::pxToX(30), trackY = centre - draw::pxToY(7);
    draw::drawRect(trackX, trackY, draw::pxToX(30), draw::pxToY(14), on ? draw::withAlpha(theme.toggleOn, 0x48) : theme.toggleTrack);
    draw::drawRect(trackX, trackY, draw::pxToX(30), draw::pxToY(1), on ? draw::withAlpha(theme.toggleOn, 0x90) : 0xFFFFFF18u);
    draw::drawRect(right - draw::pxToX(on ? 14 : 28), centre - draw::pxToY(5), draw::pxToX(12), draw::pxToY(10),
                 on ? theme.toggleOn : theme.toggleOff);
    const char* word = tr(on ? "ON" : "OFF");
    draw::drawText(word, right - draw::pxToX(38), centre, theme.textSmall, on ? theme.toggleOn : theme.toggleOff, 2);
    return right - draw::pxToX(38) - widthOf(word, theme.textSmall) - draw::pxToX(8);
}

// The position of a number between its bounds, 0 to 1; a value outside them (or not a number)
// draws at the nearer end instead of a bar running past its track.
float numberFraction(const menu::Row& row) {
    float f = 0.0f;
    if (row.kind == menu::RowKind::Int) {
        if (row.intValue && row.intMax > row.intMin)
            f = static_cast<float>(*row.intValue - row.intMin) / static_cast<float>(row.intMax - row.intMin);
    } else if (row.floatValue && row.floatMax > row.floatMin) {
        f = (*row.floatValue - row.floatMin) / (row.floatMax - row.floatMin);
    }
    return f > 0.0f ? std::min(f, 1.0f) : 0.0f;
}

float drawNumber(const menu::Row& row, float right, float top, float centre, bool selected) {
    const theme::Theme& theme = theme::theme();
    const float f = numberFraction(row);
    const float xl = right - kNumberColumn;
    const uint32_t arrow = arrowColour(theme, selected);
    draw::drawText("<", xl, centre, theme.textRow, f <= 0.0001f ? draw::withAlpha(arrow, 0x40) : arrow, 0);
    draw::drawText(">", right, centre, theme.textRow, f >= 0.9999f ? draw::withAlpha(arrow, 0x40) : arrow, 2);
    draw::drawText(numberText(row), xl + kNumberColumn * 0.5f, centre, theme.textRow,
                 selected ? theme.textSelected : theme.text, 1);
    const float barX = xl + draw::pxToX(14), barY = top + theme.rowHeight - draw::pxToY(5);
    const float track = kNumberColumn - draw::pxToX(28);
    draw::drawRect(barX, barY, track, draw::pxToY(2), theme.scrollbar);
    draw::drawRect(barX, barY, std::max(track * f, draw::pxToX(2)), draw::pxToY(2),
                 selected ? theme.accent : draw::withAlpha(theme.accent, 0x70));
    return xl - draw::pxToX(8);
}

float drawList(const menu::Row& row, float right, float centre, bool selected) {
    const theme::Theme& theme = theme::theme();
    const float xl = right - kListColumn;
    const uint32_t arrow = arrowColour(theme, selected);
    draw::drawText("<", xl, centre, theme.textRow, arrow, 0);
    draw::drawText(">", right, centre, theme.textRow, arrow, 2);
    draw::drawText(fitted(row.optionText(), kListColumn - draw::pxToX(30), theme.textRow), xl + kListColumn * 0.5f,
                 centre, theme.textRow, selected ? theme.textSelected : theme.text, 1);
    return xl - draw::pxToX(8);
}

float drawLink(const menu::Row& row, float right, float centre, bool selected) {
    const theme::Theme& theme = theme::theme();
    draw::drawText(">", right, centre, theme.textRow, arrowColour(theme, selected), 2);
    float edge = right - draw::pxToX(18);
    const std::string& value = valueOf(row);
    if (value.empty()) return edge;
    draw::drawText(value, edge, centre, theme.textSmall, theme.textMuted, 2);
    return edge - draw::textWidth(value, theme.textSmall) - draw::pxToX(8);
}

float drawValueText(const menu::Row& row, float right, float centre) {
    const std::string& value = valueOf(row);
    if (value.empty()) return right;
    const theme::Theme& theme = theme::theme();
    const float maxWidth = kListColumn + draw::pxToX(20);
    const uint32_t colour = row.kind == menu::RowKind::Info ? theme.textDim : theme.textMuted;
    const float width = draw::textWidth(value, theme.textSmall);
    if (width <= maxWidth) {
        draw::drawText(value, right, centre, theme.textSmall, colour, 2);
        return right - width - draw::pxToX(8);
    }
    draw::fitTextInto(value, maxWidth, theme.textSmall, scratch.fitted);
    draw::drawText(scratch.fitted, right, centre, theme.textSmall, colour, 2);
    return right - draw::textWidth(scratch.fitted, theme.textSmall) - draw::pxToX(8);
}

enum class NewMark { None, Badge, Dot };

// A row tagged new and unseen, or a link to such a page, gets the badge; a link to a page that holds
// something new gets the dot.
NewMark newMark(const menu::Row& row, int page) {
    if (!globals::globals().newTags || !menu::pageAt(page)) return NewMark::None;
    const bool link = row.kind == menu::RowKind::Link && menu::pageAt(row.targetPage);
    if (badges::rowIsNew(page, row) || (link && badges::pageIsNew(row.targetPage))) return NewMark::Badge;
    if (link && badges::pageHasNew(row.targetPage)) return NewMark::Dot;
    return NewMark::None;
}

uint32_t badgeColour(const theme::Theme& theme) { return theme.badgeNew != 0 ? theme.badgeNew : theme.accent; }

}  // namespace

namespace menu_rows {

void resetMenuRowsState() { state = State{}; }

void drawBadge(const char* text, float right, float centreY, uint32_t colour, uint32_t textColour) {
    const theme::Theme& theme = theme::theme();
    const float e = widthOf(text, theme.textSmall) + draw::pxToX(10);
    draw::drawRect(right - e, centreY - draw::pxToY(8), e, draw::pxToY(16), draw::withAlpha(colour, 0x30));
    draw::drawRect(right - e, centreY - draw::pxToY(8), draw::pxToX(2), draw::pxToY(16), colour);
    draw::drawText(text, right - e * 0.5f + draw::pxToX(1), centreY, theme.textSmall - 0.001f,
             textColour != 0 ? textColour : colour, 1);
}

float drawRowValue(const menu::Row& row, float right, float top, float centreY, bool selected) {
    const theme::Theme& theme = theme::theme();
    if (row.availability == menu::Availability::Unavailable) {
        const char* na = tr("N/A");
        drawBadge(na, right, centreY, theme.badgeNa, 0);
        return right - std::max(widthOf(na, theme.textSmall) + draw::pxToX(18), draw::pxToX(52));
    }
    float edge = right;
    switch (row.kind) {
        case menu::RowKind::Toggle: edge = drawToggle(row, right, centreY); break;
        case menu::RowKind::Int:
        case menu::RowKind::Float: edge = drawNumber(row, right, top, centreY, selected); break;
        case menu::RowKind::List: edge = drawList(row, right, centreY, selected); break;
        case menu::RowKind::Link: edge = drawLink(row, right, centreY, selected); break;
        case menu::RowKind::Action:
        case menu::RowKind::Info: edge = drawValueText(row, right, centreY); break;
    }
    if (row.availability == menu::Availability::Experimental) {
        const char* exp = tr("EXP");
        drawBadge(exp, edge, centreY, theme.badgeExp, 0);
        edge -= std::max(widthOf(exp, theme.textSmall) + draw::pxToX(18), draw::pxToX(44));
    }
    return edge;
}

void drawRow(const menu::Row& row, const RowPlace& place) {
    const theme::Theme& theme = theme::theme();
    if (!place.selected && (place.index & 1) && theme.rowStripes)
        draw::drawRect(place.x, place.top, place.w, theme.rowHeight, theme.rowStripe);
    const float centre = place.top + theme.rowHeight * 0.5f;
    const float lx = place.x + theme.padding + (place.selected ? draw::pxToX(4) : 0.0f);
    const float ve = drawRowValue(row, place.valueRight, place.top, centre, place.selected);
    uint32_t colour = place.selected ? theme.textSelected : theme.text;
    if (row.availability == menu::Availability::Unavailable) colour = theme.textMuted;
    if (row.kind == menu::RowKind::Info && !place.selected) colour = theme.textDim;
    const NewMark mark = newMark(row, place.page);
    // Translated only for a row that shows the badge: most rows show none, and they are drawn every frame.
    const char* newWord = mark == NewMark::Badge ? tr("NEW") : "";
    float room = 0.0f;
    if (mark == NewMark::Badge) room = widthOf(newWord, theme.textSmall) + draw::pxToX(16);
    if (mark == NewMark::Dot) room = draw::pxToX(11);
    const float labelRoom = ve - lx - room;
    const char* label = fittedLabel(row.label, place.index, labelRoom, theme.textRow);
    draw::drawText(label, lx, centre, theme.textRow, colour, 0);
    if (mark == NewMark::None) return;
    const float le = lx + draw::textWidth(label, theme.textRow) + draw::pxToX(6);
    if (mark == NewMark::Badge)
        drawBadge(newWord, le + widthOf(newWord, theme.textSmall) + draw::pxToX(10), centre, badgeColour(theme),
                  place.selected ? theme.textSelected : 0);
    else
        draw::drawRect(le, centre - draw::pxToY(2.5f), draw::pxToX(5), draw::pxToY(5), badgeColour(theme));
}

}  // namespace menu_rows
