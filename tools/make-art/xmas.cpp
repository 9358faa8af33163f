// The holiday banner's pictures. They are drawn small (a snowflake is 10 to 30 screen pixels, a
// bulb 16 to 32), so shapes are bold and strokes several picture pixels wide: thin detail would only
// shimmer when the renderer shrinks them. Sizes follow how the menu draws each one: bulbs 7:11,
// holly 3:2, the snow cap about 24:1 and the stripe tile exactly 128:3.
#include <cmath>
#include <functional>
#include <vector>

#include "art.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Paint {
    Colour colour;
    float alpha;
};

// Runs f at every pixel centre and layers its result over the picture.
void layer(Image& img, const std::function<Paint(V2)>& f) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Paint p = f({x + 0.5f, y + 0.5f});
            img.over(x, y, p.colour, p.alpha);
        }
}

// Folds a point into the first twelfth of the circle, so one arm drawn along +x with its
// branches above the axis gives a six-armed, mirror-true flake.
V2 foldSix(V2 p) {
    float r = length(p);
    float a = std::atan2(p.y, p.x);
    const float sector = kPi / 3.f;
    a = std::fmod(a + sector * 0.5f + 8.f * kPi, sector) - sector * 0.5f;
    return {r * std::cos(a), std::fabs(r * std::sin(a))};
}

// Distance to one flake design in the folded frame, R = arm length in pixels.
float flakeShape(int design, V2 q, float R) {
    auto arm = [&](float from, float to, float width) { return sdCapsule(q, {from * R, 0}, {to * R, 0}, width); };
    auto branch = [&](float at, float len, float angleDeg, float width) {
        float a = angleDeg * kPi / 180.f;
        V2 s{at * R, 0};
        return sdCapsule(q, s, s + V2{std::cos(a), std::sin(a)} * (len * R), width);
    };
    float d = 1e9f;
    switch (design) {
        case 0:  // plain fern: two pairs of branches
            d = arm(0, 0.96f, 2.1f);
            d = std::min(d, branch(0.42f, 0.34f, 55, 1.8f));
            d = std::min(d, branch(0.68f, 0.22f, 55, 1.7f));
            d = std::min(d, sdCircle(q, {0, 0}, 0.16f * R));
            break;
        case 1: {  // hexagon heart and V tips
            d = arm(0, 0.82f, 2.0f);
            V2 corner = rotate({0.32f * R, 0}, kPi / 6.f);
            d = std::min(d, sdCapsule(q, {0.32f * R * std::cos(kPi / 6.f), 0}, corner, 1.7f));
            d = std::min(d, branch(0.82f, 0.2f, 30, 1.7f));
            d = std::min(d, branch(0.6f, 0.26f, 60, 1.7f));
            break;
        }
        case 2:  // dense dendrite
            d = arm(0, 0.98f, 1.9f);
            d = std::min(d, branch(0.28f, 0.18f, 60, 1.6f));
            d = std::min(d, branch(0.5f, 0.3f, 60, 1.6f));
            d = std::min(d, branch(0.72f, 0.2f, 60, 1.6f));
            d = std::min(d, branch(0.88f, 0.1f, 60, 1.5f));
            break;
        default: {  // star plate: a hexagon ring round a dot, stubby arms ending in diamonds
            d = arm(0.3f, 0.72f, 2.3f);
            float ring = std::max(q.x - 0.36f * R, 0.2f * R - q.x);  // q.x is the distance to each flat side
            d = std::min(d, ring);
            d = std::min(d, sdCircle(q, {0, 0}, 0.1f * R));
            V2 t = q - V2{0.86f * R, 0};
            d = std::min(d, (std::fabs(t.x) * 0.75f + std::fabs(t.y)) - 0.16f * R);
            break;
        }
    }
    return d;
}

Image flake(int design) {
    const int size = 48;
    const float R = 21.f;
    const V2 centre{size * 0.5f, size * 0.5f};
    Image img(size, size);
    // A faint cold halo first, so a flake still reads over the pale top of the banner.
    layer(img, [&](V2 p) {
        float d = flakeShape(design, foldSix(p - centre), R);
        float fade = 1.f - smoothstep(R * 0.85f, size * 0.5f, length(p - centre));
        return Paint{hex(0xCFE4FF), 0.28f * std::exp(-std::max(d, 0.f) / 2.5f) * fade};
    });
    layer(img, [&](V2 p) {
        float d = flakeShape(design, foldSix(p - centre), R);
        float shade = clamp01(-d / 2.5f);
        return Paint{mix(hex(0xE4F0FF), hex(0xFFFFFF), shade), coverage(d) * 0.97f};
    });
    return img;
}

