#pragma once
// Vehicle spawning: the spawn queue and its worker job "Spawning a vehicle", which validate and load a
// model, clear older spawns, find a spot, create the vehicle, dress it as a version, hand it to the
// tracker watch and No Key, seat the player and log and notify; the job "Deleting a vehicle"; the
// watch over fresh spawns that sink; and the presets remembered per vehicle.
//
// Owns the spawn queue (at most 8), the job-pending flag, the spawned list, the last spawned vehicle
// and its label, the remembered presets, the version counters, the fresh-spawn watch and the four
// spawn options (Spawn Inside, Despawn Previous, Spawn Limit, Placement), the car held still during a
// spawn (and state.ini's spawn_holding while it is), state.ini's spawn_model while a spawn holds a
// model request, and whether unloading stopped the spawning, for the plug-in's run.
// Uses placement (vehicles/placement.h), the model dimensions, presets, trackers and nokey, game
// creation and deletion, the vehicle and entity natives, jobs::queue, util::log and util::notify.
// Runs on the two RiriVode scripts: the queue and the watch on the UI script (menu rows and the
// frame step "spawn::tickSpawns"), runSpawn and runDelete inside worker jobs only (they wait frames).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace spawn {

// One waiting spawn: the model, the name shown in notifications and logs, a presets::Variant in its
// text form (empty for the plain vehicle), and what to call with the new vehicle once it is set up.
struct SpawnRequest {
    ModelKey key = 0;
    std::string label;
    std::string variantText;
    std::function<void(const Entity&)> onSpawned;
};

// A preset put on a spawned vehicle.
struct AppliedPreset {
    Entity vehicle;
    uint32_t preset = 0;
};

// A spawn watched for its first second, in case it sinks through the ground.
struct FreshSpawn {
    Entity vehicle;
    Vec3 position;
    float heading = 0;
    float groundZ = 0;
    uint8_t groundFound = 0;
    std::string label;
    double watchUntil = 0;
};

// The placement options.
constexpr int kBesideYou = 0;
constexpr int kOnTheRoad = 1;

// The options of the Spawner page (defaults: on, on, 20 in 2..50, Beside You).
bool& spawnInside();
bool& despawnPrevious();
int& spawnLimit();
int& placement();

// The entry point for other modules: hands everything to queueSpawn.
void requestSpawn(ModelKey key, const std::string& label, const std::string& variantText,
                  std::function<void(const Entity&)> onSpawned);
// Queues one spawn, starting the job "Spawning a vehicle" when none is pending.
void queueSpawn(ModelKey key, const std::string& label, const std::string& variantText,
                std::function<void(const Entity&)> onSpawned);
// The body of the job "Spawning a vehicle".
void spawnJob();
// One spawn; inside the job only.
void runSpawn(ModelKey key, const std::string& label, const std::string& variantText,
              std::function<void(const Entity&)> onSpawned);
// Puts a version on a fresh vehicle; the label to show.
std::string applyVersion(const Entity& vehicle, ModelKey key, const std::string& variantText, const std::string& label);
// The preset remembered for the vehicle, 0 when none.
uint32_t appliedPreset(const Entity& vehicle);
void rememberPreset(const Entity& vehicle, uint32_t preset);
// Every vehicle the spawner made that may still exist, oldest first.
const std::vector<Entity>& spawnedList();
// The last spawned vehicle (null once it is gone) and its label.
Entity lastSpawned();
const std::string& lastSpawnedLabel();
// Unloading's: the waiting spawns dropped and the car held still for the running one let go; that
// spawn then releases its model and deletes a car made after this.
void stopSpawning();
// Once, on the first frame with a player ped: what state.ini says the copy before left of a spawn it
// went away in is given back, with one log line: the car the player sits in let go, the model
// released, and the creation tasks it held taken over (released when they end, and what they make
// deleted by spawning::collectLateSpawns).
void recoverSpawnAfterUnload();
// Drops the gone vehicles from the spawned list and the last spawned one.
void pruneSpawned();
// A spawn's clean-up of the doomed vehicles; those still there.
std::vector<Entity> deleteForSpawn(const std::vector<Entity>& doomed);
// Queues the job "Deleting a vehicle", or notifies "Nothing to delete".
void deleteVehicle(const Entity& vehicle, std::string label);
// The delete job's body; inside the job only.
void runDelete(const Entity& vehicle, const std::string& label);
// The spawner's frame step: the fresh-spawn watch every frame, and the prune every 2 s
// while no spawn job is pending.
void tickSpawns(double now);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetSpawnState();

}  // namespace spawn
