#pragma once
// What the sim's areas ask of each other. Nothing here is exported: the plug-in sees core/ririvode.h,
// tests see sim.h.
// Sections, in this order:
//   the machine: clock, redirection, scripts, plug-ins, input, transcript, drawing
//   the world's constants and a kinematic ped's motion
//   the world record's parts
//   the world record
//   the ground, motion and the model store
//   natives: registration, the pushed words, answers, the area files
//   the areas' operations (each area's part of an entity is in the world record)
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <x86intrin.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/types.h"
#include "sim.h"

// ---- the machine: clock, redirection, scripts, plug-ins, input, transcript, drawing -------------
// The virtual clock: 100-ns ticks that only frames and stalls move.
namespace vclock {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMs = 10'000;
// One hour in, so that no clock a plug-in derives from it starts at zero.
constexpr int64_t kStartTicks = 3600 * kTicksPerSecond;
int64_t ticks();
// One frame's step; whole steps add up exactly to the step's seconds over many frames.
void stepFrame();
void advance(int64_t ticks);
void setStep(double seconds);
// The seconds one frame's step adds.
double stepSeconds();
void reset();
}  // namespace vclock

// Import redirection of plug-ins onto the virtual clock, the counted heap, the timed module walk, the
// sim's window in front and the export switches.
namespace redirect {
// A call the sim answers in place of a system DLL's, by its name.
struct Replacement {
    const char* name;
    void* function;
};
// The function of the entry with this name, null when none has it.
template <size_t N>
void* replacementNamed(const Replacement (&entries)[N], const char* name) {
    for (const Replacement& entry : entries)
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    return nullptr;
}
void setOwnModule(HMODULE module);
void patchModule(HMODULE module);
// Each restart of the game moves the creation time GetProcessTimes gives for the game process by a
// second; forgetRestarts puts it back to the real one.
void restartGame();
void forgetRestarts();
void setExportAvailable(const char* name, bool available);
void beginFrame();
uint32_t frameAllocations();
uint32_t frameFrees();
double frameToolhelpMs();
uint32_t frameToolhelpCalls();
void reset();
}  // namespace redirect

// Scripts on fibers and the frame loop.
namespace scripts {
void runFrames(int n);
// Frames finished since the reset: the index of the frame that runs now, or of the next one.
uint64_t frameIndex();
// True while a frame runs (inside a script, or in what a script's call led to).
bool busy();
void shiftWaits(int64_t ticks);
// Drops the scripts of a module and those whose function lies in [base, base + size).
void dropModule(HMODULE module, uintptr_t base, size_t size);
void lastFrameStats(SimFrameStats* out);
void reset();
// Times one of the hook's calls into the frame stats' hookMs of the script that made it; calls made
// inside it, and calls from outside a script, count nothing. Inline, with the clock read first and
// last, so that only the call itself lies outside what it times.
extern const void* frameThread;
extern int hookDepth;
extern uint64_t hookTicks;
extern uint32_t hookCalls;
bool scriptRunning();
// GCC 12 takes the TEB read inside mingw's NtCurrentTeb for an access past a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
inline const void* thisThread() { return NtCurrentTeb(); }
#pragma GCC diagnostic pop
struct HookCall {
    HookCall() : start(__rdtsc()), counts(thisThread() == frameThread && hookDepth++ == 0 && scriptRunning()) {}
    ~HookCall() {
        if (thisThread() != frameThread) return;
        --hookDepth;
        if (!counts) return;
        ++hookCalls;
        hookTicks += __rdtsc() - start;
    }
    HookCall(const HookCall&) = delete;
    HookCall& operator=(const HookCall&) = delete;
    uint64_t start;
    bool counts;
};
}  // namespace scripts

// Loaded plug-ins.
namespace plugins {
HMODULE load(const wchar_t* path);
bool unload(HMODULE module);
int unloadAll();
// Waits up to ms of real time for a freed image to leave the process; true once it has.
bool waitUntilGone(HMODULE module, DWORD ms);
// Runs a reload asked for during the frame; called by the frame loop after the scripts ran.
void reloadIfRequested();
void reset();
void stop();
}  // namespace plugins

namespace input {
void dropRange(uintptr_t base, size_t size);
// The sim's answer to a user32 keyboard read of this name (GetAsyncKeyState, GetKeyState,
// GetKeyboardState, GetRawInputData), null for any other name.
void* keyboardCall(const char* name);
void reset();
}  // namespace input

namespace transcript {
void setGameFolder(const wchar_t* folder);
void reset();
// The notifications shown in the last `seconds` of virtual time, oldest first: the game's feed.
std::vector<std::string> recentNotifications(double seconds);
}  // namespace transcript

namespace draw {
struct Item {
    SimDraw draw;
    std::string text;
};
void beginFrame();
void endFrame();
const std::vector<Item>& lastFrame();
// The path of a texture, empty when the id was never handed out.
std::wstring texturePath(int id);
void reset();
}  // namespace draw

