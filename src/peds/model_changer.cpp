/*
 * Fills three menu pages and carries out what their rows ask for: turning the player into a picked
 * model, or dressing the story character in its look, and undoing either. A pick goes from
 * queueBecomeModel through a queued job to wearOrBecome, which tries the look first when the mode
 * allows it and otherwise hands over to becomeIt. A restore goes from restoreOriginalCharacter to
 * runRestore, also as a job, with one shared flag keeping a second restore from being queued
 * meanwhile. Much of the look handling is reached through function slots in peds::slots(), which
 * may be empty and are tested before rows or steps rely on them.
 */
#include "peds/model_changer.h"

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/asplayer.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/models.h"
#include "game/natives/character.h"
#include "game/natives/misc.h"
#include "game/slots.h"
#include "game/story.h"
#include "peds/nearby_npcs.h"
#include "peds/ped_catalog.h"
#include "peds/ped_pages.h"
#include "peds/saved_npcs_pages.h"
#include "peds/service.h"
#include "ui/hotkeys.h"
#include "ui/navigation.h"
#include "ui/slots.h"

namespace {

// One value for every row here that is marked as new, the hotkey row included.
constexpr const char* kNewIn = "0.11.0";
// Rounds times the wait below bound the restore's patience: 100 x 100 ms is about 10 seconds,
// after which it goes ahead even if the game is still busy.
constexpr int kRestoreWaitRounds = 100;
constexpr DWORD kRestoreWaitMs = 100;

// Touched by the UI script (the row) and by the restore job, which never run at once.
struct State {
    // True from the accepted press until the job has ended, the wait for the game included.
    bool restoring = false;
};
State state;

// Either condition alone is enough to hold the restore back; runRestore polls this between its
// waits.
bool waitingForTheGame() {
    return natives::character::switchUnderWay() || natives::misc::loadingScreenUp();
}

// Last step of a pick, reached once wearOrBecome has checked that the key is a ped model. A look
// above 0 is a saved one.
void becomeIt(ModelKey key, const std::string& label, int look) {
    const peds::Slots& slots = peds::slots();
    // With a saved look the slot takes over completely: neither the messages nor the animal step
    // below run. If the slot is empty, the plain model change is made and the look number is
    // dropped.
    if (look > 0 && slots.becomeSavedLook) {
        slots.becomeSavedLook(key, look);
        return;
    }
    if (!story::changeModel(key)) {
        util::notify("The game didn't switch to %s (RiriVode.log)", label.c_str());
        return;
    }
    // Read after the change, so that the look count and the animal slot get the ped now being
    // played and not the one before it.
    const Entity player = natives::player::playerPed();
    const int looks = looks::countForPed(player, nullptr);
    // With 0 or 1 looks there is nothing to choose between, so the Wardrobe hint is left out; a
    // model with 5 looks gets the longer text with its count.
    if (looks < 2)
        util::notify("You are now %s", label.c_str());
    else
        util::notify("You are now %s: %d looks in Wardrobe > Character Looks", label.c_str(), looks);
    if (game::says(game::slots().playerIsAnimal) && slots.onBecameAnimal) slots.onBecameAnimal(player);
}

void finishRestore() { state.restoring = false; }

// The flag is cleared on every way out of the job, an unwinding one included.
struct RestoreFlag {
    ~RestoreFlag() { finishRestore(); }
};

}  // namespace

