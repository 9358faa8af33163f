// Taking a mod item off a vehicle.
#include "internal.h"

namespace {

constexpr uint64_t kRemoveModItem = 0xBAF45734DD937C4EULL;

// Vehicle, item; no answer. The item leaves the vehicle's parts and listed items, unless the game
// keeps it on (sim_setModItemReturn).
void removeModItem(const uint64_t* args, int count, uint64_t*) {
    vehicle_mods_sim::removeItem(natives::entityAt(args, count, 0), natives::u32At(args, count, 2));
}

}  // namespace

namespace natives {

void registerModItems() { add(kRemoveModItem, 3, removeModItem); }

}  // namespace natives
