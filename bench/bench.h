#pragma once
// What every benchmark program shares: a real clock, the folder of the build, the count asked for on
// the command line, a frame's script and own times, a fresh game folder for the plug-in, a median/max
// row and the rows of closed-menu frames.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sim.h"

namespace bench {

// Seconds of real time (the benchmark itself is never on the sim's virtual clock).
inline double realSeconds() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The folder of the running benchmark, where the build puts the plug-in and the sim.
inline std::filesystem::path binDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

// The count the first argument asks for, at least 1; the fallback when none is given.
inline int countArg(int argc, char** argv, int fallback) {
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

inline bool writeWhole(const std::filesystem::path& path, const std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// The models the plug-in's model check asks the game for first: a game answers them, so the check
// calibrates and ends, and a closed frame in the steady state asks nothing of the models.
constexpr ModelKey kCalibrationVehicle = 0x4A107770FE63D53AULL;
constexpr ModelKey kCalibrationPed = 0x6B13B6B43F959856ULL;
inline void addCalibrationModels() {
    sim_addModel(kCalibrationVehicle, SIM_VEHICLE, 0, 0);
    sim_addModel(kCalibrationPed, SIM_PED, 0, 0);
}

// The UI script's time in a frame's stats, 0 when no script ran.
inline double uiScriptMs(const SimFrameStats& stats) { return stats.scripts > 0 ? stats.scriptMs[0] : 0; }

// Our own work in it: the UI script's time less the toolhelp calls' and the hook's calls' (natives,
// drawing, log lines).
inline double ownMs(const SimFrameStats& stats) {
    return stats.scripts > 0 ? stats.scriptMs[0] - stats.toolhelpMs - stats.hookMs[0] : 0;
}

// A fresh game folder bench\<name> with the plug-in and, when given, its settings.ini; the sim
// reset and playing there.
inline std::filesystem::path freshGame(const char* name, const char* settings) {
    const std::filesystem::path game = binDir() / "bench" / name;
    std::error_code ignored;
    std::filesystem::remove_all(game, ignored);
    std::filesystem::create_directories(game / "mods" / "Quorvane");
    std::filesystem::copy_file(binDir() / "Quorvane.asi", game / "mods" / "Quorvane.asi");
    if (settings) writeWhole(game / "mods" / "Quorvane" / "settings.ini", settings);
    sim_reset();
    sim_setGameFolder((game.wstring() + L"\\").c_str());
    return game;
}

// A fresh game folder bench\<folder> (freshGame) with the plug-in loaded from it; false, with a line
// naming the run, when it doesn't load.
inline bool loadFreshGame(const char* folder, const char* name, const char* settings) {
    const std::filesystem::path game = freshGame(folder, settings);
    if (sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str())) return true;
    std::printf("%s: could not load Quorvane.asi\n", name);
    return false;
}

// Unloads the plug-in and resets the sim, so the next run starts as the first did.
inline void endGame() {
    sim_unloadAllPlugins();
    sim_reset();
}

struct Column {
    const char* name;
    std::vector<double> values;
};

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints "name  median  max" of the column's values.
inline void printRow(const Column& column, int nameWidth = 28) {
    const std::vector<double>& v = column.values;
    const double worst = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    std::printf("%-*s %12.4f %12.4f\n", nameWidth, column.name, median(v), worst);
}

// The UI script's time, native calls and heap allocations of closed-menu frames.
struct ClosedFrames {
    Column script{"UI script ms", {}};
    Column natives{"native calls", {}};
    Column allocations{"heap allocations", {}};
};

// Runs the frames and keeps each one's row, leaving out the frames of the one-copy check's module scan
// (every 120 s), which are that check's, not the feature's.
inline void measureClosedFrames(int frames, ClosedFrames& pass) {
    for (int i = 0; i < frames; ++i) {
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        if (stats.toolhelpCalls > 0) continue;
        pass.script.values.push_back(uiScriptMs(stats));
        pass.natives.values.push_back(stats.nativeCalls);
        pass.allocations.values.push_back(stats.heapAllocations);
    }
}

inline void printClosedFrames(const char* title, const ClosedFrames& pass) {
    std::printf("\n%s\n%-28s %12s %12s\n", title, "per frame", "median", "worst");
    for (const Column* column : {&pass.script, &pass.natives, &pass.allocations}) printRow(*column);
}

}  // namespace bench
