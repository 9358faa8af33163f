// The game's money in the stand-in image, as build 1.0.2.1 keeps it: inventories with their handle and
// wallet component, cash items of three kinds (wallet, bank, stash) whose stacks live in the items'
// own memory, the balance getters computed from them, the inventory walk that calls the collector its
// context holds, the payment routine that moves the game's counter and raises the cash some frames
// later (or never), the player record and the HUD money message; and the inventory natives that read a
// character's cash item.
//
// Index: layout; memory the game holds; finding things; routine handlers; natives; laying out;
// controls.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "internal.h"

namespace {

// ---- layout ------------------------------------------------------------------------------------

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kPlayerRecordWord = 0xAB56E38;
constexpr uint32_t kPaymentCounterWord = 0xAB3CD80;
constexpr uint32_t kCashTag = 0x7C407083;
constexpr uint32_t kPaymentKind = 0xBC9403C8;
constexpr uint32_t kNativeCashKind = 0xF8248DC6;
constexpr uint32_t kKindKeys[SIM_CASH_KINDS] = {0x96F2DE61, 0x545AA73A, 0xA1768710};
// Answered by the inventory-id native when the natives are refused. The sim's own helpers use an
// id of 0 for no inventory instead, so the two marks must not be mixed.
constexpr uint32_t kNoInventory = 0xFFFFFFFF;

// The records of 1.0.2.1.
constexpr size_t kRecordInventoryId = 0x9C;
constexpr size_t kInventoryHandleId = 0xC;
constexpr size_t kInventoryHandleWord = 0x10;
constexpr size_t kInventoryWallet = 0x198;
// Byte offsets into Item::object and Item::definition. The stack fills bytes 0x18 to 0x1F and the
// definition pointer 0x38 to 0x3F, the last eight of the 0x40-byte object, so a field placed
// further on needs a larger array.
constexpr size_t kItemStack = 0x18;
constexpr size_t kItemDefinition = 0x38;
constexpr size_t kDefinitionTag = 8;
// These three count 64-bit words of the walk's context, unlike the byte offsets around them: the
// collector is at byte 80, the helpers at 88 and 96, so a context must be at least 13 words long.
constexpr size_t kContextCollector = 10;
constexpr size_t kContextHelperA = 11;
constexpr size_t kContextHelperB = 12;
constexpr size_t kNativeRecordAmount = 48;

constexpr size_t kInventories = 8;
constexpr size_t kMostItems = 12;
constexpr uint32_t kFirstHandleId = 0x00A70001;
constexpr uint64_t kHandleWordBase = 0x5100000000000000ULL;

using game_image::get;
using game_image::put;
uint64_t addressOf(const void* at) { return reinterpret_cast<uint64_t>(at); }

// ---- memory the game holds ---------------------------------------------------------------------

// Each item on a page of its own, so that a test can take one item's page away from writes.
struct Item {
    alignas(16) unsigned char object[0x40];
    alignas(16) unsigned char definition[0x10];
};
// One page for each slot, kind and index: 8 * 3 * 12 = 288 pages, or 0x120000 bytes.
constexpr size_t kItemPages = kInventories * SIM_CASH_KINDS * kMostItems;

// The object holds the address of walletComponent in the same struct, and outside callers get the
// addresses of both. A live inventory must therefore stay in its slot; a copy would still point at
// the old component.
struct Inventory {
    bool live = false;
    Entity owner;
    uint32_t id = 0;
    alignas(16) unsigned char object[0x200];
    alignas(16) unsigned char walletComponent[0x40];
    // Pointers to the item pages. The address of a kind's row doubles as the item word that walk
    // gives out and itemAccessor takes back. Only the first count[kind] entries hold items; the
    // pointers past them are set but their contents are leftovers.
    std::array<std::array<Item*, kMostItems>, SIM_CASH_KINDS> items = {};
    size_t count[SIM_CASH_KINDS] = {};
};

// Cash on its way to a wallet. The inventory is a slot number, not a pointer, and beginFrame
// delivers once the frame index reaches dueFrame.
struct Payment {
    size_t inventory = 0;
    int64_t amount = 0;
    uint64_t dueFrame = 0;
};

// A ped whose object names another ped's inventory (a ped sharing a wallet): the id its object holds
// leads the game's lookup, as the inventory-id native does, to that inventory.
struct Sharing {
    Entity ped;
    // The id the ped's object held when the sharing was set up; a later change of that id isn't
    // followed.
    uint32_t objectId = 0;
    size_t inventory = 0;
};

using Collector = void (*)(const uint64_t* context, uint64_t itemWord, uint32_t extra, uint16_t index);

struct State {
    unsigned char* image = nullptr;
    std::array<Inventory, kInventories> inventories;
    std::vector<Sharing> sharing;
    // kInventories means no slot, here as in the slotOf functions, so a slot has to be compared
    // with it before it is used as an index.
    size_t playerInventory = kInventories;
    alignas(16) unsigned char playerRecord[0x100] = {};
    alignas(16) unsigned char lookups[SIM_CASH_KINDS][0x20] = {};
    uint32_t counter = 0;
    // Frames from an accepted payment to its cash; a negative number means that the counter moves
    // and the cash doesn't come.
    int paymentFrames = 3;
    bool paymentRefused = false;
    std::vector<Payment> payments;
    // A value of 0 or more replaces the kind's sum in the getters, so a reported 0 is a real
    // answer and -1 turns the replacement off.
    int64_t reported[SIM_CASH_KINDS] = {-1, -1, -1};
    int hudMessages = 0;
    int64_t lastHud[4] = {};
    bool nativesRefused = false;
};
State state;
// The items' pages, made once and kept: the game's heap lives as long as the process.
unsigned char* itemPages = nullptr;

// Pages run by slot, then kind, then index, so slot 1, kind 2, index 3 is page (1 * 3 + 2) * 12 +
// 3 = 63, at offset 0x3F000. The block is made on the first call; if that fails the answer is
// null, which inventoryFor turns into having no inventory.
Item* itemPage(size_t inventory, int kind, size_t index) {
    if (!itemPages)
        itemPages = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, kItemPages * kPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!itemPages) return nullptr;
    const size_t page = (inventory * SIM_CASH_KINDS + static_cast<size_t>(kind)) * kMostItems + index;
    return reinterpret_cast<Item*>(itemPages + page * kPageSize);
}

