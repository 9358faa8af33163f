// Natives about the player.
#include "internal.h"

namespace {

constexpr uint64_t kPlayerPed = 0x6471F11FF69D8A77ULL;

// No arguments; the player ped's handle, zeros while there is no player yet.
void playerPed(const uint64_t*, int, uint64_t* result) {
    const Entity player = world::player();
    result[0] = player.w0;
    result[1] = player.w1;
}

}  // namespace

namespace natives {

void registerPlayer() { add(kPlayerPed, playerPed); }

}  // namespace natives
