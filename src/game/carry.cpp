#include "game/carry.h"

// Index: state and numbers; faults and pages; binding; the limit block; the operations.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>

#include "builds/build_table.h"
#include "core/guard.h"
#include "core/log.h"
#include "game/give_back.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/natives/inventory.h"

namespace {

// ---- state and numbers -------------------------------------------------------------------------

// The module binds to 1.0.2.1 alone, so its numbers are that build's.
const engine::CarryNumbers& numbers() { return engine::build1021().carry; }

constexpr uint32_t kNoInventory = 0xFFFFFFFF;
constexpr int kHighestClass = 16;
constexpr size_t kMostWords = 16;
// The three limits, in the order they are raised, given back and logged.
constexpr size_t kLimitCount = 3;
constexpr const char* kLimitNames[kLimitCount] = {"long-gun", "handgun", "third"};

// Marks an English text that its caller translates where it is shown: tools/make-en-locale finds the
// texts by this name.
constexpr const char* tr(const char* english) { return english; }

using LookupFn = uint64_t (*)(uint64_t manager, uint32_t inventory);
using DefinitionFn = uint64_t (*)(uint32_t weaponHash);

// A character's limit block as found: its words and where they lie.
struct Block {
    uint32_t inventory = 0;
    uint64_t address = 0;
    uint32_t words[kMostWords] = {};
};

// The limits this module raised in one inventory's block: where the block lies and, for each limit
// raised, what it held before the first raise and what it was raised to.
struct Raised {
    uint64_t address = 0;
    bool raised[kLimitCount] = {};
    uint32_t before[kLimitCount] = {};
    uint32_t now[kLimitCount] = {};
};

// The binding holds for the game process (its image at one base); both scripts share it and run in
// turn.
struct State {
    image_binding::Binding binding{"carry limits"};
    uint32_t lastInventory = 0;
    std::map<uint32_t, Raised> raised;  // by inventory id, until given back
};
State state;
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding);

// ---- faults and pages --------------------------------------------------------------------------

// A fault in game code may have left the game's records half changed: off until the game restarts.
void switchOff(const char* step) {
    if (image_binding::switchOff(state.binding, tr("turned off after a fault")))
        util::log("carry: %s faulted; carry limits are left alone for this session", step);
}

uint32_t* wordAt(const Block& block, uint32_t index) {
    return reinterpret_cast<uint32_t*>(block.address + sizeof(uint32_t) * index);
}

// ---- binding -----------------------------------------------------------------------------------

bool decideBinding(uint64_t base, std::string* reason) {
    if (!image_binding::headerMatches(base, reason)) return false;
    uint32_t failedAt = 0;
    if (image_binding::checksMatch(base, numbers().checks, &failedAt)) return true;
    *reason = util::format("the game's code at %08X isn't the expected one", failedAt);
    util::log("carry: locked: the bytes at RVA %08X don't match", failedAt);
    return false;
}

uint64_t base() { return state.binding.base; }

// ---- the limit block ---------------------------------------------------------------------------

bool showsFingerprint(const uint32_t* words) {
    const engine::CarryNumbers& n = numbers();
    for (size_t i = 0; i < std::size(n.fingerprint); ++i)
        if (words[n.fingerprintWords[i]] != n.fingerprint[i]) return false;
    return true;
}

// The block at the address still reads as a character's, read inside the guard with no call into the
// game: what a give-back tests, whatever state the binding is in.
bool stillACharacters(uint64_t address) {
    uint32_t words[kMostWords] = {};
    const uint32_t count = numbers().limitWords;
    return count <= kMostWords && memory::readGuarded(address, words, sizeof(uint32_t) * count) &&
           showsFingerprint(words);
}

