#include "weapons/weapon_settings.h"

namespace weapon_settings {

namespace {

// The rows' values: the UI script's alone.
Settings state;

}  // namespace

Settings& settings() { return state; }

void resetSettings() { state = Settings{}; }

}  // namespace weapon_settings
