#include "game/models.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
constexpr const char* kBoats = "Boats";
constexpr const char* kAnimalsPrefix = "Animals/";
// How peds.txt listed animals before they had classes.
constexpr const char* kOldAnimalsPrefix = "Animals|";

struct List {
    std::deque<models::Entry> entries;
    std::vector<models::Category> categories;
    std::unordered_map<std::string, size_t> categoryAt;
    // Key, category and tags of every entry: a line that repeats all three adds nothing.
    std::unordered_set<std::string> identities;
    // Positions of each key's entries, in list order.
    std::unordered_map<ModelKey, std::vector<size_t>> byKey;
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
const std::deque<models::Entry> noEntries;
const std::vector<models::Category> noCategories;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string identity(const models::Entry& entry) {
    return std::to_string(entry.key) + '|' + entry.category + '|' + entry.tags;
}

// Hexadecimal with an optional "0x", up to the first other character; 0 when nothing was read or
// the number doesn't fit.
ModelKey readHex(const std::string& text) {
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
bool add(List& list, models::Entry entry) {
    if (!list.identities.insert(identity(entry)).second) return false;
    const size_t position = list.entries.size();
    auto found = list.categoryAt.find(entry.category);
    if (found == list.categoryAt.end()) {
        found = list.categoryAt.emplace(entry.category, list.categories.size()).first;
        list.categories.push_back(models::Category{entry.category, {}});
    }
    list.categories[found->second].indices.push_back(static_cast<int>(position));
    list.byKey[entry.key].push_back(position);
    list.entries.push_back(std::move(entry));
    return true;
}

void parseLine(List& list, const std::string& line) {
    const std::string text = util::trim(line);
    if (text.empty() || text[0] == '#') return;
    const std::vector<std::string> fields = util::split(text, '|');
    models::Entry entry;
    if (fields.size() == 1) {
        entry.name = util::trim(fields[0]);
    } else {
        entry.category = util::trim(fields[0]);
        entry.name = util::trim(fields[1]);
    }
    if (entry.name.empty()) return;
    if (entry.category.empty()) entry.category = "Other";
    // A key field of two characters or fewer is a placeholder, not a key.
    if (fields.size() >= 3 && fields[2].size() > 2) entry.key = readHex(util::trim(fields[2]));
    if (entry.key == 0) entry.key = util::murmurLower(entry.name);
    if (fields.size() >= 4) {
        for (const std::string& raw : util::split(util::trim(fields[3]), ';')) {
            const std::string piece = util::trim(raw);
            if (piece.size() >= 6 && startsWith(piece, "title=")) {
                entry.title = util::trim(piece.substr(6));
            } else if (!piece.empty()) {
                if (!entry.tags.empty()) entry.tags += ';';
                entry.tags += piece;
            }
        }
    }
    add(list, std::move(entry));
}

void parseLines(List& list, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) parseLine(list, line);
}

std::vector<std::string> builtinLines(const char* const* lines, size_t count) { return {lines, lines + count}; }

// A line that holds a model rather than a blank or a comment.
bool isModelLine(const std::string& line) {
    const std::string text = util::trim(line);
    return !text.empty() && text[0] != '#';
}

// A peds.txt from before animals had classes lists them as "Animals|name": those lines give way to the
// built-in animals. A file of comments only has no people to keep, so it is treated as empty instead.
void replaceOldAnimals(std::vector<std::string>& lines, const std::wstring& path,
                       const std::vector<std::string>& builtin) {
    bool anyModel = false;
    for (const std::string& line : lines) {
        const std::string text = util::trim(line);
        if (startsWith(text, kAnimalsPrefix)) return;
        anyModel = anyModel || isModelLine(text);
    }
    if (!anyModel) return;
    std::vector<std::string> kept;
    for (std::string& line : lines)
        if (!startsWith(util::trim(line), kOldAnimalsPrefix)) kept.push_back(std::move(line));
    const size_t removed = lines.size() - kept.size();
    size_t added = 0;
    for (const std::string& line : builtin) {
        if (!startsWith(util::trim(line), kAnimalsPrefix)) continue;
        kept.push_back(line);
        ++added;
    }
    lines = std::move(kept);
    util::log("%s is from before 0.10.0: its %zu animals replaced by the built-in %zu (copy the new peds.txt to keep "
              "this quiet)",
              util::toUtf8(path).c_str(), removed, added);
}

void loadList(int index, const wchar_t* file, const std::vector<std::string>& builtin) {
    List& list = state.lists[index];
    list = List{};
    const std::wstring path = util::dataDir() + file;
    std::vector<std::string> lines = util::readLines(path);
    if (index == models::kPeds && !lines.empty()) replaceOldAnimals(lines, path, builtin);
    parseLines(list, lines);
    if (!lines.empty())
        util::log("%s: %zu models in %zu categories", util::toUtf8(path).c_str(), list.entries.size(),
                  list.categories.size());
    if (index == models::kVehicles) {
        const std::vector<std::string> captured = util::readLines(util::dataDir() + L"vehicles_captured.txt");
        parseLines(list, captured);
        if (!captured.empty()) util::log("vehicles_captured.txt: %zu lines", captured.size());
    }
    if (list.entries.empty()) {
        parseLines(list, builtin);
        util::log("%s missing or empty: using the built-in list (%zu models)", util::toUtf8(path).c_str(),
                  list.entries.size());
    }
    // After the fallback: an addon's few models never stand in for a missing file's whole list.
    if (game::slots().addonCatalogLines) parseLines(list, game::slots().addonCatalogLines(index));
}

bool listDone(const List& list) { return list.next >= list.entries.size(); }

bool askGame(int index, ModelKey key) {
    return index == models::kVehicles ? game::isVehicleModel(key) : game::isPedModel(key);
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
        for (size_t position : list.byKey[entry.key]) list.entries[position].check = found ? 1 : -1;
        ++list.checked;
        if (!found) continue;
        ++list.confirmed;
        if (index == models::kVehicles && entry.category != kBoats && game::isBoatModel(entry.key)) {
            models::Entry copy = entry;
            copy.category = kBoats;
            add(list, std::move(copy));
        }
    }
}

}  // namespace

