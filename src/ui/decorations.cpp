/*
 * Draws the banner's layers afresh on each call. drawBannerBack, drawBannerFront and
 * drawBannerSnowCap ask bannerDecor what holds now, then choose pictures, plain rectangles or
 * nothing; a single missing picture is enough to rule the pictures out. The back and front layers
 * first publish the banner rectangle in the shared state, because the helpers they call read it
 * from there: whoever calls such a helper directly must call setBannerRect before it.
 */
#include "ui/decorations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "ui/draw.h"
#include "ui/theme.h"

namespace {

// What the decorations loaded and were handed: the UI script's alone.
struct State {
    // Zeroes until loadPictures has run, and 0 does not mean missing, so xmasPicture checks tried
    // before reading here.
    int pictures[decorations::kXmasPictureCount] = {};
    // Set even when files are missing, so the disk is not searched again every frame;
    // resetXmasPictures clears it.
    bool tried = false;
    int missing = 0;
    float rectX = 0, rectY = 0, rectW = 0, rectH = 0;  // the banner, also the pictures' clip
};
State state;

const char* const kColours[5] = {"red", "gold", "green", "blue", "white"};

struct Bokeh {
    float x, y, size;
    int picture;
};

const Bokeh kBokeh[6] = {
    {0.1f, 0.55f, 0.7f, decorations::kXmasBokehGold},  {0.33f, 0.35f, 0.55f, decorations::kXmasBokehRed},
    {0.52f, 0.62f, 0.62f, decorations::kXmasBokehGreen}, {0.7f, 0.38f, 0.5f, decorations::kXmasBokehGold},
    {0.9f, 0.55f, 0.66f, decorations::kXmasBokehRed},  {0.2f, 0.3f, 0.4f, decorations::kXmasBokehGreen},
};

struct Star {
    float x, y, size;
};

const Star kStars[8] = {
    {0.05f, 0.35f, 0.14f}, {0.16f, 0.18f, 0.1f}, {0.24f, 0.52f, 0.08f}, {0.38f, 0.2f, 0.09f},
    {0.63f, 0.16f, 0.1f},  {0.77f, 0.55f, 0.08f}, {0.86f, 0.22f, 0.13f}, {0.97f, 0.42f, 0.09f},
};

// Floor rather than truncation keeps negative input in range: -0.25 gives 0.75, so a flake swaying
// past the left edge comes back at the right.
float fract(float v) { return v - std::floor(v); }

float noise(float n) { return fract(std::sin(n * 12.9898f) * 43758.547f); }

// Thin in and out at the top and bottom of the fall, so flakes never pop in or out.
float edgeFade(float fy, float edge) {
    // With edge 0.12, fy 0.03 gives 0.25 and fy 0.94 gives 0.5.
    if (fy < edge) return fy / edge;
    if (fy > 1.0f - edge) return (1.0f - fy) / edge;
    return 1.0f;
}

void loadPictures() {
    state.tried = true;
    std::vector<std::string> names;
    // The order must match the table indexes in decorations.h, because names[i] fills pictures[i]:
    // 4 flakes, 1 dot, 5 bulbs, 5 glows and 8 single pictures make the 23 of kXmasPictureCount.
    for (int i = 0; i < 4; ++i) names.push_back("flake_" + std::to_string(i));
    names.emplace_back("dot");
    for (const char* colour : kColours) names.push_back(std::string("bulb_") + colour);
    for (const char* colour : kColours) names.push_back(std::string("glow_") + colour);
    for (const char* name : {"bokeh_red", "bokeh_gold", "bokeh_green", "star", "holly_left", "holly_right",
                             "snowcap", "stripe"})
        names.emplace_back(name);
    state.missing = 0;
    for (int i = 0; i < decorations::kXmasPictureCount; ++i) {
        state.pictures[i] = draw::loadPng("xmas\\" + names[static_cast<size_t>(i)] + ".png");
        if (state.pictures[i] < 0) {
            state.pictures[i] = -1;
            ++state.missing;
        }
    }
    if (state.missing == 0)
        util::log("xmas: the holiday banner's pictures loaded");
    else
        util::log("xmas: %d picture(s) missing from Quorvane\\xmas: plain snow", state.missing);
}

}  // namespace

