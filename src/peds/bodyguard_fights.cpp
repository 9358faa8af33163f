/*
 * Runs the bodyguards' behaviour one step at a time: who counts as a foe, which guard fights whom,
 * and when a guard boards, regroups, steps aside, follows or is removed. fightStep drives it all:
 * it clears out lost guards, brings the foe list up to date, takes one snapshot of the player and
 * the live foes, and passes each living guard through handleGuard. The foe and guard lists belong
 * to the bodyguards module and are changed here in place. A hit on the player is matched by
 * comparing its time with the step's, so updateFoes must run first with the same time. Guards to
 * be removed for turning on the player are just marked during the loop and erased after it.
 */
#include "peds/bodyguard_fights.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/natives/player.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "game/story.h"
#include "peds/bodyguard_recovery.h"

namespace {

constexpr double kOrdersEvery = 2.0;
constexpr double kTraceEvery = 2.0;
constexpr double kDownFor = 10.0;
// An unordered foe is forgotten after 8 s without being seen attacking, or beyond 105 m from the
// player. That distance is well past the 70 m searched for new foes, so one found at the edge
// isn't dropped as soon as it backs off.
constexpr double kFoeUnseenFor = 8.0;
constexpr float kFoeBeyond = 105.0f;
constexpr float kDefendRadius = 70.0f;
constexpr int kDefendMax = 64;
constexpr double kTurnsKeptFor = 30.0;
constexpr size_t kTurnsToSendAway = 3;
constexpr float kAimNear = 60.0f;
constexpr float kAimAtYouWithin = 15.0f;
constexpr float kAimAtFoeWithin = 30.0f;
constexpr double kBoardAfter = 2.5;
constexpr double kLeaveFor = 4.0;
constexpr float kRidingFast = 3.0f;
constexpr float kPlayerFast = 1.5f;
// Regrouping starts beyond 7 m from the guard's slot and ends within 1.5 m, or within 3 m while
// the player is slow. The gap between these values keeps a guard from switching back and forth at
// one distance.
constexpr float kRegroupBeyond = 7.0f;
constexpr double kRegroupOrderGap = 1.5;
constexpr float kRegroupedWithin = 1.5f;
constexpr float kRegroupedWithinSlow = 3.0f;
constexpr float kRunPace = 3.0f;
constexpr float kAsideReached = 0.8f;
// Counted from the start of the last step aside, which itself lasts 2 s at most, so a guard has at
// least half a second between two of them to fight.
constexpr double kAsideGap = 2.5;
constexpr double kAsideFor = 2.0;
constexpr float kAsideStep = 2.2f;
// 0.9 m squared, compared with a squared distance so that no root is needed.
constexpr float kLineNearSquared = 0.81f;
constexpr float kLineHeight = 2.0f;
constexpr float kLineTooShort = 0.5f;
constexpr double kStaleOrder = 6.0;
constexpr float kKeepUpBeyond = 30.0f;
constexpr double kKeepUpGap = 4.0;
constexpr float kWalkBelow = 2.2f;
constexpr float kRunBelow = 5.0f;
constexpr float kFastPaceBeyond = 7.0f;
constexpr int kTopPace = 3;
constexpr float kStuckBeyond = 6.0f;
constexpr float kStuckBelow = 0.3f;
constexpr double kStuckFor = 1.5;
constexpr float kLagBeyond = 4.5f;
constexpr float kLagBelow = 0.4f;
constexpr double kOrderGap = 1.0;
constexpr float kWanderFrom = 1.0f;
constexpr float kWanderGain = 1.2f;
constexpr float kWanderSpeed = 3.0f;

// Touched by the UI script alone.
struct State {
    // 0 is already past, so the first step with guards gives the orders without waiting.
    double nextOrdersAt = 0;
    bool trace = false;
    double nextTraceAt = 0;
};
State state;

using bodyguards::Foe;
using bodyguards::Guard;
using engine::Point3;

float distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

float flatDistance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

float distanceBetween(const Entity& a, const Entity& b) {
    return distance(engine::entityPosition(a), engine::entityPosition(b));
}

bool inVehicle(const Entity& ped) { return entities::entityIsSet(natives::ped::pedVehicle(ped)); }

// A guard is living until its death is noticed, when downAt takes that step's time. A dead one
// stays on the list for a while, so loops over the guards have to ask this.
bool living(const Guard& guard) { return guard.downAt == 0; }

// A ped, or "-" for none, as the trace and dump write it.
std::string handleText(const Entity& entity) {
    return entities::entityIsSet(entity) ? story::runtimeEntityText(entity) : "-";
}

bool among(const std::vector<Entity>& list, const Entity& ped) {
    return std::ranges::any_of(list, [&](const Entity& e) { return entities::sameEntity(e, ped); });
}

bool amongLive(const std::vector<bodyguard_fights::LiveFoe>& live, const Entity& ped) {
    return std::ranges::any_of(live,
                               [&](const bodyguard_fights::LiveFoe& foe) { return entities::sameEntity(foe.ped, ped); });
}

// Returns the entry inside the foe list itself, so that the caller can renew it; use it before
// anything is added or erased.
Foe* foeEntry(const Entity& ped) {
    for (Foe& foe : bodyguards::foeList())
        if (entities::sameEntity(foe.ped, ped)) return &foe;
    return nullptr;
}

// Seen attacking now: its entry renewed, or a new one.
void seeFoe(const Entity& ped, double now) {
    // Renewing touches the time alone, so a foe the player ordered stays ordered. A new entry
    // starts as not ordered.
    if (Foe* foe = foeEntry(ped))
        foe->lastSeen = now;
    else
        bodyguards::foeList().push_back({ped, now, false});
}

bool memberOf(const Entity& ped, const Entity& group) {
    return entities::entityIsSet(group) && natives::group::pedIsGroupMember(ped, group);
}

// The foes that count in this step: ordered ones first, then the nearer.
std::vector<bodyguard_fights::LiveFoe> liveFoes(const Entity& player) {
    std::vector<bodyguard_fights::LiveFoe> live;
    for (const Foe& foe : bodyguards::foes()) {
        if (!entities::entityExists(foe.ped) || engine_build::pedIsDown(foe.ped)) continue;
        live.push_back({foe.ped, foe.ordered, distanceBetween(player, foe.ped)});
    }
    std::ranges::sort(live, [](const bodyguard_fights::LiveFoe& a, const bodyguard_fights::LiveFoe& b) {
        // An ordered foe at 60 m comes before an unordered one at 5 m; among equals the distance
        // to the player decides. chooseTarget takes the first free entry, so this order is the
        // squad's priority.
        if (a.ordered != b.ordered) return a.ordered;
        return a.distance < b.distance;
    });
    return live;
}

// What the fight step knows of the player for every guard it handles.
struct Step {
    // The time is the same for the whole step, which lets hits recorded by updateFoes be
    // recognised by equality.
    double now = 0;
    Entity player;
    Point3 playerAt;
    Entity vehicle;
    Entity group;
    bool onGround = false;
    bool ordersStep = false;
    bool traceNow = false;
    std::vector<bodyguard_fights::LiveFoe> live;
    // The foes already given to a guard in this step. It fills up as the guards are handled in
    // order, and is what splits the squad over several foes.
    std::vector<Entity> taken;
};

void placeAtSlot(const Guard& guard, const Entity& player, int slot) {
    engine::setEntityPosition(guard.ped, bodyguards::slotSpot(player, slot));
}

Point3 slotOffset(int slot) {
    const bodyguards::Offset offset = bodyguards::formationSlot(slot);
    return {offset.x, offset.y, 0};
}

const char* whoIsThat(const Entity& combat, const Entity& player, const Guard& guard) {
    // The tests go from the most telling answer down: the player first, then our own target, then
    // another guard, so the trace shows at once when the game has picked someone else.
    if (!entities::entityIsSet(combat)) return "nobody";
    if (entities::sameEntity(combat, player)) return "YOU";
    if (entities::sameEntity(combat, guard.target)) return "ours";
    if (bodyguards::isGuard(combat)) return "a guard";
    return "another";
}

void traceFoes(const Entity& player) {
    std::string list;
    for (const Foe& foe : bodyguards::foes())
        list += util::formatPlain(" %s(%08X%s)", handleText(foe.ped).c_str(),
                                  natives::group::pedRelationshipGroup(foe.ped), foe.ordered ? ", ordered" : "");
    util::log("bg fight: you %s group %08X; foes:%s", handleText(player).c_str(),
              natives::group::pedRelationshipGroup(player), list.c_str());
}

void traceGuard(const Guard& guard, const Entity& player) {
    const Entity combat = natives::combat::pedCombatTarget(guard.ped);
    const bool targeted = entities::entityIsSet(guard.target);
    // The questions about a target are asked only when there is one; otherwise they print 0.
    util::log("bg fight:   %s %s: ours %s, game's %s (%s), firing %d, in that fight %d, sees it %d, group %08X home "
              "%08X%s%s",
              guard.name.c_str(), handleText(guard.ped).c_str(), handleText(guard.target).c_str(),
              handleText(combat).c_str(), whoIsThat(combat, player, guard), natives::ped::pedIsShooting(guard.ped),
              targeted && natives::combat::pedInCombatWith(guard.ped, guard.target),
              targeted && natives::ped::pedSeesEntity(guard.ped, guard.target),
              natives::group::pedRelationshipGroup(guard.ped), natives::group::pedHomeGroup(guard.ped),
              guard.regrouping ? ", regrouping" : "", guard.steppingAside ? ", stepping aside" : "");
}

// Whether the guard turned on the player in this step; false when it is to be sent away.
bool keepsToYourSide(Guard& guard, const Step& step, float toPlayer) {
    const bool fightingYou = natives::combat::pedInCombatWith(guard.ped, step.player);
    // Counts steps in a row, and one step without the fight sets it back to 0. The firing count
    // below works the same way, so a single odd answer from the game isn't held against the guard.
    guard.fightingYouSteps = fightingYou ? guard.fightingYouSteps + 1 : 0;
    const bool hurtYou = guard.lastHitYouAt > 0 && guard.lastHitYouAt == step.now;
    bool afterYou = false, aimingAtYou = false;
    // Only a shooting guard is tested. Having the player as its combat target is enough by itself;
    // otherwise its aim is tested against the player, and just within 60 m.
    if (natives::ped::pedIsShooting(guard.ped)) {
        afterYou = entities::sameEntity(natives::combat::pedCombatTarget(guard.ped), step.player);
        if (!afterYou && toPlayer < kAimNear)
            aimingAtYou = natives::ped::callNativePedPedFloat(guard.ped, step.player, kAimAtYouWithin);
    }
    // Aiming towards the player doesn't count when a live foe also passes the aim test, made with
    // the wider value of 30: the guard is then taken to be firing at that foe.
    const bool firingAtYou =
        aimingAtYou && std::ranges::none_of(step.live, [&](const bodyguard_fights::LiveFoe& foe) {
            return natives::ped::callNativePedPedFloat(guard.ped, foe.ped, kAimAtFoeWithin);
        });
    guard.firingAtYouSteps = firingAtYou ? guard.firingAtYouSteps + 1 : 0;
    const bool targeted = entities::entityIsSet(guard.target);
    // A guard with a target is judged more mildly, since a stray shot can hit the player: the hit
    // must come while it is also fighting the player. Without a target, one hit or two steps in a
    // row of fighting the player is enough.
    const bool turned = afterYou || guard.firingAtYouSteps >= 2 || (targeted && hurtYou && fightingYou) ||
                        (!targeted && (guard.fightingYouSteps >= 2 || hurtYou));
    if (!turned) return true;
    const std::string reason = util::formatPlain("after you %d, firing at you %d, fighting you %d, hurt you %d", afterYou,
                                                 guard.firingAtYouSteps >= 2, fightingYou, hurtYou);
    if (!bodyguard_fights::turnedOnYou(guard, step.player, step.now, reason)) {
        // Only marked here, because the caller is still looping over the guard list; the entry is
        // erased after the loop.
        guard.sendAway = true;
        return false;
    }
    // turnedOnYou resets the count of fighting steps but not this one, which would otherwise still
    // stand at 2 or more and could accuse the guard again in the next step.
    guard.firingAtYouSteps = 0;
    return true;
}

// Keeps a guard in step with the player's vehicle. The vehicle they shared is remembered in
// rideVehicle, so that the guard is later told to leave that one and not some other it happens to
// sit in.
void boardOrLeave(Guard& guard, const Step& step, const Entity& guardVehicle, float toPlayer, int slot) {
    const bool playerInVehicle = entities::entityIsSet(step.vehicle);
    const bool guardInVehicle = entities::entityIsSet(guardVehicle);
    const bodyguards::Settings& settings = bodyguards::settings();
    if (settings.rideWithYou && !bodyguards::holdingPosition() && playerInVehicle) {
        if (guardInVehicle && entities::sameEntity(guardVehicle, step.vehicle)) {
            guard.rideVehicle = step.vehicle;
            guard.boardWaitSince = 0;
        } else if (!guardInVehicle) {
            // The wait begins in the first step that finds the player in a vehicle and the guard
            // on foot. After 2.5 s a seat is tried, if the guard is within 60 m; when none is
            // given the clock is left running, so the next step tries again.
            if (guard.boardWaitSince == 0) guard.boardWaitSince = step.now;
            if (step.now - guard.boardWaitSince > kBoardAfter && toPlayer < kAimNear &&
                bodyguards::takeFreeSeat(guard, step.vehicle))
                guard.boardWaitSince = 0;
        }
    } else {
        guard.boardWaitSince = 0;
    }
    if (!playerInVehicle && guardInVehicle && entities::sameEntity(guardVehicle, guard.rideVehicle)) {
        // The guard is asked to get out once, in the first step that finds the player outside. If
        // it still sits there more than 4 s later, and the player is on the ground, it is placed
        // at its slot.
        if (guard.leaveVehicleSince == 0) {
            guard.leaveVehicleSince = step.now;
            natives::task::callNativePedZeroZero(guard.ped);
        } else if (step.now - guard.leaveVehicleSince > kLeaveFor && step.onGround) {
            // The game didn't let it out: it is put beside the player instead.
            placeAtSlot(guard, step.player, slot);
            guard.leaveVehicleSince = 0;
            guard.rideVehicle = Entity{};
        }
    } else if (!guardInVehicle) {
        guard.leaveVehicleSince = 0;
        if (!playerInVehicle) guard.rideVehicle = Entity{};
    }
}

// Sends the guard after its foe, splitting the squad: a foe another guard took this step is left to it.
void chooseTarget(Guard& guard, Step& step) {
    Entity chosen;
    // A guard keeps its foe as long as no guard before it took the same one in this step.
    // Otherwise it gets the first foe nobody has.
    if (entities::entityIsSet(guard.target) && !among(step.taken, guard.target)) {
        chosen = guard.target;
    } else {
        for (const bodyguard_fights::LiveFoe& foe : step.live)
            if (!among(step.taken, foe.ped)) {
                chosen = foe.ped;
                break;
            }
    }
    // With more guards than foes, those left over get no order here. For example, with two foes
    // and three guards the third goes without, and if it has no target of its own it can follow
    // the player.
    if (!entities::entityIsSet(chosen)) return;
    step.taken.push_back(chosen);
    const bool had = entities::entityIsSet(guard.target);
    const bool same = had && entities::sameEntity(chosen, guard.target);
    // The order counts as lost when the target is unchanged, 6 s have passed and the guard is
    // neither shooting nor in combat with it. It is then given again; any other repeat is skipped,
    // so a running combat task isn't restarted each step.
    const bool stale = step.now - guard.lastOrderAt >= kStaleOrder && same &&
                       !natives::ped::pedIsShooting(guard.ped) && !natives::combat::pedInCombatWith(guard.ped, chosen);
    if (had && same && !stale) return;
    guard.target = chosen;
    // 0 means no follow order is in force, so the guard gets a fresh one as soon as it follows
    // again.
    guard.pace = 0;
    guard.lastOrderAt = step.now;
    guard.regrouping = false;
    natives::task::taskCombatPed(guard.ped, chosen);
    engine_build::applyCombatProfile(guard.ped, bodyguards::guardProfile());
}

void startStepAside(Guard& guard, const Step& step, const Point3& guardAt, bool hurtYou) {
    Point3 spot;
    if (!bodyguard_fights::stepAsideSpot(guardAt, engine::entityPosition(guard.target), step.playerAt, hurtYou, &spot))
        return;
    // Points 1 m to the right and 1 m ahead of the player give the two axes once the player's
    // position is subtracted. Projecting the spot on them makes it relative to the player. With
    // the player facing east, a spot 2 m east and 3 m north becomes -3 to the right and 2 ahead.
    const Point3 right = engine::offsetFromEntity(step.player, 1, 0, 0);
    const Point3 forward = engine::offsetFromEntity(step.player, 0, 1, 0);
    const float sx = spot.x - step.playerAt.x, sy = spot.y - step.playerAt.y;
    guard.asideOffset[0] = (right.x - step.playerAt.x) * sx + (right.y - step.playerAt.y) * sy;
    guard.asideOffset[1] = (forward.x - step.playerAt.x) * sx + (forward.y - step.playerAt.y) * sy;
    guard.asideOffset[2] = 0;
    engine::taskGoToEntityOffset(guard.ped, step.player, {guard.asideOffset[0], guard.asideOffset[1], 0}, kRunPace);
    guard.regrouping = false;
    guard.steppingAside = true;
    guard.lastOrderAt = step.now;
    guard.lastAsideAt = step.now;
    guard.asideUntil = step.now + kAsideFor;
}

void follow(Guard& guard, const Step& step, float toPlayer, int slot) {
    const float speed = natives::entity::entitySpeed(guard.ped);
    // Wandering means moving away fast with no follow order in force: at 4 m in the last step, 5.5
    // m now and a speed above 3. The last distance must be above 1 m, which also rules out a guard
    // not measured yet.
    const bool wandering =
        guard.pace == 0 && guard.lastDistance > kWanderFrom && toPlayer > guard.lastDistance + kWanderGain &&
        speed > kWanderSpeed;
    const float playerSpeed = natives::entity::entitySpeed(step.player);
    // The pace follows the player's speed and goes up by one beyond 7 m, to 3 at most. With the
    // player at 2 m/s, a guard 5 m away gets 1 and one 9 m away gets 2.
    int pace = playerSpeed < kWalkBelow ? 1 : playerSpeed < kRunBelow ? 2 : 3;
    if (toPlayer > kFastPaceBeyond) pace = std::min(pace + 1, kTopPace);
    if (toPlayer > kStuckBeyond && speed < kStuckBelow) {
        // The clock starts when the guard is far off and hardly moving, and any step in which it
        // moves or comes near clears it.
        if (guard.stuckSince == 0) guard.stuckSince = step.now;
    } else {
        guard.stuckSince = 0;
    }
    const double sinceOrder = step.now - guard.lastOrderAt;
    const bool lagging = sinceOrder > kOrderGap && toPlayer > kLagBeyond && speed < kLagBelow;
    // Without a follow order the guard gets one at once. A changed pace or a guard standing still
    // waits more than 1 s after the last order, so that the task has time to take effect.
    const bool order = guard.pace == 0 || lagging || (wandering && sinceOrder > kOrderGap) ||
                       (pace != guard.pace && sinceOrder > kOrderGap) ||
                       (guard.stuckSince != 0 && step.now - guard.stuckSince > kStuckFor);
    if (!order) return;
    if (wandering) engine::clearPedTasks(guard.ped, true);
    engine::taskGoToEntityOffset(guard.ped, step.player, slotOffset(slot), static_cast<float>(pace));
    guard.pace = pace;
    guard.lastOrderAt = step.now;
    // The clock starts over with the new order, so a stuck guard isn't given another in every
    // step.
    guard.stuckSince = 0;
}

// Handles one guard for one step, in a fixed order: loyalty, vehicle, regrouping, stepping aside,
// target, catching up and following. The earlier stages clear or set the target and flags that the
// later ones test, so moving a block changes which order wins.
void handleGuard(Guard& guard, Step& step, int slot) {
    const Entity guardVehicle = natives::ped::pedVehicle(guard.ped);
    const bool guardInVehicle = entities::entityIsSet(guardVehicle);
    const bool playerInVehicle = entities::entityIsSet(step.vehicle);
    const Point3 guardAt = engine::entityPosition(guard.ped);
    const float toPlayer = distance(guardAt, step.playerAt);
    const bool holding = bodyguards::holdingPosition();
    const bool fighting = !bodyguards::foes().empty();
    if (step.traceNow) traceGuard(guard, step.player);
    bodyguards::applyInvincibility(guard.ped);
    // A target that died or left the foe list is dropped before anything below asks the game about
    // it.
    if (entities::entityIsSet(guard.target) && !amongLive(step.live, guard.target)) guard.target = Entity{};
    if (!keepsToYourSide(guard, step, toPlayer)) return;
    const bool hurtYou = guard.lastHitYouAt > 0 && guard.lastHitYouAt == step.now;
    boardOrLeave(guard, step, guardVehicle, toPlayer, slot);
    // These calls go to the game for each pair of guard and foe, so they are made every 2 s and
    // not in every step.
    if (step.ordersStep)
        for (const Foe& foe : bodyguards::foes()) natives::group::callNativePedPedOne(guard.ped, foe.ped);
    // In the player's vehicle above this speed the guard gets no combat order; slower or stopped,
    // it does.
    const bool ridingFast = playerInVehicle && guardInVehicle && entities::sameEntity(guardVehicle, step.vehicle) &&
                            natives::entity::entitySpeed(step.vehicle) > kRidingFast;
    if (fighting) {
        if (memberOf(guard.ped, step.group)) natives::group::removePedFromGroup(guard.ped);
        natives::task::callNativePedZeroA(guard.ped);
    }
    const bodyguards::Offset offset = bodyguards::formationSlot(slot);
    // Measured without height, so a guard a floor above or below its slot isn't taken to be far
    // from it.
    const float slotDistance = flatDistance(guardAt, engine::offsetFromEntity(step.player, offset.x, offset.y, 0));
    const bool playerFast = natives::entity::entitySpeed(step.player) > kPlayerFast;
    const bool inFight = fighting && !holding && !playerInVehicle && !guardInVehicle;

    // A guard that has strayed from its slot in a fight runs back, breaking off its target or step
    // aside. The 1.5 s since the last order give a new combat order some time before it is called
    // back.
    if (inFight && !guard.regrouping && slotDistance > kRegroupBeyond && step.now - guard.lastOrderAt > kRegroupOrderGap) {
        engine::taskGoToEntityOffset(guard.ped, step.player, slotOffset(slot), kRunPace);
        guard.regrouping = true;
        guard.steppingAside = false;
        guard.lastOrderAt = step.now;
    }
    if (guard.regrouping &&
        (!inFight || (slotDistance < kRegroupedWithinSlow && !playerFast) || slotDistance < kRegroupedWithin)) {
        guard.regrouping = false;
        // Emptying the target makes chooseTarget further down give a new combat order in this same
        // step; with the old target kept it would see nothing to change.
        guard.target = Entity{};
        guard.lastOrderAt = 0;
    }
    bool asideEnded = false;
    if (guard.steppingAside) {
        // The spot is worked out from where the player is now, since the offset turns and moves
        // along. The step aside ends on reaching it, after 2 s, or when the fight on foot is over.
        const Point3 spot = engine::offsetFromEntity(step.player, guard.asideOffset[0], guard.asideOffset[1], 0);
        if (!inFight || step.now >= guard.asideUntil || flatDistance(guardAt, spot) < kAsideReached) {
            guard.steppingAside = false;
            guard.target = Entity{};
            guard.lastOrderAt = 0;
            asideEnded = true;
        }
    }
    if (!asideEnded && inFight && entities::entityIsSet(guard.target) && !guard.regrouping && !guard.steppingAside &&
        step.now - guard.lastAsideAt > kAsideGap)
        startStepAside(guard, step, guardAt, hurtYou);
    // Comes after both blocks above, so that a guard which has just finished regrouping or
    // stepping aside goes back to fighting without losing a step.
    if (!ridingFast && !step.live.empty() && !guard.regrouping && !guard.steppingAside) chooseTarget(guard, step);
    if (!fighting) guard.regrouping = guard.steppingAside = false;

    // A guard left more than 30 m behind outside a fight is put at its slot, at most once in 4 s.
    // The player must be on the ground, or the slot could be up in the air.
    if (bodyguards::settings().keepUp && !holding && step.onGround && !guardInVehicle && !fighting &&
        toPlayer > kKeepUpBeyond && step.now - guard.lastKeepUpAt > kKeepUpGap) {
        placeAtSlot(guard, step.player, slot);
        natives::entity::setEntityHeading(guard.ped, natives::entity::entityHeading(step.player));
        guard.lastKeepUpAt = step.now;
        guard.pace = 0;
    }
    const bool targeted = entities::entityIsSet(guard.target);
    // Anything other than following ends the follow order. Setting the pace to 0 makes follow give
    // a new one the first time it runs again.
    if (guardInVehicle || targeted || guard.regrouping || guard.steppingAside) guard.pace = 0;
    if (!holding && !targeted && !guard.regrouping && !guard.steppingAside && !playerInVehicle && !guardInVehicle)
        follow(guard, step, toPlayer, slot);
    // Measured again and not taken from above, because the guard may have been placed at its slot
    // since. The next step compares with it to notice wandering.
    guard.lastDistance = distanceBetween(guard.ped, step.player);
}

// Vanished guards go at once; a dead one is announced and goes 10 s later. True when any went.
bool dropTheDownAndGone(double now) {
    std::vector<Guard>& guards = bodyguards::guardList();
    bool removed = false;
    // The loop moves on by hand: erase already returns the next entry, so stepping further after
    // it would pass over a guard.
    for (auto it = guards.begin(); it != guards.end();) {
        if (!entities::entityExists(it->ped)) {
            it = guards.erase(it);
            removed = true;
            continue;
        }
        if (living(*it) && natives::entity::entityIsDead(it->ped)) {
            // Set before the message, so that the guard who just died is no longer in the number
            // left. A death alone doesn't count as removed; that comes when the body is deleted.
            it->downAt = now;
            bodyguards::requestRefresh();
            util::notify("Bodyguard down (%d left)", bodyguards::livingCount());
        } else if (!living(*it) && now - it->downAt > kDownFor) {
            spawning::deleteEntity(it->ped);
            it = guards.erase(it);
            removed = true;
            continue;
        }
        ++it;
    }
    return removed;
}

bool sendAwayTheTurned() {
    std::vector<Guard>& guards = bodyguards::guardList();
    bool removed = false;
    for (auto it = guards.begin(); it != guards.end();) {
        if (!it->sendAway) {
            ++it;
            continue;
        }
        if (entities::entityExists(it->ped)) spawning::deleteEntity(it->ped);
        // The message needs the name from the entry, so it goes before the erase.
        util::notify("%s kept turning on you: sent away", it->name.c_str());
        it = guards.erase(it);
        removed = true;
    }
    return removed;
}

}  // namespace

