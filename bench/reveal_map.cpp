// The cost of Reveal Map's 420,009 calls of the fog native in the simulated game: the calls made
// through the hook's call protocol (init, three pushed words, call), as the plug-in's job makes them,
// timed in real time over several runs, with the sim's count of the points it took. The plug-in's
// own loop around them adds a clock look every 64 points. Run by hand: bench/run reveal_map [runs].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench.h"
#include "core/ririvode.h"
#include "sim.h"

namespace {

constexpr uint64_t kRevealMapPoint = 0xA99134918CCB7BFDULL;
constexpr uint32_t kPauseMap = 0x36548962;
constexpr int kStep = 25;

uint64_t floatPair(float low, float high) {
    uint32_t a, b;
    std::memcpy(&a, &low, sizeof a);
    std::memcpy(&b, &high, sizeof b);
    return a | static_cast<uint64_t>(b) << 32;
}

// Every point of the map once; the points called.
int revealOnce() {
    int points = 0;
    for (int y = -8700; y <= 9600; y += kStep)
        for (int x = -10500; x <= 3800; x += kStep) {
            nativeInit(kRevealMapPoint);
            nativePush64(floatPair(static_cast<float>(x), static_cast<float>(y)));
            nativePush64(0);
            nativePush64(kPauseMap);
            nativeCall();
            ++points;
        }
    return points;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::countArg(argc, argv, 10);
    sim_reset();
    bench::Column total{"ms a reveal", {}};
    bench::Column perCall{"ns a call", {}};
    int points = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = bench::realSeconds();
        points = revealOnce();
        const double seconds = bench::realSeconds() - start;
        total.values.push_back(seconds * 1e3);
        perCall.values.push_back(seconds * 1e9 / points);
    }
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    std::printf("Reveal Map's fog native in the sim: %d points a reveal, %d runs (%d points taken)\n%-28s %12s %12s\n",
                points, runs, effects.revealedPoints, "", "median", "worst");
    bench::printRow(total);
    bench::printRow(perCall);
    return 0;
}
