#include "core/main.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/clock.h"
#include "core/files.h"
#include "core/instance.h"
#include "core/log.h"
#include "core/main_menu.h"
#include "core/ririvode.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/layers.h"
#include "ui/navigation.h"

namespace main {
bool cleanRecordingMode = false;
bool unloaded = false;
}  // namespace main

namespace {

constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr int kMaxPerfEntries = 64;
constexpr double kReportSeconds = 10.0;
constexpr float kMaxFrameTime = 0.1f;

HMODULE pluginModule = nullptr;

bool timingOn = false;
main::PerfEntry perfTable[kMaxPerfEntries];
int perfCount = 0;

struct ReportWindow {
    int64_t frameStartNs = 0;
    int frames = 0;
    double frameTotalMs = 0;
    double frameWorstMs = 0;
    double start = -1;
};
ReportWindow window;

bool uiStarted = false;
double previousNow = 0;
// A copy that the Reload Plugins combo just loaded finds the combo still held. It answers the combo
// only once it has seen it let go, or holding it would reload every frame.
bool reloadComboLetGo = false;

int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void readPerfSwitch() {
    util::Settings settings;
    settings.load(settings::iniPath());
    if (settings.getInt("perf_log", 0) == 0) return;
    timingOn = true;
    util::log("perf: perf_log=1: Quorvane's per-frame steps are timed and logged every 10 s");
    if (HMODULE hook = GetModuleHandleW(L"RiriVode.dll")) {
        auto setPerfLog = reinterpret_cast<ririvode::SetPerfLogFn>(
            reinterpret_cast<void*>(GetProcAddress(hook, "setPerfLog")));
        if (setPerfLog) setPerfLog(1);
    }
}

void greet() {
    const uint32_t build = getGameVersion();
    const std::string menuKey = ui::keyName(ui::hotkeyKey(ui::HotkeyMenu));
    util::log("v%s ready (game %u, RiriVode %06X, %s): %s opens the menu", main::kVersion, build, getHookVersion(),
              ui::layerName(), menuKey.c_str());
    if (build == kKnownBuild)
        util::notifyOnly("Quorvane v%s ready: %s opens the menu (pad: %s)", main::kVersion, menuKey.c_str(),
                         ui::padChordName(ui::hotkeyPadChord(ui::HotkeyMenu), false).c_str());
    else
        util::notifyOnly("Quorvane v%s: untested game build %u (made for Xbox Series 1.0.2.1)", main::kVersion, build);
}

void startUp() {
    instance::acquire();
    srand(GetTickCount());
    settings::load();
    readPerfSwitch();
    main::buildMenu();
    greet();
}

// One per-frame step: the name it is timed under and how it is called with the frame's clock and
// frame time. The name is matched by pointer, so each step keeps its one constant here.
struct FrameStep {
    const char* name;
    void (*run)(double now, float dt);
};

// The steps that come before the frame's two hotkeys, in their fixed order.
constexpr FrameStep kMenuSteps[] = {
    {"ui::tick", [](double now, float dt) { ui::tick(now, dt); }},
};

// Timing costs nothing while it is off: no clock is read around a step.
template <size_t N>
void runSteps(const FrameStep (&steps)[N], double now, float dt) {
    for (const FrameStep& step : steps) {
        if (!timingOn) {
            step.run(now, dt);
            continue;
        }
        const int64_t start = steadyNs();
        step.run(now, dt);
        main::perfAdd(step.name, static_cast<double>(steadyNs() - start) / 1e6);
    }
}

// Clean Recording Mode and Reload Plugins, right after the menu step has read the keys; not timed.
void frameHotkeys() {
    if (ui::hotkeyPressed(ui::HotkeyCleanRecording)) {
        main::cleanRecordingMode = !main::cleanRecordingMode;
        // Going on says nothing: the point of the mode is a clean picture.
        if (!main::cleanRecordingMode) util::notify("Clean recording mode off");
    }
    // Only the pad combo counts here: RiriVode answers its own reload key itself.
    const unsigned reloadCombo = static_cast<unsigned>(ui::hotkeyPadChord(ui::HotkeyReloadPlugins));
    if (!reloadComboLetGo) reloadComboLetGo = (ui::padButtons().buttons & reloadCombo) != reloadCombo;
    if (reloadComboLetGo && ui::hotkeyPressed(ui::HotkeyReloadPlugins)) {
        util::log("hotkeys: Reload Plugins (pad)");
        if (!ui::reloadPlugins())
            util::notify(
                "This RiriVode.dll can't reload on a pad combo: install Quorvane 0.11.0's RiriVode.dll (update.bat)");
    }
}

// One frame's work: the modules' per-frame and drawing steps in their fixed order.
void runFrame(double now, float dt) {
    if (main::unloaded) return;
    if (timingOn) window.frameStartNs = steadyNs();
    runSteps(kMenuSteps, now, dt);
    frameHotkeys();
    main::perfReport(now);
}

// Nothing may unwind into the hook; a frame that throws is logged and the next one runs as usual.
template <typename Work>
void shielded(const char* what, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        util::log("main: %s stopped on an error: %s", what, e.what());
    } catch (...) {
        util::log("main: %s stopped on an error", what);
    }
}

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

void setModuleHandle(HMODULE module) { pluginModule = module; }

HMODULE moduleHandle() { return pluginModule; }

void uiScript() {
    if (uiStarted) {
        util::log("UI script started a second time in this copy: the second one stops");
        return;
    }
    uiStarted = true;
    shielded("start-up", startUp);
    previousNow = util::nowSeconds();
    for (;;) {
        const double now = util::nowSeconds();
        const float dt = frameTime(now, previousNow);
        previousNow = now;
        if (!instance::heartbeat(now)) {
            // Another copy took the game over: wait inside acquire until this copy holds it again.
            instance::acquire();
            previousNow = util::nowSeconds();
            continue;
        }
        shielded("frame", [now, dt] { runFrame(now, dt); });
        scriptWait(0);
    }
}

float frameTime(double now, double previous) {
    const double dt = now - previous;
    if (!(dt > 0)) return 0.0f;
    return dt > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(dt);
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

bool perfOn() { return timingOn; }

void perfReport(double now) {
    if (!timingOn) return;
    const double frameMs = static_cast<double>(steadyNs() - window.frameStartNs) / 1e6;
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
