// Natives the typed wrappers call about entities and peds in a fight: their state (in the air,
// speed, damage, shooting, fleeing, sight, movement mode), seats, groups and relationship groups,
// tasks and set-up. Each takes the entity as its first two words; a handle that names nothing reads
// as zeros and changes nothing. Natives whose effect nothing reads back keep no state: the call log
// holds their words.
#include <cmath>

#include "internal.h"

namespace {

constexpr uint64_t kIsInAir = 0xB68DFF497791C813ULL;
constexpr uint64_t kSpeed = 0x5ACC207E04945AEFULL;
constexpr uint64_t kWasDamaged = 0xD2AD278166CB163BULL;
constexpr uint64_t kDamagedBy = 0xEEBC537984918413ULL;
constexpr uint64_t kIsHuman = 0x566D8862467FF9E2ULL;
constexpr uint64_t kIsShooting = 0x32F80E5ECB9E97D7ULL;
constexpr uint64_t kIsFleeing = 0xC7E07B7D44331FF4ULL;
constexpr uint64_t kIsAirborne = 0x0E3B205C046D5EFDULL;
constexpr uint64_t kSeatFree = 0x355B131B1FAD3E4EULL;
constexpr uint64_t kMoveMode = 0x03514C0A2156DBEDULL;
constexpr uint64_t kSeesEntity = 0x9EF2F8DE152BD21CULL;
constexpr uint64_t kInCombatWith = 0x9959D871B7A60E03ULL;
constexpr uint64_t kCombatTarget = 0x6BFF5F4A3299015DULL;
constexpr uint64_t kPedPedFloat = 0xF5ABA55C28E9B624ULL;
constexpr uint64_t kFreeAiming = 0xB41E31626C906982ULL;
constexpr uint64_t kPedGroup = 0x4B18598A0E9D1ECCULL;
constexpr uint64_t kIsGroupMember = 0xCB98EE6E644FE1C7ULL;
constexpr uint64_t kSetGroupMember = 0x9A24CE4A60CB7F01ULL;
constexpr uint64_t kPedGroupFlag = 0x4C0DB9B8D1D0BDBFULL;
constexpr uint64_t kRemoveFromGroup = 0x04EB943D128BFF80ULL;
constexpr uint64_t kRelationshipGroup = 0x9D26A0FB82422FB7ULL;
constexpr uint64_t kSetRelationshipGroup = 0x7D62226D37F58B53ULL;
constexpr uint64_t kHomeGroup = 0xE84E1C71BD022F0FULL;
constexpr uint64_t kSetHomeGroup = 0xAE786617524C0DF9ULL;
constexpr uint64_t kRelationshipBetween = 0xF1508EDE145A52C5ULL;
constexpr uint64_t kPedZeroB = 0x0E8BD0B87E6522A1ULL;
constexpr uint64_t kPedZeroHash = 0x79B61FEAF10E504EULL;
constexpr uint64_t kPedPed = 0xC2735C01B8F8163DULL;
constexpr uint64_t kPedPedOne = 0x05CB045DD0DA2651ULL;
constexpr uint64_t kTaskCombat = 0xF8453B7B0E991B7BULL;
constexpr uint64_t kGoToEntityOffset = 0xCA847381CFB51BD1ULL;
constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ULL;
constexpr uint64_t kClearTasksOnFoot = 0x834CDF67555CB075ULL;
constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
constexpr uint64_t kLockTasks = 0x9268240B607556B2ULL;
constexpr uint64_t kLockTasksToo = 0xF043FD1068E2C789ULL;
constexpr uint64_t kPedZeroA = 0xEF8BAF568B2B1FD7ULL;
constexpr uint64_t kPedZeroZero = 0xC090DDB8AFB2AB20ULL;
constexpr uint64_t kSetMaxHealth = 0x7A68274AE9918309ULL;
constexpr uint64_t kSetHealth = 0x742054EA53D89812ULL;
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ULL;
constexpr uint64_t kSetDamageable = 0x46F179E0F2F92ADDULL;
constexpr uint64_t kSetCanRagdoll = 0xA95AB1D54ED7C88FULL;
constexpr uint64_t kSetCanRagdollToo = 0x16F545DA2066C11AULL;
constexpr uint64_t kRagdollBlock = 0x988D727BD996A138ULL;
constexpr uint64_t kRagdollBlockToo = 0xE4B883B7859ACA96ULL;
constexpr uint64_t kMarkMission = 0xF7D1A79123E63D77ULL;
constexpr uint64_t kClearDamage = 0xB23102F044E65382ULL;
constexpr uint64_t kPedIntA = 0xE2B62149851047A3ULL;
constexpr uint64_t kPedIntB = 0x66F8AD239EB25FDDULL;

// The state of the body in the first two words, null when they name none.
SimBodyState* stateAt(const uint64_t* args, int count) {
    world::Body* body = natives::bodyAt(args, count, 0);
    return body ? &body->state : nullptr;
}

// The entity named at `at` is set and the same as the one given.
bool namedAt(const uint64_t* args, int count, int at, Entity entity) {
    return entity != Entity{} && natives::entityAt(args, count, at) == entity;
}

void answerFlag(uint64_t* result, bool on) { natives::answer32(result, on ? 1 : 0); }

// Entity; 1 while the flag is on.
template <uint32_t Flag>
void flagOn(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count)) answerFlag(result, (state->flags & Flag) != 0);
}

