// Natives about peds in a fight: the four small combat settings, combat attributes and float
// settings by the game's numbers, health and maximum health (of any entity), the game's verdicts of dead and
// ragdolling, and the player's wanted level. A handle that names no ped reads as zeros and writes
// nothing.
#include "internal.h"

namespace {

// By the setting's place in world::Body::combatSettings.
constexpr uint64_t kSetSettings[world::kCombatSettings] = {0xC94D0257389DD3F2ULL, 0x65042FA8B2635EFFULL,
                                                           0x4DC1B684C39F98B8ULL, 0x67DC25B5F8FC46F8ULL};
constexpr uint64_t kSetCombatAttribute = 0xF86A1FE660886B8CULL;
constexpr uint64_t kSetCombatFloat = 0xBE1267E300BE4B4EULL;
constexpr uint64_t kGetCombatAttribute = 0x91D61B1C33D4DFA6ULL;
constexpr uint64_t kGetCombatFloat = 0xFAF7F6F5AD20075EULL;
constexpr uint64_t kIsDead = 0x18AFB44582A4E077ULL;
constexpr uint64_t kHealth = 0x158C3F087DC97878ULL;
constexpr uint64_t kMaxHealth = 0x92E8F3C3EA28A89FULL;
constexpr uint64_t kIsRagdoll = 0xA7E3A4AAB81B1688ULL;
constexpr uint64_t kWantedLevel = 0xF6740262543ACD06ULL;

world::Body* asPed(world::Body* body) { return body && body->type == SIM_PED ? body : nullptr; }

// The ped in the first two argument words.
world::Body* pedAt(const uint64_t* args, int count) { return asPed(natives::bodyAt(args, count, 0)); }

using world::changePed;
world::Body* pedOf(Entity entity) { return world::findPed(entity); }

int32_t i32At(const uint64_t* args, int count, int at) { return static_cast<int32_t>(natives::u32At(args, count, at)); }

// Ped, value: the setting of the native's place.
template <int Which>
void setSetting(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count)) ped->combatSettings[Which] = i32At(args, count, 2);
}

// Ped, the game's attribute number, 1 on or 0 off.
void setCombatAttribute(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count))
        ped->combatAttributes[i32At(args, count, 2)] = natives::u32At(args, count, 3) != 0;
}

// Ped, the game's float number, the value's bits.
void setCombatFloat(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count))
        ped->combatFloats[i32At(args, count, 2)] = natives::floatAt(args, count, 3);
}

// Ped, the game's attribute number; 1 while on, 0 while off; one never set is as the ped's model has it.
void getCombatAttribute(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* ped = pedAt(args, count);
    if (ped) natives::answer32(result, ped_traits_sim::attributeOn(*ped, i32At(args, count, 2)) ? 1 : 0);
}

// Ped, the game's float number; the value, 0.0 when never set.
void getCombatFloat(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* ped = pedAt(args, count);
    if (!ped) return;
    const auto it = ped->combatFloats.find(i32At(args, count, 2));
    natives::answer32(result, natives::bitsOf(it == ped->combatFloats.end() ? 0.0f : it->second));
}

void isDead(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) natives::answer32(result, ped->dead ? 1 : 0);
}

void isRagdoll(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) natives::answer32(result, ped->ragdoll ? 1 : 0);
}

// Any entity: peds and vehicles have health.
void health(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = natives::bodyAt(args, count, 0))
        natives::answer32(result, static_cast<uint32_t>(body->health));
}

// Any entity, then a 0 word the sim doesn't read.
void maxHealth(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* body = natives::bodyAt(args, count, 0))
        natives::answer32(result, static_cast<uint32_t>(body->maxHealth));
}

// Player index; the wanted level of the one player, 0 for any other index.
void wantedLevel(const uint64_t* args, int count, uint64_t* result) {
    natives::answer32(result, natives::u32At(args, count, 0) == world::kPlayerIndex ? world::wantedLevel() : 0);
}

}  // namespace

namespace natives {

void registerCombat() {
    add(kSetSettings[0], 3, setSetting<0>);
    add(kSetSettings[1], 3, setSetting<1>);
    add(kSetSettings[2], 3, setSetting<2>);
    add(kSetSettings[3], 3, setSetting<3>);
    add(kSetCombatAttribute, 4, setCombatAttribute);
    add(kSetCombatFloat, 4, setCombatFloat);
    add(kGetCombatAttribute, 3, getCombatAttribute);
    add(kGetCombatFloat, 3, getCombatFloat);
    add(kIsDead, 2, isDead);
    add(kIsRagdoll, 2, isRagdoll);
    add(kHealth, 2, health);
    add(kMaxHealth, 3, maxHealth);
    add(kWantedLevel, 1, wantedLevel);
}

}  // namespace natives

SIM_API int sim_setEntityMaxHealth(Entity ped, int health) {
    return changePed(ped, [&](world::Body& body) { body.maxHealth = health; });
}

SIM_API int sim_entityMaxHealth(Entity entity) {
    const world::Body* body = world::find(entity);
    return body ? body->maxHealth : 0;
}

SIM_API int sim_setPedDead(Entity ped, int dead) {
    return changePed(ped, [&](world::Body& body) { body.dead = dead != 0; });
}

SIM_API int sim_setPedRagdoll(Entity ped, int ragdoll) {
    return changePed(ped, [&](world::Body& body) { body.ragdoll = ragdoll != 0; });
}

SIM_API int sim_pedCombatSetting(Entity ped, int which) {
    const world::Body* body = pedOf(ped);
    if (!body || which < 0 || which >= world::kCombatSettings) return world::kNotSet;
    return body->combatSettings[which];
}

SIM_API int sim_pedCombatAttribute(Entity ped, int number) {
    const world::Body* body = pedOf(ped);
    if (!body) return world::kNotSet;
    const auto it = body->combatAttributes.find(number);
    return it == body->combatAttributes.end() ? world::kNotSet : it->second ? 1 : 0;
}

SIM_API int sim_setPedCombatAttribute(Entity ped, int number, int on) {
    return changePed(ped, [&](world::Body& body) { body.combatAttributes[number] = on != 0; });
}

SIM_API int sim_pedCombatFloat(Entity ped, int number, float* out) {
    const world::Body* body = pedOf(ped);
    if (!body || !out) return 0;
    const auto it = body->combatFloats.find(number);
    if (it == body->combatFloats.end()) return 0;
    *out = it->second;
    return 1;
}

SIM_API int sim_setPedCombatFloat(Entity ped, int number, float value) {
    return changePed(ped, [&](world::Body& body) { body.combatFloats[number] = value; });
}

SIM_API void sim_setWantedLevel(uint32_t level) { world::setWantedLevel(level); }
