#pragma once
// Writing files whole: through a temporary file moved over the target, either at once or queued to a
// background writer thread that writes only the newest queued contents of each path. Readers ask
// pendingContents first, so a file saved in the background reads back at once as it was saved.
// Any thread: the queue has its own lock; the writer thread holds a reference on the plug-in module.
#include <windows.h>

#include <cstdint>
#include <string>

namespace util {

// One queued write: what the path will hold, and which queued write it was.
struct PendingWrite {
    std::string contents;
    uint64_t generation = 0;
};

// Whether a write of the path is queued; when it is and out isn't null, out gets its contents.
bool pendingContents(const std::wstring& path, std::string* out);
// Writes path + ".tmp" and moves it over the path; false leaves the old file as it was and no
// temporary file. Logs nothing.
bool writeAtomic(const std::wstring& path, const std::string& contents);
// Drops any queued write of the path and writes at once; false when the write failed.
bool writeFile(const std::wstring& path, const std::string& contents);
// Queues the write for the background writer and returns at once; a failure is logged, not returned.
void writeFileAsync(const std::wstring& path, const std::string& contents);
// Writes one queued file when it is still queued with this generation (a newer write waits its turn).
void writeQueued(const std::wstring& path, const std::string& contents, uint64_t generation);
// The background writer's thread: empties the queue, then gives back the module reference it holds.
DWORD WINAPI writerThread(LPVOID module);

}  // namespace util
