/*
 * Decides which of several copies loaded in one process may run, through a named block of shared
 * memory whose owner field holds the running copy's key, or 0 when free. acquire must come first:
 * it sets the key, maps the block and loops until a compare-and-swap puts the key there. After
 * that heartbeat moves the counter the waiting copies watch, and at growing intervals starts a
 * module scan, which remembers what it learned of each module. release hands the block back. When
 * the block can't be mapped, acquire returns and heartbeat keeps answering true, so the copy runs
 * unchecked.
 */
#include "core/instance.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <vector>

#include "core/files.h"
#include "core/guard.h"
#include "core/i18n.h"
#include "core/loaded_modules.h"
#include "core/log.h"
#include "core/pe_image.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "core/text.h"

namespace {

// The record's layout is shared with every copy in the process, older and newer: never change it.
struct SharedRecord {
    // The key of the copy that runs the game, 0 when free. Windows fills a new mapping with zeros,
    // so a record nobody has claimed yet already reads as free.
    std::atomic<uint64_t> owner;
    // Only a change in the value matters to a waiting copy, not the number itself.
    std::atomic<uint64_t> heartbeat;
    std::atomic<uint64_t> changes;
    // Only for the log line of a waiting copy; ownership is decided by the key alone.
    wchar_t ownerPath[260];
};
// Three 8-byte counters and 260 two-byte characters: 24 + 520 = 544.
static_assert(sizeof(SharedRecord) == 544);

// Looks in a row, one per frame, at an unchanged heartbeat before a waiting copy takes over.
constexpr int kStaleFrames = 45;
constexpr size_t kPathChars = 260;
// At most 64 MiB of a section is searched.
constexpr size_t kSearchLimit = 0x4000000;
// Kept in read-only data so that other copies can tell what this one is.
constexpr const char kMarker[] = "Quorvane-SingleInstance/1";
constexpr const char kLogPrefix[] = "[Quorvane] ";
constexpr const char kMenuLabel[] = "Despawn Previous";
// The texts sit in initialized, readable data that isn't code.
constexpr DWORD kReadOnlyDataMask = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_EXECUTE;
// The execute bit is in the mask but not here, so a section that can also run as code fails the
// comparison.
constexpr DWORD kReadOnlyData = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;

// The shared record this copy mapped and whether it owns the game by it: other copies in the process
// read the record, so release() gives it up and resetState leaves it.
HANDLE mapping = nullptr;
SharedRecord* record = nullptr;
// Set on the first failure, so that later calls neither try again nor log again.
bool mappingFailed = false;
// This copy's value for the owner field: its module address, which no other loaded module shares.
// It stays 0 until acquire runs.
uint64_t key = 0;
std::wstring ownPath;
// What this copy last knew; the record's owner field decides. heartbeat clears it once the two
// disagree.
bool owned = false;

// A module a scan looked at, by where it was loaded from which file: what it told us stays true while
// it stays loaded, so later scans ask it nothing.
struct SeenModule {
    uintptr_t base = 0;
    std::wstring path;
    bool exportsRiriVode = false;
};

// The owner's heartbeat as last seen while waiting, and the module scans: the UI script's alone.
struct State {
    // A value no real count is expected to have, so the first look counts as movement and starts
    // the stale count at 0.
    uint64_t lastSeenHeartbeat = ~0ull;
    int staleFrames = 0;
    double nextScan = 0;
    double firstScan = 0;
    std::vector<SeenModule> lookedAt;
    bool ririVodeWarned = false;
};
State state;

std::wstring modulePath(HMODULE module) {
    wchar_t path[kPathChars] = {};
    const DWORD length = GetModuleFileNameW(module, path, kPathChars);
    // A path that fills the whole buffer was cut: treat it as unknown.
    if (length == 0 || length >= kPathChars) return {};
    return std::wstring(path, length);
}

std::string fileName(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return util::toUtf8(cut == std::wstring::npos ? path : path.substr(cut + 1));
}

// Keeps the last separator: "C:\mods\a.dll" gives "C:\mods\". A path without a separator gives an
// empty string.
std::wstring folderOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// Works on a private copy with a forced terminator, since another copy may be writing the path at
// the same moment.
std::wstring ownerPath() {
    wchar_t copy[kPathChars];
    std::memcpy(copy, record->ownerPath, sizeof copy);
    copy[kPathChars - 1] = 0;
    return copy;
}

// Takes the record only if its owner is still the expected one, so of several waiting copies that
// saw the same owner just one wins. The winner moves the heartbeat at once, which makes the others
// start their stale count again.
bool claim(uint64_t expected) {
    if (!record->owner.compare_exchange_strong(expected, key)) return false;
    record->heartbeat.fetch_add(1);
    record->changes.fetch_add(1);
    const size_t length = std::min(ownPath.size(), kPathChars - 1);
    std::memcpy(record->ownerPath, ownPath.c_str(), length * sizeof(wchar_t));
    record->ownerPath[length] = 0;
    owned = true;
    return true;
}

bool mapRecord() {
    if (record) return true;
    if (mappingFailed) return false;
    wchar_t name[64];
    // The process id in the name gives each process its own record; copies in the same process
    // open the same one.
    swprintf(name, 64, L"Local\\Quorvane.Instance.%lu", GetCurrentProcessId());
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedRecord), name);
    if (mapping) record = static_cast<SharedRecord*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedRecord)));
    if (!record) {
        // Read before CloseHandle, which may change the last error.
        const DWORD error = GetLastError();
        if (mapping) CloseHandle(mapping);
        mapping = nullptr;
        mappingFailed = true;
        util::log("instance: no shared memory (Windows error %lu): running without the one-copy check", error);
        return false;
    }
    return true;
}

