/*
 * Runs the file helpers against real files and folders made in scratch folders, and checks the
 * lines, bytes or verdicts that come back. The reading tests go from whole files through read
 * blocks down to chunks fed by hand, so that line endings and byte-order marks are tried at each
 * place a cut can fall. The others cover telling a missing file from an unreadable one, putting
 * kept lines back among the entries of a list file, refusing device names, and finding the data
 * folder. Output arguments are often filled with stale content first, so a call that fails without
 * clearing them is noticed.
 */
#include "core/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/file_scratch.h"
#include "support/session.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kBom = "\xEF\xBB\xBF";

TEST(Files, ReadLinesSplitsByTheLineRules) {
    const std::wstring folder = scratch::folder(L"files-lines");
    // A "\n" ends a line instead of separating two, so "\n" gives one empty line and an empty file
    // gives none. Text after the last "\n" counts as a line only if something is left once one
    // final "\r" is dropped: "last\r" gives "last", while "\r" alone gives nothing.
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
    // After 4095 bytes the "\r" is the last byte of the first block and the "\n" opens the next,
    // so the reader can't judge the "\r" until it has more data. The tail has no line end and must
    // still come out.
    scratch::put(path, first + "\r\n" + huge + "\n" + "tail");
    EXPECT_EQ(util::readLines(path), (Lines{first, huge, "tail"}));
}

