// MetaPed. Sections: state and numbers; binding and guarded calls; reaching a ped's look and
// reading its list; categories; the loader and pieces; the dress sequence; records and categories;
// dressing, loading and stripping.
#include "game/metaped.h"

// Index: state and numbers; binding and guarded calls; reaching a ped's look and reading its
// list; categories; the loader and pieces; strips; the dress sequence.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "core/guard.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/natives/ped.h"

namespace {

// ---- state and numbers ---------------------------------------------------------------------

using image_binding::kSwitchedOff;
constexpr const char* kFaultReadingPed = "fault reading the ped (switched off)";
constexpr const char* kNoLook = "this ped has no MetaPed look";
constexpr const char* kListUnreadable = "its component list is unreadable";

// The module binds to 1.0.2.1 alone (the identity test), so its numbers are that build's.
const engine::MetapedNumbers& metapedNumbers() { return engine::build1021().metaped; }


// The record the game takes a piece's key in.
struct KeyRecord {
    // The key's low 32 bits are the item hash, which itemKey and pieceHasBodyVersion compare to
    // learn whether the game really made a key.
    uint64_t key = 0;
    uint32_t word = 0;
    uint32_t zero = 0;
};
// Borrows the hashes: the pointer aims into the caller's vector, so that vector must stay alive
// and unchanged until the game's routine returns.
struct CategoryList {
    const uint32_t* hashes;
    uint32_t count;
    uint32_t zero;
};
struct ItemPair {
    uint32_t item;
    uint32_t zero;
};
// Passed to the game by address, so the layout matters: three 32-bit fields, four bytes of
// padding, then `more` at offset 16, 24 bytes in all.
struct BuildRecord {
    uint32_t poolHandle;
    uint32_t inventory;
    uint32_t zero;
    uint64_t more;
};
// What one dress sequence hands the game. The game reads these while it builds the look over the
// frames after the call, so they live in the module's own ring, reused only after many later
// dresses, long after the game has built the look.
struct DressRecords {
    // first[0] and second[0] hold the addresses of build and inventory in this same object, so a
    // filled record must not be copied or moved. runDress therefore fills it in place in the ring.
    BuildRecord build;
    uint64_t first[4];
    uint32_t inventory;
    uint64_t second[4];
};
constexpr size_t kDressRecords = 64;

// The game's yes/no routines answer a byte, any non-zero one meaning yes: read as a bool type it
// would be undefined for a byte other than 0 or 1.
using PedRecordFn = uint64_t (*)(const Entity* copy);
using LookRecordFn = uint64_t (*)(uint32_t lookId);
using RemoveCategoriesFn = void (*)(uint64_t pedRecord, const CategoryList* list, uint64_t zero, uint64_t mode);
using ItemKeyFn = void (*)(KeyRecord* out, uint32_t item, uint32_t body, uint32_t highWord);
using FilesLoadedFn = unsigned char (*)(const KeyRecord* key);
using RequestFn = void (*)(KeyRecord* result, const KeyRecord* key, uint64_t zero, void* a16, void* a32, void* b32);
using RemovePieceFn = void (*)(uint32_t lookId, uint32_t item, uint64_t zero);
using CreateInventoryFn = void (*)(uint32_t* handle, unsigned char* flag, uint64_t kind);
using TieFn = unsigned char (*)(uint64_t pedRecord, uint32_t inventory);
using AddItemFn = void (*)(uint32_t inventory, uint64_t pedRecord, const ItemPair* pair, uint64_t, uint64_t, uint64_t);
using StartBuildFn = unsigned char (*)(uint32_t inventory, uint64_t mode, const uint64_t* first, const uint64_t* second);

// Each game process has its image at one base: the bindings belong to it, and a fault switches the
// records' binding, which the other two rest on, off. The two scripts', which never run at once.
struct State {
    // A fault in any guarded game call is recorded here alone. The loader and dressing bindings
    // are only tried after available has passed on this one, so this single switch stops all
    // three.
    image_binding::Binding records{"MetaPed"};
    image_binding::Binding loader{"MetaPed: clothing loader"};
    image_binding::Binding dressing{"MetaPed: dressing"};
    guard::ReadableRegions readable;
};
State state;
// Evaluated at start-up for its side effect alone. It must stay below state, because objects in
// one source file are initialised in order of definition and the bindings have to exist before
// they are enrolled. Each later enrolment runs only if the one before it answered true.
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.records) && image_binding::enrol(state.loader) &&
                                       image_binding::enrol(state.dressing);
// What the game reads while it builds a look, in the frames after the dress call: kept apart from the
// state, which a reset clears, so that no look being built reads a cleared record.
DressRecords dressRing[kDressRecords];
// Counts up without ever being set back; dress takes it modulo kDressRecords. The first dress uses
// slot 0, the 64th slot 63, and the 65th slot 0 again.
size_t nextDress = 0;

