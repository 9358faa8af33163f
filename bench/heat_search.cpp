// The heat search over the sim's memory: how long it takes and how much of each frame it holds while
// it gives the frame back every 4 ms. The search (heat::findRecords) runs on a script of the bench's
// own, the way the worker job runs it, over the process's private memory: the sim's, wine's and a
// stretch the bench fills to stand for the game's heap, with police records and decoys in it. The
// bench is not on the sim's virtual clock, so the search's 4 ms are real ones. Each row is a run's
// frames: the script's real time per frame (median and worst), the frames the search spread over and
// its total time. Run by hand: bench/run heat_search [heap MB] [runs].
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench.h"
#include "core/ririvode.h"
#include "player/heat.h"
#include "sim.h"

namespace {

constexpr int kDefaultHeapMb = 512;
constexpr int kDefaultRuns = 5;
constexpr int kRecords = 6;
constexpr int kMostFrames = 100000;

struct Search {
    bool wanted = false;
    bool done = false;
    int found = 0;
    double seconds = 0;
};
Search search;

// The bench's script: one search each time the bench asks for one.
void searchScript() {
    for (;;) {
        if (search.wanted) {
            search.wanted = false;
            void* out[heat::kMostRecords];
            const double start = bench::realSeconds();
            search.found = heat::findRecords(out, heat::kMostRecords);
            search.seconds = bench::realSeconds() - start;
            search.done = true;
        }
        scriptWait(0);
    }
}

// A heap of the game's size: committed, written, with words that look like anything but a record.
void* fillHeap(size_t bytes) {
    auto* heap = static_cast<uint32_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!heap) return nullptr;
    uint32_t word = 0x2545F491;
    for (size_t i = 0; i < bytes / 4; ++i) {
        word ^= word << 13;
        word ^= word >> 17;
        word ^= word << 5;
        heap[i] = word;
    }
    return heap;
}

}  // namespace

int main(int argc, char** argv) {
    const int heapMb = argc > 1 ? std::atoi(argv[1]) : kDefaultHeapMb;
    const int runs = argc > 2 ? std::atoi(argv[2]) : kDefaultRuns;
    sim_reset();
    void* heap = fillHeap(static_cast<size_t>(heapMb) << 20);
    if (!heap) {
        std::printf("could not commit %d MB\n", heapMb);
        return 1;
    }
    for (int i = 0; i < kRecords; ++i) {
        sim_addPoliceRecord(1 + i % 6, SIM_POLICE_RECORD, 0x1000);
        sim_addPoliceRecord(3, SIM_DECOY_SECOND_COUNTER, 0x2000);
    }
    scriptRegister(GetModuleHandleW(nullptr), searchScript);
    sim_runFrames(1);
    std::printf("heat search: %d MB heap, %d records, %d runs\n", heapMb, kRecords, runs);
    std::printf("%-8s %8s %8s %12s %12s %10s\n", "run", "found", "frames", "median ms", "worst ms", "total s");
    for (int run = 0; run < runs; ++run) {
        search = Search{};
        search.wanted = true;
        bench::Column perFrame{"script ms", {}};
        for (int frame = 0; frame < kMostFrames && !search.done; ++frame) {
            sim_runFrames(1);
            SimFrameStats stats{};
            sim_lastFrameStats(&stats);
            perFrame.values.push_back(bench::uiScriptMs(stats));
        }
        double worst = 0;
        for (const double ms : perFrame.values) worst = ms > worst ? ms : worst;
        std::printf("%-8d %8d %8zu %12.3f %12.3f %10.3f\n", run + 1, search.found, perFrame.values.size(),
                    bench::median(perFrame.values), worst, search.seconds);
    }
    std::printf("a frame at 60 fps is 16.7 ms: the worst row is the share a player would feel\n");
    VirtualFree(heap, 0, MEM_RELEASE);
    sim_reset();
    return 0;
}
