#pragma once
// A ui header: core may not include it, and it may not include the sim.
#include "sim.h"
