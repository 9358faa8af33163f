// Cost of the user's files that grow without a bound, in the bench's own process: locations.txt's
// load with 100,000 places in as many regions, districts and categories beside 100,000 in ten of
// each, then with 20,000 lines of locations_fixes.txt; and Save Current Vehicle over 200 slots of
// vehicles_saved.ini with only the last one free (the search for it, the capture and the write).
// Run by hand: bench/run user_files [runs].
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "core/files.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "sim.h"
#include "travel/locations.h"
#include "vehicles/savedvehicles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPlaces = 100000;
constexpr int kFixLines = 20000;
constexpr int kSavedSlots = 200;

// One place line; `groups` regions, districts and categories in all (0: one of each per place).
std::string placeLine(int index, int groups) {
    const int group = groups ? index % groups : index;
    return util::formatPlain("p%d|%d|%d|0|Region %d|District %d|Category %d||Place %d", index, index % 9000,
                             index % 7000, group, group, group, index);
}

std::vector<std::string> placeLines(int groups) {
    std::vector<std::string> lines;
    lines.reserve(kPlaces);
    for (int i = 0; i < kPlaces; ++i) lines.push_back(placeLine(i, groups));
    return lines;
}

bench::Column timeLoads(const char* name, const std::vector<std::string>& places, const std::vector<std::string>& fixes,
                        int runs) {
    bench::Column column{name, {}};
    for (int run = 0; run < runs; ++run) {
        const double start = bench::realSeconds();
        locations::loadLines(places, fixes);
        column.values.push_back((bench::realSeconds() - start) * 1000.0);
    }
    return column;
}

// vehicles_saved.ini with every slot but the last one used.
std::string savedFile() {
    std::string text = "count=200\n";
    for (int slot = 1; slot < kSavedSlots; ++slot)
        text += util::formatPlain("slot.%d=Car %d|tailgater|00000000000%05X|4B170001|00000000|-1.00|C0FFEE:1A000002|"
                                  "1A000002,1A000009\n",
                                  slot, slot, slot);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::countArg(argc, argv, 3);
    sim_reset();

    const std::vector<std::string> distinct = placeLines(0);
    const std::vector<std::string> grouped = placeLines(10);
    std::vector<std::string> fixes;
    for (int i = 0; i < kFixLines; ++i) fixes.push_back(util::formatPlain("p%d|%d|%d|30", i * 5, i % 9000, i % 7000));
    std::printf("locations::loadLines, ms (%d runs; %d places)\n", runs, kPlaces);
    std::printf("%-36s %12s %12s\n", "", "median", "worst");
    bench::printRow(timeLoads("each place its own region", distinct, {}, runs), 36);
    bench::printRow(timeLoads("ten regions", grouped, {}, runs), 36);
    bench::printRow(timeLoads("own regions, 20,000 fix lines", distinct, fixes, runs), 36);
    locations::resetState();

    const Vec3 at{10, 10, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0x1234, &at, 0);
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    const fs::path path = savedvehicles::filePath();
    const std::string file = savedFile();
    bench::Column saves{"Save Current Vehicle", {}};
    for (int run = 0; run < 10 * runs; ++run) {
        bench::writeWhole(path, file);
        savedvehicles::resetState();
        const double start = bench::realSeconds();
        savedvehicles::saveCurrent(0, false);
        saves.values.push_back((bench::realSeconds() - start) * 1000.0);
    }
    util::Settings saved;
    saved.load(path);
    const bool tookTheLast = !saved.get("slot.200", "").empty();
    std::error_code ignored;
    fs::remove(path, ignored);
    std::printf("\nSave Current Vehicle, ms (%d saves; %d slots, the last one free)%s\n", 10 * runs, kSavedSlots,
                tookTheLast ? "" : " (slot 200 was not taken)");
    std::printf("%-36s %12s %12s\n", "", "median", "worst");
    bench::printRow(saves, 36);
    return 0;
}