// ---- binding and guarded calls -------------------------------------------------------------

std::string& reasonInto(std::string* error, std::string& own) { return error ? *error : own; }

// The records binding decides: when follow answers false for it, the other two and the region
// cache are left alone. Otherwise all three move to the same base together, and the remembered
// regions are dropped because they described memory under the earlier base.
void followImage() {
    const uint64_t base = getGameBase();
    if (!image_binding::follow(state.records, base)) return;
    image_binding::follow(state.loader, base);
    image_binding::follow(state.dressing, base);
    state.readable.count = 0;
}

// Filled in by followImage, so a caller must have come through available before it builds an
// address or a routine pointer from this.
uint64_t imageBase() { return state.records.base; }
bool faulted() { return state.records.faulted; }

// Turns an offset from the number table into a callable pointer of the given type. Nothing checks
// that Fn fits the routine; the aliases above must match the game's calling signature exactly.
template <typename Fn>
Fn routine(uint32_t offset) {
    return image_binding::routineAt<Fn>(imageBase(), offset);
}

// A call into game code that faulted switches the module off for the rest of the run, saying so once.
void switchOff(const std::string& line) {
    if (image_binding::switchOff(state.records, kSwitchedOff)) util::log("%s", line.c_str());
}

// False means the work faulted part way. Anything it wrote through captured references may then be
// half done, so callers return a failure or reset the value instead of using it.
bool callGame(const std::function<void()>& work) { return guard::run(work); }

// Shared by the loader and dressing bindings. It only looks at its own group of routines, so the
// caller has to check available first.
bool bindGroup(image_binding::Binding& binding, const engine::Signatures& checks, bool needsNatives,
               const char* refusal) {
    return image_binding::bind(binding, [&](uint64_t base, std::string* reason) {
        // The natives are looked up only after the signatures match, and only for the loader,
        // which passes needsNatives as true. Both natives must exist, or the whole group is
        // refused with the one refusal text.
        const bool found = image_binding::allMatch(base, checks.list, checks.count) &&
                           (!needsNatives || (natives::hasNative(natives::ped::kPutPieceOnPed) &&
                                               natives::hasNative(natives::ped::kPieceLoaderCompanion)));
        if (!found) *reason = refusal;
        return found;
    });
}

// The identity test comes first, because the signature offsets mean something only in the build
// they were taken from. A failed identity hands back its own reason and is not logged here; a
// failed signature check is.
bool decideRecords(uint64_t base, std::string* reason) {
    if (!image_binding::identityMatches(base, reason)) return false;
    const engine::Signatures& checks = metapedNumbers().recordChecks;
    if (image_binding::allMatch(base, checks.list, checks.count)) return true;
    *reason = "the game's MetaPed routines aren't where 1.0.2.1 has them";
    util::log("metaped: signature check failed, switched off");
    return false;
}

// ---- reaching a ped's look and reading its list --------------------------------------------

struct Look {
    uint64_t pedRecord = 0;
    uint32_t lookId = 0;
    uint64_t lookRecord = 0;
};

// Calls the game with the address of a local copy, so the routine never gets a pointer to the
// caller's handle. Answers 0 on a fault as well as when the game has no record, and callers tell
// the two apart with faulted().
uint64_t pedRecordOf(const Entity& ped) {
    const Entity copy = ped;
    uint64_t record = 0;
    const PedRecordFn recordOf = routine<PedRecordFn>(metapedNumbers().pedRecordRoutine);
    if (!callGame([&] { record = recordOf(&copy); })) {
        switchOff("metaped: reading the ped record faulted; switched off");
        return 0;
    }
    return record;
}

// Goes from ped to record to look id to look record, each step needing the one before. On failure
// *look may be partly filled, so it is only usable after true.
bool reachLook(const Entity& ped, Look* look, std::string& reason) {
    if (!metaped::available(&reason)) return false;
    if (!entities::entityExists(ped)) {
        reason = "no ped";
        return false;
    }
    look->pedRecord = pedRecordOf(ped);
    // With a record of 0 this is merely the bare offset; the test on the next line stops before
    // anything is read from it.
    const uint64_t lookIdAt = look->pedRecord + metapedNumbers().pedLookId;
    if (look->pedRecord && memory::readValue(lookIdAt, &look->lookId) && look->lookId) {
        const uint32_t id = look->lookId;
        const LookRecordFn lookRecord = routine<LookRecordFn>(metapedNumbers().lookRecordRoutine);
        if (!callGame([&] { look->lookRecord = lookRecord(id); })) {
            // Clears whatever the interrupted call may have left, so the final test fails and the
            // reason is picked from faulted().
            look->lookRecord = 0;
            switchOff("metaped: reading the look record faulted; switched off");
        }
    }
    if (look->lookRecord) return true;
    // A fault in either game call has already switched the module off by now, which is what
    // separates a failed read from a ped that simply has no look.
    reason = faulted() ? kFaultReadingPed : kNoLook;
    return false;
}

