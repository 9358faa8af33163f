/*
 * Keeps the squad and its foe list in one shared state, and changes them through the menu rows,
 * the hire job and a periodic tick. A hire is counted as in flight when queued, then created,
 * refused if police, set up and listed by the job on the worker script. Orders act at once on the
 * guards that can be reached and leave marks, such as the target or the holding flag, in the
 * shared state. The tick first takes back guards from before a reload, then refreshes the page if
 * asked, regroups every two seconds and runs the fight step every quarter second. Changes of
 * membership made here end in a save of the list, so it survives the next reload.
 */
#include "peds/bodyguards.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "game/story.h"
#include "peds/bodyguard_fights.h"
#include "peds/bodyguard_recovery.h"
#include "peds/ped_catalog.h"
#include "ui/menu.h"
#include "ui/navigation.h"

namespace {

// Marks an English text that its caller translates where it is shown: tools/make-en-locale finds the
// texts by this name.
constexpr const char* tr(const char* english) { return english; }

// The settings hold an index into this table, so its order matters. The models of a type end at
// the first null, which pickModel relies on: a name placed after a null would not be used.
constexpr bodyguards::GuardType kTypes[bodyguards::kGuardTypes] = {
    {tr("Private Security"), {"s_m_x_aa_privatesecurityhighend_00", "s_m_x_aa_privatesecurityhigh_00", nullptr}},
    {tr("Elite Coast Guard"),
     {"s_m_x_aa_elitecoastguardheavy_00", "s_m_x_aa_elitecoastguardlight_00", "s_m_x_aa_elitecoastguard_00"}},
    {tr("Penthouse Security"), {"g_m_m_penthouse_security_00", "g_m_m_penthouse_security_01", nullptr}},
    {tr("Bouncers"), {"s_m_m_aa_bouncerhigh_00", "s_m_x_aa_bouncerlow_00", nullptr}},
    {tr("Guardia"), {"g_m_m_guardia_grd_00", "g_m_m_guardia_00", "g_f_m_guardia_00"}},
    {tr("Hitman"), {"cs_the_hitman", "cs_hitman", nullptr}},
    {tr("Valentina's Bodyguard"), {"cs_valentinabodyguard", nullptr, nullptr}},
    {tr("Female Security"),
     {"s_f_x_aa_privatesecurityhighend_00", "s_f_x_di_privatesecurity_00", "s_f_x_aa_securityguard_00"}},
};

// Sideways and forward offsets in metres from the player; a negative second number is behind him.
// The first two places are the closest, so a small squad stays near.
constexpr bodyguards::Offset kFormation[bodyguards::kFormationSlots] = {
    {-1.4f, -1.2f}, {1.4f, -1.2f}, {-2.4f, -2.6f}, {2.4f, -2.6f}, {0.0f, -3.0f}, {-3.4f, -0.2f}, {3.4f, -0.2f},
};

struct Toughness {
    const char* name;
    int health;
};
// The order is fixed by toughnessHealth, which reads rows 1 and 2 by number. Invincible has the
// normal health because its protection comes from the flags applyInvincibility sets.
constexpr Toughness kToughness[] = {
    {tr("Normal"), 200}, {tr("Tough (2x)"), 400}, {tr("Tank (4x)"), 800}, {tr("Invincible"), 200}};

// Ground found further than this above or below a slot's point is another level (a roof, a ledge).
constexpr float kGroundWithin = 2.5f;
constexpr int kLoadMs = 6000;
// Opening the menu ends the aiming, so the rows work on the last ped aimed at within this time.
constexpr double kAimMemorySeconds = 20.0;
constexpr double kStepEvery = 0.25;
constexpr double kRegroupEvery = 2.0;
// Hires from a vehicle stand this far to its alternating sides, a metre further back per guard.
constexpr float kBesideVehicle = 3.0f;
constexpr float kBehindVehicle = 1.0f;
constexpr int kLastSeat = 7;
constexpr int kSetupHealthA = 100;
constexpr int kSetupHealthB = 400;

// Copied into the job when it is queued, so changing the guard type afterwards doesn't alter hires
// already ordered.
struct HireRequest {
    int count = 0;
    int type = 0;
};

// Touched by the UI script (rows, tick) and by the hire job, which never run at once.
struct State {
    std::vector<bodyguards::Guard> guards;
    std::vector<bodyguards::Foe> foes;
    bool holdingPosition = false;
    // Hires queued but not yet attempted. They take up room in the squad limit, so pressing the
    // row twice can't order more than fits.
    int hiresInFlight = 0;
    bodyguards::Settings settings;
    double nextStepAt = 0;
    double nextRegroupAt = 0;
    // The player ped of the last regroup; a different one triggers a regroup without waiting for
    // the two seconds.
    Entity lastPlayer;
    bool refreshRequested = false;
    // Set once the list from before a reload has been read; until then the tick does nothing else.
    bool takenBack = false;
    int page = -1;
};
State state;

// A guard that went down stays in the list with the time it fell, so the list's size and the
// number of living guards can differ.
bool living(const bodyguards::Guard& guard) { return guard.downAt == 0; }

// A guard the orders reach: not down and still in the world.
bool reachable(const bodyguards::Guard& guard) { return living(guard) && entities::entityExists(guard.ped); }

const char* typeTitle(int type) { return bodyguards::guardType(type).title; }

void dropFoe(const Entity& ped) {
    std::erase_if(state.foes, [&](const bodyguards::Foe& foe) { return entities::sameEntity(foe.ped, ped); });
}

// Attack Aimed Target's foe: seen now, and kept until it is gone, down or a guard.
void orderFoe(const Entity& ped, double now) {
    // A foe already listed is upgraded in place, which keeps one entry for each ped.
    for (bodyguards::Foe& foe : state.foes)
        if (entities::sameEntity(foe.ped, ped)) {
            foe.lastSeen = now;
            foe.ordered = true;
            return;
        }
    state.foes.push_back({ped, now, true});
}

// Both groups are tested, as a ped can have one of them changed while the other still says police.
bool isPolice(const Entity& ped) {
    const uint32_t police = bodyguards::policeGroup();
    return natives::group::pedRelationshipGroup(ped) == police || natives::group::pedHomeGroup(ped) == police;
}

unsigned long long keyWord(ModelKey key) { return static_cast<unsigned long long>(key); }

// Where the hire of that number appears: behind the player's vehicle to alternating sides, else at
// its formation slot.
engine::Point3 hireSpot(const Entity& player, const Entity& vehicle, int number) {
    if (!entities::entityIsSet(vehicle)) return bodyguards::slotSpot(player, number);
    // Number 0 stands at -3 m sideways and 1 m back, number 1 at +3 and 2 m back, number 2 at -3
    // and 3 m back, so no two hires share a spot.
    const float x = number % 2 == 1 ? kBesideVehicle : -kBesideVehicle;
    return engine::offsetFromEntity(vehicle, x, -kBehindVehicle - static_cast<float>(number), 0);
}

// Police is kept apart from other failures so that the job can tell the player why nobody came.
enum HireResult { kHired, kPolice, kNotMade };

HireResult hireOne(ModelKey key, const std::string& name) {
    const Entity player = natives::player::playerPed();
    const Entity vehicle = entities::playerVehicle();
    // Read before the new guard is listed, so the first hire is number 0.
    const int number = static_cast<int>(state.guards.size());
    entities::requestModel(key, kLoadMs);
    const engine::Point3 spot = hireSpot(player, vehicle, number);
    Entity ped;
    const bool made = engine::createPed(key, spot, natives::entity::entityHeading(player), &ped);
    // Released whether or not the ped was made, so a failed hire doesn't keep the model requested.
    entities::releaseModel(key);
    if (!made || !entities::entityExists(ped)) {
        util::log("bodyguards: couldn't create %s", name.c_str());
        return kNotMade;
    }
    // Read before setUpGuard, which overwrites both groups with the player's; afterwards a police
    // model could no longer be told from the rest.
    const uint32_t side = natives::group::pedRelationshipGroup(ped);
    const uint32_t home = natives::group::pedHomeGroup(ped);
    if (side == bodyguards::policeGroup() || home == bodyguards::policeGroup()) {
        util::log("bodyguards: %s (%016llX) is a police model (group %08X): not hired", name.c_str(), keyWord(key),
                  side);
        spawning::deleteEntity(ped);
        return kPolice;
    }
    bodyguards::Guard guard;
    guard.ped = ped;
    guard.name = name;
    bodyguards::setUpGuard(guard, true);
    util::log("bodyguards: hired %s (%016llX): group %08X, home %08X -> group %08X, home %08X", name.c_str(),
              keyWord(key), side, home, natives::group::pedRelationshipGroup(ped), natives::group::pedHomeGroup(ped));
    // Seating comes before the push because the list gets a copy: the ride vehicle set on this
    // local guard would otherwise be missing from the listed one.
    if (entities::entityIsSet(vehicle) && state.settings.rideWithYou) bodyguards::takeFreeSeat(guard, vehicle);
    state.guards.push_back(guard);
    return kHired;
}

void hireJob(const HireRequest& request) {
    int hired = 0;
    bool police = false;
    for (int i = 0; i < request.count; ++i) {
        // Taken off on each pass, before the checks that can skip or end it, so the count returns
        // to zero whatever the outcome.
        --state.hiresInFlight;
        // Checked again because queueHires measured the room when the job was queued, not when it
        // runs.
        if (static_cast<int>(state.guards.size()) >= bodyguards::kMaxGuards) continue;
        std::string name;
        const ModelKey key = bodyguards::pickModel(request.type, static_cast<int>(state.guards.size()), &name);
        if (key == 0) {
            // Gives back the passes that won't run. With 4 requested and a stop at i = 1, two are
            // already off and 4 - 1 - 1 = 2 remain.
            state.hiresInFlight -= request.count - i - 1;
            util::notify("This game build rejects the %s models", i18n::translate(typeTitle(request.type)).c_str());
            return;
        }
        const HireResult result = hireOne(key, name);
        hired += result == kHired;
        police = police || result == kPolice;
    }
    // One write covers the whole batch, and also asks the page to show the new rows.
    bodyguard_recovery::saveState();
    // Any success decides the notice; the police text appears only when nobody was hired and at
    // least one was turned away as police.
    if (hired == 1)
        util::notify("Bodyguard ready (%d with you)", bodyguards::livingCount());
    else if (hired > 1)
        util::notify("%d bodyguards ready", hired);
    else if (!police)
        util::notify("Couldn't spawn bodyguards (RiriVode.log)");
    else
        util::notify("%s are police in this game: police can't be bodyguards",
                     i18n::translate(typeTitle(request.type)).c_str());
}

std::vector<std::string> typeTitles() {
    std::vector<std::string> titles;
    for (const bodyguards::GuardType& type : kTypes) titles.push_back(type.title);
    return titles;
}

std::vector<std::string> weaponOptions() {
    std::vector<std::string> options = engine::loadoutNames();
    // Must stay last: its index then lies past the loadouts, where setUpGuard hands out nothing.
    options.push_back(tr("Unarmed"));
    return options;
}

std::vector<std::string> toughnessNames() {
    std::vector<std::string> names;
    for (const Toughness& t : kToughness) names.push_back(t.name);
    return names;
}

// A guard's row: its health and distance while it was up when the page was built and still lives.
std::string guardValue(const Entity& ped, bool wasDown) {
    // A row built for a guard that was down keeps saying so until the page is rebuilt.
    if (wasDown || !entities::entityExists(ped) || natives::entity::entityIsDead(ped)) return i18n::translate("Down");
    const float metres = entities::distance(natives::entity::entityPosition(ped),
                                            natives::entity::entityPosition(natives::player::playerPed()));
    return util::formatPlain("HP %d  %.0f m", natives::entity::entityHealth(ped), metres);
}

// Lists built once, when the page registers.
struct Options {
    std::vector<std::string> types, weapons, toughness;
};
// Kept outside the state, so resetState leaves the texts of the registered page in place.
Options options;

}  // namespace

