// Import redirection: a plug-in's import address table is patched so that its clock calls read the
// virtual clock, its heap calls are counted on their way to the CRT it was linked against, its
// toolhelp module walk is timed on its way to kernel32, its page queries and module lookups by name
// are counted, its GetForegroundWindow answers the window the sim has in front, its user32 keyboard
// reads answer the keys the tests hold, its WinHTTP calls reach the sim's scripted servers, its
// SetupAPI, hid.dll, device file and XInput calls reach the scripted pads, and its GetProcAddress can
// be told that an export of this DLL is missing.
// The sim itself is never patched, so its own timing stays real; nor is a plug-in's import of ntdll's
// own counter (RtlQueryPerformanceCounter), which measures what its work costs, as on any Windows.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <cwctype>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "internal.h"

namespace {

// The plug-in's clock as a file time: 2026-01-01 12:00 UTC when the virtual clock starts.
constexpr int64_t kFileTimeAtStart = 134117424000000000LL;

HMODULE own = nullptr;
std::mutex exportsLock;
std::set<std::string, std::less<>> switchedOff;

std::atomic<uint32_t> allocations{0};
std::atomic<uint32_t> frees{0};
// Real time (performance counter ticks) and calls of the toolhelp module walk, this frame.
std::atomic<int64_t> toolhelpTicks{0};
std::atomic<uint32_t> toolhelpCalls{0};

// The CRT's own functions, taken from the first slot patched, so that every module keeps calling the
// heap it was linked against: msvcrt and the UCRT must never see each other's blocks.
enum Crt { kMsvcrt = 0, kUcrt = 1, kCrts = 2 };
struct CrtHeap {
    void* (*malloc)(size_t) = nullptr;
    void* (*calloc)(size_t, size_t) = nullptr;
    void* (*realloc)(void*, size_t) = nullptr;
    void (*free)(void*) = nullptr;
    void* (*alignedMalloc)(size_t, size_t) = nullptr;
};
CrtHeap heaps[kCrts];

// The large blocks redirected modules hold, so that a test can see one that a plug-in's unload left
// behind; the small ones are too many to follow on every call.
constexpr size_t kLargeBlockBytes = 16 * 1024;
std::mutex largeLock;
std::vector<void*> largeBlocks;  // under largeLock
std::atomic<int> largeCount{0};

void* noteLarge(void* block, size_t size) {
    if (!block || size < kLargeBlockBytes) return block;
    std::lock_guard<std::mutex> hold(largeLock);
    largeBlocks.push_back(block);
    largeCount = static_cast<int>(largeBlocks.size());
    return block;
}

void forgetLarge(void* block) {
    if (!block || largeCount.load() == 0) return;
    std::lock_guard<std::mutex> hold(largeLock);
    const auto found = std::find(largeBlocks.begin(), largeBlocks.end(), block);
    if (found == largeBlocks.end()) return;
    largeBlocks.erase(found);
    largeCount = static_cast<int>(largeBlocks.size());
}

template <int C>
void* __cdecl countedMalloc(size_t size) {
    ++allocations;
    return noteLarge(heaps[C].malloc(size), size);
}
template <int C>
void* __cdecl countedCalloc(size_t count, size_t size) {
    ++allocations;
    return noteLarge(heaps[C].calloc(count, size), count * size);
}
template <int C>
void* __cdecl countedRealloc(void* block, size_t size) {
    ++allocations;
    void* moved = heaps[C].realloc(block, size);
    if (moved || size == 0) forgetLarge(block);
    return noteLarge(moved, size);
}
template <int C>
void __cdecl countedFree(void* block) {
    if (block) ++frees;
    forgetLarge(block);
    heaps[C].free(block);
}
template <int C>
void* __cdecl countedAlignedMalloc(size_t size, size_t alignment) {
    ++allocations;
    return heaps[C].alignedMalloc(size, alignment);
}

int64_t fileTimeNow() { return kFileTimeAtStart + (vclock::ticks() - vclock::kStartTicks); }

BOOL WINAPI virtualQueryPerformanceCounter(LARGE_INTEGER* out) {
    if (!out) return FALSE;
    out->QuadPart = vclock::ticks();
    return TRUE;
}

BOOL WINAPI virtualQueryPerformanceFrequency(LARGE_INTEGER* out) {
    if (!out) return FALSE;
    out->QuadPart = vclock::kTicksPerSecond;
    return TRUE;
}

DWORD WINAPI virtualGetTickCount() { return static_cast<DWORD>(vclock::ticks() / vclock::kTicksPerMs); }

// Restarts of the game since sim_reset (sim_restartGame).
std::atomic<int> gameRestarts{0};

// The game process of another run was made later: a second per restart.
BOOL WINAPI restartedGetProcessTimes(HANDLE process, FILETIME* created, FILETIME* exited, FILETIME* kernel,
                                     FILETIME* user) {
    if (!GetProcessTimes(process, created, exited, kernel, user)) return FALSE;
    constexpr uint64_t kFileTimePerSecond = 10000000ULL;
    const uint64_t value = ((static_cast<uint64_t>(created->dwHighDateTime) << 32) | created->dwLowDateTime) +
                           static_cast<uint64_t>(gameRestarts.load()) * kFileTimePerSecond;
    created->dwLowDateTime = static_cast<DWORD>(value);
    created->dwHighDateTime = static_cast<DWORD>(value >> 32);
    return TRUE;
}

ULONGLONG WINAPI virtualGetTickCount64() { return static_cast<ULONGLONG>(vclock::ticks() / vclock::kTicksPerMs); }

void WINAPI virtualGetSystemTimeAsFileTime(FILETIME* out) {
    if (!out) return;
    const uint64_t value = static_cast<uint64_t>(fileTimeNow());
    out->dwLowDateTime = static_cast<DWORD>(value);
    out->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

// Time only moves with frames: a sleeping thread gives the processor away and comes straight back.
void WINAPI virtualSleep(DWORD) { Sleep(0); }

DWORD WINAPI virtualTimeGetTime() { return virtualGetTickCount(); }

// The sim's own counter is the real one: it is never patched.
template <typename Call>
auto timedToolhelp(Call call) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    const auto result = call();
    QueryPerformanceCounter(&end);
    toolhelpTicks += end.QuadPart - start.QuadPart;
    ++toolhelpCalls;
    return result;
}

HANDLE WINAPI timedCreateToolhelp32Snapshot(DWORD flags, DWORD process) {
    return timedToolhelp([=] { return CreateToolhelp32Snapshot(flags, process); });
}

BOOL WINAPI timedModule32FirstW(HANDLE snapshot, MODULEENTRY32W* entry) {
    return timedToolhelp([=] { return Module32FirstW(snapshot, entry); });
}

BOOL WINAPI timedModule32NextW(HANDLE snapshot, MODULEENTRY32W* entry) {
    return timedToolhelp([=] { return Module32NextW(snapshot, entry); });
}

// Module lookups by name, counted per lower-case name since the reset (a null name, the EXE, isn't).
std::mutex lookupsLock;
std::map<std::wstring, int> moduleLookups;

std::wstring loweredName(const wchar_t* name) {
    std::wstring text(name);
    for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
    return text;
}

HMODULE WINAPI countedGetModuleHandleW(LPCWSTR name) {
    if (name) {
        std::lock_guard<std::mutex> hold(lookupsLock);
        ++moduleLookups[loweredName(name)];
    }
    return GetModuleHandleW(name);
}

// What redirected modules did to make their writes durable, since the reset: one line per call.
std::mutex syncLock;
std::string syncCalls;

std::string lastNameOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    return std::string(name.begin(), name.end());
}

