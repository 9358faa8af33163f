// Cost of the model catalogs in the real plug-in: start-up to the ready line with a 3,000-line
// peds.txt and a 400-line vehicles.txt in the data folder (beside a start with no catalog files),
// then the UI script's frame while the catalogs are checked 40 models a frame and once the check is
// done, the UI script's time and heap allocations in the start-up's frames, and models::load itself
// called in the bench's own process. The sim knows every listed model, every third one as missing. Run by hand:
// bench/run catalogs [runs].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "catalog_files.h"
#include "core/files.h"
#include "core/hash.h"
#include "game/models.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPedLines = 3000;
constexpr int kVehicleLines = 400;

using bench::Catalog;

// What the UI script spent in the frames up to the ready line.
struct StartUpFrames {
    double scriptMs = 0;
    double allocations = 0;
};

// Real milliseconds from loading the plug-in to its ready line; negative when it never came. The UI
// script's share of those frames goes to `frames` when given.
double startUpMs(const fs::path& game, HMODULE* plugin, StartUpFrames* frames = nullptr) {
    const double start = bench::realSeconds();
    *plugin = sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str());
    if (!*plugin) return -1;
    StartUpFrames spent;
    for (int frame = 0; frame < 600; ++frame) {
        if (sim_findLog(" ready (game ", 0) >= 0) {
            if (frames) *frames = spent;
            return (bench::realSeconds() - start) * 1000.0;
        }
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        spent.scriptMs += bench::uiScriptMs(stats);
        spent.allocations += stats.heapAllocations;
    }
    return -1;
}

double nextFrameScriptMs() {
    SimFrameStats stats{};
    sim_runFrames(1);
    sim_lastFrameStats(&stats);
    return bench::uiScriptMs(stats);
}

// Real milliseconds of each models::load in this process, with the files in its own data folder or
// without them.
bench::Column loadHere(const char* name, const Catalog* peds, const Catalog* vehicles, int runs) {
    bench::Column column{name, {}};
    const fs::path data = util::dataDir();
    std::error_code ignored;
    fs::remove(data / "peds.txt", ignored);
    fs::remove(data / "vehicles.txt", ignored);
    if (peds) bench::writeWhole(data / "peds.txt", peds->text);
    if (vehicles) bench::writeWhole(data / "vehicles.txt", vehicles->text);
    for (int run = 0; run < runs; ++run) {
        const double start = bench::realSeconds();
        models::load();
        column.values.push_back((bench::realSeconds() - start) * 1000.0);
    }
    fs::remove(data / "peds.txt", ignored);
    fs::remove(data / "vehicles.txt", ignored);
    return column;
}

void addModels(const Catalog& catalog, int type) {
    for (size_t i = 0; i < catalog.keys.size(); ++i)
        if (i % 3 != 2) sim_addModel(catalog.keys[i], type, type == SIM_VEHICLE && i % 20 == 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::countArg(argc, argv, 5);
    const Catalog peds = bench::pedsFile(kPedLines);
    const Catalog vehicles = bench::vehiclesFile(kVehicleLines);

    bench::Column withFiles{"with the two files", {}};
    bench::Column without{"no catalog files", {}};
    bench::Column scriptWithFiles{"with the two files", {}};
    bench::Column scriptWithout{"no catalog files", {}};
    bench::Column allocationsWithFiles{"with the two files", {}};
    bench::Column allocationsWithout{"no catalog files", {}};
    for (int run = 0; run < runs; ++run) {
        for (bench::Column* column : {&withFiles, &without}) {
            const bool files = column == &withFiles;
            const fs::path game = bench::prepareGame("catalogs", files ? &peds : nullptr, files ? &vehicles : nullptr);
            HMODULE plugin = nullptr;
            StartUpFrames frames;
            const double ms = startUpMs(game, &plugin, &frames);
            if (ms < 0) {
                std::printf("the plug-in did not start\n");
                return 1;
            }
            column->values.push_back(ms);
            (files ? scriptWithFiles : scriptWithout).values.push_back(frames.scriptMs);
            (files ? allocationsWithFiles : allocationsWithout).values.push_back(frames.allocations);
            sim_unloadPlugin(plugin);
        }
    }
    std::printf("start-up to the ready line, ms (%d runs; %d-line peds.txt, %d-line vehicles.txt)\n", runs,
                kPedLines, kVehicleLines);
    std::printf("%-28s %12s %12s\n", "", "median", "worst");
    bench::printRow(withFiles);
    bench::printRow(without);
    std::printf("\nstart-up to the ready line, UI script ms\n");
    std::printf("%-28s %12s %12s\n", "", "median", "worst");
    bench::printRow(scriptWithFiles);
    bench::printRow(scriptWithout);
    std::printf("\nstart-up to the ready line, heap allocations\n");
    std::printf("%-28s %12s %12s\n", "", "median", "worst");
    bench::printRow(allocationsWithFiles);
    bench::printRow(allocationsWithout);

    // The check: the calibration models and the listed ones known to the sim before the first frame.
    const fs::path game = bench::prepareGame("catalogs", &peds, &vehicles);
    bench::addCalibrationModels();
    addModels(peds, SIM_PED);
    addModels(vehicles, SIM_VEHICLE);
    HMODULE plugin = nullptr;
    if (startUpMs(game, &plugin) < 0) {
        std::printf("the plug-in did not start\n");
        return 1;
    }
    bench::Column checking{"checking, 40 a frame", {}};
    bench::Column done{"check done", {}};
    const int checkFrames = (kPedLines + kVehicleLines + 39) / 40;
    for (int i = 0; i < checkFrames; ++i) checking.values.push_back(nextFrameScriptMs());
    sim_runFrames(60);
    for (int i = 0; i < checkFrames; ++i) done.values.push_back(nextFrameScriptMs());
    const bool finished = sim_findLog("model check calibrated for peds", 0) >= 0;
    std::printf("\nUI script ms per frame (%d frames each)%s\n", checkFrames, finished ? "" : " (peds never calibrated)");
    std::printf("%-28s %12s %12s\n", "", "median", "worst");
    bench::printRow(checking);
    bench::printRow(done);
    sim_unloadPlugin(plugin);

    const int loads = 20 * runs;
    std::printf("\nmodels::load in this process, ms (%d loads each)\n", loads);
    std::printf("%-28s %12s %12s\n", "", "median", "worst");
    bench::printRow(loadHere("with the two files", &peds, &vehicles, loads));
    bench::printRow(loadHere("no catalog files", nullptr, nullptr, loads));
    return 0;
}
