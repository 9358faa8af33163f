#pragma once
// The built-in weapon table: the game's weapon names with their 32-bit hashes, in byte order of the
// names (a repeated name keeps its rows in the game's order, which decides its " #k" suffixes).
//
// Owns nothing but the constant rows.
// Uses nothing.
// Runs anywhere: the rows never change.
#include <cstdint>
#include <span>

namespace weapon_table {

struct WeaponName {
    uint32_t hash = 0;
    const char* name = "";
};

// The hash the game gives the bare hands: a row of the table, never a weapon of the catalog.
constexpr uint32_t kUnarmed = 0x5595784F;

// The rows this build of the program knows the hashes of.
std::span<const WeaponName> builtInWeapons();

}  // namespace weapon_table
