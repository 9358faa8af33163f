#pragma once
// What other folders use of the peds folder: the display name of a ped model and of a catalog entry,
// the Ped Spawner's typed spawn; and the slots through which the peds pages ask modules that
// are not built yet, or that live in folders above this one (Wear Their Look, the wardrobe, the
// undo list of travel), and the folder's own later modules (the NPC Inspector, playing as an animal).
//
// Owns the slot record (peds/peds.cpp); peds/ped_catalog.h and peds/ped_spawner.h own the rest.
// Runs on the UI script and in worker jobs; the slots are filled once at start-up by app/wiring.cpp
// (tests fill a slot and empty it after).
#include <functional>
#include <string>

#include "core/types.h"
#include "game/models.h"

namespace peds {

// A slot whose module isn't there stays empty, and its caller does what is written beside it.
struct Slots {
    // ---- Wear Their Look (the appearance folder) ----
    // The Model Changer's Mode (0 Wear Their Look, 1 Become Them), kept by Wear Their Look. Empty: a
    // pick becomes the model (Become Them), and the Mode row is left out.
    std::function<int*()> becomeMode;
    // Jason or Lucia wears the model's look: 1 worn, -1 failed (the user was told), 0 not possible
    // (why says why). Asked only in Wear Their Look mode, so never while becomeMode is empty.
    std::function<int(ModelKey model, int look, std::string* why)> wearTheirLook;
    // A look is worn, or a way back is pending. Empty: none is.
    std::function<bool()> lookIsBusy;
    // Every look off and the played character in their own clothes: 1 done, -1 the game keeps
    // dressing them in the look (the user was told), 0 nothing to do. Asked only while lookIsBusy says so.
    std::function<int(std::string* who, bool byOutfit)> restoreLooks;
    // The Wear Their Look page's rows, each left out while its slot is empty: who the character looks
    // like, the model worn and its look number, the next or previous look, Match Body and Keep It On,
    // wear it again, back to one's own look, and writing wear_look.ini.
    std::function<std::string()> lookStatusText;
    std::function<ModelKey()> donorModel;
    std::function<int()> donorLook;
    std::function<void(int step)> changeLook;
    std::function<bool*()> matchBody;
    std::function<bool*()> keepItOn;
    std::function<void()> wearAgain;
    std::function<void()> revertLook;
    std::function<void()> saveLooks;

    // ---- the wardrobe ----
    // Ends Stay Undressed with the short reason. Empty: nobody stays undressed.
    std::function<void(const char* reason)> stayUndressedOff;
    // The player becomes the model in its look number look, with its messages. Empty: the look is
    // dropped and the model is become as it comes.
    std::function<void(ModelKey model, int look)> becomeSavedLook;
    // The ped becomes the target of the Clothing pages for peds. Empty: nothing.
    std::function<void(const Entity& ped)> dressThisPed;
    // The Saved NPCs of saved_npcs.ini, each slot numbered from 1, for the Saved NPCs pages.
    // How many slots there are. Empty: there are no Saved NPCs: the Model Changer leaves its Saved
    // NPCs link out and the pages count no slot.
    std::function<int()> savedNpcCount;
    // The model a slot holds, 0 when it is empty. Empty: every slot reads as empty.
    std::function<ModelKey(int slot)> savedNpcModel;
    // What a used slot's row is called (its model's name, with its look). Empty: the model's name.
    std::function<std::string(int slot)> savedNpcLabel;
    // A line on what the slot holds (the model and its pieces). Empty: the model's name.
    std::function<std::string(int slot)> savedNpcSummary;
    // In a job: stores the ped in the slot; whether it was written, with a sentence for the player in
    // *message either way. Empty: the save and replace rows are left out.
    std::function<bool(const Entity& ped, int slot, std::string* message)> saveNpc;
    // Empties the slot; whether the file was written. Empty: the Delete row is left out.
    std::function<bool(int slot)> clearSavedNpc;
    // Ten more slots, up to 200, telling the player the new count. Empty: the Add More Slots row is
    // left out.
    std::function<void()> addSavedNpcSlots;
    // Dresses a ped of the slot's model, just spawned, in the slot's outfit. Empty: it stays as the
    // game made it.
    std::function<void(const Entity& ped, int slot)> dressAsSavedNpc;
    // In a job: the player becomes the slot's model in its outfit, with its messages. Empty: the
    // Become Them row is left out.
    std::function<void(int slot)> becomeSavedNpc;
    // In a job: look number look of the ped's own model put on it, with its messages; true when it
    // went on. Empty: a spawned saved look stays as the game made it.
    std::function<bool(const Entity& ped, int look)> putLookOn;

    // ---- the folder's own modules still to come ----
    // The NPC Inspector selects the ped. Empty: nothing is selected.
    std::function<void(const Entity& ped)> selectPed;
    // Playing as an animal takes the player's new animal body (its weapon). Empty: nothing more.
    std::function<void(const Entity& ped)> onBecameAnimal;

    // ---- after the first round of the wardrobe and the peds ----
    // Saved Character Looks fill these: the model's look starred or not, and starring it or taking the
    // star off. Empty: no look is starred and the Look rows have no Right.
    std::function<bool(ModelKey model, int look)> isLookSaved;
    std::function<void(ModelKey model, int look)> toggleSavedLook;
    // The wardrobe fills it: in a job, the player becomes a copy of the ped (its model, in what it
    // wears). Empty: the Copy Nearest NPC row is left out.
    std::function<void(const Entity& ped)> becomeCopyOf;

    // ---- travel ----
    // Records where the player (or the vehicle they drive) is as the newest Undo Teleport entry.
    // Empty: nothing is recorded, and the NPC Inspector's Go to Ped moves the player all the same.
    std::function<void()> pushUndo;
};

// The one set of peds slots.
Slots& slots();

}  // namespace peds

namespace ped_catalog {

// The name of a ped model everywhere: its catalog entry's translated name, else "0x%016llX".
std::string modelKeyText(ModelKey key);
// The entry's "name=" tag, else its internal name made readable.
std::string entryLabel(const models::Entry& entry);

}  // namespace ped_catalog

namespace ped_spawner {

// Spawns the model a typed name or "0x" key stands for, 3 m in front of the player.
void spawnByText(const std::string& text);

}  // namespace ped_spawner

namespace nearby_npcs {

// The ped the wardrobe dresses next: the first living person faced within 10 m (bodyguards too, not
// the story character), else the nearest such within 40 m; null when there is none.
Entity nearbyOtherPed();

}  // namespace nearby_npcs
