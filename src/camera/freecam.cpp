/*
 * Flies a view away from the character, either with a script camera or, where none renders, by
 * moving the hidden, collisionless character itself. Rows and hotkeys record what is wanted; tick
 * compares that with the current mode, starts or stops the flight, then runs step for look and
 * position and applies the result. A script camera is on trial at first: checkRendering confirms
 * it after a short delay, moves on to the next camera type, or falls back to no-clip. The flight
 * is also noted in the runtime state file, from which recoverAfterUnload puts view and character
 * right if stop never ran.
 */
#include "camera/freecam.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "core/files.h"
#include "core/globals.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/engine.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/camera.h"
#include "game/natives/entity.h"
#include "game/nearby.h"
#include "game/story.h"
#include "input/keep_input.h"
#include "input/keys.h"
#include "input/pads.h"
#include "player/service.h"
#include "travel/service.h"
#include "ui/draw.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "ui/theme.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
constexpr float kArrowTurn = 90.0f;     // degrees a second
// Short of 90 on purpose: straight up or down cos(pitch) is 0, and the forward vector in step
// would lose its horizontal part.
constexpr float kPitchLimit = 89.0f;
constexpr float kZoomRate = 40.0f;      // degrees a second
constexpr float kLeastFov = 10.0f;
constexpr float kMostFov = 120.0f;
constexpr float kBaseSpeed = 10.0f;     // metres a second at Flight Speed 1
// As a share of full deflection: raw values up to 5898 of 32767 count as no movement.
constexpr float kStickDeadZone = 0.18f;
constexpr float kStickFull = 32767.0f;
constexpr float kTriggerFull = 255.0f;
// Seconds a new camera gets before checkRendering judges it.
constexpr double kRenderCheckDelay = 0.4;
// The rendered camera this close to ours is ours.
constexpr float kRendersWithin = 2.0f;
constexpr char kStateHeader[] = "# Quorvane runtime state (used to recover after a hot reload)\n";
constexpr uint32_t kBarColour = 0x0A0713B0;
constexpr uint32_t kBarTextColour = 0xE9E4F5FF;
constexpr float kBarY = 0.955f;
constexpr float kBarTextSize = 0.0125f;
// The share of the text size one letter takes, on average.
constexpr float kLetterWidth = 0.56f;

// What the freecam keeps between frames: the UI script's alone.
struct State {
    // The wish, as opposed to mode, which is what runs now; tick brings the second in line with
    // the first.
    bool requested = false;
    freecam::Mode mode = freecam::kOff;
    bool ghost = false;
    // The effects as they were when Ghost Observer went on; valid while ghost is true, and just
    // the four flags of applyGhostFlags are put back from it.
    effects::Effects savedEffects;
    // The handle of the script camera, or -1 while there is none.
    int camera = -1;
    std::vector<uint32_t> cameraTypes;
    // Index of the next entry of cameraTypes to try. It doesn't go back during a flight, so a type
    // that failed isn't tried again until the next start.
    size_t nextType = 0;
    uint32_t cameraType = 0;  // the type of the camera made last
    bool confirmed = false;
    double checkAt = 0;
    // Where the flight has got to. In no-clip mode the character is set to this place on each
    // tick.
    Vec3 camPos;
    // Where the character returns to when a no-clip flight ends; Move Player to Camera changes it.
    Vec3 standPos;
    // In degrees, whatever unit the game uses; converted when handed to the camera.
    freecam::Look look;
    // The game camera's rotation on the last step, in degrees. The freecam turns by its change
    // since then, which is how looking around reaches it.
    Vec3 prevRot;
    bool havePrev = false;
    float speed = 1.0f;
    float fov = 60.0f;
    int page = -1;
};
State state;


// The game's rotations may be in degrees or radians, as nearby reports; all the arithmetic here is
// in degrees, so values are converted on the way in and out.
float toDegrees(float gameAngle) { return nearby::rotationsInDegrees() ? gameAngle : gameAngle * kDegreesPerRadian; }
float toGameAngle(float degrees) { return nearby::rotationsInDegrees() ? degrees : degrees * kRadiansPerDegree; }

Vec3 gameCameraRotationInDegrees() {
    const Vec3 rot = natives::camera::gameplayCameraRotation();
    return entities::makeVec3(toDegrees(rot.x), toDegrees(rot.y), toDegrees(rot.z));
}

bool anyDown(std::initializer_list<int> keys) {
    for (const int vk : keys)
        if (keyboard::keyDown(vk)) return true;
    return false;
}

