// The wallet. Sections: state and numbers; guarded calls and pages; binding; the player's inventory
// and its walk; changing a kind's stacks; paying a character; the operations.
#include "player/wallet.h"

// Index: state and numbers; guarded calls and pages; binding; the player's inventory and its walk;
// changing a kind's stacks; paying a character; the operations.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/guard.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/story.h"

namespace {

// ---- state and numbers -------------------------------------------------------------------------

// The module binds to 1.0.2.1 alone, so its numbers are that build's.
const engine::WalletNumbers& numbers() { return engine::build1021().wallet; }

constexpr int64_t kMostStack = 1000000000000LL;  // a larger stack is no cash item of this build
// A character's cash above this is taken as a wrong answer from the getter: it stops a payment
// before it starts and is passed over while waiting for one.
constexpr int64_t kMostCharacterCash = 2000000000LL;
// Sizes Walk's items and the old, wanted and written arrays that share their index, so one index
// is valid in all of them.
constexpr size_t kMostItems = 8;
// With kPollMs this gives a payment up to 15 x 100 ms, or 1.5 seconds, to show in the balance.
constexpr int kPaymentPolls = 15;
constexpr DWORD kPollMs = 100;

struct KindRow {
    const char* word;
    int64_t limit;
};
// Indexed by CashKind, so the order must stay wallet, bank, stash, as in changeCash's getter table
// and the build's kindKeys.
constexpr KindRow kKinds[] = {{"wallet", wallet::kWalletLimit}, {"bank", wallet::kBankLimit},
                              {"stash", wallet::kBankLimit}};

// Marks an English text that its caller translates where it is shown: tools/make-en-locale finds the
// texts by this name.
constexpr const char* tr(const char* english) { return english; }

// Indexed by the Status value: a new status needs its text at the same place, and statusText
// answers "?" past the end.
constexpr const char* kStatusTexts[] = {
    tr("ok"),
    tr("not available on this game build"),
    tr("no player character right now"),
    tr("the inventory isn't ready yet"),
    tr("no cash item in your wallet (it's empty at $0): use Add Cash first, it works from $0"),
    tr("that amount can't be applied (it has to leave at least $1)"),
    tr("already full (the wallet holds at most $20,000)"),
    tr("the game code faulted; cash editing is off until you restart"),
    tr("this character has no wallet of its own"),
    tr("the game didn't take the payment"),
    tr("the game took the payment, but the balance didn't go up in time"),
    tr("the game didn't keep the new amount, so the old one was put back"),
};

using GetterFn = int64_t (*)();
using HudMessageFn = void (*)(int64_t total, int64_t cash, int64_t stash, int64_t bank);
using HandleCheckFn = uint64_t (*)(uint32_t id, uint64_t word);
using LookupFn = uint64_t (*)(uint32_t key);
using WalkFn = void (*)(uint64_t inventory, uint64_t lookedUp, uint64_t* context);
using AccessorFn = uint64_t (*)(uint64_t itemWord, uint16_t index, uint32_t tag, uint32_t extra);
using InventoryByIdFn = uint64_t (*)(uint32_t id);
using PedObjectFn = uint64_t (*)(const Entity* ped);
using CharacterCashFn = int64_t (*)(uint64_t inventory, int64_t* out);
using PaymentFn = void (*)(uint64_t walletComponent, uint32_t* counter, uint32_t tag, int64_t amount, uint32_t kind,
                           uint8_t* flag);

// The items one walk collected: the collector (called by the game's walk) adds to it.
struct Walk {
    // Travels with the walk because the collector is a plain function that the game calls, and it
    // reaches our data through the context alone.
    uint64_t accessor = 0;
    uint32_t count = 0;
    // Addresses of the game's own items, good for the operation that walked them. Walk again
    // instead of keeping them.
    uint64_t items[kMostItems] = {};
};

// What identifies one inventory. An address of 0 means that it wasn't fully read, and the other
// fields may then be partly filled.
struct InventoryRef {
    uint64_t address = 0;
    uint64_t handleWord = 0;
    uint64_t walletComponent = 0;
    uint32_t handleId = 0;
};

// The bindings hold for the game process (its image at one base); both scripts share them, and they
// run in turn. A fault switches the wallet's binding off; the payment path's rests on it.
struct State {
    image_binding::Binding binding{"wallet"};
    image_binding::Binding payment{"wallet: payment"};
};
State state;
// The second enrolment runs when the first answers true, because && stops at a false.
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding) && image_binding::enrol(state.payment);

