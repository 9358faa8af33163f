#pragma once
// Jason and Lucia's relationship: the Relationship page (the value and the story's range now, a value
// set past that range with its grade, and a lock that puts the game's changes back), the set's
// read-back a moment later and the lock, both carried by the per-frame step.
//
// Owns the page's value and lock, the set waiting for its read-back, and its binding
// (game/image_binding.h's record): whether the build can set it (asked once) and whether a fault
// switched setting off for the session.
// Uses game/natives/records.h for the natives, the game's relationship record through
// builds/build_table.h's numbers, game/image_binding.h for the image's identity and the fault guard
// (core/guard.h) for every read and write of the record, ui/menu.h for the page, core/ for the clock,
// the log and notifications.
// Runs on the UI script: tick is a step of its frame, the rest runs from the page's rows.
#include <cstdint>
#include <string>

namespace relation {

// The story range as the game's record holds it.
struct Range {
    int32_t upper = 0;
    int32_t lower = 0;
    uint8_t flag = 0;
};

// Registers the page "Relationship" and returns its id; the Jason & Lucia page links it.
int buildPage();
// Per-frame step: a set's read-back 0.25 s after it, and the lock every 2 s.
void tick(double now);
// The value, or -1 without the native.
float read();
// Sets the value (clamped to 0..100) through the widened range; false, with a notification unless
// quiet, when it can't.
bool set(int value, bool quiet);
// The build can set it: build 1.0.2.1 by RiriVode's word, and the three natives.
bool available();
// 0 for 0..20, 1 for 21..60, 2 for 61..85, 3 for 86..100.
int grade(int value);
// A locked value is put back when the value read differs from it by this much or more.
bool movedFromLock(float valueRead, int locked);
// The record's address with its range handed out, 0 when the image isn't 1.0.2.1's or the record
// doesn't read sane.
uint64_t findRecord(Range* range);
// "%.0f (the story allows %d to %d)", "%.0f", "?" or "" (translated); the Jason & Lucia link shows
// linkText.
std::string nowText();
std::string linkText();

// The rows' storage: the value to set and the lock switch.
int* valueToSet();
bool* lockFlag();
// The rows' actions.
void setFromRow();
void lockChanged();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace relation
