// The slots whose fits a vehicle refuses (the fit native asks, sim/natives/mod_shop.cpp), and a
// vehicle's nitrous: nitrous is there while a part sits in the nitrous slot or the vehicle was given a
// capacity of its own, and firing it drains the fill on the clock, settled whenever it is read or set.
#include <algorithm>

#include "internal.h"

namespace {

constexpr uint64_t kHasNitrous = 0xCAC43A3DF62352DDULL;
constexpr uint64_t kFillNitrous = 0xF8608BD96BB7A1E7ULL;
constexpr uint64_t kNitrousFiring = 0x6A3A984C13B3B0E7ULL;
constexpr uint64_t kSetNitrousCapacity = 0x20040CD6E8318D64ULL;

constexpr uint32_t kNitrousSlot = 0xCF237743;
constexpr uint32_t kEverySlot = 0;
constexpr float kDrainPerSecond = 0.25f;

using mod_fitting_sim::Nitrous;
using mod_fitting_sim::Fitting;

// A live vehicle's slots and nitrous (its record's part); null for anything else.
Fitting* vehicleOf(Entity entity) {
    world::Body* body = world::find(entity);
    return body && body->type == SIM_VEHICLE ? &body->fitting : nullptr;
}

bool hasNitrous(Entity entity, const Fitting& vehicle) {
    const vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(entity);
    return vehicle.nitrous.capacity > 0.0f || (mods && vehicle_mods_sim::itemInSlot(*mods, kNitrousSlot) != 0);
}

// The fill brought up to now: firing burns it.
Nitrous& settled(Entity entity, Fitting& vehicle) {
    Nitrous& nitrous = vehicle.nitrous;
    const int64_t now = vclock::ticks();
    if (nitrous.firing && hasNitrous(entity, vehicle)) {
        const float seconds = static_cast<float>(now - nitrous.settledAt) / vclock::kTicksPerSecond;
        nitrous.fill = std::max(0.0f, nitrous.fill - seconds * kDrainPerSecond);
    }
    nitrous.settledAt = now;
    return nitrous;
}

void hasNitrousNative(const uint64_t* args, int count, uint64_t* result) {
    const Entity entity = natives::entityAt(args, count, 0);
    const Fitting* vehicle = vehicleOf(entity);
    natives::answer32(result, vehicle && hasNitrous(entity, *vehicle) ? 1 : 0);
}

// Vehicle, share of the capacity; nothing without nitrous.
void fillNitrous(const uint64_t* args, int count, uint64_t*) {
    const Entity entity = natives::entityAt(args, count, 0);
    Fitting* vehicle = vehicleOf(entity);
    if (!vehicle || !hasNitrous(entity, *vehicle)) return;
    settled(entity, *vehicle).fill = std::clamp(natives::floatAt(args, count, 2), 0.0f, 1.0f);
}

void nitrousFiring(const uint64_t* args, int count, uint64_t* result) {
    const Entity entity = natives::entityAt(args, count, 0);
    Fitting* vehicle = vehicleOf(entity);
    const bool firing = vehicle && hasNitrous(entity, *vehicle) && settled(entity, *vehicle).fill > 0.0f &&
                        vehicle->nitrous.firing;
    natives::answer32(result, firing ? 1 : 0);
}

// Vehicle, capacity; 0.0 takes the vehicle's own capacity away.
void setNitrousCapacity(const uint64_t* args, int count, uint64_t*) {
    const Entity entity = natives::entityAt(args, count, 0);
    Fitting* vehicle = vehicleOf(entity);
    if (vehicle) settled(entity, *vehicle).capacity = std::max(0.0f, natives::floatAt(args, count, 2));
}

}  // namespace

namespace mod_fitting_sim {

void registerNatives() {
    natives::add(kHasNitrous, 2, hasNitrousNative);
    natives::add(kFillNitrous, 3, fillNitrous);
    natives::add(kNitrousFiring, 2, nitrousFiring);
    natives::add(kSetNitrousCapacity, 3, setNitrousCapacity);
}

bool fitRefused(Entity entity, uint32_t slot) {
    const Fitting* vehicle = vehicleOf(entity);
    return vehicle && (vehicle->refusedSlots.count(kEverySlot) || vehicle->refusedSlots.count(slot));
}

}  // namespace mod_fitting_sim

SIM_API void sim_setFitRefused(Entity vehicle, uint32_t slot, int refused) {
    Fitting* entry = vehicleOf(vehicle);
    if (!entry) return;
    if (refused)
        entry->refusedSlots.insert(slot);
    else
        entry->refusedSlots.erase(slot);
}

SIM_API int sim_vehicleNitrous(Entity vehicle, SimNitrous* out) {
    Fitting* entry = vehicleOf(vehicle);
    if (!entry || !out) return 0;
    const Nitrous& nitrous = settled(vehicle, *entry);
    out->has = hasNitrous(vehicle, *entry) ? 1 : 0;
    out->fill = nitrous.fill;
    out->firing = nitrous.firing ? 1 : 0;
    out->capacity = nitrous.capacity;
    return 1;
}

SIM_API void sim_setNitrousFiring(Entity vehicle, int firing) {
    if (Fitting* entry = vehicleOf(vehicle)) settled(vehicle, *entry).firing = firing != 0;
}
