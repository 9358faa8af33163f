#include "game/model_dimensions.h"

#include <cmath>
#include <vector>

#include "core/log.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/streaming.h"

namespace {

constexpr size_t kCacheSize = 256;
// The first few models measured are logged, enough to see in a log whether the game answers at all.
constexpr int kLoggedModels = 3;
// A 5.2 m by 2.3 m car with its origin a metre above its base.
constexpr float kTypicalHalfLength = 2.6f;
constexpr float kTypicalHalfWidth = 1.15f;
constexpr float kTypicalOriginHeight = 1.0f;

// Extents outside these are no vehicle's: a box the game got wrong, or a model it doesn't know.
struct Range {
    float low;
    float high;
    bool holds(float value) const { return value > low && value < high; }
};
constexpr Range kWidth{0.3f, 15.0f};
constexpr Range kLength{0.5f, 40.0f};
constexpr Range kHeight{0.3f, 25.0f};
// An origin at or below the base (min.z 0 or above) is no measured origin either.
constexpr Range kBaseBelowOrigin{-6.0f, 0.0f};

// The cache and its log count, shared by the two scripts (never at once).
struct State {
    std::vector<model_dimensions::ModelDimensions> cache;
    int logged = 0;
};
State state;

model_dimensions::ModelDimensions typicalCar(ModelKey key) {
    return model_dimensions::ModelDimensions{key, kTypicalHalfLength, kTypicalHalfWidth, kTypicalOriginHeight};
}

}  // namespace

namespace model_dimensions {

ModelDimensions dimensionsFromBox(ModelKey key, const Vec3& minimum, const Vec3& maximum, bool* usable) {
    const float ex = maximum.x - minimum.x;
    const float ey = maximum.y - minimum.y;
    const float ez = maximum.z - minimum.z;
    *usable = std::isfinite(ex) && std::isfinite(ey) && std::isfinite(ez) && kWidth.holds(ex) &&
              kLength.holds(ey) && kHeight.holds(ez) && kBaseBelowOrigin.holds(minimum.z);
    if (!*usable) return typicalCar(key);
    return ModelDimensions{key, std::fmax(std::fabs(maximum.y), std::fabs(minimum.y)),
                           std::fmax(std::fabs(maximum.x), std::fabs(minimum.x)), -minimum.z};
}

ModelDimensions modelDimensions(ModelKey key) {
    for (const ModelDimensions& entry : state.cache)
        if (entry.key == key) return entry;
    Vec3 minimum;
    Vec3 maximum;
    if (key != 0 && natives::hasNative(natives::streaming::kModelDimensions))
        natives::streaming::modelDimensions(key, &minimum, &maximum);
    bool usable = false;
    const ModelDimensions entry = dimensionsFromBox(key, minimum, maximum, &usable);
    if (state.logged < kLoggedModels) {
        ++state.logged;
        util::log("spawn: model 0x%016llX is %.1f x %.1f m, origin %.2f m above its base (%s)",
                  static_cast<unsigned long long>(key), 2.0 * entry.halfLength, 2.0 * entry.halfWidth,
                  static_cast<double>(entry.originHeight),
                  usable ? "the game's dimensions" : "no dimensions from the game: a typical car's");
    }
    if (state.cache.size() < kCacheSize) state.cache.push_back(entry);
    return entry;
}

float originHeight(const Entity& vehicle) { return modelDimensions(entities::entityModel(vehicle)).originHeight; }

void resetState() { state = State{}; }

}  // namespace model_dimensions
