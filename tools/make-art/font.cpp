// The heading font: every printable ASCII character as two pictures and one metrics file.
//
// The look is a heavy, narrow display face: the free condensed bold outline is rendered eight times
// over, squeezed a little further, thickened along its own distance field and filtered back down,
// so the strokes grow evenly and the corners stay clean. Layer w is the white letter the menu title
// shows; layer g is the dark outline and drop shadow of the same letter on the same canvas, so the
// two can be drawn one over the other with the same metrics.
//
// All metrics are in picture pixels. The em is the cap height, so the menu's centre line (the middle
// of the em box) runs through the middle of the capitals.
#include "art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace art {
namespace {

constexpr int kOversample = 8;     // rendering steps per picture pixel
constexpr float kCapHeight = 72.f; // picture pixels; crisp at title size on screens up to 4K
constexpr float kSqueeze = 0.9f;   // extra horizontal narrowing on top of the condensed face
constexpr float kEmbolden = 2.6f;  // pixels added on every side of a stroke
constexpr float kTracking = -1.f;  // pixels added to each advance beyond what thickening takes: a little tight, as titles are
constexpr float kOutline = 4.5f;   // g layer: outline width around the thickened letter
constexpr int kShadowX = 3, kShadowY = 4;
constexpr float kShadowBlur = 2.2f;
constexpr float kShadowAlpha = 0.6f;
constexpr float kKernMin = 0.25f;  // pairs adjusted by less than this are left out of the file

constexpr float kInf = 1e20f;

// Squared distance transform along one line (Felzenszwalb and Huttenlocher's lower envelope).
void edtLine(const float* f, int n, float* d, int* v, float* z) {
    int k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int q = 1; q < n; ++q) {
        float s;
        for (;;) {
            int p = v[k];
            s = ((f[q] + float(q) * q) - (f[p] + float(p) * p)) / (2.f * q - 2.f * p);
            if (s > z[k] || k == 0) break;
            --k;
        }
        if (s <= z[k]) s = z[k];
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        float dq = float(q) - v[k];
        d[q] = dq * dq + f[v[k]];
    }
}