// Gives write access back to the whole block. Without it a page made read-only would outlast a
// reset, and the next writeItem to it would fault.
void unprotectItemPages() {
    DWORD previous = 0;
    if (itemPages) VirtualProtect(itemPages, kItemPages * kPageSize, PAGE_READWRITE, &previous);
}

// ---- finding things ------------------------------------------------------------------------------

size_t slotOfOwner(Entity ped) {
    // Sharing is looked at before ownership, so a ped that shares a wallet is led to the shared
    // one even when it also owns a slot. With several entries for one ped the earliest wins.
    for (const Sharing& shared : state.sharing)
        if (shared.ped == ped) return shared.inventory;
    for (size_t i = 0; i < kInventories; ++i)
        if (state.inventories[i].live && state.inventories[i].owner == ped) return i;
    return kInventories;
}

size_t slotOfId(uint32_t id) {
    for (size_t i = 0; i < kInventories; ++i)
        if (state.inventories[i].live && state.inventories[i].id == id) return i;
    return kInventories;
}

// The inventory the game's lookup finds for the id a ped's object holds: its own, or the one it shares.
size_t slotOfObjectId(uint32_t id) {
    // Here the owner goes first, the reverse of slotOfOwner: an id that belongs to a live
    // inventory finds that one, and the sharing list serves ids without one. The test on id keeps
    // an object id of 0 from matching a sharing ped that has none.
    const size_t own = slotOfId(id);
    if (own < kInventories) return own;
    for (const Sharing& shared : state.sharing)
        if (id && shared.objectId == id) return shared.inventory;
    return kInventories;
}

size_t slotOfObject(uint64_t object) {
    for (size_t i = 0; i < kInventories; ++i)
        if (state.inventories[i].live && addressOf(state.inventories[i].object) == object) return i;
    return kInventories;
}

int64_t stackOf(const Item& item) { return get<int64_t>(item.object + kItemStack); }

