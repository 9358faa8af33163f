// The game's MetaPed dressing and model looks: ped records in a pool, model records, the look records
// of a ped's components with their key areas, the clothing loader's items, the look inventories of
// the dress sequence, and the routines of the game image that reach them, as x64 stubs in the stand-in
// image: each begins with the bytes build 1.0.2.1 has at that offset, run as the real prologue runs,
// then undoes what the prologue did to the stack and jumps into the sim with the caller's arguments.
//
// Index: stub bytes and layout; ped, model and look memory; routine handlers; frame and reset;
// controls.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "internal.h"

namespace {

// ---- stub bytes and layout -----------------------------------------------------------------

using Bytes = std::vector<unsigned char>;

// layOut appends the jump to target behind code, so code must end with the stack pointer, the
// saved registers and the four argument registers as they were at entry. The handler then sees the
// caller's return address and stack arguments in their usual places.
struct Stub {
    uint32_t offset;
    Bytes code;  // the game's bytes, then what puts the stack back as the caller left it
    const void* target;
};

constexpr uint32_t kPedRecordRoutine = SIM_ROUTINE_PED_RECORD;
constexpr uint32_t kLookRecordRoutine = SIM_ROUTINE_LOOK_RECORD;
constexpr uint32_t kRemoveCategoriesRoutine = SIM_ROUTINE_REMOVE_CATEGORIES;
constexpr uint32_t kItemKeyRoutine = SIM_ROUTINE_ITEM_KEY;
constexpr uint32_t kFilesLoadedRoutine = SIM_ROUTINE_FILES_LOADED;
constexpr uint32_t kRequestRoutine = SIM_ROUTINE_REQUEST_FILES;
constexpr uint32_t kRemovePieceRoutine = SIM_ROUTINE_REMOVE_PIECE;
constexpr uint32_t kCreateInventoryRoutine = SIM_ROUTINE_CREATE_INVENTORY;
constexpr uint32_t kTieRoutine = SIM_ROUTINE_TIE_INVENTORY;
// The tie routine's bytes in plainCode are a 3-byte load and a 5-byte jump with displacement
// 0x3A8, so this offset has to stay 8 + 0x3A8 = 0x3B0 past the routine's start.
constexpr uint32_t kTieTarget = 0x1AD8E10;  // where the tie routine's own jump lands
constexpr uint32_t kAddItemRoutine = SIM_ROUTINE_ADD_INVENTORY_ITEM;
constexpr uint32_t kStartBuildRoutine = SIM_ROUTINE_START_BUILD;
constexpr uint32_t kBuildCallbackA = 0x384FD20;
constexpr uint32_t kBuildCallbackB = 0x2FA9450;
constexpr uint32_t kBuildCallbackC = 0x2799220;
// Follows from the jump in callback C's bytes: it ends at 0x2799227 and its displacement is
// -0x26D67, which gives 0x27724C0. Change one and the other must follow.
constexpr uint32_t kBuildCallbackCTarget = 0x27724C0;
constexpr uint32_t kBuildCallbackD = 0x13B41F0;
constexpr uint32_t kEmptyCallback = 0x4380;
// Callback A's last load is rip-relative and ends at 0x384FD3D; adding its displacement 0x7366BDB
// gives this offset.
constexpr uint32_t kPoolPointer = 0xABB6918;
constexpr uint32_t kModelLookupRoutine = SIM_ROUTINE_MODEL_LOOKUP;
constexpr uint32_t kModelLookupData = 0xBF910;  // the word its rip-relative load reads
constexpr uint32_t kReadLookRoutine = SIM_ROUTINE_READ_LOOK;
constexpr uint32_t kOutfitHolderRoutine = SIM_ROUTINE_OUTFIT_HOLDER;
constexpr uint32_t kPutLookRoutine = SIM_ROUTINE_PUT_LOOK_ON;
constexpr uint32_t kPageSize = 0x1000;

// Records of the game, build 1.0.2.1.
constexpr size_t kPedSlots = 48;
constexpr size_t kPedRecordSize = 0x300;
constexpr size_t kPedModelRecord = 0x20;
constexpr size_t kPedLookId = 0x9C;
constexpr size_t kModelSlots = 48;
constexpr size_t kModelRecordSize = 0x300;
constexpr size_t kModelFiledUnder = 0x21C;
constexpr size_t kModelBodyWord = 0x264;
// Model indices are this plus the slot, so slot 3 is index 103. modelLookup hands them out and
// readLook takes them apart again.
constexpr uint32_t kFirstModelIndex = 100;
constexpr size_t kMostComponents = 512;
constexpr size_t kLookRecordSize = 0x170;
constexpr size_t kLookCount = 0x160;
// Points to a table of group addresses. A group holds three entries of kEntrySize bytes, so
// component 7 is the second entry of group 2.
constexpr size_t kLookGroups = 0x168;
constexpr size_t kEntrySize = 40;
constexpr size_t kComponentRecordSize = 0x58;
constexpr size_t kComponentItem = 0x50;
constexpr size_t kComponentCategory = 0x54;
constexpr size_t kKeyAreaSize = 44;
// A look id is this plus the ped's slot. It satisfies the mask and compare in the look record
// routine's first bytes: 0x61000 & 0x3E0000 is 0x60000.
constexpr uint32_t kLookIdBase = 0x00061000;
constexpr size_t kHolderSlotWords = 0x28;
constexpr size_t kOutfitRecord = 0x3D8;
// The part of a slot word above the 17 slot bits, 0x540000. A ped handle joins it with the slot
// number, so slot 5 becomes 0x540005.
constexpr uint32_t kSlotWordHigh = 0x2A << 17;
constexpr uint32_t kSlotBits = 0x1FFFF;
// What the model lookup's rip-relative load finds: the index the game gives no model.
constexpr uint32_t kNoModelIndex = 0x3FFFFF;

using game_image::get;
using game_image::put;

// The left side is taken by value and grown, so shared constants such as kPop4 and
// kRemoveCategoriesUndo stay as they are when code is put together from them.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- ped, model and look memory --------------------------------------------------------------

struct Component {
    uint32_t category = 0;
    uint32_t item = 0;
    uint64_t key = 0;  // the key it was put on with; 0: the game's usual for the item
    // Goes into the key area only beside a nonzero key; with key 0 writeKeyArea writes
    // kDefaultKeyWord in its place.
    uint32_t word = 0;
    bool hasKey = true;  // the game keeps its key beside it
};

// The key the game keeps for a piece given no key of its own: the item with the default high word.
constexpr uint32_t kDefaultKeyHigh = 0x00010000;
// Comes to 0xFF000011, the same word itemKeyOf builds for body 1.
constexpr uint32_t kDefaultKeyWord = 0xFF000001 | (1u << 4);

// What the sim knows of a ped; the bytes a plug-in reads are a copy made by writeLook. After a
// change to hasLook, components or countOverride, writeLook must run or the memory still shows the
// old look.
struct PedSlot {
    Entity ped;
    bool hasLook = false;
    std::vector<Component> components;
    // When not negative, this number stands in the look record in place of the real count, while
    // the components laid out stay the same.
    int64_t countOverride = -1;
    // Set when putLook succeeds and 0 before that. Other ways of dressing the ped leave it alone.
    uint32_t wornLook = 0;
};

// A key of 0 marks a free slot. Slots are given up only by reset, so a model keeps its index and
// record address until then.
struct ModelSlot {
    ModelKey key = 0;
    uint32_t filedUnder = 0;
    // Item keys in the order of the look numbers that readLook is asked for.
    std::vector<uint32_t> looks;
};

struct Item {
    uint32_t category = 0;
    int bodies = 3;  // bit 0: made for body 0, bit 1: for body 1
    // filesIn also wants a first request on record, so 0 and 1 come to the same: one request is
    // needed unless alreadyIn is set.
    int requestsNeeded = 0;
    int requests = 0;
    int loadFrames = 0;          // its files are in this many frames after the first request
    int64_t firstRequest = -1;   // the frame of the first request
    bool refused = false;        // the loader refuses every request
    int settleFrames = 0;        // the piece shows this many frames after it was put on; -1 never
    bool beside = false;         // it goes on beside what its category holds
    bool alreadyIn = false;      // its files were in before anyone asked (a look of peds around)
};

// A piece put on that shows on the ped at its frame.
struct Showing {
    size_t slot = 0;
    Component component;
    uint64_t dueFrame = 0;
};

// The two callback records are kept as addresses and read when the build finishes, so the caller
// has to keep them, and what they point to, alive and unchanged until then.
struct Build {
    uint64_t firstCallback = 0;
    uint64_t secondCallback = 0;
    uint32_t inventory = 0;
    uint64_t startedAt = 0;
};

struct Inventory {
    // kPedSlots means not tied to a ped yet; startBuild turns such an inventory down.
    size_t slot = kPedSlots;
    std::vector<uint32_t> items;
};

// The memory the game would hold for one ped slot's look.
struct LookMemory {
    alignas(16) unsigned char record[kLookRecordSize];
    // 512 / 3 + 1 gives 171 groups, room for 513 entries, so the largest component count fits with
    // its last group whole.
    uint64_t groups[kMostComponents / 3 + 1];
    alignas(16) unsigned char entries[(kMostComponents / 3 + 1) * 3 * kEntrySize];
    alignas(16) unsigned char components[kMostComponents][kComponentRecordSize];
    // The key area proper is 44 bytes; 48 keeps the next component's area on a 16-byte boundary.
    alignas(16) unsigned char keyAreas[kMostComponents][48];
};

// Null until layOut gets a base. Without it finishBuild counts a build as broken, and the controls
// that write to the image do nothing.
unsigned char* image = nullptr;
// Sized once and later only filled in place. The pool holder and the callers of pedRecordOf keep
// addresses into it, which a resize would leave dangling; the model records and look memory follow
// the same rule.
std::vector<unsigned char> pedRecords(kPedSlots* kPedRecordSize);
std::vector<unsigned char> modelRecords(kModelSlots* kModelRecordSize);
std::vector<LookMemory> lookMemory(kPedSlots);
std::vector<PedSlot> peds(kPedSlots);
std::vector<ModelSlot> models(kModelSlots);
std::map<uint32_t, Item> items;
std::map<ModelKey, uint32_t> bodyWords;
alignas(16) unsigned char poolHolder[0x40];
// One word for any value of the 17 slot bits, so an index cut from a handle stays inside the table
// even though just 48 slots hold peds.
uint32_t slotWords[kSlotBits + 1];
// The first block is what outfitHolderOf returns; reset stores the address of the second in it at
// kOutfitRecord.
alignas(16) unsigned char outfitHolders[2][0x400];
// A handle's low 16 bits are the index here, so entries are not erased one by one; reset clears
// the whole list. Adding one can move the others, so don't hold a pointer from inventoryOf across
// a create.
std::vector<Inventory> inventories;
std::vector<Build> builds;
std::vector<Showing> showing;
std::map<uint32_t, std::vector<Component>> lookPieces;
// putLook fails until it has been called this many times: with 3, calls one and two fail. A
// negative number makes it fail every time.
int putOnCallsNeeded = 1;
bool outfitPresent = true;
int putOnCalls = 0;
// How many more category removals have their pieces come back. A removal that takes nothing off
// uses one up too.
int comeBackTimes = 0;
std::vector<std::pair<size_t, Component>> comingBack;
// One frame for the whole of comingBack; a later removal that still has a use left moves it on for
// pieces already waiting.
uint64_t comeBackAt = 0;
// Peds the game dresses again on a schedule: every period frames what was taken off comes back.
struct ClothesBack {
    int period = 0;
    uint64_t next = 0;
    // Filled by both category removal and piece removal, and emptied when the period is up.
    std::vector<Component> taken;
};
std::map<size_t, ClothesBack> clothesBack;
// Pieces the piece removal leaves on: the game takes them off with their category only.
std::set<uint32_t> keptOnRemoval;
int buildsDone = 0;
int buildsBroken = 0;
uint64_t lastLookupThird = 0;
// Counts up with each eviction from a full pool and is taken modulo 48, so slot 0 goes first and
// slot 0 again after slot 47.
size_t nextEvicted = 0;
// What the game does to pieces beyond putting them on: the pieces a new ped of a model wears, the
// builds that leave an item out (-1 every one), and pieces put on live that it takes off again.
struct Drop {
    int times = 0;  // -1 every time
    int frames = 0;
};
struct Dropping {
    size_t slot = 0;
    uint32_t item = 0;
    uint64_t dueFrame = 0;
};
std::map<ModelKey, std::vector<Component>> modelPieces;
std::map<uint32_t, int> leftOutOfBuilds;
std::map<uint32_t, Drop> drops;
std::vector<Dropping> dropping;

// Counts one use of a "times" value; false when none is left.
bool useOnce(int& times) {
    // Zero is used up and stays zero, a positive number counts down, and a negative one is left
    // alone, so -1 does not run out.
    if (times == 0) return false;
    if (times > 0) --times;
    return true;
}

unsigned char* pedRecordAt(size_t slot) { return pedRecords.data() + slot * kPedRecordSize; }
unsigned char* modelRecordAt(size_t slot) { return modelRecords.data() + slot * kModelRecordSize; }

// Handlers call this before they look at their arguments, so a call they turn down is entered as
// well.
void enter(uint32_t routine) { game_image::enterRoutine(routine); }

// Gives the slot that holds the key or, with make, claims the first free one. kModelSlots as the
// answer means none was found or the table is full, so callers compare before they index.
size_t modelSlotOf(ModelKey key, bool make) {
    for (size_t i = 0; i < kModelSlots; ++i)
        if (models[i].key == key) return i;
    if (!make || !key) return kModelSlots;
    for (size_t i = 0; i < kModelSlots; ++i) {
        if (models[i].key) continue;
        models[i] = ModelSlot{};
        models[i].key = key;
        return i;
    }
    return kModelSlots;
}

// Copies the slot's state into the record a plug-in reads. A model with no body word set gets 0
// there.
void writeModel(size_t slot) {
    unsigned char* record = modelRecordAt(slot);
    const auto word = bodyWords.find(models[slot].key);
    put(record + kModelFiledUnder, models[slot].filedUnder);
    put(record + kModelBodyWord, word == bodyWords.end() ? uint32_t{0} : word->second);
}

// The one place where a ped gets its slot. Without make it only looks, so the reading controls
// create nothing; with make, an entity that is not a live ped still gets kPedSlots.
size_t pedSlotOf(Entity ped, bool make) {
    for (size_t i = 0; i < kPedSlots; ++i)
        if (peds[i].ped == ped && world::find(ped)) return i;
    if (!make) return kPedSlots;
    const world::Body* body = world::find(ped);
    if (!body || body->type != SIM_PED) return kPedSlots;
    size_t slot = kPedSlots;
    // Takes the first slot that is empty or whose ped has left the world, so no living ped loses
    // its record while such a slot exists.
    for (size_t i = 0; i < kPedSlots && slot == kPedSlots; ++i)
        if (peds[i].ped == Entity{} || !world::find(peds[i].ped)) slot = i;
    // A full pool gives up its oldest records in turn, as the game's does for peds it has let go.
    if (slot == kPedSlots) slot = nextEvicted++ % kPedSlots;
    // Clears what the former ped left in the slot, so that the new one starts with no look unless
    // its model has pieces of its own.
    peds[slot] = PedSlot{};
    peds[slot].ped = ped;
    // The model counts at this moment only. A ped that already has a slot keeps its pieces when
    // its model or that model's pieces change later.
    const auto own = modelPieces.find(body->model);
    if (own != modelPieces.end()) {
        peds[slot].components = own->second;
        peds[slot].hasLook = true;
    }
    return slot;
}

// The key area as the game keeps it: the item's key at an offset that moves with the slot, so that
// readers must search the candidates.
void writeKeyArea(unsigned char* area, const Component& component, size_t n) {
    // Filled with a value other than zero, so a reader that tries a wrong offset finds junk there
    // and not an empty key.
    std::memset(area, 0x11, kKeyAreaSize);
    if (!component.hasKey) return;
    // Offsets run from 0 to 32 in steps of 4. The key and its word take 12 bytes, so the last
    // offset ends exactly at 44; component 10 has its key at offset 4.
    const size_t at = 4 * (n % 9);
    // The item is the low half and so comes first in memory, in the order itemKeyOf uses. Item
    // 0xABCD with no key of its own gives 0x000100000000ABCD.
    put(area + at, component.key ? component.key : (uint64_t{kDefaultKeyHigh} << 32 | component.item));
    put(area + at + 8, component.key ? component.word : kDefaultKeyWord);
}

// Rebuilds the whole look of a slot from its state: the id in the ped record, the count, the group
// table, and per component a record, a key area and an entry that points to both.
void writeLook(size_t slot) {
    unsigned char* ped = pedRecordAt(slot);
    const PedSlot& state = peds[slot];
    // An id of 0 tells readers that the ped has no look; lookRecordOf refuses the slot's id in
    // that case too.
    put(ped + kPedLookId, state.hasLook ? kLookIdBase + static_cast<uint32_t>(slot) : 0);
    LookMemory& memory = lookMemory[slot];
    std::memset(memory.record, 0, sizeof memory.record);
    // Pieces past 512 stay in the state but are not laid out, as the arrays end there.
    const size_t count = std::min(state.components.size(), kMostComponents);
    put(memory.record + kLookCount,
        state.countOverride >= 0 ? static_cast<uint32_t>(state.countOverride) : static_cast<uint32_t>(count));
    put(memory.record + kLookGroups, reinterpret_cast<uint64_t>(memory.groups));
    for (size_t g = 0; g < std::size(memory.groups); ++g)
        memory.groups[g] = reinterpret_cast<uint64_t>(memory.entries + g * 3 * kEntrySize);
    for (size_t n = 0; n < count; ++n) {
        unsigned char* component = memory.components[n];
        std::memset(component, 0, kComponentRecordSize);
        put(component + kComponentItem, state.components[n].item);
        put(component + kComponentCategory, state.components[n].category);
        writeKeyArea(memory.keyAreas[n], state.components[n], n);
        // Groups lie one after another, so counting straight on from the first entry lands in the
        // right group: component 7 is at byte 280, which is group 2 at 240 plus one entry of 40.
        unsigned char* entry = memory.entries + n * kEntrySize;
        put(entry, reinterpret_cast<uint64_t>(component));
        put(entry + 8, reinterpret_cast<uint64_t>(memory.keyAreas[n]));
    }
}

// Turns a record address from a caller back into a slot; kPedSlots means it is not one of ours.
size_t slotOfRecord(const void* record) {
    const auto* at = static_cast<const unsigned char*>(record);
    if (at < pedRecords.data() || at >= pedRecords.data() + pedRecords.size()) return kPedSlots;
    const size_t offset = static_cast<size_t>(at - pedRecords.data());
    // Just the start of a record counts: byte 0x600 is slot 2, while 0x610 is refused.
    return offset % kPedRecordSize == 0 ? offset / kPedRecordSize : kPedSlots;
}

// Lays out what the pool pointer leads to: the first record's address at 0, the record size at 8,
// and the slot word table at 0x28. It also resets the slot words, undoing sim_setPedPoolSlotWord.
void writePool() {
    put(poolHolder, reinterpret_cast<uint64_t>(pedRecords.data()));
    put(poolHolder + 8, static_cast<uint32_t>(kPedRecordSize));
    put(poolHolder + kHolderSlotWords, reinterpret_cast<uint64_t>(slotWords));
    // The low bits of a slot word are the game's own; the handle takes the slot number there.
    for (uint32_t& word : slotWords) word = kSlotWordHigh | kSlotBits;
}

// Lets finishBuild look at addresses a plug-in passed without faulting on a bad one.
bool readable(uint64_t address, size_t length) {
    MEMORY_BASIC_INFORMATION info;
    // The lowest 64 KB are not mapped on Windows, so null and small numbers that are no pointers
    // drop out before the query.
    if (address < 0x10000 || !VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info)) return false;
    const DWORD readableProtection = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // The query describes one run of pages with the same attributes. A range that goes on into the
    // next run is refused, even if that one could be read as well.
    const uint64_t end = reinterpret_cast<uint64_t>(info.BaseAddress) + info.RegionSize;
    return info.State == MEM_COMMIT && (info.Protect & readableProtection) && !(info.Protect & PAGE_GUARD) &&
           address + length <= end;
}

