/*
 * Flies the player's character, or the vehicle they sit in, freely through the world with
 * collision off and the body frozen, placing it anew each frame from keys, pad and camera
 * direction. The menu switch and hotkey only set a request in the shared state; tick compares it
 * with what is flying, then starts, moves, swaps or stops. Stopping gives back collision and
 * visibility at once, but invincibility stays in a list of waiting releases until landing or a
 * deadline. A flag in the runtime state file follows all this, so a copy loaded later can undo
 * what was left behind.
 */
#include "camera/noclip.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camera/freecam.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "game/entities.h"
#include "game/natives/camera.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/nearby.h"
#include "game/story.h"
#include "game/travel_flags.h"
#include "input/keep_input.h"
#include "input/keys.h"
#include "input/pads.h"
#include "player/service.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

namespace en = natives::entity;

constexpr float kBaseSpeed = 10.0f;  // metres a second at speed 1.0
constexpr float kFastFactor = 4.0f;
constexpr float kSlowFactor = 0.25f;
// A share of full travel: 0.18 of 32767 means raw stick values below about 5898 count as centred.
constexpr float kStickDeadZone = 0.18f;
constexpr float kStickTravel = 32767.0f;
constexpr float kTriggerTravel = 255.0f;
constexpr double kRefreshEvery = 0.5;
constexpr double kReleaseLongest = 8.0;
// Farther than this from where noclip last put it, something else moved the entity (a teleport).
constexpr float kMovedAway = 3.0f;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
constexpr float kMinSpeed = 0.1f, kMaxSpeed = 10.0f;
constexpr int kMinTransparency = 0, kMaxTransparency = 100;
// Tested against keyboard::currentModifiers, so these must stay equal to the bits it returns.
constexpr int kCtrlBit = 1, kAltBit = 2, kShiftBit = 4;

constexpr char kStateHeader[] = "# Quorvane runtime state (used to recover after a hot reload)\n";
constexpr char kStateKey[] = "noclip_active";
constexpr char kSpeedKey[] = "noclip_speed";
constexpr char kTransparencyKey[] = "noclip_transparency";

// An entity let go that keeps its invincibility until it has landed: one per released entity, so a
// second release before the first has landed can't leave the first invincible for good.
struct Release {
    Entity entity;
    Entity rider;  // the player ped that rode in it, null for a ped on foot
    // Measured on the same clock as the now given to tick.
    double until = 0;
};

// What noclip flies and what waits after a release: the UI script's alone.
struct State {
    // The request, flipped by the menu row and the hotkey; flying follows it in tick, so the two
    // can differ until the next run.
    bool wanted = false;
    bool flying = false;
    Entity flown;
    // The player ped inside the flown vehicle, null when the ped itself is flown. stopFlying tells
    // the two cases apart by this alone.
    Entity rider;
    // The target that steps add up on. It is kept apart from lastSetPos, the place read back after
    // each move, so a difference between the two doesn't feed into the next step.
    Vec3 wantedPos;
    Vec3 lastSetPos;
    // Setting this to 0 makes the next move refresh at once, which is how a new transparency shows
    // without the half-second wait.
    double nextRefresh = 0;
    std::vector<Release> releases;
    bool movedLogged = false;
    bool settingsLoaded = false;
    bool stateSaysActive = false;  // state.ini's noclip_active as this copy last wrote it
    float speed = 1.0f;
    int transparency = 60;
};
State state;


// At 0% the alpha override is removed instead of being set to 255.
void applyTransparency(const Entity& entity) {
    if (!entities::entityExists(entity)) return;
    if (state.transparency > 0)
        en::setEntityAlpha(entity, noclip::alphaFor(state.transparency));
    else
        en::resetEntityAlpha(entity);
}

// Invincible and see-through: at the start and every refresh.
void holdEntity(const Entity& entity) {
    if (!entities::entityExists(entity)) return;
    en::setEntityInvincible(entity, true);
    applyTransparency(entity);
}

