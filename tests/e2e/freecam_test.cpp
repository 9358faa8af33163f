// The Creator & Freecam page in the real plug-in, driven with keys: a script camera type that renders
// and ones that don't (the next type, then no-clip; a stored type tried first, and once), the flight
// and the character staying put, Shift, Alt and a pad, Z and X zooming, a game that reports rotations
// in radians, the HUD bar, Ghost Observer giving back exactly its four switches, Move Player to Camera
// in both modes and Undo Last Teleport after it, a hot reload, an unload and Turn Everything Off in the
// middle of a flight, and a freecam asked for while a teleport is still under way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr DWORD kGhostKey = VK_F9;  // Ghost Observer's
constexpr DWORD kWaypointKey = VK_F10;
constexpr int kFramesPerSecond = 60;
constexpr uint32_t kScriptedCamera = 0x019286A9;     // "DEFAULT_SCRIPTED_CAMERA"
constexpr uint32_t kScriptedFlyCamera = 0xFFE1773D;  // "DEFAULT_SCRIPTED_FLY_CAMERA"
constexpr char kNoClipNotice[] =
    "Freecam: using no-clip mode (the script camera didn't render). Your character returns on exit.";

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;

HMODULE start(const char* name, const char* settings = "waypoint_key=F10\n") {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", settings);
    const HMODULE module = session::start(folder);
    EXPECT_NE(module, nullptr);
    return module;
}

using session::choose;

// The menu opens where it was closed: each page is left with Back, down to the menu closing at the
// root, so that it opens on the Main Menu again.
void closeFrom(int depth) { keypress::tap(kKeys, VK_BACK, depth + 1); }

void openFreecamPage() { session::openPage({"Creator & Freecam"}); }

// The Detached Freecam row switched, and the menu closed.
void switchFreecam() {
    openFreecamPage();
    choose("Detached Freecam");
    closeFrom(1);
}

void hold(DWORD vk, int frames) { session::hold({vk}, frames); }

using session::positionOf;

Vec3 playerAt() { return positionOf(sim_playerPed()); }

float apart(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

bool logged(const std::string& text) { return session::logCount(text.c_str()) > 0; }

std::string stateFile() { return session::readFile(folder, L"mods\\Quorvane\\state.ini"); }
std::string settingsFile() { return session::readFile(folder, L"mods\\Quorvane\\settings.ini"); }

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The stand state.ini keeps for a copy loaded after this one; far away when it keeps none.
Vec3 fileStand() {
    const std::string text = stateFile();
    const size_t at = text.find("freecam_stand=");
    Vec3 stand{1e9f, 1e9f, 1e9f, 0};
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at, "freecam_stand=%f %f %f", &stand.x, &stand.y, &stand.z);
    return stand;
}

// The text of the HUD bar the last frame drew, "" when none.
std::string barText() {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* draw = sim_draw(i);
        if (draw->kind == SIM_DRAW_TEXT && std::string(draw->text).rfind("FREECAM", 0) == 0) return draw->text;
    }
    return "";
}

// The bar's background and the accent line on its top, as the last frame drew them: how many of the
// two it found under the bar's text, at the bottom of the window, centred.
int barRects() {
    int found = 0;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* draw = sim_draw(i);
        if (draw->kind != SIM_DRAW_RECT || std::fabs(draw->y - 0.955f) > 0.002f) continue;
        if (std::fabs(draw->x + draw->width / 2 - 0.5f) > 0.002f) continue;
        found += draw->rgba == 0x0A0713B0 || draw->height < 0.004f;
    }
    return found;
}

bool invincible() {
    SimBodyState state{};
    sim_bodyState(sim_playerPed(), &state);
    return (state.flags & SIM_INVINCIBLE) != 0;
}

// The character as a freecam leaves it: where it stood, seen, solid and free to move.
void expectWhole(const Vec3& stand, const char* when) {
    EXPECT_LT(apart(playerAt(), stand), 0.05f) << when;
    EXPECT_EQ(sim_entityVisible(sim_playerPed()), 1) << when;
    EXPECT_EQ(sim_entityCollision(sim_playerPed()), 1) << when;
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0) << when;
    EXPECT_EQ(sim_renderingScriptCams(), 0) << when;
}

