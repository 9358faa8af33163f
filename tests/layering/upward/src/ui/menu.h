#pragma once
// A ui header: core may not include it, and it may include neither the sim nor a feature folder.
#include "sim.h"
#include "player/movement.h"
