// A mod shop's natives on a vehicle: the item in a slot, fitting an item, and its tires (whether they
// can burst, repairing one). Fits go through the game's vehicle mod state (vehicle_mods_sim); a slot
// can refuse the fit native for a number of fits, and refuse the game's add-part routine too
// (sim_setModSlotRefusal), and a vehicle can refuse every fit in a slot (sim_setFitRefused).
#include "internal.h"

namespace {

constexpr uint64_t kItemInSlot = 0x5F92584040AFFA8BULL;
constexpr uint64_t kFitModItem = 0xF8D9720AB9633C40ULL;
constexpr uint64_t kTiresCanBurst = 0xCAEF901A142F5B16ULL;
constexpr uint64_t kFixTire = 0xE96DF8FD94B93678ULL;
constexpr int kTires = 8;

using mod_shop_sim::Refusal;
using mod_shop_sim::Shop;

// The slot the catalog files the item under, 0 when it has none.
uint32_t slotOf(uint32_t item) {
    const SimModItem* entry = vehicle_mods_sim::findItem(item);
    return entry ? entry->slot : 0;
}

// A live vehicle's tires and refusals (its record's part); null for anything else.
Shop* shopOf(Entity vehicle) {
    world::Body* body = world::find(vehicle);
    return body && body->type == SIM_VEHICLE ? &body->shop : nullptr;
}

// The refusal the vehicle has for the slot, null when it has none.
Refusal* refusalOf(Entity vehicle, uint32_t slot) {
    Shop* shop = shopOf(vehicle);
    if (!shop) return nullptr;
    const auto found = shop->refusals.find(slot);
    return found == shop->refusals.end() ? nullptr : &found->second;
}

// Vehicle, slot -> the item in the slot, 0 when empty; the slot hash itself when there is no vehicle
// or it has no mod component to ask.
void itemInSlot(const uint64_t* args, int count, uint64_t* result) {
    const uint32_t slot = natives::u32At(args, count, 2);
    const vehicle_mods_sim::Vehicle* vehicle = vehicle_mods_sim::vehicleOf(natives::entityAt(args, count, 0));
    const bool canTell = vehicle && !(vehicle->missingObjects & SIM_MOD_NO_MOD_COMPONENT);
    natives::answer32(result, canTell ? vehicle_mods_sim::itemInSlot(*vehicle, slot) : slot);
}

// Vehicle, item, 0; no answer. The item takes its slot's place unless the slot refuses this fit.
void fitModItem(const uint64_t* args, int count, uint64_t*) {
    const Entity entity = natives::entityAt(args, count, 0);
    const uint32_t item = natives::u32At(args, count, 2);
    vehicle_mods_sim::Vehicle* vehicle = vehicle_mods_sim::vehicleOf(entity);
    if (!vehicle || !item) return;
    if (mod_fitting_sim::fitRefused(entity, slotOf(item))) return;
    Refusal* refusal = refusalOf(entity, slotOf(item));
    if (refusal && refusal->fitNativeTimes != 0) {
        if (refusal->fitNativeTimes > 0) --refusal->fitNativeTimes;
        return;
    }
    vehicle_mods_sim::fitPart(*vehicle, item);
}

// Vehicle, can burst; no answer.
void tiresCanBurst(const uint64_t* args, int count, uint64_t*) {
    if (Shop* tires = shopOf(natives::entityAt(args, count, 0))) tires->canBurst = natives::u32At(args, count, 2) != 0;
}

// Vehicle, tire index; no answer.
void fixTire(const uint64_t* args, int count, uint64_t*) {
    const uint32_t tire = natives::u32At(args, count, 2);
    Shop* tires = shopOf(natives::entityAt(args, count, 0));
    if (tires && tire < kTires) tires->burst &= ~(1u << tire);
}

}  // namespace

namespace natives {

void registerModShop() {
    add(kItemInSlot, 3, itemInSlot);
    add(kFitModItem, 4, fitModItem);
    add(kTiresCanBurst, 3, tiresCanBurst);
    add(kFixTire, 3, fixTire);
}

}  // namespace natives

namespace mod_shop_sim {

bool addRoutineTakes(Entity vehicle, uint32_t item) {
    const Refusal* refusal = refusalOf(vehicle, slotOf(item));
    return !refusal || refusal->addRoutineTakes;
}

void fixTires(Entity vehicle) {
    if (Shop* tires = shopOf(vehicle)) tires->burst = 0;
}

}  // namespace mod_shop_sim

SIM_API void sim_setModSlotRefusal(Entity vehicle, uint32_t slot, int fitNativeTimes, int addRoutineTakes) {
    if (Shop* shop = shopOf(vehicle)) shop->refusals[slot] = Refusal{fitNativeTimes, addRoutineTakes != 0};
}

SIM_API int sim_vehicleTiresCanBurst(Entity vehicle) {
    const Shop* tires = shopOf(vehicle);
    return tires ? tires->canBurst : -1;
}

SIM_API void sim_setVehicleTireBurst(Entity vehicle, int tire) {
    Shop* tires = shopOf(vehicle);
    if (tires && tire >= 0 && tire < kTires) tires->burst |= 1u << tire;
}

SIM_API uint32_t sim_vehicleTiresBurst(Entity vehicle) {
    const Shop* tires = shopOf(vehicle);
    return tires ? tires->burst : 0;
}
