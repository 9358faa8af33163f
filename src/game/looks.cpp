// Looks. Sections: state and numbers; binding and guarded calls; resolving the model; the look
// list; the dress loop; operations.
#include "game/looks.h"

// Index: state and numbers; binding and guarded calls; resolving the model; the look list; the
// dress loop; operations.

#include <functional>
#include <map>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/guard.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/metaped.h"

namespace {

// ---- state and numbers ---------------------------------------------------------------------

using image_binding::kSwitchedOff;
// The answer when the look reader faults, in lookList and after the last try of readForDressing;
// the module stays bound, so asking again can work.
constexpr const char* kTryAgain = "the game's looks couldn't be read just now: try again";
constexpr const char* kLoaderFaulted = "the game's loader faulted (switched off for this session)";
constexpr const char* kFaultReadingPed = "fault reading the ped (switched off)";

// The module binds to 1.0.2.1 alone (the identity test), so its numbers are that build's; the ped
// record routine, the ped's model record and the files test are MetaPed's.
const engine::LooksNumbers& lookNumbers() { return engine::build1021().looks; }
const engine::MetapedNumbers& metapedNumbers() { return engine::build1021().metaped; }

// Bounds the walk in lookList to numbers 0 to 127, so a list that meets none of its end marks
// still stops.
constexpr int kMostLooks = 128;
// Three tries have two waits of 200 ms between them, so a look that keeps faulting costs about 400
// ms of waiting before the request fails.
constexpr int kKeyReads = 3;
constexpr DWORD kKeyRetryWaitMs = 200;
// The dress loop's times are in seconds and are tested once a pass, with passes at least 100 ms
// apart, so a call or an ask can come a little later than its number says.
constexpr double kFirstCallAfter = 0.75;
constexpr double kCallEvery = 0.25;
constexpr double kAskEvery = 1.0;
constexpr double kGiveUpAfter = 10.0;
constexpr DWORD kLoopWaitMs = 100;
constexpr int kRefusalsInARow = 3;

// A look as the look reader fills it.
struct LookRecord {
    // The game's routines are handed this record's address, so the order and width of the four
    // fields must stay, including the one no code here reads: without it the record shrinks from
    // 16 bytes to 12.
    uint32_t key = 0;
    uint32_t filedUnder = 0;
    uint32_t third = 0;
    uint32_t unread = 0;
};

// What resolve found. modelRecord is the model whose looks are meant and keys the cache;
// ownModelRecord is the ped's own, by which samePed recognises it. The two differ when
// wearForModel names another model.
struct Target {
    uint64_t pedObject = 0;
    uint64_t modelRecord = 0;
    uint64_t ownModelRecord = 0;
    uint32_t modelIndex = 0;
    uint32_t filedUnder = 0;
};

// The index and filing value are kept beside the keys so that lookList can tell whether the model
// record at that address still describes the same model.
struct CachedList {
    uint32_t modelIndex = 0;
    uint32_t filedUnder = 0;
    std::vector<uint32_t> keys;
};

using PedObjectFn = uint64_t (*)(const Entity* copy);
using ModelLookupFn = uint64_t (*)(ModelKey model, uint32_t* index, uint64_t mode);
using ReadLookFn = void (*)(LookRecord* out, uint32_t modelIndex, uint32_t number);
using OutfitHolderFn = uint64_t (*)(const LookRecord* look);
// The game's yes/no routines answer a byte, any non-zero one meaning yes: read as a bool type it
// would be undefined for a byte other than 0 or 1.
using PutLookFn = unsigned char (*)(uint64_t pedObject, const LookRecord* look, uint64_t mode, uint64_t outfit,
                                    void* a16, void* a32);
using FilesLoadedFn = unsigned char (*)(const LookRecord* look);

// Each game process has its image at one base: the binding (with its fault) and the lists belong to
// it. The two scripts', which never run at once, share it.
struct State {
    image_binding::Binding binding{"looks"};
    std::map<uint64_t, CachedList> cache;
};
State state;
// Stands after state because statics of one source file are made in the order they are written:
// the binding must exist before its address goes into the list.
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding);

// ---- binding and guarded calls -------------------------------------------------------------

std::string& reasonInto(std::string* error, std::string& own) { return error ? *error : own; }

