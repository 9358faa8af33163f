/*
 * Reads and writes two characters' profile, score and condition through the game's natives, offers
 * them as menu rows, and holds them when locked. The rows edit fields of one shared state in
 * place; their callbacks then write those fields to the game and read the result back. Any
 * deliberate write is followed by rememberLock, so that tick, which once a second compares the
 * game with the locked values, doesn't undo it. The natives' presence is asked once, and the page,
 * the row operations and tick depend on the answer.
 */
#include "player/criminal.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/natives.h"
#include "game/natives/records.h"
#include "ui/menu.h"

namespace {

constexpr int kCharacters = 2;
constexpr int kProfiles = 5;
// The ids the natives take, by character index.
constexpr uint32_t kCharacterIds[kCharacters] = {0x257E5BAC, 0x2FE5AF54};
constexpr const char* kCharacterNames[kCharacters] = {"Jason", "Lucia"};
// In the order of the profile indexes in criminal.h. The score and value tables use the same
// indexes and stop one short, so Irredeemable has to stay last.
constexpr const char* kProfileNames[kProfiles] = {"Professional", "Hardened", "Violent", "Psycho", "Irredeemable"};
// The score each profile but Irredeemable is set by.
constexpr float kProfileScores[kProfiles - 1] = {0.0f, -26.0f, -56.0f, -85.0f};
// The game's profile values, by the profile they name.
constexpr int kProfileValues[kProfiles - 1] = {7, 5, 4, 2};
// Irredeemable is this condition, whatever the score; the other four profiles are told apart by
// value or score.
constexpr int kIrredeemableCondition = 3;
constexpr float kLowestScore = -100.0f;
constexpr float kHighestScore = 10.0f;
// Below these scores a profile gives way to the next.
constexpr float kHardenedFrom = -11.0f;
constexpr float kViolentFrom = -41.0f;
constexpr float kPsychoFrom = -71.0f;
// Smaller differences from the locked score are left alone, so a rounding difference doesn't cause
// a write and a log line at each check.
constexpr float kLockTolerance = 0.5f;
constexpr double kLockEvery = 1.0;
constexpr double kNowTextEvery = 0.5;

// profileIndex and score are what the rows show and edit, not necessarily what the game has.
// lockedScore and lockedCondition mean something only while locked is true.
struct CharacterState {
    int profileIndex = 0;
    float score = 0.0f;
    bool locked = false;
    float lockedScore = 0.0f;
    int lockedCondition = 0;
    std::string nowText;
    double nowTextAt = 0;
    // Tells an empty cache from a cached empty text, so the first call reads whatever the clock
    // says.
    bool nowTextRead = false;
};

// The rows' values, the locks and the natives' presence: the UI script's alone.
struct State {
    CharacterState characters[kCharacters];
    double nextLockCheck = 0;
    bool asked = false;
    bool natives = false;
};
State state;

// An index out of range goes to the nearest character: -1 gives Jason's state, 5 gives Lucia's.
// idOf and englishName clamp the same way, so state, id and name agree.
CharacterState& of(int character) { return state.characters[std::clamp(character, 0, kCharacters - 1)]; }
uint32_t idOf(int character) { return kCharacterIds[std::clamp(character, 0, kCharacters - 1)]; }
const char* englishName(int character) { return kCharacterNames[std::clamp(character, 0, kCharacters - 1)]; }
std::string shownName(int character) {
    return character == criminal::kLucia ? i18n::translate("Lucia") : i18n::translate("Jason");
}
std::string shownProfile(int profile) { return i18n::translate(kProfileNames[std::clamp(profile, 0, kProfiles - 1)]); }

int condition(int character) { return natives::records::profileCondition(idOf(character)); }

// Refreshes the row values from the game, then adds the same four rows for each character. The
// rows are given pointers into state, which has static storage, so these outlive the build.
// Without the natives the rows are still added, but marked unavailable.
void buildRows(menu::Menu& page) {
    const bool available = criminal::available();
    for (int character = 0; character < kCharacters; ++character) {
        CharacterState& it = of(character);
        if (available) {
            it.profileIndex = criminal::profileOf(character);
            const float score = criminal::score(character);
            // Rounded to fit the row's step of 1, so -26.4 shows as -26. A score that isn't finite
            // leaves the row's last value in place.
            if (std::isfinite(score)) it.score = std::clamp(std::round(score), kLowestScore, kHighestScore);
        }
        const std::string name = shownName(character);
        page.addInfo(util::formatPlain(i18n::translateFormat("%s Now"), name.c_str()),
                     "The profile the game has for this character right now, and its score (from -100, Psycho, to "
                     "+10, Professional).",
                     [character] { return criminal::nowText(character); });
        if (!available) page.markUnavailable();
        // Moving through the list changes only profileIndex; the game is written when Enter runs
        // applyProfile with the index picked.
        page.addList(util::formatPlain(i18n::translateFormat("%s's Profile"), name.c_str()), &it.profileIndex,
                     {"Professional", "Hardened", "Violent", "Psycho", "Irredeemable"},
                     util::formatPlain(i18n::translateFormat("Pick a profile and press Enter (A): %s has it at once, "
                                                             "in the pause menu and the check-in screen too. "
                                                             "Irredeemable, the profile the game never takes back, is "
                                                             "set the same way, and picking another profile takes it "
                                                             "away again."),
                                       name.c_str()),
                     {})
            .markNoWrap()
            .markNotRemembered()
            .setOnEnter([character] { criminal::applyProfile(character, of(character).profileIndex); });
        if (!available) page.markUnavailable();
        page.addFloat(util::formatPlain(i18n::translateFormat("%s's Score"), name.c_str()), &it.score, kLowestScore,
                      kHighestScore, 1.0f, "%.0f",
                      "The exact score behind the profile, set as you change it: above -11 Professional, -41 to -11 "
                      "Hardened, -71 to -41 Violent, -100 to -71 Psycho.",
                      [character] { criminal::scoreChanged(character); })
            .markNotRemembered();
        if (!available) page.markUnavailable();
        // The label is translated, but the key is built from the English name, so it stays the
        // same in every language.
        page.addToggle(util::formatPlain(i18n::translateFormat("Lock %s's Profile"), name.c_str()), &it.locked,
                       util::formatPlain(i18n::translateFormat("Keeps %s's profile and score where they are now (or "
                                                               "where you set them here) whatever you do in game: "
                                                               "the game's changes are undone within a second. Off: "
                                                               "the game moves it again as you play."),
                                         name.c_str()),
                       [character] { criminal::lockChanged(character); })
            .setKey(std::string("Lock ") + englishName(character) + "'s Profile");
        if (!available) page.markUnavailable();
    }
}

}  // namespace

