// Natives about vehicles.
#include "internal.h"

namespace {

constexpr uint64_t kSeatOccupant = 0x8F49AC9944BF22DDULL;

// Vehicle, seat (-1 the driver); the ped in that seat, null when it is empty or not there.
void seatOccupant(const uint64_t* args, int count, uint64_t* result) {
    natives::answerEntity(result, world::occupant(natives::entityAt(args, count, 0),
                                                  static_cast<int32_t>(natives::u32At(args, count, 2))));
}

}  // namespace

namespace natives {

void registerVehicle() { add(kSeatOccupant, 3, seatOccupant); }

}  // namespace natives
