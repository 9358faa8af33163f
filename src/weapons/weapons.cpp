/*
 * Binds the weapon effects and pages into one feature row, whose step hands the frame's time and
 * player to the effects.
 */
#include "weapons/weapons.h"

#include "weapons/weapon_effects.h"
#include "weapons/weapon_pages.h"

namespace weapons {

const feature::Step weaponsStep = {"weapon_effects::tick", [](const feature::Frame& f) { weapon_effects::tick(f.now, f.player); }};

namespace {

constexpr const feature::Step* kSteps[] = {&weaponsStep};

// The lambda drops the page id that buildPages returns.
const feature::Row kRow = {
    .name = "weapons",
    .steps = kSteps,
    .buildPages = [] { weapon_pages::buildPages(); },
    .switchOff = weapon_effects::effectsOff,
};

}  // namespace

const feature::Row& feature() { return kRow; }

}  // namespace weapons
