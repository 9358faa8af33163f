// The last frame's draw list as a picture: a plain evening backdrop, then every rectangle, image and
// text in draw order, blended by their alpha, written as a PNG. What a person would have seen of
// the plug-in, without the game behind it.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "internal.h"

#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace {

// Wine shows the Linux root as Z:.
constexpr const wchar_t* kFontPath = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

// Channels run from 0 to 1. Opacity is carried apart from the colour, since the canvas beneath is
// opaque and needs no alpha of its own.
struct Colour {
    float r, g, b;
};

// Rows run from the top down, one entry per pixel. `blend` checks coordinates against `width` and
// `height` alone, so `pixels` must hold exactly width * height entries before anything is painted.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;
};

// Four bytes per pixel, owned here and given back through stb's own free function. A null `rgba`
// marks a texture that couldn't be read or decoded.
struct Picture {
    int width = 0;
    int height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, stbi_image_free};
};

// Set before the attempt, so a missing or unreadable font is tried once and not read again for
// every text.
bool fontTried = false;
// `font` keeps a pointer into these bytes, so they must stay unchanged for as long as text is
// drawn.
std::vector<unsigned char> fontBytes;
stbtt_fontinfo font{};
bool fontReady = false;

// A file that can't be opened and an empty one both give an empty vector, which the callers take
// as failure.
std::vector<unsigned char> readFile(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return bytes;
    unsigned char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);
    return bytes;
}

// Loaded on the first picture with text and kept: the font never changes while the sim runs.
bool loadFont() {
    if (fontTried) return fontReady;
    fontTried = true;
    fontBytes = readFile(kFontPath);
    // The emptiness test has to come first, because stb reads the font's header straight from the
    // pointer it is given.
    fontReady =
        !fontBytes.empty() && stbtt_InitFont(&font, fontBytes.data(), stbtt_GetFontOffsetForIndex(fontBytes.data(), 0));
    return fontReady;
}

// Serves canvas, picture and glyph bitmaps alike. Both coordinates must already be in range: a
// negative one would turn into a huge index in the cast.
size_t indexOf(int x, int y, int width) {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// Moves the pixel towards the colour by the share `alpha`: 0.2 blended with 1.0 at 0.5 gives 0.6.
// The bounds test here is the only clipping, so the painters may pass spans that run off the
// canvas.
void blend(Canvas& canvas, int x, int y, const Colour& colour, float alpha) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || alpha <= 0) return;
    if (alpha > 1) alpha = 1;
    Colour& pixel = canvas.pixels[indexOf(x, y, canvas.width)];
    pixel.r += (colour.r - pixel.r) * alpha;
    pixel.g += (colour.g - pixel.g) * alpha;
    pixel.b += (colour.b - pixel.b) * alpha;
}

// Red sits in the top byte and alpha in the lowest, which `alphaOf` reads: 0xFF000080 is pure red
// at 128/255, about half opaque.
Colour colourOf(uint32_t rgba) {
    return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.0f};
}

float alphaOf(uint32_t rgba) { return static_cast<float>(rgba & 0xFF) / 255.0f; }

// Dark blue-grey overhead down to a warm dusk at the bottom.
void paintBackdrop(Canvas& canvas) {
    const Colour top{0.10f, 0.13f, 0.20f};
    const Colour bottom{0.55f, 0.36f, 0.32f};
    for (int y = 0; y < canvas.height; ++y) {
        // A canvas one row high would divide by zero here, so it takes the top colour.
        const float t = canvas.height > 1 ? static_cast<float>(y) / static_cast<float>(canvas.height - 1) : 0;
        const Colour row{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                         top.b + (bottom.b - top.b) * t};
        for (int x = 0; x < canvas.width; ++x) canvas.pixels[indexOf(x, y, canvas.width)] = row;
    }
}

// The pixels whose centres lie inside [from, to).
void pixelSpan(float from, float to, int* first, int* end) {
    *first = static_cast<int>(std::ceil(from - 0.5f));
    *end = static_cast<int>(std::ceil(to - 0.5f));
}

void paintRect(Canvas& canvas, const SimDraw& rect) {
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    int x0, x1, y0, y1;
    // Positions are fractions of the canvas. With x 0.25 and width 0.5 on 10 pixels, the edges 2.5
    // and 7.5 give first 2 and end 7, so columns 2 to 6 are filled. Rectangles meeting at the same
    // edge value neither overlap nor leave a gap, and a negative width paints nothing.
    pixelSpan(rect.x * w, (rect.x + rect.width) * w, &x0, &x1);
    pixelSpan(rect.y * h, (rect.y + rect.height) * h, &y0, &y1);
    const Colour colour = colourOf(rect.rgba);
    const float alpha = alphaOf(rect.rgba);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend(canvas, x, y, colour, alpha);
}

