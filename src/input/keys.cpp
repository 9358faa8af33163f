#include "input/keys.h"

#include <cstdlib>
#include <iterator>

#include "core/text.h"

namespace {

keys::Tables tables{};

struct KeyNameEntry {
    int vk;
    const char* name;
};

// Keys a hotkey may use, in the order the Hotkeys page and its help text list them.
constexpr KeyNameEntry kKeyNames[] = {
    {45, "Insert"},    {112, "F1"},         {113, "F2"},    {114, "F3"},      {115, "F4"},        {116, "F5"},
    {117, "F6"},       {118, "F7"},         {119, "F8"},    {120, "F9"},      {121, "F10"},       {122, "F11"},
    {123, "F12"},      {36, "Home"},        {35, "End"},    {33, "Page Up"},  {34, "Page Down"},  {46, "Delete"},
    {106, "Num *"},    {111, "Num /"},      {109, "Num -"}, {107, "Num +"},   {145, "Scroll Lock"}, {19, "Pause"},
    {105, "Num 9"},    {110, "Num ."},      {66, "B"},      {67, "C"},        {69, "E"},          {70, "F"},
    {71, "G"},         {72, "H"},           {73, "I"},      {74, "J"},        {75, "K"},          {76, "L"},
    {77, "M"},         {78, "N"},           {79, "O"},      {80, "P"},        {81, "Q"},          {82, "R"},
    {84, "T"},         {85, "U"},           {86, "V"},      {88, "X"},        {89, "Y"},          {90, "Z"},
    {48, "0"},         {49, "1"},           {50, "2"},      {51, "3"},        {52, "4"},          {53, "5"},
    {54, "6"},         {55, "7"},           {56, "8"},      {57, "9"},        {186, ";"},         {222, "'"},
    {188, ","},        {190, "."},          {191, "/"},     {219, "["},       {221, "]"},         {187, "="},
};
// Keys too common in play or typing for a hotkey, which a key binding may still take.
constexpr KeyNameEntry kBindingOnlyNames[] = {
    {9, "Tab"}, {32, "Space"}, {65, "A"}, {68, "D"}, {83, "S"}, {87, "W"}, {97, "Num 1"}, {99, "Num 3"}, {103, "Num 7"},
};

const char* findName(const KeyNameEntry* table, size_t count, int vk) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].vk == vk) return table[i].name;
    return nullptr;
}

const char* hotkeyName(int vk) { return findName(kKeyNames, std::size(kKeyNames), vk); }

const char* bindingOrHotkeyName(int vk) {
    if (const char* name = hotkeyName(vk)) return name;
    return findName(kBindingOnlyNames, std::size(kBindingOnlyNames), vk);
}

// Shared by both parsers: "0x" and a named key in hex, else a name in any case; 0 when nothing fits.
template <typename NameOf>
int parseWith(const std::string& typed, NameOf nameOf) {
    const std::string text = util::toLower(util::trim(typed));
    if (text.size() > 2 && text.compare(0, 2, "0x") == 0) {
        const long vk = std::strtol(text.c_str(), nullptr, 16);
        return vk >= 1 && vk <= 255 && nameOf(static_cast<int>(vk)) ? static_cast<int>(vk) : 0;
    }
    for (int vk = 1; vk <= 255; ++vk) {
        const char* name = nameOf(vk);
        if (name && util::toLower(name) == text) return vk;
    }
    return 0;
}

}  // namespace

namespace keys {

Tables& tables() { return ::tables; }

bool down(int vk) { return vk >= 1 && vk <= 255 && ::tables.down[vk].load(std::memory_order_relaxed); }

void countPress(unsigned vk, bool fresh) {
    ::tables.pressCount[vk].fetch_add(1);
    if (fresh) ::tables.freshCount[vk].fetch_add(1);
    // Last: a poll that takes the bit reads counters that already hold this press.
    ::tables.pending[vk / kKeysPerWord].fetch_or(uint64_t{1} << (vk % kKeysPerWord));
}

std::string name(int vk) {
    const char* found = hotkeyName(vk);
    return found ? found : "";
}

int parseName(const std::string& text) { return parseWith(text, hotkeyName); }

std::string bindingName(int vk) {
    const char* found = bindingOrHotkeyName(vk);
    return found ? found : "";
}

int parseBindingName(const std::string& text) { return parseWith(text, bindingOrHotkeyName); }

bool hasHotkeyName(int vk) { return hotkeyName(vk) != nullptr; }

}  // namespace keys
