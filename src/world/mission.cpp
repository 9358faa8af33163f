/*
 * Builds the Mission page and runs its one working action, which sets the player's health to zero
 * after a confirming press. The first press only sets a deadline; a press before it expires
 * switches God Mode off and then takes the health.
 */
#include "world/mission.h"

#include "core/clock.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives/entity.h"
#include "player/service.h"
#include "ui/menu.h"

namespace {

constexpr double kConfirmWithin = 3.0;

// The confirmation deadline of Force Mission Fail: the UI script's alone.
struct State {
    double confirmUntil = 0;
};
State state;

void buildPage(menu::Menu& page) {
    page.addAction("Force Mission Fail (Wasted)",
                   "GTA VI has no mission-abort native, so this fails the active mission the way the game does: you "
                   "get wasted (God Mode is switched off first) and the game's fail screen offers its retry / skip "
                   "options. Press twice to confirm.",
                   mission::forceMissionFail)
        .markExperimental();
    page.addAction("Abort Mission Directly",
                   "Not possible yet: no mission, checkpoint or script-flow native has been identified in GTA VI "
                   "1.0.2.1. Force Mission Fail is the working route.",
                   {})
        .markUnavailable();
    page.addAction("Skip to Next Checkpoint", "Not possible yet: no checkpoint native in this build.", {})
        .markUnavailable();
}

}  // namespace

namespace mission {

int buildMissionPage() {
    const int page = menu::newPage("Mission", "mission");
    menu::pageAt(page)->builder = buildPage;
    return page;
}

void forceMissionFail() {
    const double now = util::nowSeconds();
    // A press at 100.0 s sets the deadline to 103.0. A second at 102.5 goes through, while one at
    // 103.5 only asks again and starts a new 3 s.
    if (now > state.confirmUntil) {
        state.confirmUntil = now + kConfirmWithin;
        util::notify("Press Force Mission Fail again within 3 s to confirm");
        return;
    }
    // Cleared so that the next press has to be confirmed afresh.
    state.confirmUntil = 0;
    effects::Effects* effects = effects::effects();
    // Copied before godMode is zeroed, because applyEffectsOff is handed the switches as they
    // were.
    const effects::Effects before = *effects;
    effects->godMode = 0;
    player::applyEffectsOff(before);
    natives::entity::setEntityHealth(natives::player::playerPed(), 0);
}

void resetMissionState() { state = State{}; }

}  // namespace mission