// A number rather than a bool, so that opposite keys subtract: left alone gives 1, right alone -1,
// both together 0.
int held(int vk) { return keyboard::keyDown(vk) ? 1 : 0; }

// Values past the dead zone aren't rescaled, so the result goes from 0 straight to about 0.18 at
// its edge.
float stick(int16_t value) {
    const float v = static_cast<float>(value) / kStickFull;
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

// The stand goes with the rest, so that a copy loaded after this one went away puts the character
// back where it stood rather than where the no-clip anchor left it.
void writeState(bool active) {
    // Loaded before it is changed, so that the file's other keys survive the save. With active
    // false the old freecam_stand stays in the file, which does no harm: recoverAfterUnload looks
    // at freecam_active first.
    util::Settings file;
    file.load(story::runtimeStatePath());
    file.setInt("freecam_active", active ? 1 : 0);
    file.setInt("freecam_mode", state.mode);
    if (active)
        file.set("freecam_stand", util::formatPlain("%.2f %.2f %.2f", static_cast<double>(state.standPos.x),
                                                    static_cast<double>(state.standPos.y),
                                                    static_cast<double>(state.standPos.z)));
    file.save(story::runtimeStatePath(), kStateHeader);
}

// Remembers a type that was seen to render, so the next start tries it before the built-in ones.
void writeCameraType(uint32_t type) {
    util::Settings file;
    file.load(globals::iniPath());
    file.set("freecam_cam_hash", util::formatPlain("0x%08X", type));
    file.save(globals::iniPath(), nullptr);
}

void giveViewBack() {
    freecam::renderScriptCameras(0, 0, 0, 1, 0, 0);
    natives::camera::gameCameraBack();
}

// The handle is needed for both calls, so it is cleared last; from then on updateCamera does
// nothing until another camera is made.
void dropCamera() {
    freecam::setCameraActive(state.camera, false);
    natives::camera::destroyCamera(state.camera);
    state.camera = -1;
}

void updateCamera() {
    if (state.mode != freecam::kScriptCamera || state.camera < 0) return;
    natives::camera::setCameraPosition(state.camera, state.camPos);
    natives::camera::setCameraRotation(state.camera,
                                       entities::makeVec3(toGameAngle(state.look.pitch), 0, toGameAngle(state.look.yaw)));
    natives::camera::setCameraFov(state.camera, state.fov);
}

// Makes a camera of the next type the game accepts and puts it on trial; false when the list is
// used up. A negative handle means the type couldn't be made and is passed over without a wait.
bool tryNextCameraType(double now) {
    while (state.nextType < state.cameraTypes.size()) {
        const uint32_t type = state.cameraTypes[state.nextType++];
        const int32_t handle = natives::camera::createCamera(type);
        if (handle < 0) continue;
        state.camera = handle;
        state.cameraType = type;
        freecam::setCameraActive(state.camera, true);
        // Placed before rendering is switched on, so that the view starts at the freecam's
        // position and not wherever a new camera happens to be.
        updateCamera();
        freecam::renderScriptCameras(1, 0, 0, 1, 0, 0);
        state.confirmed = false;
        state.checkAt = now + kRenderCheckDelay;
        util::log("freecam: trying camera type 0x%08X (handle %d)", type, handle);
        return true;
    }
    return false;
}

// The flight goes on from the character, not from where the script camera had got to: tick moves
// the character to camPos, so keeping the old value would make it jump there. standPos is left as
// start set it.
void useNoClip() {
    state.mode = freecam::kNoClip;
    const Entity ped = natives::player::playerPed();
    state.camPos = natives::entity::entityPosition(ped);
    natives::entity::setEntityCollision(ped, false);
    util::notify("Freecam: using no-clip mode (the script camera didn't render). Your character returns on exit.");
}

// Keeps the list free of duplicates: the stored type is often one of the built-in two and would
// otherwise get a second trial.
void addType(uint32_t type) {
    if (std::find(state.cameraTypes.begin(), state.cameraTypes.end(), type) == state.cameraTypes.end())
        state.cameraTypes.push_back(type);
}

void start(double now) {
    const Entity ped = natives::player::playerPed();
    // Without a character nothing starts; requested stays set, so tick tries again on the next
    // frame.
    if (!entities::entityIsSet(ped)) return;
    state.standPos = natives::entity::entityPosition(ped);
    state.camPos = natives::camera::gameplayCameraPosition();
    const Vec3 rot = gameCameraRotationInDegrees();
    state.look.yaw = rot.z;
    state.look.pitch = rot.x;
    state.havePrev = false;

    state.cameraTypes.clear();
    util::Settings file;
    file.load(globals::iniPath());
    // Base 0 lets strtoul read the 0x form writeCameraType stores. A missing or unreadable value
    // comes out as 0, which counts as none stored.
    const uint32_t stored = static_cast<uint32_t>(std::strtoul(file.get("freecam_cam_hash", "0").c_str(), nullptr, 0));
    if (stored != 0) state.cameraTypes.push_back(stored);
    addType(util::joaat("DEFAULT_SCRIPTED_CAMERA"));
    addType(util::joaat("DEFAULT_SCRIPTED_FLY_CAMERA"));
    state.nextType = 0;
    state.mode = freecam::kScriptCamera;

    // The order matters: no camera is created unless experimental features are on and the native
    // exists. If any of the three conditions fails, no-clip takes over.
    if (!globals::globals().experimental || !natives::hasNative(natives::camera::kCreateCamera) ||
        !tryNextCameraType(now))
        useNoClip();
    // Written after the choice above, because the file records the mode as well.
    writeState(true);
}

// Undoes what the current mode did. A script camera flight leaves the character where it is, since
// it was merely frozen; a no-clip flight gives it collision back and returns it to standPos.
void stop() {
    const Entity ped = natives::player::playerPed();
    const bool hasPed = entities::entityIsSet(ped);
    if (state.mode == freecam::kScriptCamera) {
        if (state.camera >= 0) dropCamera();
        giveViewBack();
    } else if (state.mode == freecam::kNoClip && hasPed) {
        natives::entity::setEntityCollision(ped, true);
        natives::entity::setEntityPosition(ped, state.standPos);
    }
    if (hasPed) {
        // The player's own Freeze and Invisible effects outlast the flight. When Ghost Observer
        // ends, setGhostObserver has already put the earlier flags back before tick gets here, so
        // these tests see the player's choice and not the ghost's.
        const effects::Effects& fx = *effects::effects();
        if (!fx.freezePlayer) natives::entity::freezeEntity(ped, false);
        if (!fx.invisible) natives::entity::setEntityVisible(ped, 1);
    }
    // Cleared after the branches above, which still need the old mode, and before the write, which
    // stores it.
    state.mode = freecam::kOff;
    writeState(false);
}

void step(float dt) {
    const Vec3 rot = gameCameraRotationInDegrees();
    // On the first step there is no earlier rotation; using the current one makes the change zero,
    // so the view doesn't jerk.
    const Vec3 previous = state.havePrev ? state.prevRot : rot;
    int arrowYaw = 0;
    int arrowPitch = 0;
    // With the menu open the arrows belong to it and don't turn the view.
    if (!navigation::menuOpen()) {
        arrowYaw = held(VK_LEFT) - held(VK_RIGHT);
        arrowPitch = held(VK_UP) - held(VK_DOWN);
    }
    state.look = freecam::turnedLook(state.look, previous, rot, arrowYaw, arrowPitch, dt);
    state.prevRot = rot;
    state.havePrev = true;

    float f = 0, r = 0, u = 0;
    // While text is being typed, letters and Space must not fly or zoom the camera.
    if (!text_entry::textEntryActive()) {
        f = static_cast<float>(held('W') - held('S'));
        r = static_cast<float>(held('D') - held('A'));
        u = static_cast<float>((anyDown({VK_SPACE, 'E'}) ? 1 : 0) -
                               (anyDown({VK_CONTROL, VK_LCONTROL, VK_RCONTROL, 'Q'}) ? 1 : 0));
        state.fov = freecam::zoomedFov(state.fov, held('X') - held('Z'), dt);
    }
    pads::PadState pad;
    if (pads::readMenuPad(pad)) {
        f += stick(pad.thumbLY);
        r += stick(pad.thumbLX);
        u += static_cast<float>(pad.rightTrigger) / kTriggerFull - static_cast<float>(pad.leftTrigger) / kTriggerFull;
    }
    // Distance for this frame. At Flight Speed 1 with Shift held and a frame of 0.02 s: 4 x 1 x 1
    // x 10 x 0.02 = 0.8 metres. Shift and Alt together cancel out, 4 x 0.25 = 1.
    const float metres = (anyDown({VK_SHIFT, VK_LSHIFT, VK_RSHIFT}) ? 4.0f : 1.0f) *
                         (anyDown({VK_MENU, VK_LMENU, VK_RMENU}) ? 0.25f : 1.0f) * state.speed * kBaseSpeed * dt;
    const float yaw = state.look.yaw * kRadiansPerDegree;
    const float pitch = state.look.pitch * kRadiansPerDegree;
    // Yaw 0 looks along +y and grows to the left: at yaw 90 and pitch 0 forward is (-1, 0, 0).
    // Right has no z part, so strafing stays level, and up and down follow the world's z however
    // the view is tilted.
    const Vec3 forward = entities::makeVec3(-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch));
    const Vec3 right = entities::makeVec3(std::cos(yaw), std::sin(yaw), 0);
    state.camPos.x += (r * right.x + f * forward.x) * metres;
    state.camPos.y += (r * right.y + f * forward.y) * metres;
    state.camPos.z += (f * forward.z + u) * metres;
}

