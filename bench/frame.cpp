// Frame cost of the plug-in with the menu closed: time of the UI script, native calls, draw calls and
// heap allocations per frame, and the start-up time to the ready line. Run by hand: bench/frame [frames].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const fs::path game = bench::binDir() / "bench" / "frame";
    std::error_code ignored;
    fs::remove_all(game, ignored);
    fs::create_directories(game / "mods");
    fs::copy_file(bench::binDir() / "Quorvane.asi", game / "mods" / "Quorvane.asi");
    sim_reset();
    sim_setGameFolder((game.wstring() + L"\\").c_str());

    const double loadStart = bench::realSeconds();
    HMODULE plugin = sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str());
    if (!plugin) {
        std::printf("could not load Quorvane.asi\n");
        return 1;
    }
    int startFrames = 0;
    while (sim_findLog(" ready (game ", 0) < 0 && startFrames < 600) {
        sim_runFrames(1);
        ++startFrames;
    }
    const double startUpMs = (bench::realSeconds() - loadStart) * 1000.0;

    bench::Column script{"UI script ms", {}}, natives{"native calls", {}}, draws{"draw calls", {}},
        allocations{"heap allocations", {}};
    for (int i = 0; i < frames; ++i) {
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        script.values.push_back(stats.scripts > 0 ? stats.scriptMs[0] : 0);
        natives.values.push_back(stats.nativeCalls);
        draws.values.push_back(stats.drawCalls);
        allocations.values.push_back(stats.heapAllocations);
    }

    std::printf("Quorvane frame bench: %d frames, menu closed\n", frames);
    std::printf("%-28s %12s %12s\n", "per frame", "median", "max");
    for (bench::Column* column : {&script, &natives, &draws, &allocations}) bench::printRow(*column);
    std::printf("%-28s %12.1f ms (%d frames)\n", "start-up to the ready line", startUpMs, startFrames);
    sim_unloadPlugin(plugin);
    return 0;
}
