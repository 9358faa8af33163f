#include "app/features.h"

#include <ranges>

#include "camera/camera.h"
#include "peds/peds.h"
#include "player/player.h"
#include "travel/travel.h"
#include "ui/menu.h"
#include "vehicles/vehicles.h"
#include "wardrobe/wardrobe.h"
#include "weapons/weapons.h"
#include "world/world.h"

namespace {

// A later feature folder (appearance, visuals, addons, diagnostics) takes its line here at its place.
const feature::Row* const kRows[] = {
    &player::feature(), &weapons::feature(), &world::feature(), &travel::feature(),
    &camera::feature(), &vehicles::feature(), &peds::feature(), &wardrobe::feature(),
};

}  // namespace

namespace features {

std::span<const feature::Row* const> rows() { return kRows; }

void loadAll() {
    for (const feature::Row* row : kRows)
        if (row->load) row->load();
}

// The wardrobe's pages are registered first of all feature pages, as the menu's order has them: their
// ids come before every other folder's.
void buildAllPages() {
    for (const feature::Row* row : kRows)
        for (const feature::PageRows& added : row->pageRows) menu::addRowsTo(added.pageKey, added.add);
    const feature::Row* first = &wardrobe::feature();
    first->buildPages();
    for (const feature::Row* row : kRows)
        if (row != first && row->buildPages) row->buildPages();
}

void switchOffAll() {
    for (const feature::Row* row : kRows | std::views::reverse)
        if (row->switchOff) row->switchOff();
}

void recoverAll() {
    for (const feature::Row* row : kRows)
        if (row->recover) row->recover();
}

void unloadAll() {
    switchOffAll();
    for (const feature::Row* row : kRows | std::views::reverse)
        if (row->unload) row->unload();
}

}  // namespace features
