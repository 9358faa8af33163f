// Drawing. Sections: state and text measuring; the window, colours, rectangles, text and pictures;
// gradients; decoding, fitting and wrapping text.
#include "ui/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "game/nearby.h"
#include "ui/theme.h"

// ---- state and text measuring -------------------------------------------------------------------

namespace {

// A gradient has at most this many bands (drawGradientH's cap, the larger of the two).
constexpr int kMostBands = 40;
constexpr int kKeptGradients = 8;
constexpr int kKeptGradientRects = 16;

// The band colours of one pair of end colours in k bands, kept because the menu draws the same few
// gradients every frame.
struct BandColours {
    uint32_t c1 = 0, c2 = 0;
    int k = 0;  // 0: nothing kept yet
    uint32_t colours[kMostBands] = {};
};

// One rectangle as the host is handed it: snapped to whole pixels, its alpha faded.
struct HostRect {
    float x = 0, y = 0, w = 0, h = 0;
    uint32_t colour = 0;
};

// Everything a gradient's host rectangles follow from; compared bit for bit, so -0 and NaN stay keys of
// their own. No padding, so memcmp compares nothing but the fields.
struct GradientKey {
    float x = 0, y = 0, w = 0, h = 0;
    uint32_t c1 = 0, c2 = 0;
    float windowW = 0, windowH = 0, opacity = 0;
    uint32_t vertical = 0;
};

// A gradient's host rectangles, kept whole because the menu draws the same few gradients at the same
// places every frame: while nothing of the key changes, drawing it again only hands them over.
struct GradientRects {
    bool filled = false;
    GradientKey key;
    int count = 0;
    HostRect rects[kMostBands];
};

// What drawing keeps between calls: the UI script's alone.
struct State {
    // The client size in pixels; the menu step measures the game window every half second.
    float windowW = 1920.0f;
    float windowH = 1080.0f;
    // Below 1 only while the menu draws itself fading in or out.
    float opacity = 1.0f;
    BandColours gradients[kKeptGradients];
    int nextGradient = 0;  // the one filled next when none matches
    GradientRects gradientRects[kKeptGradientRects];
    int nextGradientRects = 0;  // the one filled next when none matches
    int lastGradientRects = kKeptGradientRects - 1;  // the one found or filled last
};
State state;

// Advances in em of the printable ASCII characters 32 to 126, measured from the overlay's font.
constexpr float kAsciiAdvance[95] = {
    0.275f, 0.313f, 0.459f, 0.592f, 0.563f, 0.851f, 0.833f, 0.272f, 0.347f, 0.347f,  // space ! " # $ % & ' ( )
    0.442f, 0.699f, 0.253f, 0.403f, 0.253f, 0.425f, 0.563f, 0.563f, 0.563f, 0.563f,  // * + , - . / 0 1 2 3
    0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.563f, 0.253f, 0.253f, 0.699f, 0.699f,  // 4 5 6 7 8 9 : ; < =
    0.699f, 0.441f, 0.954f, 0.684f, 0.618f, 0.622f, 0.725f, 0.523f, 0.509f, 0.703f,  // > ? @ A B C D E F G
    0.747f, 0.300f, 0.416f, 0.626f, 0.498f, 0.937f, 0.776f, 0.757f, 0.596f, 0.757f,  // H I J K L M N O P Q
    0.635f, 0.551f, 0.565f, 0.711f, 0.652f, 0.981f, 0.633f, 0.589f, 0.595f, 0.347f,  // R S T U V W X Y Z [
    0.417f, 0.347f, 0.699f, 0.415f, 0.299f, 0.528f, 0.609f, 0.474f, 0.609f, 0.535f,  // \ ] ^ _ ` a b c d e
    0.360f, 0.609f, 0.590f, 0.270f, 0.270f, 0.538f, 0.270f, 0.898f, 0.592f, 0.603f,  // f g h i j k l m n o
    0.609f, 0.609f, 0.381f, 0.435f, 0.372f, 0.592f, 0.521f, 0.772f, 0.521f, 0.520f,  // p q r s t u v w x y
    0.470f, 0.347f, 0.297f, 0.347f, 0.699f,                                          // z { | } ~
};

// The advance of a character the table and the few named ones don't cover.
constexpr float kOtherAdvance = 0.567f;

// std::round and std::trunc are library calls in this build and the drawing makes thousands of them a
// frame; these two give the same float as those for every input (signed zeros, halves, NaN and all).
constexpr float kAllWholeFrom = 8388608.0f;  // 2^23: every float of this size is a whole number

float truncated(float v) {
    // The drawing's values are mostly above zero, where the whole part needs no sign put back.
    if (v > 0.0f && v < kAllWholeFrom) return static_cast<float>(static_cast<int32_t>(v));
    if (!(std::fabs(v) < kAllWholeFrom)) return v;
    return std::copysign(static_cast<float>(static_cast<int32_t>(v)), v);
}

// rounded for what is not above zero and below 2^23: zero, negative, huge or NaN.
float roundedRest(float v) {
    if (!(std::fabs(v) < kAllWholeFrom)) return v;
    return truncated(v + std::copysign(0.5f, v));
}

// As this build's std::round does it: a half added away from zero, then truncated (so 0.49999997,
// whose sum is 1 in a float, goes to 1). Small enough to be inlined where every rectangle snaps.
inline float rounded(float v) {
    if (v > 0.0f && v < kAllWholeFrom) return static_cast<float>(static_cast<int32_t>(v + 0.5f));
    return roundedRest(v);
}

// The factor from em to client-width fractions at a text size.
float emToWidth(float size) { return 1.02f * size * state.windowH / state.windowW; }

// The alpha byte that opacity leaves of a colour's own; 0 means nothing is drawn.
uint32_t fadedAlpha(uint32_t colour) {
    // At full opacity the sum below is a whole alpha and a half: what it truncates to.
    if (state.opacity == 1.0f) return colour & 0xFFu;
    const float a = truncated(static_cast<float>(colour & 0xFFu) * state.opacity + 0.5f);
    return a <= 0.0f ? 0u : std::min(static_cast<uint32_t>(a), 255u);
}

// drawRect's rectangle as the host gets it; false when its faded alpha leaves nothing to draw.
bool hostRect(float x, float y, float w, float h, uint32_t colour, HostRect& out) {
    const uint32_t a = fadedAlpha(colour);
    if (a == 0) return false;
    const float left = rounded(state.windowW * x) / state.windowW;
    const float top = rounded(state.windowH * y) / state.windowH;
    const float right = rounded(state.windowW * (x + w)) / state.windowW;
    const float bottom = rounded(state.windowH * (y + h)) / state.windowH;
    out.x = left;
    out.y = top;
    out.w = right > left ? right - left : 1.0f / state.windowW;
    out.h = bottom > top ? bottom - top : 1.0f / state.windowH;
    out.colour = (colour & 0xFFFFFF00u) | a;
    return true;
}

uint8_t channel(uint32_t colour, int shift) { return static_cast<uint8_t>((colour >> shift) & 0xFFu); }

// The decoder over raw bytes, so the wrap can decode one character cut out of a word.
uint32_t decodeAt(const char* text, size_t length, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i])); };
    const uint32_t b = byte(pos);
    if ((b & 0xE0u) == 0xC0u && pos + 1 < length) {
        const uint32_t code = ((b & 0x1Fu) << 6) | (byte(pos + 1) & 0x3Fu);
        pos += 2;
        return code;
    }
    if ((b & 0xF0u) == 0xE0u && pos + 2 < length) {
        const uint32_t code = ((b & 0x0Fu) << 12) | ((byte(pos + 1) & 0x3Fu) << 6) | (byte(pos + 2) & 0x3Fu);
        pos += 3;
        return code;
    }
    if ((b & 0xF8u) == 0xF0u && pos + 3 < length) {
        const uint32_t code = ((b & 0x07u) << 18) | ((byte(pos + 1) & 0x3Fu) << 12) |
                              ((byte(pos + 2) & 0x3Fu) << 6) | (byte(pos + 3) & 0x3Fu);
        pos += 4;
        return code;
    }
    pos += 1;
    return b;
}

