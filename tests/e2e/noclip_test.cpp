// Noclip in the real plug-in, driven with keys: flying on foot and in a car along the camera's yaw
// and pitch, following a teleport, the switch off letting the player fall and land with every flag
// it set taken back, the swap when the player gets into a car, two cars released one after the
// other both losing their invincibility, Unload ending a release that still waits, a hot reload in
// mid-flight or during a release giving the player and the car back, Super Jump standing aside while
// noclip flies, the settings rows and death ending the flight, and the HUD bar in the drawn frame
// until Turn Everything Off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr DWORD kNoclipKey = VK_F8;
constexpr int kFramesPerSecond = 60;
constexpr float kGround = 30.0f;
constexpr ModelKey kCarModel = 0x1000000000000C01ULL;
constexpr int kSeeThrough = 102;  // the alpha of the default 60% transparency
constexpr int kGameAlpha = -1;
const std::string kSettings = "noclip_key=F8\n";
constexpr char kHudText[] =
    "NOCLIP   speed 1.0x   |   WASD move  Space/Ctrl up/down  Shift fast  Alt slow  F8 exit";

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;
HMODULE plugin = nullptr;

void start(const char* name, const std::string& moreSettings = "") {
    folder = session::prepare(name);
    // The game's own scripts take the player's invincibility off now and then: kept out, so that what
    // noclip takes back is noclip's doing.
    sim_setGodModeReset(0);
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", kSettings + moreSettings);
    plugin = session::start(folder);
    ASSERT_NE(plugin, nullptr);
}

using session::choose;

// The Noclip row flipped on the Movement page, and the menu closed.
void flipNoclipRow() {
    session::openPage({"Player", "Movement", "Noclip"});
    keypress::tap(kKeys, kMenuKey);
}

void unloadFromTheMenu() { session::openPage({"Settings", "Advanced", "Unload Quorvane"}); }

using session::hold;

void lookAt(float pitchDegrees, float yawDegrees) {
    const Vec3 rotation{pitchDegrees, 0, yawDegrees, 0};
    sim_setCamera(nullptr, &rotation);
}

using session::positionOf;

void place(const Entity& entity, float x, float y, float z) {
    const Vec3 at{x, y, z, 0};
    sim_setEntityPosition(entity, &at);
}

bool invincible(const Entity& entity) {
    SimBodyState state{};
    sim_bodyState(entity, &state);
    return (state.flags & SIM_INVINCIBLE) != 0;
}

// What the game says of a vehicle's being in the air: the sim's vehicles don't fall by themselves.
void setInAir(const Entity& entity, bool inAir) {
    SimBodyState state{};
    sim_bodyState(entity, &state);
    state.flags = inAir ? state.flags | SIM_IN_AIR : state.flags & ~static_cast<uint32_t>(SIM_IN_AIR);
    sim_setBodyState(entity, &state);
}

// What noclip holds an entity with, and what it gives back.
struct Held {
    int frozen, collision, alpha;
    bool invincible;
};
Held heldOf(const Entity& entity) {
    return Held{sim_entityFrozen(entity), sim_entityCollision(entity), sim_entityAlpha(entity), invincible(entity)};
}
void expectFlown(const Entity& entity, const char* what) {
    const Held held = heldOf(entity);
    EXPECT_EQ(held.frozen, 1) << what;
    EXPECT_EQ(held.collision, 0) << what;
    EXPECT_EQ(held.alpha, kSeeThrough) << what;
    EXPECT_TRUE(held.invincible) << what;
}
void expectAsBefore(const Entity& entity, const char* what) {
    const Held held = heldOf(entity);
    EXPECT_EQ(held.frozen, 0) << what;
    EXPECT_EQ(held.collision, 1) << what;
    EXPECT_EQ(held.alpha, kGameAlpha) << what;
    EXPECT_FALSE(held.invincible) << what;
}

Entity addCar(float x, float y) {
    sim_addModel(kCarModel, SIM_VEHICLE, 0, 0);
    const Vec3 at{x, y, kGround, 0};
    return sim_addEntity(SIM_VEHICLE, kCarModel, &at, 0);
}

