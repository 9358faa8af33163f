#pragma once
// One line of the menu's row panel: the label on the left and, on the right, the value part that
// the row's kind asks for (switch, number with arrows and a bar, list choice, link arrow, value text)
// with the availability badges. Coordinates and colours as in ui/draw.h. Keeps the shortened labels
// and the number texts it drew, each made again when what it follows from changed. UI script only.
#include <cstdint>

#include "ui/menu.h"

namespace menu_rows {

// Where one visible row goes: the menu's left edge and width, the row's top, the right edge of its
// value part, its index on the page, whether the selection is on it, and the page it belongs to
// (for its NEW badge; -1 for a row of no page, which never shows one).
struct RowPlace {
    float x;
    float w;
    float top;
    float valueRight;
    int index;
    bool selected;
    int page = -1;
};

// Draws the row: stripe, value part, then the label shortened to the room the value part and the
// NEW badge or dot left, and the badge or dot after it.
void drawRow(const menu::Row& row, const RowPlace& place);
// Draws the value part ending at right; the left edge that the label must stay clear of.
float drawRowValue(const menu::Row& row, float right, float top, float centreY, bool selected);
// A small tinted badge ending at right; a textColour of 0 draws the text in the badge's colour.
void drawBadge(const char* text, float right, float centreY, uint32_t colour, uint32_t textColour);
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetMenuRowsState();

}  // namespace menu_rows