bool containsText(const char* start, size_t length, const char* text) {
    const size_t textLength = std::strlen(text);
    if (length < textLength) return false;
    // The last place where the whole text still fits: for 10 bytes and a text of 4 it is start +
    // 6. memchr searches no further, so memcmp stays inside the range.
    const char* last = start + (length - textLength);
    for (const char* p = start; p <= last; ++p) {
        p = static_cast<const char*>(std::memchr(p, text[0], static_cast<size_t>(last - p) + 1));
        if (!p) return false;
        if (std::memcmp(p, text, textLength) == 0) return true;
    }
    return false;
}

// Gathers the finds over all matching sections, as the texts needn't share one. The log prefix and
// the menu label together make a copy; the marker only tells 2 from 1, and on its own gives 0.
int classifyInside(uintptr_t base) {
    pe_image::Headers headers;
    if (!pe_image::readHeaders(reinterpret_cast<const void*>(base), &headers)) return 0;
    const char* texts[3] = {kLogPrefix, kMenuLabel, kMarker};
    bool found[3] = {};
    pe_image::Section section;
    // A large section is one or a few regions: asked once each, not once a page.
    guard::ReadableRegions seen;
    for (unsigned i = 0; pe_image::section(headers, i, &section); ++i) {
        if ((section.characteristics & kReadOnlyDataMask) != kReadOnlyData || section.virtualSize == 0) continue;
        const char* start = reinterpret_cast<const char*>(base + section.virtualAddress);
        const size_t length = std::min<size_t>(section.virtualSize, kSearchLimit);
        if (!guard::isReadableRange(start, length, &seen)) continue;
        for (int t = 0; t < 3; ++t)
            if (!found[t]) found[t] = containsText(start, length, texts[t]);
    }
    if (found[0] && found[1] && found[2]) return 2;
    if (found[0] && found[1]) return 1;
    return 0;
}

// Goes by two exports, not by the file name, so a renamed RiriVode counts too.
bool exportsRiriVode(HMODULE module) {
    return GetProcAddress(module, "scriptRegister") && GetProcAddress(module, "getHookVersion");
}

