#pragma once
// RiriVode's optional exports, the calls not every RiriVode has: looked up by name here and nowhere
// else, once, on the first call (after the plug-in has loaded, so a hook that lacks one, or a test
// that switched one off before loading, is seen as it is), and held as a record of typed function
// pointers, each null when the hook lacks it.
//
// Owns the record, filled once per loaded copy. Uses GetModuleHandleW and GetProcAddress on
// RiriVode.dll and the export types of core/ririvode.h. Any thread: the first caller fills the record,
// also when two threads ask first together.
#include "core/ririvode.h"

namespace hook_exports {

struct Exports {
    ririvode::GetHookKeyFn getHookKey = nullptr;
    ririvode::SetHookKeyFn setHookKey = nullptr;
    ririvode::RequestPluginReloadFn requestPluginReload = nullptr;
    ririvode::GetPadStateFn getPadState = nullptr;
    ririvode::GameInViewFn gameInView = nullptr;
    ririvode::SetPerfLogFn setPerfLog = nullptr;
};

// The optional exports of the RiriVode.dll loaded in the process; all null when none is.
const Exports& resolved();

}  // namespace hook_exports