// Adds the stacks as they are without looking at the items' tags, so an item whose tag was changed
// still counts in the getters.
int64_t itemSum(const Inventory& inventory, int kind) {
    int64_t sum = 0;
    for (size_t i = 0; i < inventory.count[kind]; ++i) sum += stackOf(*inventory.items[kind][i]);
    return sum;
}

// What the game's getter of a kind answers for the player: the items' sum, or the amount a test made
// it keep reporting.
int64_t balanceOf(int kind) {
    if (state.reported[kind] >= 0) return state.reported[kind];
    if (state.playerInventory >= kInventories) return 0;
    return itemSum(state.inventories[state.playerInventory], kind);
}

// Builds the item from zero: stack, pointer to the definition on the same page, tag in that
// definition. This also undoes a tag set through sim_setWalletItemTag.
void writeItem(Item& item, int64_t stack, uint32_t tag) {
    std::memset(item.object, 0, sizeof item.object);
    std::memset(item.definition, 0, sizeof item.definition);
    put(item.object + kItemStack, stack);
    put(item.object + kItemDefinition, addressOf(item.definition));
    put(item.definition + kDefinitionTag, tag);
}

void setStacks(Inventory& inventory, int kind, const int64_t* stacks, size_t count) {
    // Stacks past the twelfth are dropped. With a count of 0 the stacks pointer isn't read, so it
    // may be null then.
    inventory.count[kind] = std::min(count, kMostItems);
    for (size_t i = 0; i < inventory.count[kind]; ++i) writeItem(*inventory.items[kind][i], stacks[i], kCashTag);
}

// The ped's inventory, made when it has none: its id is the one the game keeps in the ped's object.
size_t inventoryFor(Entity ped) {
    const size_t found = slotOfOwner(ped);
    if (found < kInventories) return found;
    const uint32_t id = metaped_sim::inventoryIdOf(ped);
    if (!id) return kInventories;
    for (size_t i = 0; i < kInventories; ++i) {
        Inventory& inventory = state.inventories[i];
        if (inventory.live) continue;
        // Clears what an earlier try left in the slot. The handle and the component's address are
        // written afterwards because they depend on the slot: slot 2 gets handle id 0x00A70003 and
        // a handle word ending in 2.
        inventory = Inventory{};
        inventory.live = true;
        inventory.owner = ped;
        inventory.id = id;
        std::memset(inventory.object, 0, sizeof inventory.object);
        std::memset(inventory.walletComponent, 0, sizeof inventory.walletComponent);
        put(inventory.object + kInventoryHandleId, kFirstHandleId + static_cast<uint32_t>(i));
        put(inventory.object + kInventoryHandleWord, kHandleWordBase + i);
        put(inventory.object + kInventoryWallet, addressOf(inventory.walletComponent));
        for (int kind = 0; kind < SIM_CASH_KINDS; ++kind)
            for (size_t n = 0; n < kMostItems; ++n) inventory.items[kind][n] = itemPage(i, kind, n);
        // The pages come from one allocation, so the first pointer tells for the rest. On failure
        // the slot is given back, and the caller sees the same answer as when the slots are full.
        if (!inventory.items[0][0]) inventory.live = false;
        return inventory.live ? i : kInventories;
    }
    return kInventories;
}

// Puts the id of the player's inventory in the record, or 0 when there is none. It has to follow a
// change of playerInventory, or readers of the record would find the former id.
void writePlayerRecord() {
    const uint32_t id = state.playerInventory < kInventories ? state.inventories[state.playerInventory].id : 0;
    put(state.playerRecord + kRecordInventoryId, id);
}

// Copies the record's address and the counter into the image. The image's counter is a copy of
// state.counter, so a change there shows only after this runs; before layOut has succeeded there
// is no image and nothing is written.
void writeWords() {
    if (!state.image) return;
    put(state.image + kPlayerRecordWord, addressOf(state.playerRecord));
    put(state.image + kPaymentCounterWord, state.counter);
}

