// The phone up on a ped: the native the game answers non-zero while the ped holds its phone up
// (ped, 0). A test raises and lowers it per ped; none is up after a reset.
#include <set>
#include <utility>

#include "internal.h"

namespace {

constexpr uint64_t kPhoneUp = 0x7D0DA88AD501AD08ULL;

struct PhoneUp {
    std::set<std::pair<uint64_t, uint64_t>> up;
};
PhoneUp phones;

// Ped, 0.
void phoneUp(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = natives::entityAt(args, count, 0);
    const world::Body* body = natives::bodyAt(args, count, 0);
    natives::answer32(result, body && body->type == SIM_PED && phones.up.count({ped.w0, ped.w1}) ? 1 : 0);
}

}  // namespace

namespace natives {

void registerPhoneUp() { add(kPhoneUp, 3, phoneUp); }

void resetPhoneUp() { phones = PhoneUp{}; }

}  // namespace natives

SIM_API void sim_setPhoneUp(Entity ped, int up) {
    if (up)
        phones.up.insert({ped.w0, ped.w1});
    else
        phones.up.erase({ped.w0, ped.w1});
}