void showComponent(size_t slot, const Component& component) {
    const auto found = items.find(component.item);
    std::vector<Component>& list = peds[slot].components;
    // A category holds one piece unless the new item is marked beside. An item the loader doesn't
    // know replaces as well, in category 0 when it comes through putOn.
    if (found == items.end() || !found->second.beside)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Component& c) { return c.category == component.category; }),
                   list.end());
    list.push_back(component);
    peds[slot].hasLook = true;
    writeLook(slot);
}

// The piece goes on, at once or when its frames are up, or never.
void putOn(size_t slot, uint32_t item, uint64_t key, uint32_t word) {
    const auto found = items.find(item);
    const Component component{found == items.end() ? 0 : found->second.category, item, key, word, true};
    const int settle = found == items.end() ? 0 : found->second.settleFrames;
    // Zero shows the piece now and a positive number queues it for beginFrame; -1 passes both
    // tests, so the piece never shows although the native answers 1.
    if (settle == 0) showComponent(slot, component);
    if (settle > 0) showing.push_back(Showing{slot, component, scripts::frameIndex() + static_cast<uint64_t>(settle)});
}

// The wait runs from the first request, not the last: asked for first on frame 10 with loadFrames
// 3, the files are in from frame 13, provided enough requests were made by then.
bool filesIn(const Item& item) {
    if (item.alreadyIn) return true;
    return item.requests >= item.requestsNeeded && item.firstRequest >= 0 &&
           static_cast<int64_t>(scripts::frameIndex()) >= item.firstRequest + item.loadFrames;
}

