#pragma once
// Translation files written into a test executable's data folder for one test, then English and the
// files that were there put back, so that the other tests see the product as it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/i18n.h"
#include "support/session.h"

namespace locale_files {

// One "text.<key>=<text>" line of a translation file.
inline std::string line(const char* english, const std::string& text) {
    return i18n::textKey(english) + "=" + text + "\n";
}

inline std::optional<std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Fixture : ::testing::Test {
    std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> replaced;

    // Writes locales\<file> in the data folder.
    void write(const std::wstring& file, const std::string& text) {
        const std::filesystem::path path = util::dataDir() + L"locales\\" + file;
        replaced.emplace_back(path, readWhole(path));
        session::writeFile(util::dataDir(), L"locales\\" + file, text);
    }

    // Removes locales\<file> from the data folder.
    void remove(const std::wstring& file) {
        const std::filesystem::path path = util::dataDir() + L"locales\\" + file;
        replaced.emplace_back(path, readWhole(path));
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    void TearDown() override {
        i18n::load("en-US");
        for (auto at = replaced.rbegin(); at != replaced.rend(); ++at) {
            std::error_code ignored;
            if (at->second)
                session::writeFile(L"", at->first.wstring(), *at->second);
            else
                std::filesystem::remove(at->first, ignored);
        }
    }
};

}  // namespace locale_files
