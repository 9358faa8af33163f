// The layer analysis. Sections: the marker rows and their search; the layer's switches; the verdict;
// the SDL3 note.
#include "input/layer_analysis.h"

#include <atomic>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/guard.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/loaded_modules.h"
#include "core/log.h"
#include "core/pe_image.h"
#include "core/settings_store.h"
#include "core/globals.h"
#include "input/hid_pads.h"
#include "input/pads.h"

namespace {

constexpr uint64_t kAnalyseEveryMs = 2000;
constexpr uint64_t kSdl3EveryMs = 5000;
constexpr DWORD kMostSwitchValue = 16;     // a value of 16 characters or more never counts
constexpr size_t kMostDarnerText = 65536;
constexpr DWORD kDarnerPiece = 4096;
constexpr DWORD kMostFolder = 260;         // folder variables of 1 to 259 characters
constexpr DWORD kDigestPiece = 64 * 1024;
// The settings.ini key that remembers the SDL3 notification was shown on this installation.
constexpr char kSdl3NoteKey[] = "sdl3_note";

struct MarkerRow {
    const char* marker;
    uint32_t kinds;
    const char* switches[3];  // null-terminated when fewer
    const char* text;
};
constexpr MarkerRow kMarkerRows[] = {
    {"PlayStation pad connected", layer_analysis::kindBit(pads::kDualShock4) | layer_analysis::kindBit(pads::kDualSense),
     {"LARP_DUALSENSE", "DARNER_DUALSENSE", "VICTORY_DUALSENSE"},
     "a PlayStation reader of its own (larp's, as in LarpCity, larp-amd, MiniXS, Vodka, larp-mirel and darner)"},
    {"a Sony pad on raw HID", layer_analysis::kindBit(pads::kDualShock4) | layer_analysis::kindBit(pads::kDualSense),
     {"VICTORY_HID_PADS", nullptr, nullptr},
     "a PlayStation reader of its own (tallowfen's)"},
    {"generic pad disconnected", layer_analysis::kindBit(pads::kSwitchPro),
     {"DARNER_GENERIC_PADS", "VICTORY_GENERIC_PADS", nullptr},
     "a generic pad reader of its own (darner's), which reads Switch Pro pads"},
};
constexpr int kPlayStationRow = 0;

// What the analysis found and was handed: the UI script's alone.
struct State {
    bool markersSearched = false;
    uint32_t markerBits = 0;
    bool verdictLogged = false;
    uint64_t nextAnalysis = 0;
    bool darnerRead = false;
    std::string darnerText;
    uint64_t nextSdl3Look = 0;
    bool sdl3Done = false;
    loaded_modules::Lookup sdl3;  // the layer's SDL3.dll, looked up when the module list changes
    const layer_analysis::KnownFile* knownCopies = nullptr;  // the shipped table is empty: no earlier copy is known
    size_t knownCopyCount = 0;
};
State state;
// The verdict's kinds, which the HID reader thread reads too: resetLayerAnalysisState leaves them.
std::atomic<uint32_t> publishedBits{0};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Views into the text, not copies: the switches are read every 2 s.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool sectionHas(const uint8_t* start, size_t length, const char* marker) {
    const size_t size = std::strlen(marker);
    if (length < size) return false;
    for (size_t at = 0; at + size <= length; ++at)
        if (start[at] == static_cast<uint8_t>(marker[0]) && std::memcmp(start + at, marker, size) == 0) return true;
    return false;
}

bool moduleHas(HMODULE module, const char* marker) {
    pe_image::Headers headers;
    if (!pe_image::readHeaders(module, &headers)) return false;
    pe_image::Section section;
    // A large section is one or a few regions: asked once each, not once a page.
    guard::ReadableRegions seen;
    for (unsigned i = 0; pe_image::section(headers, i, &section); ++i) {
        const DWORD c = section.characteristics;
        if (!(c & IMAGE_SCN_MEM_READ) || (c & IMAGE_SCN_MEM_EXECUTE) || (c & IMAGE_SCN_MEM_DISCARDABLE)) continue;
        const uint8_t* start = headers.base + section.virtualAddress;
        const size_t length = section.virtualSize;
        if (length < std::strlen(marker) || !guard::isReadableRange(start, length, &seen)) continue;
        if (sectionHas(start, length, marker)) return true;
    }
    return false;
}

// A folder variable of 1 to 259 characters.
std::string folderVariable(const char* name) {
    char value[kMostFolder];
    const DWORD length = GetEnvironmentVariableA(name, value, kMostFolder);
    return length >= 1 && length < kMostFolder ? std::string(value, length) : std::string();
}

}  // namespace

