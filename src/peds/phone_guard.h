#pragma once
// The peds folder's own frame step: the Restore Character Key, the two notices shown the first time
// the player is found playing a model, and Phone Guard. While the player plays another model or a
// taken-over NPC the story can't find Jason or Lucia, and opening the phone's Contacts then crashes
// the game: Phone Guard watches for the phone coming up on the player's ped and brings the story
// character back at once.
//
// Owns the Phone Guard switch, the next check time, whether the player was away at the last check,
// whether the notices were shown in this run and whether Phone Guard reacted to the phone now up.
// Uses the story-character manager (game/story.h), the phone-up native, Restore Original Character
// (peds/model_changer.h), the menu's hotkey slots, jobs, util::log and util::notify.
// Runs on the UI script: tick in its frame, the row at start-up; the restore runs as a worker job.
#include "core/types.h"
#include "ui/menu.h"

namespace phone_guard {

// Every frame: the restore key; every 0.25 s, while no worker job runs or waits, the notices and
// Phone Guard. The player's ped as the frame asked for it.
void tick(double now, const Entity& player);
// The Phone Guard switch on While You're a Model.
void addRow(menu::Menu& page);
// The switch's value (on at start).
bool& phoneGuard();
// The job Phone Guard queues: when the player is still away, the story character back.
void runRestore();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace phone_guard