// ---- routine handlers ------------------------------------------------------------------------

void* pedRecordOf(const Entity* copy) {
    enter(kPedRecordRoutine);
    if (!copy) return nullptr;
    // The first question about a live ped is what gives it a slot, and with it the pieces of its
    // model.
    const size_t slot = pedSlotOf(*copy, true);
    if (slot >= kPedSlots) return nullptr;
    // Not null here: pedSlotOf returned a slot, which it does only for a ped the world still has.
    const world::Body* body = world::find(*copy);
    const size_t model = modelSlotOf(body->model, true);
    unsigned char* record = pedRecordAt(slot);
    if (model < kModelSlots) writeModel(model);
    // Written anew on every call, so a changed model shows at the next lookup. With the model
    // table full the pointer is 0.
    put(record + kPedModelRecord, model < kModelSlots ? reinterpret_cast<uint64_t>(modelRecordAt(model)) : 0);
    writeLook(slot);
    return record;
}

void* lookRecordOf(uint32_t lookId) {
    enter(kLookRecordRoutine);
    // Unsigned, so an id below the base wraps to a huge number, which the next line turns down;
    // 0x61005 gives slot 5.
    const uint32_t slot = lookId - kLookIdBase;
    if (lookId < kLookIdBase || slot >= kPedSlots || !peds[slot].hasLook) return nullptr;
    return lookMemory[slot].record;
}

