// The game stand-in: copied under any name into a game folder beside RiriVode.dll, it loads
// mods\*.asi and plays a session script (argv[1]) or, without one, 600 frames.
//
// Script lines, blank ones and '#' comments skipped:
//   frames N      run N frames              tap VK / keydown VK / keyup VK   key messages (VK decimal or 0x hex)
//   stall S       move the clock S seconds  build ID    the game build id (before load)
//   png FILE [W H [X Y CW CH]]   picture of the last frame, W x H (default 1280x720), or only its part
//                 of CW x CH pixels at X, Y; FILE relative to the game folder
//   log           print the log so far      load / unload    load mods\*.asi / unload every plug-in
//   vehicle KEY   a vehicle model of that key (decimal or 0x hex) in the game, loading in 3 frames
//   ped KEY       a ped model of that key (decimal or 0x hex) in the game, loading in 3 frames
//   weapon HASH GROUP CLASS   a weapon the game takes (hash decimal or 0x hex), of the group named (GROUP_RIFLE)
//                 and carry class, with ammo of its own (the most 250)
//   line FILE TEXT   a line of a file under the game folder: the session's first line of a file
//                 starts it anew (a copied folder played again gets the same file), later ones append
//   modpart ITEM SLOT   a part of the game's mod item catalog, in that slot (the slot native agrees)
//   kit SLOT PART...    the player's vehicle's kit lists the slot with these parts, the first one on
//   lucia         the player is Lucia in the ped it has    wardrobe ITEM WORN   an entry of the player's
//                 wardrobe (worn 1 or 0), the wardrobe made with the first
//   npc KEY METRES [CATEGORY ITEM]...   a ped of that model standing that many metres in front of the
//                 player, wearing the pieces named (hashes decimal or 0x hex), each with its usual key
//   wears CATEGORY ITEM...   the player wears these pieces, each one the clothing loader knows
// Without a load line before the first frames line the plug-ins are loaded at the start.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "sim.h"

