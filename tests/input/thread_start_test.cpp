// Threads set off outside the module's image: one that begins runs its work and sets its `left`
// event, and everything of it goes; one called off before it began, as the detach finds a thread
// held at its start by the loader lock the detach holds, never runs the work and frees its own stub.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "input/thread_start.h"

namespace {

std::atomic<int> workRuns{0};

void countRun() { ++workRuns; }

using LockLoader = LONG(NTAPI*)(ULONG flags, ULONG* state, ULONG_PTR* cookie);
using UnlockLoader = LONG(NTAPI*)(ULONG flags, ULONG_PTR cookie);

template <typename Function>
Function ntdll(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

bool isFreed(const void* at) {
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(at, &info, sizeof info) == sizeof info && info.State == MEM_FREE;
}

HANDLE waitable(HANDLE thread) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0);
    return copy;
}

TEST(ThreadStart, ABegunThreadRunsItsWorkSetsLeftAndEverythingOfItGoes) {
    workRuns = 0;
    thread_start::Thread thread;
    ASSERT_TRUE(thread_start::start(countRun, thread));
    const void* stub = thread.stub;
    const void* record = thread.record;
    const HANDLE ends = waitable(thread.handle);
    for (int i = 0; i < 5000 && workRuns.load() == 0; ++i) SleepEx(1, FALSE);
    EXPECT_EQ(thread_start::finish(thread, 5000), thread_start::Finished::kLeft);
    EXPECT_EQ(workRuns.load(), 1);
    EXPECT_EQ(thread.handle, nullptr);
    EXPECT_TRUE(isFreed(stub));
    EXPECT_TRUE(isFreed(record));
    EXPECT_EQ(WaitForSingleObject(ends, 5000), WAIT_OBJECT_0);
    CloseHandle(ends);
}

TEST(ThreadStart, AThreadCalledOffBeforeItBeganNeverRunsTheWorkAndFreesItsOwnStub) {
    const auto lock = ntdll<LockLoader>("LdrLockLoaderLock");
    const auto unlock = ntdll<UnlockLoader>("LdrUnlockLoaderLock");
    ASSERT_TRUE(lock && unlock);
    workRuns = 0;
    ULONG_PTR cookie = 0;
    ASSERT_EQ(lock(0, nullptr, &cookie), 0);
    thread_start::Thread thread;
    const bool started = thread_start::start(countRun, thread);
    const void* stub = thread.stub;
    const HANDLE ends = started ? waitable(thread.handle) : nullptr;
    // Held at its start by the loader lock, as under a DllMain detach.
    const thread_start::Finished finished = started ? thread_start::finish(thread, 0) : thread_start::Finished::kStillIn;
    unlock(0, cookie);
    ASSERT_TRUE(started);
    EXPECT_EQ(finished, thread_start::Finished::kCalledOff);
    EXPECT_EQ(thread.handle, nullptr);
    ASSERT_EQ(WaitForSingleObject(ends, 5000), WAIT_OBJECT_0);
    CloseHandle(ends);
    EXPECT_EQ(workRuns.load(), 0);
    EXPECT_TRUE(isFreed(stub));
}

}  // namespace
