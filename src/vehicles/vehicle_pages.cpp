/*
 * Builds the vehicle hub and four of the pages it links to, and holds the option values their rows
 * edit. Rows get pointers into one shared state or into other modules, so a menu edit changes the
 * value itself, and the callbacks add only what has to happen at that moment. Page ids are
 * collected first and rows added afterwards, because the hub's links need the ids.
 * setIndestructible and applyTopSpeed note the vehicles they change, and performanceOff goes
 * through those notes to give the vehicles back.
 */
#include "vehicles/vehicle_pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/entity.h"
#include "game/natives/vehicle.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/slots.h"
#include "vehicles/driving_aids.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop_pages.h"
#include "vehicles/nokey.h"
#include "vehicles/savedvehicles.h"
#include "vehicles/siren.h"
#include "vehicles/spawn.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/speedometer.h"
#include "vehicles/trackers.h"
#include "vehicles/vehiclemods.h"

namespace {

namespace vn = natives::vehicle;

// Indexed by the Engine Power row's position, so the order must match that row's labels: index 4
// is 5.0f and reads "x5". The array takes its size from kEngineLevels; a level added there without
// a value here would be 0.0f.
constexpr float kEngineMultipliers[vehicle_pages::kEngineLevels] = {1.0f, 1.5f, 2.0f, 3.0f, 5.0f, 10.0f, 25.0f, 50.0f};
constexpr int kMaxPerformanceEngine = 4;  // "x5"
// In percent, and a multiple of 5 within 0 to 100, so it is a value the Top Speed Boost row can
// also reach by its own steps.
constexpr int kMaxPerformanceTopSpeed = 40;
constexpr float kSpeedBoost = 15.0f;
constexpr double kValueTextSeconds = 0.5;
constexpr int kTires = 8;
// The same text as the id buildPages gives the hub; change both together.
constexpr const char* kRememberUnder = "vehicle_options";

// A value text recomputed at most every half second, or at once for another vehicle.
struct CachedText {
    // The vehicle the text was computed for; it is the null one when that was done on foot.
    Entity vehicle;
    // Refuel and Remove Tracker set this to 0, a time already past, so that the next read computes
    // the text afresh.
    double due = 0;
    std::string text;
};

// The options and the cached texts: the UI script's alone.
struct State {
    // An index into kEngineMultipliers, not a multiplier: 0 is stock, 4 is x5.
    int enginePower = 0;
    // In percent; 0 is stock. Writing it changes no vehicle until applyTopSpeed runs.
    int topSpeedBoost = 0;
    // Setting this true makes no call on a vehicle; setIndestructible does that, and doesn't touch
    // this flag.
    bool indestructible = false;
    bool autoRepair = false;
    // The last vehicles Indestructible and the top speed boost were put on, given back when they go
    // off; and the one the boost was last applied to, which the tick leaves alone.
    std::vector<Entity> madeIndestructible;
    // A vehicle is listed while the last percentage applyTopSpeed gave it was 1 or more.
    std::vector<Entity> boosted;
    Entity topSpeedVehicle;
    CachedText refuel;
    CachedText tracker;
};
State state;

// Every page id the builder registered, kept for the run as the menu keeps the pages.
struct Pages {
    // -1 until buildPages has run. It is kept out of State so that resetVehiclePagesState leaves
    // it alone; otherwise the next buildPages would register the pages a second time.
    int vehicle = -1;
};
Pages pages;

// The player's vehicle, or null after "Get in a vehicle first".
Entity vehicleOrSay() {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) util::notify("Get in a vehicle first");
    return vehicle;
}

// Computed at 10.0 s, a text is returned as it is until 10.5 s, unless the player's vehicle
// differs. Getting out counts as a change too, so compute must accept a null vehicle. The
// reference points into the cache and its text changes with the next recompute.
const std::string& cached(CachedText& cache, std::string (*compute)(const Entity&)) {
    const Entity vehicle = entities::playerVehicle();
    const double now = util::nowSeconds();
    if (now >= cache.due || !(vehicle == cache.vehicle)) {
        cache.text = compute(vehicle);
        cache.vehicle = vehicle;
        cache.due = now + kValueTextSeconds;
    }
    return cache.text;
}

