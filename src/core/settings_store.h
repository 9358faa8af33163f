#pragma once
// The key=value store behind settings.ini, state.ini and the other .ini files. A module keeps one
// no longer than the file stays as it read it: it loads the file, reads or changes its own keys and
// saves it whole, so the keys of every other module survive. Reads through core/files.h, writes through core/file_writer.h. Any
// thread, one store per caller.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace util {

struct Settings {
    // In the order keys were first set. Read it freely and remove pairs from it directly if need be
    // (std::erase_if); add and change values through set, which keeps `positions` right.
    std::vector<std::pair<std::string, std::string>> pairs;
    // The place of each key in pairs, so a load of many keys costs one look-up per line; rebuilt by
    // set when pairs was shortened behind its back, and never trusted without checking the key.
    std::unordered_map<std::string, size_t> positions;
    // The last load found the file there but couldn't read it (held open by another program, access
    // denied, a folder of that name): the store is empty, and save and saveAsync refuse to put it in
    // place of the keys that couldn't be read.
    bool unreadable = false;

    // Empties the store and reads the file, or the write of it still queued; false when there is
    // neither or it can't be read (a folder doesn't count, and is unreadable).
    bool load(const std::wstring& path);
    // The value of the key, else def.
    std::string get(const std::string& key, const std::string& def) const;
    // strtol with base 0 (0x hex, leading 0 octal); def when absent, empty or without digits.
    int getInt(const std::string& key, int def) const;
    // strtof; def when absent, empty, unparsed, infinite or not a number.
    float getFloat(const std::string& key, float def) const;
    // Replaces the key's value where it stands, else appends the pair. A key holding '=' or a line
    // break is refused, and line breaks in a value become blanks, so no write can add keys.
    void set(const std::string& key, const std::string& value);
    // set with the value written "%d", never translated.
    void setInt(const std::string& key, int value);
    // set with the value written "%.4f", never translated.
    void setFloat(const std::string& key, float value);
    // Writes the header (null for none; its last line gets a missing "\n") and the pairs at once,
    // dropping any queued write of the path; false when the write failed and the old file stayed, or
    // was refused (with its notification) because the load found it unreadable.
    bool save(const std::wstring& path, const char* header) const;
    // The same text handed to the background writer; returns at once with the write's generation
    // (core/file_writer.h), 0 when refused as save refuses. A failure is logged.
    uint64_t saveAsync(const std::wstring& path, const char* header) const;
};

}  // namespace util
