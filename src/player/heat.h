#pragma once
// Heat and the police records: after a chase the game keeps records of the search (the red stars
// under the minimap) and of what the police know of the player (the clothing, appearance and vehicle
// icons). This module finds them by a search of the game's private memory that runs as a worker job,
// keeps the addresses it found while they validate, ends the search (Clear Heat) and wipes or gives
// back the identification (Clear Identification and the three icon switches). Build 1.0.2.1 only, by
// RiriVode's word.
//
// Owns its binding (game/image_binding.h's record, decided by RiriVode's word for the build), the
// known records with what was wiped from them, the three icon switches, the search's flags, the
// re-validation deadline and the buffer every record is copied into.
// Uses 1.0.2.1's table (builds/build_table.h) for the record's numbers, VirtualQuery, the fault guard (core/guard.h) for every read and every compare-exchange,
// core/jobs.h for the search's job and RiriVode's scriptWait to give the frame back while it searches,
// core/ for the clock, the log and notifications.
// Runs on the UI script (the rows' actions, tick, levelText) and on the worker script (the two job
// bodies, which give the frame back every 4 ms); the search-running and re-apply flags hand the
// known records over between the two, which never run at once. The game's threads may change the
// records at any time: every write is a locked 32-bit compare-exchange.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/guard.h"

namespace heat {

// Where the search looks: committed private read-write memory in this range.
constexpr uint64_t kSearchFrom = guard::kLowestAddress;
constexpr uint64_t kSearchEnd = 0x200000000ULL;
constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kHitsPerChunk = 64;
constexpr int kMostRecords = 32;

// One wipeable range of a record, by byte offsets, with the words the wipe took.
struct IdentRange {
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t remembered[8] = {};
    bool wiped = false;
};

// A record the search found: its address, then its appearance, clothing and vehicle ranges, and
// whether its last recheck failed.
struct KnownRecord {
    uint64_t address = 0;
    IdentRange ranges[3];
    bool missed = false;
};

// ---- the Heat page ----
bool* clothingIconSwitch();
bool* appearanceIconSwitch();
bool* vehicleIconSwitch();
// The icon toggles' change action.
void iconSwitchChanged();
// Clear Identification: the three switches off, applied.
void clearIdentification();
// Clear Heat: the search's kind hash of every record cleared, through a job.
void clearHeat();
// "..." while a search runs, else the highest heat level known "%d", or "-".
std::string levelText();
// Per-frame step: once a second, while records are known and no search runs, drops those that can't
// be read or failed two rechecks in a row (and with the last one, every switch goes back on); one
// that passes again after a failed recheck gets the switches as they stand.
void tick(double now);

// ---- the parts, for the jobs and the tests ----
// The record at the address with the build's three ranges, nothing wiped yet.
KnownRecord knownRecord(uint64_t address);
// The heat level (1..6) of a 216-byte copy of a record, 0 when it is no police record.
int copyLevel(const void* copy);
// The heat level of the record at the address (copied inside the guard), 0 when it is none.
int recordLevel(const void* record);
// The offsets of the kind hash and type hash pairs at 8-byte steps of the chunk, at most maxHits;
// -1 on a fault.
int scanChunk(const uint32_t* words, size_t bytes, uint32_t* hitOffsets, size_t maxHits);
// Whether the search reads the region VirtualQuery described: committed private memory the game can
// write (read-write or execute-read-write), neither no-access nor a guard page. Image and mapped pages
// are left out even where written, so the search never reads the game's own image.
bool searchableRegion(const MEMORY_BASIC_INFORMATION& region);
// Searches the game's memory for up to max records, giving the frame back every 4 ms; only inside a
// worker job.
int findRecords(void** out, int max);
// A locked 32-bit compare-exchange inside the guard; false when the word held another value or faulted.
bool compareExchange32(uint32_t* at, uint32_t expected, uint32_t desired);
// Wipes the range's non-zero words to 0, remembering them; gives back only words still 0.
void wipeRange(uint32_t* record, IdentRange& range);
void restoreRange(uint32_t* record, IdentRange& range);
// The known records (the tests read them).
size_t knownCount();
// A search for records is running (the tests wait for it).
bool searchRunning();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace heat
