/*
 * Hashes text three ways, keeping no state between calls. joaat and murmurLower fold only ASCII
 * 'A'-'Z' before mixing, so spellings that differ just in that case share a value, while fnv1a64
 * takes the bytes as they are. murmurLower lowers a copy and hands it to murmur3x64First, which
 * mixes whole 16-byte blocks, then the tail, then the length. Changing a constant, a shift or the
 * order of steps changes the resulting keys.
 */
#include "core/hash.h"

#include <cstring>

namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ULL;
constexpr uint64_t kFnvPrime = 0x100000001B3ULL;

constexpr uint64_t kC1 = 0x87c37b91114253d5ULL;
constexpr size_t kOnStack = 256;  // longer than any model name
constexpr uint64_t kC2 = 0x4cf5ad432745937fULL;

// by must stay within 1-63: 0 would shift right by 64, which is undefined.
uint64_t rotl(uint64_t value, int by) { return (value << by) | (value >> (64 - by)); }

uint64_t fmix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

// Blocks are read as little-endian words, which is what the reference's plain loads give on x86.
uint64_t word(const unsigned char* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint64_t mixK1(uint64_t k1) { return rotl(k1 * kC1, 31) * kC2; }
uint64_t mixK2(uint64_t k2) { return rotl(k2 * kC2, 33) * kC1; }

uint64_t murmur3x64First(const unsigned char* data, size_t length) {
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    const size_t blocks = length / 16;
    for (size_t i = 0; i < blocks; ++i) {
        h1 ^= mixK1(word(data + i * 16));
        h1 = (rotl(h1, 27) + h2) * 5 + 0x52dce729;
        h2 ^= mixK2(word(data + i * 16 + 8));
        h2 = (rotl(h2, 31) + h1) * 5 + 0x38495ab5;
    }

    // The tail's bytes go into k1 (bytes 0-7) and k2 (bytes 8-14) in little-endian order.
    const unsigned char* tail = data + blocks * 16;
    const size_t rest = length & 15;
    uint64_t k1 = 0;
    uint64_t k2 = 0;
    // The test sees i before the decrement: a rest of 10 takes bytes 9 and 8, a rest of 8 or less
    // none.
    for (size_t i = rest; i-- > 8;) k2 = (k2 << 8) | tail[i];
    for (size_t i = rest < 8 ? rest : 8; i-- > 0;) k1 = (k1 << 8) | tail[i];
    if (rest > 8) h2 ^= mixK2(k2);
    if (rest > 0) h1 ^= mixK1(k1);

    // Tails that differ only in trailing zero bytes give the same k1 and k2; the length tells them
    // apart.
    h1 ^= length;
    h2 ^= length;
    h1 += h2;
    h2 += h1;
    h1 = fmix(h1);
    h2 = fmix(h2);
    return h1 + h2;
}

}  // namespace

namespace util {

uint32_t joaat(const char* text) {
    if (!text) return 0;
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char b = (*p >= 'A' && *p <= 'Z') ? static_cast<unsigned char>(*p - 'A' + 'a') : *p;
        h += b;
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

uint64_t murmurLower(std::string_view text) {
    // Lowered on the stack when it fits: a catalog hashes thousands of names at a load.
    char onStack[kOnStack];
    // Declared outside the branch because lowered may point into its buffer until the hash is
    // done.
    std::string longer;
    char* lowered = onStack;
    if (text.size() > kOnStack) {
        longer.resize(text.size());
        lowered = longer.data();
    }
    for (size_t i = 0; i < text.size(); ++i)
        lowered[i] = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    return murmur3x64First(reinterpret_cast<const unsigned char*>(lowered), text.size());
}

uint64_t fnv1a64(std::string_view bytes) { return fnv1a64(bytes, kFnvOffset); }

uint64_t fnv1a64(std::string_view bytes, uint64_t from) {
    uint64_t hash = from;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up could sign-extend and flip the hash's upper bits
        // too.
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

}  // namespace util