// The game's own camera stays where the freecam began until something turns it, so a rendered
// camera near ours tells nothing until ours has left it: only then does nearness count.
bool cameraRenders() {
    // A yes from the game settles it; the distances are for when it says no.
    if (natives::camera::cameraIsActive(state.camera)) return true;
    const Vec3 rendered = natives::camera::renderedCameraPosition();
    const Vec3 game = natives::camera::gameplayCameraPosition();
    // With ours rendered 0.5 m away, a game camera 1 m from ours proves nothing and gives false;
    // once it is 6 m away the same picture gives true.
    return entities::distance(rendered, state.camPos) < kRendersWithin &&
           entities::distance(game, state.camPos) >= kRendersWithin;
}

// Does nothing before checkAt or once confirmed, so a camera is judged a single time.
void checkRendering(double now) {
    if (state.confirmed || now < state.checkAt) return;
    if (cameraRenders()) {
        state.confirmed = true;
        writeCameraType(state.cameraType);
        util::log("freecam: camera type 0x%08X renders", state.cameraType);
        return;
    }
    // Dropped before the next try, which overwrites state.camera and with it the handle needed to
    // destroy this one.
    dropCamera();
    if (tryNextCameraType(now)) return;
    // tryNextCameraType left script rendering on; no-clip needs the game's own camera, so the view
    // goes back first.
    giveViewBack();
    useNoClip();
    writeState(true);
}

