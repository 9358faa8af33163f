#pragma once
// The travel activity flags every mover asks before it touches the player or the player's vehicle: a
// teleport is busy, noclip flies, the detached freecam runs. They sit below the feature folders so
// that the movers built before the teleport, noclip and the freecam (run speed, super jump, the
// vehicle aids, game access) can ask them; each flag is set only by its owner.
//
// Owns the teleport's busy claim. Uses game/slots.h for noclip and the freecam, whose modules fill
// their slots.
// Runs on the two RiriVode scripts (the UI script and worker jobs), which never run at the same
// moment, so no lock is taken.
#include <cstdint>

namespace teleport {

// A teleport is accepted and its job hasn't ended, or a sink put-back waits or runs.
bool isBusy();
// Makes the teleport busy for a new owner and hands it its claim (never 0). Only that claim clears
// the flag again, so an owner that finishes late can't clear a newer owner's busy state.
uint32_t claimBusy();
// Clears the busy flag when the claim still holds it; any other claim (or 0) changes nothing.
void releaseBusy(uint32_t claim);
// Forgets everything the busy flag learned since load (each test starts from it).
void resetBusyState();

}  // namespace teleport

namespace noclip {

// Noclip moves the player ped or the player's vehicle now; false while noclip isn't built.
bool isActive();

}  // namespace noclip

namespace freecam {

// The detached freecam runs, in either of its modes; false while the freecam isn't built.
bool isActive();

}  // namespace freecam
