// The police siren's memory search over the sim's memory: how much of each frame it holds while it
// gives the frame back every 8 MB read. The job runs on the worker script in the bench's own process
// (siren::add, as the row does) against the stand-in game with its part definitions kept apart from
// the catalog, the four siren parts lying past `lead` MB of the game's heap filler near the car's own
// parts, so the search reads all of it first. The bench is not on the sim's virtual clock: the times
// are real ones. Each row is a run's frames: the worker script's real time per frame (median and
// worst), the frames the job spread over and its total time. Run by hand: bench/run siren_search
// [lead MB] [runs].
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/ririvode.h"
#include "game/vmods.h"
#include "sim.h"
#include "vehicles/siren.h"

namespace {

constexpr int kDefaultLeadMb = 256;
constexpr int kDefaultRuns = 5;
constexpr int kMostFrames = 100000;
constexpr uint32_t kBumper = 0x00B0B0B0;
constexpr int64_t kMegabyte = 1 << 20;

SimModItem part(uint32_t item, uint32_t slot) {
    SimModItem entry{};
    entry.item = item;
    entry.slot = slot;
    entry.modItem = 1;
    return entry;
}

}  // namespace

int main(int argc, char** argv) {
    const int leadMb = argc > 1 ? std::atoi(argv[1]) : kDefaultLeadMb;
    const int runs = argc > 2 ? std::atoi(argv[2]) : kDefaultRuns;
    sim_reset();
    SimModItem catalog[siren::kPartCount + 1] = {part(kBumper, 0xB0B0)};
    for (int i = 0; i < siren::kPartCount; ++i) catalog[i + 1] = part(siren::kParts[i], 0x51E100 + i);
    sim_setModCatalog(catalog, siren::kPartCount + 1);
    sim_setPartDefinitions(SIM_DEFINITIONS_APART);
    if (!sim_movePartDefinitions(siren::kParts, siren::kPartCount, 16 * kMegabyte,
                                 static_cast<uint32_t>(leadMb) * static_cast<uint32_t>(kMegabyte))) {
        std::printf("could not lay out %d MB\n", leadMb);
        return 1;
    }
    scriptRegister(GetModuleHandleW(nullptr), jobs::workerScript);
    sim_runFrames(1);
    std::printf("siren search: %d MB of the game's heap before the definitions, %d runs\n", leadMb, runs);
    std::printf("%-8s %8s %8s %12s %12s %10s\n", "run", "parts", "frames", "median ms", "worst ms", "total s");
    for (int run = 0; run < runs; ++run) {
        siren::resetState();
        vmods::resetState();
        const Vec3 at{10, 10, 30, 0};
        const Entity car = sim_addEntity(SIM_VEHICLE, util::murmurLower("banshee"), &at, 0);
        sim_setVehicleFitted(car, &kBumper, 1);
        bench::Column perFrame{"script ms", {}};
        const double start = bench::realSeconds();
        siren::add(car);
        for (int frame = 0; frame < kMostFrames && (siren::busy() || jobs::busy()); ++frame) {
            sim_runFrames(1);
            SimFrameStats stats{};
            sim_lastFrameStats(&stats);
            perFrame.values.push_back(bench::uiScriptMs(stats));
        }
        const double seconds = bench::realSeconds() - start;
        uint32_t items[16];
        const int on = sim_vehicleFitted(car, items, 16) - 1;
        double worst = 0;
        for (const double ms : perFrame.values) worst = ms > worst ? ms : worst;
        std::printf("%-8d %8d %8zu %12.3f %12.3f %10.3f\n", run + 1, on, perFrame.values.size(),
                    bench::median(perFrame.values), worst, seconds);
        sim_removeEntity(car);
    }
    std::printf("a frame at 60 fps is 16.7 ms: the worst row is the share a player would feel\n");
    sim_reset();
    return 0;
}
