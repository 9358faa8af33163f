// Sections: the rules without the game; the state; classifying; the moves (attack, pounce, lunge and
// bite, jump and hop, call); the drift guard; take-off, flight and landing; the frame's step; the
// rows and becoming an animal.
#include "peds/animals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "core/clock.h"
#include "core/globals.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/animal.h"
#include "game/natives/camera.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/task.h"
#include "game/natives/weapon.h"
#include "game/nearby.h"
#include "game/script_tasks.h"
#include "input/pads.h"
#include "peds/ped_catalog.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

namespace an = natives::animal;
namespace en = natives::entity;

// Key of the on/off choice in the ini; loadSettings and saveSettings must agree on it, and a key
// that isn't there reads as on.
constexpr const char* kSettingKey = "animal_controls";
// tick looks at an unchanged ped again only this often, so a new model on the same ped can go
// unnoticed for up to half a second; a different ped is classified at once.
constexpr double kClassifyEvery = 0.5;
constexpr double kTaskLockEvery = 1.0;
constexpr int kPeopleAround = 32;
constexpr float kCallRange = 25.0f;
// How many frames an animal weapon given may take to show in the ped's inventory.
constexpr int kWeaponWaitFrames = 30;
// A pounce: three pushes toward the target, at most 0.85 s in all, at the speed that would bring the
// animal to 0.6 of its reach from the target in 0.6 s.
constexpr int kPounceBoosts = 3;
constexpr double kPounceSeconds = 0.85;
constexpr float kPounceShortOfReach = 0.6f;
constexpr float kPounceFlightSeconds = 0.6f;
constexpr float kPounceMinSpeed = 3.0f;
constexpr float kPounceMaxSpeed = 13.0f;
// The first push sets this upward speed. A later push sets it again only when the climb has sunk
// below kPounceLiftBelow, and otherwise keeps the climb it finds.
constexpr float kPounceLift = 3.0f;
constexpr float kPounceLiftBelow = 0.5f;
// A pounce that ends this much beyond the reach still bites.
constexpr float kPounceGrace = 0.8f;
constexpr double kBiteSeconds = 0.7;
// Input this long after the attack began ends the bite, as does moving this far from where it began.
constexpr double kBiteInputGrace = 0.15;
constexpr float kBiteMaxMove = 1.2f;
constexpr double kBarkSeconds = 1.2;
constexpr double kWarnSeconds = 1.6;
constexpr int32_t kWarnMs = 1500;
constexpr float kCallMaxMove = 0.8f;
// How long a jump task gets to show itself before hopStep decides that the animal has no jump.
constexpr double kJumpCheckDelay = 0.2;
constexpr int kHopFrames = 3;
constexpr float kHopPush = 1.1f;
constexpr int kStickDeadZone = 8000;
constexpr float kStickTravel = 32767.0f;
constexpr float kTriggerTravel = 255.0f;
// Share of the stick's travel that steers a flight: 0.2 of 32767 is about 6553, a little less than
// the kStickDeadZone that counts as movement.
constexpr float kFlightStickShare = 0.2f;
constexpr uint16_t kPadA = 0x1000;
constexpr uint16_t kPadB = 0x2000;
constexpr uint16_t kPadX = 0x4000;
constexpr uint16_t kPadLeftStick = 0x0040;
constexpr int kCtrlBit = 1;
constexpr int kShiftBit = 4;
// The drift guard: the animal moving faster than this with no input for that long is the game's doing.
constexpr float kStillSpeed = 0.6f;
constexpr float kDriftSpeed = 1.0f;
constexpr double kDriftAfter = 0.6;
constexpr int kDriftMovedLogged = 1;
constexpr int kDriftKeptLogged = 2;
// A take-off: 8 m ahead and 12 m up; checked between 1.2 and 1.6 s after it.
constexpr float kTakeOffAhead = 8.0f;
constexpr float kTakeOffUp = 12.0f;
// The window is 0.4 s wide and flight steps come 0.3 s apart, so at ordinary frame rates at least
// one step falls inside it. Narrowing it below kFlightStepEvery could let a failed take-off go
// unnoticed.
constexpr double kTakeOffCheckFrom = 1.2;
constexpr double kTakeOffCheckTo = 1.6;
constexpr double kFlightStepEvery = 0.3;
// Forward input at or below this counts as idle, and so does backward input: the bird is then sent
// only kFlightIdleReach ahead and never backward.
constexpr float kFlightForwardShare = 0.05f;
constexpr float kFlightReach = 30.0f;
constexpr float kFlightIdleReach = 3.0f;
constexpr float kFlightClimb = 10.0f;
constexpr float kFlightAboveGround = 2.0f;
constexpr float kFlySpeed = 2.0f;
constexpr float kFlyFastSpeed = 3.0f;
constexpr float kLandSpeed = 1.0f;
constexpr float kLandAhead = 4.0f;
constexpr float kLandedAbove = 0.8f;
constexpr double kLongestFlight = 8.0;
// Height assumed above the ground until groundZ supplies a real one; it is far over kLandedAbove,
// so an unknown ground never passes for a landing by height.
constexpr float kNoGroundBelow = 30.0f;

