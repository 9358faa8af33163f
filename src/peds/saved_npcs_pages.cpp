/*
 * Builds the Saved NPCs menu rows and starts the saves, spawns and model changes behind them, with
 * the slots themselves reached through the callbacks in peds::slots(). Rows carry their slot
 * number, and a slot's link puts it in state.openSlot, from where buildSavedNpcPage picks it up.
 * saveNpc settles the slot and the ped first and then queues runSaveNpc, with state.saving set
 * from before the queueing until the write has ended. Slots count from 1 and a slot is in use when
 * its model isn't 0, which leaves slot 0 free to mean "the first free one".
 */
#include "peds/saved_npcs_pages.h"

#include <string>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/models.h"
#include "peds/nearby_npcs.h"
#include "peds/npc.h"
#include "peds/ped_catalog.h"
#include "peds/ped_pages.h"
#include "peds/ped_spawner.h"
#include "peds/service.h"
#include "ui/navigation.h"

namespace {

// The Add More Slots row goes away at this count. Its description spells out 200 as text, so the
// two have to change together.
constexpr int kMostSlots = 200;
// A count asks for the model of every slot, so the link's value reuses the last one for this long.
constexpr double kCountKeptSeconds = 1.0;

// Touched by the UI script (the rows) and by the save job, which never run at once.
struct State {
    // 0 until a slot's link is picked.
    int openSlot = 0;
    bool saving = false;
    int used = 0;
    // When the used slots were counted; negative: never, so the first read counts.
    double countedAt = -1.0;
};
State state;

// Without the callback the count is 0, so the loops from 1 to the count don't run and need no
// check of their own.
int slotCount() {
    const peds::Slots& slots = peds::slots();
    return slots.savedNpcCount ? slots.savedNpcCount() : 0;
}

// 0 covers both an empty slot and a missing callback, so callers have one value to test.
ModelKey slotModel(int slot) {
    const peds::Slots& slots = peds::slots();
    return slots.savedNpcModel ? slots.savedNpcModel(slot) : 0;
}

std::string modelName(ModelKey model) { return models::displayName(ped_catalog::modelKeyText(model)); }

std::string slotLabel(int slot) {
    const peds::Slots& slots = peds::slots();
    return slots.savedNpcLabel ? slots.savedNpcLabel(slot) : modelName(slotModel(slot));
}

std::string slotSummary(int slot) {
    const peds::Slots& slots = peds::slots();
    return slots.savedNpcSummary ? slots.savedNpcSummary(slot) : modelName(slotModel(slot));
}

// 0 when every slot is used.
int firstFreeSlot() {
    // The lowest empty slot wins, so a gap is filled before the end: with slots 1 and 3 in use the
    // answer is 2.
    for (int slot = 1, count = slotCount(); slot <= count; ++slot)
        if (slotModel(slot) == 0) return slot;
    return 0;
}

void deleteSlot(int slot) {
    // The label is read before the slot is emptied, because afterwards there is no model left to
    // name in the message.
    const std::string name = slotLabel(slot);
    // Called without testing the callback: the Delete row that leads here is added only while it
    // is set.
    if (!peds::slots().clearSavedNpc(slot)) {
        util::notify("Couldn't write saved_npcs.ini");
        return;
    }
    util::notify("Deleted saved NPC %d (%s)", slot, name.c_str());
    // The page on screen belongs to the slot that was just emptied, so it is left.
    navigation::goBack();
}

void addMoreSlots() {
    // Like deleteSlot, this relies on its row being added only while the callback is set.
    peds::slots().addSavedNpcSlots();
    navigation::refreshPage();
}

// The flag is cleared on every way out of the save, an unwinding one included.
struct SavingFlag {
    ~SavingFlag() { state.saving = false; }
};

}  // namespace