// Squared distance of every sample to the nearest sample where `feature` is set.
std::vector<float> distanceTo(const std::vector<unsigned char>& feature, int w, int h) {
    std::vector<float> grid(feature.size());
    for (size_t i = 0; i < feature.size(); ++i) grid[i] = feature[i] ? 0.f : kInf;
    int n = std::max(w, h);
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = grid[size_t(y) * w + x];
        edtLine(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[size_t(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        edtLine(&grid[size_t(y) * w], w, d.data(), v.data(), z.data());
        std::copy(d.begin(), d.begin() + w, grid.begin() + ptrdiff_t(y) * w);
    }
    return grid;
}

struct Box {
    int x0, y0, x1, y1;  // oversampled pixels around the pen, y down from the baseline
};

struct Layout {
    int xOffset = 0, baseline = 0, height = 0;
    float margin = 0;  // room the thickening, outline and shadow take beyond the outline's ink
};

// Downsamples an oversampled coverage field by box filtering.
std::vector<float> shrink(const std::vector<float>& big, int bw, int w, int h) {
    std::vector<float> out(size_t(w) * h, 0.f);
    constexpr float k = 1.f / (kOversample * kOversample);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0.f;
            for (int j = 0; j < kOversample; ++j) {
                const float* row = &big[size_t(y * kOversample + j) * bw + size_t(x) * kOversample];
                for (int i = 0; i < kOversample; ++i) acc += row[i];
            }
            out[size_t(y) * w + x] = acc * k;
        }
    return out;
}

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

bool makeHeadingFont(const std::string& ttfPath, const std::string& dir, std::string* why) {
    std::ifstream in(ttfPath, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        *why = "cannot read the font " + ttfPath;
        return false;
    }
    int hx0, hy0, hx1, hy1;
    if (!stbtt_GetCodepointBox(&font, 'H', &hx0, &hy0, &hx1, &hy1)) {
        *why = "the font has no H to measure the cap height by";
        return false;
    }
    const float sy = kCapHeight / float(hy1 - hy0);
    const float sx = sy * kSqueeze;
    const float big = float(kOversample);

    // One canvas layout for all characters: the renderer places every picture by the same
    // xOffset, baseline and height, so each must leave room for the widest reach of any letter.
    std::vector<Box> boxes(127);
    Layout lay;
    lay.margin = kEmbolden + kOutline + kShadowBlur * 3.f;
    float left = 0, above = 0, below = 0;
    for (int c = 33; c <= 126; ++c) {
        Box& b = boxes[c];
        stbtt_GetCodepointBitmapBox(&font, c, sx * big, sy * big, &b.x0, &b.y0, &b.x1, &b.y1);
        left = std::max(left, -b.x0 / big);
        above = std::max(above, -b.y0 / big);
        below = std::max(below, b.y1 / big);
    }
    lay.xOffset = int(std::ceil(left + lay.margin)) + 1;
    lay.baseline = int(std::ceil(above + lay.margin)) + 1;
    lay.height = lay.baseline + int(std::ceil(below + lay.margin)) + kShadowY + 1;

    std::string metrics;
    metrics += "# Quorvane heading font: letter pictures in this folder (w white letter, g its outline and shadow),\n";
    metrics += "# sizes in picture pixels, made by tools/make-art.sh from DejaVu Sans Condensed Bold (see LICENSE-font.txt)\n";
    metrics += "font " + fmt(kCapHeight) + " " + std::to_string(lay.xOffset) + " " + std::to_string(lay.height) + " " +
               std::to_string(lay.baseline) + "\n";

    auto advanceOf = [&](int c) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&font, c, &adv, &lsb);
        return adv * sx + 2.f * kEmbolden + kTracking;
    };
    metrics += "c 32 " + fmt(advanceOf(32)) + " 0\n";

    const Colour white = hex(0xFFFFFF), ink = hex(0x000000);
    for (int c = 33; c <= 126; ++c) {
        const Box& b = boxes[c];
        int w = int(std::ceil(lay.xOffset + b.x1 / big + lay.margin)) + kShadowX + 1;
        w = std::max(w, lay.xOffset + 1);
        int h = lay.height;
        int bw = w * kOversample, bh = h * kOversample;

        std::vector<unsigned char> cov(size_t(bw) * bh, 0);
        int ox = lay.xOffset * kOversample + b.x0, oy = lay.baseline * kOversample + b.y0;
        int gw = b.x1 - b.x0, gh = b.y1 - b.y0;
        if (gw > 0 && gh > 0)
            stbtt_MakeCodepointBitmap(&font, &cov[size_t(oy) * bw + ox], gw, gh, bw, sx * big, sy * big, c);

        std::vector<unsigned char> inside(cov.size()), outside(cov.size());
        for (size_t i = 0; i < cov.size(); ++i) inside[i] = cov[i] >= 128, outside[i] = !inside[i];
        std::vector<float> toInk = distanceTo(inside, bw, bh), toGap = distanceTo(outside, bw, bh);

        // Signed distance to the letter's edge in oversampled pixels, then a one-step soft edge at
        // the thickened outline (w) and at the outline's outer edge (g).
        std::vector<float> bigW(cov.size()), bigG(cov.size());
        for (size_t i = 0; i < cov.size(); ++i) {
            float sd = inside[i] ? 0.5f - std::sqrt(toGap[i]) : std::sqrt(toInk[i]) - 0.5f;
            bigW[i] = coverage(sd - kEmbolden * big);
            bigG[i] = coverage(sd - (kEmbolden + kOutline) * big);
        }
        std::vector<float> aw = shrink(bigW, bw, w, h), ag = shrink(bigG, bw, w, h);

        std::vector<float> shadow(ag.size(), 0.f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sxp = x - kShadowX, syp = y - kShadowY;
                if (sxp >= 0 && syp >= 0) shadow[size_t(y) * w + x] = ag[size_t(syp) * w + sxp];
            }
        blur(shadow, w, h, kShadowBlur);

        Image wl(w, h), gl(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = size_t(y) * w + x;
                wl.over(x, y, white, aw[i]);
                gl.over(x, y, ink, shadow[i] * kShadowAlpha);
                gl.over(x, y, ink, ag[i]);
            }
        char name[32];
        std::snprintf(name, sizeof name, "/w_%03d.png", c);
        if (!writePng(dir + name, wl, white, why)) return false;
        std::snprintf(name, sizeof name, "/g_%03d.png", c);
        if (!writePng(dir + name, gl, ink, why)) return false;
        metrics += "c " + std::to_string(c) + " " + fmt(advanceOf(c)) + " " + std::to_string(w) + "\n";
    }

    // Pair adjustments straight from the face, scaled like the advances.
    for (int a = 32; a <= 126; ++a)
        for (int b = 32; b <= 126; ++b) {
            float k = stbtt_GetCodepointKernAdvance(&font, a, b) * sx;
            if (std::fabs(k) >= kKernMin)
                metrics += "k " + std::to_string(a) + " " + std::to_string(b) + " " + fmt(k) + "\n";
        }

    std::FILE* out = std::fopen((dir + "/metrics.txt").c_str(), "wb");
    if (!out) {
        *why = "could not write " + dir + "/metrics.txt";
        return false;
    }
    std::fwrite(metrics.data(), 1, metrics.size(), out);
    std::fclose(out);
    return true;
}

}  // namespace art
