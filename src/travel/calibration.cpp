/*
 * Fits a transform (scale, rotation, shift) from the fixed places' map positions to their exact
 * spots, and keeps the last teleport so the player can correct that place. The fit works in map
 * coordinates taken from the catalog, and its result in the shared state is what calibrated()
 * applies to a position. An accepted teleport records the place's index, which fixing and clearing
 * later use to find the place again. Both change the catalog first, then save the fixes, then
 * refit, so the calibration in memory follows the catalog even when the save fails.
 */
#include "travel/calibration.h"

#include <algorithm>
#include <cmath>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"

namespace {

// Below this spread (m²) of the fixed map positions around their middle, the fixes lie too close
// together to tell a rotation or scale from their own errors.
constexpr double kLeastSpread = 250000.0;
// A fitted scale outside this range is taken as fixes that contradict each other, and the fit then
// keeps only a shift.
constexpr double kLowestScale = 0.8;
constexpr double kHighestScale = 1.25;
constexpr double kDegreesPerRadian = 57.2958;

// The fit, the last place and the recent list: the UI script's.
struct State {
    // Starts as the identity (c 1, the rest 0), so positions pass through unchanged until a fit is
    // kept.
    calibration::Calibration calibration;
    int lastPlace = -1;
    // Indexes into the catalog, so they mean something only for the catalog they were recorded
    // against.
    std::vector<int> recent;
};
State state;

// Rotates and scales x and y together through c and d, then shifts. With c 1, d 0, tx 10 and ty
// -5, the point (100, 200) becomes (110, 195). Height takes no part.
Vec3 applied(const calibration::Calibration& fit, float x, float y, float z) {
    return Vec3{fit.c * x - fit.d * y + fit.tx, fit.d * x + fit.c * y + fit.ty, z, 0};
}

// The index is checked against the catalog at each call, since the catalog may have changed size
// after the teleport. The pointer leads into the catalog's own vector, so it must not be kept
// across a reload.
const locations::Loc* lastLoc() {
    const std::vector<locations::Loc>& all = locations::places();
    if (state.lastPlace < 0 || state.lastPlace >= static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<size_t>(state.lastPlace)];
}

}  // namespace

