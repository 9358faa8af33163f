#pragma once
// Map calibration and exact spots: the similarity transform (scale, rotation, shift) fitted by least
// squares from the fixed places' map positions to their exact spots, which moves every other place;
// the teleport to a place (its exact spot, its known height, or a ground search at its calibrated
// spot); the last place teleported to and the recent list; Fix Last Location and Clear Fix.
//
// Owns the calibration, the last place and the recent list.
// Uses travel/locations.h's catalog and fixes file, teleport's request, game/ for where the player
// is, core's translation, log and notifications.
// Runs on the UI script (load, menu actions, the lab's commands).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "travel/locations.h"
#include "travel/service.h"

namespace calibration {

constexpr size_t kRecentLimit = 15;
// Farther than this from the last place, a fix would be a slip, not that place.
constexpr float kFixReach = 1500.0f;

// The map-to-world transform and how well it fits the fixed places.
struct Calibration {
    float c = 1;   // scale times the cosine of the rotation
    float d = 0;   // scale times the sine of the rotation
    float tx = 0;  // shift, metres
    float ty = 0;
    int32_t fixedCount = 0;
    float meanError = 0;  // mean 2D distance, metres, between the fixed places' calibrated and exact spots
};

// The transform the fixed places of a catalog give (logged; a scale the fixes disagree on falls back
// to a shift, logged too).
Calibration fit(const std::vector<locations::Loc>& places);
// Fits the catalog's fixed places and keeps the result.
void calibrate();
// The calibration as it stands.
const Calibration& calibration();
// A map position moved by the calibration; z stays as it is.
Vec3 calibrated(float x, float y, float z);

// The teleport a place's row asks for: its exact spot when fixed or its height is known, else a
// ground search at its calibrated spot; labelled with its translated name, recorded for undo.
teleport::Target targetFor(const locations::Loc& place);
// Teleports to the place at that index: false for an index outside the catalog or a refused request.
bool teleportTo(int index);
// The first place whose id or untranslated name is the text, trimmed and case aside: teleports there.
bool teleportByName(const std::string& text);
// Fix Last Location: where the player is becomes the last place's exact spot, saved and calibrated.
void fixLast();
// Clear Fix for Last Location.
void clearFix();

// The place last teleported to, -1 for none.
int lastPlace();
// The places teleported to since the last load, newest first, no repeats, at most 15.
const std::vector<int>& recent();
// The teleport to that place was accepted: it is the last place and heads the recent list.
void rememberTeleport(int index);
// The indexes changed (a load): no last place, an empty recent list.
void forgetRecent();

// Forgets the calibration, the last place and the recent list (each test starts from it).
void resetCalibration();

}  // namespace calibration
