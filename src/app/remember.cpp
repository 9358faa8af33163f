#include "app/remember.h"

// Index: state and numbers; the texts of keys and values, built into kept buffers; the walk over a
// page's rows and the capture; the restore, a page a frame; the operations.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "game/entities.h"

namespace {

constexpr const char* kPrefix = "remember.";
// settings.ini's switch for the whole feature, read at load and written with the options.
constexpr const char* kEnabledKey = "remember_options";
constexpr double kRestoreAfter = 5.0;     // seconds the player ped must exist before the restore
constexpr double kCaptureEvery = 3.0;     // seconds between two reads of the rows
constexpr double kAfterChange = 0.5;      // a change made in the menu is read this soon
constexpr float kFloatTolerance = 0.00001f;
// What sanitize trims away at a text's ends: blanks, tabs and line ends, and what it blanks first.
constexpr const char* kTrimmedAfterBlanking = " \t\r\n=|";

// The restore under way: the page it looks at next, whether it is on its second walk (the builder
// pages no stored key named, built only to find rows kept under another page's key), the pages it
// rebuilt, the keys a row was found for and how many options came back.
struct Restoring {
    bool running = false;
    bool secondWalk = false;
    int page = 0;
    int count = 0;
    std::vector<bool> rebuilt;
    std::set<std::string> found;
};

// The texts a walk over a page's rows builds, kept so that a steady capture allocates nothing: the
// page's own key prefix, the row's key, its value text, and the keys (with their hashes) of the rows
// walked so far on the page, which tell a second row with one key. A walk never runs inside another.
struct Walk {
    std::string ownPrefix;
    std::string key;
    std::string text;
    std::vector<std::string> keysSoFar;
    std::vector<size_t> hashesSoFar;
};

// What Remember Options keeps between frames: the UI script's alone.
struct State {
    remember::Values kept;          // key to value text, as remembered now
    remember::Values defaultTexts;  // the text each key had when it first appeared this run; never saved
    remember::Values savedCopy;     // what was last loaded or saved
    bool enabled = true;
    bool loaded = false;
    bool snapshotted = false;
    bool restored = false;
    bool changed = false;
    int pagesSnapshotted = 0;
    double firstSeen = -1;
    double lastCheck = -1e9;
    double nextCheck = 0;
    std::vector<std::string> uniqueKeys;  // per page id; rebuilt when the page count changes
    Restoring restoring;
    Walk walk;
};
State state;

bool isValueKind(menu::RowKind kind) {
    return kind == menu::RowKind::Toggle || kind == menu::RowKind::Int || kind == menu::RowKind::Float ||
           kind == menu::RowKind::List;
}

bool editsVariable(const menu::Row& row) {
    switch (row.kind) {
        case menu::RowKind::Toggle:
            return row.toggle != nullptr;
        case menu::RowKind::Float:
            return row.floatValue != nullptr;
        default:
            return row.intValue != nullptr;
    }
}

bool qualifies(const menu::Row& row) {
    return row.remembered && isValueKind(row.kind) && row.availability != menu::Availability::Unavailable &&
           !row.key.empty() && editsVariable(row);
}

// An experimental row's value is neither read nor put back while experimental options are off.
bool heldBack(const menu::Row& row) {
    return row.availability == menu::Availability::Experimental && !globals::globals().experimental;
}

// Appends the text as sanitize gives it.
void appendSanitized(std::string& out, std::string_view text) {
    const size_t first = text.find_first_not_of(kTrimmedAfterBlanking);
    if (first == std::string_view::npos) return;
    const size_t last = text.find_last_not_of(kTrimmedAfterBlanking);
    for (const char c : text.substr(first, last - first + 1))
        out += c == '\n' || c == '\r' || c == '=' || c == '|' ? ' ' : c;
}

void appendNumber(std::string& out, long long number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", number);
    out += digits;
}

// The page's unique key as kept, remade when the page count changed.
const std::string& uniqueKeyOf(int page) {
    static const std::string none;
    const int pages = menu::pageCount();
    if (static_cast<int>(state.uniqueKeys.size()) != pages) {
        state.uniqueKeys.clear();
        std::map<std::string, int> seen;
        for (int id = 0; id < pages; ++id) {
            const menu::Menu& menu = *menu::pageAt(id);
            const std::string text = remember::sanitize(menu.id.empty() ? menu.title : menu.id);
            const int n = ++seen[text];
            state.uniqueKeys.push_back(n > 1 ? text + "#" + std::to_string(n) : text);
        }
    }
    return page >= 0 && page < pages ? state.uniqueKeys[static_cast<size_t>(page)] : none;
}

// Appends the page's key as pageKey gives it.
void appendPageKey(std::string& out, int page) {
    const menu::Menu* menu = menu::pageAt(page);
    if (menu && !menu->rememberId.empty())
        appendSanitized(out, menu->rememberId);
    else
        out += uniqueKeyOf(page);
}

// Appends the row's value as valueText gives it.
void appendValueText(std::string& out, const menu::Row& row) {
    switch (row.kind) {
        case menu::RowKind::Toggle:
            out += row.toggle && *row.toggle ? '1' : '0';
            break;
        case menu::RowKind::Int:
            if (row.intValue) appendNumber(out, *row.intValue);
            break;
        case menu::RowKind::Float:
            // Read back by strtof in any language: never translated.
            if (row.floatValue) {
                char number[64];
                std::snprintf(number, sizeof number, "%.4f", static_cast<double>(*row.floatValue));
                out += number;
            }
            break;
        case menu::RowKind::List: {
            if (!row.intValue) break;
            const int index = *row.intValue;
            appendNumber(out, index);
            if (index >= 0 && index < static_cast<int>(row.options.size())) {
                out += '|';
                appendSanitized(out, row.options[static_cast<size_t>(index)]);
            }
            break;
        }
        default:
            break;
    }
}

// How many rows walked so far on the page had this key, this one counted; the key joins them.
int countAndKeep(const std::string& key, size_t walked) {
    Walk& w = state.walk;
    const size_t hash = std::hash<std::string_view>{}(key);
    int n = 1;
    for (size_t i = 0; i < walked; ++i)
        if (w.hashesSoFar[i] == hash && w.keysSoFar[i] == key) ++n;
    if (walked < w.keysSoFar.size()) {
        w.keysSoFar[walked] = key;
        w.hashesSoFar[walked] = hash;
    } else {
        w.keysSoFar.push_back(key);
        w.hashesSoFar.push_back(hash);
    }
    return n;
}

// Visits the page's remembered rows in row order with their keys; the second row with one key on the
// page gets "#2", the third "#3". The visitor returns false to stop the walk. The key is the walk's
// buffer: a visitor that keeps it copies it.
template <typename Visit>
void forEachRememberedRow(int page, Visit&& visit) {
    menu::Menu* menu = menu::pageAt(page);
    if (!menu || !menu->remembered) return;
    Walk& w = state.walk;
    w.ownPrefix.clear();
    appendPageKey(w.ownPrefix, page);
    w.ownPrefix += '.';
    size_t walked = 0;
    for (menu::Row& row : menu->rows) {
        if (!qualifies(row)) continue;
        w.key.clear();
        if (row.rememberPage) {
            appendSanitized(w.key, row.rememberPage);
            w.key += '.';
        } else {
            w.key += w.ownPrefix;
        }
        appendSanitized(w.key, row.key);
        const int n = countAndKeep(w.key, walked++);
        if (n > 1) {
            w.key += '#';
            appendNumber(w.key, n);
        }
        if (!visit(row, w.key)) return;
    }
}

void recordDefaults(int page) {
    forEachRememberedRow(page, [](menu::Row& row, const std::string& key) {
        state.defaultTexts.emplace(key, remember::valueText(row));
        return true;
    });
}

// Pages registered since the snapshot (addon pages) get their defaults before they are used.
void catchUp() {
    const int pages = menu::pageCount();
    for (; state.pagesSnapshotted < pages; ++state.pagesSnapshotted) recordDefaults(state.pagesSnapshotted);
}

// A text is made into the kept values only when it differs from what they hold.
void captureRows(int page) {
    forEachRememberedRow(page, [](menu::Row& row, const std::string& key) {
        if (heldBack(row)) return true;
        std::string& text = state.walk.text;
        text.clear();
        appendValueText(text, row);
        const auto found = state.defaultTexts.find(key);
        if (found != state.defaultTexts.end() && found->second == text) {
            state.kept.erase(key);
            return true;
        }
        const auto kept = state.kept.find(key);
        if (kept == state.kept.end())
            state.kept.emplace(key, text);
        else if (kept->second != text)
            kept->second = text;
        return true;
    });
}

bool anyValueUnder(const std::string& prefix) {
    const auto it = state.kept.lower_bound(prefix);
    return it != state.kept.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool parseInteger(const std::string& text, long long* out) {
    size_t at = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (at >= text.size()) return false;
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    errno = 0;
    *out = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

// The leading decimal number of a text ("2|Heavy" gives 2); false without a digit at its start.
bool leadingNumber(const std::string& text, long long* out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    *out = std::strtoll(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Puts one stored value back into its row; true when the row's value changed.
bool restoreKey(int page, const std::string& wanted) {
    bool put = false;
    std::function<void()> onChange;
    forEachRememberedRow(page, [&](menu::Row& row, const std::string& key) {
        if (key != wanted) return true;
        if (heldBack(row)) return false;
        // A value the user changed in this run already wins over last time's.
        const auto fallback = state.defaultTexts.find(key);
        if (fallback != state.defaultTexts.end() && fallback->second != remember::valueText(row)) return false;
        const std::string& stored = state.kept[key];
        remember::Parsed parsed;
        if (!remember::parseValue(row, stored, &parsed) || !parsed.differs) return false;
        switch (row.kind) {
            case menu::RowKind::Toggle:
                *row.toggle = parsed.toggle;
                break;
            case menu::RowKind::Float:
                *row.floatValue = parsed.number;
                break;
            default:
                *row.intValue = parsed.index;
                break;
        }
        util::log("remember: %s = %s", key.c_str(), stored.c_str());
        put = true;
        if (!row.quietRestore) onChange = row.action;
        return false;
    });
    // Run after the walk: the action may rebuild the page and take the row with it.
    if (onChange) onChange();
    return put;
}

// Puts back the stored values of the page's remembered rows; how many changed.
int restoreRows(int page) {
    std::vector<std::string> present;
    forEachRememberedRow(page, [&present](menu::Row&, const std::string& key) {
        if (state.kept.count(key) && std::find(present.begin(), present.end(), key) == present.end())
            present.push_back(key);
        return true;
    });
    int put = 0;
    for (const std::string& key : present) {
        state.restoring.found.insert(key);
        if (restoreKey(page, key)) ++put;
    }
    return put;
}

// A stored key under some page's key that no row was found for yet: its row may sit on a page that
// keeps it under that key without naming it (the Wanted page's "Police Ignore You" under the Player
// page's), and such a page's rows are known only once it is built.
bool keyLeftForAnUnbuiltPage() {
    for (const auto& [key, text] : state.kept) {
        if (state.restoring.found.count(key)) continue;
        for (int page = 0; page < menu::pageCount(); ++page) {
            const std::string prefix = remember::pageKey(page) + ".";
            if (key.compare(0, prefix.size(), prefix) == 0) return true;
        }
    }
    return false;
}

// Restores one page; true when that was work (a build, or a value put back) rather than a glance.
bool restorePage(int page) {
    Restoring& r = state.restoring;
    menu::Menu* menu = menu::pageAt(page);
    if (!menu->remembered) return false;
    if (r.rebuilt.size() <= static_cast<size_t>(page)) r.rebuilt.resize(static_cast<size_t>(page) + 1);
    if (menu->builder) {
        if (r.secondWalk ? r.rebuilt[static_cast<size_t>(page)] : !anyValueUnder(remember::pageKey(page) + "."))
            return false;
        menu::rebuildPage(page);
        r.rebuilt[static_cast<size_t>(page)] = true;
    } else if (r.secondWalk) {
        return false;  // its rows were looked at in the first walk
    }
    const int put = restoreRows(page);
    r.count += put;
    return menu->builder || put > 0;
}

void startRestore() {
    catchUp();
    state.restoring = Restoring{};
    state.restoring.running = true;
}

void finishRestore() {
    const int restoredCount = state.restoring.count;
    state.restoring = Restoring{};
    util::log("remember: %d option(s) restored", restoredCount);
    if (restoredCount == 1)
        util::notify("Restored %d option from last time (Settings > Remember Options)", restoredCount);
    else if (restoredCount > 1)
        util::notify("Restored %d options from last time (Settings > Remember Options)", restoredCount);
}

// Restores pages in id order up to the first one that was work; true once the restore is over. The
// pages a stored key names come first; then, while a key under a page's key has found no row, the
// remembered builder pages not built yet.
bool restoreStep() {
    Restoring& r = state.restoring;
    for (;;) {
        if (r.page >= menu::pageCount() && !r.secondWalk) {
            r.secondWalk = true;
            r.page = 0;
        }
        if (r.page >= menu::pageCount() || (r.secondWalk && !keyLeftForAnUnbuiltPage())) {
            finishRestore();
            return true;
        }
        if (restorePage(r.page++)) return false;
    }
}

}  // namespace

namespace remember {

std::string sanitize(const std::string& text) {
    std::string clean;
    appendSanitized(clean, text);
    return clean;
}

std::string uniquePageKey(int page) { return uniqueKeyOf(page); }

std::string pageKey(int page) {
    std::string key;
    appendPageKey(key, page);
    return key;
}

std::string valueText(const menu::Row& row) {
    std::string text;
    appendValueText(text, row);
    return text;
}

bool parseValue(const menu::Row& row, const std::string& text, Parsed* out) {
    *out = Parsed{};
    switch (row.kind) {
        case menu::RowKind::Toggle:
            if (!row.toggle || (text != "0" && text != "1")) return false;
            out->toggle = text == "1";
            out->differs = out->toggle != *row.toggle;
            return true;
        case menu::RowKind::Int: {
            long long n = 0;
            if (!row.intValue || !parseInteger(text, &n)) return false;
            // As a step does: lowered to the top first, so the bottom wins when the bounds cross.
            n = std::max<long long>(std::min<long long>(n, row.intMax), row.intMin);
            out->index = static_cast<int>(n);
            out->differs = out->index != *row.intValue;
            return true;
        }
        case menu::RowKind::Float: {
            if (!row.floatValue || text.empty()) return false;
            char* end = nullptr;
            float f = std::strtof(text.c_str(), &end);
            if (end != text.c_str() + text.size() || !std::isfinite(f)) return false;
            f = std::max(std::min(f, row.floatMax), row.floatMin);
            out->number = f;
            out->differs = std::fabs(f - *row.floatValue) > kFloatTolerance;
            return true;
        }
        case menu::RowKind::List: {
            if (!row.intValue) return false;
            const long long count = static_cast<long long>(row.options.size());
            long long index = -1;
            const size_t bar = text.find('|');
            if (bar != std::string::npos) {
                const std::string option = text.substr(bar + 1);
                for (long long i = 0; i < count && index < 0; ++i)
                    if (sanitize(row.options[static_cast<size_t>(i)]) == option) index = i;
            }
            long long number = 0;
            if (index < 0 && leadingNumber(text, &number) && number < count) index = number;
            if (index < 0) return false;
            out->index = static_cast<int>(index);
            out->differs = out->index != *row.intValue;
            return true;
        }
        default:
            return false;
    }
}

void load() {
    util::Settings file;
    file.load(globals::iniPath());
    state.enabled = file.getInt(kEnabledKey, 1) != 0;
    state.kept.clear();
    const size_t prefixLength = std::char_traits<char>::length(kPrefix);
    for (const auto& [key, value] : file.pairs)
        if (key.size() > prefixLength && key.compare(0, prefixLength, kPrefix) == 0)
            state.kept[key.substr(prefixLength)] = value;
    state.savedCopy = state.kept;
    state.loaded = true;
    util::log("remember: %s, %d option(s) in settings.ini", state.enabled ? "on" : "off",
              static_cast<int>(state.kept.size()));
}

void snapshotDefaults() {
    if (state.snapshotted) return;
    state.snapshotted = true;
    catchUp();
}

void snapshotPage(int page) {
    if (!state.snapshotted || !menu::pageAt(page)) return;
    recordDefaults(page);
}

void tick(double now, Entity player) {
    if (!state.loaded || !state.snapshotted || !state.enabled) return;
    if (!state.restored) {
        if (!entities::entityExists(player)) {
            state.firstSeen = -1;
            return;
        }
        if (state.firstSeen < 0) state.firstSeen = now;
        if (now - state.firstSeen < kRestoreAfter) return;
        state.restored = true;
        startRestore();
    }
    // A page a frame, and nothing read meanwhile: a row not restored yet would read as its default.
    if (state.restoring.running) {
        if (restoreStep()) state.nextCheck = 0;
        return;
    }
    if ((state.changed && now - state.lastCheck >= kAfterChange) || now >= state.nextCheck) {
        state.lastCheck = now;
        state.changed = false;
        state.nextCheck = now + kCaptureEvery;
        capture();
    }
}

void markChanged() { state.changed = true; }

void capture() {
    catchUp();
    for (int page = 0; page < menu::pageCount(); ++page) captureRows(page);
    if (state.kept != state.savedCopy) save();
}

void restore() {
    startRestore();
    while (!restoreStep()) {
    }
}

void save() {
    util::Settings file;
    file.load(globals::iniPath());
    const size_t prefixLength = std::char_traits<char>::length(kPrefix);
    std::erase_if(file.pairs, [prefixLength](const auto& pair) { return pair.first.compare(0, prefixLength, kPrefix) == 0; });
    file.setInt(kEnabledKey, state.enabled ? 1 : 0);
    for (const auto& [key, value] : state.kept) file.set(kPrefix + key, value);
    file.saveAsync(globals::iniPath(), settings::kShortHeader);
    settings::save();
    state.savedCopy = state.kept;
}

void forgetAll() {
    state.restoring = Restoring{};
    state.kept.clear();
    for (int page = 0; page < menu::pageCount(); ++page)
        forEachRememberedRow(page, [](menu::Row& row, const std::string& key) {
            state.defaultTexts[key] = valueText(row);
            return true;
        });
    save();
    util::log("remember: everything forgotten");
}

void setEnabled(bool on) {
    state.enabled = on;
    state.restoring = Restoring{};  // on starts from what is set now; off brings nothing more back
    if (on) {
        state.kept.clear();
        state.restored = true;
    }
    catchUp();
    for (int page = 0; page < menu::pageCount(); ++page) captureRows(page);
    save();
}

bool* enabledFlag() { return &state.enabled; }

int count() { return static_cast<int>(state.kept.size()); }

const Values& values() { return state.kept; }

void resetState() { state = State{}; }

}  // namespace remember
