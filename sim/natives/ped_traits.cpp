// A ped's own traits as the game keeps them: its side and home group (in its state, which the group
// natives of sim/natives/fight.cpp read and set), personality, brawling style, integer values by id,
// config flags 0 to 1115 with their raw values, the combat attributes its model starts with, the
// fixed setting, the weapon it would hold and whether it is in melee. A new ped takes its model's,
// mixed from the model key, so peds of two models differ and peds of one model agree; a handle that
// names no ped reads as zeros and changes nothing.
#include "internal.h"

namespace {

constexpr uint64_t kPersonality = 0x4507736D2852C381ULL;
constexpr uint64_t kSetPersonality = 0xF8EFA055DB37D109ULL;
constexpr uint64_t kBrawlingStyle = 0xBBA013AE1394A641ULL;
constexpr uint64_t kSetBrawlingStyle = 0xD7732A927457C33BULL;
constexpr uint64_t kValue = 0xD6FBF21F5B371DC1ULL;
constexpr uint64_t kSetValue = 0xA2B82B1AA25ED1FDULL;
constexpr uint64_t kConfigFlag = 0x376D4AEC811ACEE7ULL;
constexpr uint64_t kSetConfigFlag = 0x40BE3B9CE6EC01B3ULL;
constexpr uint64_t kFixedSetting = 0xFC4BC5C80947D031ULL;
constexpr uint64_t kWeaponToHold = 0x12D191DEF700EF66ULL;
constexpr uint64_t kInMelee = 0xE152AEA6B1DF64D3ULL;
// The value ids a model gives values to; every other id reads 0.
constexpr int32_t kValueIds = 40;
// Of a model's values, some are 0 or below, as the game leaves values a ped doesn't use.
constexpr int32_t kValueSpan = 241;
constexpr int32_t kValueLow = -40;
// About one flag in eight and one attribute in four is on for a model.
constexpr uint64_t kFlagShare = 8;
constexpr uint64_t kAttributeShare = 4;
// Salts that keep each trait's mix apart.
constexpr uint64_t kSideSalt = 1, kHomeSalt = 2, kPersonalitySalt = 3, kStyleSalt = 4;
constexpr uint64_t kValueSalt = 0x100, kFlagSalt = 0x1000, kAttributeSalt = 0x10000;

uint64_t mix(ModelKey model, uint64_t salt) {
    uint64_t z = model + salt * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
// A hash the game would give: never 0.
uint32_t hashOf(ModelKey model, uint64_t salt) { return static_cast<uint32_t>(mix(model, salt)) | 0x10u; }

world::Body* pedAt(const uint64_t* args, int count) {
    world::Body* body = natives::bodyAt(args, count, 0);
    return body && body->type == SIM_PED ? body : nullptr;
}
using world::changePed;
world::Body* pedOf(Entity entity) { return world::findPed(entity); }
int32_t i32At(const uint64_t* args, int count, int at) { return static_cast<int32_t>(natives::u32At(args, count, at)); }
int32_t valueIn(const std::map<int32_t, int32_t>& values, int32_t id) {
    const auto it = values.find(id);
    return it == values.end() ? 0 : it->second;
}

// Ped; the field.
template <uint32_t ped_traits_sim::Traits::*Field>
void traitOf(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) natives::answer32(result, ped->traits.*Field);
}
// Ped, the new value.
template <uint32_t ped_traits_sim::Traits::*Field>
void setTrait(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count)) ped->traits.*Field = natives::u32At(args, count, 2);
}

// Ped, id; the value or flag of the id, 0 for one the ped has none of.
template <std::map<int32_t, int32_t> ped_traits_sim::Traits::*Field>
void byId(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count))
        natives::answer32(result, static_cast<uint32_t>(valueIn(ped->traits.*Field, i32At(args, count, 2))));
}
// Ped, id, value.
template <std::map<int32_t, int32_t> ped_traits_sim::Traits::*Field>
void setById(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count)) (ped->traits.*Field)[i32At(args, count, 2)] = i32At(args, count, 3);
}

// Ped, a hash: nothing the sim reads back; the call log holds its words.
void fixedSetting(const uint64_t*, int, uint64_t*) {}

// A person would fight with its bare hands; an animal holds nothing.
void weaponToHold(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count))
        natives::answer32(result, ped->state.flags & SIM_ANIMAL ? 0 : weapons_sim::kBareHands);
}

