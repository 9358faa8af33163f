// What the game knows of its animal models (an animal, a bird that flies, one without a jump of its
// own, a bird the fly task won't lift) and the natives of animals' moves: the animal and flier
// tests, the jump and fly tasks, the damage native, and the cries, barks, warnings and the lunge,
// whose words the call log keeps.
#include <algorithm>
#include <map>

#include "internal.h"

namespace {

constexpr uint64_t kIsAnimal = 0x0BAB99D665EFF0E3ULL;
constexpr uint64_t kFlies = 0x9ED3B6563CB95AB9ULL;
constexpr uint64_t kCry = 0xFC75A31343651E99ULL;
constexpr uint64_t kLunge = 0x30660C9711C55BEBULL;
constexpr uint64_t kDamage = 0x29C0E72B968EA831ULL;
constexpr uint64_t kJumpTask = 0xFB1F984EF51BF79EULL;
constexpr uint64_t kBark = 0xC94D0C0D7C403E07ULL;
constexpr uint64_t kWarn = 0x8499F169069F0C2AULL;
constexpr uint64_t kFlyTo = 0x6258DFBD29303D2AULL;
// How fast a bird flies for each unit of the fly task's speed word.
constexpr float kFlyMetresPerUnit = 4.0f;

// SimAnimalModel bits by model; none after a reset.
std::map<ModelKey, int> animalModels;

int marksOf(ModelKey model) {
    const auto found = animalModels.find(model);
    return found == animalModels.end() ? 0 : found->second;
}

world::Body* pedAt(const uint64_t* args, int count) {
    world::Body* body = natives::bodyAt(args, count, 0);
    return body && body->type == SIM_PED ? body : nullptr;
}

void answerFlag(uint64_t* result, bool on) { natives::answer32(result, on ? 1 : 0); }

void isAnimal(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) answerFlag(result, (ped->state.flags & SIM_ANIMAL) != 0);
}

void flies(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) answerFlag(result, (marksOf(ped->model) & SIM_ANIMAL_FLIES) != 0);
}

// Ped, 1: a jump as the player's, unless its model has none; only from the ground.
void jumpTask(const uint64_t* args, int count, uint64_t*) {
    world::Body* ped = pedAt(args, count);
    if (!ped || (marksOf(ped->model) & SIM_ANIMAL_NO_JUMP) || (ped->state.flags & SIM_IN_AIR)) return;
    ped->motion.jumping = true;
    ped->motion.takeOff = true;
}

// Ped, speed, point, 0 or 1 (down to land), 0: a bird that the game flies heads for the point.
void flyTo(const uint64_t* args, int count, uint64_t*) {
    world::Body* ped = pedAt(args, count);
    const int marks = ped ? marksOf(ped->model) : 0;
    if (!ped || !(marks & SIM_ANIMAL_FLIES) || (marks & SIM_ANIMAL_WONT_FLY)) return;
    ped->motion.flying = true;
    ped->motion.flyTo = natives::vectorAt(args, count, 3);
    ped->motion.flyTo.w = 0.0f;
    ped->motion.flySpeed = natives::floatAt(args, count, 2) * kFlyMetresPerUnit;
}

// Target, damage, 0, attacker, 0, weapon: the health goes down by the damage, the attacker's doing.
void damage(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    const int amount = static_cast<int32_t>(natives::u32At(args, count, 2));
    body->health = std::max(0, body->health - amount);
    body->state.flags |= SIM_DAMAGED;
    body->state.damagedBy = natives::entityAt(args, count, 4);
    gunfire_sim::noteHealth(natives::entityAt(args, count, 0), body->health, body->state.damagedBy);
}

void noEffect(const uint64_t*, int, uint64_t*) {}

}  // namespace

namespace animals_sim {

void start(world::Body& ped) {
    if (marksOf(ped.model) & SIM_ANIMAL_MODEL) ped.state.flags |= SIM_ANIMAL;
}

void registerNatives() {
    natives::add(kIsAnimal, 2, isAnimal);
    natives::add(kFlies, 2, flies);
    natives::add(kCry, 6, noEffect);
    natives::add(kLunge, 6, noEffect);
    natives::add(kDamage, 8, damage);
    natives::add(kJumpTask, 3, jumpTask);
    natives::add(kBark, 5, noEffect);
    natives::add(kWarn, 5, noEffect);
    natives::add(kFlyTo, 7, flyTo);
}

void reset() { animalModels.clear(); }

}  // namespace animals_sim

SIM_API void sim_setModelAnimal(ModelKey model, int marks) {
    if (marks == 0)
        animalModels.erase(model);
    else
        animalModels[model] = marks;
}
