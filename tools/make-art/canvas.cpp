/*
 * Does the arithmetic behind the pictures: colours, shape distances, random numbers, blurring and
 * the way to and from PNG. Shapes yield a signed distance, coverage() turns that into an alpha,
 * and Image::over layers a straight colour with it onto premultiplied pixels. Pixels stay
 * premultiplied in memory and straight in files, so writePng divides alpha out and loadPng
 * multiplies it back in. The stb implementation macros expand their function bodies here, so they
 * may be defined in only one source file of a program.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace art {

Colour hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f};
}

Colour mix(Colour a, Colour b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

Colour scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Image::Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

// Pixels outside the picture are ignored, so callers may loop past its edges. Alpha accumulates
// too: 0.5 painted over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75.
void Image::over(int x, int y, Colour c, float alpha) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    alpha = clamp01(alpha);
    if (alpha <= 0.f) return;
    Pixel& p = at(x, y);
    float keep = 1.f - alpha;
    p.r = c.r * alpha + p.r * keep;
    p.g = c.g * alpha + p.g * keep;
    p.b = c.b * alpha + p.b * keep;
    p.a = alpha + p.a * keep;
}

Image Image::mirrored() const {
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.at(x, y) = at(w - 1 - x, y);
    return out;
}

float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float length(V2 a) { return std::sqrt(dot(a, a)); }
V2 rotate(V2 p, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}
// With soft = 1 the edge itself (sd = 0) gives 0.5, and the ramp runs from 1 at sd = -0.5 to 0 at
// sd = 0.5.
float coverage(float sd, float soft) { return clamp01(0.5f - sd / soft); }

float sdCircle(V2 p, V2 centre, float radius) { return length(p - centre) - radius; }

float sdCapsule(V2 p, V2 a, V2 b, float radius) {
    V2 pa = p - a, ba = b - a;
    // t is the nearest point on the segment, 0 at a and 1 at b. The floor of 1e-6 avoids dividing
    // by zero when a equals b, and the shape is then a circle.
    float t = clamp01(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f));
    return length(pa - ba * t) - radius;
}

// half already includes the rounded corner: the box is shrunk by cornerRadius and the distance
// then grown by it, so the flat sides stay at half from the centre.
float sdBox(V2 p, V2 centre, V2 half, float cornerRadius) {
    V2 d{std::fabs(p.x - centre.x) - half.x + cornerRadius, std::fabs(p.y - centre.y) - half.y + cornerRadius};
    V2 outside{std::max(d.x, 0.f), std::max(d.y, 0.f)};
    return length(outside) + std::min(std::max(d.x, d.y), 0.f) - cornerRadius;
}

// Once a and b differ by k or more this is the plain minimum. At a == b it dips deepest, k / 4
// below both. k must not be zero.
float smin(float a, float b, float k) {
    float h = clamp01(0.5f + 0.5f * (b - a) / k);
    return lerp(b, a, h) - k * h * (1.f - h);
}

Rng::Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

uint32_t Rng::next() {
    // PCG-style step: small, well mixed, identical on every machine.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    uint32_t xorshifted = static_cast<uint32_t>(((state >> 18u) ^ state) >> 27u);
    uint32_t rot = static_cast<uint32_t>(state >> 59u);
    // The mask turns a left shift of 32, undefined for a 32-bit value, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
float Rng::unit() { return static_cast<float>(next() >> 8) / 16777216.f; }
float Rng::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

void blur(std::vector<float>& values, int w, int h, float sigma) {
    if (sigma <= 0.f) return;
    // Three sigmas hold nearly all of the weight: sigma 2.2 gives radius 7 and 15 taps.
    int radius = static_cast<int>(std::ceil(sigma * 3.f));
    std::vector<float> kernel(static_cast<size_t>(radius) * 2 + 1);
    float sum = 0.f;
    for (int i = -radius; i <= radius; ++i) sum += kernel[static_cast<size_t>(i + radius)] = std::exp(-0.5f * i * i / (sigma * sigma));
    // Weights that add up to 1 leave a flat area at its own value.
    for (float& k : kernel) k /= sum;
    // The horizontal pass writes here, because writing in place would feed already blurred samples
    // to the next ones.
    std::vector<float> tmp(values.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0.f;
            for (int i = -radius; i <= radius; ++i) acc += kernel[static_cast<size_t>(i + radius)] * values[static_cast<size_t>(y) * w + std::clamp(x + i, 0, w - 1)];
            tmp[static_cast<size_t>(y) * w + x] = acc;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0.f;
            for (int i = -radius; i <= radius; ++i) acc += kernel[static_cast<size_t>(i + radius)] * tmp[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            values[static_cast<size_t>(y) * w + x] = acc;
        }
}

namespace {

unsigned char toByte(float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.f)); }

}  // namespace

bool writePng(const std::string& path, const Image& img, Colour under, std::string* why) {
    std::vector<unsigned char> bytes(static_cast<size_t>(img.w) * img.h * 4);
    for (size_t i = 0; i < img.px.size(); ++i) {
        const Pixel& p = img.px[i];
        unsigned char a = toByte(p.a);
        unsigned char* o = &bytes[i * 4];
        if (a == 0) {
            o[0] = toByte(under.r), o[1] = toByte(under.g), o[2] = toByte(under.b);
        } else {
            // A non-zero alpha byte means p.a is at least about 0.002, so this division never
            // meets zero.
            float k = 1.f / p.a;
            o[0] = toByte(p.r * k), o[1] = toByte(p.g * k), o[2] = toByte(p.b * k);
        }
        o[3] = a;
    }
    std::error_code ec;
    // The error code keeps this from throwing; a folder that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The strongest setting stb offers: the pictures are written once and shipped many times.
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(path.c_str(), img.w, img.h, 4, bytes.data(), img.w * 4)) {
        if (why) *why = "could not write " + path;
        return false;
    }
    return true;
}

Loaded loadPng(const std::string& path) {
    Loaded out;
    int w = 0, h = 0, n = 0;
    // Asks for four channels whatever the file holds. On failure the result keeps width 0, which
    // ok() reports as false.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) return out;
    out.w = w, out.h = h;
    out.px.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.px.size(); ++i) {
        float a = data[i * 4 + 3] / 255.f;
        out.px[i] = {data[i * 4] / 255.f * a, data[i * 4 + 1] / 255.f * a, data[i * 4 + 2] / 255.f * a, a};
    }
    stbi_image_free(data);
    return out;
}

}  // namespace art
