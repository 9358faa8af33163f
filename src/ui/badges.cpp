#include "ui/badges.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/clock.h"
#include "core/globals.h"
#include "core/runtime.h"

namespace {

constexpr double kPageCacheSeconds = 2.0;
constexpr double kCountCacheSeconds = 1.0;
// Only patch levels 0 and 1 of a minor version are ever tagged new.
constexpr unsigned kNewLevels = 2;

// What the badges keep between frames: the UI script's alone.
struct State {
    std::unordered_set<uint32_t> seen;
    uint64_t dismissed = 0;
    // Grows on every change of the set, so the caches below know when to forget.
    int generation = 0;
    bool changed = false;

    // pageHasNew's answers: -1 not worked out, 0 no, 1 yes.
    std::vector<int8_t> pageCache;
    int pageCacheGeneration = -1;
    int pageCacheCount = -1;
    double pageCacheEmptied = 0.0;

    int countCache = -1;
    int countGeneration = -1;
    bool countNewTags = false;
    int countPages = -1;
    double countTime = 0.0;
};
State state;

constexpr uint32_t kFnvStart = 0x811C9DC5u;

// FNV-1a over the pieces one after another, as over their joined text: the menu asks a row's hash
// every frame it is drawn, and joining the pieces would cost a copy each time.
uint32_t fnv1a(std::initializer_list<std::string_view> pieces) {
    uint32_t hash = kFnvStart;
    for (const std::string_view piece : pieces)
        for (const char c : piece) {
            hash ^= static_cast<uint8_t>(c);
            hash *= 0x01000193u;
        }
    return hash;
}

// One piece of the new_seen text. A piece typed by hand that is no hash (a blank, a sign, more than
// eight digits) counts as 0 rather than dropping the rest of the list.
uint32_t hexHash(const std::string& piece) {
    if (piece.size() > 8) return 0;
    uint32_t value = 0;
    for (const char c : piece) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return 0;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

// The base version without its last character: "0.11." for "0.11.0".
const std::string& versionPrefix() {
    static const std::string prefix = badges::baseVersion().substr(0, badges::baseVersion().size() - 1);
    return prefix;
}

bool badgesOn() { return globals::globals().newTags; }

bool hasNewInside(int page) {
    int8_t& cached = state.pageCache[static_cast<size_t>(page)];
    if (cached >= 0) return cached == 1;
    // Answered "no" while the walk is under way, so two pages that link to each other end it.
    cached = 0;
    const menu::Menu& menu = *menu::pageAt(page);
    bool answer = menu.rows.empty() && menu.builder && badgesOn() && badges::isNewTag(menu.newInside);
    for (size_t i = 0; !answer && i < menu.rows.size(); ++i) {
        const menu::Row& row = menu.rows[i];
        if (badges::rowIsNew(page, row)) answer = true;
        else if (row.kind == menu::RowKind::Link && menu::pageAt(row.targetPage))
            answer = badges::pageIsNew(row.targetPage) || hasNewInside(row.targetPage);
    }
    state.pageCache[static_cast<size_t>(page)] = answer ? 1 : 0;
    return answer;
}

}  // namespace

namespace badges {

std::string baseVersionOf(const char* version) {
    const std::string text = version ? version : "";
    const size_t first = text.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
    const size_t cut = second != std::string::npos ? second : text.find('-');
    return text.substr(0, cut) + ".0";
}

const std::string& baseVersion() {
    static const std::string base = baseVersionOf(runtime::kVersion);
    return base;
}

bool isNewTag(const char* tag) {
    if (!tag) return false;
    const std::string& prefix = versionPrefix();
    if (std::strncmp(tag, prefix.c_str(), prefix.size()) != 0) return false;
    const char* rest = tag + prefix.size();
    if (*rest == '\0') return false;
    // Digits only and saturating: a sign, a blank or a long run of digits is no patch level we tag.
    unsigned level = 0;
    for (const char* c = rest; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        level = level >= kNewLevels ? kNewLevels : level * 10 + static_cast<unsigned>(*c - '0');
    }
    if (level >= kNewLevels) return false;
    return (state.dismissed & (uint64_t{1} << level)) == 0;
}

uint32_t pageSeenHash(int page) { return fnv1a({"page|", menu::pageKey(page)}); }

uint32_t rowSeenHash(int page, const menu::Row& row) {
    return fnv1a({menu::pageKey(page), "|", row.key.empty() ? row.label : row.key});
}

uint32_t dismissHash(int level) { return fnv1a({"all|", versionPrefix(), std::to_string(level)}); }

bool pageIsNew(int page) {
    const menu::Menu* menu = menu::pageAt(page);
    return menu && badgesOn() && isNewTag(menu->newIn) && !isSeen(pageSeenHash(page));
}

bool rowIsNew(int page, const menu::Row& row) {
    return badgesOn() && isNewTag(row.newIn) && !isSeen(rowSeenHash(page, row));
}

bool pageHasNew(int page) {
    if (!menu::pageAt(page)) return false;
    const double now = util::nowSeconds();
    if (state.pageCacheGeneration != state.generation || state.pageCacheCount != menu::pageCount() ||
        now - state.pageCacheEmptied > kPageCacheSeconds) {
        state.pageCache.assign(static_cast<size_t>(menu::pageCount()), -1);
        state.pageCacheGeneration = state.generation;
        state.pageCacheCount = menu::pageCount();
        state.pageCacheEmptied = now;
    }
    return hasNewInside(page);
}

int countNew() {
    const double now = util::nowSeconds();
    if (state.countCache >= 0 && state.countGeneration == state.generation && state.countNewTags == badgesOn() &&
        state.countPages == menu::pageCount() && now - state.countTime < kCountCacheSeconds)
        return state.countCache;
    int count = 0;
    for (int page = 0; page < menu::pageCount(); ++page) {
        if (pageIsNew(page)) ++count;
        for (const menu::Row& row : menu::pageAt(page)->rows)
            if (rowIsNew(page, row)) ++count;
    }
    state.countCache = count;
    state.countGeneration = state.generation;
    state.countNewTags = badgesOn();
    state.countPages = menu::pageCount();
    state.countTime = now;
    return count;
}

void markSeen(uint32_t hash) {
    if (!state.seen.insert(hash).second) return;
    ++state.generation;
    state.changed = true;
}

bool isSeen(uint32_t hash) { return state.seen.count(hash) != 0; }

void markAllSeen() {
    for (int page = 0; page < menu::pageCount(); ++page) {
        const menu::Menu& menu = *menu::pageAt(page);
        if (isNewTag(menu.newIn)) state.seen.insert(pageSeenHash(page));
        for (const menu::Row& row : menu.rows)
            if (isNewTag(row.newIn)) state.seen.insert(rowSeenHash(page, row));
    }
    state.seen.insert(dismissHash(0));
    state.seen.insert(dismissHash(1));
    updateDismissed();
    ++state.generation;
    state.changed = true;
}

std::string seenToText() {
    std::string text = baseVersion() + ":";
    bool first = true;
    for (const uint32_t hash : state.seen) {
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
        if (!first) text += ',';
        text += digits;
        first = false;
    }
    return text;
}

void seenFromText(const std::string& text) {
    state.seen.clear();
    state.dismissed = 0;
    const size_t colon = text.find(':');
    if (colon != std::string::npos && text.compare(0, colon, baseVersion()) == 0) {
        size_t start = colon + 1;
        while (start <= text.size()) {
            size_t end = text.find(',', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) {
                state.seen.insert(hexHash(text.substr(start, end - start)));
            }
            start = end + 1;
        }
    }
    updateDismissed();
    ++state.generation;
}

void updateDismissed() {
    state.dismissed = 0;
    for (unsigned level = 0; level < kNewLevels; ++level)
        if (isSeen(dismissHash(static_cast<int>(level)))) state.dismissed |= uint64_t{1} << level;
}

bool seenChanged() { return state.changed; }

void clearSeenChanged() { state.changed = false; }

void resetBadgesState() { state = State{}; }

}  // namespace badges