int notified(const char* text) {
    int count = 0;
    for (const std::string& shown : session::notifications()) count += shown == text;
    return count;
}

// The player in the driver's seat of a new car beside the starting spot.
Entity seatedInNewCar() {
    const Entity car = addCar(5, 0);
    EXPECT_EQ(sim_setPedInVehicle(sim_playerPed(), car, -1), 1);
    sim_runFrames(2);
    return car;
}

// Noclip on with the player in the car, and off again while the game says the car is in the air.
void releaseInMidAir(const Entity& car) {
    keypress::tap(kKeys, kNoclipKey);
    setInAir(car, true);
    keypress::tap(kKeys, kNoclipKey);
}

std::string stateFile() { return session::readFile(folder, L"mods\\Quorvane\\state.ini"); }

// Whether the last frame drew a text that begins with this one.
bool drawnStartingWith(const std::string& text) {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* item = sim_draw(i);
        if (item->kind == SIM_DRAW_TEXT && std::string(item->text).rfind(text, 0) == 0) return true;
    }
    return false;
}

bool hudBarDrawn() {
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* item = sim_draw(i);
        if (item->kind == SIM_DRAW_TEXT && std::string(item->text) == kHudText) return true;
    }
    return false;
}

void expectNear(const Vec3& at, float x, float y, float z, const char* what) {
    EXPECT_NEAR(at.x, x, 0.05f) << what;
    EXPECT_NEAR(at.y, y, 0.05f) << what;
    EXPECT_NEAR(at.z, z, 0.05f) << what;
}

TEST(Noclip, OnFootFliesAlongTheCameraThenFallsAndLandsAsBefore) {
    start("noclip-on-foot");
    const Entity ped = sim_playerPed();
    sim_setPedKinematic(ped, 1);
    place(ped, 0, 0, kGround);
    sim_runFrames(2);
    lookAt(30, 90);  // 30 degrees up, facing -x
    flipNoclipRow();
    expectFlown(ped, "flying on foot");
    EXPECT_NE(stateFile().find("noclip_active=1"), std::string::npos) << stateFile();

    // One second of W: 10 m along the camera, 8.66 m towards -x and 5 m up.
    hold({'W'}, kFramesPerSecond);
    expectNear(positionOf(ped), -8.660f, 0, kGround + 5, "after W");
    EXPECT_GE(sim_findLog("noclip: moving: wanted ", 0), 0);
    expectFlown(ped, "still flying");

    // Moved away by something else (a teleport): the flight goes on from there. Shift is x4, up is up.
    place(ped, 100, 100, kGround + 5);
    sim_runFrames(1);
    hold({VK_SHIFT, VK_SPACE}, kFramesPerSecond / 2);
    expectNear(positionOf(ped), 100, 100, kGround + 25, "Shift and Space");

    // Off in mid-air: let go, it falls, it stays invincible until it has landed.
    keypress::tap(kKeys, kNoclipKey);
    EXPECT_EQ(sim_entityFrozen(ped), 0);
    EXPECT_EQ(sim_entityCollision(ped), 1);
    EXPECT_EQ(sim_entityAlpha(ped), kGameAlpha);
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_GT(positionOf(ped).z, kGround + 1) << "still falling";
    EXPECT_TRUE(invincible(ped));
    EXPECT_NE(stateFile().find("noclip_active=1"), std::string::npos) << "a release still waits";
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_NEAR(positionOf(ped).z, kGround, 0.01f);
    expectAsBefore(ped, "landed");
    EXPECT_NE(stateFile().find("noclip_active=0"), std::string::npos) << stateFile();
    EXPECT_EQ(notified("Noclip on"), 0) << "the row says nothing";
    EXPECT_EQ(notified("Noclip off"), 1);
}

