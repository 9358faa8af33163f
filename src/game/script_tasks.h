#pragma once
// Creation through the game's own script tasks: peds and vehicles made, and items given to peds, by
// the asynchronous natives of the calling thread's script program, the way the game's scripts do it.
// Build 1.0.2.1 only: everything here reads game memory and calls game routines at that build's
// offsets, and refuses at once elsewhere so that callers fall back.
//
// Owns the image bounds (bound to the image getGameBase answers, whose PE time stamp and size of
// image must be 1.0.2.1's), the TLS slot found last, the last task-type lookup, the off switch that
// a fault in game code throws for that image, the tasks that timed out or couldn't be held and
// are still watched for what they make late, and state.ini's creation_tasks_held, the creation tasks
// held now (for the copy after a hot reload).
// Uses 1.0.2.1's table (builds/build_table.h) for its offsets, image_binding's identity test,
// guard::isReadableRange and the fault guard for every read, the fault guard for every call into game
// code, the area wrappers of the creation and give-item natives (game/natives/), RiriVode's
// getGameVersion, getGameBase and scriptWait, and story's runtime state file.
// Runs on the two RiriVode scripts only, one at a time (they use the calling thread's TLS, and the
// operations that wait call scriptWait: a worker job, as a rule).
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace script_tasks {

// Creates a ped of a loaded model through the script task: true with *out set; false with a short
// English reason in *error (which may be null). Takes up to 300 frames. Refused before any task starts
// while 32 given-up tasks are still watched.
bool createPedTask(ModelKey model, const Vec3& position, float heading, Entity* out, std::string* error);
// The same for a vehicle.
bool createVehicleTask(ModelKey model, const Vec3& position, float heading, Entity* out, std::string* error);
// Gives a ped a quantity of an item through the give-item task.
bool giveItem(const Entity& ped, uint32_t item, uint32_t quantity, std::string* error);
// The give-item task with the caller's three words; a task still running after 90 frames counts as
// given (the reason says "still running").
bool giveItemTask(const Entity& ped, uint32_t item, uint64_t p3, uint64_t p4, uint64_t p5, std::string* error);
// True when the build, the game image and its identity allow the task path and no fault switched it
// off for this image; otherwise false with the reason.
bool checkBuild(std::string* error);
// The script program of the calling thread, found through its TLS slots; 0 when none answers.
uint64_t findScriptProgram();
// The index of a task type of the program by its hash, 0 when it has none.
uint32_t findTaskType(uint64_t program, uint64_t typeHash);
// The task record of a held task's handle, 0 when it can't be found or read.
uint64_t taskByHandle(uint32_t handle);
// Holds a task the create native returned for that model, waits for it and reads the entity it made
// ("ped" or "vehicle" as what, for the log); a task given up on is watched for what it makes late.
bool awaitTask(uint64_t task, ModelKey model, Entity* out, const char* what, std::string* error);
// The TLS slot where the script program was found last, -1 before the first.
int tlsSlot();

// What a creation task that was given up on made after all.
struct LateEntity {
    Entity entity;
    const char* what = "";
};
// Looks at the watched tasks once: those that ended are released and forgotten, and the entities the
// finished ones made are added to *out for the caller to delete.
void takeLateEntities(std::vector<LateEntity>* out);
// How many given-up tasks are still watched.
size_t lateTaskCount();
// The creation tasks state.ini says a copy before held in this run of the game (it went away while
// they ran), watched from now on as given-up tasks: each released when it ends and what it made
// handed to takeLateEntities. How many were taken over; once per load.
size_t takeOverHeldTasks();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace script_tasks
