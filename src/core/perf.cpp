#include "core/perf.h"

#include <chrono>
#include <string>

#include "core/log.h"

namespace {

constexpr int kMaxPerfEntries = 64;
constexpr double kReportSeconds = 10.0;

bool timingOn = false;
main::PerfEntry perfTable[kMaxPerfEntries];
int perfCount = 0;

struct ReportWindow {
    long long frameStartNs = 0;
    int frames = 0;
    double frameTotalMs = 0;
    double frameWorstMs = 0;
    double start = -1;
};
ReportWindow window;

int insertTopFive(const main::PerfEntry* top[5]) {
    int chosen = 0;
    for (int i = 0; i < perfCount; ++i) {
        const main::PerfEntry* entry = &perfTable[i];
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
    const main::PerfEntry* top[5] = {};
    const int chosen = insertTopFive(top);
    // Part of an English log line: never translated.
    std::string list;
    for (int i = 0; i < chosen; ++i)
        list += util::formatPlain("%s%s %.3f ms avg, %.2f worst", i == 0 ? "" : "; ", top[i]->name,
                                  top[i]->total / window.frames, top[i]->worst);
    const double length = now - window.start;
    util::log("perf: %d frames in %.0f s (%.1f a second): Quorvane %.3f ms a frame on average, %.2f ms at worst. "
              "Most: %s",
              window.frames, length, window.frames / length, window.frameTotalMs / window.frames,
              window.frameWorstMs, list.c_str());
    perfCount = 0;
    window.frameWorstMs = 0;
    window.frameTotalMs = 0;
    window.frames = 0;
    window.start = now;
}

}  // namespace

namespace main {

void setPerfOn() { timingOn = true; }

bool perfOn() { return timingOn; }

long long perfNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void perfFrameStart() {
    if (timingOn) window.frameStartNs = perfNowNs();
}

void perfAdd(const char* name, double ms) {
    for (int i = 0; i < perfCount; ++i)
        if (perfTable[i].name == name) {
            perfTable[i].total += ms;
            if (ms > perfTable[i].worst) perfTable[i].worst = ms;
            return;
        }
    if (perfCount < kMaxPerfEntries) perfTable[perfCount++] = PerfEntry{name, ms, ms};
}

void perfStep(const char* name, double ms) {
    if (timingOn) perfAdd(name, ms);
}

void perfReport(double now) {
    if (!timingOn) return;
    const double frameMs = static_cast<double>(perfNowNs() - window.frameStartNs) / 1e6;
    window.frameTotalMs += frameMs;
    if (frameMs > window.frameWorstMs) window.frameWorstMs = frameMs;
    ++window.frames;
    if (window.start < 0) window.start = now;
    if (now - window.start >= kReportSeconds) writeReport(now);
}

const PerfEntry* perfEntries(int* count) {
    *count = perfCount;
    return perfTable;
}

}  // namespace main
