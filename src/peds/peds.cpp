/*
 * Ties the ped modules into one feature row: their page builders, frame steps, drawing step and
 * switch-off. The steps are thin adapters that pass the frame's time and the player's ped, or just
 * the ped for drawing, to a module's own function. The slot record here lets those modules call
 * functions supplied from outside.
 */
#include "peds/peds.h"

#include "peds/animals.h"
#include "peds/animations.h"
#include "peds/bodyguards.h"
#include "peds/npc.h"
#include "peds/npc_commands.h"
#include "peds/ped_pages.h"
#include "peds/phone_guard.h"
#include "peds/service.h"

namespace {

// Filled once at start-up by app/wiring.cpp, read by the rows and jobs afterwards.
peds::Slots slotSet;

}  // namespace

namespace peds {

// Handed out as a changeable reference, so start-up code fills the same record that callers test
// later.
Slots& slots() { return slotSet; }

const feature::Step pedsStep = {"phone_guard::tick", [](const feature::Frame& f) { phone_guard::tick(f.now, f.player); }};
const feature::Step npcStep = {"npc::tick", [](const feature::Frame& f) { npc::tick(f.now, f.player); }};
const feature::Step bodyguardsStep = {"bodyguards::tick",
                                      [](const feature::Frame& f) { bodyguards::tick(f.now, f.player); }};
const feature::Step npcHud = {"npc::drawHud", [](const feature::Frame& f) { npc::drawHud(f.player); }};
const feature::Step animalsStep = {"animals::tick", [](const feature::Frame& f) { animals::tick(f.now, f.player); }};

namespace {

constexpr const feature::Step* kSteps[] = {&pedsStep, &npcStep, &bodyguardsStep, &animalsStep};
constexpr const feature::Step* kDraws[] = {&npcHud};

const feature::Row kRow = {
    .name = "peds",
    .steps = kSteps,
    .draws = kDraws,
    .buildPages =
        [] {
            animations::buildPages();
            ped_pages::buildPages();
            // The commands are handed over before npc::buildPages, so they are in place when its
            // pages are built.
            npc::commands() = npc_commands::commands();
            npc::buildPages();
        },
    .switchOff = npc::reset,
};

}  // namespace

const feature::Row& feature() { return kRow; }

}  // namespace peds
