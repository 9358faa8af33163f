// Natives by hash: the registry the area files in sim/natives/ fill at start-up, the call protocol
// (init, push, call) and the counters tests read. No lock on this path: a faulting call leaves
// nativeCall in the middle, and natives are the scripts' business, which never run at once.
#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

#include "core/ririvode.h"
#include "internal.h"

namespace {

constexpr size_t kResultWords = 64;
// What a word of the result area holds above an answer the game wrote only part of.
constexpr uint64_t kStale = 0x5A5A5A5A5A5A5A5AULL;

struct Registered {
    int words;
    natives::Handler handler;
};
std::unordered_map<uint64_t, Registered> registry;
std::vector<uint64_t> miscalled;  // the hash of every call with a wrong word count, oldest first
// Goes on counting once miscalled is full, so it can exceed the number of hashes kept.
uint64_t miscallCount = 0;
constexpr size_t kMiscallsKept = 1024;
// A counted record: its pages, where its count and its entries lie.
constexpr size_t kRecordPageSize = 4096;
// Byte offsets from the record's start: the 64-bit count fills bytes 16 to 23 and the entries
// begin at 40.
constexpr size_t kRecordCount = 16;
constexpr size_t kRecordEntries = 40;
// A hash in here looks absent to nativeExists and its calls answer zeros; its handler stays in the
// registry.
std::set<uint64_t> switchedOff;
std::set<uint64_t> faulting;
std::vector<uint64_t> unknown;  // distinct, in the order first called
// Unknown hashes and wrong word counts called since the process started, and the last such hash:
// never reset, so a test that resets the sim before it ends is still seen to have called one.
std::atomic<uint64_t> wrongCallsEver{0};
std::atomic<uint64_t> lastWrongHash{0};
std::unordered_map<uint64_t, uint64_t> callsOf;
std::unordered_map<uint64_t, uint64_t> lastCallAt;  // the call's number among all since reset
std::unordered_map<uint64_t, std::vector<uint64_t>> lastArgs;
std::unordered_map<uint64_t, uint64_t> existsAsked;
std::atomic<uint64_t> totalCalls{0};
std::atomic<uint32_t> frameCallCount{0};

uint64_t pendingHash = 0;
// The words pushed for the pending call. The helpers below that take a parameter of the same name
// read that parameter, not this vector.
std::vector<uint64_t> args;
// One area shared by all calls: nativeCall returns a pointer to it, so the caller must read its
// answer before the next call clears it.
uint64_t result[kResultWords];

}  // namespace

