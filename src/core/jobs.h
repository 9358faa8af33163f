#pragma once
// The worker script: long work that waits for the game over several frames runs here as named jobs,
// one at a time, first in first out, while the UI script keeps drawing.
#include <cstddef>
#include <functional>
#include <string>

namespace jobs {

struct Job {
    std::string name;  // a user text in English ("Teleporting"); "job" when none was given
    std::function<void()> work;
};

// Appends a job; false (with the "Busy" notification) when 32 already wait. The work is taken
// either way: a refused job's work is destroyed without running.
bool queue(const char* name, std::function<void()> work);
// A job runs or at least one waits.
bool busy();
// The running job's name, "" when none runs.
const char* runningName();
// The name of the job that runs next, "" when none waits.
const char* nextName();
// Jobs waiting behind the running one.
size_t queuedCount();
// Forgets everything this module learned or was handed since load (each test starts from it): the
// waiting jobs are dropped unrun, while a job the worker script is in the middle of finishes there.
void resetState();
// The worker script registered with RiriVode at attach.
void workerScript();

}  // namespace jobs
