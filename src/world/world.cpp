/*
 * Keeps the world's switches in force frame by frame and takes them back on demand. tick reads the
 * Switches record that the menu rows edit: the game speed and densities are sent again each frame,
 * while scans and clearings pass through due, each with its own deadline. Entities that get frozen
 * or turned into rioters are listed in the shared state, because unfreezeAll and calmRioters can
 * undo only what is listed. allOff empties those lists, resets the switches and hands back to the
 * game just the values that had been changed.
 */
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "game/entities.h"
#include "game/natives/clock.h"
#include "game/natives/combat.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/task.h"
#include "game/natives/vehicle.h"
#include "game/natives/world.h"
#include "world/clear_area.h"
#include "world/game_speed.h"
#include "world/mission.h"
#include "world/time_weather_pages.h"
#include "world/weather.h"
#include "world/world_pages.h"

namespace {

// A gap up to this size counts as normal speed: 1.0005 is left alone, 0.5 is held.
constexpr float kSpeedTolerance = 0.001f;
constexpr double kNoRandomPoliceEvery = 0.75;
constexpr double kKeepClearEvery = 1.5;
constexpr double kDensityClearEvery = 1.0;
constexpr float kDensityClearRadius = 100.0f;
constexpr int kDensityClearRounds = 2;
constexpr double kFreezeEvery = 1.0;
constexpr float kFreezeRadius = 80.0f;
constexpr int kMostFrozen = 96;
constexpr int kFreezeRounds = 8;
constexpr double kRiotEvery = 2.0;
constexpr float kRiotRadius = 60.0f;
constexpr int kRiotFound = 32;
constexpr int kRiotRounds = 6;
constexpr size_t kCrowd = 24;
constexpr int kCheatLoadouts = 3;
// The largest size_t, so pushUnique's size check doesn't refuse anything: the frozen and rioter
// lists have no cap of their own.
constexpr size_t kUnlimited = static_cast<size_t>(-1);

// The switches, the lists and the deadlines of the world step: the UI script's alone.
struct State {
    world::Switches switches;
    std::vector<Entity> frozen;
    std::vector<Entity> rioters;
    double noRandomPoliceAt = 0;
    double keepClearAt = 0;
    double densityClearAt = 0;
    double freezeAt = 0;
    double riotAt = 0;
    // True while a speed sent by holdGameSpeed is in force, so the return to 1.0 is sent once and
    // not on each normal frame.
    bool speedApplied = false;
    bool trainsAndBoatsOff = false;
};
State state;

// An index outside the table reads as the nearest end: -1 gives None (0.0) and 9 gives x2 (2.0).
float density(int index) { return world::kDensities[std::clamp(index, 0, 6)].value; }

bool differsFromNormal(float speed) { return std::fabs(speed - 1.0f) > kSpeedTolerance; }

// A timed step is due: true, with its next deadline set.
bool due(double& at, double now, double every) {
    // Deadlines start at 0, so a step runs at once the first time. The next one counts from now
    // and not from the missed deadline: with 1.5 s, a step due at 10.0 but asked at 10.4 is next
    // due at 11.9, and a long pause brings one run, not a burst.
    if (now < at) return false;
    at = now + every;
    return true;
}

void dropGone(std::vector<Entity>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entity& e) { return !entities::entityExists(e); }),
               list.end());
}

// One protected rider is enough to spare the whole vehicle. Empty seats fail the existence test
// and are passed over.
bool holdsProtected(const Entity& vehicle, const Entity& playerVehicle) {
    for (int seat = entities::kDriverSeat; seat <= clear_area::kLastRiderSeat; ++seat) {
        const Entity rider = natives::vehicle::pedInVehicleSeat(vehicle, seat);
        if (entities::entityExists(rider) && clear_area::isProtected(rider, playerVehicle)) return true;
    }
    return false;
}

// With speeds of 0.5, 0.5, 1.0 and 1.0 over four frames this sends 0.5, 0.5, 1.0 and then nothing,
// which leaves the time scale free for others once it is normal.
void holdGameSpeed() {
    const float speed = game_speed::gameSpeed();
    if (differsFromNormal(speed)) {
        natives::clock::setTimeScale(speed);
        state.speedApplied = true;
    } else if (state.speedApplied) {
        natives::clock::setTimeScale(1.0f);
        state.speedApplied = false;
    }
}

void holdTrainsAndBoats() {
    const bool none = state.switches.traffic == world::kDensityNone;
    // The train and boat switch is sent only when the choice changes, unlike the extra traffic
    // below, which is sent again each frame while traffic is None.
    if (none != state.trainsAndBoatsOff) {
        natives::world::setTrainsAndBoats(!none);
        state.trainsAndBoatsOff = none;
    }
    if (none) natives::world::setExtraTraffic(0.0f);
}

