#pragma once
// The weapon settings the Weapons pages edit and the per-frame weapon effects read: ammo, one-hit
// kills and the gun mode with its explosion.
//
// Owns the settings record (module state, kept for the game process; Remember Options keeps the rows).
// Uses nothing.
// Runs on the UI script only.

namespace weapon_settings {

// The gun modes an impact can set off, in the order of the Impact Effect row.
constexpr const char* kGunModeNames[] = {"Off", "Explosive", "Incendiary", "Teleport Gun", "Delete Gun", "Force Gun"};

struct Settings {
    bool infiniteAmmo = false;
    bool noReload = false;
    bool oneHitKills = false;
    int impactEffect = 0;  // index into kGunModeNames
    int explosionType = 0;
    float explosionSize = 1.0f;
    bool explosionSound = true;
};

// The settings as the rows last left them.
Settings& settings();
// Puts every setting back to its start (each test starts from it).
void resetSettings();

}  // namespace weapon_settings
