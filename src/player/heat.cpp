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
#include "game/image_binding.h"

namespace {

// The record's numbers are 1.0.2.1's, the one build the module works on.
const engine::HeatNumbers& numbers() { return engine::build1021().heat; }
size_t wordOf(uint64_t offset) { return static_cast<size_t>(offset / sizeof(uint32_t)); }

constexpr double kYieldEvery = 0.004;
constexpr double kRevalidateEvery = 1.0;
// The ranges of a known record, in the order the switches are applied.
constexpr int kAppearance = 0;
constexpr int kClothing = 1;
constexpr int kVehicle = 2;

// The known records, the switches and the search's flags: the UI script's and the worker's by turns
// (the two scripts never run at once; the flags say which one holds the list).
struct State {
    image_binding::Binding binding{"heat"};
    std::vector<heat::KnownRecord> known;
    bool clothing = true;
    bool appearance = true;
    bool vehicle = true;
    bool searchRunning = false;
    bool reapply = false;
    double nextRevalidation = 0;
};
State state;
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding);

// Every record is copied here to be tested. It lies in the plug-in's own image, which the search never
// looks at (image memory is not private memory): a copy on a stack or the heap would sit in memory
// the search walks, validate as the record it copies and be counted and cleared as the game's.
alignas(8) uint32_t recordCopy[engine::kMostHeatRecordBytes / sizeof(uint32_t)];

bool isKindHash(uint32_t word) {
    const uint32_t* kinds = numbers().kindHashes;
    return std::find(kinds, kinds + engine::kHeatLevels, word) != kinds + engine::kHeatLevels;
}

// The records are the one build's: RiriVode's word for it is asked once.
bool onTheBuild() {
    return image_binding::bind(state.binding, [](uint64_t, std::string* reason) {
        if (getGameVersion() == engine::build1021().id) return true;
        *reason = "needs game build 1.0.2.1";
        return false;
    });
}

void switchesOn() {
    state.clothing = true;
    state.appearance = true;
    state.vehicle = true;
}

// The switches as they stand, on one valid record.
void applyTo(heat::KnownRecord& entry) {
    auto* record = reinterpret_cast<uint32_t*>(entry.address);
    const bool keep[3] = {state.appearance, state.clothing, state.vehicle};
    for (const int range : {kAppearance, kClothing, kVehicle}) {
        if (keep[range])
            heat::restoreRange(record, entry.ranges[range]);
        else
            heat::wipeRange(record, entry.ranges[range]);
    }
}

// A record that can still be read but fails its tests may be the game halfway through rewriting it:
// it stays known, with the words wiped from it, across one failed recheck, and gets the switches as
// they stand when it passes again. It goes at the second failure in a row, or at once when it can't
// be read.
enum class Check { Unreadable, Failed, Passed };

Check check(const heat::KnownRecord& entry) {
    const auto* at = reinterpret_cast<const void*>(entry.address);
    if (entry.address < heat::kSearchFrom || !guard::read(at, recordCopy, numbers().recordBytes))
        return Check::Unreadable;
    return heat::copyLevel(recordCopy) ? Check::Passed : Check::Failed;
}

// Keeps the entries for which keep is true, in their order.
template <typename Keep>
void keepKnown(Keep keep) {
    size_t kept = 0;
    for (heat::KnownRecord& entry : state.known)
        if (keep(entry)) state.known[kept++] = entry;
    state.known.resize(kept);
}

void dropStale(bool resetIcons) {
    if (state.known.empty()) return;
    keepKnown([](heat::KnownRecord& entry) {
        const Check now = check(entry);
        if (now == Check::Unreadable || (now == Check::Failed && entry.missed)) return false;
        if (now == Check::Passed && entry.missed) applyTo(entry);
        entry.missed = now == Check::Failed;
        return true;
    });
    if (state.known.empty() && resetIcons) switchesOn();
}