// The readable-range test remembering the regions Windows reports, so that a list of hundreds of
// components costs a few queries.
bool cachedReadable(uint64_t address, uint64_t length) {
    return guard::isReadableRange(address, length, &state.readable);
}

template <typename T>
bool readCached(uint64_t address, T* out) {
    // The range test may answer from the cache, and the memory can have been released since. The
    // plain read after it therefore belongs inside callGame, where walkList runs it.
    if (!cachedReadable(address, sizeof(T))) return false;
    *out = *reinterpret_cast<const T*>(address);
    return true;
}

// Searches the bytes beside a component for its 12-byte key, 8 bytes of key and 4 of word. When
// nothing matches, the piece keeps its defaults: key 0, body -1 and offset -1.
void findKey(uint64_t keyArea, metaped::Piece& piece) {
    const engine::MetapedNumbers& numbers = metapedNumbers();
    if (!piece.item || !cachedReadable(keyArea, numbers.keyAreaSize)) return;
    const auto* area = reinterpret_cast<const unsigned char*>(keyArea);
    // Candidates lie on 4-byte steps. At k = 8 the item hash is compared with bytes 8 to 11 and
    // the mark with byte 19. The last candidate plus 12 bytes must fit within keyAreaSize, as only
    // that much was tested for readability.
    for (uint64_t k = 0; k <= numbers.lastKeyCandidate; k += 4) {
        uint32_t candidate = 0;
        std::memcpy(&candidate, area + k, sizeof candidate);
        // The item hash alone could turn up by chance or as part of other data, so the top byte of
        // the key's word must carry the mark too. The first candidate that passes both wins.
        if (candidate != piece.item || area[k + 11] != numbers.keyMark) continue;
        std::memcpy(&piece.key, area + k, sizeof piece.key);
        std::memcpy(&piece.keyWord, area + k + 8, sizeof piece.keyWord);
        // The body sits in bits 4 to 7 of the word: a low byte of 0x10 gives body 1, and 0x0F
        // gives body 0.
        piece.keyBody = static_cast<int32_t>((piece.keyWord & 0xFF) >> 4);
        piece.keyOffset = static_cast<int32_t>(k);
        return;
    }
}

// Walks the look's component list into *out (sized by the caller, so that nothing is allocated
// inside the guard); the number read, -1 when a place was unreadable or the walk faulted.
int walkList(const Look& look, bool withKeys, std::vector<metaped::Piece>* out) {
    // Stays -1 until the whole walk has succeeded, so each early return inside the lambda reports
    // failure and no partial count gets out.
    int read = -1;
    const engine::MetapedNumbers& numbers = metapedNumbers();
    const bool ran = callGame([&] {
        uint32_t count = 0;
        uint64_t groups = 0;
        uint64_t pair = 0;
        if (!cachedReadable(look.lookRecord + numbers.lookCount, 8)) return;
        count = *reinterpret_cast<const uint32_t*>(look.lookRecord + numbers.lookCount);
        // The limit matches the size readList gave *out. Without it a garbage count would index
        // past the end of the vector.
        if (count > metaped::kMostComponents || !readCached(look.lookRecord + numbers.lookGroups, &groups)) return;
        for (uint32_t n = 0; n < count; ++n) {
            uint64_t group = 0;
            // Entries are stored in groups reached through a table of pointers. If a group held 8
            // entries, component 10 would be entry 2 of the group whose pointer is at groups + 8.
            if (!readCached(groups + 8 * (n / numbers.entriesPerGroup), &group)) return;
            const uint64_t entry = group + numbers.entrySize * (n % numbers.entriesPerGroup);
            metaped::Piece& piece = (*out)[n];
            piece = metaped::Piece{};
            uint64_t keyArea = 0;
            if (!readCached(entry, &piece.record)) return;
            if (withKeys && !readCached(entry + numbers.entryKeyArea, &keyArea)) return;
            if (withKeys) {
                // One 8-byte read fetches both hashes: the item from the low half and the category
                // from the high half. Without keys only the category is read, and item stays 0.
                if (!readCached(piece.record + numbers.componentItem, &pair)) return;
                piece.item = static_cast<uint32_t>(pair);
                piece.category = static_cast<uint32_t>(pair >> 32);
                findKey(keyArea, piece);
            } else if (!readCached(piece.record + numbers.componentCategory, &piece.category)) {
                return;
            }
        }
        read = static_cast<int>(count);
    });
    if (!ran || read < 0) {
        // A failure may come from a remembered region that no longer holds, so the cache is
        // emptied and the next walk asks Windows afresh.
        state.readable.count = 0;
        return -1;
    }
    return read;
}

