// banner.png: a dusk skyline in neon, no lettering. The menu draws it at 0.7 of the banner's height,
// centred, keeping its aspect, so at 5:1 it matches the banner rectangle's own shape (480 by 95
// pixels at the default menu width on 1080p) and its edges fade out instead of ending in a border.
#include <cmath>
#include <vector>

#include "art.h"

namespace art {
namespace {

constexpr int kW = 800, kH = 160;
constexpr float kHorizon = 0.64f;  // of the height

// Value noise along one axis, for the ridge line.
float ridgeNoise(const std::vector<float>& knots, float x) {
    float f = x * (knots.size() - 1);
    int i = std::min(int(f), int(knots.size()) - 2);
    float t = f - i;
    t = t * t * (3.f - 2.f * t);
    return lerp(knots[size_t(i)], knots[size_t(i) + 1], t);
}

Colour sky(float v) {
    struct Stop {
        float at;
        Colour c;
    };
    const Stop stops[] = {
        {0.0f, hex(0x0E0826)}, {0.3f, hex(0x2A0F4F)}, {0.5f, hex(0x5E1A6E)},
        {0.58f, hex(0xA52C6E)}, {kHorizon, hex(0xF2665E)},
    };
    if (v <= stops[0].at) return stops[0].c;
    for (size_t i = 1; i < std::size(stops); ++i)
        if (v <= stops[i].at) return mix(stops[i - 1].c, stops[i].c, (v - stops[i - 1].at) / (stops[i].at - stops[i - 1].at));
    return stops[std::size(stops) - 1].c;
}

}  // namespace

bool makeBanner(const std::string& path, std::string* why) {
    Image img(kW, kH);
    const float hy = kHorizon * kH;
    const V2 sun{kW * 0.5f, hy + 6.f};
    const float sunR = 58.f;

    Rng rng(0xD05C);
    std::vector<float> ridgeL(14), ridgeR(14);
    for (float& k : ridgeL) k = rng.unit();
    for (float& k : ridgeR) k = rng.unit();
    struct Star {
        V2 p;
        float a, r;
    };
    std::vector<Star> stars;
    for (int i = 0; i < 70; ++i) stars.push_back({{rng.range(0, kW), rng.range(0, hy * 0.8f)}, rng.range(0.25f, 0.85f), rng.range(0.5f, 1.1f)});

    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            V2 p{x + 0.5f, y + 0.5f};
            float u = p.x / kW, v = p.y / kH;
            Colour c;
            if (p.y < hy) {
                c = sky(v);
                for (const Star& s : stars) {
                    float d = length(p - s.p);
                    if (d < 3.f) c = mix(c, hex(0xFFF2FF), s.a * coverage(d - s.r, 1.2f) * (1.f - v / kHorizon * 0.8f));
                }
                // The sun: a warm disc with bands cut out of its lower half, growing towards the horizon.
                float ds = length(p - sun) - sunR;
                float bands = 1.f;
                float below = (p.y - (sun.y - sunR * 0.55f)) / (sunR * 0.55f);
                if (below > 0.f) {
                    float period = 9.f;
                    float phase = std::fmod(hy - p.y + 1000.f * period, period) / period;
                    float gap = 0.08f + 0.42f * clamp01(below);
                    bands = smoothstep(gap - 0.06f, gap + 0.06f, phase);
                }
                Colour sunC = mix(hex(0xFFD66E), hex(0xFF3F8E), clamp01((p.y - (sun.y - sunR)) / (sunR * 1.05f)));
                c = mix(c, sunC, coverage(ds, 1.2f) * bands);
                c = mix(c, hex(0xFF5C9A), 0.35f * std::exp(-std::max(ds, 0.f) / 22.f) * (1.f - coverage(ds, 1.2f)));
                // Hills on both sides, in front of the sky and the sun's glow.
                float side = std::fabs(u - 0.5f) * 2.f;
                float hill = side * side * (0.17f + 0.12f * ridgeNoise(u < 0.5f ? ridgeL : ridgeR, side)) * kH;
                float dh = (hy - hill) - p.y;
                float hillCover = coverage(dh, 1.f);
                c = mix(c, mix(hex(0x2A0C3E), hex(0x1A0830), clamp01((p.y - (hy - hill)) / 12.f)), hillCover);
            } else {
                // The ground: dark, with a grid in perspective running to a point behind the sun.
                // Rows sit at even steps of distance, so they crowd towards the horizon; both sets of
                // lines fade out there before they can turn into a haze of stripes.
                float depth = (p.y - hy) / (kH - hy);
                c = mix(hex(0x1F0A36), hex(0x0A0518), depth);
                float rowLine = 0.f;
                for (int n = 0; n < 12; ++n) {
                    float ry = hy + (kH - hy) / (1.f + 0.75f * n);
                    rowLine = std::max(rowLine, coverage(std::fabs(p.y - ry) - 0.5f));
                }
                float spread = 0.9f * (p.y - hy);
                float lane = (p.x - kW * 0.5f) / std::max(spread, 1e-3f);
                float k = std::round(lane);
                // Distance across the line, not along the row, so the shallow outer lanes stay solid.
                float across = std::fabs(lane - k) * spread / std::sqrt(1.f + 0.81f * k * k);
                float gap = spread / std::sqrt(1.f + 0.81f * k * k);  // to the next lane, across the line
                float colLine = coverage(across - 0.5f) * smoothstep(3.f, 8.f, gap);
                float grid = std::max(rowLine, colLine) * smoothstep(0.04f, 0.5f, depth);
                c = mix(c, mix(hex(0xFF3EA5), hex(0x2EE6FF), depth), grid * 0.8f);
                c = mix(c, hex(0xFF6FB0), 0.5f * std::exp(-(p.y - hy) / 4.f));
            }
            // A bright seam along the horizon.
            c = mix(c, hex(0xFFD0E8), 0.8f * std::exp(-std::fabs(p.y - hy) / 1.2f));
            float fx = smoothstep(0.f, 0.16f, u) * smoothstep(1.f, 0.84f, u);
            float fy = smoothstep(0.f, 0.16f, v) * smoothstep(1.f, 0.8f, v);
            img.over(x, y, c, 0.96f * fx * fy);
        }
    return writePng(path, img, hex(0x2A0F4F), why);
}

}  // namespace art