// ---- the world's constants and a kinematic ped's motion -----------------------------------------
namespace world {
// Seats of a vehicle: -1 the driver, then passenger seats from 0.
constexpr int kDriverSeat = -1;
constexpr int kNoSeat = -2;
constexpr int kDefaultPassengerSeats = 3;
constexpr int kMostPassengerSeats = 32;
// The one player of story mode, and its model's key (MurmurHash3 of "sim_player").
constexpr uint32_t kPlayerIndex = 0;
constexpr ModelKey kPlayerModel = 0x0299D79F3E1604E5ULL;
// A combat setting no native has set.
constexpr int32_t kNotSet = -1;
constexpr int kCombatSettings = 4;
// A body drawn with the game's own alpha (sim_entityAlpha).
constexpr int kGameAlpha = -1;
// Headings are radians, 0 along +y and counter-clockwise, as the game's heading native gives them; the
// rotation natives, a vehicle's tilt and the camera's rotation are degrees.
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// What a new ped has of its vitals (sim_pedVitals).
SimVitals freshVitals();
// What a new vehicle has of fuel and locks (sim_vehicleTank, sim_vehicleLocks): a full tank of 60 not
// kept full, and locked (lock state 2) with its immobilizer armed, as the game's parked cars stand and
// as the game locks a car again.
constexpr float kFreshTankCapacity = 60.0f;
constexpr SimVehicleLocks kLockedByTheGame{2, {1, 1}};
// The game locking a vehicle again after it was unlocked (sim_setVehicleRelock): the delay, the times
// it still will, and the clock tick at which the pending one falls (-1: none pending).
struct Relock {
    int64_t delayTicks = 0;
    int timesLeft = 0;
    int64_t at = -1;
};

// How a kinematic ped moves: integrated once a frame after the scripts ran.
struct Motion {
    bool kinematic = false;
    Vec3 velocity;
    Vec3 force;  // the forces applied this frame, in the world's axes, m/s² (mass 1)
    int gait = SIM_GAIT_STILL;
    float moveRate = 1.0f;
    bool jumping = false;
    bool takeOff = false;  // jump pressed: leaves the ground at the next step
    // The game's other state tests by hash (which states they stand for is the game's).
    std::map<uint64_t, bool> stateTests;
    // A bird under the fly task: it flies straight at flyTo at flySpeed m/s, gravity left out, until a
    // clear of its tasks or landing on the ground ends it.
    bool flying = false;
    Vec3 flyTo;
    float flySpeed = 0;
};

}  // namespace world

// ---- the world record's parts ------------------------------------------------------------
// What each area keeps of one entity lives in that entity's record (world::Body), one part per area,
// named in the area's namespace and kept by the area's file (the others go through its operations).
// The part goes when the entity goes: no area keeps a table of entities of its own. State the game
// gives peds (their looks, clothes, appearance) comes here as a part of its own. What lies in game
// memory the product reads by address (the ped pool's looks, inventories, mod objects) stays with
// the area that lays that memory out.

// The game's vehicle mod state of a vehicle (sim/vehicle_mods.cpp).
namespace vehicle_mods_sim {
struct Vehicle {
    uint32_t kitHash = 0;
    std::vector<uint32_t> kitSlots;
    std::map<uint32_t, std::vector<uint32_t>> kitParts;
    // The parts on the vehicle in the game's order (its mod record's fitted list), and the items the
    // game's list native reports. A preset changes the list at once and the parts when it lands.
    std::vector<uint32_t> fitted;
    std::vector<uint32_t> listed;
    std::vector<uint32_t> presets;
    uint32_t appliedPreset = 0;
    uint32_t pendingPreset = 0;  // being applied: lands at pendingAt (a frame index)
    uint64_t pendingAt = 0;
    // Items the game puts back after the remove native took them off, and those on their way back.
    struct Return {
        int frames = 0;  // 0: the removal doesn't take
        int times = 0;   // -1: every time
    };
    std::map<uint32_t, Return> returns;
    std::vector<std::pair<uint32_t, uint64_t>> comingBack;  // item, the frame index it is on again
    // What the image's mod routines show of it: the objects the game has none of (SimModObject
    // bits), the fitted count its second mod component shows and the address it shows for their array
    // (-1: the real ones).
    int missingObjects = 0;
    int64_t fittedCountShown = -1;
    int64_t fittedArrayShown = -1;
};
}  // namespace vehicle_mods_sim

// A vehicle's health values, damage switch, engine power and top speed (sim/natives/vehicle_care.cpp).
namespace vehicle_care_sim {
constexpr float kWhole = 1000.0f;
struct Care {
    float engine = kWhole, body = kWhole, tank = kWhole;
    bool canBeDamaged = true;
    float power = 1.0f;
    uint64_t powerFrame = 0;  // the frame index it was set in, plus one (0: never)
    float topSpeedPercent = 0;
    int topSpeedCalls = 0;
};
}  // namespace vehicle_care_sim

// A vehicle's tires and the slots that refuse the fit native or the add-part routine
// (sim/natives/mod_shop.cpp).
namespace mod_shop_sim {
struct Refusal {
    int fitNativeTimes = 0;  // -1: every fit
    bool addRoutineTakes = true;
};
struct Shop {
    bool canBurst = true;
    uint32_t burst = 0;  // bit per tire
    std::map<uint32_t, Refusal> refusals;  // by slot
};
}  // namespace mod_shop_sim

// The slots whose fits a vehicle doesn't take, and its nitrous (sim/mod_fitting.cpp).
namespace mod_fitting_sim {
struct Nitrous {
    float fill = 1.0f;
    bool firing = false;
    int64_t settledAt = 0;  // clock ticks the fill was last brought up to
    float capacity = 0.0f;
};
struct Fitting {
    std::set<uint32_t> refusedSlots;
    Nitrous nitrous;
};
}  // namespace mod_fitting_sim

