#pragma once
// Noclip: flies the player's vehicle, or the player ped on foot, through anything. The flown entity is
// frozen, without collision, invincible and see-through, and moved every frame along the way the game
// camera looks, by keys or a pad; switched off, it is let go right where it is and keeps its
// invincibility until it has landed, for at most 8 s. It never flies while the freecam runs. Its rows
// sit on the Player's Movement page; the switch isn't remembered, and a copy loaded after a hot reload
// during noclip makes the player and the vehicle solid, visible and mortal again.
//
// Owns the switch, what is flown, the releases still waiting (one per released entity), the speed and
// transparency settings (settings.ini noclip_speed, noclip_transparency) and state.ini's noclip_active.
// Uses the entity natives (game/natives/entity.h) and the gameplay camera's rotation, the freecam's
// travel flag (game/travel_flags.h), the player's God Mode and Freeze Player switches, the keys, the
// pads and keeping input from the game, the menu's rows, hotkeys and drawing, the settings store, the
// log and notifications.
// Runs on the UI script only: tick and drawHud are its steps, addRows and the rows' actions run there,
// switchOff from Turn Everything Off and unloading, recoverAfterUnload from its first frame with a ped.
#include "core/types.h"

namespace menu {
struct Menu;
}

namespace noclip {

// ---- the pure rules of a flight ----
// A stick's share of its travel, 0 while it is within the dead zone (below 0.18 of full travel).
float stickShare(int value);
// Metres a frame's move covers: 10 m/s times the speed setting, Shift x4, Alt x0.25.
float stepMetres(float speed, bool fast, bool slow, float frameSeconds);
// Where the entity is to be after a move of step metres by the inputs (each already within -1..1):
// forward along the camera's yaw and pitch, right along its yaw on the level, up straight up.
Vec3 movedTarget(const Vec3& wanted, float yawRadians, float pitchRadians, float forward, float right, float up,
                 float step);
// The alpha a see-through percentage gives (60: 102, 100: 0); for 0 the game's own alpha is put back.
int alphaFor(int transparency);
// When a release made at `releasedAt` may last at the latest.
double releaseDeadline(double releasedAt);
// A released entity keeps its invincibility: it still exists, the game says it is in the air and the
// deadline hasn't come.
bool releaseHolds(bool exists, bool inAir, double now, double until);
// What the hotkey makes of the switch, and what it tells.
enum class HotkeyNote { None, FreecamFirst, On, Off };
struct HotkeyOutcome {
    bool wanted = false;
    HotkeyNote note = HotkeyNote::None;
};
HotkeyOutcome hotkeyFlip(bool wanted, bool freecamOn);

// ---- the steps ----
// The UI script's per-frame step "noclip::tick" with the player's ped as the frame asked for it: the
// hotkey, the release waits, start and stop, the swap when the player gets in or out, and the move.
void tick(double now, float frameSeconds, const Entity& ped);
// The drawing step "noclip::drawHud": the HUD bar while flying, with the menu closed and the HUD shown.
void drawHud();
// Noclip moves an entity now: what answers game/travel_flags.h's noclip::isActive.
bool flying();
// Adds the Noclip, Noclip Speed and Noclip Transparency rows to the page and returns it.
menu::Menu& addRows(menu::Menu& page);
// The switch off and, while flying, the entity let go and state.ini told: Turn Everything Off's and
// unloading's.
void switchOff();
// The releases still waiting end now, their invincibility taken back (God Mode's own kept): unloading's,
// since an unloaded copy's frames no longer run the wait.
void endReleases();
// Once, on the first frame with a player ped: when state.ini says a copy before flew, the player and
// the vehicle are let go, solid, visible and mortal again.
void recoverAfterUnload();

// ---- the settings and the runtime state ----
// Reads noclip_speed and noclip_transparency once while the plug-in stays loaded, clamped.
void loadSettings();
// Writes both to settings.ini (without a header line).
void saveSettings();
// state.ini's noclip_active, 1 or 0: 1 from the start of a flight until its last release has ended.
void writeState(bool active);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace noclip