BOOL WINAPI recordedFlushFileBuffers(HANDLE file) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH, FILE_NAME_NORMALIZED);
    {
        std::lock_guard<std::mutex> hold(syncLock);
        syncCalls += "flush " + lastNameOf(std::wstring(path, length < MAX_PATH ? length : 0)) + "\n";
    }
    return FlushFileBuffers(file);
}

BOOL WINAPI recordedMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    {
        std::lock_guard<std::mutex> hold(syncLock);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%lX", static_cast<unsigned long>(flags));
        syncCalls += "move " + lastNameOf(from ? from : L"") + " " + lastNameOf(to ? to : L"") + " " + hex + "\n";
    }
    return MoveFileExW(from, to, flags);
}

bool isSwitchedOff(const char* name) {
    std::lock_guard<std::mutex> hold(exportsLock);
    return switchedOff.count(std::string_view(name)) != 0;
}

// The kernel calls the sim answers or times, also when a plug-in looks them up by name (winpthreads
// finds the precise system time so).
void* virtualKernelCall(const char* name) {
    static const redirect::Replacement entries[] = {
        {"QueryPerformanceCounter", reinterpret_cast<void*>(virtualQueryPerformanceCounter)},
        {"QueryPerformanceFrequency", reinterpret_cast<void*>(virtualQueryPerformanceFrequency)},
        {"GetTickCount", reinterpret_cast<void*>(virtualGetTickCount)},
        {"GetTickCount64", reinterpret_cast<void*>(virtualGetTickCount64)},
        {"GetProcessTimes", reinterpret_cast<void*>(restartedGetProcessTimes)},
        {"GetSystemTimeAsFileTime", reinterpret_cast<void*>(virtualGetSystemTimeAsFileTime)},
        {"GetSystemTimePreciseAsFileTime", reinterpret_cast<void*>(virtualGetSystemTimeAsFileTime)},
        {"Sleep", reinterpret_cast<void*>(virtualSleep)},
        {"CreateToolhelp32Snapshot", reinterpret_cast<void*>(timedCreateToolhelp32Snapshot)},
        {"Module32FirstW", reinterpret_cast<void*>(timedModule32FirstW)},
        {"Module32NextW", reinterpret_cast<void*>(timedModule32NextW)},
        {"VirtualQuery", game_image::virtualQueryReplacement()},
        {"GetModuleHandleW", reinterpret_cast<void*>(countedGetModuleHandleW)},
        {"FlushFileBuffers", reinterpret_cast<void*>(recordedFlushFileBuffers)},
        {"MoveFileExW", reinterpret_cast<void*>(recordedMoveFileExW)},
    };
    if (void* device = hid::kernelReplacement(name)) return device;
    return redirect::replacementNamed(entries, name);
}

