/*
 * Finds the peds and vehicles around the player and deletes those no rule keeps, counting what
 * went and what stayed. collectArea gathers the candidates first; clearArea then settles which
 * vehicles stay, goes through the peds and takes the vehicles last. That order matters, because a
 * kept vehicle also keeps its occupants, and the decision reads who is seated before the ped pass
 * deletes anyone. Handles can go stale after the gathering, so existence is checked again before
 * an entity is handled. clearAreaNow reports the counts to the player, while labArea uses the same
 * gathering to measure what the game's own clear takes.
 */
#include "world/clear_area.h"

#include <algorithm>
#include <iterator>

#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/vehicle.h"
#include "game/natives/world.h"
#include "game/nearby.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "game/story.h"

namespace {

// Clear Area looks no further than this many of each kind.
constexpr int kMostCleared = 400;
// How many of the game's list the spreading asks of each walked ped.
constexpr int kPedsAroundEach = 64;
constexpr int kVehiclesAroundEach = 32;
// What the game calls a mission's own entity.
constexpr uint32_t kMissionPopulation = 7;
constexpr uint32_t kPopulationTypes = 16;
// The game's own clear: peds, vehicles, fires, projectiles, debris, and the rest the flags name.
constexpr uint32_t kGameClearFlags = 0x0B5C0583;

bool within(const Entity& entity, const Vec3& centre, float radius) {
    return entities::distance(natives::entity::entityPosition(entity), centre) <= radius;
}

// A story mission's own entity, which Spare Story Missions leaves alone; what the program spawned
// never counts, whatever the game marks it.
bool storyMissions(const Entity& entity) {
    // With Spare Story Missions off this is false for every entity, so a mission's entities stay
    // only if another rule keeps them.
    return world::switches().spareStoryMissions && !spawning::isOwnSpawn(entity) &&
           natives::entity::entityPopulationType(entity) == kMissionPopulation;
}

bool listed(const std::vector<Entity>& list, const Entity& entity) {
    return std::any_of(list.begin(), list.end(), [&](const Entity& e) { return entities::sameEntity(e, entity); });
}

// A found vehicle that stays, and the peds in it with it.
bool vehicleKept(const Entity& vehicle, const Entity& current, const Entity& last, world::ClearWhat what,
                 bool populationMode) {
    if (entities::sameEntity(vehicle, current) || entities::sameEntity(vehicle, last) || storyMissions(vehicle)) return true;
    // In population mode with Peds chosen, every found vehicle ends up on the kept list, and
    // clearArea's check of that list then keeps the peds seated in it.
    if (populationMode && (spawning::isOwnSpawn(vehicle) || what == world::kPeds)) return true;
    // One kept rider is enough: a story mission's driver saves the car, and through it the
    // ordinary passenger beside him.
    for (int seat = entities::kDriverSeat; seat <= clear_area::kLastRiderSeat; ++seat) {
        const Entity rider = natives::vehicle::pedInVehicleSeat(vehicle, seat);
        if (!entities::entityExists(rider)) continue;
        if (clear_area::isProtected(rider, current) || storyMissions(rider) || (populationMode && spawning::isOwnSpawn(rider)))
            return true;
    }
    return false;
}

bool deleted(Entity entity) { return spawning::deleteEntity(entity); }

}  // namespace