// The identity comes first because the signatures' offsets hold for that build alone. When it
// refuses, the reason is the one identityMatches gave and nothing is logged here.
bool decideBinding(uint64_t base, std::string* reason) {
    if (!image_binding::identityMatches(base, reason)) return false;
    if (image_binding::allMatch(base, lookNumbers().checks.list, lookNumbers().checks.count)) return true;
    *reason = "the game's look routines aren't where 1.0.2.1 has them";
    util::log("looks: signature check failed, switched off");
    return false;
}

bool faulted() { return state.binding.faulted; }

// follow must run before bind: a new image base makes the binding untried, so bind decides again,
// and the lists go with it because their keys are addresses in the old process. The reason is
// written only on false.
bool bound(std::string& reason) {
    if (image_binding::follow(state.binding, getGameBase())) state.cache.clear();
    if (image_binding::bind(state.binding, decideBinding)) return true;
    reason = state.binding.reason;
    return false;
}

// Needs a successful bound() first, since the offset is added to the base the binding was decided
// for.
template <typename Fn>
Fn routine(uint32_t offset) {
    return image_binding::routineAt<Fn>(state.binding.base, offset);
}

// False when the work faulted. Results come back through the lambda's captures, so after false a
// caller must not rely on what they hold.
bool callGame(const std::function<void()>& work) { return guard::run(work); }

// A fault in game code switches the module off for the rest of the run, saying so once.
void switchOff(const std::string& line) {
    // The text given here is what bound() answers from then on; the request that met the fault
    // sets its own, more exact reason.
    if (image_binding::switchOff(state.binding, kSwitchedOff)) util::log("%s", line.c_str());
}

template <typename T>
T readOr(uint64_t address, T fallback) {
    // An unreadable value and a stored one equal to the fallback look the same to the caller,
    // which is why the callers that pass 0 treat 0 as nothing there.
    T value = fallback;
    return memory::readValue(address, &value) ? value : fallback;
}

// The model record the ped object points at, 0 when unreadable.
uint64_t modelRecordOf(uint64_t pedObject) { return readOr<uint64_t>(pedObject + metapedNumbers().pedModelRecord, 0); }

// The ped object of the entity: true with *object (0 when the game has none there); false when the
// routine faulted (the module is then off).
bool pedObjectOf(const Entity& ped, uint64_t* object) {
    // The routine takes a pointer, so it gets the address of a local copy and the caller's ped
    // stays untouched whatever is done through it.
    const Entity copy = ped;
    *object = 0;
    const PedObjectFn pedObject = routine<PedObjectFn>(metapedNumbers().pedRecordRoutine);
    if (callGame([&] { *object = pedObject(&copy); })) return true;
    switchOff("looks: reading the ped faulted; switched off");
    return false;
}

// Gives two answers: the return value says whether the call completed, *loaded what the game said.
// After a fault *loaded keeps its earlier value and the module is off.
bool filesLoaded(const LookRecord& look, bool* loaded) {
    const FilesLoadedFn test = routine<FilesLoadedFn>(metapedNumbers().filesLoadedRoutine);
    if (callGame([&] { *loaded = test(&look); })) return true;
    switchOff("looks: the files test faulted; switched off");
    return false;
}

// ---- resolving the model ---------------------------------------------------------------------

