// The menu's own cost on real pages: the plug-in in the simulated game with the menu closed, open on
// the Player page and open on the Settings page as a user finds them, then the Diagnostics page
// (27 rows of values) with a theme that shows 20 rows at once. Each row is per frame, median and worst: the UI script's own
// work (its time less the time inside the hook's native and drawing calls), the native calls, the
// player ped asks among them, the draw calls and the heap allocations; past the first 35 s and
// without the module-scan frames. Then the first openings of the Mod Shop, Saved Vehicles and Auto
// Drive pages, each after a start of its own, and a Saved Vehicles slot of 1,000 parts put on the car
// the player sits in. Run by hand: bench/run pages [frames].
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "game/natives/player.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 60;
// Past the one-copy check's scans of the first 30 s and the restore of Remember Options.
constexpr int kSettleFrames = 35 * kFramesPerSecond;
// An opened page has slid in and settled its caches well within this.
constexpr int kOpenFrames = 60;
// More taps than the main page holds rows.
constexpr int kMostRows = 40;

struct Pass {
    bench::Column own{"own work us", {}};
    bench::Column script{"UI script us", {}};
    bench::Column natives{"native calls", {}};
    bench::Column playerPed{"  of them the player ped", {}};
    bench::Column draws{"draw calls", {}};
    bench::Column allocations{"heap allocations", {}};
};

Pass measure(int frames) {
    Pass pass;
    for (int i = 0; i < frames; ++i) {
        const uint64_t pedAsks = sim_nativeCallsOf(natives::player::kPlayerPed);
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        // The frames of the module scan (every 120 s) are the one-copy check's, not the menu's.
        if (stats.toolhelpCalls > 0 || stats.scripts == 0) continue;
        pass.own.values.push_back(bench::ownMs(stats) * 1000.0);
        pass.script.values.push_back(bench::uiScriptMs(stats) * 1000.0);
        pass.natives.values.push_back(stats.nativeCalls);
        pass.playerPed.values.push_back(static_cast<double>(sim_nativeCallsOf(natives::player::kPlayerPed) - pedAsks));
        pass.draws.values.push_back(stats.drawCalls);
        pass.allocations.values.push_back(stats.heapAllocations);
    }
    return pass;
}

void print(const char* title, int frames, const Pass& pass) {
    std::printf("\n%s (%d frames)\n%-28s %12s %12s\n", title, frames, "per frame", "median", "worst");
    for (const bench::Column* column :
         {&pass.own, &pass.script, &pass.natives, &pass.playerPed, &pass.draws, &pass.allocations})
        bench::printRow(*column);
}

std::string hex(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

void tapKey(DWORD vk) {
    sim_keyDown(vk);
    sim_runFrames(1);
    sim_keyUp(vk);
    sim_runFrames(1);
}

// The last frame's left-aligned texts that read the label, and where the selected row's label is.
bool rowDrawn(const char* label, bool* selected, bool* above) {
    const SimDraw* found = nullptr;
    std::vector<const SimDraw*> column;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && std::string(label) == at->text) found = at;
    }
    if (!found) return false;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && at->size == found->size && std::fabs(at->x - found->x) < 0.01f)
            column.push_back(at);
    }
    float left = found->x;
    for (const SimDraw* at : column) left = std::min(left, at->x);
    // The selected row's label sits a few pixels right of the others'.
    const SimDraw* chosen = column.size() == 1 ? column.front() : nullptr;
    for (const SimDraw* at : column)
        if (at->x > left + 0.0001f) chosen = at;
    *selected = chosen == found;
    *above = chosen && found->y < chosen->y;
    return true;
}

// Our own work in the frames from Enter's on until the page opened has settled: the worst frame,
// which one it was (1: the frame of the key going down) and all of them together.
struct Opening {
    double worstUs = 0;
    int worstAt = 0;
    double allUs = 0;

    void add(int at) {
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        const double us = bench::ownMs(stats) * 1000.0;
        allUs += us;
        if (us <= worstUs) return;
        worstUs = us;
        worstAt = at;
    }
};

// Enter on the selected row and the frames after it, each frame's own work into the opening.
Opening enterMeasured() {
    Opening opening;
    sim_keyDown(VK_RETURN);
    sim_runFrames(1);
    opening.add(1);
    sim_keyUp(VK_RETURN);
    for (int frame = 2; frame <= kOpenFrames + 1; ++frame) {
        sim_runFrames(1);
        opening.add(frame);
    }
    return opening;
}

