#include "core/i18n.h"

namespace i18n {

// English is the only language until translation files are loaded.
const char* translate(const char* english) { return english ? english : ""; }

}  // namespace i18n
