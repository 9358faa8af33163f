// The PE reader. Sections: guarded copies; headers, sections and directories; imports; exports.
#include "core/pe_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/guard.h"

namespace {

// The NT headers lie past the DOS header and start within the module's first page.
constexpr LONG kLowestHeaderOffset = sizeof(IMAGE_DOS_HEADER);
constexpr LONG kHighestHeaderOffset = 4096;
// Bounds on the walks through tables that a damaged image could make endless.
constexpr int kMaxDescriptors = 512;
constexpr int kMaxEntries = 4096;
constexpr DWORD kMaxExportNames = 65536;
constexpr size_t kLongestName = 512;  // with its terminating zero

// ---- guarded copies --------------------------------------------------------------------------------

// With seen, pages inside a region found readable before in the same walk are taken without a query.
bool copy(const void* address, void* out, size_t length, guard::ReadableRegions* seen = nullptr) {
    return guard::isReadableRange(reinterpret_cast<uint64_t>(address), length, seen) &&
           guard::read(address, out, length);
}

// The value at the RVA, which must lie inside the image with all its bytes.
template <typename T>
bool copyAt(const pe_image::Headers& headers, uint64_t rva, T* out, guard::ReadableRegions* seen = nullptr) {
    return rva < pe_image::sizeOfImage(headers) && rva + sizeof(T) <= pe_image::sizeOfImage(headers) &&
           copy(headers.base + rva, out, sizeof(T), seen);
}

enum class Text : uint8_t { Read, TooLong, Unreadable };

// The zero-terminated text at the RVA, read a page at a time so that a short text at the end of the
// readable part still counts: Unreadable when it runs past the image or into a page that can't be
// read, TooLong when it doesn't fit.
Text textAt(const pe_image::Headers& headers, uint64_t rva, char* out, size_t capacity,
            guard::ReadableRegions* seen = nullptr) {
    for (size_t got = 0; got < capacity;) {
        const uint64_t at = rva + got;
        if (at >= pe_image::sizeOfImage(headers)) return Text::Unreadable;
        const uint64_t address = reinterpret_cast<uint64_t>(headers.base) + at;
        const uint64_t toPageEnd = guard::kPageSize - (address & (guard::kPageSize - 1));
        const size_t chunk =
            static_cast<size_t>(std::min({toPageEnd, uint64_t{capacity - got}, pe_image::sizeOfImage(headers) - at}));
        if (!copy(headers.base + at, out + got, chunk, seen)) return Text::Unreadable;
        if (std::memchr(out + got, 0, chunk)) return Text::Read;
        got += chunk;
    }
    return Text::TooLong;
}

enum class Walk : uint8_t { Go, Stop, CutShort };

// The slots of one import descriptor, handed to the visitor: Stop when it said so, CutShort when a
// table can't be read.
Walk visitSlots(const pe_image::Headers& headers, const IMAGE_IMPORT_DESCRIPTOR& descriptor, const char* dll,
                const std::function<bool(const pe_image::ImportSlot&)>& visit, guard::ReadableRegions& seen) {
    char name[kLongestName];
    for (int i = 0; i < kMaxEntries; ++i) {
        const uint64_t at = static_cast<uint64_t>(i) * sizeof(IMAGE_THUNK_DATA64);
        IMAGE_THUNK_DATA64 bound;
        if (!copyAt(headers, descriptor.FirstThunk + at, &bound, &seen)) return Walk::CutShort;
        if (bound.u1.Function == 0) return Walk::Go;
        pe_image::ImportSlot slot;
        slot.dll = dll;
        slot.slot = reinterpret_cast<void**>(const_cast<uint8_t*>(headers.base) + descriptor.FirstThunk + at);
        slot.target = reinterpret_cast<void*>(bound.u1.Function);
        if (descriptor.OriginalFirstThunk) {
            IMAGE_THUNK_DATA64 entry;
            if (!copyAt(headers, descriptor.OriginalFirstThunk + at, &entry, &seen)) return Walk::CutShort;
            if (IMAGE_SNAP_BY_ORDINAL64(entry.u1.Ordinal)) {
                slot.ordinal = static_cast<uint16_t>(IMAGE_ORDINAL64(entry.u1.Ordinal));
            } else {
                const uint64_t nameAt = entry.u1.AddressOfData + offsetof(IMAGE_IMPORT_BY_NAME, Name);
                const Text function = textAt(headers, nameAt, name, sizeof name, &seen);
                if (function == Text::Unreadable) return Walk::CutShort;
                if (function == Text::TooLong) continue;
                slot.name = name;
            }
        }
        if (!visit(slot)) return Walk::Stop;
    }
    return Walk::Go;
}

}  // namespace