// Selects the row of that label on the page shown.
bool selectRow(const char* label) {
    for (int taps = 0; taps <= kMostRows; ++taps) {
        bool selected = false, above = false;
        const bool drawn = rowDrawn(label, &selected, &above);
        if (drawn && selected) return true;
        tapKey(drawn && above ? VK_UP : VK_DOWN);
    }
    std::printf("no row \"%s\" on the page shown\n", label);
    return false;
}

// Selects the row of that label on the page shown and opens it with Enter, measured when asked.
bool openRow(const char* label, Opening* measured = nullptr) {
    if (!selectRow(label)) return false;
    if (measured) {
        *measured = enterMeasured();
        return true;
    }
    tapKey(VK_RETURN);
    sim_runFrames(kOpenFrames);
    return true;
}

// The first openings' game: the player at the wheel of a car whose kit lists kOpenSlots slots of
// kOpenPartsPerSlot parts, vehicle_parts.txt naming them all, vehicle_model_parts.txt listing the
// model's parts and vehicles_saved.ini holding kOpenSavedSlots such cars, as a user who filled the
// files has them (the bench's own made-up hashes, no game data).
constexpr int kOpenSlots = 40;
constexpr int kOpenPartsPerSlot = 8;
constexpr int kOpenSavedSlots = 10;
constexpr uint32_t kOpenKit = 0xBE0C0001;
// Starts of the plug-in for each page's first opening: a loaded machine can stretch any one frame.
constexpr int kOpeningStarts = 5;

uint32_t openSlot(int slot) { return 0xBE000000u + static_cast<uint32_t>(slot); }
uint32_t openPart(int slot, int part) { return 0xBE100000u + static_cast<uint32_t>(slot * 16 + part); }

void writeOpeningFiles(const fs::path& data) {
    std::string names = "# the bench's own slots and parts\n";
    std::string modelParts = "buffalo|";
    std::string pairs, loose;
    for (int slot = 0; slot < kOpenSlots; ++slot) {
        const char* group = slot % 3 == 0 ? "Performance" : slot % 3 == 1 ? "Body" : "Lights";
        names += "S|" + hex(openSlot(slot)) + "|" + group + "|Bench Slot " + std::to_string(slot) + "\n";
        for (int part = 0; part < kOpenPartsPerSlot; ++part)
            names += "P|" + hex(openPart(slot, part)) + "|Bench Part " + std::to_string(slot) + "." +
                     std::to_string(part) + "\n";
        modelParts += (slot ? "," : "") + hex(openPart(slot, kOpenPartsPerSlot - 1));
        pairs += (slot ? "," : "") + hex(openSlot(slot)) + ":" + hex(openPart(slot, 1));
        loose += (slot ? "," : "") + hex(openPart(slot, 1));
    }
    names += "K|buffalo|" + hex(kOpenKit) + "|Bench Version|1FD2CC6C\n";
    std::string saved = "count=10\n";
    for (int slot = 1; slot <= kOpenSavedSlots; ++slot)
        saved += "slot." + std::to_string(slot) + "=Bench Car " + std::to_string(slot) +
                 "|buffalo|4A107770FE63D53A|" + hex(kOpenKit) + "|00000000|-1.00|" + pairs + "|" + loose + "\n";
    bench::writeWhole(data / "vehicle_parts.txt", names);
    bench::writeWhole(data / "vehicle_model_parts.txt", modelParts + "\n");
    bench::writeWhole(data / "vehicles_saved.ini", saved);
}

void setUpOpeningGame() {
    std::vector<SimModItem> catalog;
    for (int slot = 0; slot < kOpenSlots; ++slot)
        for (int part = 0; part < kOpenPartsPerSlot; ++part) {
            SimModItem item{};
            item.item = openPart(slot, part);
            item.slot = openSlot(slot);
            item.modItem = 1;
            item.paintKind = openSlot(slot);
            catalog.push_back(item);
        }
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
}

Entity seatPlayerInKitCar() {
    Vec3 at{};
    sim_entityPosition(sim_playerPed(), &at);
    at.x += 5;
    const Entity car = sim_addEntity(SIM_VEHICLE, bench::kCalibrationVehicle, &at, 0);
    std::vector<uint32_t> slots, fitted;
    for (int slot = 0; slot < kOpenSlots; ++slot) slots.push_back(openSlot(slot));
    sim_setVehicleKit(car, kOpenKit, slots.data(), kOpenSlots);
    for (int slot = 0; slot < kOpenSlots; ++slot) {
        std::vector<uint32_t> parts;
        for (int part = 0; part < kOpenPartsPerSlot; ++part) parts.push_back(openPart(slot, part));
        sim_setVehicleKitParts(car, openSlot(slot), parts.data(), kOpenPartsPerSlot);
        fitted.push_back(parts.front());
    }
    sim_setVehicleFitted(car, fitted.data(), static_cast<int>(fitted.size()));
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    return car;
}