// The layout is fixed by the routine's own bytes, which compare the 32-bit count at offset 8 with
// zero before the stub gets here.
struct CategoryList {
    const uint32_t* hashes;
    uint32_t count;
    uint32_t zero;
};

// A null record or a count of 0 does not come this far: the branches in the routine's first bytes
// lead to the return at +0x57, so such a call is not entered either.
void removeCategories(void* record, const CategoryList* list, uint64_t, uint64_t) {
    enter(kRemoveCategoriesRoutine);
    const size_t slot = slotOfRecord(record);
    if (slot >= kPedSlots || !list) return;
    // As a set, a category listed twice does no harm.
    const std::set<uint32_t> gone(list->hashes, list->hashes + list->count);
    std::vector<Component>& components = peds[slot].components;
    for (auto it = components.begin(); it != components.end();) {
        if (!gone.count(it->category)) {
            ++it;
            continue;
        }
        // Noted before the erase, while the iterator still points to the piece. The two ways back
        // are separate, so with both switched on the piece is noted twice.
        if (comeBackTimes > 0) comingBack.push_back({slot, *it});
        if (clothesBack.count(slot)) clothesBack[slot].taken.push_back(*it);
        it = components.erase(it);
    }
    if (comeBackTimes > 0) {
        --comeBackTimes;
        comeBackAt = scripts::frameIndex() + 1;
    }
    writeLook(slot);
}

// Failure shows as an all-zero record, since nothing is returned: an unknown item, a body above 1,
// or a body the item is not made for.
void itemKeyOf(unsigned char* record, uint32_t item, uint32_t body, uint32_t highWord) {
    enter(kItemKeyRoutine);
    if (!record) return;
    // Needed even for a caller who cleared the record: the stub's leading bytes have already
    // stored the item and the high word in it, which would make a failed lookup read like a key.
    std::memset(record, 0, 16);
    const auto found = items.find(item);
    // With bodies 1, body 0 tests bit 1 and passes, while body 1 tests bit 2 and fails. The range
    // check comes first, so the shift stays within the two known bodies.
    if (found == items.end() || body > 1 || !(found->second.bodies & (1 << body))) return;
    put(record, item);
    put(record + 4, highWord ? highWord : uint32_t{0x00010000});
    // Body 0 gives 0xFF000001 and body 1 gives 0xFF000011.
    put(record + 8, uint32_t{0xFF000001} | (body << 4));
}

// Goes by the item in the first word alone; the body and the high word make no difference to
// whether files are in.
bool filesLoaded(const unsigned char* record) {
    enter(kFilesLoadedRoutine);
    if (!record) return false;
    const auto found = items.find(get<uint32_t>(record));
    return found != items.end() && filesIn(found->second);
}

// On refusal or for an unknown item the result is left as it was, so a caller tells success by
// clearing it first. The last two arguments arrive on the stack, which is why the stub has to put
// the stack pointer back exactly.
void requestFiles(unsigned char* result, const unsigned char* key, uint64_t, void*, void*, void*) {
    enter(kRequestRoutine);
    if (!result || !key) return;
    const auto found = items.find(get<uint32_t>(key));
    if (found == items.end() || found->second.refused) return;
    ++found->second.requests;
    // Set once and kept, so asking again doesn't start the wait for the files anew.
    if (found->second.firstRequest < 0) found->second.firstRequest = static_cast<int64_t>(scripts::frameIndex());
    // Twelve bytes are the three words of a key as itemKeyOf writes it: item, high word, and the
    // word with the body.
    std::memcpy(result, key, 12);
}

void removePiece(uint32_t lookId, uint32_t item, uint64_t) {
    enter(kRemovePieceRoutine);
    const uint32_t slot = lookId - kLookIdBase;
    if (lookId < kLookIdBase || slot >= kPedSlots) return;
    // Nothing tells the caller that the piece stayed; it has to read the components again to find
    // out.
    if (keptOnRemoval.count(item)) return;
    std::vector<Component>& list = peds[slot].components;
    // Noted before the erase. Pieces taken off this way don't join comingBack, which is for
    // category removal alone.
    if (clothesBack.count(slot))
        for (const Component& c : list)
            if (c.item == item) clothesBack[slot].taken.push_back(c);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Component& c) { return c.item == item; }),
               list.end());
    writeLook(slot);
}

// Handles are 0x50000 plus the index, so the first one is not 0 and can't be taken for a handle
// that was never filled in.
void createInventory(uint32_t* handle, unsigned char*, uint64_t) {
    enter(kCreateInventoryRoutine);
    if (!handle) return;
    inventories.push_back(Inventory{});
    *handle = 0x00050000 | static_cast<uint32_t>(inventories.size() - 1);
}

// Only the low 16 bits are looked at. The pointer holds until the next inventory is created.
Inventory* inventoryOf(uint32_t handle) {
    const size_t index = handle & 0xFFFF;
    return index < inventories.size() ? &inventories[index] : nullptr;
}

// Has to come before startBuild, which refuses an inventory with no ped. Tying again moves the
// inventory to the other ped.
bool tieInventory(void* record, uint32_t handle) {
    enter(kTieRoutine);
    Inventory* inventory = inventoryOf(handle);
    const size_t slot = slotOfRecord(record);
    if (!inventory || slot >= kPedSlots) return false;
    inventory->slot = slot;
    return true;
}

struct ItemPair {
    uint32_t item;
    uint32_t zero;
};

void addInventoryItem(uint32_t handle, void*, const ItemPair* pair, uint64_t, uint64_t, uint64_t) {
    enter(kAddItemRoutine);
    Inventory* inventory = inventoryOf(handle);
    if (inventory && pair) inventory->items.push_back(pair->item);
}

// Checks the inventory and takes the addresses down without reading them; finishBuild checks the
// records later. Items added between start and finish are still part of the build.
bool startBuild(uint32_t handle, uint64_t, const uint64_t* first, const uint64_t* second) {
    enter(kStartBuildRoutine);
    const Inventory* inventory = inventoryOf(handle);
    if (!inventory || inventory->slot >= kPedSlots) return false;
    builds.push_back(
        Build{reinterpret_cast<uint64_t>(first), reinterpret_cast<uint64_t>(second), handle, scripts::frameIndex()});
    return true;
}

// Only finds models that already have a slot, from sim_setModelLooks, sim_setModelBodyWord or a
// ped's record. For others it returns null and leaves index untouched, so the caller must not use
// index then.
void* modelLookup(ModelKey key, uint32_t* index, uint64_t third) {
    enter(kModelLookupRoutine);
    lastLookupThird = third;
    const size_t slot = modelSlotOf(key, false);
    if (slot >= kModelSlots) return nullptr;
    if (index) *index = kFirstModelIndex + static_cast<uint32_t>(slot);
    writeModel(slot);
    return modelRecordAt(slot);
}

void readLook(unsigned char* record, uint32_t modelIndex, uint32_t number) {
    enter(kReadLookRoutine);
    if (!record) return;
    // The stub's leading bytes have already written 0xFF030000 at offset 8; clearing makes an
    // unknown index or a model without looks read as an empty record.
    std::memset(record, 0, 16);
    const uint32_t slot = modelIndex - kFirstModelIndex;
    if (modelIndex < kFirstModelIndex || slot >= kModelSlots || models[slot].looks.empty()) return;
    const ModelSlot& model = models[slot];
    // The game's reader wraps round past the last look.
    const uint32_t at = number % static_cast<uint32_t>(model.looks.size());
    // The wrapped number is what goes into the third word: with 5 looks, number 7 gives look 2 and
    // the word 0xFF030002.
    put(record, model.looks[at]);
    put(record + 4, model.filedUnder);
    put(record + 8, uint32_t{0xFF030000} | at);
}

