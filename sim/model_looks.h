#pragma once
// Control API of the simulated game beside sim/sim.h: the looks of a model whose files the game has
// in before anyone asks for them, as it keeps the looks of the peds around loaded.
#include "sim.h"

// Those looks of the model (by index) count as loaded; call it after sim_setModelLooks and
// sim_addMetapedItem, which starts an item unloaded again.
SIM_API void sim_setModelLooksReady(ModelKey model, const int* indices, int count);
