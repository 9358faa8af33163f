#pragma once
// What other features use of the player: the Player page's switches (effects::effects), which the
// teleport reads for Freeze Player and the world and the camera features for their own flags, and
// player::applyEffectsOff, which undoes in the game the switches a feature of its own turned off.
#include "player/effects.h"
#include "player/player.h"