// The openings of one page, one for each start: the median and the worst of their worst frames,
// the frame the median one came in and the median of all their frames together.
struct Openings {
    std::string name;
    std::vector<Opening> runs;
};

void printOpenings(const Openings& openings) {
    std::vector<Opening> runs = openings.runs;
    std::sort(runs.begin(), runs.end(), [](const Opening& a, const Opening& b) { return a.worstUs < b.worstUs; });
    std::vector<double> all;
    for (const Opening& run : runs) all.push_back(run.allUs);
    const Opening& middle = runs[runs.size() / 2];
    std::printf("%-32s %10.1f %10.1f %10d %12.1f\n", openings.name.c_str(), middle.worstUs, runs.back().worstUs,
                middle.worstAt, bench::median(all));
}

// Starts the plug-in in the first openings' game, the menu open on the main page.
bool startOpeningGame() {
    const fs::path game = bench::freshGame("pages-first", nullptr);
    bench::addCalibrationModels();
    writeOpeningFiles(game / "mods" / "Quorvane");
    setUpOpeningGame();
    if (!sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str())) return false;
    sim_runFrames(kSettleFrames);
    seatPlayerInKitCar();
    sim_runFrames(kOpenFrames);
    tapKey(VK_F7);
    sim_runFrames(kOpenFrames);
    return true;
}

// Each page opened the first time after a start of its own and then again, going back between, over
// some starts.
bool firstOpenings(int starts) {
    std::printf("\nfirst openings: our own work in the frames from Enter's on (%d frames), us, over %d starts\n"
                "(a car of %d slots of %d parts, its names in vehicle_parts.txt, %d saved like it;\n"
                "each page the first time after a start of its own, the Vehicle page on the way)\n"
                "%-32s %10s %10s %10s %12s\n",
                kOpenFrames + 1, starts, kOpenSlots, kOpenPartsPerSlot, kOpenSavedSlots, "worst frame of",
                "median", "worst", "at frame", "all frames");
    const char* const pages[] = {"Mod Shop", "Saved Vehicles", "Auto Drive"};
    std::vector<Openings> rows{{"Vehicle, the first time", {}}};
    for (const char* page : pages)
        for (const char* time : {", the first time", ", again"}) rows.push_back({std::string(page) + time, {}});
    for (int start = 0; start < starts; ++start) {
        for (size_t page = 0; page < std::size(pages); ++page) {
            Opening opening;
            if (!startOpeningGame() || !openRow("Vehicle", &opening)) return false;
            rows[0].runs.push_back(opening);
            for (size_t time = 0; time < 2; ++time) {
                if (!openRow(pages[page], &opening)) return false;
                rows[1 + page * 2 + time].runs.push_back(opening);
                tapKey(VK_BACK);
                sim_runFrames(kOpenFrames);
            }
            bench::endGame();
        }
    }
    for (const Openings& row : rows) printOpenings(row);
    return true;
}

// A Saved Vehicles slot of kLongSlotParts parts (each in its slot and among the loose parts, as a save
// writes them) put on the car the player sits in, one of its model whose kit lists every slot and has
// none of the parts on: the frames from Right on the slot's row to
// the batch's report, with the UI script's and the worker script's own work (each script's time less
// its calls into the hook) and the log lines of each frame.
constexpr int kLongSlotParts = 1000;
constexpr int kMostPutBackFrames = 1200;