// glyphAdvance of a byte below 128, which decodes to itself: the table's, or what a control
// character or DEL gets.
float asciiAdvance(unsigned char byte) {
    return byte >= 32 && byte <= 126 ? kAsciiAdvance[byte - 32] : kOtherAdvance;
}

// The advance of the character at pos; pos moves past it. ASCII, nearly every text, skips the decoder.
float advanceAt(const char* text, size_t length, size_t& pos) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return asciiAdvance(byte);
    }
    return draw::glyphAdvance(decodeAt(text, length, pos));
}

float advanceSum(const char* text, size_t length) {
    float sum = 0.0f;
    for (size_t pos = 0; pos < length;) sum += advanceAt(text, length, pos);
    return sum;
}

void hostText(const char* text, float x, float y, float size, uint32_t colour, int align) {
    if (text == nullptr || text[0] == '\0') return;
    const uint32_t a = fadedAlpha(colour);
    if (a == 0) return;
    const float nudge = globals::globals().textNudge;
    ::drawText(text, x, y - (0.74f - nudge) * size, size, (colour & 0xFFFFFF00u) | a, align);
}

// The bytes one character of a word takes by its lead byte, as the wrap counts them.
size_t charLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0u) == 0xC0u) return 2;
    if ((lead & 0xF0u) == 0xE0u) return 3;
    return 4;
}

