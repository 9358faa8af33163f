// Jason's and Lucia's records: their relationship (the value, its grade and the game's record of the
// story range, whose address the image's data word holds) and each one's criminal profile (the
// condition, the score and the profile value the game derives from it).
#include <algorithm>
#include <cmath>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t kRelationshipValue = 0x90E741FD01D39097ULL;
constexpr uint64_t kSetRelationshipValue = 0xE511D254B392363DULL;
constexpr uint64_t kSetRelationshipGrade = 0x3F29BC097139E9E0ULL;
// Each of the five profile natives takes a character hash in word 0 and the setters take the new
// value in word 1; the relationship natives take no character, as there is one relationship.
constexpr uint64_t kProfileCondition = 0x8E7E5529D775CC9FULL;
constexpr uint64_t kProfileScore = 0xDBC5FD94E329B1B7ULL;
constexpr uint64_t kProfileValue = 0x6FD083FFCF8D1155ULL;
constexpr uint64_t kSetProfileCondition = 0xB99BA0E3611EFFBBULL;
constexpr uint64_t kSetProfileScore = 0x4FA3A918D3A62600ULL;

// Build 1.0.2.1's data word holding the record's address, and the record's fields.
constexpr uint32_t kRecordWord = 0xA94B7A8;
// The record holds the upper bound before the lower one, both as 32-bit integers; the flag is a
// single byte.
constexpr size_t kUpper = 0x188;
constexpr size_t kLower = 0x18C;
constexpr size_t kFlag = 0x191;
constexpr size_t kRecordPage = 4096;

constexpr uint32_t kJason = 0x257E5BAC;
constexpr uint32_t kLucia = 0x2FE5AF54;

// The AtSet fields copy the record as the last set-value call found it, so a later range change
// doesn't alter them.
struct Relationship {
    float value = 50.0f;
    int32_t grade = 1;
    int32_t upperAtSet = 0;
    int32_t lowerAtSet = 0;
    uint8_t flagAtSet = 0;
    int32_t setValueCalls = 0;
    int32_t setGradeCalls = 0;
};

// The profile value isn't stored: it is worked out from the score at each read, so the two can't
// disagree.
struct Profile {
    int32_t condition = 0;
    float score = 0.0f;
};

Relationship relationship;
Profile profiles[2];
// The game's record: a heap page of its own, made once.
unsigned char* record = nullptr;
unsigned char* imageBase = nullptr;
uint32_t imageSize = 0;

// The page is made on first use and never freed or moved, so the address written into the image
// stays good across resets. It is null if the allocation fails, and the next call tries again.
unsigned char* theRecord() {
    if (!record)
        record = static_cast<unsigned char*>(VirtualAlloc(nullptr, kRecordPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    return record;
}

void writeRange(int32_t lower, int32_t upper, uint8_t flag) {
    unsigned char* at = theRecord();
    if (!at) return;
    game_image::put(at + kUpper, upper);
    game_image::put(at + kLower, lower);
    game_image::put(at + kFlag, flag);
}

// The size check covers all eight bytes of the address, so an image that ends inside the word is
// left alone.
void pointImageAt(const void* address) {
    if (imageBase && imageSize >= kRecordWord + sizeof(uint64_t))
        game_image::put(imageBase + kRecordWord, reinterpret_cast<uint64_t>(address));
}

Profile* profileAt(uint32_t character) {
    if (character == kJason) return &profiles[0];
    if (character == kLucia) return &profiles[1];
    return nullptr;
}

// The bounds are strict, so a score exactly on one falls to the lower value: 0 gives 7, -11 gives
// 5, -41 gives 4 and -71 gives 2.
int32_t profileValueOf(float score) {
    if (score > -11.0f) return 7;
    if (score > -41.0f) return 5;
    if (score > -71.0f) return 4;
    return 2;
}

// The answer carries the float's bits, not a rounded integer: 50.0 goes out as 0x42480000.
void relationshipValue(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, natives::bitsOf(relationship.value));
}

// Value, 0: the game keeps it inside the story range its record holds now.
void setRelationshipValue(const uint64_t* args, int count, uint64_t*) {
    const unsigned char* at = theRecord();
    const auto upper = game_image::get<int32_t>(at + kUpper);
    const auto lower = game_image::get<int32_t>(at + kLower);
    ++relationship.setValueCalls;
    // The range is noted before the clamp, so a test can see which bounds this call worked with.
    relationship.upperAtSet = upper;
    relationship.lowerAtSet = lower;
    relationship.flagAtSet = game_image::get<uint8_t>(at + kFlag);
    const auto value = static_cast<int32_t>(natives::u32At(args, count, 0));
    // std::clamp needs its low bound no higher than its high one, hence the min: a range of lower
    // 80 and upper 30 becomes 30 to 30. With 0 to 100, a value of -5 is kept as 0 and 130 as 100.
    relationship.value = static_cast<float>(std::clamp(value, std::min(lower, upper), upper));
}

// The grade is taken as given; it neither follows from the value nor changes it.
void setRelationshipGrade(const uint64_t* args, int count, uint64_t*) {
    ++relationship.setGradeCalls;
    relationship.grade = static_cast<int32_t>(natives::u32At(args, count, 0));
}

void profileCondition(const uint64_t* args, int count, uint64_t* result) {
    const Profile* profile = profileAt(natives::u32At(args, count, 0));
    natives::answer32(result, profile ? static_cast<uint32_t>(profile->condition) : 0);
}

void profileScore(const uint64_t* args, int count, uint64_t* result) {
    const Profile* profile = profileAt(natives::u32At(args, count, 0));
    natives::answer32(result, natives::bitsOf(profile ? profile->score : 0.0f));
}

// An unknown character answers 0, which no score gives.
void profileValue(const uint64_t* args, int count, uint64_t* result) {
    const Profile* profile = profileAt(natives::u32At(args, count, 0));
    natives::answer32(result, profile ? static_cast<uint32_t>(profileValueOf(profile->score)) : 0);
}

void setProfileCondition(const uint64_t* args, int count, uint64_t*) {
    if (Profile* profile = profileAt(natives::u32At(args, count, 0)))
        profile->condition = static_cast<int32_t>(natives::u32At(args, count, 1));
}

void setProfileScore(const uint64_t* args, int count, uint64_t*) {
    Profile* profile = profileAt(natives::u32At(args, count, 0));
    const float score = natives::floatAt(args, count, 1);
    // NaN would pass through std::clamp, so scores that aren't finite are dropped first and the
    // old score stays. Finite ones are held to -100 to 10: 25 becomes 10.
    if (profile && std::isfinite(score)) profile->score = std::clamp(score, -100.0f, 10.0f);
}

}  // namespace

