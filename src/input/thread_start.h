#pragma once
// Threads whose start and end run outside this module's image, for a long-lived thread that holds no
// reference on the module: the detach that unloads it can then learn, without the loader lock, that
// the thread has left our code, and can call off a thread that hasn't yet begun it. A thread set off
// this way begins in a small stub of its own, which takes the thread in (or lets it go, freeing itself,
// when it was called off first), calls the work and hands the thread to SetEvent of its `left` event by
// a jump, so that SetEvent returns straight to the system's thread start.
// Owns each thread's stub and record until finish; uses the patch module for the stub.
// start and finish run on one thread at a time (the UI script, then the detach); the work on its own.
#include <windows.h>

namespace thread_start {

// One thread set off by start; all null when none.
struct Thread {
    HANDLE handle = nullptr;
    HANDLE left = nullptr;  // set once the thread has left our code for good
    void* record = nullptr;
    void* stub = nullptr;
};

// How finish found the thread.
enum class Finished {
    kLeft,       // it ran its work and left our code; everything of it is given back
    kCalledOff,  // it had not begun: it never will, and frees its stub and record itself
    kStillIn,    // it is still in our code after the wait: everything of it is kept
};

// Sets work off on a thread of its own; false (nothing started or kept) when it couldn't be.
bool start(void (*work)(), Thread& out);
// Waits at most waitMs for the thread to leave our code, calling it off first when it hasn't begun,
// and gives back what it used unless it is still in (then `thread` stays as it was).
Finished finish(Thread& thread, DWORD waitMs);

}  // namespace thread_start
