/*
 * Draws headings from one picture per character, laid out with advances, kerning and sizes read
 * from a metrics text file. The first headingFontReady call with the setting on runs load, which
 * fills the shared state and settles on ready or failed. headingWidth and drawHeading only read
 * that state, so a caller asks headingFontReady first; before a load the advances are 0 and there
 * are no pictures. Measuring and drawing step over the same bytes with the same advances and
 * kerning, which keeps aligned text in place.
 */
#include "ui/heading_font.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "ui/draw.h"

namespace {

struct HeadingGlyph {
    float advance = 0;      // font units
    float width = 0;        // picture width, font units
    int texture[2] = {-1, -1};  // layer 0 the "w" picture, layer 1 the "g" picture
};

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
// Codes 33 to 126 are 94 characters with pictures, so a font that lists each once may lack up to
// four and still count as ready.
constexpr int kNeededCharacters = 90;

// What the heading font loaded: the UI script's alone.
struct State {
    // A failure stays until resetHeadingFont, so the files are not tried and the line not logged
    // again on each call.
    int loadState = 0;  // 0 not tried, -1 failed, 1 ready
    float em = 1.0f;
    float xOffset = 0;         // how far left of the pen each picture starts, font units
    float pictureHeight = 1.0f;
    float baseline = 0;        // from a picture's top to the bottom of the em box, font units
    HeadingGlyph glyphs[kLastCode - kFirstCode + 1];
    std::map<int, float> kerning;  // (first << 8) | second -> added to the first's advance
};
State state;

const char* const kMissingLine = "Quorvane\\pricedown\\ letters missing: headings use the overlay font";

// The metrics text as tokens that remember their line, so an unknown record can skip the rest of it.
struct Token {
    std::string text;
    int line;
};

std::vector<Token> tokenize(const std::vector<std::string>& lines) {
    std::vector<Token> tokens;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        size_t i = 0;
        // The casts below matter: isspace is undefined for a negative char, which a byte above 127
        // can be.
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            const size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > start) tokens.push_back({line.substr(start, i - start), static_cast<int>(n)});
        }
    }
    return tokens;
}

// The whole token must be a finite number: "12x", "inf" and "nan" are refused, and out is then
// left as it was.
bool readFloat(const std::string& text, float* out) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool readInt(const std::string& text, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return false;
    *out = static_cast<int>(value);
    return true;
}

// The pair A, V (65, 86) gives 65 * 256 + 86 = 16726. The second code must stay below 256, or it
// would spill into the first's bits.
int kernKey(int first, int second) { return (first << 8) | second; }

float kern(unsigned char first, unsigned char second) {
    const auto found = state.kerning.find(kernKey(first, second));
    return found == state.kerning.end() ? 0.0f : found->second;
}

bool printable(unsigned char b) { return b >= kFirstCode && b <= kLastCode; }

int loadGlyphPicture(char letter, int code) {
    char name[32];
    std::snprintf(name, sizeof name, "pricedown\\%c_%03d.png", letter, code);
    return draw::loadPng(name);
}

