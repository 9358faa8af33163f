// Cost of the settings store on a large settings.ini: load, lookups, save at once, and what a
// background save costs the frame that asks for it. Run by hand: bench/run settings [keys] [runs].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench.h"
#include "core/file_writer.h"
#include "core/settings_store.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n";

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

void waitUntilWritten(const std::wstring& path) {
    for (int i = 0; i < 10000 && util::pendingContents(path, nullptr); ++i) Sleep(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const fs::path folder = bench::binDir() / "bench" / "settings";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const std::wstring path = (folder / "settings.ini").wstring();
    const std::string text = sampleFile(keys);
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) {
        std::printf("could not write the sample settings.ini\n");
        return 1;
    }
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);

    bench::Column load{"load", {}}, lookups{"get of every key", {}}, save{"save (at once)", {}},
        saveAsync{"saveAsync (caller's share)", {}}, roundTrip{"load + change + save", {}};
    for (int run = 0; run < runs; ++run) {
        util::Settings settings;
        double start = (bench::realSeconds() * 1000.0);
        if (!settings.load(path) || static_cast<int>(settings.pairs.size()) != keys) {
            std::printf("load failed: %zu keys\n", settings.pairs.size());
            return 1;
        }
        load.values.push_back((bench::realSeconds() * 1000.0) - start);

        start = (bench::realSeconds() * 1000.0);
        size_t found = 0;
        for (const auto& pair : settings.pairs) found += settings.get(pair.first, "").size();
        lookups.values.push_back((bench::realSeconds() * 1000.0) - start);
        if (found == 0) return 1;

        start = (bench::realSeconds() * 1000.0);
        if (!settings.save(path, kHeader)) {
            std::printf("save failed\n");
            return 1;
        }
        save.values.push_back((bench::realSeconds() * 1000.0) - start);

        start = (bench::realSeconds() * 1000.0);
        settings.saveAsync(path, kHeader);
        saveAsync.values.push_back((bench::realSeconds() * 1000.0) - start);
        waitUntilWritten(path);

        start = (bench::realSeconds() * 1000.0);
        util::Settings again;
        again.load(path);
        again.setInt("remember.page_000.row_00", run);
        again.save(path, kHeader);
        roundTrip.values.push_back((bench::realSeconds() * 1000.0) - start);
    }

    std::printf("Quorvane settings bench: %d keys (%zu bytes), %d runs\n", keys, text.size(), runs);
    std::printf("%-34s %12s %12s\n", "ms", "median", "max");
    for (bench::Column* column : {&load, &lookups, &save, &saveAsync, &roundTrip}) bench::printRow(*column, 34);
    fs::remove_all(folder, ignored);
    return 0;
}