// Indexed by Kind::size, from small to large. The columns follow the field order of SizeValues,
// and sizeValues clamps to 0..2, so a new row needs that clamp widened too.
constexpr animals::SizeValues kSizes[] = {
    {1.4f, 3.0f, 10, 4.0f, 3.5f},
    {2.4f, 5.9f, 45, 18.0f, 5.0f},
    {3.2f, 7.2f, 90, 40.0f, 4.5f},
};

// Matches anywhere in the name and minds the case, so names must be lower-cased first. Underscores
// in a word narrow it: "_bat_" matches only as a whole part between two others.
bool containsAny(const std::string& name, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return name.find(w) != std::string::npos; });
}

// The two points' distance over the ground.
float flatDistance(float ax, float ay, float bx, float by) { return std::hypot(bx - ax, by - ay); }
float flatDistance(const Vec3& a, const Vec3& b) { return flatDistance(a.x, a.y, b.x, b.y); }

// The heading that faces from (x, y) toward the point.
float headingToward(float x, float y, const Vec3& to) { return std::atan2(-(to.x - x), to.y - y); }

// Everything remembered about the one animal the player is. The key and pad presses, the menu's
// actions and the steps run by tick all work on it. The defaults mean "nothing running", which is
// what resetState relies on.
struct State {
    bool settingsLoaded = false;
    bool controlsOn = true;
    // The classification and its cache key.
    Entity classified;
    // Compared together with the ped, since the same ped can come to wear another model.
    ModelKey model = 0;
    std::string name;     // the catalog name, lower-cased; "" outside the catalog
    std::string display;  // ped_catalog::modelKeyText
    animals::Kind kind;
    // The moves; times on util::nowSeconds, 0 while not running.
    Entity target;
    // hitCheck runs on every frame of a bite; this keeps one attack from hurting its target more
    // than once.
    bool hitDone = false;
    // Set when a pounce begins and again when the lunge does, so the grace for input counts from
    // the lunge.
    double attackStart = 0;
    double pounceEnd = 0;
    // Pushes still to give, one a frame; until it reaches 0, pounceStep doesn't test the reach.
    int boostsLeft = 0;
    float pounceSpeed = 0;
    double biteEnd = 0;
    float lungeX = 0, lungeY = 0;
    double callEnd = 0;
    float callX = 0, callY = 0;
    double jumpCheck = 0;
    int hopFrames = 0;
    bool hopLogged = false;  // once a run of the game
    bool flying = false;
    bool landing = false;
    double takeOffAt = 0;
    double nextFlightStep = 0;
    // Also renewed while a move is running, so the drift guard holds off for kDriftAfter once a
    // move has ended, too.
    double lastInput = 0;
    double lastAutoClear = 0;
    // How far the drift guard has gone: 0 nothing done, 1 tasks cleared the ordinary way, 2
    // cleared with clearPedTasksOnFoot.
    int drift = 0;
    // Bits of kDriftMovedLogged and kDriftKeptLogged; resetMoves empties it, so each message comes
    // at most once for a body.
    int driftLogged = 0;
    // The ped whose tasks tick locked, so that only that same ped is unlocked when it turns out to
    // be no animal.
    Entity taskLocked;
    double nextTaskLock = 0;
    // The pad's buttons as last read, against which readPresses finds the newly pressed ones.
    uint16_t previousPad = 0;
    double nextClassify = 0;
    // This frame's movement input, for the moves that end on it.
    bool moving = false;
};
State state;

// Reads the ini once. The flag goes up before the read, and later calls return early, so they
// can't put the stored value back over a toggle the player has just changed.
void loadSettings() {
    if (state.settingsLoaded) return;
    state.settingsLoaded = true;
    util::Settings file;
    file.load(globals::iniPath());
    state.controlsOn = file.getInt(kSettingKey, 1) != 0;
}

// Loads the file afresh before changing its one key, because saving an empty Settings would drop
// whatever else the ini holds.
void saveSettings() {
    util::Settings file;
    file.load(globals::iniPath());
    file.setInt(kSettingKey, state.controlsOn ? 1 : 0);
    file.save(globals::iniPath(), nullptr);
}

// Only as current as the last classify; the moves reach it after animalPlayer or tick has
// classified the player.
const animals::SizeValues& sizes() { return animals::sizeValues(state.kind.size); }

// Landing needs no test of its own, as it is only set during a flight, and a pounce's pushes fall
// within pounceEnd.
bool busy() {
    return state.biteEnd > 0 || state.pounceEnd > 0 || state.callEnd > 0 || state.hopFrames > 0 ||
           state.jumpCheck > 0 || state.flying;
}

// A new body: nothing of the last one's moves goes on.
void resetMoves() {
    state.landing = false;
    state.flying = false;
    state.boostsLeft = 0;
    state.drift = 0;
    state.driftLogged = 0;
    state.callEnd = 0;
    state.pounceEnd = 0;
    state.biteEnd = 0;
    // Makes the lock due at once, so tick locks the new body's tasks in the same frame instead of
    // up to a second later.
    state.nextTaskLock = 0;
}

// The player's ped when it is an animal; otherwise the player is told, and null.
Entity animalPlayer() {
    const Entity player = natives::player::playerPed();
    if (entities::entityExists(player)) {
        // Classified here as well as in tick, because the menu's actions can come while the
        // controls are off, when tick returns before it classifies.
        animals::classify(player);
        if (state.kind.animal) return player;
    }
    util::notify("Become an animal in Model Changer first");
    return Entity{};
}

