#pragma once
// What every benchmark program shares: a real clock, the folder of the build, a fresh game folder,
// and a median/max row.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

// A fresh game folder bench\<name>\ with mods\Quorvane.asi, the sim reset and set to it; the
// plug-in's path.
inline std::filesystem::path prepareGame(const char* name) {
    const std::filesystem::path game = binDir() / "bench" / name;
    std::error_code ignored;
    std::filesystem::remove_all(game, ignored);
    std::filesystem::create_directories(game / "mods");
    std::filesystem::copy_file(binDir() / "Quorvane.asi", game / "mods" / "Quorvane.asi");
    sim_reset();
    sim_setGameFolder((game.wstring() + L"\\").c_str());
    return game / "mods" / "Quorvane.asi";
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

}  // namespace bench