void flipUpright() {
    const Entity vehicle = vehicleOrSay();
    if (!entities::entityIsSet(vehicle)) return;
    const Vec3 rotation = natives::entity::entityRotation(vehicle);
    // The call takes all three angles, so the current ones are read first and z is passed back:
    // (170, 5, 90) becomes (0, 0, 90), and the vehicle still faces the same way.
    natives::entity::setEntityRotation(vehicle, Vec3{0.0f, 0.0f, rotation.z, 0.0f});
}

// On foot the delete job itself says there is nothing to delete.
void deleteCurrent() {
    const Entity vehicle = entities::playerVehicle();
    // Null on foot and also for a model the catalog doesn't have; both fall back to "the vehicle".
    // The title is looked up before the delete call, while the vehicle can still be asked for its
    // model.
    const models::Entry* entry =
        entities::entityIsSet(vehicle) ? models::findByKey(models::kVehicles, entities::entityModel(vehicle)) : nullptr;
    spawn::deleteVehicle(vehicle, entry ? models::entryTitle(*entry) : i18n::translate("the vehicle"));
}

// The page ids are all plain ints, so two swapped arguments would compile and link rows to the
// wrong pages. Keep this order in step with the call in buildPages.
void buildHub(menu::Menu& page, int speedometerPage, int modShop, int wheels, int saved,
              int mods, int performance, int jump, int protection, int fuel) {
    page.addAction("Instant Repair", "Fix engine, body and fuel tank, and wash it.", [] {
        const Entity vehicle = vehicleOrSay();
        if (!entities::entityIsSet(vehicle)) return;
        vehicle_pages::repair(vehicle);
        util::notify("Vehicle repaired");
    });
    page.addAction("Flip Upright", "Puts the vehicle back on its wheels.", flipUpright);
    page.addLink("Mod Shop", modShop,
                 "Every slot the vehicle you're in has and every part the game lists for it, named: engine, brakes, "
                 "gearbox, body kit, rims, tires, liveries, lights, tints, interior... Full Upgrade, Random Look, Back "
                 "to Stock, and parts no shop sells for it.",
                 {})
        .setNewIn("0.11.1");
    page.addLink("Wheels & Tires", wheels,
                 "Rims and tires, wheel and rim size, width, camber, track width, offset, ride height, tire grip, "
                 "sidewall and tread; Bulletproof Tires.",
                 {})
        .setNewIn("0.11.1");
    page.addLink("Saved Vehicles", saved,
                 "Save the vehicle you're in exactly as it is (model, version, paint, wrap, every part, wheels and "
                 "tires) and spawn it again any time. 10 slots, up to 200.",
                 {})
        .setValueGetter(savedvehicles::countText)
        .setNewIn("0.11.1");
    menu::addSlotRows(page);
    page.addLink("Vehicle Modifications", mods,
                 "Custom paint in any colour, the game's presets for the car (police and taxi versions too), the "
                 "tracker, a police siren, nitrous.",
                 {});
    page.addLink("Performance", performance,
                 "Engine power, top speed, Grip (a downforce), Max Performance, a speed boost and a dead stop.", {});
    page.addLink("Vehicle Jump", jump,
                 "The vehicle you drive hops 1-10 m on a key you pick, the same height on a bike or a truck.", {});
    // The value shows Indestructible only; with just Auto Repair on it stays empty.
    page.addLink("Protection & Repair", protection, "Indestructible, kept repaired, and fixed tyres.", {})
        .setValueGetter([] { return state.indestructible ? i18n::translate("Indestructible") : std::string(); });
    page.addLink("Fuel & Keys", fuel, "Refuel, Infinite Fuel, and starting any car without the Key Cloner.", {});
    page.addLink("Speedometer", speedometerPage,
                 "Your vehicle's speed on screen: units, position, peak speed and an accuracy check.", {})
        .setValueGetter([] { return i18n::translate(speedometer::enabled() ? "On" : "Off"); });
    page.addAction("Delete Current Vehicle", "Removes the vehicle you're in (you're put on foot first).",
                   deleteCurrent);
}