// The common path behind components and pieces. *out is emptied before anything can fail, so a
// caller never sees the previous ped's list after a false.
bool readList(const Entity& ped, bool withKeys, std::vector<metaped::Piece>* out, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    out->clear();
    Look look;
    if (!reachLook(ped, &look, reason)) return false;
    // Sized to the maximum before the guarded walk, then cut to the number read; the cut also
    // drops entries filled before a failed walk stopped.
    out->resize(metaped::kMostComponents);
    const int count = walkList(look, withKeys, out);
    out->resize(count < 0 ? 0 : static_cast<size_t>(count));
    if (count < 0) reason = kListUnreadable;
    return count >= 0;
}

// ---- categories ------------------------------------------------------------------------------

template <size_t N>
const metaped::Category* findIn(const metaped::Category (&table)[N], uint32_t hash) {
    // Plain linear search. The row returned lives in the static table, so the pointer stays valid
    // for as long as the module is loaded.
    for (const metaped::Category& row : table)
        if (row.hash == hash) return &row;
    return nullptr;
}

bool isAccessoryCategory(uint32_t hash) { return findIn(metaped::kAccessoryCategories, hash) != nullptr; }

bool holds(const std::vector<uint32_t>& list, uint32_t hash) {
    return std::find(list.begin(), list.end(), hash) != list.end();
}

void addOnce(std::vector<uint32_t>& list, uint32_t hash) {
    if (!holds(list, hash)) list.push_back(hash);
}

// ---- the loader and pieces -------------------------------------------------------------------

KeyRecord keyRecordOf(const metaped::ItemKey& key) { return KeyRecord{key.key, key.word, 0}; }

// The body item keys are made for, from the ped's model record: 1 or 0, -1 unreadable, -2 a fault.
int bodyOf(const Look& look) {
    // The two failures are kept apart because callers treat them differently: -1 only means no
    // answer, while -2 means a read failed although its range had just tested readable, and that
    // switches the module off.
    uint64_t model = 0;
    uint32_t word = 0;
    const engine::MetapedNumbers& numbers = metapedNumbers();
    const uint64_t modelAt = look.pedRecord + numbers.pedModelRecord;
    if (!guard::isReadableRange(modelAt, sizeof model)) return -1;
    if (!guard::read(reinterpret_cast<const void*>(modelAt), &model, sizeof model)) return -2;
    if (!guard::isReadableRange(model + numbers.modelBodyWord, sizeof word)) return -1;
    if (!guard::read(reinterpret_cast<const void*>(model + numbers.modelBodyWord), &word, sizeof word)) return -2;
    // Both 0 and the neutral word give body 0; any other value gives 1.
    return word != 0 && word != numbers.neutralBodyWord ? 1 : 0;
}

bool makeKey(uint32_t item, uint32_t body, uint32_t highWord, KeyRecord* record) {
    *record = KeyRecord{};
    // The record is zeroed before the call, so a routine that writes nothing leaves key 0, whose
    // low half then fails to match a non-zero item hash.
    KeyRecord* out = record;
    const ItemKeyFn itemKey = routine<ItemKeyFn>(metapedNumbers().itemKeyRoutine);
    if (callGame([&] { itemKey(out, item, body, highWord); })) return true;
    switchOff("metaped: item key faulted; switched off");
    return false;
}

// ---- the dress sequence ------------------------------------------------------------------------

constexpr const char* kDressSteps[] = {
    "no ped slot",
    "no look inventory",
    "the look inventory wasn't tied to the ped",
    "fill",
    "the game didn't start the build",
    "started",
};
// The index of "started" in kDressSteps. Step numbers double as indexes into that table, so a new
// step needs its text at the same position and this number moved along with it.
constexpr int kStarted = 5;

// The ped record's handle in the game's ped pool into *handle; false when its slot can't be found.
// 0 is a handle like any other: the pool's first slot before it was ever reused.
bool poolHandleOf(uint64_t pedRecord, uint32_t* handle) {
    uint64_t holder = 0, first = 0, slotWords = 0;
    uint32_t size = 0, slotWord = 0;
    const engine::MetapedNumbers& numbers = metapedNumbers();
    if (!memory::readValue(imageBase() + numbers.pedPoolPointer, &holder) || !holder ||
        !memory::readValue(holder + numbers.holderFirst, &first) ||
        !memory::readValue(holder + numbers.holderRecordSize, &size) ||
        !memory::readValue(holder + numbers.holderSlotWords, &slotWords))
        return false;
    // A size of 0 would divide by zero below, and a record below the first slot would make the
    // unsigned subtraction wrap to a huge index.
    if (!first || !size || !slotWords || pedRecord < first) return false;
    // The slot index comes from the distance to the first record: with records of 0x100 bytes, one
    // at first + 0x300 is slot 3, and its slot word is at slotWords + 12. The handle joins that
    // index with the slot word's bits above slotBits.
    const uint64_t n = (pedRecord - first) / size;
    if (!memory::readValue(slotWords + 4 * (n & numbers.slotBits), &slotWord)) return false;
    *handle = (slotWord & ~numbers.slotBits) | static_cast<uint32_t>(n & numbers.slotBits);
    return true;
}