// Resolves the ped and the model whose looks are meant (own: the ped's own model); kDone or the
// failure's result with the reason.
int resolve(const Entity& ped, bool own, ModelKey model, Target* target, std::string& reason) {
    *target = Target{};
    // The loader is asked only once the binding holds, so the reason is that of the first test to
    // fail. A module that a fault switched off answers kFaulted; one refused when decided, or
    // without its loader, kUnavailable.
    if (!bound(reason) || !metaped::loaderAvailable(&reason))
        return faulted() ? looks::kFaulted : looks::kUnavailable;
    if (!entities::entityExists(ped)) {
        reason = "no ped";
        return looks::kNoPed;
    }
    if (!pedObjectOf(ped, &target->pedObject)) {
        reason = kFaultReadingPed;
        return looks::kFaulted;
    }
    if (!target->pedObject) {
        reason = "the game has no ped there";
        return looks::kNoPed;
    }
    // May be 0 when unreadable; the tests after the lookup turn that into a result, a different
    // one for the ped's own model than for a named one.
    target->ownModelRecord = modelRecordOf(target->pedObject);
    const ModelKey key = own ? entities::entityModel(ped) : model;
    const engine::LooksNumbers& numbers = lookNumbers();
    const ModelLookupFn lookup = routine<ModelLookupFn>(numbers.modelLookupRoutine);
    // Starts as "none", so a lookup that returns without writing the index counts as not found.
    uint32_t index = numbers.noModel;
    uint64_t record = 0;
    if (!callGame([&] { record = lookup(key, &index, numbers.lookupMode); })) {
        switchOff("looks: model lookup faulted; switched off");
        reason = "the game's model lookup faulted (switched off for this session)";
        return looks::kFaulted;
    }
    // noModel serves as mask and as mark: the index lies in its bits, and all of them set means no
    // model. Bits outside the mask are ignored here and dropped when the index is stored.
    const bool found = record && (index & numbers.noModel) != numbers.noModel;
    // For the ped's own model the lookup must lead to the very record the ped object points at;
    // otherwise the looks read would be another model's. countOf reports this result as 0 looks,
    // not as a failure.
    if (own && (!found || record != target->ownModelRecord)) {
        reason = "its model isn't one the game can read the looks of";
        return looks::kNoLooksOfItsOwn;
    }
    if (!own && !found) {
        reason = "that model isn't loaded in the game's model list";
        return looks::kNoLooksOfItsOwn;
    }
    // samePed compares this record later. Were 0 let through, a second unreadable answer would
    // also be 0 and pass for an unchanged ped.
    if (!own && !target->ownModelRecord) {
        reason = "the ped's model can't be read";
        return looks::kNoPed;
    }
    target->modelRecord = record;
    target->modelIndex = index & numbers.noModel;
    // An unreadable value becomes 0, for which lookList reads nothing and gives an empty list.
    target->filedUnder = readOr<uint32_t>(record + numbers.modelFiledUnder, 0);
    return looks::kDone;
}

// ---- the look list ---------------------------------------------------------------------------

bool readLook(const Target& target, int number, LookRecord* look) {
    *look = LookRecord{};
    const uint32_t index = target.modelIndex;
    const ReadLookFn read = routine<ReadLookFn>(lookNumbers().readLookRoutine);
    // A fault here doesn't switch the module off; the caller chooses: lookList gives up,
    // readForDressing tries again and readyIndices passes over the look.
    return callGame([&] { read(look, index, static_cast<uint32_t>(number)); });
}

// The pointer leads into the shared cache and holds until that entry is replaced or erased or the
// cache is cleared, so don't keep it across a wait. Null means the reader faulted; a model without
// looks gives an empty list.
const std::vector<uint32_t>* lookList(const Target& target, std::string& reason) {
    const auto cached = state.cache.find(target.modelRecord);
    // The record's address alone isn't enough, as another model may come to lie there; on a
    // difference the list is read again and replaces the entry.
    if (cached != state.cache.end() && cached->second.modelIndex == target.modelIndex &&
        cached->second.filedUnder == target.filedUnder)
        return &cached->second.keys;
    CachedList read{target.modelIndex, target.filedUnder, {}};
    for (int number = 0; target.filedUnder && number < kMostLooks; ++number) {
        LookRecord look;
        // The look reader is the one routine whose fault costs only the request.
        if (!readLook(target, number, &look)) {
            util::log("looks: reading look %d of model %u faulted", number, target.modelIndex);
            reason = kTryAgain;
            return nullptr;
        }
        // The list ends at a zero key, at a look filed under something else, or when the first key
        // returns: keys A, B, C, A give three looks, 0 to 2. Testing number first keeps front()
        // off an empty list.
        if (!look.key || look.filedUnder != target.filedUnder || (number > 0 && look.key == read.keys.front())) break;
        read.keys.push_back(look.key);
    }
    // Reached only when no read faulted, so a partial list is never stored. An empty one is, which
    // spares reading a model without looks again.
    CachedList& stored = state.cache[target.modelRecord] = std::move(read);
    util::log("looks: model %u (record %llX, filed under %08X): %zu looks", target.modelIndex,
              static_cast<unsigned long long>(target.modelRecord), target.filedUnder, stored.keys.size());
    return &stored.keys;
}

// ---- the dress loop --------------------------------------------------------------------------