void buildPerformance(menu::Menu& page) {
    page.addList("Engine Power", &state.enginePower,
                 {"x1 (stock)", "x1.5", "x2", "x3", "x5", "x10", "x25", "x50"},
                 "Engine power multiplier, held every frame while you drive.", [] {
                     const Entity vehicle = entities::playerVehicle();
                     // Only the return to stock acts here: it writes 1.0f once, replacing the
                     // raised multiplier on the current vehicle. The other levels just change the
                     // index.
                     if (state.enginePower == 0 && entities::entityIsSet(vehicle))
                         vn::setCheatPowerIncrease(vehicle, 1.0f);
                 });
    page.addInt("Top Speed Boost", &state.topSpeedBoost, 0, 100, 5, "+%d%%",
                "Raises the top speed by this percentage, in every vehicle you get into (checked in game with the "
                "Speedometer's peak speed).",
                [] {
                    // Calls applyTopSpeed and not holdTopSpeed, which returns early for the
                    // vehicle it last handled and would miss a new percentage for the same
                    // vehicle.
                    const Entity vehicle = entities::playerVehicle();
                    if (entities::entityIsSet(vehicle))
                        vehicle_pages::applyTopSpeed(vehicle);
                    else
                        // Changed on foot: the next vehicle entered gets it, the one just left included.
                        state.topSpeedVehicle = Entity{};
                });
    page.addList("Brake Power", &driving_aids::brakePower(), {"Stock", "2x", "3x", "5x", "10x", "Instant"},
                 "Stronger brakes for the vehicle you drive: 2x, 3x, 5x or 10x the stopping power, or Instant (a dead "
                 "stop the moment you brake). Braking is the left trigger or S, while rolling forward; reversing is "
                 "left alone. Not on boats, aircraft or trailers.",
                 {})
        .setNewIn("0.11.1");
    page.addFloat("Grip", &driving_aids::grip(), 1.0f, 5.0f, 0.5f, "%.1fx",
                  "Holds the vehicle you drive to the road: a downforce like heavier gravity that grows with speed "
                  "(full from about 72 km/h), for more grip in corners and less rolling over. 1x is stock; 3x works "
                  "well, 5x is a lot. Never in the air, in water or upside down, and not on boats, aircraft or "
                  "trailers.",
                  {})
        .setNewIn("0.11.0");
    page.addAction("Max Performance", "Engine x5, +40% top speed, indestructible, repaired.", [] {
        const Entity vehicle = vehicleOrSay();
        if (!entities::entityIsSet(vehicle)) return;
        // The values are set before applyTopSpeed, which reads the percentage from the state.
        // Index 4 stands for x5, and 40 reaches the native as 40.0f.
        state.enginePower = kMaxPerformanceEngine;
        state.topSpeedBoost = kMaxPerformanceTopSpeed;
        state.indestructible = true;
        vehicle_pages::repair(vehicle);
        vehicle_pages::applyTopSpeed(vehicle);
        util::notify("Max performance");
    });
    page.addAction("Speed Boost", "Adds 15 m/s in the direction you're facing.", [] {
        const Entity vehicle = vehicleOrSay();
        // The boost is added to the speed at the moment of the press: 20 m/s becomes 35, and a
        // second press starts from whatever speed it has then.
        if (entities::entityIsSet(vehicle))
            vn::setForwardSpeed(vehicle, natives::entity::entitySpeed(vehicle) + kSpeedBoost);
    });
    page.addAction("Stop", "Brings the vehicle to a dead stop.", [] {
        const Entity vehicle = vehicleOrSay();
        if (entities::entityIsSet(vehicle)) vn::setForwardSpeed(vehicle, 0.0f);
    });
}