void handleModule(HMODULE module, const std::wstring& path, const std::wstring& pluginFolder) {
    const std::wstring folder = folderOf(path);
    // Equal lengths make the comparison below one of whole folders: without it a module in a
    // subfolder would match by its beginning. Case is ignored, as in Windows paths.
    if (pluginFolder.empty() || folder.size() != pluginFolder.size() ||
        _wcsnicmp(folder.c_str(), pluginFolder.c_str(), folder.size()) != 0)
        return;
    const std::string name = fileName(path);
    switch (instance::classifyModule(module)) {
        case 1:
            scriptUnregister(module);
            util::log("instance: %s at %p is another copy of Quorvane (older, or built from it): its scripts are "
                      "stopped, so nothing runs twice. Keep one of the two in the mods folder.",
                      name.c_str(), static_cast<void*>(module));
            util::notify("%s is another copy of Quorvane: stopped it so nothing runs twice. Remove one of them from "
                         "the mods folder.",
                         name.c_str());
            break;
        case 2:
            util::log("instance: %s at %p is another copy of Quorvane (it waits, so it does nothing)", name.c_str(),
                      static_cast<void*>(module));
            break;
        default:
            util::log("instance: %s at %p is not a copy of Quorvane", name.c_str(), static_cast<void*>(module));
            break;
    }
}

// What an earlier scan learned of the module, null when none looked at it yet.
const SeenModule* lookedAt(const loaded_modules::Module& module) {
    // The address alone isn't enough: another file may be loaded there after the first was
    // unloaded. The pointer returned holds only until the list grows.
    const uintptr_t base = reinterpret_cast<uintptr_t>(module.handle);
    const auto seen = std::find_if(state.lookedAt.begin(), state.lookedAt.end(), [&](const SeenModule& looked) {
        return looked.base == base && looked.path == module.path;
    });
    return seen == state.lookedAt.end() ? nullptr : &*seen;
}

// The paths are joined only for the one warning, so that a steady scan allocates nothing.
void warnAboutRiriVodes(const std::vector<loaded_modules::Module>& modules, size_t count) {
    if (count < 2 || state.ririVodeWarned) return;
    state.ririVodeWarned = true;
    std::string joined;
    for (const loaded_modules::Module& module : modules) {
        const SeenModule* seen = lookedAt(module);
        if (seen && seen->exportsRiriVode) joined += (joined.empty() ? "" : ", ") + util::toUtf8(module.path);
    }
    util::log("instance: RiriVode is loaded %zu times (%s): every plugin may run twice. Keep one RiriVode.dll.",
              count, joined.c_str());
    util::notify("RiriVode is loaded %zu times: plugins can run twice. Keep one RiriVode.dll (RiriVode.log has the "
                 "paths).",
                 count);
}

// Scans are close together at first and rare later. With the first at 100, the next are due at
// 105, 130 and 250, then every 120.
void scheduleNextScan(double now) {
    if (state.firstScan == 0) state.firstScan = now;
    const double since = now - state.firstScan;
    state.nextScan = now + (since < 5 ? 5 : since < 30 ? 25 : 120);
}

}  // namespace