// The bytes of a text saved as UTF-16 with its byte-order mark, as Notepad saves "Unicode".
std::string utf16File(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // A wchar_t is 16 bits on Windows, so a character such as 😀 arrives as two surrogates and each
    // is written as a unit of its own.
    for (const wchar_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        // The braces build the string from two chars, which keeps zero bytes: "a" becomes 61 00 in
        // little-endian order and 00 61 in big-endian.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(Files, ReadLinesTurnsUtf16WithAByteOrderMarkIntoUtf8) {
    const std::wstring path = scratch::folder(L"files-utf16") + L"lines.txt";
    // Long enough that a read block ends inside a character and inside a "\r\n".
    const std::wstring longLine(2047, L'é');
    // Built by appending, because "é" is two bytes in UTF-8 and the string constructor that
    // repeats a character takes only a single char.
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
    // The literal is cut in two because "ab" would otherwise be read as more hex digits of \xBF.
    // The length 5 is three bytes of mark plus two letters, and the final true says that this
    // chunk starts the text, so the mark is dropped.
    util::splitLinesInto("\xEF\xBB\xBF" "ab", 5, lines, partial, true);
    util::splitLinesInto("c\r", 2, lines, partial, false);
    // Only now is the "\r" from the previous chunk known to belong to a line end, so the finished
    // line is "abc" without it, and "d" waits in partial.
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
    // readLines gives the same empty result for a missing file, a folder and an empty file; a
    // caller that has to tell them apart needs readLinesChecked.
    EXPECT_TRUE(util::readLines(folder + L"missing.ini").empty());
    EXPECT_TRUE(util::readLines(folder + L"sub.ini").empty());
    EXPECT_TRUE(util::readLines(folder + L"empty.ini").empty());
}

// Only a path with nothing at it is missing: a file another program holds open and a folder of the
// name are there, and a save must never take them for empty files.
TEST(Files, ReadLinesCheckedTellsAMissingFileFromOneThatCantBeRead) {
    const std::wstring folder = scratch::folder(L"files-unreadable");
    scratch::put(folder + L"held.txt", "a\nb\n");
    scratch::put(folder + L"empty.txt", "");
    CreateDirectoryW((folder + L"sub.txt").c_str(), nullptr);
    const HANDLE held = scratch::holdUnreadable(folder + L"held.txt");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const struct Case {
        const wchar_t* name;
        util::FileRead found;
    } cases[] = {{L"held.txt", util::FileRead::Unreadable}, {L"sub.txt", util::FileRead::Unreadable},
                 {L"missing.txt", util::FileRead::Missing}, {L"nowhere\\missing.txt", util::FileRead::Missing},
                 {L"empty.txt", util::FileRead::Read}};
    for (const Case& c : cases) {
        // The stale line shows that the vector is emptied whatever the outcome, even when nothing
        // could be read.
        std::vector<std::string> lines = {"stale"};
        EXPECT_EQ(util::readLinesChecked(folder + c.name, lines), c.found) << util::toUtf8(c.name);
        EXPECT_TRUE(lines.empty()) << util::toUtf8(c.name);
    }
    // With the handle closed the same file reads normally, so the earlier Unreadable came from the
    // handle and not from the file.
    CloseHandle(held);
    std::vector<std::string> lines;
    EXPECT_EQ(util::readLinesChecked(folder + L"held.txt", lines), util::FileRead::Read);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(Files, KeptLinesAreWrittenBackWhereTheyStoodAmongTheEntries) {
    // The number is the index of the entry a kept line stands before. Lines with the same number
    // keep their order, and one past the last entry, like 9 here, goes to the end.
    std::vector<util::KeptLine> kept = {{0, "# mine"}, {1, "typo|1"}, {1, "  # two  "}, {9, "# last"}};
    EXPECT_EQ(util::listFileText("# header\n", {"a", "b"}, kept), "# header\n# mine\na\ntypo|1\n  # two  \nb\n# last\n");
    EXPECT_EQ(util::listFileText("# header\n", {}, kept), "# header\n# mine\ntypo|1\n  # two  \n# last\n");
    // Removing entry 0 lowers the larger numbers by one: 1 becomes 0, so those lines now stand
    // before "b", and 9 becomes 8. Removing entry 7 later turns that 8 into 7.
    util::entryRemoved(kept, 0);
    EXPECT_EQ(util::listFileText("", {"b", "c"}, kept), "# mine\ntypo|1\n  # two  \nb\nc\n# last\n");
    util::entryRemoved(kept, 7);
    EXPECT_EQ(kept[3].before, 7u);
}

TEST(Files, DeviceNamesInAnyCaseWithAnyExtensionOrTrailingBlanksAndDots) {
    // The name is judged up to its first dot or colon, with trailing blanks ignored, so "aux .
    // png" and "nul.tar.gz" both count. The superscript digits ¹ and ³ count as port numbers too.
    for (const char* name : {"CON", "con", "PRN", "AUX", "aux.png", "AUX.PNG", "aux .png", "aux.", "aux...",
                             "aux  ", "aux . png", "Nul.txt", "nul.tar.gz", "COM1", "com9.png", "LPT1",
                             "lpt9.ini", "CONIN$", "conout$.txt", "CLOCK$", "Clock$.png", "COM\u00B9",
                             "lpt\u00B3.png", "aux:stream"})
        EXPECT_TRUE(util::isDeviceName(name)) << name;
    // What is left must match a whole device name: "com10" and "COM0" are outside 1 to 9, "conin"
    // lacks its "$", and "c.on" is judged as "c".
    for (const char* name : {"", ".png", "auxiliary.png", "aux_logo.png", "xaux.png", "com10.png", "COM0",
                             "lpt0.png", "COM", "LPT", "console", "conin", "clock", "nul_", "aux-1.png",
                             "CON1", "c.on"})
        EXPECT_FALSE(util::isDeviceName(name)) << name;
}

TEST(Files, PathsNamingADeviceInAnyComponent) {
    // Both slashes separate components, and one device name among them is enough, even as a folder
    // in the middle.
    for (const char* path : {"aux.png", "sub/aux.png", "sub\\COM1", "aux/x.png", "a\\nul .txt\\b.png"})
        EXPECT_TRUE(util::pathHasDeviceName(path)) << path;
    for (const char* path : {"", "pictures/logo.png", "sub\\auxiliary.png", "com10/x.png"})
        EXPECT_FALSE(util::pathHasDeviceName(path)) << path;
}

// Only a regular file on a disk is opened for reading; names of devices are refused before any open,
// which for some devices would wait for good.
TEST(Files, OnlyRegularFilesAreRead) {
    const std::wstring folder = scratch::folder(L"files-regular");
    scratch::put(folder + L"logo.png", "0123456789");
    CreateDirectoryW((folder + L"sub.png").c_str(), nullptr);
    std::string bytes;
    EXPECT_TRUE(util::isRegularFile(folder + L"logo.png"));
    // The last argument caps the bytes read, so 4 of the 10 come back. The next call replaces the
    // buffer instead of appending to it.
    ASSERT_TRUE(util::readRegularFile(folder + L"logo.png", &bytes, 4));
    EXPECT_EQ(bytes, "0123");
    ASSERT_TRUE(util::readRegularFile(folder + L"logo.png", &bytes, SIZE_MAX));
    EXPECT_EQ(bytes, "0123456789");

    // Devices whose names are no device names: a pipe, and the null device by its kernel name.
    const std::wstring pipe = L"\\\\.\\pipe\\quorvane-files-test";
    const std::wstring nullDevice = L"\\\\.\\GLOBALROOT\\Device\\Null";
    // The pipe has to exist while the paths are tried, or its refusal would only show that nothing
    // was there.
    const HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::wstring& path : {folder + L"sub.png", folder + L"missing.png", folder + L"aux.png",
                                     folder + L"COM1.png", folder + L"nul", std::wstring(L"CONOUT$"), pipe,
                                     nullDevice}) {
        bytes = "stale";
        EXPECT_FALSE(util::isRegularFile(path)) << util::toUtf8(path);
        EXPECT_FALSE(util::readRegularFile(path, &bytes, SIZE_MAX)) << util::toUtf8(path);
        EXPECT_EQ(bytes, "") << util::toUtf8(path);
    }
    CloseHandle(server);
}

TEST(Files, DataFolderSitsBesideThePlugin) {
    // Linked into the test executable, the plug-in's own module is the executable.
    EXPECT_EQ(util::pluginDir(), session::binDir());
    EXPECT_EQ(util::dataDir(), session::binDir() + L"Quorvane\\");
    const DWORD attributes = GetFileAttributesW(util::dataDir().c_str());
    // This must come before the directory test: INVALID_FILE_ATTRIBUTES has all bits set and would
    // pass it.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