namespace calibration {

Calibration fit(const std::vector<locations::Loc>& places) {
    Calibration out;
    std::vector<const locations::Loc*> fixedPlaces;
    for (const locations::Loc& place : places) {
        if (!place.fixed) continue;
        // A fix off the map (typed into the file by hand) would drag every other place off with it.
        if (!teleport::onMap(entities::makeVec3(place.mapX, place.mapY, 0), false) ||
            !teleport::onMap(entities::makeVec3(place.exactX, place.exactY, place.exactZ), true)) {
            util::log("locations: the fix of %s is off the map: left out of the calibration", place.id.c_str());
            continue;
        }
        fixedPlaces.push_back(&place);
    }
    out.fixedCount = static_cast<int32_t>(fixedPlaces.size());
    // Without usable fixes the result is the identity with a count of 0.
    if (fixedPlaces.empty()) return out;

    const double count = static_cast<double>(fixedPlaces.size());
    double mx = 0, my = 0, ex = 0, ey = 0;
    for (const locations::Loc* place : fixedPlaces) {
        mx += place->mapX;
        my += place->mapY;
        ex += place->exactX;
        ey += place->exactY;
    }
    mx /= count;
    my /= count;
    ex /= count;
    ey /= count;
    // Working with offsets from the two middles takes the shift out of the problem, leaving c and
    // d as two sums over one common divisor.
    double spread = 0, sumC = 0, sumD = 0;
    for (const locations::Loc* place : fixedPlaces) {
        const double dx = place->mapX - mx, dy = place->mapY - my;
        const double fx = place->exactX - ex, fy = place->exactY - ey;
        spread += dx * dx + dy * dy;
        // Example: map offsets (1000, 0) and (-1000, 0) with exact offsets (0, 1000) and (0,
        // -1000) give spread 2000000, sumC 0 and sumD 2000000, so c is 0 and d is 1: a quarter
        // turn at scale 1.
        sumC += fy * dy + fx * dx;
        sumD += fy * dx - fx * dy;
    }
    double c = 1, d = 0;
    // One fix can give only a shift, and its spread of 0 must not become a divisor. Two fixes pass
    // when their map positions lie more than about 707 m apart, as their spread is half the
    // squared distance.
    if (fixedPlaces.size() >= 2 && spread > kLeastSpread) {
        c = sumC / spread;
        d = sumD / spread;
        const double scale = std::sqrt(c * c + d * d);
        // Only the scale is judged, not the rotation: c 0.6 with d 0.8 has scale 1 and passes,
        // while c 0.7 with d 0 falls back to the shift.
        if (scale < kLowestScale || scale > kHighestScale) {
            util::log("locations: fixes disagree on scale (%.2f): using a shift only", scale);
            c = 1;
            d = 0;
        }
    }
    out.c = static_cast<float>(c);
    out.d = static_cast<float>(d);
    // The shift carries the map middle, once turned and scaled, onto the exact middle. It is
    // computed after the fallback above so that it matches the c and d in use.
    out.tx = static_cast<float>(ex - (c * mx - d * my));
    out.ty = static_cast<float>(ey - (c * my + d * mx));
    // The last word before every place moves: a fit that isn't finite or shifts by more than the map
    // is wide would put them all where no teleport may go.
    const bool sane = std::isfinite(out.c) && std::isfinite(out.d) && std::fabs(out.tx) <= 2 * teleport::kMapHalfExtent &&
                      std::fabs(out.ty) <= 2 * teleport::kMapHalfExtent;
    // A shift that is NaN fails its comparison with the limit, so it ends here too without a check
    // of its own.
    if (!sane) {
        util::log("locations: the calibration from %d fixes is off the map: places stay at their map positions",
                  out.fixedCount);
        return Calibration{1, 0, 0, 0, out.fixedCount, 0};
    }

    // The error is measured with the finished float transform, the same one other places get. A
    // single fix shows about 0, which says nothing about how well other places fit.
    float errors = 0;
    for (const locations::Loc* place : fixedPlaces) {
        const Vec3 at = applied(out, place->mapX, place->mapY, place->mapZ);
        errors += std::hypot(at.x - place->exactX, at.y - place->exactY);
    }
    out.meanError = errors / static_cast<float>(fixedPlaces.size());
    util::log("locations: calibrated from %d fixes: scale %.4f, rotation %.3f deg, shift %.1f %.1f, mean error %.1f m",
              out.fixedCount, std::sqrt(static_cast<double>(out.c * out.c + out.d * out.d)),
              std::atan2(static_cast<double>(out.d), static_cast<double>(out.c)) * kDegreesPerRadian,
              static_cast<double>(out.tx), static_cast<double>(out.ty), static_cast<double>(out.meanError));
    return out;
}

void calibrate() { state.calibration = fit(locations::places()); }

const Calibration& calibration() { return state.calibration; }

Vec3 calibrated(float x, float y, float z) { return applied(state.calibration, x, y, z); }

teleport::Target targetFor(const locations::Loc& place) {
    teleport::Target target;
    target.position = locations::teleportPosition(place);
    // A map height of 1 or less counts as unknown, so the ground search finds the height instead.
    target.mode = place.fixed || place.mapZ > 1 ? teleport::kExactSpot : teleport::kGroundSearch;
    target.label = locations::placeName(place);
    target.recordUndo = true;
    return target;
}

bool teleportTo(int index) {
    const std::vector<locations::Loc>& all = locations::places();
    if (index < 0 || index >= static_cast<int>(all.size())) return false;
    // Remembered only once the request is accepted: a refused one must not change which place a
    // later fix applies to.
    if (!teleport::request(targetFor(all[static_cast<size_t>(index)]))) return false;
    rememberTeleport(index);
    return true;
}

bool teleportByName(const std::string& text) {
    const std::string query = util::toLower(util::trim(text));
    const std::vector<locations::Loc>& all = locations::places();
    // Catalog order decides between equal names. The first match ends the search, even when its
    // teleport is refused.
    for (size_t index = 0; index < all.size(); ++index)
        if (util::toLower(all[index].id) == query || util::toLower(all[index].name) == query)
            return teleportTo(static_cast<int>(index));
    util::log("locations: no place \"%s\"", text.c_str());
    return false;
}

void fixLast() {
    const locations::Loc* place = lastLoc();
    if (!place) {
        util::notify("Teleport to a location first");
        return;
    }
    const Vec3 here = natives::entity::entityPosition(entities::playerVehicleOrPed());
    const Vec3 spot = locations::teleportPosition(*place);
    // Measured flat, so a wrong height, which the fix is there to correct, never counts against
    // the reach.
    const float away = std::hypot(here.x - spot.x, here.y - spot.y);
    const std::string name = locations::placeName(*place);
    if (away > kFixReach) {
        util::notify("You're %.1f km from %s: go there first", static_cast<double>(away / 1000.0f), name.c_str());
        return;
    }
    // The player's full position is stored, height included. The refit must come after this, as it
    // reads the fix from the catalog.
    locations::setFix(state.lastPlace, true, here);
    const bool saved = locations::saveFixes();
    calibrate();
    // The fix holds in memory all the same, but the player must hear that it won't outlive a reload.
    if (!saved) {
        util::notify("Couldn't save locations_fixes.txt: %s stays fixed only until the locations are reloaded",
                     name.c_str());
        return;
    }
    const int32_t count = state.calibration.fixedCount;
    util::notify("%s fixed (%.0f m from the map position). %d checked place%s now calibrate the rest.", name.c_str(),
                 static_cast<double>(away), count, i18n::pluralSuffix(count));
}

void clearFix() {
    const locations::Loc* place = lastLoc();
    if (!place || !place->fixed) {
        util::notify("The last location has no fix");
        return;
    }
    // The name is copied before the catalog changes, since the message below still needs it.
    const std::string name = locations::placeName(*place);
    locations::setFix(state.lastPlace, false, Vec3{});
    const bool saved = locations::saveFixes();
    calibrate();
    if (saved)
        util::notify("Fix cleared");
    else
        util::notify("Couldn't save locations_fixes.txt: the fix of %s comes back when the locations are reloaded",
                     name.c_str());
}

int lastPlace() { return state.lastPlace; }

const std::vector<int>& recent() { return state.recent; }

void rememberTeleport(int index) {
    state.lastPlace = index;
    // Taking the index out before putting it in front keeps the list free of repeats: 3, 7, 5
    // becomes 5, 3, 7 when 5 is visited again.
    state.recent.erase(std::remove(state.recent.begin(), state.recent.end(), index), state.recent.end());
    state.recent.insert(state.recent.begin(), index);
    if (state.recent.size() > kRecentLimit) state.recent.resize(kRecentLimit);
}

// Leaves the calibration alone, unlike the full reset below.
void forgetRecent() {
    state.lastPlace = -1;
    state.recent.clear();
}

void resetCalibration() { state = State{}; }

}  // namespace calibration