// Filled in by a successful bind, so the code below relies on its caller having passed bound()
// first.
uint64_t base() { return state.binding.base; }
bool faulted() { return state.binding.faulted; }

// ---- guarded calls and pages -------------------------------------------------------------------

template <typename Fn>
Fn routine(uint32_t offset) {
    return image_binding::routineAt<Fn>(base(), offset);
}

// A fault in game code may have left the game's objects half changed: off until the game restarts.
wallet::Status switchOff(const char* step) {
    if (image_binding::switchOff(state.binding, tr("switched off after a fault")))
        util::log("wallet: %s faulted; cash editing is off for this session", step);
    // Returned from here so that a caller can switch off and report in one statement.
    return wallet::kFaulted;
}

bool usable(uint64_t address, uint64_t length) {
    // The second test refuses a length of 0 and a range that wraps past the top of the address
    // space.
    return address >= guard::kLowestAddress && address + length > address;
}


// False means the call faulted, and the result is then 0. Whether that switches the wallet off is
// left to the caller: changeCash does so before a write, readBack doesn't after one.
bool callGetter(uint32_t offset, int64_t* out) {
    *out = 0;
    const GetterFn getter = routine<GetterFn>(offset);
    int64_t value = 0;
    // The answer goes into a local first, so the caller's value changes after the guarded call has
    // completed.
    if (!guard::run([&] { value = getter(); })) return false;
    *out = value;
    return true;
}

// The four balances read back: false (cash -1, the rest 0) when a getter failed; not a fault step.
bool readBack(int64_t out[4]) {
    const engine::WalletNumbers& n = numbers();
    // Fixes the order of the four results used throughout: cash, bank, stash, total.
    const uint32_t getters[] = {n.cashBalanceRoutine, n.bankBalanceRoutine, n.stashBalanceRoutine,
                                n.totalBalanceRoutine};
    for (int i = 0; i < 4; ++i) {
        if (callGetter(getters[i], &out[i])) continue;
        // The -1 marks the whole set as unread, since a part of the balances would give a
        // misleading total in the log.
        out[0] = -1;
        std::fill(out + 1, out + 4, 0);
        return false;
    }
    return true;
}

bool postHudMessage(const int64_t balances[4]) {
    const HudMessageFn post = routine<HudMessageFn>(numbers().hudMessageRoutine);
    // The routine takes total, cash, stash, bank, which isn't the array's order: balances of 500,
    // 9000, 200 and 9700 are posted as 9700, 500, 200, 9000.
    return guard::run([&] { post(balances[3], balances[0], balances[2], balances[1]); });
}

bool writeStack(uint64_t item, int64_t stack) {
    // Volatile keeps the store a real one, made inside the guard, where a fault can be caught.
    volatile int64_t* const target = reinterpret_cast<volatile int64_t*>(item + numbers().itemStack);
    return guard::run([target, stack] { *target = stack; });
}

// ---- binding -----------------------------------------------------------------------------------

bool decideBinding(uint64_t base, std::string* reason) {
    // The image's header is compared before the code bytes, so the offsets in the checks are used
    // on an image that has passed the first test.
    if (!image_binding::headerMatches(base, reason)) return false;
    uint32_t failedAt = 0;
    if (!image_binding::checksMatch(base, numbers().checks, &failedAt)) {
        *reason = util::format("the game's code at %08X isn't the expected one", failedAt);
        util::log("wallet: locked: the bytes at RVA %08X don't match", failedAt);
        return false;
    }
    util::log("wallet: bound (image %llX)", static_cast<unsigned long long>(base));
    return true;
}

// The one way in for the operations: until it answers true, the base and every routine offset are
// meaningless.
bool bound() { return image_binding::bind(state.binding, decideBinding); }

// ---- the player's inventory and its walk -------------------------------------------------------

