/*
 * Watches whether the player is away from the story character, warns about it once, and queues a
 * restore when the phone comes up in that state. The hotkey is read on every tick, while the rest
 * runs at intervals and waits for running jobs. The phoneUp flag links the checks together, so one
 * appearance of the phone leads to one queued job. That job, runRestore, tests the situation again
 * before it changes anything.
 */
#include "peds/phone_guard.h"

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives/ped.h"
#include "game/story.h"
#include "peds/model_changer.h"
#include "ui/hotkeys.h"

namespace {

constexpr double kCheckEvery = 0.25;
constexpr const char* kRememberedUnder = "ped_clothing";
constexpr const char* kNewIn = "0.11.0";

struct State {
    bool phoneGuard = true;
    double nextCheck = 0;
    bool wasAway = false;
    bool noticesShown = false;
    bool phoneUp = false;
};
State state;

void showNotices() {
    state.noticesShown = true;
    util::notify("As a model the story can't find Jason or Lucia: no character swap, partner, talking, missions, "
                 "phone Contacts or shops until Restore Original Character");
    util::notify("To restyle Jason or Lucia, use the Wardrobe as them (Character Looks has their mission looks): it "
                 "changes them in place");
}

// The phone is up on the player's ped while away: one restore for each time it comes up.
void watchPhone(const Entity& player) {
    if (!entities::entityExists(player)) return;
    // Phone down: clearing the flag lets the next appearance trigger a restore.
    if (!natives::ped::pedPhoneUp(player)) {
        state.phoneUp = false;
        return;
    }
    if (state.phoneUp) return;
    util::log("phone guard: the phone came up on %llX:%llX (model 0x%016llX): restoring the story character",
              static_cast<unsigned long long>(player.w0), static_cast<unsigned long long>(player.w1),
              static_cast<unsigned long long>(entities::entityModel(player)));
    // A restore the queue turned down is asked for again at the next check while the phone stays up.
    state.phoneUp = jobs::queue(i18n::translate("Restoring your character").c_str(), phone_guard::runRestore);
}

}  // namespace

namespace phone_guard {

void tick(double now, const Entity& player) {
    // Stands before the early return so that a press isn't lost between checks or while a job is
    // busy.
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyRestoreCharacter)) model_changer::restoreOriginalCharacter();
    // A busy job doesn't move nextCheck, so an overdue check runs on the first tick after the job
    // ends. A check at 10.00 sets the next one for 10.25.
    if (now < state.nextCheck || jobs::busy()) return;
    state.nextCheck = now + kCheckEvery;
    const bool away = story::isAwayFromStoryCharacter(player);
    // Needs a change from not away to away; noticesShown then keeps later changes quiet until
    // resetState.
    if (away && !state.wasAway && !state.noticesShown) showNotices();
    state.wasAway = away;
    if (state.phoneGuard && away) {
        watchPhone(player);
        return;
    }
    // With the guard off or the story character back, the phone is forgotten, so a phone already
    // up counts as new once guarding resumes.
    state.phoneUp = false;
}

void addRow(menu::Menu& page) {
    page.addToggle("Phone Guard", &state.phoneGuard,
                   "On by default: when the phone comes up while you're a model (or an NPC you play as), you're put "
                   "back in your story character at once, before Contacts can crash the game. Off: nothing is done, "
                   "and opening Contacts as a model crashes the game.",
                   {})
        .setRememberPage(kRememberedUnder)
        .setNewIn(kNewIn);
}

bool& phoneGuard() { return state.phoneGuard; }

void runRestore() {
    // The player may have changed back between the queueing and the run, and then there is nothing
    // to restore or report.
    if (!story::isAwayFromStoryCharacter()) return;
    if (story::restoreOriginalCharacter(nullptr))
        util::notify("Phone Guard: back to your story character (Contacts crash the game while you're a model)");
    else
        util::notify("Phone Guard couldn't switch back (RiriVode.log): don't open Contacts as a model");
}

void resetState() { state = State{}; }

}  // namespace phone_guard
