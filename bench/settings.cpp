// Cost of the settings store on a large settings.ini: load, lookups, save at once, and what a
// background save costs the frame that asks for it. Run by hand: bench/run settings [keys] [runs].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/settings_store.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n";

double realMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

fs::path binDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

struct Column {
    const char* name;
    std::vector<double> values;
};

void printRow(Column& column) {
    std::vector<double>& v = column.values;
    std::sort(v.begin(), v.end());
    const double median = v.empty() ? 0 : v[v.size() / 2];
    const double worst = v.empty() ? 0 : v.back();
    std::printf("%-34s %12.3f %12.3f\n", column.name, median, worst);
}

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
    const fs::path folder = binDir() / "bench" / "settings";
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

    Column load{"load", {}}, lookups{"get of every key", {}}, save{"save (at once)", {}},
        saveAsync{"saveAsync (caller's share)", {}}, roundTrip{"load + change + save", {}};
    for (int run = 0; run < runs; ++run) {
        util::Settings settings;
        double start = realMs();
        if (!settings.load(path) || static_cast<int>(settings.pairs.size()) != keys) {
            std::printf("load failed: %zu keys\n", settings.pairs.size());
            return 1;
        }
        load.values.push_back(realMs() - start);

        start = realMs();
        size_t found = 0;
        for (const auto& pair : settings.pairs) found += settings.get(pair.first, "").size();
        lookups.values.push_back(realMs() - start);
        if (found == 0) return 1;

        start = realMs();
        if (!settings.save(path, kHeader)) {
            std::printf("save failed\n");
            return 1;
        }
        save.values.push_back(realMs() - start);

        start = realMs();
        settings.saveAsync(path, kHeader);
        saveAsync.values.push_back(realMs() - start);
        waitUntilWritten(path);

        start = realMs();
        util::Settings again;
        again.load(path);
        again.setInt("remember.page_000.row_00", run);
        again.save(path, kHeader);
        roundTrip.values.push_back(realMs() - start);
    }

    std::printf("Quorvane settings bench: %d keys (%zu bytes), %d runs\n", keys, text.size(), runs);
    std::printf("%-34s %12s %12s\n", "ms", "median", "max");
    for (Column* column : {&load, &lookups, &save, &saveAsync, &roundTrip}) printRow(*column);
    fs::remove_all(folder, ignored);
    return 0;
}
