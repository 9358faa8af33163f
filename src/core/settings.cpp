#include "core/settings.h"

namespace {

// Touched only by the two scripts, which never run at the same moment.
settings::Globals record;

}  // namespace

namespace settings {

Globals& globals() { return record; }

}  // namespace settings