const void* outfitHolderOf(const unsigned char* record) {
    enter(kOutfitHolderRoutine);
    if (!record) return nullptr;
    return outfitPresent ? outfitHolders[0] : nullptr;
}

// Refuses a missing record or outfit before it counts the call. A call made before the look's
// files are in is counted but still fails.
bool putLook(void* pedRecord, const unsigned char* record, uint64_t, uint64_t outfit, void*, void*) {
    enter(kPutLookRoutine);
    const size_t slot = slotOfRecord(pedRecord);
    if (slot >= kPedSlots || !record || !outfit) return false;
    ++putOnCalls;
    // The game puts a look on only once its files are in.
    const auto found = items.find(get<uint32_t>(record));
    if (found == items.end() || !filesIn(found->second)) return false;
    if (putOnCallsNeeded < 0 || putOnCalls < putOnCallsNeeded) return false;
    peds[slot].wornLook = get<uint32_t>(record);
    const auto pieces = lookPieces.find(peds[slot].wornLook);
    // A look with pieces replaces everything the ped had on. One without a list still counts as
    // worn and changes no component.
    if (pieces != lookPieces.end()) {
        peds[slot].components = pieces->second;
        peds[slot].hasLook = true;
        writeLook(slot);
    }
    return true;
}

// The game's bytes of each routine, in memory order, then the stub's own: the immediate or operand
// the last checked instruction still needs, the prologue taken back, the jump.
const Bytes kPop4 = {0x5B, 0x5D, 0x5F, 0x5E};  // pop rbx, rbp, rdi, rsi
// Adds back the 0x30 bytes and pops rbx, rbp, rdi, rsi and r14, the reverse of the pushes. The
// stub and the early return at +0x57 share it, so both leave the stack alike.
const Bytes kRemoveCategoriesUndo = {0x48, 0x83, 0xC4, 0x30, 0x5B, 0x5D, 0x5F, 0x5E, 0x41, 0x5E};

// Where the game's bytes end on a call's opcode, four zeros make it a call to the very next
// instruction. That pushes 8 bytes, so the undo adds 8 more than the prologue took: the ped record
// stub takes 0x20 and gives back 0x28, the files-loaded stub takes 0x28 and gives back 0x30.
std::vector<Stub> stubs() {
    // Where the leading bytes overwrite argument registers, the undo reloads them: the request
    // stub brings rcx back from rdi and r9 from rax. The model lookup stub completes a 4-byte
    // displacement of which only the low byte is computed, so kModelLookupData must lie 16 to 271
    // bytes after the routine's start.
    return {
        {kPedRecordRoutine, Bytes{0x56, 0x48, 0x83, 0xEC, 0x20, 0xE8} + Bytes{0, 0, 0, 0, 0x48, 0x83, 0xC4, 0x28, 0x5E},
         reinterpret_cast<const void*>(pedRecordOf)},
        {kLookRecordRoutine, Bytes{0x89, 0xC8, 0x25, 0x00, 0x00, 0x3E, 0x00, 0x3D, 0x00, 0x00, 0x06, 0x00},
         reinterpret_cast<const void*>(lookRecordOf)},
        {kRemoveCategoriesRoutine,
         Bytes{0x41, 0x56, 0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x30, 0x48, 0x85, 0xC9, 0x74, 0x48,
               0x83, 0x7A, 0x08, 0x00, 0x48, 0x89, 0xD7, 0x74, 0x3F, 0x8B, 0xA9, 0x9C, 0x00, 0x00, 0x00} +
             kRemoveCategoriesUndo,
         reinterpret_cast<const void*>(removeCategories)},
        {kItemKeyRoutine,
         Bytes{0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x28, 0x44, 0x89, 0xC0, 0x44,
               0x89, 0xC5, 0x89, 0x11, 0x44, 0x89, 0x49, 0x04, 0x66, 0xC7, 0x41, 0x09} +
             Bytes{0x00, 0x00, 0x48, 0x83, 0xC4, 0x28} + kPop4,
         reinterpret_cast<const void*>(itemKeyOf)},
        {kFilesLoadedRoutine,
         Bytes{0x56, 0x57, 0x48, 0x83, 0xEC, 0x28, 0x48, 0x89, 0xCE, 0x48, 0x8D,
               0x7C, 0x24, 0x20, 0x48, 0x89, 0xF9, 0x48, 0x89, 0xF2, 0xE8} +
             Bytes{0, 0, 0, 0, 0x48, 0x89, 0xF1, 0x48, 0x83, 0xC4, 0x30, 0x5F, 0x5E},
         reinterpret_cast<const void*>(filesLoaded)},
        {kRequestRoutine,
         Bytes{0x56, 0x57, 0x48, 0x83, 0xEC, 0x78, 0x4C, 0x89, 0xC8, 0x4C, 0x8B, 0x8C, 0x24, 0xB8,
               0x00, 0x00, 0x00, 0x48, 0x89, 0xCF, 0x48, 0x8B, 0x8C, 0x24, 0xB0, 0x00, 0x00, 0x00} +
             Bytes{0x48, 0x89, 0xF9, 0x49, 0x89, 0xC1, 0x48, 0x83, 0xC4, 0x78, 0x5F, 0x5E},
         reinterpret_cast<const void*>(requestFiles)},
        {kRemovePieceRoutine,
         Bytes{0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x28, 0x44, 0x89, 0xC3, 0x89, 0xD6, 0x89, 0xCD, 0xE8} +
             Bytes{0, 0, 0, 0, 0x48, 0x83, 0xC4, 0x30} + kPop4,
         reinterpret_cast<const void*>(removePiece)},
        {kCreateInventoryRoutine,
         Bytes{0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x89, 0xCE} +
             Bytes{0x48, 0x83, 0xC4, 0x20, 0x5B, 0x5F, 0x5E},
         reinterpret_cast<const void*>(createInventory)},
        {kTieTarget, Bytes{}, reinterpret_cast<const void*>(tieInventory)},
        {kAddItemRoutine,
         Bytes{0x55, 0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x53, 0x48, 0x81, 0xEC, 0xA8} +
             Bytes{0x00, 0x00, 0x00, 0x48, 0x81, 0xC4, 0xA8, 0x00, 0x00, 0x00, 0x5B,
                   0x5F, 0x5E, 0x41, 0x5C, 0x41, 0x5D, 0x41, 0x5E, 0x41, 0x5F, 0x5D},
         reinterpret_cast<const void*>(addInventoryItem)},
        {kStartBuildRoutine,
         Bytes{0x41, 0x56, 0x56, 0x57, 0x53, 0x48, 0x81, 0xEC, 0x98, 0x00, 0x00, 0x00, 0x89, 0xCE} +
             Bytes{0x48, 0x81, 0xC4, 0x98, 0x00, 0x00, 0x00, 0x5B, 0x5F, 0x5E, 0x41, 0x5E},
         reinterpret_cast<const void*>(startBuild)},
        {kModelLookupRoutine,
         Bytes{0x56, 0x57, 0x55, 0x53, 0x48, 0x85, 0xC9, 0x74, 0x4B, 0x44, 0x8B, 0x15} +
             Bytes{static_cast<unsigned char>(kModelLookupData - kModelLookupRoutine - 16), 0, 0, 0} + kPop4,
         reinterpret_cast<const void*>(modelLookup)},
        {kReadLookRoutine,
         Bytes{0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x28, 0x48, 0x89, 0xCE, 0xC7, 0x41, 0x08, 0x00, 0x00, 0x03,
               0xFF} +
             Bytes{0x48, 0x83, 0xC4, 0x28} + kPop4,
         reinterpret_cast<const void*>(readLook)},
        {kOutfitHolderRoutine,
         Bytes{0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x30, 0x48, 0x8D, 0x74, 0x24, 0x28, 0x48, 0x89, 0xCA} +
             Bytes{0x48, 0x83, 0xC4, 0x30, 0x5B, 0x5F, 0x5E},
         reinterpret_cast<const void*>(outfitHolderOf)},
        {kPutLookRoutine,
         Bytes{0x56, 0x57, 0x53, 0x48, 0x81, 0xEC, 0x90, 0x00, 0x00, 0x00, 0x48, 0x8B, 0xB4, 0x24, 0xD8, 0x00, 0x00,
               0x00} +
             Bytes{0x48, 0x81, 0xC4, 0x90, 0x00, 0x00, 0x00, 0x5B, 0x5F, 0x5E},
         reinterpret_cast<const void*>(putLook)},
    };
}

