// The menu's tests find and hide RiriVode's overlay with windows of their own, so the start makes
// none of the hook's.
#include "support/environment.h"

namespace {

const bool started = environment::withoutHookOverlay();

}  // namespace
