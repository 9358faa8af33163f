// The body-version tables built over a catalog of the game's full size (6,311 rows, made up here:
// the game's rows aren't in this project), as the wardrobe's frame step builds them on a script of
// the bench's own: the script's real time per frame, median and worst, the frames each build takes
// and the rows of each table. The sim's loader knows every row, for one body or both, so each row
// asks the game's item-key routine in the stand-in image. Run by hand: bench/run wardrobe [runs].
#include <windows.h>

#include <cstdio>
#include <vector>

#include "bench.h"
#include "core/hash.h"
#include "core/ririvode.h"
#include "game/metaped.h"
#include "sim.h"
#include "wardrobe/bodies.h"
#include "wardrobe/clothing.h"

namespace {

constexpr uint32_t kRows = 6311;
constexpr int kDefaultRuns = 3;
constexpr int kMostFrames = 10000;
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint32_t kKnownSize = 0x0B06D000;

struct Build {
    bool wanted = false;
    bool done = false;
};
Build build;

// The bench's script, standing for the frame step: each frame a share of both tables.
void buildScript() {
    for (;;) {
        if (build.wanted && !build.done) {
            const bool both = bodies::bodyVersionTable(0) && bodies::bodyVersionTable(1);
            if (both) build.done = true;
            else bodies::buildSome();
        }
        scriptWait(0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::countArg(argc, argv, kDefaultRuns);
    sim_reset();
    sim_setGameVersion(kKnownBuild);
    sim_setGameImage(kKnownBuild, kKnownSize);
    std::vector<clothing::CatalogItem> rows;
    const char* const texts[] = {"", "Piece"};
    for (uint32_t i = 0; i < kRows; ++i) {
        rows.push_back({0x5EED0000 + i, 0, 1, 0, static_cast<uint8_t>(i % 3), 0, 0, 0});
        sim_addMetapedItem(0x5EED0000 + i, util::joaat("tshirts"), i % 3 == 0 ? 3 : 1 + static_cast<int>(i % 2), 0);
    }
    clothing::setTables(clothing::Tables{rows, {}, texts});
    scriptRegister(GetModuleHandleW(nullptr), buildScript);
    sim_runFrames(1);
    std::printf("body-version tables: %u catalog rows, both bodies, %zu rows a frame, %d runs\n", kRows,
                bodies::kRowsPerFrame, runs);
    std::printf("%-6s %8s %12s %12s %10s\n", "run", "frames", "median ms", "worst ms", "total ms");
    for (int run = 0; run < runs; ++run) {
        bodies::resetState();
        metaped::resetState();
        build = Build{};
        build.wanted = true;
        bench::Column perFrame{"script ms", {}};
        for (int frame = 0; frame < kMostFrames && !build.done; ++frame) {
            sim_runFrames(1);
            SimFrameStats stats{};
            sim_lastFrameStats(&stats);
            perFrame.values.push_back(bench::uiScriptMs(stats));
        }
        double worst = 0, total = 0;
        for (const double ms : perFrame.values) {
            worst = ms > worst ? ms : worst;
            total += ms;
        }
        std::printf("%-6d %8zu %12.3f %12.3f %10.3f\n", run + 1, perFrame.values.size(), bench::median(perFrame.values),
                    worst, total);
    }
    std::printf("the frame goal is 1 ms: the worst row is the share of a frame a build takes\n");
    sim_reset();
    return 0;
}