// What the game's physics keeps of a vehicle beyond its place and heading (sim/vehicle_physics.cpp).
namespace vehicle_physics {
struct Physics {
    bool moving = false;  // the game moves it from its velocity
    Vec3 velocity;
    Vec3 pending;         // pushes of type 1 since the last step, m/s
    float pitch = 0, roll = 0;
    bool speedBroken = false;
    float speedShown = 0;
    float groundTook = 0;  // the downward velocity the ground took at the last step
    int pushes = 0;
};
}  // namespace vehicle_physics

// A driver's task and settings, and a vehicle a task drove (sim/natives/driving.cpp).
namespace driving {
struct Driving {
    // A ped given a driving task or driver settings: what it was given.
    SimDriver seen{SIM_DRIVE_NONE, {}, {}, 0.0f, 0, -1.0f, -1.0f};
    // A vehicle a task drove rolls on at its speed when no task drives it. A stalled one goes nowhere
    // under a task, as a car whose route is blocked, but the forward speed native still pushes it.
    bool driven = false;
    bool stalled = false;
    int prepared = 0;
};
}  // namespace driving

// What a ped carries on its body, has put away, its ammo and the weapon in its hands
// (sim/weapons_sim.cpp), and whether it fires without reloading (sim/natives/gunfire.cpp).
namespace weapons_sim {
// The game's carry classes and how many of each a character holds until a plug-in raises them.
constexpr int kClasses = 4;
constexpr int kDefaultCapacity[kClasses] = {0, 1, 2, 2};
// The hands' hash: what the current-weapon natives name while a ped holds no weapon.
constexpr uint32_t kBareHands = 0x5595784F;
struct Carried {
    std::vector<uint32_t> carried;  // oldest first
    std::vector<uint32_t> stowed;
    std::map<uint32_t, int> ammo;  // by ammo type
    uint32_t current = 0;
    int capacity[kClasses] = {kDefaultCapacity[0], kDefaultCapacity[1], kDefaultCapacity[2], kDefaultCapacity[3]};
    bool noReload = false;
};
}  // namespace weapons_sim

// What a ped is as the game made it beyond its place and health (sim/natives/ped_traits.cpp): its
// personality and brawling style, its integer values by id, its config flags (raw values, 0 not set)
// and the combat attributes on before any native set one (the attribute natives keep what they set in
// the body's combatAttributes). A new ped takes its model's, so two models' peds differ.
namespace ped_traits_sim {
constexpr int kConfigFlags = 1116;
constexpr int kCombatAttributes = 163;
struct Traits {
    uint32_t personality = 0;
    uint32_t brawlingStyle = 0;
    std::map<int32_t, int32_t> values;
    std::map<int32_t, int32_t> configFlags;
    std::set<int32_t> attributesOn;
    bool inMelee = false;
};
}  // namespace ped_traits_sim

