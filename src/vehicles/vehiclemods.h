#pragma once
// Vehicle Modifications: custom primary and secondary paint in any colour, put on as the nearest of
// the game's own paints, 13 colour presets and the original paint put back; nitrous fitted or taken
// off, refilled once, or kept full by Unlimited Nitrous. Every part goes on through the game's mod item
// natives, and 0.4 s after a fit the slot is read back once: a part that didn't take is reported.
//
// Owns the paint sliders, the Paint Colour index, Live Paint and Unlimited Nitrous (none written to
// settings.ini: only Remember Options keeps them), the last painted vehicle with its original paint,
// the one pending check, and the vehicle Unlimited Nitrous works on.
// Uses the vehicle mod record and the paint catalog (game/vmods.h), the mod item and nitrous natives
// (game/natives/vehicle_mods.h, game/natives/nitrous.h), entities::playerVehicle, menu::Menu for its pages,
// and core's log, notifications and translation.
// Runs on the UI script only: the page actions and tick, a step of its frame.
#include <cstdint>
#include <functional>
#include <string>

#include "core/types.h"
#include "ui/menu.h"

namespace vehiclemods {

// The nitrous slot and the mod shop's basic nitrous.
constexpr uint32_t kNitrousSlot = 0xCF237743;
constexpr uint32_t kBasicNitrous = 0x587B20F4;

// One of the Paint Colour presets.
struct ColourPreset {
    const char* name;  // English
    int red, green, blue;
};

// The read-back of the last fit; due 0 means none.
struct PendingCheck {
    Entity vehicle;
    uint32_t slot = 0;
    uint32_t item = 0;
    double due = 0;
    const char* label = "";  // English: "primary", "secondary" or "nitrous"
};

// Registers the Vehicle Modifications and Paint pages once, the caller's rows between Paint and
// Nitrous, and returns the Vehicle Modifications page.
int buildPages(std::function<void(menu::Menu&)> extraRows);
// The pending check when it is due, then Unlimited Nitrous. Every frame.
void tick(double now);

// The item in a slot (0 empty) from the mod record, else from the slot native; -1 when unknown.
int64_t itemInSlot(const Entity& vehicle, uint32_t slot);
// Fits the item unless the slot holds it already (taking off the part in it first) and makes it the
// pending check.
void fitItem(const Entity& vehicle, uint32_t slot, uint32_t item, const char* label);
// Takes the item off; a pending check of it is dropped.
void removeItem(const Entity& vehicle, uint32_t item);
// The game has all three mod item natives (slot reader, add, remove).
bool modNativesAvailable();

// Puts the nearest paint to the primary or secondary sliders on the vehicle; false when the catalog
// has none of that kind.
bool paintSlot(const Entity& vehicle, bool primary, const char* label);
// Apply Paint on the player's vehicle, saying why it can't; with notify it says what went on.
bool applyPaint(bool primary, bool secondary, bool notify);
// Paint Colour's change: the preset into the primary sliders, then on the player's vehicle.
void paintPreset();
// The paint the last painted vehicle had before it was first painted goes back on.
void restoreOriginalPaint();
// Paint Catalog's value: "%zu paints" or "not readable".
std::string catalogText();

// Nitrous: fits the basic nitrous to the player's vehicle, or takes off the part it has.
void toggleNitrous();
void refillNitrous();
// Nitrous's value: "Firing", "Fitted", "None", "?" without the natives, "" on foot.
std::string nitrousText();
// Unlimited Nitrous's step, every 0.25 s while it is on: the player's vehicle kept full, given
// nitrous when it has none.
void nitrousTick(double now);
// What Unlimited Nitrous gave the vehicle it worked on is taken back, and the vehicle forgotten.
void releaseNitrousVehicle();

// The switches and sliders, for tests to read.
bool& unlimitedNitrous();
bool& livePaint();
const PendingCheck& pendingCheck();

// Forgets everything this module learned or was handed since load (each test starts from it). The
// pages stay registered.
void resetState();

}  // namespace vehiclemods