// Gives back everything except invincibility, which is left to endRelease so a fall after letting
// go does no harm. A ped stays frozen when the player's own freeze effect is on; a vehicle is
// always unfrozen. Velocity is zeroed so it starts from rest.
void release(const Entity& entity, bool isPed) {
    if (!entities::entityExists(entity)) return;
    en::resetEntityAlpha(entity);
    en::setEntityCollision(entity, true);
    if (!(isPed && effects::effects()->freezePlayer)) en::freezeEntity(entity, false);
    en::setEntityVelocity(entity, Vec3{});
}

// An entity flown again is noclip's again: a wait left from an earlier release must not take its
// invincibility away in mid-flight.
void forgetReleasesOf(const Entity& entity) {
    if (!entities::entityIsSet(entity)) return;
    std::erase_if(state.releases, [&](const Release& r) { return r.entity == entity; });
    for (Release& r : state.releases)
        if (r.rider == entity) r.rider = Entity{};
}

// Old waits are dropped first, for rider as well as entity: someone stepping out of a flown car is
// still named as rider in the car's release, and its landing would otherwise end their
// invincibility in mid-flight.
void startFlying(const Entity& entity, const Entity& rider, double now) {
    forgetReleasesOf(entity);
    forgetReleasesOf(rider);
    state.flown = entity;
    state.rider = rider;
    state.wantedPos = state.lastSetPos = en::entityPosition(entity);
    en::setEntityCollision(entity, false);
    en::freezeEntity(entity, true);
    holdEntity(entity);
    if (entities::entityIsSet(rider)) holdEntity(rider);
    state.nextRefresh = now + kRefreshEvery;
}

// Leaves state.flying alone, so tick can use it to change from one entity to another; stop is the
// full ending. The rider only needs its alpha reset, as its collision and freeze were never
// touched.
void stopFlying(double now) {
    if (entities::entityIsSet(state.rider)) {
        release(state.flown, false);
        if (entities::entityExists(state.rider)) en::resetEntityAlpha(state.rider);
    } else {
        release(state.flown, true);
    }
    if (entities::entityIsSet(state.flown)) {
        // One wait per entity: a newer release replaces the older one and its earlier deadline.
        std::erase_if(state.releases, [](const Release& r) { return r.entity == state.flown; });
        state.releases.push_back(Release{state.flown, state.rider, noclip::releaseDeadline(now)});
    }
    state.flown = state.rider = Entity{};
}

// state.ini says noclip is over only once nothing of it is held any more: a copy loaded after a hot
// reload while a release still waits must take that invincibility back too.
void settleState() {
    // Called on every tick while releases wait, yet the file is written only once, because
    // writeState clears stateSaysActive.
    if (state.stateSaysActive && !state.flying && state.releases.empty()) noclip::writeState(false);
}

// flying must be false before settleState, which otherwise leaves the file's flag as it is.
void stop(double now) {
    stopFlying(now);
    state.flying = false;
    settleState();
}

// A release's invincibility goes, the player's own God Mode kept.
void endRelease(const Release& r, const Entity& ped) {
    const bool godMode = effects::effects()->godMode != 0;
    // With God Mode on, a released car still loses its invincibility while the ped that rode in it
    // keeps theirs.
    if (entities::entityExists(r.entity) && (r.entity != ped || !godMode))
        en::setEntityInvincible(r.entity, false);
    if (entities::entityExists(r.rider) && !godMode) en::setEntityInvincible(r.rider, false);
}

// An entity that no longer exists ends its wait at once, and its rider is still cleared. The air
// check is asked only of an existing entity.
void tickReleases(double now, const Entity& ped) {
    std::erase_if(state.releases, [now, &ped](const Release& r) {
        const bool exists = entities::entityExists(r.entity);
        if (noclip::releaseHolds(exists, exists && en::entityIsInAir(r.entity), now, r.until)) return false;
        endRelease(r, ped);
        return true;
    });
    settleState();
}

float keyAxis(bool plus, bool minus) { return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f); }

