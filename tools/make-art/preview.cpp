// Looking at the pictures where they will be seen: the banner and title bar composed from the files
// just written, placed and sized the way the menu places them (banner 0.088 of the window's height,
// menu 0.25 of its width, logo at 0.7 of the banner, holiday lights, holly, snow cap and stripe,
// title in the heading font). Only for people checking the art; nothing here is shipped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "art.h"

namespace art {
namespace {

// W and H drive the layout, while the canvas may be only a crop of that window. The clip rectangle
// stays in force until it is set again; rect() and image() obey it, gradientV() does not.
struct Screen {
    int W, H;  // the game window the layout is computed for
    Image canvas;
    // Clip rectangle in canvas pixels.
    float cx0 = 0, cy0 = 0, cx1 = 1e9f, cy1 = 1e9f;
    // One bilinear tap per pixel, as a renderer without mipmaps filters: shows how shrinking hurts.
    bool plainFilter = false;
};

float overlap(float a0, float a1, float b0, float b1) { return std::max(0.f, std::min(a1, b1) - std::max(a0, b0)); }

// Colour is packed as 0xRRGGBBAA. Edge pixels are weighted by the area covered, so fractional
// positions stay smooth: x = 10.25 with w = 2 paints columns 10, 11 and 12 at 0.75, 1 and 0.25.
void rect(Screen& s, float x, float y, float w, float h, uint32_t rgba) {
    Colour c = hex(rgba >> 8);
    float a = (rgba & 0xFF) / 255.f;
    float x0 = std::max(x, s.cx0), y0 = std::max(y, s.cy0), x1 = std::min(x + w, s.cx1), y1 = std::min(y + h, s.cy1);
    for (int py = std::max(0, int(std::floor(y0))); py < std::min(s.canvas.h, int(std::ceil(y1))); ++py)
        for (int px = std::max(0, int(std::floor(x0))); px < std::min(s.canvas.w, int(std::ceil(x1))); ++px)
            s.canvas.over(px, py, c, a * overlap(px, px + 1.f, x0, x1) * overlap(py, py + 1.f, y0, y1));
}

void gradientV(Screen& s, float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    // Row by row rather than in the menu's bands: overlapping soft band edges would show as seams here.
    for (int py = std::max(0, int(y)); py < std::min(s.canvas.h, int(std::ceil(y + h))); ++py) {
        // Samples at the row's centre. The shift drops the alpha byte of both colours, and each
        // row is painted fully opaque.
        Colour c = mix(hex(top >> 8), hex(bottom >> 8), clamp01((py + 0.5f - y) / h));
        for (int px = std::max(0, int(x)); px < std::min(s.canvas.w, int(std::ceil(x + w))); ++px) s.canvas.over(px, py, c, 1.f);
    }
}

// Draws a picture over a pixel rectangle, averaging several taps per pixel when it is shrunk.
void image(Screen& s, const Loaded& pic, float x, float y, float w, float h, float opacity) {
    if (!pic.ok() || w <= 0 || h <= 0) return;
    // Taps per axis follow the stronger of the two reductions: 256 pixels drawn 100 wide need
    // ceil(2.56) = 3, so 9 samples per pixel. The cap of 8 bounds the cost.
    int taps = s.plainFilter ? 1 : std::clamp(int(std::ceil(std::max(pic.w / w, pic.h / h))), 1, 8);
    int px0 = std::max(0, int(std::floor(std::max(x, s.cx0)))), px1 = std::min(s.canvas.w, int(std::ceil(std::min(x + w, s.cx1))));
    int py0 = std::max(0, int(std::floor(std::max(y, s.cy0)))), py1 = std::min(s.canvas.h, int(std::ceil(std::min(y + h, s.cy1))));
    // Repeats the border pixels, since the bilinear neighbours below can lie one step outside the
    // picture.
    auto fetch = [&](int u, int v) { return pic.px[size_t(std::clamp(v, 0, pic.h - 1)) * pic.w + std::clamp(u, 0, pic.w - 1)]; };
    for (int py = py0; py < py1; ++py)
        for (int px = px0; px < px1; ++px) {
            Pixel acc;
            float n = 0;
            for (int j = 0; j < taps; ++j)
                for (int i = 0; i < taps; ++i) {
                    float sx = px + (i + 0.5f) / taps, sy = py + (j + 0.5f) / taps;
                    // A skipped tap adds nothing but still counts in n, so a pixel only half
                    // inside the rectangle gets half the opacity. This softens both picture edges
                    // and clip edges.
                    if (sx < x || sx >= x + w || sy < y || sy >= y + h || sx < s.cx0 || sx >= s.cx1 || sy < s.cy0 || sy >= s.cy1) continue;
                    // The half pixel moves from edge to centre coordinates: at natural size the
                    // first pixel's centre, 0.5 in, maps to u = 0 and reads column 0 unmixed.
                    float u = (sx - x) / w * pic.w - 0.5f, v = (sy - y) / h * pic.h - 0.5f;
                    int iu = int(std::floor(u)), iv = int(std::floor(v));
                    float fu = u - iu, fv = v - iv;
                    Pixel a = fetch(iu, iv), b = fetch(iu + 1, iv), c = fetch(iu, iv + 1), d = fetch(iu + 1, iv + 1);
                    auto bl = [&](float Pixel::* ch) { return lerp(lerp(a.*ch, b.*ch, fu), lerp(c.*ch, d.*ch, fu), fv); };
                    acc.r += bl(&Pixel::r), acc.g += bl(&Pixel::g), acc.b += bl(&Pixel::b), acc.a += bl(&Pixel::a);
                }
            n = float(taps * taps);
            // Blends by hand because the averaged sample is already premultiplied, and Image::over
            // expects a straight colour and would multiply by alpha again.
            Pixel& o = s.canvas.at(px, py);
            float k = opacity / n;
            float keep = 1.f - acc.a * k;
            o.r = acc.r * k + o.r * keep, o.g = acc.g * k + o.g * keep, o.b = acc.b * k + o.b * keep, o.a = acc.a * k + o.a * keep;
        }
}

// The heading font as the menu reads it.
struct Heading {
    float em = 1, xOffset = 0, height = 1, baseline = 0;
    // Indexed directly by character code, so codes run up to 126.
    float advance[127] = {}, width[127] = {};
    // First index 0 is the white letter, 1 its outline and shadow; this is the layerIndex that
    // heading() takes.
    Loaded pics[2][127];
    // Keyed by (first << 8) | second: the pair A (65), V (86) is stored under 16726.
    std::map<int, float> kern;
    int complete = 0;
};

// The first word of each line picks its meaning, and lines with another first word, such as the #
// comments, fall through unread. The pictures are loaded from the same folder as the metrics.
bool loadHeading(const std::string& dir, Heading* f) {
    std::ifstream in(dir + "/metrics.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "font") {
            ls >> f->em >> f->xOffset >> f->height >> f->baseline;
        } else if (key == "c") {
            int c;
            float a, w;
            ls >> c >> a >> w;
            // Keeps c within the arrays of 127 entries.
            if (c < 32 || c > 126) continue;
            f->advance[c] = a, f->width[c] = w;
            // The space has an advance but no picture, so it does not count towards complete
            // either.
            if (c == 32) continue;
            char name[32];
            std::snprintf(name, sizeof name, "/w_%03d.png", c);
            f->pics[0][c] = loadPng(dir + name);
            std::snprintf(name, sizeof name, "/g_%03d.png", c);
            f->pics[1][c] = loadPng(dir + name);
            if (f->pics[0][c].ok() && f->pics[1][c].ok()) ++f->complete;
        } else if (key == "k") {
            int a, b;
            float k;
            ls >> a >> b >> k;
            f->kern[(a << 8) | b] = k;
        }
    }
    // Codes 33 to 126 make 94 pictured characters, so up to four may be missing before the font is
    // refused.
    return f->complete >= 90;
}

float kernOf(const Heading& f, const std::string& t, size_t i) {
    if (i + 1 >= t.size()) return 0;
    // The casts stop bytes above 127 from turning negative where char is signed, which would spoil
    // the key.
    auto it = f.kern.find((int(uint8_t(t[i])) << 8) | uint8_t(t[i + 1]));
    return it == f.kern.end() ? 0 : it->second;
}

// Adds up the same advances and pair adjustments by which heading() moves its pen, so the two must
// change together. It grows in proportion to sizePx, which menuTop() relies on when it shrinks a
// long title.
float headingWidthPx(const Heading& f, const std::string& t, float sizePx) {
    float sum = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (uint8_t(t[i]) >= 32 && uint8_t(t[i]) <= 126) sum += f.advance[uint8_t(t[i])] + kernOf(f, t, i);
    return sum * sizePx / f.em;
}

// sizePx: the text size in pixels of the window's height; the em box is centred on cy.
void heading(Screen& s, const Heading& f, const std::string& t, float x, float cy, float sizePx, int layerIndex) {
    float c = sizePx / f.em;
    // Puts the baseline half an em below cy, so the capitals are centred on it. Rounding starts
    // the pictures on a whole pixel row.
    float top = std::round(cy - (f.baseline - f.em * 0.5f) * c);
    float pen = x;
    for (size_t i = 0; i < t.size(); ++i) {
        int b = uint8_t(t[i]);
        if (b < 32 || b > 126) continue;
        // Each picture keeps xOffset pixels of room left of the pen for outline and shadow, so it
        // is drawn that much further left.
        if (b != 32) image(s, f.pics[layerIndex][b], pen - f.xOffset * c, top, f.width[b] * c, f.height * c, 1.f);
        pen += (f.advance[b] + kernOf(f, t, i)) * c;
    }
}

// A hash rather than a generator: the same n gives the same value, roughly 0 to 1, so a flake or
// star keeps its traits from one t to another without stored state.
float noise(float n) {
    float v = std::sin(n * 12.9898f) * 43758.547f;
    return v - std::floor(v);
}
float fract(float v) { return v - std::floor(v); }

struct Holiday {
    Loaded flake[4], dot, bulb[5], glow[5], bokeh[3], star, hollyL, hollyR, snowcap, stripe;
};

// A picture that fails to load stays empty and image() skips it, so a missing file leaves a gap in
// the previews instead of stopping them.
void holidayLoad(const std::string& dir, Holiday* h) {
    // The order matters: lights() picks bulb and glow by k % 5, so both arrays must follow the
    // same tones.
    const char* tones[] = {"red", "gold", "green", "blue", "white"};
    for (int i = 0; i < 4; ++i) h->flake[i] = loadPng(dir + "/flake_" + std::to_string(i) + ".png");
    h->dot = loadPng(dir + "/dot.png");
    for (int i = 0; i < 5; ++i) {
        h->bulb[i] = loadPng(dir + "/bulb_" + tones[i] + ".png");
        h->glow[i] = loadPng(dir + "/glow_" + tones[i] + ".png");
    }
    h->bokeh[0] = loadPng(dir + "/bokeh_red.png");
    h->bokeh[1] = loadPng(dir + "/bokeh_gold.png");
    h->bokeh[2] = loadPng(dir + "/bokeh_green.png");
    h->star = loadPng(dir + "/star.png");
    h->hollyL = loadPng(dir + "/holly_left.png");
    h->hollyR = loadPng(dir + "/holly_right.png");
    h->snowcap = loadPng(dir + "/snowcap.png");
    h->stripe = loadPng(dir + "/stripe.png");
}

struct Banner {
    float x, y, w, h;  // canvas pixels
};

// A picture of `size` pixels' height, centred, then pushed inside the banner.
void xmasPicture(Screen& s, const Banner& b, const Loaded& pic, float cx, float cy, float size, float widthScale, float alpha) {
    // About one step of an 8-bit channel, too faint to be worth drawing.
    if (alpha <= 0.004f) return;
    float h = size, w = size * widthScale;
    float x = cx - w * 0.5f, y = cy - h * 0.5f;
    // Right and bottom are corrected first, so a picture larger than the banner ends up aligned to
    // the left and top.
    if (x + w > b.x + b.w) x = b.x + b.w - w;
    if (y + h > b.y + b.h) y = b.y + b.h - h;
    x = std::max(x, b.x), y = std::max(y, b.y);
    image(s, pic, x, y, w, h, std::min(alpha, 1.f));
}

// Positions are computed from t alone, with no state between calls. Small dots fall behind the
// logo and larger flakes in front of it, so menuTop() calls this twice.
void snowflakes(Screen& s, const Banner& b, const Holiday& hp, float t, bool front) {
    // The still picture at t = 0 shows no flakes in front of the logo.
    if (front && t == 0) return;
    // Starting at 100 gives the front flakes other noise inputs than the back dots, so they do not
    // share paths.
    int first = front ? 100 : 0, count = front ? 9 : 24;
    for (int i = first; i < first + count; ++i) {
        float speed = front ? noise(1 + 3.f * i) * 0.12f + 0.2f : noise(1 + 3.f * i) * 0.08f + 0.07f;
        // speed is in banner heights per unit of t; fract() sends a flake that leaves the bottom
        // back to the top.
        float fy = fract(noise(float(i)) + speed * t);
        float amp = front ? 0.035f : 0.02f;
        float fx = fract(noise(2 + 7.f * i) + std::sin((noise(float(i)) * 0.8f + 0.6f) * t + i) * amp);
        // Fades over the first and last 12% of the fall, so the jump back to the top goes unseen:
        // fy = 0.06 and fy = 0.94 both give 0.5.
        float fade = fy < 0.12f ? fy / 0.12f : (fy > 0.88f ? (1 - fy) / 0.12f : 1.f);
        if (!front) {
            xmasPicture(s, b, hp.dot, b.x + fx * b.w, b.y + fy * b.h, (noise(3 + 5.f * i) * 0.03f + 0.035f) * b.h, 1, 0.65f * fade);
        } else {
            float sz = (noise(3 + 5.f * i) * 0.06f + 0.1f) * b.h;
            // Steps through the four flake pictures as t grows, 3 to 5 steps per unit of t; adding
            // i starts neighbours on different ones.
            int pic = int((2 * noise(i + 9.f) + 3) * t + i) & 3;
            // The centre travels from sz / 2 to b.h - sz / 2, so the flake stays whole inside the
            // banner and is not held at an edge by xmasPicture().
            xmasPicture(s, b, hp.flake[pic], b.x + fx * b.w, b.y + sz / 2 + fy * (b.h - sz), sz, 1, 0.88f * fade);
        }
    }
}

void bokehAndStars(Screen& s, const Banner& b, const Holiday& hp, float t) {
    // Each row holds the centre as fractions of the banner's width and height, the size as a
    // fraction of its height, and an index into bokeh.
    const float lights[6][4] = {{0.1f, 0.55f, 0.7f, 1}, {0.33f, 0.35f, 0.55f, 0}, {0.52f, 0.62f, 0.62f, 2},
                                {0.7f, 0.38f, 0.5f, 1}, {0.9f, 0.55f, 0.66f, 0}, {0.2f, 0.3f, 0.4f, 2}};
    for (int i = 0; i < 6; ++i) {
        const float* l = lights[i];
        // Slow sines move each light by up to 2% of the width and 5% of the height, while its
        // opacity swings between 0.10 and 0.24.
        xmasPicture(s, b, hp.bokeh[int(l[3])], b.x + (l[0] + std::sin(1.7f * i + 0.11f * t) * 0.02f) * b.w,
                    b.y + (l[1] + std::sin(i + 0.07f * t) * 0.05f) * b.h, b.h * l[2], 1, std::sin(2.1f * i + 0.35f * t) * 0.07f + 0.17f);
    }
    const float stars[8][3] = {{0.05f, 0.35f, 0.14f}, {0.16f, 0.18f, 0.1f}, {0.24f, 0.52f, 0.08f}, {0.38f, 0.2f, 0.09f},
                               {0.63f, 0.16f, 0.1f},  {0.77f, 0.55f, 0.08f}, {0.86f, 0.22f, 0.13f}, {0.97f, 0.42f, 0.09f}};
    for (int i = 0; i < 8; ++i) {
        float n = 200.f + i;
        // The negative half of the sine is cut to 0, so a star rests for half of each cycle.
        float tw = std::max(0.f, std::sin((noise(n + 100) * 1.3f + 0.9f) * t + noise(n) * 6.28f));
        // Cubing makes the flash short: tw = 0.5 gives only 0.82 * 0.125 + 0.18 = 0.28, against
        // 1.0 at the peak. The still picture uses a fixed 0.6.
        float alpha = t == 0 ? 0.6f : 0.82f * tw * tw * tw + 0.18f;
        xmasPicture(s, b, hp.star, b.x + b.w * stars[i][0], b.y + b.h * stars[i][1], b.h * stars[i][2] * (0.8f + 0.2f * tw), 1, alpha);
    }
}

void lights(Screen& s, const Banner& b, const Holiday& hp, float t) {
    float bs = 0.17f * b.h;
    float th = std::max(1.6f, 0.0012f * b.h);
    // Start and end of the two garlands as fractions of the width; the middle between them is left
    // free.
    const float spans[2][2] = {{0.045f, 0.225f}, {0.775f, 0.955f}};
    for (auto& sp : spans)
        for (int i = 0; i <= 26; ++i) {
            float u = i / 26.f;
            // The wire hangs as a parabola: 1.2 * u * (1 - u) is 0 at both ends and 0.3 halfway,
            // so it sags from 0.17 to 0.47 of the height. The bulbs below repeat this formula and
            // must stay in step with it.
            float px = b.x + (sp[0] + (sp[1] - sp[0]) * u) * b.w, py = b.y + (0.17f + 1.2f * u * (1 - u)) * b.h;
            rect(s, px - 1, py - th / 2, 2, th, 0x0E3A1CE6);
        }
    for (int k = 0; k < 10; ++k) {
        const float* sp = spans[k / 5];
        // Five bulbs per garland at u = 0.1, 0.3, 0.5, 0.7 and 0.9. Bulb 7 is the middle one on
        // the right.
        float u = (k % 5 + 0.5f) / 5.f;
        float px = b.x + (sp[0] + (sp[1] - sp[0]) * u) * b.w, py = b.y + (0.17f + 1.2f * u * (1 - u)) * b.h;
        float br = 0.85f;
        if (t != 0) {
            // The pattern changes every 7 units of t: random flicker, a chase lighting every third
            // bulb, then a soft wave. At t = 9.35 the chase runs, int(6 * t) is 56, and bulbs 1, 4
            // and 7 are bright.
            int pattern = int(t / 7) % 3;
            if (pattern == 0) br = noise(13.f * k + 7.f * int(2.5f * t)) > 0.35f ? 1.f : 0.15f;
            else if (pattern == 1) br = (k - int(6 * t) + 100) % 3 == 0 ? 1.f : 0.2f;
            else br = std::sin(0.5f * k + 2.2f * t) * 0.45f + 0.55f;
        }
        // The glow goes first so the bulb lies on top of it. The glow follows br almost fully,
        // while the bulb keeps at least 0.55 opacity and so still shows when dimmed.
        xmasPicture(s, b, hp.glow[k % 5], px, py + 0.62f * bs, 0.46f * b.h, 1, 0.95f * br);
        xmasPicture(s, b, hp.bulb[k % 5], px, py + 0.5f * bs, bs, 7.f / 11.f, 0.45f * br + 0.55f);
    }
    // Both sprigs are centred on the banner's side edges, and xmasPicture() pushes them inwards
    // until they sit flush in the corners.
    xmasPicture(s, b, hp.hollyL, b.x, b.y + 0.22f * b.h, 0.44f * b.h, 1.5f, 1);
    xmasPicture(s, b, hp.hollyR, b.x + b.w, b.y + 0.22f * b.h, 0.44f * b.h, 1.5f, 1);
}

void trim(Screen& s, const Banner& b, const Holiday& hp) {
    image(s, hp.snowcap, b.x, b.y, b.w, b.h * 0.21f, 1);
    float sh = std::max(b.h * 0.035f, 3.f);
    // One stripe picture is 42.67 times as wide as high. Rounding to whole tiles and stretching
    // them avoids a cut one: a banner 480 wide and 95 high has stripes 3.3 high, and 480 / 142 =
    // 3.4 becomes 3 tiles of 160.
    int n = std::max(1, int(std::lround(b.w / (sh * 42.666668f))));
    for (int i = 0; i < n; ++i) image(s, hp.stripe, b.x + i * b.w / n, b.y + b.h - sh, b.w / n, sh, 1);
}

// The top of the menu: banner with logo, decorations and the title bar with a heading.
void menuTop(Screen& s, const Loaded& logo, const Heading& font, const Holiday& hp, bool christmas, bool snow, float t,
             const std::string& title, float pad) {
    // A 1920 by 1080 window gives a banner of 480 by 95 pixels and a title bar 38.9 high.
    float w = 0.25f * s.W, bh = 0.088f * s.H, th = 0.036f * s.H;
    Banner b{pad, pad, w, bh};
    uint32_t accent = christmas ? 0xFF3B4EFF : 0xA66BFFFF, accent2 = christmas ? 0x34D67AFF : 0xFF5FA8FF;
    gradientV(s, b.x, b.y, w, bh, christmas ? 0x7A1426FF : 0x2A1450FF, christmas ? 0x0D2617FF : 0x0F0A1CFF);
    // Drawing order is layering from here on: background decorations under the logo, then lights,
    // front flakes and trim over it. The clip keeps these decorations inside the banner and is
    // opened again after each group.
    s.cx0 = b.x, s.cy0 = b.y, s.cx1 = b.x + b.w, s.cy1 = b.y + b.h;
    if (christmas) bokehAndStars(s, b, hp, t);
    if (snow) snowflakes(s, b, hp, t, false);
    s.cx0 = s.cy0 = 0, s.cx1 = s.cy1 = 1e9f;
    // Replaces the alpha byte of accent2 with 0x34, 0x24 and 0x14, so the three lines fade as they
    // climb from the bottom edge.
    for (int i = 0; i < 3; ++i) rect(s, b.x, b.y + bh - (7 + 6 * i), w, 1, (accent2 & 0xFFFFFF00) | (0x34 - 0x10 * i));
    if (logo.ok()) {
        float aspect = float(logo.w) / logo.h;
        float lh = bh * 0.7f, lw = lh * aspect;
        // A very wide logo is limited by width instead, and its height is recomputed to keep the
        // aspect ratio.
        if (lw > w * 0.8f) lw = w * 0.8f, lh = lw / aspect;
        image(s, logo, std::round(b.x + (w - lw) * 0.5f), std::round(b.y + (bh - lh) * 0.45f), lw, lh, 1);
    }
    s.cx0 = b.x, s.cy0 = b.y, s.cx1 = b.x + b.w, s.cy1 = b.y + b.h;
    if (christmas) lights(s, b, hp, t);
    if (snow) snowflakes(s, b, hp, t, true);
    // Comes last so the snow cap and stripe cover the tops of the garlands and passing flakes.
    if (christmas) trim(s, b, hp);
    else if (snow) image(s, hp.snowcap, b.x, b.y, b.w, b.h * 0.21f, 1);
    s.cx0 = s.cy0 = 0, s.cx1 = s.cy1 = 1e9f;
    // In the holiday look the stripe from trim() takes this place at the bottom edge.
    if (!christmas) rect(s, b.x, b.y + bh - 2, w, 2, accent);
    float y1 = b.y + bh;
    rect(s, b.x, y1, w, th, 0x0A0713F5);
    if (christmas) {
        // Blocks of 4 pixels alternate accent and white, the last one cut to fit: a bar 38.9 high
        // leaves 22.9, which is five full blocks and one of 2.9.
        for (float off = 0; off < th - 16; off += 4)
            rect(s, b.x, y1 + 8 + off, 3, std::min(4.f, th - 16 - off), int(off / 4) % 2 == 0 ? accent : 0xFFFFFFFF);
    } else {
        rect(s, b.x, y1 + 8, 3, th - 16, accent2);
    }
    float size = th * 0.5f;
    float limit = w * 0.68f, wide = headingWidthPx(font, title, size);
    // Width is proportional to size, so a single correction lands exactly on the limit.
    if (wide > limit) size *= limit / wide;
    heading(s, font, title, b.x + 0.012f * s.W, y1 + th * 0.5f, size, 0);
}

// The colour for clear pixels hardly matters here, because backdrop() has already filled the
// canvas with opaque ones.
bool save(const Screen& s, const std::string& path, std::string* why) { return writePng(path, s.canvas, hex(0), why); }

// W and H are the window used for layout, cw and ch the canvas really allocated. The clip keeps
// its wide-open defaults.
Screen backdrop(int W, int H, int cw, int ch) {
    Screen s{W, H, Image(cw, ch)};
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) s.canvas.over(x, y, mix(hex(0x33414F), hex(0x5F6E63), float(y) / ch), 1.f);
    return s;
}

}  // namespace

