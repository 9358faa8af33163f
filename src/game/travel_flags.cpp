#include "game/travel_flags.h"

#include "game/slots.h"

namespace {

// Who holds the teleport's busy flag, shared by the UI script and worker jobs (never at once).
struct State {
    uint32_t holder = 0;  // the claim that holds it, 0 when not busy
    uint32_t lastClaim = 0;
};
State state;

}  // namespace

namespace teleport {

bool isBusy() { return state.holder != 0; }

uint32_t claimBusy() {
    if (++state.lastClaim == 0) ++state.lastClaim;
    state.holder = state.lastClaim;
    return state.holder;
}

void releaseBusy(uint32_t claim) {
    if (claim != 0 && claim == state.holder) state.holder = 0;
}

void resetBusyState() { state = State{}; }

}  // namespace teleport

namespace noclip {

bool isActive() { return game::says(game::slots().noclipActive); }

}  // namespace noclip

namespace freecam {

bool isActive() { return game::says(game::slots().freecamActive); }

}  // namespace freecam