TEST(Freecam, AScriptCameraThatRendersFliesWhileTheCharacterStaysFrozenWhereItStood) {
    start("freecam-script-camera");
    const Vec3 stand = playerAt();
    switchFreecam();
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_TRUE(logged("freecam: trying camera type 0x019286A9 (handle 1)"));
    EXPECT_TRUE(logged("freecam: camera type 0x019286A9 renders"));
    EXPECT_TRUE(holds(settingsFile(), "freecam_cam_hash=0x019286A9\n"));
    EXPECT_FALSE(holds(settingsFile(), "#"));  // written without a header line
    EXPECT_TRUE(holds(stateFile(), "freecam_active=1\nfreecam_mode=1\n"));
    EXPECT_EQ(stateFile().rfind("# Quorvane runtime state (used to recover after a hot reload)\n", 0), 0u);
    EXPECT_EQ(sim_renderingScriptCams(), 1);

    SimScriptCamera before{};
    ASSERT_EQ(sim_scriptCamera(1, &before), 1);
    EXPECT_EQ(before.active, 1);
    EXPECT_FLOAT_EQ(before.fov, 60.0f);
    EXPECT_NEAR(before.rotation.x, -8.53f, 0.01f);  // the game camera's pitch and heading it started from
    EXPECT_NEAR(before.rotation.z, 0.0f, 0.01f);
    hold('W', kFramesPerSecond);
    SimScriptCamera after{};
    ASSERT_EQ(sim_scriptCamera(1, &after), 1);
    // Flight Speed 1: 10 m in a second, ahead along the heading and down the pitch.
    EXPECT_NEAR(apart(after.position, before.position), 10.0f, 0.4f);
    EXPECT_GT(after.position.y - before.position.y, 9.0f);
    EXPECT_LT(after.position.z, before.position.z);
    EXPECT_LT(apart(playerAt(), stand), 0.05f);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 1);
    EXPECT_EQ(sim_entityVisible(sim_playerPed()), 1);
    EXPECT_EQ(sim_blockedInput() & 1u, 1u);  // the game gets no key while the camera flies

    const std::string bar = barText();
    EXPECT_TRUE(holds(bar, "FREECAM    speed 1.0x   FOV 60   |   WASD move")) << bar;
    EXPECT_TRUE(holds(bar, "Z/X zoom  F9 exit ghost")) << bar;
    EXPECT_EQ(barRects(), 2);

    openFreecamPage();
    EXPECT_EQ(session::drawnValue("Camera Mode"), "script camera");
    EXPECT_EQ(barText(), "");  // not over the open menu
    choose("Detached Freecam");
    closeFrom(1);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    expectWhole(stand, "after the freecam");
    EXPECT_TRUE(holds(stateFile(), "freecam_active=0\nfreecam_mode=0\n"));
    EXPECT_EQ(barText(), "");
}

// Freeze Player is the player's: the freecam's stop leaves the character frozen, not even a frame free.
TEST(Freecam, FreezePlayerOutlastsTheFreecam) {
    start("freecam-freeze-player");
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Movement");
    choose("Freeze Player");
    closeFrom(2);
    switchFreecam();
    sim_runFrames(kFramesPerSecond / 2);
    switchFreecam();
    int thawed = 0;
    for (int frame = 0; frame < kFramesPerSecond; ++frame) {
        thawed += sim_entityFrozen(sim_playerPed()) == 0;
        sim_runFrames(1);
    }
    EXPECT_EQ(thawed, 0);
    EXPECT_TRUE(holds(stateFile(), "freecam_active=0\n"));
}

// Flight Speed 1 is 10 m a second; Shift makes it four times that, Alt a quarter, and a stick pushed
// all the way adds its own 10 m to W's (the freecam doesn't clamp the sum).
TEST(Freecam, ShiftAltAndThePadChangeHowFarASecondOfWFlies) {
    start("freecam-speeds");
    switchFreecam();
    sim_runFrames(kFramesPerSecond / 2);
    const struct {
        const char* what;
        DWORD modifier;  // 0: none
        int16_t stickY;
        float metres;
    } cases[] = {
        {"W", 0, 0, 10.0f},
        {"Shift and W", VK_SHIFT, 0, 40.0f},
        {"Alt and W", VK_MENU, 0, 2.5f},
        {"W and the stick", 0, 32767, 20.0f},
    };
    for (const auto& c : cases) {
        PadReport pad{};
        pad.thumbLY = c.stickY;
        sim_setPad(&pad, c.stickY != 0);
        if (c.modifier) sim_keyDown(c.modifier);
        SimScriptCamera before{};
        ASSERT_EQ(sim_scriptCamera(1, &before), 1);
        sim_keyDown('W');
        sim_runFrames(kFramesPerSecond);
        SimScriptCamera after{};
        ASSERT_EQ(sim_scriptCamera(1, &after), 1);
        sim_keyUp('W');
        if (c.modifier) sim_keyUp(c.modifier);
        sim_setPad(nullptr, 0);
        sim_runFrames(2);
        EXPECT_NEAR(apart(after.position, before.position), c.metres, c.metres * 0.03f) << c.what;
    }
}