// The collector the game's walk calls for each item it visits: the item accessor gives the cash item
// of that index, kept while there is room.
void collectItem(const uint64_t* context, uint64_t itemWord, uint32_t extra, uint16_t index) {
    // The slot holds the Walk that walkInventory put there. This runs within that function's
    // guard, so a fault here surfaces as its result 7.
    Walk* walk = reinterpret_cast<Walk*>(context[numbers().contextWalk]);
    // Items beyond the array's room are passed over, and the game's walk is left to run to its
    // end.
    if (walk->count >= kMostItems) return;
    const AccessorFn accessor = reinterpret_cast<AccessorFn>(walk->accessor);
    const uint64_t item = accessor(itemWord, index, numbers().cashTag, extra);
    if (item) walk->items[walk->count++] = item;
}

// The player's inventory through the player record: false when the call faulted (then switched off).
bool playerInventory(uint64_t* inventory) {
    *inventory = 0;
    const engine::WalletNumbers& n = numbers();
    uint64_t record = 0;
    uint32_t id = 0;
    // A missing record is no fault: the result is true with an inventory of 0, which the callers
    // report as kNoPlayer.
    if (!memory::readValue(base() + n.playerRecordWord, &record) || !record ||
        !memory::readValue(record + n.recordInventoryId, &id))
        return true;
    const InventoryByIdFn byId = routine<InventoryByIdFn>(n.inventoryByIdRoutine);
    uint64_t found = 0;
    if (!guard::run([&] { found = byId(id); })) {
        // Switched off here, so callers just return kFaulted on false and don't log a second time.
        switchOff("finding the player's inventory");
        return false;
    }
    *inventory = found;
    return true;
}

// The kind's cash items of the inventory into walk: 0, 1 (the handle check refused), 2 (the lookup
// knows no such key) or 7 (faulted).
int walkInventory(uint64_t inventory, wallet::CashKind kind, Walk* walk) {
    const engine::WalletNumbers& n = numbers();
    uint32_t handleId = 0;
    uint64_t handleWord = 0;
    // The id and word form the handle that the game's own check tests below, before the
    // inventory's address is used in a walk.
    if (!memory::readValue(inventory + n.inventoryHandleId, &handleId) ||
        !memory::readValue(inventory + n.inventoryHandleWord, &handleWord))
        return 1;
    walk->accessor = base() + n.itemAccessorRoutine;
    // Zero-filled, with just the four slots below set. It must outlive the walk, which gets a
    // pointer to its data.
    std::vector<uint64_t> context(n.walkContextWords, 0);
    context[n.contextWalk] = reinterpret_cast<uint64_t>(walk);
    context[n.contextCollector] = reinterpret_cast<uint64_t>(&collectItem);
    context[n.contextHelperA] = base() + n.walkHelperA;
    context[n.contextHelperB] = base() + n.walkHelperB;
    const HandleCheckFn handleCheck = routine<HandleCheckFn>(n.handleCheckRoutine);
    const LookupFn lookup = routine<LookupFn>(n.lookupRoutine);
    const WalkFn walkItems = routine<WalkFn>(n.walkRoutine);
    const uint32_t key = n.kindKeys[kind];
    int result = 0;
    // One guard covers the check, the lookup, the walk and the collector's calls. The returns
    // inside leave the lambda alone, so the reason is carried out in result.
    if (!guard::run([&] {
            // The check comes first because an inventory address can be stale. Refused, nothing is
            // walked and the caller reports kNotReady.
            if (!handleCheck(handleId, handleWord)) {
                result = 1;
                return;
            }
            const uint64_t lookedUp = lookup(key);
            if (!lookedUp) {
                result = 2;
                return;
            }
            // The items come back through the context: the game calls collectItem, which fills the
            // caller's walk.
            walkItems(inventory, lookedUp, context.data());
        }))
        return 7;
    return result;
}

