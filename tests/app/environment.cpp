// The composition root's tests start the UI script too, as RiriVode would after loading the plug-in,
// with step timing on (perf_log=1) for the timing table's tests.
#include "support/environment.h"

#include "app/main.h"
#include "core/ririvode.h"
#include "support/session.h"

namespace {

const bool started = environment::atStart([] {
    session::writeFile(session::binDir(), L"Quorvane\\settings.ini", "perf_log=1\n");
    scriptRegister(GetModuleHandleW(nullptr), main::uiScript);
});

}  // namespace
