#pragma once
// The on-screen speedometer of the vehicle the player is in: the game's speed smoothed, a peak, three
// units and three screen places, and a check of the game's speed against the speed measured from
// how far the vehicle really moved over the last half second. A game speed that can't be right (not
// a number, out of range, or near zero while the vehicle clearly moves) for more than a second is
// replaced by the measured one, said once in the log.
//
// Owns the three settings (speedo_on, speedo_units, speedo_pos of settings.ini), the ring of
// samples, the measurement, the check and the drawn texts, for the plug-in's run; the Speedometer
// page ("speedometer").
// Uses the engine's speed and position of the vehicle (game/engine.h), the vehicle catalog, the
// settings store, ui/ for the page, the HUD drawing and the theme's accents, util::log and i18n.
// Runs on the UI script: loadSettings at start, tick among the per-frame steps, draw among the
// drawing steps, the page's rows from the menu.
#include <string>

#include "core/types.h"

namespace speedometer {

constexpr int kMph = 0, kKmh = 1, kMetresPerSecond = 2;
constexpr int kBottomRight = 0, kBottomCentre = 1, kTopRight = 2;
constexpr int kRingSamples = 128;

// One position sample of the measured vehicle.
struct Sample {
    double time = 0;       // s
    float x = 0, y = 0, z = 0;
    float gameSpeed = -1;  // m/s, -1 when unusable
};

// What the step has measured and shows now, in m/s (for the tests and the page's values).
struct Reading {
    bool inVehicle = false;
    float shown = 0;
    float peak = 0;
    float gameSpeed = -1;  // this frame's, -1 when unusable
    float measured = -1;   // over the window, -1 when unknown
    float meanGameSpeed = -1;
    bool usingMeasured = false;
    bool checkDone = false;
};

// Reads the three settings; nothing when settings.ini can't be read.
void loadSettings();
// Writes the three settings into settings.ini (no header).
void saveSettings();
// The step "speedometer::tick": measures and smooths the speed of the vehicle of the frame's player
// ped (the frame asks the game for it once).
void tick(double now, const Entity& player);
// The drawing step "speedometer::draw".
void draw();
// speedo_on as it stands now.
bool enabled();
// Registers the Speedometer page and returns its id.
int buildPage();
// Adds a sample of the measured vehicle and measures the window.
void addSample(double now, const Vec3& position, float gameSpeed);
// The model's catalog title, else its key as 0x%016llX (for log lines).
std::string vehicleLabel(const Entity& vehicle);
// The Peak Speed and Speed Check values, translated.
std::string peakText();
std::string speedCheckText();
const Reading& reading();

// ---- the rules of the step ----
// A game speed the step can show: a finite number, 0 <= s < 500 m/s.
bool gameSpeedUsable(float speed);
// The shown speed eased toward the target over dt with the time constant 0.12 s (dt 0: at once), and
// below 0.05 m/s shown as 0.
float smoothed(float shown, float target, double dt);
// A speedo_units value read trimmed and lower-cased as a unit, else the current unit.
int unitFromText(const std::string& text, int current);
// speedo_pos clamped to the three places.
int positionFromValue(int value);
// The settings as they stand (units and position as indexes).
int& units();
int& position();
bool& on();

// Forgets everything this module learned or was handed since load (each test starts from it); the
// page it registered stays, as the menu keeps it.
void resetState();

}  // namespace speedometer