// A game that reports camera rotations in radians: the freecam reads the game camera's turns in them
// and sends its own camera's rotation in them too, and flies along the heading it turned to.
TEST(Freecam, InAGameThatReportsRadiansTheLookComesAndGoesInRadians) {
    start("freecam-radians");
    const Vec3 player = playerAt();
    // Beside the player looking at its head along a heading of 90 degrees, where the two readings
    // disagree, so the units are learned.
    const Vec3 beside{player.x + 4.0f, player.y, player.z + 0.4f, 0};
    const Vec3 west{0, 0, 90, 0};
    sim_setCamera(&beside, &west);
    sim_setCameraRadians(1);
    sim_runFrames(30);
    ASSERT_TRUE(logged("camera rotations are radians"));

    switchFreecam();
    sim_runFrames(30);
    SimScriptCamera camera{};
    ASSERT_EQ(sim_scriptCamera(1, &camera), 1);
    EXPECT_NEAR(camera.rotation.z, 1.5708f, 1e-3f);
    // The mouse turns the game camera by 30 degrees; Left adds 45 more in half a second.
    const Vec3 turned{0, 0, 120, 0};
    sim_setCamera(nullptr, &turned);
    sim_runFrames(2);
    hold(VK_LEFT, kFramesPerSecond / 2);
    ASSERT_EQ(sim_scriptCamera(1, &camera), 1);
    EXPECT_NEAR(camera.rotation.z, 165.0f * 3.14159265f / 180.0f, 0.02f);
    const Vec3 from = camera.position;
    hold('W', kFramesPerSecond);
    ASSERT_EQ(sim_scriptCamera(1, &camera), 1);
    // Ahead at a heading of 165 degrees: mostly back along y, a little towards -x.
    EXPECT_NEAR(camera.position.x - from.x, -10.0f * std::sin(165.0f * 3.14159265f / 180.0f), 0.5f);
    EXPECT_NEAR(camera.position.y - from.y, 10.0f * std::cos(165.0f * 3.14159265f / 180.0f), 0.5f);
}

// Turn Everything Off ends Ghost Observer and the freecam with it, and gives the character back.
TEST(Freecam, TurnEverythingOffEndsGhostObserverAndTheFreecam) {
    start("freecam-everything-off");
    const Vec3 stand = playerAt();
    keypress::tap(kKeys, kGhostKey);
    sim_runFrames(kFramesPerSecond);
    ASSERT_EQ(sim_entityVisible(sim_playerPed()), 0);
    keypress::tap(kKeys, kMenuKey);
    choose("Settings");
    choose("Turn Everything Off");
    sim_runFrames(5);
    EXPECT_EQ(session::notified("Ghost Observer off"), 1);
    EXPECT_EQ(session::notified("All Quorvane effects off"), 1);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    expectWhole(stand, "after Turn Everything Off");
    EXPECT_TRUE(holds(stateFile(), "freecam_active=0\n"));
}

TEST(Freecam, ATypeThatDoesntRenderMakesWayForTheNextAndTheStoredTypeIsTriedFirst) {
    start("freecam-next-type", "freecam_cam_hash=0x12345678\n");
    sim_setCameraTypeRenders(0x12345678, 0);
    sim_setCameraTypeRenders(kScriptedCamera, 0);
    switchFreecam();
    sim_runFrames(kFramesPerSecond + 20);
    EXPECT_TRUE(logged("freecam: trying camera type 0x12345678 (handle 1)"));
    EXPECT_TRUE(logged("freecam: trying camera type 0x019286A9 (handle 2)"));
    EXPECT_TRUE(logged("freecam: trying camera type 0xFFE1773D (handle 3)"));
    EXPECT_TRUE(logged("freecam: camera type 0xFFE1773D renders"));
    EXPECT_EQ(sim_scriptCamera(1, nullptr) + sim_scriptCamera(2, nullptr), 0);
    EXPECT_EQ(sim_scriptCameraCount(), 1);
    EXPECT_TRUE(holds(settingsFile(), "freecam_cam_hash=0xFFE1773D\n"));
}

