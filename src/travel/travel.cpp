/*
 * Gathers the travel modules' entry points into one constant feature::Row, handed out by
 * travel::feature(). The row and its steps hold no state of their own; each entry forwards to the
 * module that does the work.
 */
#include "travel/travel.h"

#include "travel/autodrive.h"
#include "travel/autodrive_pages.h"
#include "travel/bookmarks.h"
#include "travel/location_pages.h"
#include "travel/locations.h"
#include "travel/pages.h"
#include "travel/teleport.h"

namespace {

void load() {
    bookmarks::load();
    locations::load();
}

// The Locations page first: the Teleport page links it by its id.
void buildPages() {
    location_pages::buildPages();
    bookmarks::buildPages();
    autodrive_pages::buildPages();
}

}  // namespace

namespace travel {

// The extern declarations in travel.h give these three constants external linkage; a const at
// namespace scope would otherwise be private to this file.
const feature::Step hotkeysStep = {"bookmarks::tickHotkeys", [](const feature::Frame&) { bookmarks::tickHotkeys(); }};
const feature::Step autoDriveStep = {"autodrive::update", [](const feature::Frame& f) { autodrive::update(f.now); }};
const feature::Step teleportStep = {"teleport::tick", [](const feature::Frame& f) { teleport::tick(f.now); }};

namespace {

constexpr const feature::Step* kSteps[] = {&hotkeysStep, &autoDriveStep, &teleportStep};
// Auto Drive lives in travel and hangs under the Vehicle page.
constexpr feature::PageRows kPageRows[] = {{"vehicle_options", autodrive_pages::addVehiclePageLink}};

const feature::Row kRow = {
    .name = "travel",
    .load = load,
    .steps = kSteps,
    .buildPages = buildPages,
    .pageRows = kPageRows,
    .switchOff = autodrive::stopSilently,
    .recover =
        [] {
            teleport::recoverAfterUnload();
            autodrive::recoverAfterUnload();
        },
};

}  // namespace

// kRow lives as long as the program, so the reference stays valid for callers that keep it.
const feature::Row& feature() { return kRow; }

}  // namespace travel