// The five steps of the sequence; the step reached in *step.
void runDress(uint64_t pedRecord, const std::vector<ItemPair>& pairs, DressRecords& records, int* step) {
    *step = 0;
    // *step is raised before each stage begins, so after a refusal or a fault it still names the
    // stage that was under way. dress reads it outside the guard for exactly that purpose.
    uint32_t poolHandle = 0;
    if (!poolHandleOf(pedRecord, &poolHandle)) return;
    *step = 1;
    const engine::MetapedNumbers& numbers = metapedNumbers();
    uint32_t inventory = 0xFFFFFFFF;
    unsigned char flag = 0;
    routine<CreateInventoryFn>(numbers.createInventoryRoutine)(&inventory, &flag, numbers.inventoryKind);
    // Only the low 16 bits say whether an inventory was made; the upper half is left out of the
    // comparison.
    if ((inventory & 0xFFFF) == numbers.noInventory) return;
    *step = 2;
    if (!routine<TieFn>(numbers.tieRoutine)(pedRecord, inventory)) return;
    *step = 3;
    const AddItemFn add = routine<AddItemFn>(numbers.addItemRoutine);
    // An empty item list still makes one call, with a null pair, and the loop then adds nothing.
    // Otherwise there is one call per item, in the caller's order.
    if (pairs.empty()) add(inventory, pedRecord, nullptr, 0, 0, 0);
    for (const ItemPair& pair : pairs) add(inventory, pedRecord, &pair, 0, 0, 0);
    *step = 4;
    // Everything is filled in before startBuild, because the game goes on reading these records by
    // address after that call has returned.
    records.build = BuildRecord{poolHandle, inventory, 0, 0};
    records.first[0] = reinterpret_cast<uint64_t>(&records.build);
    records.first[1] = imageBase() + numbers.buildCallbackA;
    records.first[2] = imageBase() + numbers.buildCallbackB;
    records.first[3] = imageBase() + numbers.emptyCallback;
    records.inventory = inventory;
    records.second[0] = reinterpret_cast<uint64_t>(&records.inventory);
    records.second[1] = imageBase() + numbers.buildCallbackC;
    records.second[2] = imageBase() + numbers.buildCallbackD;
    records.second[3] = imageBase() + numbers.emptyCallback;
    const StartBuildFn startBuild = routine<StartBuildFn>(numbers.startBuildRoutine);
    if (!startBuild(inventory, numbers.buildMode, records.first, records.second)) return;
    *step = kStarted;
}

}  // namespace

namespace metaped {

// ---- records and categories ----

bool available(std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    // Must come before bind: it settles which image base the bindings belong to, so that a
    // decision made for another base isn't used for this one.
    followImage();
    if (image_binding::bind(state.records, decideRecords)) return true;
    reason = state.records.reason;
    return false;
}

uint64_t pedRecord(const Entity& ped) {
    // The existence test keeps a stale handle from reaching the game's record routine.
    if (!available(nullptr) || !entities::entityExists(ped)) return 0;
    return pedRecordOf(ped);
}

int bodyKind(const Entity& ped) {
    std::string reason;
    Look look;
    // Needs the loader group as well as the records, so the answer is also -1 where a look can be
    // read but the loader isn't bound.
    if (!loaderAvailable(nullptr) || !reachLook(ped, &look, reason)) return -1;
    const int body = bodyOf(look);
    // bodyOf leaves switching off to its callers; itemKey does the same with its own message.
    if (body == -2) {
        switchOff("metaped: reading the body faulted; switched off");
        return -1;
    }
    return body;
}

bool components(const Entity& ped, std::vector<Component>* out, std::string* error) {
    std::vector<Piece> read;
    out->clear();
    // *out was cleared above and is filled only after the full list has been read, so failure
    // leaves it empty.
    if (!readList(ped, false, &read, error)) return false;
    for (const Piece& piece : read) out->push_back(Component{piece.category, piece.record});
    return true;
}

bool componentCategories(const Entity& ped, std::vector<uint32_t>* out, std::string* error) {
    std::vector<Component> list;
    out->clear();
    if (!components(ped, &list, error)) return false;
    *out = categoryHashes(list);
    return true;
}

bool pieces(const Entity& ped, std::vector<Piece>* out, std::string* error) { return readList(ped, true, out, error); }

std::vector<uint32_t> categoryHashes(const std::vector<Component>& list) {
    std::vector<uint32_t> hashes;
    for (const Component& component : list) hashes.push_back(component.category);
    return hashes;
}

bool componentsDiffer(const std::vector<Component>& a, const std::vector<Component>& b) {
    // Takes the list by value, so sorting never disturbs the caller's order.
    const auto sorted = [](std::vector<Component> list) {
        std::sort(list.begin(), list.end(), [](const Component& x, const Component& y) {
            return std::pair(x.category, x.record) < std::pair(y.category, y.record);
        });
        return list;
    };
    const std::vector<Component> x = sorted(a), y = sorted(b);
    // The four-iterator form compares lengths too, and repeated pairs count: {A, A, B} and {A, B,
    // B} differ although they contain the same kinds of pair.
    return !std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const Component& p, const Component& q) {
        return p.category == q.category && p.record == q.record;
    });
}