namespace {

struct Line {
    int number = 0;
    std::string command;
    std::string argument;
};

struct Summary {
    uint64_t frames = 0;
    int pictures = 0;
    std::vector<std::string> filesWritten;  // the files this session's line lines began
    std::vector<SimModItem> catalog;        // the modpart lines so far
    std::vector<uint32_t> kitSlots;         // the kit lines so far
    int wardrobe = -1;                      // the player's wardrobe node, made by the first wardrobe line
};

std::wstring ownFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

std::wstring widen(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring text(static_cast<size_t>(length - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, text.data(), length);
    return text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool readScript(const std::wstring& path, std::vector<Line>* lines) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    char buffer[4096];
    for (int number = 1; std::fgets(buffer, sizeof buffer, file); ++number) {
        const std::string text = trimmed(buffer);
        if (text.empty() || text[0] == '#') continue;
        const size_t blank = text.find_first_of(" \t");
        Line line;
        line.number = number;
        line.command = text.substr(0, blank);
        if (blank != std::string::npos) line.argument = trimmed(text.substr(blank));
        lines->push_back(line);
    }
    std::fclose(file);
    return true;
}

// Decimal or 0x hex; false for anything else.
bool number(const std::string& text, unsigned long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtoull(text.c_str(), &end, 0);
    return end && *end == '\0';
}

void loadMods(const std::wstring& game) {
    const int count = sim_loadPluginsFrom((game + L"mods").c_str());
    std::printf("loaded %d plug-in(s) from mods\n", count);
}

void printLog() {
    for (int i = 0; i < sim_logCount(); ++i) std::printf("%s\n", sim_logLine(i));
}

bool loadsBeforeFrames(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        if (line.command == "load") return true;
        if (line.command == "frames") return false;
    }
    return false;
}

// The argument's words, split at blanks.
std::vector<std::string> wordsOf(const std::string& argument) {
    std::vector<std::string> words;
    size_t start = 0;
    while ((start = argument.find_first_not_of(' ', start)) != std::string::npos) {
        const size_t end = std::min(argument.find(' ', start), argument.size());
        words.push_back(argument.substr(start, end - start));
        start = end;
    }
    return words;
}

// A png line's argument: the file, then the frame's size and the part of it to keep.
struct Picture {
    std::string file;
    int width = 1280, height = 720;
    int left = 0, top = 0, cropWidth = 0, cropHeight = 0;
};

bool readPicture(const std::string& argument, Picture* picture) {
    const std::vector<std::string> words = wordsOf(argument);
    if (words.size() != 1 && words.size() != 3 && words.size() != 7) return false;
    picture->file = words[0];
    int* const fields[] = {&picture->width, &picture->height, &picture->left, &picture->top, &picture->cropWidth,
                           &picture->cropHeight};
    for (size_t i = 1; i < words.size(); ++i) {
        unsigned long long value = 0;
        if (!number(words[i], &value) || value > 16384) return false;
        *fields[i - 1] = static_cast<int>(value);
    }
    if (words.size() < 7) {
        picture->cropWidth = picture->width;
        picture->cropHeight = picture->height;
    }
    return true;
}

// A line line's file and text: false when either is missing.
bool writeLine(const std::string& argument, const std::wstring& game, Summary* summary) {
    const size_t blank = argument.find(' ');
    if (blank == std::string::npos) return false;
    const std::string file = argument.substr(0, blank);
    const bool first = std::find(summary->filesWritten.begin(), summary->filesWritten.end(), file) ==
                       summary->filesWritten.end();
    if (first) summary->filesWritten.push_back(file);
    FILE* out = _wfopen((game + widen(file)).c_str(), first ? L"wb" : L"ab");
    if (!out) return false;
    const std::string text = trimmed(argument.substr(blank)) + "\n";
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return true;
}

// Every word of the argument as a number; false when one isn't.
bool numbers(const std::string& argument, std::vector<uint32_t>* out) {
    for (const std::string& word : wordsOf(argument)) {
        unsigned long long value = 0;
        if (!number(word, &value)) return false;
        out->push_back(static_cast<uint32_t>(value));
    }
    return !out->empty();
}

bool addModPart(const std::string& argument, Summary* summary) {
    std::vector<uint32_t> words;
    if (!numbers(argument, &words) || words.size() != 2) return false;
    SimModItem entry{};
    entry.item = words[0];
    entry.slot = words[1];
    entry.modItem = 1;
    entry.paintKind = words[1];
    summary->catalog.push_back(entry);
    sim_setModCatalog(summary->catalog.data(), static_cast<int>(summary->catalog.size()));
    return true;
}

bool addKitSlot(const std::string& argument, Summary* summary) {
    std::vector<uint32_t> words;
    const Entity vehicle = sim_pedVehicle(sim_playerPed());
    if (!numbers(argument, &words) || words.size() < 2 || !(vehicle.w0 || vehicle.w1)) return false;
    summary->kitSlots.push_back(words[0]);
    sim_setVehicleKit(vehicle, 1, summary->kitSlots.data(), static_cast<int>(summary->kitSlots.size()));
    sim_setVehicleKitParts(vehicle, words[0], words.data() + 1, static_cast<int>(words.size() - 1));
    uint32_t fitted[64] = {};
    const int count = std::min(sim_vehicleFitted(vehicle, fitted, 63), 63);
    fitted[count] = words[1];
    sim_setVehicleFitted(vehicle, fitted, count + 1);
    return true;
}

// Lucia is the player, in the ped the player has: her record's ped, a woman's body.
void becomeLucia() {
    constexpr uint32_t kLucia = 0xD058819F;
    const Entity player = sim_playerPed();
    sim_setPlayerCharacter(kLucia);
    sim_setStoryPed(kLucia, player);
    sim_setPedMale(player, 0);
}

// An entry {item, worn} of the player's wardrobe, in the inventory's container of the wardrobe kind.
bool addWardrobeEntry(const std::string& argument, Summary* summary) {
    constexpr uint32_t kContainerType = 0x4F31C2D3, kWardrobeItem = 0x350BCC77;
    std::vector<uint32_t> words;
    if (!numbers(argument, &words) || words.size() != 2) return false;
    const Entity player = sim_playerPed();
    if (summary->wardrobe < 0)
        summary->wardrobe =
            sim_addInventoryNode(player, sim_addInventoryNode(player, 0, kContainerType, 0), kWardrobeItem, 0);
    return sim_addInventoryNode(player, summary->wardrobe, words[0], static_cast<int>(words[1])) >= 0;
}

// The {category, item} pairs from words[from] on, each with its usual key.
bool piecesOf(const std::vector<std::string>& words, size_t from, std::vector<SimPedPiece>* pieces) {
    for (size_t i = from; i + 1 < words.size(); i += 2) {
        unsigned long long category = 0, item = 0;
        if (!number(words[i], &category) || !number(words[i + 1], &item)) return false;
        pieces->push_back({static_cast<uint32_t>(category), static_cast<uint32_t>(item), 0, 0, 1});
    }
    return true;
}

// The player wears the pieces named, each one the game's clothing loader knows for both bodies.
bool dressPlayer(const std::string& argument) {
    const std::vector<std::string> words = wordsOf(argument);
    std::vector<SimPedPiece> pieces;
    if (words.empty() || words.size() % 2 != 0 || !piecesOf(words, 0, &pieces)) return false;
    for (const SimPedPiece& piece : pieces) sim_addMetapedItem(piece.item, piece.category, 3, 0);
    return sim_setPedPieces(sim_playerPed(), pieces.data(), static_cast<int>(pieces.size())) != 0;
}

// A ped of the model in front of the player, facing them, in the pieces named.
bool addPedAhead(const std::string& argument) {
    const std::vector<std::string> words = wordsOf(argument);
    unsigned long long model = 0;
    char* end = nullptr;
    if (words.size() < 2 || words.size() % 2 != 0 || !number(words[0], &model)) return false;
    const float metres = std::strtof(words[1].c_str(), &end);
    if (*end != '\0' || !(metres > 0)) return false;
    std::vector<SimPedPiece> pieces;
    if (!piecesOf(words, 2, &pieces)) return false;
    const Entity player = sim_playerPed();
    Vec3 at{};
    sim_entityPosition(player, &at);
    const float heading = sim_entityHeading(player);
    at.x -= metres * std::sin(heading);
    at.y += metres * std::cos(heading);
    const Entity ped = sim_addEntity(SIM_PED, model, &at, heading + std::numbers::pi_v<float>);
    if (!(ped.w0 || ped.w1)) return false;
    return pieces.empty() || sim_setPedPieces(ped, pieces.data(), static_cast<int>(pieces.size())) != 0;
}

bool play(const Line& line, const std::wstring& game, Summary* summary) {
    unsigned long long value = 0;
    if (line.command == "frames" && number(line.argument, &value)) {
        sim_runFrames(static_cast<int>(value));
        summary->frames += value;
    } else if (line.command == "tap" && number(line.argument, &value)) {
        sim_tapKey(static_cast<DWORD>(value));
    } else if (line.command == "keydown" && number(line.argument, &value)) {
        sim_keyDown(static_cast<DWORD>(value));
    } else if (line.command == "keyup" && number(line.argument, &value)) {
        sim_keyUp(static_cast<DWORD>(value));
    } else if (line.command == "stall" && !line.argument.empty()) {
        sim_advanceClock(std::strtod(line.argument.c_str(), nullptr));
    } else if (line.command == "build" && number(line.argument, &value)) {
        sim_setGameVersion(static_cast<uint32_t>(value));
    } else if (line.command == "png" && !line.argument.empty()) {
        Picture picture;
        if (!readPicture(line.argument, &picture)) {
            std::printf("line %d: png FILE [W H [X Y CW CH]]\n", line.number);
            return false;
        }
        const std::wstring path = game + widen(picture.file);
        if (sim_renderPngRegion(path.c_str(), picture.width, picture.height, picture.left, picture.top,
                                picture.cropWidth, picture.cropHeight)) {
            ++summary->pictures;
            std::printf("wrote %s\n", picture.file.c_str());
        } else {
            std::printf("could not write %s\n", picture.file.c_str());
        }
    } else if (line.command == "waypoint" && !line.argument.empty()) {
        Vec3 at;
        if (std::sscanf(line.argument.c_str(), "%f %f %f", &at.x, &at.y, &at.z) < 2) {
            std::printf("line %d: waypoint X Y [Z]\n", line.number);
            return false;
        }
        sim_setWaypoint(&at);
    } else if (line.command == "ground" && !line.argument.empty()) {
        SimGroundArea area{0, 0, 0, 0, 0, 1, 1, 0, 0};
        if (std::sscanf(line.argument.c_str(), "%f %f %f %f %d", &area.x, &area.y, &area.radius, &area.height,
                        &area.streamFrames) != 5) {
            std::printf("line %d: ground X Y RADIUS HEIGHT STREAM-FRAMES\n", line.number);
            return false;
        }
        sim_addGroundArea(&area);
    } else if (line.command == "vehicle" && number(line.argument, &value)) {
        sim_addModel(value, SIM_VEHICLE, 0, 3);
    } else if (line.command == "ped" && number(line.argument, &value)) {
        sim_addModel(value, SIM_PED, 0, 3);
    } else if (line.command == "weapon" && !line.argument.empty()) {
        char hashText[32] = {}, group[64] = {};
        int carryClass = -1;
        if (std::sscanf(line.argument.c_str(), "%31s %63s %d", hashText, group, &carryClass) != 3 ||
            !number(hashText, &value)) {
            std::printf("line %d: weapon HASH GROUP CLASS\n", line.number);
            return false;
        }
        // Each weapon its own ammo type: the session's own number, not the game's.
        const uint32_t hash = static_cast<uint32_t>(value);
        sim_addWeapon(hash, 1, sim_nameHash(group), carryClass, hash ^ 0xA0000000u, 250);
    } else if (line.command == "line" && !line.argument.empty()) {
        if (!writeLine(line.argument, game, summary)) {
            std::printf("line %d: line FILE TEXT\n", line.number);
            return false;
        }
    } else if (line.command == "modpart") {
        if (!addModPart(line.argument, summary)) {
            std::printf("line %d: modpart ITEM SLOT\n", line.number);
            return false;
        }
    } else if (line.command == "kit") {
        if (!addKitSlot(line.argument, summary)) {
            std::printf("line %d: kit SLOT PART... (in a vehicle)\n", line.number);
            return false;
        }
    } else if (line.command == "lucia") {
        becomeLucia();
    } else if (line.command == "wardrobe") {
        if (!addWardrobeEntry(line.argument, summary)) {
            std::printf("line %d: wardrobe ITEM WORN\n", line.number);
            return false;
        }
    } else if (line.command == "wears") {
        if (!dressPlayer(line.argument)) {
            std::printf("line %d: wears CATEGORY ITEM...\n", line.number);
            return false;
        }
    } else if (line.command == "npc") {
        if (!addPedAhead(line.argument)) {
            std::printf("line %d: npc KEY METRES [CATEGORY ITEM]...\n", line.number);
            return false;
        }
    } else if (line.command == "log") {
        printLog();
    } else if (line.command == "unload") {
        std::printf("unloaded %d plug-in(s)\n", sim_unloadAllPlugins());
    } else if (line.command == "load") {
        loadMods(game);
    } else {
        std::printf("line %d: can't read \"%s %s\"\n", line.number, line.command.c_str(), line.argument.c_str());
        return false;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring game = ownFolder();
    sim_setGameFolder(game.c_str());
    // A new game run starts a new log.
    DeleteFileW((game + L"RiriVode.log").c_str());

    std::vector<Line> lines;
    if (argc > 1) {
        if (!readScript(argv[1], &lines)) {
            std::printf("can't read the session script %ls\n", argv[1]);
            return 2;
        }
    } else {
        lines.push_back({0, "frames", "600"});
    }

    Summary summary;
    if (!loadsBeforeFrames(lines)) loadMods(game);
    int errors = 0;
    for (const Line& line : lines)
        if (!play(line, game, &summary)) ++errors;

    // The game closing: every plug-in's detach runs, and what it logs is counted.
    sim_unloadAllPlugins();
    const int shown = sim_notificationCount();
    std::printf("session: %llu frames, %d log lines, %d notification%s, %d PNG(s) written\n",
                static_cast<unsigned long long>(summary.frames), sim_logCount(), shown, shown == 1 ? "" : "s",
                summary.pictures);
    std::fflush(stdout);
    return errors ? 1 : 0;
}