// The ped's limit block when its inventory record shows a character's fingerprint.
bool findBlock(const Entity& ped, Block* out) {
    if (!carry::bind() || ped == Entity{}) return false;
    const engine::CarryNumbers& n = numbers();
    const uint32_t inventory = static_cast<uint32_t>(natives::inventory::inventoryIdOf(ped));
    if (inventory == 0 || inventory == kNoInventory) return false;
    const LookupFn lookup = image_binding::routineAt<LookupFn>(base(), n.lookupRoutine);
    const uint64_t managerWord = base() + n.managerWord;
    uint64_t record = 0;
    if (!guard::run([&] {
            const uint64_t manager = *reinterpret_cast<const volatile uint64_t*>(managerWord);
            if (manager) record = lookup(manager, inventory);
        })) {
        switchOff("the inventory lookup");
        return false;
    }
    if (!record) return false;
    const uint64_t address = record + n.limitBlock;
    const uint64_t length = sizeof(uint32_t) * n.limitWords;
    if (n.limitWords > kMostWords || !guard::isReadableRange(address, length)) return false;
    Block block{inventory, address, {}};
    if (!guard::read(reinterpret_cast<const void*>(address), block.words, length)) {
        switchOff("reading the limits");
        return false;
    }
    const bool character = showsFingerprint(block.words);
    const bool repeated = inventory == state.lastInventory;
    state.lastInventory = inventory;
    if (!character) {
        if (!repeated) {
            const uint32_t* w = block.words;
            const uint32_t* at = n.fingerprintWords;
            util::log("carry: inventory %08X doesn't look like a character's (%u %u %u %u %u); left alone", inventory,
                      w[at[0]], w[at[1]], w[at[2]], w[at[3]], w[at[4]]);
        }
        return false;
    }
    *out = block;
    return true;
}

carry::Limits limitsOf(const Block& block) {
    const engine::CarryNumbers& n = numbers();
    return carry::Limits{block.inventory, static_cast<int32_t>(block.words[n.longWord]),
                         static_cast<int32_t>(block.words[n.handWord]), static_cast<int32_t>(block.words[n.thirdWord])};
}

// The block's index of each limit, in kLimitNames' order.
uint32_t limitIndex(size_t limit) {
    const engine::CarryNumbers& n = numbers();
    const uint32_t indexes[kLimitCount] = {n.longWord, n.handWord, n.thirdWord};
    return indexes[limit];
}

uint32_t* limitAt(uint64_t address, size_t limit) {
    return reinterpret_cast<uint32_t*>(address + sizeof(uint32_t) * limitIndex(limit));
}

// The limit was set to value by this module: the value it held before the first raise is kept (or,
// when a give-back of it still waits, the one that give-back would have written).
void noteRaise(Raised& raised, size_t limit, uint32_t before, uint32_t value) {
    if (!raised.raised[limit]) {
        uint32_t original = before;
        give_back::reclaim(limitAt(raised.address, limit), &original);
        raised.before[limit] = original;
        raised.raised[limit] = true;
    }
    raised.now[limit] = value;
}

// Raises the limit to n when it is below and its page takes a store: false when the store faulted.
bool raiseWord(const Block& block, Raised& raised, size_t limit, int n, const char* step) {
    const uint32_t index = limitIndex(limit);
    const uint64_t address = block.address + sizeof(uint32_t) * index;
    if (static_cast<int32_t>(block.words[index]) >= n || !memory::isWritableRange(address, sizeof(uint32_t)))
        return true;
    if (memory::writeU32Guarded(wordAt(block, index), static_cast<uint32_t>(n))) {
        noteRaise(raised, limit, block.words[index], static_cast<uint32_t>(n));
        return true;
    }
    switchOff(step);
    return false;
}

// Gives one raised limit back to what it held before, unless the game changed it since or the record
// no longer shows a character's fingerprint.
give_back::Result giveBackLimit(uint32_t inventory, const Raised& raised, size_t limit) {
    give_back::Word word =
        give_back::word("carry", util::formatPlain("inventory %08X's %s limit", inventory, kLimitNames[limit]),
                        limitAt(raised.address, limit), raised.before[limit], raised.now[limit]);
    word.fingerprint = [address = raised.address] { return stillACharacters(address); };
    word.fingerprintLost = "its record no longer looks like a character's";
    return give_back::giveBack(word);
}

}  // namespace

