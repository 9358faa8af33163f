/*
 * Decides whether places in the loaded game image can be used, by comparing the header's time
 * stamp and size with a known build and the bytes at given offsets with expected ones. bind asks
 * the caller's decide function once and remembers Bound or Off; switchOff turns a binding off
 * later, and follow returns it to Untried when the image base changes. Enrolled bindings are kept
 * as pointers for forEachBinding.
 */
#include "game/image_binding.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/guard.h"
#include "core/log.h"
#include "core/pe_image.h"
#include "core/ririvode.h"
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

// The enrolled bindings, made on first use: modules enrol while the statics of other files are made.
std::vector<const image_binding::Binding*>& enrolled() {
    static std::vector<const image_binding::Binding*> list;
    return list;
}

engine::ImageNumbers identityOf(const pe_image::Headers& headers) {
    return engine::ImageNumbers{pe_image::timeDateStamp(headers), pe_image::sizeOfImage(headers)};
}

}  // namespace

namespace image_binding {

bool bind(Binding& binding, const Decide& decide) {
    // decide runs in Untried alone, so an Off binding stays off, without being asked again, until
    // follow resets it.
    if (binding.state == State::Untried) {
        binding.base = getGameBase();
        binding.reason.clear();
        binding.state = decide(binding.base, &binding.reason) ? State::Bound : State::Off;
        if (binding.state == State::Bound) binding.reason.clear();
    }
    return binding.state == State::Bound;
}

bool follow(Binding& binding, uint64_t base) {
    if (base == binding.base) return false;
    // Just the name survives, so the next bind decides afresh, even for a binding switched off
    // after a fault.
    binding = Binding{binding.name, State::Untried, {}, base, false};
    return true;
}

bool switchOff(Binding& binding, const char* reason) {
    // The first reason is kept, and true comes back just for the call that made the change.
    if (binding.state == State::Off) return false;
    binding.state = State::Off;
    binding.faulted = true;
    binding.reason = reason;
    return true;
}

bool enrol(const Binding& binding) {
    // Stores the address alone, so the binding must outlive the list's use.
    enrolled().push_back(&binding);
    return true;
}

void forEachBinding(const std::function<void(const Binding&)>& visit) {
    // visit must not enrol: growing the vector would invalidate this loop.
    for (const Binding* binding : enrolled()) visit(*binding);
}

bool readIdentity(uint64_t base, engine::ImageNumbers* out) {
    pe_image::Headers headers;
    if (!pe_image::readHeaders(reinterpret_cast<const void*>(base), &headers)) return false;
    *out = identityOf(headers);
    return true;
}

bool isKnownBuild(const engine::ImageNumbers& seen, const engine::ImageNumbers& known) {
    return seen.timeDateStamp == known.timeDateStamp && seen.sizeOfImage == known.sizeOfImage;
}

bool headerMatches(uint64_t base, std::string* reason, const engine::ImageNumbers& known) {
    engine::ImageNumbers seen;
    if (!readIdentity(base, &seen)) {
        *reason = tr("the game image can't be read");
        return false;
    }
    if (!isKnownBuild(seen, known)) {
        *reason = util::format("needs game build 1.0.2.1 (this one is %08X)", static_cast<unsigned>(seen.timeDateStamp));
        return false;
    }
    return true;
}

bool identityMatches(uint64_t base, std::string* reason) {
    std::string own;
    // A null reason is allowed here: the texts then go to the local.
    std::string& why = reason ? *reason : own;
    if (!base || !guard::isReadableRange(base, kImageHeadBytes)) {
        why = "game image not found";
        return false;
    }
    engine::ImageNumbers seen;
    if (!readIdentity(base, &seen)) {
        why = "game image unreadable";
        return false;
    }
    if (!isKnownBuild(seen)) {
        why = "needs game build 1.0.2.1";
        return false;
    }
    return true;
}

bool isExecutable(uint64_t address, uint64_t length) {
    // Starts at the page holding the first byte: with 4096-byte pages, 8 bytes at 0x1FFC query
    // 0x1000 and 0x2000.
    for (uint64_t page = address & ~(guard::kPageSize - 1); page < address + length; page += guard::kPageSize) {
        MEMORY_BASIC_INFORMATION info;
        // State comes before Protect, which has no meaning for memory that isn't committed.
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
    // The length test must stay first, as it keeps the read within the 64-byte buffer.
    if (length > kLongestSignature || !memory::readGuarded(at, bytes, length)) return false;
    // Without known bytes, being readable is enough for data, while code must also lie in
    // executable pages.
    if (signature.bytesUnknown) return signature.inData || isExecutable(at, length);
    // A length of 0 passes here, as its 8 pointer bytes were readable and may hold anything.
    return !signature.length || std::memcmp(bytes, signature.bytes, length) == 0;
}

bool allMatch(uint64_t base, const Signature* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!signatureMatches(base, table[i])) return false;
    return true;
}

bool checksMatch(uint64_t base, const engine::Signatures& checks, uint32_t* failedAt) {
    // An empty list passes, and *failedAt is written just for the first mismatch, as an offset
    // from base.
    for (size_t i = 0; i < checks.count; ++i) {
        if (signatureMatches(base, checks.list[i])) continue;
        *failedAt = checks.list[i].offset;
        return false;
    }
    return true;
}

}  // namespace image_binding