bool longSlot() {
    const fs::path game = bench::freshGame("pages-long", nullptr);
    bench::addCalibrationModels();
    std::vector<SimModItem> catalog;
    std::vector<uint32_t> slots;
    std::string pairs, loose;
    for (int i = 0; i < kLongSlotParts; ++i) {
        SimModItem item{};
        item.item = 0xBF100000u + static_cast<uint32_t>(i);
        item.slot = 0xBF000000u + static_cast<uint32_t>(i);
        item.modItem = 1;
        item.paintKind = item.slot;
        catalog.push_back(item);
        slots.push_back(item.slot);
        pairs += (i ? "," : "") + hex(item.slot) + ":" + hex(item.item);
        loose += (i ? "," : "") + hex(item.item);
    }
    bench::writeWhole(game / "mods" / "Quorvane" / "vehicles_saved.ini",
                      "count=10\nslot.1=Bench Long|buffalo|4A107770FE63D53A|" + hex(kOpenKit) + "|00000000|-1.00|" +
                          pairs + "|" + loose + "\n");
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
    if (!sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str())) return false;
    sim_runFrames(kSettleFrames);
    Vec3 at{};
    sim_entityPosition(sim_playerPed(), &at);
    at.x += 5;
    const Entity car = sim_addEntity(SIM_VEHICLE, bench::kCalibrationVehicle, &at, 0);
    sim_setVehicleKit(car, kOpenKit, slots.data(), static_cast<int>(slots.size()));
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    sim_runFrames(kOpenFrames);
    tapKey(VK_F7);
    sim_runFrames(kOpenFrames);
    if (!openRow("Vehicle") || !openRow("Saved Vehicles") || !selectRow("1. Bench Long")) return false;
    bench::Column ui{"UI script own us", {}}, worker{"worker script own us", {}}, lines{"log lines", {}};
    const std::string report = "Bench Long: " + std::to_string(kLongSlotParts) + " of " +
                               std::to_string(kLongSlotParts) + " parts on";
    sim_keyDown(VK_RIGHT);
    int frames = 0;
    bool reported = false;
    for (; frames < kMostPutBackFrames && !reported; ++frames) {
        const int logged = sim_logCount();
        const int told = sim_notificationCount();
        sim_runFrames(1);
        if (frames == 0) sim_keyUp(VK_RIGHT);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        ui.values.push_back(bench::ownMs(stats) * 1000.0);
        worker.values.push_back(stats.scripts > 1 ? (stats.scriptMs[1] - stats.hookMs[1]) * 1000.0 : 0);
        lines.values.push_back(sim_logCount() - logged);
        for (int i = told; i < sim_notificationCount(); ++i) reported = reported || report == sim_notification(i);
    }
    std::printf("\na Saved Vehicles slot of %d parts put on (Right on its row), %d frames to \"%s\"%s\n"
                "%-28s %12s %12s\n",
                kLongSlotParts, frames, report.c_str(), reported ? "" : " (never told)", "per frame", "median",
                "worst");
    for (const bench::Column* column : {&ui, &worker, &lines}) bench::printRow(*column);
    bench::endGame();
    return reported;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = bench::countArg(argc, argv, 600);
    const fs::path game = bench::freshGame("pages", nullptr);
    bench::addCalibrationModels();
    fs::create_directories(game / "mods" / "Quorvane" / "themes");
    bench::writeWhole(game / "mods" / "Quorvane" / "themes" / "bench_rows.ini", "name = Bench Rows\nrows_visible = 20\n");
    HMODULE plugin = sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str());
    if (!plugin) {
        std::printf("could not load Quorvane.asi\n");
        return 1;
    }
    sim_runFrames(kSettleFrames);
    std::printf("Quorvane page bench (us: microseconds of real time)\n");
    print("menu closed", frames, measure(frames));

    tapKey(VK_F7);
    sim_runFrames(kOpenFrames);
    if (!openRow("Player")) return 1;
    print("menu open on the Player page", frames, measure(frames));
    tapKey(VK_BACK);
    sim_runFrames(kOpenFrames);
    if (!openRow("Settings")) return 1;
    print("menu open on the Settings page", frames, measure(frames));

    // A start with the theme of 20 rows chosen in settings.ini.
    tapKey(VK_F7);
    sim_runFrames(1);
    sim_unloadPlugin(plugin);
    if (FILE* settings = _wfopen((game / "mods" / "Quorvane" / "settings.ini").c_str(), L"ab")) {
        std::fputs("\ntheme_file = bench_rows.ini\n", settings);
        std::fclose(settings);
    }
    sim_reset();
    sim_setGameFolder((game.wstring() + L"\\").c_str());
    bench::addCalibrationModels();
    plugin = sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str());
    if (!plugin) return 1;
    sim_runFrames(kSettleFrames);
    tapKey(VK_F7);
    sim_runFrames(kOpenFrames);
    if (!openRow("Settings") || !openRow("Advanced") || !openRow("Diagnostics")) return 1;
    print("menu open on the Diagnostics page, 20 rows shown", frames, measure(frames));
    bench::endGame();
    const bool opened = firstOpenings(kOpeningStarts);
    return longSlot() && opened ? 0 : 1;
}