void clearForDensities(double now) {
    const world::Switches& s = state.switches;
    const bool noTraffic = s.traffic == world::kDensityNone;
    const bool noPeds = s.peds == world::kDensityNone;
    // Keep Area Clear already empties the area, so this clearing stands back for it. due comes
    // last because it moves the deadline: a frame that won't clear must not use up the turn.
    if ((!noTraffic && !noPeds) || s.keepAreaClear || !due(state.densityClearAt, now, kDensityClearEvery)) return;
    const world::ClearWhat what =
        noTraffic && noPeds ? world::kEverything : noTraffic ? world::kVehicles : world::kPeds;
    clear_area::clearArea(kDensityClearRadius, what, kDensityClearRounds, false, true);
}

void freezeAround() {
    const Entity current = entities::playerVehicle();
    const clear_area::AreaEntities area = clear_area::collectArea(kFreezeRadius, kMostFrozen, kFreezeRounds);
    // A ped sitting in a vehicle is not frozen by itself; its vehicle is handled in the loop
    // below.
    for (const Entity& ped : area.peds)
        if (!clear_area::isProtected(ped, current) && natives::ped::pedInAnyVehicle(ped, 0, 0, 0) == 0)
            world::freezeEntity(ped);
    // pushUnique both lists the vehicle and tells whether it is new, so a rescan sends the freeze
    // once per vehicle and unfreezeAll finds each one.
    for (const Entity& vehicle : area.vehicles)
        if (!holdsProtected(vehicle, current) && world::pushUnique(state.frozen, vehicle, kUnlimited))
            natives::entity::freezeEntity(vehicle, true);
    dropGone(state.frozen);
}

// A crowd of one has nobody to fight but the player.
Entity riotTarget(const std::vector<Entity>& crowd, size_t i, const Entity& player) {
    if (state.switches.riotIncludesYou && std::rand() % 4 == 0) return player;
    const size_t n = crowd.size();
    if (n <= 1) return Entity{};
    // Picks anyone but the ped itself. With n = 4 and i = 2, the random part is 0 to 2, so the sum
    // is 3, 4 or 5 and the index 3, 0 or 1. The early return for n <= 1 also keeps n - 1 from
    // being a zero divisor.
    return crowd[(static_cast<size_t>(std::rand()) % (n - 1) + i + 1) % n];
}

void riot(const Entity& player) {
    const Entity current = entities::playerVehicle();
    const clear_area::AreaEntities area = clear_area::collectArea(kRiotRadius, kRiotFound, kRiotRounds);
    std::vector<Entity> crowd;
    for (const Entity& ped : area.peds)
        if (crowd.size() < kCrowd && !clear_area::isProtected(ped, current)) crowd.push_back(ped);
    for (size_t i = 0; i < crowd.size(); ++i) {
        const Entity& ped = crowd[i];
        if (natives::ped::pedIsDeadOrDying(ped)) continue;
        // True only the first time a ped is met, so arming and locking happen once and later
        // rounds just hand out targets. The loadouts go round as 0, 1, 2, 0 by place in the crowd.
        if (world::pushUnique(state.rioters, ped, kUnlimited)) {
            entities::giveCheatLoadout(ped, static_cast<int>(i % kCheatLoadouts));
            natives::task::lockPedTasksFirst(ped);
        }
        const Entity target = riotTarget(crowd, i, player);
        // No order is given without a target, and a ped already fighting the chosen one is left to
        // carry on.
        if (!entities::entityIsSet(target) || entities::sameEntity(target, ped) ||
            natives::combat::pedInCombatWith(ped, target))
            continue;
        natives::task::taskCombatPed(ped, target);
    }
    dropGone(state.rioters);
}

// The World page links the Time & Weather page, so that one is registered first.
void buildFolderPages() {
    world_pages::buildPages(time_weather_pages::buildTimeWeatherPage());
    mission::buildMissionPage();
}

}  // namespace

