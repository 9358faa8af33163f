/*
 * Holds a fixed list of weapon hashes with their display names and lends it out as a read-only
 * view. The hash identifies a row, not the name: "Golf Club" alone stands on five rows with five
 * different hashes. Code that looks a weapon up by name must therefore expect several matches.
 */
#include "weapons/weapon_table.h"

#include <iterator>

namespace weapon_table {

namespace {

// Only the rows whose hashes this program carries; the game's other weapons wait for theirs.
constexpr WeaponName kRows[] = {
    {0xD1882243, "AdB M350"},
    {0xA13BCF8E, "Assault Rifle"},
    {0xB935906B, "Assault Rifle"},
    {0xE9203A47, "Assault Rifle"},
    {0x185AE7B8, "Baseball Bat"},
    {0x29E48687, "Baseball Bat"},
    {0x3BB4EDF6, "Claw Hammer"},
    {0x573FE73A, "Claw Hammer"},
    {0xF59F9D17, "Claw Hammer"},
    {0x4969611C, "Combat Knife"},
    {0x298D4E30, "Duke 556"},
    {0xF6F083A9, "Fairview FF-50"},
    {0x82ACE2D4, "Flash Grenade"},
    {0xC24E18BF, "Frag Grenade"},
    {0x2E40179C, "Girardi AZ1200"},
    {0x0208AC5F, "Golf Club"},
    {0x1D1EABBB, "Golf Club"},
    {0x2B14D923, "Golf Club"},
    {0x6D3C24F6, "Golf Club"},
    {0x74FBF8D2, "Golf Club"},
    {0x1FEF3CBD, "Hauners H-AT"},
    {0xACBF3E81, "Hillinger M306"},
    {0x6B992EEE, "Hunting Knife"},
    {0x5875B5DC, "Klose K17"},
    {0x5DD5E66D, "Kozlov KZ-59"},
    {0xED6E6008, "Machete"},
    {0x517AB3F0, "Molotov"},
    {0x2ADA4BA0, "Pipe Wrench"},
    {0xDC972F17, "Pipe Wrench"},
    {0x7F0243FE, "Pistol"},
    {0xBA5C92A6, "Pistol"},
    {0xA96D4140, "Scorpio Akulus"},
    {0x4ACFC529, "Shotgun"},
    {0xE33BF980, "Shotgun"},
    {0x027DF103, "Sledgehammer"},
    {0x369B15FB, "Small Game Rifle"},
    {0xF31CA13A, "Small Game Rifle"},
    {0x25EAE03C, "Sticky Bomb"},
    {0x0E1E5FB9, "Tactical Rifle"},
    {0x8B79A666, "Tactical Rifle"},
    {0x5595784F, "Unarmed"},
    {0x9B877501, "Vom Feuer VF5"},
    {0x40C2BFB8, "Wortham WCR1"},
    {0x4F9E6ACE, "Wrench"},
    {0x535741A4, "Wrench"},
    {0x6531E559, "Wrench"},
};

}  // namespace

// The span points into the constant array, so it stays valid for the whole run and copies nothing.
// Its length comes from the array itself, so a new row needs no count changed. The kUnarmed row is
// included.
std::span<const WeaponName> builtInWeapons() { return {std::begin(kRows), std::end(kRows)}; }

}  // namespace weapon_table
