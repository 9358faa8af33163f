#pragma once
// The holiday dressing of the menu's banner: bokeh lights, twinkling stars, two strings of blinking
// bulbs with holly, a snow cap, and snow falling over the banner, as pictures from the data folder's
// xmas folder or, without them, as plain white specks. Nothing lives between frames: every position
// is a function of a flake's or bulb's number and of the decoration time t (seconds in 1/20 s
// steps, 0 when standing still). Every picture is kept inside the published banner rectangle.
// UI script only.

namespace decorations {

// Table indexes of the holiday pictures.
constexpr int kXmasFlake = 0;    // flake_0 to flake_3: 0-3
constexpr int kXmasDot = 4;
constexpr int kXmasBulb = 5;     // bulb_ red, gold, green, blue, white: 5-9
constexpr int kXmasGlow = 10;    // glow_ in the same colours: 10-14
constexpr int kXmasBokehRed = 15;
constexpr int kXmasBokehGold = 16;
constexpr int kXmasBokehGreen = 17;
constexpr int kXmasStar = 18;
constexpr int kXmasHollyLeft = 19;
constexpr int kXmasHollyRight = 20;
constexpr int kXmasSnowcap = 21;
constexpr int kXmasStripe = 22;
constexpr int kXmasPictureCount = 23;

// What the banner shows this frame: the Christmas theme is selected; it snows (Christmas or the
// theme's snow flag, with the snow setting on); all holiday pictures are there; the time t.
struct BannerDecor {
    bool christmas = false;
    bool snow = false;
    bool pictures = false;
    float t = 0;
};

// This frame's decoration state; the holiday pictures are loaded (once per run) the first time it
// is asked while Christmas or snow holds.
BannerDecor bannerDecor();
// Loads the holiday pictures on the first call; true when none is missing.
bool xmasPicturesLoaded();
// A holiday picture's texture by its table index; -1 when missing or not loaded.
int xmasPicture(int index);
// Forgets the holiday pictures and the banner rectangle, as at load, so the next use loads the pictures
// again (after the xmas folder changed; each test starts from it).
void resetXmasPictures();

// Publishes the banner rectangle (fractions of the window) that the decorations draw in and clip to.
void setBannerRect(float x, float y, float w, float h);

// The banner's back layer, after its background and behind its logo and title: bokeh and stars on
// Christmas with pictures, then the picture snow's back flakes, or plain snow. Publishes the rectangle.
void drawBannerBack(float x, float y, float w, float h);
// The front layer, after the logo and title: the bulb strings on Christmas with pictures, then the
// picture snow's front flakes.
void drawBannerFront(float x, float y, float w, float h);
// The snow cap when it snows and the Christmas trim is not drawn instead (that is Christmas with
// pictures): the snowcap picture over the banner's top fifth, or the plain cap without pictures.
void drawBannerSnowCap(float x, float y, float w, float h);

// The noise of every decoration: fract(sin(n * 12.9898) * 43758.547), in 32-bit floats.
float decorationNoise(float n);
// A picture of height size (window heights), square in pixels at widthScale 1, centred on (cx, cy)
// and pushed inside the banner rectangle; nothing at alpha 0.004 or below.
void drawXmasPicture(int texture, float cx, float cy, float size, float widthScale, float alpha);
// Plain snow: count white specks of 2 or 3 px falling through the banner, alpha 0-255.
void drawSnowfall(int count, int alpha, float t);
// The plain snow cap: a band along the top of (x, y, w) with small bumps under it.
void drawSnowCap(float x, float y, float w);
// Picture snowflakes: 24 soft dots behind, or 9 changing flakes in front; nothing at t 0.
void drawSnowflakes(bool front, float t);
// Six drifting bokeh lights and eight twinkling stars.
void drawBannerBokeh(float t);
// Two strings of five blinking bulbs with their wire and holly in the top corners.
void drawBannerLights(float t);

}  // namespace decorations