// Code that is only handed to the game, never called by a plug-in: the game's bytes and returns at
// the places their own branches lead to. {offset, bytes}.
struct Code {
    uint32_t offset;
    Bytes bytes;
};

// Offsets other than a routine's start are where its short branches land. In the model lookup the
// branch ends at byte 9 and jumps 0x4B, which is +0x54: there a null key gets its registers popped
// and null returned. If a routine's leading bytes change, these places must be worked out again.
std::vector<Code> plainCode() {
    // Takes back callback A's 0x78 bytes and two pushes, then returns. It stands after the checked
    // bytes and again where their branch leads, 22 + 0xDA into the callback.
    const Bytes callbackAUndo = {0x48, 0x83, 0xC4, 0x78, 0x5F, 0x5E, 0xC3};
    return {
        {kTieRoutine, {0x41, 0xB0, 0x02, 0xE9, 0xA8, 0x03, 0x00, 0x00}},
        {kRemoveCategoriesRoutine + 0x57, kRemoveCategoriesUndo + Bytes{0xC3}},
        {kModelLookupRoutine + 0x54, kPop4 + Bytes{0x31, 0xC0, 0xC3}},
        {kBuildCallbackA,
         Bytes{0x56, 0x57, 0x48, 0x83, 0xEC, 0x78, 0x44, 0x8B, 0x01, 0x49, 0x81, 0xF8, 0xFF, 0xFF, 0x01,
               0x00, 0x0F, 0x84, 0xDA, 0x00, 0x00, 0x00, 0x48, 0x8B, 0x15, 0xDB, 0x6B, 0x36, 0x07} +
             callbackAUndo},
        {kBuildCallbackA + 22 + 0xDA, callbackAUndo},
        {kBuildCallbackB, {0x48, 0x85, 0xC9, 0x74, 0x0E, 0x8B, 0x02, 0x89, 0x01, 0xC3}},
        {kBuildCallbackB + 5 + 0x0E, {0xC3}},
        {kBuildCallbackC, {0x8B, 0x09, 0xE9, 0x99, 0x92, 0xFD, 0xFF}},
        {kBuildCallbackCTarget, {0xC3}},
        {kBuildCallbackD, {0x48, 0x85, 0xC9, 0x74, 0x04, 0x8B, 0x02, 0x89, 0x01, 0xC3}},
        {kEmptyCallback, {0xC3}},
    };
}

// A finished build puts the inventory's items on the ped, when the records it was handed still say
// what they said at the start: the build record with the ped's pool handle and the inventory, the
// callbacks at the image's routines, the inventory handle.
void finishBuild(const Build& build) {
    const Inventory* inventory = inventoryOf(build.inventory);
    // Both records are four 8-byte words: a data pointer and three callback addresses. Nothing is
    // read from them until all 32 bytes are known to be readable.
    bool intact = inventory && inventory->slot < kPedSlots && image && readable(build.firstCallback, 32) &&
                  readable(build.secondCallback, 32);
    if (intact) {
        const auto* first = reinterpret_cast<const uint64_t*>(build.firstCallback);
        const auto* second = reinterpret_cast<const uint64_t*>(build.secondCallback);
        const auto at = [](uint32_t offset) { return reinterpret_cast<uint64_t>(image + offset); };
        // The handle the build record must carry: the slot word's upper bits with its low 17 bits
        // replaced by the slot number. It uses the word as it is now, so one changed after the
        // start breaks the build.
        const uint32_t handle = (slotWords[inventory->slot] & ~kSlotBits) | static_cast<uint32_t>(inventory->slot);
        // The data pointers are tested last here, so the reads below, which depend on intact, are
        // not made on an address that failed.
        intact = first[1] == at(kBuildCallbackA) && first[2] == at(kBuildCallbackB) && first[3] == at(kEmptyCallback) &&
                 second[1] == at(kBuildCallbackC) && second[2] == at(kBuildCallbackD) &&
                 second[3] == at(kEmptyCallback) && readable(first[0], 12) && readable(second[0], 4);
        intact = intact && get<uint32_t>(reinterpret_cast<const unsigned char*>(first[0])) == handle &&
                 get<uint32_t>(reinterpret_cast<const unsigned char*>(first[0]) + 4) == build.inventory &&
                 get<uint32_t>(reinterpret_cast<const unsigned char*>(second[0])) == build.inventory;
    }
    // The ped keeps what it had on; the count of broken builds is the sign that something was
    // wrong.
    if (!intact) {
        ++buildsBroken;
        return;
    }
    ++buildsDone;
    PedSlot& ped = peds[inventory->slot];
    // A build dresses from nothing: pieces that are not in the inventory come off.
    ped.components.clear();
    for (uint32_t item : inventory->items) {
        const auto out = leftOutOfBuilds.find(item);
        // An item left out spends one of its times, and an item listed twice in the inventory can
        // spend two.
        if (out != leftOutOfBuilds.end() && useOnce(out->second)) continue;
        const auto found = items.find(item);
        // Key 0 makes writeKeyArea write the default key for the item, since an inventory holds no
        // keys.
        ped.components.push_back(Component{found == items.end() ? 0 : found->second.category, item, 0, 0, true});
    }
    ped.hasLook = true;
    writeLook(inventory->slot);
}

// Reads the ped from argument 0, the 64-bit key from 2 and the key's word from 3. The answer is 1
// when the ped has a slot and the item's files are in, whether or not the piece shows at once.
void applyPiece(const uint64_t* args, int count, uint64_t* result) {
    const size_t slot = pedSlotOf(natives::entityAt(args, count, 0), true);
    const uint64_t key = natives::wordAt(args, count, 2);
    // The low half of the key is the item; the high word plays no part in finding it.
    const auto found = items.find(static_cast<uint32_t>(key));
    const bool loaded = found != items.end() && filesIn(found->second);
    if (slot < kPedSlots && loaded) {
        putOn(slot, found->first, key, natives::u32At(args, count, 3));
        // The frames count from this call, not from when the piece shows. A drop due before a slow
        // piece has settled finds nothing to take off, and the piece then stays on.
        const auto drop = drops.find(found->first);
        if (drop != drops.end() && useOnce(drop->second.times))
            dropping.push_back(
                Dropping{slot, found->first, scripts::frameIndex() + static_cast<uint64_t>(drop->second.frames)});
    }
    natives::answer32(result, slot < kPedSlots && loaded ? 1 : 0);
}

// The loader checks that this native exists; nothing here calls it.
void companionNative(const uint64_t*, int, uint64_t* result) { natives::answer32(result, 0); }

}  // namespace

