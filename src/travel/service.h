#pragma once
// What other features use of travel: the one teleport engine every way of travelling ends in (its
// request and records), the undo list that records where the player was before a far move, and the
// user's saved places.
//
// Owns nothing itself: travel/teleport.h and travel/bookmarks.h own what is named here.
// Runs on the two RiriVode scripts: request and the undo push on the UI script or in worker jobs,
// run only inside a worker job.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/travel_flags.h"

namespace teleport {

// The two modes of a target.
constexpr int32_t kGroundSearch = 0;
constexpr int32_t kExactSpot = 1;

// A request, copied by value into the teleport job.
struct Target {
    Vec3 position;                 // x, y, z in metres, w = 0
    int32_t mode = kGroundSearch;  // kExactSpot: put at x, y, z; kGroundSearch: find the ground, z a hint
    std::string label;             // the place's name for the log and messages; empty reads "there"
    bool hasHeading = false;       // turn the entity to heading
    float heading = 0;             // as the game's heading native takes it
    bool recordUndo = false;       // record where the player was on the undo list first
    bool quiet = false;            // no success notification (failures are still told)
};

// What a teleport came to.
struct Result {
    bool ok = false;       // the entity was placed
    bool inWater = false;  // on a water surface (reported, or sea level assumed)
    float groundZ = 0;     // the ground found; the target z for an exact spot; 0 when not ok
    float finalZ = 0;      // where the entity was put; the target z for an exact spot; 0 when not ok
    int32_t elapsedMs = 0;  // spent holding or searching
};

// Where a target may lie: past these x and y is the edge of the game's world, where no ground ever
// streams in and the game itself stops moving entities; an exact spot's z outside its range is no
// floor of it either.
constexpr float kMapHalfExtent = 16000.0f;
constexpr float kLowestZ = -200.0f;
constexpr float kHighestZ = 2600.0f;

// The position lies on the map: finite, x and y within the half extent, and for an exact spot z
// within its range (a ground search's z is only a hint).
bool onMap(const Vec3& position, bool exactSpot);
// Queues the teleport job "Teleporting" for the target; refused, with the reason told, for a target
// off the map (whatever sent it there: a typed text, a file, a calibration), while the freecam runs,
// a teleport is busy or the job queue is full. UI script.
bool request(const Target& target);
// The whole teleport, then the addons' teleport event when it placed the entity. Inside a worker job.
Result run(Target&& target);

}  // namespace teleport

namespace bookmarks {

// One saved place as other features list it.
struct Place {
    std::string name;
    Vec3 position;
};

// Records where the player (or the player's vehicle) is now as the newest undo entry, the oldest
// dropped past ten; the entry's id (never 0), or 0 when there is no player to record.
uint32_t pushUndo();
// The same for a place the player was taken from that isn't where the player is now (a mover that
// carried the player ahead of the move), with the heading the player has now.
uint32_t pushUndoFrom(const Vec3& position);
// The bookmarks without their headings, in list order.
std::vector<Place> list();

}  // namespace bookmarks