Image dot() {
    const int size = 24;
    Image img(size, size);
    layer(img, [&](V2 p) {
        float r = length(p - V2{12, 12});
        float a = coverage(r - 4.5f, 1.5f) * 0.85f + 0.35f * std::exp(-r * r / 30.f);
        return Paint{hex(0xFFFFFF), a * (1.f - smoothstep(9.f, 12.f, r))};
    });
    return img;
}

struct Tone {
    const char* name;
    Colour glass;  // the lit colour
    Colour glow;
};

const Tone kTones[] = {
    {"red", hex(0xFF3348), hex(0xFF3B4E)},
    {"gold", hex(0xFFC23A), hex(0xFFB13B)},
    {"green", hex(0x2FD46E), hex(0x34D67A)},
    {"blue", hex(0x3C9BFF), hex(0x4AA8FF)},
    {"white", hex(0xFFF4DC), hex(0xFFF1D0)},
};

// A hanging bulb, socket up: the wire point is the picture's top edge.
Image bulb(const Tone& tone) {
    const int w = 42, h = 66;
    Image img(w, h);
    const float cx = w * 0.5f;
    auto glass = [&](V2 p) {
        float body = sdCircle(p, {cx, 33.f}, 15.5f);
        float tip = sdCapsule(p, {cx, 33.f}, {cx, 58.f}, 5.5f);
        float neck = sdBox(p, {cx, 16.f}, {6.5f, 6.f}, 2.f);
        return smin(smin(body, tip, 9.f), neck, 4.f);
    };
    layer(img, [&](V2 p) {
        float d = glass(p);
        float depth = clamp01(-d / 9.f);
        Colour c = mix(scale(tone.glass, 0.55f), tone.glass, depth);
        // A lit filament glow inside, strongest a little below the middle.
        float core = std::exp(-(std::pow(p.x - cx, 2.f) + std::pow(p.y - 38.f, 2.f)) / 110.f);
        c = mix(c, hex(0xFFFFFF), 0.45f * core);
        return Paint{c, coverage(d) * 0.98f};
    });
    // The catch-light that makes it read as glass.
    layer(img, [&](V2 p) {
        V2 q = rotate(p - V2{cx - 6.5f, 29.f}, -0.35f);
        float e = std::sqrt(q.x * q.x / (2.6f * 2.6f) + q.y * q.y / (6.5f * 6.5f)) - 1.f;
        return Paint{hex(0xFFFFFF), 0.7f * coverage(e * 3.f, 2.f) * (glass(p) < 0 ? 1.f : 0.f)};
    });
    // Socket: a dark metal cap with two ribs.
    layer(img, [&](V2 p) {
        float d = sdBox(p, {cx, 7.5f}, {8.f, 7.f}, 2.f);
        float rib = std::fabs(std::fmod(p.y, 4.5f) - 2.25f) < 0.8f ? 0.75f : 1.f;
        float sheen = 1.f - std::fabs(p.x - (cx - 2.f)) / 9.f;
        Colour c = scale(mix(hex(0x23302A), hex(0x6E7F74), clamp01(sheen)), rib);
        return Paint{c, coverage(d)};
    });
    return img;
}

Image glow(const Tone& tone) {
    const int size = 64;
    Image img(size, size);
    layer(img, [&](V2 p) {
        float r = length(p - V2{32, 32}) / 32.f;
        float a = 0.8f * std::exp(-r * r * 4.5f) * (1.f - smoothstep(0.7f, 1.f, r));
        Colour c = mix(tone.glow, hex(0xFFFFFF), 0.4f * std::exp(-r * r * 30.f));
        return Paint{c, a};
    });
    return img;
}

// A defocused light: an even disc with a slightly brighter rim, drawn by the menu at low alpha.
Image bokeh(Colour c) {
    const int size = 128;
    Image img(size, size);
    layer(img, [&](V2 p) {
        float r = length(p - V2{64, 64});
        float edge = coverage(r - 58.f, 3.f);
        float rim = 0.62f + 0.38f * smoothstep(38.f, 57.f, r);
        Colour col = mix(c, hex(0xFFFFFF), 0.18f * (1.f - r / 58.f));
        return Paint{col, edge * rim};
    });
    return img;
}