// The item's definition, tag and stack as a cash item of this build has them.
bool itemPasses(uint64_t item, int64_t* stack) {
    const engine::WalletNumbers& n = numbers();
    uint64_t definition = 0;
    uint32_t tag = 0;
    // Stops at the first test that fails, so the definition is followed after it is known to be
    // non-null, and the tag logged is 0 when it wasn't reached.
    const bool passes = memory::readValue(item + n.itemDefinition, &definition) && definition &&
                        memory::readValue(definition + n.definitionTag, &tag) && tag == n.cashTag &&
                        memory::readValue(item + n.itemStack, stack) && *stack <= kMostStack;
    if (!passes) util::log("wallet: blocked: a cash item failed its checks (type %08X)", tag);
    return passes;
}

std::string stacksText(const Walk& walk) {
    std::string text;
    for (uint32_t i = 0; i < walk.count; ++i) {
        int64_t stack = -1;
        // An unreadable stack shows as -1 in the log and doesn't stop the rest from being listed.
        if (!memory::readValue(walk.items[i] + numbers().itemStack, &stack)) stack = -1;
        if (i) text += ",";
        text += util::formatPlain("%lld", static_cast<long long>(stack));
    }
    return text;
}

// ---- changing a kind's stacks ------------------------------------------------------------------

// The stacks after the change: a cut of the bank or the stash comes off the last items first, each
// keeping at least 1; anything else goes to the first item, which must keep at least 1.
bool spreadChange(wallet::CashKind kind, int64_t change, int64_t* stacks, uint32_t count) {
    // Works on the caller's copy of the stacks, so a refusal leaves the game untouched. The count
    // must be at least 1, because the first stack is used without a test.
    if (change < 0 && kind != wallet::kWallet) {
        int64_t remaining = -change;
        // For stacks of 100 and 50 and a cut of 120, the last gives 49 and keeps 1, then the first
        // gives 71 and keeps 29.
        for (uint32_t i = count; i-- > 0 && remaining > 0;) {
            const int64_t give = std::min(remaining, std::max<int64_t>(0, stacks[i] - 1));
            stacks[i] -= give;
            remaining -= give;
        }
        // False when the items can't cover the cut: stacks of 100 and 50 can give 99 + 49 = 148 at
        // most.
        return remaining == 0;
    }
    stacks[0] += change;
    // A single stack of 100 can lose 99 but not 100, so a wallet can't be brought to 0 this way.
    return stacks[0] >= 1;
}

// Puts the stacks written so far back to what they held, and says so.
void putBack(const Walk& walk, const int64_t* old, const bool* written, const char* why) {
    uint32_t count = 0;
    uint32_t back = 0;
    for (uint32_t i = 0; i < walk.count; ++i) {
        if (!written[i]) continue;
        ++count;
        // The page is tested again before the old amount is written. A stack that can't be
        // restored is left out of the count in the log and doesn't keep the others from being
        // tried.
        if (memory::isWritableRange(walk.items[i] + numbers().itemStack, sizeof(int64_t)) && writeStack(walk.items[i], old[i]))
            ++back;
    }
    util::log("wallet: %s: %u of the %u stack(s) already written put back", why, back, count);
}

// Writes each changed stack after its page test and reads it back: all of them, or none when one fails.
wallet::Status writeStacks(const Walk& walk, const int64_t* old, const int64_t* wanted) {
    bool written[kMostItems] = {};
    for (uint32_t i = 0; i < walk.count; ++i) {
        // Stacks that keep their amount get no write, so a fault or a put back concerns changed
        // items alone.
        if (wanted[i] == old[i]) continue;
        const uint64_t at = walk.items[i] + numbers().itemStack;
        // Asked before the write so that a protected page is found without touching it. It still
        // switches the wallet off, since a cash stack is expected to be writable.
        if (!memory::isWritableRange(at, sizeof(int64_t))) {
            putBack(walk, old, written, "a stack can't be written");
            return switchOff("the balance write");
        }
        if (!writeStack(walk.items[i], wanted[i])) {
            putBack(walk, old, written, "a stack write faulted");
            return switchOff("the balance write");
        }
        // Marked before the read-back, so a stack that didn't keep its amount is among those put
        // back.
        written[i] = true;
        int64_t kept = 0;
        if (!memory::readValue(at, &kept) || kept != wanted[i]) {
            util::log("wallet: a stack written as %lld reads back as %lld", static_cast<long long>(wanted[i]),
                      static_cast<long long>(kept));
            putBack(walk, old, written, "a stack didn't keep its new amount");
            // No fault happened, so the wallet stays on and the operation can be tried again.
            return wallet::kNotKept;
        }
    }
    return wallet::kOk;
}