// The nearest live ped in front of the attacker within the range; one beside or behind counts only
// within half of it, and at twice its distance.
Entity targetInFront(const Entity& attacker, float range) {
    const Vec3 at = en::entityPosition(attacker);
    const float heading = en::entityHeading(attacker);
    float best = 1e9f;
    Entity found;
    for (const Entity& ped : nearby::nearbyPeds(attacker, range, kPeopleAround)) {
        // The attacker must be left out: at distance 0 it would beat every other ped.
        if (entities::sameEntity(ped, attacker) || !entities::entityExists(ped) ||
            natives::ped::pedIsDeadOrDying(ped))
            continue;
        const Vec3 to = en::entityPosition(ped);
        const float d = entities::distance(at, to);
        if (d > range) continue;
        float weight = 1.0f;
        // Closer than a centimetre there is no usable direction, so the ped keeps the plain weight
        // of 1.
        if (d > 0.01f) {
            const float dx = to.x - at.x, dy = to.y - at.y;
            // Cosine of the angle between the attacker's heading and the ped, over the ground: 1
            // straight ahead, 0 to the side, -1 behind. With heading 0, a ped at dx 0, dy 5 gives
            // 1 and one at dx 5, dy 0 gives 0. The small term keeps the division defined for a ped
            // straight above or below.
            const float facing =
                (dy * std::cos(heading) - dx * std::sin(heading)) / std::sqrt(dx * dx + dy * dy + 0.000001f);
            if (facing < 0.2f && d > range / 2) continue;
            // Peds between 0.2 and 0.5 are off to the side: they count over the whole range but at
            // double distance. With a range of 25 m, a ped 4 m behind weighs 8, so one 7 m
            // straight ahead is chosen instead.
            weight = facing > 0.5f ? 1.0f : 2.0f;
        }
        if (weight * d < best) {
            best = weight * d;
            found = ped;
        }
    }
    // An unset Entity when nobody qualified; callers test it with entityIsSet.
    return found;
}

// The ordinary way a move is ended; driftGuard turns to clearPedTasksOnFoot only when this didn't
// stop the animal.
void clearTasks(const Entity& ped) { natives::task::clearPedTasksInVehicle(ped); }

// ---- attack: pounce, lunge, bite ----
void hitCheck(const Entity& player) {
    // Called by lunge and then on each frame of the bite, so a target just out of reach at first
    // is still hit if the gap closes in time.
    if (state.hitDone || !entities::entityExists(state.target)) return;
    const Vec3 from = en::entityPosition(player);
    const Vec3 to = en::entityPosition(state.target);
    if (entities::distance(from, to) > sizes().reach) return;
    state.hitDone = true;
    const animals::SizeValues& v = sizes();
    an::damageEntity(state.target, v.damage, player, animals::animalWeapon(state.name));
    an::cry(state.target, an::kCryHurt);
    // At least 0.1 m, so that two bodies on the same spot don't divide by zero. The push points
    // away from the attacker with a quarter of the shove upward: a shove of 8 gives 8 over the
    // ground and 2 up.
    const float l = std::max(flatDistance(from, to), 0.1f);
    en::applyForceToEntity(state.target,
                           Vec3{(to.x - from.x) / l * v.shove, (to.y - from.y) / l * v.shove, v.shove / 4, 0.0f},
                           false);
    util::log("animal: %s hit %s for %d", state.name.c_str(),
              ped_catalog::modelKeyText(entities::entityModel(state.target)).c_str(), v.damage);
}

// Turns an attack into its bite, either straight from attack or at the end of a pounce.
// state.target must be a live choice already; the pounce is ended here so that pounceStep doesn't
// lunge again on the next frame.
void lunge(double now, const Entity& player) {
    state.pounceEnd = 0;
    state.boostsLeft = 0;
    const Vec3 at = en::entityPosition(player);
    // Where the bite began, from which biteStep measures how far the animal has moved.
    state.lungeX = at.x;
    state.lungeY = at.y;
    state.attackStart = now;
    state.biteEnd = now + kBiteSeconds;
    en::setEntityHeading(player, headingToward(state.lungeX, state.lungeY, en::entityPosition(state.target)));
    an::lungeAt(player, state.target);
    hitCheck(player);
}

// Runs a pounce in two parts: one push a frame while boostsLeft lasts, then a watch on the
// distance, which lunges as soon as the target is in reach or gives up at pounceEnd.
void pounceStep(double now, const Entity& player) {
    if (state.pounceEnd <= 0) return;
    // The target can vanish in mid-pounce; the pounce then ends without a bite.
    if (!entities::entityExists(state.target)) {
        state.pounceEnd = 0;
        state.boostsLeft = 0;
        return;
    }
    const Vec3 at = en::entityPosition(player);
    const Vec3 to = en::entityPosition(state.target);
    if (state.boostsLeft > 0) {
        const bool first = state.boostsLeft == kPounceBoosts;
        --state.boostsLeft;
        const float h = headingToward(at.x, at.y, to);
        const Vec3 velocity = en::entityVelocity(player);
        en::setEntityHeading(player, h);
        // A body already rising keeps its own climb, so the later pushes don't keep resetting it
        // to the full lift.
        const float up = first || velocity.z < kPounceLiftBelow ? kPounceLift : velocity.z;
        en::setEntityVelocity(player,
                              Vec3{-std::sin(h) * state.pounceSpeed, std::cos(h) * state.pounceSpeed, up, 0.0f});
        return;
    }
    const float d = flatDistance(at, to);
    if (d <= sizes().reach) {
        lunge(now, player);
        return;
    }
    if (now < state.pounceEnd) return;
    // Time is up, but a near miss still bites: with a reach of 2 m, a target up to 2.8 m away is
    // lunged at.
    if (d <= sizes().reach + kPounceGrace) {
        lunge(now, player);
        return;
    }
    state.pounceEnd = 0;
    util::log("animal: %s missed (%.1f m short)", state.name.c_str(), d - sizes().reach);
}

