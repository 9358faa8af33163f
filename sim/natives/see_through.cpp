// How see-through the game draws an entity: the alpha native sets it, the reset native gives the game
// its own alpha back (sim.h, "how see-through an entity is drawn").
#include <algorithm>

#include "internal.h"

namespace {

constexpr uint64_t kSetAlpha = 0xE2618458F20896D4ULL;
constexpr uint64_t kResetAlpha = 0xB88626548BB4610BULL;
constexpr int kOpaque = 255;

// Entity, alpha, 0: the game keeps the alpha within 0..255.
void setAlpha(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0))
        body->alpha = std::clamp(static_cast<int>(static_cast<int32_t>(natives::u32At(args, count, 2))), 0, kOpaque);
}

void resetAlpha(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0)) body->alpha = world::kGameAlpha;
}

}  // namespace

namespace natives {

void registerSeeThrough() {
    add(kSetAlpha, 4, setAlpha);
    add(kResetAlpha, 2, resetAlpha);
}

}  // namespace natives

SIM_API int sim_entityAlpha(Entity entity) {
    const world::Body* body = world::find(entity);
    return body ? body->alpha : world::kGameAlpha;
}
