// The game image's import of GameInputCreate: an import descriptor, the DLL's name, a name table and
// an address table already bound, in a read-only .rdata section of the stand-in image, listed in the
// import directory or (as a packed game's) only there to be found by its name.
#include <cstring>

#include "core/ririvode.h"
#include "internal.h"

namespace {

constexpr uint32_t kImportPage = 0x20000;  // past the committed first 64 KB and the script-task pages
constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kDescriptorsAt = 0x000;  // the descriptor, then the all-zero one that ends the list
constexpr uint32_t kDllNameAt = 0x100;
constexpr uint32_t kHintNameAt = 0x120;
constexpr uint32_t kNameTableAt = 0x140;
constexpr uint32_t kAddressTableAt = 0x160;
constexpr char kDllName[] = "GameInput.dll";
constexpr char kCreateName[] = "GameInputCreate";

IMAGE_NT_HEADERS64* headersOf(unsigned char* image) {
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(image);
    return reinterpret_cast<IMAGE_NT_HEADERS64*>(image + dos->e_lfanew);
}

}  // namespace

SIM_API int sim_setGameInputImport(int form, const void* create) {
    auto* image = reinterpret_cast<unsigned char*>(getGameBase());
    if (!image || form < 0 || form > 2) return 0;
    IMAGE_NT_HEADERS64* nt = headersOf(image);
    if (nt->OptionalHeader.SizeOfImage < kImportPage + kPageSize) return 0;
    IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    directory = IMAGE_DATA_DIRECTORY{};
    unsigned char* page = image + kImportPage;
    if (form == 0) {
        nt->FileHeader.NumberOfSections = 1;
        VirtualFree(page, kPageSize, MEM_DECOMMIT);
        return 1;
    }

    if (!VirtualAlloc(page, kPageSize, MEM_COMMIT, PAGE_READWRITE)) return 0;
    DWORD previous = 0;
    VirtualProtect(page, kPageSize, PAGE_READWRITE, &previous);
    std::memset(page, 0, kPageSize);
    std::memcpy(page + kDllNameAt, kDllName, sizeof kDllName);
    std::memcpy(page + kHintNameAt + sizeof(WORD), kCreateName, sizeof kCreateName);
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA64*>(page + kNameTableAt);
    names[0].u1.AddressOfData = kImportPage + kHintNameAt;
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA64*>(page + kAddressTableAt);
    slots[0].u1.Function = reinterpret_cast<ULONGLONG>(create);
    auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(page + kDescriptorsAt);
    descriptor->OriginalFirstThunk = kImportPage + kNameTableAt;
    descriptor->Name = kImportPage + kDllNameAt;
    descriptor->FirstThunk = kImportPage + kAddressTableAt;
    VirtualProtect(page, kPageSize, PAGE_READONLY, &previous);

    // The section after .text; a second call finds it in place.
    IMAGE_SECTION_HEADER* rdata = IMAGE_FIRST_SECTION(nt) + 1;
    std::memcpy(rdata->Name, ".rdata", 6);
    rdata->VirtualAddress = kImportPage;
    rdata->Misc.VirtualSize = kPageSize;
    rdata->SizeOfRawData = kPageSize;
    rdata->Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ;
    nt->FileHeader.NumberOfSections = 2;
    if (form == 1) directory = IMAGE_DATA_DIRECTORY{kImportPage + kDescriptorsAt, 2 * sizeof *descriptor};
    return 1;
}