namespace saved_npcs_pages {

void addModelChangerLink(menu::Menu& page) {
    if (!peds::slots().savedNpcCount) return;
    // The value takes a used count up to a second old but asks for the slot total each time, so
    // right after slots are added the second number can be ahead of the first.
    page.addLink("Saved NPCs", ped_pages::ids().savedNpcs,
                 util::format("Save the person you face with their exact outfit, then spawn them again or become them "
                              "whenever you like. %d slots (more at the bottom of the page), kept between game sessions.",
                              slotCount()),
                 {})
        .setValueGetter([] { return util::formatPlain("%d / %d", savedNpcsUsed(false), slotCount()); });
}

void buildSavedNpcsPage(menu::Menu& page) {
    const peds::Slots& slots = peds::slots();
    const int count = slotCount();
    if (slots.saveNpc) {
        page.addAction("Save Person You're Facing",
                       util::format("Save the person in front of you within 10 m (else the nearest) with their model and "
                                    "exact outfit, into the first free slot of %d.",
                                    count),
                       [] { saveNpc(0, false); });
        page.addAction("Save NPC Inspector's Ped",
                       "Save the ped selected in the NPC Inspector, with their model and exact outfit, into the first "
                       "free slot.",
                       [] { saveNpc(0, true); });
    }
    // Counted afresh, since a save refreshes this page as soon as it is written and a count from
    // the second before would miss it.
    const int used = savedNpcsUsed(true);
    if (used == 0) {
        page.addInfo("No Saved NPCs", "Save someone with one of the two rows above. They're kept between game sessions.",
                     {})
            .setValueText(util::formatPlain("0 / %d", count));
        return;
    }
    // Translated once before the loop, as each row's description ends with it.
    const std::string howTo = i18n::translate(". Select: spawn them, become them, replace or delete. Right: spawn them now.");
    for (int slot = 1; slot <= count; ++slot) {
        // Empty slots get no row but the numbers stay put: with slots 1 and 5 in use, the second
        // row says "Slot 5".
        if (slotModel(slot) == 0) continue;
        // The other page's builder is handed nothing but the page, so the slot number reaches it
        // through state.openSlot.
        page.addLink(slotLabel(slot), ped_pages::ids().savedNpc, slotSummary(slot) + howTo,
                     [slot] { state.openSlot = slot; })
            .setOnRight([slot] { spawnSavedNpc(slot); }, "Spawn")
            .setValueText(util::format("Slot %d", slot));
    }
    page.addInfo("Slots Used", "Saved NPCs are kept between game sessions (Quorvane\\saved_npcs.ini).", {})
        .setValueText(util::formatPlain("%d / %d", used, count));
    if (count < kMostSlots && slots.addSavedNpcSlots)
        page.addAction("Add More Slots", util::format("10 more Saved NPC slots (%d now, up to 200).", count),
                       addMoreSlots);
}

void buildSavedNpcPage(menu::Menu& page) {
    // Copied so that the actions below keep the slot they were built for, even when another slot
    // is opened later.
    const int slot = state.openSlot;
    if (slotModel(slot) == 0) {
        page.addInfo("Slot", "This slot is empty now.", {}).setValueText(util::format("%d, empty", slot));
        return;
    }
    const peds::Slots& slots = peds::slots();
    page.addInfo("Who", slotSummary(slot) + ".", {}).setValueText(slotLabel(slot));
    page.addAction("Spawn Them", "Spawn them 3 m in front of you, dressed as they were saved.",
                   [slot] { spawnSavedNpc(slot); });
    if (slots.becomeSavedNpc)
        page.addAction("Become Them",
                       "Become them yourself, in their outfit. Model Changer > Restore Original Character brings you "
                       "back.",
                       [slot] { queueBecomeSavedNpc(slot); });
    if (slots.saveNpc) {
        page.addAction("Replace With Person You're Facing",
                       "Save the person in front of you (else the nearest) in this slot instead.",
                       [slot] { saveNpc(slot, false); });
        page.addAction("Replace With NPC Inspector's Ped", "Save the ped selected in the NPC Inspector in this slot instead.",
                       [slot] { saveNpc(slot, true); });
    }
    if (slots.clearSavedNpc) page.addAction("Delete", "Empty this slot.", [slot] { deleteSlot(slot); });
}

// The checks go from a running save to the slot to the ped, and each refusal returns before the
// flag is set, so there is nothing to undo.
void saveNpc(int slot, bool fromInspector) {
    // A second save for slot 0, asked for before the first is written, would find the same slot
    // free and both would go into it.
    if (state.saving) {
        util::notify("Still saving the last NPC: a moment");
        return;
    }
    if (slot == 0) {
        slot = firstFreeSlot();
        if (slot == 0) {
            util::notify("All %d slots are full: open one and replace it, delete one, or Add More Slots", slotCount());
            return;
        }
    }
    Entity ped;
    std::string refusal;
    if (fromInspector) {
        ped = npc::selectedPed();
        // The player's own ped counts as no selection here.
        if (!entities::entityIsSet(ped) || entities::sameEntity(ped, natives::player::playerPed()))
            refusal = i18n::translate("Select a ped in the NPC Inspector first");
        else if (natives::ped::pedIsDeadOrDying(ped))
            refusal = i18n::translate("The NPC Inspector's ped is dead");
    } else {
        ped = nearby_npcs::pedToCopy();
        if (!entities::entityIsSet(ped)) refusal = i18n::translate("Nobody within 10 m to save");
    }
    if (!refusal.empty()) {
        // The text goes in as an argument, so a percent sign in a translation isn't read as a
        // format.
        util::notify("%s", refusal.c_str());
        return;
    }
    // Set before queueing, so the job's clearing always comes after it. When the queue refuses the
    // job nothing else would clear the flag, and every later save would be turned away. The ped
    // and slot are captured by value because the job outlives this call.
    state.saving = true;
    if (!jobs::queue(i18n::translate("Saving an NPC").c_str(), [ped, slot] { runSaveNpc(ped, slot); }))
        state.saving = false;
}

void runSaveNpc(const Entity& ped, int slot) {
    std::string message;
    bool saved = false;
    {
        // This scope ends the flag as soon as the write is over, so a new save is accepted by the
        // time the message and the page refresh come.
        const SavingFlag flag;
        const peds::Slots& slots = peds::slots();
        saved = slots.saveNpc && slots.saveNpc(ped, slot, &message);
    }
    if (!saved) {
        util::notify("%s", i18n::translate(message).c_str());
        return;
    }
    util::notify("Saved NPC %d: %s", slot, message.c_str());
    navigation::refreshPage();
}

void spawnSavedNpc(int slot) {
    const ModelKey model = slotModel(slot);
    if (model == 0) {
        util::notify("Saved NPC %d is empty", slot);
        return;
    }
    // A spawn with something to do after it never despawns the ped before: the Saved NPC joins them.
    ped_spawner::queueSpawn(model, modelName(model), [slot](const Entity& ped) {
        if (peds::slots().dressAsSavedNpc) peds::slots().dressAsSavedNpc(ped, slot);
    });
}

void queueBecomeSavedNpc(int slot) {
    // The model is needed here to refuse an empty slot and to name the job; the change itself gets
    // the slot number.
    const ModelKey model = slotModel(slot);
    if (model == 0) {
        util::notify("Saved NPC %d is empty", slot);
        return;
    }
    jobs::queue(util::format("Changing model to %s", modelName(model).c_str()).c_str(), [slot] {
        if (peds::slots().becomeSavedNpc) peds::slots().becomeSavedNpc(slot);
    });
}

int savedNpcsUsed(bool recount) {
    const double now = util::nowSeconds();
    // Counted at 10.0, a call at 10.8 gets the stored number and one at 11.2 counts again. A
    // recount also restarts that second for the callers that accept an older number.
    if (!recount && state.countedAt >= 0 && now - state.countedAt <= kCountKeptSeconds) return state.used;
    state.countedAt = now;
    state.used = 0;
    // The comparison is done before the addition, so each slot holding a model adds 1.
    for (int slot = 1, count = slotCount(); slot <= count; ++slot) state.used += slotModel(slot) != 0;
    return state.used;
}

int openSlot() { return state.openSlot; }

bool saving() { return state.saving; }

void resetState() { state = State{}; }

}  // namespace saved_npcs_pages
