#pragma once
// The bodyguards' fight step: every quarter second it drops guards that vanished, announces and later
// deletes the ones that died, keeps the list of foes (who shoots at or hurts the player or a guard,
// whom the player shoots at, whom Attack Aimed Target named), and for each living guard catches it
// turning on the player, boards and leaves the player's vehicle with him, regroups, steps out of the
// player's line of fire, splits the squad over the foes, puts a guard left far behind back beside
// him and keeps the follow pace. Also the fight trace and the state dump the lab writes.
//
// Owns the orders clock and the trace's switch and clock, for the plug-in's run; the guard and foe
// lists are bodyguards'.
// Uses bodyguards.h for the lists, the settings and the guard setup, bodyguard_recovery.h to write
// the list after a removal, the typed game face (game/engine.h), the nearby list, util::notify and
// util::log.
// Runs on the UI script (bodyguards::tick calls the step; the lab's calls run there too).
#include <string>
#include <vector>

#include "core/types.h"
#include "game/engine.h"
#include "peds/bodyguards.h"

namespace bodyguard_fights {

// A foe that still counts in this step, with its distance to the player.
struct LiveFoe {
    Entity ped;
    bool ordered = false;
    float distance = 0;
};

// The step after the regroup: downs and removals, the foes, every living guard, the sent away.
void fightStep(double now);
// The foe list brought up to date: new attackers and shooters, the player's target, expiries.
void updateFoes(double now);
// The removal test of the foe list: gone, down or a guard; an ordered foe stays; else unseen for 8 s
// or further than 105 m from the player.
bool foeExpired(const bodyguards::Foe& foe, double now);
// A guard caught turning on the player: put back on the player's side (true) unless it is the third
// time within 30 s (false: the step sends it away).
bool turnedOnYou(bodyguards::Guard& guard, const Entity& player, double now, const std::string& reason);

// The player stands in the guard's line of fire at its target: between them on the flat, within
// 0.9 m of the line and less than 2 m above or below it there.
bool inLineOfFire(const engine::Point3& guard, const engine::Point3& target, const engine::Point3& player);
// Where a guard steps to get the player out of its line of fire (always, when hurtYou): 2.2 m to the
// side of that line, away from the player; false when it needn't or the line is too short to say.
bool stepAsideSpot(const engine::Point3& guard, const engine::Point3& target, const engine::Point3& player,
                   bool hurtYou, engine::Point3* spot);

// ---- traces for the lab ----
// The fight lines every 2 s while there are foes, on or off.
void setFightTrace(bool on);
// The player's, the foes' and every guard's state as log lines.
void logState();

// Forgets the clocks and the trace (each test starts from it).
void resetState();

}  // namespace bodyguard_fights
