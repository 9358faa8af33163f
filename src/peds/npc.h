#pragma once
// The NPC Inspector: one ped picked out of the crowd (the selection) that commands go to, the scan of
// the peds around the player that Next and Previous Ped cycle through, the per-frame step that keeps
// the selection valid, the marker drawn over the selected ped, and the three pages (NPC Inspector,
// Actions, Tasks).
//
// Owns the selection, the scan list, the next scan time and the values of the pages' rows (Scan
// Nearby Peds, Scan Radius, 3D Selection Marker, Lock Tasks, Weapon Set, Scenario), for the plug-in's
// run.
// Uses the nearby lists, the screen projection and the aim memory (game/nearby.h), the entity
// helpers, the ped catalog's names, the scenario list (peds/scenarios.h), the menu and its
// navigation, the HUD drawing helpers, the theme's accents and util::notify.
// Runs on the UI script: the pages' rows, tick and drawHud in its frame. select is also called from
// worker jobs, which never run while the UI script does.
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace npc {

// The commands the Actions and Tasks pages run on the selection, filled before the pages are built
// by the module that carries them out. A row whose command is empty is left out of its page (Weapon
// Set goes with Give Weapons, Lock Tasks with the task commands, Scenario with Play Scenario).
struct Commands {
    std::function<void()> freeze, unfreeze, clone, remove, bringToMe, goToPed, playAs, giveWeapons;
    std::function<void()> nextOutfit, previousOutfit;
    std::function<void()> fleeFromYou, attackYou, attackNearest, handsUp, cower, jump, wander, standStill,
        clearTasks, playScenario;
};

// The one set of commands.
Commands& commands();

// Loads the scenario list, then registers the three pages and their rows, once; the NPC Inspector
// page's id.
int buildPages();
// Loads the scenario list again and gives the Scenario row its labels (or the one option that points
// at scenarios.txt), back on the first when the chosen one is gone.
void reloadScenarios();
// Per-frame step: drops a selection whose ped is gone, rescans every second while scanning is on and
// picks the nearest ped while the NPC Inspector page is on top with nothing selected; the player's
// ped as the frame asked for it.
void tick(double now, const Entity& player);
// Drawing step: the marker, its label and the dots of the scan over the game; the player's ped as
// the frame asked for it.
void drawHud(const Entity& player);
// Forgets the selection and the scan list (Turn Everything Off, unloading).
void reset();

// Makes the ped the selection, unchecked.
void select(const Entity& ped);
// The selection while its ped exists, else null (the selection stays as it is).
Entity selectedPed();
// The selected ped's model name, or the translated "none".
std::string selectedName();

// Refills the scan list: the peds within the radius, nearest first, the selection put first while it
// is within 1.5 x the radius.
void scan();
// Next Ped (+1) and Previous Ped (-1): scans, then selects along the list, wrapping at both ends.
void cycle(int step);
// Where the selection stands in the scan list ("3 / 12", "0 / 12" outside it, "0 found").
std::string scanPositionText();
// The scan list as it stands.
const std::vector<Entity>& scanList();
// How far above the ped's position the marker floats at that time: 1.25 m and a bob that moves in
// steps of a tenth of a second.
float markerLift(double now);

// The row values the commands read (Lock Tasks, Weapon Set's index, Scenario's index), and the rest
// for the tests.
bool& lockTasks();
int& weaponSet();
int& scenarioIndex();
bool& scanNearby();
int& scanRadius();
bool& marker();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace npc