bool isWide(uint32_t code) { return (code >= 0x1100u && code <= 0x115Fu) || code > 0x2E7Fu; }

// The line builder of wrapText.
struct Wrapper {
    float maxWidth;
    float size;
    size_t maxLines;
    std::vector<std::string> lines;
    std::string line;
    bool complete = false;

    void append(const std::string& unit, bool withSpace) {
        if (complete) return;
        if (line.empty()) {
            line = unit;
            return;
        }
        std::string candidate = line;
        if (withSpace) candidate += ' ';
        candidate += unit;
        if (draw::textWidth(candidate, size) <= maxWidth) {
            line = std::move(candidate);
            return;
        }
        lines.push_back(std::move(line));
        line = unit;
        if (lines.size() >= maxLines) complete = true;
    }

    // Narrow characters of one word go on as one unit when they fit a line, else one by one; only the
    // word's first unit is joined with a space.
    void flush(std::string& pending, bool& firstUnit) {
        if (pending.empty()) return;
        if (draw::textWidth(pending, size) <= maxWidth) {
            append(pending, firstUnit);
            firstUnit = false;
        } else {
            for (size_t pos = 0; pos < pending.size();) {
                const size_t n = std::min(charLength(static_cast<unsigned char>(pending[pos])), pending.size() - pos);
                append(pending.substr(pos, n), firstUnit);
                firstUnit = false;
                pos += n;
            }
        }
        pending.clear();
    }

    void word(const std::string& text) {
        bool firstUnit = true;
        std::string pending;
        for (size_t pos = 0; pos < text.size();) {
            const size_t n = std::min(charLength(static_cast<unsigned char>(text[pos])), text.size() - pos);
            size_t at = 0;
            const uint32_t code = decodeAt(text.data() + pos, n, at);
            if (isWide(code)) {
                flush(pending, firstUnit);
                append(text.substr(pos, n), firstUnit);
                firstUnit = false;
            } else {
                pending.append(text, pos, n);
            }
            pos += n;
        }
        flush(pending, firstUnit);
    }
};

}  // namespace

// ---- the window, colours, rectangles, text and pictures -----------------------------------------

namespace draw {

void setWindowSize(float width, float height) {
    state.windowW = width;
    state.windowH = height;
    nearby::setScreenAspect(width / height);
}

float windowWidth() { return state.windowW; }

float windowHeight() { return state.windowH; }

float drawOpacity() { return state.opacity; }

void setDrawOpacity(float value) { state.opacity = value; }

void resetDrawState() { state = State{}; }

float pxToX(float px) { return px / state.windowW; }

float pxToY(float px) { return px / state.windowH; }

float snapX(float x) { return rounded(state.windowW * x) / state.windowW; }

float snapY(float y) { return rounded(state.windowH * y) / state.windowH; }

float aspectRatio() { return state.windowW / state.windowH; }

uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0xFFFFFF00u) | (alpha & 0xFFu); }

uint32_t lerpColor(uint32_t a, uint32_t b, float t) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = channel(a, shift), cb = channel(b, shift);
        const float v = truncated(ca + (cb - ca) * t + 0.5f);
        result |= static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) << shift;
    }
    return result;
}

