#pragma once
// Creating and deleting peds and vehicles: every entity the system makes goes through createPed or
// createVehicle (the game's script task first, RiriVode's spawnPed and spawnVehicle after it), and
// every one it deletes through deleteEntity.
//
// Owns the list of what it created (swept of vanished entities from 256 entries on, never longer
// than 512) and the quiet-creation count.
// Uses spawn:: (game/script_tasks.h), the entity helpers, the delete natives, RiriVode's spawnPed
// and spawnVehicle, and core/events.h to tell of each new entity.
// Runs on the two RiriVode scripts only; creation waits for the game for up to 300 frames, so it runs
// in a worker job or other code that may call scriptWait. The model must be loaded by the caller
// (entities::requestModel) and is released by the caller.
#include <vector>

#include "core/types.h"

namespace spawning {

// Creates a ped of the model at the position, turned to the heading: true with *out set, and an
// EntityCreated event posted unless the creation is quiet.
bool createPed(ModelKey model, const Vec3& position, float heading, Entity* out);
// createPed for a temporary stand-in that the addons don't hear of.
bool createPedQuietly(ModelKey model, const Vec3& position, float heading, Entity* out);
// The same for a vehicle, whose event is posted however quiet the creation.
bool createVehicle(ModelKey model, const Vec3& position, float heading, Entity* out);
// Deletes the entity (never the player ped): true, with the handle cleared, when it is gone after.
bool deleteEntity(Entity& entity);
// The entity is one this module created.
bool isOwnSpawn(const Entity& entity);
// What this module created, in creation order (vanished entries stay until the next sweep).
const std::vector<Entity>& spawnedList();
// Around creations whose peds the addons must not hear of (the story-character manager's).
void raiseQuietCreation();
void lowerQuietCreation();
bool creationIsQuiet();
// Deletes what a creation task that was given up on (and replaced by RiriVode's entity) made after
// all; the UI script's frame step.
void collectLateSpawns();
// collectLateSpawns every frame until no given-up task is watched, at most kLateSpawnFrames frames:
// for an unloaded copy, whose UI script frames no longer do it. Waits: inside a worker job.
constexpr int kLateSpawnFrames = 3600;
void collectLateSpawnsToTheEnd();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetSpawningState();

}  // namespace spawning