std::string categoryName(uint32_t hash) {
    // The tables are tried in this order, so a hash listed in two of them gets the name from the
    // earlier one. Hashes in none are printed as eight hex digits, for example 0000ABCD.
    for (const Category* row : {findIn(kClothingCategories, hash), findIn(kAccessoryCategories, hash),
                                findIn(kBodyCategories, hash), findIn(kHairCategories, hash)})
        if (row) return row->name;
    return util::formatPlain("%08X", hash);
}

std::string formatCategories(const std::vector<uint32_t>& hashes) {
    std::string text;
    for (uint32_t hash : hashes) {
        if (!text.empty()) text += ' ';
        text += categoryName(hash);
    }
    return text;
}

bool isClothingCategory(uint32_t hash) { return findIn(kClothingCategories, hash) != nullptr; }
bool isBodyCategory(uint32_t hash) { return findIn(kBodyCategories, hash) != nullptr; }
bool isHairCategory(uint32_t hash) { return findIn(kHairCategories, hash) != nullptr; }

bool isBodyShellCategory(uint32_t hash) {
    // This table holds bare hashes and not Category rows, so findIn can't search it.
    return std::find(std::begin(kBodyShellCategories), std::end(kBodyShellCategories), hash) !=
           std::end(kBodyShellCategories);
}

bool isWearableCategory(uint32_t hash) {
    return isClothingCategory(hash) || isAccessoryCategory(hash) || isHairCategory(hash);
}

bool hasBodyLayers(const std::vector<uint32_t>& categories) {
    // The names are hashed at each call and must be spelled as the game's own category names. One
    // half of each pair isn't enough: basetops with bodylowers answers false.
    const auto has = [&](const char* name) { return holds(categories, util::joaat(name)); };
    return (has("basetops") && has("basebottoms")) || (has("bodyuppers") && has("bodylowers"));
}

// ---- dressing, loading and stripping ----

bool loaderAvailable(std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    // Comes first because available also moves the loader binding to the current image; bindGroup
    // would otherwise decide against an old base.
    if (!available(&reason)) return false;
    if (bindGroup(state.loader, metapedNumbers().loaderChecks, true,
                  "the game's clothing loader isn't where 1.0.2.1 has it"))
        return true;
    reason = state.loader.reason;
    return false;
}

bool dressingAvailable(std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    if (!available(&reason)) return false;
    if (bindGroup(state.dressing, metapedNumbers().dressingChecks, false,
                  "the game's dressing routines aren't where 1.0.2.1 has them"))
        return true;
    reason = state.dressing.reason;
    return false;
}

bool itemKey(const Entity& ped, uint32_t item, ItemKey* out, std::string* error, uint32_t highWord) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    *out = ItemKey{};
    // *out has already been reset, so after a false it holds key 0, which isItemLoaded and
    // applyItem both refuse.
    Look look;
    if (!loaderAvailable(&reason) || !reachLook(ped, &look, reason)) return false;
    const int body = bodyOf(look);
    if (body == -2) {
        switchOff("metaped: item key faulted; switched off");
        reason = "the game's item key faulted (switched off for this session)";
        return false;
    }
    KeyRecord record;
    // Only -1 can still arrive here as a negative body, since -2 returned above; the test also
    // keeps it from being cast to a huge unsigned body.
    if (body < 0 || !makeKey(item, static_cast<uint32_t>(body), highWord, &record)) {
        reason = faulted() ? "the game's item key faulted (switched off for this session)"
                         : "the game has no such piece for this body";
        return false;
    }
    // Replaces only the bits under keyThirdByte and keeps the rest of the word as the game made
    // it. requestItem and applyItem both pass on this adjusted word.
    record.word = (record.word & ~metapedNumbers().keyThirdByte) | metapedNumbers().keyThirdByteSet;
    // A real key carries the item hash in its low 32 bits. Anything else means the game made no
    // key for this body.
    if (static_cast<uint32_t>(record.key) != item) {
        reason = "the game has no such piece for this body";
        return false;
    }
    *out = ItemKey{record.key, record.word, body};
    return true;
}