TEST(Noclip, InACarTheCarFliesWithThePlayerAndBothComeBack) {
    start("noclip-car");
    const Entity ped = sim_playerPed();
    const Entity car = addCar(10, 10);
    ASSERT_EQ(sim_setPedInVehicle(ped, car, -1), 1);
    sim_runFrames(2);
    lookAt(0, 0);
    keypress::tap(kKeys, kNoclipKey);
    expectFlown(car, "the car");
    EXPECT_EQ(sim_entityAlpha(ped), kSeeThrough);
    EXPECT_TRUE(invincible(ped));
    EXPECT_EQ(sim_entityCollision(ped), 1) << "the rider's own collision isn't noclip's";

    hold({'W', 'D'}, kFramesPerSecond);
    expectNear(positionOf(car), 20, 20, kGround, "W and D");
    expectNear(positionOf(ped), 20, 20, kGround, "the rider with it");
    EXPECT_EQ(sim_pedVehicle(ped), car);

    // Keys and a pad pushed all the way together: each axis is held to its full share.
    PadReport pad{};
    pad.thumbLX = pad.thumbLY = 32767;
    pad.rightTrigger = 255;
    sim_setPad(&pad, 1);
    for (const DWORD vk : {DWORD{'W'}, DWORD{'D'}, DWORD{VK_SPACE}}) sim_keyDown(vk);
    sim_runFrames(kFramesPerSecond);
    const PadReport resting{};
    sim_setPad(&resting, 0);
    for (const DWORD vk : {DWORD{'W'}, DWORD{'D'}, DWORD{VK_SPACE}}) sim_keyUp(vk);
    sim_runFrames(1);
    expectNear(positionOf(car), 30, 30, kGround + 10, "keys and pad");
    place(car, 20, 20, kGround);
    sim_runFrames(1);

    keypress::tap(kKeys, kNoclipKey);
    sim_runFrames(2);
    expectAsBefore(car, "the car");
    EXPECT_EQ(sim_entityAlpha(ped), kGameAlpha);
    EXPECT_FALSE(invincible(ped));
    EXPECT_EQ(notified("Noclip on"), 1);
    EXPECT_EQ(notified("Noclip off"), 1);
}

// The player's own God Mode and Freeze Player are theirs: noclip's release takes neither away, not
// even for a frame.
TEST(Noclip, GodModeAndFreezePlayerOutlastTheFlight) {
    start("noclip-effects");
    const Entity ped = sim_playerPed();
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("God Mode");
    choose("Movement");
    choose("Freeze Player");
    keypress::tap(kKeys, kMenuKey);
    sim_runFrames(kFramesPerSecond);
    keypress::tap(kKeys, kNoclipKey);
    sim_runFrames(kFramesPerSecond / 2);
    keypress::tap(kKeys, kNoclipKey);
    int thawed = 0;
    int mortal = 0;
    for (int frame = 0; frame < kFramesPerSecond; ++frame) {
        thawed += sim_entityFrozen(ped) == 0;
        mortal += !invincible(ped);
        sim_runFrames(1);
    }
    EXPECT_EQ(thawed, 0);
    EXPECT_EQ(mortal, 0);
    EXPECT_NE(stateFile().find("noclip_active=0"), std::string::npos) << stateFile();
}

TEST(Noclip, GettingIntoACarSwapsTheFlownEntity) {
    start("noclip-swap");
    const Entity ped = sim_playerPed();
    const Entity car = addCar(5, 0);
    lookAt(0, 0);
    keypress::tap(kKeys, kNoclipKey);
    expectFlown(ped, "on foot");
    ASSERT_EQ(sim_setPedInVehicle(ped, car, -1), 1);
    sim_runFrames(2);
    expectFlown(car, "the car after getting in");
    EXPECT_EQ(sim_entityFrozen(ped), 0);
    EXPECT_EQ(sim_entityCollision(ped), 1);
    EXPECT_EQ(sim_entityAlpha(ped), kSeeThrough) << "the rider is see-through with its car";
    EXPECT_TRUE(invincible(ped));
    EXPECT_NE(stateFile().find("noclip_active=1"), std::string::npos);

    const Vec3 before = positionOf(car);
    hold({'W'}, kFramesPerSecond);
    expectNear(positionOf(car), before.x, before.y + 10, before.z, "the car flies");
    keypress::tap(kKeys, kNoclipKey);
    sim_runFrames(2);
    expectAsBefore(car, "the car");
    expectAsBefore(ped, "the player");
}