bool isKernelModule(HMODULE module) {
    return module && (module == GetModuleHandleW(L"kernel32.dll") || module == GetModuleHandleW(L"kernelbase.dll"));
}

// The module's path when it is an XInput DLL, else empty.
std::wstring xinputModulePath(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = module ? GetModuleFileNameW(module, path, MAX_PATH) : 0;
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring name(path, length);
    for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
    return name.find(L"xinput") != std::wstring::npos ? name : std::wstring();
}

FARPROC WINAPI switchableGetProcAddress(HMODULE module, LPCSTR name) {
    const bool byName = (reinterpret_cast<uintptr_t>(name) >> 16) != 0;
    if (byName && module == own && isSwitchedOff(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (byName && isKernelModule(module))
        if (void* replacement = virtualKernelCall(name)) return reinterpret_cast<FARPROC>(replacement);
    if (byName)
        if (const std::wstring xinput = xinputModulePath(module); !xinput.empty())
            if (void* replacement = hid::xinputReplacement(xinput, name)) return reinterpret_cast<FARPROC>(replacement);
    return GetProcAddress(module, name);
}

HWND WINAPI simulatedGetForegroundWindow() { return game_window::inFront(); }

enum DllKind { kOther, kKernel, kMsvcrtDll, kUcrtDll, kWinmm, kUser32, kWinhttp, kHid };

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

DllKind classify(const char* dllName) {
    std::string name(dllName);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "kernel32.dll" || name == "kernelbase.dll" || startsWith(name, "api-ms-win-core-")) return kKernel;
    if (name == "msvcrt.dll") return kMsvcrtDll;
    if (name == "ucrtbase.dll" || startsWith(name, "api-ms-win-crt-")) return kUcrtDll;
    if (name == "winmm.dll" || name == "winmmbase.dll" || startsWith(name, "api-ms-win-mm-")) return kWinmm;
    if (name == "user32.dll") return kUser32;
    if (name == "winhttp.dll") return kWinhttp;
    if (name == "hid.dll" || name == "setupapi.dll") return kHid;
    return kOther;
}

template <typename F>
void remember(F& slot, void* current, void* replacement) {
    if (!slot && current != replacement) slot = reinterpret_cast<F>(current);
}

template <int C>
void* heapReplacement(const char* name, void* current) {
    CrtHeap& heap = heaps[C];
    void* replacement = nullptr;
    if (std::strcmp(name, "malloc") == 0) {
        replacement = reinterpret_cast<void*>(countedMalloc<C>);
        remember(heap.malloc, current, replacement);
    } else if (std::strcmp(name, "calloc") == 0) {
        replacement = reinterpret_cast<void*>(countedCalloc<C>);
        remember(heap.calloc, current, replacement);
    } else if (std::strcmp(name, "realloc") == 0) {
        replacement = reinterpret_cast<void*>(countedRealloc<C>);
        remember(heap.realloc, current, replacement);
    } else if (std::strcmp(name, "free") == 0) {
        replacement = reinterpret_cast<void*>(countedFree<C>);
        remember(heap.free, current, replacement);
    } else if (std::strcmp(name, "_aligned_malloc") == 0) {
        replacement = reinterpret_cast<void*>(countedAlignedMalloc<C>);
        remember(heap.alignedMalloc, current, replacement);
    }
    return replacement;
}

// The function a slot should hold instead, null to leave it alone. `current` is what the loader put
// there: for the heap calls it is the CRT function the replacement forwards to.
void* replacementFor(DllKind kind, const char* name, void* current) {
    switch (kind) {
        case kKernel:
            if (std::strcmp(name, "GetProcAddress") == 0) return reinterpret_cast<void*>(switchableGetProcAddress);
            return virtualKernelCall(name);
        case kMsvcrtDll:
            return heapReplacement<kMsvcrt>(name, current);
        case kUcrtDll:
            return heapReplacement<kUcrt>(name, current);
        case kWinmm:
            return std::strcmp(name, "timeGetTime") == 0 ? reinterpret_cast<void*>(virtualTimeGetTime) : nullptr;
        case kUser32:
            return std::strcmp(name, "GetForegroundWindow") == 0
                       ? reinterpret_cast<void*>(simulatedGetForegroundWindow)
                       : input::keyboardCall(name);
        case kWinhttp:
            return http::replacement(name);
        case kHid:
            return hid::replacement(name);
        case kOther:
            break;
    }
    return nullptr;
}

void writeSlot(ULONGLONG* slot, void* value) {
    const ULONGLONG word = reinterpret_cast<ULONGLONG>(value);
    if (*slot == word) return;
    DWORD previous = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous)) return;
    *slot = word;
    VirtualProtect(slot, sizeof *slot, previous, &previous);
}

}  // namespace

