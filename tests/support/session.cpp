/*
 * Builds a game folder on disk, loads the plug-in into the simulator, drives it by frames and key
 * taps, and reads back logs, files, drawn text and native calls. Nothing is kept here between
 * calls: the state is the simulator's and the disk's, so each answer describes the moment it is
 * asked for. A test starts with prepare, which resets the simulator, and hands the folder it
 * returns to one of the loaders. Menu navigation then alternates between reading the last frame's
 * draws and tapping a key, which runs frames and renews them. Folder strings end in a backslash,
 * because paths are joined here by plain concatenation.
 */
#include "support/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "sim.h"

namespace fs = std::filesystem;

namespace {

// More taps than any page holds rows: a walk that long came round without finding its row.
constexpr int kMostRows = 100;
// Within this of a label's x, a text of its size is in the rows' label column; the column is drawn
// far left of the values, and a selected row's label sits a few pixels right of the others'.
constexpr float kColumnWidth = 0.01f;
// Labels whose x differs by no more than this count as equally far left, so float noise isn't
// taken for a selected row's shift.
constexpr float kSamePlace = 0.0001f;
// Far less than a row's height, more than the offset of a smaller text's top on the same line.
constexpr float kSameLine = 0.01f;

// The last frame's text, left aligned, that reads label.
const SimDraw* drawnLabel(const std::string& label) {
    // The first match in draw order wins, so of two rows with the same label only the earlier one
    // is found.
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && label == at->text) return at;
    }
    return nullptr;
}

// The selected row's label among the labels drawn in the column of `label` (ui/menu_rows.cpp pushes
// it right of the others), or the only row the page has; null when none is.
const SimDraw* selectedInColumn(const SimDraw& label) {
    std::vector<const SimDraw*> column;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && at->size == label.size &&
            std::fabs(at->x - label.x) < kColumnWidth)
            column.push_back(at);
    }
    if (column.size() == 1) return column.front();
    // The column is never empty here: label comes from the same draw list and matches itself, so
    // the minimum can be dereferenced.
    const float left = (*std::min_element(column.begin(), column.end(), [](const SimDraw* a, const SimDraw* b) {
                           return a->x < b->x;
                       }))->x;
    // With labels at x 0.050, 0.050 and 0.054, left is 0.050 and the third is returned, as 0.054
    // is above 0.0501. Labels that all share one x give null.
    for (const SimDraw* at : column)
        if (at->x > left + kSamePlace) return at;
    return nullptr;
}

}  // namespace

namespace session {

std::wstring binDir() {
    // A null module means the running executable, so the result doesn't depend on the current
    // directory. parent_path drops the last separator along with the file name, hence the one
    // added back.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path().wstring() + L"\\";
}

// The folder is emptied first, so settings, logs and saves of an earlier run can't leak into this
// one. Two tests that pass the same name share one folder, and the later one wipes it.
std::wstring prepare(const char* name) {
    sim_reset();
    const fs::path folder = fs::path(binDir()) / L"games" / name;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder / L"mods");
    // This overload throws when the plug-in isn't beside the test executable, which ends the test
    // here. Overwriting covers a copy that the removal above couldn't delete.
    fs::copy_file(fs::path(binDir()) / L"Quorvane.asi", folder / L"mods" / L"Quorvane.asi",
                  fs::copy_options::overwrite_existing);
    const std::wstring text = folder.wstring() + L"\\";
    sim_setGameFolder(text.c_str());
    return text;
}

std::wstring prepare(const char* name, const std::string& settings) {
    const std::wstring folder = prepare(name);
    // Written after the plain prepare, which would delete it with the rest of the folder.
    if (!settings.empty()) writeFile(folder, L"mods\\Quorvane\\settings.ini", settings);
    return folder;
}

