// Natives that create and delete entities: the script-task creators and give-item native, which
// start a task of the calling script program (sim/script_tasks.cpp) and answer its record, and the
// mission-entity mark and the delete natives, which take the address of a copy of the handle.
#include "internal.h"

namespace {

constexpr uint64_t kCreatePedTask = 0x84FAC91ED5FE7B56ULL;
constexpr uint64_t kCreateVehicleTask = 0xE964952958DEF7B3ULL;
constexpr uint64_t VI_GIVE_ITEM_TO_PED_ASYNC = 0xF6B90B9A3B4F8493ULL;
constexpr uint64_t kDeletePed = 0x066C9A3A33F10EBFULL;
constexpr uint64_t DELETE_VEHICLE = 0x73B58F071DF56F62ULL;
constexpr uint64_t kDeleteEntity = 0x42E65B68B32C7387ULL;

// Model, {x, y}, {z, w}, heading, nine flag words, the task type index. A creation the game turns
// down answers no task at once.
void createPedTask(const uint64_t* args, int count, uint64_t* result) {
    if (world::refusePedTask()) return;
    Vec3 at = natives::vectorAt(args, count, 1);
    at.w = 0;
    result[0] = script_tasks::startCreation(false, natives::wordAt(args, count, 0), at, natives::floatAt(args, count, 3),
                                            natives::u32At(args, count, 13));
}

// Model, three flag words, {x, y}, z, heading, six flag words, the task type index. A creation the
// game turns down answers no task at once.
void createVehicleTask(const uint64_t* args, int count, uint64_t* result) {
    if (world::refuseVehicleTask()) return;
    Vec3 at = natives::vectorAt(args, count, 4);
    at.w = 0;
    result[0] = script_tasks::startCreation(true, natives::wordAt(args, count, 0), at, natives::floatAt(args, count, 6),
                                            natives::u32At(args, count, 13));
}

// Ped, 0, 0, the item, three caller words, 0, the task type index.
void giveItemTask(const uint64_t* args, int count, uint64_t* result) {
    result[0] = script_tasks::startGiveItem(natives::entityAt(args, count, 0), natives::u32At(args, count, 4),
                                            natives::wordAt(args, count, 7), natives::u32At(args, count, 9));
}

// The address of a 16-byte copy of the handle; the game deletes the entity (when it lets go of it)
// and clears the copy. The typed natives delete only their own kind; an entity the game holds on to
// for a few asks turns each of them down first.
void deleteThrough(const uint64_t* args, int count, int type) {
    auto* handle = reinterpret_cast<Entity*>(natives::wordAt(args, count, 0));
    if (!handle) return;
    world::Body* body = world::find(*handle);
    if (!body || !body->deletable || (type && body->type != type)) return;
    if (body->deleteRefusals > 0) {
        --body->deleteRefusals;
        return;
    }
    sim_removeEntity(*handle);
    *handle = Entity{};
}

void deletePed(const uint64_t* args, int count, uint64_t*) { deleteThrough(args, count, SIM_PED); }
void deleteVehicle(const uint64_t* args, int count, uint64_t*) { deleteThrough(args, count, SIM_VEHICLE); }
void deleteEntity(const uint64_t* args, int count, uint64_t*) { deleteThrough(args, count, 0); }

}  // namespace

namespace natives {

void registerSpawn() {
    add(kCreatePedTask, 14, createPedTask);
    add(kCreateVehicleTask, 14, createVehicleTask);
    add(VI_GIVE_ITEM_TO_PED_ASYNC, 10, giveItemTask);
    add(kDeletePed, 1, deletePed);
    add(DELETE_VEHICLE, 1, deleteVehicle);
    add(kDeleteEntity, 1, deleteEntity);
}

}  // namespace natives
