// Cost of translating: loading a language of a few thousand entries, then 10,000 lookups of each kind
// (the table is only read after start-up, and every page build and message translates again without a
// cache). Run by hand: bench/run translation [entries].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLookups = 10000;
constexpr const char* kLanguage = "pt-BR";

// Tells a missing file (nullopt) from an empty one (an empty string); main relies on this at the
// end to choose between removing a file and writing it back.
std::optional<std::string> readWhole(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Binary mode keeps the bytes as given, so a file read by readWhole goes back unchanged. The
// temporary stream closes at the end of its statement, so the text is on disk before a load reads
// it.
void writeWhole(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Texts shaped like the menu's: every other one a format with conversions.
std::string englishText(int i) {
    if (i % 2) return "Row " + std::to_string(i) + " of the vehicle list: %s (%d seats)";
    return "Open the wardrobe page " + std::to_string(i);
}

// Keeps %s and %d in the same order as englishText, so the same arguments fit either language's
// format.
std::string translatedText(int i) {
    if (i % 2) return "Linha " + std::to_string(i) + " da lista de veículos: %s (%d lugares)";
    return "Abrir a página do guarda-roupa " + std::to_string(i);
}

struct Row {
    const char* name;
    std::function<size_t(int)> run;  // one call; returns a size so the work is kept
};

// Times the whole loop, since one call is too short to measure alone: 2 ms over 10,000 calls
// prints as 200 ns/call. Printing the summed sizes keeps the calls from being optimized away.
void printRow(const Row& row) {
    size_t kept = 0;
    const double start = bench::realSeconds();
    for (int i = 0; i < kLookups; ++i) kept += row.run(i);
    const double ms = (bench::realSeconds() - start) * 1000.0;
    std::printf("%-36s %10.3f %10.1f %12zu\n", row.name, ms, ms * 1e6 / kLookups, kept);
}

}  // namespace

int main(int argc, char** argv) {
    // At least 2 entries, because the first format comes from i = 1; with none, pick would take a
    // remainder by zero.
    const int entries = argc > 1 ? std::max(2, std::atoi(argv[1])) : 4000;
    const fs::path game = bench::binDir() / "bench" / "translation";
    fs::create_directories(game);
    sim_reset();
    sim_setGameFolder((game.wstring() + L"\\").c_str());

    std::vector<std::string> english, missing, formats;
    std::string reference = "# bench reference\n", translated = "# bench translation\n";
    for (int i = 0; i < entries; ++i) {
        english.push_back(englishText(i));
        // Numbers past the last entry: with 4,000 entries these are texts 4000 to 7999, the same
        // shape as the stored ones but in neither file.
        missing.push_back(englishText(i + entries));
        if (i % 2) formats.push_back(english.back());
        reference += i18n::textKey(english.back()) + "=" + english.back() + "\n";
        translated += i18n::textKey(english.back()) + "=" + translatedText(i) + "\n";
    }
    const fs::path locales = fs::path(util::dataDir()) / "locales";
    const fs::path referencePath = locales / "en-US.ini", languagePath = locales / (std::string(kLanguage) + ".ini");
    // Both files must be read before the writes below replace them.
    const std::optional<std::string> oldReference = readWhole(referencePath), oldLanguage = readWhole(languagePath);
    writeWhole(referencePath, reference);
    writeWhole(languagePath, translated);

    const double loadStart = bench::realSeconds();
    const bool loaded = i18n::load(kLanguage);
    const double loadMs = (bench::realSeconds() - loadStart) * 1000.0;
    const int logLine = sim_findLog("i18n: pt-BR loaded", 0);

    // Steps by a prime so that neighbouring calls land far apart: with 4,000 texts, calls 0, 1 and
    // 2 take texts 0, 3919 and 3838. The largest product, 9999 * 7919, still fits an int.
    // Returning a reference keeps a string copy out of the measured time.
    const auto pick = [&](const std::vector<std::string>& texts, int i) -> const std::string& {
        return texts[static_cast<size_t>(i * 7919) % texts.size()];
    };
    const Row rows[] = {
        {"translate, found", [&](int i) { return i18n::translate(pick(english, i)).size(); }},
        {"translate, not found", [&](int i) { return i18n::translate(pick(missing, i)).size(); }},
        {"translateFormat (formatter's path)",
         [&](int i) { return std::char_traits<char>::length(i18n::translateFormat(pick(english, i).c_str())); }},
        {"util::format of a translated format",
         [&](int i) {
             // Draws from the odd-numbered texts only, whose %s and %d match these two arguments.
             return util::format(pick(formats, i).c_str(), "Adder", 2).size();
         }},
        {"translateUpper, found", [&](int i) { return i18n::translateUpper(pick(english, i)).size(); }},
    };
    std::printf("Quorvane translation bench: %d entries in %s (%s), %d calls per row\n", entries, kLanguage,
                loaded ? "loaded" : "not loaded", kLookups);
    std::printf("%-36s %10.1f ms%s\n", "load", loadMs, logLine >= 0 ? "" : " (no loaded line!)");
    std::printf("%-36s %10s %10s %12s\n", "10,000 calls of", "total ms", "ns/call", "bytes kept");
    for (const Row& row : rows) printRow(row);

    // Comes after the other rows because it switches away from the language they measure.
    i18n::load("en-US");
    printRow({"translate, English (empty table)", [&](int i) { return i18n::translate(pick(english, i)).size(); }});

    // The data folder is the unit tests' too: leave it as it was.
    std::error_code ignored;
    // Runs after the last load, which may still need the bench's files. A file that existed gets
    // its old bytes back; one that didn't is removed.
    for (const auto& [path, old] : {std::pair{referencePath, oldReference}, std::pair{languagePath, oldLanguage}}) {
        if (old)
            writeWhole(path, *old);
        else
            fs::remove(path, ignored);
    }
    return 0;
}