void move(double now, float dt) {
    const Vec3 before = en::entityPosition(state.flown);
    // lastSetPos was read back after the previous move, so noclip's own speed never counts as
    // distance here. Found 2 m off, the entity is pulled back to the target; found 50 m off,
    // flight goes on from the new place.
    if (entities::distance(before, state.lastSetPos) > kMovedAway) state.wantedPos = before;
    const Vec3 rot = natives::camera::gameplayCameraRotation();
    const float unit = nearby::rotationsInDegrees() ? kRadiansPerDegree : 1.0f;
    const float yaw = rot.z * unit, pitch = rot.x * unit;
    const int held = keyboard::currentModifiers();
    float f = 0, r = 0, u = 0;
    // While text is being typed, letters must not steer; the pad still does.
    if (!text_entry::textEntryActive()) {
        f = keyAxis(keyboard::keyDown('W'), keyboard::keyDown('S'));
        r = keyAxis(keyboard::keyDown('D'), keyboard::keyDown('A'));
        u = keyAxis(keyboard::keyDown(VK_SPACE) || keyboard::keyDown('E'), (held & kCtrlBit) != 0 || keyboard::keyDown('Q'));
    }
    pads::PadState pad;
    if (pads::readMenuPad(pad)) {
        f += noclip::stickShare(pad.thumbLY);
        r += noclip::stickShare(pad.thumbLX);
        u += pad.rightTrigger / kTriggerTravel - pad.leftTrigger / kTriggerTravel;
    }
    // Keys and stick add up, so W with the stick pushed fully forward gives 2 and is held to 1.
    f = std::clamp(f, -1.0f, 1.0f);
    r = std::clamp(r, -1.0f, 1.0f);
    u = std::clamp(u, -1.0f, 1.0f);
    const float step = noclip::stepMetres(state.speed, (held & kShiftBit) != 0, (held & kAltBit) != 0, dt);
    state.wantedPos = noclip::movedTarget(state.wantedPos, yaw, pitch, f, r, u, step);
    // Set again each frame, before the position, so a freeze or collision change made elsewhere
    // between frames doesn't last.
    en::freezeEntity(state.flown, true);
    en::setEntityCollision(state.flown, false);
    en::setEntityPosition(state.flown, state.wantedPos);
    en::setEntityHeading(state.flown, yaw);
    state.lastSetPos = en::entityPosition(state.flown);
    // Logged once, on the first frame with real input, and not again until resetState.
    if (!state.movedLogged && (f != 0 || r != 0 || u != 0)) {
        state.movedLogged = true;
        util::log("noclip: moving: wanted %.1f %.1f %.1f, now at %.1f %.1f %.1f (was %.1f %.1f %.1f)", state.wantedPos.x,
                  state.wantedPos.y, state.wantedPos.z, state.lastSetPos.x, state.lastSetPos.y, state.lastSetPos.z,
                  before.x, before.y, before.z);
    }
    if (now >= state.nextRefresh) {
        state.nextRefresh = now + kRefreshEvery;
        holdEntity(state.flown);
        if (entities::entityIsSet(state.rider)) holdEntity(state.rider);
    }
}

// The row has already changed state.wanted when this runs, so refusing means taking it back. A
// freecam started later is caught in tick.
void switchChanged() {
    if (state.wanted && freecam::isActive()) {
        state.wanted = false;
        util::notify("Turn the freecam off first");
    }
}

void transparencyChanged() {
    noclip::saveSettings();
    if (state.flying) state.nextRefresh = 0;
}

}  // namespace