namespace natives {

// Two areas answering one hash would leave only the later one's state behind, unseen: the sim stops.
void add(uint64_t hash, int words, Handler handler) {
    // emplace leaves an existing entry alone and reports false, which is how a second registration
    // is noticed.
    if (registry.emplace(hash, Registered{words, handler}).second) return;
    std::fprintf(stderr, "sim: native 0x%016llX is registered twice\n", static_cast<unsigned long long>(hash));
    std::abort();
}

// Runs once per process: a second run would register the same hashes again and abort in add.
// Natives that an area registers must be reached from here, or their calls count as unknown.
void start() {
    registerPlayer();
    registerEntity();
    registerPed();
    registerVehicle();
    registerModel();
    registerGround();
    registerCombat();
    registerNearby();
    registerFight();
    registerMap();
    registerTime();
    registerSpawn();
    registerVitals();
    registerMotion();
    metaped_sim::registerNatives();
    wallet_sim::registerNatives();
    wardrobe_sim::registerNatives();
    carry_sim::registerNatives();
    registerStory();
    registerPaint();
    registerPresets();
    registerModItems();
    registerModShop();
    registerFuel();
    registerRoads();
    registerSeeThrough();
    registerRecords();
    registerDriving();
    registerVehiclePhysics();
    weapons_sim::registerNatives();
    registerWeather();
    registerPopulation();
    gunfire_sim::registerNatives();
    mod_fitting_sim::registerNatives();
    registerDirt();
    vehicle_care_sim::registerNatives();
    ped_traits_sim::registerNatives();
    registerScenarios();
    animals_sim::registerNatives();
    registerPedTasks();
    registerPhoneUp();
    args.reserve(32);
}

// A word that wasn't pushed reads as 0, so a handler called with too few words still runs without
// reading past the end.
uint64_t wordAt(const uint64_t* args, int count, int at) { return at >= 0 && at < count ? args[at] : 0; }

Entity entityAt(const uint64_t* args, int count, int at) {
    return Entity{wordAt(args, count, at), wordAt(args, count, at + 1)};
}

uint32_t u32At(const uint64_t* args, int count, int at) { return static_cast<uint32_t>(wordAt(args, count, at)); }

// The low half of the word holds the float's bits, not a number to convert: 0x3F800000 reads as
// 1.0.
float floatAt(const uint64_t* args, int count, int at) {
    const uint32_t bits = u32At(args, count, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Each word packs two floats, the first in its low half: x and y come from the first word, z and
// the member after it from the second.
Vec3 vectorAt(const uint64_t* args, int count, int at) {
    const uint64_t xy = wordAt(args, count, at);
    const uint64_t zw = wordAt(args, count, at + 1);
    Vec3 vector;
    std::memcpy(&vector.x, &xy, sizeof xy);
    std::memcpy(&vector.z, &zw, sizeof zw);
    return vector;
}

world::Body* bodyAt(const uint64_t* args, int count, int at) {
    // Both words of the entity must be there; half an entity gives null instead of a lookup padded
    // with zero.
    return at + 1 < count ? world::find(entityAt(args, count, at)) : nullptr;
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Only the low 32 bits are the answer: 1 is stored as 0x5A5A5A5A00000001, so a caller that
// compares the whole word with 1 fails here.
void answer32(uint64_t* result, uint32_t value) { result[0] = (kStale & 0xFFFFFFFF00000000ULL) | value; }

// Only the low byte is the answer: false is stored as 0x5A5A5A5A5A5A5A00, which reads as true to a
// caller that tests more than the byte.
void answerByte(uint64_t* result, bool value) { result[0] = (kStale & ~0xFFULL) | (value ? 1 : 0); }

void answerEntity(uint64_t* result, Entity entity) {
    result[0] = entity.w0;
    result[1] = entity.w1;
}

void answerVector(uint64_t* result, const Vec3& vector) { std::memcpy(result, &vector, sizeof vector); }

// Writes the value to the address the caller passed as an argument and answers 1. When nothing was
// found or the address is null, it answers 0 and leaves the caller's memory untouched.
void answerThrough(const uint64_t* args, int count, int at, bool found, const void* value, size_t size,
                   uint64_t* result) {
    void* area = reinterpret_cast<void*>(wordAt(args, count, at));
    if (!found || !area) {
        answer32(result, 0);
        return;
    }
    std::memcpy(area, value, size);
    answer32(result, 1);
}

size_t countedRecordCapacity(const CountedRecord& record, size_t entrySize) {
    // Whole entries that fit behind the head: one page and 8-byte entries give (4096 - 40) / 8 =
    // 507. The subtraction is unsigned, so the record needs at least one readable page.
    return (record.readablePages * kRecordPageSize - kRecordEntries) / entrySize;
}

uint64_t layOutCountedRecord(CountedRecord& record, int layout, uint64_t countShown, const void* entries,
                             size_t entrySize, size_t entryCount) {
    const size_t readable = record.readablePages * kRecordPageSize;
    // The pages are allocated on first use and kept for later layouts, so readablePages must not
    // change afterwards: the no-access page stays where it was first put.
    if (!record.pages) {
        record.pages = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, readable + kRecordPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD before;
        if (record.pages) VirtualProtect(record.pages + readable, kRecordPageSize, PAGE_NOACCESS, &before);
    }
    if (!record.pages) return 0;
    unsigned char* at = record.pages;
    if (layout == SIM_RECORD_UNREADABLE) at = record.pages + readable;
    // The head ends right at the no-access page, so the count can be read but the first byte past
    // headBytes faults. headBytes must cover the count, which ends at byte 24.
    if (layout == SIM_RECORD_ENTRIES_UNREADABLE) at = record.pages + readable - record.headBytes;
    if (layout != SIM_RECORD_UNREADABLE) {
        std::memset(record.pages, 0, readable);
        // The count is written as given, even when it differs from the number of entries copied
        // below.
        std::memcpy(at + kRecordCount, &countShown, sizeof countShown);
        if (layout == SIM_RECORD_READABLE)
            std::memcpy(at + kRecordEntries, entries,
                        std::min(entryCount, countedRecordCapacity(record, entrySize)) * entrySize);
    }
    return reinterpret_cast<uintptr_t>(at);
}

void beginFrame() { frameCallCount = 0; }

uint32_t frameCalls() { return frameCallCount.load(); }

// The registry stays, as do the process-wide wrong-call values. Areas that keep state of their own
// are reset from here too.
void reset() {
    switchedOff.clear();
    faulting.clear();
    unknown.clear();
    miscalled.clear();
    miscallCount = 0;
    callsOf.clear();
    lastCallAt.clear();
    lastArgs.clear();
    existsAsked.clear();
    totalCalls = 0;
    frameCallCount = 0;
    pendingHash = 0;
    args.clear();
    resetNearby();
    resetVitals();
    resetPopulation();
    resetScenarios();
    resetPedTasks();
    resetPhoneUp();
}

}  // namespace natives

RIRIVODE_API void nativeInit(uint64_t hash) {
    pendingHash = hash;
    args.clear();
}

RIRIVODE_API void nativePush64(uint64_t word) { args.push_back(word); }

RIRIVODE_API uint64_t* nativeCall() {
    const scripts::HookCall timed;
    const uint64_t hash = pendingHash;
    // Counts and arguments are recorded before any check, so calls that fault, are unknown or are
    // switched off show up in them too.
    ++totalCalls;
    ++frameCallCount;
    ++callsOf[hash];
    lastCallAt[hash] = totalCalls;
    // assign keeps the saved vector's capacity: no heap traffic of ours per call after the first.
    lastArgs[hash].assign(args.begin(), args.end());
    // Every early return below, and any word a handler leaves unwritten, then answers 0 instead of
    // the previous call's result.
    std::fill(std::begin(result), std::end(result), 0);
    // Comes before the registry lookup, so a hash nobody registered can be made to fault and isn't
    // noted as unknown.
    if (faulting.count(hash)) {
        // A real access violation on the caller's thread, as a bad native would give.
        const volatile unsigned char* page = static_cast<const volatile unsigned char*>(game_image::faultingPage());
        result[0] = *page;
        return result;
    }
    auto handler = registry.find(hash);
    if (handler == registry.end()) {
        // The list holds each hash once, while wrongCallsEver goes up on every such call.
        if (std::find(unknown.begin(), unknown.end(), hash) == unknown.end()) unknown.push_back(hash);
        ++wrongCallsEver;
        lastWrongHash = hash;
        return result;
    }
    // A wrong word count is noted, but the call still goes on to its handler.
    if (static_cast<int>(args.size()) != handler->second.words) {
        ++miscallCount;
        ++wrongCallsEver;
        lastWrongHash = hash;
        if (miscalled.size() < kMiscallsKept) miscalled.push_back(hash);
    }
    // Checked after the word count, so a miscall of a switched-off native is still noted.
    if (switchedOff.count(hash)) return result;
    handler->second.handler(args.data(), static_cast<int>(args.size()), result);
    natives::noteTask(hash, args.data(), static_cast<int>(args.size()));
    return result;
}

RIRIVODE_API int nativeExists(uint64_t hash) {
    ++existsAsked[hash];
    // A native set to fault still exists here; only its call fails.
    return registry.count(hash) && !switchedOff.count(hash) ? 1 : 0;
}

SIM_API void sim_setNativeAvailable(uint64_t hash, int available) {
    if (available)
        switchedOff.erase(hash);
    else
        switchedOff.insert(hash);
}

SIM_API void sim_setNativeFault(uint64_t hash, int fault) {
    if (fault)
        faulting.insert(hash);
    else
        faulting.erase(hash);
}

SIM_API uint64_t sim_nativeCallCount() { return totalCalls.load(); }

SIM_API uint64_t sim_nativeCallsOf(uint64_t hash) {
    auto it = callsOf.find(hash);
    return it == callsOf.end() ? 0 : it->second;
}

// Numbers start at 1 after a reset, so 0 means not called since. Comparing two hashes' numbers
// tells which was called last.
SIM_API uint64_t sim_lastCallOf(uint64_t hash) {
    const auto it = lastCallAt.find(hash);
    return it == lastCallAt.end() ? 0 : it->second;
}

SIM_API int sim_calledNatives(uint64_t* hashes, uint64_t* calls, int max) {
    int index = 0;
    for (const auto& [hash, count] : callsOf) {
        if (index < max && hashes && calls) {
            hashes[index] = hash;
            calls[index] = count;
        }
        // Counts past max as well, so the return value is the full number and a call with null
        // arrays just asks for the size. The order is the hash map's, not the order of calls.
        ++index;
    }
    return index;
}

SIM_API int sim_unknownNativeCount() { return static_cast<int>(unknown.size()); }

SIM_API int sim_miscalledNativeCount() { return static_cast<int>(miscallCount); }

SIM_API uint64_t sim_miscalledNative(int index) {
    return index >= 0 && index < static_cast<int>(miscalled.size()) ? miscalled[static_cast<size_t>(index)] : 0;
}

SIM_API uint64_t sim_unknownNative(int index) {
    return index >= 0 && index < static_cast<int>(unknown.size()) ? unknown[static_cast<size_t>(index)] : 0;
}

SIM_API uint64_t sim_wrongNativeCallsEver() { return wrongCallsEver.load(); }

SIM_API uint64_t sim_lastWrongNative() { return lastWrongHash.load(); }

SIM_API int sim_lastNativeArgs(uint64_t hash, uint64_t* words, int max) {
    auto it = lastArgs.find(hash);
    if (it == lastArgs.end()) return 0;
    const int count = static_cast<int>(it->second.size());
    for (int i = 0; i < count && i < max && words; ++i) words[i] = it->second[static_cast<size_t>(i)];
    // The full word count even when max was smaller; 0 stands both for a call without words and
    // for no call since the reset.
    return count;
}

SIM_API uint64_t sim_nativeExistsAsks(uint64_t hash) {
    auto it = existsAsked.find(hash);
    return it == existsAsked.end() ? 0 : it->second;
}