// Pointers into the cache stay valid while more pictures are added, because a std::map doesn't
// move its elements.
const Picture* pictureOf(int texture, std::map<int, Picture>& cache) {
    auto found = cache.find(texture);
    if (found != cache.end()) return found->second.rgba ? &found->second : nullptr;
    // The entry is made before the file is read, so a failed load leaves a null `rgba` behind and
    // later draws of that texture skip the disk.
    Picture& picture = cache[texture];
    const std::vector<unsigned char> bytes = readFile(draw::texturePath(texture));
    if (bytes.empty()) return nullptr;
    int channels = 0;
    // The closing 4 makes stb expand every picture to RGBA whatever the file holds; `sample` steps
    // through the data four bytes at a time and relies on it.
    picture.rgba.reset(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                                             &picture.height, &channels, 4));
    return picture.rgba ? &picture : nullptr;
}

// Bilinear, so that scaled icons look as smooth as the game would show them.
void sample(const Picture& picture, float u, float v, Colour* colour, float* alpha) {
    // Texel centres lie at half positions, hence the 0.5: in a picture 4 wide, u = 0.5 gives 1.5,
    // halfway between texels 1 and 2. The clamp repeats the border texels instead of reading
    // outside the picture.
    const float fx =
        std::fmin(std::fmax(u * static_cast<float>(picture.width) - 0.5f, 0.0f), static_cast<float>(picture.width - 1));
    const float fy = std::fmin(std::fmax(v * static_cast<float>(picture.height) - 0.5f, 0.0f),
                               static_cast<float>(picture.height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    // In the last column or row the neighbour is the texel itself, which keeps the reads inside
    // the data.
    const int x1 = x0 + 1 < picture.width ? x0 + 1 : x0;
    const int y1 = y0 + 1 < picture.height ? y0 + 1 : y0;
    const float ax = fx - static_cast<float>(x0);
    const float ay = fy - static_cast<float>(y0);
    float channel[4] = {};
    const unsigned char* data = picture.rgba.get();
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int x, int y) {
            return static_cast<float>(data[indexOf(x, y, picture.width) * 4 + static_cast<size_t>(c)]);
        };
        const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * ax;
        const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * ax;
        channel[c] = (top + (bottom - top) * ay) / 255.0f;
    }
    *colour = {channel[0], channel[1], channel[2]};
    *alpha = channel[3];
}

// Works backwards from each canvas pixel to a place in the picture, so enlarging leaves no holes.
// The size test also guards the divisions by `width` and `height` below.
void paintImage(Canvas& canvas, const SimDraw& image, std::map<int, Picture>& cache) {
    const Picture* picture = pictureOf(image.texture, cache);
    if (!picture || image.width <= 0 || image.height <= 0) return;
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const float left = image.x * w, top = image.y * h, width = image.width * w, height = image.height * h;
    int x0, x1, y0, y1;
    pixelSpan(left, left + width, &x0, &x1);
    pixelSpan(top, top + height, &y0, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Colour colour{};
            float alpha = 0;
            // The pixel's centre is what gets mapped: with left 10 and width 20, column 10 samples
            // u = 0.5 / 20 = 0.025.
            sample(*picture, (static_cast<float>(x) + 0.5f - left) / width,
                   (static_cast<float>(y) + 0.5f - top) / height, &colour, &alpha);
            blend(canvas, x, y, colour, alpha * image.opacity);
        }
}

// The length of the UTF-8 sequence a lead byte starts and the bits it carries; 0 for a stray byte.
int sequenceLength(unsigned char lead, char32_t* bits) {
    struct Form {
        unsigned char mask, value;
        int length;
    };
    // The mask picks the bits that tell the length and the rest are payload: 0xC3 & 0xE0 is 0xC0,
    // so two bytes, carrying 0x03. A continuation byte such as 0x80 matches no row.
    static const Form forms[] = {{0x80, 0x00, 1}, {0xE0, 0xC0, 2}, {0xF0, 0xE0, 3}, {0xF8, 0xF0, 4}};
    for (const Form& form : forms)
        if ((lead & form.mask) == form.value) {
            *bits = lead & static_cast<unsigned char>(~form.mask);
            return form.length;
        }
    return 0;
}

