#pragma once
// The UI script: start-up, the fixed per-frame order of every module's steps, and step timing.
#include <windows.h>

namespace main {

// The version this copy shows and logs.
inline constexpr const char* kVersion = "0.11.1-alpha";

// Clean Recording Mode: notifications only log and the HUD drawers draw nothing with the menu closed.
extern bool cleanRecordingMode;
// Set by Unload after every effect was switched off; from then on frames run no step. Never cleared.
extern bool unloaded;

struct PerfEntry {
    const char* name;  // matched by pointer: every caller passes the same constant for one step
    double total;      // milliseconds summed over the report window
    double worst;      // largest single measurement in the window
};

// The plug-in's own module handle, kept at attach.
void setModuleHandle(HMODULE module);
HMODULE moduleHandle();
// The script function registered with RiriVode; returns only when started a second time.
void uiScript();
// The frame time the steps get: seconds since the previous frame, 0 when the clock did not move
// forward, at most 0.1 after a stall.
float frameTime(double now, double previous);
// Records one measurement in the timing table (at most 64 names, first-measured order).
void perfAdd(const char* name, double ms);
// perfAdd when timing is on, else nothing: lets modules time parts of their own work.
void perfStep(const char* name, double ms);
// Step timing is on (settings.ini perf_log not 0).
bool perfOn();
// Called at the end of every running frame: every 10 s logs the five most expensive names.
void perfReport(double now);
// The timing table as it stands (for the report and its checks).
const PerfEntry* perfEntries(int* count);

}  // namespace main
