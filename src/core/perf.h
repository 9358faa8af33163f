#pragma once
// Step timing: with settings.ini perf_log on, the UI script times each per-frame step by name, any
// module may time parts of its own work, and every 10 s the five most expensive names are logged.
// UI script and worker script only.

namespace perf {

struct PerfEntry {
    const char* name;  // matched by pointer: every caller passes the same constant for one step
    double total;      // milliseconds summed over the report window
    double worst;      // largest single measurement in the window
};

// Switches timing on for the rest of the run (settings.ini perf_log not 0, read at start-up).
void setPerfOn();
// Step timing is on.
bool perfOn();
// A steady clock of real time in nanoseconds, for measuring a step.
long long perfNowNs();
// Marks the start of a frame's timed work; perfReport measures the frame from here.
void perfFrameStart();
// Records one measurement in the timing table (at most 64 names, first-measured order).
void perfAdd(const char* name, double ms);
// Called at the end of every running frame: every 10 s logs the five most expensive names.
void perfReport(double now);
// The timing table as it stands (for the report and its checks).
const PerfEntry* perfEntries(int* count);
// Forgets everything this module learned or was handed since load (each test starts from it): the
// timing table and the report window; timing stays on once switched on.
void resetPerfState();

}  // namespace perf