namespace decorations {

BannerDecor bannerDecor() {
    BannerDecor decor;
    decor.christmas = globals::globals().accent == theme::kChristmasTheme;
    decor.snow = (decor.christmas || theme::theme().snow) && globals::globals().snow;
    if (decor.christmas || decor.snow) decor.pictures = xmasPicturesLoaded();
    // With snow off the time stays 0, so Christmas without snow shows still, steady lights.
    decor.t = draw::decorationTime(decor.snow);
    return decor;
}

bool xmasPicturesLoaded() {
    if (!state.tried) loadPictures();
    return state.missing == 0;
}

int xmasPicture(int index) {
    if (!state.tried || index < 0 || index >= kXmasPictureCount) return -1;
    return state.pictures[index];
}

void resetXmasPictures() { state = State{}; }

void setBannerRect(float x, float y, float w, float h) {
    state.rectX = x;
    state.rectY = y;
    state.rectW = w;
    state.rectH = h;
}

void drawBannerBack(float x, float y, float w, float h) {
    setBannerRect(x, y, w, h);
    const BannerDecor decor = bannerDecor();
    if (decor.christmas && decor.pictures) drawBannerBokeh(decor.t);
    if (decor.snow && decor.pictures)
        drawSnowflakes(false, decor.t);
    else if (decor.snow)
        drawSnowfall(34, 200, decor.t);
}

void drawBannerFront(float x, float y, float w, float h) {
    setBannerRect(x, y, w, h);
    const BannerDecor decor = bannerDecor();
    if (decor.christmas && decor.pictures) drawBannerLights(decor.t);
    if (decor.snow && decor.pictures) drawSnowflakes(true, decor.t);
}

void drawBannerSnowCap(float x, float y, float w, float h) {
    const BannerDecor decor = bannerDecor();
    if (decor.christmas && decor.pictures) return;
    if (decor.snow && decor.pictures)
        draw::drawPicture(xmasPicture(kXmasSnowcap), x, y, w, h * 0.21f, 1.0f);
    else if (decor.snow)
        drawSnowCap(x, y, w);
}

float decorationNoise(float n) { return noise(n); }

void drawXmasPicture(int texture, float cx, float cy, float size, float widthScale, float alpha) {
    if (alpha <= 0.004f || texture < 0) return;
    const float height = size;
    // Sizes are in window heights, so the width is divided by the aspect ratio: at 1920 by 1080,
    // size 0.1 is 108 px high and 0.05625 of the width, also 108 px.
    const float width = size / draw::aspectRatio() * widthScale;
    float left = cx - width * 0.5f;
    float top = cy - height * 0.5f;
    // Right and bottom are corrected first, left and top last, so a picture larger than the banner
    // lines up with its top left corner.
    if (left + width > state.rectX + state.rectW) left = state.rectX + state.rectW - width;
    if (top + height > state.rectY + state.rectH) top = state.rectY + state.rectH - height;
    left = std::max(left, state.rectX);
    top = std::max(top, state.rectY);
    drawImage(texture, left, top, width, height, std::min(alpha, 1.0f) * draw::drawOpacity());
}

void drawSnowfall(int count, int alpha, float t) {
    const float pxW = draw::pxToX(1.0f), pxH = draw::pxToY(1.0f);
    for (int n = 0; n < count; ++n) {
        const float i = static_cast<float>(n);
        // The differing multiples of i keep speed, lane and size from following one another. A
        // speck falls 0.1 to 0.26 banner heights a second, so one pass takes about 4 to 10
        // seconds.
        const float speed = noise(1 + 3 * i) * 0.16f + 0.1f;
        const float fy = fract(noise(i) + speed * t);
        const float fx = fract(noise(2 + 7 * i) + std::sin((noise(i) * 0.9f + 0.8f) * t + i) * 0.025f);
        const float size = noise(3 + 5 * i) > 0.75f ? 3.0f : 2.0f;
        const int a = std::clamp(static_cast<int>(static_cast<float>(alpha) * edgeFade(fy, 0.15f)), 0, 255);
        draw::drawRect(state.rectX + fx * state.rectW, state.rectY + fy * (state.rectH - size * pxH), size * pxW, size * pxH,
                 0xFFFFFF00u | static_cast<uint32_t>(a));
    }
}

void drawSnowCap(float x, float y, float w) {
    const float pxW = draw::pxToX(1.0f), pxH = draw::pxToY(1.0f);
    draw::drawRect(x, y, w, 3 * pxH, 0xF4F8FFF0);
    // The bump count in whole pixels: a hair of slack keeps 182 px from reading as 181.99998.
    const int count = std::max(6, static_cast<int>(w * draw::windowWidth() / 26.0f + 1e-3f));
    // The minimum of six bumps also keeps count - 1 below from being 0; a cap 520 px wide gets 20.
    for (int n = 0; n < count; ++n) {
        const float i = static_cast<float>(n);
        const float bw = (noise(i + 40) * 22 + 10) * pxW;
        const float bh = (noise(i + 80) * 3 + 1) * pxH;
        // The first bump sits flush left and the last flush right, whatever their widths.
        const float u = x + (w - bw) * i / static_cast<float>(count - 1);
        draw::drawRect(u, y + 3 * pxH, bw, bh, 0xE8F0FFD8);
        draw::drawRect(u + 0.2f * bw, y + 3 * pxH + bh, 0.6f * bw, pxH, 0xE8F0FF70);
    }
}

void drawSnowflakes(bool front, float t) {
    if (t == 0) return;
    // Front flakes are numbered from 100 so that they draw other noise than the back dots 0 to 23.
    const int first = front ? 100 : 0;
    const int last = front ? 108 : 23;
    for (int n = first; n <= last; ++n) {
        const float i = static_cast<float>(n);
        const float speed = front ? noise(1 + 3 * i) * 0.12f + 0.2f : noise(1 + 3 * i) * 0.08f + 0.07f;
        const float fy = fract(noise(i) + speed * t);
        const float amp = front ? 0.035f : 0.02f;
        const float fx = fract(noise(2 + 7 * i) + std::sin((noise(i) * 0.8f + 0.6f) * t + i) * amp);
        const float fade = edgeFade(fy, 0.12f);
        if (front) {
            const float s = (noise(3 + 5 * i) * 0.06f + 0.1f) * state.rectH;
            // The & 3 walks through the four flake pictures at 3 to 5 changes a second; adding i
            // shifts where each flake starts.
            const int flake = static_cast<int>((2 * noise(i + 9) + 3) * t + i) & 3;
            drawXmasPicture(xmasPicture(kXmasFlake + flake), state.rectX + fx * state.rectW,
                            state.rectY + s * 0.5f + fy * (state.rectH - s), s, 1.0f, 0.88f * fade);
        } else {
            const float s = (noise(3 + 5 * i) * 0.03f + 0.035f) * state.rectH;
            drawXmasPicture(xmasPicture(kXmasDot), state.rectX + fx * state.rectW, state.rectY + fy * state.rectH, s,
                            1.0f, 0.65f * fade);
        }
    }
}

void drawBannerBokeh(float t) {
    for (int n = 0; n < 6; ++n) {
        const float i = static_cast<float>(n);
        const Bokeh& light = kBokeh[n];
        drawXmasPicture(xmasPicture(light.picture),
                        state.rectX + (light.x + std::sin(1.7f * i + 0.11f * t) * 0.02f) * state.rectW,
                        state.rectY + (light.y + std::sin(i + 0.07f * t) * 0.05f) * state.rectH,
                        state.rectH * light.size, 1.0f, std::sin(2.1f * i + 0.35f * t) * 0.07f + 0.17f);
    }
    for (int j = 0; j < 8; ++j) {
        const float n = static_cast<float>(200 + j);
        // The negative half of the sine is cut to 0, so a star rests at alpha 0.18 for half of
        // each cycle. The cube below keeps the flash short: s 0.5 gives only 0.28, s 1 gives 1.
        const float s = std::max(0.0f, std::sin((noise(n + 100) * 1.3f + 0.9f) * t + noise(n) * 6.28f));
        const Star& star = kStars[j];
        drawXmasPicture(xmasPicture(kXmasStar), state.rectX + state.rectW * star.x, state.rectY + state.rectH * star.y,
                        state.rectH * star.size * (0.8f + 0.2f * s), 1.0f, t == 0 ? 0.6f : 0.82f * s * s * s + 0.18f);
    }
}

void drawBannerLights(float t) {
    const float spans[2][2] = {{0.045f, 0.225f}, {0.775f, 0.955f}};
    const float pxW = draw::pxToX(1.0f);
    const float bs = 0.17f * state.rectH;
    const float th = std::max(1.6f * draw::pxToY(1.0f), 0.0012f * state.rectH);
    const auto along = [&](int string, float u) {
        return state.rectX + (spans[string][0] + (spans[string][1] - spans[string][0]) * u) * state.rectW;
    };
    // A parabola: the wire hangs 0.17 of the banner height down at both ends and 0.47 in the
    // middle.
    const auto sag = [&](float u) { return state.rectY + (0.17f + 1.2f * u * (1 - u)) * state.rectH; };
    for (int string = 0; string < 2; ++string)
        for (int i = 0; i <= 26; ++i) {
            const float u = static_cast<float>(i) / 26.0f;
            draw::drawRect(along(string, u) - pxW, sag(u) - th * 0.5f, 2 * pxW, th, 0x0E3A1CE6);
        }
    // Bulbs 0 to 4 hang on the left string, 5 to 9 on the right: bulb 7 gets string 1, u 0.5 and
    // colour 2, green.
    for (int k = 0; k < 10; ++k) {
        const int string = k / 5;
        const float u = (static_cast<float>(k % 5) + 0.5f) / 5.0f;
        const float kf = static_cast<float>(k);
        float b = 0.85f;
        if (t != 0) {
            // The pattern changes every 7 seconds, so a full round of the three takes 21.
            switch (static_cast<int>(t / 7) % 3) {
                case 0:  // random
                    // Truncating 2.5 * t holds each random pattern for 0.4 seconds; without it the
                    // bulbs would change at every step of the clock.
                    b = noise(13 * kf + 7 * static_cast<float>(static_cast<int>(2.5f * t))) > 0.35f ? 1.0f : 0.15f;
                    break;
                case 1:  // chase
                    // Every third bulb is lit, and the light moves on one bulb six times a second:
                    // at t 7 bulbs 2, 5 and 8 are lit, then 0, 3, 6 and 9.
                    b = (k - static_cast<int>(6 * t) + 100) % 3 == 0 ? 1.0f : 0.2f;
                    break;
                default:  // wave
                    b = std::sin(0.5f * kf + 2.2f * t) * 0.45f + 0.55f;
                    break;
            }
        }
        const int colour = k % 5;
        const float px = along(string, u), py = sag(u);
        drawXmasPicture(xmasPicture(kXmasGlow + colour), px, py + 0.62f * bs, 0.46f * state.rectH, 1.0f, 0.95f * b);
        // Centred half a bulb below the wire, so its top touches it. A dark bulb stays visible: b
        // 0.15 leaves the glow at alpha 0.14 but the bulb at 0.62.
        drawXmasPicture(xmasPicture(kXmasBulb + colour), px, py + 0.5f * bs, bs, 7.0f / 11.0f, 0.45f * b + 0.55f);
    }
    // Both holly pictures are centred on a side edge of the banner; drawXmasPicture then pushes
    // them inward until they are flush with the corner.
    drawXmasPicture(xmasPicture(kXmasHollyLeft), state.rectX, state.rectY + 0.22f * state.rectH, 0.44f * state.rectH, 1.5f, 1.0f);
    drawXmasPicture(xmasPicture(kXmasHollyRight), state.rectX + state.rectW, state.rectY + 0.22f * state.rectH, 0.44f * state.rectH, 1.5f, 1.0f);
}

}  // namespace decorations
