#include "player/heat.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/guard.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"

namespace {

constexpr uint32_t kHeaderMost = 255;
constexpr uint32_t kCounterMost = 255;
constexpr size_t kWordsPerRecord = heat::kRecordBytes / 4;
constexpr size_t kKindWord = heat::kKindOffset / 4;
constexpr size_t kTypeWord = heat::kTypeOffset / 4;
constexpr size_t kFirstCounterWord = 192 / 4;
constexpr size_t kSecondCounterWord = 196 / 4;
constexpr double kYieldEvery = 0.004;
constexpr double kRevalidateEvery = 1.0;
// The ranges of a known record, in the order the switches are applied.
constexpr int kAppearance = 0;
constexpr int kClothing = 1;
constexpr int kVehicle = 2;

// The known records, the switches and the search's flags: the UI script's and the worker's by turns
// (the two scripts never run at once; the flags say which one holds the list).
struct State {
    std::vector<heat::KnownRecord> known;
    bool clothing = true;
    bool appearance = true;
    bool vehicle = true;
    bool searchRunning = false;
    bool reapply = false;
    double nextRevalidation = 0;
};
State state;

// Every record is copied here to be tested. It lies in the plug-in's own image, which the search never
// looks at (image memory is not private memory): a copy on a stack or the heap would sit in memory
// the search walks, validate as the record it copies and be counted and cleared as the game's.
alignas(8) uint32_t recordCopy[kWordsPerRecord];

bool isKindHash(uint32_t word) {
    return std::find(std::begin(heat::kKindHashes), std::end(heat::kKindHashes), word) != std::end(heat::kKindHashes);
}

bool onTheBuild() { return getGameVersion() == engine::build1021().id; }

void switchesOn() {
    state.clothing = true;
    state.appearance = true;
    state.vehicle = true;
}

bool searchable(const MEMORY_BASIC_INFORMATION& region) {
    return region.State == MEM_COMMIT && region.Type == MEM_PRIVATE &&
           (region.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) != 0 &&
           (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
}

void dropStale(bool resetIcons) {
    if (state.known.empty()) return;
    std::erase_if(state.known, [](const heat::KnownRecord& entry) {
        return heat::recordLevel(reinterpret_cast<const void*>(entry.address)) == 0;
    });
    if (state.known.empty() && resetIcons) switchesOn();
}

void applyLocks() {
    dropStale(false);
    for (heat::KnownRecord& entry : state.known) {
        if (heat::recordLevel(reinterpret_cast<const void*>(entry.address)) == 0) continue;
        auto* record = reinterpret_cast<uint32_t*>(entry.address);
        const bool keep[3] = {state.appearance, state.clothing, state.vehicle};
        for (const int range : {kAppearance, kClothing, kVehicle}) {
            if (keep[range])
                heat::restoreRange(record, entry.ranges[range]);
            else
                heat::wipeRange(record, entry.ranges[range]);
        }
    }
}

std::string onOff(bool on) { return i18n::translate(on ? "on" : "off"); }

void notifyIcons() {
    const std::string clothing = onOff(state.clothing);
    const std::string appearance = onOff(state.appearance);
    const std::string vehicle = onOff(state.vehicle);
    const int count = static_cast<int>(state.known.size());
    if (count == 1)
        util::notify("Clothing icon %s, appearance icon %s, vehicle icon %s (%d police record)", clothing.c_str(),
                     appearance.c_str(), vehicle.c_str(), count);
    else
        util::notify("Clothing icon %s, appearance icon %s, vehicle icon %s (%d police records)", clothing.c_str(),
                     appearance.c_str(), vehicle.c_str(), count);
}

void endSearch() {
    state.searchRunning = false;
    if (!state.reapply) return;
    state.reapply = false;
    applyLocks();
    if (!state.known.empty()) notifyIcons();
}

bool queueSearch(const char* jobName, void (*body)()) {
    if (state.searchRunning) {
        util::notify("Heat: still looking for the police records, a moment");
        return false;
    }
    state.searchRunning = true;
    state.searchRunning = jobs::queue(jobName, [body] {
        body();
        endSearch();
    });
    return state.searchRunning;
}

void iconsJob() {
    void* found[heat::kMostRecords];
    const int count = heat::findRecords(found, heat::kMostRecords);
    for (int i = 0; i < count; ++i) {
        heat::KnownRecord entry;
        entry.address = reinterpret_cast<uint64_t>(found[i]);
        state.known.push_back(entry);
    }
    state.reapply = false;
    if (state.known.empty()) {
        switchesOn();
        util::notify("No heat: the icons only show while the police are searching");
        return;
    }
    applyLocks();
    notifyIcons();
}

// Ends the search of one record: its kind hash from the value just copied to 0.
void clearRecord(uint64_t address, int* count, int* highest) {
    const int level = heat::recordLevel(reinterpret_cast<const void*>(address));
    if (!level) return;
    auto* kind = reinterpret_cast<uint32_t*>(address + heat::kKindOffset);
    if (!heat::compareExchange32(kind, recordCopy[kKindWord], 0)) return;
    ++*count;
    *highest = std::max(*highest, level);
}

void clearJob() {
    int count = 0;
    int highest = 0;
    for (const heat::KnownRecord& entry : state.known) clearRecord(entry.address, &count, &highest);
    void* found[heat::kMostRecords];
    const int more = heat::findRecords(found, heat::kMostRecords);
    for (int i = 0; i < more; ++i) clearRecord(reinterpret_cast<uint64_t>(found[i]), &count, &highest);
    dropStale(true);
    util::log("heat: %d record(s) cleared (highest heat level %d)", count, highest);
    if (count == 1)
        util::notify("Heat cleared (%d police record, heat level %d)", count, highest);
    else if (count > 1)
        util::notify("Heat cleared (%d police records, heat level %d)", count, highest);
    else
        util::notify("No heat to clear");
}

void applyIcons(const char* jobName) {
    if (!onTheBuild()) {
        util::notify("Heat: needs game build 1.0.2.1");
        switchesOn();
        return;
    }
    if (state.searchRunning) {
        state.reapply = true;
        return;
    }
    dropStale(false);
    if (!state.known.empty()) {
        applyLocks();
        notifyIcons();
        return;
    }
    queueSearch(jobName, iconsJob);
}

}  // namespace

namespace heat {

bool* clothingIconSwitch() { return &state.clothing; }
bool* appearanceIconSwitch() { return &state.appearance; }
bool* vehicleIconSwitch() { return &state.vehicle; }

void iconSwitchChanged() { applyIcons("Looking for the police records"); }

void clearIdentification() {
    state.clothing = false;
    state.appearance = false;
    state.vehicle = false;
    applyIcons("Clearing your identification");
}

void clearHeat() {
    if (!onTheBuild()) {
        util::notify("Heat: needs game build 1.0.2.1");
        return;
    }
    queueSearch("Clearing the heat", clearJob);
}

std::string levelText() {
    if (state.searchRunning) return "...";
    int highest = 0;
    for (const KnownRecord& entry : state.known)
        highest = std::max(highest, recordLevel(reinterpret_cast<const void*>(entry.address)));
    return highest ? util::formatPlain("%d", highest) : std::string("-");
}

void tick(double now) {
    if (now < state.nextRevalidation || state.searchRunning || state.known.empty()) return;
    state.nextRevalidation = now + kRevalidateEvery;
    dropStale(true);
}

int copyLevel(const void* copy) {
    // Tested where it lies: a copy of it on this stack would be one more record in the memory the
    // search walks.
    const auto* words = static_cast<const uint32_t*>(copy);
    if (words[0] < 1 || words[0] > kHeaderMost || words[1] != 1) return 0;
    if (words[kFirstCounterWord] > kCounterMost) return 0;
    if (words[kSecondCounterWord] < 1 || words[kSecondCounterWord] > words[kFirstCounterWord]) return 0;
    if (words[kTypeWord] != kTypeHash) return 0;
    const auto kind = std::find(std::begin(kKindHashes), std::end(kKindHashes), words[kKindWord]);
    return kind == std::end(kKindHashes) ? 0 : static_cast<int>(kind - std::begin(kKindHashes)) + 1;
}

int recordLevel(const void* record) {
    if (reinterpret_cast<uint64_t>(record) < kSearchFrom) return 0;
    if (!guard::read(record, recordCopy, kRecordBytes)) return 0;
    return copyLevel(recordCopy);
}

int scanChunk(const uint32_t* words, size_t bytes, uint32_t* hitOffsets, size_t maxHits) {
    int hits = 0;
    const size_t count = bytes / 4;
    const bool completed = guard::run([&] {
        for (size_t j = 0; j + 1 < count && static_cast<size_t>(hits) < maxHits; j += 2)
            if (words[j + 1] == kTypeHash && isKindHash(words[j])) hitOffsets[hits++] = static_cast<uint32_t>(4 * j);
    });
    return completed ? hits : -1;
}

int findRecords(void** out, int max) {
    const double started = util::nowSeconds();
    double lastYield = started;
    uint64_t query = kSearchFrom;
    int found = 0;
    int candidates = 0;
    size_t searched = 0;
    uint32_t hits[kHitsPerChunk];
    while (found < max) {
        MEMORY_BASIC_INFORMATION region{};
        if (!VirtualQuery(reinterpret_cast<const void*>(query), &region, sizeof region)) break;
        const uint64_t end = reinterpret_cast<uint64_t>(region.BaseAddress) + region.RegionSize;
        if (end <= query) break;
        if (searchable(region)) {
            for (uint64_t chunk = query; chunk < end && chunk < kSearchEnd && found < max;) {
                const size_t length = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, end - chunk));
                searched += length;
                const int count = scanChunk(reinterpret_cast<const uint32_t*>(chunk), length, hits, kHitsPerChunk);
                for (int i = 0; i < count && found < max; ++i) {
                    ++candidates;
                    const uint64_t hit = chunk + hits[i];
                    if (hit < kKindOffset) continue;
                    const uint64_t record = hit - kKindOffset;
                    if (record < kSearchFrom || !recordLevel(reinterpret_cast<const void*>(record))) continue;
                    if (std::find(out, out + found, reinterpret_cast<void*>(record)) == out + found)
                        out[found++] = reinterpret_cast<void*>(record);
                }
                chunk += length;
                if (util::nowSeconds() - lastYield >= kYieldEvery) {
                    scriptWait(0);
                    lastYield = util::nowSeconds();
                }
            }
        }
        if (end >= kSearchEnd) break;
        query = end;
    }
    util::log("heat: searched %zu MB in %.1f s: %d candidate(s), %d police record(s)", searched >> 20,
              util::nowSeconds() - started, candidates, found);
    return found;
}

