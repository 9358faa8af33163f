// Key names both ways: the hotkey names, the nine more a key binding may use, and parsing typed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/keys.h"

namespace {

TEST(KeyNames, HotkeyNamesBothWays) {
    // Each pair is checked in both directions, and the same name must also serve as the binding
    // name.
    const std::pair<int, const char*> names[] = {
        {45, "Insert"}, {112, "F1"},     {123, "F12"},  {36, "Home"}, {33, "Page Up"}, {34, "Page Down"},
        {106, "Num *"}, {111, "Num /"},  {109, "Num -"}, {107, "Num +"}, {145, "Scroll Lock"}, {19, "Pause"},
        {105, "Num 9"}, {110, "Num ."},  {66, "B"},     {90, "Z"},    {48, "0"},       {57, "9"},
        {186, ";"},     {222, "'"},      {188, ","},    {190, "."},   {191, "/"},      {219, "["},
        {221, "]"},     {187, "="},
    };
    for (const auto& [vk, name] : names) {
        EXPECT_EQ(keys::name(vk), name) << vk;
        EXPECT_EQ(keys::bindingName(vk), name) << vk;
        EXPECT_EQ(keys::parseName(name), vk) << name;
    }
    int named = 0;
    // Starts below 0 and runs past 255, so codes outside the key range must give an empty name.
    // The total catches a name gained or lost among keys the table doesn't list.
    for (int vk = -5; vk < 300; ++vk) named += !keys::name(vk).empty();
    EXPECT_EQ(named, 66);
    // Arrows, Enter, Backspace, Esc, Tab, Space, '-', W A S D, modifiers and Num 0-8 have no hotkey name.
    for (int vk : {37, 38, 39, 40, 13, 8, 27, 9, 32, 189, 87, 65, 83, 68, 16, 17, 18, 160, 96, 100, 104})
        EXPECT_EQ(keys::name(vk), "") << vk;
}

// These keys have a name only for bindings: the hotkey functions must answer an empty name and 0
// for them, or a typed hotkey could take W or Tab.
TEST(KeyNames, BindingNamesAddNineKeys) {
    const std::pair<int, const char*> extra[] = {{9, "Tab"}, {32, "Space"},  {65, "A"},     {68, "D"},    {83, "S"},
                                                 {87, "W"}, {97, "Num 1"}, {99, "Num 3"}, {103, "Num 7"}};
    for (const auto& [vk, name] : extra) {
        EXPECT_EQ(keys::bindingName(vk), name) << vk;
        EXPECT_EQ(keys::parseBindingName(name), vk) << name;
        EXPECT_EQ(keys::name(vk), "") << vk;
        EXPECT_EQ(keys::parseName(name), 0) << name;
    }
    int named = 0;
    for (int vk = 0; vk < 256; ++vk) named += !keys::bindingName(vk).empty();
    // The 66 hotkey names and these nine.
    EXPECT_EQ(named, 75);
}

// 0 means no key. A hex code counts only if its key has a name in that set: 0x41 is 'A', a binding
// (65) but no hotkey, while 0x08 has a name in neither. Spaces are trimmed at the ends only, so a
// doubled space inside "Page  Up" matches nothing.
TEST(KeyNames, ParsingTrimsIgnoresCaseAndReadsNamedHex) {
    struct Case {
        const char* text;
        int hotkey;
        int binding;
    };
    const Case cases[] = {
        {"F7", 118, 118},       {" f7\t", 118, 118},     {"PAGE DOWN", 34, 34}, {"num .", 110, 110},
        {"0x70", 112, 112},     {" 0X7b ", 123, 123},    {"0x41", 0, 65},       {"0x09", 0, 9},
        {"0x08", 0, 0},         {"0x", 0, 0},            {"0x1FF", 0, 0},       {"w", 0, 87},
        {"", 0, 0},             {"F13", 0, 0},           {"Page  Up", 0, 0},    {"esc", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys::parseName(c.text), c.hotkey) << c.text;
        EXPECT_EQ(keys::parseBindingName(c.text), c.binding) << c.text;
    }
}

}  // namespace