// Copies these four flags and no others, so effects the player changes while Ghost Observer is on
// are kept when it ends.
void applyGhostFlags(effects::Effects& fx, const effects::Effects& from) {
    fx.invisible = from.invisible;
    fx.freezePlayer = from.freezePlayer;
    fx.policeIgnoreYou = from.policeIgnoreYou;
    fx.everyoneIgnoresYou = from.everyoneIgnoresYou;
}

void buildPage(menu::Menu& page) {
    page.addToggle("Ghost Observer Mode", &state.ghost,
                   "One click: freeze + invisible + everyone and police ignore you + detached freecam. Hotkey: "
                   "Settings > Hotkeys (F9 unless changed).",
                   [] {
                       // The row has flipped the value already; the switch wants to see the old one.
                       const bool on = state.ghost;
                       state.ghost = !on;
                       freecam::setGhostObserver(on);
                   })
        .markNotRemembered();
    // The row flips requested directly and needs no callback: tick acts on it on the next frame.
    page.addToggle("Detached Freecam", &state.requested,
                   "Fly the camera while your character stays put. WASD move, Space/E up, Ctrl/Q down, Shift fast, "
                   "Alt slow, mouse or arrows look, Z/X zoom. Pad: left stick, triggers. Uses a script camera when "
                   "one renders (EXP), otherwise no-clip.",
                   {})
        .markNotRemembered();
    page.addFloat("Flight Speed", &state.speed, 0.1f, 10.0f, 0.1f, "%.1fx", "Base speed 10 m/s times this. Hold to scroll fast.",
                  {});
    page.addFloat("FOV", &state.fov, kLeastFov, kMostFov, 1.0f, "%.0f°", "Freecam field of view (Z / X while flying).", {});
    page.addAction("Move Player to Camera", "Teleport your character to where the camera is.", freecam::movePlayerToCamera);
    page.addInfo("Camera Mode", "Script camera (detached) or no-clip fallback.", freecam::modeText);
    menu::addSlotRows(page);
}

}  // namespace

