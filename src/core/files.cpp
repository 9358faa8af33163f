#include "core/files.h"

#include <windows.h>

#include <cstdio>

#include "core/file_writer.h"
#include "core/main.h"
#include "core/text.h"

namespace {

constexpr size_t kReadBlock = 4096;

std::wstring makeDataDir() {
    const std::wstring plugin = util::pluginDir();
    const std::wstring folder = plugin + L"Quorvane";
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::wstring older = plugin + L"Pellory";
        const DWORD attributes = GetFileAttributesW(older.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            MoveFileW(older.c_str(), folder.c_str());
    }
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

void finishLine(std::string& line, std::vector<std::string>& lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    line.clear();
}

// A last line without "\n" counts only when something is left of it.
void finishLastLine(std::string& partial, std::vector<std::string>& lines) {
    if (!partial.empty() && partial != "\r") finishLine(partial, lines);
}

enum class Utf16 { No, LittleEndian, BigEndian };

// Notepad's "Unicode" starts FF FE, its "Unicode big endian" FE FF.
Utf16 utf16Mark(const char* data, size_t length) {
    if (length < 2) return Utf16::No;
    const auto first = static_cast<unsigned char>(data[0]), second = static_cast<unsigned char>(data[1]);
    if (first == 0xFF && second == 0xFE) return Utf16::LittleEndian;
    if (first == 0xFE && second == 0xFF) return Utf16::BigEndian;
    return Utf16::No;
}

// The UTF-16 text after its byte-order mark as UTF-8; an odd last byte is no character and goes.
std::string utf16ToUtf8(const std::string& bytes, Utf16 order) {
    std::wstring wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        wide.push_back(static_cast<wchar_t>(order == Utf16::BigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return util::toUtf8(wide);
}

// The lines of a whole text: UTF-8 as it is, UTF-16 with its mark turned into UTF-8 first, so a file
// saved from Notepad as "Unicode" reads as the user typed it.
void splitWhole(const std::string& bytes, std::vector<std::string>& lines) {
    std::string partial;
    const Utf16 order = utf16Mark(bytes.data(), bytes.size());
    if (order == Utf16::No) {
        util::splitLinesInto(bytes.data(), bytes.size(), lines, partial, true);
    } else {
        const std::string text = utf16ToUtf8(bytes, order);
        util::splitLinesInto(text.data(), text.size(), lines, partial, false);
    }
    finishLastLine(partial, lines);
}

}  // namespace

namespace util {

std::wstring pluginDir() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(main::moduleHandle(), path, MAX_PATH);
    std::wstring text(path, length);
    const size_t cut = text.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : text.substr(0, cut + 1);
}

std::wstring dataDir() {
    static const std::wstring folder = makeDataDir();
    return folder;
}

void splitLinesInto(const char* data, size_t length, std::vector<std::string>& lines, std::string& partial,
                    bool first) {
    size_t start = 0;
    if (first && length >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
        static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF)
        start = 3;
    for (size_t i = start; i < length; ++i) {
        if (data[i] == '\n')
            finishLine(partial, lines);
        else
            partial.push_back(data[i]);
    }
}

std::vector<std::string> readLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::string queued;
    if (pendingContents(path, &queued)) {
        splitWhole(queued, lines);
        return lines;
    }
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return lines;
    char block[kReadBlock];
    size_t got = fread(block, 1, sizeof block, file);
    if (utf16Mark(block, got) != Utf16::No) {
        // UTF-16 is turned into UTF-8 whole: a block may end inside a character.
        std::string bytes(block, got);
        while ((got = fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
        fclose(file);
        splitWhole(bytes, lines);
        return lines;
    }
    std::string partial;
    for (bool first = true; got > 0; got = fread(block, 1, sizeof block, file), first = false)
        splitLinesInto(block, got, lines, partial, first);
    fclose(file);
    finishLastLine(partial, lines);
    return lines;
}

bool fileExists(const std::wstring& path) {
    if (pendingContents(path, nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace util