namespace clear_area {

// The limits are inclusive: 30 m gives 4 rounds, 30.5 m gives 10. A round asks for up to 64 peds
// and 32 vehicles, so 40 rounds ask for at most 2560 and 1280 before distance and duplicates are
// sorted out.
int clearRounds(float radius) {
    if (radius <= 30.0f) return 4;
    if (radius <= 60.0f) return 10;
    if (radius <= 120.0f) return 20;
    return 40;
}

AreaEntities collectArea(float radius, int max, int rounds) {
    AreaEntities found;
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) return found;
    // A negative max becomes 0 here; cast straight to size_t it would turn into a huge limit.
    const size_t most = static_cast<size_t>(std::max(max, 0));
    const Vec3 centre = natives::entity::entityPosition(player);
    const Entity current = entities::playerVehicle();
    for (const Entity& ped : nearby::nearbyPeds(radius, max)) world::pushUnique(found.peds, ped, most);
    for (const Entity& vehicle : nearby::nearbyVehicles(radius, max)) world::pushUnique(found.vehicles, vehicle, most);
    int walked = 0;
    // The body appends to the list being walked, so newly found peds become starting points too.
    // The index and the copy in "from" stay good when the vector reallocates. The walk ends when
    // the list runs out, the rounds are used up or the ped list is full; a vanished ped still
    // costs a round.
    for (size_t i = 0; i < found.peds.size() && walked < rounds && found.peds.size() < most; ++i, ++walked) {
        const Entity from = found.peds[i];
        if (!entities::entityExists(from)) continue;
        // These lists centre on the walked ped, not on the player: a ped 28 m from the player may
        // report a neighbour 40 m from the player, which a 30 m clear has to drop.
        for (const Entity& ped : nearby::pedsAroundEntity(from, kPedsAroundEach))
            if (!entities::sameEntity(ped, player) && within(ped, centre, radius) && !natives::ped::pedIsPlayer(ped))
                world::pushUnique(found.peds, ped, most);
        for (const Entity& vehicle : nearby::vehiclesAroundEntity(from, kVehiclesAroundEach))
            if (!entities::sameEntity(vehicle, current) && within(vehicle, centre, radius))
                world::pushUnique(found.vehicles, vehicle, most);
    }
    // Comes after the spread so that vehicles found there are searched as well. Riders pass the
    // same player and distance checks as the peds above.
    for (const Entity& vehicle : found.vehicles)
        for (int seat = entities::kDriverSeat; seat <= clear_area::kLastRiderSeat; ++seat) {
            const Entity rider = natives::vehicle::pedInVehicleSeat(vehicle, seat);
            if (entities::entityExists(rider) && !entities::sameEntity(rider, player) && within(rider, centre, radius) &&
                !natives::ped::pedIsPlayer(rider))
                world::pushUnique(found.peds, rider, most);
        }
    return found;
}

bool isInVehicle(const Entity& ped, const Entity& vehicle) {
    // Unset handles are answered before any seat is compared, so an unset ped is never reported as
    // riding.
    if (!entities::entityIsSet(ped) || !entities::entityIsSet(vehicle)) return false;
    for (int seat = entities::kDriverSeat; seat <= clear_area::kLastRiderSeat; ++seat)
        if (entities::sameEntity(natives::vehicle::pedInVehicleSeat(vehicle, seat), ped)) return true;
    return false;
}

bool isProtected(const Entity& ped, const Entity& playerVehicle) {
    if (entities::sameEntity(ped, natives::player::playerPed()) || entities::sameEntity(ped, story::storyPed())) return true;
    if (natives::ped::pedIsPlayer(ped) || game::isGuard(ped)) return true;
    // Without a player's vehicle there are no riders to protect, and the checks above decide
    // alone.
    return entities::entityIsSet(playerVehicle) && isInVehicle(ped, playerVehicle);
}

std::string populationText(const std::vector<Entity>& entities) {
    int counts[kPopulationTypes] = {};
    int other = 0, mission = 0, own = 0;
    for (const Entity& entity : entities) {
        if (!entities::entityExists(entity)) continue;
        const uint32_t type = natives::entity::entityPopulationType(entity);
        // The bound keeps the index inside the 16 counters. Three entities of type 7 and one of
        // type 20 come out as " 7:3 other:1".
        if (type < kPopulationTypes)
            ++counts[type];
        else
            ++other;
        // These two counts overlap the types: an own spawn can be counted under its type, here and
        // as own.
        if (natives::world::isMissionEntity(entity)) ++mission;
        if (spawning::isOwnSpawn(entity)) ++own;
    }
    std::string text = "population types";
    for (uint32_t type = 0; type < kPopulationTypes; ++type)
        if (counts[type]) text += util::formatPlain(" %d:%d", static_cast<int>(type), counts[type]);
    if (other) text += util::formatPlain(" other:%d", other);
    return text + util::formatPlain(", mission-entity flag %d, Quorvane's %d", mission, own);
}