void drawRect(float x, float y, float w, float h, uint32_t colour) {
    HostRect rect;
    if (hostRect(x, y, w, h, colour, rect)) ::drawRect(rect.x, rect.y, rect.w, rect.h, rect.colour);
}

void drawText(const std::string& text, float x, float y, float size, uint32_t colour, int align) {
    hostText(text.c_str(), x, y, size, colour, align);
}

void drawText(const char* text, float x, float y, float size, uint32_t colour, int align) {
    hostText(text, x, y, size, colour, align);
}

void drawTextShadowed(const std::string& text, float x, float y, float size, uint32_t colour, int align) {
    drawText(text, x + pxToX(1.0f), y + pxToY(1.0f), size, theme::theme().textShadow, align);
    drawText(text, x, y, size, colour, align);
}

void drawPicture(int texture, float x, float y, float w, float h, float pictureOpacity) {
    if (texture < 0) return;
    ::drawImage(texture, x, y, w, h, pictureOpacity * state.opacity);
}

int gradientSteps(uint32_t c1, uint32_t c2, int pixels, int cap) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8) d = std::max(d, std::abs(channel(c1, shift) - channel(c2, shift)));
    return std::max(1, std::min({pixels, cap, (d + 2) / 3}));
}

}  // namespace draw

// ---- gradients ----------------------------------------------------------------------------------

namespace {

// The colour of band i of k: each channel at the band's middle.
uint32_t bandColour(uint32_t c1, uint32_t c2, int i, int k) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(k);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = channel(c1, shift), b = channel(c2, shift);
        result |= static_cast<uint32_t>(std::clamp(truncated(a + (b - a) * t + 0.5f), 0.0f, 255.0f)) << shift;
    }
    return result;
}

// The colours of the k bands from c1 to c2, worked out once while they stay among the kept ones.
const uint32_t* bandColours(uint32_t c1, uint32_t c2, int k) {
    for (const BandColours& kept : state.gradients)
        if (kept.k == k && kept.c1 == c1 && kept.c2 == c2) return kept.colours;
    BandColours& fresh = state.gradients[state.nextGradient];
    state.nextGradient = (state.nextGradient + 1) % kKeptGradients;
    fresh.c1 = c1;
    fresh.c2 = c2;
    fresh.k = k;
    for (int i = 0; i < k; ++i) fresh.colours[i] = bandColour(c1, c2, i, k);
    return fresh.colours;
}

// Whole-pixel bands along one axis; `band` takes one by its start and length (window fractions).
template <typename Band>
void gradient(float start, float length, float pixelsPerUnit, uint32_t c1, uint32_t c2, int cap, Band band) {
    const int p0 = static_cast<int>(rounded(pixelsPerUnit * start));
    const int p1 = static_cast<int>(rounded(pixelsPerUnit * (start + length)));
    int n = p1 - p0;
    if (n < 2) n = 1;
    const int k = draw::gradientSteps(c1, c2, n, std::min(cap, kMostBands));
    const uint32_t* colours = bandColours(c1, c2, k);
    for (int i = 0; i < k; ++i) {
        const int from = p0 + (i * n) / k;
        const int to = p0 + ((i + 1) * n) / k;
        band(static_cast<float>(from) / pixelsPerUnit, static_cast<float>(to - from) / pixelsPerUnit, colours[i]);
    }
}

// The host rectangles of the gradient the key names, worked out when no kept one matches. A frame
// draws its gradients in the order the last one did, so the search starts after the last one found.
const GradientRects& gradientRects(const GradientKey& key) {
    for (int n = 1; n <= kKeptGradientRects; ++n) {
        const int at = (state.lastGradientRects + n) % kKeptGradientRects;
        const GradientRects& kept = state.gradientRects[at];
        if (kept.filled && std::memcmp(&kept.key, &key, sizeof key) == 0) {
            state.lastGradientRects = at;
            return kept;
        }
    }
    state.lastGradientRects = state.nextGradientRects;
    GradientRects& fresh = state.gradientRects[state.nextGradientRects];
    state.nextGradientRects = (state.nextGradientRects + 1) % kKeptGradientRects;
    fresh.filled = true;
    fresh.key = key;
    fresh.count = 0;
    const auto keep = [&](float x, float y, float w, float h, uint32_t colour) {
        if (hostRect(x, y, w, h, colour, fresh.rects[fresh.count])) ++fresh.count;
    };
    if (key.vertical)
        gradient(key.y, key.h, state.windowH, key.c1, key.c2, 32,
                 [&](float by, float bh, uint32_t colour) { keep(key.x, by, key.w, bh, colour); });
    else
        gradient(key.x, key.w, state.windowW, key.c1, key.c2, 40,
                 [&](float bx, float bw, uint32_t colour) { keep(bx, key.y, bw, key.h, colour); });
    return fresh;
}