namespace pe_image {

// ---- headers, sections and directories -----------------------------------------------------------------

bool readHeaders(const void* base, Headers* out) {
    *out = Headers{};
    IMAGE_DOS_HEADER dos;
    if (!base || !copy(base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
    if (dos.e_lfanew < kLowestHeaderOffset || dos.e_lfanew > kHighestHeaderOffset) return false;
    Headers read;
    read.base = static_cast<const uint8_t*>(base);
    read.ntOffset = static_cast<uint32_t>(dos.e_lfanew);
    if (!copy(read.base + read.ntOffset, &read.nt, sizeof read.nt) || read.nt.Signature != IMAGE_NT_SIGNATURE ||
        read.nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return false;
    *out = read;
    return true;
}

bool section(const Headers& headers, unsigned index, Section* out) {
    *out = Section{};
    if (!headers.base || index >= headers.nt.FileHeader.NumberOfSections) return false;
    // IMAGE_FIRST_SECTION of the copy is as far from the copy as the module's own is from its headers.
    const uintptr_t first =
        reinterpret_cast<uintptr_t>(IMAGE_FIRST_SECTION(&headers.nt)) - reinterpret_cast<uintptr_t>(&headers.nt);
    IMAGE_SECTION_HEADER header;
    if (!copyAt(headers, headers.ntOffset + first + uint64_t{index} * sizeof header, &header)) return false;
    out->virtualAddress = header.VirtualAddress;
    out->virtualSize = header.Misc.VirtualSize;
    out->characteristics = header.Characteristics;
    return true;
}

IMAGE_DATA_DIRECTORY directory(const Headers& headers, unsigned index) {
    const IMAGE_OPTIONAL_HEADER64& optional = headers.nt.OptionalHeader;
    // An optional header may be shorter than the whole table: only the entries it holds count.
    const size_t end = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) + (index + 1) * sizeof(IMAGE_DATA_DIRECTORY);
    if (index >= IMAGE_NUMBEROF_DIRECTORY_ENTRIES || index >= optional.NumberOfRvaAndSizes ||
        end > headers.nt.FileHeader.SizeOfOptionalHeader)
        return IMAGE_DATA_DIRECTORY{};
    return optional.DataDirectory[index];
}

uint32_t timeDateStamp(const Headers& headers) { return headers.nt.FileHeader.TimeDateStamp; }

uint32_t sizeOfImage(const Headers& headers) { return headers.nt.OptionalHeader.SizeOfImage; }

Extent importDirectory(const Headers& headers) {
    const IMAGE_DATA_DIRECTORY imports = directory(headers, IMAGE_DIRECTORY_ENTRY_IMPORT);
    return Extent{imports.VirtualAddress, imports.Size};
}

bool sectionHolding(const Headers& headers, uint64_t rva, Section* out) {
    for (unsigned i = 0; section(headers, i, out); ++i)
        if (rva >= out->virtualAddress && rva < uint64_t{out->virtualAddress} + out->virtualSize) return true;
    *out = Section{};
    return false;
}

// ---- imports ---------------------------------------------------------------------------------------------

bool forEachImport(const void* base, const std::function<bool(const ImportSlot&)>& visit, int* descriptors) {
    if (descriptors) *descriptors = 0;
    Headers headers;
    if (!readHeaders(base, &headers)) return true;
    const IMAGE_DATA_DIRECTORY imports = directory(headers, IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (!imports.VirtualAddress || imports.VirtualAddress >= sizeOfImage(headers)) return true;
    char dll[kLongestName];
    // The tables and names lie in a few regions of the image: asked once each, not once an entry. The
    // visitor may change a slot's protection for a moment, never whether its page can be read.
    guard::ReadableRegions seen;
    Walk walk = Walk::Go;
    int walked = 0;
    while (walk == Walk::Go && walked < kMaxDescriptors) {
        IMAGE_IMPORT_DESCRIPTOR descriptor;
        if (!copyAt(headers, imports.VirtualAddress + static_cast<uint64_t>(walked) * sizeof descriptor,
                    &descriptor, &seen)) {
            walk = Walk::CutShort;
            break;
        }
        // The all-zero descriptor ends the list.
        if (descriptor.Name == 0 || descriptor.Name >= sizeOfImage(headers)) break;
        ++walked;
        const Text dllName = textAt(headers, descriptor.Name, dll, sizeof dll, &seen);
        if (dllName == Text::Unreadable)
            walk = Walk::CutShort;
        else if (dllName == Text::Read)
            walk = visitSlots(headers, descriptor, dll, visit, seen);
    }
    if (descriptors) *descriptors = walked;
    return walk != Walk::CutShort;
}

std::vector<NamedDescriptor> descriptorsNaming(const Headers& headers, uint64_t rva, uint64_t size, const char* dll,
                                               bool* named) {
    if (named) *named = false;
    std::vector<NamedDescriptor> found;
    const size_t nameLength = std::strlen(dll);
    if (!headers.base || nameLength == 0 || rva >= sizeOfImage(headers)) return found;
    size = std::min(size, sizeOfImage(headers) - rva);
    const uint8_t* bytes = headers.base + rva;
    if (size < nameLength || !guard::isReadableRange(bytes, size)) return found;
    bool spelled = false;
    // Read in place rather than copied, as the range can be a game's whole read-only data; a page that
    // goes away meanwhile costs an empty answer.
    const bool read = guard::run([&] {
        for (uint64_t at = 0; at + nameLength <= size; ++at) {
            if (std::memcmp(bytes + at, dll, nameLength) != 0) continue;
            spelled = true;
            const uint64_t nameRva = rva + at;
            for (uint64_t entry = 0; entry + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= size; entry += sizeof(uint32_t)) {
                DWORD name = 0;
                std::memcpy(&name, bytes + entry + offsetof(IMAGE_IMPORT_DESCRIPTOR, Name), sizeof name);
                if (name != nameRva) continue;
                IMAGE_IMPORT_DESCRIPTOR descriptor;
                std::memcpy(&descriptor, bytes + entry, sizeof descriptor);
                if (descriptor.FirstThunk == 0 || descriptor.FirstThunk >= sizeOfImage(headers) ||
                    descriptor.OriginalFirstThunk == 0 || descriptor.OriginalFirstThunk >= sizeOfImage(headers))
                    continue;
                NamedDescriptor match;
                match.rva = static_cast<uint32_t>(rva + entry);
                match.firstThunk = descriptor.FirstThunk;
                found.push_back(match);
            }
        }
    });
    if (!read) {
        found.clear();
        return found;
    }
    for (NamedDescriptor& match : found) {
        IMAGE_THUNK_DATA64 first;
        match.firstRead = copyAt(headers, match.firstThunk, &first);
        if (match.firstRead) match.first = reinterpret_cast<void*>(first.u1.Function);
    }
    if (named) *named = spelled;
    return found;
}

// ---- exports ---------------------------------------------------------------------------------------------

bool exportRva(const void* base, const char* name, uint32_t* rva) {
    Headers headers;
    if (!readHeaders(base, &headers)) return false;
    const IMAGE_DATA_DIRECTORY exports = directory(headers, IMAGE_DIRECTORY_ENTRY_EXPORT);
    IMAGE_EXPORT_DIRECTORY table;
    if (!exports.VirtualAddress || !copyAt(headers, exports.VirtualAddress, &table) ||
        table.NumberOfNames > kMaxExportNames)
        return false;
    char text[kLongestName];
    for (DWORD i = 0; i < table.NumberOfNames; ++i) {
        DWORD nameRva = 0;
        if (!copyAt(headers, table.AddressOfNames + uint64_t{i} * sizeof nameRva, &nameRva)) return false;
        if (textAt(headers, nameRva, text, sizeof text) != Text::Read || std::strcmp(text, name) != 0) continue;
        WORD index = 0;
        DWORD function = 0;
        if (!copyAt(headers, table.AddressOfNameOrdinals + uint64_t{i} * sizeof index, &index) ||
            index >= table.NumberOfFunctions ||
            !copyAt(headers, table.AddressOfFunctions + uint64_t{index} * sizeof function, &function))
            return false;
        *rva = function;
        return true;
    }
    return false;
}

}  // namespace pe_image