// ---- the world record --------------------------------------------------------------------
namespace world {

struct Body {
    int type = 0;
    ModelKey model = 0;
    Vec3 position;  // a seated ped's own position is where it got in; it is shown at its vehicle's
    float heading = 0;
    int health = 200;
    bool visible = true;
    // A ped: the vehicle it sits in (null on foot) and its seat.
    Entity vehicle;
    int seat = kNoSeat;
    // A vehicle: how many passenger seats it has besides the driver's.
    int passengerSeats = kDefaultPassengerSeats;
    // A ped: the weapon collections handed to it, oldest first.
    std::vector<uint32_t> weaponCollections;
    // A ped: the items handed to it through the give-item task, oldest first.
    std::vector<uint32_t> items;
    // False for an entity the game keeps whatever the delete natives ask; otherwise the asks it still
    // turns down before it lets the entity go (0: the first ask deletes it).
    bool deletable = true;
    int deleteRefusals = 0;
    // A ped the take-out native leaves in its seat (the game holds on to it there).
    bool keepsSeat = false;
    // A vehicle that falls through the ground: from frame sinkFrame on it lies sinkDepth under the
    // ground at its spot (sinkPending until then).
    bool sinkPending = false;
    uint64_t sinkFrame = 0;
    float sinkDepth = 0;
    // A ped in a fight: its maximum health, the game's own verdicts of dead and ragdolling, and what
    // the combat natives set, by the game's numbers: the four small settings (kNotSet until set), the
    // attributes and the float settings.
    int maxHealth = 200;
    bool dead = false;
    bool ragdoll = false;
    int32_t combatSettings[kCombatSettings] = {kNotSet, kNotSet, kNotSet, kNotSet};
    std::map<int32_t, bool> combatAttributes;
    std::map<int32_t, float> combatFloats;
    // What the typed wrappers read and change: flags, speed, attacker, sight, fight, groups.
    SimBodyState state{};
    // A ped's fights the game runs of its own beside its combat task (sim_setInCombatWith), and the
    // attackers that damaged it since its damage was last cleared (sim_setDamagedBy).
    std::vector<Entity> fightsWith;
    std::vector<Entity> damagedByAll;
    // A ped's vitals, Focus and the switches the player effects set (sim/natives/vitals.cpp).
    SimVitals vitals = freshVitals();
    // A kinematic ped's movement (sim/motion.cpp).
    Motion motion;
    // A ped: the story character the game ties it to (0 none), its population type, and what the
    // freeze and collision natives set (sim/natives/story.cpp).
    uint32_t character = 0;
    uint32_t populationType = 0;
    bool collision = true;
    // A vehicle: its fuel tank, its locks and immobilizer, and when the game locks it again after an
    // unlock (sim/natives/fuel.cpp).
    SimTank tank{kFreshTankCapacity, kFreshTankCapacity, 0.0f};
    SimVehicleLocks locks = kLockedByTheGame;
    Relock relock;
    // The alpha the alpha native set, 0 to 255; kGameAlpha while the game draws it with its own
    // (sim/natives/see_through.cpp).
    int alpha = kGameAlpha;
    // A vehicle's dirt as the dirt native set it (sim/natives/dirt.cpp).
    float dirt = 0.0f;
    // The areas' parts (above).
    vehicle_mods_sim::Vehicle mods;
    vehicle_care_sim::Care care;
    mod_shop_sim::Shop shop;
    mod_fitting_sim::Fitting fitting;
    vehicle_physics::Physics physics;
    driving::Driving driving;
    weapons_sim::Carried weapons;
    ped_traits_sim::Traits traits;
};
// The live entity of a handle (both words must match), null otherwise.
Body* find(Entity entity);
// The live ped of a handle, null for anything else.
inline Body* findPed(Entity entity) {
    Body* body = find(entity);
    return body && body->type == SIM_PED ? body : nullptr;
}
// Changes a live ped: 1, or 0 when the handle names no ped (a control's answer).
template <typename Change>
int changePed(Entity entity, Change change) {
    Body* ped = findPed(entity);
    if (!ped) return 0;
    change(*ped);
    return 1;
}
Entity player();
// The game moves the player into another live ped (a switch, a hand-over of control).
void setPlayer(Entity ped);
Entity add(int type, ModelKey model, const Vec3& position, float heading);
// Where a body is: a seated ped is where its vehicle is.
Vec3 positionOf(const Body& body);
// The live vehicle a ped sits in, null on foot (or when its vehicle is gone).
Entity vehicleOf(Entity ped);
// The ped in a seat of a vehicle, null when the seat is empty or the vehicle has no such seat.
Entity occupant(Entity vehicle, int seat);
// Seats a ped, moving whoever sat there out; false when the ped, the vehicle or the seat isn't there.
bool seat(Entity ped, Entity vehicle, int seat);
// The ped gets out and stands where its vehicle is.
void leaveVehicle(Entity ped);
// The script task's create-vehicle native is to turn this creation down (sim_refuseVehicleCreations):
// true, using the refusal up.
bool refuseVehicleTask();
// The same for the create-ped native (sim_refusePedCreations).
bool refusePedTask();
// What the player aims at: null when nothing (or the aimed entity is gone).
Entity aimTarget();
// Every live entity, the player once it exists, in slot order.
std::vector<Entity> liveEntities();
// Calls visit with each live entity and its record, in slot order: how an area steps its parts.
void forEachBody(const std::function<void(Entity, Body&)>& visit);
// The height of the flat ground everywhere.
float groundHeight();
// The player's wanted level, 0 after a reset.
uint32_t wantedLevel();
void setWantedLevel(uint32_t level);
// The time of day in seconds since midnight.
int gameSeconds();
// The player's group handle, made at the reset.
Entity playerGroup();
// Minimap blips by id: a new one gets the next id; null for an id that names none.
int32_t addBlip(const SimBlip& blip);
SimBlip* findBlip(int32_t id);
bool removeBlip(int32_t id);
// Moves a blip to a new id (as attaching it hands one out); the new id, 0 when the old names none.
int32_t renumberBlip(int32_t id);
// The map waypoint: true with its position while one is placed.
bool waypoint(Vec3* out);
// The next reset hands out the handles of the session the last reset began again, in their order: the
// game restarted.
void restartHandles();
void reset();
}  // namespace world

// ---- the ground, motion and the model store -----------------------------------------------------
// The ground field (sim.h, "the ground field"): areas that stream in, water, ground that gives way.
namespace terrain {
// The highest ground under x, y at or below `from` as the probe finds it (the height written either
// way): false while the area there hasn't streamed in, or when that ground lies above `from`.
bool probe(float x, float y, float from, float* height);
// The road node nearest the point within the native's reach: true with its position and heading.
bool nearestRoadNode(const Vec3& point, Vec3* position, float* heading);
// A collision request at a point: the areas over it begin to stream.
void requestCollision(float x, float y);
// What the collision-loaded native answers for a body at that point.
bool collisionLoaded(float x, float y);
// The water surface over x, y, false when there is no water.
bool water(float x, float y, float* surface);
// After the scripts: the player's area streams, bodies over ground that gives way sink.
void step(float seconds);
void reset();
}  // namespace terrain

// The kinematic peds' physics: gravity, the ground, the wall, the gait's drive and the forces.
namespace motion {
// Integrates every kinematic ped over seconds.
void step(float seconds);
// A ped's forward unit vector from its heading.
Vec3 forward(const world::Body& body);
void reset();
// Clearing the ped's tasks ends its flight: it falls from where it is.
void endFlight(Entity ped);
}  // namespace motion