// The ped is still the one resolved: its object found again and its model record unchanged.
int samePed(const Entity& ped, Target& target, std::string& reason) {
    // Refreshes target.pedObject as well as testing it, so the put-on that follows uses the
    // object's present address.
    if (!pedObjectOf(ped, &target.pedObject)) {
        reason = kFaultReadingPed;
        return looks::kFaulted;
    }
    if (target.pedObject && modelRecordOf(target.pedObject) == target.ownModelRecord) return looks::kDone;
    reason = entities::entityExists(ped) ? "it changed model" : "the ped is gone";
    return looks::kNoPed;
}

// Reads the look's record again for the dress loop, trying three times over faults.
int readForDressing(const Entity& ped, Target& target, int index, uint32_t listed, LookRecord* look,
                    std::string& reason) {
    for (int attempt = 1;; ++attempt) {
        if (readLook(target, index, look)) return looks::kDone;
        util::log("looks: reading the key of look %d (%08X) of model %u faulted (try %d of %d)", index, listed,
                  target.modelIndex, attempt, kKeyReads);
        // Tested before the wait, so the third fault fails at once. After a wait the ped must be
        // checked again, since it may have gone or changed model meanwhile.
        if (attempt == kKeyReads) {
            reason = kTryAgain;
            return looks::kDidntLoad;
        }
        scriptWait(kKeyRetryWaitMs);
        if (const int same = samePed(ped, target, reason); same != looks::kDone) return same;
    }
}

const char* plural(int count) { return count == 1 ? "" : "s"; }

// The state of one dressLoop run, times in seconds of util::nowSeconds. calls and asks go to the
// log; refusals counts only those in a row; lastCall decides the result when time runs out.
struct Loop {
    double start = 0;
    double nextCall = 0;
    double nextAsk = 0;
    int asks = 0;
    int calls = 0;
    int refusals = 0;
    int lastCall = 2;  // 0 not taken, 1 taken, 2 no outfit record (or no call yet)
    bool loaded = false;
};

// One put-on: kDone when the game took it, -1 when not, or the failure's result.
int callPutOn(const Entity& ped, Target& target, int index, const LookRecord& look, Loop& loop, std::string& reason) {
    // Time has passed since the ped was resolved, and the put-on routine takes a raw object
    // address, so the ped is found again just before the call.
    if (const int same = samePed(ped, target, reason); same != looks::kDone) return same;
    const engine::LooksNumbers& numbers = lookNumbers();
    uint64_t holder = 0;
    bool taken = false;
    const OutfitHolderFn outfitHolder = routine<OutfitHolderFn>(numbers.outfitHolderRoutine);
    const PutLookFn putLook = routine<PutLookFn>(numbers.putLookRoutine);
    if (!callGame([&] { holder = outfitHolder(&look); })) {
        switchOff(util::formatPlain("looks: dressing faulted on look %d (%08X); switched off", index, look.key));
        reason = "the game's dressing faulted (switched off for this session)";
        return looks::kFaulted;
    }
    // A call that finds no outfit record still counts: the loop paces and reports calls, not put-ons.
    ++loop.calls;
    // No holder, or one whose outfit field can't be read, means no outfit record yet: the loop
    // goes on, and if this is still so at the end the result is kDidntLoad.
    if (!holder || !guard::isReadableRange(holder + numbers.outfitRecord, sizeof(uint64_t))) {
        loop.lastCall = 2;
        return -1;
    }
    const uint64_t outfit = readOr<uint64_t>(holder + numbers.outfitRecord, 0);
    unsigned char area16[16] = {}, area32[32] = {};
    const uint64_t pedObject = target.pedObject;
    if (!callGame([&] {
            taken = putLook(pedObject, &look, numbers.putOnMode, outfit, area16, area32);
        })) {
        switchOff(util::formatPlain("looks: dressing faulted on look %d (%08X); switched off", index, look.key));
        reason = "the game's dressing faulted (switched off for this session)";
        return looks::kFaulted;
    }
    loop.lastCall = taken ? 1 : 0;
    // The results run from 0 to 7, so -1 can't be taken for one; dressLoop goes on while the
    // answer is negative.
    if (!taken) return -1;
    util::log("looks: ped %llX (model %u) in look %d (%08X) after %.2f s, %d call%s, %d ask%s, files %s",
              static_cast<unsigned long long>(target.pedObject), target.modelIndex, index, look.key,
              util::nowSeconds() - loop.start, loop.calls, plural(loop.calls), loop.asks, plural(loop.asks),
              loop.loaded ? "in" : "not reported in");
    return looks::kDone;
}