// Keeps a bite going until its time is up, the target is gone, the player moves, or the animal
// strays; whichever comes first clears its tasks.
void biteStep(double now, const Entity& player) {
    if (state.biteEnd <= 0) return;
    hitCheck(player);
    const float moved = flatDistance(state.lungeX, state.lungeY, en::entityPosition(player).x,
                                     en::entityPosition(player).y);
    // A movement key held while attacking would otherwise cancel the bite on its first frame. If
    // it is still held after the 0.15 s, the bite ends.
    const bool lateInput = state.moving && now - state.attackStart > kBiteInputGrace;
    if (now < state.biteEnd && entities::entityExists(state.target) && !lateInput && moved <= kBiteMaxMove) return;
    state.biteEnd = 0;
    clearTasks(player);
    // Far from the start with no input means that the lunge task itself carried the animal off
    // after its target.
    if (moved > kBiteMaxMove && !state.moving)
        util::log("animal: %s started chasing after the bite: attack ended", state.name.c_str());
}

// ---- jump and hop, call ----
void hopStep(double now, const Entity& player) {
    // Due kJumpCheckDelay after jump gave its task. If the ped is neither in the air nor jumping
    // by then, the task had no effect, and the hop starts further down in this same call.
    if (state.jumpCheck > 0 && now >= state.jumpCheck) {
        state.jumpCheck = 0;
        if (!en::entityIsInAir(player) && !natives::ped::pedIsJumping(player)) {
            state.hopFrames = kHopFrames;
            if (!state.hopLogged) {
                state.hopLogged = true;
                util::log("animal: %s has no jump of its own: a hop instead", state.name.c_str());
            }
        }
    }
    if (state.hopFrames <= 0) return;
    --state.hopFrames;
    const Vec3 v = en::entityVelocity(player);
    // The upward speed is set anew on each hop frame, while the speed over the ground grows by a
    // tenth from what it is, so a standing animal hops straight up.
    en::setEntityVelocity(player, Vec3{v.x * kHopPush, v.y * kHopPush, sizes().hopLift, 0.0f});
}

// Ends a bark or a warning on time, on movement input, or once the animal is more than
// kCallMaxMove from where it called, so the task can't lead it away.
void callStep(double now, const Entity& player) {
    if (state.callEnd <= 0) return;
    const Vec3 at = en::entityPosition(player);
    if (now < state.callEnd && !state.moving && flatDistance(state.callX, state.callY, at.x, at.y) <= kCallMaxMove)
        return;
    state.callEnd = 0;
    clearTasks(player);
}

// ---- the drift guard ----
void driftGuard(double now, const Entity& player) {
    const Vec3 v = en::entityVelocity(player);
    const float speed = std::hypot(v.x, v.y);
    // Input or near standstill starts the guard over. Speeds between kStillSpeed and kDriftSpeed
    // do neither: the stage is kept but nothing is cleared, so a speed wavering around one limit
    // doesn't flip it.
    if (state.moving || speed < kStillSpeed) {
        state.drift = 0;
        return;
    }
    if (busy() || now - state.lastInput <= kDriftAfter || speed <= kDriftSpeed || en::entityIsInAir(player) ||
        natives::ped::pedIsRagdoll(player) || natives::ped::pedIsJumping(player))
        return;
    // First the ordinary clearing, then the stronger one if the animal is still moving more than
    // kDriftAfter later. With the last input at 10.0 s, the first comes just after 10.6 and the
    // second just after 11.2, repeating at that pace while the drift lasts.
    if (state.drift == 0) {
        clearTasks(player);
        state.lastAutoClear = now;
        state.drift = 1;
        if (!(state.driftLogged & kDriftMovedLogged)) {
            state.driftLogged |= kDriftMovedLogged;
            util::log("animal: %s moved on its own (%.1f m/s, no input): tasks cleared", state.name.c_str(), speed);
        }
        return;
    }
    if (now - state.lastAutoClear <= kDriftAfter) return;
    if (state.kind.water && natives::ped::pedPassesTest(natives::ped::kStateTest1, player)) return;
    natives::task::clearPedTasksOnFoot(player);
    state.lastAutoClear = now;
    state.drift = 2;
    if (!(state.driftLogged & kDriftKeptLogged)) {
        state.driftLogged |= kDriftKeptLogged;
        util::log("animal: %s kept moving (%.1f m/s): tasks cleared at once", state.name.c_str(), speed);
    }
}

// ---- flight ----
void endFlight(const Entity& player) {
    // The tasks are cleared along with the flags; otherwise the last fly task could go on steering
    // the ped after the flight is over here.
    state.flying = false;
    state.landing = false;
    clearTasks(player);
}

