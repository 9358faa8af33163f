/*
 * Finds the plug-in's and the game's folders and reads files as whole texts or as lines. The text
 * and line readers ask the background writer's queue first and go to the disk only when nothing is
 * queued, so a save still waiting reads back as saved. On the disk, openRegularFile decides what
 * may be read at all. The bytes are then checked for a UTF-16 mark and become UTF-8. Missing and
 * unreadable are kept apart, so that a caller can refuse to save over a file it couldn't read.
 */
#include "core/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/file_writer.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/text.h"

namespace {

constexpr size_t kReadBlock = 4096;  // on the stack of a script's fiber
// The longest path Windows hands out with the long-path prefix.
constexpr DWORD kPathBuffer = 32768;
// In upper case, as isDeviceName compares them with an upper-cased name.
constexpr const char* kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
// COM and LPT take a digit 1-9, or one of the superscript digits Windows counts as well.
constexpr const char* kPortDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                       "\u00B9", "\u00B2", "\u00B3"};

std::wstring makeDataDir() {
    const std::wstring plugin = util::pluginDir();
    const std::wstring folder = plugin + L"Quorvane";
    // The older folder is renamed only while the new one doesn't exist; when both are there, the
    // older one stays untouched.
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::wstring older = plugin + L"Pellory";
        const DWORD attributes = GetFileAttributesW(older.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            MoveFileW(older.c_str(), folder.c_str());
    }
    // Fails without harm when the folder exists already or was just renamed, so the result isn't
    // looked at.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

void finishLine(std::string& line, std::vector<std::string>& lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // A moved-from string may hold anything, so it is emptied before the next line is gathered in
    // it.
    line.clear();
}

// A last line without "\n" counts only when something is left of it.
void finishLastLine(std::string& partial, std::vector<std::string>& lines) {
    // A lone "\r" would otherwise become an empty line at the end.
    if (!partial.empty() && partial != "\r") finishLine(partial, lines);
}

enum class Utf16 { No, LittleEndian, BigEndian };

// Notepad's "Unicode" starts FF FE, its "Unicode big endian" FE FF.
Utf16 utf16Mark(const char* data, size_t length) {
    if (length < 2) return Utf16::No;
    // Compared as unsigned: where char is signed, the byte FF would read as -1 and never equal
    // 0xFF.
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
        // Little endian 41 00 gives 0x0041, "A"; big endian has the same letter as 00 41.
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
        // The last argument has a UTF-8 mark skipped; converted text needs none of that, as
        // utf16ToUtf8 starts behind its mark.
        util::splitLinesInto(bytes.data(), bytes.size(), lines, partial, true);
    } else {
        const std::string text = utf16ToUtf8(bytes, order);
        util::splitLinesInto(text.data(), text.size(), lines, partial, false);
    }
    finishLastLine(partial, lines);
}

// The last component of a path, after its last '\\' or '/'.
std::string lastComponent(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return util::toUtf8(cut == std::wstring::npos ? path : path.substr(cut + 1));
}

// Opened for reading only when it is a regular file on a disk; INVALID_HANDLE_VALUE otherwise. The
// name and the attributes are looked at first: opening a device can itself wait.
HANDLE openRegularFile(const std::wstring& path) {
    if (util::isDeviceName(lastComponent(path))) return INVALID_HANDLE_VALUE;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return INVALID_HANDLE_VALUE;
    // Shares reading, writing and deleting, so a file that another program holds open for writing
    // can still be opened here.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The second look, at the open handle, catches a pipe or device that neither the name nor the
    // attributes gave away.
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) == FILE_TYPE_DISK) return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// The bytes of the path's queued write or of the file, and what stood there. Only "no such file or
// folder" is missing: any other failure means something is there that a write must not replace.
util::FileRead readWhole(const std::wstring& path, std::string* bytes, size_t limit = SIZE_MAX) {
    bytes->clear();
    // Queued contents come whole, whatever the limit; readLinesUpTo cuts them itself.
    if (util::pendingContents(path, bytes)) return util::FileRead::Read;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Asked for at once, before another call can replace the error.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return util::FileRead::Missing;
        return util::FileRead::Unreadable;
    }
    // A folder of that name has valid attributes but is refused on opening, so it counts as
    // unreadable, not as missing.
    return util::readRegularFile(path, bytes, limit) ? util::FileRead::Read : util::FileRead::Unreadable;
}

}  // namespace