// The game's model store: models known by key; a requested model takes some frames to load, a key the
// store doesn't know is invalid and never loads.
namespace model_store {
struct Model {
    int type = 0;  // SimEntityType
    bool boat = false;
    int loadFrames = 0;
    bool requested = false;
    uint64_t requestedAt = 0;  // frame index of the first request since the last release
    // The side and home group its new peds take; 0 each: mixed from the key (sim_setModelGroups).
    uint32_t side = 0;
    uint32_t home = 0;
};
const Model* find(ModelKey key);
// The box the dimension native answers; false when the model has none.
bool box(ModelKey key, Vec3* minimum, Vec3* maximum);
void request(ModelKey key);
bool loaded(ModelKey key);
void release(ModelKey key);
void reset();
}  // namespace model_store

// ---- natives: registration, the pushed words, answers, the area files ---------------------------
namespace natives {
// Fills result (at least 32 zeroed words) from the pushed argument words.
using Handler = void (*)(const uint64_t* args, int count, uint64_t* result);
// Registers a native with the number of argument words the game takes; a call with another count is
// recorded as a miscall (and still answered), so a helper pushing a word too many or too few shows.
void add(uint64_t hash, int words, Handler handler);
void start();
void beginFrame();
uint32_t frameCalls();
void reset();

// Reading the pushed words: an entity is two words, a vector two ({x, y}, {z, w}), a 32-bit value
// the low half of one word. Missing words read as zero.
Entity entityAt(const uint64_t* args, int count, int at);
Vec3 vectorAt(const uint64_t* args, int count, int at);
uint32_t u32At(const uint64_t* args, int count, int at);
float floatAt(const uint64_t* args, int count, int at);
uint64_t wordAt(const uint64_t* args, int count, int at);
// The live body of the entity in the words at `at`, null otherwise.
world::Body* bodyAt(const uint64_t* args, int count, int at);
uint32_t bitsOf(float value);
// Answers as the game writes them: a 32-bit answer fills the low half of the first word and leaves
// the high half as it was, a byte answer fills the first byte only; the sim shows "as it was" as
// a stale pattern, so that only the bits the game wrote carry meaning.
void answer32(uint64_t* result, uint32_t value);
void answerByte(uint64_t* result, bool value);
void answerEntity(uint64_t* result, Entity entity);
void answerVector(uint64_t* result, const Vec3& vector);
// An answer through an out-argument: when found, copies size bytes of value into the area whose
// address is the word at `at` and answers 1; otherwise (or without an address) answers 0 and leaves
// the area alone.
void answerThrough(const uint64_t* args, int count, int at, bool found, const void* value, size_t size,
                   uint64_t* result);

// A counted record the game hands out through an out-area (the count a uint64 at +16, the entries
// from +40), in pages the sim owns: readable pages and a no-access page after them, so that a test
// can make the record unreadable as a whole (SIM_RECORD_UNREADABLE) or past its first headBytes
// (SIM_RECORD_ENTRIES_UNREADABLE).
struct CountedRecord {
    size_t readablePages;
    size_t headBytes;
    unsigned char* pages = nullptr;
};
// How many entries of that size fit the record's readable pages.
size_t countedRecordCapacity(const CountedRecord& record, size_t entrySize);
// Lays the record out afresh as the layout (SimRecordLayout) asks, with the count shown and as many of
// the entries as fit; its address, 0 when its pages can't be had.
uint64_t layOutCountedRecord(CountedRecord& record, int layout, uint64_t countShown, const void* entries,
                             size_t entrySize, size_t entryCount);

// Area files in sim/natives/.
void registerPlayer();
void registerEntity();
void registerPed();
void registerVehicle();
void registerModel();
void registerGround();
void registerCombat();
void registerNearby();
void registerFight();
void registerMap();
void registerTime();
void registerSpawn();
void registerVitals();
// The game's own scripts, once a frame before the plug-ins' scripts run: they take invincibility
// off the player every few seconds.
void stepGameScripts();
// The wanted cap and the game scripts' reset back to their defaults.
void resetVitals();
void registerMotion();
void registerStory();
// The colour and slot natives of catalog items, the preset and item list natives, taking a mod item
// off, and the fuel tank, locks and immobilizer.
void registerPaint();
void registerPresets();
void registerModItems();
void registerModShop();
void registerFuel();
void registerRoads();
// The alpha natives: an entity drawn see-through, and back with the game's own.
void registerSeeThrough();
// The driving tasks and the driver's settings (sim/natives/driving.cpp).
void registerDriving();
// The nearby list record, the camera and the projection back to their defaults.
void resetNearby();
// Where the point lies on the game window through the camera (sim/natives/projection.cpp): true with
// x and y as fractions when it is in front of the camera and on the screen.
bool projectThroughCamera(const Vec3& point, const Vec3& camera, const Vec3& rotationDegrees, float fovDegrees,
                          float* x, float* y);
// The weather, timecycle, wind, rain, snow level, lightning and clock natives (sim/natives/weather.cpp).
void registerWeather();
// The world natives: densities, police, trains and boats, area clears, gravity, the time scale and the
// map's fog (sim/natives/population.cpp); the reset puts what the game keeps of them back.
void registerPopulation();
void resetPopulation();
// A vehicle's dirt (sim/natives/dirt.cpp).
void registerDirt();
// The scenario tasks and their log (sim/natives/scenarios.cpp): the ped's scenario ends when the
// native `by` clears its tasks or gives it another task.
void registerScenarios();
void resetScenarios();
void endScenario(const Entity& ped, uint64_t by);
// The task log and the task natives no other area answers (sim/natives/ped_tasks.cpp): every call
// of a native that gives a ped an order is noted, after its handler ran.
void registerPedTasks();
void resetPedTasks();
void noteTask(uint64_t hash, const uint64_t* args, int count);
// The phone up on a ped (sim/natives/phone_up.cpp).
void registerPhoneUp();
void resetPhoneUp();
}  // namespace natives

