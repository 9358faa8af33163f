#include "core/hook_exports.h"

namespace {

template <typename Fn>
void lookUp(HMODULE hook, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(hook, name)));
}

hook_exports::Exports lookUpAll() {
    hook_exports::Exports found;
    HMODULE hook = GetModuleHandleW(L"RiriVode.dll");
    if (!hook) return found;
    lookUp(hook, "getHookKey", found.getHookKey);
    lookUp(hook, "setHookKey", found.setHookKey);
    lookUp(hook, "requestPluginReload", found.requestPluginReload);
    lookUp(hook, "getPadState", found.getPadState);
    lookUp(hook, "gameInView", found.gameInView);
    lookUp(hook, "setPerfLog", found.setPerfLog);
    return found;
}

}  // namespace

namespace hook_exports {

const Exports& resolved() {
    // A function-local static: filled on the first call, once even when two threads ask first together.
    static const Exports exports = lookUpAll();
    return exports;
}

}  // namespace hook_exports
