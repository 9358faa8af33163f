// The real plug-in under each emulator layer's executable names: the game stand-in is copied into a
// game folder under the layer's file name, with the launcher files the layer is told by, and run as a
// process of its own; its RiriVode.log names the layer and the menu key the plug-in chose.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sim.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kGameTimeoutMs = 60000;

// Runs the stand-in as <game folder>\<exe relative path> with a three-frame session; the log it wrote.
std::string runGame(const char* name, const std::wstring& exe, const std::wstring& launcher) {
    const fs::path game = fs::path(session::binDir()) / L"games" / L"layers" / name;
    std::error_code ignored;
    fs::remove_all(game, ignored);
    const fs::path exePath = game / exe;
    const fs::path folder = exePath.parent_path();
    fs::create_directories(folder / L"mods");
    const fs::path bin = session::binDir();
    fs::copy_file(bin / L"game_host.exe", exePath);
    fs::copy_file(bin / L"RiriVode.dll", folder / L"RiriVode.dll");
    fs::copy_file(bin / L"Quorvane.asi", folder / L"mods" / L"Quorvane.asi");
    if (!launcher.empty()) session::writeFile(game.wstring(), launcher, "");
    const std::wstring script = (folder / L"session.txt").wstring();
    session::writeFile(folder.wstring(), L"session.txt", "frames 3\n");

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    std::wstring command = L"\"" + exePath.wstring() + L"\" \"" + script + L"\"";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.wstring().c_str(), &startup, &process);
    CloseHandle(nul);
    if (!started) return "could not start " + exePath.string();
    const DWORD waited = WaitForSingleObject(process.hProcess, kGameTimeoutMs);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0) return "the game did not end";
    return session::readLogFile(folder.wstring() + L"\\");
}

TEST(Layers, ReadyLineNamesTheLayerAndItsMenuKey) {
    struct Case {
        const char* name;
        const wchar_t* exe;       // relative to the game folder
        const wchar_t* launcher;  // a file beside, or above, the executable
        const char* ready;
    };
    const Case cases[] = {
        {"victory", L"GTA6.exe", L"", ", VIctory): F7 opens the menu"},
        {"darner", L"darner.exe", L"", ", darner): F6 opens the menu"},
        {"larp", L"larp.exe", L"", ", larp (CNF)): F4 opens the menu"},
        {"larp-upper", L"LARP.exe", L"", ", larp (CNF)): F4 opens the menu"},
        {"vodka-launcher", L"LARP.exe", L"vodka-launcher.exe", ", Vodka): F4 opens the menu"},
        {"vodka", L"vodka.exe", L"", ", Vodka): F4 opens the menu"},
        {"bandaid", L"bandaid-x.exe", L"", ", bandaid (larp)): F4 opens the menu"},
        {"nerr", L"app\\bin\\larp.exe", L"Nerr Launcher.exe", ", Nerr (larp)): F5 opens the menu"},
        {"minixs", L"MiniXS.exe", L"", ", MiniXS (larp)): F4 opens the menu"},
    };
    for (const Case& c : cases) {
        const std::string log = runGame(c.name, c.exe, c.launcher);
        EXPECT_NE(log.find(std::string("[Quorvane] v")), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(c.ready), std::string::npos) << c.name << ": " << log;
    }
}

// RiriVode's own keys are kept off the menu: its reload key on F7 moves the menu on under VIctory,
// unless the RiriVode can't say where its keys are (both of the pair are needed).
TEST(Layers, RiriVodesKeysMoveTheMenuKeyOnlyWhenItCanTell) {
    struct Case {
        const char* folder;
        int which;
        const char* missingExport;
        const char* menuKey;
    };
    const Case cases[] = {
        {"hook-reload-f7", 1, nullptr, "F5"},
        {"hook-console-f7", 0, nullptr, "F5"},
        {"hook-no-get", 1, "getHookKey", "F7"},
        {"hook-no-set", 1, "setHookKey", "F7"},
    };
    for (const Case& c : cases) {
        const std::wstring folder = session::prepare(c.folder);
        sim_setHookKey(c.which, 118);
        if (c.missingExport) sim_setExportAvailable(c.missingExport, 0);
        ASSERT_NE(session::start(folder), nullptr);
        const std::string ready = std::string(", VIctory): ") + c.menuKey + " opens the menu";
        EXPECT_EQ(session::logCount(ready.c_str()), 1) << c.folder;
        const auto shown = session::notifications();
        ASSERT_EQ(shown.size(), 1u) << c.folder;
        EXPECT_NE(shown[0].find(std::string("ready: ") + c.menuKey + " opens the menu (pad: RB + Left)"),
                  std::string::npos)
            << shown[0];
    }
}

}  // namespace