namespace freecam {

// Start and stop come first, so the rest of the frame works with a settled mode. The freeze and
// the hold on the keyboard are renewed on each tick of a flight, and step runs before the position
// is used.
void tick(double now, float frameSeconds) {
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyGhostObserver)) setGhostObserver(!state.ghost);
    // Two movers never move the ped at once: the freecam waits for a teleport to end.
    if (state.requested && state.mode == kOff && !teleport::isBusy()) start(now);
    if (!state.requested && state.mode != kOff) stop();
    if (state.mode == kOff) return;
    const Entity ped = natives::player::playerPed();
    // With no character for the moment, the flight is kept as it is and resumes when there is one.
    if (!entities::entityIsSet(ped)) return;
    keep_input::keepInputFromGame(keep_input::kKeepKeyboard);
    natives::entity::freezeEntity(ped, true);
    step(frameSeconds);
    if (state.mode == kScriptCamera) {
        updateCamera();
        natives::camera::setStreamingFocus(state.camPos, entities::makeVec3(0, 0, 0));
        checkRendering(now);
    }
    // Tested again rather than as an else: checkRendering may just have switched to no-clip, and
    // the character is then hidden in the same frame.
    if (state.mode == kNoClip) {
        natives::entity::setEntityVisible(ped, 0);
        natives::entity::setEntityCollision(ped, false);
        natives::entity::setEntityPosition(ped, state.camPos);
    }
}

void drawHud() {
    if (state.mode == kOff || navigation::hudHidden() || navigation::menuOpen()) return;
    const std::string noClip = state.mode == kNoClip ? i18n::translate("(no-clip)") : std::string();
    drawBar(util::format("FREECAM %s   speed %.1fx   FOV %.0f   |   WASD move  Space/Ctrl up/down  Shift fast  Z/X "
                         "zoom  %s exit ghost",
                         noClip.c_str(), static_cast<double>(state.speed), static_cast<double>(state.fov),
                         keys::name(hotkeys::hotkeyKey(hotkeys::kHotkeyGhostObserver)).c_str()));
}

void drawBar(const std::string& text) {
    // The width is estimated from the number of characters, not bytes, so accented text doesn't
    // widen the bar. Text size is a share of the screen's height, hence the division by the aspect
    // ratio: 100 characters at 16:9 give 100 x 0.0125 x 0.56 / 1.78, about 0.39 of the width, plus
    // the padding.
    const float width = static_cast<float>(util::utf8Length(text)) * kBarTextSize * kLetterWidth / draw::aspectRatio() +
                        draw::pxToX(24);
    const float left = 0.5f - width / 2;
    draw::drawRect(left, kBarY, width, draw::pxToY(24), kBarColour);
    draw::drawRect(left, kBarY, width, draw::pxToY(2), theme::themeAccent());
    draw::drawText(text, 0.5f, kBarY + draw::pxToY(13), kBarTextSize, kBarTextColour, 1);
}

void recoverAfterUnload() {
    util::Settings file;
    file.load(story::runtimeStatePath());
    // A missing key reads as 0, so a first run or a flight that was stopped normally changes
    // nothing.
    if (file.getInt("freecam_active", 0) == 0) return;
    giveViewBack();
    const Entity ped = natives::player::playerPed();
    if (entities::entityIsSet(ped)) {
        natives::entity::setEntityCollision(ped, true);
        natives::entity::freezeEntity(ped, false);
        natives::entity::setEntityVisible(ped, 1);
        engine::setPedInvincible(ped, false);
        Vec3 stand;
        // All three numbers must be read; with the entry missing or cut short the character stays
        // where it is instead of going to a half-read place.
        if (std::sscanf(file.get("freecam_stand", "").c_str(), "%f %f %f", &stand.x, &stand.y, &stand.z) == 3)
            natives::entity::setEntityPosition(ped, stand);
    }
    // Cleared last, so the recovery isn't repeated at the next load.
    writeState(false);
    util::log("recovered the camera after an unload during freecam");
}

// Can be called repeatedly: the page is made once and its index handed out again for as long as
// the menu still has it.
int buildPages() {
    if (menu::pageAt(state.page)) return state.page;
    state.page = menu::newPage("Creator & Freecam", "creator_freecam");
    buildPage(*menu::pageAt(state.page));
    return state.page;
}

void setWanted(bool on) { state.requested = on; }

bool isGhostObserver() { return state.ghost; }

Mode currentMode() { return state.mode; }

