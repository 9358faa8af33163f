// Drawing the open menu, top to bottom, once a frame. In order: the caches and hint tables; the
// header (glow, banner picture or word mark, holiday trim, version and site, title bar); the
// breadcrumb and the rows; the description, composed, wrapped and cached; the footer hints in the
// keyboard's or the pad's words; the border and the text entry box; then the ui:: operations
// (opacity and slide, breadcrumb text, hints, drawMenu, which runs the steps in order).
#include "ui/menu_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/runtime.h"
#include "input/keys.h"
#include "ui/badges.h"
#include "ui/decorations.h"
#include "ui/draw.h"
#include "ui/heading_font.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/menu_rows.h"
#include "ui/navigation.h"
#include "input/pads.h"
#include "ui/text_entry.h"
#include "ui/theme.h"

namespace {

// What the banner's corner shows; the address is our own project's.
const std::string kVersionText = std::string("v") + runtime::kVersion;
// kSiteWord must stay the beginning of this text. The word is drawn again in white from the same
// left edge and at the same size, so it lands exactly on its own letters and leaves just the
// ending in the tinted colour.
constexpr const char* kSiteText = "quorvane.app";
constexpr const char* kSiteWord = "quorvane";
// Sizes the drawing fixes itself, fractions of the client height.
constexpr float kWordMarkSize = 0.044f;
// The distance between two description lines as a multiple of the text size. wrapDescription tests
// the fit with it and drawDescription sizes the box and places the lines with it, so both have to
// use the same value.
constexpr float kLineSpacing = 1.38f;
// Fractions of the client width kept for the search text beside the breadcrumb.
constexpr float kSearchRoom = 0.08f;
constexpr float kSearchWidth = 0.07f;

// The description of no row at all.
const std::string kNoText;

// The description box's text and how it was wrapped. The text is composed only when one of its
// parts changed, and wrapped only when the text, the width or the room below changed, so a steady
// frame neither builds nor wraps anything.
struct DescriptionCache {
    bool composed = false;
    std::string rowText;      // the selected row's own description
    int availability = -1;
    bool experimental = false;
    bool empty = false;       // the page had no rows
    // Compared by address and not by letters when the cache is checked, unlike the job's name,
    // which is kept as a copy and compared by content.
    const char* newTag = nullptr;  // the version tag named before the text; null: none
    std::string job;          // the running job's name
    std::string language;
    std::string text;         // what the box shows

