/*
 * Checks the text helpers with tables of input and expected output. The bounds are the point:
 * which characters count as blanks or letters, and where a UTF-8 string may be cut, by bytes or by
 * code points.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string>;

// "é" is C3 A9, "€" is E2 82 AC.
const std::string kE = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";

// Form feed, vertical tab and the non-breaking space count as content, and they also stop the
// trimming of blanks behind them.
TEST(Text, TrimTakesBlanksTabsAndLineEndsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  \t\r\n \n", ""},
        {"", ""},
        {" \tname\r\n", "name"},
        {"a b", "a b"},
        {"\fname\v", "\fname\v"},
        {"\xC2\xA0name\xC2\xA0", "\xC2\xA0name\xC2\xA0"},  // non-breaking space
        {" \f x \v ", "\f x \v"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(util::trim(text), trimmed) << '"' << text << '"';
}

// A text with n separators gives n + 1 pieces, so even an empty text gives one, and blanks around
// a piece stay.
TEST(Text, SplitKeepsEveryPieceIncludingEmptyOnes) {
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"a|b||", {"a", "b", "", ""}},
        {"no separator", {"no separator"}},
        {"", {""}},
        {"|", {"", ""}},
        {"|x", {"", "x"}},
        {" a | b ", {" a ", " b "}},
    };
    for (const auto& [text, pieces] : cases) EXPECT_EQ(util::split(text, '|'), pieces) << '"' << text << '"';
}

// The signs @, [, ` and { sit right beside the letter ranges in ASCII, so a bound that is off by
// one would change them.
TEST(Text, CaseChangesTouchAsciiLettersOnly) {
    EXPECT_EQ(util::toLower("AbZ@[`{09"), "abz@[`{09");
    EXPECT_EQ(util::toUpper("aBz@[`{09"), "ABZ@[`{09");
    EXPECT_EQ(util::toUpper("caf" + kE), "CAF" + kE);
    EXPECT_EQ(util::toLower("CAF\xC3\x89"), "caf\xC3\x89");  // "É" stays upper case
}

TEST(Text, WideRoundTripKeepsNonAscii) {
    const std::string utf8 = "Gr" + kE + "ve " + kEuro + " \xF0\x9F\x9A\x97";  // ends in a car emoji
    const std::wstring wide = util::toWide(utf8);
    EXPECT_EQ(wide, L"Gr\u00E9ve \u20AC \U0001F697");
    EXPECT_EQ(util::toUtf8(wide), utf8);
    EXPECT_EQ(util::toWide(""), L"");
    EXPECT_EQ(util::toUtf8(L""), "");
}

TEST(Text, Utf8LengthCountsCodePoints) {
    EXPECT_EQ(util::utf8Length("a" + kE + "b" + kEuro), 4u);
    EXPECT_EQ(util::utf8Length(""), 0u);
    EXPECT_EQ(util::utf8Length("plain"), 5u);
}

// With 5 bytes allowed the result is still the first 3, because the euro sign takes bytes 4 to 6
// and is left out whole.
TEST(Text, Utf8CutKeepsAtMostThatManyBytesAndNeverCutsACharacter) {
    const std::string text = kE + "a" + kEuro + "b";  // bytes: 2, 1, 3, 1
    const std::vector<std::pair<size_t, std::string>> cases = {
        {0, ""}, {1, ""}, {2, kE}, {3, kE + "a"}, {4, kE + "a"}, {5, kE + "a"}, {6, kE + "a" + kEuro}, {7, text}, {40, text},
    };
    for (const auto& [bytes, start] : cases) EXPECT_EQ(util::utf8Cut(text, bytes), start) << bytes;
}

// Here the limit counts code points: 3 of them are 6 bytes of this text.
TEST(Text, Utf8PrefixNeverCutsACodePoint) {
    const std::string text = kE + "a" + kEuro + "b";
    const std::vector<std::pair<size_t, std::string>> cases = {
        {0, ""},
        {1, kE},
        {2, kE + "a"},
        {3, kE + "a" + kEuro},
        {4, text},
        {5, text},
    };
    for (const auto& [n, prefix] : cases) EXPECT_EQ(util::utf8Prefix(text, n), prefix) << n;
    EXPECT_EQ(util::utf8Prefix("", 3), "");
}

}  // namespace
