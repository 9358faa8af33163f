#pragma once
// What the game-access modules ask of the modules above them, one slot per question. The composition
// root fills each slot at start-up with the module that answers it; a slot whose module isn't there
// stays empty, and its caller takes the answer written beside it.
//
// Owns the slots. Uses nothing.
// Read on the two RiriVode scripts; filled once at start-up on the UI script (tests fill a slot and
// empty it after).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/types.h"

namespace game {

struct Slots {
    // The bodyguards fill it: the ped is one of the current guards. Empty: no ped is a guard.
    std::function<bool(const Entity& ped)> isGuard;
    // The freecam fills it: the detached freecam runs. Empty: it doesn't, and the view hold goes ahead.
    std::function<bool()> freecamActive;
    // Noclip fills it: noclip moves the player or the player's vehicle now. Empty: it doesn't.
    std::function<bool()> noclipActive;
    // The freecam fills it: where the freecam's view is, false while it is off. Empty: it is off.
    std::function<bool(Vec3& out)> freecamView;
    // The freecam fills it: Ghost Observer is on. Empty: it is off.
    std::function<bool()> ghostObserverOn;
    // The player module fills it: the Invisible switch is on. Empty: it is off.
    std::function<bool()> playerInvisible;
    // Playing as an animal fills it: the player ped is an animal. Empty: it is a person.
    std::function<bool()> playerIsAnimal;
    // The weapons fill it: the weapons the ped carries. Empty: none.
    std::function<std::vector<uint32_t>(const Entity& ped)> pedWeapons;
    // The weapons fill it: gives the ped one weapon with full ammunition, waiting in the calling job;
    // true when it took. Empty: nothing is given.
    std::function<bool(const Entity& ped, uint32_t weapon)> giveWeaponToPed;
    // The addons fill it: the running addons' catalog lines of a list (0 vehicles, 1 peds, 2 scenarios,
    // 3 places).
    // Empty: none.
    std::function<std::vector<std::string>(int list)> addonCatalogLines;
};

// The one set of game-access slots.
Slots& slots();

// A yes-or-no question to a module above, through its slot: while the module isn't there, no.
inline bool says(const std::function<bool()>& slot) { return slot && slot(); }
// The ped is one of the player's bodyguards, through the slot: while it is empty, no ped is one.
inline bool isGuard(const Entity& ped) { return slots().isGuard && slots().isGuard(ped); }

}  // namespace game