    bool wrapped = false;     // lines hold the wrap of text; composing a text anew clears it
    float width = 0;
    float room = 0;
    float size = 0;
    std::vector<std::string> lines;
};

// The title text of the page on top, made again only when the page, its depth or the language changed.
struct TitleCache {
    int page = -1;
    bool root = false;
    std::string language;
    std::string text;
    bool ascii = true;
    // -1 matches no real width, so refreshTitle writes it here to force a new fit whenever the
    // title text itself has changed.
    float fittedFor = -1;     // width and size the shortened text was made for
    float fittedSize = -1;
    std::string fitted;
};

// The breadcrumb line, made again only when the stack's pages, the width, the size or the language changed.
struct CrumbCache {
    std::vector<int> pages;
    float maxWidth = -1;
    float size = -1;
    std::string language;
    std::string text;
};

// The quoted search text beside the breadcrumb.
struct SearchCache {
    std::string search;
    float size = -1;
    std::string shown;
};

// The title bar's "3 / 12", written again only when the selection or the row count changed.
struct CounterText {
    int shown = -1;  // the number before the slash; -1: nothing written yet
    int count = -1;
    char text[32] = {};
};

// What the drawing keeps between frames: the UI script's alone.
struct State {
    // The menu's height last frame, for the glow drawn before this frame knows its own.
    float previousHeight = 0.0f;
    DescriptionCache description;
    TitleCache title;
    CrumbCache crumbs;
    SearchCache searchShown;
    CounterText counter;
};
State state;

// The result can also serve as a format: drawHints passes the translation of "%s: Close" to
// snprintf with one string, so a translation has to keep exactly that one placeholder.
const char* tr(const char* english) { return i18n::translateFormat(english); }

// Colours are packed as red, green, blue, alpha from the high byte down, so 0x00000090 is black
// with an alpha of 144.
uint32_t alphaOf(uint32_t colour) { return colour & 0xFFu; }

// Horizontal and vertical sizes are fractions of different lengths, the client's width and its
// height, so a pixel count needs px for x and widths and py for y and heights. Swapping them
// distorts the shape on any window that isn't square.
float px(float n) { return draw::pxToX(n); }
float py(float n) { return draw::pxToY(n); }

// True for exactly two set bits, all within the low 16. Each v &= v - 1 clears the lowest set bit,
// so 0x0201 takes two rounds and passes. 0x10003 also counts two in its low half but fails on the
// higher bit, as does any negative value.
bool twoButtons(int chord) {
    int bits = 0;
    for (unsigned v = static_cast<unsigned>(chord) & 0xFFFFu; v; v &= v - 1) ++bits;
    return bits == 2 && (static_cast<unsigned>(chord) & ~0xFFFFu) == 0;
}

void drawGlow(const theme::Theme& theme, float x, float y0, float w, float opacity) {
    if (theme.glowSize <= 0 || alphaOf(theme.glowColor) == 0) return;
    const uint32_t colour =
        draw::withAlpha(theme.glowColor, static_cast<uint32_t>(std::trunc(alphaOf(theme.glowColor) * opacity / 5.0f)));
    // Four nested rectangles, the widest first, each with a fifth of the glow's alpha. Near the
    // menu all four overlap and at the outer rim just one is left, which makes the fade. With
    // alpha 200 at full opacity each layer gets 40, and they reach out by 100, 75, 50 and 25
    // percent of glowSize.
    for (int n = 4; n >= 1; --n) {
        const float g = static_cast<float>(n) * theme.glowSize * 0.25f;
        draw::drawRect(x - px(g), y0 - py(g), w + 2 * px(g), state.previousHeight + 2 * py(g), colour);
    }
}

void drawLogo(const theme::Theme& theme, float x, float y0, float w, float bh) {
    // Stays -1 when the logo is switched off or the chosen picture has no texture, and the word
    // mark is drawn instead. A theme's own picture without a usable aspect borrows the banner's.
    int texture = -1;
    float aspect = 1.0f;
    if (globals::globals().showLogo) {
        if (theme.logoImage >= 0) {
            texture = theme.logoImage;
            aspect = theme.logoAspect > 0 ? theme.logoAspect : theme::bannerAspect();
        } else {
            texture = theme::bannerTexture();
            aspect = theme::bannerAspect();
        }
    }
    if (texture >= 0) {
        // Turns a height fraction into the width fraction that keeps the picture's shape. With an
        // aspect of 4 on a 1920 by 1080 window it is 2.25, so a height of 0.1 gives a width of
        // 0.225. If the menu is 0.2 wide, the cap makes that 0.16, and the height follows down to
        // about 0.071.
        const float toWidth = aspect * draw::windowHeight() / draw::windowWidth();
        float lh = bh * 0.7f * theme.logoScale;
        float lw = lh * toWidth;
        if (lw > w * 0.8f) {
            lw = w * 0.8f;
            lh = lw / toWidth;
        }
        draw::drawPicture(texture, draw::snapX(x + (w - lw) * 0.5f), draw::snapY(y0 + (bh - lh) * 0.45f), lw, lh, 1.0f);
        return;
    }
    const float cx = x + w * 0.5f, cy = y0 + bh * 0.46f;
    // The offset copy goes first so the accent copy covers it and it reads as a shadow. The last
    // argument is the alignment used all through this drawing: 0 puts the left edge at x, 1 the
    // centre and 2 the right edge.
    draw::drawText("QUORVANE", cx + px(3), cy + py(3), kWordMarkSize, draw::withAlpha(theme.accent2, 0xB0), 1);
    draw::drawText("QUORVANE", cx, cy, kWordMarkSize, theme.accent, 1);
}

void drawVersionAndSite(const theme::Theme& theme, float x, float y0, float w, float bh) {
    const float size = theme.textFooter - 0.001f;
    const float line = y0 + bh - py(17);
    if (theme.showVersion) {
        // 0 leaves the version dim and without a shadow, 1 turns it green and 2 red. Any other
        // value would get the shadow but keep the dim colour.
        const int verdict = globals::globals().updateStatus;
        const float vx = x + w - px(12);
        if (verdict != 0) draw::drawText(kVersionText.c_str(), vx + px(1), line + py(1), size, 0x00000090u, 2);
        const uint32_t colour = verdict == 1   ? 0x5BE38AFFu
                                : verdict == 2 ? 0xFF5468FFu
                                               : draw::withAlpha(theme.textDim, 0xC0);
        draw::drawText(kVersionText.c_str(), vx, line, size, colour, 2);
    }
    if (theme.showSite) {
        // Snapped once, before the offsets, so the shadow, the four halo copies and the text share
        // one base point. They are painted in that order, because each later layer has to cover
        // the middle of the ones before it.
        const float sx = draw::snapX(x + px(12)), sy = draw::snapY(line);
        const uint32_t halo = draw::withAlpha(theme.accent, 0x4A);
        draw::drawText(kSiteText, sx + px(1), sy + py(1), size, 0x000000B0u, 0);
        draw::drawText(kSiteText, sx - px(1), sy, size, halo, 0);
        draw::drawText(kSiteText, sx + px(1), sy, size, halo, 0);
        draw::drawText(kSiteText, sx, sy - py(1), size, halo, 0);
        draw::drawText(kSiteText, sx, sy + py(1), size, halo, 0);
        draw::drawText(kSiteText, sx, sy, size, draw::withAlpha(draw::lerpColor(theme.accent, 0xFFFFFFFFu, 0.35f), 0xFF), 0);
        draw::drawText(kSiteWord, sx, sy, size, 0xFFFFFFFFu, 0);
    }
}

void drawTitleMark(const theme::Theme& theme, bool candy, float x, float y1) {
    const float length = theme.titleHeight - py(16);
    if (length <= 0) return;
    if (!candy) {
        draw::drawRect(x, y1 + py(8), px(3), length, theme.accent2);
        return;
    }
    // Stripes of 4 pixels alternate between the accent and white, and the last one is cut to what
    // remains. A length of 22 pixels gives five full stripes and a sixth of 2 pixels, so the mark
    // ends where the plain bar would.
    const float segment = py(4);
    for (int i = 0; static_cast<float>(i) * segment < length; ++i) {
        const float start = static_cast<float>(i) * segment;
        draw::drawRect(x, y1 + py(8) + start, px(3), std::min(segment, length - start),
                     (i % 2 == 0) ? theme.accent : 0xFFFFFFFFu);
    }
}

void refreshTitle(int pageId, const menu::Menu& page, bool root) {
    const std::string& language = i18n::languageCode();
    // The depth is part of the key because the page at the bottom of the stack is titled "MAIN
    // MENU" whatever its own title is, so the same page can need two different texts.
    if (state.title.page == pageId && state.title.root == root && state.title.language == language) return;
    state.title.page = pageId;
    state.title.root = root;
    state.title.language = language;
    state.title.text = root ? i18n::translate("MAIN MENU") : i18n::translateUpper(page.title);
    state.title.ascii = !draw::hasNonAscii(state.title.text);
    state.title.fittedFor = -1;
}

void drawTitle(const theme::Theme& theme, menu::Menu& page, int pageId, bool root, float x, float w, float yc) {
    if (theme.pageTitleImages) {
        const int picture = theme::pageTitleTexture(page);
        if (picture >= 0) {
            // Title pictures are drawn eight times as wide as they are high, whatever their real
            // size. The window's proportions correct for the two kinds of fraction: on 1920 by
            // 1080 a height of 0.03 gives a width of 0.135.
            const float ph = theme.titleHeight * 0.66f;
            draw::drawPicture(picture, draw::snapX(x + theme.padding), draw::snapY(yc - ph * 0.5f),
                            ph * 8.0f * draw::windowHeight() / draw::windowWidth(), ph, 1.0f);
            return;
        }
    }
    refreshTitle(pageId, page, root);
    const float room = w * 0.68f;
    // The heading font takes ASCII titles only; others, or all of them while the font isn't ready,
    // go through the ordinary text below. A heading that is too wide is scaled down and not cut:
    // with a width of 0.15 and room for 0.12 its size drops to 80 percent.
    if (state.title.ascii && heading_font::headingFontReady()) {
        float size = theme.titleHeight * 0.5f;
        const float width = heading_font::headingWidth(state.title.text, size);
        if (width > room) size = size * room / width;
        heading_font::drawHeading(state.title.text, x + theme.padding, yc, size, 0, 1.0f, 0);
        return;
    }
    if (state.title.fittedFor != room || state.title.fittedSize != theme.textTitle) {
        state.title.fittedFor = room;
        state.title.fittedSize = theme.textTitle;
        state.title.fitted = draw::fitText(state.title.text, room, theme.textTitle);
    }
    draw::drawTextShadowed(state.title.fitted, x + theme.padding, yc, theme.textTitle, theme.textSelected, 0);
}

void refreshCrumbs(float maxWidth, float size) {
    const std::vector<navigation::NavEntry>& stack = navigation::navStack();
    const std::string& language = i18n::languageCode();
    bool same = state.crumbs.maxWidth == maxWidth && state.crumbs.size == size && state.crumbs.language == language &&
                state.crumbs.pages.size() == stack.size();
    // The sizes were compared first, and the loop stops as soon as same is false, so pages is
    // never indexed past its end when the stack has grown or shrunk.
    for (size_t i = 0; same && i < stack.size(); ++i) same = state.crumbs.pages[i] == stack[i].page;
    if (same) return;
    state.crumbs.pages.clear();
    for (const navigation::NavEntry& entry : stack) state.crumbs.pages.push_back(entry.page);
    state.crumbs.maxWidth = maxWidth;
    state.crumbs.size = size;
    state.crumbs.language = language;
    // breadcrumbText measures with the theme's textSmall and not with the size given here. That
    // size is only part of the key, so the caller has to pass textSmall too or the cache would
    // track the wrong value.
    state.crumbs.text = menu_draw::breadcrumbText(maxWidth);
}

void drawBreadcrumb(const theme::Theme& theme, const menu::Menu& page, float x, float w, float y2) {
    draw::drawRect(x, y2, w, theme.breadcrumbHeight, theme.breadcrumb);
    const float centre = y2 + theme.breadcrumbHeight * 0.5f;
    const bool searching = !page.search.empty();
    // The crumbs give up 0.08 of the client width during a search, while the search text is fitted
    // to 0.07. The difference leaves room for the two quote marks, which are added after the
    // fitting, and for a gap. Starting or ending a search changes maxWidth, so the crumbs are
    // fitted anew.
    const float maxWidth = w - 2 * theme.padding - (searching ? kSearchRoom : 0.0f);
    refreshCrumbs(maxWidth, theme.textSmall);
    draw::drawText(state.crumbs.text, x + theme.padding, centre, theme.textSmall, theme.textDim, 0);
    if (!searching) return;
    if (state.searchShown.search != page.search || state.searchShown.size != theme.textSmall) {
        state.searchShown.search = page.search;
        state.searchShown.size = theme.textSmall;
        state.searchShown.shown = "\"" + draw::fitText(page.search, kSearchWidth, theme.textSmall) + "\"";
    }
    draw::drawText(state.searchShown.shown, x + w - theme.padding, centre, theme.textSmall, theme.accent2, 2);
}

void drawRows(const theme::Theme& theme, const menu::Menu& page, const navigation::NavEntry& entry, float x, float w, float y3,
              float panel) {
    const int count = static_cast<int>(page.rows.size());
    const int visible = std::min(theme.rowsVisible, count);
    const bool overflow = count > theme.rowsVisible;
    const uint32_t selColour = theme.selectionColor != 0 ? theme.selectionColor : theme.accent;
    // The bar's position is counted in rows from the top of the panel and may lie between two
    // rows: 2.5 puts it halfway from the third to the fourth. It is painted before the rows so
    // their text stays readable on top.
    const float ys = y3 + navigation::selectionBarPosition() * theme.rowHeight;
    if (theme.selectionImage >= 0)
        draw::drawPicture(theme.selectionImage, x, ys, w, theme.rowHeight, theme.selectionImageOpacity);
    else
        draw::drawGradientH(x, ys, w, theme.rowHeight, draw::withAlpha(selColour, 0x58), draw::withAlpha(selColour, 0x1C));
    if (theme.selectionBar) {
        draw::drawRect(x, ys, px(4), theme.rowHeight, selColour);
        draw::drawRect(x + px(4), ys, px(2), theme.rowHeight, draw::withAlpha(theme.accent2, 0x90));
    }
    // With a scrollbar, values end 8 pixels further left. The bar takes the strip from 7 to 4
    // pixels inside the right edge, so the two don't touch.
    const float valueRight = x + w - theme.padding - (overflow ? px(8) : 0.0f);
    for (int i = 0; i < visible; ++i) {
        const int r = entry.top + i;
        // The scroll position may leave fewer rows than the panel holds. With 12 rows, room for 10
        // and top at 5, rows 5 to 11 are drawn and the last three places stay blank.
        if (r < 0 || r >= count) break;
        menu_rows::drawRow(page.rows[static_cast<size_t>(r)],
                    menu_rows::RowPlace{x, w, y3 + static_cast<float>(i) * theme.rowHeight, valueRight, r, r == entry.selection,
                                 entry.page});
    }
    const menu_draw::ScrollBar bar = menu_draw::scrollBar(count, theme.rowsVisible, entry.top, y3, panel);
    if (!bar.shown) return;
    draw::drawRect(x + w - px(7), bar.trackTop, px(3), bar.trackHeight, theme.scrollbar);
    draw::drawRect(x + w - px(7), bar.thumbTop, px(3), bar.thumbHeight, theme.accent);
    if (bar.fadeTop) draw::drawGradientH(x, y3, w, py(2), draw::withAlpha(theme.accent2, 0), theme.accent2);
    if (bar.fadeBottom)
        draw::drawGradientH(x, y3 + panel - py(2), w, py(2), theme.accent2, draw::withAlpha(theme.accent2, 0));
}

// Brings the description's text up to date; composing only when a part of it changed.
void composeDescription(const menu::Menu& page, const navigation::NavEntry& entry) {
    const bool empty = page.rows.empty();
    const menu::Row* row = nullptr;
    if (!empty && entry.selection >= 0 && entry.selection < static_cast<int>(page.rows.size()))
        row = &page.rows[static_cast<size_t>(entry.selection)];
    // Both sides of the choice are existing strings, so the reference binds without a copy. A
    // literal "" in place of kNoText would create a temporary string and copy the description
    // every frame.
    const std::string& rowText = row ? row->description : kNoText;
    const int availability = row ? static_cast<int>(row->availability) : -1;
    const bool experimental = globals::globals().experimental;
    const char* job = jobs::runningName();
    const std::string& language = i18n::languageCode();
    // Null unless a row is selected, the tags are switched on and the row's newIn counts as new.
    // Both the cache check and the composing below rely on that single test.
    const char* newTag = row && globals::globals().newTags && badges::isNewTag(row->newIn) ? row->newIn : nullptr;
    // Everything the text is built from has to appear in this comparison, or the box would go on
    // showing an old text. A new input therefore needs a field in the cache, a test here and an
    // assignment below.
    if (state.description.composed && state.description.empty == empty && state.description.rowText == rowText &&
        state.description.availability == availability && state.description.experimental == experimental &&
        state.description.job == job && state.description.language == language && state.description.newTag == newTag)
        return;
    state.description.composed = true;
    state.description.empty = empty;
    state.description.rowText = rowText;
    state.description.availability = availability;
    state.description.experimental = experimental;
    state.description.job = job;
    state.description.language = language;
    state.description.newTag = newTag;

    std::string text;
    if (job[0] != '\0') {
        text += tr("Working: ");
        text += tr(job);
        text += "...   ";
    }
    if (empty) {
        text += tr("Nothing here yet.");
    } else {
        if (newTag) {
            text += util::format("New in %s.", newTag);
            text += " ";
        }
        text += rowText;
        if (availability == static_cast<int>(menu::Availability::Experimental)) {
            text += "  [";
            text += tr(experimental ? "EXP: built on natives not yet checked in game" : "EXP: locked, see Settings");
            text += "]";
        }
    }
    state.description.text = std::move(text);
    // A new text invalidates the lines even when the width and the room are the same, so the
    // wrapping that follows can't return early with the old ones.
    state.description.wrapped = false;
}

// The wrap and the text size, redone only when the text, the width or the room changed.
void wrapDescription(const theme::Theme& theme, float width, float room) {
    // Changes in the room of up to 0.002 of the height, about two pixels at 1080, keep the present
    // wrap. This spares a new wrap for tiny shifts.
    if (state.description.wrapped && state.description.width == width &&
        std::fabs(state.description.room - room) <= 0.002f)
        return;
    state.description.wrapped = true;
    state.description.width = width;
    state.description.room = room;
    static constexpr float kScales[] = {1.0f, 0.93f, 0.87f, 0.80f};
    // Tries smaller text until the box fits the room; if even 0.80 doesn't fit, that size stays
    // and the box runs over. With a size of 0.015, five lines at every scale, 0.011 of padding and
    // room for 0.105, the heights are 0.1145, 0.1073 and 0.1010, so the third scale is taken.
    for (const float scale : kScales) {
        const float size = theme.textDescription * scale;
        state.description.size = size;
        // The cast gives the largest size_t, which means no limit on the number of lines. The text
        // is made smaller to fit and never shortened.
        state.description.lines = draw::wrapText(state.description.text, width, size, static_cast<size_t>(-1));
        const float lines = static_cast<float>(std::max<size_t>(state.description.lines.size(), 1));
        if (room >= size * kLineSpacing * lines + py(12)) break;
    }
}

float drawDescription(const theme::Theme& theme, const menu::Menu& page, const navigation::NavEntry& entry, float x, float w,
                      float y4) {
    composeDescription(page, entry);
    const float width = w - 2 * theme.padding - px(6);
    // Has to equal the height drawFooter uses with hints on, or the text would be fitted to the
    // wrong room. With hints off the footer is a line of 2 pixels, which the 6 pixels kept at the
    // bottom of the screen absorb.
    const float footer = globals::globals().showHints ? 2 * theme.footerRowHeight + py(4) : 0.0f;
    wrapDescription(theme, width, 1.0f - py(6) - footer - y4);
    const float size = state.description.size;
    const size_t lines = std::max<size_t>(state.description.lines.size(), 1);
    // The same sum as the fit test in wrapDescription. An empty text still counts as one line, so
    // the box never shrinks to its padding alone.
    const float height = size * kLineSpacing * static_cast<float>(lines) + py(12);
    draw::drawRect(x, y4, w, height, theme.description);
    draw::drawPicture(theme.descriptionImage, x, y4, w, height, 1.0f);
    draw::drawGradientH(x, y4, w, py(1), draw::withAlpha(theme.accent, 0xA0), draw::withAlpha(theme.accent2, 0x40));
    draw::drawRect(x, y4 + py(6), px(2), height - py(12), theme.accent2);
    for (size_t i = 0; i < state.description.lines.size(); ++i)
        draw::drawText(state.description.lines[i], x + theme.padding + px(4),
                     y4 + py(6) + (static_cast<float>(i) + 0.5f) * size * kLineSpacing, size, theme.textDim, 0);
    return height;
}

// "first: second" as snprintf's "%s: %s" writes it into out, cut to its room: a hint is made every
// frame, and the formatter costs more than the copy.
void joinHint(char* out, size_t capacity, const char* first, const char* second) {
    size_t n = 0;
    for (const char* part : {first, ": ", second})
        for (const char* c = part; *c != '\0' && n + 1 < capacity; ++c) out[n++] = *c;
    out[n] = '\0';
}

// The counter's text for the selection and the row count.
const char* counterText(int shown, int count) {
    if (state.counter.shown != shown || state.counter.count != count) {
        state.counter.shown = shown;
        state.counter.count = count;
        // Two ints at their longest take 11 characters each, and with the separator and the
        // terminator that makes 26, so 32 bytes can't be overrun.
        std::snprintf(state.counter.text, sizeof state.counter.text, "%d / %d", shown, count);
    }
    return state.counter.text;
}

// The menu pad combo's on-screen name with its " + " joins closed up: "RB+Left".
void padComboName(char* out, size_t capacity) {
    int chord = hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu);
    // A chord that isn't made of exactly two buttons is replaced by the default, so the hint
    // always names a pair.
    if (!twoButtons(chord)) chord = hotkeys::kDefaultMenuChord;
    const std::string name = hotkeys::padChordName(chord, false);
    size_t n = 0;
    for (size_t i = 0; i < name.size() && n + 1 < capacity; ++i) {
        // Near the end of the name compare looks at the characters that are left and finds no
        // match, so it doesn't read past the string. On a match, i += 2 and the loop's own step
        // together skip the three characters.
        if (name.compare(i, 3, " + ") == 0) {
            out[n++] = '+';
            i += 2;
        } else {
            out[n++] = name[i];
        }
    }
    out[n] = '\0';
}