void buildJump(menu::Menu& page) {
    page.addAction("Vehicle Jump",
                   "The vehicle you drive hops straight up to Vehicle Jump Height, keeping its speed: the same height "
                   "on a bike or a truck. From the ground, for the driver, once a second; not on boats, aircraft or "
                   "trailers. Pick a key in Vehicle Jump Key to jump while driving.",
                   [] {
                       // Only a refusal is told to the player, with the reason jump filled in;
                       // other results stay silent. The reason goes through "%s" so that a percent
                       // sign in it isn't read as a format.
                       std::string reason;
                       if (driving_aids::jump(util::nowSeconds(), &reason) == driving_aids::kJumpRefused)
                           util::notify("%s", reason.c_str());
                   })
        .setNewIn("0.11.0");
    page.addFloat("Vehicle Jump Height", &driving_aids::jumpHeight(), 1.0f, 10.0f, 0.5f, "%.1f m",
                  "How high Vehicle Jump lifts the vehicle, in metres (3 m clears a car).", {})
        .setNewIn("0.11.0");
    slots::addHotkeyRow(page, "Vehicle Jump Key",
                        "The key that makes the vehicle you drive hop. Press this, then the key you want (Esc: no key; "
                        "Backspace cancels), or hold one pad button and press another (B alone cancels); also in "
                        "Settings > Hotkeys. No key until you pick one; Right clears it.",
                        hotkeys::kHotkeyVehicleJump, "0.11.0");
}

void buildProtection(menu::Menu& page) {
    page.addToggle("Indestructible", &state.indestructible, "Your vehicle can't be damaged and its tyres can't burst.",
                   [] {
                       // The flag has already changed when this runs, so false means it was just
                       // switched off. Only the vehicle the player is in is given back here;
                       // performanceOff goes through the whole list.
                       const Entity vehicle = entities::playerVehicle();
                       if (!state.indestructible && entities::entityIsSet(vehicle))
                           vehicle_pages::setIndestructible(vehicle, false);
                   });
    page.addToggle("Auto Repair", &state.autoRepair,
                   "Keeps the vehicle you're in repaired: fixed as soon as it takes damage (an undamaged car is left "
                   "alone, so turrets and fitted parts stay as they are).",
                   {});
    page.addAction("Fix Tyres", "Repair every tyre.", [] {
        const Entity vehicle = vehicleOrSay();
        if (!entities::entityIsSet(vehicle)) return;
        // Indexes 0 to 7 are sent whatever the vehicle is, without asking how many wheels it has.
        for (int tire = 0; tire < kTires; ++tire) vn::fixTire(vehicle, tire);
    });
}

void buildFuel(menu::Menu& page) {
    page.addAction("Refuel",
                   "Fills the tank of the vehicle you're in. Value: the fuel in it now, as the game counts it.", [] {
                       const Entity vehicle = vehicleOrSay();
                       if (!entities::entityIsSet(vehicle)) return;
                       if (fuel::refuel(vehicle))
                           util::notify("Refuelled");
                       else
                           util::notify("Refuel needs a native this game build doesn't have");
                       // Drops the cached level, so the row shows the new fuel at its next read
                       // and not up to half a second later.
                       state.refuel.due = 0;
                   })
        .setValueGetter([] { return cached(state.refuel, fuel::levelText); });
    page.addToggle("Infinite Fuel", &fuel::infiniteFuel(),
                   "The vehicle you're in never runs out of fuel: its tank is kept full (any vehicle you get into "
                   "while this is on). Off: it burns fuel again from where it is.",
                   {});
    page.addAction("Unlock (No Key)",
                   "Lets you start the car you're in without the Key Cloner: unlocks it and clears its immobilizer, so "
                   "\"Clone Key\" goes away and the engine starts. Works on any car, at any point in the story.",
                   [] {
                       const Entity vehicle = vehicleOrSay();
                       if (!entities::entityIsSet(vehicle)) return;
                       // Asked first because unlock's outcome isn't looked at: the message after
                       // it would otherwise claim success even without the natives.
                       if (!nokey::available()) {
                           util::notify("Unlock needs natives this game build doesn't have");
                           return;
                       }
                       nokey::unlock(vehicle);
                       util::notify("Unlocked: no key needed");
                   });
}

