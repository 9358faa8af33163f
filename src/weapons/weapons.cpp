#include "weapons/weapons.h"

#include "weapons/weapon_effects.h"
#include "weapons/weapon_pages.h"

namespace weapons {

const feature::Step weaponsStep = {"weapons::tick", [](const feature::Frame& f) { tick(f.now, f.player); }};

namespace {

constexpr const feature::Step* kSteps[] = {&weaponsStep};

const feature::Row kRow = {
    .name = "weapons",
    .steps = kSteps,
    .buildPages = [] { buildPages(); },
    .switchOff = effectsOff,
};

}  // namespace

const feature::Row& feature() { return kRow; }

}  // namespace weapons
