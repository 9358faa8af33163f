#pragma once
// How big a vehicle model is and how high its origin lies above its base, from the game's dimension
// native, kept in one cache for the placement of new vehicles and for the teleport, which sets a
// vehicle down by its origin height.
//
// Owns the dimension cache (at most 256 models, in the order first asked for, never replaced) and the
// count of its log lines, for the plug-in's life.
// Uses game/natives/streaming.h for the dimension native, natives::hasNative, entities::entityModel and the
// log.
// Runs on the two RiriVode scripts (the UI script and worker jobs), which never run at the same moment.
#include "core/types.h"

namespace model_dimensions {

struct ModelDimensions {
    ModelKey key = 0;
    float halfLength = 0;    // half the length along the forward axis, metres
    float halfWidth = 0;     // half the width along the sideways axis, metres
    float originHeight = 0;  // how far the origin lies above the model's lowest point, metres
};

// The model's cached entry, measured by the game the first time it is asked for; a model without
// usable dimensions gets the typical car's.
ModelDimensions modelDimensions(ModelKey key);
// The height of the vehicle's origin above its base, from its model's entry.
float originHeight(const Entity& vehicle);
// The entry a box measured by the game gives: its own sizes when the box is a plausible vehicle's
// (usable set), else the typical car's (usable cleared).
ModelDimensions dimensionsFromBox(ModelKey key, const Vec3& minimum, const Vec3& maximum, bool* usable);
// Forgets everything this module learned since load (each test starts from it).
void resetState();

}  // namespace model_dimensions