void flightStep(double now, const Entity& player) {
    // Each step gives a new fly task, so they are spaced out. takeOffOrLand sets nextFlightStep to
    // 0 to have a landing begin without that wait.
    if (now < state.nextFlightStep) return;
    state.nextFlightStep = now + kFlightStepEvery;
    float forward = 0, vertical = 0;
    bool fast = false;
    if (!navigation::menuOpen() && !text_entry::textEntryActive()) {
        const int held = keyboard::currentModifiers();
        forward = (keyboard::keyDown('W') ? 1.0f : 0.0f) - (keyboard::keyDown('S') ? 1.0f : 0.0f);
        vertical = (keyboard::keyDown(VK_SPACE) ? 1.0f : 0.0f) - ((held & kCtrlBit) ? 1.0f : 0.0f);
        fast = (held & kShiftBit) != 0;
    }
    pads::PadState pad;
    if (pads::readMenuPad(pad)) {
        const float stick = pad.thumbLY / kStickTravel;
        // Added to the keys rather than replacing them, which is why the sums are clamped below: W
        // with the stick fully forward makes 2 and becomes 1.
        if (std::fabs(stick) > kFlightStickShare) forward += stick;
        vertical += pad.rightTrigger / kTriggerTravel - pad.leftTrigger / kTriggerTravel;
        if (pad.buttons & kPadLeftStick) fast = true;
    }
    forward = std::clamp(forward, -1.0f, 1.0f);
    vertical = std::clamp(vertical, -1.0f, 1.0f);
    const Vec3 rotation = natives::camera::gameplayCameraRotation();
    // The camera's angles may come in degrees or in radians; the sines and cosines need radians.
    const float unit = nearby::rotationsInDegrees() ? nearby::kRadiansPerDegree : 1.0f;
    const float pitch = rotation.x * unit, yaw = rotation.z * unit;
    const Vec3 at = en::entityPosition(player);
    if (!state.landing) {
        Vec3 target = animals::flightTarget(at, yaw, pitch, forward, vertical);
        float ground = 0;
        // Holds the target clear of the ground beneath it: a target at 11 m over ground at 10 m is
        // raised to 12 m. When no ground is found, it stays as computed.
        if (entities::groundZ(target, &ground)) target.z = std::max(target.z, ground + kFlightAboveGround);
        an::taskFlyTo(player, fast ? kFlyFastSpeed : kFlySpeed, target, false);
    }
    if (animals::takeOffFailed(now - state.takeOffAt, en::entityIsInAir(player))) {
        util::log("animal: %s didn't take off (TASK_FLY_TO_COORD ignored)", state.name.c_str());
        util::notify("The game won't fly this bird: Player > Noclip moves it through the air instead");
        endFlight(player);
        return;
    }
    if (!state.landing) return;
    float ground = at.z - kNoGroundBelow;
    entities::groundZ(at, &ground);
    if (animals::landingDone(en::entityIsInAir(player), at.z - ground, now - state.takeOffAt)) {
        endFlight(player);
        util::log("animal: %s landed", state.name.c_str());
        return;
    }
    // Worked out anew at each step from where the bird is now, so the spot moves along with it in
    // the camera's direction, at the height of the ground below the bird.
    an::taskFlyTo(player, kLandSpeed,
                  Vec3{at.x - std::sin(yaw) * kLandAhead, at.y + std::cos(yaw) * kLandAhead, ground, 0.0f}, true);
}

// ---- the frame's input ----
struct Pressed {
    bool attack = false, jump = false, call = false;
};

// Besides returning the presses, it sets state.moving and previousPad, so tick calls it once a
// frame and before the steps that read them. A landing asked for in the air is carried out right
// here and not reported as a press.
Pressed readPresses() {
    Pressed pressed;
    if (!navigation::menuOpen() && !text_entry::textEntryActive()) {
        pressed.attack = keyboard::keyPressed('R');
        pressed.jump = keyboard::keyPressed(VK_SPACE);
        pressed.call = keyboard::keyPressed('E');
        if (state.flying && keyboard::keyPressed('X')) animals::takeOffOrLand();
    }
    pads::PadState pad;
    // Movement counts with the menu open as well, since the animal can still be walking then; only
    // typing text keeps the keys out of it.
    state.moving = false;
    if (!text_entry::textEntryActive())
        state.moving = keyboard::keyDown('W') || keyboard::keyDown('A') || keyboard::keyDown('S') ||
                       keyboard::keyDown('D');
    if (!pads::readMenuPad(pad)) return pressed;
    // Buttons down now that weren't at the last read: 0x1000 before and 0x3000 now leaves 0x2000,
    // a fresh B.
    const uint16_t anew = pad.buttons & ~state.previousPad;
    // Kept up while the menu is open too, so a button still held when it closes doesn't count as a
    // new press.
    state.previousPad = pad.buttons;
    if (!navigation::menuOpen()) {
        if ((anew & kPadB) && state.flying)
            animals::takeOffOrLand();
        else if (anew & kPadB)
            pressed.attack = true;
        pressed.jump = pressed.jump || (anew & kPadA);
        pressed.call = pressed.call || (anew & kPadX);
    }
    if (!state.moving) state.moving = std::abs(pad.thumbLX) > kStickDeadZone || std::abs(pad.thumbLY) > kStickDeadZone;
    return pressed;
}

}  // namespace