void setFlag(SimBodyState& state, uint32_t flag, bool on) {
    state.flags = on ? state.flags | flag : state.flags & ~flag;
}

// Entity, a 32-bit word: the flag on when the word is non-zero (or when it is zero, for Inverse).
template <uint32_t Flag, bool Inverse>
void flagFromWord(const uint64_t* args, int count, uint64_t*) {
    if (SimBodyState* state = stateAt(args, count))
        setFlag(*state, Flag, (natives::u32At(args, count, 2) != 0) != Inverse);
}

// What the sim keeps nothing of.
void noEffect(const uint64_t*, int, uint64_t*) {}

void speed(const uint64_t* args, int count, uint64_t* result) {
    // A vehicle rolling backwards has a negative forward speed; the game's speed is its size, unless
    // a test broke the vehicle's reading.
    float broken = 0;
    if (vehicle_physics::speedReading(natives::entityAt(args, count, 0), &broken))
        natives::answer32(result, natives::bitsOf(broken));
    else if (const SimBodyState* state = stateAt(args, count))
        natives::answer32(result, natives::bitsOf(std::fabs(state->speed)));
}

bool named(const std::vector<Entity>& list, const uint64_t* args, int count, int at) {
    for (const Entity& entity : list)
        if (namedAt(args, count, at, entity)) return true;
    return false;
}

// Victim, attacker, 1, 0: the last attacker, or any other since the damage was cleared.
void damagedBy(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    answerFlag(result, (body->state.flags & SIM_DAMAGED) &&
                           (namedAt(args, count, 2, body->state.damagedBy) || named(body->damagedByAll, args, count, 2)));
}

// A live ped that is no animal.
void isHuman(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body) answerFlag(result, body->type == SIM_PED && !(body->state.flags & SIM_ANIMAL));
}

// Vehicle, seat: the vehicle has the seat and nobody sits in it.
void seatFree(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* car = natives::bodyAt(args, count, 0);
    const int32_t seat = static_cast<int32_t>(natives::u32At(args, count, 2));
    if (!car || car->type != SIM_VEHICLE) return;
    const bool exists = seat >= world::kDriverSeat && seat < car->passengerSeats;
    answerFlag(result, exists && world::occupant(natives::entityAt(args, count, 0), seat) == Entity{});
}

void moveMode(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count))
        natives::answer32(result, static_cast<uint32_t>(state->moveMode));
}

// Ped, target.
void sees(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count)) answerFlag(result, namedAt(args, count, 2, state->sees));
}

// Ped, target: its combat task's target, or a fight the game runs of its own.
void inCombatWith(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body)
        answerFlag(result, namedAt(args, count, 2, body->state.combatTarget) || named(body->fightsWith, args, count, 2));
}

