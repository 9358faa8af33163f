#pragma once
// The plug-in's folders and reading the files in them; a write still queued for a path is read in
// place of the disk (core/file_writer.h writes them). Only regular disk files are read, and a name
// Windows takes for a device is never opened. Any thread.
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
// Empty when it is missing.
std::vector<std::string> readLines(const std::wstring& path);
// The whole text of a file or of its queued write, turned into UTF-8 as readLines turns it, not split
// into lines: for a reader that keeps one block and points into it. Empty when it is missing.
std::string readText(const std::wstring& path);
// Appends the lines of one block of text to `lines`; `partial` carries an unfinished line between
// blocks and `first` tells the start of the file, where a byte-order mark may stand.
void splitLinesInto(const char* data, size_t length, std::vector<std::string>& lines, std::string& partial,
                    bool first);
// The path names an existing file or one queued to be written (a folder doesn't count).
bool fileExists(const std::wstring& path);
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
