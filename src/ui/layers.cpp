/*
 * Tells which emulator layer the game runs under from the executable's name and nearby files, and
 * from that which keys are already taken. A key question goes to the layer's own keys first and
 * then to RiriVode's two keys, so the layer is named when both use the same one. The layer is
 * decided once and kept, while RiriVode's keys are asked for again on every call, so the two parts
 * of an answer can differ in age.
 */
#include "ui/layers.h"

#include <windows.h>

#include <vector>

#include "core/files.h"
#include "core/hook_exports.h"
#include "core/ririvode.h"

namespace {

// Without the getHookKey/setHookKey pair RiriVode keeps its keys where it always had them.
constexpr int kDefaultConsoleKey = 192;
constexpr int kDefaultReloadKey = 45;
constexpr int kViceMenuChord = 0x0208;

// A zero vk ends a list, so an entry can't describe key 0.
struct KeyOwner {
    int vk;
    const char* owner;
};

// The larp family's own keys; each list ends with a zero key.
constexpr KeyOwner kLarpKeys[] = {
    {113, "larp community build's mouse release"},
    {116, "larp's force on-foot toggle"},
    {117, "larp's mouse release"},
    {118, "larp's first-person view"},
    {119, "larp's vehicle camera auto-center"},
    {120, "larp's performance panel"},
    {121, "larp's settings menu"},
    {0, nullptr},
};
constexpr KeyOwner kNerrKeys[] = {
    {112, "Nerr's settings"},
    {113, "Nerr's FPS advisor"},
    {114, "Nerr's performance panel"},
    {115, "Nerr's pipeline panel"},
    {117, "larp's mouse release"},
    {118, "Nerr's bundled trainer menu"},
    {120, "Nerr's mouse release"},
    {121, "larp's settings menu"},
    {0, nullptr},
};
constexpr KeyOwner kMiniXSKeys[] = {
    {112, "MiniXS's settings menu"},
    {114, "MiniXS's performance panel"},
    {116, "MiniXS's force on-foot toggle"},
    {117, "MiniXS's mouse capture"},
    {118, "MiniXS's first-person view"},
    {119, "MiniXS's vehicle camera auto-center"},
    {121, "MiniXS's settings menu"},
    {123, "MiniXS's screenshot"},
    {0, nullptr},
};

// Returns true even for a null owner, so a caller can name the owner and report the match in one
// return. When nothing matches, this isn't called and the caller's string keeps its old text.
bool claim(std::string* owner, const char* text) {
    if (owner) *owner = text;
    return true;
}

// The list must end with a zero key, as no length is passed. Asking for key 0 finds nothing,
// because the loop stops at the end mark before comparing it.
bool findIn(const KeyOwner* list, int vk, std::string* owner) {
    for (; list->vk != 0; ++list)
        if (list->vk == vk) return claim(owner, list->owner);
    return false;
}

bool vodkaKey(int vk, std::string* owner) {
    switch (vk) {
        case 116: return claim(owner, "Vodka's Force On-Foot toggle");
        case 117: return claim(owner, "Vodka's cursor lock");
        case 118: return claim(owner, "Vodka's first-person view");
        case 119: return claim(owner, "Vodka's vehicle camera auto-center");
        case 120: return claim(owner, "Vodka's performance HUD");
        case 121: return claim(owner, "Vodka's settings menu");
        case 219:
        case 221: return claim(owner, "Vodka's aim sensitivity");
        default: return false;
    }
}

bool darnerKey(int vk, std::string* owner) {
    switch (vk) {
        case 112: return claim(owner, "darner's settings menu");
        case 113: return claim(owner, "darner's what-limits-fps line");
        case 114: return claim(owner, "darner's stats panel");
        case 118: return claim(owner, "darner's hard GPU flush");
        case 119: return claim(owner, "darner's soft GPU flush");
        default: return false;
    }
}

bool layerOwnKey(const layers::Layer& layer, int vk, std::string* owner) {
    switch (layer.kind) {
        case layers::kLayerVodka: return vodkaKey(vk, owner);
        case layers::kLayerDarner: return darnerKey(vk, owner);
        case layers::kLayerLarp:
            // The sub-kind picks one whole list; the lists are not merged. Key 120 is the mouse
            // release under Nerr, the performance panel under plain larp and free under MiniXS.
            // Bandaid has no list of its own and uses larp's.
            return findIn(layer.miniXS ? kMiniXSKeys : layer.nerr ? kNerrKeys : kLarpKeys, vk, owner);
        default: return false;
    }
}

// The hook's key calls count only as a pair: reading a key that can't be set again (or the reverse)
// would leave the Hotkeys page lying.
ririvode::GetHookKeyFn getHookKeyCall() {
    const hook_exports::Exports& hook = hook_exports::resolved();
    return hook.setHookKey ? hook.getHookKey : nullptr;
}

// Mirrors getHookKeyCall: both return null unless both exports exist, so hookKey shows the default
// keys exactly when canSetHookKeys is false.
ririvode::SetHookKeyFn setHookKeyCall() {
    const hook_exports::Exports& hook = hook_exports::resolved();
    return hook.getHookKey ? hook.setHookKey : nullptr;
}

wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Only the name is folded to lower case, so the prefix must be given in lower case: "Vodka.exe"
// matches "vodka" but would not match "Vodka". A name shorter than the prefix fails on the length
// test before it is read past its end.
bool startsWith(const std::wstring& name, const wchar_t* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= name.size() || lowerAscii(name[i]) != prefix[i]) return false;
    return true;
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The failure value has every bit set, so it is tested by itself before the directory bit
    // means anything. A path that can't be queried counts as no file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

namespace layers {

// The folder must end with a separator, since file names are appended to it directly. An empty
// executable name gives the default layer.
Layer detectLayer(const std::wstring& folder, const std::wstring& exeName) {
    Layer layer;
    if (exeName.empty()) return layer;
    const bool larpName = startsWith(exeName, L"larp");
    layer.miniXS = startsWith(exeName, L"minixs");
    layer.bandaid = startsWith(exeName, L"bandaid");
    layer.nerr = larpName && isFile(folder + L"..\\..\\Nerr Launcher.exe");
    if (startsWith(exeName, L"vodka"))
        layer.kind = kLayerVodka;
    else if (startsWith(exeName, L"darner"))
        layer.kind = kLayerDarner;
    else if (layer.miniXS || layer.bandaid)
        layer.kind = kLayerLarp;
    else if (larpName)
        layer.kind = isFile(folder + L"vodka-launcher.exe") ? kLayerVodka : kLayerLarp;
    // A name starting with "larp" is not enough to settle the kind: with vodka-launcher.exe in the
    // same folder it is Vodka, otherwise larp. The nerr flag is found separately, so code that
    // picks by sub-kind tests the kind first.
    return layer;
}

const Layer& currentLayer() {
    // A function-local static is initialized once, even with several threads calling, so files
    // added or removed later don't change the answer. The returned reference stays valid for the
    // rest of the run.
    static const Layer layer = [] {
        std::wstring folder, exeName;
        util::gamePath(folder, exeName);
        return detectLayer(folder, exeName);
    }();
    return layer;
}

uint8_t layerKind() { return currentLayer().kind; }

bool isMiniXS() { return currentLayer().miniXS; }

bool isNerr() { return currentLayer().nerr; }

bool isBandaid() { return currentLayer().bandaid; }

const char* layerName() { return layerNameOf(currentLayer()); }

const char* layerNameOf(const Layer& layer) {
    switch (layer.kind) {
        case kLayerDarner: return "darner";
        case kLayerVodka: return "Vodka";
        case kLayerLarp:
            if (layer.miniXS) return "MiniXS (larp)";
            if (layer.bandaid) return "bandaid (larp)";
            if (layer.nerr) return "Nerr (larp)";
            return "larp (CNF)";
        default: return "VIctory";
    }
}

bool reservedKeyOwner(int vk, std::string* owner) { return reservedKeyOwnerUnder(currentLayer(), vk, owner); }

bool reservedKeyOwnerUnder(const Layer& layer, int vk, std::string* owner) {
    if (layerOwnKey(layer, vk, owner)) return true;
    // hookKey returns 0 for a key RiriVode doesn't have, so without this test key 0 would match it
    // and be reported as taken.
    if (vk < 1) return false;
    if (vk == hookKey(0)) return claim(owner, "RiriVode's console");
    if (vk == hookKey(1)) return claim(owner, "RiriVode's plugin reload (Settings > Hotkeys > Reload Plugins)");
    return false;
}

bool reservedPadChordOwner(int chord, std::string* owner) {
    // The whole value must be equal: the same combo with one more button held is a different
    // number and isn't claimed.
    return chord == kViceMenuChord && claim(owner, "ViceMenu's menu");
}

int hookKey(int which) {
    if (which < 0 || which > 1) return 0;
    const ririvode::GetHookKeyFn getHookKey = getHookKeyCall();
    if (!getHookKey) return which == 0 ? kDefaultConsoleKey : kDefaultReloadKey;
    const int vk = getHookKey(which);
    // A result outside 1 to 255 counts as no key: 256 or -1 from the hook becomes 0.
    return vk >= 1 && vk <= 255 ? vk : 0;
}

bool canSetHookKeys() { return setHookKeyCall() != nullptr; }

bool setHookKey(int which, int vk) {
    const ririvode::SetHookKeyFn setKey = setHookKeyCall();
    // Only the index is checked here; the key goes to the hook as given, and a zero result from it
    // is reported as a refusal.
    if (!setKey || which < 0 || which > 1) return false;
    return setKey(which, vk) != 0;
}

bool reloadPlugins() {
    const ririvode::RequestPluginReloadFn reload = hook_exports::resolved().requestPluginReload;
    // The hook may have the call and still refuse: 0 means nothing was scheduled.
    return reload && reload() != 0;
}

}  // namespace layers
