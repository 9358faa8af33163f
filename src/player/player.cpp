/*
 * Applies the effects record to the player's ped. Each frame tick holds the switches that are on,
 * some of them on timers, while applyEffectsOff compares an earlier record with the present one
 * and undoes in the game what went off. Both share one State object with the menu's actions. An
 * armour request is started by armourVest and carried through its stages by tick. The wanted lock,
 * the sixth star and Never Wanted act on the same level and cap, so the order of their calls and
 * the capRaised flag matter.
 */
#include "player/player.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/clock.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/engine.h"
#include "game/engine_build.h"
#include "game/entities.h"
#include "game/natives/character.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"
#include "player/cash.h"
#include "player/criminal.h"
#include "player/heat.h"
#include "player/movement.h"
#include "player/pages.h"
#include "player/relation.h"
#include "wardrobe/service.h"

namespace {

constexpr int kVitalCount = 6;
// A capacity of 0 at this index means the ped can't hold armour; the armour request uses that as
// its test of success.
constexpr int kArmourVital = 1;
constexpr int kMostStars = 6;
constexpr int kUsualCap = 5;
constexpr int kSixthStarArgument = 20000;
constexpr float kFullStamina = 100.0f;
constexpr float kFocusAdd = 100.0f;
// Bounds the refill loop, so a meter that keeps creeping up can't hold the script.
constexpr int kFocusRefillTries = 12;
constexpr float kFocusStillRising = 0.01f;
constexpr float kMinRunSpeed = 1.0f, kMaxRunSpeed = 5.0f;
constexpr float kMinJumpHeight = 2.0f, kMaxJumpHeight = 50.0f;
constexpr float kRunSpeedOff = 1.0f, kRunSpeedTolerance = 0.001f;
constexpr float kDefaultJumpHeight = 5.0f;
constexpr double kWantedCheckEvery = 1.0;
constexpr double kRegenerationEvery = 0.5;
constexpr double kHealDelay = 1.5;
// A twenty-fifth of the maximum each half second fills an empty bar in 25 steps, about 12.5 s.
constexpr int32_t kHealDivisor = 25;
constexpr double kArmourCheckEvery = 0.25;
constexpr double kProfileWait = 0.75;
constexpr double kVestWait = 15.0;
// The Body Armor vest of each body.
constexpr uint32_t kMensVest = 0x63EEBFA8;
constexpr uint32_t kWomensVest = 0xAA9DECEF;
constexpr double kFocusEvery = 0.25;
constexpr double kEffectGroupEvery = 0.5;
constexpr float kBringAhead = 2.5f;

// What Focus needs, in the order they are asked for.
constexpr uint64_t kFocusNatives[] = {natives::player::kFocusOn, natives::player::kAddFocus,
                                      natives::player::kFocusMeter};

// armourVest starts at kWaitingForProfile. If that gives no capacity in time, the request moves to
// kWaitingForVest; success, the second time limit or a change of ped leads back to kNoRequest.
enum ArmourStage { kNoRequest = 0, kWaitingForProfile = 1, kWaitingForVest = 2 };

// The player step's state, as the per-frame work and the rows' actions share it: the UI script's alone.
struct State {
    // 0 means due now; applyEffectsOff sets it so that a flipped switch acts on the next tick.
    double effectRefreshAt = 0;
    double lastFrameTime = 0;
    bool wantedLock = false;
    uint32_t lockedStars = 0;
    double nextWantedCheck = 0;
    // True while the cap is raised for the sixth star. restoreWantedCap does nothing without it,
    // so a cap not raised here stays as it is.
    bool capRaised = false;
    // The cap found when Never Wanted went on. -1 is outside 1 to 5, so capToRestore turns it into
    // 5.
    int32_t savedWantedCap = -1;
    // Whose health lastHealth holds: another ped's lower health must not pass for a hit.
    Entity regenerationPed;
    int32_t lastHealth = 0;
    double healDelayUntil = 0;
    double nextRegeneration = 0;
    int armourRequest = kNoRequest;
    Entity armourPed;
    double armourGiveUpAt = 0;
    double nextArmourCheck = 0;
    double nextFocusTopUp = 0;
    // The ped last given the ragdoll block, kept so that it can be freed after control moves to
    // another.
    Entity ragdollPed;
    int focusNatives = -1;  // -1 not asked yet
};

State state;

bool runSpeedIsOff(float speed) { return std::fabs(speed - kRunSpeedOff) <= kRunSpeedTolerance; }

using natives::ped::pedVitalCapacity;
using natives::ped::pedVitalValue;
using natives::player::clearPedWantedLevel;
using natives::player::setWantedCap;

float armourCapacity(const Entity& ped) { return pedVitalCapacity(ped, kArmourVital); }

void giveArmourProfile(const Entity& ped) {
    natives::ped::setPedArmourProfile(ped, util::joaat("standard_player_armour"));
}

void refillVitals(const Entity& ped) {
    for (int index = 0; index < kVitalCount; ++index) {
        const float capacity = pedVitalCapacity(ped, index);
        // A capacity of 0 means the ped lacks this vital, as with armour before a vest, so it is
        // skipped.
        if (capacity > 0) natives::ped::setPedVitalValue(ped, capacity, index);
    }
}

void logVitals(const char* reason, const Entity& ped) {
    std::string vitals;
    for (int index = 0; index < kVitalCount; ++index)
        vitals += util::formatPlain(" %d:%.0f/%.0f", index, pedVitalValue(ped, index), pedVitalCapacity(ped, index));
    util::log("armour: %s, vitals%s", reason, vitals.c_str());
}

bool hasFocusNatives() {
    // Asked once and remembered. One missing native is enough to treat Focus as absent.
    if (state.focusNatives < 0)
        state.focusNatives = std::all_of(std::begin(kFocusNatives), std::end(kFocusNatives), natives::hasNative) ? 1 : 0;
    return state.focusNatives == 1;
}

bool focusOn(const Entity& ped) {
    return hasFocusNatives() && entities::entityExists(ped) && natives::player::pedFocusIsOn(ped);
}

using natives::player::pedFocusMeter;

void addFocus(const Entity& ped) { natives::player::addPedFocus(ped, kFocusAdd); }

// The format must have two floating-point fields, the value first and then the capacity.
void notifyArmour(const char* format, const Entity& ped) {
    util::notify(format, pedVitalValue(ped, kArmourVital), armourCapacity(ped));
}

void holdWantedLock(double now) {
    const effects::Effects& fx = *effects::effects();
    // Never Wanted wins over the lock: with a lock on 3 stars the two would otherwise pull the
    // level to 0 and 3 in turn.
    if (!state.wantedLock || fx.neverWanted || now < state.nextWantedCheck) return;
    state.nextWantedCheck = now + kWantedCheckEvery;
    const uint32_t level = engine_build::playerWantedLevel();
    if (level == state.lockedStars) return;
    util::log("player: wanted level %d while locked: back to %d", static_cast<int>(level),
              static_cast<int>(state.lockedStars));
    // Goes through setWantedLevel so that a lock on 6 raises the cap again before the stars are
    // set.
    player::setWantedLevel(static_cast<int>(state.lockedStars));
}

void keepRagdollOff(const Entity& ped, double now) {
    if (!entities::sameEntity(ped, state.ragdollPed)) {
        // The controlled ped changed: the one left behind may fall over again.
        if (entities::entityIsSet(state.ragdollPed) && entities::entityExists(state.ragdollPed))
            movement::enableRagdoll(state.ragdollPed);
        state.ragdollPed = ped;
        // Heights measured on the former ped could otherwise read as a long drop for this one.
        movement::resetFallCatch();
    }
    movement::disableRagdoll(ped);
    movement::catchFall(ped, now);
}

void regenerate(const Entity& ped, double now) {
    if (now < state.nextRegeneration) return;
    state.nextRegeneration = now + kRegenerationEvery;
    const int32_t current = natives::entity::entityHealth(ped);
    const int32_t maximum = natives::entity::entityMaxHealth(ped);
    // A new ped's health becomes the baseline without starting a delay. On the same ped, a value
    // below the last one counts as a hit and holds healing back for 1.5 s.
    if (!entities::sameEntity(ped, state.regenerationPed))
        state.regenerationPed = ped;
    else if (current < state.lastHealth)
        state.healDelayUntil = now + kHealDelay;
    state.lastHealth = current;
    // These tests keep healing from reviving a downed ped and from cutting health that is already
    // above the maximum.
    if (current <= 0 || maximum <= 0 || current >= maximum || now < state.healDelayUntil || natives::ped::pedIsDeadOrDying(ped))
        return;
    const int32_t healed = player::healedHealth(current, maximum);
    natives::entity::setEntityHealth(ped, healed);
    // Keeps the healed value, not the one read. After healing from 100 to 108, a hit down to 105
    // has to count as a loss, which a stored 100 would miss.
    state.lastHealth = healed;
}

void carryArmourRequest(const Entity& ped, double now) {
    state.nextArmourCheck = now + kArmourCheckEvery;
    // A change of ped ends the request, so a vest isn't put on someone it wasn't asked for.
    if (!entities::sameEntity(ped, state.armourPed) || !entities::entityExists(ped)) {
        state.armourRequest = kNoRequest;
        return;
    }
    // Tested before the time limit, so armour that arrives by the last check still counts.
    if (armourCapacity(ped) > 0) {
        giveArmourProfile(ped);
        refillVitals(ped);
        logVitals(state.armourRequest == kWaitingForProfile ? "the profile gave armour" : "the vest gave armour", ped);
        notifyArmour("Armour on: %.0f / %.0f", ped);
        state.armourRequest = kNoRequest;
        return;
    }
    if (now < state.armourGiveUpAt) return;
    if (state.armourRequest == kWaitingForProfile) {
        // Anyone but Jason and Lucia wears the vest on their look; the two of them get theirs through
        // their own wardrobe.
        logVitals("after the profile", ped);
        const uint32_t vest = natives::ped::pedIsMale(ped) ? kMensVest : kWomensVest;
        if (story_wardrobe::isStoryCharacterPed(ped))
            story_dressing::wearStoryItem(vest);
        else
            one_piece::queuePutPieceOnPed(ped, vest);
        state.armourRequest = kWaitingForVest;
        // The vest stage gets its own limit. A request made at 100.0 s waits for the profile until
        // 100.75, and the vest then has 15 s from the check that ordered it.
        state.armourGiveUpAt = now + kVestWait;
        return;
    }
    // Reached in the vest stage alone, as the profile stage has returned above.
    state.armourRequest = kNoRequest;
    logVitals("no armour after the vest", ped);
    util::notify(
        "No armour: the vest didn't give any within 15 s (RiriVode.log has the vitals: please send it)");
}

void applyEffectGroup(const Entity& ped, double now) {
    if (now < state.effectRefreshAt) return;
    state.effectRefreshAt = now + kEffectGroupEvery;
    const effects::Effects& fx = *effects::effects();
    if (fx.godMode) engine::setPedInvincible(ped, true);
    if (fx.invisible) natives::entity::setEntityVisible(ped, 0);
    if (fx.freezePlayer) natives::entity::freezeEntity(ped, true);
    if (fx.policeIgnoreYou) natives::player::setPoliceIgnorePed(ped, true);
    if (fx.everyoneIgnoresYou) natives::player::setEveryoneIgnoresPed(ped, true);
    if (fx.neverWanted) setWantedCap(0);
    if (fx.unlimitedStamina) natives::player::setPedStamina(ped, kFullStamina);
}

// A switch with the native that undoes it, switched off once the flag went off.
struct SwitchUndo {
    // A member pointer lets one loop read the same flag in both the earlier and the present
    // record.
    uint8_t effects::Effects::*flag;
    void (*set)(const Entity& ped, bool on);
};

constexpr SwitchUndo kSwitchUndos[] = {
    {&effects::Effects::freezePlayer, natives::entity::freezeEntity},
    {&effects::Effects::policeIgnoreYou, natives::player::setPoliceIgnorePed},
    {&effects::Effects::everyoneIgnoresYou, natives::player::setEveryoneIgnoresPed},
};

}  // namespace