namespace bodyguard_fights {

void fightStep(double now) {
    Step step;
    step.now = now;
    step.player = natives::player::playerPed();
    if (!entities::entityExists(step.player)) return;
    // This comes before the test for an empty list, so that losing the last guard is saved too.
    if (dropTheDownAndGone(now)) bodyguard_recovery::saveState();
    if (bodyguards::guards().empty()) return;
    step.vehicle = entities::playerVehicle();
    step.playerAt = engine::entityPosition(step.player);
    step.group = natives::group::pedGroup(step.player);
    step.onGround = !natives::entity::entityIsInAir(step.player) && !natives::ped::pedIsAirborne(step.player);
    // Must come before the live list is made and the guards are handled: it adds and drops foes,
    // and stamps this step's hits on the player.
    updateFoes(now);
    step.ordersStep = now >= state.nextOrdersAt;
    step.live = liveFoes(step.player);
    if (state.trace && !bodyguards::foes().empty() && now >= state.nextTraceAt) {
        state.nextTraceAt = now + kTraceEvery;
        step.traceNow = true;
        traceFoes(step.player);
    }
    int slot = 0;
    // Slots are counted over the living, so the others close up behind a dead guard: with the
    // second of three down, the third moves from slot 2 to slot 1. One that has just vanished
    // still holds its slot for this step.
    for (Guard& guard : bodyguards::guardList()) {
        if (!living(guard)) continue;
        if (entities::entityExists(guard.ped)) handleGuard(guard, step, slot);
        ++slot;
    }
    // Moved on after the loop, so that all guards in this step see the same answer.
    if (step.ordersStep) state.nextOrdersAt = now + kOrdersEvery;
    if (sendAwayTheTurned()) bodyguard_recovery::saveState();
}

void updateFoes(double now) {
    const Entity player = natives::player::playerPed();
    const uint32_t side = natives::group::pedRelationshipGroup(player);
    const Entity group = natives::group::pedGroup(player);
    const bodyguards::Settings& settings = bodyguards::settings();
    // Whoever the player aims at while shooting becomes a foe, except guards, members of the
    // player's group and peds already down.
    if (settings.backUpYourShots && engine::playerIsShooting()) {
        const Entity aimed = entities::playerAimTarget();
        if (entities::isPed(aimed) && !entities::sameEntity(aimed, player) && !bodyguards::isGuard(aimed) &&
            !engine_build::pedIsDown(aimed) && !memberOf(aimed, group))
            seeFoe(aimed, now);
    }
    std::vector<Entity> guards;
    for (const Guard& guard : bodyguards::guards())
        if (living(guard)) guards.push_back(guard.ped);
    std::vector<Entity> hurt;
    // The player goes in first, if hurt at all: the test below looks only at the front of the list
    // to know it.
    if (natives::entity::entityWasDamaged(player)) hurt.push_back(player);
    for (const Entity& guard : guards)
        if (natives::entity::entityWasDamaged(guard)) hurt.push_back(guard);
    if (!hurt.empty() && entities::sameEntity(hurt.front(), player))
        for (Guard& guard : bodyguards::guardList())
            if (living(guard) && natives::entity::entityDamagedBy(player, guard.ped)) guard.lastHitYouAt = now;
    if (settings.defendYou) {
        for (const Entity& ped : nearby::nearbyPeds(kDefendRadius, kDefendMax)) {
            if (entities::sameEntity(ped, player) || bodyguards::isGuard(ped) || engine_build::pedIsDown(ped)) continue;
            // An attacker fights the player or did damage to someone on the hurt list, guards
            // included. It counts even when it shares the player's relationship group, unlike a
            // mere shooter below.
            const bool attacker = natives::combat::pedInCombatWith(ped, player) ||
                                  std::ranges::any_of(hurt, [&](const Entity& victim) {
                                      return natives::entity::entityDamagedBy(victim, ped);
                                  });
            if (attacker) {
                if (!memberOf(ped, group)) seeFoe(ped, now);
                continue;
            }
            // Shooting at anything nearby or fighting a guard is weaker evidence, so peds on the
            // player's own side are left out. Side 0 is not treated as a shared one.
            const bool shooter = natives::ped::pedIsShooting(ped) ||
                                 std::ranges::any_of(guards, [&](const Entity& guard) {
                                     return natives::combat::pedInCombatWith(ped, guard);
                                 });
            if (!shooter) continue;
            if (side != 0 && side == natives::group::pedRelationshipGroup(ped)) continue;
            if (memberOf(ped, group)) continue;
            if (Foe* foe = foeEntry(ped)) {
                // Fighting a guard is enough to be added, but a known foe is renewed here only
                // while it shoots.
                if (natives::ped::pedIsShooting(ped)) foe->lastSeen = now;
            } else {
                bodyguards::foeList().push_back({ped, now, false});
            }
        }
    }
    // The game's damage marks are cleared once everything has read them. Any earlier and the
    // attackers would be missed; left in place, one old hit would count again in every step.
    for (const Entity& entity : hurt) natives::entity::clearEntityDamage(entity);
    // Runs last, so a foe renewed in this step is judged by its new time.
    std::erase_if(bodyguards::foeList(), [now](const Foe& foe) { return foeExpired(foe, now); });
}

bool foeExpired(const Foe& foe, double now) {
    if (!entities::entityExists(foe.ped) || engine_build::pedIsDown(foe.ped) || bodyguards::isGuard(foe.ped))
        return true;
    // An order from the player outlasts both time and distance: such a foe goes only when it is
    // gone, down or has become a guard.
    if (foe.ordered) return false;
    return now - foe.lastSeen > kFoeUnseenFor || distanceBetween(natives::player::playerPed(), foe.ped) > kFoeBeyond;
}

// Records one more turn and returns false at the third within 30 s. Turns at 10, 20 and 35 s send
// the guard away; at 10, 20 and 45 s the first is too old by then, so two remain and it is put
// back.
bool turnedOnYou(Guard& guard, const Entity& player, double now, const std::string& reason) {
    std::erase_if(guard.turnedOnYouTimes, [now](double at) { return now - at > kTurnsKeptFor; });
    guard.turnedOnYouTimes.push_back(now);
    const bool sendAway = guard.turnedOnYouTimes.size() >= kTurnsToSendAway;
    const uint32_t yours = natives::group::pedRelationshipGroup(player);
    util::log("bodyguards: %s turned on you (%s; our target %s, side %08X, yours %08X): %s", guard.name.c_str(),
              reason.c_str(), handleText(guard.target).c_str(), natives::group::pedRelationshipGroup(guard.ped), yours,
              sendAway ? "sent away" : "put back on your side");
    if (sendAway) return false;
    engine::clearPedTasks(guard.ped, !inVehicle(guard.ped));
    natives::group::callNativePedPed(guard.ped, player);
    bodyguards::putOnSide(guard.ped, yours);
    natives::entity::clearEntityDamage(guard.ped);
    bodyguards::applyCombatSetup(guard.ped);
    bodyguards::applyInvincibility(guard.ped);
    // With no target, no pace and no earlier order time, the guard is free for a new order at
    // once, even later in this same step.
    guard.target = Entity{};
    guard.pace = 0;
    guard.regrouping = guard.steppingAside = false;
    guard.lastOrderAt = 0;
    guard.fightingYouSteps = 0;
    return true;
}

// Whether the player stands between guard and target. The player is projected on the flat line,
// with t running from 0 at the guard to 1 at the target. For a guard at (0,0), a target at (10,0)
// and the player at (4,0.5), t is 0.4 and the squared distance 0.25, below 0.81: in the line. At
// (4,1) it is 1, so not.
bool inLineOfFire(const Point3& guard, const Point3& target, const Point3& player) {
    const float dx = target.x - guard.x, dy = target.y - guard.y;
    const float length2 = dx * dx + dy * dy;
    if (length2 < 1) return false;
    const float t = ((player.x - guard.x) * dx + (player.y - guard.y) * dy) / length2;
    if (!(t > 0 && t < 1)) return false;
    const float cx = guard.x + dx * t - player.x, cy = guard.y + dy * t - player.y;
    if (cx * cx + cy * cy >= kLineNearSquared) return false;
    // The line's height at that point must be within 2 m of the player's, so shots passing well
    // above or below don't count.
    return std::fabs((target.z - guard.z) * t + guard.z - player.z) < kLineHeight;
}

bool stepAsideSpot(const Point3& guard, const Point3& target, const Point3& player, bool hurtYou, Point3* spot) {
    // A guard that has just hit the player steps aside even when the line looks clear.
    if (!hurtYou && !inLineOfFire(guard, target, player)) return false;
    const float dx = target.x - guard.x, dy = target.y - guard.y;
    const float length = std::hypot(dx, dy);
    // Too short a line gives no usable direction, and dividing by a length of 0 must not happen.
    // The spot is left unwritten whenever the answer is false.
    if (length < kLineTooShort) return false;
    const float ux = dx / length, uy = dy / length;
    // Starts with the left of the line of fire and changes to the right when the player is on the
    // left, so the guard moves away from the player. With the guard at (0,0), the target at (10,0)
    // and the player at (4,0.5), the spot is (0,-2.2).
    float sx = -uy, sy = ux;
    if ((player.x - guard.x) * sx + (player.y - guard.y) * sy > 0) {
        sx = uy;
        sy = -ux;
    }
    *spot = {guard.x + kAsideStep * sx, guard.y + kAsideStep * sy, guard.z};
    return true;
}

void setFightTrace(bool on) {
    state.trace = on;
    // Makes the first trace due at once, in the next step that has foes.
    state.nextTraceAt = 0;
    util::log("lab: bg trace %s", on ? "on: bg fight lines every 2 s in a fight" : "off");
}

void logState() {
    const double now = util::nowSeconds();
    const Entity player = natives::player::playerPed();
    const Entity group = natives::group::pedGroup(player);
    util::log("bg: me %s rel %08X group %s wanted %d foes %zu build %u%s", story::runtimeEntityText(player).c_str(),
              natives::group::pedRelationshipGroup(player), story::runtimeEntityText(group).c_str(),
              static_cast<int>(engine_build::playerWantedLevel()), bodyguards::foes().size(), getGameVersion(),
              engine_build::buildTableExact() ? "" : " (no table: using the newest)");
    for (const Foe& foe : bodyguards::foes())
        util::log("bg:   foe %s dist %.1f hp %d shoot %d ragdoll %d ordered %d seen %.1f s ago", handleText(foe.ped).c_str(),
                  distanceBetween(player, foe.ped), natives::entity::entityHealth(foe.ped),
                  natives::ped::pedIsShooting(foe.ped), natives::ped::pedIsRagdoll(foe.ped), foe.ordered,
                  now - foe.lastSeen);
    for (const Guard& guard : bodyguards::guards()) {
        if (!entities::entityExists(guard.ped)) continue;
        const std::string ped = handleText(guard.ped);
        util::log("bg:   %s alwaysFight %d noFlee %d overwhelmed %d alwaysFlee %d cover %d lastMan %.2f move %d regroup %d",
                  ped.c_str(), engine_build::getCombatAttribute(guard.ped, engine_build::kAlwaysFight),
                  engine_build::getCombatAttribute(guard.ped, engine_build::kNoFlee),
                  engine_build::getCombatAttribute(guard.ped, engine_build::kOverwhelmed),
                  engine_build::getCombatAttribute(guard.ped, engine_build::kAlwaysFlee),
                  engine_build::getCombatAttribute(guard.ped, engine_build::kCover),
                  engine_build::getCombatFloat(guard.ped, engine_build::kLastMan), natives::ped::pedMoveMode(guard.ped),
                  guard.regrouping);
        // Counted with the time limit because old turns are cleared out only when a new one is
        // recorded.
        const auto turns = std::ranges::count_if(guard.turnedOnYouTimes, [now](double at) { return now - at <= kTurnsKeptFor; });
        util::log("bg:   %s fighting you %d, turned on you %d times in 30 s, stepping aside %d, last hit you %.1f s ago",
                  ped.c_str(), natives::combat::pedInCombatWith(guard.ped, player), static_cast<int>(turns),
                  guard.steppingAside, guard.lastHitYouAt > 0 ? now - guard.lastHitYouAt : -1.0);
        const bool targeted = entities::entityIsSet(guard.target);
        util::log("bg: %s %s pace %d flee %d dead %d member %d rel %08X relToMe %d dist %.1f hp %d veh %d combat %d target %s",
                  guard.name.c_str(), ped.c_str(), guard.pace, natives::ped::pedIsFleeing(guard.ped),
                  natives::entity::entityIsDead(guard.ped), memberOf(guard.ped, group),
                  natives::group::pedRelationshipGroup(guard.ped), natives::group::relationshipBetween(guard.ped, player),
                  distanceBetween(guard.ped, player), natives::entity::entityHealth(guard.ped), inVehicle(guard.ped),
                  targeted && natives::combat::pedInCombatWith(guard.ped, guard.target), handleText(guard.target).c_str());
    }
}

// Resets the timers and the trace switch alone; the guards and foes are kept by their own module.
void resetState() { state = State{}; }

}  // namespace bodyguard_fights