wallet::Status changeCash(wallet::CashKind kind, bool set, int64_t amount, int64_t* before, int64_t* after) {
    // Asked before bound() so that a wallet switched off by a fault is reported as such and not as
    // a build it doesn't know.
    if (faulted()) return wallet::kFaulted;
    if (!bound()) return wallet::kNotAvailable;
    // Setting 0 is refused as well as negative amounts, because the cash item has to keep at least
    // 1.
    if (amount < 1) return wallet::kCantApply;
    const KindRow& row = kKinds[kind];
    // A set above the kind's limit is lowered to it without an error; an add is held to the limit
    // further down.
    if (set) amount = std::min(amount, row.limit);

    uint64_t inventory = 0;
    if (!playerInventory(&inventory)) return wallet::kFaulted;
    if (!inventory) return wallet::kNoPlayer;
    Walk walk;
    const int walked = walkInventory(inventory, kind, &walk);
    if (walked == 7) return switchOff("the inventory walk");
    if (walked != 0) return wallet::kNotReady;
    // An empty wallet has no item to write to, so there is nothing here that an amount could be
    // put in.
    if (walk.count == 0) return wallet::kNoCashItem;

    int64_t old[kMostItems] = {};
    // Every item is tested before the first write, so one that looks wrong stops the change while
    // nothing has been altered.
    for (uint32_t i = 0; i < walk.count; ++i)
        if (!itemPasses(walk.items[i], &old[i])) return wallet::kCantApply;

    // The stash's balance is the sum of its items, read by its getter, as the bank's is: the cut below
    // spreads over every item, so the balance it starts from covers them all.
    const engine::WalletNumbers& n = numbers();
    const uint32_t getters[] = {n.cashBalanceRoutine, n.bankBalanceRoutine, n.stashBalanceRoutine};
    int64_t balance = 0;
    if (!callGetter(getters[kind], &balance)) return switchOff("the balance getter");
    // Given out before the limit and spread tests, so a caller has the balance even when the
    // change is then refused.
    if (before) *before = balance;

    // Stops an add and not a set, which may be meant to lower the balance. It also makes the room
    // left on the next line greater than 0.
    if (!set && balance >= row.limit) return wallet::kFull;
    // Compares the amount with the room left instead of adding first, so a huge amount can't
    // overflow. With a limit of 20,000 and a balance of 19,500, adding 1,000 exceeds the room of
    // 500 and the target is 20,000.
    const int64_t target = set ? amount : (amount >= row.limit - balance ? row.limit : balance + amount);

    int64_t wanted[kMostItems];
    std::copy(old, old + walk.count, wanted);
    // The difference is applied to the stacks, not the target itself: bank stacks of 100 and 50
    // set to 200 get +50 and become 150 and 50.
    if (!spreadChange(kind, target - balance, wanted, walk.count)) return wallet::kCantApply;
    const wallet::Status written = writeStacks(walk, old, wanted);
    if (written != wallet::kOk) return written;

    int64_t balances[4];
    const bool allRead = readBack(balances);
    // When the balances can't be read the first item's new amount is reported instead, and the
    // comparison below is skipped.
    const int64_t reported = allRead ? balances[kind == wallet::kWallet ? 0 : kind == wallet::kBank ? 1 : 2] : wanted[0];
    // Each stack kept its amount, yet the game's own total is the final word: if it differs from
    // the target, the change is undone.
    if (allRead && reported != target) {
        util::log("wallet: the game reports %lld, not the %lld that was written", static_cast<long long>(reported),
                  static_cast<long long>(target));
        bool all[kMostItems];
        // Marks the stacks that were changed, which writeStacks knew but didn't hand back.
        for (uint32_t i = 0; i < walk.count; ++i) all[i] = wanted[i] != old[i];
        putBack(walk, old, all, "the game's balance didn't follow");
        return wallet::kNotKept;
    }
    // The message shows all four balances, so it needs a full reading, and it is posted for the
    // wallet kind alone.
    const bool posted = kind == wallet::kWallet && allRead && postHudMessage(balances);
    if (after) *after = reported;
    util::log("wallet: %s %s %lld: %u item(s) [%s], stack %lld -> %lld; game cash %lld bank %lld stash %lld total "
              "%lld; HUD message %s",
              row.word, set ? "set" : "add", static_cast<long long>(amount), walk.count, stacksText(walk).c_str(),
              static_cast<long long>(old[0]), static_cast<long long>(wanted[0]), static_cast<long long>(balances[0]),
              static_cast<long long>(balances[1]), static_cast<long long>(balances[2]),
              static_cast<long long>(balances[3]), posted ? "posted" : "not posted");
    return wallet::kOk;
}

