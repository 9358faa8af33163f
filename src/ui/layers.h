#pragma once
// The emulator layer the game runs under, the keys and pad combos that it, RiriVode or another menu
// claim, and RiriVode's own console and plug-in reload keys (its optional exports, core/hook_exports.h).
// The layer is told once, on first use. UI script only.
#include <cstdint>
#include <string>

namespace layers {

enum LayerKind : uint8_t { kLayerVIctory = 0, kLayerDarner = 1, kLayerLarp = 2, kLayerVodka = 3 };

// A layer as told from the game executable: its kind and, within the larp family, its sub-kind.
struct Layer {
    uint8_t kind = kLayerVIctory;
    bool miniXS = false;
    bool nerr = false;
    bool bandaid = false;
    bool operator==(const Layer&) const = default;
};

// The layer an executable of that name in that folder runs under (what the running layer is decided by).
Layer detectLayer(const std::wstring& folder, const std::wstring& exeName);
// The running game's layer, decided on the first call and kept.
const Layer& currentLayer();
// The running layer's kind 0-3.
uint8_t layerKind();
// The running layer's larp sub-kinds.
bool isMiniXS();
bool isNerr();
bool isBandaid();
// The running layer's name for the log and the settings pages.
const char* layerName();
// The name of a layer: "VIctory", "darner", "Vodka", "MiniXS (larp)", "bandaid (larp)", "Nerr (larp)" or
// "larp (CNF)".
const char* layerNameOf(const Layer& layer);
// The running layer or RiriVode uses the key; owner (may be null) gets whose it is, in English.
bool reservedKeyOwner(int vk, std::string* owner);
// The same question for a given layer (RiriVode's keys are the running hook's).
bool reservedKeyOwnerUnder(const Layer& layer, int vk, std::string* owner);
// Another program uses the pad combo (RB + d-pad right is another menu's); owner as above.
bool reservedPadChordOwner(int chord, std::string* owner);
// RiriVode's key: which 0 the console, 1 plug-in reload; 0 when it has none.
int hookKey(int which);
// RiriVode lets its keys be changed.
bool canSetHookKeys();
// Asks RiriVode to move one of its keys; false when it can't or won't.
bool setHookKey(int which, int vk);
// Asks RiriVode to unload and load every plug-in again; false when this RiriVode can't or didn't
// schedule it.
bool reloadPlugins();

}  // namespace layers