// The rows Vehicle Modifications borrows, between its Paint and Nitrous rows.
void lentModRows(menu::Menu& page) {
    page.addAction("Next Preset",
                   "Puts the next of the game's presets for the car you're in: paint and trim on a plain car (a "
                   "Lowline has 4), department and livery on a police car (a police Lowline has 6). Add Current "
                   "Vehicle to List keeps the one you pick.",
                   [] { spawner_pages::cyclePreset(1); })
        .setValueGetter([] { return spawner_pages::presetPositionText(); });
    page.addAction("Previous Preset", "The one before.", [] { spawner_pages::cyclePreset(-1); });
    page.addAction("Remove Tracker",
                   "Takes the tracker off the car you're in (any car: one you spawned, stole or own) with the game's "
                   "own remove call, then checks it. Its look stays as it is. Value: what the game says is in the "
                   "tracker slot now (? when this build can't read it).",
                   [] {
                       const Entity vehicle = vehicleOrSay();
                       if (!entities::entityIsSet(vehicle)) return;
                       // The first true keeps the look, so the watch makes remove calls and never
                       // changes the preset. The empty name takes the catalog's title. The last
                       // true marks it as asked by hand: it works with No Trackers off, is due at
                       // once and tells the player the result.
                       trackers::watch(vehicle, true, std::string(), true);
                       // The press only queues the watch; the removal happens in trackers::tick.
                       // The first fresh read can therefore still say "Fitted", and the next one
                       // follows half a second later.
                       state.tracker.due = 0;
                   })
        .setValueGetter([] { return cached(state.tracker, trackers::statusText); });
    page.addAction("Police Siren",
                   "Gives the vehicle you're in a police siren, lights and sound: the horn turns it on and off, as in "
                   "a police car. Works on cars and motorbikes, and its look doesn't change. It stays on that "
                   "vehicle. The first time in a session Quorvane looks for the game's siren parts (up to a few "
                   "seconds). Game build 1.0.2.1 only.",
                   [] {
                       const Entity vehicle = vehicleOrSay();
                       if (entities::entityIsSet(vehicle)) siren::add(vehicle);
                   })
        .setNewIn("0.11.0");
}

}  // namespace