// Asks the loader for the look's files once; -1 asked, or the failure's result.
int askForFiles(const Target& target, int index, const LookRecord& look, Loop& loop, std::string& reason) {
    // The look's key fills the low half and the filing value the high half: key 11111111 filed
    // under 22222222 (hex) gives 2222222211111111.
    metaped::ItemKey key;
    key.key = uint64_t{look.key} | uint64_t{look.filedUnder} << 32;
    key.word = look.third;
    ++loop.asks;
    std::string why;
    if (metaped::requestItem(key, &why)) {
        loop.refusals = 0;
        return -1;
    }
    // requestItem answers false for a refusal and for a fault alike; whether the loader is still
    // available afterwards tells them apart.
    if (!metaped::loaderAvailable(nullptr)) {
        util::log("looks: asking for the files of look %d (%08X) faulted: %s", index, look.key, why.c_str());
        reason = kLoaderFaulted;
        return looks::kFaulted;
    }
    // An accepted ask sets the count back to 0, so two refusals, an acceptance and two more
    // refusals don't end the loop, while three on end do.
    if (++loop.refusals >= kRefusalsInARow) {
        util::log("looks: the game turned away the files of look %d (%08X) of model %u %d times: %s", index, look.key,
                  target.modelIndex, loop.refusals, why.c_str());
        reason = "the game wouldn't load it";
        return looks::kDidntLoad;
    }
    return -1;
}

// A pass asks for files, tries the put-on, tests the time limit, then waits and takes a new time
// and files answer. The limit comes after the call, so the last pass still gets its try.
int dressLoop(const Entity& ped, Target& target, int index, const LookRecord& look, std::string& reason) {
    Loop loop;
    loop.start = util::nowSeconds();
    loop.nextCall = loop.start + kFirstCallAfter;
    loop.nextAsk = loop.start;
    if (!filesLoaded(look, &loop.loaded)) {
        reason = kLoaderFaulted;
        return looks::kFaulted;
    }
    for (double now = loop.start;;) {
        // With the files in, the first call needn't wait for its 0.75 s: files reported at 0.3 s
        // are tried in that pass. After one call the 0.25 s pace holds.
        if (loop.loaded && loop.calls == 0) loop.nextCall = now;
        // Files not in are asked for at about 0, 1, 2 seconds and so on; asking stops while the
        // game reports them loaded.
        if (!loop.loaded && now >= loop.nextAsk) {
            if (const int asked = askForFiles(target, index, look, loop, reason); asked >= 0) return asked;
            loop.nextAsk = now + kAskEvery;
        }
        if (now >= loop.nextCall) {
            if (const int put = callPutOn(ped, target, index, look, loop, reason); put >= 0) return put;
            loop.nextCall = now + kCallEvery;
        }
        if (now - loop.start >= kGiveUpAfter) {
            util::log(
                "looks: look %d (%08X) of model %u not put on after %.1f s: %d call%s, %d ask%s, last %s, files %s",
                index, look.key, target.modelIndex, now - loop.start, loop.calls, plural(loop.calls), loop.asks,
                plural(loop.asks), loop.lastCall == 2 ? "no outfit record" : "not taken",
                loop.loaded ? "in" : "not in");
            // Only the latest call counts: without an outfit record the files are blamed, while a
            // record that was there but refused gives kNotTaken.
            if (loop.lastCall == 2) {
                reason = "its files didn't load";
                return looks::kDidntLoad;
            }
            reason = "the game didn't take it (the ped may be too far away to change)";
            return looks::kNotTaken;
        }
        scriptWait(kLoopWaitMs);
        now = util::nowSeconds();
        if (!filesLoaded(look, &loop.loaded)) {
            reason = kLoaderFaulted;
            return looks::kFaulted;
        }
    }
}

