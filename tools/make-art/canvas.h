// The small drawing kit every picture of the data folder is made with: premultiplied float pixels,
// signed-distance shapes with a one-pixel soft edge, a fixed-seed random source and PNG output.
// Nothing here reads the clock or the environment, so the same sources always give the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A straight colour, channels 0..1.
struct Colour {
    float r = 0, g = 0, b = 0;
};
Colour hex(uint32_t rgb);
Colour mix(Colour a, Colour b, float t);
Colour scale(Colour c, float k);

// Premultiplied, so layering is one "over" and soft edges never pick up a dark fringe.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int w = 0, h = 0;
    std::vector<Pixel> px;
    Image() = default;
    Image(int width, int height);
    Pixel& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const Pixel& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Paints colour c with coverage alpha over what the pixel holds.
    void over(int x, int y, Colour c, float alpha);
    // The same picture flipped left to right (the right-hand holly is the left one's mirror).
    Image mirrored() const;
};

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float k) { return {a.x * k, a.y * k}; }
float dot(V2 a, V2 b);
float length(V2 a);
V2 rotate(V2 p, float radians);

float clamp01(float v);
float lerp(float a, float b, float t);
float smoothstep(float e0, float e1, float x);
// Coverage of a pixel whose centre lies sd pixels outside a shape (negative: inside).
float coverage(float sd, float soft = 1.f);

// Signed distances in pixels, negative inside.
float sdCircle(V2 p, V2 centre, float radius);
float sdCapsule(V2 p, V2 a, V2 b, float radius);
float sdBox(V2 p, V2 centre, V2 half, float cornerRadius);
float smin(float a, float b, float k);  // a union that rounds the joint over about k pixels

// A fixed-seed generator: every scatter of lumps, drips and stars comes from here, never from time.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed);
    uint32_t next();
    float unit();                  // 0 <= v < 1
    float range(float lo, float hi);
};

// Separable Gaussian blur of one channel, edges clamped.
void blur(std::vector<float>& values, int w, int h, float sigma);

// Writes the picture as 8-bit RGBA. Fully clear pixels get the colour `under`, so a renderer that
// filters without premultiplying fades edges towards the picture's own colour instead of black.
bool writePng(const std::string& path, const Image& img, Colour under, std::string* why);

// The pictures as a renderer would see them again, for the previews: straight RGBA from a PNG.
struct Loaded {
    int w = 0, h = 0;
    std::vector<Pixel> px;  // premultiplied on load, for filtering
    bool ok() const { return w > 0; }
};
Loaded loadPng(const std::string& path);

}  // namespace art
