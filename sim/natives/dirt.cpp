// A vehicle's dirt: what the dirt native last set on it, 0.0 (clean) for a new vehicle.
#include "internal.h"

namespace {

constexpr uint64_t kSetDirtLevel = 0x116EA2F58A73CB9FULL;

// Vehicle, dirt.
void setDirtLevel(const uint64_t* args, int count, uint64_t*) {
    world::Body* vehicle = natives::bodyAt(args, count, 0);
    if (vehicle && vehicle->type == SIM_VEHICLE) vehicle->dirt = natives::floatAt(args, count, 2);
}

}  // namespace

namespace natives {

void registerDirt() { add(kSetDirtLevel, 3, setDirtLevel); }

}  // namespace natives

SIM_API int sim_vehicleDirt(Entity entity, float* out) {
    const world::Body* vehicle = world::find(entity);
    if (!vehicle || vehicle->type != SIM_VEHICLE) return 0;
    *out = vehicle->dirt;
    return 1;
}
