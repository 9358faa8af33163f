#include "core/file_writer.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "core/log.h"
#include "core/text.h"

namespace {

constexpr SIZE_T kWriterStack = 64 * 1024;
constexpr size_t kWriteBlock = 1u << 20;  // one WriteFile call takes a DWORD of bytes

// Whoever holds both takes writeLock first and queueLock second; queueLock is never held while a
// file is written, so a script that queues or reads only ever waits for a map look-up.
// Shared by every thread that writes and by the writer thread, under the locks, so there is no reset:
// a generation counted again could match a write the writer already took, and what is queued is
// still owed to the disk.
struct State {
    std::mutex queueLock;  // guards the queue, the generation counter and writerRunning
    std::mutex writeLock;  // one file write at a time: two temporary files of one path never interleave
    uint64_t generationCounter = 0;
    bool writerRunning = false;  // from the writer's start until it found the queue empty
    // Under queueLock: per path, the queued write that reached it last and the file it left; a write
    // at once forgets the path.
    std::map<std::wstring, std::pair<uint64_t, util::FileStamp>> landed;
};
State state;

// Ordered by path, so the writer takes the smallest path first. Never destroyed: the writer may still
// be emptying it while the process runs its exit handlers.
std::map<std::wstring, util::PendingWrite>& queue() {
    static auto* const entries = new std::map<std::wstring, util::PendingWrite>;
    return *entries;
}

// Everything the writer thread owns lives here, so that nothing is left to destroy when the thread
// ends through FreeLibraryAndExitThread.
void drainQueue() {
    std::unique_lock<std::mutex> lock(state.queueLock);
    while (!queue().empty()) {
        const auto first = queue().begin();
        const std::wstring path = first->first;
        const util::PendingWrite write = first->second;
        lock.unlock();
        util::writeQueued(path, write.contents, write.generation);
        lock.lock();
    }
    state.writerRunning = false;
}

}  // namespace

namespace util {

bool pendingContents(const std::wstring& path, std::string* out) {
    const std::lock_guard<std::mutex> lock(state.queueLock);
    const auto found = queue().find(path);
    if (found == queue().end()) return false;
    if (out) *out = found->second.contents;
    return true;
}

bool writeAtomic(const std::wstring& path, const std::string& contents, FileStamp* stamp) {
    const std::wstring temporary = path + L".tmp";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < contents.size();) {
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(contents.size() - done, kWriteBlock));
        DWORD written = 0;
        ok = WriteFile(file, contents.data() + done, wanted, &written, nullptr) && written == wanted;
        done += written;
    }
    // The data reaches the disk before the name does: after a power cut the file is then the old one
    // or the new one, never a new name over data that was still in the cache.
    ok = ok && FlushFileBuffers(file);
    // Taken from the handle, as the move keeps it: a stamp taken from the path after the move could
    // be of an edit that came in between.
    BY_HANDLE_FILE_INFORMATION information;
    if (ok && stamp && GetFileInformationByHandle(file, &information)) {
        stamp->present = true;
        stamp->size = static_cast<uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
        stamp->written = static_cast<uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32 |
                         information.ftLastWriteTime.dwLowDateTime;
    }
    ok = CloseHandle(file) && ok;
    // A temporary file left behind after any failure would sit beside the data for good.
    if (!ok || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool writeFile(const std::wstring& path, const std::string& contents) {
    // Dropped before waiting for the write lock: the writer then either finishes the older contents
    // first or finds them gone, and the file always ends with these.
    {
        const std::lock_guard<std::mutex> lock(state.queueLock);
        queue().erase(path);
        state.landed.erase(path);
    }
    const std::lock_guard<std::mutex> lock(state.writeLock);
    return writeAtomic(path, contents);
}

uint64_t writeFileAsync(const std::wstring& path, const std::string& contents) {
    std::unique_lock<std::mutex> lock(state.queueLock);
    const uint64_t mine = ++state.generationCounter;
    PendingWrite& entry = queue()[path];
    entry.contents = contents;
    entry.generation = mine;
    if (state.writerRunning) return mine;
    // The thread holds its own reference on our module, so a plug-in unloaded meanwhile stays in
    // memory until the queue is written: one small file per queued path, and nothing queues once the
    // hook stops running our scripts, so some milliseconds. A reload within them gets this copy back.
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&writerThread),
                           &module)) {
        HANDLE thread = CreateThread(nullptr, kWriterStack, writerThread, module,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread) {
            state.writerRunning = true;
            CloseHandle(thread);
            return mine;
        }
        FreeLibrary(module);
    }
    lock.unlock();
    writeQueued(path, contents, mine);
    return mine;
}

uint64_t queuedGeneration(const std::wstring& path) {
    const std::lock_guard<std::mutex> lock(state.queueLock);
    const auto found = queue().find(path);
    return found == queue().end() ? 0 : found->second.generation;
}

bool landedAs(const std::wstring& path, uint64_t generation, FileStamp* stamp) {
    const std::lock_guard<std::mutex> lock(state.queueLock);
    const auto found = state.landed.find(path);
    if (found == state.landed.end() || found->second.first != generation) return false;
    if (stamp) *stamp = found->second.second;
    return true;
}

void writeQueued(const std::wstring& path, const std::string& contents, uint64_t generation) {
    const std::lock_guard<std::mutex> writing(state.writeLock);
    std::unique_lock<std::mutex> lock(state.queueLock);
    const auto found = queue().find(path);
    if (found == queue().end() || found->second.generation != generation) return;
    lock.unlock();
    FileStamp stamp;
    const bool written = writeAtomic(path, contents, &stamp);
    if (!written) log("could not write %s", toUtf8(path).c_str());
    lock.lock();
    // Noted before the queue lets go of the write, so a stamp taken meanwhile finds one or the other.
    if (written) state.landed.insert_or_assign(path, std::make_pair(generation, stamp));
    else state.landed.erase(path);
    // A failed write is dropped too: the next save of the file tries again.
    const auto still = queue().find(path);
    if (still != queue().end() && still->second.generation == generation) queue().erase(still);
}

DWORD WINAPI writerThread(LPVOID module) {
    drainQueue();
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

}  // namespace util
