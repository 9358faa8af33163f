// The game's identity: its build id, the hook's version and a stand-in for the game's image in
// memory, with the PE header a plug-in reads to tell one build from another and the pages of the game
// routines plug-ins call (sim/script_tasks.cpp, sim/metaped.cpp and sim/mod_routines.cpp write them),
// each routine counting its calls and faulting on demand through one place here; single committed
// pages can be re-protected, and the page queries of redirected plug-ins are counted.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "core/ririvode.h"
#include "internal.h"

namespace {

constexpr uint32_t kDefaultGameVersion = 0x6AF783D4;
constexpr uint32_t kDefaultHookVersion = 0x011100;
constexpr uint32_t kDefaultTimeStamp = 0x6AF783D4;
constexpr uint32_t kDefaultImageSize = 0x0B06D000;
// Only the header and a first stretch of code are backed by memory; the rest is reserved and faults.
constexpr SIZE_T kCommitted = 64 * 1024;
constexpr SIZE_T kPageSize = 4096;
constexpr uint32_t kHeaderOffset = 0x80;
constexpr uint32_t kCodeStart = 0x1000;

uint32_t gameVersion = kDefaultGameVersion;
uint32_t hookVersion = kDefaultHookVersion;
unsigned char* image = nullptr;
void* faulting = nullptr;
std::atomic<int> virtualQueries{0};
// The routines a test made fault, and the calls of each routine, by offset.
std::set<uint32_t> faultingRoutines;
std::map<uint32_t, int> routineCalls;
// The caching modifiers given to each committed page: Windows reports them with the protection, but
// wine keeps them to itself, so the sim adds them back to the answers.
constexpr DWORD kCachingModifiers = PAGE_NOCACHE | PAGE_WRITECOMBINE;
DWORD pageModifiers[kCommitted / kPageSize] = {};

// The queries that land inside one watched module's image, so a test sees which modules a plug-in looks
// into. Set by the test between frames, read by the plug-in's threads.
std::atomic<uintptr_t> watchedStart{0};
std::atomic<uintptr_t> watchedEnd{0};
std::atomic<int> watchedQueries{0};

// A page a game thread takes away just after a plug-in asked about it: the answer is still the one
// of a moment before, committed and read/write.
std::atomic<uintptr_t> takenAfterQuery{0};
// A word a game thread keeps at its own value, writing it back whenever it runs: for the sim, just
// after each query about the word's page.
std::atomic<uintptr_t> keptWord{0};
std::atomic<int64_t> keptValue{0};

SIZE_T WINAPI countedVirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length) {
    ++virtualQueries;
    const uintptr_t where = reinterpret_cast<uintptr_t>(address);
    if (where >= watchedStart.load() && where < watchedEnd.load()) ++watchedQueries;
    const uintptr_t page = where & ~static_cast<uintptr_t>(kPageSize - 1);
    const uintptr_t kept = keptWord.load();
    if (page && (kept & ~static_cast<uintptr_t>(kPageSize - 1)) == page)
        *reinterpret_cast<volatile int64_t*>(kept) = keptValue.load();
    if (page && page == takenAfterQuery.load() && info && length >= sizeof *info) {
        *info = MEMORY_BASIC_INFORMATION{};
        info->BaseAddress = info->AllocationBase = reinterpret_cast<void*>(page);
        info->AllocationProtect = info->Protect = PAGE_READWRITE;
        info->RegionSize = kPageSize;
        info->State = MEM_COMMIT;
        info->Type = MEM_PRIVATE;
        return sizeof *info;
    }
    const SIZE_T answer = VirtualQuery(address, info, length);
    const auto at = reinterpret_cast<const unsigned char*>(address);
    if (answer && image && at >= image && at < image + kCommitted && info->State == MEM_COMMIT)
        info->Protect |= pageModifiers[static_cast<size_t>(at - image) / kPageSize];
    return answer;
}

