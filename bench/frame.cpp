// Frame cost of the plug-in: time of the UI script, native calls, draw calls and heap allocations per
// frame, with the worst frame of each, with the menu closed (the module-scan frames of the one-copy
// check on a row of their own, split into the toolhelp walk and our own work, and the steady frames
// that follow the start's), then open on the main page, then (the menu step linked into this
// program) open on a page of 20 rows of every kind shown at once and on a page of one row, which gives
// the cost of a row; and the start-up time to the ready line. A section of its own follows: the closed
// run's worst frame in our own work with the module scans counted in, each native a closed frame
// calls, and the start-up with catalog files of a user's full size. The sim answers the window calls
// the plug-in makes every frame, so the times are the plug-in's, not wine's. Run by hand:
// bench/frame [frames].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "catalog_files.h"
#include "core/clock.h"
#include "core/ririvode.h"
#include "app/settings.h"
#include "sim.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

namespace {

// The scans come at most 120 s apart: moving the clock that far makes the next frame one.
constexpr double kLongestScanGap = 120.0;
constexpr int kMovedScans = 8;
// The catalog files of a user who listed every model of the game build: their line counts.
constexpr int kFullVehicleLines = 352;
constexpr int kFullPedLines = 2535;
// Enough places for every native the plug-in calls.
constexpr int kMostNatives = 1024;

// One quantity over a run of frames, each value with the frame (as sim_frameIndex counts) it came from.
struct FrameColumn {
    const char* name;
    int decimals;
    std::vector<double> values;
    std::vector<uint64_t> frames;

    void add(double value, uint64_t frame) {
        values.push_back(value);
        frames.push_back(frame);
    }
};

struct Pass {
    FrameColumn script{"UI script ms", 4, {}, {}};
    FrameColumn natives{"native calls", 0, {}, {}};
    FrameColumn draws{"draw calls", 0, {}, {}};
    FrameColumn allocations{"heap allocations", 0, {}, {}};

    void add(const SimFrameStats& stats, uint64_t frame) {
        script.add(bench::uiScriptMs(stats), frame);
        natives.add(stats.nativeCalls, frame);
        draws.add(stats.drawCalls, frame);
        allocations.add(stats.heapAllocations, frame);
    }
};

// The frames in which the one-copy check walked the process's modules.
struct Scans {
    FrameColumn script{"UI script ms", 4, {}, {}};
    FrameColumn toolhelp{"  of it toolhelp ms", 4, {}, {}};
    FrameColumn own{"  of it our own work ms", 4, {}, {}};
    FrameColumn allocations{"heap allocations", 0, {}, {}};

    void add(const SimFrameStats& stats, uint64_t frame) {
        const double ms = bench::uiScriptMs(stats);
        script.add(ms, frame);
        toolhelp.add(stats.toolhelpMs, frame);
        own.add(bench::ownMs(stats), frame);
        allocations.add(stats.heapAllocations, frame);
    }
};

// Our own work in every frame of the closed run, module-scan frames included.
struct OwnWork {
    FrameColumn own{"our own work ms", 4, {}, {}};

    void add(const SimFrameStats& stats, uint64_t frame) { own.add(bench::ownMs(stats), frame); }
};

// Calls of each native since the sim's reset.
struct NativeCalls {
    std::vector<uint64_t> hashes;
    std::vector<uint64_t> calls;