// Tries any body without needing a ped. It relies on the same low-half test as itemKey, and a
// fault counts as -1 and not as a missing piece.
int pieceHasBodyVersion(uint32_t item, uint32_t body) {
    if (body >= 2 || !loaderAvailable(nullptr)) return -1;
    KeyRecord record;
    if (!makeKey(item, body, 0, &record)) return -1;
    return static_cast<uint32_t>(record.key) == item ? 1 : 0;
}

int isItemLoaded(const ItemKey& key) {
    if (!key.key || !loaderAvailable(nullptr)) return -1;
    const KeyRecord record = keyRecordOf(key);
    // The assignment in the call below turns the game's byte into a proper bool, so an answer of 2
    // counts as loaded just as 1 does.
    bool loaded = false;
    const FilesLoadedFn filesLoaded = routine<FilesLoadedFn>(metapedNumbers().filesLoadedRoutine);
    if (!callGame([&] { loaded = filesLoaded(&record); })) {
        switchOff("metaped: files test faulted; switched off");
        return -1;
    }
    return loaded ? 1 : 0;
}

bool requestItem(const ItemKey& key, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    if (!loaderAvailable(&reason)) return false;
    const KeyRecord record = keyRecordOf(key);
    KeyRecord result;
    // Working room the game's routine is handed by address; none of it is read afterwards.
    unsigned char scratch16[16] = {}, scratchA[32] = {}, scratchB[32] = {};
    const RequestFn request = routine<RequestFn>(metapedNumbers().requestRoutine);
    if (!callGame([&] { request(&result, &record, 0, scratch16, scratchA, scratchB); })) {
        switchOff("metaped: request faulted; switched off");
        reason = "the game's loader faulted (switched off for this session)";
        return false;
    }
    // Success is judged by the game handing back the same key and word. result starts zeroed, so a
    // routine that writes nothing reads as a refusal for any non-zero key.
    if (result.key == key.key && result.word == key.word) return true;
    reason = "the game wouldn't load it";
    return false;
}

// Whether the files are loaded isn't tested here. The caller's order is itemKey, requestItem,
// isItemLoaded until it answers 1, and then this.
bool applyItem(const Entity& ped, const ItemKey& key) {
    if (!key.key || !entities::entityExists(ped)) return false;
    return natives::ped::putPieceOnPed(ped, key.key, key.word);
}

bool removeItem(const Entity& ped, uint32_t item, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    Look look;
    if (!loaderAvailable(&reason) || !reachLook(ped, &look, reason)) return false;
    const uint32_t id = look.lookId;
    const RemovePieceFn removePiece = routine<RemovePieceFn>(metapedNumbers().removePieceRoutine);
    // The routine returns nothing, so true means the call went through without a fault; it doesn't
    // tell whether the ped was wearing the piece.
    if (callGame([&] { removePiece(id, item, 0); })) return true;
    switchOff(util::formatPlain("metaped: remove item %08X faulted; switched off", item));
    reason = "the game's piece removal faulted (switched off for this session)";
    return false;
}

bool removeCategories(const Entity& ped, const std::vector<uint32_t>& categories, std::string* error) {
    // Decided before any binding or ped check, so an empty list succeeds even when the module is
    // switched off.
    if (categories.empty()) return true;
    std::string own;
    std::string& reason = reasonInto(error, own);
    Look look;
    if (!reachLook(ped, &look, reason)) return false;
    const CategoryList list{categories.data(), static_cast<uint32_t>(categories.size()), 0};
    const uint64_t record = look.pedRecord;
    const engine::MetapedNumbers& numbers = metapedNumbers();
    const RemoveCategoriesFn remove = routine<RemoveCategoriesFn>(numbers.removeCategoriesRoutine);
    // As with removeItem, true says only that the call completed. strip reads the list again to
    // find out what really came off.
    if (callGame([&] { remove(record, &list, 0, numbers.removeCategoriesMode); })) return true;
    switchOff(util::formatPlain("metaped: removal faulted on %u categories; switched off", list.count));
    reason = "the game's removal faulted (switched off for this session)";
    return false;
}

