#pragma once
// The plug-in's folders and reading the files in them; a write still queued for a path is read in
// place of the disk (core/file_writer.h writes them). Only regular disk files are read, and a name
// Windows takes for a device is never opened. Any thread.
#include <cstdint>
#include <string>
#include <vector>

namespace util {

// Folder of the plug-in's own DLL, with its trailing separator; "" when it has none.
std::wstring pluginDir();
// The data folder "Quorvane\" beside the plug-in, created on first use (an older "Pellory" folder
// there is moved into its place first).
std::wstring dataDir();
// The game executable's folder (ending in its separator) and file name; both empty when unreadable.
void gamePath(std::wstring& folder, std::wstring& exeName);
// The lines of a text file or of its queued write (UTF-8 byte-order mark skipped, "\r\n" or "\n"),
// in UTF-8: a file in UTF-16 with its byte-order mark (either order) is turned into UTF-8 first.
// Empty when it is missing or can't be read.
std::vector<std::string> readLines(const std::wstring& path);
// readLines over at most the first `limit` bytes of the file or of its queued write; *cut tells
// that there was more (the last line read may be the start of a longer one).
std::vector<std::string> readLinesUpTo(const std::wstring& path, size_t limit, bool* cut);
// What a read of a path found there.
enum class FileRead {
    Read,        // the file or its queued write was read whole
    Missing,     // nothing stands at the path and no write of it is queued
    Unreadable,  // something stands there but couldn't be read: held open by another program, access
                 // denied, a folder or a device of that name. Never to be replaced as if it were empty.
};
// readLines, telling a missing file from one that is there but can't be read.
FileRead readLinesChecked(const std::wstring& path, std::vector<std::string>& lines);
// The refusal to replace a file that is there but couldn't be read: a log line and the notification
// that says so, naming the file. For every load-modify-save file, whose next save would otherwise
// put the little that was read in place of everything the user kept there.
void refuseUnreadable(const std::wstring& path);
// The whole text of a file or of its queued write, turned into UTF-8 as readLines turns it, not split
// into lines: for a reader that keeps one block and points into it. Empty when it is missing.
std::string readText(const std::wstring& path);
// Appends the lines of one block of text to `lines`; `partial` carries an unfinished line between
// blocks and `first` tells the start of the file, where a byte-order mark may stand.
void splitLinesInto(const char* data, size_t length, std::vector<std::string>& lines, std::string& partial,
                    bool first);
// A line of a hand-edited list file that its reader didn't take as an entry (a comment, a typo), kept
// so that the next save writes it back as it was, where it stood among the entries.
struct KeptLine {
    size_t before = 0;  // how many entries stood above it
    std::string text;   // the line as read, without its line break
};
// The whole text of a list file: the header, then the entry lines (each without its line break) with
// the kept lines back in their places; a kept line below the last entry stays below it.
std::string listFileText(const std::string& header, const std::vector<std::string>& entries,
                         const std::vector<KeptLine>& kept);
// The (trimmed) line is the list file's header or an older wording of it: it begins as the header
// does up to and including its first ':'. Never kept, since every save writes the header anew.
bool isListHeader(const std::string& line, const std::string& header);
// The entry at index was removed from the list: the kept lines below it move up with the others.
void entryRemoved(std::vector<KeptLine>& kept, size_t index);
// The path names an existing file or one queued to be written (a folder doesn't count).
bool fileExists(const std::wstring& path);
// What stands at a path now, to tell whether a file changed since it was read without reading it:
// a file there (a folder doesn't count), its size and last write time, or a write of it queued.
struct FileStamp {
    bool present = false;
    bool queued = false;
    uint64_t size = 0;
    uint64_t written = 0;
};
FileStamp fileStamp(const std::wstring& path);
// The two stamps name the same contents on disk. A queued write never does: its contents are in
// memory and may change without the disk's stamp moving.
bool sameContents(const FileStamp& a, const FileStamp& b);
// A path component that Windows takes for a device in whatever folder it stands: CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9 (also with the digits ¹ ² ³), CONIN$, CONOUT$ or CLOCK$, in any case,
// with any extension and with trailing blanks or dots ("aux .png"). Opening one reads the device.
bool isDeviceName(const std::string& name);
// Some component of the path, split at '\\' and '/', is a device name.
bool pathHasDeviceName(const std::string& path);
// The path is a regular file on a disk: its last component no device name, its attributes no folder
// or device, and a disk file once open. For a path that something else opens, such as the host's
// picture loader.
bool isRegularFile(const std::wstring& path);
// Reads at most `limit` bytes of the path into out when it is a regular file as isRegularFile tells
// it; false (out empty) otherwise or when the read failed. Every read of a file a user or a theme
// names goes through here, so none can wait on a device.
bool readRegularFile(const std::wstring& path, std::string* out, size_t limit);

}  // namespace util
