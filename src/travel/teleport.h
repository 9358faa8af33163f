#pragma once
// The teleport engine: moves the player, or the vehicle the player sits in, to an exact spot or onto
// the ground found at x, y, one teleport at a time in the worker job "Teleporting", waiting frame by
// frame while the game streams the ground in; takes the player back when the ground never comes;
// and for 2.5 s after each placement watches for sinking, putting the entity back on top twice
// before taking the player back.
//
// Owns the sink watch, the generation counter, whether the game has the water native and state.ini's
// teleport_holding (1 while something is held frozen); the busy flag is game/travel_flags.h's, held
// here by claims.
// Uses game/ for the entity, ground, collision and water natives and the model dimensions,
// bookmarks' undo list, player's Freeze Player, core's jobs, log, notifications, clock and events.
// Runs on the two RiriVode scripts: request and tick on the UI script, everything that waits (run,
// execute, findGround, holdAt, the put-back) inside worker jobs.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "travel/service.h"

namespace teleport {

// What the ground search found.
struct GroundProbe {
    bool ok = false;        // ground or water was found
    bool inWater = false;   // the spot is water
    bool seaLevel = false;  // no water reported, but the ground lies below -0.5 m: sea level 0 assumed
    float groundZ = 0;      // the ground (-30 when only water was found after the time limit)
    float surfaceZ = 0;     // what the entity stands on: the ground, the water surface, or 0 at sea level
    int32_t elapsedMs = 0;
    float heldAt = 0;                // the probe height at which the ground first answered (0 none)
    bool collisionReported = false;  // the collision-loaded native said yes while settling
};

// The watch armed after each placement.
struct SinkWatch {
    bool active = false;
    Entity entity;       // what was moved
    Vec3 placed;         // where it was put
    float floor = 0;     // falling below this z counts as sinking
    Vec3 origin;         // where the teleport started
    float originHeading = 0;
    std::string label;
    double deadline = 0;  // clock seconds after which the watch ends
    int32_t attempt = 0;  // put-backs done for this placement
};

// One height the entity is held at while the ground streams in, and how long at most.
struct Probe {
    float height;
    int32_t waitMs;
};

// The probes a ground search tries in order: the seven of the table, with {hint + 30, 700} first
// when the hint is above 1 m.
std::vector<Probe> probePlan(float hintZ);
// How far above the surface the entity is put: a ped 1.0 m on ground and 0.5 m on water, a vehicle
// its origin height + 0.3 m on either.
float placementOffset(bool isPed, bool inWater, float originHeight);
// The collision text of an exact spot's log line.
const char* exactCollisionText(bool held, bool collisionReported);

// The teleport without the addon event. Inside a worker job.
Result execute(const Target& target);
// The sink watch, every frame on the UI script.
void tick(double now);
// The ground search at x, y with the entity frozen over it. Inside a worker job.
GroundProbe findGround(const Entity& entity, float x, float y, float hintZ);
// The water surface over x, y near the ground: true with *surface set when it counts.
bool waterHeight(float x, float y, float ground, float* surface);
// Holds the entity at the spot until its collision is there (minMs at least): true then, false when
// maxMs passed first or the entity went. Turns it to the heading of headingFrom when given; sets
// *collision when the collision native said yes. Inside a worker job.
bool holdAt(const Entity& entity, const Vec3& spot, int minMs, int maxMs, const Target* headingFrom,
            bool* collision);
// Frozen in place, unless noclip flies it.
void freeze(const Entity& entity);
// Let go (Freeze Player keeps the player ped frozen) and stopped, unless noclip flies it.
void release(const Entity& entity);
// Settings > Unload's: the job still running ends at its next wait (the worker's next frame),
// letting go of what its search or hold keeps frozen.
void unload();
// Once, on the first frame with a player ped: when state.ini says the copy before went away while
// a teleport held the player, the player and the car are let go, with a log line.
void recoverAfterUnload();
void applyHeading(const Entity& entity, const Target& target);
// Held at the spot with that heading for 250 to 3000 ms, then let go. Inside a worker job.
void returnTo(const Entity& entity, const Vec3& spot, float heading);

// The watch as it stands.
const SinkWatch& sinkWatch();
// Forgets everything this module learned since load (each test starts from it); the busy flag too.
void resetState();

}  // namespace teleport