// Flying in car A, out of it in mid-air and into car B before A has landed: each release waits for
// its own entity, so A loses its invincibility once it lands, and B once it is let go.
TEST(Noclip, TwoCarsReleasedOneAfterTheOtherBothLoseTheirInvincibility) {
    start("noclip-two-cars");
    const Entity ped = sim_playerPed();
    const Entity carA = addCar(5, 0);
    const Entity carB = addCar(-5, 0);
    ASSERT_EQ(sim_setPedInVehicle(ped, carA, -1), 1);
    sim_runFrames(2);
    keypress::tap(kKeys, kNoclipKey);
    expectFlown(carA, "car A");
    setInAir(carA, true);
    ASSERT_EQ(sim_setPedInVehicle(ped, Entity{}, -1), 1);
    sim_runFrames(2);
    expectFlown(ped, "on foot between the cars");
    ASSERT_EQ(sim_setPedInVehicle(ped, carB, -1), 1);
    sim_runFrames(2);
    expectFlown(carB, "car B");
    EXPECT_TRUE(invincible(ped)) << "riding in B, the player is noclip's again";
    EXPECT_TRUE(invincible(carA)) << "A hasn't landed yet";
    setInAir(carA, false);
    sim_runFrames(2);
    expectAsBefore(carA, "car A landed");
    expectFlown(carB, "car B still flying");
    keypress::tap(kKeys, kNoclipKey);
    sim_runFrames(2);
    expectAsBefore(carB, "car B let go");
}

// A release that never lands ends after 8 s; unloading ends one at once, since an unloaded copy's
// frames no longer run the wait.
TEST(Noclip, AReleaseEndsAfterEightSecondsOrAtUnload) {
    start("noclip-release-limit");
    const Entity car = seatedInNewCar();
    releaseInMidAir(car);
    sim_runFrames(7 * kFramesPerSecond);
    EXPECT_TRUE(invincible(car)) << "7 s in the air";
    sim_runFrames(kFramesPerSecond + 2);
    EXPECT_FALSE(invincible(car)) << "past 8 s";

    keypress::tap(kKeys, kNoclipKey);
    keypress::tap(kKeys, kNoclipKey);
    EXPECT_TRUE(invincible(car));
    unloadFromTheMenu();
    EXPECT_FALSE(invincible(car)) << "unloaded";
    sim_runFrames(10 * kFramesPerSecond);
    expectAsBefore(car, "after the unload");
}

TEST(Noclip, AHotReloadInMidFlightGivesThePlayerAndTheCarBack) {
    start("noclip-hot-reload");
    const Entity ped = sim_playerPed();
    const Entity car = seatedInNewCar();
    keypress::tap(kKeys, kNoclipKey);
    hold({VK_SPACE}, kFramesPerSecond);
    ASSERT_EQ(sim_unloadPlugin(plugin), 1);
    sim_runFrames(5);
    expectFlown(car, "left as it was by the copy unloaded");
    EXPECT_NE(stateFile().find("noclip_active=1"), std::string::npos);

    plugin = session::start(folder);
    ASSERT_NE(plugin, nullptr);
    expectAsBefore(car, "the car after the reload");
    EXPECT_EQ(sim_entityFrozen(ped), 0);
    EXPECT_EQ(sim_entityCollision(ped), 1);
    EXPECT_EQ(sim_entityAlpha(ped), kGameAlpha);
    EXPECT_FALSE(invincible(ped));
    EXPECT_EQ(session::logCount("recovered after an unload during noclip"), 1);
    EXPECT_NE(stateFile().find("noclip_active=0"), std::string::npos) << stateFile();
    EXPECT_EQ(stateFile().rfind("# Quorvane runtime state (used to recover after a hot reload)\n", 0), 0u);

    // Once per copy: a later frame finds nothing to take back.
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::logCount("recovered after an unload during noclip"), 1);
}