namespace records_sim {

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    imageBase = base;
    imageSize = sizeOfImage;
    std::vector<uint32_t> pages;
    if (!base || !game_image::commitPage(base, sizeOfImage, kRecordWord, &pages)) {
        // With the base cleared, pointImageAt writes nothing.
        imageBase = nullptr;
        return;
    }
    pointImageAt(theRecord());
}

// The range has to be written here because a new page is all zeros, and a range of 0 to 0 would
// turn each value set into 0. The record keeps its page, so the image's word needs no update.
void reset() {
    relationship = Relationship{};
    profiles[0] = Profile{};
    profiles[1] = Profile{};
    writeRange(0, 100, 1);
}

}  // namespace records_sim

namespace natives {

void registerRecords() {
    add(kRelationshipValue, 0, relationshipValue);
    add(kSetRelationshipValue, 2, setRelationshipValue);
    add(kSetRelationshipGrade, 1, setRelationshipGrade);
    add(kProfileCondition, 1, profileCondition);
    add(kProfileScore, 1, profileScore);
    add(kProfileValue, 1, profileValue);
    add(kSetProfileCondition, 2, setProfileCondition);
    add(kSetProfileScore, 2, setProfileScore);
}

}  // namespace natives

// The upper, lower and flag come from the record as it is now, the AtSet ones from the last
// set-value call.
SIM_API void sim_relationship(SimRelationship* out) {
    if (!out) return;
    const unsigned char* at = theRecord();
    *out = SimRelationship{relationship.value,
                           relationship.grade,
                           game_image::get<int32_t>(at + kUpper),
                           game_image::get<int32_t>(at + kLower),
                           game_image::get<uint8_t>(at + kFlag),
                           relationship.upperAtSet,
                           relationship.lowerAtSet,
                           relationship.flagAtSet,
                           relationship.setValueCalls,
                           relationship.setGradeCalls};
}

// Sets the value past the range and without counting a call, so it can be fractional or out of
// range.
SIM_API void sim_setRelationshipValue(float value) { relationship.value = value; }

// The current value isn't clamped again; the new range counts from the next set-value call.
SIM_API void sim_setRelationshipRange(int32_t lower, int32_t upper, uint8_t flag) { writeRange(lower, upper, flag); }

SIM_API int sim_criminalProfile(uint32_t character, SimCriminalProfile* out) {
    const Profile* profile = profileAt(character);
    if (!profile || !out) return 0;
    *out = SimCriminalProfile{profile->condition, profile->score, profileValueOf(profile->score)};
    return 1;
}

// Unlike the native, this stores the score unclamped.
SIM_API int sim_setCriminalProfile(uint32_t character, int32_t condition, float score) {
    Profile* profile = profileAt(character);
    if (!profile) return 0;
    profile->condition = condition;
    profile->score = score;
    return 1;
}
