#include "support/session.h"

#include <cstdio>
#include <filesystem>

#include "sim.h"

namespace fs = std::filesystem;

namespace session {

std::wstring binDir() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path().wstring() + L"\\";
}

std::wstring prepare(const char* name) {
    sim_reset();
    const fs::path folder = fs::path(binDir()) / L"games" / name;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder / L"mods");
    fs::copy_file(fs::path(binDir()) / L"Quorvane.asi", folder / L"mods" / L"Quorvane.asi",
                  fs::copy_options::overwrite_existing);
    const std::wstring text = folder.wstring() + L"\\";
    sim_setGameFolder(text.c_str());
    return text;
}

void writeFile(const std::wstring& folder, const std::wstring& relative, const std::string& text) {
    const fs::path path = fs::path(folder) / relative;
    fs::create_directories(path.parent_path());
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

HMODULE loadPlugin(const std::wstring& folder) {
    return sim_loadPlugin((folder + L"mods\\Quorvane.asi").c_str());
}

std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < sim_logCount(); ++i) lines.emplace_back(sim_logLine(i));
    return lines;
}

std::vector<std::string> notifications() {
    std::vector<std::string> texts;
    for (int i = 0; i < sim_notificationCount(); ++i) texts.emplace_back(sim_notification(i));
    return texts;
}

int logCount(const char* text) {
    int count = 0;
    for (int at = sim_findLog(text, 0); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

std::string readLogFile(const std::wstring& folder) {
    std::string text;
    FILE* file = _wfopen((folder + L"RiriVode.log").c_str(), L"rb");
    if (!file) return text;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    fclose(file);
    return text;
}

}  // namespace session