namespace bodyguards {

// An index outside the table gives the nearest end: -1 the first type, a too large one the last.
const GuardType& guardType(int index) { return kTypes[std::clamp(index, 0, kGuardTypes - 1)]; }

// Wraps in both directions. With seven slots, 7 gives 0 and 9 gives 2; -1 leaves a remainder of
// -1, and adding 7 turns that into slot 6.
Offset formationSlot(int number) { return kFormation[((number % kFormationSlots) + kFormationSlots) % kFormationSlots]; }

engine::Point3 slotSpot(const Entity& around, int number) {
    const Offset slot = formationSlot(number);
    engine::Point3 spot = engine::offsetFromEntity(around, slot.x, slot.y, 0);
    float ground = 0;
    // With the point at height 30, ground at 28 is taken, while ground at 26 is 4 m off and the
    // point keeps its height. Without the limit a guard could land on the street below a roof.
    if (engine::groundZ(spot, &ground) && std::fabs(ground - spot.z) < kGroundWithin) spot.z = ground;
    return spot;
}

Settings& settings() { return state.settings; }

// ---- pages ----
int buildPages() {
    // Calling again returns the same page instead of registering another.
    if (state.page >= 0) return state.page;
    options.types = typeTitles();
    options.weapons = weaponOptions();
    options.toughness = toughnessNames();
    state.page = menu::newPage("Bodyguards", "bodyguards");
    menu::pageAt(state.page)->builder = fillPage;
    return state.page;
}

void fillPage(menu::Menu& page) {
    // The rows below hold pointers to these fields. They stay valid because the state is static
    // and resetState assigns over it in place.
    Settings& s = state.settings;
    page.addList("Guard Type", &s.guardType, options.types,
                 "Who you hire. Mixed outfits where the game has more than one. No police: in this game they turn on "
                 "you when you're wanted.",
                 {});
    page.addList("Weapons", &s.weapons, options.weapons, "The game's weapon loadout each new guard carries.", {});
    page.addList("Toughness", &s.toughness, options.toughness,
                 "Health of every guard, applied to the ones you have too.", applyToughness);
    page.addInt("Squad Size", &s.squadSize, 1, kMaxGuards, 1, "%d", "How many Spawn Squad hires.", {});
    page.addAction("Spawn Squad",
                   "Hire the squad above. They spawn in formation around you, or in your vehicle's free seats.",
                   [] { queueHires(state.settings.squadSize); })
        .setValueGetter([] { return util::formatPlain("%d / %d", livingCount(), kMaxGuards); });
    page.addAction("Spawn One Bodyguard", "Hire a single guard.", [] { queueHires(1); });
    page.addAction("Recruit Aimed Ped",
                   "Aim at any ped (not police), open the menu and press this (within 20 s): it joins you as a "
                   "bodyguard.",
                   recruitAimedPed);
    page.addAction("Attack Aimed Target",
                   "Aim at a ped, open the menu and press this (within 20 s): every guard goes for it until it's dead.",
                   attackAimedTarget);
    page.addAction("Follow Me",
                   "Call off every fight and fall in behind you. They still defend you if attacked again.", followMe);
    page.addAction("Hold Position", "They stay where they are and guard the spot until you say Follow Me.",
                   holdPosition)
        .markExperimental();
    page.addAction("Bring Guards to Me", "Move every guard into formation around you.", bringGuardsToMe);
    page.addAction("Dismiss All", "Send every bodyguard away (they're removed).", dismissFromMenu);
    page.addToggle("Defend You",
                   &s.defendYou,
                   "The whole squad splits up and shoots anyone shooting you or a guard, from beside you. They don't "
                   "run off.",
                   {});
    page.addToggle("Back Up Your Shots", &s.backUpYourShots, "Whoever you shoot at joins that same fight.", {});
    page.addToggle("Ride With You", &s.rideWithYou, "Get in your vehicle's free seats, and out when you get out.", {});
    page.addToggle("Keep Up", &s.keepUp,
                   "A guard left behind after you teleport is put back beside you once the shooting stops.", {});
    page.addInfo("Orders", "Hold Position or Follow Me.", [] {
        return i18n::translate(state.holdingPosition ? "Holding position" : "Following you");
    });
    int number = 0;
    for (const Guard& guard : state.guards) {
        if (!entities::entityExists(guard.ped)) continue;
        // The row's getter takes copies, since a reference to the guard would dangle once the list
        // grows or shrinks.
        const Entity ped = guard.ped;
        const bool wasDown = !living(guard);
        // The number rises only for guards still in the world, so the rows count up without gaps.
        page.addInfo(util::format("%d. %s", ++number, guard.name.c_str()),
                     "One of your bodyguards: health and distance.", [ped, wasDown] { return guardValue(ped, wasDown); });
    }
}

// ---- membership ----
bool isGuard(const Entity& ped) {
    return std::ranges::any_of(state.guards, [&](const Guard& guard) { return entities::sameEntity(guard.ped, ped); });
}

const std::vector<Guard>& guards() { return state.guards; }
const std::vector<Foe>& foes() { return state.foes; }
bool holdingPosition() { return state.holdingPosition; }
int hiresInFlight() { return state.hiresInFlight; }

// The changeable lists, for the other bodyguard modules. Adding or removing can move the entries,
// so no reference to one may be kept across such a change.
std::vector<Guard>& guardList() { return state.guards; }
std::vector<Foe>& foeList() { return state.foes; }
void requestRefresh() { state.refreshRequested = true; }

int livingCount() { return static_cast<int>(std::ranges::count_if(state.guards, living)); }

// ---- hiring ----
void queueHires(int count) {
    // Down guards still in the list take up room as well. Five listed and two in flight leave the
    // limit less seven.
    const int free = kMaxGuards - static_cast<int>(state.guards.size()) - state.hiresInFlight;
    if (free <= 0) {
        if (state.hiresInFlight > 0)
            util::notify("Still hiring: wait a moment");
        else
            util::notify("You already have %d bodyguards (the most)", kMaxGuards);
        return;
    }
    // A request larger than the room is cut down to it rather than refused: 4 wanted with 2 free
    // hires 2.
    const HireRequest request{std::min(count, free), state.settings.guardType};
    const char* name = request.count == 1 ? "Spawning a bodyguard" : "Spawning bodyguards";
    // Counted only when the queue accepts the job, since no job would run to count a refused one
    // down.
    if (jobs::queue(name, [request] { hireJob(request); })) state.hiresInFlight += request.count;
}

void spawnGuards(int count) { queueHires(count); }

// The squad's size serves as the index, which mixes the outfits: with two models, index 2 starts
// at the first and index 3 at the second. Returns 0 when each model of the type is marked as
// rejected.
ModelKey pickModel(int type, int index, std::string* name) {
    const GuardType& t = guardType(type);
    int count = 0;
    while (count < 3 && t.models[count]) ++count;
    for (int j = 0; j < count; ++j) {
        const char* model = t.models[(index + j) % count];
        const ModelKey key = util::murmurLower(model);
        const models::Entry* entry = models::findByKey(models::kPeds, key);
        // A model the catalogue doesn't list is still tried; only one marked -1 is passed over,
        // and the next in turn takes its place.
        if (entry && entry->check == -1) continue;
        if (name) *name = models::displayName(model);
        return key;
    }
    return 0;
}

uint32_t policeGroup() {
    static const uint32_t group = util::joaat("COP");
    return group;
}

// ---- orders ----
void recruitAimedPed() {
    // Hires in flight count too, or a recruit could take the place of one already ordered.
    if (static_cast<int>(state.guards.size()) + state.hiresInFlight >= kMaxGuards) {
        util::notify("You already have %d bodyguards", kMaxGuards);
        return;
    }
    const Entity ped = nearby::aimedPed(kAimMemorySeconds);
    if (!entities::isPed(ped) || natives::ped::pedIsPlayer(ped)) {
        util::notify("Aim at a ped first, then press this");
        return;
    }
    if (isGuard(ped)) {
        util::notify("That's already one of your bodyguards");
        return;
    }
    // A guard is a mission entity that Dismiss All deletes: never Jason or Lucia.
    if (story::pedStoryCharacter(ped) != 0) {
        util::notify("Story characters can't be bodyguards");
        return;
    }
    const std::string name = models::displayName(ped_catalog::modelKeyText(entities::entityModel(ped)));
    if (isPolice(ped)) {
        util::notify("Police can't be bodyguards: the game turns them on you when you're wanted");
        return;
    }
    engine::clearPedTasks(ped, false);
    Guard guard;
    guard.ped = ped;
    guard.name = name;
    setUpGuard(guard, true);
    state.guards.push_back(guard);
    // The recruit may have been a foe until now; left in the list, it would stay a target for its
    // own squad.
    dropFoe(ped);
    bodyguard_recovery::saveState();
    util::notify("%s works for you now", name.c_str());
}

void attackAimedTarget() {
    const Entity target = nearby::aimedPed(kAimMemorySeconds);
    if (!entities::isPed(target) || isGuard(target) || natives::ped::pedIsPlayer(target)) {
        util::notify("Aim at a ped first, then press this");
        return;
    }
    const double now = util::nowSeconds();
    // Marked as ordered, which exempts it from the time and distance limits of the foe list.
    orderFoe(target, now);
    int sent = 0;
    for (Guard& guard : state.guards) {
        if (!reachable(guard)) continue;
        // Clearing has to come before the combat task below, or it would wipe out the order just
        // given.
        engine::clearPedTasks(guard.ped, true);
        guard.pace = 0;
        guard.lastOrderAt = now;
        guard.target = target;
        guard.regrouping = false;
        natives::task::taskCombatPed(guard.ped, target);
        engine_build::applyCombatProfile(guard.ped, guardProfile());
        ++sent;
    }
    if (sent > 0)
        util::notify("Guards attacking");
    else
        util::notify("You have no bodyguards");
}

void followMe() {
    state.holdingPosition = false;
    // The foes and the holding flag must be cleared before regroup, which puts guards back in the
    // player's group only when there are no foes and nobody is holding.
    state.foes.clear();
    for (Guard& guard : state.guards) {
        if (!reachable(guard)) continue;
        guard.target = Entity{};
        guard.pace = 0;
        guard.regrouping = false;
        engine::clearPedTasks(guard.ped, false);
    }
    regroup();
    navigation::refreshPage();
}

void holdPosition() {
    // Keeps regroup from returning the guards to the player's group, which would undo the removal
    // below within two seconds.
    state.holdingPosition = true;
    for (Guard& guard : state.guards) {
        if (!reachable(guard)) continue;
        natives::group::removePedFromGroup(guard.ped);
        guard.pace = 0;
        natives::task::taskStandStill(guard.ped);
    }
    navigation::refreshPage();
}

void bringGuardsToMe() {
    const Entity player = natives::player::playerPed();
    const float heading = natives::entity::entityHeading(player);
    int slot = 0;
    for (const Guard& guard : state.guards) {
        if (!reachable(guard)) continue;
        // A guard in a vehicle keeps its seat but still uses up a slot: with the second of three
        // riding, the others go to slots 0 and 2.
        if (!entities::entityIsSet(natives::ped::pedVehicle(guard.ped))) {
            engine::setEntityPosition(guard.ped, slotSpot(player, slot));
            natives::entity::setEntityHeading(guard.ped, heading);
        }
        ++slot;
    }
}

void dismissAll() {
    for (Guard& guard : state.guards)
        if (entities::entityExists(guard.ped)) spawning::deleteEntity(guard.ped);
    state.guards.clear();
    // Without guards the tick returns before the fight step, so old foes would otherwise wait in
    // the list for the next squad.
    state.foes.clear();
    bodyguard_recovery::saveState();
}

void dismissFromMenu() {
    // Read first, because dismissAll empties the list.
    const bool had = !state.guards.empty();
    dismissAll();
    if (had)
        util::notify("Bodyguards dismissed");
    else
        util::notify("You have no bodyguards");
}

void applyToughness() {
    for (const Guard& guard : state.guards) {
        if (!reachable(guard)) continue;
        engine::setPedMaxAndHealth(guard.ped, toughnessHealth());
        applyInvincibility(guard.ped);
    }
}

// ---- setup ----
void setUpGuard(Guard& guard, bool giveWeapons) {
    // The side is set before the group is joined, and the tasks are cleared only after the combat
    // setup. The guard must exist in the world; adding it to the list is left to the caller.
    const Entity player = natives::player::playerPed();
    natives::entity::markMissionEntity(guard.ped);
    putOnSide(guard.ped, natives::group::pedRelationshipGroup(player));
    // While the squad holds, a new guard stays out of the player's group like the rest; Follow Me
    // lets it in through regroup.
    if (!state.holdingPosition) {
        const Entity group = natives::group::pedGroup(player);
        if (entities::entityIsSet(group)) {
            natives::group::setPedAsGroupMember(guard.ped, group);
            natives::group::callNativePedGroupFlag(guard.ped, group, false);
        }
    }
    applyCombatSetup(guard.ped);
    engine::setPedMaxAndHealth(guard.ped, toughnessHealth());
    applyInvincibility(guard.ped);
    engine::clearPedTasks(guard.ped, true);
    if (giveWeapons && state.settings.weapons < engine::loadoutCount())
        entities::giveCheatLoadout(guard.ped, state.settings.weapons);
}

// Also run again on each regroup without foes, so whatever is added here must bear being repeated
// every two seconds.
void applyCombatSetup(const Entity& ped) {
    engine::lockPedTasks(ped);
    engine::callNativesPedIntInt(ped, kSetupHealthA, kSetupHealthB);
    engine_build::applyCombatProfile(ped, guardProfile());
    engine::setPedRagdollBlockFlags(ped);
}

void applyInvincibility(const Entity& ped) {
    engine::lockPedTasks(ped);
    // Both flags are written for every toughness, so moving from Invincible to another setting
    // takes the protection away again.
    const bool invincible = state.settings.toughness == kToughnessInvincible;
    engine::setPedInvincible(ped, invincible);
    engine::setPedCanRagdoll(ped, !invincible);
}

void putOnSide(const Entity& ped, uint32_t side) {
    natives::group::callNativePedZeroB(ped);
    // A side of 0 names no group, so the ped keeps the groups it has.
    if (side == 0) return;
    natives::group::setPedRelationshipGroup(ped, side);
    natives::group::setPedHomeGroup(ped, side);
    natives::group::callNativePedZeroHash(ped, side);
}

const engine_build::CombatProfile& guardProfile() { return engine_build::bodyguardCombatProfile(); }

// Gives 200, 400 and 800 for 0, 1 and 2. Any other value, Invincible included, falls back to 200.
int toughnessHealth(int toughness) {
    if (toughness == 2) return kToughness[2].health;
    if (toughness == 1) return kToughness[1].health;
    return kToughness[0].health;
}

int toughnessHealth() { return toughnessHealth(state.settings.toughness); }

bool takeFreeSeat(Guard& guard, const Entity& vehicle) {
    for (int seat = 0; seat <= kLastSeat; ++seat) {
        if (!natives::vehicle::isVehicleSeatFree(vehicle, seat)) continue;
        // A failed placement ends the search instead of trying the next seat, and the guard's ride
        // vehicle stays unset.
        if (!engine::putPedInVehicleSeat(guard.ped, vehicle, seat)) return false;
        guard.rideVehicle = vehicle;
        return true;
    }
    return false;
}

// ---- upkeep ----
void regroup() {
    const Entity player = natives::player::playerPed();
    const uint32_t side = natives::group::pedRelationshipGroup(player);
    const Entity group = natives::group::pedGroup(player);
    for (const Guard& guard : state.guards) {
        if (!reachable(guard)) continue;
        // The setup is renewed only between fights; the side is renewed below even during one.
        if (state.foes.empty()) applyCombatSetup(guard.ped);
        putOnSide(guard.ped, side);
        // While there are foes or the squad holds, group membership is left as it is. A player
        // without a group has nothing to join.
        if (state.holdingPosition || !entities::entityIsSet(group) || !state.foes.empty()) continue;
        if (!natives::group::pedIsGroupMember(guard.ped, group)) natives::group::setPedAsGroupMember(guard.ped, group);
        natives::group::callNativePedGroupFlag(guard.ped, group, false);
    }
}

void tick(double now, const Entity& player) {
    // The refresh and the fight step wait for the guards a copy before this one left, which are taken
    // back once there is a player ped.
    if (!state.takenBack) {
        // The flag is still unset here, so the take-back is tried again on the next tick.
        if (!entities::entityExists(player)) return;
        state.takenBack = true;
        bodyguard_recovery::takeBackAfterReload();
    }
    // The request is only a flag because saveState also runs in the hire job on the worker script,
    // while the page is refreshed from here.
    if (state.refreshRequested) {
        state.refreshRequested = false;
        if (navigation::menuOpen()) navigation::refreshPage();
    }
    if (state.guards.empty() || now < state.nextStepAt) return;
    // Moved on before the player test, so a missing player is looked for every quarter second and
    // not on each tick.
    state.nextStepAt = now + kStepEvery;
    if (!entities::entityExists(player)) return;
    // A regroup at 10.0 s sets the next for 12.0 s, with only fight steps in between. A new player
    // ped, after a respawn for instance, may have another group, so it doesn't wait.
    if (!entities::sameEntity(player, state.lastPlayer) || now >= state.nextRegroupAt) {
        state.lastPlayer = player;
        state.nextRegroupAt = now + kRegroupEvery;
        regroup();
    }
    bodyguard_fights::fightStep(now);
}

// The page stays registered, with the lists it shows.
void resetState() {
    const int page = state.page;
    // This also unsets the take-back flag, so the next tick with a player reads the saved list
    // again.
    state = State{};
    state.page = page;
}

}  // namespace bodyguards