namespace redirect {

void restartGame() { ++gameRestarts; }
void forgetRestarts() { gameRestarts = 0; }

void setOwnModule(HMODULE module) { own = module; }

void patchModule(HMODULE module) {
    if (!module) return;
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) return;
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); dll->Name;
         ++dll) {
        const DllKind kind = classify(reinterpret_cast<const char*>(base + dll->Name));
        // Without the name table the slots can't be told apart; the linker we use always writes one.
        if (kind == kOther || !dll->OriginalFirstThunk) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // A slot still equal to its name entry is not bound yet: nothing to forward to.
            if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal) || slots->u1.Function == names->u1.AddressOfData) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            void* current = reinterpret_cast<void*>(slots->u1.Function);
            if (void* replacement = replacementFor(kind, reinterpret_cast<const char*>(byName->Name), current))
                writeSlot(&slots->u1.Function, replacement);
        }
    }
}

void setExportAvailable(const char* name, bool available) {
    if (!name) return;
    std::lock_guard<std::mutex> hold(exportsLock);
    if (available)
        switchedOff.erase(std::string(name));
    else
        switchedOff.insert(name);
}

void beginFrame() {
    allocations = 0;
    frees = 0;
    toolhelpTicks = 0;
    toolhelpCalls = 0;
}

uint32_t frameAllocations() { return allocations.load(); }

uint32_t frameFrees() { return frees.load(); }

double frameToolhelpMs() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(toolhelpTicks.load()) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

uint32_t frameToolhelpCalls() { return toolhelpCalls.load(); }

void reset() {
    {
        std::lock_guard<std::mutex> hold(exportsLock);
        switchedOff.clear();
    }
    {
        std::lock_guard<std::mutex> hold(lookupsLock);
        moduleLookups.clear();
    }
    {
        std::lock_guard<std::mutex> hold(syncLock);
        syncCalls.clear();
    }
    beginFrame();
}

}  // namespace redirect

SIM_API void sim_redirectModule(HMODULE module) {
    game_window::make();
    redirect::patchModule(module);
}

SIM_API int sim_moduleLookups(const wchar_t* name) {
    if (!name) return 0;
    std::lock_guard<std::mutex> hold(lookupsLock);
    const auto found = moduleLookups.find(loweredName(name));
    return found == moduleLookups.end() ? 0 : found->second;
}

SIM_API int sim_fileSyncCalls(char* out, int size) {
    std::lock_guard<std::mutex> hold(syncLock);
    if (out && size > 0) {
        const size_t copied = std::min(syncCalls.size(), static_cast<size_t>(size - 1));
        std::memcpy(out, syncCalls.data(), copied);
        out[copied] = 0;
    }
    return static_cast<int>(syncCalls.size());
}

SIM_API int sim_largeHeapBlocks() { return largeCount.load(); }

SIM_API uint32_t sim_heapAllocationsSoFar() { return allocations.load(); }

SIM_API void sim_setExportAvailable(const char* name, int available) {
    redirect::setExportAvailable(name, available != 0);
}
