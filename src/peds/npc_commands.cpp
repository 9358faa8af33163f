/*
 * Runs the NPC Inspector's rows against the selected ped. A handler first calls `selected`, which
 * either yields a living ped or clears the selection and tells the player, then acts at once
 * through natives and helpers. Cloning and outfit swapping need a model loaded, so their handlers
 * check and read what they need on the UI script and queue a job that does the rest. Simple task
 * commands go through `giveTask`; those with a check of their own between selection and task apply
 * the lock themselves. `mustStay` guards the two commands that would delete the ped.
 */
#include "peds/npc_commands.h"

#include <string>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/nearby.h"
#include "game/natives/animal.h"
#include "game/natives/task.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "game/story.h"
#include "peds/nearby_npcs.h"
#include "peds/outfit_variants.h"
#include "peds/ped_catalog.h"
#include "peds/scenarios.h"
#include "peds/service.h"

namespace {

namespace task = natives::task;

constexpr int kModelWaitMs = 4000;
constexpr float kCloneBeside = 1.5f;
// Used with both signs along the forward axis: +2 puts the selected ped ahead of the player, -2
// puts the player behind the selected ped.
constexpr float kInFront = 2.0f;
constexpr float kAttackReach = 60.0f;
// The selected ped can be one of these candidates, so a limit of 1 could leave no target even with
// others close by.
constexpr int kAttackCandidates = 16;
constexpr int32_t kReactionMs = 10000;
constexpr int32_t kStandMs = 15000;
// The scenario native's time word as the NPC Inspector gives it, with the intro.
constexpr int32_t kScenarioTime = 0;
// The index is both the name shown and the set number passed to giveCheatLoadout, so the order
// here has to match the loadouts.
constexpr const char* kWeaponSets[] = {"Basic", "Gunslinger", "Heavy", "Stealth"};

// The selection when its ped still exists; otherwise it is dropped and the player told how to pick one.
bool selected(Entity* ped) {
    *ped = npc::selectedPed();
    // selectedPed returns null for a vanished ped but leaves the selection as it is, which is why
    // the clearing happens here.
    if (entities::entityExists(*ped)) return true;
    npc::select(Entity{});
    util::notify("Select a ped first (Next Ped, or aim at one and use Select Aimed Ped)");
    return false;
}

// Jason's and Lucia's peds and the bodyguards stay: the story and the squad need them.
bool mustStay(const Entity& ped) { return story::leadOfPed(ped) >= 0 || game::isGuard(ped); }

// A command that gives the selected ped a task, locked first when the command locks.
template <typename Task>
void giveTask(bool lock, Task give) {
    // The lock goes on before the task is given. A true `lock` still does nothing while Lock Tasks
    // is off, because applyTaskLock checks the switch.
    Entity ped;
    if (!selected(&ped)) return;
    if (lock) npc_commands::applyTaskLock(ped);
    give(ped);
}

// Works from values read when the row was chosen, so the clone doesn't depend on the original
// still existing. The model is released whether or not the ped was made.
void runClone(ModelKey model, Vec3 spot, float heading) {
    entities::requestModel(model, kModelWaitMs);
    Entity clone;
    const bool made = spawning::createPed(model, spot, heading, &clone);
    entities::releaseModel(model);
    if (made)
        util::notify("Cloned");
    else
        util::notify("Couldn't clone this ped (RiriVode.log)");
}

// The ped can vanish while the job waits in the queue, so it is checked again. Position and
// heading are read now rather than at queue time, so the new ped appears where the old one has got
// to.
void runVariantSwap(Entity old, ModelKey variant, const std::string& shown) {
    if (!entities::entityExists(old)) return;
    const Vec3 at = natives::entity::entityPosition(old);
    const float heading = natives::entity::entityHeading(old);
    entities::requestModel(variant, kModelWaitMs);
    Entity made;
    const bool created = spawning::createPed(variant, at, heading, &made);
    entities::releaseModel(variant);
    // Leaving here keeps the old ped in the world and still selected, because it is deleted only
    // after its replacement exists.
    if (!created) {
        util::notify("Couldn't create %s (RiriVode.log)", shown.c_str());
        return;
    }
    spawning::deleteEntity(old);
    npc::select(made);
    util::notify("Now wearing %s", shown.c_str());
}

}  // namespace

