#pragma once
// The release check: a few seconds after the first frame a thread of its own asks which release of
// the plug-in is the latest (only its version tag is read, nothing is downloaded and nothing of the
// user's is sent), and the UI script logs the verdict, notifies once per run when an update is out
// and hands the verdict to the banner (globals::Globals::updateStatus). It owns the update_check
// switch, which the settings module reads and writes through enabledFlag.
//
// Threads: tick, recheck, resetState, report, statusText and latestText run on the UI script;
// checkThread and fetch on the check thread. The two share only an atomic state and two result
// buffers, which the thread fills before its release store of "done" and the script reads only after
// it saw it.
#include <windows.h>

#include <cstdint>
#include <string>

namespace updates {

// A version as the check compares it; patch is 0 when the text has two numbers.
struct Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    std::string preRelease;  // empty for a release
};

// One answer of a server, whatever its status.
struct Reply {
    int32_t status = 0;    // the HTTP status code
    std::string body;      // at most 65536 + 4096 bytes
    std::string location;  // the Location header in UTF-8, empty when there was none
};

// One place that is asked for the latest release.
struct Endpoint {
    const wchar_t* host;
    const wchar_t* path;
    const char* label;  // named in the log line as where the version came from
    bool fromRedirect;  // the tag is in the redirect target, not in a JSON body
};

// The per-frame step: starts the check 6 s after the first frame (or at once after recheck) while
// the switch is on, reports a finished check once and sets the banner's status.
void tick(double now);
// Forgets everything this module learned or was handed since load (each test starts from it); a
// check still running keeps its thread's result, which the next tick reports.
void resetState();
// Makes the next tick check again at once; does nothing while a check runs.
void recheck();
// The update_check switch (default on), for the settings module and the Advanced page.
bool* enabledFlag();
// The release server's name, as the Advanced page names it.
const char* releaseServerName();
// The Latest Release row's value, translated: the version and its verdict, or what the check is doing.
std::string statusText();
// The latest release's tag with a "v" in front unless it has one; empty when nothing was read.
std::string latestText();
// Logs the finished check's verdict and notifies once per run when an update is out.
void report();
// The check thread: asks the endpoints in order until one yields a version, stores "done" and gives
// back the module reference it was started with.
DWORD WINAPI checkThread(LPVOID module);
// One HTTPS GET without following redirects; false when no answer came (the status is not judged).
bool fetch(const wchar_t* host, const wchar_t* path, Reply& out);
// The value of the first "tag_name" of a JSON body; empty when missing, malformed or over 40 bytes.
std::string jsonTagName(const std::string& body);
// What follows "/releases/tag/" in a redirect target up to '?', '#' or '/'; empty when missing or
// over 40 bytes.
std::string locationTag(const std::string& location);
// Reads "[v]major.minor[.patch][-pre-release][+build]"; false for anything else.
bool parseVersion(const std::string& text, Version& out);
// Semantic Versioning precedence: below 0 when a ranks lower than b, 0 when equal, above 0 when higher.
int compareVersions(const Version& a, const Version& b);

}  // namespace updates
