#include "peds/peds.h"

#include "peds/ped_pages.h"
#include "peds/service.h"

namespace {

// Filled once at start-up by app/wiring.cpp, read by the rows and jobs afterwards.
peds::Slots slotSet;

}  // namespace

namespace peds {

Slots& slots() { return slotSet; }

namespace {

const feature::Row kRow = {
    .name = "peds",
    .buildPages = [] { ped_pages::buildPages(); },
};

}  // namespace

const feature::Row& feature() { return kRow; }

}  // namespace peds
