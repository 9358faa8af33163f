// What the plug-in said: log lines (kept in memory and appended to RiriVode.log in the game folder)
// and notifications. Plug-ins may log from threads of their own, hence the lock.
#include <cstdio>
#include <deque>
#include <mutex>

#include "core/ririvode.h"
#include "internal.h"

namespace {

std::mutex lock;
// Deques: the texts handed out by sim_logLine stay where they are while more lines come.
std::deque<std::string> lines;
std::deque<std::string> notifications;
std::deque<int64_t> notificationTicks;  // when each was shown, on the virtual clock
std::wstring folder;

std::wstring hostFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    const size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : text.substr(0, slash + 1);
}

// Opened and closed per line: the file is whole whenever a test or a person reads it.
void appendToFile(const std::string& text) {
    FILE* file = _wfopen((folder + L"RiriVode.log").c_str(), L"ab");
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fwrite("\r\n", 1, 2, file);
    std::fclose(file);
}

const char* at(const std::deque<std::string>& texts, int index) {
    std::lock_guard<std::mutex> hold(lock);
    return index >= 0 && index < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(index)].c_str() : "";
}

int sizeOf(const std::deque<std::string>& texts) {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(texts.size());
}

}  // namespace

namespace transcript {

void setGameFolder(const wchar_t* path) {
    std::lock_guard<std::mutex> hold(lock);
    folder = path && *path ? path : hostFolder();
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
}

void reset() {
    setGameFolder(nullptr);
    sim_clearTranscript();
}

std::vector<std::string> recentNotifications(double seconds) {
    std::lock_guard<std::mutex> hold(lock);
    const int64_t since = vclock::ticks() - static_cast<int64_t>(seconds * vclock::kTicksPerSecond);
    std::vector<std::string> recent;
    for (size_t i = 0; i < notifications.size(); ++i)
        if (notificationTicks[i] >= since) recent.push_back(notifications[i]);
    return recent;
}

}  // namespace transcript

RIRIVODE_API void logLine(const char* text) {
    const scripts::HookCall timed;
    const std::string line = text ? text : "";
    std::lock_guard<std::mutex> hold(lock);
    lines.push_back(line);
    appendToFile(line);
}

RIRIVODE_API void showNotification(const char* text) {
    const scripts::HookCall timed;
    std::lock_guard<std::mutex> hold(lock);
    notifications.emplace_back(text ? text : "");
    notificationTicks.push_back(vclock::ticks());
}

SIM_API void sim_setGameFolder(const wchar_t* path) { transcript::setGameFolder(path); }

SIM_API int sim_logCount() { return sizeOf(lines); }

SIM_API const char* sim_logLine(int index) { return at(lines, index); }

SIM_API int sim_findLog(const char* text, int from) {
    if (!text) return -1;
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = from > 0 ? static_cast<size_t>(from) : 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

SIM_API int sim_notificationCount() { return sizeOf(notifications); }

SIM_API const char* sim_notification(int index) { return at(notifications, index); }

SIM_API void sim_clearTranscript() {
    std::lock_guard<std::mutex> hold(lock);
    lines.clear();
    notifications.clear();
    notificationTicks.clear();
}
