#include "wardrobe/story_outfits.h"

#include "core/jobs.h"

namespace story_outfits {

namespace {

// The counter is the two scripts', which never run at once: requests move it on the UI script, jobs
// read it on the worker script.
struct State {
    int outfitPickCount = 0;
};
State state;

}  // namespace

bool queuePick(const std::string& jobName, std::function<void(int ticket)> work) {
    const int ticket = state.outfitPickCount + 1;
    if (!jobs::queue(jobName.c_str(), [work = std::move(work), ticket] { work(ticket); })) return false;
    state.outfitPickCount = ticket;
    return true;
}

bool isNewestPick(int ticket) { return ticket == state.outfitPickCount; }

void resetState() { state = State{}; }

}  // namespace story_outfits