// The game's own takings from the player's wallet: from the first item on, an emptied item gone.
void spend(Inventory& inventory, int64_t amount) {
    auto& items = inventory.items[SIM_CASH_WALLET];
    size_t& count = inventory.count[SIM_CASH_WALLET];
    while (amount > 0 && count > 0) {
        const int64_t stack = stackOf(*items[0]);
        const int64_t taken = std::min(stack, amount);
        amount -= taken;
        put(items[0]->object + kItemStack, stack - taken);
        if (stack - taken > 0) break;
        // The pages stay where they are and the stacks move down one index. Going upwards reads a
        // stack before its page is overwritten; the other direction would spread the last stack
        // over the others.
        for (size_t i = 1; i < count; ++i) writeItem(*items[i - 1], stackOf(*items[i]), kCashTag);
        --count;
    }
}

// Cash joins the first stack, so a payment doesn't add an item to a wallet that has one. An empty
// wallet gets its item built anew, since the page may still hold the remains of a spent one.
void receive(Inventory& inventory, int64_t amount) {
    auto& items = inventory.items[SIM_CASH_WALLET];
    size_t& count = inventory.count[SIM_CASH_WALLET];
    if (count == 0) {
        writeItem(*items[0], amount, kCashTag);
        count = 1;
        return;
    }
    put(items[0]->object + kItemStack, stackOf(*items[0]) + amount);
}

// ---- routine handlers ----------------------------------------------------------------------------

int64_t cashBalance() {
    game_image::enterRoutine(SIM_ROUTINE_CASH_BALANCE);
    return balanceOf(SIM_CASH_WALLET);
}
int64_t bankBalance() {
    game_image::enterRoutine(SIM_ROUTINE_BANK_BALANCE);
    return balanceOf(SIM_CASH_BANK);
}
int64_t stashBalance() {
    game_image::enterRoutine(SIM_ROUTINE_STASH_BALANCE);
    return balanceOf(SIM_CASH_STASH);
}
// Adds the three answers of balanceOf rather than the items, so an amount set by
// sim_setWalletBalanceReported goes into the total too.
int64_t totalBalance() {
    game_image::enterRoutine(SIM_ROUTINE_TOTAL_BALANCE);
    return balanceOf(SIM_CASH_WALLET) + balanceOf(SIM_CASH_BANK) + balanceOf(SIM_CASH_STASH);
}

void hudMessage(int64_t total, int64_t cash, int64_t stash, int64_t bank) {
    game_image::enterRoutine(SIM_ROUTINE_HUD_MONEY_MESSAGE);
    ++state.hudMessages;
    const int64_t message[4] = {total, cash, stash, bank};
    std::copy(message, message + 4, state.lastHud);
}

// Both words must belong to the same live inventory; an id from one slot with the word of another
// answers 0.
uint64_t handleCheck(uint32_t id, uint64_t word) {
    game_image::enterRoutine(SIM_ROUTINE_INVENTORY_HANDLE_CHECK);
    for (const Inventory& inventory : state.inventories)
        if (inventory.live && get<uint32_t>(inventory.object + kInventoryHandleId) == id &&
            get<uint64_t>(inventory.object + kInventoryHandleWord) == word)
            return 1;
    return 0;
}

// Hands out the address of the kind's lookup area. Its contents don't matter here: walk recognises
// the kind by the address alone. An unknown key gives 0, with which walk visits nothing.
uint64_t lookup(uint32_t key) {
    game_image::enterRoutine(SIM_ROUTINE_CASH_LOOKUP);
    for (int kind = 0; kind < SIM_CASH_KINDS; ++kind)
        if (kKindKeys[kind] == key) return addressOf(state.lookups[kind]);
    return 0;
}

// The walk visits the kind's items through the first helper of its context and hands each to the
// collector; with helpers that aren't the image's own it would go astray, and here it visits nothing.
void walk(uint64_t object, uint64_t lookedUp, const uint64_t* context) {
    game_image::enterRoutine(SIM_ROUTINE_INVENTORY_WALK);
    const size_t slot = slotOfObject(object);
    if (slot >= kInventories || !context || !state.image) return;
    // The expected addresses are the image's base plus the routine's offset, so a context filled
    // before the image was laid out at another base is turned away before a pointer from it is
    // called.
    if (context[kContextHelperA] != addressOf(state.image + SIM_ROUTINE_WALK_HELPER_A) ||
        context[kContextHelperB] != addressOf(state.image + SIM_ROUTINE_WALK_HELPER_B))
        return;
    const Collector collect = reinterpret_cast<Collector>(context[kContextCollector]);
    const auto visit = reinterpret_cast<void (*)()>(context[kContextHelperA]);
    Inventory& inventory = state.inventories[slot];
    for (int kind = 0; kind < SIM_CASH_KINDS; ++kind) {
        if (lookedUp != addressOf(state.lookups[kind])) continue;
        for (size_t i = 0; i < inventory.count[kind]; ++i) {
            visit();
            // The row's address, the kind's key and the index are what itemAccessor needs to find
            // the item again. The collector gets no item pointer, and the context is passed on so
            // that it can reach its own data.
            collect(context, addressOf(inventory.items[kind].data()), kKindKeys[kind], static_cast<uint16_t>(i));
        }
    }
}