// Code points line by line; a broken sequence shows as U+FFFD, as a game's text renderer would.
std::vector<std::u32string> utf8Lines(const char* text) {
    // Starts with one empty line so that `back()` is valid from the first character; an empty text
    // yields that single line.
    std::vector<std::u32string> lines(1);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        char32_t code = 0;
        const int length = sequenceLength(*p++, &code);
        bool whole = length > 0;
        for (int i = 1; whole && i < length; ++i, ++p) {
            whole = (*p & 0xC0) == 0x80;
            // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9, an
            // e with an acute accent.
            if (whole) code = (code << 6) | (*p & 0x3F);
        }
        if (!whole)
            lines.back().push_back(0xFFFD);
        else if (code == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(code);
    }
    return lines;
}

// Adds up the same advances and kerning as `paintLine`, in pixels. The two must stay in step, or
// centred and right-aligned text would drift from its anchor. The font must be loaded first.
float lineWidth(const std::u32string& line, float scale) {
    float width = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(line[i]), &advance, &bearing);
        width += static_cast<float>(advance) * scale;
        if (i + 1 < line.size())
            width += static_cast<float>(stbtt_GetCodepointKernAdvance(&font, static_cast<int>(line[i]),
                                                                      static_cast<int>(line[i + 1]))) *
                     scale;
    }
    return width;
}

void paintLine(Canvas& canvas, const std::u32string& line, float penX, float baseline, float scale,
               const Colour& colour, float alpha) {
    std::vector<unsigned char> coverage;
    for (size_t i = 0; i < line.size(); ++i) {
        const int code = static_cast<int>(line[i]);
        // The pen keeps its fraction from glyph to glyph, so rounding doesn't build up along the
        // line. A pen at 10.25 draws the glyph shifted by 0.25 into a bitmap placed from column
        // 10.
        const float shiftX = penX - std::floor(penX);
        const float shiftY = baseline - std::floor(baseline);
        int x0, y0, x1, y1;
        // Takes the same scale and shift as the rasterising call below, so that the box fits the
        // bitmap exactly. `y0` is usually negative, as glyphs rise above the baseline.
        stbtt_GetCodepointBitmapBoxSubpixel(&font, code, scale, scale, shiftX, shiftY, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A space has an empty box: nothing is drawn, but the pen still moves on.
        if (gw > 0 && gh > 0) {
            coverage.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
            stbtt_MakeCodepointBitmapSubpixel(&font, coverage.data(), gw, gh, gw, scale, scale, shiftX, shiftY, code);
            const int originX = static_cast<int>(std::floor(penX)) + x0;
            const int originY = static_cast<int>(std::floor(baseline)) + y0;
            for (int y = 0; y < gh; ++y)
                for (int x = 0; x < gw; ++x) {
                    const unsigned char c = coverage[indexOf(x, y, gw)];
                    // Coverage thins the text's alpha at glyph edges: 128 of 255 at full alpha
                    // blends about half.
                    if (c) blend(canvas, originX + x, originY + y, colour, alpha * static_cast<float>(c) / 255.0f);
                }
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, code, &advance, &bearing);
        penX += static_cast<float>(advance) * scale;
        if (i + 1 < line.size())
            penX +=
                static_cast<float>(stbtt_GetCodepointKernAdvance(&font, code, static_cast<int>(line[i + 1]))) * scale;
    }
}

void paintText(Canvas& canvas, const SimDraw& text) {
    // Without the font, text is left out and the rest of the picture is still made.
    if (!loadFont() || text.size <= 0) return;
    const float h = static_cast<float>(canvas.height);
    // `size` is a fraction of the canvas height, from ascent to descent: 0.02 on 1080 rows is 21.6
    // pixels.
    const float scale = stbtt_ScaleForPixelHeight(&font, text.size * h);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    // `y` names the top of the first line, while glyphs are placed from the baseline, one ascent
    // further down.
    float baseline = text.y * h + static_cast<float>(ascent) * scale;
    // stb gives the descent as a negative number, so subtracting it adds to the step.
    const float lineStep = static_cast<float>(ascent - descent + gap) * scale;
    const Colour colour = colourOf(text.rgba);
    const float alpha = alphaOf(text.rgba);
    for (const std::u32string& line : utf8Lines(text.text)) {
        const float width = lineWidth(line, scale);
        float penX = text.x * static_cast<float>(canvas.width);
        if (text.align == 1) penX -= width / 2;
        if (text.align == 2) penX -= width;
        paintLine(canvas, line, penX, baseline, scale, colour, alpha);
        baseline += lineStep;
    }
}

// The game shows notifications as a feed of dark boxes low on the left, newest at the bottom, for
// some seconds each; the pictures show it the same way so a person sees what the player would.
constexpr double kFeedSeconds = 8.0;
// Left and width are fractions of the picture's width, the others of its height. `kFeedBottom` is
// where the lowest slot ends.
constexpr float kFeedLeft = 0.015f, kFeedBottom = 0.74f, kFeedWidth = 0.22f, kFeedLine = 0.045f, kFeedText = 0.02f;

void paintNotificationFeed(Canvas& canvas) {
    const std::vector<std::string> feed = transcript::recentNotifications(kFeedSeconds);
    float bottom = kFeedBottom;
    // Walks the list from its end and stacks upwards. Slots of 0.045 from 0.74 stay above the 0.1
    // limit for 15 boxes at most; entries beyond that aren't drawn.
    for (auto it = feed.rbegin(); it != feed.rend() && bottom > 0.1f; ++it) {
        const float top = bottom - kFeedLine;
        float textWidth = 0;
        if (loadFont()) {
            const float scale = stbtt_ScaleForPixelHeight(&font, kFeedText * static_cast<float>(canvas.height));
            for (const std::u32string& line : utf8Lines(it->c_str()))
                textWidth = std::fmax(textWidth, lineWidth(line, scale) / static_cast<float>(canvas.width));
        }
        SimDraw box{};
        box.kind = SIM_DRAW_RECT;
        box.x = kFeedLeft;
        box.y = top;
        // 0.012 is twice the text's inset of 0.006, so a long line keeps the same margin on both
        // sides. Without a font the width stays at the minimum.
        box.width = std::fmax(kFeedWidth, textWidth + 0.012f);
        box.height = kFeedLine - 0.004f;
        box.rgba = 0x101418D8u;
        paintRect(canvas, box);
        SimDraw text{};
        text.kind = SIM_DRAW_TEXT;
        text.x = kFeedLeft + 0.006f;
        // Centres the text in the box: (0.045 - 0.004 - 0.02) / 2 puts it 0.0105 below the top.
        text.y = top + (kFeedLine - 0.004f - kFeedText) / 2;
        text.size = kFeedText;
        text.rgba = 0xF0F0F0FFu;
        // Only borrows the string, which `feed` keeps alive until the box is painted.
        text.text = it->c_str();
        paintText(canvas, text);
        bottom = top;
    }
}

// stb's own file output is compiled out, so it hands over the encoded bytes here, with the open
// FILE as context.
void writeToFile(void* context, void* data, int size) {
    std::fwrite(data, 1, static_cast<size_t>(size), static_cast<FILE*>(context));
}

}  // namespace