// The confirm and back buttons by pad family (Xbox, PlayStation, Switch): a Switch pad's confirm
// button sits where Xbox's A does and is labelled B.
struct FamilyButtons {
    const char* confirm;
    const char* back;
};
constexpr FamilyButtons kFamilyButtons[] = {{"A", "B"}, {"\u2715", "\u25CB"}, {"B", "A"}};

// A pad hint with its leading button letter named as the running pad family names it; a translation
// that doesn't begin with that letter is left as it is.
std::string padHint(const char* translated, char letter, const char* button) {
    // "A: Select" with the button "B" becomes "B: Select", because just the first character is
    // replaced. An empty translation starts with the terminator, which matches no letter, so it
    // comes back empty.
    if (translated[0] != letter) return translated;
    return button + std::string(translated + 1);
}

void drawHints(const theme::Theme& theme, const menu::Menu& page, const navigation::NavEntry& entry, float x, float w, float y5) {
    const menu::Row* row = nullptr;
    if (entry.selection >= 0 && entry.selection < static_cast<int>(page.rows.size()))
        row = &page.rows[static_cast<size_t>(entry.selection)];
    const bool binding = navigation::rowBindingPending();
    const bool adjustable = row && (row->kind == menu::RowKind::Toggle || row->kind == menu::RowKind::Int ||
                                    row->kind == menu::RowKind::Float || row->kind == menu::RowKind::List);
    const bool bindPage = binding && row && row->kind == menu::RowKind::Link;
    // The right half of the first row shows one of three hints. A right action or a pending page
    // binding comes first, then paging for a list longer than the panel, and otherwise the adjust
    // hint, dimmed unless the row can be adjusted. hasRight also implies a row, which makes
    // reading row->rightHint valid below.
    const bool hasRight = (row && row->onRight) || bindPage;
    const bool paging = !adjustable && !hasRight && static_cast<int>(page.rows.size()) > theme.rowsVisible;
    const bool pad = keyboard::lastPressWasPad();

    const float r1 = y5 + py(2) + theme.footerRowHeight * 0.5f;
    const float r2 = r1 + theme.footerRowHeight;
    const float half = w / 2, third = w / 3;
    menu_draw::drawHint(tr(pad ? "D-Pad: Navigate" : "Up/Down: Navigate"), x, half, r1, true);

    char text[192];
    if (hasRight) {
        const char* hint = bindPage ? tr("Bind This Page") : tr(row->rightHint.c_str());
        joinHint(text, sizeof text, tr(pad ? "D-Pad Right" : "Right"), hint);
        menu_draw::drawHint(text, x + half, half, r1, true);
    } else if (paging) {
        menu_draw::drawHint(tr(pad ? "D-Pad L/R: Page" : "Left/Right: Page"), x + half, half, r1, true);
    } else {
        menu_draw::drawHint(tr(pad ? "D-Pad L/R: Adjust" : "Left/Right: Adjust"), x + half, half, r1, adjustable);
    }

    if (pad) {
        const int family = pads::padKind();
        // Pad kinds 1 and 2 select their own button names and any other value falls back to the
        // first entry, so the index stays inside the table.
        const FamilyButtons& names = kFamilyButtons[family == 1 || family == 2 ? family : 0];
        menu_draw::drawHint(padHint(tr(binding ? "A: Bind This Row" : "A: Select"), 'A', names.confirm).c_str(), x, third, r2,
                     true);
        menu_draw::drawHint(padHint(tr("B: Back"), 'B', names.back).c_str(), x + third, third, r2, true);
        char combo[64];
        padComboName(combo, sizeof combo);
        std::snprintf(text, sizeof text, tr("%s: Close"), combo);
    } else {
        menu_draw::drawHint(tr(binding ? "Enter: Bind This Row" : "Enter: Select"), x, third, r2, true);
        menu_draw::drawHint(tr("Backspace / -: Back"), x + third, third, r2, true);
        const std::string key = keys::name(hotkeys::hotkeyKey(hotkeys::kHotkeyMenu));
        joinHint(text, sizeof text, key.c_str(), tr("Close"));
    }
    menu_draw::drawHint(text, x + 2 * third, third, r2, true);
}