// ---- paying a character ------------------------------------------------------------------------

// The ped's inventory through its game object: false when a call faulted; ref->address 0 when it has none.
bool findInventory(const Entity& ped, InventoryRef* ref) {
    *ref = InventoryRef{};
    const engine::WalletNumbers& n = numbers();
    const PedObjectFn pedObject = routine<PedObjectFn>(n.pedObjectRoutine);
    const InventoryByIdFn byId = routine<InventoryByIdFn>(n.inventoryByIdRoutine);
    const Entity copy = ped;
    uint64_t object = 0;
    if (!guard::run([&] { object = pedObject(&copy); })) return false;
    uint32_t id = 0;
    // A ped without a game object or inventory id is an ordinary answer: true, with the address
    // still 0.
    if (!object || !memory::readValue(object + n.recordInventoryId, &id)) return true;
    uint64_t inventory = 0;
    if (!guard::run([&] { inventory = byId(id); })) return false;
    if (!inventory || !memory::readValue(inventory + n.inventoryHandleWord, &ref->handleWord) ||
        !memory::readValue(inventory + n.inventoryWallet, &ref->walletComponent) ||
        !memory::readValue(inventory + n.inventoryHandleId, &ref->handleId))
        return true;
    // Written last, after all three reads have succeeded, so a non-zero address vouches for the
    // other fields.
    ref->address = inventory;
    return true;
}

bool hasOwnWallet(const InventoryRef& ref) {
    // The component is later handed to the payment routine, so a null, wrapping or unreadable one
    // is refused here. The address is tested first because the other fields count for nothing
    // without it.
    return ref.address && usable(ref.walletComponent, sizeof(uint64_t)) &&
           guard::isReadableRange(ref.walletComponent, sizeof(uint64_t));
}

bool sameWallet(const InventoryRef& a, const InventoryRef& b) {
    // One match is enough: the same inventory, the same component or the same handle all mean that
    // money would land in a shared wallet.
    return a.address == b.address || a.walletComponent == b.walletComponent ||
           (a.handleId == b.handleId && a.handleWord == b.handleWord);
}

bool callCharacterCash(const InventoryRef& ref, int64_t* cash) {
    const CharacterCashFn getter = routine<CharacterCashFn>(numbers().characterCashRoutine);
    int64_t out = 0;
    int64_t answer = 0;
    if (!guard::run([&] { answer = getter(ref.address, &out); })) return false;
    *cash = answer;
    return true;
}

// Steps shared by paying and reading: the ped's own wallet and its cash.
wallet::Status reachCharacter(const Entity& ped, InventoryRef* ref, int64_t* cash) {
    // The ped must still exist and be the one under control now; a ped kept from before a switch
    // is refused.
    if (!entities::entityExists(ped) || !entities::sameEntity(ped, natives::player::playerPed())) return wallet::kNoPlayer;
    if (!findInventory(ped, ref)) return switchOff("finding the character's inventory");
    if (!hasOwnWallet(*ref)) return wallet::kNoWallet;
    const Entity story = story::storyPed();
    // When the player controls someone else, that character's wallet is compared with the story
    // character's. If they are the same it has none of its own, and paying it would pay the story
    // character.
    if (entities::entityExists(story) && !entities::sameEntity(story, ped)) {
        InventoryRef storyRef;
        if (!findInventory(story, &storyRef)) return switchOff("finding the story character's inventory");
        if (storyRef.address && sameWallet(*ref, storyRef)) return wallet::kNoWallet;
    }
    if (!callCharacterCash(*ref, cash)) return switchOff("the character's cash getter");
    if (*cash > kMostCharacterCash) return wallet::kCantApply;
    return wallet::kOk;
}