namespace instance {

void acquire() {
    static const int ownVariable = 0;
    // Without a module handle the address of a static variable serves: it is also unique in the
    // process and never 0, which would mean a free record.
    key = runtime::moduleHandle() ? reinterpret_cast<uint64_t>(runtime::moduleHandle())
                               : reinterpret_cast<uint64_t>(&ownVariable);
    ownPath = modulePath(runtime::moduleHandle());
    if (!mapRecord()) return;
    bool toldWaiting = false;
    while (record->owner.load() != key) {
        const uint64_t owner = record->owner.load();
        if (owner == 0) {
            if (claim(0)) break;
        } else {
            const uint64_t beat = record->heartbeat.load();
            if (beat == state.lastSeenHeartbeat) {
                // claim gets the owner read in this pass, so it fails if another waiting copy was
                // faster; the loop then goes on waiting for that one.
                if (++state.staleFrames >= kStaleFrames && claim(owner)) {
                    util::log("instance: the Quorvane that ran this game stopped; this copy (%s) takes over",
                              fileName(ownPath).c_str());
                    break;
                }
            } else {
                state.lastSeenHeartbeat = beat;
                state.staleFrames = 0;
            }
            if (!toldWaiting) {
                toldWaiting = true;
                util::log("instance: another Quorvane (%s) already runs this game; this copy (%s) waits and does "
                          "nothing",
                          fileName(ownerPath()).c_str(), fileName(ownPath).c_str());
            }
        }
        // Gives up the frame, so that the other scripts run and one pass of the loop is one frame.
        scriptWait(0);
    }
    owned = true;
    // Makes the first heartbeat scan at once.
    state.nextScan = 0;
}

bool heartbeat(double now) {
    if (!record) return true;
    if (record->owner.load() == key) {
        record->heartbeat.fetch_add(1);
        if (now >= state.nextScan) {
            scheduleNextScan(now);
            scanModules();
        }
        return true;
    }
    // Logged once per loss, because owned is cleared right after.
    if (owned) util::log("instance: another copy took over this game; this copy (%s) stops", fileName(ownPath).c_str());
    owned = false;
    return false;
}

void release() {
    if (!record) return;
    if (owned) {
        uint64_t expected = key;
        // Frees the record only while it still holds our key; a copy that took over meanwhile
        // keeps it. A waiting copy that sees 0 claims without counting stale frames. This has to
        // happen before the view is unmapped.
        record->owner.compare_exchange_strong(expected, 0);
    }
    owned = false;
    UnmapViewOfFile(record);
    CloseHandle(mapping);
    record = nullptr;
    mapping = nullptr;
}

bool otherCopyOwns() {
    if (!record || key == 0) return false;
    const uint64_t owner = record->owner.load();
    return owner != 0 && owner != key;
}

std::string statusText() {
    if (!record) return i18n::translate("no check");
    // The first claim counts as well, so a copy that has been alone since the start shows "1
    // time".
    const long long changes = static_cast<long long>(record->changes.load());
    return util::format("%s (game changed hands %lld time%s)",
                        i18n::translate(owned ? "this copy runs the game" : "waiting").c_str(), changes,
                        i18n::pluralSuffix(changes));
}

void scanModules() {
    std::wstring pluginFolder;
    size_t ririVodes = 0;
    const std::vector<loaded_modules::Module>& modules = loaded_modules::all();
    for (const loaded_modules::Module& module : modules) {
        const SeenModule* seen = lookedAt(module);
        bool ririVode = seen && seen->exportsRiriVode;
        if (!seen) {
            const uintptr_t base = reinterpret_cast<uintptr_t>(module.handle);
            ririVode = exportsRiriVode(module.handle);
            // Noted before the module is handled, so it is stopped or logged once and later scans
            // skip it.
            state.lookedAt.push_back(SeenModule{base, module.path, ririVode});
            // Asked for only when a new module turns up, which keeps a steady scan free of
            // allocations.
            if (pluginFolder.empty()) pluginFolder = util::pluginDir();
            // Our own module is recorded but not classified, or this copy would find its own texts
            // and take itself for another one.
            if (base != key) handleModule(module.handle, module.path.c_str(), pluginFolder);
        }
        if (ririVode) ++ririVodes;
    }
    warnAboutRiriVodes(modules, ririVodes);
}

int classifyModule(HMODULE module) {
    int verdict = 0;
    const uintptr_t base = reinterpret_cast<uintptr_t>(module);
    // The headers and sections belong to a foreign module, so the reading runs under the guard; if
    // that reports failure the module counts as no copy.
    if (!guard::run([&verdict, base] { verdict = classifyInside(base); })) return 0;
    return verdict;
}

void resetState() { state = State{}; }

}  // namespace instance
