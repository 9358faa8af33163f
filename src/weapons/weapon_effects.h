#pragma once
// The per-frame weapon effects: No Reload and Infinite Ammo keep the player's weapon loaded, and while
// the player shoots, the chosen gun mode (an explosion, a fire, a jump of the player, the deletion of
// or a push on what was hit) and One-Hit Kills act where the camera's line of sight meets the world.
//
// Owns the refill and impact timers and whether the Teleport Gun's refusal was told during this
// burst of fire. Reads the weapon settings (weapons/weapon_settings.h).
// Uses the weapon, camera, trace, fire, entity and ped natives, game/entities.h, game/spawning.h for
// deleting, the travel flags and the undo list (travel/service.h), the catalog and give's ammo fill,
// models::validationDone and notifications.
// Runs on the UI script only (the frame's step and the menu's rows).
#include "core/types.h"

namespace weapon_effects {

// The frame's step, with the frame's clock and the player ped (null: nothing this frame).
void tick(double now, const Entity& player);
// One trace along the camera's line of sight, 1,000 m long, through the player; true with the point
// (and what was hit, null for the world) when the game finished it in this call and it hit.
bool aimTrace(const Entity& player, Vec3* position, Entity* entity);
// One impact of the current settings where the player's aim lands.
void applyImpact(const Entity& player);
// Explosive and Incendiary rounds do nothing this close: a squared distance from the player below
// 9 m² times the size (never less than 1).
bool tooCloseForBlast(float distanceSquared, float explosionSize);
// The weapons' share of Turn Everything Off and of unloading: ammo, One-Hit Kills and the gun mode
// off, the game's magazine given back when No Reload was on.
void effectsOff();
// Forgets the timers and the refusal (each test starts from it).
void resetEffects();

}  // namespace weapon_effects