// Resolves what walk gave the collector: row address, key and index must agree, and the index is
// held against the present count, so an item spent since the walk gives 0. The tag tested is the
// caller's; the item's own tag stays for the caller to read through the definition pointer.
uint64_t itemAccessor(uint64_t itemWord, uint16_t index, uint32_t tag, uint32_t extra) {
    game_image::enterRoutine(SIM_ROUTINE_ITEM_ACCESSOR);
    if (tag != kCashTag) return 0;
    for (Inventory& inventory : state.inventories) {
        if (!inventory.live) continue;
        for (int kind = 0; kind < SIM_CASH_KINDS; ++kind)
            if (addressOf(inventory.items[kind].data()) == itemWord && extra == kKindKeys[kind] &&
                index < inventory.count[kind])
                return addressOf(inventory.items[kind][index]->object);
    }
    return 0;
}

void walkHelper() { game_image::enterRoutine(SIM_ROUTINE_WALK_HELPER_A); }

// Goes by the id in the ped's object, so a sharing ped's id leads to the other ped's inventory
// object. An unknown id gives 0.
uint64_t inventoryById(uint32_t id) {
    game_image::enterRoutine(SIM_ROUTINE_INVENTORY_BY_ID);
    const size_t slot = slotOfObjectId(id);
    return slot < kInventories ? addressOf(state.inventories[slot].object) : 0;
}

// Sums the wallet's items directly, so an amount set for the getters doesn't show here. An unknown
// object counts as 0 cash, and out may be null.
int64_t characterCash(uint64_t object, int64_t* out) {
    game_image::enterRoutine(SIM_ROUTINE_CHARACTER_CASH);
    const size_t slot = slotOfObject(object);
    const int64_t cash = slot < kInventories ? itemSum(state.inventories[slot], SIM_CASH_WALLET) : 0;
    if (out) *out = cash;
    return cash;
}

void payment(uint64_t walletComponent, uint32_t* counter, uint32_t tag, int64_t amount, uint32_t kind, uint8_t*) {
    game_image::enterRoutine(SIM_ROUTINE_PAYMENT);
    size_t slot = kInventories;
    for (size_t i = 0; i < kInventories; ++i)
        if (state.inventories[i].live && addressOf(state.inventories[i].walletComponent) == walletComponent) slot = i;
    // A payment turned away leaves the counter and the queue as they were, so an unmoved counter
    // is the caller's sign of it.
    if (slot >= kInventories || state.paymentRefused || tag != kCashTag || kind != kPaymentKind || amount < 1) return;
    // The counter moves at once, in the image and through the caller's pointer, while the cash
    // waits. A caller that takes the moved counter for arrived cash would read the old balance.
    ++state.counter;
    writeWords();
    if (counter) *counter = state.counter;
    // With 3 frames, a payment made at frame 100 is due at 103. With 0 it is due at once but still
    // waits for the next beginFrame.
    if (state.paymentFrames >= 0)
        state.payments.push_back(
            Payment{slot, amount, scripts::frameIndex() + static_cast<uint64_t>(state.paymentFrames)});
}

