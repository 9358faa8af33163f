#pragma once
// Equipping a loadout: one worker job that takes away what the chosen weapons replace (through the
// game's removal by carry class, giving back what it takes of other kinds), gives the new weapons
// through the give-item task, fills their ammo and reports in one notification.
//
// Owns the equip's busy flag (set when queued, cleared when the job ends).
// Uses the loadouts (weapons/loadouts.h), the catalog, the give routines (weapons/give.h), the
// weapon natives, the job queue, the log and notifications.
// Runs on the two RiriVode scripts: queueEquip on the UI script, the job's work on the worker
// script, where it waits with scriptWait(0).
#include <cstdint>
#include <string>

#include "core/types.h"
#include "weapons/loadouts.h"

namespace equip {

// Queues the job "Equipping loadout" with a copy of the loadout; with keep, places the loadout leaves
// empty keep what is carried there. Refused with "Still working on the last request" while an equip
// or any other job runs or waits.
void queueEquip(const loadouts::Loadout& loadout, bool keep);
// An equip is queued or runs.
bool equipBusy();
// Takes away the ped's weapons of a kind by their carry class, in at most 6 passes of up to 45
// frames, giving back what the game took of other kinds (one that doesn't come back is named in
// *note); whether the kind is empty in the end. Worker script only.
bool clearKind(const Entity& ped, int kind, std::string* note);
// True at once when the ped carries the weapon; else a plain give and then one replacing a weapon of
// its kind. Worker script only.
bool giveOrReplace(const Entity& ped, uint32_t hash);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetEquip();

}  // namespace equip
