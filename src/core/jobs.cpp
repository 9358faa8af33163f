#include "core/jobs.h"

#include <deque>
#include <exception>

#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"

namespace {

constexpr size_t kMaxWaiting = 32;

// Touched only by the two scripts, which RiriVode never runs at the same moment.
std::deque<jobs::Job> waiting;
std::string running;
bool jobRunning = false;
bool workerStarted = false;

void runOne(jobs::Job job) {
    running = job.name;
    jobRunning = true;
    // Nothing may unwind into the hook: an empty callable would throw std::bad_function_call, and a
    // job that throws must not take the worker script down with it.
    try {
        if (job.work) job.work();
    } catch (const std::exception& e) {
        util::log("jobs: %s stopped on an error: %s", job.name.c_str(), e.what());
    } catch (...) {
        util::log("jobs: %s stopped on an error", job.name.c_str());
    }
    jobRunning = false;
    running.clear();
}

}  // namespace

namespace jobs {

bool queue(const char* name, std::function<void()> work) {
    if (waiting.size() >= kMaxWaiting) {
        util::notify("Busy: %s is still running", i18n::translate(running.empty() ? "a job" : running).c_str());
        return false;
    }
    waiting.push_back(Job{name ? name : "job", std::move(work)});
    return true;
}

bool busy() { return jobRunning || !waiting.empty(); }

const char* runningName() { return running.c_str(); }

const char* nextName() { return waiting.empty() ? "" : waiting.front().name.c_str(); }

size_t queuedCount() { return waiting.size(); }

void workerScript() {
    if (workerStarted) {
        util::log("worker script started a second time in this copy: the second one stops");
        return;
    }
    workerStarted = true;
    for (;;) {
        if (!waiting.empty()) {
            Job job = std::move(waiting.front());
            waiting.pop_front();
            runOne(std::move(job));
        }
        scriptWait(0);
    }
}

}  // namespace jobs
