// An input module that reads header fields and the import directory from a copy of the headers
// itself, planted so the check is seen to catch field names and not only structure names.
#include <windows.h>

#include <cstdint>

struct Headers {
    IMAGE_NT_HEADERS64 nt;
};

bool withinImage(const Headers& headers, uint64_t rva) { return rva < headers.nt.OptionalHeader.SizeOfImage; }

uint32_t importsAt(const Headers& headers) {
    return headers.nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
}