// The type that rendered last time is one of the two the freecam tries anyway: it isn't tried twice.
TEST(Freecam, AStoredTypeThatIsADefaultOneIsTriedOnlyOnce) {
    start("freecam-stored-default", "freecam_cam_hash=0x019286A9\n");
    sim_setCameraTypeRenders(kScriptedCamera, 0);
    switchFreecam();
    sim_runFrames(kFramesPerSecond + 20);
    EXPECT_EQ(session::logCount("freecam: trying camera type 0x019286A9"), 1);
    EXPECT_TRUE(logged("freecam: trying camera type 0xFFE1773D (handle 2)"));
    EXPECT_TRUE(logged("freecam: camera type 0xFFE1773D renders"));
}

// Z held for 2 s from 60 zooms in to 10 and stops there; X then zooms out as far as 120.
TEST(Freecam, ZAndXZoomTheScriptCameraWithinTenAndOneTwenty) {
    start("freecam-zoom");
    switchFreecam();
    sim_runFrames(kFramesPerSecond / 2);
    const struct {
        DWORD key;
        float fov;
        const char* bar;
    } cases[] = {{'Z', 10.0f, "FOV 10   |"}, {'X', 120.0f, "FOV 120   |"}};
    for (const auto& c : cases) {
        hold(c.key, 3 * kFramesPerSecond);
        SimScriptCamera camera{};
        ASSERT_EQ(sim_scriptCamera(1, &camera), 1);
        EXPECT_FLOAT_EQ(camera.fov, c.fov) << c.bar;
        EXPECT_TRUE(holds(barText(), c.bar)) << barText();
    }
}

TEST(Freecam, WhenNoTypeRendersTheCharacterItselfFliesUnseenAndReturnsOnExit) {
    start("freecam-no-clip");
    sim_setCameraTypeRenders(kScriptedCamera, 0);
    sim_setCameraTypeRenders(kScriptedFlyCamera, 0);
    const Vec3 stand = playerAt();
    switchFreecam();
    // Each type is given its 0.4 s, even when the camera stays where the game's own camera is.
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified(kNoClipNotice), 1);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_EQ(sim_renderingScriptCams(), 0);
    EXPECT_TRUE(holds(stateFile(), "freecam_active=1\nfreecam_mode=2\n"));
    EXPECT_FALSE(holds(settingsFile(), "freecam_cam_hash"));
    hold('W', kFramesPerSecond);
    EXPECT_NEAR(apart(playerAt(), stand), 10.0f, 0.4f);
    EXPECT_EQ(sim_entityVisible(sim_playerPed()), 0);
    EXPECT_EQ(sim_entityCollision(sim_playerPed()), 0);
    EXPECT_TRUE(holds(barText(), "FREECAM (no-clip)   speed 1.0x")) << barText();

    switchFreecam();
    expectWhole(stand, "back from no-clip");
}

TEST(Freecam, WithTheExperimentalOptionsOffItFliesInNoClipModeAtOnce) {
    start("freecam-experimental-off", "experimental=0\n");
    switchFreecam();
    EXPECT_EQ(session::notified(kNoClipNotice), 1);
    EXPECT_EQ(session::logCount("freecam: trying camera type"), 0);
    EXPECT_EQ(sim_nativeCallsOf(0x15B993B9A8320786ULL), 0u);  // CREATE_CAMERA
}