Image star() {
    const int size = 48;
    Image img(size, size);
    layer(img, [&](V2 p) {
        V2 q = p - V2{24, 24};
        float r = length(q);
        auto ray = [&](float along, float across, float len, float width) {
            float t = clamp01(std::fabs(along) / len);
            return std::exp(-across * across / (width * width)) * std::pow(1.f - t, 1.6f);
        };
        float a = ray(q.x, q.y, 23.f, 1.6f) + ray(q.y, q.x, 23.f, 1.6f);
        V2 d = rotate(q, kPi / 4.f);
        a += 0.6f * (ray(d.x, d.y, 11.f, 1.3f) + ray(d.y, d.x, 11.f, 1.3f));
        a += std::exp(-r * r / 12.f) + 0.35f * std::exp(-r * r / 80.f);
        a *= 1.f - smoothstep(21.f, 24.f, r);
        Colour c = mix(hex(0xFFD37A), hex(0xFFFBEF), clamp01(std::exp(-r * r / 60.f) * 1.4f));
        return Paint{c, clamp01(a)};
    });
    return img;
}

// One spiky holly leaf from base to tip: a pointed lens with round bites taken out of both edges.
float hollyLeaf(V2 p, V2 base, V2 tip, float halfWidth, int bites) {
    V2 axis = tip - base;
    float len = length(axis);
    V2 dir = axis * (1.f / len);
    V2 q = p - base;
    float u = dot(q, dir), v = dot(q, {-dir.y, dir.x});
    float t = clamp01(u / len);
    float hw = halfWidth * std::pow(std::sin(kPi * t), 0.7f);
    float d = std::max(std::fabs(v) - hw, std::max(-u, u - len));
    float biteR = len / bites * 0.5f;
    for (int i = 1; i < bites; ++i) {
        float bu = len * (i + 0.05f) / bites;
        float bt = bu / len;
        float off = halfWidth * std::pow(std::sin(kPi * bt), 0.7f) + biteR * 0.55f;
        float bite = std::min(sdCircle({u, std::fabs(v)}, {bu, off}, biteR), 1e9f);
        d = std::max(d, -bite);
    }
    return d;
}

