// The menu's own cost on real pages: the plug-in in the simulated game with the menu closed, open on
// the Player page and open on the Settings page as a user finds them, then the Diagnostics page
// (27 rows of values) with a theme that shows 20 rows at once. Each row is per frame, median and worst: the UI script's own
// work (its time less the time inside the hook's native and drawing calls), the native calls, the
// player ped asks among them, the draw calls and the heap allocations; past the first 35 s and
// without the module-scan frames. Run by hand: bench/run pages [frames].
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

// Selects the row of that label on the page shown and opens it with Enter.
bool openRow(const char* label) {
    for (int taps = 0; taps <= kMostRows; ++taps) {
        bool selected = false, above = false;
        const bool drawn = rowDrawn(label, &selected, &above);
        if (drawn && selected) {
            tapKey(VK_RETURN);
            sim_runFrames(kOpenFrames);
            return true;
        }
        tapKey(drawn && above ? VK_UP : VK_DOWN);
    }
    std::printf("no row \"%s\" on the page shown\n", label);
    return false;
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
    sim_unloadAllPlugins();
    sim_reset();
    return 0;
}