// Invisible on by hand before, off by hand while Ghost Observer is on: it comes back as it was
// before; the other three go back off, and God Mode, which Ghost Observer never touched, stays on.
TEST(Freecam, GhostObserverGivesBackExactlyItsFourSwitches) {
    start("freecam-ghost");
    const Vec3 stand = playerAt();
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("God Mode");
    choose("Health & Abilities");
    choose("Invisible");
    closeFrom(2);

    keypress::tap(kKeys, kGhostKey);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Ghost Observer on: frozen, invisible, ignored, freecam"), 1);
    EXPECT_NE(barText(), "");
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 1);
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Health & Abilities");
    EXPECT_EQ(session::drawnValue("Everyone Ignores You"), "ON");
    EXPECT_EQ(session::drawnValue("Invisible"), "ON");
    choose("Invisible");
    EXPECT_EQ(session::drawnValue("Invisible"), "OFF");
    closeFrom(2);

    keypress::tap(kKeys, kGhostKey);
    sim_runFrames(10);
    EXPECT_EQ(session::notified("Ghost Observer off"), 1);
    EXPECT_EQ(barText(), "");
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0);
    EXPECT_EQ(sim_entityVisible(sim_playerPed()), 0);  // Invisible, as it was before
    EXPECT_TRUE(invincible());
    EXPECT_LT(apart(playerAt(), stand), 0.05f);
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Health & Abilities");
    EXPECT_EQ(session::drawnValue("Invisible"), "ON");
    EXPECT_EQ(session::drawnValue("Everyone Ignores You"), "OFF");
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::drawnValue("God Mode"), "ON");
    choose("Movement");
    EXPECT_EQ(session::drawnValue("Freeze Player"), "OFF");
    keypress::tap(kKeys, VK_BACK);
    choose("Wanted Level");
    EXPECT_EQ(session::drawnValue("Police Ignore You"), "OFF");
}

// Both modes: the character lands where the camera is, stays there after the freecam, and Undo Last
// Teleport takes it back to where it stood.
TEST(Freecam, MovePlayerToCameraLandsTheCharacterThereAndUndoTakesItBack) {
    for (const bool noClip : {false, true}) {
        const char* mode = noClip ? "no-clip" : "script camera";
        start(noClip ? "freecam-move-no-clip" : "freecam-move-script");
        if (noClip) {
            sim_setCameraTypeRenders(kScriptedCamera, 0);
            sim_setCameraTypeRenders(kScriptedFlyCamera, 0);
        }
        const Vec3 stand = playerAt();
        switchFreecam();
        sim_runFrames(kFramesPerSecond);
        hold('W', kFramesPerSecond);
        SimScriptCamera camera{};
        const Vec3 target = noClip ? playerAt() : (sim_scriptCamera(1, &camera), camera.position);
        openFreecamPage();
        EXPECT_EQ(session::drawnValue("Camera Mode"), mode);
        choose("Move Player to Camera");
        EXPECT_EQ(session::notified("Moved to the camera"), 1) << mode;
        // A copy loaded after this one went away would leave the character here.
        EXPECT_TRUE(holds(stateFile(), "freecam_active=1\n")) << mode;
        EXPECT_LT(apart(fileStand(), target), 0.01f) << mode;
        choose("Detached Freecam");
        closeFrom(1);
        EXPECT_GT(apart(target, stand), 3.0f) << mode;
        EXPECT_LT(apart(playerAt(), target), 0.05f) << mode;
        EXPECT_EQ(sim_entityVisible(sim_playerPed()), 1) << mode;
        EXPECT_EQ(sim_entityCollision(sim_playerPed()), 1) << mode;

        keypress::tap(kKeys, kMenuKey);
        choose("Teleport");
        choose("Undo Last Teleport");
        sim_runFrames(kFramesPerSecond);
        EXPECT_LT(apart(playerAt(), stand), 0.05f) << mode;
    }
}

TEST(Freecam, MovePlayerToCameraWithTheFreecamOffSaysSo) {
    start("freecam-move-off");
    openFreecamPage();
    EXPECT_EQ(session::drawnValue("Camera Mode"), "off");
    choose("Move Player to Camera");
    EXPECT_EQ(session::notified("Freecam is off"), 1);
}

