#pragma once
// Looks: the complete outfits a ped model comes with, read from game memory, and put on a ped by the
// game's own routines the way the game dresses its peds. Build 1.0.2.1 only.
//
// Owns, per game image (the base getGameBase answers), its binding (game/image_binding.h's record,
// which a fault in game code switches off for the rest of the run); the look lists read so far, by
// model record.
// Uses 1.0.2.1's table (builds/build_table.h) for its offsets and checks, image_binding,
// guard::isReadableRange and the fault guard for every read and call, the MetaPed
// clothing loader (metaped::loaderAvailable, metaped::requestItem), entities::entityExists and
// entities::entityModel, RiriVode's getGameBase and scriptWait.
// Runs on the two RiriVode scripts only; wear and wearForModel wait up to about 10 s: a worker job.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace looks {

// The result of putting a look on.
enum Result : int {
    kDone = 0,
    kUnavailable = 1,
    kNoPed = 2,
    kNoLooksOfItsOwn = 3,
    kNoSuchLook = 4,
    kDidntLoad = 5,
    kNotTaken = 6,
    kFaulted = 7,
};

// True when the image is 1.0.2.1's with its six look routines, no fault switched the module off and
// the MetaPed clothing loader is there; else false with the reason.
bool available(std::string* error);
// The number of looks of the ped's own model; 0 when it has none or the game can't read its looks;
// -1 on any other failure.
int countForPed(const Entity& ped, std::string* error);
// The number of looks of a model, looked up through the ped; 0 when none or the model isn't in the
// game's model list; -1 otherwise.
int countForModel(const Entity& ped, ModelKey model, std::string* error);
// The look keys of the ped's own model in the game's order; true with none when it has none.
bool list(const Entity& ped, std::vector<uint32_t>* lookKeys, std::string* error);
// The positions of the looks whose files the game reports loaded.
bool readyIndices(const Entity& ped, std::vector<int>* indices, std::string* error);
// Puts look number index of the ped's own model on the ped. Waits.
int wear(const Entity& ped, int index, std::string* error);
// Puts look number index of the given model on the ped. Waits.
int wearForModel(const Entity& ped, ModelKey model, int index, std::string* error);
// The text of a result: "done", "unavailable" ... "faulted"; "?" for any other value.
const char* resultName(int result);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace looks
