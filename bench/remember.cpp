// Cost of the restore Remember Options makes 5 s after the player exists, in the real plug-in: the
// UI script's time and heap allocations in the frames from 5 s after the player's ped appears to the
// frame that logs the restore's end, with five options stored for four Player pages (one a Wanted
// Level row kept under the Player page's key), beside a start with nothing stored. The ped appears
// 2 s in, so the restore's frames are none of the one-copy check's module walks (the first frame,
// +5 s, +30 s). Then the steady captures (a read of every remembered row every 3 s, nothing changed)
// in the frames from the restore's end to 29 s: the worst frame's heap allocations and all of them.
// Run by hand: bench/run remember [runs].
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
constexpr int kPlayerFromFrame = 2 * kFramesPerSecond;
constexpr int kRestoreAfterFrames = 5 * kFramesPerSecond;
constexpr int kMostFrames = 20 * kFramesPerSecond;
// The captures are measured up to here, short of the module walk at +30 s.
constexpr int kCapturesUntilFrame = 29 * kFramesPerSecond;
constexpr const char* kStored =
    "remember.player.God Mode=1\nremember.wanted.Never Wanted=1\nremember.player.Police Ignore You=1\n"
    "remember.player.Unlimited Stamina=1\nremember.player.Run Speed=2.0000\n";

struct Pass {
    bench::Column script{"UI script ms", {}};
    bench::Column allocations{"heap allocations", {}};
    bench::Column frames{"frames", {}};
    bench::Column total{"heap allocations, all", {}};
    bench::Column captureWorst{"worst frame's allocations", {}};
    bench::Column captureTotal{"heap allocations, all", {}};
};

// One start: the restore's frames measured and added to the pass; false when it never came.
bool measure(const char* settings, Pass* pass) {
    const fs::path game = bench::freshGame("remember", settings);
    const int start = static_cast<int>(sim_frameIndex());
    sim_setPlayerFromFrame(static_cast<uint64_t>(start + kPlayerFromFrame));
    if (!sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str())) return false;
    sim_runFrames(kPlayerFromFrame + kRestoreAfterFrames);
    int frames = 0;
    double total = 0;
    bool ended = false;
    while (frames < kMostFrames && !ended) {
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        pass->script.values.push_back(bench::uiScriptMs(stats));
        pass->allocations.values.push_back(stats.heapAllocations);
        ++frames;
        total += stats.heapAllocations;
        ended = sim_findLog(" option(s) restored", 0) >= 0;
    }
    pass->frames.values.push_back(frames);
    pass->total.values.push_back(total);
    double worst = 0;
    total = 0;
    while (ended && static_cast<int>(sim_frameIndex()) - start < kCapturesUntilFrame) {
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        worst = std::max(worst, static_cast<double>(stats.heapAllocations));
        total += stats.heapAllocations;
    }
    pass->captureWorst.values.push_back(worst);
    pass->captureTotal.values.push_back(total);
    sim_unloadAllPlugins();
    sim_reset();
    return ended;
}

void print(const char* title, const Pass& pass) {
    std::printf("\n%s\n%-28s %12s %12s\n", title, "restore", "median", "worst");
    for (const bench::Column* column : {&pass.script, &pass.allocations, &pass.frames, &pass.total})
        bench::printRow(*column);
    std::printf("%-28s %12s %12s\n", "captures, restore's end-29 s", "median", "worst");
    for (const bench::Column* column : {&pass.captureWorst, &pass.captureTotal}) bench::printRow(*column);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::countArg(argc, argv, 5);
    std::printf("Quorvane Remember Options restore and capture bench (%d runs each; per frame unless \"all\", over "
                "runs for the captures)\n",
                runs);
    Pass none, five;
    for (int run = 0; run < runs; ++run) {
        if (!measure("", &none) || !measure(kStored, &five)) {
            std::printf("the restore never came\n");
            return 1;
        }
    }
    print("nothing stored", none);
    print("five options stored for four Player pages", five);
    return 0;
}
