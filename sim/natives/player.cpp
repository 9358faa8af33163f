// Natives about the player.
#include "internal.h"

namespace {

constexpr uint64_t kPlayerPed = 0x6471F11FF69D8A77ULL;
constexpr uint64_t kPlayerIndex = 0x26A8372BB81C7A4FULL;
constexpr uint64_t kPlayerAimTarget = 0xF47CF152597E83EEULL;

// No arguments; the player ped's handle, zeros while there is no player yet.
void playerPed(const uint64_t*, int, uint64_t* result) { natives::answerEntity(result, world::player()); }

// No arguments; the player's index, which the player natives take.
void playerIndex(const uint64_t*, int, uint64_t* result) { natives::answer32(result, world::kPlayerIndex); }

// Player index, the address of a 16-byte area: writes the aimed entity there and answers 1, or
// answers 0 and leaves the area alone while the player aims at nothing.
void playerAimTarget(const uint64_t* args, int count, uint64_t* result) {
    const Entity target = world::aimTarget();
    const bool aiming = natives::u32At(args, count, 0) == world::kPlayerIndex && target != Entity{};
    natives::answerThrough(args, count, 1, aiming, &target, sizeof target, result);
}

}  // namespace

namespace natives {

void registerPlayer() {
    add(kPlayerPed, 0, playerPed);
    add(kPlayerIndex, 0, playerIndex);
    add(kPlayerAimTarget, 2, playerAimTarget);
}

}  // namespace natives