float drawFooter(const theme::Theme& theme, const menu::Menu& page, const navigation::NavEntry& entry, float x, float w, float y5) {
    if (!globals::globals().showHints) {
        draw::drawGradientH(x, y5, w, py(2), theme.accent, theme.accent2);
        return y5 + py(2);
    }
    // Two rows of hints, a gap of 2 pixels above them and the accent line of 2 pixels below.
    // drawHints starts its first row after that same gap.
    const float height = 2 * theme.footerRowHeight + py(4);
    draw::drawRect(x, y5, w, height, theme.footer);
    draw::drawPicture(theme.footerImage, x, y5, w, height, 1.0f);
    draw::drawGradientH(x, y5 + 2 * theme.footerRowHeight + py(2), w, py(2), theme.accent, theme.accent2);
    drawHints(theme, page, entry, x, w, y5);
    return y5 + height;
}

void drawBorder(const theme::Theme& theme, float x, float y0, float w, float bottom, float opacity) {
    if (theme.borderWidth <= 0 || alphaOf(theme.borderColor) == 0) return;
    const float bx = px(theme.borderWidth), by = py(theme.borderWidth);
    const uint32_t colour =
        draw::withAlpha(theme.borderColor, static_cast<uint32_t>(std::trunc(alphaOf(theme.borderColor) * opacity)));
    const float height = bottom - y0;
    // The strips lie outside the menu. The top and bottom ones include the corners and the sides
    // run only between them, so a translucent border isn't painted twice where they meet.
    draw::drawRect(x - bx, y0 - by, w + 2 * bx, by, colour);
    draw::drawRect(x - bx, bottom, w + 2 * bx, by, colour);
    draw::drawRect(x - bx, y0, bx, height, colour);
    draw::drawRect(x + w, y0, bx, height, colour);
}

