#include "core/hash.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Published one-at-a-time values, and ones from an independent reference run over the algorithm's
// definition.
TEST(Hash, JoaatMatchesKnownValues) {
    const std::vector<std::pair<const char*, uint32_t>> cases = {
        {"", 0},
        {"a", 0xCA2E9442},
        {"adder", 0xB779A091},
        {"the quick brown fox jumps over the lazy dog", 0x2D1643CE},
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(util::joaat(text), hash) << text;
    EXPECT_EQ(util::joaat(nullptr), 0u);
}

TEST(Hash, JoaatFoldsAsciiCaseOnly) {
    EXPECT_EQ(util::joaat("ADDER"), util::joaat("adder"));
    EXPECT_EQ(util::joaat("The Quick Brown Fox Jumps Over The Lazy Dog"), 0x2D1643CEu);
    EXPECT_NE(util::joaat("adder "), util::joaat("adder"));
    EXPECT_NE(util::joaat("\xC3\x89"), util::joaat("\xC3\xA9"));  // "É" and "é" are other keys
}

// "" and "hello" are published MurmurHash3 x64-128 (seed 0) first words; the rest come from a
// reference implementation that reproduces the published vectors. The prefixes of
// "abcdefghijklmnopq" cover every tail length and one full block.
TEST(Hash, MurmurLowerMatchesReferenceForEveryTailLength) {
    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"", 0},
        {"hello", 0xcbd8a7b341bd9b02},
        {"the quick brown fox jumps over the lazy dog", 0xbce4e9fee2ad86b3},
        {"a", 0x85555565f6597889},
        {"ab", 0x938b11ea16ed1b2e},
        {"abc", 0xb4963f3f3fad7867},
        {"abcd", 0xb87bb7d64656cd4f},
        {"abcde", 0x2036d091f496bbb8},
        {"abcdef", 0xe47d86bfaca3bf55},
        {"abcdefg", 0xa6cd2f9fc09ee499},
        {"abcdefgh", 0xcc8a0ab037ef8c02},
        {"abcdefghi", 0x0547c0cff13c7964},
        {"abcdefghij", 0xb6c15b0d772f8c99},
        {"abcdefghijk", 0xa895d0b8df789d02},
        {"abcdefghijkl", 0x8ef39bb1e67ae194},
        {"abcdefghijklm", 0x1648288da7c0fa73},
        {"abcdefghijklmn", 0x91d094a7f5c375e0},
        {"abcdefghijklmno", 0x8abe2451890c2ffb},
        {"abcdefghijklmnop", 0xc4ca3ca3224cb723},
        {"abcdefghijklmnopq", 0x7564747f88bda657},
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(util::murmurLower(text), hash) << text;
}

TEST(Hash, MurmurLowerFoldsAsciiCaseAndNothingElse) {
    EXPECT_EQ(util::murmurLower("ADDER"), util::murmurLower("adder"));
    // The published value for the capitalised sentence is 0xe34bbc7bbc071b6c; the key lowers the T.
    EXPECT_EQ(util::murmurLower("The quick brown fox jumps over the lazy dog"), 0xbce4e9fee2ad86b3u);
    EXPECT_NE(util::murmurLower("adder "), util::murmurLower("adder"));
    EXPECT_NE(util::murmurLower(" adder"), util::murmurLower("adder"));
    EXPECT_NE(util::murmurLower("\xC3\x89"), util::murmurLower("\xC3\xA9"));
    EXPECT_EQ(util::murmurLower(std::string("a\0b", 3)), util::murmurLower(std::string("A\0B", 3)));
    EXPECT_NE(util::murmurLower(std::string("a\0b", 3)), util::murmurLower("a"));
}

// Published FNV-1a 64 values; a zero byte counts like any other.
TEST(Hash, Fnv1a64MatchesPublishedValues) {
    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"", 0xcbf29ce484222325},
        {"a", 0xaf63dc4c8601ec8c},
        {"foobar", 0x85944171f73967e8},
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(util::fnv1a64(text), hash) << text;
    EXPECT_NE(util::fnv1a64("A"), util::fnv1a64("a"));
    EXPECT_NE(util::fnv1a64(std::string("a\0", 2)), util::fnv1a64("a"));
}

// A file digest goes piece by piece: any cut of the bytes gives the hash of the whole.
TEST(Hash, Fnv1a64GoesOnFromAPieceBefore) {
    const std::string whole = std::string("the quick brown fox jumps over the lazy dog\xFF") + '\0' + "!";
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string_view view(whole);
        EXPECT_EQ(util::fnv1a64(view.substr(cut), util::fnv1a64(view.substr(0, cut))), util::fnv1a64(whole)) << cut;
    }
    EXPECT_EQ(util::fnv1a64("", util::fnv1a64("foobar")), util::fnv1a64("foobar"));
}

}  // namespace