// Pairs each routine's place in the image with its handler; layOut writes the jumps. The casts
// drop the handlers' types, so a signature that differs from the one callers use goes unnoticed by
// the compiler.
const game_image::JumpStub kStubs[] = {
    {SIM_ROUTINE_CASH_BALANCE, reinterpret_cast<const void*>(cashBalance)},
    {SIM_ROUTINE_BANK_BALANCE, reinterpret_cast<const void*>(bankBalance)},
    {SIM_ROUTINE_STASH_BALANCE, reinterpret_cast<const void*>(stashBalance)},
    {SIM_ROUTINE_TOTAL_BALANCE, reinterpret_cast<const void*>(totalBalance)},
    {SIM_ROUTINE_HUD_MONEY_MESSAGE, reinterpret_cast<const void*>(hudMessage)},
    {SIM_ROUTINE_INVENTORY_HANDLE_CHECK, reinterpret_cast<const void*>(handleCheck)},
    {SIM_ROUTINE_CASH_LOOKUP, reinterpret_cast<const void*>(lookup)},
    {SIM_ROUTINE_INVENTORY_WALK, reinterpret_cast<const void*>(walk)},
    {SIM_ROUTINE_ITEM_ACCESSOR, reinterpret_cast<const void*>(itemAccessor)},
    {SIM_ROUTINE_WALK_HELPER_A, reinterpret_cast<const void*>(walkHelper)},
    {SIM_ROUTINE_INVENTORY_BY_ID, reinterpret_cast<const void*>(inventoryById)},
    {SIM_ROUTINE_CHARACTER_CASH, reinterpret_cast<const void*>(characterCash)},
    {SIM_ROUTINE_PAYMENT, reinterpret_cast<const void*>(payment)},
};

// ---- natives -------------------------------------------------------------------------------------

constexpr uint64_t kInventoryIdNative = 0x5C09919CEC2DCB5DULL;
constexpr uint64_t kFirstItemNative = 0xE7A37576779202C1ULL;
constexpr uint64_t kItemRecordNative = 0x3B546F7668FF1710ULL;

// Takes an argument word as a pointer. It may be null, which the natives here test before reading
// or writing.
unsigned char* areaAt(const uint64_t* args, int count, int at) {
    return reinterpret_cast<unsigned char*>(natives::wordAt(args, count, at));
}

void inventoryIdNative(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = natives::entityAt(args, count, 0);
    const size_t slot = slotOfOwner(ped);
    const uint32_t elsewhere = wardrobe_sim::inventoryIdOf(ped);
    // Refusal goes first, then the wallet's slot, then the wardrobe's id. Since the slot comes
    // from slotOfOwner, a sharing ped gets the id of the inventory it shares.
    natives::answer32(result, state.nativesRefused ? kNoInventory : slot < kInventories ? state.inventories[slot].id : elsewhere);
}

// The query names the inventory's first wallet item in the found area: the inventory id and the index.
void firstItemNative(const uint64_t* args, int count, uint64_t* result) {
    // Queries for types other than cash go to the wardrobe, which declines only when it has no
    // tree for the id. Such a query then falls through and fails the cash tests below, so it is
    // answered 0.
    if (!state.nativesRefused && natives::u32At(args, count, 2) != kCashTag && wardrobe_sim::firstItem(args, count, result))
        return;
    const size_t slot = slotOfId(natives::u32At(args, count, 0));
    unsigned char* found = areaAt(args, count, 4);
    const bool has = !state.nativesRefused && slot < kInventories && found &&
                     natives::u32At(args, count, 2) == kCashTag && natives::u32At(args, count, 3) == kNativeCashKind &&
                     state.inventories[slot].count[SIM_CASH_WALLET] > 0;
    if (has) {
        // The area's 16 bytes are the id widened to 64 bits and the item's index, always 0 here.
        // itemRecordNative reads them back in the same form.
        put(found, static_cast<uint64_t>(state.inventories[slot].id));
        put(found + 8, uint64_t{0});
    }
    natives::answer32(result, has ? 1 : 0);
}

