// Natives of the player's body and standing with the police: health's six vitals (armour at index 1,
// there once the armour profile gave it), Focus and its meter, stamina, the wanted level and its
// cap, the switches the game keeps on a ped (frozen, ignored by the police or by everyone, never
// wanted), and the game's own scripts that take invincibility off the player every few seconds.
#include <algorithm>

#include "internal.h"

namespace {

constexpr uint64_t kVitalCapacity = 0x9B2B5774602469A3ULL;
constexpr uint64_t kVitalValue = 0x8A0D044446E8FB87ULL;
constexpr uint64_t kSetVitalValue = 0xC3357AF4A6E5DEC9ULL;
constexpr uint64_t kArmourProfile = 0x3A50383585BB93AAULL;
constexpr uint64_t kFocusOn = 0xA062B76B21937A68ULL;
constexpr uint64_t kFocusMeter = 0xCB46515410D66217ULL;
constexpr uint64_t kAddFocus = 0x8C63A2329E25363CULL;
constexpr uint64_t kSetStamina = 0x76405DE098A97F2FULL;
constexpr uint64_t kClearWanted = 0x6D738559B1B46693ULL;
constexpr uint64_t kSetWanted = 0x88C97E5E37D82C5FULL;
constexpr uint64_t kSetWantedCap = 0x11DC91E6D75B42D3ULL;
constexpr uint64_t kWantedCap = 0x1D4867B52FB3052EULL;
constexpr uint64_t kSixthStar = 0xEA51341D15921F32ULL;
constexpr uint64_t kNeverWanted = 0xC6E004E4798B2EC7ULL;
constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
constexpr uint64_t kPoliceIgnore = 0x3CDC5451252F7504ULL;
constexpr uint64_t kEveryoneIgnores = 0x76DA47ADCB9CF589ULL;

// The armour the game's standard player profile gives, and what one add of Focus raises the meter by.
constexpr float kProfileArmour = 100.0f;
constexpr float kFocusStep = 4.0f;
constexpr uint32_t kDefaultWantedCap = 5;
constexpr double kDefaultGodModeReset = 3.0;

uint32_t wantedCap = kDefaultWantedCap;
bool profileGivesArmour = true;
double godModeResetSeconds = kDefaultGodModeReset;
int64_t nextGodModeReset = 0;

// The game's one-at-a-time name hash, A-Z folded to lower case.
uint32_t nameHash(const char* text) {
    uint32_t hash = 0;
    for (; *text; ++text) {
        const char c = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        hash += static_cast<uint8_t>(c);
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

const uint32_t kStandardArmour = nameHash("standard_player_armour");

SimVitals* vitalsOf(Entity ped) {
    world::Body* body = world::find(ped);
    return body && body->type == SIM_PED ? &body->vitals : nullptr;
}

// The vitals of the ped in the first two argument words.
SimVitals* vitalsAt(const uint64_t* args, int count) { return vitalsOf(natives::entityAt(args, count, 0)); }

// The vital index in the word at `at`, -1 when it names none.
int vitalIndex(const uint64_t* args, int count, int at) {
    const uint32_t index = natives::u32At(args, count, at);
    return index < SIM_VITAL_COUNT ? static_cast<int>(index) : -1;
}

// Ped, index; the vital's capacity (0 while the ped has none of it).
void vitalCapacity(const uint64_t* args, int count, uint64_t* result) {
    const SimVitals* vitals = vitalsAt(args, count);
    const int index = vitalIndex(args, count, 2);
    if (vitals && index >= 0) natives::answer32(result, natives::bitsOf(vitals->capacity[index]));
}

void vitalValue(const uint64_t* args, int count, uint64_t* result) {
    const SimVitals* vitals = vitalsAt(args, count);
    const int index = vitalIndex(args, count, 2);
    if (vitals && index >= 0) natives::answer32(result, natives::bitsOf(vitals->value[index]));
}

// Ped, value, index: the value, at most the capacity.
void setVitalValue(const uint64_t* args, int count, uint64_t*) {
    SimVitals* vitals = vitalsAt(args, count);
    const int index = vitalIndex(args, count, 3);
    if (vitals && index >= 0)
        vitals->value[index] = std::clamp(natives::floatAt(args, count, 2), 0.0f, vitals->capacity[index]);
}

// Ped, profile hash: the standard profile makes the ped an armour wearer (unless a test says it won't).
void armourProfile(const uint64_t* args, int count, uint64_t*) {
    SimVitals* vitals = vitalsAt(args, count);
    if (!vitals) return;
    vitals->armourProfile = natives::u32At(args, count, 2);
    if (vitals->armourProfile == kStandardArmour && profileGivesArmour) vitals->capacity[1] = kProfileArmour;
}

void focusOn(const uint64_t* args, int count, uint64_t* result) {
    if (const SimVitals* vitals = vitalsAt(args, count)) natives::answer32(result, vitals->focusOn ? 1 : 0);
}

void focusMeter(const uint64_t* args, int count, uint64_t* result) {
    if (const SimVitals* vitals = vitalsAt(args, count)) natives::answer32(result, natives::bitsOf(vitals->focus));
}

// Ped, 0, amount, 1, 0: one add raises the meter by a fixed step up to its full mark, whatever the
// amount, and only while the character's Focus is on.
void addFocus(const uint64_t* args, int count, uint64_t*) {
    SimVitals* vitals = vitalsAt(args, count);
    if (vitals && vitals->focusOn) vitals->focus = std::min(vitals->focusFull, vitals->focus + kFocusStep);
}

void setStamina(const uint64_t* args, int count, uint64_t*) {
    if (SimVitals* vitals = vitalsAt(args, count)) vitals->stamina = natives::floatAt(args, count, 2);
}

// A ped switch the game keeps: the second word's low half, as last set.
template <int32_t SimVitals::*Field>
void setSwitch(const uint64_t* args, int count, uint64_t*) {
    if (SimVitals* vitals = vitalsAt(args, count)) vitals->*Field = static_cast<int32_t>(natives::u32At(args, count, 2));
}

// Any entity, then the switch: vehicles and objects are frozen in place as peds are.
void setFrozen(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0))
        body->vitals.frozen = static_cast<int32_t>(natives::u32At(args, count, 2));
}

bool isPlayer(const uint64_t* args, int count) {
    const Entity ped = natives::entityAt(args, count, 0);
    return ped != Entity{} && ped == world::player();
}

void clearWanted(const uint64_t* args, int count, uint64_t*) {
    if (isPlayer(args, count)) world::setWantedLevel(0);
}

// Ped, stars: the level, at most the cap.
void setWanted(const uint64_t* args, int count, uint64_t*) {
    if (isPlayer(args, count)) world::setWantedLevel(std::min(natives::u32At(args, count, 2), wantedCap));
}

void setWantedCap(const uint64_t* args, int count, uint64_t*) { wantedCap = natives::u32At(args, count, 0); }

void readWantedCap(const uint64_t*, int, uint64_t* result) { natives::answer32(result, wantedCap); }

void noEffect(const uint64_t*, int, uint64_t*) {}

}  // namespace

