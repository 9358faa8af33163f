#pragma once
// The camera folder's row: its frame steps (noclip, the freecam, first person), its drawing steps (the
// freecam's and noclip's bars), the Creator & Freecam page, the rows it adds to the Player pages
// (noclip's on Movement, First Person's page and its link), its switch-off and what an unload ends.
//
// Owns nothing itself. Uses camera/noclip.h, camera/freecam.h, camera/firstperson.h and ui/ for the
// First Person link.
// Runs on the UI script: the steps in its frame, the rest at start-up and from the Settings rows.
#include "ui/feature.h"

namespace camera {

// The folder's frame steps, each at its place in the frame's one table.
extern const feature::Step noclipStep;
extern const feature::Step freecamStep;
extern const feature::Step firstPersonStep;
// Its drawing steps.
extern const feature::Step freecamHud;
extern const feature::Step noclipHud;
// The folder's row.
const feature::Row& feature();

}  // namespace camera
