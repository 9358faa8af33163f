#pragma once
// Taking clothes off through the game's MetaPed routines, never through a story wardrobe: Take Off
// Everything for the player's ped and for any ped, one piece off any ped, and Stay Undressed, which
// takes off again what the game puts back, every 0.4 s, for the player and for chosen peds (a flag in
// their dress record), braked at 100 re-strips in 60 s. Also the wardrobe's frame step: the player's
// Stay Undressed, the chosen peds' and the dress records' housekeeping every 2 s.
//
// Owns the player's Stay Undressed switch and its times and count, the housekeeping time and the
// player ped last seen.
// Uses MetaPed (strip, plan, removal, components, pieces), the dress records, the target's body, the
// one-piece wait for a change, the story wardrobe's names and the Clothing-for-peds target (its mode, chosen ped and
// switch) of this folder, the job queue, the menu's page refresh, the log, notifications and
// translation.
// Runs on the two RiriVode scripts: the frame step and the actions on the UI script, the bodies of
// the jobs (runTakeOffEverything, stripPed, takePieceOff) on the worker script, where they wait.
#include <cstdint>
#include <string>

#include "core/types.h"

namespace undressing {

// How often a Stay Undressed ped is looked at, the brake's window and its count, and how often the
// dress records are swept.
constexpr double kCheckEvery = 0.4;
constexpr double kBrakeWindow = 60.0;
constexpr int kMostRestrips = 100;
constexpr double kHousekeepingEvery = 2.0;

// ---- taking clothes off ----
// Take Off Everything for the player's ped: queues "Taking clothes off".
void takeOffEverything();
// Its job: strips the ped when it is still the player's of that model, and tells what came off.
void runTakeOffEverything(Entity ped, ModelKey model, std::string name);
// Strips any ped inside a job, its look kept first so that its clothes can be put back.
void stripPed(const Entity& ped, std::string name);
// Queues "Taking clothes off" for any ped (stripPed).
void queueStripPed(const Entity& ped, std::string name);
// Takes one piece off the ped, by its item and, when that changes nothing and no other piece of the
// category is worn, by its category; true when the ped's components changed. Inside a job.
bool takePieceOff(const Entity& ped, std::string name, uint32_t item, uint32_t category, std::string label,
                  bool quiet);

// ---- Stay Undressed ----
// The player's switch, edited by the Wardrobe page's row.
bool* stayUndressedSwitch();
// The action after the player's switch changed: on strips now (when the MetaPed routines work).
void stayUndressedChanged();
// The action after a chosen ped's switch (the Clothing-for-peds row's) changed: on strips it now, off
// tells so.
void targetStayUndressedChanged(const Entity& ped);
// Switches the player's Stay Undressed off, saying why (a short lower-case reason); nothing when off.
void endStayUndressed(const char* reason);
// The ped's Stay Undressed ends: the player's with the reason told, a chosen ped's quietly.
void stayUndressedOff(const Entity& ped, const char* reason);
// The ped is kept undressed: the player's ped by the player's switch, another by its dress record.
bool keptUndressed(const Entity& ped);
// One more re-strip at `now` counted in the window (a new window when the old one is over 60 s old):
// true when it is still within the brake, false for the 101st of a window.
bool countRestrip(double now, double* windowStart, int32_t* count);

// ---- the frame step ----
// The wardrobe's per-frame step with the frame's player ped: tickPeds, then the player's Stay Undressed.
void tick(double now, const Entity& player);
// The dress records' housekeeping every 2 s, the player ped's change, the chosen peds' Stay Undressed.
void tickPeds(double now, const Entity& player);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace undressing
