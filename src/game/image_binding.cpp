#include "game/image_binding.h"

#include <windows.h>

#include <cstring>

#include "core/guard.h"
#include "game/memory.h"

namespace {

constexpr uint64_t kImageHeadBytes = 1024;
constexpr uint64_t kHeaderOffsetAt = offsetof(IMAGE_DOS_HEADER, e_lfanew);
constexpr uint32_t kLowestHeaderOffset = 64;
constexpr uint32_t kHighestHeaderOffset = 4096;
constexpr uint64_t kHeaderBytes = 96;
constexpr uint64_t kTimeStampAt = offsetof(IMAGE_NT_HEADERS64, FileHeader.TimeDateStamp);
constexpr uint64_t kSizeOfImageAt = offsetof(IMAGE_NT_HEADERS64, OptionalHeader.SizeOfImage);
// A place that only holds a pointer has to be readable for one.
constexpr size_t kPointerBytes = 8;
constexpr size_t kLongestSignature = 64;

}  // namespace

namespace image_binding {

bool identityMatches(uint64_t base, std::string* reason) {
    std::string own;
    std::string& why = reason ? *reason : own;
    uint32_t headerOffset = 0;
    if (!base || !carry::isReadableRange(base, kImageHeadBytes) || !carry::readValue(base + kHeaderOffsetAt, &headerOffset)) {
        why = "game image not found";
        return false;
    }
    uint32_t timeStamp = 0, sizeOfImage = 0;
    if (headerOffset < kLowestHeaderOffset || headerOffset > kHighestHeaderOffset ||
        !carry::isReadableRange(base + headerOffset, kHeaderBytes) ||
        !carry::readValue(base + headerOffset + kTimeStampAt, &timeStamp) ||
        !carry::readValue(base + headerOffset + kSizeOfImageAt, &sizeOfImage)) {
        why = "game image unreadable";
        return false;
    }
    const engine::ImageNumbers& known = engine::build1021().image;
    if (timeStamp != known.timeDateStamp || sizeOfImage != known.sizeOfImage) {
        why = "needs game build 1.0.2.1";
        return false;
    }
    return true;
}

bool signatureMatches(uint64_t base, const Signature& signature) {
    const uint64_t at = base + signature.offset;
    const size_t length = signature.length ? signature.length : kPointerBytes;
    unsigned char bytes[kLongestSignature];
    if (length > kLongestSignature || !carry::readGuarded(at, bytes, length)) return false;
    return !signature.length || std::memcmp(bytes, signature.bytes, length) == 0;
}

bool allMatch(uint64_t base, const Signature* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!signatureMatches(base, table[i])) return false;
    return true;
}

}  // namespace image_binding
