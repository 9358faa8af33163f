#include "core/jobs.h"

#include <deque>
#include <exception>

#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"

namespace {

constexpr size_t kMaxWaiting = 32;

// Touched only by the two scripts, which RiriVode never runs at the same moment.
// The jobs waiting their turn.
struct State {
    std::deque<jobs::Job> waiting;
};
State state;
// The worker script's own: the job it is in the middle of, which it clears itself when the job ends,
// and that its loop runs, which it does for the life of the copy; resetState leaves both.
struct Worker {
    std::string running;
    bool jobRunning = false;
    bool workerStarted = false;
};
Worker worker;

void runOne(jobs::Job job) {
    worker.running = job.name;
    worker.jobRunning = true;
    // Nothing may unwind into the hook: an empty callable would throw std::bad_function_call, and a
    // job that throws must not take the worker script down with it.
    try {
        if (job.work) job.work();
    } catch (const std::exception& e) {
        util::log("jobs: %s stopped on an error: %s", job.name.c_str(), e.what());
    } catch (...) {
        util::log("jobs: %s stopped on an error", job.name.c_str());
    }
    worker.jobRunning = false;
    worker.running.clear();
}

}  // namespace

namespace jobs {

bool queue(const char* name, std::function<void()> work) {
    if (state.waiting.size() >= kMaxWaiting) {
        util::notify("Busy: %s is still running",
                     i18n::translate(worker.running.empty() ? "a job" : worker.running).c_str());
        return false;
    }
    state.waiting.push_back(Job{name ? name : "job", std::move(work)});
    return true;
}

bool busy() { return worker.jobRunning || !state.waiting.empty(); }

const char* runningName() { return worker.running.c_str(); }

const char* nextName() { return state.waiting.empty() ? "" : state.waiting.front().name.c_str(); }

size_t queuedCount() { return state.waiting.size(); }

void resetState() { state = State{}; }

void workerScript() {
    if (worker.workerStarted) {
        util::log("worker script started a second time in this copy: the second one stops");
        return;
    }
    worker.workerStarted = true;
    for (;;) {
        if (!state.waiting.empty()) {
            Job job = std::move(state.waiting.front());
            state.waiting.pop_front();
            runOne(std::move(job));
        }
        scriptWait(0);
    }
}

}  // namespace jobs
