#include "camera/camera.h"

#include <string>

#include "camera/firstperson.h"
#include "camera/freecam.h"
#include "camera/noclip.h"
#include "core/i18n.h"
#include "ui/menu.h"

namespace {

// The Player page's link to the First Person page the player folder registers for these rows.
void addFirstPersonLink(menu::Menu& page) {
    const int target = menu::pageByKey("player_first_person");
    if (!menu::pageAt(target)) return;
    page.addLink("First Person", target,
                 "The game's own first-person view, also in vehicles (hotkey: Settings > Hotkeys).", {})
        .setValueGetter([] { return i18n::translate(firstperson::isOn() ? "On" : "Off"); });
}

// Ghost Observer goes first: it gives the player's switches back as they were before it took them.
void switchOff() {
    freecam::setGhostObserver(false);
    freecam::setWanted(false);
    noclip::switchOff();
    firstperson::switchOff();
}

}  // namespace

namespace camera {

const feature::Step noclipStep = {"noclip::tick",
                                  [](const feature::Frame& f) { noclip::tick(f.now, f.dt, f.player); }};
const feature::Step freecamStep = {"freecam::tick", [](const feature::Frame& f) { freecam::tick(f.now, f.dt); }};
const feature::Step firstPersonStep = {"firstperson::tick",
                                       [](const feature::Frame& f) { firstperson::tick(f.now); }};
const feature::Step freecamHud = {"freecam::drawHud", [](const feature::Frame&) { freecam::drawHud(); }};
const feature::Step noclipHud = {"noclip::drawHud", [](const feature::Frame&) { noclip::drawHud(); }};

namespace {

constexpr const feature::Step* kSteps[] = {&noclipStep, &freecamStep, &firstPersonStep};
constexpr const feature::Step* kDraws[] = {&freecamHud, &noclipHud};
// Those features read the player's switches, so the player's pages can't reach up to them.
constexpr feature::PageRows kPageRows[] = {
    {"player", addFirstPersonLink},
    {"player_movement", [](menu::Menu& page) { noclip::addRows(page); }},  // first on Movement
    {"player_first_person", [](menu::Menu& page) { firstperson::addRows(page); }},
};

const feature::Row kRow = {
    .name = "camera",
    .steps = kSteps,
    .draws = kDraws,
    .buildPages = [] { freecam::buildPages(); },
    .pageRows = kPageRows,
    .switchOff = switchOff,
    // A release still waiting for its entity to land would never end: its invincibility goes now.
    .unload = noclip::endReleases,
    .recover =
        [] {
            freecam::recoverAfterUnload();
            noclip::recoverAfterUnload();
        },
};

}  // namespace

const feature::Row& feature() { return kRow; }

}  // namespace camera
