#include "core/settings_store.h"

#include <cmath>
#include <cstdlib>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text.h"

namespace {

constexpr const char* kGluedHeader = "Quorvane settings";
constexpr size_t kGluedHeaderLength = 17;

// An older writer glued keys to its header line; peel the header off for as long as it is there.
std::string unglue(std::string key) {
    while (key.size() > kGluedHeaderLength && key.compare(0, kGluedHeaderLength, kGluedHeader) == 0)
        key.erase(0, kGluedHeaderLength);
    return key;
}

bool isComment(const std::string& line) {
    return line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[';
}

// The header as the caller gives it, then one key=value line per pair in store order. A header
// whose last line lacks its "\n" gets one: the first key would otherwise be glued into the comment
// and lost on the next load.
std::string fileText(const std::vector<std::pair<std::string, std::string>>& pairs, const char* header) {
    std::string text = header ? header : "";
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    for (const auto& [key, value] : pairs) {
        text += key;
        text.push_back('=');
        text += value;
        text.push_back('\n');
    }
    return text;
}

// The index holds one entry per pair unless pairs were removed from the list directly.
bool indexFits(const util::Settings& store) { return store.positions.size() == store.pairs.size(); }

void rebuildIndex(util::Settings& store) {
    store.positions.clear();
    for (size_t i = 0; i < store.pairs.size(); ++i) store.positions.emplace(store.pairs[i].first, i);
}

// The key's place in pairs, pairs.size() when it is absent; the list is searched when the index
// doesn't fit it.
size_t placeOf(const util::Settings& store, const std::string& key) {
    if (indexFits(store)) {
        const auto found = store.positions.find(key);
        if (found == store.positions.end()) return store.pairs.size();
        if (found->second < store.pairs.size() && store.pairs[found->second].first == key) return found->second;
    }
    for (size_t i = 0; i < store.pairs.size(); ++i)
        if (store.pairs[i].first == key) return i;
    return store.pairs.size();
}

}  // namespace

namespace util {

bool Settings::load(const std::wstring& path) {
    pairs.clear();
    positions.clear();
    std::vector<std::string> lines;
    const FileRead found = readLinesChecked(path, lines);
    unreadable = found == FileRead::Unreadable;
    if (found != FileRead::Read) return false;
    for (const std::string& raw : lines) {
        const std::string line = trim(raw);
        if (isComment(line)) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        set(unglue(trim(line.substr(0, eq))), trim(line.substr(eq + 1)));
    }
    return true;
}

std::string Settings::get(const std::string& key, const std::string& def) const {
    const size_t at = placeOf(*this, key);
    return at < pairs.size() ? pairs[at].second : def;
}

int Settings::getInt(const std::string& key, int def) const {
    const std::string value = get(key, "");
    if (value.empty()) return def;
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 0);
    return end == value.c_str() ? def : static_cast<int>(n);
}

float Settings::getFloat(const std::string& key, float def) const {
    const std::string value = get(key, "");
    if (value.empty()) return def;
    char* end = nullptr;
    const float f = std::strtof(value.c_str(), &end);
    return (end == value.c_str() || !std::isfinite(f)) ? def : f;
}

void Settings::set(const std::string& key, const std::string& value) {
    if (key.find_first_of("=\r\n") != std::string::npos) return;
    std::string clean = value;
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';
    if (!indexFits(*this)) rebuildIndex(*this);
    const size_t at = placeOf(*this, key);
    if (at < pairs.size()) {
        pairs[at].second = std::move(clean);
        return;
    }
    positions.insert_or_assign(key, pairs.size());
    pairs.emplace_back(key, std::move(clean));
}

// Plain formats: the file is read back by strtol and strtof, whatever the language.
void Settings::setInt(const std::string& key, int value) { set(key, formatPlain("%d", value)); }

void Settings::setFloat(const std::string& key, float value) { set(key, formatPlain("%.4f", value)); }

bool Settings::save(const std::wstring& path, const char* header) const {
    if (unreadable) {
        refuseUnreadable(path);
        return false;
    }
    return writeFile(path, fileText(pairs, header));
}

uint64_t Settings::saveAsync(const std::wstring& path, const char* header) const {
    if (unreadable) {
        refuseUnreadable(path);
        return 0;
    }
    return writeFileAsync(path, fileText(pairs, header));
}

}  // namespace util