void build(uint32_t timeDateStamp, uint32_t sizeOfImage) {
    mod_routines::layOut(nullptr, 0);
    records_sim::layOut(nullptr, 0);
    wallet_sim::layOut(nullptr, 0);
    carry_sim::layOut(nullptr, 0);
    camera_sim::layOut(nullptr, 0);
    weather_sim::layOut(nullptr, 0);
    std::fill(std::begin(pageModifiers), std::end(pageModifiers), 0);
    // An old image gives back its pages but keeps its addresses, so each build lies at a base of its
    // own, as a new game process would give it.
    if (image) VirtualFree(image, 0, MEM_DECOMMIT);
    const SIZE_T reserved = std::max<SIZE_T>(sizeOfImage, kCommitted);
    image = static_cast<unsigned char*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_NOACCESS));
    if (!image) return;
    if (!VirtualAlloc(image, kCommitted, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(image, 0, MEM_RELEASE);
        image = nullptr;
        return;
    }

    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(image);
    dos->e_magic = IMAGE_DOS_SIGNATURE;
    dos->e_lfanew = static_cast<LONG>(kHeaderOffset);

    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(image + kHeaderOffset);
    nt->Signature = IMAGE_NT_SIGNATURE;
    nt->FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
    nt->FileHeader.NumberOfSections = 1;
    nt->FileHeader.TimeDateStamp = timeDateStamp;
    nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
    nt->FileHeader.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_LARGE_ADDRESS_AWARE;

    IMAGE_OPTIONAL_HEADER64& optional = nt->OptionalHeader;
    optional.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    optional.AddressOfEntryPoint = kCodeStart;
    optional.BaseOfCode = kCodeStart;
    optional.ImageBase = reinterpret_cast<ULONGLONG>(image);
    optional.SectionAlignment = 0x1000;
    optional.FileAlignment = 0x200;
    optional.MajorOperatingSystemVersion = 6;
    optional.MajorSubsystemVersion = 6;
    optional.SizeOfImage = sizeOfImage;
    optional.SizeOfHeaders = 0x400;
    optional.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
    optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;

    // One code section over the committed part, for a plug-in that walks sections to scan them.
    auto* text = IMAGE_FIRST_SECTION(nt);
    std::memcpy(text->Name, ".text", 5);
    text->VirtualAddress = kCodeStart;
    text->Misc.VirtualSize = static_cast<DWORD>(kCommitted - kCodeStart);
    text->SizeOfRawData = text->Misc.VirtualSize;
    text->PointerToRawData = 0x400;
    text->Characteristics = IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ;

    script_tasks::layOut(image, sizeOfImage);
    metaped_sim::layOut(image, sizeOfImage);
    mod_routines::layOut(image, sizeOfImage);
    records_sim::layOut(image, sizeOfImage);
    wallet_sim::layOut(image, sizeOfImage);
    carry_sim::layOut(image, sizeOfImage);
    camera_sim::layOut(image, sizeOfImage);
    weather_sim::layOut(image, sizeOfImage);
}

}  // namespace

namespace game_image {

void* faultingPage() {
    if (!faulting) faulting = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    return faulting;
}

bool commitPage(unsigned char* base, uint32_t sizeOfImage, uint32_t offset, std::vector<uint32_t>* pages) {
    const uint32_t page = offset & ~static_cast<uint32_t>(kPageSize - 1);
    if (page + kPageSize > sizeOfImage) return false;
    if (std::find(pages->begin(), pages->end(), page) != pages->end()) return true;
    if (!VirtualAlloc(base + page, kPageSize, MEM_COMMIT, PAGE_READWRITE)) return false;
    pages->push_back(page);
    return true;
}

std::vector<unsigned char> jumpTo(const void* target) {
    std::vector<unsigned char> code = {0x48, 0xB8};
    const auto address = reinterpret_cast<uint64_t>(target);
    for (int i = 0; i < 8; ++i) code.push_back(static_cast<unsigned char>(address >> (8 * i)));
    code.push_back(0xFF);
    code.push_back(0xE0);
    return code;
}

void writeJumpStubs(unsigned char* base, uint32_t sizeOfImage, const JumpStub* stubs, size_t count) {
    std::vector<uint32_t> codePages;
    for (size_t i = 0; i < count; ++i) {
        if (!commitPage(base, sizeOfImage, stubs[i].offset, &codePages)) continue;
        const std::vector<unsigned char> code = jumpTo(stubs[i].target);
        std::memcpy(base + stubs[i].offset, code.data(), code.size());
    }
    DWORD previous = 0;
    for (uint32_t page : codePages) {
        VirtualProtect(base + page, kPageSize, PAGE_EXECUTE_READ, &previous);
        FlushInstructionCache(GetCurrentProcess(), base + page, kPageSize);
    }
}

void enterRoutine(uint32_t offset) {
    ++routineCalls[offset];
    if (faultingRoutines.count(offset)) {
        const volatile unsigned char* page = static_cast<const volatile unsigned char*>(faultingPage());
        (void)*page;
    }
}

void* virtualQueryReplacement() { return reinterpret_cast<void*>(countedVirtualQuery); }

void keepWordAfterQuery(void* at, int64_t value) {
    keptValue = value;
    keptWord = reinterpret_cast<uintptr_t>(at);
}

void reset() {
    virtualQueries = 0;
    takenAfterQuery = 0;
    keptWord = 0;
    faultingRoutines.clear();
    routineCalls.clear();
    mod_routines::reset();
    wallet_sim::reset();
    carry_sim::reset();
    camera_sim::reset();
    watchedStart = 0;
    watchedEnd = 0;
    watchedQueries = 0;
    gameVersion = kDefaultGameVersion;
    hookVersion = kDefaultHookVersion;
    build(kDefaultTimeStamp, kDefaultImageSize);
}

}  // namespace game_image

