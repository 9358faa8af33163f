#pragma once
// The Ped Spawner: any ped model made 3 m in front of the player, facing the player, as the worker
// job "Spawning %s"; the list of the peds it made, Delete Last Spawned and Delete All Spawned, typed
// model names and "0x" keys, and its page.
//
// Owns the spawned list (creation order), the last spawned ped and its label, and the Despawn
// Previous switch, for the plug-in's run.
// Uses creation and deletion (game/spawning.h), the entity and model helpers, the peds slots (the NPC
// Inspector's selection, the Clothing pages for peds), the bodyguards slot (game/slots.h), the
// catalog's rows, jobs::queue, text entry, util::log and util::notify.
// Runs on the UI script (the page's rows and values) and in the spawn job on the worker script, which
// never run at the same moment.
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"
#include "peds/service.h"
#include "ui/menu.h"

namespace ped_spawner {

// What one spawn job carries.
struct SpawnRequest {
    ModelKey key = 0;
    std::string label;
    // Taken from Despawn Previous when asked; never for a request with an after-spawn action.
    bool despawnPrevious = false;
    std::function<void(const Entity&)> afterSpawn;
};

bool& despawnPrevious();
// Queues the job "Spawning %s" for the model; a full queue drops it (the queue told the user).
void queueSpawn(ModelKey key, const std::string& label, std::function<void(const Entity&)> afterSpawn);
// The job's body.
void runSpawn(const SpawnRequest& request);
// Drops the peds that no longer exist from the list, keeping the others' order.
void pruneSpawned();
const std::vector<Entity>& spawnedList();
Entity lastSpawned();
void deleteLastSpawned();
void deleteAllSpawned();
// The Clothing link's before-open: the last spawned ped selected and made the one the Clothing pages
// dress.
void dressLastSpawned();
// The last spawned ped's label while it exists, else "".
std::string lastSpawnedText();
// How many spawned peds are still in the world, "" for none.
std::string spawnedCountText();
// Asks for a model name or key and spawns it.
void askModelName();
void buildSpawnerPage(menu::Menu& page);
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace ped_spawner