void writeFile(const std::wstring& folder, const std::wstring& relative, const std::string& text) {
    const fs::path path = fs::path(folder) / relative;
    fs::create_directories(path.parent_path());
    // Binary mode keeps "\n" a single byte, so readFile, also binary, gives back exactly what was
    // written.
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

HMODULE loadPlugin(const std::wstring& folder) {
    return sim_loadPlugin((folder + L"mods\\Quorvane.asi").c_str());
}

HMODULE start(const std::wstring& folder) {
    HMODULE plugin = loadPlugin(folder);
    if (plugin) sim_runFrames(3);
    return plugin;
}

keypress::Keyboard keyboard(int framesAfter, int framesHeld) {
    // Held comes before after here, the reverse of this function's parameters; both are ints, so a
    // swap would go unnoticed.
    return keypress::Keyboard{nullptr, sim_runFrames, framesHeld, framesAfter};
}

bool loadWithCatalog(const std::wstring& folder, const std::vector<SimModItem>& catalog) {
    // Set before the load, so the catalog is there from the plug-in's first frame.
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
    if (!loadPlugin(folder)) return false;
    sim_runFrames(30);
    return true;
}

Entity addVehicleBesidePlayer(ModelKey model) {
    Vec3 at;
    sim_entityPosition(sim_playerPed(), &at);
    at.x += 30;
    return sim_addEntity(SIM_VEHICLE, model, &at, 0);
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
    // The search resumes one line past each hit, so a line that holds the text twice counts once.
    for (int at = sim_findLog(text, 0); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

int runUntilLogged(const char* text, int from, int maxFrames) {
    // The log is searched before each frame, so a line already there costs no frame. The search
    // after the loop catches what the last frame wrote.
    for (int frame = 0; frame < maxFrames && sim_findLog(text, from) < 0; ++frame) sim_runFrames(1);
    return sim_findLog(text, from);
}

std::string readLogFile(const std::wstring& folder) { return readFile(folder, L"RiriVode.log"); }

HMODULE loadPluginWhileUnreadable(const std::wstring& folder, const std::wstring& relative) {
    // Sharing only deletion makes later opens for reading or writing fail, while renaming another
    // file over this one is still allowed. The file must exist already, because of OPEN_EXISTING.
    const HANDLE held = CreateFileW((folder + relative).c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // An ASSERT can't be used in a function that returns a value, so the run goes on after a
    // failure and the handle is checked again before it is closed.
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    const HMODULE plugin = loadPlugin(folder);
    sim_runFrames(3);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    return plugin;
}

std::string readFile(const std::wstring& folder, const std::wstring& relative) {
    std::string text;
    FILE* file = _wfopen((folder + relative).c_str(), L"rb");
    if (!file) return text;
    // Blocks are appended by their byte count, so zero bytes in the file survive. The loop ends
    // when fread gives 0, at the end of the file or on an error.
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    fclose(file);
    return text;
}

std::string readFileOnceItHolds(const std::wstring& folder, const std::wstring& relative, const std::string& text) {
    constexpr DWORD kLongestWaitMs = 10000;
    const DWORD start = GetTickCount();
    std::string now = readFile(folder, relative);
    // A missing or half-written file lacks the text, so it is simply read again. The unsigned
    // subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    while (now.find(text) == std::string::npos && GetTickCount() - start < kLongestWaitMs) {
        Sleep(1);
        now = readFile(folder, relative);
    }
    return now;
}

std::string drawnText() {
    std::string text;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT) text += std::string(at->text) + " ";
    }
    // Line breaks inside a text become blanks too, so a phrase can be searched for across a wrap.
    // Each text, the last included, is followed by a blank, which matters to an exact comparison.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

int drawnRows(const std::string& label) {
    int count = 0;
    for (int i = 0; i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        count += at->kind == SIM_DRAW_TEXT && at->align == 0 && label == at->text;
    }
    return count;
}

void hold(const std::vector<DWORD>& keys, int frames) {
    // All keys go down before the first frame, so they are seen together; the frame after the
    // releases lets the plug-in notice them.
    for (const DWORD vk : keys) sim_keyDown(vk);
    sim_runFrames(frames);
    for (const DWORD vk : keys) sim_keyUp(vk);
    sim_runFrames(1);
}

int drawnCount(const std::string& text) {
    int count = 0;
    for (int i = 0; i < sim_drawCount(); ++i) count += sim_draw(i)->kind == SIM_DRAW_TEXT && text == sim_draw(i)->text;
    return count;
}

std::string drawnValue(const std::string& label) {
    const SimDraw* row = drawnLabel(label);
    if (!row) return "";
    // Both are drawn about one centre line, the value smaller: its top a little lower.
    for (int i = 0; i < sim_drawCount(); ++i) {
        // A label at y 0.300 takes a value at 0.303 as its own, but not one at 0.335 on a lower
        // row.
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 2 && std::fabs(at->y - row->y) < kSameLine &&
            std::string(at->text) != ">")
            return at->text;
    }
    return "";
}

std::string centredValue(const std::string& label) {
    const SimDraw* row = drawnLabel(label);
    // The null test in the loop's condition sends a row that isn't drawn straight to the empty
    // result.
    for (int i = 0; row && i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 1 && std::fabs(at->y - row->y) < kSameLine) return at->text;
    }
    return "";
}

