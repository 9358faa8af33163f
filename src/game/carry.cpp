#include "game/carry.h"

// Index: state and numbers; faults and pages; binding; the limit block; the operations.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <map>

#include "builds/build_table.h"
#include "core/guard.h"
#include "core/log.h"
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
// What a character's inventory holds when no one raised it.
constexpr carry::Limits kGameLimits = {0, 2, 2, 1};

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

// The binding holds for the game process (its image at one base); both scripts share it and run in
// turn.
struct State {
    image_binding::Binding binding{"carry limits"};
    uint32_t lastInventory = 0;
    std::map<uint32_t, carry::Limits> beforeRaise;  // by inventory id, until restored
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
    if (n.limitWords > kMostWords || !memory::isReadableRange(address, length)) return false;
    Block block{inventory, address, {}};
    if (!guard::read(reinterpret_cast<const void*>(address), block.words, length)) {
        switchOff("reading the limits");
        return false;
    }
    bool character = true;
    for (size_t i = 0; i < std::size(n.fingerprint); ++i)
        character = character && block.words[n.fingerprintWords[i]] == n.fingerprint[i];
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

// Raises the word to n when it is below and its page takes a store: false when the store faulted.
bool raiseWord(const Block& block, uint32_t index, int n, const char* step) {
    const uint64_t address = block.address + sizeof(uint32_t) * index;
    if (static_cast<int32_t>(block.words[index]) >= n || !memory::isWritableRange(address, sizeof(uint32_t)))
        return true;
    if (memory::writeU32Guarded(wordAt(block, index), static_cast<uint32_t>(n))) return true;
    switchOff(step);
    return false;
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
    const engine::CarryNumbers& n = numbers();
    const int target = raiseTarget(wanted);
    const Limits old = limitsOf(block);
    const bool raising = old.longGuns < target || old.handguns < target || old.third < target;
    if (raising) state.beforeRaise.emplace(old.inventory, old);
    if (old.longGuns < target) natives::inventory::setLongGunLimit(block.inventory, target);
    if (!raiseWord(block, n.handWord, target, "the handgun limit") ||
        !raiseWord(block, n.thirdWord, target, "the third limit"))
        return false;
    Block after;
    if (!findBlock(ped, &after)) return false;
    const Limits now = limitsOf(after);
    if (raising)
        util::log("carry: inventory %08X limits %d/%d/%d -> %d/%d/%d", now.inventory, old.longGuns, old.handguns,
                  old.third, now.longGuns, now.handguns, now.third);
    return now.longGuns >= target && now.handguns >= target && now.third >= target;
}

bool restoreLimits(const Entity& ped) {
    Block block;
    if (!findBlock(ped, &block)) return false;
    const engine::CarryNumbers& n = numbers();
    const Limits old = limitsOf(block);
    const auto kept = state.beforeRaise.find(old.inventory);
    const Limits back = kept == state.beforeRaise.end() ? kGameLimits : kept->second;
    const uint32_t indexes[] = {n.longWord, n.handWord, n.thirdWord};
    const int32_t values[] = {back.longGuns, back.handguns, back.third};
    for (size_t i = 0; i < std::size(indexes); ++i)
        if (!memory::isWritableRange(block.address + sizeof(uint32_t) * indexes[i], sizeof(uint32_t))) return false;
    for (size_t i = 0; i < std::size(indexes); ++i) {
        if (memory::writeU32Guarded(wordAt(block, indexes[i]), static_cast<uint32_t>(values[i]))) continue;
        switchOff("restoring the limits");
        return false;
    }
    if (kept != state.beforeRaise.end()) state.beforeRaise.erase(kept);
    util::log("carry: inventory %08X limits back to %d/%d/%d (from %d/%d/%d)", old.inventory, back.longGuns,
              back.handguns, back.third, old.longGuns, old.handguns, old.third);
    return true;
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
