#include "game/models.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/files.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/slots.h"

namespace {

// Models every build has: until the game confirms them its model list isn't ready to be asked.
constexpr const char* kVehicleCalibration = "buffalo";
constexpr const char* kPedCalibration = "player_story000_00";
constexpr std::string_view kBoats = "Boats";
constexpr std::string_view kOther = "Other";
constexpr const char* kAnimalsPrefix = "Animals/";
// How peds.txt listed animals before they had classes.
constexpr const char* kOldAnimalsPrefix = "Animals|";

constexpr uint32_t kNoEntry = UINT32_MAX;

// Where a key's entries are in its list: the first and the last; nextSameKey links the ones between.
struct KeySlot {
    ModelKey key = 0;
    uint32_t first = kNoEntry;
    uint32_t last = kNoEntry;
};

// A list allocates per source and per category, never per line: the entries point into the text
// blocks the list owns, and the key table and the entries are sized once at load.
struct List {
    // The text of each source (file, captured vehicles, built-in lines, addon lines), one block each;
    // a block never changes size once read, so the entries' texts stay where they are.
    std::deque<std::string> texts;
    // Room for a Boats copy of every vehicle, so validateSome never moves an entry.
    std::vector<models::Entry> entries;
    std::vector<models::Category> categories;
    std::unordered_map<std::string_view, size_t> categoryAt;
    // Open addressing by key, at most half full; nextSameKey chains each entry to the next with its
    // key, in list order.
    std::vector<KeySlot> slots;
    std::vector<uint32_t> nextSameKey;
    // A line's tags as they are rebuilt, before they go back over the line's own bytes.
    std::string scratch;
    uint64_t next = 0;
    int checked = 0;
    int confirmed = 0;
    bool calibrated = false;
};

// The two lists and their check, on the UI script and worker jobs, which never run at once. load()
// forgets all of it and reads the files again, so the module needs no reset of its own.
struct State {
    List lists[2];
};
State state;
const std::vector<models::Entry> noEntries;
const std::vector<models::Category> noCategories;

using Line = std::span<char>;

std::string_view textOf(Line line) { return {line.data(), line.size()}; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Without leading and trailing blanks, tabs, "\r" and "\n", as util::trim cuts them.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

Line trimmed(Line line) {
    const std::string_view text = trimmed(textOf(line));
    return text.empty() ? Line{} : line.subspan(static_cast<size_t>(text.data() - line.data()), text.size());
}

// A block of text for the list to keep, split into lines as util::readLines splits a file: at "\n",
// a trailing "\r" dropped, a last line without "\n" only when something is left of it.
std::vector<Line> keepLines(List& list, std::string text) {
    std::string& block = list.texts.emplace_back(std::move(text));
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(std::count(block.begin(), block.end(), '\n')) + 1);
    size_t start = 0;
    while (start < block.size()) {
        const size_t newline = block.find('\n', start);
        const size_t end = newline == std::string::npos ? block.size() : newline;
        Line line(block.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line = line.first(line.size() - 1);
        if (newline != std::string::npos || !line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

template <typename Lines>
std::string joined(const Lines& lines) {
    std::string text;
    size_t size = 0;
    for (const auto& line : lines) size += std::string_view(line).size() + 1;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Makes room for `lines` more entries (twice as many for the vehicles' Boats copies) in an empty
// list, or in one whose room was made for them already.
void makeRoom(List& list, size_t lines, bool boats) {
    const size_t most = list.entries.size() + (boats ? 2 : 1) * lines;
    if (most <= list.entries.capacity()) return;
    list.entries.reserve(most);
    list.nextSameKey.reserve(most);
    size_t size = 16;
    while (size < 2 * most) size <<= 1;
    list.slots.assign(size, KeySlot{});
}

KeySlot* slotOf(List& list, ModelKey key) {
    if (list.slots.empty()) return nullptr;
    const size_t mask = list.slots.size() - 1;
    // Keys are name hashes; the high bits folded in spread those written by hand as well.
    for (size_t at = static_cast<size_t>(key ^ key >> 21 ^ key >> 42) & mask;; at = (at + 1) & mask) {
        KeySlot& slot = list.slots[at];
        if (slot.first == kNoEntry || slot.key == key) return &slot;
    }
}

const KeySlot* findSlot(int index, ModelKey key) {
    const KeySlot* slot = slotOf(state.lists[index], key);
    return slot && slot->first != kNoEntry ? slot : nullptr;
}

// Hexadecimal with an optional "0x", up to the first other character; 0 when nothing was read or
// the number doesn't fit.
ModelKey readHex(std::string_view text) {
    size_t at = (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 2 : 0;
    ModelKey value = 0;
    for (int digits = 0; at < text.size(); ++at, ++digits) {
        const char c = text[at];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        if (digits == 16) return 0;
        value = value << 4 | static_cast<ModelKey>(digit);
    }
    return value;
}

// Appends the entry to the list and its category; false when an entry of the same key, category and
// tags is listed already.
bool add(List& list, const models::Entry& entry) {
    KeySlot& slot = *slotOf(list, entry.key);
    for (uint32_t at = slot.first; at != kNoEntry; at = list.nextSameKey[at]) {
        const models::Entry& other = list.entries[at];
        if (other.category == entry.category && other.tags == entry.tags) return false;
    }
    const auto position = static_cast<uint32_t>(list.entries.size());
    auto found = list.categoryAt.find(entry.category);
    if (found == list.categoryAt.end()) {
        found = list.categoryAt.emplace(entry.category, list.categories.size()).first;
        list.categories.push_back(models::Category{std::string(entry.category), {}});
    }
    list.categories[found->second].indices.push_back(static_cast<int>(position));
    if (slot.first == kNoEntry) {
        slot.key = entry.key;
        slot.first = position;
    } else {
        list.nextSameKey[slot.last] = position;
    }
    slot.last = position;
    list.nextSameKey.push_back(kNoEntry);
    list.entries.push_back(entry);
    return true;
}

// The tag pieces other than the title joined with ";", and the last title, written back over the
// field's own bytes: neither is ever longer than the field.
void readTags(List& list, Line field, models::Entry& entry) {
    std::string& scratch = list.scratch;
    scratch.clear();
    std::string_view title;
    std::string_view rest = trimmed(textOf(field));
    for (;;) {
        const size_t cut = rest.find(';');
        const std::string_view piece = trimmed(rest.substr(0, cut));
        if (piece.size() >= 6 && startsWith(piece, "title=")) {
            title = trimmed(piece.substr(6));
        } else if (!piece.empty()) {
            if (!scratch.empty()) scratch += ';';
            scratch += piece;
        }
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 1);
    }
    const size_t tagsLength = scratch.size();
    scratch += title;
    std::copy(scratch.begin(), scratch.end(), field.begin());
    entry.tags = std::string_view(field.data(), tagsLength);
    entry.title = std::string_view(field.data() + tagsLength, title.size());
}

void parseLine(List& list, Line line) {
    const Line text = trimmed(line);
    if (text.empty() || text[0] == '#') return;
    // The fields up to the fourth; the ones after it are ignored.
    Line fields[4];
    size_t count = 0;
    for (size_t start = 0; count < 4;) {
        const size_t bar = textOf(text).find('|', start);
        const size_t end = bar == std::string_view::npos ? text.size() : bar;
        fields[count++] = text.subspan(start, end - start);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    models::Entry entry;
    entry.name = trimmed(textOf(fields[count == 1 ? 0 : 1]));
    if (count > 1) entry.category = trimmed(textOf(fields[0]));
    if (entry.name.empty()) return;
    if (entry.category.empty()) entry.category = kOther;
    // A key field of two characters or fewer is a placeholder, not a key.
    if (count >= 3 && fields[2].size() > 2) entry.key = readHex(trimmed(textOf(fields[2])));
    if (entry.key == 0) entry.key = util::murmurLower(entry.name);
    if (count >= 4) readTags(list, fields[3], entry);
    add(list, entry);
}

void parseLines(List& list, const std::vector<Line>& lines) {
    for (const Line& line : lines) parseLine(list, line);
}

// A line that holds a model rather than a blank or a comment.
bool isModelLine(std::string_view line) {
    const std::string_view text = trimmed(line);
    return !text.empty() && text[0] != '#';
}

// A peds.txt from before animals had classes lists them as "Animals|name": those lines give way to the
// built-in animals, as the animals do in a file that lists none. A file of comments only has no people
// to keep, so it is treated as empty instead.
void replaceOldAnimals(List& list, std::vector<Line>& lines, const std::wstring& path) {
    bool anyModel = false;
    for (const Line& line : lines) {
        const std::string_view text = trimmed(textOf(line));
        if (startsWith(text, kAnimalsPrefix)) return;
        anyModel = anyModel || isModelLine(text);
    }
    if (!anyModel) return;
    const size_t before = lines.size();
    std::erase_if(lines, [](Line line) { return startsWith(trimmed(textOf(line)), kOldAnimalsPrefix); });
    const size_t removed = before - lines.size();
    std::vector<std::string_view> animals;
    for (size_t i = 0; i < models::kBuiltinPedCount; ++i)
        if (startsWith(trimmed(models::kBuiltinPeds[i]), kAnimalsPrefix)) animals.push_back(models::kBuiltinPeds[i]);
    const std::vector<Line> added = keepLines(list, joined(animals));
    lines.insert(lines.end(), added.begin(), added.end());
    // Only old-style animal lines date the file: one that lists people alone is someone's own list.
    if (removed)
        util::log("%s is from before 0.10.0: its %zu animals replaced by the built-in %zu (copy the new peds.txt to keep "
                  "this quiet)",
                  util::toUtf8(path).c_str(), removed, added.size());
    else
        util::log("%s lists no animals: the built-in %zu added (an Animals/... line of its own keeps them out)",
                  util::toUtf8(path).c_str(), added.size());
}

std::vector<Line> builtinLines(List& list, const char* const* lines, size_t count) {
    return keepLines(list, joined(std::vector<std::string_view>(lines, lines + count)));
}

void loadList(int index, const wchar_t* file, const char* const* builtin, size_t builtinCount) {
    List& list = state.lists[index];
    list = List{};
    const bool vehicles = index == models::kVehicles;
    const std::wstring path = util::dataDir() + file;
    std::vector<Line> lines = keepLines(list, util::readText(path));
    const bool fileHadLines = !lines.empty();
    if (index == models::kPeds && fileHadLines) replaceOldAnimals(list, lines, path);
    std::vector<Line> captured;
    if (vehicles) captured = keepLines(list, util::readText(util::dataDir() + L"vehicles_captured.txt"));
    std::vector<Line> addon;
    if (game::slots().addonCatalogLines) addon = keepLines(list, joined(game::slots().addonCatalogLines(index)));
    makeRoom(list, lines.size() + captured.size() + addon.size(), vehicles);
    parseLines(list, lines);
    if (fileHadLines)
        util::log("%s: %zu models in %zu categories", util::toUtf8(path).c_str(), list.entries.size(),
                  list.categories.size());
    parseLines(list, captured);
    if (!captured.empty()) util::log("vehicles_captured.txt: %zu lines", captured.size());
    if (list.entries.empty()) {
        const std::vector<Line> fallback = builtinLines(list, builtin, builtinCount);
        makeRoom(list, fallback.size() + addon.size(), vehicles);
        parseLines(list, fallback);
        util::log("%s missing or empty: using the built-in list (%zu models)", util::toUtf8(path).c_str(),
                  list.entries.size());
    }
    // After the fallback: an addon's few models never stand in for a missing file's whole list.
    parseLines(list, addon);
}

bool listDone(const List& list) { return list.next >= list.entries.size(); }

bool askGame(int index, ModelKey key) {
    return index == models::kVehicles ? entities::isVehicleModel(key) : entities::isPedModel(key);
}

// Checks entries of one list until the budget is spent or the list is done.
void checkList(int index, int& budget) {
    List& list = state.lists[index];
    if (!list.calibrated) {
        // By list: kVehicles, kPeds. Hashed once, not at every try while the game isn't ready.
        static const ModelKey kCalibrationKeys[2] = {util::murmurLower(kVehicleCalibration),
                                                     util::murmurLower(kPedCalibration)};
        if (!askGame(index, kCalibrationKeys[index])) return;
        list.calibrated = true;
        util::log("model check calibrated for %s", index == models::kVehicles ? "vehicles" : "peds");
    }
    while (budget > 0 && !listDone(list)) {
        models::Entry& entry = list.entries[list.next++];
        --budget;
        if (entry.check != 0) continue;
        const bool found = askGame(index, entry.key);
        for (uint32_t at = slotOf(list, entry.key)->first; at != kNoEntry; at = list.nextSameKey[at])
            list.entries[at].check = found ? 1 : -1;
        ++list.checked;
        if (!found) continue;
        ++list.confirmed;
        if (index == models::kVehicles && entry.category != kBoats && entities::isBoatModel(entry.key)) {
            models::Entry copy = entry;
            copy.category = kBoats;
            add(list, copy);
        }
    }
}

}  // namespace

namespace models {

void load() {
    loadList(kVehicles, L"vehicles.txt", kBuiltinVehicles, kBuiltinVehicleCount);
    loadList(kPeds, L"peds.txt", kBuiltinPeds, kBuiltinPedCount);
}

const std::vector<Entry>& entries(int list) {
    return list == kVehicles || list == kPeds ? state.lists[list].entries : noEntries;
}

const std::vector<Category>& categories(int list) {
    return list == kVehicles || list == kPeds ? state.lists[list].categories : noCategories;
}

const Entry* findByKey(int list, ModelKey key) {
    if (list != kVehicles && list != kPeds) return nullptr;
    const KeySlot* slot = findSlot(list, key);
    return slot ? &state.lists[list].entries[slot->first] : nullptr;
}

void validateSome(int budget, const Entity& player) {
    if (validationDone()) return;
    if (!entities::entityIsSet(player)) return;
    for (int index : {kVehicles, kPeds}) {
        if (budget <= 0) break;
        checkList(index, budget);
    }
}

int validCount(int list) { return list == kVehicles || list == kPeds ? state.lists[list].confirmed : 0; }

int checkedCount(int list) { return list == kVehicles || list == kPeds ? state.lists[list].checked : 0; }

bool validationDone() { return listDone(state.lists[kVehicles]) && listDone(state.lists[kPeds]); }

std::string displayName(std::string_view name) {
    std::string shown(name);
    bool wordStart = true;
    for (char& c : shown) {
        if (c == '_') {
            c = ' ';
            wordStart = true;
            continue;
        }
        if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        wordStart = false;
    }
    return shown;
}

std::string entryTitle(const Entry& entry) {
    return i18n::translateName("vehicle", entry.name, entry.title.empty() ? displayName(entry.name) : entry.title);
}

std::string vehicleTitle(ModelKey key) {
    const KeySlot* slot = findSlot(kVehicles, key);
    if (!slot) return "";
    const List& list = state.lists[kVehicles];
    for (uint32_t at = slot->first; at != kNoEntry; at = list.nextSameKey[at])
        if (!list.entries[at].title.empty()) return entryTitle(list.entries[at]);
    return entryTitle(list.entries[slot->first]);
}

ModelKey typedKey(const std::string& text) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return util::murmurLower(text);
    // Digits only, up to the first that isn't one: no blank, sign or second prefix is skipped the way
    // strtoull would.
    ModelKey key = 0;
    for (size_t i = 2; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        key = key << 4 | static_cast<ModelKey>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return key;
}

}  // namespace models