ClearResult clearArea(float radius, world::ClearWhat what, int rounds, bool logPopulation, bool populationMode) {
    ClearResult result;
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) return result;
    const Vec3 centre = natives::entity::entityPosition(player);
    const Entity current = entities::playerVehicle();
    const Entity last = natives::world::playersLastVehicle();
    // Gathered before the game's own clear below, so what that clear takes is still in these lists
    // and gets counted as removed.
    const AreaEntities area = collectArea(radius, kMostCleared, rounds);
    if (logPopulation) {
        std::vector<Entity> all = area.peds;
        all.insert(all.end(), area.vehicles.begin(), area.vehicles.end());
        util::log("world: clear %.0f m found %d peds, %d vehicles; %s", radius, static_cast<int>(area.peds.size()),
                  static_cast<int>(area.vehicles.size()), populationText(all).c_str());
    }
    if (what == world::kEverything && globals::globals().experimental && !populationMode) {
        natives::world::clearArea(centre, radius, kGameClearFlags);
        natives::world::clearAreaOfProjectilesAndObjects(centre, radius);
    }
    std::vector<Entity> keptVehicles;
    for (const Entity& vehicle : area.vehicles)
        if (entities::entityExists(vehicle) && vehicleKept(vehicle, current, last, what, populationMode))
            keptVehicles.push_back(vehicle);
    if (what != world::kVehicles)
        for (const Entity& ped : area.peds) {
            if (!entities::entityExists(ped)) {
                ++result.pedsRemoved;
            } else if (isProtected(ped, current) || storyMissions(ped) || (populationMode && spawning::isOwnSpawn(ped)) ||
                       listed(keptVehicles, natives::ped::pedVehicle(ped))) {
                // With Everything chosen, a story mission's car found with its driver and one
                // passenger adds 3 to kept: the two peds here and the car in the vehicle pass.
                ++result.kept;
            } else if (deleted(ped)) {
                ++result.pedsRemoved;
            }
        }
    if (what != world::kPeds)
        for (const Entity& vehicle : area.vehicles) {
            if (!entities::entityExists(vehicle)) {
                ++result.vehiclesRemoved;
                continue;
            }
            if (listed(keptVehicles, vehicle)) {
                ++result.kept;
                continue;
            }
            // Riders go with their vehicle even when only Vehicles was chosen, and they aren't
            // added to pedsRemoved. A protected rider seen in these seats has already put the
            // vehicle on the kept list.
            for (int seat = entities::kDriverSeat; seat <= clear_area::kLastRiderSeat; ++seat) {
                const Entity rider = natives::vehicle::pedInVehicleSeat(vehicle, seat);
                if (entities::entityExists(rider) && !natives::ped::pedIsPlayer(rider)) deleted(rider);
            }
            if (deleted(vehicle)) ++result.vehiclesRemoved;
        }
    world::dropVanished();
    return result;
}

void clearAreaNow() {
    const world::Switches& s = world::switches();
    const float radius = world::clearRadiusMetres();
    const world::ClearWhat what = static_cast<world::ClearWhat>(s.clearWhat);
    const ClearResult result = clearArea(radius, what, clearRounds(radius), true, false);
    const std::string kept = result.kept > 0 ? util::format(", kept %d (yours or story mission)", result.kept) : "";
    // Only the notifications use the translated label; the log line below takes the untranslated
    // one.
    const std::string label = i18n::translate(world::clearRadiusLabel());
    if (what == world::kPeds)
        util::notify("Cleared %s: %d peds%s", label.c_str(), result.pedsRemoved, kept.c_str());
    else if (what == world::kVehicles)
        util::notify("Cleared %s: %d vehicles%s", label.c_str(), result.vehiclesRemoved, kept.c_str());
    else
        util::notify("Cleared %s: %d peds, %d vehicles%s", label.c_str(), result.pedsRemoved, result.vehiclesRemoved,
                     kept.c_str());
    if (result.pedsRemoved + result.vehiclesRemoved == 0 && result.kept > 0 && s.spareStoryMissions)
        util::notify("Everything here counts as a story mission's: switch off Spare Story Missions to clear it");
    // Repeats clearArea's own condition for the log. Population mode is left out because this
    // action passes false for it; the two conditions have to change together.
    const bool gameClear = what == world::kEverything && globals::globals().experimental;
    util::log("world: clear %s (%s): %d peds, %d vehicles removed, %d kept, game clear %s", world::clearRadiusLabel(),
              world::kClearWhatLabels[what], result.pedsRemoved, result.vehiclesRemoved, result.kept,
              gameClear ? "on" : "off");
}

void labArea(float radius, uint32_t flags) {
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) {
        util::log("lab: area: no player");
        return;
    }
    const AreaEntities area = collectArea(radius, kMostCleared, clearRounds(radius));
    std::vector<Entity> all = area.peds;
    all.insert(all.end(), area.vehicles.begin(), area.vehicles.end());
    util::log("lab: area %.0f: %s", radius, populationText(all).c_str());
    natives::world::clearArea(natives::entity::entityPosition(player), radius, flags);
    // Counts the handles that no longer exist right after the call, so an entity the game removes
    // later still counts as present.
    const auto gone = [](const std::vector<Entity>& list) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [](const Entity& e) { return !entities::entityExists(e); }));
    };
    util::log("lab: area %.0f flags 0x%08X: %d of %d peds, %d of %d vehicles gone", radius, flags, gone(area.peds),
              static_cast<int>(area.peds.size()), gone(area.vehicles), static_cast<int>(area.vehicles.size()));
}

}  // namespace clear_area
