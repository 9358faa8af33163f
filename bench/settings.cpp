// Cost of the settings store on large key=value files: load, lookups, save at once, and what a
// background save costs the frame that asks for it; then a theme file of as many lines, scanned and
// applied as at every menu opening. Run by hand: bench/run settings [keys] [runs]; without keys it
// runs 2,000, 50,000 and 100,000 keys.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "core/file_writer.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "sim.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n";

struct Size {
    int keys;
    int runs;
};

// Without arguments: a large settings.ini of today, and the two sizes that once took seconds.
constexpr Size kSizes[] = {{2000, 50}, {50000, 3}, {100000, 3}};

// Keys shaped like Remember Options' ones, with a few hand-typed lines mixed in.
std::string sampleFile(int keys) {
    std::string text = kHeader;
    for (int i = 0; i < keys; ++i) {
        if (i % 100 == 0) text += "\n# a comment typed by hand\n";
        char line[128];
        std::snprintf(line, sizeof line, "remember.page_%03d.row_%02d = %d|Option %d\r\n", i / 20, i % 20, i % 7,
                      i);
        text += line;
    }
    return text;
}

// A theme file of `lines` lines: its name, then keys no theme reads.
std::string sampleTheme(int lines) {
    std::string text = "name = Bench Large\nbase = Neon Pink\n";
    for (int i = 2; i < lines; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "unused_key_%06d = %d\n", i, i);
        text += line;
    }
    return text;
}

bool writeWhole(const std::wstring& path, const std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    return true;
}

void waitUntilWritten(const std::wstring& path) {
    for (int i = 0; i < 10000 && util::pendingContents(path, nullptr); ++i) Sleep(1);
}

double nowMs() { return bench::realSeconds() * 1000.0; }

bool benchStore(const fs::path& folder, const Size& size) {
    const std::wstring path = (folder / "settings.ini").wstring();
    const std::string text = sampleFile(size.keys);
    if (!writeWhole(path, text)) {
        std::printf("could not write the sample settings.ini\n");
        return false;
    }
    bench::Column load{"load", {}}, lookups{"get of every key", {}}, save{"save (at once)", {}},
        saveAsync{"saveAsync (caller's share)", {}}, roundTrip{"load + change + save", {}};
    for (int run = 0; run < size.runs; ++run) {
        util::Settings settings;
        double start = nowMs();
        if (!settings.load(path) || static_cast<int>(settings.pairs.size()) != size.keys) {
            std::printf("load failed: %zu keys\n", settings.pairs.size());
            return false;
        }
        load.values.push_back(nowMs() - start);

        start = nowMs();
        size_t found = 0;
        for (const auto& pair : settings.pairs) found += settings.get(pair.first, "").size();
        lookups.values.push_back(nowMs() - start);
        if (found == 0) return false;

        start = nowMs();
        if (!settings.save(path, kHeader)) {
            std::printf("save failed\n");
            return false;
        }
        save.values.push_back(nowMs() - start);

        start = nowMs();
        settings.saveAsync(path, kHeader);
        saveAsync.values.push_back(nowMs() - start);
        waitUntilWritten(path);

        start = nowMs();
        util::Settings again;
        again.load(path);
        again.setInt("remember.page_000.row_00", run);
        again.save(path, kHeader);
        roundTrip.values.push_back(nowMs() - start);
    }
    std::printf("Quorvane settings bench: %d keys (%zu bytes), %d runs\n", size.keys, text.size(), size.runs);
    std::printf("%-34s %12s %12s\n", "ms", "median", "max");
    for (bench::Column* column : {&load, &lookups, &save, &saveAsync, &roundTrip}) bench::printRow(*column, 34);
    return true;
}

// The theme file goes into the data folder's themes folder, which the unit tests share: it is
// removed again, and nothing else there is touched.
bool benchTheme(const Size& size) {
    const std::wstring folder = theme::themesDir();
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"zz bench large.ini";
    if (!writeWhole(path, sampleTheme(size.keys))) {
        std::printf("could not write the sample theme file\n");
        return false;
    }
    bench::Column scan{"theme scan (menu opening)", {}}, apply{"theme apply", {}};
    bool listed = true;
    for (int run = 0; run < size.runs && listed; ++run) {
        double start = nowMs();
        theme::scanThemes();
        scan.values.push_back(nowMs() - start);
        const int index = theme::themeIndex("zz bench large.ini");
        listed = index >= 0;
        globals::globals().accent = listed ? index : 0;
        start = nowMs();
        theme::applyTheme();
        apply.values.push_back(nowMs() - start);
    }
    globals::globals().accent = 0;
    DeleteFileW(path.c_str());
    if (!listed) {
        std::printf("the theme file was not listed\n");
        return false;
    }
    std::printf("%-34s %12s %12s\n", "theme file of as many lines, ms", "median", "max");
    for (bench::Column* column : {&scan, &apply}) bench::printRow(*column, 34);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
    if (argc > 1) sizes = {{std::max(1, std::atoi(argv[1])), argc > 2 ? std::max(1, std::atoi(argv[2])) : 50}};
    const fs::path folder = bench::binDir() / "bench" / "settings";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    // The theme's log lines go to a RiriVode.log of the bench's own.
    sim_reset();
    sim_setGameFolder((folder.wstring() + L"\\").c_str());
    bool ok = true;
    for (const Size& size : sizes) {
        ok = ok && benchStore(folder, size) && benchTheme(size);
        std::printf("\n");
    }
    fs::remove_all(folder, ignored);
    return ok ? 0 : 1;
}
