#pragma once
// What other features use of the wardrobe: whether a ped is Jason's or Lucia's (the story wardrobe
// dresses them), and one catalog piece put on any other ped as a job (the armour vest).
//
// Owns nothing itself: wardrobe/story_wardrobe.h and wardrobe/one_piece.h own what is named here.
// Runs on the two RiriVode scripts.
#include <cstdint>

#include "core/types.h"

namespace story_wardrobe {
// The ped exists and is Jason's or Lucia's.
bool isStoryCharacterPed(const Entity& ped);
}  // namespace story_wardrobe

namespace one_piece {
// Queues the job "Dressing <name>" that puts the catalog piece on the ped; nothing when it isn't alive.
void queuePutPieceOnPed(const Entity& ped, uint32_t item);
}  // namespace one_piece
