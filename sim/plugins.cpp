// Loading and unloading plug-ins, and the reload a plug-in may ask the hook for.
#include <algorithm>
#include <cwctype>
#include <mutex>

#include "core/ririvode.h"
#include "internal.h"

namespace {

struct Plugin {
    HMODULE module = nullptr;
    std::wstring path;
};

std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::vector<Plugin> loaded;
bool reloadAsked = false;
int reloads = 0;
bool reloadRefused = false;  // requestPluginReload answers 0, as a hook that can't reload now
// Images freed since the last reset; a thread of the plug-in may keep one mapped for a while.
std::vector<HMODULE> freedSinceReset;
// How long a test's fresh start waits, in real time, for the last test's copies to be gone.
constexpr DWORD kGoneWaitMs = 5000;

// The loader tells us about a DLL after mapping it and resolving its imports, before its DllMain and
// static constructors run: patched then, the plug-in sees the virtual clock from its first line on.
// The patch after LoadLibrary returns stays for loaders that tell us nothing.
struct CountedName {
    USHORT bytes;
    USHORT capacity;
    const wchar_t* text;
};
struct LoadedNotice {
    ULONG flags;
    const CountedName* fullName;
    const CountedName* baseName;
    void* base;
    ULONG size;
};
using NoticeFunction = void(CALLBACK*)(ULONG reason, const LoadedNotice* notice, void* context);
using RegisterNotices = LONG(NTAPI*)(ULONG flags, NoticeFunction function, void* context, void** cookie);
using UnregisterNotices = LONG(NTAPI*)(void* cookie);
constexpr ULONG kNoticeLoaded = 1;

void* noticeCookie = nullptr;
// The full path of the plug-in being loaded, lower case. Other threads may load DLLs meanwhile, and
// their notices come on their threads; the lock is never held across a load.
std::mutex loadingLock;
std::wstring loadingPath;

void setLoading(std::wstring path) {
    std::lock_guard<std::mutex> hold(loadingLock);
    loadingPath = std::move(path);
}

bool isLoading(const std::wstring& path) {
    std::lock_guard<std::mutex> hold(loadingLock);
    return !loadingPath.empty() && path == loadingPath;
}

void CALLBACK onDllNotice(ULONG reason, const LoadedNotice* notice, void*) {
    if (reason != kNoticeLoaded || !notice->fullName || !notice->fullName->text) return;
    const std::wstring name(notice->fullName->text, notice->fullName->bytes / sizeof(wchar_t));
    if (isLoading(lowered(name))) redirect::patchModule(static_cast<HMODULE>(notice->base));
}

void listenToLoader() {
    if (noticeCookie) return;
    auto registerNotices = reinterpret_cast<RegisterNotices>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrRegisterDllNotification")));
    if (registerNotices) registerNotices(0, onDllNotice, nullptr, &noticeCookie);
}

std::wstring fullPath(const wchar_t* path) {
    wchar_t full[MAX_PATH * 2] = {};
    const DWORD length = GetFullPathNameW(path, MAX_PATH * 2, full, nullptr);
    return length && length < MAX_PATH * 2 ? std::wstring(full, length) : std::wstring(path);
}

size_t imageSize(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    return nt->Signature == IMAGE_NT_SIGNATURE ? nt->OptionalHeader.SizeOfImage : 0;
}

bool hasAsiExtension(const std::wstring& name) {
    // FindFirstFile also matches *.asi against short names, so "x.asix" would come along.
    return name.size() > 4 && lowered(name.substr(name.size() - 4)) == L".asi";
}

}  // namespace

namespace plugins {

HMODULE load(const wchar_t* path) {
    if (!path || !*path) return nullptr;
    game_window::makeOverlay();
    listenToLoader();
    setLoading(lowered(fullPath(path)));
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    setLoading({});
    if (!module) return nullptr;
    for (const Plugin& plugin : loaded)
        if (plugin.module == module) {
            // Already ours: keep one reference, so that one unload frees it.
            FreeLibrary(module);
            return module;
        }
    redirect::patchModule(module);
    loaded.push_back({module, path});
    return module;
}

bool unload(HMODULE module) {
    auto it = std::find_if(loaded.begin(), loaded.end(), [module](const Plugin& p) { return p.module == module; });
    if (it == loaded.end()) return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(module);
    const size_t size = imageSize(module);
    loaded.erase(it);
    // As a hook does it: no wait for the plug-in's threads and no frame before the next load, so a
    // thread that keeps the module mapped hands that load the old copy, without its DllMain.
    const bool freed = FreeLibrary(module) != FALSE;
    freedSinceReset.push_back(module);
    // Whatever the plug-in left registered points into memory that is gone, or goes with the last
    // reference (a thread of the plug-in may hold one).
    scripts::dropModule(module, base, size);
    input::dropRange(base, size);
    return freed;
}

int unloadAll() {
    int count = 0;
    for (; !loaded.empty(); ++count) unload(loaded.back().module);
    return count;
}

void reloadIfRequested() {
    if (!reloadAsked) return;
    reloadAsked = false;
    std::vector<std::wstring> paths;
    for (const Plugin& plugin : loaded) paths.push_back(plugin.path);
    unloadAll();
    for (const std::wstring& path : paths) load(path.c_str());
    ++reloads;
}

// The sim leaving the process: the loader must not call into its unmapped code.
void stop() {
    if (!noticeCookie) return;
    auto unregisterNotices = reinterpret_cast<UnregisterNotices>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrUnregisterDllNotification")));
    if (unregisterNotices) unregisterNotices(noticeCookie);
    noticeCookie = nullptr;
}

bool waitUntilGone(HMODULE module, DWORD ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        HMODULE still = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(module), &still) ||
            still != module)
            return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
}

void reset() {
    unloadAll();
    // A test starts in a process its predecessor has left: a copy still mapped hasn't run its detach,
    // so it would still own the game and keep its file locked.
    for (HMODULE module : freedSinceReset) waitUntilGone(module, kGoneWaitMs);
    freedSinceReset.clear();
    reloadAsked = false;
    reloads = 0;
    reloadRefused = false;
}

}  // namespace plugins

SIM_API HMODULE sim_loadPlugin(const wchar_t* path) { return plugins::load(path); }

SIM_API int sim_loadPluginsFrom(const wchar_t* folder) {
    if (!folder) return 0;
    std::wstring base(folder);
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((base + L"*.asi").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && hasAsiExtension(found.cFileName))
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return lowered(a) < lowered(b); });
    int count = 0;
    for (const std::wstring& name : names)
        if (plugins::load((base + name).c_str())) ++count;
    return count;
}

SIM_API int sim_unloadPlugin(HMODULE module) { return plugins::unload(module) ? 1 : 0; }

SIM_API int sim_unloadAllPlugins() { return plugins::unloadAll(); }

SIM_API int sim_waitUntilUnmapped(HMODULE module, int ms) {
    return plugins::waitUntilGone(module, static_cast<DWORD>(std::max(ms, 0))) ? 1 : 0;
}

SIM_API int sim_reloadCount() { return reloads; }

SIM_API void sim_setPluginReloadRefused(int refused) { reloadRefused = refused != 0; }

RIRIVODE_API int requestPluginReload() {
    if (loaded.empty() || reloadRefused) return 0;
    reloadAsked = true;
    return 1;
}