std::string handleText(const Entity& entity) {
    // Two groups of 16 digits, the colon and the closing zero take 34 of the 40 characters.
    char text[40];
    snprintf(text, sizeof text, "%016llX:%016llX", static_cast<unsigned long long>(entity.w0),
             static_cast<unsigned long long>(entity.w1));
    return text;
}

std::string thisGameRun() {
    // Windows reuses process ids, so the creation time is what tells two runs with the same id
    // apart.
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    char text[64];
    snprintf(text, sizeof text, "%08lX%08lX-%lu", created.dwHighDateTime, created.dwLowDateTime, GetCurrentProcessId());
    return text;
}

Vec3 positionOf(const Entity& entity) {
    Vec3 at{};
    sim_entityPosition(entity, &at);
    return at;
}

Entity addPedAhead(ModelKey model, float metres) {
    Vec3 at = positionOf(sim_playerPed());
    const float heading = sim_entityHeading(sim_playerPed());
    // Heading is in radians, 0 faces +y and it grows counterclockwise, so forward is (-sin, cos).
    // For 5 m, heading 0 adds 5 to y and a quarter turn takes 5 from x. The height stays the
    // player's.
    at.x -= metres * std::sin(heading);
    at.y += metres * std::cos(heading);
    return sim_addEntity(SIM_PED, model, &at, 0);
}

std::vector<Entity> pedsOf(std::initializer_list<ModelKey> models) {
    std::vector<Entity> all(512);
    // Cut to the number of entities filled in before the filter asks each for its type and model;
    // erase_if keeps the order of those left.
    all.resize(static_cast<size_t>(sim_liveEntities(all.data(), 512)));
    std::erase_if(all, [models](const Entity& e) {
        return sim_entityType(e) != SIM_PED ||
               std::find(models.begin(), models.end(), sim_entityModel(e)) == models.end();
    });
    return all;
}

Entity playAsJason() {
    constexpr uint32_t kJason = 0x072B3FF4;
    // The ped isn't replaced: the current one is registered as the story ped with the model it
    // already has, so character, ped and model agree.
    const Entity jason = sim_playerPed();
    sim_setPlayerCharacter(kJason);
    sim_setStoryPed(kJason, jason);
    sim_setStoryModels(kJason, sim_entityModel(jason), 0);
    return jason;
}

bool rowSelected(const std::string& label) {
    const SimDraw* drawn = drawnLabel(label);
    // Addresses are compared, not texts, so a second row with the same label isn't mistaken for
    // this one. Both pointers must come from the same frame.
    return drawn && selectedInColumn(*drawn) == drawn;
}