namespace criminal {

int buildPage() {
    const int page = menu::newPage("Criminal Profile", "criminal_profile");
    menu::pageAt(page)->builder = buildRows;
    return page;
}

// The answer, yes or no, is kept until resetState. All five natives must be present, as the
// operations both read and write.
bool available() {
    if (!state.asked) {
        state.asked = true;
        state.natives = natives::hasNative(natives::records::kProfileCondition) &&
                        natives::hasNative(natives::records::kProfileScore) &&
                        natives::hasNative(natives::records::kProfileValue) &&
                        natives::hasNative(natives::records::kSetProfileCondition) &&
                        natives::hasNative(natives::records::kSetProfileScore);
    }
    return state.natives;
}

// The condition wins, then the game's own profile value, and the score decides only when that
// value isn't in the table. Condition 0 with value 5 is Hardened at any score. With an unlisted
// value, -41 is not above -41, so it falls through to Violent: each limit belongs to the lower
// profile.
int profileFrom(int conditionValue, int profileValue, float scoreValue) {
    if (conditionValue == kIrredeemableCondition) return kIrredeemable;
    for (int profile = 0; profile < kProfiles - 1; ++profile)
        if (kProfileValues[profile] == profileValue) return profile;
    if (scoreValue > kHardenedFrom) return kProfessional;
    if (scoreValue > kViolentFrom) return kHardened;
    if (scoreValue > kPsychoFrom) return kViolent;
    return kPsycho;
}

int profileOf(int character) {
    const uint32_t id = idOf(character);
    return profileFrom(natives::records::profileCondition(id), natives::records::profileValue(id),
                       natives::records::profileScore(id));
}

float score(int character) { return natives::records::profileScore(idOf(character)); }

void setScore(int character, float value) {
    natives::records::setProfileScore(idOf(character), std::clamp(value, kLowestScore, kHighestScore));
}

void setCondition(int character, int value) { natives::records::setProfileCondition(idOf(character), value); }

// The time is stored before anything is read, so a failed or empty result is also kept for half a
// second.
std::string nowText(int character) {
    CharacterState& it = of(character);
    const double now = util::nowSeconds();
    if (it.nowTextRead && now - it.nowTextAt < kNowTextEvery) return it.nowText;
    it.nowTextRead = true;
    it.nowTextAt = now;
    if (!available()) {
        it.nowText.clear();
        return it.nowText;
    }
    const float value = score(character);
    it.nowText = std::isfinite(value)
                     ? util::format("%s (%.0f)", shownProfile(profileOf(character)).c_str(), static_cast<double>(value))
                     : std::string("?");
    return it.nowText;
}

void applyProfile(int character, int profile) {
    if (!available()) {
        util::notify("Criminal Profile needs natives this game build doesn't have");
        return;
    }
    profile = std::clamp(profile, 0, kProfiles - 1);
    if (profile == kIrredeemable) {
        // The score is left as it was; the condition alone makes profileFrom answer Irredeemable.
        setCondition(character, kIrredeemableCondition);
    } else {
        // Any condition other than 0 is cleared before the score is set. If Irredeemable's stayed,
        // profileFrom would go on returning it whatever the score.
        if (condition(character) != 0) setCondition(character, 0);
        // Hardened's -26 lies 15 points from both of its limits, -11 and -41, so a small change in
        // play doesn't move the profile at once.
        setScore(character, kProfileScores[profile]);
    }
    // Has to follow the writes: with the old values still held, tick would put the former profile
    // back within a second.
    rememberLock(character);
    // Read back from the game rather than assumed, so the log and the notification tell whether
    // the change took.
    const int read = profileOf(character);
    const float readScore = score(character);
    of(character).score = readScore;
    const int readCondition = condition(character);
    util::log("criminal: %s -> %s: reads %s, score %.1f, condition %d", englishName(character), kProfileNames[profile],
              kProfileNames[read], static_cast<double>(readScore), readCondition);
    if (read == profile)
        util::notify("%s is now %s", shownName(character).c_str(), shownProfile(profile).c_str());
    else
        util::notify("%s's profile didn't change (the game reports %s)", shownName(character).c_str(),
                     shownProfile(read).c_str());
}

void scoreChanged(int character) {
    if (!available()) return;
    // Only Irredeemable's condition is cleared here; applyProfile clears any that isn't 0.
    if (condition(character) == kIrredeemableCondition) setCondition(character, 0);
    setScore(character, of(character).score);
    rememberLock(character);
    // The list follows the new score: -50 is below -41 and above -71, so it gives Violent when the
    // profile value doesn't decide.
    of(character).profileIndex = profileOf(character);
}

// Runs after the switch has changed. Turning it off needs no work, as tick skips unlocked
// characters; turning it on without the natives flips it back.
void lockChanged(int character) {
    CharacterState& it = of(character);
    if (!it.locked) return;
    if (!available()) {
        it.locked = false;
        return;
    }
    it.lockedScore = score(character);
    it.lockedCondition = condition(character);
    util::notify("%s's profile locked on %s", shownName(character).c_str(), shownProfile(profileOf(character)).c_str());
}

// Takes the values from the game, not from the rows, so the lock holds what the game really
// accepted.
void rememberLock(int character) {
    CharacterState& it = of(character);
    if (!it.locked) return;
    it.lockedScore = score(character);
    it.lockedCondition = condition(character);
}

void tick(double now) {
    if (now < state.nextLockCheck) return;
    if (!std::any_of(std::begin(state.characters), std::end(state.characters),
                     [](const CharacterState& it) { return it.locked; }))
        return;
    // Moved on only when something is locked, so after a spell without locks the first check comes
    // on the next tick. It is set before the natives are tested, which keeps that path to once a
    // second too.
    state.nextLockCheck = now + kLockEvery;
    if (!available()) return;
    for (int character = 0; character < kCharacters; ++character) {
        const CharacterState& it = of(character);
        if (!it.locked) continue;
        const int read = condition(character);
        if (read != it.lockedCondition) {
            util::log("criminal: %s's condition went %d while locked: back to %d", englishName(character), read,
                      it.lockedCondition);
            setCondition(character, it.lockedCondition);
        }
        // Read after the condition is put back, so a score changed by that write is caught in the
        // same pass.
        const float readScore = score(character);
        // With -26 locked, a reading of -26.4 stays and -26.5 is put back. A reading that isn't
        // finite is skipped.
        if (std::isfinite(readScore) && std::fabs(readScore - it.lockedScore) >= kLockTolerance) {
            util::log("criminal: %s's score went %.1f while locked: back to %.1f", englishName(character),
                      static_cast<double>(readScore), static_cast<double>(it.lockedScore));
            setScore(character, it.lockedScore);
        }
    }
}

// This pointer and the two below stay valid across resetState, which assigns over the same object.
int* profileIndex(int character) { return &of(character).profileIndex; }
float* scoreValue(int character) { return &of(character).score; }
bool* lockFlag(int character) { return &of(character).locked; }

// Clears asked as well, so the next available() looks the natives up again. Locks are dropped
// without writing anything to the game.
void resetState() { state = State{}; }

}  // namespace criminal
