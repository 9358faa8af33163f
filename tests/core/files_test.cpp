#include "core/files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_scratch.h"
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

// The bytes of a text saved as UTF-16 with its byte-order mark, as Notepad saves "Unicode".
std::string utf16File(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(Files, ReadLinesTurnsUtf16WithAByteOrderMarkIntoUtf8) {
    const std::wstring path = scratch::folder(L"files-utf16") + L"lines.txt";
    // Long enough that a read block ends inside a character and inside a "\r\n".
    const std::wstring longLine(2047, L'é');
    const std::string longUtf8 = [] {
        std::string text;
        for (int i = 0; i < 2047; ++i) text += "é";
        return text;
    }();
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {utf16File(L"name=Lucía\r\nk=中😀\r\n", false),
         {"name=Lucía", "k=中😀"}},
        {utf16File(L"name=Lucía\r\nlast", true), {"name=Lucía", "last"}},
        {utf16File(longLine + L"\r\n" + longLine + L"\r\n", false), {longUtf8, longUtf8}},
        {utf16File(L"", false), {}},
        {utf16File(L"a\r\n", false) + "\x62", {"a"}},  // an odd last byte is no character
    };
    for (const Case& c : cases) {
        scratch::put(path, c.bytes);
        EXPECT_EQ(util::readLines(path), c.lines) << c.bytes.size() << " bytes";
    }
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
