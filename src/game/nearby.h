#pragma once
// What is around the player or another entity (the game's nearby lists, probes where none can be
// had), where a world point lies on the screen, which units the camera rotation natives give, and
// which ped the player aims at.
//
// Owns the rotation units (learned once per load), the projection native's verdict (settled once per
// load), the screen's aspect ratio the own projection uses and the aim memory.
// Uses the area wrappers of game/natives/ and game/entities.h for the calls, the running build's
// table (game/engine_build.h) for the layout of the game's list record, guard::isReadableRange and the
// fault guard for reading it, util::nowSeconds for the age of the aim memory, and the isGuard slot
// (game/slots.h) to tell the bodyguards.
// Runs on the two RiriVode scripts only; learnRotationUnits and trackAim are steps of the UI script's
// frame.
#include <vector>

#include "core/types.h"
#include "game/natives/camera.h"

namespace nearby {

// pi / 180 as a single-precision float: degrees to radians, as the camera rotations are read.
constexpr float kRadiansPerDegree = 0.017453292f;

// ---- nearby entities ----
// Peds around the player within the radius, nearest first, at most max; never the player or another
// player ped.
std::vector<Entity> nearbyPeds(float radius, int max);
// nearbyPeds around the player's ped as a frame step already asked for it.
std::vector<Entity> nearbyPeds(const Entity& player, float radius, int max);
// Vehicles around the player within the radius in the order found, at most max, without the one the
// player sits in.
std::vector<Entity> nearbyVehicles(float radius, int max);
// Peds of the game's list around the centre, in list order, at most max; never the player, the centre
// or a player ped. Empty when the centre doesn't exist or the game has no list.
std::vector<Entity> pedsAroundEntity(const Entity& centre, int max);
// Vehicles of the game's list around the centre, in list order, at most max; never the player's own.
std::vector<Entity> vehiclesAroundEntity(const Entity& centre, int max);

// ---- the screen and the camera ----
// The point's screen position as fractions 0 to 1 of the game window (x right, y down); true when it
// is in front of the camera and on the screen.
bool worldToScreen(const Vec3& point, float* x, float* y);
// The game window's client width over height that the own projection uses (16:9 until set); the
// menu's drawing sets it whenever it measures the window.
void setScreenAspect(float widthOverHeight);
// Per-frame step with the player's ped as the frame asked for it: votes on whether the camera
// rotation natives answer degrees or radians until one side has won.
void learnRotationUnits(const Entity& player);
// True unless the camera rotations were found to be radians; undecided counts as degrees.
bool rotationsInDegrees();
// The unit direction a camera rotation (x pitch, z yaw) looks along, in the units learned.
Vec3 rotationToDirection(const Vec3& rotation);

// ---- aim ----
// Per-frame step with the player's ped as the frame asked for it: remembers the ped the player aims
// at (a live ped other than the player and the bodyguards) and when.
void trackAim(double now, const Entity& player);
// The ped the player aims at now (not a bodyguard), else the one last aimed at when at most
// maxAgeSeconds ago and still alive; null otherwise.
Entity aimedPed(double maxAgeSeconds);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetNearbyState();

}  // namespace nearby