void drawGradient(float x, float y, float w, float h, uint32_t c1, uint32_t c2, bool vertical) {
    const GradientKey key{x, y, w, h, c1, c2, state.windowW, state.windowH, state.opacity, vertical ? 1u : 0u};
    const GradientRects& bands = gradientRects(key);
    for (int i = 0; i < bands.count; ++i) {
        const HostRect& r = bands.rects[i];
        ::drawRect(r.x, r.y, r.w, r.h, r.colour);
    }
}

}  // namespace

namespace draw {

void drawGradientH(float x, float y, float w, float h, uint32_t left, uint32_t right) {
    drawGradient(x, y, w, h, left, right, false);
}

void drawGradientV(float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    drawGradient(x, y, w, h, top, bottom, true);
}

// ---- decoding, fitting and wrapping text --------------------------------------------------------

uint32_t decodeUtf8(const std::string& text, size_t& pos) {
    if (pos >= text.size()) {
        ++pos;
        return 0;
    }
    return decodeAt(text.data(), text.size(), pos);
}

float glyphAdvance(uint32_t cp) {
    if (cp >= 32 && cp <= 126) return kAsciiAdvance[cp - 32];
    if ((cp >= 0x1100u && cp <= 0x115Fu) || cp == 0x2014u || cp >= 0x2E80u) return 1.0f;
    switch (cp) {
        case 0x00A0u: return 0.275f;
        case 0x00B0u: return 0.379f;
        case 0x2013u: return 0.5f;
        case 0x2026u: return 0.852f;
        case 0x2039u:
        case 0x203Au: return 0.335f;
        default: return kOtherAdvance;
    }
}

float textWidth(std::string_view text, float size) { return advanceSum(text.data(), text.size()) * emToWidth(size); }

std::string fitText(const std::string& text, float maxWidth, float size) {
    if (textWidth(text, size) <= maxWidth) return text;
    std::string result;
    fitTextInto(text, maxWidth, size, result);
    return result;
}

void fitTextInto(std::string_view text, float maxWidth, float size, std::string& out) {
    if (textWidth(text, size) <= maxWidth) {
        out.assign(text);
        return;
    }
    const float avail = std::max(maxWidth - textWidth("...", size), 0.0f);
    const float factor = emToWidth(size);
    float width = 0.0f;
    size_t end = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t next = pos;
        width += advanceAt(text.data(), text.size(), next) * factor;
        if (width > avail) break;
        end = pos = next;
    }
    out.assign(text.substr(0, end));
    out += "...";
}

std::vector<std::string> wrapText(const std::string& text, float maxWidth, float size, size_t maxLines) {
    Wrapper wrapper{maxWidth, size, maxLines, {}, {}, false};
    for (const std::string& piece : util::split(text, ' '))
        if (!piece.empty()) wrapper.word(piece);
    if (!wrapper.complete && !wrapper.line.empty()) wrapper.lines.push_back(std::move(wrapper.line));
    if (wrapper.complete && !wrapper.lines.empty())
        wrapper.lines.back() = fitText(wrapper.lines.back() + " ...", maxWidth, size);
    for (std::string& line : wrapper.lines) line = fitText(line, maxWidth, size);
    return wrapper.lines;
}

bool hasNonAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 127) return true;
    return false;
}

float decorationTime(bool on) {
    if (!on) return 0.0f;
    return static_cast<float>(std::floor(util::nowSeconds() * 20.0) / 20.0);
}

int loadPng(const std::string& relativePath) {
    const std::wstring path = util::dataDir() + util::toWide(relativePath);
    // The host reads the file itself: it must not be handed a device or a folder.
    if (!util::isRegularFile(path)) return -1;
    const int texture = ::createTexture(util::toUtf8(path).c_str());
    return texture < 0 ? -1 : texture;
}

}  // namespace draw