namespace natives {

void registerVitals() {
    add(kVitalCapacity, 3, vitalCapacity);
    add(kVitalValue, 3, vitalValue);
    add(kSetVitalValue, 4, setVitalValue);
    add(kArmourProfile, 3, armourProfile);
    add(kFocusOn, 3, focusOn);
    add(kFocusMeter, 3, focusMeter);
    add(kAddFocus, 6, addFocus);
    add(kSetStamina, 3, setStamina);
    add(kClearWanted, 2, clearWanted);
    add(kSetWanted, 3, setWanted);
    add(kSetWantedCap, 1, setWantedCap);
    add(kWantedCap, 0, readWantedCap);
    add(kSixthStar, 1, noEffect);
    add(kNeverWanted, 3, setSwitch<&SimVitals::neverWanted>);
    add(kFreeze, 3, setFrozen);
    add(kPoliceIgnore, 3, setSwitch<&SimVitals::policeIgnore>);
    add(kEveryoneIgnores, 3, setSwitch<&SimVitals::everyoneIgnores>);
}

void stepGameScripts() {
    if (godModeResetSeconds <= 0) return;
    const int64_t now = vclock::ticks();
    if (nextGodModeReset == 0) nextGodModeReset = now + static_cast<int64_t>(godModeResetSeconds * vclock::kTicksPerSecond);
    if (now < nextGodModeReset) return;
    nextGodModeReset = now + static_cast<int64_t>(godModeResetSeconds * vclock::kTicksPerSecond);
    if (world::Body* player = world::find(world::player())) player->state.flags &= ~SIM_INVINCIBLE;
}

void resetVitals() {
    wantedCap = kDefaultWantedCap;
    profileGivesArmour = true;
    godModeResetSeconds = kDefaultGodModeReset;
    nextGodModeReset = 0;
}

}  // namespace natives

SIM_API int sim_pedVitals(Entity ped, SimVitals* out) {
    const SimVitals* vitals = vitalsOf(ped);
    if (!vitals || !out) return 0;
    *out = *vitals;
    return 1;
}

SIM_API int sim_setPedVitals(Entity ped, const SimVitals* vitals) {
    SimVitals* kept = vitalsOf(ped);
    if (!kept || !vitals) return 0;
    *kept = *vitals;
    return 1;
}

SIM_API uint32_t sim_wantedCap() { return wantedCap; }

SIM_API void sim_setWantedCap(uint32_t cap) { wantedCap = cap; }

SIM_API void sim_setArmourFromProfile(int gives) { profileGivesArmour = gives != 0; }

SIM_API void sim_setGodModeReset(double seconds) {
    godModeResetSeconds = seconds;
    nextGodModeReset = 0;
}

SIM_API void sim_setPlayerPed(Entity ped) { world::setPlayer(ped); }

SIM_API uint32_t sim_nameHash(const char* text) { return text ? nameHash(text) : 0; }
