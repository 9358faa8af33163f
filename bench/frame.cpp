// Frame cost of the plug-in: time of the UI script, native calls, draw calls and heap allocations per
// frame, with the menu closed, then open on the main page, then (the menu step linked into this
// program) open on a page of 20 rows of every kind shown at once and on a page of one row, which
// gives the cost of a row; and the start-up time to the ready line. Run by hand: bench/frame [frames].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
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

struct Pass {
    bench::Column script{"UI script ms", {}};
    bench::Column natives{"native calls", {}};
    bench::Column draws{"draw calls", {}};
    bench::Column allocations{"heap allocations", {}};
};

// Runs the frames and collects the UI script's (the first script's) cost of each.
Pass measure(int frames) {
    Pass pass;
    for (int i = 0; i < frames; ++i) {
        sim_runFrames(1);
        SimFrameStats stats{};
        sim_lastFrameStats(&stats);
        pass.script.values.push_back(stats.scripts > 0 ? stats.scriptMs[0] : 0);
        pass.natives.values.push_back(stats.nativeCalls);
        pass.draws.values.push_back(stats.drawCalls);
        pass.allocations.values.push_back(stats.heapAllocations);
    }
    return pass;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const char* title, int frames, Pass& pass) {
    std::printf("\n%s (%d frames)\n", title, frames);
    std::printf("%-28s %12s %12s\n", "per frame", "median", "max");
    for (bench::Column* column : {&pass.script, &pass.natives, &pass.draws, &pass.allocations})
        bench::printRow(*column);
}

void tapKey(DWORD vk) {
    sim_keyDown(vk);
    sim_runFrames(1);
    sim_keyUp(vk);
    sim_runFrames(1);
}

bool runUntilReady(int* frames) {
    for (*frames = 0; *frames < 600; ++*frames) {
        if (sim_findLog(" ready (game ", 0) >= 0) return true;
        sim_runFrames(1);
    }
    return false;
}

// The menu step alone as a UI script of this program: input, navigation and the menu's drawing.
void menuScript() {
    double previous = util::nowSeconds();
    for (;;) {
        const double now = util::nowSeconds();
        ui::tick(now, static_cast<float>(now - previous));
        previous = now;
        scriptWait(0);
    }
}

bool toggles[6] = {true, false, true, false, true, false};
int ints[4] = {3, 0, 10, 7};
float floats[3] = {0.5f, 0.0f, 1.0f};
int lists[3] = {0, 1, 2};

// Twenty rows of every kind, mixed the way feature pages mix them.
void buildRows(ui::Menu& page, int target) {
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
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const fs::path game = bench::binDir() / "bench" / "frame";
    std::error_code ignored;
    fs::remove_all(game, ignored);
    fs::create_directories(game / "mods");
    fs::copy_file(bench::binDir() / "Quorvane.asi", game / "mods" / "Quorvane.asi");
    sim_reset();
    sim_setGameFolder((game.wstring() + L"\\").c_str());

    const double loadStart = bench::realSeconds();
    HMODULE plugin = sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str());
    if (!plugin) {
        std::printf("could not load Quorvane.asi\n");
        return 1;
    }
    int startFrames = 0;
    runUntilReady(&startFrames);
    const double startUpMs = (bench::realSeconds() - loadStart) * 1000.0;

    std::printf("Quorvane frame bench\n");
    Pass closed = measure(frames);
    print("menu closed", frames, closed);
    std::printf("%-28s %12.1f ms (%d frames)\n", "start-up to the ready line", startUpMs, startFrames);

    tapKey(VK_F7);
    sim_runFrames(30);
    Pass open = measure(frames);
    print("menu open on the main page (the plug-in)", frames, open);
    sim_unloadPlugin(plugin);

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
    keyboardHandlerRegister(ui::keyboardHandler);
    const int one = ui::newPage("Bench One Row", "bench_one_row");
    ui::pageAt(one)->builder = [](ui::Menu& page) { page.addAction("Bench Action", "A switch.", {}); };
    const int rows = ui::newPage("Bench Rows", "bench_rows");
    ui::pageAt(rows)->builder = [one](ui::Menu& page) { buildRows(page, one); };
    scriptRegister(GetModuleHandleW(nullptr), menuScript);
    sim_runFrames(1);
    tapKey(VK_F7);
    settings::globals().accent = ui::themeIndex("bench_rows.ini");
    ui::openPage(rows);
    sim_runFrames(30);
    Pass full = measure(frames);
    const int shown = ui::theme().rowsVisible;
    print("menu step on 20 rows of every kind (linked in)", frames, full);
    ui::openPage(one);
    sim_runFrames(30);
    Pass single = measure(frames);
    print("menu step on a page of one action row (linked in)", frames, single);
    std::printf("\n%-28s %12d\n%-28s %12.2f\n%-28s %12.2f\n", "rows shown at once", shown,
                "draw calls per further row", (median(full.draws.values) - median(single.draws.values)) / 19.0,
                "heap allocations per row", (median(full.allocations.values) - median(single.allocations.values)) / 19.0);
    tapKey(VK_F7);
    sim_reset();
    fs::remove(themeFile, ignored);
    if (hadSettings)
        fs::rename(settingsKept, settingsFile, ignored);
    else
        fs::remove(settingsFile, ignored);
    return 0;
}