// ---- the areas' operations (each area's part of an entity is in the world record) ---------------
// The story characters' records, their peds coming and going, and control moving between peds
// (sim/natives/story.cpp).
namespace story {
// Control that was handed over moves, and brought-in characters appear, when their frames are up.
void beginFrame();
void reset();
// The script camera the game renders now, when it renders one: true with its position.
bool renderedScriptCamera(Vec3* position);
}  // namespace story

// The game's window, RiriVode's overlay and the window in front.
namespace game_window {
// The game's window, made once; the thread that first calls owns it.
void make();
// The game's window and RiriVode's overlay over it, made once.
void makeOverlay();
// What redirected modules' GetForegroundWindow answers.
HWND inFront();
// The game's window in front again.
void reset();
}  // namespace game_window

// WinHTTP for redirected modules: scripted replies per host and path.
namespace http {
// The sim's stand-in for a WinHTTP call by name, null for a call it doesn't answer.
void* replacement(const char* name);
// Ends every reply still waiting and makes later ones fail at once until the reset, so that threads
// of plug-ins being unloaded finish.
void cancelWaits();
void reset();
}  // namespace http

// HID pads, XInput pads and library loads for redirected modules: scripted devices behind SetupAPI,
// hid.dll and the file calls, everything else forwarded.
namespace hid {
// The sim's stand-in for a SetupAPI or hid.dll call by name, null for one it doesn't answer.
void* replacement(const char* name);
// The kernel32 calls that reach scripted devices or record library loads, by name.
void* kernelReplacement(const char* name);
// XInputGetState, when looked up in the XInput DLL of this path: one stand-in per DLL name.
void* xinputReplacement(const std::wstring& dllPath, const char* name);
// Each device sends its current report to the reads waiting on it.
void beginFrame();
void reset();
}  // namespace hid