namespace models {

void load() {
    loadList(kVehicles, L"vehicles.txt", builtinLines(builtinVehicles, builtinVehicleCount));
    loadList(kPeds, L"peds.txt", builtinLines(builtinPeds, builtinPedCount));
}

const std::deque<Entry>& entries(int list) {
    return list == kVehicles || list == kPeds ? state.lists[list].entries : noEntries;
}

const std::vector<Category>& categories(int list) {
    return list == kVehicles || list == kPeds ? state.lists[list].categories : noCategories;
}

const Entry* findByKey(int list, ModelKey key) {
    if (list != kVehicles && list != kPeds) return nullptr;
    const auto found = state.lists[list].byKey.find(key);
    if (found == state.lists[list].byKey.end() || found->second.empty()) return nullptr;
    return &state.lists[list].entries[found->second.front()];
}

void validateSome(int budget, const Entity& player) {
    if (validationDone()) return;
    if (!game::entityIsSet(player)) return;
    for (int index : {kVehicles, kPeds}) {
        if (budget <= 0) break;
        checkList(index, budget);
    }
}

int validCount(int list) { return list == kVehicles || list == kPeds ? state.lists[list].confirmed : 0; }

int checkedCount(int list) { return list == kVehicles || list == kPeds ? state.lists[list].checked : 0; }

bool validationDone() { return listDone(state.lists[kVehicles]) && listDone(state.lists[kPeds]); }

std::string displayName(const std::string& name) {
    std::string shown = name;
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
    const auto found = state.lists[kVehicles].byKey.find(key);
    if (found == state.lists[kVehicles].byKey.end() || found->second.empty()) return "";
    const std::deque<Entry>& all = state.lists[kVehicles].entries;
    for (size_t position : found->second)
        if (!all[position].title.empty()) return entryTitle(all[position]);
    return entryTitle(all[found->second.front()]);
}

}  // namespace models