// Drawn over the rows while the user types: the prompt, the text with a blinking caret and how to finish.
void drawTextEntry(const theme::Theme& theme, float x, float y0, float w) {
    const float bx = x + px(12), by = y0 + theme.bannerHeight + theme.titleHeight + py(40);
    const float bw = w - px(24), bh = py(84);
    draw::drawRect(bx - px(2), by - py(2), bw + px(4), bh + py(4), theme.accent);
    draw::drawRect(bx, by, bw, bh, 0x0B0814FAu);
    draw::drawText(text_entry::textEntryPrompt(), bx + px(12), by + py(18), theme.textSmall, theme.textDim, 0);
    draw::drawRect(bx + px(12), by + py(32), bw - px(24), py(28), 0x1A1428FFu);
    const double clock = util::nowSeconds();
    // The caret shows for the first 55 percent of every second.
    const bool caret = clock - std::floor(clock) < 0.55;
    // The caret is added after the fitting, so a long text can't push it out. The fitted width
    // ends 16 pixels before the field's right edge, which leaves it space.
    const std::string text = draw::fitText(text_entry::textEntryText(), bw - px(48), theme.textRow) + (caret ? "|" : " ");
    draw::drawText(text, bx + px(20), by + py(46), theme.textRow, theme.textSelected, 0);
    draw::drawText(tr("Type, Enter to save, Esc to cancel"), bx + bw - px(12), by + py(74), theme.textFooter,
                 theme.textMuted, 2);
}

}  // namespace