StripPlan planStrip(const std::vector<uint32_t>& categories, bool evenWithoutBodyLayers) {
    StripPlan plan;
    plan.components = categories;
    plan.hasBodyLayers = hasBodyLayers(categories);
    plan.stripWithoutBody = !plan.hasBodyLayers && evenWithoutBodyLayers;
    // Without body layers clothing goes only if the caller insists; accessories go either way. For
    // {basetops, basebottoms, one clothing hash} the clothing is removed; without basebottoms it
    // lands in clothingKept unless evenWithoutBodyLayers is set.
    const bool clothingGoes = plan.hasBodyLayers || evenWithoutBodyLayers;
    for (uint32_t hash : categories) {
        // Accessories are tested first, so a hash found in both tables is removed in every case.
        // Hair and body layers match neither branch and stay on the ped. addOnce collapses a
        // category worn by several components into one entry.
        if (isAccessoryCategory(hash))
            addOnce(plan.toRemove, hash);
        else if (isClothingCategory(hash))
            addOnce(clothingGoes ? plan.toRemove : plan.clothingKept, hash);
    }
    return plan;
}

int removableCount(const std::vector<uint32_t>& categories) {
    // Passing true counts clothing whether or not body layers are present, and repeated categories
    // count once.
    return static_cast<int>(planStrip(categories, true).toRemove.size());
}

StripPlan strip(const Entity& ped, bool evenWithoutBodyLayers) {
    std::vector<uint32_t> now;
    std::string reason;
    if (!componentCategories(ped, &now, &reason)) {
        StripPlan failed;
        failed.reason = reason;
        return failed;
    }
    StripPlan plan = planStrip(now, evenWithoutBodyLayers);
    // With nothing to take off the strip is finished at once, without a game call or a wait;
    // bodyIntact keeps its default of true.
    if (plan.toRemove.empty()) {
        plan.done = true;
        return plan;
    }
    if (!removeCategories(ped, plan.toRemove, &plan.reason)) return plan;
    // Milliseconds before each sample, so the list is read at about 0.3, 1, 2.5 and 4 seconds
    // after the removal.
    constexpr DWORD kLookWaits[] = {300, 700, 1500, 1500};
    bool removedAgain = false;
    for (int sample = 1; sample <= static_cast<int>(std::size(kLookWaits)); ++sample) {
        scriptWait(kLookWaits[sample - 1]);
        // The script yields during each wait, so the ped can vanish in between. Such early returns
        // leave done false, and removed and stayed empty.
        if (!entities::entityExists(ped)) {
            plan.reason = "the ped is gone";
            return plan;
        }
        if (!componentCategories(ped, &now, &plan.reason)) return plan;
        std::vector<uint32_t> back;
        for (uint32_t hash : plan.toRemove)
            if (holds(now, hash)) back.push_back(hash);
        // At most one second removal is made, and none at the last sample, since no later reading
        // could show whether it worked.
        if (back.empty() || removedAgain || sample >= static_cast<int>(std::size(kLookWaits))) continue;
        util::log("metaped: %zu categories back after %d samples, removing them again", back.size(), sample);
        // The result is not used: the loop's next reading shows what came off, and it ends the
        // strip if a fault has switched the module off.
        removeCategories(ped, back, nullptr);
        removedAgain = true;
    }
    // now holds the last sample, so a category that came back and was then removed again counts as
    // removed. Each planned category ends up in exactly one of the two lists.
    for (uint32_t hash : plan.toRemove) (holds(now, hash) ? plan.stayed : plan.removed).push_back(hash);
    // Can only turn false when body layers were there at the start and the last reading no longer
    // shows a full pair.
    plan.bodyIntact = !plan.hasBodyLayers || hasBodyLayers(now);
    if (plan.stripWithoutBody)
        util::log("metaped: stripped without body layers listed; now %zu components: %s", now.size(),
                  formatCategories(now).c_str());
    plan.done = true;
    return plan;
}

bool dress(const Entity& ped, const std::vector<uint32_t>& items, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    Look look;
    if (!dressingAvailable(&reason) || !reachLook(ped, &look, reason)) return false;
    // Built before the guarded call, so that nothing is allocated for the items inside it.
    std::vector<ItemPair> pairs;
    for (uint32_t item : items) pairs.push_back(ItemPair{item, 0});
    // A slot is used up even if the sequence then stops early. It is taken by reference because
    // the game keeps its address.
    DressRecords& records = dressRing[nextDress++ % kDressRecords];
    int step = 0;
    const uint64_t pedRecord = look.pedRecord;
    if (!callGame([&] { runDress(pedRecord, pairs, records, &step); })) {
        switchOff(util::formatPlain("metaped: dress faulted at step %d; switched off", step));
        reason =
            std::string("the game's dressing faulted at ") + kDressSteps[step] + " (switched off for this session)";
        return false;
    }
    // Any lower step is a refusal by the game and not a fault, so the module stays on and a later
    // dress may succeed.
    if (step == kStarted) return true;
    reason = kDressSteps[step];
    return false;
}

// Assigns into the existing object, so the enrolled bindings keep their addresses. nextDress is
// left alone as well, so the next dress goes on to the next slot instead of returning to slot 0,
// which a build may still be reading.
void resetState() { state = State{}; }

}  // namespace metaped
