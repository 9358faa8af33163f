#pragma once
// The player's per-frame work and actions: keeps the Player page's switches in force against the
// game's own scripts (each on its cadence), undoes a switch once when it goes off, carries the
// wanted lock, the cash and BuckMe locks, fast health regeneration, the Armour Vest request and
// unlimited Focus, hands the frame to the movement controllers, and is the player's share of Turn
// Everything Off and Unload; and the player folder's row (its frame steps, its pages, its
// switch-off).
//
// Owns the player step's state (deadlines, the wanted lock, the armour request, the tracked peds).
// Uses player/effects.h for the switches, player/movement.h for the controllers, player/cash.h for the
// cash and BuckMe locks, game/ for natives and the player ped, core/ for the log and notifications.
// Runs on the UI script: tick is a step of its frame, the actions run from menu rows.
#include <cstdint>
#include <string>

#include "core/types.h"
#include "player/effects.h"
#include "ui/feature.h"

namespace player {

// The folder's frame steps, each at its place in the frame's one table: the player step, then the
// criminal profile's, the relationship's and the heat's.
extern const feature::Step playerStep;
extern const feature::Step criminalStep;
extern const feature::Step relationStep;
extern const feature::Step heatStep;
// The folder's row.
const feature::Row& feature();

// The per-frame step on the player's ped as the frame asked for it; with none it does nothing.
void tick(double now, const Entity& ped);
// Undoes in the game what was on in `before` and is off in effects() now.
void applyEffectsOff(const effects::Effects& before);
// Turn Everything Off and Unload: every switch off, Jump Height 5, Run Speed 1, Stars 0, the wanted
// lock off and the usual cap back, undone in the game.
void effectsOff();
// Clears the wanted level, then sets it to stars (0..6); 6 raises the cap to 6 for the sixth star.
void setWantedLevel(int stars);
// Puts the usual 5-star cap back after Set Wanted Level raised it (unless Never Wanted holds it at 0).
void restoreWantedCap();
// The cap to put back when Never Wanted goes off, from the one read when it went on: 1..5 as read,
// 5 for anything else.
int32_t capToRestore(int32_t saved);
// The regeneration's heal for one step: max(1, maximum / 25), the health never above the maximum.
int32_t healedHealth(int32_t health, int32_t maximum);

// ---- the actions of the Player pages' rows ----
// Full health and every vital the ped has; notifies "Healed".
void heal();
// Armour on the player: refilled at once when worn, else the armour request starts.
void armourVest(double now);
// Tops the Focus meter up until it stops rising.
void refillFocus();
// The other story character moved in front of the player.
void bringOtherProtagonist();
void clearWantedLevel();
// Set Wanted Level with effects()'s Stars.
void setWantedFromStars();
// Lock Wanted Level's change action: going on locks the level the player has now.
void wantedLockChanged();
// Run Speed's change action: back at 1, the move rate goes back to normal at once.
void runSpeedChanged();

// ---- what the rows show and edit ----
// The Lock Wanted Level switch.
bool* wantedLockFlag();
// "never", "%d star(s)" with " (locked)" while locked; translated.
std::string wantedText();
// "-", "...", "%.0f / %.0f" or "none".
std::string armourText();
// The meter "%.1f", "off", or empty without Focus.
std::string focusText();
// The armour request: 0 none, 1 waiting for the profile, 2 waiting for the vest.
int armourRequest();

// Forgets everything the player step learned or was handed since load (each test starts from it).
void resetPlayerState();

}  // namespace player