void combatTarget(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count)) natives::answerEntity(result, state->combatTarget);
}

// Player index: the one player's ped free-aims.
void freeAiming(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* player = world::find(world::player());
    answerFlag(result, player && natives::u32At(args, count, 0) == world::kPlayerIndex &&
                           (player->state.flags & SIM_FREE_AIMING));
}

void pedGroup(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count)) natives::answerEntity(result, state->group);
}

// Ped, group, 0.
void isGroupMember(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count)) answerFlag(result, namedAt(args, count, 2, state->group));
}

// Ped, group.
void setGroupMember(const uint64_t* args, int count, uint64_t*) {
    if (SimBodyState* state = stateAt(args, count)) state->group = natives::entityAt(args, count, 2);
}

void removeFromGroup(const uint64_t* args, int count, uint64_t*) {
    if (SimBodyState* state = stateAt(args, count)) state->group = Entity{};
}

// Entity, then the hash to keep in (or read from) the field.
template <uint32_t SimBodyState::*Field>
void hashField(const uint64_t* args, int count, uint64_t* result) {
    if (const SimBodyState* state = stateAt(args, count)) natives::answer32(result, state->*Field);
}
template <uint32_t SimBodyState::*Field>
void setHashField(const uint64_t* args, int count, uint64_t*) {
    if (SimBodyState* state = stateAt(args, count)) state->*Field = natives::u32At(args, count, 2);
}

// Ped, target, then four words: the ped fights the target, and plays no scenario any more.
void taskCombat(const uint64_t* args, int count, uint64_t*) {
    if (SimBodyState* state = stateAt(args, count)) state->combatTarget = natives::entityAt(args, count, 2);
    natives::endScenario(natives::entityAt(args, count, 0), kTaskCombat);
}

// Any other task (the native By), or clearing them, ends the fight and the scenario the ped plays.
template <uint64_t By>
void endFight(const uint64_t* args, int count, uint64_t*) {
    if (SimBodyState* state = stateAt(args, count)) state->combatTarget = Entity{};
    natives::endScenario(natives::entityAt(args, count, 0), By);
}

// Ped, 0, 0: the request to leave its vehicle; the game lets a seated ped out where its vehicle is,
// unless it holds it in its seat (sim_setPedKeepsSeat).
void leaveVehicle(const uint64_t* args, int count, uint64_t*) {
    const Entity ped = natives::entityAt(args, count, 0);
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body && body->type == SIM_PED && !body->keepsSeat) world::leaveVehicle(ped);
}

// Ped, 0, 0: clearing its tasks at once ends the fight and takes a seated ped out, standing where its
// vehicle is, unless the game holds it in its seat (sim_setPedKeepsSeat).
void clearTasksAtOnce(const uint64_t* args, int count, uint64_t* result) {
    endFight<kClearTasksOnFoot>(args, count, result);
    motion::endFlight(natives::entityAt(args, count, 0));
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body && body->type == SIM_PED && !body->keepsSeat) world::leaveVehicle(natives::entityAt(args, count, 0));
}

// Ped, then 0 or 1, 0: clearing its tasks in its vehicle ends the fight, the drive and the scenario; it stays
// in its seat.
void clearTasksInVehicle(const uint64_t* args, int count, uint64_t* result) {
    endFight<kClearTasksInVehicle>(args, count, result);
    driving::endTasks(natives::entityAt(args, count, 0));
    motion::endFlight(natives::entityAt(args, count, 0));
}

// Entity, value: the maximum health.
void setMaxHealth(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0))
        body->maxHealth = static_cast<int32_t>(natives::u32At(args, count, 2));
}

// Entity, value, the entity whose doing it is, two words: the health.
void setHealth(const uint64_t* args, int count, uint64_t*) {
    world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    body->health = static_cast<int32_t>(natives::u32At(args, count, 2));
    gunfire_sim::noteHealth(natives::entityAt(args, count, 0), body->health, natives::entityAt(args, count, 3));
}

void clearDamage(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0)) {
        setFlag(body->state, SIM_DAMAGED, false);
        body->state.damagedBy = Entity{};
        body->damagedByAll.clear();
    }
}

}  // namespace

