#pragma once
// Tells when the process's module list changed, so that a module looked up by name (GetModuleHandleW
// costs a millisecond and more under wine) is looked up again only then, never on a timer, and keeps
// the list itself, so that the walks over every module share one snapshot (a toolhelp snapshot costs
// about as much) and take it again only when a module came or went.
// Owns a change count that the loader's notifications raise (LdrRegisterDllNotification of ntdll,
// registered at the first question, given up at unload), and the module list of the last change.
// The notice comes on whatever thread loads or frees a DLL and only raises the atomic count; the
// questions and the list are the UI script's.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace loaded_modules {

// The number of module loads and unloads seen since the first question; a different number than
// last time means look again. Without the loader's notifications every call gives a new number.
uint32_t changes();
// One module looked up by name: the answer and the change count it was taken at.
struct Lookup {
    uint64_t seenAt = ~0ull;  // the change count of the last look, ~0 before the first
    HMODULE module = nullptr;
};
// The module of this file name, looked up again only when the module list changed since the slot's
// last look.
HMODULE find(const wchar_t* name, Lookup& slot);
// One module of the process as the loader listed it.
struct Module {
    HMODULE handle = nullptr;
    const unsigned char* base = nullptr;
    std::wstring path;
};
// Every module of the process, in the loader's order, as a toolhelp snapshot gave them at the last
// change of the module list; the reference stays good until the next call. Empty when no snapshot
// could be taken.
const std::vector<Module>& all();
// At unload: the loader must not call into this DLL's code once it is gone.
void stopWatching();

}  // namespace loaded_modules
