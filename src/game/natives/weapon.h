#pragma once
// The game's weapon and item natives, each spelled once beside its typed wrapper: weapon collections
// (the cheat loadouts), items given through the script program, what a ped carries and holds, and
// its ammo.
//
// Owns nothing: every call gives the game an order at once.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::weapon {

// The collection and its kind by their name hashes.
constexpr uint64_t kGiveWeaponCollectionToPed = 0x338DA2FB7665FB50ULL;
inline void giveWeaponCollectionToPed(const Entity& ped, uint32_t collection, uint32_t kind) {
    natives::call(kGiveWeaponCollectionToPed, ped, collection, kind);
}

// Starts the script program's asynchronous give-item task with the caller's three words and the
// program's task type; the first result word is the task record's address.
constexpr uint64_t kViGiveItemToPedAsync = 0xF6B90B9A3B4F8493ULL;
inline uint64_t giveItemToPedAsync(const Entity& ped, uint32_t item, uint64_t p3, uint64_t p4, uint64_t p5,
                                   uint32_t taskType) {
    return natives::readU64(natives::call(kViGiveItemToPedAsync, ped, uint64_t{0}, uint64_t{0}, item, p3, p4, p5,
                                    uint64_t{0}, taskType));
}

// The give-item task's mode word for a weapon: 0 gives plainly (the game refuses when the weapon's
// carry class is full); this one makes room by replacing a weapon of the same kind.
constexpr uint64_t kGiveReplacingSameKind = 0x0000000200000001ULL;

// Whether the ped carries the weapon on its body now.
constexpr uint64_t kIsPedCarryingWeapon = 0x2BD74AAD0D65E791ULL;
inline bool isPedCarryingWeapon(const Entity& ped, uint32_t weapon) {
    return natives::readBool(natives::call(kIsPedCarryingWeapon, ped, weapon));
}

// Whether the ped has the weapon at all, carried or put away.
constexpr uint64_t kPedHasWeapon = 0x770BD74372134FD0ULL;
inline bool pedHasWeapon(const Entity& ped, uint32_t weapon) {
    return natives::readBool(natives::call(kPedHasWeapon, ped, weapon, uint32_t{0}, uint32_t{0}));
}

// How many of the item an inventory holds (signed: the game answers negative for none it knows).
constexpr uint64_t kInventoryItemCount = 0x0368842118780FA2ULL;
inline int32_t inventoryItemCount(uint32_t inventory, uint32_t item) {
    return natives::readI32(natives::call(kInventoryItemCount, inventory, item, uint32_t{0}));
}

// Whether the game takes the hash as one of its weapons.
constexpr uint64_t kIsWeaponValid = 0xA30CCB4C6C838EE9ULL;
inline bool isWeaponValid(uint32_t weapon) { return natives::readBool(natives::call(kIsWeaponValid, weapon)); }

// The weapon's group hash.
constexpr uint64_t kWeaponGroup = 0xAE6600DA1235EB35ULL;
inline uint32_t weaponGroup(uint32_t weapon) { return natives::readU32(natives::call(kWeaponGroup, weapon)); }

// The weapon the game would have the ped hold now, 0 for none.
constexpr uint64_t kWeaponToHold = 0x12D191DEF700EF66ULL;
inline uint32_t pedWeaponToHold(const Entity& ped) { return natives::readU32(natives::call(kWeaponToHold, ped)); }

// Puts a weapon the ped carries in its hands.
constexpr uint64_t kSetCurrentWeapon = 0xAB6883F352096D4DULL;
inline void setCurrentWeapon(const Entity& ped, uint32_t weapon) {
    natives::call(kSetCurrentWeapon, ped, weapon, uint32_t{1}, uint32_t{0}, uint32_t{0}, uint32_t{0}, uint32_t{0});
}

// The ammo type the weapon fires for the ped, 0 for none.
constexpr uint64_t kAmmoTypeOfWeapon = 0xCD94608B80152C74ULL;
inline uint32_t ammoTypeOfWeapon(const Entity& ped, uint32_t weapon) {
    return natives::readU32(natives::call(kAmmoTypeOfWeapon, ped, weapon));
}

// The most ammo the ped can hold for the weapon, written into *most; the area is left alone when the
// game knows none.
constexpr uint64_t kMaxAmmo = 0x85DF36CC23E9EDD3ULL;
inline void maxAmmo(const Entity& ped, int32_t* most, uint32_t weapon) {
    natives::call(kMaxAmmo, ped, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(most)), weapon);
}

// Sets the ped's ammo of a type.
constexpr uint64_t kSetAmmoByType = 0xEE189281A02E1E0FULL;
inline void setAmmoByType(const Entity& ped, uint32_t ammoType, int32_t amount) {
    natives::call(kSetAmmoByType, ped, ammoType, amount, uint32_t{0});
}

// The weapon in the ped's hands as the game writes it; 0 when it writes none (no such ped).
constexpr uint64_t kCurrentWeapon = 0x465FE2ABC5781BB4ULL;
inline uint32_t currentWeapon(const Entity& ped) {
    natives::OutArea weapon;
    natives::call(kCurrentWeapon, ped, &weapon, uint32_t{0}, uint32_t{0});
    return static_cast<uint32_t>(weapon.words[0]);
}

// The ped's magazine never runs dry while on.
constexpr uint64_t kInfiniteAmmoClip = 0x494358BE0455E1F9ULL;
inline void setInfiniteAmmoClip(const Entity& ped, bool on) { natives::call(kInfiniteAmmoClip, ped, on); }

// The ped lets go of the weapon in its hands.
constexpr uint64_t kDropCurrentWeapon = 0x1AFD2C98310B39A2ULL;
inline void dropCurrentWeapon(const Entity& ped) {
    natives::call(kDropCurrentWeapon, ped, uint32_t{1}, uint32_t{0}, uint32_t{0}, uint32_t{0});
}

// Asked after every ammo type of the ped has been filled, so that its loaded magazines fill too.
constexpr uint64_t kFillLoadedAmmo = 0x543FAA0BF5D54848ULL;
inline void fillLoadedAmmo(const Entity& ped) { natives::call(kFillLoadedAmmo, ped); }

// Empties every weapon of the ped.
constexpr uint64_t kRemoveAllAmmo = 0x14344DEBE47C3F21ULL;
inline void removeAllAmmo(const Entity& ped) { natives::call(kRemoveAllAmmo, ped); }

// Asks the game to take away every weapon of a carry class from the ped; the weapons leave over the
// next frames, and the game may take weapons of other kinds with them.
constexpr uint64_t kRemovePedWeaponsOfType = 0xEA2BB98924C11E6CULL;
inline void removePedWeaponsOfType(const Entity& ped, int carryClass) {
    natives::call(kRemovePedWeaponsOfType, ped, carryClass);
}

}  // namespace natives::weapon
