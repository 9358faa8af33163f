#include "core/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_scratch.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kBom = "\xEF\xBB\xBF";

TEST(Files, ReadLinesSplitsByTheLineRules) {
    const std::wstring folder = scratch::folder(L"files-lines");
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nlast", {"a", "last"}},
        {"a\nlast\r", {"a", "last"}},
        {"a\n\n\nb\n", {"a", "", "", "b"}},
        {"\n", {""}},
        {"", {}},
        {"\r", {}},
        {kBom + "a\n", {"a"}},
        {kBom, {}},
        {"a\n" + kBom + "b\n", {"a", kBom + "b"}},  // only the very start can hold the mark
        {"a\r\r\n", {"a\r"}},                        // one "\r" goes with the "\n", no more
        {"a\rb\n", {"a\rb"}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const auto& [text, lines] : cases) {
        const std::wstring path = folder + L"lines.txt";
        scratch::put(path, text);
        EXPECT_EQ(util::readLines(path), lines) << '"' << text << '"';
    }
}

TEST(Files, ReadLinesJoinsLinesAcrossReadBlocks) {
    const std::wstring path = scratch::folder(L"files-blocks") + L"blocks.txt";
    // The "\r\n" straddles the first 4096-byte block; the long line spans many blocks.
    const std::string first(4095, 'x');
    const std::string huge(100000, 'h');
    scratch::put(path, first + "\r\n" + huge + "\n" + "tail");
    EXPECT_EQ(util::readLines(path), (Lines{first, huge, "tail"}));
}

TEST(Files, SplitLinesIntoCarriesTheUnfinishedLine) {
    Lines lines;
    std::string partial;
    util::splitLinesInto("\xEF\xBB\xBF" "ab", 5, lines, partial, true);
    util::splitLinesInto("c\r", 2, lines, partial, false);
    util::splitLinesInto("\nd", 2, lines, partial, false);
    EXPECT_EQ(lines, Lines{"abc"});
    EXPECT_EQ(partial, "d");
    util::splitLinesInto("\xEF\xBB\xBF\n", 4, lines, partial, false);  // not the start: the mark stays
    EXPECT_EQ(lines, (Lines{"abc", "d\xEF\xBB\xBF"}));
}

TEST(Files, MissingFilesAndFoldersAreNotFiles) {
    const std::wstring folder = scratch::folder(L"files-exist");
    scratch::put(folder + L"empty.ini", "");
    CreateDirectoryW((folder + L"sub.ini").c_str(), nullptr);
    EXPECT_TRUE(util::fileExists(folder + L"empty.ini"));
    EXPECT_FALSE(util::fileExists(folder + L"missing.ini"));
    EXPECT_FALSE(util::fileExists(folder + L"sub.ini"));
    EXPECT_FALSE(util::fileExists(folder + L"nowhere\\missing.ini"));
    EXPECT_TRUE(util::readLines(folder + L"missing.ini").empty());
    EXPECT_TRUE(util::readLines(folder + L"sub.ini").empty());
    EXPECT_TRUE(util::readLines(folder + L"empty.ini").empty());
}

TEST(Files, DataFolderSitsBesideThePlugin) {
    // Linked into the test executable, the plug-in's own module is the executable.
    EXPECT_EQ(util::pluginDir(), session::binDir());
    EXPECT_EQ(util::dataDir(), session::binDir() + L"Quorvane\\");
    const DWORD attributes = GetFileAttributesW(util::dataDir().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