void inMelee(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) natives::answer32(result, ped->traits.inMelee ? 1 : 0);
}

}  // namespace

namespace ped_traits_sim {

void start(world::Body& ped) {
    const ModelKey model = ped.model;
    const model_store::Model* known = model_store::find(model);
    ped.state.relationshipGroup = known && known->side ? known->side : hashOf(model, kSideSalt);
    ped.state.homeGroup = known && known->home ? known->home : hashOf(model, kHomeSalt);
    Traits& traits = ped.traits;
    traits = Traits{};
    traits.personality = hashOf(model, kPersonalitySalt);
    traits.brawlingStyle = hashOf(model, kStyleSalt);
    for (int32_t id = 0; id < kValueIds; ++id)
        traits.values[id] = static_cast<int32_t>(mix(model, kValueSalt + id) % kValueSpan) + kValueLow;
    for (int32_t id = 0; id < kConfigFlags; ++id)
        if (mix(model, kFlagSalt + id) % kFlagShare == 0) traits.configFlags[id] = 1;
    for (int32_t id = 0; id < kCombatAttributes; ++id)
        if (mix(model, kAttributeSalt + id) % kAttributeShare == 0) traits.attributesOn.insert(id);
}

bool attributeOn(const world::Body& ped, int32_t number) {
    const auto it = ped.combatAttributes.find(number);
    return it != ped.combatAttributes.end() ? it->second : ped.traits.attributesOn.count(number) != 0;
}

void registerNatives() {
    natives::add(kPersonality, 2, traitOf<&Traits::personality>);
    natives::add(kSetPersonality, 3, setTrait<&Traits::personality>);
    natives::add(kBrawlingStyle, 2, traitOf<&Traits::brawlingStyle>);
    natives::add(kSetBrawlingStyle, 3, setTrait<&Traits::brawlingStyle>);
    natives::add(kValue, 3, byId<&Traits::values>);
    natives::add(kSetValue, 4, setById<&Traits::values>);
    natives::add(kConfigFlag, 3, byId<&Traits::configFlags>);
    natives::add(kSetConfigFlag, 4, setById<&Traits::configFlags>);
    natives::add(kFixedSetting, 3, fixedSetting);
    natives::add(kWeaponToHold, 2, weaponToHold);
    natives::add(kInMelee, 2, inMelee);
}

}  // namespace ped_traits_sim

SIM_API uint32_t sim_pedPersonality(Entity ped) {
    const world::Body* body = pedOf(ped);
    return body ? body->traits.personality : 0;
}

SIM_API int sim_setPedPersonality(Entity ped, uint32_t personality) {
    return changePed(ped, [&](world::Body& body) { body.traits.personality = personality; });
}

SIM_API uint32_t sim_pedBrawlingStyle(Entity ped) {
    const world::Body* body = pedOf(ped);
    return body ? body->traits.brawlingStyle : 0;
}

SIM_API int sim_setPedBrawlingStyle(Entity ped, uint32_t style) {
    return changePed(ped, [&](world::Body& body) { body.traits.brawlingStyle = style; });
}

SIM_API int sim_pedValue(Entity ped, int id) {
    const world::Body* body = pedOf(ped);
    return body ? valueIn(body->traits.values, id) : 0;
}

SIM_API int sim_setPedValue(Entity ped, int id, int value) {
    return changePed(ped, [&](world::Body& body) { body.traits.values[id] = value; });
}

SIM_API int sim_pedConfigFlag(Entity ped, int id) {
    const world::Body* body = pedOf(ped);
    return body ? valueIn(body->traits.configFlags, id) : 0;
}

SIM_API int sim_setPedConfigFlag(Entity ped, int id, int value) {
    return changePed(ped, [&](world::Body& body) { body.traits.configFlags[id] = value; });
}

SIM_API int sim_pedCombatAttributeOn(Entity ped, int number) {
    const world::Body* body = pedOf(ped);
    return body && ped_traits_sim::attributeOn(*body, number) ? 1 : 0;
}

SIM_API int sim_setPedInMelee(Entity ped, int inMelee) {
    return changePed(ped, [&](world::Body& body) { body.traits.inMelee = inMelee != 0; });
}
