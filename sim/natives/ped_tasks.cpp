// The task log: every order a ped is given through the game's task natives (fighting, fleeing,
// hands up, cowering, jumping, wandering, standing, going somewhere, scenarios, clearing its tasks,
// locking them, getting in a seat and getting out), kept per ped with the words it came with and
// its frame, oldest first. Also the task natives that nothing else of the sim answers: fleeing,
// hands up, cowering and wandering end the ped's fight and its scenario as any other task does.
#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t kFlee = 0x9202831602BAE8A5ULL;
constexpr uint64_t kHandsUp = 0x865806EF0D154CE6ULL;
constexpr uint64_t kCower = 0x716F71EAC14E0161ULL;
constexpr uint64_t kWander = 0xD8B095E444631F88ULL;

// The natives that give a ped an order (the ped in their first two words).
constexpr uint64_t kTaskNatives[] = {
    kFlee,
    kHandsUp,
    kCower,
    kWander,
    0xF8453B7B0E991B7BULL,  // combat
    0xCA847381CFB51BD1ULL,  // go to an entity's offset
    0x126CE6A66E641EC1ULL,  // stand still
    0x834CDF67555CB075ULL,  // clear at once
    0xE9500D321E10C3EDULL,  // clear
    0x9268240B607556B2ULL,  // the first task lock
    0xF043FD1068E2C789ULL,  // the second task lock
    0xFB1F984EF51BF79EULL,  // jump
    0xEDD6EAB0ADB4ABC9ULL,  // scenario in place
    0xCB50C32EB2E09E03ULL,  // scenario at a point
    0x61E3F9C208A4F29DULL,  // into a seat
    0xC090DDB8AFB2AB20ULL,  // leave the vehicle
};

// Reset with the natives.
using PedKey = std::pair<uint64_t, uint64_t>;
struct Tasks {
    std::map<PedKey, std::vector<SimPedTask>> log;
};
Tasks tasks;

PedKey keyOf(const Entity& ped) { return {ped.w0, ped.w1}; }

bool isTaskNative(uint64_t hash) { return std::find(std::begin(kTaskNatives), std::end(kTaskNatives), hash) != std::end(kTaskNatives); }

// Ped, then what the task takes: the ped stops fighting and playing its scenario.
template <uint64_t By>
void otherTask(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body || body->type != SIM_PED) return;
    body->state.combatTarget = Entity{};
    natives::endScenario(natives::entityAt(args, count, 0), By);
}

}  // namespace

namespace natives {

void registerPedTasks() {
    add(kFlee, 6, otherTask<kFlee>);
    add(kHandsUp, 7, otherTask<kHandsUp>);
    add(kCower, 6, otherTask<kCower>);
    add(kWander, 4, otherTask<kWander>);
}

void resetPedTasks() { tasks = Tasks{}; }

void noteTask(uint64_t hash, const uint64_t* args, int count) {
    if (!isTaskNative(hash)) return;
    const world::Body* body = bodyAt(args, count, 0);
    if (!body || body->type != SIM_PED) return;
    SimPedTask line{};
    line.native = hash;
    line.frame = scripts::frameIndex();
    line.words = std::min(count - 2, static_cast<int>(std::size(line.word)));
    for (int i = 0; i < line.words; ++i) line.word[i] = args[i + 2];
    tasks.log[keyOf(entityAt(args, count, 0))].push_back(line);
}

}  // namespace natives

SIM_API int sim_pedTaskCount(Entity ped) {
    const auto found = tasks.log.find(keyOf(ped));
    return found == tasks.log.end() ? 0 : static_cast<int>(found->second.size());
}

SIM_API int sim_pedTask(Entity ped, int index, SimPedTask* out) {
    const auto found = tasks.log.find(keyOf(ped));
    if (found == tasks.log.end() || index < 0 || static_cast<size_t>(index) >= found->second.size() || !out) return 0;
    *out = found->second[static_cast<size_t>(index)];
    return 1;
}
