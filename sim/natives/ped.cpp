// Natives about peds: the vehicle a ped sits in, seating it, and the weapons it is handed.
#include "internal.h"

namespace {

constexpr uint64_t kPedInAnyVehicle = 0xE2DA35F466854298ULL;
constexpr uint64_t kVehiclePedIsIn = 0xE5D157829F6B52FEULL;
constexpr uint64_t kSetPedIntoVehicle = 0x61E3F9C208A4F29DULL;
constexpr uint64_t kGiveWeaponCollection = 0x338DA2FB7665FB50ULL;

bool isPed(const world::Body* body) { return body && body->type == SIM_PED; }

// Ped, then three 32-bit words the sim doesn't read; 1 while the ped sits in a live vehicle.
void pedInAnyVehicle(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = natives::entityAt(args, count, 0);
    const bool seated = isPed(natives::bodyAt(args, count, 0)) && world::vehicleOf(ped) != Entity{};
    natives::answer32(result, seated ? 1 : 0);
}

// Ped, then a 32-bit word the sim doesn't read; the vehicle the ped sits in, null on foot.
void vehiclePedIsIn(const uint64_t* args, int count, uint64_t* result) {
    if (isPed(natives::bodyAt(args, count, 0)))
        natives::answerEntity(result, world::vehicleOf(natives::entityAt(args, count, 0)));
}

// Ped, vehicle, seat (-1 the driver). A seat the vehicle doesn't have leaves everything as it was.
void setPedIntoVehicle(const uint64_t* args, int count, uint64_t*) {
    world::seat(natives::entityAt(args, count, 0), natives::entityAt(args, count, 2),
                static_cast<int32_t>(natives::u32At(args, count, 4)));
}

// Ped, the collection's name hash, the name hash of its group; the ped keeps the collection.
void giveWeaponCollection(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (isPed(body)) body->weaponCollections.push_back(natives::u32At(args, count, 2));
}

}  // namespace

namespace natives {

void registerPed() {
    add(kPedInAnyVehicle, 5, pedInAnyVehicle);
    add(kVehiclePedIsIn, 3, vehiclePedIsIn);
    add(kSetPedIntoVehicle, 5, setPedIntoVehicle);
    add(kGiveWeaponCollection, 4, giveWeaponCollection);
}

}  // namespace natives