Image holly() {
    const int w = 144, h = 96;
    Image img(w, h);
    struct Leaf {
        V2 base, tip;
        float half;
        int bites;
    };
    const Leaf leaves[] = {
        {{36, 34}, {10, 86}, 11.f, 4},   // down and left, partly behind
        {{40, 38}, {92, 88}, 13.f, 5},   // down and right
        {{42, 34}, {138, 42}, 14.f, 6},  // out along the banner's top
    };
    const V2 berries[] = {{34, 38}, {47, 35}, {40, 49}};
    auto all = [&](V2 p) {
        float d = 1e9f;
        for (const Leaf& l : leaves) d = std::min(d, hollyLeaf(p, l.base, l.tip, l.half, l.bites));
        for (V2 b : berries) d = std::min(d, sdCircle(p, b, 7.5f));
        return d;
    };
    // Soft shadow under the sprig so it stands off the banner's colours.
    std::vector<float> shadow(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shadow[size_t(y) * w + x] = coverage(all({x + 0.5f - 2.f, y + 0.5f - 3.f}));
    blur(shadow, w, h, 2.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.over(x, y, hex(0x02140A), 0.45f * shadow[size_t(y) * w + x]);

    for (const Leaf& l : leaves) {
        V2 dir = (l.tip - l.base) * (1.f / length(l.tip - l.base));
        layer(img, [&](V2 p) {
            float d = hollyLeaf(p, l.base, l.tip, l.half, l.bites);
            float v = dot(p - l.base, {-dir.y, dir.x});
            float u = dot(p - l.base, dir) / length(l.tip - l.base);
            // One half catches the light; the rim darkens so overlapping leaves stay apart.
            Colour c = v > 0 ? hex(0x1E7A3A) : hex(0x14592A);
            c = mix(scale(c, 0.55f), c, clamp01(-d / 3.f));
            float rib = (std::fabs(v) < 1.1f && u > 0.05f && u < 0.9f) ? 0.65f : 0.f;
            c = mix(c, hex(0x7FCB7E), rib);
            return Paint{c, coverage(d)};
        });
    }
    for (V2 b : berries) {
        layer(img, [&](V2 p) {
            float d = sdCircle(p, b, 7.5f);
            float lit = clamp01(1.f - length(p - (b + V2{-2.5f, -2.5f})) / 9.f);
            Colour c = mix(hex(0x8E0C1A), hex(0xE8283A), lit);
            float edge = clamp01(-d / 1.5f);
            return Paint{mix(hex(0x5A0610), c, edge), coverage(d)};
        });
        layer(img, [&](V2 p) {
            return Paint{hex(0xFFFFFF), 0.8f * coverage(sdCircle(p, b + V2{-2.6f, -2.8f}, 1.9f), 1.2f)};
        });
    }
    return img;
}

// Snow along the banner's top: a solid band with rounded lumps and a few short drips below it.
Image snowcap() {
    const int w = 768, h = 32;
    Image img(w, h);
    Rng rng(0x5709CA9);
    struct Lump {
        float x, half, drop;
    };
    std::vector<Lump> lumps;
    for (float x = 0; x < w + 40;) {
        float half = rng.range(18, 38);
        lumps.push_back({x, half, rng.range(3.f, 8.f)});
        x += half * rng.range(1.1f, 1.6f);
    }
    struct Drip {
        float x, len, half;
    };
    std::vector<Drip> drips;
    for (int i = 0; i < 9; ++i) drips.push_back({(i + rng.range(0.2f, 0.8f)) * w / 9.f, rng.range(6.f, 12.f), rng.range(2.4f, 3.4f)});

    auto edgeAt = [&](float x) {
        float y = 10.f;
        for (const Lump& l : lumps) {
            float t = (x - l.x) / l.half;
            if (std::fabs(t) < 1.f) y = std::max(y, 10.f + l.drop * std::pow(std::cos(t * kPi * 0.5f), 1.5f));
        }
        return y;
    };
    auto snow = [&](V2 p) {
        float d = p.y - edgeAt(p.x);
        for (const Drip& dr : drips) {
            float top = edgeAt(dr.x) - 2.f;
            d = smin(d, sdCapsule(p, {dr.x, top}, {dr.x, top + dr.len}, dr.half * (1.f - 0.5f * clamp01((p.y - top) / dr.len))), 2.5f);
        }
        return d;
    };
    std::vector<float> shadow(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) shadow[size_t(y) * w + x] = coverage(snow({x + 0.5f, y + 0.5f - 2.f}));
    blur(shadow, w, h, 1.5f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.over(x, y, hex(0x50648C), 0.35f * shadow[size_t(y) * w + x]);
    layer(img, [&](V2 p) {
        float d = snow(p);
        // Bright on top, a cool blue where the snow turns under.
        Colour c = mix(hex(0xFFFFFF), hex(0xD4E2F7), smoothstep(-5.f, 0.f, d));
        return Paint{c, coverage(d)};
    });
    return img;
}

// One tile of the candy-cane strip: 45-degree red and white bands that meet across tile edges.
Image stripe() {
    const int w = 256, h = 6, period = 16, sub = 4;
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float red = 0.f;
            for (int j = 0; j < sub; ++j)
                for (int i = 0; i < sub; ++i) {
                    float u = x + (i + 0.5f) / sub, v = y + (j + 0.5f) / sub;
                    float phase = std::fmod(u + v + period * 4.f, float(period));
                    red += phase < period * 0.5f ? 1.f : 0.f;
                }
            red /= sub * sub;
            float shade = 1.f - 0.18f * (y + 0.5f) / h;
            Colour c = mix(hex(0xFFF6F4), hex(0xE0223A), red);
            img.over(x, y, scale(c, shade), 1.f);
        }
    return img;
}

}  // namespace

bool makeHolidayPictures(const std::string& dir, std::string* why) {
    for (int i = 0; i < 4; ++i)
        if (!writePng(dir + "/flake_" + std::to_string(i) + ".png", flake(i), hex(0xFFFFFF), why)) return false;
    if (!writePng(dir + "/dot.png", dot(), hex(0xFFFFFF), why)) return false;
    for (const Tone& t : kTones) {
        if (!writePng(dir + "/bulb_" + t.name + ".png", bulb(t), t.glass, why)) return false;
        if (!writePng(dir + "/glow_" + t.name + ".png", glow(t), t.glow, why)) return false;
    }
    if (!writePng(dir + "/bokeh_red.png", bokeh(hex(0xFF4A5E)), hex(0xFF4A5E), why)) return false;
    if (!writePng(dir + "/bokeh_gold.png", bokeh(hex(0xFFC857)), hex(0xFFC857), why)) return false;
    if (!writePng(dir + "/bokeh_green.png", bokeh(hex(0x46E08A)), hex(0x46E08A), why)) return false;
    if (!writePng(dir + "/star.png", star(), hex(0xFFD37A), why)) return false;
    Image sprig = holly();
    if (!writePng(dir + "/holly_left.png", sprig, hex(0x14592A), why)) return false;
    if (!writePng(dir + "/holly_right.png", sprig.mirrored(), hex(0x14592A), why)) return false;
    if (!writePng(dir + "/snowcap.png", snowcap(), hex(0xFFFFFF), why)) return false;
    return writePng(dir + "/stripe.png", stripe(), hex(0xFFFFFF), why);
}

}  // namespace art
