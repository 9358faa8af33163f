// What loading and unloading the plug-in leaves on the heap: the plug-in loaded into the simulated
// game, run for some frames and unloaded, again and again, with the busy bytes and blocks of every
// heap of the process counted between cycles. The first cycles settle the sim's and the system's
// own first-use allocations; the growth per cycle is taken over the cycles after them, and the block
// sizes that the last cycle left behind are listed, largest first. Run by hand:
// bench/run reload [cycles] [frames].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSettleCycles = 5;
constexpr size_t kMostHeaps = 256;
constexpr size_t kBlocksListed = 24;
constexpr size_t kPeekChars = 60;

// A block of a heap. The snapshots live outside every heap, so that taking one changes none.
struct Block {
    const void* at;
    size_t size;
};
constexpr size_t kMostBlocks = 1 << 18;
Block blocksBefore[kMostBlocks], blocksAfter[kMostBlocks];

struct HeapCount {
    size_t bytes = 0;
    size_t blocks = 0;
};

// Sums the busy blocks of every heap of the process, keeping them in `into` (sorted) when it isn't null.
HeapCount countHeaps(Block* into) {
    HeapCount count;
    HANDLE heaps[kMostHeaps];
    const DWORD found = std::min<DWORD>(GetProcessHeaps(kMostHeaps, heaps), kMostHeaps);
    for (DWORD i = 0; i < found; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
            if (into && count.blocks < kMostBlocks) into[count.blocks] = {entry.lpData, entry.cbData};
            count.bytes += entry.cbData;
            ++count.blocks;
        }
        HeapUnlock(heaps[i]);
    }
    if (into)
        std::sort(into, into + std::min(count.blocks, kMostBlocks),
                  [](const Block& a, const Block& b) { return a.at < b.at; });
    return count;
}

bool cycle(const fs::path& plugin, int frames) {
    HMODULE module = sim_loadPlugin(plugin.c_str());
    if (!module) return false;
    sim_runFrames(frames);
    sim_unloadPlugin(module);
    // The sim's transcript keeps every line logged: not the plug-in's.
    sim_clearTranscript();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = bench::countArg(argc, argv, 120);
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const fs::path plugin = bench::freshGame("reload", nullptr) / "mods" / "Quorvane.asi";
    std::printf("Quorvane load/unload bench (%d cycles of load, %d frames, unload; %d settle first)\n", cycles, frames,
                kSettleCycles);
    for (int i = 0; i < kSettleCycles; ++i)
        if (!cycle(plugin, frames)) {
            std::printf("could not load Quorvane.asi\n");
            return 1;
        }
    const HeapCount start = countHeaps(nullptr);
    HeapCount beforeLast = start;
    for (int i = 0; i < cycles; ++i) {
        if (i == cycles - 1) beforeLast = countHeaps(blocksBefore);
        cycle(plugin, frames);
    }
    const HeapCount end = countHeaps(blocksAfter);
    const double bytesPerCycle = (static_cast<double>(end.bytes) - static_cast<double>(start.bytes)) / cycles;
    const double blocksPerCycle = (static_cast<double>(end.blocks) - static_cast<double>(start.blocks)) / cycles;
    std::printf("\n%-28s %14s %14s\n", "busy heap", "bytes", "blocks");
    std::printf("%-28s %14zu %14zu\n", "after the settling cycles", start.bytes, start.blocks);
    std::printf("%-28s %14zu %14zu\n", "after the measured cycles", end.bytes, end.blocks);
    std::printf("%-28s %14.0f %14.1f\n", "growth per cycle", bytesPerCycle, blocksPerCycle);
    std::vector<Block> left;
    const Block* const beforeEnd = blocksBefore + std::min(beforeLast.blocks, kMostBlocks);
    for (size_t i = 0; i < std::min(end.blocks, kMostBlocks); ++i) {
        const Block& block = blocksAfter[i];
        const Block* same = std::lower_bound(static_cast<const Block*>(blocksBefore), beforeEnd, block,
                                             [](const Block& a, const Block& b) { return a.at < b.at; });
        if (same == beforeEnd || same->at != block.at || same->size != block.size) left.push_back(block);
    }
    std::sort(left.begin(), left.end(), [](const Block& a, const Block& b) { return a.size > b.size; });
    // What a block holds, as far as it reads as text (ASCII, or UTF-16 with its zeros left out): it
    // often names its owner.
    std::printf("\nblocks the last cycle left, largest first\n%-12s %s\n", "bytes", "first bytes as text");
    for (size_t i = 0; i < left.size() && i < kBlocksListed; ++i) {
        const auto* bytes = static_cast<const unsigned char*>(left[i].at);
        std::string text;
        for (size_t at = 0; at < left[i].size && text.size() < kPeekChars; ++at)
            if (bytes[at] >= 0x20 && bytes[at] < 0x7F)
                text += static_cast<char>(bytes[at]);
            else if (bytes[at] != 0 && !text.empty() && text.back() != '.')
                text += '.';
        std::printf("%-12zu %s\n", left[i].size, text.c_str());
    }
    sim_reset();
    return 0;
}
