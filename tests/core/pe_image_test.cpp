// The PE reader on this very executable, on the sim's stand-in game image, on stand-ins whose headers
// are wrong or cut off by an unreadable page, on the layer fixture's imports by name and ordinal, and
// on import descriptors laid out by hand to be found by their DLL's name.
#include "core/pe_image.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ririvode.h"
#include "sim.h"
#include "support/session.h"

namespace {

// The reader's edge cases below are laid out in steps of this page size, the unit in which
// VirtualProtect changes access.
constexpr size_t kPage = 4096;

// Its address stands for writable data in the section checks, as codeMarker's stands for code.
int dataMarker = 7;
__attribute__((noinline)) int codeMarker() { return dataMarker; }

// The address must lie at or above the base; below it the unsigned difference would wrap to a huge
// number.
uint64_t rvaOf(const void* address, const void* base) {
    return reinterpret_cast<uint64_t>(address) - reinterpret_cast<uint64_t>(base);
}

TEST(PeImage, ThisExecutablesHeadersSectionsAndDirectoriesAreTheLinkersOwn) {
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    pe_image::Headers headers;
    ASSERT_TRUE(pe_image::readHeaders(base, &headers));
    EXPECT_EQ(headers.base, base);
    EXPECT_EQ(headers.nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    const uint64_t codeRva = rvaOf(reinterpret_cast<const void*>(&codeMarker), base);
    const uint64_t dataRva = rvaOf(&dataMarker, base);
    EXPECT_LT(codeRva, headers.nt.OptionalHeader.SizeOfImage);
    EXPECT_LT(dataRva, headers.nt.OptionalHeader.SizeOfImage);

    pe_image::Section section;
    ASSERT_TRUE(pe_image::sectionHolding(headers, codeRva, &section));
    EXPECT_LE(section.virtualAddress, codeRva);
    // The sum is made in 64 bits, so a section near the 4 GB mark couldn't wrap round to a small
    // end.
    EXPECT_LT(codeRva, uint64_t{section.virtualAddress} + section.virtualSize);
    EXPECT_NE(section.characteristics & IMAGE_SCN_MEM_EXECUTE, 0u);
    ASSERT_TRUE(pe_image::sectionHolding(headers, dataRva, &section));
    EXPECT_EQ(section.characteristics & IMAGE_SCN_MEM_EXECUTE, 0u);
    EXPECT_NE(section.characteristics & IMAGE_SCN_MEM_WRITE, 0u);
    const unsigned sections = headers.nt.FileHeader.NumberOfSections;
    // Indexes run from 0, so the last section is the count less one and the count itself is
    // refused.
    ASSERT_TRUE(pe_image::section(headers, sections - 1, &section));
    EXPECT_FALSE(pe_image::section(headers, sections, &section));
    // SizeOfImage is the first RVA past the image, so no section may claim it.
    EXPECT_FALSE(pe_image::sectionHolding(headers, headers.nt.OptionalHeader.SizeOfImage, &section));

    const IMAGE_DATA_DIRECTORY imports = pe_image::directory(headers, IMAGE_DIRECTORY_ENTRY_IMPORT);
    EXPECT_NE(imports.VirtualAddress, 0u);
    EXPECT_LT(imports.VirtualAddress, headers.nt.OptionalHeader.SizeOfImage);
    // An index past the last directory gives a zeroed entry instead of reading beyond the array.
    EXPECT_EQ(pe_image::directory(headers, IMAGE_NUMBEROF_DIRECTORY_ENTRIES).VirtualAddress, 0u);
    EXPECT_EQ(pe_image::importDirectory(headers).rva, imports.VirtualAddress);
    EXPECT_EQ(pe_image::importDirectory(headers).size, imports.Size);
}

TEST(PeImage, TheGameImagesTimeStampAndSizeAreItsHeadersOwn) {
    pe_image::Headers before;
    ASSERT_TRUE(pe_image::readHeaders(reinterpret_cast<const void*>(getGameBase()), &before));
    sim_setGameImage(0x5EEDF00D, 0x00300000);
    pe_image::Headers headers;
    // EXPECT and not ASSERT: a failure here must still reach the last line, which gives the shared
    // game image its own stamp and size back.
    EXPECT_TRUE(pe_image::readHeaders(reinterpret_cast<const void*>(getGameBase()), &headers));
    EXPECT_EQ(pe_image::timeDateStamp(headers), 0x5EEDF00Du);
    EXPECT_EQ(pe_image::sizeOfImage(headers), 0x00300000u);
    sim_setGameImage(pe_image::timeDateStamp(before), pe_image::sizeOfImage(before));
}

// A copy of this executable's header page, followed by a page that can't be read: an image of two
// pages whose import directory lies in the second.
struct StandIn {
    uint8_t* page = nullptr;

    StandIn() {
        page = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        // Only one page is copied, so the executable's NT headers must lie within its first 4096
        // bytes.
        std::memcpy(page, GetModuleHandleW(nullptr), kPage);
        nt().OptionalHeader.SizeOfImage = 2 * kPage;
        // RVA 0x1000 is the start of the second page, so the headers are valid while the table
        // they point at can't be read.
        nt().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT] = IMAGE_DATA_DIRECTORY{kPage, kPage};
        // VirtualProtect fails without a place to store the old protection, even when nobody needs
        // it.
        DWORD previous = 0;
        VirtualProtect(page + kPage, kPage, PAGE_NOACCESS, &previous);
    }
    // MEM_RELEASE wants size 0 and the address VirtualAlloc returned. A copied StandIn would
    // release the same pages again, so it is passed by reference.
    ~StandIn() { VirtualFree(page, 0, MEM_RELEASE); }
    IMAGE_DOS_HEADER& dos() const { return *reinterpret_cast<IMAGE_DOS_HEADER*>(page); }
    // Goes through e_lfanew on each call, so once a case has changed that field this no longer
    // finds the real headers.
    IMAGE_NT_HEADERS64& nt() const { return *reinterpret_cast<IMAGE_NT_HEADERS64*>(page + dos().e_lfanew); }
    // The NT headers moved so that only their first bytes lie in the readable page.
    void cutOff(size_t keep) const {
        // With 24 bytes kept the headers move to 4072: the signature (4) and the file header (20)
        // fill the page exactly, and the optional header begins in the unreadable one. The move
        // must come before e_lfanew changes, since nt() reads it.
        const LONG to = static_cast<LONG>(kPage - keep);
        std::memmove(page + to, &nt(), keep);
        dos().e_lfanew = to;
    }
};

TEST(PeImage, HeadersThatAreWrongOrCutOffAreRefusedWithoutAFault) {
    struct Case {
        const char* name;
        std::function<void(const StandIn&)> change;
        bool read;
    };
    const Case cases[] = {
        {"an intact copy", [](const StandIn&) {}, true},
        {"no MZ", [](const StandIn& s) { s.dos().e_magic = 0x5A4E; }, false},
        {"NT headers inside the DOS header", [](const StandIn& s) { s.dos().e_lfanew = 8; }, false},
        {"a negative NT header offset", [](const StandIn& s) { s.dos().e_lfanew = -64; }, false},
        {"NT headers past the first page", [](const StandIn& s) { s.dos().e_lfanew = 5000; }, false},
        {"no PE signature", [](const StandIn& s) { s.nt().Signature ^= 1; }, false},
        {"a 32-bit optional header", [](const StandIn& s) { s.nt().OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC; },
         false},
        {"NT headers cut off by an unreadable page", [](const StandIn& s) { s.cutOff(24); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh image, so one case's damage can't reach the next.
        const StandIn standIn;
        c.change(standIn);
        pe_image::Headers headers;
        EXPECT_EQ(pe_image::readHeaders(standIn.page, &headers), c.read);
        // A refusal leaves base null, so the record itself shows that no image was read.
        EXPECT_EQ(headers.base, c.read ? standIn.page : nullptr);
        // Headers that check out point at an import table that can't be read: the walk is cut short.
        int descriptors = -1;
        // Refused headers leave nothing to walk, which counts as a finished walk and gives true.
        // Only the intact copy gives false, because its table exists but can't be read. The count
        // starts at -1 so that the 0 must have been written by the call.
        EXPECT_EQ(pe_image::forEachImport(standIn.page, [](const pe_image::ImportSlot&) { return true; }, &descriptors),
                  !c.read);
        EXPECT_EQ(descriptors, 0);
    }
    pe_image::Headers headers;
    EXPECT_FALSE(pe_image::readHeaders(nullptr, &headers));
    EXPECT_FALSE(pe_image::readHeaders(sim_faultingAddress(), &headers));

    // Section headers in the unreadable page or past the image are refused one by one.
    const StandIn standIn;
    // The count claims far more sections than the image could hold, so a header must be refused by
    // where it lies and not by its index.
    standIn.nt().FileHeader.NumberOfSections = 0xFFFF;
    ASSERT_TRUE(pe_image::readHeaders(standIn.page, &headers));
    // The section headers start right after the optional header, whose size comes from the file
    // header and isn't fixed.
    const size_t first = static_cast<size_t>(standIn.dos().e_lfanew) + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                         standIn.nt().FileHeader.SizeOfOptionalHeader;
    // One more than the number of whole 40-byte headers that fit in the page. If they start at
    // 392, then 3704 / 40 gives 92 and this is 93: index 91 is the last whole one, 92 straddles
    // the boundary and 93 lies fully in the second page.
    const unsigned inSecondPage = static_cast<unsigned>((kPage - first) / sizeof(IMAGE_SECTION_HEADER) + 1);
    pe_image::Section section;
    EXPECT_TRUE(pe_image::section(headers, 0, &section));
    EXPECT_TRUE(pe_image::section(headers, inSecondPage - 2, &section));
    EXPECT_FALSE(pe_image::section(headers, inSecondPage, &section));
    // The index is within the claimed count, but the header would lie about 2.6 MB in, past an
    // image of two pages.
    EXPECT_FALSE(pe_image::section(headers, 0xFFFE, &section));
    EXPECT_FALSE(pe_image::sectionHolding(headers, 0xFFFFFFFF, &section));
}

// The loaded fixture and its own function for telling where an import leads. The pointer is valid
// only until the module is freed.
struct Layer {
    HMODULE module = nullptr;
    void* (*importTarget)(int) = nullptr;
};

// The layer fixture imports user32's GetAsyncKeyState by name (its import 0) and xinput1_3.dll's
// ordinal 100 (its import 5).
Layer loadLayer() {
    Layer layer;
    layer.module = LoadLibraryW((session::binDir() + L"\\fixtures\\layer_input.dll").c_str());
    // After a failed load both members stay null, and the calling test's ASSERT reports it.
    if (layer.module)
        layer.importTarget = reinterpret_cast<void* (*)(int)>(
            reinterpret_cast<void*>(GetProcAddress(layer.module, "layerImportTarget")));
    return layer;
}

TEST(PeImage, ImportSlotsAreFoundByNameAndByOrdinal) {
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.importTarget);
    pe_image::ImportSlot byName;
    pe_image::ImportSlot byOrdinal;
    int slots = 0;
    int descriptors = 0;
    EXPECT_TRUE(pe_image::forEachImport(
        layer.module,
        [&](const pe_image::ImportSlot& slot) {
            ++slots;
            // An import by ordinal has a null name, so the name is checked before strcmp. DLL
            // names are compared without regard to case, function names exactly.
            if (_stricmp(slot.dll, "user32.dll") == 0 && slot.name && std::strcmp(slot.name, "GetAsyncKeyState") == 0)
                byName = slot;
            if (_stricmp(slot.dll, "xinput1_3.dll") == 0 && slot.ordinal == 100) byOrdinal = slot;
            return true;
        },
        &descriptors));
    EXPECT_GE(descriptors, 3);
    ASSERT_NE(byName.slot, nullptr);
    EXPECT_EQ(byName.ordinal, 0u);
    // The slot points into the module's import address table, so reading through it gives the
    // address the loader bound. The record's target must be that same address, and the fixture's
    // own answer confirms both.
    EXPECT_EQ(*byName.slot, layer.importTarget(0));
    EXPECT_EQ(byName.target, layer.importTarget(0));
    ASSERT_NE(byOrdinal.slot, nullptr);
    EXPECT_EQ(byOrdinal.name, nullptr);
    EXPECT_EQ(*byOrdinal.slot, layer.importTarget(5));

    // The visitor's false ends the walk at once.
    int visited = 0;
    // The visitor says true on the first slot and false on the second. Being stopped by the
    // visitor isn't a failure, so the walk still returns true.
    EXPECT_TRUE(pe_image::forEachImport(layer.module, [&visited](const pe_image::ImportSlot&) { return ++visited < 2; }));
    EXPECT_EQ(visited, 2);
    EXPECT_GT(slots, visited);

    uint32_t rva = 0;
    ASSERT_TRUE(pe_image::exportRva(layer.module, "layerImportTarget", &rva));
    EXPECT_EQ(rva, rvaOf(reinterpret_cast<const void*>(layer.importTarget), layer.module));
    // One letter more than the real export: a match on the beginning of a name isn't enough.
    EXPECT_FALSE(pe_image::exportRva(layer.module, "layerImportTargets", &rva));
    FreeLibrary(layer.module);
}

TEST(PeImage, AnImportTableThatCantBeReadCutsTheWalkShort) {
    const Layer layer = loadLayer();
    ASSERT_NE(layer.module, nullptr);
    pe_image::Headers headers;
    ASSERT_TRUE(pe_image::readHeaders(layer.module, &headers));
    auto* descriptors = const_cast<uint8_t*>(headers.base) +
                        pe_image::directory(headers, IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress;
    DWORD previous = 0;
    // Protection changes by whole pages, so one byte is enough to close the page where the
    // descriptors begin.
    ASSERT_TRUE(VirtualProtect(descriptors, 1, PAGE_NOACCESS, &previous));
    int visited = 0;
    // This visitor never says stop, so a false result can only come from the table.
    EXPECT_FALSE(pe_image::forEachImport(layer.module, [&visited](const pe_image::ImportSlot&) { return ++visited > 0; }));
    EXPECT_EQ(visited, 0);
    VirtualProtect(descriptors, 1, previous, &previous);
    // The same walk works once the protection is back, so the closed page alone made it fail.
    EXPECT_TRUE(pe_image::forEachImport(layer.module, [&visited](const pe_image::ImportSlot&) { return ++visited > 0; }));
    EXPECT_GT(visited, 0);
    FreeLibrary(layer.module);
}

// A copy of this executable's header page, a page of data laid out below and a page that can't be read.
// The data spells the DLL's name at its start, then holds descriptors naming it: a true one, one
// without an address table, one whose name table lies past the image, one whose address table can't
// be read, one off the 4-byte step, and a true one that the short range below cuts off.
struct NamingImage {
    // The data page starts at RVA 0x1000, where the DLL's name is; the descriptors' name fields
    // point there.
    static constexpr uint32_t kData = kPage;
    // The last descriptor starts at 0x78 and is 20 bytes long, so it ends at 0x8C, four bytes
    // beyond this range.
    static constexpr uint32_t kShortRange = 0x88;
    uint8_t* base = nullptr;

    NamingImage() {
        base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 3 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        std::memcpy(base, GetModuleHandleW(nullptr), kPage);
        const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        // With three pages claimed, RVA 0x3000 is the first one outside the image, while 0x2000 is
        // inside but unreadable. The descriptors below need both kinds.
        reinterpret_cast<IMAGE_NT_HEADERS64*>(base + dos->e_lfanew)->OptionalHeader.SizeOfImage = 3 * kPage;
        std::memcpy(base + kData, "GameInput.dll", sizeof "GameInput.dll");
        place(0x10, 0x1200, kData, 0x1300);
        place(0x24, 0x1200, kData, 0);
        place(0x38, 3 * kPage, kData, 0x1300);
        place(0x4C, 0x1200, kData, 2 * kPage);
        place(0x62, 0x1200, kData, 0x1300);
        place(0x78, 0x1200, kData, 0x1308);
        // The bound address in the first slot. The slot at 0x1308 is never written and stays zero,
        // as VirtualAlloc hands out zeroed pages.
        const uint64_t bound = 0x12345678;
        std::memcpy(base + 0x1300, &bound, sizeof bound);
        DWORD previous = 0;
        VirtualProtect(base + 2 * kPage, kPage, PAGE_NOACCESS, &previous);
    }
    ~NamingImage() { VirtualFree(base, 0, MEM_RELEASE); }
    // `at` is an offset in the data page, the other three are RVAs. The descriptor is copied
    // bytewise because 0x62 isn't aligned for it.
    void place(uint32_t at, uint32_t names, uint32_t name, uint32_t slots) const {
        IMAGE_IMPORT_DESCRIPTOR descriptor{};
        descriptor.OriginalFirstThunk = names;
        descriptor.Name = name;
        descriptor.FirstThunk = slots;
        std::memcpy(base + kData + at, &descriptor, sizeof descriptor);
    }
};

TEST(PeImage, ImportDescriptorsAreFoundByTheirDllsNameInARange) {
    const NamingImage image;
    pe_image::Headers headers;
    ASSERT_TRUE(pe_image::readHeaders(image.base, &headers));
    struct Case {
        const char* name;
        uint64_t rva;
        uint64_t size;
        const char* dll;
        bool named;
        std::vector<uint32_t> found;  // the descriptors' RVAs
    };
    // The name's text must itself lie in the range: starting at 0x1010 leaves it out, and nothing
    // is found although the descriptors are there. A range that runs into the unreadable page
    // finds nothing either, not even in its readable part.
    const Case cases[] = {
        {"the short range", NamingImage::kData, NamingImage::kShortRange, "GameInput.dll", true, {0x1010, 0x104C}},
        {"the whole data page", NamingImage::kData, kPage, "GameInput.dll", true, {0x1010, 0x104C, 0x1078}},
        {"a range without the name", NamingImage::kData + 0x10, kPage - 0x10, "GameInput.dll", false, {}},
        {"another name", NamingImage::kData, kPage, "GameInput.dlx", false, {}},
        {"a range into the unreadable page", NamingImage::kData, 0xFFFFFFFF, "GameInput.dll", false, {}},
        {"a range past the image", 3 * kPage, kPage, "GameInput.dll", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check fails if the call leaves it
        // unwritten.
        bool named = !c.named;
        const std::vector<pe_image::NamedDescriptor> found =
            pe_image::descriptorsNaming(headers, c.rva, c.size, c.dll, &named);
        EXPECT_EQ(named, c.named);
        std::vector<uint32_t> rvas;
        for (const pe_image::NamedDescriptor& descriptor : found) rvas.push_back(descriptor.rva);
        EXPECT_EQ(rvas, c.found);
    }

    const std::vector<pe_image::NamedDescriptor> found =
        pe_image::descriptorsNaming(headers, NamingImage::kData, kPage, "GameInput.dll");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].firstThunk, 0x1300u);
    EXPECT_TRUE(found[0].firstRead);
    EXPECT_EQ(found[0].first, reinterpret_cast<void*>(0x12345678));
    // An address table that can't be read doesn't rule a descriptor out; firstRead reports it.
    EXPECT_EQ(found[1].firstThunk, 2 * kPage);
    EXPECT_FALSE(found[1].firstRead);
    EXPECT_TRUE(found[2].firstRead);
    // The slot was read and held zero. Only firstRead tells this null from one that couldn't be
    // read.
    EXPECT_EQ(found[2].first, nullptr);
}

}  // namespace
