#pragma once
// The two hashes the game keys its names by.
#include <cstdint>
#include <string>

namespace util {

// The game's name hash: Bob Jenkins' one-at-a-time over the bytes with 'A'-'Z' folded to lower case;
// 0 for an empty or null text.
uint32_t joaat(const char* text);
// The model key: the first 64-bit word of MurmurHash3 x64-128 (seed 0) over the text with 'A'-'Z'
// lowered and nothing else changed, not even blanks.
uint64_t murmurLower(std::string text);

}  // namespace util
