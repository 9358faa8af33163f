#pragma once
// The PE image of a module loaded in this process, read safely: its DOS and NT headers with their
// checks, its sections and data directories, its import slots and its exports. Every PE structure
// the system reads is spelled here and nowhere else.
//
// Owns nothing: every answer reads the module's memory at the time of the call, and the headers come
// back as a copy, so a caller never reads the module's header pages itself.
// Uses the readable-range test and guard::read or guard::run (core/guard.h) for every byte it reads,
// each offset held to the image's size first: a module that is unloaded, half mapped, truncated or no PE32+
// image at all costs a false or an empty answer, never a fault.
// Runs on any thread.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace pe_image {

// A module's headers as they were read, after their checks.
struct Headers {
    const uint8_t* base = nullptr;  // the module
    uint32_t ntOffset = 0;          // where the NT headers start (the DOS header's e_lfanew)
    IMAGE_NT_HEADERS64 nt{};        // a copy of the NT headers
};

// One section header: where it lies in the image and what it may be used for.
struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t characteristics = 0;  // IMAGE_SCN_...
};

// One entry of an import address table, as the visitor sees it. The texts live until the visitor
// returns.
struct ImportSlot {
    const char* dll = nullptr;   // the DLL's name as the import descriptor spells it
    const char* name = nullptr;  // the function's name; null when imported by ordinal or when the
                                 // descriptor has no name table
    uint16_t ordinal = 0;        // the ordinal it is imported by, else 0
    void** slot = nullptr;       // the entry in the module's address table
    void* target = nullptr;      // what the entry held when it was read
};

// Reads and checks the headers of the module at base: the DOS signature, an NT header offset within
// the first page, the NT signature and the PE32+ optional header magic. False when any is missing,
// unreadable or wrong.
bool readHeaders(const void* base, Headers* out);
// The section header at index (below the headers' NumberOfSections), found as IMAGE_FIRST_SECTION
// finds it; false when the index is out of range or the header can't be read.
bool section(const Headers& headers, unsigned index, Section* out);
// The data directory at index (IMAGE_DIRECTORY_ENTRY_...); an empty one past NumberOfRvaAndSizes.
IMAGE_DATA_DIRECTORY directory(const Headers& headers, unsigned index);
// The image's link time stamp and its size once mapped, as its file and optional headers give them.
uint32_t timeDateStamp(const Headers& headers);
uint32_t sizeOfImage(const Headers& headers);
// Where the import directory lies in the image; both 0 when the headers hold none.
struct Extent {
    uint32_t rva = 0;
    uint32_t size = 0;
};
Extent importDirectory(const Headers& headers);
// The section whose virtual range holds the RVA; false when none does.
bool sectionHolding(const Headers& headers, uint64_t rva, Section* out);

// Calls visit for every slot of the module's import tables, in descriptor and table order, until it
// returns false; a slot whose function name is longer than 511 characters is passed over. False when
// the walk was cut short because a table the headers point at (a descriptor, a name or address table,
// a name) can't be read; true otherwise, also for a module whose headers don't check out or that
// imports nothing. The count of import descriptors walked goes to descriptors when given.
bool forEachImport(const void* base, const std::function<bool(const ImportSlot&)>& visit,
                   int* descriptors = nullptr);
// An import descriptor found by its DLL's name rather than through the import directory, and the first
// entry of its address table.
struct NamedDescriptor {
    uint32_t rva = 0;         // where the descriptor starts
    uint32_t firstThunk = 0;  // the RVA of its address table
    bool firstRead = false;   // the table's first entry could be read
    void* first = nullptr;    // what that entry held when it was read
};

// The import descriptors a module keeps for dll in [rva, rva + size) of its image (held to the image)
// where its import directory doesn't lead to them: every IMAGE_IMPORT_DESCRIPTOR lying whole in the
// range, a multiple of 4 bytes from rva, whose Name is the RVA of dll's characters spelled in the same
// range and whose OriginalFirstThunk and FirstThunk are RVAs inside the image, in the order of the
// spellings and then of the descriptors. named, when given, says whether the range spells dll at all;
// a range that can't be read spells nothing.
std::vector<NamedDescriptor> descriptorsNaming(const Headers& headers, uint64_t rva, uint64_t size, const char* dll,
                                               bool* named = nullptr);
// The RVA the module's export table gives for the name; false when it exports no such name.
bool exportRva(const void* base, const char* name, uint32_t* rva);

}  // namespace pe_image
