#pragma once
// The peds folder's row: its pages (the Animations pages, the Model Changer tree, the Ped Spawner and
// the NPC Inspector with its commands), its own frame step, the NPC Inspector's frame and drawing
// steps and its switch-off, and the slots through which the pages ask modules not built yet
// (peds/service.h).
//
// Owns the slot record. Uses peds/animations.h, peds/ped_pages.h, peds/npc.h, peds/npc_commands.h and
// peds/phone_guard.h for the pages and steps.
// Runs on the UI script: the steps in its frame, the rest at start-up and from the Settings rows.
#include "ui/feature.h"

namespace peds {

// The folder's own frame step (the Restore Character Key, the notices and Phone Guard), just before
// the story manager's.
extern const feature::Step pedsStep;
// The NPC Inspector's frame step and its drawing step (the first of the drawing steps).
extern const feature::Step npcStep;
extern const feature::Step npcHud;
// The bodyguards' frame step, just before the world's.
extern const feature::Step bodyguardsStep;
// Playing as an animal's frame step.
extern const feature::Step animalsStep;
// The folder's row.
const feature::Row& feature();

}  // namespace peds
