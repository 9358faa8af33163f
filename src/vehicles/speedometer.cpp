/*
 * Shows the speed of the player's vehicle on screen and checks the game's figure against the
 * distance the vehicle really covers. tick runs once a frame: it stores a position sample, chooses
 * between the game's speed and the measured one, smooths the choice and updates the peak. draw
 * only reads what tick left in the shared State, so tick should come first in a frame. The menu
 * page edits the same State through pointers and saves each change to the settings file.
 */
#include "vehicles/speedometer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/engine.h"
#include "game/models.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/theme.h"

namespace {

constexpr char kOnKey[] = "speedo_on";
constexpr char kUnitsKey[] = "speedo_units";
constexpr char kPositionKey[] = "speedo_pos";
// Indexed by the unit setting, as are the factors below, so both follow the order of the unit
// constants. These names are also what the settings file stores, and they must be lower case for
// unitFromText to match them.
constexpr const char* kUnitNames[] = {"mph", "km/h", "m/s"};
// Multipliers from metres per second: 10 m/s is about 22.4 mph or 36 km/h.
constexpr float kUnitFactors[] = {2.2369363f, 3.6f, 1.0f};

// The longest step a single tick may count, so a pause or a long frame can't add seconds at once
// to the speed check.
constexpr double kMostTickSeconds = 0.25;
// A sample further from the one before than this speed could carry it is a teleport.
constexpr float kTeleportSpeed = 250.0f;
// The measurement looks back over about half a second, and gives no result at all until its
// samples span the shorter time below.
constexpr double kWindowSeconds = 0.5;
constexpr double kMinWindowSeconds = 0.3;
constexpr float kMostGameSpeed = 500.0f;
// The game's speed this low while the vehicle measurably moves faster than kClearlyMoving is stuck.
constexpr float kStuckReading = 0.5f;
constexpr float kClearlyMoving = 3.0f;
// How long the game's speed has to stay bad before the measured one replaces it, so that a short
// glitch doesn't switch the source.
constexpr double kBadValueSeconds = 1.0;
// The time constant of the smoothing: after this long the shown speed has covered about 63% of the
// way to its target.
constexpr double kSmoothingSeconds = 0.12;
constexpr float kShownAsStill = 0.05f;
constexpr float kCheckSpeed = 8.0f;
constexpr double kCheckSeconds = 3.0;
constexpr double kTextSeconds = 0.1;

constexpr float kBoxWidth = 0.17f, kBoxHeight = 0.074f;
constexpr float kRightMargin = 0.03f;
constexpr uint32_t kBoxColour = 0x0A0713C8, kShadowColour = 0x000000B0, kNumberColour = 0xFFFFFFFF;
constexpr uint32_t kPeakColour = 0xA59CBDFF;
constexpr float kNumberSize = 0.044f, kUnitSize = 0.0135f, kPeakSize = 0.0125f;

// The settings, the ring, the measurement, the check and the drawn texts: the UI script's alone.
struct State {
    bool on = false;
    int units = speedometer::kMph;
    int position = speedometer::kBottomRight;
    int pageId = -1;
    Entity measuredVehicle;
    bool started = false;
    double previousTick = 0;
    speedometer::Reading reading;
    speedometer::Sample ring[speedometer::kRingSamples];
    // The slot the next sample goes into; the newest sample sits just before it.
    int writeIndex = 0;
    int count = 0;
    // When the present run of bad readings began; 0 means there is none.
    double badSince = 0;
    bool loggedMeasured = false;
    double checkGame = 0, checkMeasured = 0, checkTime = 0;
    bool textsMade = false;
    double textsAt = 0;
    char number[16] = "";
    std::string peak;
    std::string unitLabel;
};
State state;

// Turns a position counted from the oldest sample into a ring slot. In a ring of 8, say, with the
// next write at 2 and 5 samples held, the oldest is at (2 - 5 + 8) % 8 = 5, and number 4 from it
// is at (5 + 4) % 8 = 1, just before the write slot. The argument must be below the count, or a
// stale slot is read.
const speedometer::Sample& sampleAt(int fromOldest) {
    const int oldest = (state.writeIndex - state.count + speedometer::kRingSamples) % speedometer::kRingSamples;
    return state.ring[(oldest + fromOldest) % speedometer::kRingSamples];
}

float distanceTo(const speedometer::Sample& sample, const Vec3& position) {
    const float dx = position.x - sample.x, dy = position.y - sample.y, dz = position.z - sample.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float factor() { return kUnitFactors[state.units]; }

std::string unitName() { return i18n::translate(kUnitNames[state.units]); }

std::string unitLabel() {
    switch (state.units) {
        case speedometer::kKmh:
            return i18n::translate("KM/H");
        case speedometer::kMetresPerSecond:
            return i18n::translate("M/S");
        default:
            return i18n::translate("MPH");
    }
}

// A speed in the chosen unit: one decimal in m/s, none in the others.
std::string speedValue(float metresPerSecond) {
    const float value = metresPerSecond * factor();
    return state.units == speedometer::kMetresPerSecond ? util::formatPlain("%.1f", value)
                                                        : util::formatPlain("%.0f", value);
}

// Called when the vehicle changes. Dropping the samples keeps the distance between two vehicles
// from being measured as speed, and the peak, the check and the one-time log line start again for
// the new one.
void startVehicle(const Entity& vehicle) {
    state.measuredVehicle = vehicle;
    state.count = 0;
    state.writeIndex = 0;
    state.reading.shown = 0;
    state.reading.peak = 0;
    state.reading.measured = -1;
    state.reading.meanGameSpeed = -1;
    state.reading.usingMeasured = false;
    state.reading.checkDone = false;
    state.badSince = 0;
    state.loggedMeasured = false;
    state.checkGame = state.checkMeasured = state.checkTime = 0;
}

// The speed to show this frame, from the game's reading and the measurement.
float speedToShow(double now, float speed, bool usable, const Entity& vehicle) {
    speedometer::Reading& r = state.reading;
    // A reading is distrusted when it is out of range, or when it is near zero while the vehicle
    // clearly moves: 0.1 with 5 m/s measured counts as stuck, 0.1 with 2 m/s measured does not.
    // One good reading returns to the game's speed at once.
    if (usable && !(speed < kStuckReading && r.measured > kClearlyMoving)) {
        state.badSince = 0;
        r.usingMeasured = false;
        return speed;
    }
    if (state.badSince == 0) state.badSince = now;
    if (now - state.badSince > kBadValueSeconds) r.usingMeasured = true;
    // While the waiting time runs, a stuck but valid reading is still shown as it is, and an
    // invalid one is shown as 0.
    if (!r.usingMeasured) return usable ? speed : 0.0f;
    // Logged once per vehicle, as this branch is reached in every frame while the measurement is
    // in use.
    if (!state.loggedMeasured) {
        state.loggedMeasured = true;
        util::log("speedometer: the game's speed reads %.2f while %s moves at %.2f m/s; showing the measured speed",
                  speed, speedometer::vehicleLabel(vehicle).c_str(), r.measured);
    }
    // The measurement is -1 while there are too few samples, which must not reach the display.
    return r.measured > 0 ? r.measured : 0.0f;
}

void check(double dt, const Entity& vehicle) {
    speedometer::Reading& r = state.reading;
    // Each vehicle is checked once, and only frames where both speeds are above the threshold
    // count, because small errors weigh heavily at low speed.
    if (r.checkDone || r.usingMeasured || !(r.measured > kCheckSpeed && r.meanGameSpeed > kCheckSpeed)) return;
    // Each speed is weighted by its frame's length, so the averages don't depend on the frame
    // rate. The three seconds may be gathered in pieces. Averages of 20 and 19.6 m/s give a ratio
    // of 1.020.
    state.checkGame += r.meanGameSpeed * dt;
    state.checkMeasured += r.measured * dt;
    state.checkTime += dt;
    if (state.checkTime < kCheckSeconds) return;
    r.checkDone = true;
    util::log("speedometer check (%s): game speed %.2f m/s, measured from position %.2f m/s, ratio %.3f",
              speedometer::vehicleLabel(vehicle).c_str(), state.checkGame / state.checkTime,
              state.checkMeasured / state.checkTime,
              state.checkMeasured == 0 ? 0.0 : state.checkGame / state.checkMeasured);
}

void remakeTexts(double now) {
    // Texts are remade at most every tenth of a second, which keeps the digits readable. A clock
    // that has gone backwards also remakes them; otherwise they could stay frozen until it caught
    // up.
    if (state.textsMade && now - state.textsAt < kTextSeconds && now >= state.textsAt) return;
    state.textsMade = true;
    state.textsAt = now;
    // Adding a half before the cast rounds to the nearest whole number, which works because the
    // shown speed is never negative: 12 m/s is 26.84 mph and shows 27.
    std::snprintf(state.number, sizeof state.number, "%d",
                  static_cast<int>(state.reading.shown * factor() + 0.5f));
    state.peak = util::format("PEAK %s", speedValue(state.reading.peak).c_str());
    state.unitLabel = unitLabel();
}

void saveOnChange() { speedometer::saveSettings(); }

}  // namespace

namespace speedometer {

// NaN and infinity fail the first test, so the caller can compare the speed without special cases.
bool gameSpeedUsable(float speed) { return std::isfinite(speed) && speed >= 0.0f && speed < kMostGameSpeed; }

// The exponential form gives the same result for one long step as for several short ones towards
// the same target. From 0 towards 10, a step of 0.12 s gives about 6.3. A step of zero, as on the
// first tick, jumps straight to the target, and values under the still limit become exactly 0.
float smoothed(float shown, float target, double dt) {
    const float next = dt > 0 ? shown + (target - shown) * static_cast<float>(1.0 - std::exp(-dt / kSmoothingSeconds))
                              : target;
    return next < kShownAsStill ? 0.0f : next;
}

int unitFromText(const std::string& text, int current) {
    const std::string word = util::toLower(util::trim(text));
    for (int unit = kMph; unit <= kMetresPerSecond; ++unit)
        if (word == kUnitNames[unit]) return unit;
    // Unknown or empty text keeps the current unit, so a missing or mistyped setting does no harm.
    return current;
}

int positionFromValue(int value) { return std::clamp(value, kBottomRight, kTopRight); }

int& units() { return state.units; }
int& position() { return state.position; }
bool& on() { return state.on; }
bool enabled() { return state.on; }
const Reading& reading() { return state.reading; }

void loadSettings() {
    util::Settings file;
    // Without a file the present values stay, and each value read below falls back on the present
    // one too.
    if (!file.load(globals::iniPath())) return;
    state.on = file.getInt(kOnKey, state.on ? 1 : 0) != 0;
    state.units = unitFromText(file.get(kUnitsKey, ""), state.units);
    state.position = positionFromValue(file.getInt(kPositionKey, state.position));
}

void saveSettings() {
    util::Settings file;
    // The file is loaded first so that the settings other modules keep in it are written back with
    // these three.
    file.load(globals::iniPath());
    file.setInt(kOnKey, state.on ? 1 : 0);
    file.set(kUnitsKey, kUnitNames[state.units]);
    file.setInt(kPositionKey, state.position);
    file.save(globals::iniPath(), nullptr);
}

void addSample(double now, const Vec3& position, float gameSpeed) {
    if (state.count > 0) {
        const Sample& newest = sampleAt(state.count - 1);
        // The time test also guards the division against a zero interval. A jump of 30 m in 0.1 s
        // is 300 m/s, over the limit, so the older samples are dropped and measuring starts again
        // from this one.
        if (newest.time < now && distanceTo(newest, position) / (now - newest.time) > kTeleportSpeed)
            state.count = 0;
    }
    state.ring[state.writeIndex] = Sample{now, position.x, position.y, position.z, gameSpeed};
    state.writeIndex = (state.writeIndex + 1) % kRingSamples;
    // The oldest sample is dropped only while the second oldest is itself half a second old, so
    // those kept still span the window. With ages 0.7, 0.6, 0.5 and 0.4 s, the first two go.
    // Lowering the count is enough, as sampleAt works out the oldest slot from it.
    state.count = std::min(state.count + 1, kRingSamples);
    while (state.count > 2 && now - sampleAt(1).time >= kWindowSeconds) --state.count;
    Reading& r = state.reading;
    r.measured = -1;
    r.meanGameSpeed = -1;
    if (state.count < 2 || now - sampleAt(0).time < kMinWindowSeconds) return;
    const Sample& oldest = sampleAt(0);
    // This is the straight line between the two ends of the window, so a curved path measures
    // lower than the distance driven.
    r.measured = distanceTo(oldest, position) / static_cast<float>(now - oldest.time);
    double sum = 0;
    int counted = 0;
    for (int i = 0; i < state.count; ++i) {
        const float speed = sampleAt(i).gameSpeed;
        // Unusable game readings are stored as -1 and left out of the mean.
        if (speed < 0) continue;
        sum += speed;
        ++counted;
    }
    if (counted > 0) r.meanGameSpeed = static_cast<float>(sum / counted);
}

void tick(double now, const Entity& player) {
    // The first tick counts as 0 seconds, a clock running backwards as 0, and a long gap as 0.25.
    const double dt = state.started ? std::clamp(now - state.previousTick, 0.0, kMostTickSeconds) : 0.0;
    state.started = true;
    state.previousTick = now;
    Reading& r = state.reading;
    // Cleared first and set only once a vehicle is confirmed, so that each early return below
    // leaves the display hidden.
    r.inVehicle = false;
    if (!state.on) return;
    const Entity vehicle = entities::entityIsSet(player) ? natives::ped::pedVehicle(player) : Entity{};
    if (!entities::entityIsSet(vehicle) || !entities::entityExists(vehicle)) return;
    // Has to come before the new sample is added. Getting back into the same vehicle doesn't
    // restart anything, so its peak is kept.
    if (!entities::sameEntity(vehicle, state.measuredVehicle)) startVehicle(vehicle);
    r.inVehicle = true;
    const float speed = natives::entity::entitySpeed(vehicle);
    const bool usable = gameSpeedUsable(speed);
    r.gameSpeed = usable ? speed : -1.0f;
    const engine::Point3 at = engine::entityPosition(vehicle);
    // Comes before the speed is chosen, since speedToShow reads the measurement this call updates.
    addSample(now, Vec3{at.x, at.y, at.z, 0.0f}, r.gameSpeed);
    r.shown = smoothed(r.shown, speedToShow(now, speed, usable, vehicle), dt);
    r.peak = std::max(r.peak, r.shown);
    check(dt, vehicle);
}

void draw() {
    if (!state.on || !state.reading.inVehicle || navigation::hudHidden()) return;
    const float a = draw::aspectRatio();
    // Widths are divided by the aspect ratio, so the box keeps its shape on wide screens: at 16:9
    // it takes about 0.096 of the width.
    const float w = kBoxWidth / a;
    float x = 1.0f - w - kRightMargin / a;
    float y = state.position == kTopRight ? 0.05f : 0.851f;
    if (state.position == kBottomCentre) {
        x = 0.5f - w / 2;
        y = 0.866f;
    }
    draw::drawRect(x, y, w, kBoxHeight, kBoxColour);
    draw::drawRect(x, y, w, draw::pxToY(2), theme::themeAccent());
    remakeTexts(util::nowSeconds());
    const float numberX = x + 0.6f * w;
    // The shadow is the same text one pixel to the right and down, drawn first so that the number
    // covers it.
    draw::drawText(state.number, numberX + draw::pxToX(1), y + 0.033f + draw::pxToY(1), kNumberSize, kShadowColour, 2);
    draw::drawText(state.number, numberX, y + 0.033f, kNumberSize, kNumberColour, 2);
    draw::drawText(state.unitLabel, numberX + 0.008f / a, y + 0.0437f, kUnitSize, theme::themeAccent2(), 0);
    draw::drawText(state.peak, x + 0.012f / a, y + 0.062f, kPeakSize, kPeakColour, 0);
}

std::string vehicleLabel(const Entity& vehicle) {
    const ModelKey key = entities::entityModel(vehicle);
    if (const models::Entry* entry = models::findByKey(models::kVehicles, key)) return models::entryTitle(*entry);
    return util::formatPlain("0x%016llX", static_cast<unsigned long long>(key));
}

std::string peakText() {
    if (!state.reading.inVehicle) return "-";
    return speedValue(state.reading.peak) + " " + unitName();
}

std::string speedCheckText() {
    const Reading& r = state.reading;
    if (!state.on) return i18n::translate("speedometer off");
    if (!r.inVehicle) return i18n::translate("get in a vehicle");
    // The lower limit keeps the divisor well above zero. A game speed of 20 against 19.6 moved
    // reads as 102%.
    if (r.measured >= kClearlyMoving && r.meanGameSpeed >= 0)
        return util::format("game %.1f / moved %.1f %s (%.0f%%)", r.meanGameSpeed * factor(), r.measured * factor(),
                            unitName().c_str(), r.meanGameSpeed * 100.0f / r.measured);
    return i18n::translate("drive above 10 km/h");
}

int buildPage() {
    // A second call returns the page already built instead of registering another one.
    if (state.pageId >= 0) return state.pageId;
    state.pageId = menu::newPage("Speedometer", "speedometer");
    menu::Menu& page = *menu::pageAt(state.pageId);
    page.addToggle("Show Speedometer", &state.on,
                   "Your vehicle's speed on screen while you drive. Saved automatically.",
                   [] {
                       // The flag is cleared at once so that Peak Speed shows "-" without waiting
                       // for the next tick.
                       if (!state.on) state.reading.inVehicle = false;
                       saveOnChange();
                   })
        .markNotRemembered();  // settings.ini keeps it
    page.addList("Units", &state.units, {"mph", "km/h", "m/s"},
                 "Miles per hour, kilometres per hour or metres per second.", saveOnChange)
        .markNotRemembered();
    page.addList("Position", &state.position, {"Bottom Right", "Bottom Centre", "Top Right"},
                 "Where the speedometer sits on screen.", saveOnChange)
        .markNotRemembered();
    page.addInfo("Peak Speed",
                 "The highest speed in the vehicle you're in. Starts again when you change vehicles.", peakText);
    page.addAction("Reset Peak Speed", "Start the peak again, e.g. before testing a top speed change.", [] {
        state.reading.peak = 0;
        util::notify("Peak speed reset");
    });
    page.addInfo("Speed Check",
                 "The game's speed next to the speed measured from how far the vehicle actually moved in the last "
                 "half second. On a straight road they match within a few percent; corners and bumps read a little "
                 "low. Slow motion makes 'moved' read low too (the game's speed is per game second).",
                 speedCheckText);
    return state.pageId;
}

void resetState() {
    // The page id survives the reset; without it, buildPage would register a second page. The
    // state is assigned in place, so the pointers held by the page's rows stay valid.
    const int pageId = state.pageId;
    state = State{};
    state.pageId = pageId;
}

}  // namespace speedometer