    static NativeCalls now() {
        NativeCalls taken{std::vector<uint64_t>(kMostNatives), std::vector<uint64_t>(kMostNatives)};
        const int count = std::min(sim_calledNatives(taken.hashes.data(), taken.calls.data(), kMostNatives), kMostNatives);
        taken.hashes.resize(static_cast<size_t>(count));
        taken.calls.resize(static_cast<size_t>(count));
        return taken;
    }
    uint64_t of(uint64_t hash) const {
        const auto at = std::find(hashes.begin(), hashes.end(), hash);
        return at == hashes.end() ? 0 : calls[static_cast<size_t>(at - hashes.begin())];
    }
};

// Runs one frame; its stats and index.
uint64_t runFrame(SimFrameStats* stats) {
    sim_runFrames(1);
    sim_lastFrameStats(stats);
    return sim_frameIndex() - 1;
}

// Runs the frames and collects the UI script's (the first script's) cost of each; the frames that
// took a snapshot of the module list go to scans when it is given.
Pass measure(int frames, Scans* scans = nullptr, OwnWork* own = nullptr) {
    Pass pass;
    for (int i = 0; i < frames; ++i) {
        SimFrameStats stats{};
        const uint64_t frame = runFrame(&stats);
        if (own) own->add(stats, frame);
        if (scans && stats.toolhelpCalls > 0)
            scans->add(stats, frame);
        else
            pass.add(stats, frame);
    }
    return pass;
}

// The worst frame is the first one with the largest value; none when every frame had the same.
void printRow(const FrameColumn& column) {
    const std::vector<double>& v = column.values;
    if (v.empty()) return;
    const auto most = std::max_element(v.begin(), v.end());
    const bool same = *std::min_element(v.begin(), v.end()) == *most;
    const std::string frame = same ? "-" : std::to_string(column.frames[static_cast<size_t>(most - v.begin())]);
    std::printf("%-28s %12.*f %12.*f %10s\n", column.name, column.decimals, bench::median(v), column.decimals, *most,
                frame.c_str());
}

void printHeader() { std::printf("%-28s %12s %12s %10s\n", "per frame", "median", "worst", "at frame"); }

void print(const char* title, int frames, const Pass& pass) {
    std::printf("\n%s (%d frames)\n", title, frames);
    printHeader();
    for (const FrameColumn* column : {&pass.script, &pass.natives, &pass.draws, &pass.allocations}) printRow(*column);
}

void print(const Scans& scans, int inRun) {
    std::printf("module-scan frames (%zu: %d in the run above, the rest with the clock moved on to each)\n",
                scans.script.values.size(), inRun);
    for (const FrameColumn* column : {&scans.script, &scans.toolhelp, &scans.own, &scans.allocations})
        printRow(*column);
}

// The natives' names as src/game/natives/ spells them ("player::kPlayerPed"), read from the source tree
// this bench was built from (wine's drive Z: is the Unix root); a hash spelled nowhere there stays a
// number.
std::map<uint64_t, std::string> nativeNames() {
    std::map<uint64_t, std::string> names;
    std::error_code ignored;
    const fs::path folder = fs::path("Z:" QUORVANE_SOURCE_DIR) / "src" / "game" / "natives";
    for (const fs::directory_entry& header : fs::directory_iterator(folder, ignored)) {
        FILE* file = _wfopen(header.path().c_str(), L"rb");
        if (!file) continue;
        char line[256], name[64];
        unsigned long long hash = 0;
        while (std::fgets(line, sizeof line, file))
            if (std::sscanf(line, " constexpr uint64_t %63s = 0x%llx", name, &hash) == 2)
                names[hash] = header.path().stem().string() + "::" + name;
        std::fclose(file);
    }
    return names;
}

// Each native the closed run called, most calls first, as calls per frame.
void printNatives(const NativeCalls& before, const NativeCalls& after, int frames) {
    std::vector<std::pair<uint64_t, uint64_t>> called;
    uint64_t total = 0;
    for (size_t i = 0; i < after.hashes.size(); ++i) {
        const uint64_t calls = after.calls[i] - before.of(after.hashes[i]);
        if (calls == 0) continue;
        called.emplace_back(calls, after.hashes[i]);
        total += calls;
    }
    std::sort(called.begin(), called.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::printf("natives per closed frame (%zu natives, calls a frame over the run)\n", called.size());
    const std::map<uint64_t, std::string> names = nativeNames();
    for (const auto& [calls, hash] : called) {
        const auto named = names.find(hash);
        char number[24];
        std::snprintf(number, sizeof number, "0x%016llX", static_cast<unsigned long long>(hash));
        std::printf("  %-32s %6.2f\n", named == names.end() ? number : named->second.c_str(),
                    static_cast<double>(calls) / frames);
    }
    std::printf("%-28s %12.2f\n", "all natives", static_cast<double>(total) / frames);
}

void tapKey(DWORD vk) {
    sim_keyDown(vk);
    sim_runFrames(1);
    sim_keyUp(vk);
    sim_runFrames(1);
}

// Frames until the ready line, and the real time of the module walk in them.
bool runUntilReady(int* frames, double* toolhelpMs) {
    *toolhelpMs = 0;
    for (*frames = 0; *frames < 600; ++*frames) {
        if (sim_findLog(" ready (game ", 0) >= 0) return true;
        SimFrameStats stats{};
        runFrame(&stats);
        *toolhelpMs += stats.toolhelpMs;
    }
    return false;
}

// Start-up to the ready line with catalog files of a user's full size in the data folder. Taken
// before this program redirects its own clock calls, which would stand its real clock still.
struct StartUp {
    bool ready = false;
    double ms = 0;
    int frames = 0;
    double toolhelpMs = 0;
};

StartUp startWithFullCatalogs() {
    const bench::Catalog peds = bench::pedsFile(kFullPedLines);
    const bench::Catalog vehicles = bench::vehiclesFile(kFullVehicleLines);
    const fs::path game = bench::prepareGame("frame-catalogs", &peds, &vehicles);
    StartUp start;
    const double loadStart = bench::realSeconds();
    HMODULE plugin = sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str());
    if (!plugin) return start;
    start.ready = runUntilReady(&start.frames, &start.toolhelpMs);
    start.ms = (bench::realSeconds() - loadStart) * 1000.0;
    sim_unloadPlugin(plugin);
    return start;
}

void print(const StartUp& start) {
    std::printf("\nstart-up with catalog files of a user's full size\n");
    if (!start.ready) {
        std::printf("the plug-in did not start with the full-size catalogs\n");
        return;
    }
    std::printf("%-28s %12.1f ms (%d frames; %.1f ms of it in toolhelp; %d-line vehicles.txt, %d-line peds.txt)\n",
                "start-up, full-size catalogs", start.ms, start.frames, start.toolhelpMs, kFullVehicleLines,
                kFullPedLines);
}

// The menu step alone as a UI script of this program: input, navigation and the menu's drawing.
void menuScript() {
    double previous = util::nowSeconds();
    for (;;) {
        const double now = util::nowSeconds();
        navigation::tick(now, static_cast<float>(now - previous));
        previous = now;
        scriptWait(0);
    }
}

bool toggles[6] = {true, false, true, false, true, false};
int ints[4] = {3, 0, 10, 7};
float floats[3] = {0.5f, 0.0f, 1.0f};
int lists[3] = {0, 1, 2};

// Twenty rows of every kind, mixed the way feature pages mix them.
void buildRows(menu::Menu& page, int target) {
    for (int i = 0; i < 6; ++i) page.addToggle("Bench Toggle " + std::to_string(i), &toggles[i], "A switch.", {});
    for (int i = 0; i < 4; ++i)
        page.addInt("Bench Number " + std::to_string(i), &ints[i], 0, 10, 1, nullptr, "A number.", {});
    for (int i = 0; i < 3; ++i)
        page.addFloat("Bench Scale " + std::to_string(i), &floats[i], 0, 1, 0.1f, nullptr, "A scale.", {});
    for (int i = 0; i < 3; ++i)
        page.addList("Bench Choice " + std::to_string(i), &lists[i], {"Clear", "Rain", "Thunderstorm"}, "A choice.",
                     {});
    page.addLink("Bench Link", target, "Opens the page of one row.", {});
    page.addAction("Bench Action", "Does nothing at all, and says so in a text long enough to wrap.", {});
    page.addInfo("Bench Info", "A value text.", [] { return std::string("12.5 m/s"); });
    page.addAction("Bench Unavailable", "Not in this game build.", {}).markUnavailable();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = bench::countArg(argc, argv, 600);
    const fs::path pluginPath = bench::freshGame("frame", nullptr) / "mods" / "Quorvane.asi";
    bench::addCalibrationModels();

    const double loadStart = bench::realSeconds();
    HMODULE plugin = sim_loadPlugin(pluginPath.c_str());
    if (!plugin) {
        std::printf("could not load Quorvane.asi\n");
        return 1;
    }
    int startFrames = 0;
    double startToolhelpMs = 0;
    runUntilReady(&startFrames, &startToolhelpMs);
    const double startUpMs = (bench::realSeconds() - loadStart) * 1000.0;

    std::printf("Quorvane frame bench (frame: frames since the plug-in was loaded, from 0)\n");
    Scans scans;
    OwnWork closedOwn;
    const NativeCalls nativesBefore = NativeCalls::now();
    const Pass closed = measure(frames, &scans, &closedOwn);
    const NativeCalls nativesAfter = NativeCalls::now();
    const int scansInRun = static_cast<int>(scans.script.values.size());
    // The next frames, past the start's steps that come once (Remember Options' restore, the release
    // check): what a session is made of while the pad emulation still watches, every periodic step in
    // them (its look at the layer every 2 s, Remember Options' reads every 3 s). A module scan among
    // them is left out of the row.
    Scans later;
    const Pass steady = measure(frames, &later);
    // A frame after the longest gap is a scan's whether or not it had to take a new snapshot of the
    // module list.
    for (int i = 0; i < kMovedScans; ++i) {
        sim_advanceClock(kLongestScanGap);
        SimFrameStats stats{};
        const uint64_t frame = runFrame(&stats);
        scans.add(stats, frame);
    }
    print("menu closed, frames without a module scan", frames - scansInRun, closed);
    print(scans, scansInRun);
    print("menu closed, the next frames: steady, past the start's one-time steps",
          frames - static_cast<int>(later.script.values.size()), steady);
    std::printf("%-28s %12.1f ms (%d frames; %.1f ms of it in toolhelp)\n", "start-up to the ready line", startUpMs,
                startFrames, startToolhelpMs);

    tapKey(VK_F7);
    sim_runFrames(30);
    const Pass open = measure(frames);
    print("menu open on the main page (the plug-in)", frames, open);
    sim_unloadPlugin(plugin);
    const StartUp fullCatalogs = startWithFullCatalogs();

    // The menu step inside this program, where a page of 20 rows can be registered, with a theme file
    // that shows 20 rows at once; a page of one plain row beside it gives the frame around the rows. The tests
    // share this data folder, so what the bench adds or changes there is put back.
    const fs::path data = bench::binDir() / "Quorvane";
    const fs::path themeFile = data / "themes" / "bench_rows.ini";
    const fs::path settingsFile = data / "settings.ini";
    const fs::path settingsKept = data / "settings.ini.bench";
    const bool hadSettings = fs::exists(settingsFile);
    if (hadSettings) fs::copy_file(settingsFile, settingsKept, fs::copy_options::overwrite_existing);
    fs::create_directories(themeFile.parent_path());
    FILE* theme = _wfopen(themeFile.c_str(), L"wb");
    if (!theme) {
        std::printf("could not write %s\n", themeFile.string().c_str());
        return 1;
    }
    std::fputs("name = Bench Rows\nrows_visible = 20\n", theme);
    std::fclose(theme);
    sim_reset();
    sim_redirectModule(GetModuleHandleW(nullptr));
    settings::load();
    keyboardHandlerRegister(keyboard::keyboardHandler);
    const int one = menu::newPage("Bench One Row", "bench_one_row");
    menu::pageAt(one)->builder = [](menu::Menu& page) { page.addAction("Bench Action", "A switch.", {}); };
    const int rows = menu::newPage("Bench Rows", "bench_rows");
    menu::pageAt(rows)->builder = [one](menu::Menu& page) { buildRows(page, one); };
    scriptRegister(GetModuleHandleW(nullptr), menuScript);
    sim_runFrames(1);
    tapKey(VK_F7);
    globals::globals().accent = theme::themeIndex("bench_rows.ini");
    navigation::openPage(rows);
    sim_runFrames(30);
    const Pass full = measure(frames);
    const int shown = theme::theme().rowsVisible;
    print("menu step on 20 rows of every kind (linked in)", frames, full);
    navigation::openPage(one);
    sim_runFrames(30);
    const Pass single = measure(frames);
    print("menu step on a page of one action row (linked in)", frames, single);
    std::printf("\n%-28s %12d\n%-28s %12.2f\n%-28s %12.2f\n", "rows shown at once", shown,
                "draw calls per further row",
                (bench::median(full.draws.values) - bench::median(single.draws.values)) / 19.0,
                "heap allocations per row",
                (bench::median(full.allocations.values) - bench::median(single.allocations.values)) / 19.0);
    tapKey(VK_F7);
    sim_reset();
    std::error_code ignored;
    fs::remove(themeFile, ignored);
    if (hadSettings)
        fs::rename(settingsKept, settingsFile, ignored);
    else
        fs::remove(settingsFile, ignored);

    std::printf("\nmenu closed, the run above with its module-scan frames (%d frames)\n", frames);
    printHeader();
    printRow(closedOwn.own);
    printNatives(nativesBefore, nativesAfter, frames);
    print(fullCatalogs);
    return fullCatalogs.ready ? 0 : 1;
}