void itemRecordNative(const uint64_t* args, int count, uint64_t* result) {
    // The wardrobe may go first because it takes only areas whose top byte is its own tag. A
    // wallet area starts with a 32-bit id, so that byte is 0 and the call comes on to the code
    // below.
    if (!state.nativesRefused && wardrobe_sim::itemRecord(args, count, result)) return;
    const size_t slot = slotOfId(natives::u32At(args, count, 0));
    const unsigned char* found = areaAt(args, count, 1);
    unsigned char* record = areaAt(args, count, 2);
    // The id argument and the id in the area must agree, and the index must still be below the
    // count. The area's first word is compared as 64 bits, so stray upper bits make it fail.
    const bool has = !state.nativesRefused && slot < kInventories && found && record &&
                     get<uint64_t>(found) == state.inventories[slot].id &&
                     get<uint64_t>(found + 8) < state.inventories[slot].count[SIM_CASH_WALLET];
    if (has) {
        const Item& item = *state.inventories[slot].items[SIM_CASH_WALLET][get<uint64_t>(found + 8)];
        // Writes 32 bits at byte 48 and leaves the rest of the caller's record as it was.
        put(record + kNativeRecordAmount, static_cast<uint32_t>(stackOf(item)));
    }
    natives::answer32(result, has ? 1 : 0);
}

}  // namespace

namespace wallet_sim {

// ---- laying out ----------------------------------------------------------------------------------

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    // The image stays unset until both data pages are there. If a commit fails, writeWords and
    // walk see no image and do nothing, rather than touch memory that isn't committed.
    state.image = nullptr;
    if (!base) return;
    game_image::writeJumpStubs(base, sizeOfImage, kStubs, std::size(kStubs));
    // The empty routine the walk is handed lies in the image's first pages, which stay writable for the
    // header's sake; as the game's code there, it is executable too.
    DWORD previous = 0;
    // The mask rounds the offset down to its page start, as 0x1234 would become 0x1000.
    VirtualProtect(base + (SIM_ROUTINE_WALK_HELPER_B & ~(kPageSize - 1)), kPageSize, PAGE_EXECUTE_READWRITE,
                   &previous);
    std::vector<uint32_t> dataPages;
    if (!game_image::commitPage(base, sizeOfImage, kPlayerRecordWord, &dataPages) ||
        !game_image::commitPage(base, sizeOfImage, kPaymentCounterWord, &dataPages))
        return;
    state.image = base;
    writeWords();
}

// Hands out the payments whose frame has come, in the order they were made, and keeps the others.
// The test is on "later than now", so a payment whose exact frame was skipped is still delivered
// at the next call.
void beginFrame() {
    const uint64_t frame = scripts::frameIndex();
    std::vector<Payment> waiting;
    for (const Payment& due : state.payments) {
        if (due.dueFrame > frame) {
            waiting.push_back(due);
            continue;
        }
        if (state.inventories[due.inventory].live) receive(state.inventories[due.inventory], due.amount);
    }
    state.payments = waiting;
}

void registerNatives() {
    natives::add(kInventoryIdNative, 2, inventoryIdNative);
    natives::add(kFirstItemNative, 5, firstItemNative);
    natives::add(kItemRecordNative, 4, itemRecordNative);
}

// Answers 0 for a ped without a wallet, where the native answers through the wardrobe. A sharing
// ped gets the shared inventory's id.
uint32_t inventoryIdOf(Entity ped) {
    const size_t slot = slotOfOwner(ped);
    return slot < kInventories ? state.inventories[slot].id : 0;
}

bool hasInventory(uint32_t id) { return id && slotOfId(id) < kInventories; }

// Gives the ped the inventory was made for, not those sharing it; an id of 0 or an unknown one
// gives an empty Entity.
Entity inventoryOwner(uint32_t id) {
    const size_t slot = id ? slotOfId(id) : kInventories;
    return slot < kInventories ? state.inventories[slot].owner : Entity{};
}

// Puts the whole state back to its defaults but keeps the image, which is laid out separately. The
// item pages lie outside State and stay allocated. The two writes at the end are needed because
// the image would otherwise keep the old counter and the record would hold id 0 without the
// inventory id being written anew.
void reset() {
    unprotectItemPages();
    unsigned char* const image = state.image;
    state = State{};
    state.image = image;
    writePlayerRecord();
    writeWords();
}

}  // namespace wallet_sim

// ---- controls ------------------------------------------------------------------------------------

namespace {

// An empty Entity stands for the player throughout the controls that call this.
Entity pedOrPlayer(Entity ped) { return ped == Entity{} ? world::player() : ped; }

}  // namespace