RIRIVODE_API uintptr_t getGameBase() { return reinterpret_cast<uintptr_t>(image); }
RIRIVODE_API uint32_t getGameVersion() { return gameVersion; }
RIRIVODE_API uint32_t getHookVersion() { return hookVersion; }

SIM_API void sim_setGameVersion(uint32_t buildId) { gameVersion = buildId; }
SIM_API void sim_setHookVersion(uint32_t version) { hookVersion = version; }
SIM_API void sim_setGameImage(uint32_t timeDateStamp, uint32_t sizeOfImage) { build(timeDateStamp, sizeOfImage); }
SIM_API void sim_dropGameImage() {
    mod_routines::layOut(nullptr, 0);
    records_sim::layOut(nullptr, 0);
    wallet_sim::layOut(nullptr, 0);
    carry_sim::layOut(nullptr, 0);
    camera_sim::layOut(nullptr, 0);
    weather_sim::layOut(nullptr, 0);
    std::fill(std::begin(pageModifiers), std::end(pageModifiers), 0);
    if (image) VirtualFree(image, 0, MEM_DECOMMIT);
    image = nullptr;
}
SIM_API void* sim_faultingAddress() { return game_image::faultingPage(); }

SIM_API int sim_setGamePageProtection(uint32_t offset, uint32_t protect) {
    if (!image || offset % kPageSize != 0) return 0;
    DWORD previous = 0;
    if (!VirtualProtect(image + offset, kPageSize, protect, &previous)) return 0;
    if (offset < kCommitted) pageModifiers[offset / kPageSize] = protect & kCachingModifiers;
    return 1;
}
SIM_API void sim_setPageTakenAfterQuery(const void* page) {
    takenAfterQuery = reinterpret_cast<uintptr_t>(page) & ~static_cast<uintptr_t>(kPageSize - 1);
}
SIM_API int sim_virtualQueryCount() { return virtualQueries.load(); }
SIM_API void sim_watchVirtualQueries(HMODULE module) {
    watchedStart = 0;
    watchedEnd = 0;
    watchedQueries = 0;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return;
    watchedEnd = reinterpret_cast<uintptr_t>(base) + nt->OptionalHeader.SizeOfImage;
    watchedStart = reinterpret_cast<uintptr_t>(base);
}
SIM_API int sim_watchedVirtualQueries() { return watchedQueries.load(); }
SIM_API void sim_setGameRoutineFault(uint32_t offset, int fault) {
    if (fault)
        faultingRoutines.insert(offset);
    else
        faultingRoutines.erase(offset);
}
SIM_API int sim_gameRoutineCalls(uint32_t offset) {
    const auto found = routineCalls.find(offset);
    return found == routineCalls.end() ? 0 : found->second;
}
SIM_API int sim_gameRoutineCallTotal() {
    int total = 0;
    for (const auto& entry : routineCalls) total += entry.second;
    return total;
}
