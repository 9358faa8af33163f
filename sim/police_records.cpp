// The game's police records: each in a region of private read/write memory of its own below 8 GB,
// where the game's heap keeps them, laid out as the game does; decoys that break one of the game's
// tests beside them. Tests change the words in place and free the regions, as the game's threads do.
#include <algorithm>
#include <cstring>
#include <vector>

#include "internal.h"

namespace {

constexpr size_t kRegionBytes = 64 * 1024;
constexpr size_t kRecordBytes = 216;
// Where the sim asks for regions: above what wine hands out at start, well below 8 GB.
constexpr uintptr_t kFirstRegion = 0x140000000ULL;
constexpr uintptr_t kLastRegion = 0x1F0000000ULL;
constexpr uint32_t kTypeHash = 0x6B1418B5;
constexpr uint32_t kKindHashes[6] = {0xDCE6E966, 0xB846A9F9, 0x79899614, 0x622EEB4E, 0x5D81EFFB, 0x9326A70C};
constexpr int kFirstIdentWord = 4;
constexpr int kLastIdentWord = 29;
constexpr uint32_t kIdentBase = 0x1D000000;

struct Region {
    unsigned char* base;
    size_t bytes;
};
std::vector<Region> regions;
uintptr_t nextRegion = kFirstRegion;

unsigned char* newRegion() {
    for (; nextRegion < kLastRegion; nextRegion += kRegionBytes) {
        void* at = VirtualAlloc(reinterpret_cast<void*>(nextRegion), kRegionBytes, MEM_RESERVE | MEM_COMMIT,
                                PAGE_READWRITE);
        if (!at) continue;
        nextRegion += kRegionBytes;
        regions.push_back(Region{static_cast<unsigned char*>(at), kRegionBytes});
        return regions.back().base;
    }
    return nullptr;
}

void layOut(uint32_t* words, int heatLevel, int decoy) {
    std::memset(words, 0, kRecordBytes);
    words[0] = decoy == SIM_DECOY_HEADER ? 0 : 1;
    words[1] = decoy == SIM_DECOY_SECOND_WORD ? 2 : 1;
    for (int i = kFirstIdentWord; i <= kLastIdentWord; ++i) words[i] = kIdentBase + static_cast<uint32_t>(i);
    words[48] = decoy == SIM_DECOY_FIRST_COUNTER ? 256 : 12;
    words[49] = decoy == SIM_DECOY_SECOND_COUNTER ? words[48] + 1 : 3;
    words[52] = kKindHashes[std::clamp(heatLevel, 1, 6) - 1];
    words[53] = kTypeHash;
}

}  // namespace

namespace police_records {

void reset() {
    for (const Region& region : regions) VirtualFree(region.base, 0, MEM_RELEASE);
    regions.clear();
}

}  // namespace police_records

SIM_API uint32_t* sim_addPoliceRecord(int heatLevel, int decoy, uint32_t offset) {
    if (offset > kRegionBytes - kRecordBytes) return nullptr;
    unsigned char* region = newRegion();
    if (!region) return nullptr;
    auto* words = reinterpret_cast<uint32_t*>(region + offset);
    layOut(words, heatLevel, decoy);
    return words;
}

SIM_API uint32_t* sim_addPoliceRecordAt(uintptr_t region, uint32_t regionBytes, uint32_t offset, int heatLevel,
                                        int decoy) {
    if (regionBytes < kRecordBytes || offset > regionBytes - kRecordBytes) return nullptr;
    auto* base = static_cast<unsigned char*>(
        VirtualAlloc(reinterpret_cast<void*>(region), regionBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base) return nullptr;
    if (reinterpret_cast<uintptr_t>(base) != region) {
        VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    regions.push_back(Region{base, regionBytes});
    auto* words = reinterpret_cast<uint32_t*>(base + offset);
    layOut(words, heatLevel, decoy);
    return words;
}

SIM_API int sim_freePoliceRecord(const void* record) {
    const auto* at = static_cast<const unsigned char*>(record);
    const auto found = std::find_if(regions.begin(), regions.end(), [at](const Region& region) {
        return at >= region.base && at < region.base + region.bytes;
    });
    if (found == regions.end()) return 0;
    VirtualFree(found->base, 0, MEM_RELEASE);
    regions.erase(found);
    return 1;
}

SIM_API uint32_t sim_policeIdentWord(int word) { return kIdentBase + static_cast<uint32_t>(word); }
