#pragma once
// The open menu, drawn once a frame by the menu step while it is open or still fading out: banner
// with logo and decorations, title bar, breadcrumb, the row panel, the description and the footer of
// key hints, with the theme's glow and border. UI script only.
#include <cstddef>
#include <string>
#include <vector>

namespace menu_draw {

// The menu's opacity at an open fraction t (0 closed, 1 open): 1 - (1 - t)^2.
float menuOpacity(float openFraction);
// How far left of its place the menu sits at an open fraction while it slides in.
float menuSlide(float openFraction);

// The row panel's scroll bar, in fractions of the window.
struct ScrollBar {
    bool shown = false;        // the rows overflow the panel
    float trackTop = 0;
    float trackHeight = 0;
    float thumbTop = 0;
    float thumbHeight = 0;
    bool fadeTop = false;      // rows are hidden above the panel
    bool fadeBottom = false;   // rows are hidden below it
};
// Where the scroll bar of a panel of visible rows (from row top of rowCount) goes.
ScrollBar scrollBar(int rowCount, int visible, int top, float panelTop, float panelHeight);

// Draws the whole menu as it stands; nothing while the navigation stack is empty.
void drawMenu();
// The breadcrumb bar's path line ("HOME  >  SETTINGS"), its first crumbs dropped to fit maxWidth.
std::string breadcrumbText(float maxWidth);
// The crumbs from index first joined by "  >  ", with "... > " in front when first is above 0.
std::string joinCrumbs(const std::vector<std::string>& crumbs, size_t first);
// One footer hint centred in its cell; an inactive one is drawn muted.
void drawHint(const char* text, float x, float cellWidth, float y, bool active);
// The Christmas banner's bottom trim: the snowcap picture across its top and the stripe tiled along
// its bottom edge.
void drawHolidayTrim(float x, float y, float w, float h);
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetMenuDrawState();

}  // namespace menu_draw