int putOn(const Entity& ped, Target& target, int index, std::string& reason) {
    const std::vector<uint32_t>* keys = lookList(target, reason);
    if (!keys) return looks::kDidntLoad;
    if (keys->empty()) {
        reason = "this model has no looks of its own";
        return looks::kNoLooksOfItsOwn;
    }
    // At least 1 here, as an empty list has returned already, so the range in the message makes
    // sense: 5 looks give "0 to 4".
    const int count = static_cast<int>(keys->size());
    if (index < 0 || index >= count) {
        reason = util::format("this model has looks 0 to %d", count - 1);
        return looks::kNoSuchLook;
    }
    // Copied out of the list because readForDressing may wait, and the other script shares the
    // cache the pointer leads into.
    const uint32_t listed = (*keys)[static_cast<size_t>(index)];
    LookRecord look;
    if (const int read = readForDressing(ped, target, index, listed, &look, reason); read != looks::kDone) return read;
    // The caller chose its index from the old list, so a changed key ends the request rather than
    // dress the ped in another look. Erasing the entry makes the next request read the list anew.
    if (look.key != listed || look.filedUnder != target.filedUnder) {
        state.cache.erase(target.modelRecord);
        reason = "the game's looks for this model changed: open the page again";
        return looks::kNoSuchLook;
    }
    return dressLoop(ped, target, index, look, reason);
}

// Folds the results into a count: no looks of its own becomes 0, though the reason is then still
// filled in, and other failures become -1.
int countOf(const Entity& ped, bool own, ModelKey model, std::string* error) {
    std::string ownReason;
    std::string& reason = reasonInto(error, ownReason);
    Target target;
    const int resolved = resolve(ped, own, model, &target, reason);
    if (resolved == looks::kNoLooksOfItsOwn) return 0;
    if (resolved != looks::kDone) return -1;
    const std::vector<uint32_t>* keys = lookList(target, reason);
    return keys ? static_cast<int>(keys->size()) : -1;
}

}  // namespace

namespace looks {

// ---- operations ----

bool available(std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    return bound(reason) && metaped::loaderAvailable(&reason);
}

// The model 0 is a filler: with own true, resolve takes the model from the ped.
int countForPed(const Entity& ped, std::string* error) { return countOf(ped, true, 0, error); }

int countForModel(const Entity& ped, ModelKey model, std::string* error) { return countOf(ped, false, model, error); }

bool list(const Entity& ped, std::vector<uint32_t>* lookKeys, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    lookKeys->clear();
    Target target;
    if (resolve(ped, true, 0, &target, reason) != kDone) return false;
    const std::vector<uint32_t>* keys = lookList(target, reason);
    if (!keys) return false;
    *lookKeys = *keys;
    return true;
}

// The cache holds keys alone, while the files test needs the whole record, so the looks are read
// again one by one.
bool readyIndices(const Entity& ped, std::vector<int>* indices, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    indices->clear();
    Target target;
    if (resolve(ped, true, 0, &target, reason) != kDone) return false;
    const std::vector<uint32_t>* found = lookList(target, reason);
    if (!found) return false;
    const std::vector<uint32_t> keys = *found;
    for (size_t at = 0; at < keys.size(); ++at) {
        LookRecord look;
        // A look that faults or no longer has its listed key is left out without failing the
        // request. A fault in the files test does fail it, and the positions found before then
        // stay in *indices.
        if (!readLook(target, static_cast<int>(at), &look) || look.key != keys[at]) continue;
        bool loaded = false;
        if (!filesLoaded(look, &loaded)) {
            reason = kLoaderFaulted;
            return false;
        }
        if (loaded) indices->push_back(static_cast<int>(at));
    }
    return true;
}

int wear(const Entity& ped, int index, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    Target target;
    if (const int resolved = resolve(ped, true, 0, &target, reason); resolved != kDone) return resolved;
    return putOn(ped, target, index, reason);
}

// The looks come from the named model, but the ped is still followed by its own model record while
// the loop waits.
int wearForModel(const Entity& ped, ModelKey model, int index, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    Target target;
    if (const int resolved = resolve(ped, false, model, &target, reason); resolved != kDone) return resolved;
    return putOn(ped, target, index, reason);
}

const char* resultName(int result) {
    // Indexed by the result's value, so the order must follow looks::Result from kDone, 0, to
    // kFaulted, 7; -1 and 8 both give "?".
    constexpr const char* kNames[] = {"done",
                                      "unavailable",
                                      "no ped",
                                      "no looks of its own",
                                      "no such look",
                                      "didn't load",
                                      "the game didn't take it",
                                      "faulted"};
    return result >= 0 && result < static_cast<int>(std::size(kNames)) ? kNames[result] : "?";
}

// Assigned in place, so the address enrolled at load stays good; the binding is untried again and
// the next bound() decides it anew.
void resetState() { state = State{}; }

}  // namespace looks