namespace carry {

// ---- the operations ----------------------------------------------------------------------------

bool bind() { return image_binding::bind(state.binding, decideBinding); }

bool isAvailable(std::string* reason) {
    const bool bound = bind();
    if (reason) *reason = state.binding.reason;
    return bound;
}

bool readLimits(const Entity& ped, Limits* out) {
    Block block;
    if (!findBlock(ped, &block)) return false;
    *out = limitsOf(block);
    return true;
}

int raiseTarget(int wanted) { return std::clamp(wanted, 1, kHighestLimit); }

bool raiseLimits(const Entity& ped, int wanted) {
    Block block;
    if (!findBlock(ped, &block)) return false;
    const int target = raiseTarget(wanted);
    const Limits old = limitsOf(block);
    const bool raising = old.longGuns < target || old.handguns < target || old.third < target;
    Raised& raised = state.raised[old.inventory];
    // A record the game moved is another block: what was raised at the old place is no longer known.
    if (raised.address != block.address) raised = Raised{block.address};
    if (old.longGuns < target) {
        noteRaise(raised, 0, static_cast<uint32_t>(old.longGuns), static_cast<uint32_t>(target));
        natives::inventory::setLongGunLimit(block.inventory, target);
    }
    if (!raiseWord(block, raised, 1, target, "the handgun limit") ||
        !raiseWord(block, raised, 2, target, "the third limit"))
        return false;
    Block after;
    if (!findBlock(ped, &after)) return false;
    const Limits now = limitsOf(after);
    // The game's native decides what the long-gun limit became.
    if (raised.raised[0]) raised.now[0] = static_cast<uint32_t>(now.longGuns);
    if (raised.raised[0] && raised.now[0] == raised.before[0]) raised.raised[0] = false;
    if (raising)
        util::log("carry: inventory %08X limits %d/%d/%d -> %d/%d/%d", now.inventory, old.longGuns, old.handguns,
                  old.third, now.longGuns, now.handguns, now.third);
    return now.longGuns >= target && now.handguns >= target && now.third >= target;
}

bool restoreLimits(const Entity& ped) {
    if (ped == Entity{}) return false;
    const uint32_t inventory = static_cast<uint32_t>(natives::inventory::inventoryIdOf(ped));
    const auto kept = state.raised.find(inventory);
    if (kept == state.raised.end() || std::none_of(std::begin(kept->second.raised), std::end(kept->second.raised),
                                                   [](bool raised) { return raised; })) {
        util::log("carry: inventory %08X: nothing raised here to give back", inventory);
        return true;
    }
    const Raised raised = kept->second;
    state.raised.erase(kept);
    // No call into the game: a module switched off by a fault still gives back what it raised.
    uint32_t from[kLimitCount] = {};
    uint32_t back[kLimitCount] = {};
    bool given = true;
    for (size_t limit = 0; limit < kLimitCount; ++limit) {
        if (!memory::readValue(reinterpret_cast<uint64_t>(limitAt(raised.address, limit)), &from[limit]))
            from[limit] = raised.now[limit];
        back[limit] = raised.raised[limit] ? raised.before[limit] : from[limit];
        if (raised.raised[limit]) given = giveBackLimit(inventory, raised, limit) == give_back::Result::Given && given;
    }
    if (given)
        util::log("carry: inventory %08X limits back to %d/%d/%d (from %d/%d/%d)", inventory,
                  static_cast<int32_t>(back[0]), static_cast<int32_t>(back[1]), static_cast<int32_t>(back[2]),
                  static_cast<int32_t>(from[0]), static_cast<int32_t>(from[1]), static_cast<int32_t>(from[2]));
    return given;
}

int weaponClass(uint32_t weaponHash) {
    if (!bind() || weaponHash == 0) return -1;
    const engine::CarryNumbers& n = numbers();
    const DefinitionFn lookup = image_binding::routineAt<DefinitionFn>(base(), n.definitionRoutine);
    int64_t found = -1;
    if (!guard::run([&] {
            const uint64_t definition = lookup(weaponHash);
            if (!definition) return;
            const uint64_t info = *reinterpret_cast<const volatile uint64_t*>(definition + n.definitionInfo);
            if (!info) return;
            const uint64_t holder = *reinterpret_cast<const volatile uint64_t*>(info + n.infoClassHolder);
            if (!holder) return;
            found = *reinterpret_cast<const volatile uint32_t*>(holder + n.holderClass);
        })) {
        switchOff("the weapon definition lookup");
        return -1;
    }
    return found < 0 || found > kHighestClass ? -1 : static_cast<int>(found);
}

void resetState() { state = State{}; }

}  // namespace carry
