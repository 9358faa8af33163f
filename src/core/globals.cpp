#include "core/globals.h"

#include "core/files.h"

namespace {

// Touched only by the two scripts, which never run at the same moment.
globals::Globals record;

}  // namespace

namespace globals {

Globals& globals() { return record; }

std::wstring iniPath() { return util::dataDir() + L"settings.ini"; }

}  // namespace globals
