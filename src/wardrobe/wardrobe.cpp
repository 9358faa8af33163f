/*
 * Ties the wardrobe into the feature table: the row's step calls tick, which runs undressing
 * before the body tables, and its other hooks build pages and recover learned looks.
 */
#include "wardrobe/wardrobe.h"

#include "wardrobe/bodies.h"
#include "wardrobe/look_items.h"
#include "wardrobe/service.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"

namespace wardrobe {

const feature::Step wardrobeStep = {"wardrobe::tick", [](const feature::Frame& f) { tick(f.now, f.player); }};

namespace {

constexpr const feature::Step* kSteps[] = {&wardrobeStep};

const feature::Row kRow = {
    .name = "wardrobe",
    .steps = kSteps,
    .buildPages = [] { wardrobe_pages::buildPages(); },
    .recover = look_items::recoverAfterUnload,
};

}  // namespace

const feature::Row& feature() { return kRow; }

// The record is built on the first call; later calls share it.
Slots& slots() {
    static Slots one;
    return one;
}

void tick(double now, const Entity& player) {
    undressing::tick(now, player);
    bodies::buildSome();
}

}  // namespace wardrobe
