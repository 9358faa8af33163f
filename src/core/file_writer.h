#pragma once
// Writing files whole: through a temporary file moved over the target, either at once or queued to a
// background writer thread that writes only the newest queued contents of each path. Readers ask
// pendingContents first, so a file saved in the background reads back at once as it was saved.
// Any thread: the queue has its own lock; the writer thread holds a reference on the plug-in module.
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/files.h"

namespace util {

// One queued write: what the path will hold, and which queued write it was.
struct PendingWrite {
    std::string contents;
    uint64_t generation = 0;
};

// Whether a write of the path is queued; when it is and out isn't null, out gets its contents.
bool pendingContents(const std::wstring& path, std::string* out);
// Writes path + ".tmp" and moves it over the path; false leaves the old file as it was and no
// temporary file. Logs nothing. A stamp given gets the file as written.
bool writeAtomic(const std::wstring& path, const std::string& contents, FileStamp* stamp = nullptr);
// Drops any queued write of the path and writes at once; false when the write failed.
bool writeFile(const std::wstring& path, const std::string& contents);
// Queues the write for the background writer and returns at once with its generation; a failure is
// logged, not returned.
uint64_t writeFileAsync(const std::wstring& path, const std::string& contents);
// The generation of the path's queued write; 0 when none is queued.
uint64_t queuedGeneration(const std::wstring& path);
// Whether the last write that reached the path was the queued write of this generation; stamp gets
// the file as that write left it, so a caller can tell without reading it that nobody changed it since.
bool landedAs(const std::wstring& path, uint64_t generation, FileStamp* stamp);
// Writes one queued file when it is still queued with this generation (a newer write waits its turn).
void writeQueued(const std::wstring& path, const std::string& contents, uint64_t generation);
// The background writer's thread: empties the queue, then gives back the module reference it holds.
DWORD WINAPI writerThread(LPVOID module);

}  // namespace util