namespace noclip {

// Values past the dead zone aren't rescaled: 5000 gives 0, 6000 gives about 0.18. The lowest raw
// value, -32768, lands just past -1, which move's clamp corrects.
float stickShare(int value) {
    const float share = static_cast<float>(value) / kStickTravel;
    return std::fabs(share) < kStickDeadZone ? 0.0f : share;
}

// Speed 1.0 with Shift over a 0.02 s frame gives 4 x 10 x 0.02 = 0.8 m. Shift and Alt together
// cancel out to the base speed.
float stepMetres(float speed, bool fast, bool slow, float frameSeconds) {
    return (fast ? kFastFactor : 1.0f) * (slow ? kSlowFactor : 1.0f) * speed * kBaseSpeed * frameSeconds;
}

// Forward follows the camera's pitch, right stays level and up is the world's vertical. At yaw 0
// and pitch 0, forward is +y and right is +x; at pitch 90 degrees, forward goes straight up.
Vec3 movedTarget(const Vec3& wanted, float yawRadians, float pitchRadians, float forward, float right, float up,
                 float step) {
    const float fx = -std::sin(yawRadians) * std::cos(pitchRadians);
    const float fy = std::cos(yawRadians) * std::cos(pitchRadians);
    const float fz = std::sin(pitchRadians);
    const float rx = std::cos(yawRadians), ry = std::sin(yawRadians);
    Vec3 moved = wanted;
    moved.x += (right * rx + forward * fx) * step;
    moved.y += (right * ry + forward * fy) * step;
    moved.z += (forward * fz + up) * step;
    return moved;
}

// (1 - t / 100) x 255 rounded, in whole numbers: in floats 10% would round down to 229.
int alphaFor(int transparency) { return ((100 - transparency) * 255 + 50) / 100; }

double releaseDeadline(double releasedAt) { return releasedAt + kReleaseLongest; }

bool releaseHolds(bool exists, bool inAir, double now, double until) { return exists && inAir && now < until; }

// With the freecam on, the result is always off, and the note is given only when the press tried
// to switch noclip on. Otherwise the request simply flips.
HotkeyOutcome hotkeyFlip(bool wanted, bool freecamOn) {
    if (!wanted && freecamOn) return HotkeyOutcome{false, HotkeyNote::FreecamFirst};
    if (freecamOn) return HotkeyOutcome{false, HotkeyNote::None};
    return HotkeyOutcome{!wanted, wanted ? HotkeyNote::Off : HotkeyNote::On};
}

void tick(double now, float frameSeconds, const Entity& ped) {
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyNoclip)) {
        const HotkeyOutcome outcome = hotkeyFlip(state.wanted, freecam::isActive());
        state.wanted = outcome.wanted;
        if (outcome.note == HotkeyNote::FreecamFirst) util::notify("Turn the freecam off first");
        if (outcome.note == HotkeyNote::On) util::notify("Noclip on");
        if (outcome.note == HotkeyNote::Off) util::notify("Noclip off");
    }
    if (state.wanted && freecam::isActive()) {
        state.wanted = false;
        util::notify("Noclip off: the freecam is on");
    }
    // Runs whether or not noclip is flying, since a release outlives the flight it came from.
    if (!state.releases.empty()) tickReleases(now, ped);
    if (state.wanted && !state.flying) {
        // Without a ped the request stays set, and the start is tried again next frame.
        if (!entities::entityExists(ped)) return;
        loadSettings();
        const Entity vehicle = natives::ped::pedVehicle(ped);
        if (entities::entityIsSet(vehicle))
            startFlying(vehicle, ped, now);
        else
            startFlying(ped, Entity{}, now);
        state.flying = true;
        // Written at the start of flight, not the end, so the flag is already on disk if this copy
        // goes away in mid-flight.
        writeState(true);
    } else if (!state.wanted && state.flying) {
        stop(now);
        return;
    }
    if (!state.flying || !entities::entityExists(ped)) return;
    if (en::entityIsDead(ped)) {
        // The request is cleared too, or noclip would start again as soon as the player is alive.
        state.wanted = false;
        stop(now);
        return;
    }
    const Entity vehicle = natives::ped::pedVehicle(ped);
    const Entity target = entities::entityIsSet(vehicle) ? vehicle : ped;
    // Entering or leaving a vehicle changes the target in mid-flight. The old entity gets a normal
    // release while flying stays true, so the file's flag stays set throughout.
    if (target != state.flown || !entities::entityExists(state.flown)) {
        stopFlying(now);
        startFlying(target, entities::entityIsSet(vehicle) ? ped : Entity{}, now);
    }
    // The pad is kept from the game only while the menu is open; move reads keys and pad either
    // way.
    keep_input::keepInputFromGame(navigation::menuOpen() ? keep_input::kKeepKeyboard | keep_input::kKeepPads : keep_input::kKeepKeyboard);
    move(now, frameSeconds);
}