namespace game_image {
void* faultingPage();
// A value written into or read out of the game memory the sim lays out, at any alignment.
template <typename T>
void put(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}
template <typename T>
T get(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
// Commits the image's page holding offset read/write, once for each list of pages being laid out;
// false when the page lies past the image's size or can't be committed.
bool commitPage(unsigned char* base, uint32_t sizeOfImage, uint32_t offset, std::vector<uint32_t>* pages);
// mov rax, imm64; jmp rax: how a routine's stub in the image goes on into the sim.
std::vector<unsigned char> jumpTo(const void* target);
// A routine of the image that is only a jump into the sim's handler.
struct JumpStub {
    uint32_t offset;
    const void* target;
};
// Writes each stub that fits the image at its offset and makes its pages executable.
void writeJumpStubs(unsigned char* base, uint32_t sizeOfImage, const JumpStub* stubs, size_t count);
// What every routine of the image does first: counts the call by the routine's offset and, when a
// test asked, faults (sim_setGameRoutineFault).
void enterRoutine(uint32_t offset);
// VirtualQuery for redirected plug-ins: counted, then answered by kernel32.
void* virtualQueryReplacement();
// A game thread keeps the 64-bit word at the address at the value: it writes it back just after each
// query a redirected module makes about the word's page. Null: no such word.
void keepWordAfterQuery(void* at, int64_t value);
void reset();
}  // namespace game_image

// The game's script tasks: the TLS block the scripts' thread reaches, the script program, the task
// pool and the hold and release routines in the stand-in image.
namespace script_tasks {
// Writes the routines' stubs into a freshly built image (when it is large enough to hold them).
void layOut(unsigned char* base, uint32_t sizeOfImage);
// Around the frame's scripts: the thread's TLS array with the game's block in its slot, and back.
void enterScripts();
void leaveScripts();
// Moves the tasks on: those whose frames are up take their final status.
void beginFrame();
// A task of the create natives or the give-item native; its record's address, 0 when refused at
// once (a wrong task type index, a full pool).
uint64_t startCreation(bool vehicle, ModelKey model, const Vec3& position, float heading, uint32_t typeIndex);
uint64_t startGiveItem(Entity ped, uint32_t item, uint64_t mode, uint32_t typeIndex);
void reset();
}  // namespace script_tasks

// The game's MetaPed dressing and model looks: ped and model records, the looks of peds, the clothing
// loader's items and the dress sequence, with their routines in the stand-in image.
namespace metaped_sim {
// Writes the routines' stubs and the pool pointer into a freshly built image (each where it fits).
void layOut(unsigned char* base, uint32_t sizeOfImage);
// Moves the game on: removed categories that come back, builds that finish.
void beginFrame();
// The natives of putting a loaded piece on.
void registerNatives();
// The inventory id the game keeps in the ped's object, given it when it had none; 0 for no ped.
uint32_t inventoryIdOf(Entity ped);
void reset();
}  // namespace metaped_sim

// The game's vehicle mod routines in the stand-in image, the objects they hand out and the mod catalog
// in game memory, all views of vehicle_mods_sim's state (sim/mod_routines.cpp).
namespace mod_routines {
// Writes the routines' stubs and the catalog's data words into a freshly built image (where they fit).
void layOut(unsigned char* base, uint32_t sizeOfImage);
// Lays the catalog index and blob out again from the shared catalog.
void writeCatalog();
void reset();
}  // namespace mod_routines

// The game's camera update (sim/camera_update.cpp): its code in the image, the camera component, and
// the thread of the game that runs the update.
namespace camera_sim {
// Writes the update, its call site, the callee and the class's table into a freshly built image and
// makes its component; null drops them (the thread runs nothing then).
void layOut(unsigned char* base, uint32_t sizeOfImage);
// The frame's run of the update, on the camera thread; returns once it ran.
void beginFrame();
void reset();
}  // namespace camera_sim

// The game's vehicle mod state (sim.h, "vehicle mods"): the catalog, the presets and each vehicle's
// kit and fitted parts, which the routines of the stand-in image and the mod natives read and change.
namespace vehicle_mods_sim {
const std::vector<SimModItem>& catalog();
// The first catalog entry with the item hash, null when none.
const SimModItem* findItem(uint32_t item);
// A live vehicle's mod state (its record's part); null for anything else.
Vehicle* vehicleOf(Entity vehicle);
// The item fitted in a slot (by the catalog's slot of each fitted item), 0 when none.
uint32_t itemInSlot(const Vehicle& vehicle, uint32_t slot);
// The game fits a part: it takes the place of the part in the same slot (by the catalog's slot), on
// the vehicle and in what the list native reports.
void fitPart(Vehicle& vehicle, uint32_t item);
// Starts applying a preset the game knows (its items listed at once, its parts fitted when its frames
// are up); false for one it doesn't.
bool applyPreset(Entity vehicle, uint32_t preset);
// Takes a mod item off the vehicle's parts and listed items, unless the game keeps it or puts it back.
void removeItem(Entity vehicle, uint32_t item);
// Applied presets whose frames are up land, and removed items come back when theirs are.
void beginFrame();
// How the list natives lay out their counted arrays (SimNearbyRecord's values).
int listLayout();
void reset();
}  // namespace vehicle_mods_sim

// The game's part definitions (sim.h, "part definitions"), in the catalog's entries or apart.
namespace part_definitions {
// With the definitions in the catalog: makes the entry of that item a definition.
void markCatalogEntry(unsigned char* entry, uint32_t item);
// With the definitions apart: the item's definition (made on first ask); 0 otherwise.
uint64_t apartDefinitionOf(uint32_t item);
// The add-part routine was handed this entry: true when the game takes it as a definition (any entry
// while the sim lays none out); anything else is counted.
bool takenByAddRoutine(const unsigned char* entry);
void reset();
}  // namespace part_definitions

// A mod shop's natives on a vehicle and the slots that refuse fits (sim/natives/mod_shop.cpp).
namespace mod_shop_sim {
// The game's add-part routine puts the item on the vehicle (its slot doesn't refuse it).
bool addRoutineTakes(Entity vehicle, uint32_t item);
// Every tire of the vehicle whole again (the repair native's share).
void fixTires(Entity vehicle);
}  // namespace mod_shop_sim

// A vehicle's health values, dirt, damage switches, engine power and top speed
// (sim/natives/vehicle_care.cpp).
namespace vehicle_care_sim {
void registerNatives();
}  // namespace vehicle_care_sim

// The game's police records in private memory below 8 GB (sim/police_records.cpp).
namespace police_records {
void reset();
}  // namespace police_records

// Jason's and Lucia's relationship and criminal profiles, and the image's word that holds the
// relationship record's address (sim/natives/records.cpp).
namespace records_sim {
// Points the word of a freshly built image (where it fits) at the record; null: no image.
void layOut(unsigned char* base, uint32_t sizeOfImage);
void reset();
}  // namespace records_sim

namespace natives {
void registerRecords();
}  // namespace natives
// The game's money in the stand-in image (sim/wallet.cpp): inventories, cash items, the balance and
// payment routines, the player record and the inventory natives.
namespace wallet_sim {
// Writes the routines' stubs and the two data words into a freshly built image (where they fit).
void layOut(unsigned char* base, uint32_t sizeOfImage);
// Raises the cash of the payments that are due.
void beginFrame();
void registerNatives();
void reset();
// The inventory id the game gives the ped (0 for none), and whether an inventory of that id lives.
uint32_t inventoryIdOf(Entity ped);
bool hasInventory(uint32_t id);
// The ped whose inventory has that id, null when none lives.
Entity inventoryOwner(uint32_t id);
}  // namespace wallet_sim
// The story characters' wardrobes in their inventory, the ped sex test and the story outfit override
// (sim/wardrobe.cpp). The wallet's inventory natives hand it what isn't cash.
namespace wardrobe_sim {
void registerNatives();
// The id of the ped's inventory when it holds a wardrobe tree, else 0xFFFFFFFF.
uint32_t inventoryIdOf(Entity ped);
// The first-item and record natives for a tree's inventory or node: false when they aren't its.
bool firstItem(const uint64_t* args, int count, uint64_t* result);
bool itemRecord(const uint64_t* args, int count, uint64_t* result);
// A give-item task of what isn't a weapon ended: the item becomes an entry of the ped's first
// wardrobe, unless the game refuses that item.
void giveFromTask(Entity ped, uint32_t item);
void reset();
}  // namespace wardrobe_sim
// The game's carry limits in the stand-in image (sim/carry.cpp): the inventory manager and lookup,
// the records' limit blocks, the long-gun limit native and the weapon definition lookup.
namespace carry_sim {
void layOut(unsigned char* base, uint32_t sizeOfImage);
void registerNatives();
// Gives the weapon's definition that carry class, or a new definition; false when the table is full.
// The weapon registry's class and this one are one: each control sets both.
bool defineClass(uint32_t hash, uint32_t carryClass);
void reset();
}  // namespace carry_sim
// The game's driving tasks (sim.h, "driving"): drivers' tasks move their vehicles after the scripts.
namespace driving {
// Clearing a ped's tasks in its vehicle ends its driving task.
void endTasks(Entity ped);
void step(float seconds);
}  // namespace driving
// The game's weapons (sim/weapons_sim.cpp): the registry, what peds carry and the weapon natives.
namespace weapons_sim {
bool isWeapon(uint32_t hash);
// A give-item task of a weapon ends: the ped carries it when its class has room, or when the mode
// replaces one of the class (which is put away).
void giveFromTask(Entity ped, uint32_t hash, uint64_t mode);
// The removals by carry class asked for in the last frame take their weapons off.
void beginFrame();
// A registered weapon's carry class becomes this one (sim_setWeaponCarryClass).
void setClass(uint32_t hash, int carryClass);
void registerNatives();
void reset();
// What the gunfire natives ask of a ped's weapons: the one in its hands (0 none), putting one it
// carries there (false when it doesn't carry it), letting go of it, and its ammo.
uint32_t current(Entity ped);
bool hold(Entity ped, uint32_t hash);
void dropCurrent(Entity ped);
void emptyAmmo(Entity ped);
void spendAmmo(Entity ped, int rounds);
}  // namespace weapons_sim

// A ped's own traits (sim/natives/ped_traits.cpp): a new ped's come from its model, its side and
// home group among them.
namespace ped_traits_sim {
void start(world::Body& ped);
// The combat attribute as the read native answers it: what a native set, else the model's.
bool attributeOn(const world::Body& ped, int32_t number);
void registerNatives();
}  // namespace ped_traits_sim

// The game's weather and the snow level override (sim/weather.cpp), for the weather natives
// (sim/natives/weather.cpp).
namespace weather_sim {
// Commits the snow level's float and the code that loads it in a freshly built image.
void layOut(unsigned char* base, uint32_t sizeOfImage);
// The type as the game takes it: remapped, and ignored when it isn't loaded.
void setWeatherType(uint32_t hash);
void setFrozen(bool frozen);
void forcedWeather(uint32_t* persistent, uint32_t* other);
void clearScriptWeather();
void clearPersistentWeather();
// The module is put in force under the index the game gives it (the same one each time).
void setTimecycleModule(uint32_t module);
void setTimecycleStrength(float strength);
int32_t timecycleModifier();
void clearTimecycleModifier();
void setWind(float speed);
void setRainLevel(float level);
void strikeLightning();
void setClockFrozen(bool frozen);
uint32_t previous();
uint32_t next();
// The override while it is 0 or more, else the weather's own (none of the sim's weathers snows).
float snowLevel();
void reset();
}  // namespace weather_sim
// What a shot does (sim/natives/gunfire.cpp): traces, explosions, fires, and the forces and kills the
// motion and fight natives hand out.
namespace gunfire_sim {
void noteForce(Entity entity, const Vec3& force, bool inEntityFrame);
void noteHealth(Entity entity, int health, Entity source);
void registerNatives();
void reset();
}  // namespace gunfire_sim
// The slots a vehicle refuses fits in, and nitrous (sim/mod_fitting.cpp).
namespace mod_fitting_sim {
// The vehicle refuses fits in this slot (sim_setFitRefused); the fit native asks.
bool fitRefused(Entity entity, uint32_t slot);
void registerNatives();
}  // namespace mod_fitting_sim
// Vehicles under the game's physics (sim/vehicle_physics.cpp): the velocity, force and in-water
// natives of other areas ask it about vehicles, the speed native about a broken reading.
namespace vehicle_physics {
// A vehicle the game moves: true with its velocity.
bool velocityOf(Entity vehicle, Vec3* out);
bool setVelocity(Entity vehicle, const Vec3& velocity);
// The body lies under the water's surface.
bool inWater(const world::Body& body);
// The vehicle's speed reading is broken: true with what the speed native answers instead.
bool speedReading(Entity vehicle, float* out);
// After the scripts: moving vehicles take their pushes, gravity and the ground.
void step(float seconds);
}  // namespace vehicle_physics
namespace natives {
void registerVehiclePhysics();
}  // namespace natives
// What the game knows of animal models, and the natives of animals' moves (sim/natives/animals.cpp):
// a new ped of an animal model is an animal (SIM_ANIMAL) from its creation on.
namespace animals_sim {
void start(world::Body& ped);
void registerNatives();
void reset();
}  // namespace animals_sim