void load() {
    // Set before any work, so every early return below leaves the load marked as failed.
    state.loadState = -1;
    const std::vector<Token> tokens = tokenize(util::readLines(util::dataDir() + L"pricedown\\metrics.txt"));
    if (tokens.empty()) {
        util::log("%s", kMissingLine);
        return;
    }
    int complete = 0;
    size_t i = 0;
    // A record takes the tokens it needs; one with a field that isn't a number is dropped along with
    // the rest of its line, like a record of a kind this reader doesn't know.
    const auto skipLine = [&](int line) {
        while (i < tokens.size() && tokens[i].line == line) ++i;
    };
    while (i < tokens.size()) {
        const Token& head = tokens[i++];
        // Counts to the end of all tokens, not of the line; a record cut short by the end of the
        // file falls through to skipLine.
        const auto fields = [&](size_t count) {
            return i + count <= tokens.size();
        };
        if (head.text == "font" && fields(4)) {
            float values[4];
            bool ok = true;
            // readFloat stands left of the && so that it runs for all four fields, and one failure
            // keeps ok false.
            for (int k = 0; k < 4; ++k) ok = readFloat(tokens[i + static_cast<size_t>(k)].text, &values[k]) && ok;
            if (!ok) {
                skipLine(head.line);
                continue;
            }
            i += 4;
            // Every size is divided by em, so a zero or negative value is replaced by 1.
            state.em = values[0] > 0 ? values[0] : 1.0f;
            state.xOffset = values[1];
            state.pictureHeight = values[2];
            state.baseline = values[3];
        } else if (head.text == "c" && fields(3)) {
            int code = 0;
            float advance = 0, width = 0;
            if (!readInt(tokens[i].text, &code) || !readFloat(tokens[i + 1].text, &advance) ||
                !readFloat(tokens[i + 2].text, &width)) {
                skipLine(head.line);
                continue;
            }
            i += 3;
            if (code < kFirstCode || code > kLastCode) continue;
            HeadingGlyph& glyph = state.glyphs[code - kFirstCode];
            glyph.advance = advance;
            glyph.width = width;
            // The space has an advance but no picture, so it is not counted as complete either.
            if (code == kFirstCode) continue;
            glyph.texture[0] = loadGlyphPicture('w', code);
            glyph.texture[1] = loadGlyphPicture('g', code);
            // A character counts only when both its layers loaded.
            if (glyph.texture[0] >= 0 && glyph.texture[1] >= 0) ++complete;
        } else if (head.text == "k" && fields(3)) {
            int first = 0, second = 0;
            float value = 0;
            if (!readInt(tokens[i].text, &first) || !readInt(tokens[i + 1].text, &second) ||
                !readFloat(tokens[i + 2].text, &value)) {
                skipLine(head.line);
                continue;
            }
            i += 3;
            state.kerning[kernKey(first & 0xFF, second & 0xFF)] = value;
        } else {
            skipLine(head.line);
        }
    }
    if (complete < kNeededCharacters) {
        util::log("%s", kMissingLine);
        return;
    }
    state.loadState = 1;
}

// Σ (advance + kerning with the next byte) over the printable bytes, in font units.
float unitsWide(const std::string& text) {
    float sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Bytes outside 32 to 126 take no room, so each byte of a multi-byte UTF-8 character is
        // skipped.
        if (!printable(b)) continue;
        sum += state.glyphs[b - kFirstCode].advance;
        if (i + 1 < text.size()) sum += kern(b, static_cast<unsigned char>(text[i + 1]));
    }
    return sum;
}

}  // namespace

namespace heading_font {

bool headingFontReady() {
    if (!globals::globals().pricedownHeadings) return false;
    if (state.loadState == 0) load();
    return state.loadState == 1;
}

float headingWidth(const std::string& text, float size) {
    // Size is a fraction of H, and dividing by W / H makes the result a fraction of W. With em
    // 1000, size 0.05 and 500 units at 1920 x 1080: 0.025 of H is 27 pixels, or about 0.0141 of W.
    return (size / state.em) * unitsWide(text) / draw::aspectRatio();
}

void drawHeading(const std::string& text, float x, float centreY, float size, int layer, float opacity, int align) {
    // Any layer other than 1 draws the "w" pictures.
    const int set = layer == 1 ? 1 : 0;
    const float c = size / state.em;
    const float b = c / draw::aspectRatio();
    float pen = x;
    if (align == 2) pen -= headingWidth(text, size);
    if (align == 1) pen -= headingWidth(text, size) * 0.5f;
    // baseline - em / 2 is the distance from a picture's top to the em box's middle, which lands
    // on centreY. With em 1000, baseline 800, size 0.05 and centreY 0.5, top is 0.5 - 300 *
    // 0.00005 = 0.485 before snapping. Snapped once, so all letters share a pixel row.
    const float top = draw::snapY(centreY - (state.baseline - state.em * 0.5f) * c);
    const float alpha = opacity * draw::drawOpacity();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (!printable(ch)) continue;
        const HeadingGlyph& glyph = state.glyphs[ch - kFirstCode];
        // A character without a picture in this layer is left out, but the pen still moves by its
        // advance, so the rest of the text stays where headingWidth measured it.
        if (glyph.texture[set] >= 0)
            drawImage(glyph.texture[set], pen - state.xOffset * b, top, b * glyph.width, state.pictureHeight * c,
                      alpha);
        float step = glyph.advance;
        if (i + 1 < text.size()) step += kern(ch, static_cast<unsigned char>(text[i + 1]));
        pen += step * b;
    }
}

// Also clears a failed load, so the next headingFontReady call with the setting on reads the files
// again.
void resetHeadingFont() { state = State{}; }

}  // namespace heading_font
