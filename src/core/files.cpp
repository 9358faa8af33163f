#include "core/files.h"

#include <windows.h>

#include <cstdio>

#include "core/file_writer.h"
#include "core/runtime.h"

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
    std::string partial;
    std::string queued;
    if (pendingContents(path, &queued)) {
        splitLinesInto(queued.data(), queued.size(), lines, partial, true);
        finishLastLine(partial, lines);
        return lines;
    }
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return lines;
    char block[kReadBlock];
    bool first = true;
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) {
        splitLinesInto(block, got, lines, partial, first);
        first = false;
    }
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
