// Frame cost of the player's effects: the closed-menu frame with God Mode, Never Wanted and Run
// Speed on (the player sprinting on the sim's physics, so the run controller pushes every frame)
// beside the same frame with every effect off. Each row is the UI script's time, native calls and
// heap allocations per frame. The effects come on the way a user's last run would bring them:
// Remember Options puts them back 5 s after start. Run by hand: bench/run player [frames].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 60;
// Past the restore (5 s) and the one-copy check's scans of the first 30 s.
constexpr int kSettleFrames = 35 * kFramesPerSecond;

struct Pass {
    bench::Column script{"UI script ms", {}};
    bench::Column natives{"native calls", {}};
    bench::Column allocations{"heap allocations", {}};
};

Pass measure(const char* name, const char* settings, int frames) {
    const fs::path game = bench::freshGame("player", settings);
    Pass pass;
    if (!sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str())) {
        std::printf("%s: could not load Quorvane.asi\n", name);
        return pass;
    }
    const Entity ped = sim_playerPed();
    sim_setPedKinematic(ped, 1);
    sim_setPedGait(ped, SIM_GAIT_SPRINT);
    sim_runFrames(kSettleFrames);
    for (int i = 0; i < frames; ++i) {
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        // The frames of the module scan (every 120 s) are the one-copy check's, not the player's.
        if (stats.toolhelpCalls > 0) continue;
        pass.script.values.push_back(stats.scripts > 0 ? stats.scriptMs[0] : 0);
        pass.natives.values.push_back(stats.nativeCalls);
        pass.allocations.values.push_back(stats.heapAllocations);
    }
    sim_unloadAllPlugins();
    sim_reset();
    return pass;
}

void print(const char* title, const Pass& pass) {
    std::printf("\n%s\n%-28s %12s %12s\n", title, "per frame", "median", "worst");
    for (const bench::Column* column : {&pass.script, &pass.natives, &pass.allocations}) bench::printRow(*column);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    std::printf("Quorvane player effects bench (%d frames each, menu closed)\n", frames);
    print("every player effect off", measure("off", "", frames));
    print("God Mode, Never Wanted and Run Speed 2x on",
          measure("on",
                  "remember.player.God Mode=1\nremember.wanted.Never Wanted=1\n"
                  "remember.player.Run Speed=2.0000\n",
                  frames));
    return 0;
}