void drawHud() {
    if (!state.flying || navigation::menuOpen() || navigation::hudHidden()) return;
    freecam::drawBar(
        util::format("NOCLIP   speed %.1fx   |   WASD move  Space/Ctrl up/down  Shift fast  Alt slow  %s exit",
                     state.speed, keys::name(hotkeys::hotkeyKey(hotkeys::kHotkeyNoclip)).c_str()));
}

bool flying() { return state.flying; }

menu::Menu& addRows(menu::Menu& page) {
    // Loaded before the rows are bound, so they show the stored values.
    loadSettings();
    page.addToggle("Noclip", &state.wanted,
                   "Fly through anything, on foot or in a vehicle (the vehicle comes with you). You and your vehicle "
                   "turn see-through; switch it off and you're released right where you are. WASD move (where the "
                   "camera looks), Space/E up, Ctrl/Q down, Shift fast, Alt slow. Pad: left stick, triggers. Hotkey: "
                   "Settings > Hotkeys.",
                   switchChanged)
        .markNotRemembered();
    page.addFloat("Noclip Speed", &state.speed, kMinSpeed, kMaxSpeed, 0.1f, "%.1fx",
                  "Base speed 10 m/s times this. Shift x4, Alt x0.25.", saveSettings)
        .markNotRemembered();  // settings.ini keeps it
    page.addInt("Noclip Transparency", &state.transparency, kMinTransparency, kMaxTransparency, 10, "%d%%",
                "How see-through you and your vehicle are while flying. 0: solid.", transparencyChanged)
        .markNotRemembered();
    return page;
}

// Stops at once instead of waiting for tick, but the invincibility wait remains; calling
// endReleases afterwards ends that too.
void switchOff() {
    state.wanted = false;
    if (!state.flying) return;
    stop(util::nowSeconds());
}

// Takes invincibility back even from entities still in the air. During a flight the file's flag
// stays set.
void endReleases() {
    const Entity ped = natives::player::playerPed();
    for (const Release& r : state.releases) endRelease(r, ped);
    state.releases.clear();
    settleState();
}

// Only the flag was stored, not which entity was flown, so the player's present vehicle and ped
// are the ones restored. writeState is called directly because stateSaysActive is false in a fresh
// copy and settleState would write nothing.
void recoverAfterUnload() {
    util::Settings file;
    file.load(story::runtimeStatePath());
    if (file.getInt(kStateKey, 0) == 0) return;
    const Entity vehicle = entities::playerVehicle();
    if (entities::entityExists(vehicle)) {
        release(vehicle, false);
        en::setEntityInvincible(vehicle, false);
    }
    const Entity ped = natives::player::playerPed();
    if (entities::entityExists(ped)) {
        release(ped, true);
        if (!effects::effects()->godMode) en::setEntityInvincible(ped, false);
    }
    writeState(false);
    util::log("recovered after an unload during noclip");
}

void loadSettings() {
    if (state.settingsLoaded) return;
    // Marked before reading, so later calls can't overwrite values changed in the menu since.
    // Missing keys keep the defaults of 1.0 and 60, and a stored speed of 50 becomes 10.
    state.settingsLoaded = true;
    util::Settings file;
    file.load(globals::iniPath());
    state.speed = std::clamp(file.getFloat(kSpeedKey, state.speed), kMinSpeed, kMaxSpeed);
    state.transparency = std::clamp(file.getInt(kTransparencyKey, state.transparency), kMinTransparency,
                                    kMaxTransparency);
}

void saveSettings() {
    util::Settings file;
    // Loaded first so the file's other keys are carried through the save.
    file.load(globals::iniPath());
    file.setFloat(kSpeedKey, state.speed);
    file.setInt(kTransparencyKey, state.transparency);
    file.save(globals::iniPath(), nullptr);
}

void writeState(bool active) {
    util::Settings file;
    file.load(story::runtimeStatePath());
    file.setInt(kStateKey, active ? 1 : 0);
    file.save(story::runtimeStatePath(), kStateHeader);
    state.stateSaysActive = active;
}

// Assigned in place, so the menu rows' pointers into state stay valid. Nothing is released here,
// and waiting releases are simply forgotten.
void resetState() { state = State{}; }

}  // namespace noclip
