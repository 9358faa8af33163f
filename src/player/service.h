#pragma once
// What other features use of the player: the Player page's switches (player::effects), which the
// teleport reads for Freeze Player and the world and the camera features for their own flags.
#include "player/effects.h"