namespace world {

// The extern declaration in the header gives this const external linkage, so the frame's table can
// name it.
const feature::Step worldStep = {"world::tick", [](const feature::Frame& f) { tick(f.now, f.player); }};

namespace {

constexpr const feature::Step* kSteps[] = {&worldStep};

const feature::Row kRow = {
    .name = "world",
    .steps = kSteps,
    .buildPages = buildFolderPages,
    .switchOff = allOff,
};

}  // namespace

const feature::Row& feature() { return kRow; }

Switches& switches() { return state.switches; }

float clearRadiusMetres() { return kClearRadii[std::clamp(state.switches.clearRadius, 0, 3)].value; }

const char* clearRadiusLabel() { return kClearRadii[std::clamp(state.switches.clearRadius, 0, 3)].label; }

void tick(double now, const Entity& player) {
    if (!entities::entityIsSet(player)) return;
    const Switches& s = state.switches;
    holdGameSpeed();
    // Normal sends nothing, so going back to it simply ends the per-frame override.
    if (s.traffic != kDensityNormal) natives::world::setTrafficDensity(density(s.traffic));
    if (s.peds != kDensityNormal) natives::world::setPedDensity(density(s.peds));
    if (s.pedsFlee) natives::world::ambientPedsFleeFrom(player);
    if (s.noRandomPolice && due(state.noRandomPoliceAt, now, kNoRandomPoliceEvery))
        natives::world::setCreateRandomPolice(false);
    if (s.keepAreaClear && due(state.keepClearAt, now, kKeepClearEvery)) {
        const float radius = clearRadiusMetres();
        // Repeated clearings use half the rounds the radius would get, but at least 2: 10 rounds
        // become 5, and 3 would become 1 and is raised to 2.
        clear_area::clearArea(radius, static_cast<ClearWhat>(s.clearWhat), std::max(clear_area::clearRounds(radius) / 2, 2), false, false);
    }
    holdTrainsAndBoats();
    clearForDensities(now);
    weather::keep(now);
    if (s.freeze && due(state.freezeAt, now, kFreezeEvery)) freezeAround();
    if (s.riot && due(state.riotAt, now, kRiotEvery)) riot(player);
}

// Settings that do nothing by themselves keep their values: the radius, what to clear, Spare Story
// Missions and Riot Includes You.
void allOff() {
    unfreezeAll();
    calmRioters();
    Switches& s = state.switches;
    s.keepAreaClear = false;
    s.pedsFlee = false;
    s.riot = false;
    s.freeze = false;
    s.traffic = kDensityNormal;
    s.peds = kDensityNormal;
    // Sent here and not left to holdTrainsAndBoats, since no further tick need follow when
    // unloading.
    if (state.trainsAndBoatsOff) {
        natives::world::setTrainsAndBoats(true);
        state.trainsAndBoatsOff = false;
    }
    if (s.noRandomPolice) {
        s.noRandomPolice = false;
        natives::world::setCreateRandomPolice(true);
    }
    // tick doesn't send gravity, so this is where a changed level returns to 0.
    if (s.gravity != 0) {
        s.gravity = 0;
        natives::world::setGravityLevel(0);
    }
    if (differsFromNormal(game_speed::gameSpeed())) {
        game_speed::gameSpeed() = 1.0f;
        natives::clock::setTimeScale(1.0f);
        state.speedApplied = false;
    }
    weather::resetIfChanged();
}

void freezeEntity(const Entity& entity) {
    if (pushUnique(state.frozen, entity, kUnlimited)) natives::entity::freezeEntity(entity, true);
}

void unfreezeAll() {
    // Entities may have vanished since the list was last pruned, so each is checked before the
    // native is called.
    for (const Entity& entity : state.frozen)
        if (entities::entityExists(entity)) natives::entity::freezeEntity(entity, false);
    state.frozen.clear();
}

void calmRioters() {
    for (const Entity& ped : state.rioters)
        if (entities::entityExists(ped)) {
            // Undoes the lock that riot set when it listed the ped, then clears the fight it was
            // given.
            natives::task::unlockPedTasksFirst(ped);
            natives::task::clearPedTasksInVehicle(ped);
        }
    state.rioters.clear();
}

void dropVanished() {
    dropGone(state.frozen);
    dropGone(state.rioters);
}

bool pushUnique(std::vector<Entity>& list, const Entity& entity, size_t max) {
    // False covers a null entity, a full list and, below, a duplicate. Callers read it as "nothing
    // new to act on".
    if (!entities::entityIsSet(entity) || list.size() >= max) return false;
    if (std::any_of(list.begin(), list.end(), [&](const Entity& e) { return entities::sameEntity(e, entity); }))
        return false;
    list.push_back(entity);
    return true;
}

const std::vector<Entity>& frozenList() { return state.frozen; }

const std::vector<Entity>& rioterList() { return state.rioters; }

// Forgets without undoing: no native is called, so entities still frozen stay so and unfreezeAll
// no longer knows them.
void resetState() { state = State{}; }

}  // namespace world
