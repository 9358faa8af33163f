#pragma once
// The plug-in's folders and reading the files in them; a write still queued for a path is read in
// place of the disk (core/file_writer.h writes them).
#include <string>
#include <vector>

namespace util {

// Folder of the plug-in's own DLL, with its trailing separator; "" when it has none.
std::wstring pluginDir();
// The data folder "Quorvane\" beside the plug-in, created on first use (an older "Pellory" folder
// there is moved into its place first).
std::wstring dataDir();
// The lines of a text file or of its queued write (UTF-8 byte-order mark skipped, "\r\n" or "\n"),
// in UTF-8: a file in UTF-16 with its byte-order mark (either order) is turned into UTF-8 first.
// Empty when it is missing.
std::vector<std::string> readLines(const std::wstring& path);
// Appends the lines of one block of text to `lines`; `partial` carries an unfinished line between
// blocks and `first` tells the start of the file, where a byte-order mark may stand.
void splitLinesInto(const char* data, size_t length, std::vector<std::string>& lines, std::string& partial,
                    bool first);
// The path names an existing file or one queued to be written (a folder doesn't count).
bool fileExists(const std::wstring& path);

}  // namespace util
