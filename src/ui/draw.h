#pragma once
// The thin layer between the menu's drawing and the host's drawing calls. Positions and sizes are
// fractions of the game window's client area (x of its width W, y of its height H, origin top left),
// text sizes fractions of H, colours 0xRRGGBBAA. Text widths come from a built-in advance table, so
// shortening and wrapping never ask the host. HUD drawers of every feature use the same helpers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draw {

// The game window's client size in pixels that every conversion uses (1920 x 1080 until measured);
// the menu step sets it when it measures the window.
void setWindowSize(float width, float height);
// The client width W in pixels.
float windowWidth();
// The client height H in pixels.
float windowHeight();

// The alpha factor of drawRect, drawText and drawPicture: 1 outside the menu's own drawing.
float drawOpacity();
// Only the menu's drawing sets it, and puts 1 back when it is done.
void setDrawOpacity(float opacity);
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetDrawState();

// px / W.
float pxToX(float px);
// px / H.
float pxToY(float px);
// x moved onto the nearest whole pixel column.
float snapX(float x);
// y moved onto the nearest whole pixel row.
float snapY(float y);
// W / H.
float aspectRatio();

// The colour with its alpha byte replaced.
uint32_t withAlpha(uint32_t colour, uint32_t alpha);
// Each channel byte moved from a toward b by t (0 gives a, 1 gives b).
uint32_t lerpColor(uint32_t a, uint32_t b, float t);

// A filled rectangle snapped to whole pixels and at least one pixel wide and high, its alpha scaled
// by drawOpacity; nothing when the scaled alpha is 0.
void drawRect(float x, float y, float w, float h, uint32_t colour);
// A text whose vertical centre line is y (align 0 left, 1 centre, 2 right of x), alpha scaled by
// drawOpacity; nothing for an empty text or a scaled alpha of 0.
void drawText(const std::string& text, float x, float y, float size, uint32_t colour, int align);
// drawText for a text that is already NUL-terminated somewhere, without making a std::string of it.
void drawText(const char* text, float x, float y, float size, uint32_t colour, int align);
// drawText with the theme's text shadow one pixel right and down first.
void drawTextShadowed(const std::string& text, float x, float y, float size, uint32_t colour, int align);
// A picture stretched over the rectangle at opacity x drawOpacity; nothing for a texture below 0.
void drawPicture(int texture, float x, float y, float w, float h, float opacity);

// How many bands a gradient needs: one per three levels of the largest channel difference, at least
// 1 and at most min(pixels, cap).
int gradientSteps(uint32_t c1, uint32_t c2, int pixels, int cap);
// A left-to-right gradient in at most 40 bands.
void drawGradientH(float x, float y, float w, float h, uint32_t left, uint32_t right);
// A top-to-bottom gradient in at most 32 bands.
void drawGradientV(float x, float y, float w, float h, uint32_t top, uint32_t bottom);

// The code point at pos (lenient: a malformed byte is its own code); pos moves past it, at least one
// byte.
uint32_t decodeUtf8(const std::string& text, size_t& pos);
// The width of a character in em.
float glyphAdvance(uint32_t codepoint);
// Width of the text at the size, as a fraction of W.
float textWidth(std::string_view text, float size);
// The text shortened with "..." to fit maxWidth; unchanged when it fits.
std::string fitText(const std::string& text, float maxWidth, float size);
// fitText into a string the caller keeps: drawn every frame, it reuses the string's room.
void fitTextInto(std::string_view text, float maxWidth, float size, std::string& out);
// The text broken into lines no wider than maxWidth: at spaces, and between any two wide (CJK)
// characters or inside a word too long for a line; past maxLines the last line ends with "...".
std::vector<std::string> wrapText(const std::string& text, float maxWidth, float size, size_t maxLines);
// The text holds a byte above 127.
bool hasNonAscii(const std::string& text);

// The time the decorations animate with, in steps of 1/20 s; 0 (standing still) when off.
float decorationTime(bool on);
// The host texture of a PNG under the data folder (path relative to it, UTF-8); -1 when it is no
// regular file (missing, a folder, a device) or the host refused it.
int loadPng(const std::string& relativePath);

}  // namespace draw
