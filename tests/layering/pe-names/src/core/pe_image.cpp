// The PE module spells the structures it reads: the check lets it.
#include <windows.h>

const IMAGE_NT_HEADERS64* headersOf(const unsigned char* base, const IMAGE_DOS_HEADER* dos) {
    return reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
}
