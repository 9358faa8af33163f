#include "input/thread_start.h"

#include <cstddef>
#include <cstdint>

#include "game/patch.h"

namespace {

// What the stub reads, at the offsets its code names.
struct Record {
    void (*work)();         // 0
    void* setEvent;         // 8
    void* virtualFree;      // 16
    HANDLE left;            // 24
    void* stub;             // 32
    volatile LONG state;    // 40: kWaiting, kBegun or kCalledOff
};
static_assert(offsetof(Record, work) == 0 && offsetof(Record, setEvent) == 8 && offsetof(Record, virtualFree) == 16 &&
                  offsetof(Record, left) == 24 && offsetof(Record, stub) == 32 && offsetof(Record, state) == 40,
              "the stub's code reads the record at these offsets");

constexpr LONG kWaiting = 0, kBegun = 1, kCalledOff = 2;

// The thread's start. Whoever changes the state from waiting first decides: the thread (begun) calls
// the work and ends in SetEvent(left); the finisher (called off) leaves the thread to free the record
// and then, by a jump, the stub itself, so nothing of it stays and nothing of ours runs.
constexpr uint8_t kStubCode[] = {
    0x53,                                                        // push rbx
    0x48, 0xBB, 0, 0, 0, 0, 0, 0, 0, 0,                          // mov rbx, record
    0xBA, 0x01, 0x00, 0x00, 0x00,                                // mov edx, kBegun
    0x31, 0xC0,                                                  // xor eax, eax (kWaiting)
    0xF0, 0x0F, 0xB1, 0x53, 0x28,                                // lock cmpxchg [rbx+40], edx
    0x75, 0x18,                                                  // jnz calledOff
    0x48, 0x83, 0xEC, 0x20,                                      // sub rsp, 32
    0x48, 0x89, 0xD9,                                            // mov rcx, rbx
    0xFF, 0x13,                                                  // call [rbx] (work)
    0x48, 0x83, 0xC4, 0x20,                                      // add rsp, 32
    0x48, 0x8B, 0x4B, 0x18,                                      // mov rcx, [rbx+24] (left)
    0x48, 0x8B, 0x43, 0x08,                                      // mov rax, [rbx+8] (SetEvent)
    0x5B,                                                        // pop rbx
    0xFF, 0xE0,                                                  // jmp rax
    // calledOff:
    0x56,                                                        // push rsi
    0x57,                                                        // push rdi
    0x48, 0x8B, 0x73, 0x10,                                      // mov rsi, [rbx+16] (VirtualFree)
    0x48, 0x8B, 0x7B, 0x20,                                      // mov rdi, [rbx+32] (stub)
    0x48, 0x83, 0xEC, 0x20,                                      // sub rsp, 32
    0x48, 0x89, 0xD9,                                            // mov rcx, rbx
    0x31, 0xD2,                                                  // xor edx, edx
    0x41, 0xB8, 0x00, 0x80, 0x00, 0x00,                          // mov r8d, MEM_RELEASE
    0xFF, 0xD6,                                                  // call rsi (the record)
    0x48, 0x83, 0xC4, 0x20,                                      // add rsp, 32
    0x48, 0x89, 0xF9,                                            // mov rcx, rdi
    0x31, 0xD2,                                                  // xor edx, edx
    0x41, 0xB8, 0x00, 0x80, 0x00, 0x00,                          // mov r8d, MEM_RELEASE
    0x48, 0x89, 0xF0,                                            // mov rax, rsi
    0x5F,                                                        // pop rdi
    0x5E,                                                        // pop rsi
    0x5B,                                                        // pop rbx
    0xFF, 0xE0,                                                  // jmp rax (the stub, returning to the thread start)
};
constexpr size_t kStubRecordOperand = 3;
constexpr patch::StubTemplate kStub = {kStubCode, sizeof kStubCode, kStubRecordOperand};

void* kernel32Function(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

void release(thread_start::Thread& thread) {
    if (thread.left) CloseHandle(thread.left);
    if (thread.handle) CloseHandle(thread.handle);
    if (thread.record) VirtualFree(thread.record, 0, MEM_RELEASE);
    if (thread.stub) VirtualFree(thread.stub, 0, MEM_RELEASE);
    thread = thread_start::Thread{};
}

}  // namespace

namespace thread_start {

bool start(void (*work)(), Thread& out) {
    out = Thread{};
    void* setEvent = kernel32Function("SetEvent");
    void* virtualFree = kernel32Function("VirtualFree");
    if (!setEvent || !virtualFree) return false;
    out.left = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    out.record = VirtualAlloc(nullptr, sizeof(Record), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (out.left && out.record) out.stub = patch::makeStub(kStub, out.record);
    if (!out.stub) {
        release(out);
        return false;
    }
    auto* record = static_cast<Record*>(out.record);
    *record = Record{work, setEvent, virtualFree, out.left, out.stub, kWaiting};
    out.handle = CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(out.stub), nullptr, 0, nullptr);
    if (!out.handle) {
        release(out);
        return false;
    }
    return true;
}

Finished finish(Thread& thread, DWORD waitMs) {
    auto* record = static_cast<Record*>(thread.record);
    if (InterlockedCompareExchange(&record->state, kCalledOff, kWaiting) == kWaiting) {
        // The thread owns its stub and record now.
        thread.record = nullptr;
        thread.stub = nullptr;
        release(thread);
        return Finished::kCalledOff;
    }
    if (WaitForSingleObject(thread.left, waitMs) != WAIT_OBJECT_0) return Finished::kStillIn;
    release(thread);
    return Finished::kLeft;
}

}  // namespace thread_start
