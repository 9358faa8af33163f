#include "game/image_binding.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "core/guard.h"
#include "core/log.h"
#include "core/pe_image.h"
#include "game/memory.h"

namespace {

constexpr uint64_t kImageHeadBytes = 1024;
// A place that only holds a pointer has to be readable for one.
constexpr size_t kPointerBytes = 8;
constexpr size_t kLongestSignature = 64;
constexpr DWORD kExecuteBits = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Marks an English text that its caller translates where it is shown: tools/make-en-locale finds the
// texts by this name.
constexpr const char* tr(const char* english) { return english; }

// The image's PE time stamp and size of image are build 1.0.2.1's.
bool isBuild1021(const pe_image::Headers& headers) {
    const engine::ImageNumbers& known = engine::build1021().image;
    return headers.nt.FileHeader.TimeDateStamp == known.timeDateStamp &&
           headers.nt.OptionalHeader.SizeOfImage == known.sizeOfImage;
}

}  // namespace

namespace image_binding {

bool headerMatches(uint64_t base, std::string* reason) {
    pe_image::Headers headers;
    if (!pe_image::readHeaders(reinterpret_cast<const void*>(base), &headers)) {
        *reason = tr("the game image can't be read");
        return false;
    }
    if (!isBuild1021(headers)) {
        *reason = util::format("needs game build 1.0.2.1 (this one is %08X)",
                               static_cast<unsigned>(headers.nt.FileHeader.TimeDateStamp));
        return false;
    }
    return true;
}

bool identityMatches(uint64_t base, std::string* reason) {
    std::string own;
    std::string& why = reason ? *reason : own;
    if (!base || !carry::isReadableRange(base, kImageHeadBytes)) {
        why = "game image not found";
        return false;
    }
    pe_image::Headers headers;
    if (!pe_image::readHeaders(reinterpret_cast<const void*>(base), &headers)) {
        why = "game image unreadable";
        return false;
    }
    if (!isBuild1021(headers)) {
        why = "needs game build 1.0.2.1";
        return false;
    }
    return true;
}

bool isExecutable(uint64_t address, uint64_t length) {
    for (uint64_t page = address & ~(guard::kPageSize - 1); page < address + length; page += guard::kPageSize) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(reinterpret_cast<const void*>(page), &info, sizeof info) || info.State != MEM_COMMIT ||
            !(info.Protect & kExecuteBits))
            return false;
    }
    return true;
}

bool signatureMatches(uint64_t base, const Signature& signature) {
    const uint64_t at = base + signature.offset;
    const size_t length = signature.length ? signature.length : kPointerBytes;
    unsigned char bytes[kLongestSignature];
    if (length > kLongestSignature || !carry::readGuarded(at, bytes, length)) return false;
    if (signature.bytesUnknown) return signature.inData || isExecutable(at, length);
    return !signature.length || std::memcmp(bytes, signature.bytes, length) == 0;
}

bool allMatch(uint64_t base, const Signature* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!signatureMatches(base, table[i])) return false;
    return true;
}

}  // namespace image_binding