namespace natives {

void registerFight() {
    add(kIsInAir, 2, flagOn<SIM_IN_AIR>);
    add(kIsAirborne, 2, flagOn<SIM_IN_AIR>);
    add(kSpeed, 2, speed);
    add(kWasDamaged, 2, flagOn<SIM_DAMAGED>);
    add(kDamagedBy, 6, damagedBy);
    add(kIsHuman, 2, isHuman);
    add(kIsShooting, 2, flagOn<SIM_SHOOTING>);
    add(kIsFleeing, 2, flagOn<SIM_FLEEING>);
    add(kSeatFree, 3, seatFree);
    add(kMoveMode, 2, moveMode);
    add(kSeesEntity, 4, sees);
    add(kInCombatWith, 4, inCombatWith);
    add(kCombatTarget, 2, combatTarget);
    add(kPedPedFloat, 5, noEffect);
    add(kFreeAiming, 1, freeAiming);
    add(kPedGroup, 2, pedGroup);
    add(kIsGroupMember, 5, isGroupMember);
    add(kSetGroupMember, 4, setGroupMember);
    add(kPedGroupFlag, 5, noEffect);
    add(kRemoveFromGroup, 2, removeFromGroup);
    add(kRelationshipGroup, 2, hashField<&SimBodyState::relationshipGroup>);
    add(kSetRelationshipGroup, 3, setHashField<&SimBodyState::relationshipGroup>);
    add(kHomeGroup, 2, hashField<&SimBodyState::homeGroup>);
    add(kSetHomeGroup, 3, setHashField<&SimBodyState::homeGroup>);
    add(kRelationshipBetween, 4, noEffect);
    add(kPedZeroB, 3, noEffect);
    add(kPedZeroHash, 4, noEffect);
    add(kPedPed, 4, noEffect);
    add(kPedPedOne, 5, noEffect);
    add(kTaskCombat, 8, taskCombat);
    add(kGoToEntityOffset, 14, endFight<kGoToEntityOffset>);
    add(kStandStill, 3, endFight<kStandStill>);
    add(kClearTasksOnFoot, 4, clearTasksAtOnce);
    add(kClearTasksInVehicle, 4, clearTasksInVehicle);
    add(kLockTasks, 3, noEffect);
    add(kLockTasksToo, 3, noEffect);
    add(kPedZeroA, 3, noEffect);
    add(kPedZeroZero, 4, leaveVehicle);
    add(kSetMaxHealth, 3, setMaxHealth);
    add(kSetHealth, 7, setHealth);
    add(kSetInvincible, 3, flagFromWord<SIM_INVINCIBLE, false>);
    add(kSetDamageable, 3, noEffect);
    add(kSetCanRagdoll, 3, flagFromWord<SIM_NO_RAGDOLL, true>);
    add(kSetCanRagdollToo, 3, noEffect);
    add(kRagdollBlock, 3, noEffect);
    add(kRagdollBlockToo, 3, noEffect);
    add(kMarkMission, 4, flagFromWord<SIM_MISSION, false>);
    add(kClearDamage, 2, clearDamage);
    add(kPedIntA, 3, noEffect);
    add(kPedIntB, 3, noEffect);
}

}  // namespace natives

SIM_API int sim_setInCombatWith(Entity ped, Entity target, int on) {
    world::Body* body = world::find(ped);
    if (!body || !world::find(target)) return 0;
    std::erase(body->fightsWith, target);
    if (on) body->fightsWith.push_back(target);
    return 1;
}

SIM_API int sim_setDamagedBy(Entity victim, Entity attacker) {
    world::Body* body = world::find(victim);
    if (!body || !world::find(attacker)) return 0;
    setFlag(body->state, SIM_DAMAGED, true);
    body->state.damagedBy = attacker;
    body->damagedByAll.push_back(attacker);
    return 1;
}

SIM_API int sim_setPedKeepsSeat(Entity ped, int keeps) {
    world::Body* body = world::find(ped);
    if (!body || body->type != SIM_PED) return 0;
    body->keepsSeat = keeps != 0;
    return 1;
}
