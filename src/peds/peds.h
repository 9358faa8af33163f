#pragma once
// The peds folder's row: its pages (the Model Changer tree and the Ped Spawner) and the slots through
// which they ask modules not built yet (peds/service.h).
//
// Owns the slot record. Uses peds/ped_pages.h for the pages.
// Runs on the UI script, at start-up.
#include "ui/feature.h"

namespace peds {

// The folder's row.
const feature::Row& feature();

}  // namespace peds