namespace util {

std::wstring pluginDir() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(runtime::moduleHandle(), path, MAX_PATH);
    std::wstring text(path, length);
    const size_t cut = text.find_last_of(L"\\/");
    // The separator stays at the end, so callers append a name directly. A failed look-up has
    // length 0 and ends as an empty string.
    return cut == std::wstring::npos ? std::wstring() : text.substr(0, cut + 1);
}

void gamePath(std::wstring& folder, std::wstring& exeName) {
    folder.clear();
    exeName.clear();
    // On the heap, since 32768 wide characters take 64 KB, far more than the blocks a script's
    // fiber reads on its stack.
    std::vector<wchar_t> buffer(kPathBuffer);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kPathBuffer);
    // A path that doesn't fit is reported with the buffer's full size; both results then stay
    // empty instead of holding a cut path.
    if (length == 0 || length >= kPathBuffer) return;
    const std::wstring path(buffer.data(), length);
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) {
        exeName = path;
        return;
    }
    folder = path.substr(0, cut + 1);
    exeName = path.substr(cut + 1);
}

std::wstring dataDir() {
    // Initialised once, so the renaming and creating of the folder happen on the first call only.
    static const std::wstring folder = makeDataDir();
    return folder;
}

// Can be fed a text in pieces: partial carries the unfinished line into the next call, and first
// is true for the first piece only. "a\r" and then "\nb" give the line "a" and leave "b" in
// partial, because the "\r" is dropped only once the "\n" has come. The caller has to finish what
// is left in partial.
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

// A missing, an unreadable and an empty file all give no lines here; readLinesChecked tells them
// apart.
std::vector<std::string> readLines(const std::wstring& path) {
    std::vector<std::string> lines;
    readLinesChecked(path, lines);
    return lines;
}

std::vector<std::string> readLinesUpTo(const std::wstring& path, size_t limit, bool* cut) {
    std::vector<std::string> lines;
    std::string bytes;
    // One byte past the limit tells a file of exactly the limit from a longer one.
    if (readWhole(path, &bytes, limit == SIZE_MAX ? limit : limit + 1) != FileRead::Read) bytes.clear();
    *cut = bytes.size() > limit;
    // The cut falls at a byte, not at a line's end: with a limit of 5, "ab\ncdef" gives "ab" and
    // "cd".
    if (*cut) bytes.resize(limit);
    splitWhole(bytes, lines);
    return lines;
}

FileRead readLinesChecked(const std::wstring& path, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    const FileRead found = readWhole(path, &bytes);
    if (found == FileRead::Read) splitWhole(bytes, lines);
    return found;
}

// Each kept line names in before the index of the entry it stands in front of. They must be sorted
// by it, as next only moves forward. Entries A and B with kept lines x at 0, y at 1 and z at 2
// give x, A, y, B, z. The header goes in as it is, so it brings its own line break.
std::string listFileText(const std::string& header, const std::vector<std::string>& entries,
                         const std::vector<KeptLine>& kept) {
    std::string text = header;
    size_t next = 0;
    const auto keptUpTo = [&](size_t before) {
        for (; next < kept.size() && kept[next].before <= before; ++next) text += kept[next].text + "\n";
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        keptUpTo(i);
        text += entries[i] + "\n";
    }
    // Writes the kept lines that stand after the last entry, or all of them when there are no
    // entries.
    keptUpTo(SIZE_MAX);
    return text;
}

