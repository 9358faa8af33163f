#pragma once
// The UI script: start-up in its order and the fixed per-frame order of every module's steps, one
// table that names each folder's step at its place.
// The flags every module reads (version, module handle, Clean Recording Mode, unloaded) are in
// core/runtime.h, step timing in core/perf.h. UI script only.

#include <vector>

namespace main {

// The script function registered with RiriVode; returns only when started a second time.
void uiScript();
// The frame time the steps get: seconds since the previous frame, 0 when the clock did not move
// forward, at most 0.1 after a stall.
float frameTime(double now, double previous);
// The names of the frame's steps in the order a frame runs them, the drawing steps last (each is the
// name the step is timed under).
std::vector<const char*> frameStepNames();
// Forgets everything the frame's hotkeys learned since load (each test starts from it): the Reload
// Plugins combo waits to be let go again. The running loop keeps its started mark and its clock.
void resetMainState();

}  // namespace main
