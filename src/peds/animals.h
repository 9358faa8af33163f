#pragma once
// Playing as an animal: what the player's model is (an animal, a bird, a water animal, a dog, its
// size), its animal weapon handed over when it becomes one, and its moves from keys, pad buttons and
// the Animal Controls page's rows: an attack that bites the ped in front or pounces at it first, a
// jump (a hop for an animal without one), a call, and a bird's take-off, flight steered with the
// camera and landing; a guard against the game's own tasks walking the animal off.
//
// Owns the Animal Controls setting (settings.ini's animal_controls), the classification of the ped
// last looked at and the state of the moves, for the plug-in's run.
// Uses the animal, task, ped, entity, weapon and camera natives, the ground probe, the nearby list,
// the camera's rotation units, the give-item task, the ped catalog's names, the keyboard, the pad,
// the menu's state, util::notify and util::log.
// Runs on the UI script: tick and the rows. onBecameAnimal waits for the game, so it runs in the
// worker job that changed the player's model (which never runs while the UI script does).
#include <cstdint>
#include <string>

#include "core/types.h"

namespace menu {
struct Menu;
}

namespace animals {

// What the classification finds of a ped.
struct Kind {
    bool animal = false;
    bool flies = false;
    bool water = false;
    bool dog = false;
    int size = 1;  // 0 small, 1 medium, 2 large
};

// What an animal of a size class can do.
struct SizeValues {
    float reach;        // m: a bite lands within it
    float searchRange;  // m: how far in front an attack looks
    int damage;
    float shove;        // the force a hit pushes the target away with
    float hopLift;      // m/s up in a hop
};

// ---- the rules, without the game ----
// The kind of a ped by its lower-cased catalog name ("" outside the catalog) and the answers of the
// animal and flier natives.
Kind kindOf(const std::string& catalogName, bool animalNative, bool flierNative);
// The name alone makes the ped an animal.
bool nameSaysAnimal(const std::string& catalogName);
const SizeValues& sizeValues(int sizeClass);
// The game's animal weapon for a catalog name (weapon_animal unless the name says which).
uint32_t animalWeapon(const std::string& catalogName);
// How fast a pounce from that distance goes for the reach, in m/s.
float pounceSpeed(float distance, float reach);
// After a take-off that long ago, the bird not in the air means the game won't fly it.
bool takeOffFailed(double sinceTakeOff, bool inAir);
// A landing is over: down from the air, near the ground, or the flight has gone on too long.
bool landingDone(bool inAir, float aboveGround, double sinceTakeOff);
// Where a bird heads from a spot, by the camera's yaw and pitch (radians) and the forward and
// vertical input (-1 to 1); the ground's height raising it is the caller's.
Vec3 flightTarget(const Vec3& from, float yaw, float pitch, float forward, float vertical);

// ---- the player as an animal ----
// Classifies the ped unless it and its model are those looked at last.
void classify(const Entity& ped);
// The player ped exists and is an animal (classified first).
bool playerIsAnimal();
// After the player became a model: its animal weapon in its paws (waiting up to 30 frames for the
// give) and the player told how it moves, or that a water animal needs the water.
void onBecameAnimal(const Entity& ped);
// Per-frame step with the player's ped as the frame asked for it: keys and pad, the moves under way,
// the task lock, the drift guard and the flight.
void tick(double now, const Entity& player);
// The Animal Controls rows, appended to the page.
menu::Menu& addRows(menu::Menu& page);
// The animal the player is and what it can do, or "not an animal".
std::string youAreText();
// The moves, as the keys, the pad and the rows run them.
void attack();
void jump();
void call();
void takeOffOrLand();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace animals
