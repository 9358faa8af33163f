#include "wardrobe/wardrobe.h"

#include "wardrobe/bodies.h"
#include "wardrobe/wardrobe_slots.h"

namespace wardrobe {

const feature::Step wardrobeStep = {"wardrobe::tick", [](const feature::Frame& f) { tick(f.now); }};

namespace {

constexpr const feature::Step* kSteps[] = {&wardrobeStep};

const feature::Row kRow = {
    .name = "wardrobe",
    .steps = kSteps,
};

}  // namespace

const feature::Row& feature() { return kRow; }

void tick(double now) {
    const auto& tickPeds = wardrobe_slots::slots().tickPeds;
    if (tickPeds) tickPeds(now);
    bodies::buildSome();
}

}  // namespace wardrobe