SIM_API int sim_setWalletStacks(Entity ped, int kind, const int64_t* stacks, int count) {
    if (kind < 0 || kind >= SIM_CASH_KINDS || count < 0) return 0;
    // Noted before the empty ped is replaced: only a call with an empty Entity makes the slot the
    // player's. Passing the player's own entity fills the stacks but leaves playerInventory alone,
    // and without it the getters answer 0 unless an amount is set for them.
    const bool player = ped == Entity{};
    const size_t slot = inventoryFor(pedOrPlayer(ped));
    if (slot >= kInventories) return 0;
    setStacks(state.inventories[slot], kind, stacks, static_cast<size_t>(count));
    if (player) {
        state.playerInventory = slot;
        writePlayerRecord();
    }
    return 1;
}
// Writes at most max stacks but returns the full count, so a caller can tell that its array was
// too short.
SIM_API int sim_walletStacks(Entity ped, int kind, int64_t* out, int max) {
    const size_t slot = slotOfOwner(pedOrPlayer(ped));
    if (kind < 0 || kind >= SIM_CASH_KINDS || slot >= kInventories) return 0;
    const Inventory& inventory = state.inventories[slot];
    for (size_t i = 0; i < inventory.count[kind] && static_cast<int>(i) < max; ++i)
        out[i] = stackOf(*inventory.items[kind][i]);
    return static_cast<int>(inventory.count[kind]);
}
SIM_API void sim_setWalletItemTag(Entity ped, int kind, int index, uint32_t tag) {
    const size_t slot = slotOfOwner(pedOrPlayer(ped));
    if (kind < 0 || kind >= SIM_CASH_KINDS || slot >= kInventories || index < 0 ||
        static_cast<size_t>(index) >= state.inventories[slot].count[kind])
        return;
    put(state.inventories[slot].items[kind][static_cast<size_t>(index)]->definition + kDefinitionTag, tag);
}
// The pointer belongs to the index, not to the money: after spend empties the first item, the same
// address holds the stack that moved down.
SIM_API void* sim_walletItemAt(Entity ped, int kind, int index) {
    const size_t slot = slotOfOwner(pedOrPlayer(ped));
    if (kind < 0 || kind >= SIM_CASH_KINDS || slot >= kInventories || index < 0 ||
        static_cast<size_t>(index) >= state.inventories[slot].count[kind])
        return nullptr;
    return state.inventories[slot].items[kind][static_cast<size_t>(index)]->object;
}
// The word is handed over with the value it has now. A kept of 0, or an index without an item,
// passes null instead.
SIM_API void sim_setWalletStackKept(Entity ped, int kind, int index, int kept) {
    unsigned char* item = static_cast<unsigned char*>(sim_walletItemAt(ped, kind, index));
    game_image::keepWordAfterQuery(kept && item ? item + kItemStack : nullptr,
                                   item ? get<int64_t>(item + kItemStack) : 0);
}
// The other ped must already have an inventory, since none is made here; otherwise the call does
// nothing. Only the second argument may be empty to mean the player.
SIM_API void sim_shareInventory(Entity ped, Entity with) {
    const size_t slot = slotOfOwner(pedOrPlayer(with));
    if (slot < kInventories) state.sharing.push_back(Sharing{ped, metaped_sim::inventoryIdOf(ped), slot});
}
// Applies to payments made from now on; those already queued keep their due frame.
SIM_API void sim_setWalletPayment(int frames, int refused) {
    state.paymentFrames = frames;
    state.paymentRefused = refused != 0;
}
SIM_API uint32_t sim_walletPaymentCounter() { return state.counter; }
// The four amounts come in the order total, cash, stash, bank, and are zeros before the first
// message. A null last asks for the number of messages alone.
SIM_API int sim_walletHudMessages(int64_t last[4]) {
    if (last) std::copy(state.lastHud, state.lastHud + 4, last);
    return state.hudMessages;
}
SIM_API void sim_spendWalletCash(int64_t amount) {
    if (state.playerInventory < kInventories) spend(state.inventories[state.playerInventory], amount);
}
// A negative amount lets the getter go back to the items' sum.
SIM_API void sim_setWalletBalanceReported(int kind, int64_t amount) {
    if (kind >= 0 && kind < SIM_CASH_KINDS) state.reported[kind] = amount;
}
SIM_API void sim_setInventoryNativesRefused(int refused) { state.nativesRefused = refused != 0; }