// The payment call: 3 when the handle check refuses, 9 when the game's counter didn't move, 7 faulted.
wallet::Status callPayment(const InventoryRef& ref, int64_t amount) {
    const engine::WalletNumbers& n = numbers();
    const HandleCheckFn handleCheck = routine<HandleCheckFn>(n.handleCheckRoutine);
    uint64_t valid = 0;
    // The handle is checked again right before paying, and a refusal ends here with no payment
    // made.
    if (!guard::run([&] { valid = handleCheck(ref.handleId, ref.handleWord); }))
        return switchOff("the payment call");
    if (!valid) return wallet::kNotReady;
    uint32_t counter = 0;
    // A local copy of the game's counter is what the routine gets and moves on, and the comparison
    // at the end relies on the value it had before.
    if (!memory::readValue(base() + n.paymentCounterWord, &counter)) return wallet::kNotTaken;
    const uint32_t counterBefore = counter;
    uint8_t flag = 0;
    const PaymentFn pay = routine<PaymentFn>(n.paymentRoutine);
    if (!guard::run([&] { pay(ref.walletComponent, &counter, n.cashTag, amount, n.paymentKind, &flag); }))
        return switchOff("the payment call");
    // A moved counter means the payment was accepted, not that the cash has arrived: payCharacter
    // waits for that.
    return counter == counterBefore ? wallet::kNotTaken : wallet::kOk;
}

}  // namespace

