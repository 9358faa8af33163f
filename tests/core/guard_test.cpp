#include "core/guard.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/ririvode.h"
#include "sim.h"
#include "support/image_pages.h"

namespace {

constexpr uintptr_t kLow = 16;
constexpr uintptr_t kOtherLow = 24;

volatile int sink = 0;
volatile int zero = 0;

// Reads an int at a bad address; the empty asm hides the constant so the compiler neither warns about
// it nor proves the read away.
void touch(uintptr_t address) {
    asm("" : "+r"(address));
    sink = *reinterpret_cast<volatile const int*>(address);
}

// A page that exists but can be neither read nor run, shared by the tests that call into it.
void* noAccessPage() {
    static void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    return page;
}

void callNoAccessPage() { reinterpret_cast<void (*)()>(noAccessPage())(); }

// A page that faults once on its first access and is an ordinary page after that, so every touch
// makes it a guard page again first.
void* guardPage() {
    static void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    return page;
}
void touchGuardPage() {
    DWORD previous = 0;
    VirtualProtect(guardPage(), 4096, PAGE_READWRITE | PAGE_GUARD, &previous);
    touch(reinterpret_cast<uintptr_t>(guardPage()));
}
void callNull() {
    void (*volatile function)() = nullptr;
    function();
}
void divideByZero() { sink = sink / zero; }
void illegalInstruction() { asm volatile("ud2"); }
void privilegedInstruction() { asm volatile("hlt"); }

TEST(Guard, ReadOfLowAddressComesBackAsAccessViolation) {
    int out = 7;
    guard::Fault fault;
    EXPECT_FALSE(guard::read(reinterpret_cast<const void*>(kLow), &out, sizeof out, &fault));
    EXPECT_EQ(fault.code, static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(fault.address, kLow);
    EXPECT_NE(fault.where, 0u);
}

TEST(Guard, ReadOfNoAccessPageFailsAndOfGoodMemoryCopies) {
    char out[4] = {};
    guard::Fault fault;
    EXPECT_FALSE(guard::read(noAccessPage(), out, sizeof out, &fault));
    EXPECT_EQ(fault.address, reinterpret_cast<uintptr_t>(noAccessPage()));

    const char source[4] = {'q', 'r', 's', 't'};
    EXPECT_TRUE(guard::read(source, out, sizeof out));
    EXPECT_EQ(std::string(out, 4), "qrst");
    EXPECT_TRUE(guard::read(nullptr, out, 0));
}

TEST(Guard, FaultingWorkComesBackWithCodeAndAddresses) {
    const auto page = reinterpret_cast<uintptr_t>(noAccessPage());
    struct Case {
        const char* name;
        void (*work)();
        DWORD code;
        std::optional<uintptr_t> address;  // unset: no data address to check
        std::optional<uintptr_t> where;    // unset: somewhere in our code
    };
    const std::vector<Case> cases = {
        {"call into a no-access page", callNoAccessPage, EXCEPTION_ACCESS_VIOLATION, page, page},
        {"call through a null pointer", callNull, EXCEPTION_ACCESS_VIOLATION, 0u, 0u},
        {"read of a low address", [] { touch(kLow); }, EXCEPTION_ACCESS_VIOLATION, kLow, {}},
        {"read of a guard page", touchGuardPage, EXCEPTION_GUARD_PAGE, reinterpret_cast<uintptr_t>(guardPage()), {}},
        {"integer divide by zero", divideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO, 0u, {}},
        {"illegal instruction", illegalInstruction, EXCEPTION_ILLEGAL_INSTRUCTION, 0u, {}},
        {"privileged instruction", privilegedInstruction, EXCEPTION_PRIV_INSTRUCTION, 0u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        guard::Fault fault;
        bool finished = false;
        EXPECT_FALSE(guard::run(
            [&] {
                c.work();
                finished = true;
            },
            &fault));
        EXPECT_FALSE(finished);
        EXPECT_EQ(fault.code, static_cast<uint32_t>(c.code));
        if (c.address) {
            EXPECT_EQ(fault.address, *c.address);
        }
        if (c.where) {
            EXPECT_EQ(fault.where, *c.where);
        } else {
            EXPECT_NE(fault.where, 0u);
        }
    }
}

TEST(Guard, WorkThatReturnsRunsOnceAndLeavesTheFaultAlone) {
    int runs = 0;
    guard::Fault fault{123, 456, 789};
    EXPECT_TRUE(guard::run([&] { ++runs; }, &fault));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(fault.code, 123u);
    EXPECT_EQ(fault.address, 456u);
    EXPECT_EQ(fault.where, 789u);
}

TEST(Guard, CppExceptionCaughtInsideTheWorkPassesUntouched) {
    bool caught = false;
    bool after = false;
    EXPECT_TRUE(guard::run([&] {
        try {
            throw std::runtime_error("inside");
        } catch (const std::runtime_error& e) {
            caught = std::string(e.what()) == "inside";
        }
        after = true;
    }));
    EXPECT_TRUE(caught);
    EXPECT_TRUE(after);
}

TEST(Guard, CppExceptionEscapingTheWorkIsReportedNotRethrown) {
    const std::vector<std::function<void()>> works = {
        [] { throw std::runtime_error("escapes"); },
        std::function<void()>(),  // calling an empty work throws std::bad_function_call
    };
    for (const auto& work : works) {
        guard::Fault fault;
        EXPECT_FALSE(guard::run(work, &fault));
        EXPECT_EQ(fault.code, guard::kCppException);
        EXPECT_EQ(fault.where, 0u);
    }
    // The guard was popped: a fault now belongs to a fresh guard, not to the abandoned one.
    guard::Fault fault;
    EXPECT_FALSE(guard::run([] { touch(kOtherLow); }, &fault));
    EXPECT_EQ(fault.address, kOtherLow);
}

TEST(Guard, InnerFaultReturnsToInnerGuardAndOuterGoesOn) {
    bool inner = true;
    bool outerWentOn = false;
    guard::Fault innerFault;
    EXPECT_TRUE(guard::run([&] {
        inner = guard::run([] { touch(kLow); }, &innerFault);
        outerWentOn = true;
    }));
    EXPECT_FALSE(inner);
    EXPECT_EQ(innerFault.address, kLow);
    EXPECT_TRUE(outerWentOn);
}

TEST(Guard, FaultAfterAnInnerGuardReturnedGoesToTheOuterGuard) {
    bool inner = false;
    guard::Fault outerFault;
    EXPECT_FALSE(guard::run(
        [&] {
            inner = guard::run([] {});
            touch(kOtherLow);
        },
        &outerFault));
    EXPECT_TRUE(inner);
    EXPECT_EQ(outerFault.address, kOtherLow);
}

// A fiber function must not return, which would end the thread and with it the tests with exit code
// 0; a fiber resumed after its last switch means a guard resumed on the wrong stack.
[[noreturn]] void lastSwitch(void* mainFiber) {
    SwitchToFiber(mainFiber);
    std::fputs("a finished test fiber was resumed\n", stderr);
    std::abort();
}

// The running fiber, making this thread one first when it isn't (the sim's frames may have already).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"  // the header's TEB read looks out of bounds to GCC
void* thisFiber() { return IsThreadAFiber() ? GetCurrentFiber() : ConvertThreadToFiber(nullptr); }
#pragma GCC diagnostic pop

// Two fibers of this thread, each with a guard, take turns so that whichever guard is newest on the
// thread belongs to the other fiber when the fault comes.
struct FiberTurns {
    void* mainFiber = nullptr;
    void* otherFiber = nullptr;
    bool otherResult = true;
    guard::Fault otherFault;
};
FiberTurns turns;

void CALLBACK otherFiberMain(void*) {
    turns.otherResult = guard::run(
        [] {
            SwitchToFiber(turns.mainFiber);
            touch(kOtherLow);
        },
        &turns.otherFault);
    lastSwitch(turns.mainFiber);
}

TEST(Guard, FaultOnAFiberReturnsToThatFibersGuard) {
    turns = FiberTurns{};
    const bool converted = !IsThreadAFiber();
    turns.mainFiber = thisFiber();
    ASSERT_NE(turns.mainFiber, nullptr);
    turns.otherFiber = CreateFiber(0, otherFiberMain, nullptr);
    ASSERT_NE(turns.otherFiber, nullptr);

    guard::Fault mainFault;
    const bool mainResult = guard::run(
        [] {
            SwitchToFiber(turns.otherFiber);  // comes back with the other fiber inside its guard
            touch(kLow);
        },
        &mainFault);
    EXPECT_FALSE(mainResult);
    EXPECT_EQ(mainFault.address, kLow);

    SwitchToFiber(turns.otherFiber);  // the other fiber faults inside its own, still active guard
    EXPECT_FALSE(turns.otherResult);
    EXPECT_EQ(turns.otherFault.address, kOtherLow);

    DeleteFiber(turns.otherFiber);
    // The sim may have made this thread a fiber already; leave it as it was found.
    if (converted) ConvertFiberToThread();
}

// A handler behind ours that repairs one known fault: the read through rcx of address kLow is sent
// to a good int instead, so the faulting instruction succeeds when it runs again.
int repairedValue = 42;
int repairs = 0;
DWORD lastErrorAtRepair = 0;

LONG CALLBACK repairProbe(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
    if (info->ContextRecord->Rcx != kLow) return EXCEPTION_CONTINUE_SEARCH;
    ++repairs;
    lastErrorAtRepair = GetLastError();
    info->ContextRecord->Rcx = reinterpret_cast<DWORD64>(&repairedValue);
    return EXCEPTION_CONTINUE_EXECUTION;
}

__attribute__((noinline)) int probe(uintptr_t address) {
    int value;
    asm volatile("movl (%%rcx), %%edx" : "=d"(value) : "c"(address) : "memory");
    return value;
}

int probed = 0;

void CALLBACK unguardedFiberMain(void* mainFiber) {
    probed = probe(kLow);
    lastSwitch(mainFiber);
}

TEST(Guard, FaultsOutsideAnyGuardOfTheirFiberArePassedOn) {
    int out = 0;
    guard::read(&repairedValue, &out, sizeof out);  // the guard's handler is in place, first in line
    PVOID repairer = AddVectoredExceptionHandler(0, repairProbe);
    ASSERT_NE(repairer, nullptr);
    repairs = 0;

    SetLastError(4321);
    EXPECT_EQ(probe(kLow), 42);
    EXPECT_EQ(repairs, 1);
    EXPECT_EQ(lastErrorAtRepair, 4321u);

    // Same thread, other fiber, while this fiber is inside a guard.
    const bool converted = !IsThreadAFiber();
    void* mainFiber = thisFiber();
    void* unguarded = CreateFiber(0, unguardedFiberMain, mainFiber);
    probed = 0;
    EXPECT_TRUE(guard::run([&] { SwitchToFiber(unguarded); }));
    EXPECT_EQ(probed, 42);
    EXPECT_EQ(repairs, 2);
    DeleteFiber(unguarded);
    // The sim may have made this thread a fiber already; leave it as it was found.
    if (converted) ConvertFiberToThread();

    RemoveVectoredExceptionHandler(repairer);
}

volatile int neverDeeper = -1;

// Recurses until the stack runs out; the volatile bound keeps the compiler from calling it endless.
__attribute__((noinline)) int recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == neverDeeper) return 0;
    return recurse(depth + 1) + frame[0];
}

// Two overflows in a row on one stack: the second is caught only if the first left a guard page.
void overflowTwice(std::vector<guard::Fault>& faults) {
    for (int round = 0; round < 2; ++round) {
        guard::Fault fault;
        if (!guard::run([] { sink = recurse(0); }, &fault)) faults.push_back(fault);
    }
}

struct OverflowFiber {
    void* mainFiber = nullptr;
    std::vector<guard::Fault> faults;
};

void CALLBACK overflowFiberMain(void* argument) {
    auto* turn = static_cast<OverflowFiber*>(argument);
    overflowTwice(turn->faults);
    lastSwitch(turn->mainFiber);
}

TEST(Guard, StackOverflowIsCaughtAgainOnTheSameStack) {
    std::vector<guard::Fault> threadFaults;
    overflowTwice(threadFaults);

    OverflowFiber turn;
    const bool converted = !IsThreadAFiber();
    turn.mainFiber = thisFiber();
    void* fiber = CreateFiber(0, overflowFiberMain, &turn);
    ASSERT_NE(fiber, nullptr);
    SwitchToFiber(fiber);
    DeleteFiber(fiber);
    // The sim may have made this thread a fiber already; leave it as it was found.
    if (converted) ConvertFiberToThread();

    for (const auto* faults : {&threadFaults, &turn.faults}) {
        ASSERT_EQ(faults->size(), 2u);
        for (const guard::Fault& fault : *faults) {
            EXPECT_EQ(fault.code, static_cast<uint32_t>(EXCEPTION_STACK_OVERFLOW));
        }
    }
}

TEST(Guard, ThreadsStartingTogetherEachFaultIntoTheirOwnGuard) {
    guard::shutdown();  // so that the threads race to install the handler
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::vector<int> caught(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &caught] {
            const uintptr_t own = kLow + 8 * static_cast<uintptr_t>(t);
            for (int round = 0; round < kRounds; ++round) {
                guard::Fault fault;
                int out = 0;
                if (!guard::read(reinterpret_cast<const void*>(own), &out, sizeof out, &fault) &&
                    fault.address == own) {
                    ++caught[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(caught[t], kRounds) << "thread " << t;
}

TEST(Guard, StaysUsableAfterFaultsAndAfterShutdown) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        guard::Fault fault;
        EXPECT_FALSE(guard::run([] { touch(kLow); }, &fault));
        EXPECT_EQ(fault.address, kLow);
        int out = 0;
        EXPECT_FALSE(guard::read(reinterpret_cast<const void*>(kOtherLow), &out, sizeof out, &fault));
        EXPECT_EQ(fault.address, kOtherLow);
        EXPECT_TRUE(guard::run([] {}));
        guard::shutdown();
    }
}

// ---- the readable-range test -----------------------------------------------------------------------

using namespace image_pages;

// The stand-in game image with pages of every protection.
struct ReadableRange : ::testing::Test {
    uint64_t base = 0;

    void SetUp() override {
        base = getGameBase();
        image_pages::protect();
    }
    void TearDown() override { image_pages::restore(); }
};

TEST_F(ReadableRange, RangesAreJudgedPageByPage) {
    struct Case {
        const char* name;
        uint64_t address;
        uint64_t length;
        std::optional<bool> readable;  // unset: whatever its page is, the system's own memory
        int queries;
    };
    const std::vector<Case> cases = {
        {"the image's header", base, 1024, true, 1},
        {"across two committed read/write pages", base + kPage - 8, 16, true, 2},
        {"seven read/write pages of one region, one query a page", base + 0x8000, 7 * kPage, true, 7},
        {"a read-only page up to the reserved part", base + kLastReadOnly, kPage, true, 1},
        {"from a read-only page into the reserved part", base + kLastReadOnly, kPage + 1, false, 2},
        {"a reserved page", base + kCommitted, 1, false, 1},
        {"inside a no-access page", base + kNoAccess + 16, 4, false, 1},
        {"into a no-access page", base + kNoAccess - 16, 32, false, 2},
        {"execute-read with a guard", base + kExecuteReadGuard, 8, false, 1},
        {"read/write with a guard", base + kReadWriteGuard + 100, 8, false, 1},
        {"read/write without caching", base + kReadWriteNoCache, kPage, true, 1},
        {"execute only", base + kExecuteOnly, 8, false, 1},
        {"execute-read", base + kExecuteRead + kPage - 4, 4, true, 1},
        {"zero length at a page boundary of a no-access page", base + kNoAccess, 0, true, 0},
        {"zero length inside a no-access page", base + kNoAccess + 8, 0, false, 1},
        {"zero length inside a readable page", base + 8, 0, true, 1},
        {"null", 0, 4, false, 0},
        {"null with zero length", 0, 0, false, 0},
        {"the last address of the null region", 0xFFFF, 1, false, 0},
        {"the first address above the null region", 0x10000, 1, std::nullopt, 1},
        {"a range that wraps past the top", 0xFFFFFFFFFFFFF000ULL, kPage, false, 0},
        {"the last byte with a length of 2", UINT64_MAX, 2, false, 0},
        {"an address no query answers", 0xFFFF800000000000ULL, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = sim_virtualQueryCount();
        const bool readable = guard::isReadableRange(c.address, c.length);
        if (c.readable) {
            EXPECT_EQ(readable, *c.readable);
        }
        EXPECT_EQ(sim_virtualQueryCount() - before, c.queries);
    }
}

// Steps over one set of regions: a region found readable answers later tests of its pages without a
// query, a refused page is asked again every time.
TEST_F(ReadableRange, RegionsSeenReadableAnswerWithoutAQuery) {
    struct Step {
        const char* name;
        uint64_t address;
        uint64_t length;
        bool readable;
        int queries;
    };
    const Step steps[] = {
        {"seven read/write pages of one region, one query for all", base + 0x8000, 7 * kPage, true, 1},
        {"the same pages again", base + 0x8000, 7 * kPage, true, 0},
        {"one of them", base + 0x8000 + 3 * kPage + 8, 8, true, 0},
        {"inside a no-access page", base + kNoAccess + 16, 4, false, 1},
        {"the no-access page again", base + kNoAccess + 16, 4, false, 1},
        {"null", 0, 4, false, 0},
    };
    guard::ReadableRegions seen;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = sim_virtualQueryCount();
        EXPECT_EQ(guard::isReadableRange(s.address, s.length, &seen), s.readable);
        EXPECT_EQ(sim_virtualQueryCount() - before, s.queries);
    }
    EXPECT_EQ(seen.count, 1u);
}

TEST_F(ReadableRange, ReadOfAPageReprotectedAfterTheTestFailsInItsGuard) {
    const uint64_t address = base + kExecuteRead + 16;
    ASSERT_TRUE(guard::isReadableRange(address, sizeof(uint32_t)));
    // The game takes the page away between the test and the read.
    ASSERT_EQ(sim_setGamePageProtection(kExecuteRead, PAGE_NOACCESS), 1);
    uint32_t out = 7;
    guard::Fault fault;
    EXPECT_FALSE(guard::read(reinterpret_cast<const void*>(address), &out, sizeof out, &fault));
    EXPECT_EQ(fault.code, static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(fault.address, address);
    EXPECT_FALSE(guard::isReadableRange(address, sizeof(uint32_t)));

    // Given back, the same read goes through.
    ASSERT_EQ(sim_setGamePageProtection(kExecuteRead, PAGE_EXECUTE_READ), 1);
    ASSERT_TRUE(guard::isReadableRange(base, 2));
    uint16_t signature = 0;
    EXPECT_TRUE(guard::read(reinterpret_cast<const void*>(base), &signature, sizeof signature));
    EXPECT_EQ(signature, IMAGE_DOS_SIGNATURE);
    EXPECT_TRUE(guard::read(reinterpret_cast<const void*>(address), &out, sizeof out));
}

}  // namespace