namespace layer_analysis {

std::string readDarnerSettings() {
    std::string folder = folderVariable("DARNER_HOME");
    if (folder.empty()) {
        const std::string local = folderVariable("LOCALAPPDATA");
        if (local.empty()) return {};
        folder = local + "\\darner";
    }
    const std::string path = folder + "\\darner-settings.txt";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char piece[kDarnerPiece];
    DWORD got = 0;
    while (text.size() < kMostDarnerText && ReadFile(file, piece, kDarnerPiece, &got, nullptr) && got > 0)
        text.append(piece, got);
    CloseHandle(file);
    return text;
}

}  // namespace layer_analysis

namespace {

// The row's switch that is off: the last of its variables that reports off, null when none.
const char* rowSwitchOff(const MarkerRow& row) {
    const char* off = nullptr;
    for (const char* name : row.switches)
        if (name && layer_analysis::layerVariableOff(name)) off = name;
    return off;
}

std::string kindList(uint32_t bits) {
    std::string list;
    for (int kind = pads::kDualShock4; kind <= pads::kSwitchPro; ++kind) {
        if (!(bits & layer_analysis::kindBit(kind))) continue;
        if (!list.empty()) list += ", ";
        list += pads::padKindName(kind);
    }
    return list;
}

// What the verdict's log line says the layer reads by: SDL3.dll, else each reader found in its program
// with the switch that turns it off.
std::string verdictText(bool sdl3, uint32_t markers, const char* const* off) {
    if (sdl3) return "the layer loaded SDL3.dll, which reads DualShock 4, DualSense and Switch Pro pads";
    std::string parts;
    for (size_t row = 0; row < std::size(kMarkerRows); ++row) {
        if (!(markers & (1u << row))) continue;
        if (!parts.empty()) parts += "; ";
        parts += off[row] ? util::formatPlain("its program has %s, but %s turns it off", kMarkerRows[row].text, off[row])
                          : util::formatPlain("its program has %s", kMarkerRows[row].text);
    }
    return parts.empty() ? "the layer reads pads through XInput (no SDL3.dll, no pad reader of its own found)"
                         : "the layer: " + parts;
}

// A fresh DualShock 4 or DualSense report is in the reader's list.
bool playStationPadFresh() {
    const uint64_t now = GetTickCount64();
    bool fresh = false;
    hid_pads::forEachReport([&](const hid_pads::PadReport& report) {
        if ((report.kind == pads::kDualShock4 || report.kind == pads::kDualSense) && hid_pads::isFresh(report.tick, now))
            fresh = true;
    });
    return fresh;
}

std::string narrow(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), bytes, nullptr,
                            nullptr);
    return out;
}

// The note about an SDL3.dll of an earlier installer, once per run; the notification once per
// installation.
void noteSdl3Copy(HMODULE sdl3) {
    if (!(layer_analysis::layerMarkers() & (1u << kPlayStationRow))) return;
    if (rowSwitchOff(kMarkerRows[kPlayStationRow])) return;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(sdl3, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring file(path, length);
    if (!layer_analysis::isKnownInstallerCopy(file)) return;
    util::log("pads: %s is the copy an earlier Quorvane installer put in, so the layer reads its pads through SDL "
              "and its own PlayStation reader is off: a DualSense's adaptive triggers, light bar and PS5 rumble get "
              "nothing (#108). update.bat or install.bat takes it out (an empty SDL3.keep beside it keeps it)",
              narrow(file).c_str());
    util::Settings ini;
    ini.load(globals::iniPath());
    if (ini.getInt(kSdl3NoteKey, 0) != 0) return;
    ini.setInt(kSdl3NoteKey, 1);
    ini.save(globals::iniPath(), nullptr);
    // notify translates only its format, so the text goes in translated.
    const std::string note = i18n::translate(
        "Your PlayStation pad's adaptive triggers and light bar are off: SDL3.dll in the layer's folder makes it "
        "read pads through SDL. Run update.bat, or delete that SDL3.dll (RiriVode.log says where)");
    util::notify("%s", note.c_str());
}

}  // namespace

namespace layer_analysis {

// ---- the marker rows ---------------------------------------------------------------------------------

bool searchMarkers(HMODULE module, uint32_t& bits) {
    bits = 0;
    uint32_t found = 0;
    const bool read = guard::run([&] {
        for (size_t row = 0; row < std::size(kMarkerRows); ++row)
            if (moduleHas(module, kMarkerRows[row].marker)) found |= 1u << row;
    });
    bits = found;
    return read;
}

uint32_t layerMarkers() {
    if (state.markersSearched) return state.markerBits;
    state.markersSearched = true;
    if (!searchMarkers(GetModuleHandleW(nullptr), state.markerBits))
        util::log("pads: a fault reading the layer's program: Quorvane decides from what the game gets alone");
    return state.markerBits;
}

// ---- the layer's switches ----------------------------------------------------------------------------

bool isOffValue(std::string_view value) {
    const std::string_view v = trimmed(value);
    for (const std::string_view off : {"0", "off", "false", "no"})
        if (sameIgnoringCase(v, off)) return true;
    return false;
}

std::string_view darnerValue(std::string_view text, const char* name) {
    const std::string_view wanted = trimmed(name);
    std::string_view value;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && sameIgnoringCase(trimmed(line.substr(0, equals)), wanted))
            value = line.substr(equals + 1);
        start = end + 1;
    }
    return value;
}

