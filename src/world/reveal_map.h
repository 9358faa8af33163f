#pragma once
// Reveal Map: two presses within 4 s clear the fog of the whole pause map, point by point in a worker
// job that hands the frame back every 4 ms.
//
// Owns the last press's time and whether a reveal runs.
// Uses the map fog natives (game/natives/world.h), natives::hasNative, the job queue, util::notify and
// util::log, RiriVode's scriptWait inside the job, and the real-time clock for its yield budget.
// Runs on the UI script (revealMap) and the worker script (revealMapJob), which never run at once.

namespace reveal_map {

// The Reveal Map action: asks for a second press, then queues the reveal.
void revealMap();
// The worker job: every 25 m point of the map, then the game's end of the reveal.
void revealMapJob();
// Forgets everything this module learned or was handed since load (each test starts from it); a
// reveal the worker is in the middle of still ends there.
void resetRevealState();

}  // namespace reveal_map