bool goToRow(const keypress::Keyboard& keyboard, const std::string& label) {
    // The draws are looked up anew on each pass, because the tap before it ran frames.
    for (int taps = 0; taps <= kMostRows; ++taps) {
        const SimDraw* drawn = drawnLabel(label);
        const SimDraw* selected = drawn ? selectedInColumn(*drawn) : nullptr;
        if (drawn && selected == drawn) return true;
        // A smaller y is higher up: a row at 0.20 with the selection at 0.40 takes Up. When the
        // row isn't drawn or no selection is found, Down is tapped, counting on the selection to
        // come round.
        keypress::tap(keyboard, selected && drawn->y < selected->y ? VK_UP : VK_DOWN);
    }
    ADD_FAILURE() << "no row \"" << label << "\" on the menu's page";
    return false;
}

void choose(const keypress::Keyboard& keyboard, const std::string& label) {
    // A failed ASSERT leaves only this function: Enter isn't tapped on a wrong row, but follow and
    // openPage still go on to their next row.
    ASSERT_TRUE(goToRow(keyboard, label));
    keypress::tap(keyboard, VK_RETURN);
}

void choose(const std::string& label) { choose(keyboard(), label); }

void follow(std::initializer_list<const char*> rows) {
    for (const char* row : rows) choose(row);
}

void openPage(const keypress::Keyboard& keyboard, std::initializer_list<const char*> rows) {
    keypress::tap(keyboard, kMenuKey);
    for (const char* row : rows) choose(keyboard, row);
}

void openPage(std::initializer_list<const char*> rows) { openPage(keyboard(), rows); }

void type(const std::string& text) {
    const keypress::Keyboard keys = keyboard();
    for (const char c : text) {
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        // Virtual key codes of letters and digits are their upper-case ASCII codes: 'a' and 'A'
        // both give 0x41, '7' gives 0x37. The characters below need codes of their own, and Shift
        // alone carries the case.
        DWORD vk = static_cast<DWORD>(std::toupper(static_cast<unsigned char>(c)));
        if (c == ' ') vk = VK_SPACE;
        if (c == '-') vk = VK_OEM_MINUS;
        if (c == '.') vk = VK_OEM_PERIOD;
        if (c == ',') vk = VK_OEM_COMMA;
        if (upper) sim_keyDown(VK_SHIFT);
        keypress::tap(keys, vk);
        if (upper) sim_keyUp(VK_SHIFT);
    }
}

void typeAndConfirm(const std::string& text, int erase) {
    const keypress::Keyboard keys = keyboard();
    keypress::tap(keys, VK_BACK, erase);
    type(text);
    keypress::tap(keys, VK_RETURN);
}

int notified(const std::string& text) {
    int count = 0;
    for (const std::string& shown : notifications()) count += shown == text;
    return count;
}

std::vector<uint64_t> lastNativeArgs(uint64_t hash) {
    std::vector<uint64_t> words(32);
    // Cut to the count the simulator reports, so size() tells how many words were passed.
    words.resize(static_cast<size_t>(sim_lastNativeArgs(hash, words.data(), static_cast<int>(words.size()))));
    return words;
}

uint64_t floatWords(float low, float high) {
    uint32_t a, b;
    // The bits are copied, not the values converted: 1.0f and 2.0f give 0x400000003F800000. The
    // high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    std::memcpy(&a, &low, 4);
    std::memcpy(&b, &high, 4);
    return a | static_cast<uint64_t>(b) << 32;
}

bool waitForNotification(const std::string& text, int seconds) {
    // Seconds are simulated at 60 frames each, so the default allows 600 frames whatever the real
    // time. A notification shown before the call counts too and ends the wait at once.
    for (int frame = 0; frame < seconds * 60 && notified(text) == 0; ++frame) sim_runFrames(1);
    return notified(text) > 0;
}

bool pedWears(const Entity& ped, uint32_t item) {
    std::vector<uint32_t> pairs(2 * 512);
    // The item is the second value of each pair. Capping the count keeps the loop inside the 1024
    // values even if more components are reported than there was room for.
    const int count = std::min(sim_pedComponents(ped, pairs.data(), 512), 512);
    for (int i = 0; i < count; ++i)
        if (pairs[2 * static_cast<size_t>(i) + 1] == item) return true;
    return false;
}

}  // namespace session