namespace wallet {

// ---- the operations ----------------------------------------------------------------------------

bool bind() { return bound(); }

bool available(std::string* reason) {
    std::string own;
    // Lets the rest write a reason without testing for null: with no string from the caller it
    // goes to a local one and is dropped.
    std::string& why = reason ? *reason : own;
    if (bound()) return true;
    why = state.binding.reason;
    return false;
}

bool canPay(std::string* reason) {
    if (!available(reason)) return false;
    // Decided apart from the wallet's binding and after it. A mismatch in the payment code turns
    // off paying while adding and setting cash still work.
    const bool paying = image_binding::bind(state.payment, [](uint64_t base, std::string*) {
        uint32_t failedAt = 0;
        if (image_binding::checksMatch(base, numbers().paymentChecks, &failedAt)) return true;
        util::log("wallet: paying a character is off: the bytes at RVA %08X don't match", failedAt);
        return false;
    });
    if (paying) return true;
    if (reason) *reason = tr("the game's payment code isn't the expected one");
    return false;
}

Status readBalances(int64_t out[4]) {
    if (faulted()) return kFaulted;
    if (!bound()) return kNotAvailable;
    const engine::WalletNumbers& n = numbers();
    const uint32_t getters[] = {n.cashBalanceRoutine, n.bankBalanceRoutine, n.stashBalanceRoutine,
                                n.totalBalanceRoutine};
    for (int i = 0; i < 4; ++i)
        if (!callGetter(getters[i], &out[i])) return switchOff("the balance getter");
    return kOk;
}

Status addCash(int64_t amount, int64_t* before, int64_t* after, CashKind kind) {
    return changeCash(kind, false, amount, before, after);
}

Status setCash(int64_t amount, int64_t* before, int64_t* after, CashKind kind) {
    return changeCash(kind, true, amount, before, after);
}

Status payCharacter(const Entity& ped, int64_t amount, int64_t* before, int64_t* after) {
    if (faulted()) return kFaulted;
    if (!canPay(nullptr)) return kNotAvailable;
    if (amount < 1) return kCantApply;
    InventoryRef ref;
    int64_t cash = 0;
    const Status reached = reachCharacter(ped, &ref, &cash);
    if (reached != kOk) return reached;
    // Both results start as the present cash, so a payment that fails or comes late doesn't leave
    // after unset.
    if (before) *before = cash;
    if (after) *after = cash;
    if (cash >= kWalletLimit) return kFull;
    // The check above leaves at least 1 of room. With a limit of 20,000 and 19,900 held, a payment
    // of 500 becomes 100.
    amount = std::min(amount, kWalletLimit - cash);
    const Status paid = callPayment(ref, amount);
    if (paid != kOk) return paid;
    for (int poll = 1; poll <= kPaymentPolls; ++poll) {
        // The wait gives the game time to credit the payment, and also time for the player to
        // switch character, hence the test that follows.
        scriptWait(kPollMs);
        InventoryRef again;
        // The payment is already taken at this point, so a switched character, a failed lookup or
        // a changed inventory ends as kNotInTime and not as a refusal.
        if (!entities::sameEntity(ped, natives::player::playerPed()) || !findInventory(ped, &again) || again.address != ref.address)
            return kNotInTime;
        int64_t now = 0;
        if (!callCharacterCash(ref, &now)) return switchOff("the character's cash getter");
        // Any rise counts as arrival, not just the exact amount. An implausible value is skipped
        // and the next poll asks again.
        if (now <= cash || now > kMostCharacterCash) continue;
        if (after) *after = now;
        const bool story = entities::sameEntity(ped, story::storyPed());
        int64_t balances[4];
        // The message is posted when the paid ped is the story character. The && order keeps the
        // balances from being read, or an unread set from being posted, otherwise.
        const bool posted = story && readBack(balances) && postHudMessage(balances);
        util::log("wallet: paid %lld to %s: %lld -> %lld after %d ms; HUD message %s", static_cast<long long>(amount),
                  story ? "your story character" : "the character you control", static_cast<long long>(cash),
                  static_cast<long long>(now), poll * static_cast<int>(kPollMs), posted ? "posted" : "not posted");
        return kOk;
    }
    util::log("wallet: paid %lld, but the cash stayed at %lld", static_cast<long long>(amount),
              static_cast<long long>(cash));
    return kNotInTime;
}

Status characterCash(const Entity& ped, int64_t* cash) {
    if (faulted()) return kFaulted;
    // Reading asks for the payment binding too, so a character whose cash can be shown is on a
    // build where paying it is possible.
    if (!canPay(nullptr)) return kNotAvailable;
    InventoryRef ref;
    return reachCharacter(ped, &ref, cash);
}

const char* statusText(int status) {
    return status >= 0 && status < static_cast<int>(std::size(kStatusTexts)) ? kStatusTexts[status] : "?";
}

Status labBalance(int64_t* out) {
    if (faulted()) return kFaulted;
    if (!bound()) return kNotAvailable;
    uint64_t inventory = 0;
    // The inventory isn't used further: it tells "no player" apart from a balance of 0, which the
    // getter alone would not.
    if (!playerInventory(&inventory)) return kFaulted;
    if (!inventory) return kNoPlayer;
    if (!callGetter(numbers().cashBalanceRoutine, out)) return switchOff("the balance getter");
    return kOk;
}

Status labInventoryWalk(CashKind kind, int64_t* stack, int* items) {
    if (faulted()) return kFaulted;
    if (!bound()) return kNotAvailable;
    uint64_t inventory = 0;
    if (!playerInventory(&inventory)) return kFaulted;
    if (!inventory) return kNoPlayer;
    // The same lookup and walk as changeCash, stopped before any write, so it shows whether a
    // change would find its items.
    Walk walk;
    const int walked = walkInventory(inventory, kind, &walk);
    if (walked == 7) return switchOff("the inventory walk");
    if (walked != 0) return kNotReady;
    *items = static_cast<int>(walk.count);
    if (walk.count == 0) return kNoCashItem;
    int64_t first = 0;
    // A negative stack passes itemPasses, so it is refused here. The item count has been given out
    // by now, even on this failure.
    if (!itemPasses(walk.items[0], &first) || first < 0) return kCantApply;
    *stack = first;
    return kOk;
}

// Replaces both bindings, so the next operation has to bind again before it can use a base or a
// routine.
void resetState() { state = State{}; }

}  // namespace wallet
