/*
 * Restores changed words of game memory and holds on to those that can't be restored yet. attempt
 * judges and tries one word without touching the queue; giveBack queues a refused one, retry goes
 * over the queue again, reclaim takes an entry out, and finish tries each a last time and empties
 * it. The queue has no lock and holds at most one entry per address.
 */
#include "game/give_back.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/log.h"
#include "game/memory.h"
#include "game/patch.h"

namespace {

struct Pending {
    give_back::Word word;
    int tries = 1;
};

// The give-backs that wait, on whichever script called last (the two take the frame in turn).
struct State {
    std::vector<Pending> waiting;
};
State state;

// How one try ended: Given, Left (with the line already logged) or Waiting (with why in *why).
give_back::Result attempt(const give_back::Word& word, const char** why) {
    // Checked before the address is read: once the holder has changed, the value found there
    // proves nothing, even if it equals written.
    if (word.fingerprint && !word.fingerprint()) {
        util::log("%s: %s not given back: %s; left as it is", word.owner, word.name.c_str(), word.fingerprintLost);
        return give_back::Result::Left;
    }
    uint32_t now = 0;
    if (!memory::readValue(reinterpret_cast<uint64_t>(word.address), &now)) {
        *why = "its page can't be read";
        return give_back::Result::Waiting;
    }
    // With original 5 and written 9: 5 found is done already, 9 gets the store, and 7 is another
    // writer's and stays.
    if (now == word.original) return give_back::Result::Given;
    if (now != word.written) {
        util::log("%s: %s was changed since; left as it is", word.owner, word.name.c_str());
        return give_back::Result::Left;
    }
    // Code takes its own path ahead of the writable test, since code pages are normally not
    // writable and would wait forever.
    if (word.code) {
        if (patch::writeCodeWord(word.address, word.original)) return give_back::Result::Given;
        *why = "the code's protection can't be changed";
        return give_back::Result::Waiting;
    }
    if (!memory::isWritableRange(reinterpret_cast<uint64_t>(word.address), sizeof(uint32_t))) {
        *why = "its page isn't writable";
        return give_back::Result::Waiting;
    }
    if (memory::writeU32Guarded(word.address, word.original)) return give_back::Result::Given;
    *why = "the store faulted";
    return give_back::Result::Waiting;
}

std::vector<Pending>::iterator findWaiting(const uint32_t* address) {
    return std::find_if(state.waiting.begin(), state.waiting.end(),
                        [address](const Pending& pending) { return pending.word.address == address; });
}

}  // namespace

namespace give_back {

Word word(const char* owner, std::string name, uint32_t* address, uint32_t original, uint32_t written) {
    Word made;
    made.owner = owner;
    made.name = std::move(name);
    made.address = address;
    made.original = original;
    made.written = written;
    return made;
}

Result giveBack(const Word& word) {
    const auto earlier = findWaiting(word.address);
    // The older entry goes first, or retry could later act on its outdated values.
    if (earlier != state.waiting.end()) state.waiting.erase(earlier);
    const char* why = "";
    const Result result = attempt(word, &why);
    if (result != Result::Waiting) return result;
    util::log("%s: giving back %s was refused (%s); it is tried again every frame until it holds", word.owner,
              word.name.c_str(), why);
    // Copies the word, but owner and fingerprintLost are bare pointers, so their texts must
    // outlive the entry.
    state.waiting.push_back(Pending{word});
    return result;
}

bool reclaim(const uint32_t* address, uint32_t* original) {
    // With 9 written over 5 and the give-back waiting, memory still holds 9; the queued entry is
    // where the 5 survives.
    const auto found = findWaiting(address);
    if (found == state.waiting.end()) return false;
    *original = found->word.original;
    state.waiting.erase(found);
    return true;
}

bool isWaiting(const uint32_t* address) { return findWaiting(address) != state.waiting.end(); }

void retry() {
    for (size_t i = 0; i < state.waiting.size();) {
        Pending& pending = state.waiting[i];
        const char* why = "";
        const Result result = attempt(pending.word, &why);
        if (result == Result::Waiting) {
            ++pending.tries;
            ++i;
            continue;
        }
        // tries starts at 1 for giveBack's own try and doesn't yet count this one, hence the + 1:
        // refused there and once here, then given, logs 3.
        if (result == Result::Given)
            util::log("%s: %s given back after %d tries", pending.word.owner, pending.word.name.c_str(),
                      pending.tries + 1);
        // pending refers into the vector, so the log line has to come before this erase. i stays
        // put, as the next entry moves into its place.
        state.waiting.erase(state.waiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void finish() {
    for (const Pending& pending : state.waiting) {
        const char* why = "";
        // attempt logs a Left itself, so just the other two results are told here.
        const Result result = attempt(pending.word, &why);
        if (result == Result::Given)
            util::log("%s: %s given back at the unload", pending.word.owner, pending.word.name.c_str());
        else if (result == Result::Waiting)
            util::log("%s: %s not given back before the unload (%s)", pending.word.owner, pending.word.name.c_str(),
                      why);
    }
    state.waiting.clear();
}

void resetState() { state = State{}; }

}  // namespace give_back
