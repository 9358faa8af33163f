#pragma once
// Giving back what a bound feature wrote into the game's memory: one 32-bit word at a time, written
// back only while it still holds what the feature wrote (and its holder still shows its fingerprint),
// through the page test and the guarded store whatever state the feature's binding is in, and, when
// the game refuses it just then (a page made read-only or freed), kept and tried again on every frame
// until it holds or the plug-in unloads.
//
// Owns the give-backs that wait for a later frame, with their tries.
// Uses guarded game memory (game/memory.h) for every read and data store, the code patching module
// (game/patch.h) for a word of game code, core/log.h for the one line each give-back that doesn't hold
// at once is told in.
// Runs on the UI script (retry, unload) and in worker jobs (the lab's), which take the frame in turn;
// finish also at the library's detach, under the loader lock.
#include <cstdint>
#include <functional>
#include <string>

namespace give_back {

// One word a feature changed: where, what was there before its first write and what it wrote last.
struct Word {
    const char* owner = "";  // the module's word in the log ("weather")
    std::string name;        // what the word is, in the log ("the snow level")
    uint32_t* address = nullptr;
    uint32_t original = 0;  // written back
    uint32_t written = 0;   // a word holding anything else but the original is no longer the feature's
    bool code = false;      // game code (its protection changed for the store), else data (its page tested)
    // What holds the word still shows its fingerprint; null: nothing to check. A changed fingerprint
    // refuses the give-back for good, in the log with `fingerprintLost`.
    std::function<bool()> fingerprint;
    const char* fingerprintLost = "";
};

// The word with its owner, name, place and the two values; no fingerprint, data unless set after.
Word word(const char* owner, std::string name, uint32_t* address, uint32_t original, uint32_t written);

enum class Result {
    Given,    // the word holds the original (written back now, or found so)
    Left,     // no longer the feature's (another value, or a changed fingerprint): left as it is, logged
    Waiting,  // refused just now: kept and tried again on every frame, logged once
};

// Gives the word back now; refused, it waits (one log line). A word already waiting is replaced.
Result giveBack(const Word& word);
// The feature writes the word again: a give-back of it that waits is dropped and its original handed
// to *original, so the feature gives back the value from before its first write; false when none waits.
bool reclaim(const uint32_t* address, uint32_t* original);
// True while a give-back of the word waits.
bool isWaiting(const uint32_t* address);
// Every frame: each waiting give-back tried once more; one log line when one holds or is left.
void retry();
// Unloading: a last try of each waiting give-back, each still refused told in the log and dropped.
void finish();

// Forgets every waiting give-back (each test starts from it).
void resetState();

}  // namespace give_back