// The switches on every record that passes; one that fails now gets them when it passes again.
void applyLocks() {
    keepKnown([](heat::KnownRecord& entry) {
        const Check now = check(entry);
        if (now == Check::Unreadable) return false;
        if (now == Check::Passed) applyTo(entry);
        entry.missed = now == Check::Failed;
        return true;
    });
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
        state.known.push_back(heat::knownRecord(reinterpret_cast<uint64_t>(found[i])));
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

// Ends the search of one record: its kind hash from the value just copied to 0. True when it did.
bool clearRecord(uint64_t address, int* count, int* highest) {
    const int level = heat::recordLevel(reinterpret_cast<const void*>(address));
    if (!level) return false;
    auto* kind = reinterpret_cast<uint32_t*>(address + numbers().kindOffset);
    if (!heat::compareExchange32(kind, recordCopy[wordOf(numbers().kindOffset)], 0)) return false;
    ++*count;
    *highest = std::max(*highest, level);
    return true;
}

void clearJob() {
    int count = 0;
    int highest = 0;
    // A record this search ended fails its tests for good: it goes at the recheck below.
    for (heat::KnownRecord& entry : state.known)
        if (clearRecord(entry.address, &count, &highest)) entry.missed = true;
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

KnownRecord knownRecord(uint64_t address) {
    const engine::HeatNumbers& n = numbers();
    KnownRecord entry;
    entry.address = address;
    const engine::HeatRange ranges[] = {n.appearance, n.clothing, n.vehicle};
    for (size_t i = 0; i < std::size(ranges); ++i) {
        entry.ranges[i].start = ranges[i].start;
        entry.ranges[i].end = ranges[i].end;
    }
    return entry;
}

int copyLevel(const void* copy) {
    // Tested where it lies: a copy of it on this stack would be one more record in the memory the
    // search walks.
    const auto* words = static_cast<const uint32_t*>(copy);
    const engine::HeatNumbers& n = numbers();
    const uint32_t first = words[wordOf(n.firstCounter)];
    const uint32_t second = words[wordOf(n.secondCounter)];
    if (words[0] < 1 || words[0] > n.headerMost || words[1] != 1) return 0;
    if (first > n.counterMost) return 0;
    if (second < 1 || second > first) return 0;
    if (words[wordOf(n.typeOffset)] != n.typeHash) return 0;
    const uint32_t* kind = std::find(n.kindHashes, n.kindHashes + engine::kHeatLevels, words[wordOf(n.kindOffset)]);
    return kind == n.kindHashes + engine::kHeatLevels ? 0 : static_cast<int>(kind - n.kindHashes) + 1;
}

int recordLevel(const void* record) {
    if (reinterpret_cast<uint64_t>(record) < kSearchFrom) return 0;
    if (!guard::read(record, recordCopy, numbers().recordBytes)) return 0;
    return copyLevel(recordCopy);
}

int scanChunk(const uint32_t* words, size_t bytes, uint32_t* hitOffsets, size_t maxHits) {
    int hits = 0;
    const size_t count = bytes / 4;
    const uint32_t type = numbers().typeHash;
    const bool completed = guard::run([&] {
        for (size_t j = 0; j + 1 < count && static_cast<size_t>(hits) < maxHits; j += 2)
            if (words[j + 1] == type && isKindHash(words[j])) hitOffsets[hits++] = static_cast<uint32_t>(4 * j);
    });
    return completed ? hits : -1;
}

bool searchableRegion(const MEMORY_BASIC_INFORMATION& region) {
    return region.State == MEM_COMMIT && region.Type == MEM_PRIVATE &&
           (region.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) != 0 &&
           (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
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
        if (searchableRegion(region)) {
            for (uint64_t chunk = query; chunk < end && chunk < kSearchEnd && found < max;) {
                const size_t length = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, end - chunk));
                searched += length;
                const int count = scanChunk(reinterpret_cast<const uint32_t*>(chunk), length, hits, kHitsPerChunk);
                for (int i = 0; i < count && found < max; ++i) {
                    ++candidates;
                    const uint64_t hit = chunk + hits[i];
                    if (hit < numbers().kindOffset) continue;
                    const uint64_t record = hit - numbers().kindOffset;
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

size_t knownCount() { return state.known.size(); }
bool searchRunning() { return state.searchRunning; }

void resetState() { state = State{}; }

}  // namespace heat
