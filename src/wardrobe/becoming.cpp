/*
 * Changes the player into another ped's model, then puts an outfit or a look on the ped the game
 * makes for it. The become functions and the queued job take the same path: the model is checked,
 * the story manager switches it, the player ped is read afresh, an animal gets its moves, and
 * dressing, where there is a look to put on, comes last. Stay Undressed is ended before the switch
 * on each of these paths. A failed check or switch is told to the player where it happens, so the
 * callers just return.
 */
#include "wardrobe/becoming.h"

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/models.h"
#include "game/natives/player.h"
#include "game/slots.h"
#include "game/story.h"
#include "peds/service.h"
#include "wardrobe/look_items.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_looks.h"
#include "wardrobe/saved_npcs.h"
#include "wardrobe/service.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"

namespace {

std::string modelName(ModelKey model) { return models::displayName(ped_catalog::modelKeyText(model)); }

// True means refused, the opposite sense of changeModel below; the player has been told by then.
bool refuseNonPedModel(ModelKey model, const std::string& name) {
    if (entities::isPedModel(model)) return false;
    util::notify("%s is not a ped model in this game build", name.c_str());
    return true;
}

bool changeModel(ModelKey model, const std::string& name) {
    if (story::changeModel(model)) return true;
    util::notify("The game didn't switch to %s (RiriVode.log)", name.c_str());
    return false;
}

// An animal the player became gets its moves.
void animalStep(const Entity& player) {
    // Asks about the player as it is now, so this belongs after the model change. With no callback
    // in the slot nothing happens.
    const auto& onBecameAnimal = peds::slots().onBecameAnimal;
    if (game::says(game::slots().playerIsAnimal) && onBecameAnimal) onBecameAnimal(player);
}

// The player ped once the game has made it, or whatever the player ped is after the last round.
Entity newPlayerPed() {
    // A ped that is alive at once costs no wait; otherwise there are up to 20 rounds of 100 ms, 2
    // s in all. The handle is read again after each wait, because the model change can give the
    // player another ped.
    Entity player = natives::player::playerPed();
    for (int round = 0; round < becoming::kPedWaitRounds && !one_piece::isPedAlive(player); ++round) {
        scriptWait(becoming::kPedWaitMs);
        player = natives::player::playerPed();
    }
    return player;
}

}  // namespace

namespace becoming {

// True says only that the model changed: the dressing hands no result back here. Stay Undressed
// isn't ended here either, so a caller has to do that first.
bool switchModelAndDress(ModelKey model, outfit::Outfit outfit, std::string label) {
    const std::string name = ped_catalog::modelKeyText(model);
    if (refuseNonPedModel(model, name) || !changeModel(model, name)) return false;
    const Entity player = newPlayerPed();
    animalStep(player);
    util::log("wardrobe: became %s for %s", name.c_str(), label.c_str());
    outfit::dressPed(player, story_wardrobe::pedName(player), outfit, label);
    return true;
}

void becomeCopyOf(const Entity& ped) {
    if (!one_piece::isPedAlive(ped)) {
        util::notify("%s", i18n::translate("That ped is gone").c_str());
        return;
    }
    const ModelKey model = entities::entityModel(ped);
    const std::string name = modelName(model);
    if (refuseNonPedModel(model, name)) return;
    bool exact = false;
    int matched = 0;
    // The look is read before the player changes, so the waits that follow depend on this outfit
    // and no longer on the ped.
    const outfit::Outfit outfit = look_items::captureOutfit(ped, "copy npc", &exact, &matched);
    undressing::endStayUndressed("you became a copy of an NPC");
    util::log("copy npc: %s (%s): look %d, %zu pieces", story_wardrobe::pedName(ped).c_str(),
              saved_npcs::modelTextOf(ped).c_str(), outfit.look, outfit.pieces.size());
    // With no look of its own to copy, the model change is all there is to do.
    if (!outfit::hasOwnLook(outfit)) {
        if (!changeModel(model, name)) return;
        animalStep(natives::player::playerPed());
    } else if (!switchModelAndDress(model, outfit, util::format("a copy of %s", name.c_str()))) {
        return;
    }
    util::notify("You are now a copy of %s: Restore Original Character brings you back", name.c_str());
}

void becomeSavedLook(ModelKey model, int look) {
    const std::string name = modelName(model);
    if (refuseNonPedModel(model, name)) return;
    undressing::endStayUndressed("you became a saved look");
    if (!changeModel(model, name)) return;
    const Entity player = newPlayerPed();
    animalStep(player);
    ped_looks::putLookOnPed(player, story_wardrobe::pedName(player), look, false);
}

void becomeSavedNpc(int slot) {
    const saved_npcs::SavedNpc saved = saved_npcs::readSavedNpc(slot);
    // Model 0 marks an empty slot. It is tested before Stay Undressed ends, so choosing an empty
    // slot changes nothing.
    if (!saved.model) {
        util::notify("Saved NPC %d is empty", slot);
        return;
    }
    undressing::endStayUndressed("you became a saved NPC");
    if (outfit::hasOwnLook(saved.outfit)) {
        switchModelAndDress(saved.model, saved.outfit, util::format("saved NPC %d", slot));
        return;
    }
    const std::string name = modelName(saved.model);
    if (refuseNonPedModel(saved.model, name)) return;
    // A slot without a look can give only its model; when the player has that model already, the
    // switch is skipped and the message tells how to save a look.
    if (entities::entityModel(natives::player::playerPed()) == saved.model) {
        util::notify("You're already %s, and this slot has no look of its own: save it again (Right) to keep its look",
                     name.c_str());
        return;
    }
    if (!changeModel(saved.model, name)) return;
    animalStep(natives::player::playerPed());
    util::notify("You are now %s", name.c_str());
}

// The loader is asked and Stay Undressed ended when the job is queued; the model is checked only
// when the job runs. Inside this function modelName is the text passed in, which hides the
// function of that name.
void queueModelOutfitSwitch(ModelKey model, outfit::Outfit outfit, std::string label, std::string modelName) {
    std::string reason;
    if (!metaped::loaderAvailable(&reason)) {
        util::notify("Clothing for peds: %s", i18n::translate(reason).c_str());
        return;
    }
    undressing::endStayUndressed("you changed into an outfit");
    const std::string job = i18n::translate("Changing model to") + " " + modelName;
    // The job owns its outfit and label, because it can run after this function has returned.
    jobs::queue(job.c_str(), [model, outfit = std::move(outfit), label = std::move(label)]() {
        switchModelAndDress(model, outfit, label);
    });
}

}  // namespace becoming
