#pragma once
// The NEW badges: which pages and rows of this minor version the user has not seen yet, and the
// seen set that remembers the rest across runs (settings.ini's new_seen). A new minor version
// starts with nothing seen. UI script only.
#include <cstdint>
#include <string>

#include "ui/menu.h"

namespace badges {

// The base version of a version text: cut before its second dot (before its first '-' when it
// has fewer dots), with ".0" appended: "0.11.1-alpha" gives "0.11.0".
std::string baseVersionOf(const char* version);
// The running program's base version, worked out once.
const std::string& baseVersion();
// Whether a version tag counts as new: patch level 0 or 1 of the running minor version, not dismissed.
bool isNewTag(const char* tag);
// The seen hash of a page: "page|" and its key (id, or title when the id is empty).
uint32_t pageSeenHash(int page);
// The seen hash of a row: the page key, "|", and the row's key (its label when the key is empty).
uint32_t rowSeenHash(int page, const menu::Row& row);
// The hash that, once seen, dismisses every tag of one patch level of this minor version.
uint32_t dismissHash(int level);
// The page's own tag is new and unseen, with badges on.
bool pageIsNew(int page);
// The row's tag is new and unseen, with badges on.
bool rowIsNew(int page, const menu::Row& row);
// The page, or a page it links to, holds something new; cached, so drawing may ask every frame.
bool pageHasNew(int page);
// How many new pages and rows are unseen; 0 with badges off. Worked out at most once a second.
int countNew();
// Adds one hash to the seen set.
void markSeen(uint32_t hash);
// Whether the hash is in the seen set.
bool isSeen(uint32_t hash);
// Every tag of this minor version marked seen, also of pages registered later or never built.
void markAllSeen();
// The new_seen text: the base version, ":", and the hashes as "%08x" joined by ",".
std::string seenToText();
// Replaces the seen set with a new_seen text; a text of another base version leaves it empty.
void seenFromText(const std::string& text);
// Works out again which patch levels are dismissed, from the seen set.
void updateDismissed();
// Something was added to the seen set since the last clearSeenChanged: it wants saving.
bool seenChanged();
// The seen set was handed to the settings file.
void clearSeenChanged();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetBadgesState();

}  // namespace badges