namespace metaped_sim {

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    image = base;
    if (!base) return;
    std::vector<uint32_t> pages;
    for (const Stub& stub : stubs()) {
        // An offset whose page can't be had is passed over, and the rest of the image is still
        // laid out.
        if (!game_image::commitPage(base, sizeOfImage, stub.offset, &pages)) continue;
        const Bytes code = stub.code + game_image::jumpTo(stub.target);
        std::memcpy(base + stub.offset, code.data(), code.size());
    }
    for (const Code& code : plainCode())
        if (game_image::commitPage(base, sizeOfImage, code.offset, &pages))
            std::memcpy(base + code.offset, code.bytes.data(), code.bytes.size());
    // Has to be written before the loop below, which makes the collected pages read-only.
    if (game_image::commitPage(base, sizeOfImage, kModelLookupData, &pages)) put(base + kModelLookupData, kNoModelIndex);
    DWORD previous = 0;
    // Protection changes once all the code is in place, because several routines may share a page
    // and a page closed early would fault on the next copy.
    for (uint32_t page : pages) {
        if (page == (kEmptyCallback & ~(kPageSize - 1))) continue;  // the image's first pages keep theirs
        VirtualProtect(base + page, kPageSize, PAGE_EXECUTE_READ, &previous);
        FlushInstructionCache(GetCurrentProcess(), base + page, kPageSize);
    }
    // Kept apart from the code pages so that the pool pointer's page stays writable:
    // sim_setPedPoolPresent later writes to it directly.
    std::vector<uint32_t> dataPages;
    if (game_image::commitPage(base, sizeOfImage, kPoolPointer, &dataPages))
        put(base + kPoolPointer, reinterpret_cast<uint64_t>(poolHolder));
}

// The order matters within a frame: pieces come back, then settled ones show, then drops take off,
// and builds finish last and replace all of it for their ped. A piece that settles and drops on
// the same frame therefore ends up off.
void beginFrame() {
    const uint64_t now = scripts::frameIndex();
    if (!comingBack.empty() && now >= comeBackAt) {
        std::set<size_t> touched;
        for (const auto& [slot, component] : comingBack) {
            // Added at the end without regard to its category, so it may stand beside a piece put
            // on in the meantime, unlike what showComponent does.
            peds[slot].components.push_back(component);
            touched.insert(slot);
        }
        comingBack.clear();
        for (size_t slot : touched) writeLook(slot);
    }
    for (auto& [slot, back] : clothesBack) {
        if (now < back.next) continue;
        // Counted on from now even when nothing was taken off, so a piece removed just after this
        // waits nearly a whole period.
        back.next = now + static_cast<uint64_t>(back.period);
        if (back.taken.empty()) continue;
        for (const Component& component : back.taken) peds[slot].components.push_back(component);
        back.taken.clear();
        writeLook(slot);
    }
    std::vector<Showing> later;
    for (const Showing& piece : showing) {
        // What is not due goes into a new list that replaces the old one, so nothing is erased
        // from the vector being walked.
        if (now < piece.dueFrame) {
            later.push_back(piece);
            continue;
        }
        if (world::find(peds[piece.slot].ped)) showComponent(piece.slot, piece.component);
    }
    showing = later;
    std::vector<Dropping> stillOn;
    for (const Dropping& drop : dropping) {
        if (now < drop.dueFrame) {
            stillOn.push_back(drop);
            continue;
        }
        std::vector<Component>& list = peds[drop.slot].components;
        // Takes off every piece of that item in the slot, also one put on again after the drop was
        // set.
        std::erase_if(list, [&](const Component& c) { return c.item == drop.item; });
        writeLook(drop.slot);
    }
    dropping = stillOn;
    std::vector<Build> due;
    for (auto it = builds.begin(); it != builds.end();) {
        // A build started on frame 10 finishes at the first beginFrame from frame 12 on.
        if (now < it->startedAt + 2) {
            ++it;
            continue;
        }
        due.push_back(*it);
        it = builds.erase(it);
    }
    for (const Build& build : due) finishBuild(build);
}

void registerNatives() {
    natives::add(0x33E80177B03DA5B6ULL, 5, applyPiece);
    natives::add(0xD91AA37E72B91618ULL, 2, companionNative);
}

// Gives the same id that writeLook stores in the ped record, so lookRecordOf accepts it; 0 for an
// entity that is no live ped. Asking gives the ped a look, even an empty one.
uint32_t inventoryIdOf(Entity ped) {
    const size_t slot = pedSlotOf(ped, true);
    if (slot >= kPedSlots) return 0;
    // A ped the game gave an inventory keeps its id in the object, where the looks find it too.
    peds[slot].hasLook = true;
    writeLook(slot);
    return kLookIdBase + static_cast<uint32_t>(slot);
}

// Puts the sim's state back but leaves image and the code in it, so layOut need not run again.
// Records are zeroed in place to keep the addresses already handed out.
void reset() {
    std::fill(pedRecords.begin(), pedRecords.end(), 0);
    std::fill(modelRecords.begin(), modelRecords.end(), 0);
    std::fill(peds.begin(), peds.end(), PedSlot{});
    std::fill(models.begin(), models.end(), ModelSlot{});
    items.clear();
    bodyWords.clear();
    inventories.clear();
    builds.clear();
    showing.clear();
    lookPieces.clear();
    comingBack.clear();
    clothesBack.clear();
    keptOnRemoval.clear();
    putOnCallsNeeded = 1;
    outfitPresent = true;
    putOnCalls = 0;
    comeBackTimes = 0;
    buildsDone = 0;
    buildsBroken = 0;
    lastLookupThird = 0;
    nextEvicted = 0;
    modelPieces.clear();
    leftOutOfBuilds.clear();
    drops.clear();
    dropping.clear();
    std::memset(outfitHolders, 0, sizeof outfitHolders);
    // Written after the clearing above, so the holder leads to a real block at kOutfitRecord;
    // outfitPresent decides whether callers are given the holder at all.
    put(outfitHolders[0] + kOutfitRecord, reinterpret_cast<uint64_t>(outfitHolders[1]));
    writePool();
}

}  // namespace metaped_sim

// ---- controls ------------------------------------------------------------------------------

namespace {

// A count of 0 or less gives an empty list, and pieces is not read then.
std::vector<Component> componentsOf(const SimPedPiece* pieces, int count) {
    std::vector<Component> list;
    for (int i = 0; i < count; ++i)
        list.push_back(
            Component{pieces[i].category, pieces[i].item, pieces[i].key, pieces[i].word, pieces[i].hasKey != 0});
    return list;
}

}  // namespace

