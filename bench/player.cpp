// Frame cost of the player's effects: the closed-menu frame with God Mode, Never Wanted and Run
// Speed on (the player sprinting on the sim's physics, so the run controller pushes every frame)
// beside the same frame with every effect off. Each row is the UI script's time, native calls and
// heap allocations per frame. The effects come on the way a user's last run would bring them:
// Remember Options puts them back 5 s after start. Run by hand: bench/run player [frames].
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench.h"
#include "sim.h"

namespace {

constexpr int kFramesPerSecond = 60;
// Past the restore (5 s) and the one-copy check's scans of the first 30 s.
constexpr int kSettleFrames = 35 * kFramesPerSecond;

bench::ClosedFrames measure(const char* name, const char* settings, int frames) {
    bench::ClosedFrames pass;
    if (!bench::loadFreshGame("player", name, settings)) return pass;
    const Entity ped = sim_playerPed();
    sim_setPedKinematic(ped, 1);
    sim_setPedGait(ped, SIM_GAIT_SPRINT);
    sim_runFrames(kSettleFrames);
    bench::measureClosedFrames(frames, pass);
    bench::endGame();
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = bench::countArg(argc, argv, 600);
    std::printf("Quorvane player effects bench (%d frames each, menu closed)\n", frames);
    bench::printClosedFrames("every player effect off", measure("off", "", frames));
    bench::printClosedFrames("God Mode, Never Wanted and Run Speed 2x on",
                             measure("on",
                                     "remember.player.God Mode=1\nremember.wanted.Never Wanted=1\n"
                                     "remember.player.Run Speed=2.0000\n",
                                     frames));
    return 0;
}