// Only the part up to and including the first colon has to match, so a header whose wording after
// the colon differs is still recognised. A header without a colon must match in full, though the
// line may go on after it.
bool isListHeader(const std::string& line, const std::string& header) {
    const size_t colon = header.find(':');
    const size_t length = colon == std::string::npos ? header.size() : colon + 1;
    return line.compare(0, length, header, 0, length) == 0;
}

void entryRemoved(std::vector<KeptLine>& kept, size_t index) {
    // After entry 1 is removed, a line before entry 2 now stands before entry 1. A line before
    // entry 1 keeps its index and so stands before the entry that moved up. The order listFileText
    // needs is kept.
    for (KeptLine& line : kept)
        if (line.before > index) --line.before;
}

// Only tells the log and the user; leaving the file alone is up to the caller, who must skip the
// write.
void refuseUnreadable(const std::wstring& path) {
    const std::string name = lastComponent(path);
    log("files: %s is there but can't be read, so it is not replaced", name.c_str());
    notify("Couldn't save %s: the file is there but can't be read, so it was left as it is", name.c_str());
}

// Line breaks stay as they are in the file, and a missing or unreadable file gives the same empty
// text as an empty one.
std::string readText(const std::wstring& path) {
    std::string bytes;
    if (!pendingContents(path, &bytes) && !readRegularFile(path, &bytes, SIZE_MAX)) return "";
    const Utf16 order = utf16Mark(bytes.data(), bytes.size());
    if (order != Utf16::No) return utf16ToUtf8(bytes, order);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return bytes;
}

bool fileExists(const std::wstring& path) {
    // A file whose first write is still queued counts as existing, though the disk doesn't have it
    // yet.
    if (pendingContents(path, nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileStamp fileStamp(const std::wstring& path) {
    FileStamp stamp;
    // The queue is asked before the disk. The other way round, a write landing in between could
    // leave the old size and time in a stamp that says nothing is queued.
    stamp.queued = pendingContents(path, nullptr);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.present = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    stamp.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.written = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    return stamp;
}

bool sameContents(const FileStamp& a, const FileStamp& b) {
    // While a write is queued, the size and time on the disk are those of the file before it, so
    // such a stamp equals none, not even itself.
    return !a.queued && !b.queued && a.present == b.present && a.size == b.size && a.written == b.written;
}

bool isDeviceName(const std::string& name) {
    // Windows takes "nul.txt" and "con:" for the device too, so only the part before the first dot
    // or colon counts. "aux .txt" leaves "AUX ", which loses its space below.
    std::string base = toUpper(name.substr(0, name.find_first_of(".:")));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char* device : kDeviceNames)
        if (base == device) return true;
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
    // The whole rest is compared, so "COM1" matches and "COM10" doesn't; a superscript digit takes
    // two bytes in UTF-8, so one character wouldn't do.
    for (const char* digit : kPortDigits)
        if (base.compare(3, std::string::npos, digit) == 0) return true;
    return false;
}

bool pathHasDeviceName(const std::string& path) {
    size_t start = 0;
    // A start equal to the size is an empty last component, as after a trailing separator, and
    // still valid for substr; the step past the end then stops the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        if (isDeviceName(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

// Looks at the disk only: a file that is merely queued, or that can't be opened for reading, gives
// false.
bool isRegularFile(const std::wstring& path) {
    const HANDLE file = openRegularFile(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool readRegularFile(const std::wstring& path, std::string* out, size_t limit) {
    out->clear();
    const HANDLE file = openRegularFile(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    char chunk[kReadBlock];
    while (out->size() < limit) {
        // With a limit of 5000 the first read asks for 4096 bytes and the second for 904, so out
        // never grows past the limit.
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(sizeof chunk, limit - out->size()));
        DWORD got = 0;
        if (!ReadFile(file, chunk, wanted, &got, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of no bytes is the end of the file.
        if (got == 0) break;
        out->append(chunk, got);
    }
    CloseHandle(file);
    // What was read before a failure is dropped, so half a file is never taken for the whole.
    if (!ok) out->clear();
    return ok;
}

}  // namespace util