// Only an incomplete font stops this before drawing; the other pictures may be absent. The first
// sheet that cannot be saved ends the run, and those written earlier stay on disk.
bool makePreviews(const std::string& dataDir, const std::string& outDir, std::string* why) {
    Heading font;
    if (!loadHeading(dataDir + "/pricedown", &font)) {
        *why = "the heading font in " + dataDir + "/pricedown is incomplete (" + std::to_string(font.complete) + " characters)";
        return false;
    }
    Holiday hp;
    holidayLoad(dataDir + "/xmas", &hp);
    Loaded logo = loadPng(dataDir + "/banner.png");

    // The font on its own, big: the white layer over its outline layer, and the white layer alone.
    {
        Screen s = backdrop(1920, 1080, 1900, 700);
        const char* lines[] = {"MAIN MENU  VEHICLE SPAWNER", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789 !\"#$%&'()*+,-./:;<=>?@",
                               "[\\]^_`{|}~ abcdefghijklmnopqrstuvwxyz", "AV TO WA LT Yo PLAYER & WORLD"};
        float y = 50;
        for (const char* l : lines) {
            // The outline layer must go first, since it is filled black under the whole letter and
            // would hide the white one.
            heading(s, font, l, 30, y, 64, 1);
            heading(s, font, l, 30, y, 64, 0);
            y += 110;
        }
        heading(s, font, "WHITE LAYER ALONE", 30, y, 64, 0);
        if (!save(s, outDir + "/font-sheet.png", why)) return false;
    }
    // Every holiday picture three times its size on the banner's dark red, to check shapes and edges.
    {
        Screen s = backdrop(1920, 1080, 1500, 560);
        gradientV(s, 0, 0, 1500, 560, 0x7A1426FF, 0x0D2617FF);
        const Loaded* row1[] = {&hp.flake[0], &hp.flake[1], &hp.flake[2], &hp.flake[3], &hp.dot, &hp.star, &hp.bokeh[0], &hp.bokeh[1], &hp.bokeh[2]};
        float x = 20;
        for (const Loaded* p : row1) {
            image(s, *p, x, 20, p->w * 1.5f, p->h * 1.5f, 1);
            x += p->w * 1.5f + 16;
        }
        x = 20;
        for (int i = 0; i < 5; ++i) {
            image(s, hp.glow[i], x, 230, 128, 128, 1);
            // Half of 128 less half of 63 centres the bulb across its glow.
            image(s, hp.bulb[i], x + 64 - 31.5f, 230, 63, 99, 1);
            x += 140;
        }
        image(s, hp.hollyL, x, 220, 216, 144, 1);
        image(s, hp.hollyR, x + 230, 220, 216, 144, 1);
        image(s, hp.snowcap, 20, 390, 1460, 61, 1);
        image(s, hp.stripe, 20, 480, 768, 18, 1);
        // Starts exactly where the first stripe ends (20 + 768), so a mismatch at the joint would
        // show. What passes the canvas edge is cropped by image().
        image(s, hp.stripe, 788, 480, 768, 18, 1);
        if (!save(s, outDir + "/xmas-sheet.png", why)) return false;
    }
    // The snowflakes and the star close up.
    {
        Screen s = backdrop(1920, 1080, 1200, 220);
        gradientV(s, 0, 0, 1200, 220, 0x2A1450FF, 0x0F0A1CFF);
        const Loaded* close[] = {&hp.flake[0], &hp.flake[1], &hp.flake[2], &hp.flake[3], &hp.star, &hp.dot};
        float x = 10;
        for (const Loaded* p : close) {
            // Height follows the picture's own proportions. An unloaded picture has width 0 and
            // gives no usable height, but image() returns before using it.
            image(s, *p, x, 10, 192, 192 * p->h / float(p->w), 1);
            x += 198;
        }
        if (!save(s, outDir + "/flakes-zoom.png", why)) return false;
    }
    // The banner picture twice its size over the default banner colours.
    {
        Screen s = backdrop(1920, 1080, 1640, 360);
        gradientV(s, 0, 0, 1640, 360, 0x2A1450FF, 0x0F0A1CFF);
        image(s, logo, 20, 20, logo.w * 2.f, logo.h * 2.f, 1);
        if (!save(s, outDir + "/banner-zoom.png", why)) return false;
    }
    // t is the animation time handed to menuTop(), with 0 standing for the still picture.
    // christmas and snow switch separately.
    struct Shot {
        const char* name;
        int W, H;
        bool christmas, snow;
        float t;
        const char* title;
        bool plainFilter = false;
    };
    // The last entry repeats the second with a single tap per pixel, so the two files differ only
    // in filtering.
    const Shot shots[] = {
        {"holiday-1080p-still", 1920, 1080, true, false, 0.f, "MAIN MENU"},
        {"holiday-1080p-snow", 1920, 1080, true, true, 9.35f, "VEHICLE SPAWNER"},
        {"holiday-4k-snow", 3840, 2160, true, true, 16.2f, "WEATHER & TIME"},
        {"violet-1080p", 1920, 1080, false, false, 0.f, "PLAYER"},
        {"violet-1440p-snow", 2560, 1440, false, true, 4.6f, "TELEPORT LOCATIONS"},
        {"holiday-1080p-plain-filter", 1920, 1080, true, true, 9.35f, "VEHICLE SPAWNER", true},
    };
    for (const Shot& sh : shots) {
        int pad = 16;
        // Just the menu's top plus a margin on each side, not the whole window: 1920 by 1080 needs
        // a canvas of 512 by 165.
        Screen s = backdrop(sh.W, sh.H, int(0.25f * sh.W) + 2 * pad, int((0.088f + 0.036f) * sh.H) + 2 * pad);
        s.plainFilter = sh.plainFilter;
        menuTop(s, logo, font, hp, sh.christmas, sh.snow, sh.t, sh.title, float(pad));
        if (!save(s, outDir + "/" + sh.name + ".png", why)) return false;
    }
    return true;
}

}  // namespace art
