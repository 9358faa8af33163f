#pragma once
// Which pad kinds the emulator layer reads by itself, told from the outside: SDL3.dll loaded in the
// process (it reads all three kinds), the pad-reader texts in the layer's program (the process's EXE)
// and the layer's own switches that turn those readers off (environment variables and, for darner,
// darner-settings.txt). Also the one-time note when an SDL3.dll an earlier installer put beside the
// layer keeps the layer's PlayStation reader off.
//
// Owns the marker bits (searched once per run), the published layer-read bits, darner's settings text
// (read once), the SDL3 step's state and the SDL3.dll lookup. Uses the fault guard, the PE reader
// (core/pe_image.h), the module list's changes (core/loaded_modules.h), the HID reader's reports, the
// settings store and the log. UI script only, except layerReadBits (any thread).
#include <cstdint>
#include <string>
#include <string_view>
#include <windows.h>

namespace layer_analysis {

// Kind bits: DualShock 4 bit 1, DualSense bit 2, Switch Pro bit 3.
constexpr uint32_t kindBit(int kind) { return kind >= 1 && kind <= 3 ? 1u << kind : 0u; }
constexpr uint32_t kAllKindBits = kindBit(1) | kindBit(2) | kindBit(3);

// One identified copy of SDL3.dll: its size and the FNV-1a 64 digest of its bytes.
struct KnownFile {
    uint64_t size;
    uint64_t digest;
};

// The marker rows found in a module's read-only data: bit n for row n. false on a fault (the rows
// found before it are in bits).
bool searchMarkers(HMODULE module, uint32_t& bits);
// The marker bits of the layer's program, searched once per run (logs a fault).
uint32_t layerMarkers();
// The layer's switch `name` is off: "0", "off", "false" or "no" (trimmed, any case), from the
// environment, else for DARNER_ names from darner's settings file.
bool layerVariableOff(const char* name);
// A switch is off from its environment value (null when the variable doesn't exist; a value of 16
// characters or more is none) or, for DARNER_ names without one, from the darner settings text.
bool switchOff(const char* name, const char* environmentValue, std::string_view darnerText);
// darner-settings.txt read now (DARNER_HOME, else LOCALAPPDATA\darner), empty when missing.
std::string readDarnerSettings();
// The file is an SDL3.dll copy of the known-copy table.
bool isKnownInstallerCopy(const std::wstring& path);
// The value a darner settings text gives `name` (the last "name = value" line), empty when none: a
// view into the text.
std::string_view darnerValue(std::string_view text, const char* name);
// A switch value that counts as off.
bool isOffValue(std::string_view value);
// darner-settings.txt, read at the first need and kept for the run.
const std::string& darnerSettingsText();
// Every 2000 ms: the kinds the layer reads, published and logged when they change; a look that finds
// them unchanged allocates nothing.
void analyseLayer(uint64_t now);
// The published kinds the layer's program and SDL3.dll say the layer reads (any thread).
uint32_t layerReadBits();
// The layer's SDL3.dll when it is loaded, else null: looked up again only after the process's module
// list changed.
HMODULE loadedSdl3();
// Every 5000 ms while SDL3.dll is loaded, until a PlayStation pad was seen once: the earlier
// installer's SDL3.dll note.
void sdl3Step();
// FNV-1a 64 of a file's bytes read in 64 KB pieces; false when it can't be read.
bool fileDigest(const std::wstring& path, uint64_t& size, uint64_t& digest);
// The SDL3.dll copies that identify as an earlier installer's. The product ships none; tests give
// their own table (pass null, 0 for the shipped one).
void setKnownInstallerCopies(const KnownFile* files, size_t count);
// Forgets everything this module learned or was handed since load (each test starts from it): the
// markers and darner's settings read at first need, the steps' times and the copies handed in. The
// published kinds stay, as the HID reader thread reads them.
void resetLayerAnalysisState();

}  // namespace layer_analysis
