#pragma once
// Carry limits on game build 1.0.2.1: how many long guns, handguns and weapons of a third class a
// character's inventory holds, read from the game's inventory record, raised (up to 50) and put back;
// and the carry class the game gives a weapon.
//
// Owns its binding (game/image_binding.h's record: the image identity and the code checks, decided
// once, and the first fault switching the module off until the game is restarted), the last
// inventory id looked at and, for each inventory, the limits it raised there: where, from what and to
// what, until they are given back.
// Uses the build's table (builds/build_table.h), game/image_binding.h and game/memory.h for the checks,
// every read and every store, game/give_back.h for giving raised limits back, the fault guard
// (core/guard.h) around every call into game code, the inventory natives.
// Runs on the UI script and in worker jobs; the two scripts give the frame back in turn, so the plain
// state needs no lock.
#include <cstdint>
#include <string>

#include "core/types.h"

namespace carry {

// The most each limit is raised to.
constexpr int kHighestLimit = 50;

struct Limits {
    uint32_t inventory = 0;
    int32_t longGuns = 0;
    int32_t handguns = 0;
    int32_t third = 0;
};

// True when this game image is 1.0.2.1's and every code check holds; decided on the first call.
bool bind();
// Bound and not switched off; else false with "turned off after a fault" or the binding's failure in
// *reason (English, for translation; empty while bound).
bool isAvailable(std::string* reason);
// The ped's limits, when its inventory record is found and shows a character's fingerprint.
bool readLimits(const Entity& ped, Limits* out);
// Raises each limit below the wanted count (kept to 1..50); true when afterwards all three reach it.
bool raiseLimits(const Entity& ped, int wanted);
// Gives back the limits this module raised in the ped's inventory, each to what it held before the
// first raise, with no call into the game and after a fault too; one the game refuses just now is
// tried again on later frames, one the game changed since or in a record that lost a character's
// fingerprint is left (logged). True when all are back, or nothing was raised there.
bool restoreLimits(const Entity& ped);
// The game's carry class of the weapon, 0 to 16; -1 when the game gives none, not bound or off.
int weaponClass(uint32_t weaponHash);

// The count a raise aims at: the wanted one kept to 1..50.
int raiseTarget(int wanted);

// Forgets everything this module learned since load (each test starts from it).
void resetState();

}  // namespace carry
