#pragma once
// The bodyguards: up to seven armed guards of a chosen type hired in formation around the player (or
// into the free seats of the player's vehicle), a ped the player aims at recruited as one, the
// squad's orders (attack the aimed ped, follow, hold, come here, dismiss), the setup every new guard
// gets, the regroup that keeps them on the player's side and in the player's group, and the
// Bodyguards page. isGuard is what every other feature asks to leave the guards alone.
//
// Owns the guard and foe lists, the hires in flight, Hold Position, the page's settings and the
// regroup's clock, for the plug-in's run.
// Uses the typed game face (game/engine.h), the combat profile of game/engine_build.h, creating
// and deleting peds (game/spawning.h), the aim memory (game/nearby.h), the story characters
// (game/story.h), the ped catalog's names and checks, the worker jobs, the menu, util::notify, the
// fight step (bodyguard_fights) and the list kept for a reload (bodyguard_recovery).
// Runs on the UI script (the page's rows and tick) and in the hire job on the worker script, which
// never run at the same time; no lock.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/engine.h"

namespace menu {
struct Menu;
}

namespace bodyguards {

constexpr int kMaxGuards = 7;
constexpr int kGuardTypes = 8;
constexpr int kFormationSlots = 7;
constexpr int kToughnessInvincible = 3;

// A type to hire: its title and one to three of the game's model names (the rest null).
struct GuardType {
    const char* title;
    const char* models[3];
};
// The type of the index 0 to 7 (any other index clamped into them).
const GuardType& guardType(int index);

// A formation place in the player's frame: x to the side, y forward (negative is behind).
struct Offset {
    float x = 0, y = 0;
};
// The place of the slot number mod 7.
Offset formationSlot(int number);
// Where a guard of that slot stands around the entity: the offset point, on the ground when ground
// is found there less than 2.5 m above or below it.
engine::Point3 slotSpot(const Entity& around, int number);

// One hired guard; times are clock seconds, 0 meaning not set.
struct Guard {
    Entity ped;
    std::string name;
    Entity target;
    double downAt = 0;
    double boardWaitSince = 0;
    double leaveVehicleSince = 0;
    double lastOrderAt = 0;
    double stuckSince = 0;
    double lastKeepUpAt = 0;
    float lastDistance = 0;
    Entity rideVehicle;
    int32_t pace = 0;
    bool regrouping = false;
    bool steppingAside = false;
    float asideOffset[3] = {0, 0, 0};
    double asideUntil = 0;
    double lastAsideAt = 0;
    double lastHitYouAt = 0;
    int32_t fightingYouSteps = 0;
    std::vector<double> turnedOnYouTimes;
    bool sendAway = false;
    int32_t firingAtYouSteps = 0;
};

// A ped the squad fights; ordered when Attack Aimed Target named it.
struct Foe {
    Entity ped;
    double lastSeen = 0;
    bool ordered = false;
};

// The page's settings, edited by its rows (Remember Options keeps them under the page id).
struct Settings {
    int guardType = 0;
    int weapons = 1;
    int toughness = 1;
    int squadSize = 2;
    bool defendYou = true;
    bool backUpYourShots = true;
    bool rideWithYou = true;
    bool keepUp = true;
};
Settings& settings();

// ---- pages ----
// Registers the Bodyguards page once; its id.
int buildPages();
void fillPage(menu::Menu& page);

// ---- membership ----
// The ped is one of the guards in the list, down ones included; no game call.
bool isGuard(const Entity& ped);
const std::vector<Guard>& guards();
const std::vector<Foe>& foes();
bool holdingPosition();
int hiresInFlight();
// Guards not down.
int livingCount();

// ---- hiring ----
// The hire request for count guards of the current type, as a worker job within the limit.
void queueHires(int count);
// The same request, for the lab.
void spawnGuards(int count);
// The model of the type for the hire of that index (alternating over the type's models), skipping
// those the catalog found missing from this game build; 0 when all are. *name gets its display name.
ModelKey pickModel(int type, int index, std::string* name);
// The police side's relationship group.
uint32_t policeGroup();

// ---- orders (the page's rows) ----
void recruitAimedPed();
void attackAimedTarget();
void followMe();
void holdPosition();
void bringGuardsToMe();
// Deletes every guard and forgets the foes; no notification.
void dismissAll();
// dismissAll with its notification.
void dismissFromMenu();
// The Toughness setting's health and invincibility on every living guard.
void applyToughness();

// ---- the setup every guard gets ----
void setUpGuard(Guard& guard, bool giveWeapons);
void applyCombatSetup(const Entity& ped);
void applyInvincibility(const Entity& ped);
// Takes the ped off its side and, for a side other than 0, onto that one.
void putOnSide(const Entity& ped, uint32_t side);
const engine_build::CombatProfile& guardProfile();
// 800 for Tank, 400 for Tough, else 200; of the Toughness setting without an argument.
int toughnessHealth(int toughness);
int toughnessHealth();
// The first of seats 0 to 7 of the vehicle that is free, for the guard: true with rideVehicle set when
// it sits there.
bool takeFreeSeat(Guard& guard, const Entity& vehicle);

// ---- upkeep ----
// Every living guard on the player's side, and in the player's group unless holding or fighting.
void regroup();
// The UI script's step: waits for the first player ped and takes the guards back after a reload, then
// refreshes the open page a change asked for, and every 0.25 s with guards runs the fight step (its
// regroup when the player changed or every 2 s, then the rest in bodyguard_fights).
void tick(double now, const Entity& player);

// ---- for the module's other files (the fights, the recovery after a reload) ----
std::vector<Guard>& guardList();
std::vector<Foe>& foeList();
// The open page is refreshed at the next tick.
void requestRefresh();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace bodyguards