namespace menu_draw {

// Rises quickly and then levels out: a menu half open is already at 0.75. 0 gives 0 and 1 gives 1,
// and openFraction is expected to stay between them.
float menuOpacity(float openFraction) {
    const float rest = 1.0f - openFraction;
    return 1.0f - rest * rest;
}

// How far left of its resting place the menu is drawn, at most 0.015 of the client width. Half
// open it is 0.00375, and fully open it is 0.
float menuSlide(float openFraction) { return (1.0f - menuOpacity(openFraction)) * 0.015f; }

ScrollBar scrollBar(int rowCount, int visible, int top, float panelTop, float panelHeight) {
    ScrollBar bar;
    // Past this test rowCount - visible is at least 1, so the division for the thumb's position
    // can't be by zero.
    if (visible <= 0 || rowCount <= visible) return bar;
    bar.shown = true;
    bar.trackTop = panelTop + draw::pxToY(4);
    bar.trackHeight = panelHeight - draw::pxToY(8);
    bar.thumbHeight = std::max(static_cast<float>(visible) * bar.trackHeight / static_cast<float>(rowCount), draw::pxToY(16));
    // Spreads the scroll range over the track the thumb leaves free. With 40 rows, 10 visible and
    // a track of 200 pixels, the thumb is 50 long. At top 15 it sits 150 * 15 / 30 = 75 pixels
    // down, and at top 30 it touches the end.
    bar.thumbTop = bar.trackTop + (bar.trackHeight - bar.thumbHeight) * static_cast<float>(top) /
                                      static_cast<float>(rowCount - visible);
    bar.fadeTop = top > 0;
    bar.fadeBottom = top + visible < rowCount;
    return bar;
}

std::string joinCrumbs(const std::vector<std::string>& parts, size_t first) {
    // The dots stand for the parts skipped at the front: HOME, A and B joined from 1 give "... > A
    // >  B".
    std::string text = first > 0 ? "... > " : "";
    for (size_t i = first; i < parts.size(); ++i) {
        if (i > first) text += "  >  ";
        text += parts[i];
    }
    return text;
}

std::string breadcrumbText(float maxWidth) {
    const std::vector<navigation::NavEntry>& stack = navigation::navStack();
    const float size = theme::theme().textSmall;
    std::vector<std::string> parts;
    for (size_t i = 0; i < stack.size(); ++i) {
        const menu::Menu* page = menu::pageAt(stack[i].page);
        parts.push_back(i == 0 ? i18n::translate("HOME") : i18n::translateUpper(page ? page->title : std::string()));
    }
    std::string text = joinCrumbs(parts, 0);
    // Drops parts from the front, where they matter least, until the line fits. The last part is
    // always kept, and if it is still too wide on its own, fitText shortens it.
    for (size_t first = 1; parts.size() >= 2 && first < parts.size() && draw::textWidth(text, size) > maxWidth; ++first)
        text = joinCrumbs(parts, first);
    return draw::fitText(text, maxWidth, size);
}

void drawHint(const char* text, float x, float cellWidth, float y, bool active) {
    const theme::Theme& th = theme::theme();
    draw::drawText(text, x + cellWidth * 0.5f, y, th.textFooter, active ? th.textDim : draw::withAlpha(th.textMuted, 0x70), 1);
}

void drawHolidayTrim(float x, float y, float w, float h) {
    draw::drawPicture(decorations::xmasPicture(decorations::kXmasSnowcap), x, y, w, h * 0.21f, 1.0f);
    const float sh = std::max(h * 0.035f, draw::pxToY(3));
    const float tile = sh * 42.666668f * draw::windowHeight() / draw::windowWidth();
    // A whole number of stripes is chosen and then stretched or squeezed to fill the width
    // exactly, so none is cut at the edge. A width of 0.225 with a natural tile of 0.096 gives
    // 2.34, rounded to two tiles of 0.1125. At least one is drawn however narrow the menu is.
    const int n = std::max(1, static_cast<int>(std::round(w / tile)));
    const int stripe = decorations::xmasPicture(decorations::kXmasStripe);
    for (int i = 0; i < n; ++i)
        draw::drawPicture(stripe, x + static_cast<float>(i) * w / static_cast<float>(n), y + h - sh, w / static_cast<float>(n),
                    sh, 1.0f);
}

void drawMenu() {
    const std::vector<navigation::NavEntry>& stack = navigation::navStack();
    if (stack.empty()) return;
    // A copy, so all the steps of this frame work with one selection and one scroll position.
    const navigation::NavEntry entry = stack.back();
    menu::Menu* page = menu::pageAt(entry.page);
    if (!page) return;

    theme::theme();
    theme::watchThemeFile();
    const theme::Theme& th = theme::theme();
    const globals::Globals& g = globals::globals();

    const float t = navigation::openFraction();
    const float opacity = menuOpacity(t);
    // Applies to the drawing that follows until it is set back to 1 at the end. The early returns
    // all come before this line; one added after it would have to restore the opacity too.
    draw::setDrawOpacity(opacity);
    const float x = g.menuX - menuSlide(t);
    const float w = g.menuWidth;
    const float y0 = g.menuY;
    const decorations::BannerDecor decor = decorations::bannerDecor();
    const bool christmas = decor.christmas;

    // Has to come first, because the glow's rectangles also cover the menu's own area and the
    // later panels must paint over them.
    drawGlow(th, x, y0, w, opacity);

    const float bh = th.bannerHeight;
    if (christmas)
        draw::drawGradientV(x, y0, w, bh, 0x7A1426FFu, 0x0D2617FFu);
    else
        draw::drawGradientV(x, y0, w, bh, th.bannerTop, th.bannerBottom);
    draw::drawPicture(th.bannerImage, x, y0, w, bh, th.bannerImageOpacity);
    // Goes between the banner's background and the logo, while drawBannerFront runs after the logo
    // and the version so that its part lies above them.
    decorations::drawBannerBack(x, y0, w, bh);
    if (th.bannerLines) {
        draw::drawRect(x, y0 + bh - draw::pxToY(7), w, draw::pxToY(1), draw::withAlpha(th.accent2, 0x34));
        draw::drawRect(x, y0 + bh - draw::pxToY(13), w, draw::pxToY(1), draw::withAlpha(th.accent2, 0x24));
        draw::drawRect(x, y0 + bh - draw::pxToY(19), w, draw::pxToY(1), draw::withAlpha(th.accent2, 0x14));
    }
    draw::drawGradientH(x, y0, w, draw::pxToY(2), th.accent, th.accent2);
    drawLogo(th, x, y0, w, bh);
    drawVersionAndSite(th, x, y0, w, bh);
    decorations::drawBannerFront(x, y0, w, bh);
    if (christmas && decor.pictures) {
        drawHolidayTrim(x, y0, w, bh);
    } else {
        decorations::drawBannerSnowCap(x, y0, w, bh);
        draw::drawGradientH(x, y0 + bh - draw::pxToY(2), w, draw::pxToY(2), th.accent, th.accent2);
    }

    const float y1 = y0 + bh;
    draw::drawRect(x, y1, w, th.titleHeight, th.titleBar);
    drawTitleMark(th, christmas || th.candyCane, x, y1);
    const float yc = y1 + th.titleHeight * 0.5f;
    drawTitle(th, *page, entry.page, stack.size() == 1, x, w, yc);
    const int count = static_cast<int>(page->rows.size());
    // The selection counts from 0 and the display from 1. An empty page shows "0 / 0".
    draw::drawText(counterText(count > 0 ? entry.selection + 1 : 0, count), x + w - th.padding, yc, th.textSmall, th.textDim,
             2);

    const float y2 = y1 + th.titleHeight;
    drawBreadcrumb(th, *page, x, w, y2);

    const float y3 = y2 + th.breadcrumbHeight;
    const int visible = std::min(th.rowsVisible, count);
    // At least one row high even with no rows, which gives the "(empty)" or "(no matches)" line
    // its place.
    const float panel = static_cast<float>(std::max(visible, 1)) * th.rowHeight;
    draw::drawRect(x, y3, w, panel, th.panel);
    draw::drawPicture(th.backgroundImage, x, y3, w, panel, th.backgroundImageOpacity);
    if (count == 0)
        draw::drawText(tr(page->search.empty() ? "(empty)" : "(no matches)"), x + w * 0.5f, y3 + th.rowHeight * 0.5f,
                 th.textRow, th.textMuted, 1);
    else
        drawRows(th, *page, entry, x, w, y3, panel);

    const float y4 = y3 + panel;
    // The positions form a chain: the description's height depends on its wrapped text, and the
    // footer starts where it ends. The true bottom is known only after drawFooter, so the stored
    // height and the border have to follow it.
    const float y5 = y4 + drawDescription(th, *page, entry, x, w, y4);
    const float bottom = drawFooter(th, *page, entry, x, w, y5);
    state.previousHeight = bottom - y0;
    drawBorder(th, x, y0, w, bottom, opacity);
    // Drawn last because the box lies over the title area's lower neighbours, the breadcrumb and
    // the rows, and nothing may cover it.
    if (text_entry::textEntryActive()) drawTextEntry(th, x, y0, w);
    draw::setDrawOpacity(1.0f);
}

// Puts every cache back to its starting values, so the next frame composes, wraps and fits all its
// text anew. The remembered height is 0 again too, so the first glow afterwards is only as high as
// its own margins.
void resetMenuDrawState() { state = State{}; }

}  // namespace menu_draw