namespace model_changer {

// The Mode list edits the int behind the becomeMode slot by position: 0 is Wear Their Look, 1 is
// Become Them. wearOrBecome compares against 0, so the order of the labels must not change.
void fillModelChangerPage(menu::Menu& page) {
    const ped_pages::Ids& ids = ped_pages::ids();
    page.addInfo("Current Model", "The model you're playing as.",
                 [] { return ped_catalog::modelKeyText(entities::entityModel(natives::player::playerPed())); });
    // Without Wear Their Look every pick becomes the model: there is no Mode to choose.
    if (peds::slots().becomeMode)
        page.addList("Mode", peds::slots().becomeMode(), {"Wear Their Look", "Become Them"},
                     "What picking someone in Choose a Model, Story Characters or Saved Character Looks does. Wear "
                     "Their Look (recommended): you stay Jason or Lucia and only look like them (a woman's look on "
                     "Lucia, a man's on Jason: Match Body switches you first), so missions, cutscenes, the phone, "
                     "shops, the character swap, your partner, the bandana menu, your real cash and BuckMe and saving "
                     "all keep working. Become Them: you play their actual model, for free roam only: missions, the "
                     "phone and shops need Restore Original Character. Animals and models with no look of their own "
                     "are always become.",
                     [] {
                         // The row is marked as not remembered, so a changed mode is kept by
                         // calling saveLooks, when that slot is filled.
                         if (peds::slots().saveLooks) peds::slots().saveLooks();
                         navigation::refreshPage();
                     })
            .markNotRemembered()
            .setNewIn(kNewIn);
    page.addLink("Wear Their Look", ids.wearLook,
                 "The look you wear as Jason or Lucia: whose, which of their outfits, keep it on, or go back to your "
                 "own look.",
                 {})
        .setNewIn(kNewIn);
    page.addAction("Restore Original Character",
                   "Back to your own story character, exactly as you were: from a model or an NPC you took over "
                   "(where you stand now, beside the NPC), and out of a character's look (Wear Their Look) with "
                   "nothing of it left on you. After a restart or a reloaded save too.",
                   restoreOriginalCharacter);
    page.addLink("Choose a Model", ids.chooseModel,
                 "Become any ped the game accepts: story characters, police, gangs, animals and more, by category or "
                 "by name.",
                 {});
    page.addLink("Story Characters", ids.storyCharacters,
                 "Jason, Lucia and the other persistent story characters: spawn them or become them.", {});
    // The Saved Character Looks link comes with its module after the Saved NPCs link.
    nearby_npcs::addModelChangerRows(page);
    saved_npcs_pages::addModelChangerLink(page);
    menu::addSlotRows(page);
    page.addLink("While You're a Model", ids.modelLimits,
                 "What works and what doesn't while you play another ped, and how to get back: Phone Guard, "
                 "fighting like your story character, a key for Restore Original Character.",
                 {})
        .setValueGetter(storyStateText)
        .setNewIn(kNewIn);
}

void fillModelLimitsPage(menu::Menu& page) {
    page.addInfo("Story",
                 "You play a new ped; the real Jason or Lucia is hidden until Restore Original Character. The story "
                 "looks for them, so the character swap, holding hands and talking with your partner, talking to "
                 "people, missions, barbershops and clothing shops don't work, and the phone's Contacts crash the "
                 "game. To restyle the real Jason or Lucia, mission and cutscene looks included, use Wardrobe > "
                 "Character Looks as them.",
                 storyStateText);
    // Phone Guard comes with its module.
    menu::addSlotRows(page);
    // The row gets the address of asplayer's own setting and an empty callback, so flipping it
    // changes that value and runs nothing else from here. Copy Flags works the same way.
    page.addToggle("Fight Like Your Character", &asplayer::fightLikeYourCharacter(),
                   "On by default: the ped you become gets your moves (your brawling style: punches, kicks, "
                   "grapples, and the stamina and strength behind them), your side (lock-on fights instead of "
                   "offering to talk), your way with people, the player's health and at least yours, and the "
                   "weapons you carry, with empty hands ready to punch. An NPC you played as gets its own back "
                   "when you leave it. Off: the ped stays as the game made it.",
                   {})
        .setNewIn(kNewIn);
    page.addToggle("Copy Flags", &asplayer::copyFlags(),
                   "Also copies the ped flags and combat settings that still differ from your story character "
                   "when you become someone (each change logs them as \"as player: flags differ\"). Off by "
                   "default: this game's flags aren't documented, and some are a ped's own state. Try it if a "
                   "model still can't do something your character can.",
                   {})
        .markExperimental()
        .setNewIn(kNewIn);
    // The result is passed as an argument to "%s", not as the format itself, so a percent sign in
    // it stays plain text.
    page.addAction("Check",
                   "Compares the ped you play with your story character now: side, personality, health, weapons "
                   "and every flag that differs, in RiriVode.log (\"as player check\"). Send that line with a "
                   "report.",
                   [] { util::notify("%s", asplayer::check().c_str()); })
        .setNewIn(kNewIn);
    slots::addHotkeyRow(page, "Restore Character Key",
                        "A key for Restore Original Character. Press this, then the key you want (Esc: no key; "
                        "Backspace cancels), or hold one pad button and press another (B alone cancels); also in "
                        "Settings > Hotkeys. No key until you pick one; Right clears it.",
                        hotkeys::kHotkeyRestoreCharacter, kNewIn);
}

// Slots are tested while the page is built, but the row callbacks fetch them again when used,
// mostly without a second test. A slot that was filled at build time must therefore stay filled as
// long as its rows can be used.
void buildWearLookPage(menu::Menu& page) {
    // A row over a slot of Wear Their Look is left out while the slot is empty.
    const peds::Slots& slots = peds::slots();
    if (slots.lookStatusText)
        page.addInfo("Now",
                     "Who your story character looks like. To the game you're always Jason or Lucia here, so the "
                     "story, money and everything else stay yours.",
                     [] { return peds::slots().lookStatusText(); });
    page.addLink("Pick a Character", ped_pages::ids().chooseModel,
                 "Choose a Model: pick anyone to wear their look (with Mode set to Wear Their Look).", {});
    // One slot serves both rows: 1 steps to the next look and -1 to the previous one, so they
    // appear or stay away together.
    if (slots.changeLook) {
        page.addAction("Next Outfit",
                       "The character's next look (each is a whole outfit, the ones the game only uses in scenes "
                       "included).",
                       [] { peds::slots().changeLook(1); })
            .setValueGetter(donorLookText);
        page.addAction("Previous Outfit", "The character's previous look.", [] { peds::slots().changeLook(-1); });
    }
    // Shared by Match Body and Keep It On, both marked as not remembered. It tests the slot at the
    // moment of the change, so the toggles still work when nothing can save them.
    const auto save = [] {
        if (peds::slots().saveLooks) peds::slots().saveLooks();
    };
    // The slot returns a pointer to the setting, so the toggle edits the owner's value directly
    // and no copy has to be kept in step.
    if (slots.matchBody)
        page.addToggle("Match Body", slots.matchBody(),
                       "On by default: a woman's look is worn by Lucia and a man's by Jason. If you're the other one, "
                       "Quorvane switches you first, the way the game's own character swap does (on foot, in free "
                       "roam, when the story lets you switch), so the look sits on the body it was made for and "
                       "nothing stretches. Off: whoever you are wears it, and a look made for the other body looks "
                       "stretched.",
                       save)
            .markNotRemembered();
    if (slots.keepItOn)
        page.addToggle("Keep It On", slots.keepItOn(),
                       "On by default: when the game dresses Jason or Lucia again itself (a cutscene, a safe house, a "
                       "respawn, loading a save), the look goes back on within a few seconds. You may see your own "
                       "look for a moment. Off: it stays on until the game changes it.",
                       save)
            .markNotRemembered();
    if (slots.wearAgain)
        page.addAction("Wear Again",
                       "Put the look on now (after the game took it off, or after Keep It On paused because a mission "
                       "keeps its own outfit on you).",
                       [] { peds::slots().wearAgain(); });
    if (slots.revertLook)
        page.addAction("Revert to Yourself",
                       "Back to Jason's or Lucia's own look, exactly what they wore before it: every piece checked, "
                       "nothing of the look left on them and nothing added (they're built afresh from their story "
                       "record for a moment).",
                       [] { peds::slots().revertLook(); });
    page.addInfo("Good to Know",
                 "Each of Jason and Lucia keeps their own look, and it comes back after loading a save. While you wear "
                 "a look, the Wardrobe's clothes are paused (Revert first); Take Off Everything still works. A child's "
                 "look, or one made for a much bigger body, can still look off: it's built for its own model's size.",
                 [] { return i18n::translate("EXP"); });
}

// Falls back to 1, Become Them, when the slot is empty, which matches the page leaving out its
// Mode row in that case.
int becomeMode() {
    const peds::Slots& slots = peds::slots();
    return slots.becomeMode ? *slots.becomeMode() : 1;
}

// The job runs later, when the caller's string may be gone, so the key and the label are captured
// by value. The 0 means that no saved look was asked for.
void queueBecomeModel(ModelKey key, const std::string& label) {
    jobs::queue(util::format("Changing model to %s", label.c_str()).c_str(),
                [key, label] { wearOrBecome(key, label, 0); });
}

// Decides between wearing and becoming. It calls the game's model change directly, so callers in
// the menu go through queueBecomeModel.
void wearOrBecome(ModelKey key, const std::string& label, int look) {
    if (!entities::isPedModel(key)) {
        util::notify("%s is not a ped model in this game build", label.c_str());
        return;
    }
    // A ped model that isn't in the list gives a null entry. It then counts as not an animal, so
    // wearing its look is still tried.
    const models::Entry* entry = models::findByKey(models::kPeds, key);
    const bool animal = entry && ped_catalog::isAnimalCategory(std::string(entry->category));
    const peds::Slots& slots = peds::slots();
    // All three must hold. In mode 0 a person is tried as a look first, while an animal, mode 1 or
    // an empty slot goes straight to becomeIt.
    if (becomeMode() == 0 && !animal && slots.wearTheirLook) {
        std::string why;
        // Any result other than 0 ends the pick here, negative ones included; only 0 falls through
        // to becoming the model, with the reason in why.
        if (slots.wearTheirLook(key, look, &why) != 0) return;
        // The log gets the reason as it came, while the notification translates it.
        util::log("wear look: %s: %s; becoming it instead", label.c_str(), why.c_str());
        util::notify("%s can't be worn as a look (%s): you became %s instead. Missions and the phone need Restore "
                     "Original Character",
                     label.c_str(), i18n::translate(why).c_str(), label.c_str());
    }
    // The look number is passed on, so a saved look that couldn't be worn can still be applied to
    // the model itself.
    becomeIt(key, label, look);
}

// Only queues the work. Each press shows the message, but a press during a running restore stops
// right after it.
void restoreOriginalCharacter() {
    util::notifyOnly("%s", i18n::translate("Restoring your character...").c_str());
    if (state.restoring) return;
    // Set before queueing, so that a further press finds it. If the queue refuses the job,
    // runRestore and its RestoreFlag never run, so the flag has to be cleared here or no later
    // press would get through.
    state.restoring = true;
    if (!jobs::queue(i18n::translate("Restoring your character").c_str(), runRestore)) state.restoring = false;
}

// The body of the restore job. The model is put back first and the look second, and a failure of
// the first ends the job.
void runRestore() {
    // Must stay the first statement, so that each return below clears the flag.
    const RestoreFlag flag;
    // The condition is tested before the first wait, so a game that is ready costs no delay.
    for (int round = 0; round < kRestoreWaitRounds && waitingForTheGame(); ++round) scriptWait(kRestoreWaitMs);
    const peds::Slots& slots = peds::slots();
    // Comes before the check for anything to restore, so it runs even when the press ends with
    // "already your own character".
    if (slots.stayUndressedOff) slots.stayUndressedOff("you restored your character");
    // Both answers are taken before anything is changed, because the messages at the end depend on
    // how things stood at the press.
    const bool needed = story::restoreNeeded();
    const bool looks = slots.lookIsBusy && slots.lookIsBusy();
    if (needed) {
        std::string err;
        // On failure the worn look is left as it is, and the next press starts over from the
        // beginning. A missing reason is replaced by a general one.
        if (!story::restoreOriginalCharacter(&err)) {
            util::notify("Couldn't switch back yet: %s. Press it again in a moment (RiriVode.log has each step)",
                         err.empty() ? i18n::translate("the game didn't hand control back").c_str() : err.c_str());
            return;
        }
    }
    if (!needed && !looks) {
        util::notify("You're already your own character");
        return;
    }
    std::string who;
    // Stays 0 when no look was busy or the slot is empty, which below counts as no look undone.
    const int result = looks && slots.restoreLooks ? slots.restoreLooks(&who, false) : 0;
    // A restored model or a nonzero look result refreshes the page. A result of -1 suppresses the
    // success message, even when the model was restored: needed with 0 reports success, needed
    // with -1 only refreshes.
    if (needed || result != 0) {
        if (result != -1) util::notify("You're yourself again");
        navigation::refreshPage();
        return;
    }
    // Reached when only a look was reported busy and undoing it gave 0.
    util::notify("You're already your own character");
}

bool restoring() { return state.restoring; }

// Value text for the rows about the story; "-" stands for the normal state.
std::string storyStateText() {
    return story::isAwayFromStoryCharacter() ? i18n::translate("story on hold") : "-";
}

// Shows "-" unless both slots are filled and the donor model isn't 0, so a look number never
// appears without a character it belongs to.
std::string donorLookText() {
    const peds::Slots& slots = peds::slots();
    if (!slots.donorModel || !slots.donorLook || slots.donorModel() == 0) return "-";
    return util::formatPlain("%d", slots.donorLook());
}

// Puts the flag back to false but doesn't stop a restore job that is already queued or running.
void resetState() { state = State{}; }

}  // namespace model_changer