// Switched off in mid-air and reloaded before the car has landed: the copy loaded after it takes the
// invincibility back that the release still held.
TEST(Noclip, AHotReloadWhileAReleaseWaitsTakesItsInvincibilityBack) {
    start("noclip-reload-release");
    const Entity ped = sim_playerPed();
    const Entity car = seatedInNewCar();
    releaseInMidAir(car);
    EXPECT_TRUE(invincible(car));
    ASSERT_EQ(sim_unloadPlugin(plugin), 1);
    EXPECT_NE(stateFile().find("noclip_active=1"), std::string::npos) << stateFile();
    plugin = session::start(folder);
    ASSERT_NE(plugin, nullptr);
    expectAsBefore(car, "the car");
    EXPECT_FALSE(invincible(ped));
    EXPECT_EQ(session::logCount("recovered after an unload during noclip"), 1);
}

// The run and jump controllers leave the flown ped alone: a jump pressed while flying arms no Super
// Jump, and the same jump goes up once noclip has let go.
TEST(Noclip, SuperJumpStandsAsideWhileNoclipFlies) {
    constexpr uint64_t kSetDamageable = 0x46F179E0F2F92ADDULL;  // the jump's protection
    constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ULL;
    start("noclip-super-jump");
    const Entity ped = sim_playerPed();
    sim_setPedKinematic(ped, 1);
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Movement");
    choose("Super Jump");
    keypress::tap(kKeys, kMenuKey);
    keypress::tap(kKeys, kNoclipKey);
    ASSERT_EQ(sim_pedJump(ped), 1);
    const uint64_t protections = sim_nativeCallsOf(kSetDamageable);
    const uint64_t forces = sim_nativeCallsOf(kApplyForce);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetDamageable), protections);
    EXPECT_EQ(sim_nativeCallsOf(kApplyForce), forces);
    keypress::tap(kKeys, kNoclipKey);
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_GT(sim_nativeCallsOf(kSetDamageable), protections) << "the jump goes once noclip is off";
    EXPECT_GT(positionOf(ped).z, kGround + 2);
}

