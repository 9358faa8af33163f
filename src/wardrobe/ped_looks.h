#pragma once
// A model's own looks on a ped: one of the numbered whole outfits the game keeps for the ped's model
// put on it by the game's look routines, waited for until it shows, and kept in the ped's dress
// record (the look put on, no live pieces left); and what a look put on teaches: its pieces become
// that look of the model, and every other ped of the model whose untouched clothes were exactly
// those learns that it wore that look.
//
// Owns nothing: the records are the dress records', the learned looks their module's (reached
// through the wardrobe's slots).
// Uses the looks and MetaPed components of game access, the dress records, worn pieces, the one-piece
// routine's alive test and change wait, the story wardrobe's names and its refusal while the player
// wears another character's look, the menu's page refresh, the clock, the log and notifications.
// Runs on the worker script inside a job (putLookOnPed and putLookOn wait); learnOwnLook on either
// script.
#include <string>

#include "core/types.h"

namespace ped_looks {

// The ped's pieces now become that look of its model, and each record of the model whose untouched
// clothes were exactly those and knew no look of its own learns it.
void learnOwnLook(const Entity& ped, int look);
// Puts look number look of the ped's own model on it: true when it went on (also when nothing changed
// on screen); false with the reason logged and, unless quiet, shown. The player's ped is refused
// while it wears another character's look. Waits.
bool putLookOnPed(Entity ped, std::string pedName, int look, bool quiet);
// putLookOnPed with the ped's name, not quiet. Waits.
bool putLookOn(const Entity& ped, int look);

}  // namespace ped_looks