namespace animals {

// ---- the rules ----
bool nameSaysAnimal(const std::string& catalogName) {
    // Expects a lower-cased name; the "cr" prefix takes in the crb_ and crf_ names that kindOf
    // tells apart.
    return catalogName.starts_with("cr") || catalogName.starts_with("a_c_");
}

// Works from the name and the two natives' answers alone, without the game. The rules run in order
// and later ones overrule earlier ones, so their order matters.
Kind kindOf(const std::string& name, bool animalNative, bool flierNative) {
    Kind kind;
    kind.animal = animalNative || nameSaysAnimal(name);
    if (kind.animal) {
        kind.flies = flierNative || name.starts_with("crb_") || containsAny(name, {"parrot", "goose", "_bat_", "fly_blow"});
        kind.water = name.starts_with("crf_") || containsAny(name, {"whale", "dolphin", "manatee"});
    }
    // After the flier rules on purpose: a name like crb_turkey is first marked as flying by its
    // prefix, and this takes it back, whatever the native said.
    if (containsAny(name, {"chicken", "dodo", "peafowl", "turkey"})) kind.flies = false;
    kind.dog = name.find("_dog_") != std::string::npos;
    if (containsAny(name, {"bear", "panther", "tiger", "alligator", "crocodile", "caiman", "shark", "boar", "cattle",
                           "horse", "whale", "manatee", "dolphin", "bobcat"}))
        kind.size = 2;
    // Tested after the large animals, so a name that matches both lists ends up small; one that
    // matches neither keeps Kind's own default size.
    if (containsAny(name, {"rat", "mouse", "squirrel", "frog", "toad", "crab", "crawfish", "lobster", "fly_",
                           "tarantula", "chihuahua", "maltese", "yorkshire", "rabbit", "finch", "sparrow", "chickadee",
                           "robin"}))
        kind.size = 0;
    return kind;
}

// Out-of-range classes give the nearest row: -1 gives the first and 7 the last.
const SizeValues& sizeValues(int sizeClass) { return kSizes[std::clamp(sizeClass, 0, 2)]; }

// The first matching group decides, and weapon_animal stands for the rest, including an empty
// name. hitCheck names this weapon as the cause of its damage, and onBecameAnimal gives the same
// one to the ped.
uint32_t animalWeapon(const std::string& name) {
    const char* weapon = "weapon_animal";
    if (containsAny(name, {"alligator", "crocodile", "caiman"}))
        weapon = "weapon_alligator";
    else if (containsAny(name, {"bear"}))
        weapon = "weapon_bear";
    else if (containsAny(name, {"panther", "bobcat", "tiger"}))
        weapon = "weapon_cougar";
    else if (containsAny(name, {"horse"}))
        weapon = "weapon_horse";
    else if (containsAny(name, {"shark"}))
        weapon = "weapon_shark";
    else if (containsAny(name, {"snake"}))
        weapon = "weapon_snake";
    return util::joaat(weapon);
}

// With a reach of 2 m, a target at 5 m gives (5 - 1.2) / 0.6, about 6.3 m/s. One at 2.5 m would
// give 2.2 and is raised to 3; anything beyond 9 m is held at 13.
float pounceSpeed(float distance, float reach) {
    return std::clamp((distance - kPounceShortOfReach * reach) / kPounceFlightSeconds, kPounceMinSpeed, kPounceMaxSpeed);
}

bool takeOffFailed(double sinceTakeOff, bool inAir) {
    return sinceTakeOff >= kTakeOffCheckFrom && sinceTakeOff <= kTakeOffCheckTo && !inAir;
}

bool landingDone(bool inAir, float aboveGround, double sinceTakeOff) {
    return !inAir || aboveGround < kLandedAbove || sinceTakeOff > kLongestFlight;
}

// Yaw 0 faces +y. Full forward with a level camera aims 30 m ahead; looking up by 0.5 rad makes
// that about 26 m ahead and 14 m up. Full vertical input adds 10 m. Without forward input the
// camera's pitch no longer changes the height, so looking around doesn't make an idle bird climb
// or dive.
Vec3 flightTarget(const Vec3& from, float yaw, float pitch, float forward, float vertical) {
    const bool ahead = forward > kFlightForwardShare;
    const float reach = ahead ? forward * kFlightReach : kFlightIdleReach;
    return Vec3{from.x - std::sin(yaw) * std::cos(pitch) * reach, from.y + std::cos(yaw) * std::cos(pitch) * reach,
                from.z + vertical * kFlightClimb + (ahead ? std::sin(pitch) * reach : 0.0f), 0.0f};
}

// ---- the player as an animal ----
void classify(const Entity& ped) {
    const ModelKey model = entities::entityModel(ped);
    // Same ped in the same model: nothing to do. This matters because getting past this line
    // resets the moves, which would cut off an attack or a flight.
    if (entities::sameEntity(ped, state.classified) && model == state.model) return;
    state.classified = ped;
    state.model = model;
    const models::Entry* entry = models::findByKey(1, model);
    // A model outside the catalog has an empty name, so whether it is an animal then rests on the
    // native alone.
    state.name = entry ? util::toLower(std::string(entry->name)) : std::string();
    state.display = ped_catalog::modelKeyText(model);
    const bool animalNative = an::pedIsAnimal(ped);
    // The flier native is asked only about peds already known as animals by the other native or by
    // name.
    const bool flierNative = (animalNative || nameSaysAnimal(state.name)) && an::pedFlies(ped);
    state.kind = kindOf(state.name, animalNative, flierNative);
    resetMoves();
}

// The quiet counterpart of animalPlayer: it classifies the player too but shows no message, so it
// suits text that is drawn again and again.
bool playerIsAnimal() {
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) return false;
    classify(player);
    return state.kind.animal;
}