// The speed and transparency rows go to settings.ini as they change and act at once; transparency 0
// flies solid to look at. Death ends the flight and switches noclip off.
TEST(Noclip, TheSettingsRowsActAtOnceAndDeathEndsTheFlight) {
    start("noclip-rows");
    const Entity ped = sim_playerPed();
    lookAt(0, 0);
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Movement");
    choose("Noclip");
    EXPECT_EQ(sim_entityAlpha(ped), kSeeThrough);
    ASSERT_TRUE(session::goToRow(kKeys, "Noclip Speed"));
    keypress::tap(kKeys, VK_RIGHT, 10);
    ASSERT_TRUE(session::goToRow(kKeys, "Noclip Transparency"));
    keypress::tap(kKeys, VK_LEFT, 6);
    EXPECT_EQ(sim_entityAlpha(ped), kGameAlpha) << "0% is solid to look at";
    EXPECT_EQ(sim_entityCollision(ped), 0) << "and still flies through things";
    const std::string settings =
        session::readFileOnceItHolds(folder, L"mods\\Quorvane\\settings.ini", "noclip_transparency=0\n");
    EXPECT_NE(settings.find("noclip_speed=2.0000\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("noclip_transparency=0\n"), std::string::npos) << settings;
    EXPECT_EQ(settings.rfind("noclip_key=F8\n", 0), 0u) << "written without a header line: " << settings;
    keypress::tap(kKeys, kMenuKey);
    const Vec3 before = positionOf(ped);
    hold({'W'}, kFramesPerSecond);
    expectNear(positionOf(ped), before.x, before.y + 20, before.z, "at 2x");

    sim_setPedDead(ped, 1);
    sim_runFrames(2);
    EXPECT_EQ(sim_entityFrozen(ped), 0);
    EXPECT_EQ(sim_entityCollision(ped), 1);
    EXPECT_FALSE(hudBarDrawn());
    sim_setPedDead(ped, 0);
    sim_runFrames(2);
    EXPECT_EQ(sim_entityFrozen(ped), 0) << "the switch went off with the flight";
}

// The freecam and noclip never run at once: the freecam coming on ends the flight, and while it runs
// neither the hotkey nor the row switches noclip on.
TEST(Noclip, NeverFliesWhileTheFreecamRuns) {
    start("noclip-freecam");
    keypress::tap(kKeys, kNoclipKey);
    ASSERT_TRUE(hudBarDrawn());
    keypress::tap(kKeys, kMenuKey);
    choose("Creator & Freecam");
    choose("Detached Freecam");
    keypress::tap(kKeys, VK_BACK, 2);  // closed from the root, so that it opens on the Main Menu again
    EXPECT_EQ(notified("Noclip off: the freecam is on"), 1);
    EXPECT_FALSE(hudBarDrawn());

    keypress::tap(kKeys, kNoclipKey);
    EXPECT_EQ(notified("Turn the freecam off first"), 1);
    EXPECT_EQ(notified("Noclip on"), 1) << "only the first, before the freecam";
    EXPECT_FALSE(hudBarDrawn());

    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Movement");
    choose("Noclip");
    EXPECT_EQ(notified("Turn the freecam off first"), 2);
    EXPECT_EQ(session::drawnValue("Noclip"), "OFF");
    keypress::tap(kKeys, kMenuKey);
    EXPECT_FALSE(hudBarDrawn());
    EXPECT_EQ(notified("Noclip off: the freecam is on"), 1);
}

// Settings typed out of range by hand are clamped when they are read: 10x and 100% at most. The
// Movement page opens on the noclip rows.
TEST(Noclip, SettingsOutOfRangeAreClamped) {
    start("noclip-clamped", "noclip_speed=50\nnoclip_transparency=500\n");
    keypress::tap(kKeys, kNoclipKey);
    EXPECT_TRUE(drawnStartingWith("NOCLIP   speed 10.0x   |"));
    keypress::tap(kKeys, kMenuKey);
    choose("Player");
    choose("Movement");
    EXPECT_TRUE(session::rowSelected("Noclip")) << "the noclip rows come first on the page";
    EXPECT_TRUE(drawnStartingWith("10.0x")) << "the speed row's value";
    EXPECT_TRUE(drawnStartingWith("100%")) << "the transparency row's value";
}

TEST(Noclip, TheHudBarIsDrawnWhileFlyingWithTheMenuClosedUntilEverythingIsTurnedOff) {
    start("noclip-hud");
    sim_runFrames(1);
    EXPECT_FALSE(hudBarDrawn());
    keypress::tap(kKeys, kNoclipKey);
    EXPECT_TRUE(hudBarDrawn());
    // The background and the accent line on its top, both centred, then the text in the middle.
    int bars = 0, accents = 0;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* item = sim_draw(i);
        const bool centredRect = item->kind == SIM_DRAW_RECT && std::fabs(item->y - 0.955f) < 0.002f &&
                                 std::fabs(item->x + item->width / 2 - 0.5f) < 0.002f;
        if (centredRect && item->rgba == 0x0A0713B0) ++bars;
        if (centredRect && item->rgba != 0x0A0713B0 && item->height < 0.004f) ++accents;
        if (item->kind == SIM_DRAW_TEXT && std::string(item->text) == kHudText) {
            EXPECT_NEAR(item->x, 0.5f, 1e-4f);
            EXPECT_NEAR(item->size, 0.0125f, 1e-5f);
            EXPECT_EQ(item->rgba, 0xE9E4F5FFu);
            EXPECT_EQ(item->align, 1);
        }
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(accents, 1);
    keypress::tap(kKeys, kMenuKey);
    EXPECT_FALSE(hudBarDrawn()) << "the menu is open";
    keypress::tap(kKeys, kMenuKey);
    EXPECT_TRUE(hudBarDrawn());

    // Turn Everything Off ends the flight too.
    keypress::tap(kKeys, kMenuKey);
    choose("Settings");
    choose("Turn Everything Off");
    keypress::tap(kKeys, kMenuKey);
    EXPECT_FALSE(hudBarDrawn());
    expectAsBefore(sim_playerPed(), "after Turn Everything Off");
}

}  // namespace
