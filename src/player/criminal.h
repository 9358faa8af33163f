#pragma once
// Jason's and Lucia's criminal profile: the Criminal Profile page (the profile and score the game has
// for each, a profile or an exact score set through the game's natives, and a lock that puts the
// game's own changes back within a second), and the per-frame step that carries the locks.
//
// Owns each character's row values and lock, the "Now" texts' caches, the lock check's deadline and
// whether the game has the five natives (asked once).
// Uses game/natives/records.h for the natives, ui/menu.h for the page, core/ for the clock, the log
// and notifications.
// Runs on the UI script: tick is a step of its frame, the rest runs from the page's rows.
#include <string>

namespace criminal {

constexpr int kJason = 0;
constexpr int kLucia = 1;
// Profiles by index; Irredeemable is the game's condition, not a score.
constexpr int kProfessional = 0;
constexpr int kHardened = 1;
constexpr int kViolent = 2;
constexpr int kPsycho = 3;
constexpr int kIrredeemable = 4;

// Registers the page "Criminal Profile" and returns its id; the Jason & Lucia page links it.
int buildPage();
// Per-frame step: once a second, while a character is locked, puts a moved condition or score back.
void tick(double now);
// The profile index the game has for the character now.
int profileOf(int character);
// The profile a condition, a profile value and a score give, the way the game reads them.
int profileFrom(int condition, int profileValue, float score);
// The game has the five natives (asked once).
bool available();

// ---- the rows' operations ----
// "%s (%.0f)" of the profile and score, "?" for a score that isn't a number, "" without the natives;
// read again at most every half second.
std::string nowText(int character);
// Sets the profile (Irredeemable through the condition, the others through their score), reads it
// back, logs and notifies.
void applyProfile(int character, int profile);
// The Score row's change: the row's score, leaving Irredeemable.
void scoreChanged(int character);
// The lock row's change: going on holds what the game has now.
void lockChanged(int character);
// While locked, what the game has now becomes what the lock holds.
void rememberLock(int character);

// ---- the natives, by character index ----
float score(int character);
// Clamped to -100..10 first.
void setScore(int character, float value);
void setCondition(int character, int condition);

// The rows' storage of a character (the Profile list, the Score row, the lock switch).
int* profileIndex(int character);
float* scoreValue(int character);
bool* lockFlag(int character);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace criminal