namespace player {

const feature::Step playerStep = {"player::tick", [](const feature::Frame& f) { tick(f.now, f.player); }};
const feature::Step criminalStep = {"criminal::tick", [](const feature::Frame& f) { criminal::tick(f.now); }};
const feature::Step relationStep = {"relation::tick", [](const feature::Frame& f) { relation::tick(f.now); }};
const feature::Step heatStep = {"heat::tick", [](const feature::Frame& f) { heat::tick(f.now); }};

namespace {

constexpr const feature::Step* kSteps[] = {&playerStep, &criminalStep, &relationStep, &heatStep};

const feature::Row kRow = {
    .name = "player",
    .steps = kSteps,
    .buildPages = [] { buildPages(); },
    .switchOff = effectsOff,
};

}  // namespace

const feature::Row& feature() { return kRow; }

// Never Wanted itself sets the cap to 0, so restoring a saved 0 would leave no stars possible. 3
// stays 3, while -1, 0 and 6 become 5.
int32_t capToRestore(int32_t saved) { return saved >= 1 && saved <= kUsualCap ? saved : kUsualCap; }

int32_t healedHealth(int32_t health, int32_t maximum) {
    // A maximum below 25 divides to 0, so at least 1 point is added. With a maximum of 200 the
    // step is 8, and 195 stops at 200.
    return std::min(maximum, health + std::max<int32_t>(1, maximum / kHealDivisor));
}

void tick(double now, const Entity& ped) {
    if (!entities::entityIsSet(ped)) return;
    effects::Effects& fx = *effects::effects();
    holdWantedLock(now);
    cash::holdCashLocks(now);

    // Written back to the record, so the menu shows the corrected value too.
    fx.runSpeed = std::clamp(fx.runSpeed, kMinRunSpeed, kMaxRunSpeed);
    // The first frame counts as 0 s, not as the whole clock reading. Frames without a ped don't
    // update the time, so the gap after them can be long; the movement controllers clamp it to 0.1
    // s.
    const float frameSeconds = state.lastFrameTime > 0 ? static_cast<float>(now - state.lastFrameTime) : 0.0f;
    state.lastFrameTime = now;
    if (!runSpeedIsOff(fx.runSpeed)) movement::applyRunSpeed(ped, fx.runSpeed, frameSeconds);

    fx.jumpHeight = std::clamp(fx.jumpHeight, kMinJumpHeight, kMaxJumpHeight);
    // Also ends a jump still armed when the flag was cleared without applyEffectsOff, so the ped
    // doesn't keep its protection.
    if (fx.superJump)
        movement::superJump(ped, fx.jumpHeight, frameSeconds);
    else if (movement::superJumpState().armed)
        movement::endSuperJump();

    if (fx.neverWanted) {
        clearPedWantedLevel(ped);
        natives::player::setPedNeverWanted(ped, true);
    }
    if (fx.noRagdoll) keepRagdollOff(ped, now);
    if (fx.fastHealthRegeneration) regenerate(ped, now);
    if (state.armourRequest != kNoRequest && now >= state.nextArmourCheck) carryArmourRequest(ped, now);
    if (fx.unlimitedFocus && now >= state.nextFocusTopUp) {
        // Moved on even when Focus turns out to be off, so that is asked four times a second and
        // not each frame.
        state.nextFocusTopUp = now + kFocusEvery;
        if (focusOn(ped)) addFocus(ped);
    }
    applyEffectGroup(ped, now);
}

// Expects the live record to be changed already and before to hold it as it was. Flags equal in
// both are left alone.
void applyEffectsOff(const effects::Effects& before) {
    const Entity ped = natives::player::playerPed();
    if (!entities::entityIsSet(ped)) return;
    const effects::Effects& now = *effects::effects();
    if (before.godMode && !now.godMode) engine::setPedInvincible(ped, false);
    if (before.superJump && !now.superJump) movement::endSuperJump();
    if (before.invisible && !now.invisible) natives::entity::setEntityVisible(ped, 1);
    for (const SwitchUndo& undo : kSwitchUndos)
        if (before.*undo.flag && !(now.*undo.flag)) undo.set(ped, false);
    if (before.noRagdoll && !now.noRagdoll) {
        movement::enableRagdoll(ped);
        // Control may have changed since the last tick, so the ped that last got the block is
        // freed too if it still exists.
        if (entities::entityIsSet(state.ragdollPed) && !entities::sameEntity(state.ragdollPed, ped) &&
            entities::entityExists(state.ragdollPed))
            movement::enableRagdoll(state.ragdollPed);
        state.ragdollPed = Entity{};
        movement::resetFallCatch();
    }
    if (before.neverWanted != now.neverWanted) {
        if (now.neverWanted) {
            state.capRaised = false;
            // Read before the cap goes to 0, or that 0 would be saved. A cap raised to 6 may be
            // saved here; capToRestore brings it down to 5.
            state.savedWantedCap = natives::player::wantedCap();
            setWantedCap(0);
            clearPedWantedLevel(ped);
        } else {
            natives::player::setPedNeverWanted(ped, false);
            setWantedCap(capToRestore(state.savedWantedCap));
        }
    }
    if (!runSpeedIsOff(before.runSpeed) && runSpeedIsOff(now.runSpeed))
        natives::ped::setPedMoveRate(ped, kRunSpeedOff);
    state.effectRefreshAt = 0;
}

void effectsOff() {
    effects::Effects& fx = *effects::effects();
    // Copied before the fields are cleared, since the undoing works from the difference.
    const effects::Effects before = fx;
    for (int index = 0; index < effects::kEffectFlagCount; ++index) *effects::effectFlag(fx, index) = 0;
    fx.jumpHeight = kDefaultJumpHeight;
    fx.runSpeed = kRunSpeedOff;
    fx.stars = 0;
    applyEffectsOff(before);
    // The lock and a sixth-star cap are ours too: left on, the game would keep the level we held.
    state.wantedLock = false;
    // Runs after neverWanted is cleared, because restoreWantedCap leaves the cap alone while that
    // switch is on.
    restoreWantedCap();
}

void setWantedLevel(int stars) {
    const Entity ped = natives::player::playerPed();
    clearPedWantedLevel(ped);
    stars = std::clamp(stars, 0, kMostStars);
    // Six lies above the usual cap, so the cap and the permission for the sixth star are set
    // before the level itself.
    if (stars == kMostStars) {
        setWantedCap(kMostStars);
        natives::player::allowSixthStar(kSixthStarArgument);
        state.capRaised = true;
    } else {
        restoreWantedCap();
        if (stars == 0) return;
    }
    natives::player::setPedWantedLevel(ped, stars);
}

void restoreWantedCap() {
    if (!state.capRaised) return;
    state.capRaised = false;
    // While Never Wanted is on the cap has to stay 0; switching that off puts a cap back by
    // itself.
    if (!effects::effects()->neverWanted) setWantedCap(kUsualCap);
}

void heal() {
    const Entity ped = natives::player::playerPed();
    natives::entity::setEntityHealth(ped, natives::entity::entityMaxHealth(ped));
    refillVitals(ped);
    util::notify("Healed");
}

void armourVest(double now) {
    const Entity ped = natives::player::playerPed();
    if (!entities::entityExists(ped) || natives::ped::pedIsDeadOrDying(ped)) {
        util::notify("No player character right now");
        return;
    }
    // One request at a time: starting over would push back the time limit of a vest already
    // ordered.
    if (state.armourRequest != kNoRequest) {
        util::notify("The vest is on its way, a moment");
        return;
    }
    if (armourCapacity(ped) > 0) {
        giveArmourProfile(ped);
        refillVitals(ped);
        notifyArmour("Armour refilled: %.0f / %.0f", ped);
        return;
    }
    logVitals("before", ped);
    // The capacity may appear a little later, so success isn't judged here: tick watches for it
    // and goes on to the vest if needed.
    giveArmourProfile(ped);
    state.armourPed = ped;
    state.armourRequest = kWaitingForProfile;
    state.armourGiveUpAt = now + kProfileWait;
    state.nextArmourCheck = 0;
}

void refillFocus() {
    const Entity ped = natives::player::playerPed();
    if (!focusOn(ped)) {
        util::notify("No Focus to refill: this character's Focus is off");
        return;
    }
    float meter = pedFocusMeter(ped);
    // Finds the full meter without knowing its maximum: readings of 5, 13 and 13 end the loop
    // after the second add, which raised nothing.
    for (int attempt = 0; attempt < kFocusRefillTries; ++attempt) {
        addFocus(ped);
        const float after = pedFocusMeter(ped);
        const bool rose = after - meter > kFocusStillRising;
        meter = after;
        if (!rose) break;
    }
    util::notify("Focus refilled");
}

void bringOtherProtagonist() {
    const Entity other = natives::character::otherProtagonistPed();
    if (!entities::entityExists(other)) {
        util::notify("The other character is not available");
        return;
    }
    natives::entity::setEntityPosition(other, natives::entity::offsetFromEntity(natives::player::playerPed(), 0, kBringAhead, 0));
    util::notify("Brought the other character");
}

void clearWantedLevel() {
    restoreWantedCap();
    clearPedWantedLevel(natives::player::playerPed());
    // Without this the lock would bring the old level back within about a second.
    if (state.wantedLock) state.lockedStars = 0;
    util::notify("Wanted level cleared");
}

void setWantedFromStars() {
    // tick clears the level each frame while Never Wanted is on, so stars set now would not last.
    if (effects::effects()->neverWanted) {
        util::notify("Never Wanted is on: turn it off first");
        return;
    }
    const int stars = effects::effects()->stars;
    setWantedLevel(stars);
    // Moves the lock to the chosen level, or its next check would undo the choice.
    if (state.wantedLock) state.lockedStars = static_cast<uint32_t>(std::clamp(stars, 0, kMostStars));
    if (stars == 1)
        util::notify("Wanted level %d star", stars);
    else
        util::notify("Wanted level %d stars", stars);
}

void wantedLockChanged() {
    if (!state.wantedLock) return;
    state.lockedStars = engine_build::playerWantedLevel();
    util::notify("Wanted level locked on %d", static_cast<int>(state.lockedStars));
}

void runSpeedChanged() {
    // At 1, tick stops calling applyRunSpeed, so the move rate is put back here. Other speeds are
    // picked up on the next tick.
    if (runSpeedIsOff(effects::effects()->runSpeed)) natives::ped::setPedMoveRate(natives::player::playerPed(), kRunSpeedOff);
}

// The pointer stays valid across resetPlayerState, which assigns over the same object.
bool* wantedLockFlag() { return &state.wantedLock; }

std::string wantedText() {
    if (effects::effects()->neverWanted) return i18n::translate("never");
    const int level = static_cast<int>(engine_build::playerWantedLevel());
    std::string text = util::format(level == 1 ? "%d star" : "%d stars", level);
    if (state.wantedLock) text += " " + i18n::translate("(locked)");
    return text;
}

std::string armourText() {
    const Entity ped = natives::player::playerPed();
    if (!entities::entityExists(ped)) return "-";
    if (state.armourRequest != kNoRequest) return "...";
    const float capacity = armourCapacity(ped);
    if (capacity > 0) return util::formatPlain("%.0f / %.0f", pedVitalValue(ped, kArmourVital), capacity);
    return i18n::translate("none");
}

std::string focusText() {
    const Entity ped = natives::player::playerPed();
    if (!hasFocusNatives() || !entities::entityExists(ped)) return "";
    if (!focusOn(ped)) return i18n::translate("off");
    return util::formatPlain("%.1f", pedFocusMeter(ped));
}

int armourRequest() { return state.armourRequest; }

void resetPlayerState() {
    // Forgets without undoing anything in the game, so effectsOff has to run first where the ped
    // and the cap should be put back.
    state = State{};
    cash::resetCashState();
}

}  // namespace player
