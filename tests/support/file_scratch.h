#pragma once
// Scratch folders and raw file access for the file and settings tests, and a way to keep the
// background writer busy so that queued writes are still queued when a test looks at them.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/file_writer.h"
#include "support/session.h"

namespace scratch {

// A fresh, empty folder bin\scratch\<name>\ with its trailing backslash.
inline std::wstring folder(const wchar_t* name) {
    const std::filesystem::path path = std::filesystem::path(session::binDir()) / L"scratch" / name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
    return path.wstring() + L"\\";
}

// The bytes on disk, bypassing the write queue; "<missing>" when the file can't be opened.
inline std::string onDisk(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return "<missing>";
    std::string text;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    fclose(file);
    return text;
}

inline void put(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Holds the file open as a program that shares it with nobody may (a sync client, a scanner): it
// can't be read, yet a write would still move a new file over it. Closed with CloseHandle.
inline HANDLE holdUnreadable(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

inline bool onDiskExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A pause of real time. Sleep won't do: in this executable it is the sim's, which only yields.
inline void pause(DWORD ms) {
    static const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, ms);
}

// Waits (at most 20 s) until no write of the path is queued any more; false when it still is.
inline bool waitUntilWritten(const std::wstring& path) {
    for (int i = 0; i < 10000 && util::pendingContents(path, nullptr); ++i) pause(2);
    return !util::pendingContents(path, nullptr);
}

// Once its queued write is done, puts the file back as it was: its old bytes, or no file.
inline void putBack(const std::wstring& path, const std::optional<std::string>& before) {
    waitUntilWritten(path);
    std::error_code ignored;
    if (before)
        put(path, *before);
    else
        std::filesystem::remove(path, ignored);
}

// Queues a large file whose name sorts before every other file of the folder: the writer takes it
// first and holds the write lock for some tens of milliseconds, long enough for a test to queue and read
// back writes that have not reached the disk yet. Returns the path to wait for.
inline std::wstring occupyWriter(const std::wstring& folder) {
    const std::wstring path = folder + L"0 busy.bin";
    util::writeFileAsync(path, std::string(32u << 20, 'b'));
    return path;
}

// Waits for the big file of occupyWriter and removes it again.
inline bool release(const std::wstring& busy) {
    const bool written = waitUntilWritten(busy);
    DeleteFileW(busy.c_str());
    return written;
}

}  // namespace scratch
