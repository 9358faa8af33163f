// A mod shop's natives on a vehicle: the item in a slot, fitting an item, and its tires (whether they
// can burst, repairing one). Fits go through the game's vehicle mod state (vehicle_mods_sim); a slot
// can refuse the fit native for a number of fits, and refuse the game's add-part routine too
// (sim_setModSlotRefusal), and a vehicle can refuse every fit in a slot (sim_setFitRefused).
#include <map>
#include <tuple>

#include "internal.h"

namespace {

constexpr uint64_t kItemInSlot = 0x5F92584040AFFA8BULL;
constexpr uint64_t kFitModItem = 0xF8D9720AB9633C40ULL;
constexpr uint64_t kTiresCanBurst = 0xCAEF901A142F5B16ULL;
constexpr uint64_t kFixTire = 0xE96DF8FD94B93678ULL;
constexpr int kTires = 8;

using SlotKey = std::tuple<uint64_t, uint64_t, uint32_t>;

struct Refusal {
    int fitNativeTimes = 0;  // -1: every fit
    bool addRoutineTakes = true;
};

struct Tires {
    bool canBurst = true;
    uint32_t burst = 0;  // bit per tire
};

struct State {
    std::map<SlotKey, Refusal> refusals;
    std::map<std::pair<uint64_t, uint64_t>, Tires> tires;
};
State state;

// The slot the catalog files the item under, 0 when it has none.
uint32_t slotOf(uint32_t item) {
    const SimModItem* entry = vehicle_mods_sim::findItem(item);
    return entry ? entry->slot : 0;
}

// Tires of a live vehicle (made on first ask); null for anything else.
Tires* tiresOf(Entity vehicle) {
    const world::Body* body = world::find(vehicle);
    if (!body || body->type != SIM_VEHICLE) return nullptr;
    return &state.tires[{vehicle.w0, vehicle.w1}];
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
    const auto refusal = state.refusals.find({entity.w0, entity.w1, slotOf(item)});
    if (refusal != state.refusals.end() && refusal->second.fitNativeTimes != 0) {
        if (refusal->second.fitNativeTimes > 0) --refusal->second.fitNativeTimes;
        return;
    }
    vehicle_mods_sim::fitPart(*vehicle, item);
}

// Vehicle, can burst; no answer.
void tiresCanBurst(const uint64_t* args, int count, uint64_t*) {
    if (Tires* tires = tiresOf(natives::entityAt(args, count, 0))) tires->canBurst = natives::u32At(args, count, 2) != 0;
}

// Vehicle, tire index; no answer.
void fixTire(const uint64_t* args, int count, uint64_t*) {
    const uint32_t tire = natives::u32At(args, count, 2);
    Tires* tires = tiresOf(natives::entityAt(args, count, 0));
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
    const auto refusal = state.refusals.find({vehicle.w0, vehicle.w1, slotOf(item)});
    return refusal == state.refusals.end() || refusal->second.addRoutineTakes;
}

void fixTires(Entity vehicle) {
    if (Tires* tires = tiresOf(vehicle)) tires->burst = 0;
}

void reset() { state = State{}; }

}  // namespace mod_shop_sim

SIM_API void sim_setModSlotRefusal(Entity vehicle, uint32_t slot, int fitNativeTimes, int addRoutineTakes) {
    state.refusals[{vehicle.w0, vehicle.w1, slot}] = Refusal{fitNativeTimes, addRoutineTakes != 0};
}

SIM_API int sim_vehicleTiresCanBurst(Entity vehicle) {
    const Tires* tires = tiresOf(vehicle);
    return tires ? tires->canBurst : -1;
}

SIM_API void sim_setVehicleTireBurst(Entity vehicle, int tire) {
    Tires* tires = tiresOf(vehicle);
    if (tires && tire >= 0 && tire < kTires) tires->burst |= 1u << tire;
}

SIM_API uint32_t sim_vehicleTiresBurst(Entity vehicle) {
    const Tires* tires = tiresOf(vehicle);
    return tires ? tires->burst : 0;
}