SIM_API int sim_setPedComponents(Entity ped, const uint32_t* categoryItemPairs, int count) {
    const size_t slot = pedSlotOf(ped, true);
    if (slot >= kPedSlots) return 0;
    PedSlot& state = peds[slot];
    state.components.clear();
    // A negative count means no look at all, so the look id becomes 0, while 0 means a look with
    // nothing in it.
    state.hasLook = count >= 0;
    for (int i = 0; i < count; ++i)
        state.components.push_back(Component{categoryItemPairs[2 * i], categoryItemPairs[2 * i + 1], 0, 0, true});
    writeLook(slot);
    return 1;
}
SIM_API int sim_setPedPieces(Entity ped, const SimPedPiece* pieces, int count) {
    const size_t slot = pedSlotOf(ped, true);
    if (slot >= kPedSlots) return 0;
    PedSlot& state = peds[slot];
    state.components = componentsOf(pieces, count);
    // Unlike sim_setPedComponents there is no way to take the look away here: an empty list still
    // leaves one.
    state.hasLook = true;
    writeLook(slot);
    return 1;
}
SIM_API int sim_pedPieces(Entity ped, SimPedPiece* out, int max) {
    const size_t slot = pedSlotOf(ped, false);
    if (slot >= kPedSlots) return 0;
    const std::vector<Component>& list = peds[slot].components;
    for (int i = 0; i < max && i < static_cast<int>(list.size()); ++i) {
        const Component& c = list[static_cast<size_t>(i)];
        out[i] = SimPedPiece{c.category, c.item, c.key, c.word, c.hasKey ? 1 : 0};
    }
    // The full number of pieces, which may be more than max, so a caller can see that its buffer
    // was too small. A ped without a slot gives 0.
    return static_cast<int>(list.size());
}
SIM_API void sim_setPedComponentCount(Entity ped, int64_t count) {
    const size_t slot = pedSlotOf(ped, true);
    if (slot >= kPedSlots) return;
    // A negative count brings the real one back.
    peds[slot].countOverride = count;
    writeLook(slot);
}
SIM_API int sim_pedComponents(Entity ped, uint32_t* categoryItemPairs, int max) {
    const size_t slot = pedSlotOf(ped, false);
    if (slot >= kPedSlots) return 0;
    const std::vector<Component>& list = peds[slot].components;
    for (int i = 0; i < max && i < static_cast<int>(list.size()); ++i) {
        categoryItemPairs[2 * i] = list[static_cast<size_t>(i)].category;
        categoryItemPairs[2 * i + 1] = list[static_cast<size_t>(i)].item;
    }
    return static_cast<int>(list.size());
}
SIM_API void sim_addMetapedItem(uint32_t item, uint32_t category, int bodies, int requestsNeeded) {
    // Replaces the whole item, so its requests, load frames and alreadyIn start afresh. Call it
    // before sim_setMetapedItemGame and sim_setModelLooksReady, or their settings are lost.
    items[item] = Item{category, bodies, requestsNeeded, 0};
}
SIM_API void sim_setMetapedItemGame(uint32_t item, int loadFrames, int refused, int settleFrames, int beside) {
    // An unknown item is created here with category 0 and both bodies.
    Item& found = items[item];
    found.loadFrames = loadFrames;
    found.refused = refused != 0;
    found.settleFrames = settleFrames;
    found.beside = beside != 0;
}
SIM_API int sim_metapedItemRequests(uint32_t item) {
    const auto found = items.find(item);
    return found == items.end() ? 0 : found->second.requests;
}
SIM_API void sim_setModelLooks(ModelKey model, uint32_t filedUnder, const uint32_t* lookKeys, int count) {
    const size_t slot = modelSlotOf(model, true);
    if (slot >= kModelSlots) return;
    models[slot].filedUnder = filedUnder;
    // A negative count is taken as 0, which leaves the model with no looks and makes readLook give
    // an empty record.
    models[slot].looks.assign(lookKeys, lookKeys + std::max(count, 0));
    writeModel(slot);
}
// Indices are look numbers, so the looks must have been set first; those out of range are skipped.
// A look whose item is not yet known gets one made for it.
SIM_API void sim_setModelLooksReady(ModelKey model, const int* indices, int count) {
    const size_t slot = modelSlotOf(model, false);
    if (slot >= kModelSlots) return;
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(indices[i]);
        if (indices[i] >= 0 && at < models[slot].looks.size()) items[models[slot].looks[at]].alreadyIn = true;
    }
}
SIM_API void sim_setModelBodyWord(ModelKey model, uint32_t word) {
    // Kept apart from the slot, so the word is not lost when the table is full, and writeModel
    // finds it whenever the record is written.
    bodyWords[model] = word;
    const size_t slot = modelSlotOf(model, true);
    if (slot < kModelSlots) writeModel(slot);
}
// Changes the world's body and nothing else: the model pointer in the ped's record follows at the
// next pedRecordOf, and the pieces stay.
SIM_API void sim_changePedModel(Entity ped, ModelKey model) {
    if (world::Body* body = world::find(ped)) body->model = model;
}
SIM_API void sim_setLookPutOnCalls(int calls) {
    putOnCallsNeeded = calls;
    // Counting starts again, so the number of calls needed runs from here.
    putOnCalls = 0;
}
SIM_API void sim_setLookOutfitPresent(int present) { outfitPresent = present != 0; }
SIM_API uint32_t sim_pedWornLook(Entity ped) {
    const size_t slot = pedSlotOf(ped, false);
    return slot < kPedSlots ? peds[slot].wornLook : 0;
}
SIM_API void sim_setLookPieces(uint32_t lookKey, const SimPedPiece* pieces, int count) {
    lookPieces[lookKey] = componentsOf(pieces, count);
}
SIM_API void sim_setCategoriesComeBack(int times) { comeBackTimes = times; }
SIM_API void sim_setKeptOnPieceRemoval(uint32_t item, int kept) {
    if (kept)
        keptOnRemoval.insert(item);
    else
        keptOnRemoval.erase(item);
}
SIM_API void sim_setClothesBackEvery(Entity ped, int frames) {
    const size_t slot = pedSlotOf(ped, true);
    if (slot >= kPedSlots) return;
    if (frames <= 0) {
        // Pieces still waiting to come back are dropped with the schedule and stay off; setting a
        // new schedule loses them too.
        clothesBack.erase(slot);
        return;
    }
    clothesBack[slot] = {frames, scripts::frameIndex() + static_cast<uint64_t>(frames), {}};
}
SIM_API int sim_setGameByte(uint32_t offset, uint8_t value) {
    if (!image) return 0;
    DWORD previous = 0;
    // layOut leaves the code pages without write access, so it is opened for this one byte and put
    // back afterwards. VirtualProtect works on whole pages, so the rest of the page is writable
    // for that moment.
    if (!VirtualProtect(image + offset, 1, PAGE_EXECUTE_READWRITE, &previous)) return 0;
    image[offset] = value;
    VirtualProtect(image + offset, 1, previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), image + offset, 1);
    return 1;
}
SIM_API void sim_setPedPoolPresent(int present) {
    if (!image) return;
    const unsigned char* holder = present ? poolHolder : nullptr;
    // Only the pointer is changed. The records and slot words stay, so the same pool is back when
    // present is set again.
    put(image + kPoolPointer, reinterpret_cast<uint64_t>(holder));
}
SIM_API int sim_pedPoolSlot(Entity ped) {
    const size_t slot = pedSlotOf(ped, false);
    return slot < kPedSlots ? static_cast<int>(slot) : -1;
}
// Peds lose their slots and looks and get new ones when next asked for. Items, models and slot
// words stay.
SIM_API void sim_emptyPedPool() {
    std::fill(pedRecords.begin(), pedRecords.end(), 0);
    std::fill(peds.begin(), peds.end(), PedSlot{});
    clothesBack.clear();
    nextEvicted = 0;
}
SIM_API void sim_setPedPoolSlotWord(int slot, uint32_t word) {
    // finishBuild takes just the bits above the low 17 from the word; the low ones are replaced by
    // the slot number.
    if (slot >= 0 && static_cast<size_t>(slot) < kPedSlots) slotWords[slot] = word;
}
SIM_API void sim_metapedBuilds(int* done, int* broken) {
    if (done) *done = buildsDone;
    if (broken) *broken = buildsBroken;
}
SIM_API uint64_t sim_lastModelLookupThird() { return lastLookupThird; }
SIM_API void sim_setModelPieces(ModelKey model, const SimPedPiece* pieces, int count) {
    // Worn by peds that get their slot after this call; those already in the pool are not dressed
    // again.
    modelPieces[model] = componentsOf(pieces, count);
}
SIM_API void sim_setBuildLeavesOut(uint32_t item, int times) { leftOutOfBuilds[item] = times; }
// Counts for pieces put on through the native alone; looks, builds and the piece controls don't
// consult it.
SIM_API void sim_setLivePieceDropped(uint32_t item, int times, int frames) { drops[item] = Drop{times, frames}; }