void setGhostObserver(bool on) {
    // More than a shortcut: switching on twice would save the ghost's own flags as the earlier
    // ones, and switching off could then no longer restore the player's.
    if (on == state.ghost) return;
    effects::Effects& fx = *effects::effects();
    if (on) {
        state.savedEffects = fx;
        effects::Effects ghostly;
        ghostly.invisible = ghostly.freezePlayer = ghostly.policeIgnoreYou = ghostly.everyoneIgnoresYou = 1;
        applyGhostFlags(fx, ghostly);
        state.ghost = true;
        state.requested = true;
        util::notify("Ghost Observer on: frozen, invisible, ignored, freecam");
        return;
    }
    // Copied while the ghost's flags are still set, then passed on after they are replaced, so
    // applyEffectsOff has both the old and the new state to go by.
    const effects::Effects before = fx;
    applyGhostFlags(fx, state.savedEffects);
    player::applyEffectsOff(before);
    state.ghost = false;
    // Leaving Ghost Observer ends the freecam too, even one that was switched on from its own row
    // beforehand.
    state.requested = false;
    util::notify("Ghost Observer off");
}

// False with out untouched while the freecam is off. In no-clip mode the answer is the character's
// actual position, read from the game.
bool viewPosition(Vec3& out) {
    if (state.mode == kOff) return false;
    out = state.mode == kScriptCamera ? state.camPos : natives::entity::entityPosition(natives::player::playerPed());
    return true;
}

void renderScriptCameras(uint32_t render, uint32_t ease, uint32_t easeTime, uint32_t third, uint32_t fourth,
                         uint32_t fifth) {
    natives::camera::renderScriptCams(render, ease, easeTime, third, fourth, fifth);
}

void setCameraActive(int camera, bool active) { natives::camera::setCameraActive(camera, active); }

void movePlayerToCamera() {
    if (state.mode == kOff) {
        util::notify("Freecam is off");
        return;
    }
    const Entity ped = natives::player::playerPed();
    if (!entities::entityIsSet(ped)) return;
    // A script camera flight brings the character to the camera, which itself stays put and flies
    // on.
    Vec3 target = state.camPos;
    if (state.mode == kScriptCamera) {
        bookmarks::pushUndo();
    } else {
        // The character is at the camera already; Undo takes it back to where it stood.
        target = natives::entity::entityPosition(ped);
        bookmarks::pushUndoFrom(state.standPos);
    }
    // Where the character now stands is where it stays on exit, and where a copy after this one
    // puts it back.
    state.standPos = target;
    writeState(true);
    natives::entity::setEntityPosition(ped, target);
    util::notify("Moved to the camera");
}

std::string modeText() {
    switch (state.mode) {
    case kScriptCamera:
        return i18n::translate(state.confirmed ? "script camera" : "checking...");
    case kNoClip:
        return i18n::translate("no-clip");
    default:
        return i18n::translate("off");
    }
}

// Brings an angle into -180 to 180, both ends allowed. A turn from 179 to -179 is a difference of
// -358, which becomes the 2 degrees really turned.
float wrapDegrees(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// Works from its arguments alone. Pitch isn't wrapped but clamped, after mouse and arrows are both
// added, so neither can push it past the limit. An arrow held for a 0.02 s frame turns the view by
// 1.8 degrees.
Look turnedLook(Look look, const Vec3& previousRotation, const Vec3& rotation, int arrowYaw, int arrowPitch,
                float frameSeconds) {
    look.yaw += wrapDegrees(rotation.z - previousRotation.z);
    look.pitch += rotation.x - previousRotation.x;
    look.yaw += static_cast<float>(arrowYaw) * frameSeconds * kArrowTurn;
    look.pitch += static_cast<float>(arrowPitch) * frameSeconds * kArrowTurn;
    look.yaw = wrapDegrees(look.yaw);
    look.pitch = std::clamp(look.pitch, -kPitchLimit, kPitchLimit);
    return look;
}

// Negative narrows, positive widens, zero leaves the value alone. A 0.025 s frame changes it by 1
// degree; from 10.5 a narrowing step stops at 10 rather than 9.5.
float zoomedFov(float fov, int zoom, float frameSeconds) {
    if (zoom < 0) return std::max(fov - kZoomRate * frameSeconds, kLeastFov);
    if (zoom > 0) return std::min(fov + kZoomRate * frameSeconds, kMostFov);
    return fov;
}

// Clears memory alone: no game call is made and the state file isn't touched.
void resetState() { state = State{}; }

}  // namespace freecam