bool compareExchange32(uint32_t* at, uint32_t expected, uint32_t desired) {
    bool exchanged = false;
    const bool completed = guard::run([&] {
        exchanged = __atomic_compare_exchange_n(at, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    });
    return completed && exchanged;
}

void wipeRange(uint32_t* record, IdentRange& range) {
    if (range.wiped) return;
    const size_t words = static_cast<size_t>((range.end - range.start) / 4);
    uint32_t copy[std::size(IdentRange{}.remembered)];
    uint32_t* first = record + range.start / 4;
    if (words > std::size(copy) || !guard::read(first, copy, words * 4)) return;
    for (size_t i = 0; i < words; ++i)
        range.remembered[i] = copy[i] != 0 && compareExchange32(first + i, copy[i], 0) ? copy[i] : 0;
    range.wiped = true;
}

void restoreRange(uint32_t* record, IdentRange& range) {
    if (!range.wiped) return;
    const size_t words = static_cast<size_t>((range.end - range.start) / 4);
    uint32_t* first = record + range.start / 4;
    for (size_t i = 0; i < words; ++i)
        if (range.remembered[i] != 0) compareExchange32(first + i, 0, range.remembered[i]);
    range.wiped = false;
}

bool searchRunning() { return state.searchRunning; }

void resetState() { state = State{}; }

}  // namespace heat