// The spot is the camera's where the row was chosen: moving on while the name is typed changes nothing.
TEST(Freecam, SaveCameraLocationKeepsWhereTheScriptCameraIsAndSaysSoWhenTheFreecamIsOff) {
    start("freecam-save-spot");
    keypress::tap(kKeys, kMenuKey);
    choose("Teleport");
    choose("Saved Locations");
    choose("Save Camera Location...");
    EXPECT_EQ(session::notified("Turn the freecam on first"), 1);
    closeFrom(2);

    switchFreecam();
    sim_runFrames(kFramesPerSecond);
    hold('W', kFramesPerSecond);
    SimScriptCamera camera{};
    ASSERT_EQ(sim_scriptCamera(1, &camera), 1);
    keypress::tap(kKeys, kMenuKey);
    choose("Teleport");
    choose("Saved Locations");
    choose("Save Camera Location...");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Saved \"Shot 1\""), 1);
    float x = 0, y = 0, z = 0, heading = 1;
    const std::string saved = session::readFile(folder, L"mods\\Quorvane\\bookmarks.txt");
    const size_t line = saved.find("Shot 1|");
    ASSERT_NE(line, std::string::npos) << saved;
    ASSERT_EQ(std::sscanf(saved.c_str() + line, "Shot 1|%f|%f|%f|%f", &x, &y, &z, &heading), 4) << saved;
    EXPECT_LT(apart(Vec3{x, y, z, 0}, camera.position), 0.05f);
    EXPECT_EQ(heading, 0.0f);
}

// A copy that went away in the middle of a flight (in no-clip mode the character unseen, without
// collision, frozen in the air; invincible too, as a crash may leave it): the next copy gives the
// view back to the game and the character back whole, where it stood.
TEST(Freecam, AHotReloadDuringAFlightGivesTheCharacterBackWholeWhereItStood) {
    for (const bool noClip : {true, false}) {
        const char* mode = noClip ? "no-clip" : "script camera";
        const HMODULE first = start(noClip ? "freecam-hot-reload-no-clip" : "freecam-hot-reload-script",
                                    noClip ? "experimental=0\n" : "");
        const Vec3 stand = playerAt();
        switchFreecam();
        hold('W', kFramesPerSecond);
        hold(VK_SPACE, kFramesPerSecond);
        ASSERT_EQ(sim_renderingScriptCams(), noClip ? 0 : 1) << mode;
        if (noClip) {
            ASSERT_GT(apart(playerAt(), stand), 10.0f);
        }
        SimBodyState state{};
        sim_bodyState(sim_playerPed(), &state);
        state.flags |= SIM_INVINCIBLE;
        sim_setBodyState(sim_playerPed(), &state);

        sim_unloadPlugin(first);
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_runFrames(5);
        EXPECT_TRUE(logged("recovered the camera after an unload during freecam")) << mode;
        expectWhole(stand, mode);
        EXPECT_FALSE(invincible()) << mode;
        EXPECT_TRUE(holds(stateFile(), "freecam_active=0\n")) << mode;
        EXPECT_EQ(barText(), "") << mode;
    }
}

// Unload runs no frame after its own: the freecam it took away is gone by then.
TEST(Freecam, UnloadingDuringAFlightEndsTheFreecamAtOnce) {
    start("freecam-unload", "experimental=0\n");
    const Vec3 stand = playerAt();
    switchFreecam();
    hold('W', kFramesPerSecond);
    keypress::tap(kKeys, kMenuKey);
    choose("Settings");
    choose("Advanced");
    choose("Unload Quorvane");
    sim_runFrames(5);
    EXPECT_EQ(session::notified("Quorvane unloaded"), 1);
    expectWhole(stand, "after the unload");
    EXPECT_TRUE(holds(stateFile(), "freecam_active=0\n"));
}

// Two movers never move the character at once: asked for in the middle of a teleport, the freecam
// starts once the character has landed.
TEST(Freecam, AFreecamAskedForDuringATeleportStartsOnlyOnceItLanded) {
    start("freecam-teleport-busy");
    const SimGroundArea ground{500.0f, 600.0f, 100.0f, 12.0f, 40, 1, 1, 0, 0.0f};
    sim_addGroundArea(&ground);
    const Vec3 waypoint{500.0f, 600.0f, 0.0f, 0.0f};
    sim_setWaypoint(&waypoint);
    keypress::tap(kKeys, kWaypointKey);
    keypress::tap(kKeys, kGhostKey);
    sim_runFrames(20);
    EXPECT_EQ(session::logCount("freecam: trying camera type"), 0);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_EQ(barText(), "");
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_LT(std::fabs(playerAt().x - 500.0f) + std::fabs(playerAt().y - 600.0f), 1.0f);
    EXPECT_TRUE(logged("freecam: trying camera type 0x019286A9 (handle 1)"));
    EXPECT_NE(barText(), "");
}

}  // namespace
