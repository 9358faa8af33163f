#include "core/perf.h"

#include <string>

#include "core/clock.h"
#include "core/log.h"

namespace {

constexpr int kMaxPerfEntries = 64;
constexpr double kReportSeconds = 10.0;

// Switched on once at start-up for the rest of the run: resetPerfState leaves it.
bool timingOn = false;

struct ReportWindow {
    long long frameStartNs = 0;
    int frames = 0;
    double frameTotalMs = 0;
    double frameWorstMs = 0;
    double start = -1;
};
// The timing table and the report window: the two scripts', which RiriVode never runs at once.
struct State {
    perf::PerfEntry perfTable[kMaxPerfEntries];
    int perfCount = 0;
    ReportWindow window;
};
State state;

int insertTopFive(const perf::PerfEntry* top[5]) {
    int chosen = 0;
    for (int i = 0; i < state.perfCount; ++i) {
        const perf::PerfEntry* entry = &state.perfTable[i];
        int place = chosen;
        // Strictly greater, so of two equal totals the one measured first stays ahead.
        while (place > 0 && entry->total > top[place - 1]->total) --place;
        if (place >= 5) continue;
        for (int j = (chosen < 5 ? chosen : 4); j > place; --j) top[j] = top[j - 1];
        top[place] = entry;
        if (chosen < 5) ++chosen;
    }
    return chosen;
}

void writeReport(double now) {
    const perf::PerfEntry* top[5] = {};
    const int chosen = insertTopFive(top);
    // Part of an English log line: never translated.
    std::string list;
    for (int i = 0; i < chosen; ++i)
        list += util::formatPlain("%s%s %.3f ms avg, %.2f worst", i == 0 ? "" : "; ", top[i]->name,
                                  top[i]->total / state.window.frames, top[i]->worst);
    const double length = now - state.window.start;
    util::log("perf: %d frames in %.0f s (%.1f a second): Quorvane %.3f ms a frame on average, %.2f ms at worst. "
              "Most: %s",
              state.window.frames, length, state.window.frames / length,
              state.window.frameTotalMs / state.window.frames, state.window.frameWorstMs, list.c_str());
    state.perfCount = 0;
    state.window.frameWorstMs = 0;
    state.window.frameTotalMs = 0;
    state.window.frames = 0;
    state.window.start = now;
}

}  // namespace

namespace perf {

void setPerfOn() { timingOn = true; }

bool perfOn() { return timingOn; }

// Real time, not the game clock: the game clock may stand still within a frame, and every step would
// then cost nothing.
long long perfNowNs() { return util::realNanoseconds(); }

void perfFrameStart() {
    if (timingOn) state.window.frameStartNs = perfNowNs();
}

void perfAdd(const char* name, double ms) {
    for (int i = 0; i < state.perfCount; ++i)
        if (state.perfTable[i].name == name) {
            state.perfTable[i].total += ms;
            if (ms > state.perfTable[i].worst) state.perfTable[i].worst = ms;
            return;
        }
    if (state.perfCount < kMaxPerfEntries) state.perfTable[state.perfCount++] = PerfEntry{name, ms, ms};
}

void perfReport(double now) {
    if (!timingOn) return;
    const double frameMs = static_cast<double>(perfNowNs() - state.window.frameStartNs) / 1e6;
    state.window.frameTotalMs += frameMs;
    if (frameMs > state.window.frameWorstMs) state.window.frameWorstMs = frameMs;
    ++state.window.frames;
    if (state.window.start < 0) state.window.start = now;
    if (now - state.window.start >= kReportSeconds) writeReport(now);
}

void resetPerfState() { state = State{}; }

const PerfEntry* perfEntries(int* count) {
    *count = state.perfCount;
    return state.perfTable;
}

}  // namespace perf