void onBecameAnimal(const Entity& ped) {
    loadSettings();
    // Forgets the cached ped so that classify does its full work and resets the moves, even if the
    // ped and model look the same as before.
    state.classified = Entity{};
    if (!entities::entityExists(ped)) return;
    classify(ped);
    if (!state.kind.animal) return;
    const uint32_t weapon = animalWeapon(state.name);
    // Read before anything is given, so the log shows what the animal held on arrival.
    const uint32_t inPaws = natives::weapon::currentWeapon(ped);
    bool has = natives::weapon::pedHasWeapon(ped, weapon);
    std::string error;
    if (!has) {
        script_tasks::giveItem(ped, weapon, 1, &error);
        has = natives::weapon::pedHasWeapon(ped, weapon);
        // Every frame waited is asked after, the last one too.
        for (int round = 0; round < kWeaponWaitFrames && !has; ++round) {
            // Lets the game run a frame, as the weapon given may only show up later. The whole
            // function can thus take up to kWeaponWaitFrames frames, and ends the wait as soon as
            // the weapon is there.
            scriptWait(0);
            has = natives::weapon::pedHasWeapon(ped, weapon);
        }
    }
    if (has) natives::weapon::setCurrentWeapon(ped, weapon);
    util::log("animal: became %s (bird %d, water %d, size %d): weapon in paws %08X, its animal weapon %08X %s%s%s",
              state.name.c_str(), state.kind.flies, state.kind.water, state.kind.size, inPaws, weapon,
              has ? "equipped" : "not given", error.empty() ? "" : ": ", error.c_str());
    // On land this message takes the place of the controls' help, which would be of no use to the
    // animal there.
    if (state.kind.water && !natives::ped::entityIsInWater(ped)) {
        util::notify("%s lives in the water: it can't get along on land. Become it in the water, or teleport it to "
                     "the sea",
                     state.display.c_str());
        return;
    }
    if (!state.controlsOn) return;
    if (state.kind.flies)
        util::notify("Animal controls: R attack, Space take off / land, E call. Pad: B, A, X. In the air: W forward, "
                     "Space / Ctrl up and down");
    else
        util::notify("Animal controls: R attack, Space jump, E call. Pad: B attack, A jump, X call");
}

void tick(double now, const Entity& player) {
    loadSettings();
    if (!state.controlsOn || !entities::entityExists(player)) return;
    // A different ped is classified at once, so the steps below never go on with the last body's
    // kind or moves.
    if (now >= state.nextClassify || !entities::sameEntity(player, state.classified)) {
        state.nextClassify = now + kClassifyEvery;
        classify(player);
    }
    if (!state.kind.animal) {
        state.previousPad = 0;
        if (entities::sameEntity(state.taskLocked, player)) natives::task::unlockPedTasksFirst(player);
        state.taskLocked = Entity{};
        return;
    }
    const Pressed pressed = readPresses();
    // A running move counts as input, so the speed it leaves behind isn't taken for drift straight
    // away.
    if (state.moving || busy()) state.lastInput = now;
    if (now >= state.nextTaskLock) {
        state.nextTaskLock = now + kTaskLockEvery;
        // Given again every kTaskLockEvery rather than once.
        natives::task::lockPedTasksFirst(player);
        state.taskLocked = player;
    }
    if (pressed.attack) attack();
    // jump itself refuses only in flight, so the pounce and bite are ruled out here; attack and
    // call make those checks themselves.
    if (pressed.jump && !state.flying && state.pounceEnd == 0 && state.biteEnd == 0) jump();
    if (pressed.call) call();
    // After the presses, so a pounce begun in this frame gets its first push now. It comes before
    // biteStep, so a lunge that ends a pounce is followed by its bite in the same frame.
    pounceStep(now, player);
    biteStep(now, player);
    callStep(now, player);
    driftGuard(now, player);
    hopStep(now, player);
    if (state.flying) flightStep(now, player);
}

void attack() {
    const Entity player = animalPlayer();
    if (!entities::entityIsSet(player) || state.flying || state.biteEnd > 0 || state.pounceEnd > 0) return;
    const double now = util::nowSeconds();
    // Ended here first, or callStep would clear the tasks when the call ran out and break off the
    // lunge with them.
    if (state.callEnd > 0) {
        state.callEnd = 0;
        clearTasks(player);
    }
    const SizeValues& v = sizes();
    const Entity target = targetInFront(player, v.searchRange);
    // With nobody to attack there is only the cry; no timer starts, so the animal is free to act
    // again at once.
    if (!entities::entityIsSet(target)) {
        an::cry(player, an::kCryAttack);
        util::log("animal: %s attacks: nobody within %.1f m in front", state.name.c_str(), v.searchRange);
        return;
    }
    state.target = target;
    state.hitDone = false;
    const Vec3 at = en::entityPosition(player);
    const Vec3 to = en::entityPosition(target);
    const float d = flatDistance(at, to);
    util::log("animal: %s attacks %s at %.1f m (%s)", state.name.c_str(),
              ped_catalog::modelKeyText(entities::entityModel(target)).c_str(), d, d <= v.reach ? "bite" : "pounce");
    // Within reach no pounce is needed. Otherwise what follows only sets the pounce up, and
    // pounceStep does the pushing, turning the animal toward the target again with each push.
    if (d <= v.reach) {
        lunge(now, player);
        return;
    }
    en::setEntityHeading(player, headingToward(at.x, at.y, to));
    state.pounceSpeed = pounceSpeed(d, v.reach);
    state.boostsLeft = kPounceBoosts;
    state.attackStart = now;
    state.pounceEnd = now + kPounceSeconds;
}