namespace vehicle_pages {

// Clamped because enginePower() hands out a plain reference that can be given any int: -3 gives
// 1.0f, and an index past the end gives the last entry.
float engineMultiplier(int index) { return kEngineMultipliers[std::clamp(index, 0, kEngineLevels - 1)]; }

int buildPages() {
    // Later calls return the same hub id and register nothing again.
    if (pages.vehicle >= 0) return pages.vehicle;
    pages.vehicle = menu::newPage("Vehicle", "vehicle_options");
    const int speedometerPage = speedometer::buildPage();
    const int modShop = modshop_pages::buildPages();
    const int wheels = modshop_pages::wheelsPage();
    const int saved = savedvehicles::buildPages();
    const int performance = menu::newPage("Performance", "vehicle_performance");
    const int jump = menu::newPage("Vehicle Jump", "vehicle_jump");
    const int protection = menu::newPage("Protection & Repair", "vehicle_protection");
    const int fuel = menu::newPage("Fuel & Keys", "vehicle_fuel");
    // The hub's id is set on these four pages only; the pages built by other modules are left as
    // those modules made them.
    for (const int page : {performance, jump, protection, fuel}) menu::pageAt(page)->rememberId = kRememberUnder;
    const int mods = vehiclemods::buildPages(lentModRows);
    // Ids are turned into pages only here, at the point of use, once all the pages have been
    // registered.
    buildHub(*menu::pageAt(pages.vehicle), speedometerPage, modShop, wheels, saved, mods, performance, jump,
             protection, fuel);
    buildPerformance(*menu::pageAt(performance));
    buildJump(*menu::pageAt(jump));
    buildProtection(*menu::pageAt(protection));
    buildFuel(*menu::pageAt(fuel));
    return pages.vehicle;
}

int& enginePower() { return state.enginePower; }
// A caller that writes through this reference must also call applyTopSpeed for the current
// vehicle, since holdTopSpeed skips the one it last handled.
int& topSpeedBoost() { return state.topSpeedBoost; }
bool& indestructible() { return state.indestructible; }
bool& autoRepair() { return state.autoRepair; }

// The last two calls ask the opposite question (can it be damaged, can its tyres burst), hence the
// negated flag. Switching off leaves the vehicle in the list, which lets performanceOff call this
// while looping over that list.
void setIndestructible(const Entity& vehicle, bool on) {
    if (on) entities::rememberTouched(state.madeIndestructible, vehicle);
    natives::entity::setEntityInvincible(vehicle, on);
    vn::setCanBeDamaged(vehicle, !on);
    vn::setTiresCanBurst(vehicle, !on);
}

// Passes the percentage as it stands, 0 included, which puts stock speed back. With 40 the vehicle
// gets 40.0f and is remembered; with 0 it gets 0.0f and is dropped from the list.
void applyTopSpeed(const Entity& vehicle) {
    vn::modifyTopSpeed(vehicle, static_cast<float>(state.topSpeedBoost));
    state.topSpeedVehicle = vehicle;
    if (state.topSpeedBoost >= 1)
        entities::rememberTouched(state.boosted, vehicle);
    else
        std::erase(state.boosted, vehicle);
}

// Makes the native call only when the vehicle changes, so it can be called repeatedly.
void holdTopSpeed(const Entity& vehicle) {
    if (vehicle == state.topSpeedVehicle) return;
    // The second test gives back vehicles left behind. Boost car A by 40, move to B and set 0
    // there: B is stock, but A is still listed. Back in A, the boost is 0 yet A is found, so
    // applyTopSpeed sends 0 and drops it.
    if (state.topSpeedBoost >= 1 || std::find(state.boosted.begin(), state.boosted.end(), vehicle) != state.boosted.end())
        applyTopSpeed(vehicle);
}

// Turns off both effects that stay on vehicles and restores those remembered; ones that no longer
// exist are skipped and forgotten with the rest. Engine power and Auto Repair keep their settings.
void performanceOff() {
    state.indestructible = false;
    for (const Entity& vehicle : state.madeIndestructible)
        if (entities::entityExists(vehicle)) setIndestructible(vehicle, false);
    state.madeIndestructible.clear();
    state.topSpeedBoost = 0;
    // Calls the native directly, because applyTopSpeed would erase from this same list during the
    // loop and invalidate its iterators.
    for (const Entity& vehicle : state.boosted)
        if (entities::entityExists(vehicle)) vn::modifyTopSpeed(vehicle, 0.0f);
    state.boosted.clear();
    // With no vehicle marked as handled, a boost chosen later reaches the next vehicle
    // holdTopSpeed is given, even the one used last.
    state.topSpeedVehicle = Entity{};
}

// Doesn't check the vehicle and shows no message: the rows here make sure there is one first, and
// each says its own text, "Vehicle repaired" or "Max performance".
void repair(const Entity& vehicle) {
    vn::setVehicleFixed(vehicle);
    vn::setEngineHealth(vehicle, 1000.0f);
    vn::setBodyHealth(vehicle, 1000.0f);
    vn::setTankHealth(vehicle, 1000.0f);
    vn::setVehicleDirtLevel(vehicle, 0.0f);
}

// Only forgets: no vehicle is given back, and the lists of changed ones are lost. Call
// performanceOff first when they should return to stock.
void resetVehiclePagesState() { state = State{}; }

}  // namespace vehicle_pages
