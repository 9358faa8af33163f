#include "core/loaded_modules.h"

#include <tlhelp32.h>

#include <atomic>

namespace {

// The loader's notice, as ntdll passes it; only its reason is read.
using NoticeFunction = void(CALLBACK*)(ULONG reason, const void* notice, void* context);
using RegisterNotices = LONG(NTAPI*)(ULONG flags, NoticeFunction function, void* context, void** cookie);
using UnregisterNotices = LONG(NTAPI*)(void* cookie);

// Raised on the loading thread, read by the UI script.
std::atomic<uint32_t> changeCount{0};
// The registration, the UI script's: made at the first question, given up at unload.
struct State {
    bool asked = false;
    void* cookie = nullptr;
    uint32_t unwatchedCalls = 0;  // the numbers handed out without notifications
    uint64_t listTakenAt = ~0ull;  // the change count the list below was taken at
    std::vector<loaded_modules::Module> list;
};
State state;

void CALLBACK onNotice(ULONG, const void*, void*) { changeCount.fetch_add(1, std::memory_order_release); }

FARPROC ntdllCall(const char* name) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? GetProcAddress(ntdll, name) : nullptr;
}

}  // namespace

namespace loaded_modules {

uint32_t changes() {
    if (!state.asked) {
        state.asked = true;
        const auto registerNotices =
            reinterpret_cast<RegisterNotices>(reinterpret_cast<void*>(ntdllCall("LdrRegisterDllNotification")));
        if (!registerNotices || registerNotices(0, onNotice, nullptr, &state.cookie) != 0) state.cookie = nullptr;
    }
    if (!state.cookie) return ++state.unwatchedCalls;
    return changeCount.load(std::memory_order_acquire);
}

HMODULE find(const wchar_t* name, Lookup& slot) {
    // The count first: a module loaded while it is looked up raises it again, so the next call looks again.
    const uint32_t now = changes();
    if (slot.seenAt != now) {
        slot.seenAt = now;
        slot.module = GetModuleHandleW(name);
    }
    return slot.module;
}

const std::vector<Module>& all() {
    const uint32_t now = changes();
    if (state.listTakenAt == now) return state.list;
    state.listTakenAt = now;
    state.list.clear();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE) {
        // Nothing to keep: the next call tries again.
        state.listTakenAt = ~0ull;
        return state.list;
    }
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        state.list.push_back(Module{entry.hModule, entry.modBaseAddr, entry.szExePath});
    CloseHandle(snapshot);
    return state.list;
}

void stopWatching() {
    if (!state.cookie) return;
    const auto unregisterNotices =
        reinterpret_cast<UnregisterNotices>(reinterpret_cast<void*>(ntdllCall("LdrUnregisterDllNotification")));
    if (unregisterNotices) unregisterNotices(state.cookie);
    state = State{};
}

}  // namespace loaded_modules