const std::string& darnerSettingsText() {
    if (!state.darnerRead) {
        state.darnerRead = true;
        state.darnerText = readDarnerSettings();
    }
    return state.darnerText;
}

bool switchOff(const char* name, const char* environmentValue, std::string_view darnerText) {
    if (environmentValue)
        return std::strlen(environmentValue) < kMostSwitchValue && isOffValue(environmentValue);
    return std::strncmp(name, "DARNER_", 7) == 0 && isOffValue(darnerValue(darnerText, name));
}

bool layerVariableOff(const char* name) {
    char buffer[kMostSwitchValue] = {};
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableA(name, buffer, kMostSwitchValue);
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return switchOff(name, nullptr, darnerSettingsText());
    // A value too long for the buffer gives its needed size, which no switch value comes near; one that
    // fits is written with its ending 0, an empty one finds the buffer's.
    return length < kMostSwitchValue && switchOff(name, buffer, {});
}

// ---- the verdict -------------------------------------------------------------------------------------

void analyseLayer(uint64_t now) {
    if (now < state.nextAnalysis) return;
    state.nextAnalysis = now + kAnalyseEveryMs;
    const uint32_t markers = layerMarkers();
    const bool sdl3 = loadedSdl3() != nullptr;
    // The switch that turns each reader found off, null when none. The texts are made only for a
    // verdict that changed: the same one is seen every 2 s.
    const char* off[std::size(kMarkerRows)] = {};
    uint32_t kinds = 0;
    if (sdl3) {
        kinds = kAllKindBits;
    } else {
        for (size_t row = 0; row < std::size(kMarkerRows); ++row) {
            if (!(markers & (1u << row))) continue;
            // A reader the layer's own switch turns off reads nothing.
            off[row] = rowSwitchOff(kMarkerRows[row]);
            if (!off[row]) kinds |= kMarkerRows[row].kinds;
        }
    }
    if (state.verdictLogged && kinds == publishedBits.load()) return;
    state.verdictLogged = true;
    publishedBits = kinds;
    const std::string text = verdictText(sdl3, markers, off);
    const std::string list = kindList(kinds);
    if (!list.empty())
        util::log("pads: %s. It reads these itself, so Quorvane never shows them to it as an Xbox pad: %s%s",
                  text.c_str(), list.c_str(),
                  pads::settings().emulation == 2 ? " (pad_emulation=2 shows them anyway)" : "");
    if (kinds != kAllKindBits)
        util::log("pads: %s pads the layer doesn't read are shown to it as an Xbox pad",
                  list.empty() ? "PlayStation and Switch Pro" : "the other");
}

uint32_t layerReadBits() { return publishedBits.load(); }

HMODULE loadedSdl3() { return loaded_modules::find(L"SDL3.dll", state.sdl3); }

// ---- the SDL3 note -----------------------------------------------------------------------------------

bool isKnownInstallerCopy(const std::wstring& path) {
    if (state.knownCopyCount == 0) return false;
    uint64_t size = 0, digest = 0;
    if (!layer_analysis::fileDigest(path, size, digest)) return false;
    for (size_t i = 0; i < state.knownCopyCount; ++i)
        if (state.knownCopies[i].size == size && state.knownCopies[i].digest == digest) return true;
    return false;
}


bool fileDigest(const std::wstring& path, uint64_t& size, uint64_t& digest) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> piece(kDigestPiece);
    uint64_t hash = util::fnv1a64({}), total = 0;
    DWORD got = 0;
    bool read = true;
    for (;;) {
        if (!ReadFile(file, piece.data(), kDigestPiece, &got, nullptr)) {
            read = false;
            break;
        }
        if (got == 0) break;
        hash = util::fnv1a64(std::string_view(reinterpret_cast<const char*>(piece.data()), got), hash);
        total += got;
    }
    CloseHandle(file);
    size = total;
    digest = hash;
    return read;
}

void setKnownInstallerCopies(const KnownFile* files, size_t count) {
    state.knownCopies = files;
    state.knownCopyCount = files ? count : 0;
}

void resetLayerAnalysisState() { state = State{}; }

void sdl3Step() {
    if (state.sdl3Done) return;
    const uint64_t now = GetTickCount64();
    if (now < state.nextSdl3Look) return;
    state.nextSdl3Look = now + kSdl3EveryMs;
    HMODULE sdl3 = loadedSdl3();
    if (!sdl3 || !playStationPadFresh()) return;
    state.sdl3Done = true;
    noteSdl3Copy(sdl3);
}

}  // namespace layer_analysis