namespace npc_commands {

// Fills each field of the set, since an empty one would drop its row from the page. The two outfit
// rows share one function and differ only in the step.
npc::Commands commands() {
    npc::Commands c;
    c.freeze = freeze;
    c.unfreeze = unfreeze;
    c.clone = cloneSelected;
    c.remove = deleteSelected;
    c.bringToMe = bringToMe;
    c.goToPed = goToPed;
    c.playAs = playAsSelected;
    c.giveWeapons = giveWeapons;
    c.nextOutfit = [] { changeOutfitVariant(1); };
    c.previousOutfit = [] { changeOutfitVariant(-1); };
    c.fleeFromYou = fleeFromYou;
    c.attackYou = attackYou;
    c.attackNearest = attackNearest;
    c.handsUp = handsUp;
    c.cower = cower;
    c.jump = jump;
    c.wander = wander;
    c.standStill = standStill;
    c.clearTasks = clearTasks;
    c.playScenario = playScenario;
    return c;
}

void applyTaskLock(const Entity& ped) {
    if (!npc::lockTasks()) return;
    task::lockPedTasksFirst(ped);
    task::lockPedTasksSecond(ped);
}

void freeze() {
    Entity ped;
    if (selected(&ped)) natives::entity::freezeEntity(ped, true);
}

void unfreeze() {
    Entity ped;
    if (selected(&ped)) natives::entity::freezeEntity(ped, false);
}

void cloneSelected() {
    Entity ped;
    if (!selected(&ped)) return;
    // Everything the job needs is read now, while the ped is known to exist. The offset runs along
    // the ped's own axes, so the clone lands beside it whichever way it faces.
    const ModelKey model = entities::entityModel(ped);
    const Vec3 spot = natives::entity::offsetFromEntity(ped, kCloneBeside, 0, 0);
    const float heading = natives::entity::entityHeading(ped);
    jobs::queue(i18n::translate("Cloning ped").c_str(), [model, spot, heading] { runClone(model, spot, heading); });
}

void deleteSelected() {
    Entity ped;
    if (!selected(&ped)) return;
    if (mustStay(ped)) {
        util::notify("%s can't be deleted: story characters and bodyguards stay", npc::selectedName().c_str());
        return;
    }
    // Deletion gets a copy of the handle, so `ped` still names the original for the existence
    // check below. That check, not the returned result, decides whether the selection is cleared.
    Entity copy = ped;
    if (spawning::deleteEntity(copy))
        util::notify("Deleted");
    else
        util::notify("The game kept this ped (mission peds can refuse)");
    if (!entities::entityExists(ped)) npc::select(Entity{});
}

void bringToMe() {
    Entity ped;
    if (!selected(&ped)) return;
    natives::entity::setEntityPosition(ped,
                                       natives::entity::offsetFromEntity(natives::player::playerPed(), 0, kInFront, 0));
}

void goToPed() {
    Entity ped;
    if (!selected(&ped)) return;
    // The undo point has to be stored before the move, or it would record the destination. The
    // slot may be empty, and then the teleport goes ahead without one.
    if (peds::slots().pushUndo) peds::slots().pushUndo();
    natives::entity::setEntityPosition(entities::playerVehicleOrPed(),
                                       natives::entity::offsetFromEntity(ped, 0, -kInFront, 0));
}

void playAsSelected() {
    Entity ped;
    if (selected(&ped)) nearby_npcs::queuePlayAsNpc(ped);
}

void giveWeapons() {
    Entity ped;
    if (!selected(&ped)) return;
    // With four names the valid values are 0 to 3; anything else returns silently before it can
    // index the array.
    const int set = npc::weaponSet();
    if (set < 0 || set >= static_cast<int>(std::size(kWeaponSets))) return;
    entities::giveCheatLoadout(ped, set);
    util::notify("Gave the %s set", i18n::translate(kWeaponSets[set]).c_str());
}

void changeOutfitVariant(int step) {
    Entity ped;
    if (!selected(&ped)) return;
    const ModelKey model = entities::entityModel(ped);
    ModelKey variant = 0;
    std::string name;
    // `variant` and `name` are filled only on success. This lookup runs before the `mustStay`
    // check, so a protected ped without variants gets this message rather than the refusal.
    if (!outfit_variants::nextOutfitVariant(model, step, &variant, &name)) {
        util::notify("No other outfit variant of %s is known", ped_catalog::modelKeyText(model).c_str());
        return;
    }
    if (mustStay(ped)) {
        util::notify("%s can't be swapped for another outfit variant: story characters and bodyguards stay",
                     npc::selectedName().c_str());
        return;
    }
    const std::string shown = models::displayName(name);
    jobs::queue(util::format("Re-dressing as %s", shown.c_str()).c_str(),
                [ped, variant, shown] { runVariantSwap(ped, variant, shown); });
}

void fleeFromYou() {
    giveTask(true, [](const Entity& ped) { task::taskFleePed(ped, natives::player::playerPed()); });
}

void attackYou() {
    giveTask(true, [](const Entity& ped) { task::taskCombatPed(ped, natives::player::playerPed()); });
}

void attackNearest() {
    Entity ped;
    if (!selected(&ped)) return;
    Entity target;
    // The list is nearest first, so the first entry that isn't the selected ped is the target:
    // from selected, A, B it takes A.
    for (const Entity& other : nearby::nearbyPeds(kAttackReach, kAttackCandidates))
        if (!entities::sameEntity(other, ped)) {
            target = other;
            break;
        }
    if (!entities::entityIsSet(target)) {
        util::notify("No other ped nearby");
        return;
    }
    // Locked only once a target is found, so a failed attempt leaves the ped's tasks alone.
    applyTaskLock(ped);
    task::taskCombatPed(ped, target);
}

void handsUp() {
    giveTask(true, [](const Entity& ped) { task::taskHandsUp(ped, kReactionMs, natives::player::playerPed()); });
}

void cower() {
    giveTask(true, [](const Entity& ped) { task::taskCower(ped, kReactionMs, natives::player::playerPed()); });
}

void jump() {
    giveTask(false, [](const Entity& ped) { natives::animal::taskJump(ped); });
}

void wander() {
    giveTask(false, [](const Entity& ped) { task::taskWander(ped); });
}

void standStill() {
    giveTask(false, [](const Entity& ped) { task::taskStandStill(ped, kStandMs); });
}

void clearTasks() {
    // The first lock is released before the clearing; Lock Tasks itself stays as the player set
    // it.
    giveTask(false, [](const Entity& ped) {
        task::unlockPedTasksFirst(ped);
        task::clearPedTasksInVehicle(ped);
    });
}

void playScenario() {
    Entity ped;
    if (!selected(&ped)) return;
    const std::vector<scenarios::Scenario>& list = scenarios::list();
    if (list.empty()) {
        util::notify("No scenarios in Quorvane\\scenarios.txt yet");
        return;
    }
    const int index = npc::scenarioIndex();
    // An index outside the list falls back to the first scenario, for example 7 in a list of 5.
    // The empty check above guarantees that entry 0 exists.
    const scenarios::Scenario& scenario = list[index >= 0 && index < static_cast<int>(list.size()) ? index : 0];
    applyTaskLock(ped);
    task::taskStartScenarioInPlace(ped, scenario.id, true, kScenarioTime);
}

}  // namespace npc_commands
