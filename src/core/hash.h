#pragma once
// The two hashes the game keys its names by, and the program's own hash of texts and files.
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

// The game's name hash: Bob Jenkins' one-at-a-time over the bytes with 'A'-'Z' folded to lower case;
// 0 for an empty or null text.
uint32_t joaat(const char* text);
// The model key: the first 64-bit word of MurmurHash3 x64-128 (seed 0) over the text with 'A'-'Z'
// lowered and nothing else changed, not even blanks.
uint64_t murmurLower(std::string_view text);
// FNV-1a 64 over the bytes, as they are. A longer input goes piece by piece: each piece's hash is
// the next one's from (the empty input's hash is the start value).
uint64_t fnv1a64(std::string_view bytes);
uint64_t fnv1a64(std::string_view bytes, uint64_t from);

}  // namespace util