void jump() {
    const Entity player = animalPlayer();
    if (!entities::entityIsSet(player) || state.flying) return;
    if (state.kind.flies) {
        takeOffOrLand();
        return;
    }
    if (en::entityIsInAir(player) || natives::ped::pedPassesTest(natives::ped::kStateTest1, player)) return;
    an::taskJump(player);
    // Has hopStep look whether the jump took hold; until then busy keeps the drift guard away.
    state.jumpCheck = util::nowSeconds() + kJumpCheckDelay;
}

void call() {
    const Entity player = animalPlayer();
    if (!entities::entityIsSet(player) || state.biteEnd > 0 || state.pounceEnd > 0) return;
    const double now = util::nowSeconds();
    const Entity target = targetInFront(player, kCallRange);
    const Vec3 at = en::entityPosition(player);
    state.callX = at.x;
    state.callY = at.y;
    const char* what = "cry";
    if (state.kind.dog) {
        // With nobody near, the dog is given as its own target, so it barks all the same.
        an::barkAt(player, entities::entityIsSet(target) ? target : player);
        state.callEnd = now + kBarkSeconds;
        what = "bark";
    } else if (entities::entityIsSet(target)) {
        an::warnOff(player, target, kWarnMs);
        // A little longer than the kWarnMs handed to the task, so the warning can run its full
        // time before callStep clears it.
        state.callEnd = now + kWarnSeconds;
        what = "warn";
    } else {
        // A plain cry starts no task to end, so callEnd isn't set.
        an::cry(player, an::kCryHurt);
    }
    util::log("animal: %s calls (%s)", state.name.c_str(), what);
}

void takeOffOrLand() {
    const Entity player = animalPlayer();
    if (!entities::entityIsSet(player)) return;
    if (!state.kind.flies) {
        util::notify("Only birds fly");
        return;
    }
    // The first call takes off and the next one asks to land; flightStep does the landing itself,
    // and `flying` stays set until it is done.
    if (state.flying) {
        state.landing = true;
        state.nextFlightStep = 0;
        return;
    }
    state.flying = true;
    state.landing = false;
    // takeOffFailed and landingDone both measure from this moment.
    state.takeOffAt = util::nowSeconds();
    state.nextFlightStep = 0;
    const Vec3 at = en::entityPosition(player);
    const float h = en::entityHeading(player);
    // Ahead along the ped's own heading, not the camera's: from (0, 0, 5) with heading 0 the
    // target is (0, 8, 17).
    an::taskFlyTo(player, kFlySpeed,
                  Vec3{at.x - std::sin(h) * kTakeOffAhead, at.y + std::cos(h) * kTakeOffAhead, at.z + kTakeOffUp, 0.0f},
                  false);
    util::log("animal: %s takes off", state.name.c_str());
}

// ---- the rows ----
menu::Menu& addRows(menu::Menu& page) {
    // Must come before the toggle is added, so that the row shows the stored choice and not the
    // default.
    loadSettings();
    page.addToggle("Animal Controls", &state.controlsOn,
                   "When you're an animal from Peds: R / pad B attacks the ped in front of you, Space / pad A jumps (a "
                   "bird takes off and lands), E / pad X calls (barks, growls, hisses). In the air: W / left stick "
                   "forward, Space and Ctrl or the triggers climb and dive, Shift faster. Not while the menu is open.",
                   saveSettings)
        .markExperimental();
    page.addInfo("You Are", "The animal you're playing as, and what it can do.", youAreText);
    // The same functions as the keys use. These rows can be chosen when the player is no animal,
    // which is why each of them starts with animalPlayer and its message.
    page.addAction("Attack", "Lunge at the ped in front of you and bite, claw or ram it (R / pad B).", attack)
        .markExperimental();
    page.addAction("Jump", "Jump, or hop for an animal that has no jump of its own (Space / pad A). A bird takes off.",
                   jump)
        .markExperimental();
    page.addAction("Call", "Bark, growl, hiss or cry at the nearest ped (E / pad X).", call).markExperimental();
    page.addAction("Take Off / Land", "Birds: into the air, or back down to the ground (Space / pad A; X / pad B lands).",
                   takeOffOrLand)
        .markExperimental();
    return page;
}

std::string youAreText() {
    // Classifies the player first, so the kind and display name read below belong to the current
    // ped.
    if (!playerIsAnimal()) return i18n::translate("not an animal");
    if (state.kind.flies) return state.display + " (" + i18n::translate("flies") + ")";
    if (state.kind.water) return state.display + " (" + i18n::translate("swims") + ")";
    return state.display;
}

// Assigns into the same object, so the menu's pointer to controlsOn stays valid. settingsLoaded
// falls back to false as well, and the next loadSettings reads the ini again. Tasks and locks on
// the ped are left as they are.
void resetState() { state = State{}; }

}  // namespace animals
