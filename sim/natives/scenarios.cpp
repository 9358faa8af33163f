// The scenario tasks: a ped playing one of the game's scenarios (its own animations, started by the
// scenario's 32-bit name hash) in place or anchored at a point, until its tasks are cleared or it is
// given another task; and the log of every start, refusal and end that the tests read.
#include <algorithm>
#include <set>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t kStartInPlace = 0xEDD6EAB0ADB4ABC9ULL;
constexpr uint64_t kStartAt = 0xCB50C32EB2E09E03ULL;

struct Playing {
    Entity ped;
    uint32_t scenario;
};

// What the game knows and plays, and what happened: reset with the natives.
struct Scenarios {
    std::set<uint32_t> known;
    std::vector<Playing> playing;
    std::vector<SimScenarioTask> log;
};
Scenarios scenarios;

std::vector<Playing>::iterator playingOf(const Entity& ped) {
    return std::find_if(scenarios.playing.begin(), scenarios.playing.end(),
                        [&](const Playing& p) { return p.ped == ped; });
}

void note(SimScenarioTask line) {
    line.frame = scripts::frameIndex();
    scenarios.log.push_back(line);
}

// The start shared by both natives: a live ped and a scenario the game knows, or a refusal.
void start(const uint64_t* args, int count, SimScenarioTask line) {
    line.ped = natives::entityAt(args, count, 0);
    line.scenario = natives::u32At(args, count, 2);
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body || body->type != SIM_PED) return;
    if (!scenarios.known.count(line.scenario)) {
        line.event = SIM_SCENARIO_REFUSED;
        note(line);
        return;
    }
    natives::endScenario(line.ped, line.by);
    body->state.combatTarget = Entity{};
    scenarios.playing.push_back({line.ped, line.scenario});
    line.event = SIM_SCENARIO_STARTED;
    note(line);
}

// Ped, scenario, time (-1), intro (1 or 0), 0, -1.0, 0.
void startInPlace(const uint64_t* args, int count, uint64_t*) {
    SimScenarioTask line{};
    line.enter = static_cast<int>(natives::u32At(args, count, 4));
    line.by = kStartInPlace;
    start(args, count, line);
}

// Ped, scenario, point, heading, time (-1), 0, 1, 0, -1.0, 0.
void startAt(const uint64_t* args, int count, uint64_t*) {
    SimScenarioTask line{};
    line.anchored = 1;
    line.at = natives::vectorAt(args, count, 3);
    line.heading = natives::floatAt(args, count, 5);
    line.by = kStartAt;
    start(args, count, line);
}

}  // namespace

namespace natives {

void registerScenarios() {
    add(kStartInPlace, 8, startInPlace);
    add(kStartAt, 12, startAt);
}

void resetScenarios() { scenarios = Scenarios{}; }

void endScenario(const Entity& ped, uint64_t by) {
    const auto found = playingOf(ped);
    if (found == scenarios.playing.end()) return;
    SimScenarioTask line{};
    line.event = SIM_SCENARIO_ENDED;
    line.ped = ped;
    line.scenario = found->scenario;
    line.by = by;
    note(line);
    scenarios.playing.erase(found);
}

}  // namespace natives

SIM_API void sim_addScenario(uint32_t scenario) { scenarios.known.insert(scenario); }

SIM_API int sim_scenarioLogCount() { return static_cast<int>(scenarios.log.size()); }

SIM_API int sim_scenarioLogLine(int index, SimScenarioTask* out) {
    if (index < 0 || static_cast<size_t>(index) >= scenarios.log.size() || !out) return 0;
    *out = scenarios.log[static_cast<size_t>(index)];
    return 1;
}

SIM_API uint32_t sim_pedScenario(Entity ped) {
    if (!world::find(ped)) return 0;
    const auto found = playingOf(ped);
    return found == scenarios.playing.end() ? 0 : found->scenario;
}