// Paints the full width by height picture and then copies out the crop, so a region shows just
// what the full picture has there. Returns 1 when the file was written and closed, else 0.
SIM_API int sim_renderPngRegion(const wchar_t* path, int width, int height, int left, int top, int cropWidth,
                                int cropHeight) {
    if (!path || width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
    if (left < 0 || top < 0 || cropWidth <= 0 || cropHeight <= 0 || left + cropWidth > width ||
        top + cropHeight > height)
        return 0;
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    paintBackdrop(canvas);
    // Lives for this call only: a texture drawn several times is decoded once, and the next
    // picture reads it afresh.
    std::map<int, Picture> pictures;
    for (const draw::Item& item : draw::lastFrame()) {
        switch (item.draw.kind) {
            case SIM_DRAW_RECT:
                paintRect(canvas, item.draw);
                break;
            case SIM_DRAW_IMAGE:
                paintImage(canvas, item.draw, pictures);
                break;
            case SIM_DRAW_TEXT:
                paintText(canvas, item.draw);
                break;
            default:
                break;
        }
    }
    // Comes after the frame's own items, so the boxes lie on top of them.
    paintNotificationFeed(canvas);
    std::vector<unsigned char> bytes(static_cast<size_t>(cropWidth) * static_cast<size_t>(cropHeight) * 3);
    auto channel = [](float v) {
        // Clamps before the cast, as a value above 1 would wrap round to a dark byte. 0.5 becomes
        // 127.5 and rounds to 128.
        return static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
    };
    size_t out = 0;
    for (int y = top; y < top + cropHeight; ++y)
        for (int x = left; x < left + cropWidth; ++x) {
            const Colour& p = canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                            static_cast<size_t>(x)];
            bytes[out++] = channel(p.r);
            bytes[out++] = channel(p.g);
            bytes[out++] = channel(p.b);
        }
    // Opened only once the pixels are ready, so refused arguments leave an existing file
    // untouched.
    FILE* file = _wfopen(path, L"wb");
    if (!file) return 0;
    const int written = stbi_write_png_to_func(writeToFile, file, cropWidth, cropHeight, 3, bytes.data(), cropWidth * 3);
    // Closed in a statement of its own, so this happens even when encoding failed; buffered bytes
    // that can't be written out show up here.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}
