/*
 * Reads a 0 to 100 relationship value from the game, sets it on request and can hold it in place.
 * A set goes from the row action to set, which finds the game's record and writes through a
 * briefly widened range; tick comes back a moment later to write the matching grade and report
 * what the game kept. The lock is the same path run quietly from tick, and it waits while a set is
 * still to be checked. Page, lock and pending set share one state object without locking, so calls
 * must stay on one script. A fault during a write ends further writing through that state, while
 * reading goes on.
 */
#include "player/relation.h"

#include <algorithm>
#include <cmath>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/guard.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/natives.h"
#include "game/natives/records.h"
#include "ui/menu.h"

namespace {

// Both the limits a set is clamped to and the limits the record's own range must lie in before
// findRecord accepts it.
constexpr int kLowest = 0;
constexpr int kHighest = 100;
// The grades' upper ends, by grade.
constexpr int kGradeEnds[] = {20, 60, 85};
constexpr double kCheckAfter = 0.25;
constexpr double kLockEvery = 2.0;
constexpr double kNowTextEvery = 0.5;
// The game's value is a float and the set is a whole number, so a set of 75 that reads 74.6 counts
// as taken.
constexpr float kTookWithin = 0.5f;
constexpr float kLockTolerance = 0.5f;

// A set waiting for its read-back.
struct PendingSet {
    bool active = false;
    int value = 0;
    // Where the value was written. The grade is written later, and to this same address or not at
    // all.
    uint64_t record = 0;
    double checkAt = 0;
    // Carried with the set because the check runs from tick, long after the caller that chose it
    // has returned.
    bool quiet = false;
};

// The page's values, the lock, the pending set and what the build allows: the UI script's alone.
struct State {
    int valueToSet = 50;
    bool lockOn = false;
    // Negative means there is no value to hold yet, and tick then leaves the game alone even with
    // the switch on.
    int lockedValue = -1;
    double nextLockCheck = 0;
    PendingSet pending;
    // Off after a fault while the game's record or code was in our hands: the record may be half
    // written, so nothing more is written this session.
    image_binding::Binding binding{"relationship"};
    std::string nowText;
    double nowTextAt = 0;
    // Needed beside the text because an empty text is a valid answer and can't stand for "not read
    // yet".
    bool nowTextRead = false;
};
State state;
// Must stay below state: objects in one file are initialised in the order they are defined.
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding);

const engine::RelationshipNumbers& numbers() { return engine::build1021().relationship; }

// Bare address arithmetic without a check. Use it inside guard::run, on a record that findRecord
// has accepted.
template <typename T>
T* field(uint64_t record, uint64_t offset) {
    return reinterpret_cast<T*>(record + offset);
}

bool faulted() { return state.binding.faulted; }

void switchOff(const char* what) {
    image_binding::switchOff(state.binding, image_binding::kSwitchedOff);
    util::log("relationship: %s faulted: switched off for this session", what);
}

// Inside the guard the range is widened around the value, the value set and the range put back. A
// fault part way leaves the range widened in the game's record: it is put back in a guard of its own.
bool writeValue(uint64_t record, int value) {
    // Kept outside the guarded block so that the old range is still at hand for the second guard
    // after a fault in the first.
    relation::Range kept;
    bool widened = false;
    const bool completed = guard::run([&] {
        int32_t* upper = field<int32_t>(record, numbers().rangeUpper);
        int32_t* lower = field<int32_t>(record, numbers().rangeLower);
        uint8_t* flag = field<uint8_t>(record, numbers().writeFlag);
        // With a story range of 20 to 60 and a value of 75, upper becomes 75 and lower stays 20
        // for the native's call, then upper returns to 60.
        kept = relation::Range{*upper, *lower, *flag};
        // Set after the three reads and before the first write. A fault while reading leaves
        // nothing to undo, and putting back the default zeros would spoil the record; a fault at
        // any write does need the undo.
        widened = true;
        *upper = std::max(kept.upper, value);
        *lower = std::min(kept.lower, value);
        *flag = 0;
        // Has to run while the range is widened and the flag is 0, so keep it between the two
        // groups of writes.
        natives::records::setRelationshipValue(value);
        *upper = kept.upper;
        *lower = kept.lower;
        *flag = kept.flag;
    });
    if (completed) return true;
    if (widened)
        guard::run([&] {
            *field<int32_t>(record, numbers().rangeUpper) = kept.upper;
            *field<int32_t>(record, numbers().rangeLower) = kept.lower;
            *field<uint8_t>(record, numbers().writeFlag) = kept.flag;
        });
    // Done even when the range was put back, because the native itself may have stopped half way.
    switchOff("setting the relationship");
    return false;
}

// The same save, change and put back as writeValue, but for the flag alone: the range plays no
// part in a grade.
bool writeGrade(uint64_t record, int grade) {
    uint8_t kept = 0;
    bool cleared = false;
    const bool completed = guard::run([&] {
        uint8_t* flag = field<uint8_t>(record, numbers().writeFlag);
        kept = *flag;
        cleared = true;
        *flag = 0;
        natives::records::setRelationshipGrade(grade);
        *flag = kept;
    });
    if (completed) return true;
    if (cleared) guard::run([&] { *field<uint8_t>(record, numbers().writeFlag) = kept; });
    switchOff("setting the relationship's grade");
    return false;
}

bool hasValueNative() { return natives::hasNative(natives::records::kRelationshipValue); }

void checkPendingSet() {
    const PendingSet set = state.pending;
    // Cleared first, so a set is checked once whatever the outcome and the lock can resume.
    state.pending.active = false;
    const int grade = relation::grade(set.value);
    bool graded = false;
    // The record is looked up again because it may have moved or gone since the set. If the
    // address differs the grade is skipped, and the set is then reported as not taken.
    if (!faulted() && relation::findRecord(nullptr) == set.record) graded = writeGrade(set.record, grade);
    const float valueRead = relation::read();
    // Without the value native the reading is -1, which is at least 1 away from every settable
    // value and so can't pass as taken.
    const bool took = graded && std::isfinite(valueRead) && std::fabs(valueRead - static_cast<float>(set.value)) <= kTookWithin;
    util::log("relationship: %d -> reads %.1f, grade %d%s", set.value, static_cast<double>(valueRead), grade,
              took ? "" : " (didn't take)");
    if (set.quiet) return;
    if (took)
        util::notify("Relationship set to %d", set.value);
    else
        util::notify("The relationship didn't change (it reads %.0f)", static_cast<double>(valueRead));
}

std::string readNowText() {
    if (!hasValueNative()) return {};
    const float value = relation::read();
    if (!std::isfinite(value)) return std::string(1, '?');
    relation::Range range;
    if (relation::findRecord(&range))
        return util::format("%.0f (the story allows %d to %d)", static_cast<double>(value), range.lower, range.upper);
    return util::formatPlain("%.0f", static_cast<double>(value));
}

void buildRows(menu::Menu& page) {
    // The row starts from the game's present value, rounded, but with the lock on it keeps the
    // number already chosen.
    if (!state.lockOn && hasValueNative()) {
        const float value = relation::read();
        if (std::isfinite(value)) state.valueToSet = static_cast<int>(std::lround(value));
    }
    const bool available = relation::available();
    page.addInfo("Now",
                 "Jason and Lucia's relationship as the game has it, from 0 to 100, and the range the story allows at "
                 "this point (the game's own changes stay inside it; Set Relationship can go past it).",
                 relation::nowText);
    page.addInt("Relationship", &state.valueToSet, kLowest, kHighest, 1, "%d",
                "The value to set, from 0 to 100: higher is closer. Pick it, then Set Relationship.", {})
        .markNotRemembered();
    if (!available) page.markUnavailable();
    page.addAction("Set Relationship",
                   "Sets Jason and Lucia's relationship to the value above, even outside the range the story allows "
                   "right now, with the matching grade. The game moves it again as you play (Lock: it doesn't). Game "
                   "build 1.0.2.1 only.",
                   relation::setFromRow);
    if (available)
        page.markExperimental();
    else
        page.markUnavailable();
    page.addToggle("Lock Relationship", &state.lockOn,
                   "Keeps the relationship on the value last set (or the one it has now) whatever happens in the "
                   "story: when the game changes it, it's set back within a couple of seconds.",
                   relation::lockChanged);
    if (available)
        page.markExperimental();
    else
        page.markUnavailable();
}

}  // namespace

namespace relation {

int buildPage() {
    const int page = menu::newPage("Relationship", "relationship");
    menu::pageAt(page)->builder = buildRows;
    return page;
}

// A fault leaves the build able to take a change: what it switches off is the writing, refused by set
// on its own ("right now"), not this answer.
bool available() {
    // The grade native is required as well as the value's, because a set is finished by a grade
    // write in checkPendingSet.
    return image_binding::bind(state.binding, [](uint64_t, std::string*) {
        return getGameVersion() == engine::build1021().id && natives::hasNative(natives::records::kRelationshipValue) &&
               natives::hasNative(natives::records::kSetRelationshipValue) &&
               natives::hasNative(natives::records::kSetRelationshipGrade);
    }) || faulted();
}

int grade(int value) {
    int result = 0;
    // Counts the ends the value has passed: 60 passes 20 alone and gives 1, 61 passes 20 and 60
    // and gives 2, 86 passes all three and gives 3.
    for (const int end : kGradeEnds) result += value > end;
    return result;
}

bool movedFromLock(float valueRead, int locked) {
    return std::fabs(valueRead - static_cast<float>(locked)) >= kLockTolerance;
}

uint64_t findRecord(Range* range) {
    if (getGameVersion() != engine::build1021().id) return 0;
    const uint64_t base = getGameBase();
    // RiriVode's word alone could be wrong about the image: the record is the one build's, so its image
    // must be that build's before anything of it is trusted.
    if (!base || !image_binding::identityMatches(base, nullptr)) return 0;
    uint64_t record = 0;
    // The lowest-address test also turns away a null pointer, which is what the word may hold when
    // there is no record.
    if (!memory::readValue(base + numbers().recordWord, &record) || record < guard::kLowestAddress) return 0;
    Range read;
    if (!memory::readValue(record + numbers().rangeUpper, &read.upper) ||
        !memory::readValue(record + numbers().rangeLower, &read.lower) ||
        !memory::readValue(record + numbers().writeFlag, &read.flag))
        return 0;
    // A last test that this really is the record: a lower end of 70 with an upper end of 40, or a
    // flag of 2, is refused.
    if (read.lower < kLowest || read.upper > kHighest || read.lower > read.upper || read.flag > 1) return 0;
    // Handed out on success alone, so a caller's range is untouched when 0 is returned.
    if (range) *range = read;
    return record;
}

// The -1 is a finite number, so an isfinite test doesn't catch it: test for the native or the
// range as well.
float read() { return hasValueNative() ? natives::records::relationshipValue() : -1.0f; }

// True means the value was written, not that the game kept it; that is known after
// checkPendingSet.
bool set(int value, bool quiet) {
    value = std::clamp(value, kLowest, kHighest);
    if (!available()) {
        if (!quiet) util::notify("Relationship can't be changed on this game build");
        return false;
    }
    const uint64_t record = faulted() ? 0 : findRecord(nullptr);
    if (!record || !writeValue(record, value)) {
        if (!quiet) util::notify("Couldn't change the relationship right now");
        return false;
    }
    // Replaces a set still waiting, so after two quick sets the later one is checked and its delay
    // starts afresh.
    state.pending = PendingSet{true, value, record, util::nowSeconds() + kCheckAfter, quiet};
    util::log("relationship: set %d", value);
    return true;
}

void tick(double now) {
    // Comes before the lock's test because it clears the pending flag, which lets the lock look at
    // the value in the same frame.
    if (state.pending.active && now >= state.pending.checkAt) checkPendingSet();
    if (!state.lockOn || state.lockedValue < 0 || state.pending.active || now < state.nextLockCheck) return;
    // Moved on before the reading, so a failed read or set also waits the full interval instead of
    // retrying every frame.
    state.nextLockCheck = now + kLockEvery;
    const float value = read();
    if (!std::isfinite(value) || !movedFromLock(value, state.lockedValue)) return;
    util::log("relationship: moved to %.1f while locked: back to %d", static_cast<double>(value), state.lockedValue);
    set(state.lockedValue, true);
}

std::string nowText() {
    const double now = util::nowSeconds();
    if (state.nowTextRead && now - state.nowTextAt < kNowTextEvery) return state.nowText;
    state.nowTextRead = true;
    state.nowTextAt = now;
    state.nowText = readNowText();
    return state.nowText;
}

std::string linkText() {
    if (!hasValueNative()) return "";
    const float value = read();
    // The range test also drops -1 and a NaN, since comparisons with NaN are false.
    return value >= kLowest && value <= kHighest ? util::formatPlain("%.0f", static_cast<double>(value)) : "";
}

int* valueToSet() { return &state.valueToSet; }
bool* lockFlag() { return &state.lockOn; }

void setFromRow() {
    // The lock follows a successful set alone. After a refused one it keeps holding the old value.
    if (set(state.valueToSet, false) && state.lockOn) state.lockedValue = std::clamp(state.valueToSet, kLowest, kHighest);
}

void lockChanged() {
    if (!state.lockOn) return;
    if (!available()) {
        state.lockOn = false;
        util::notify("Relationship can't be changed on this game build");
        return;
    }
    // The game may not show a fresh set yet, so the wanted value is locked rather than the one it
    // reads now.
    if (state.pending.active) {
        state.lockedValue = state.pending.value;
    } else {
        const float value = read();
        state.lockedValue = std::isfinite(value) ? static_cast<int>(std::lround(value)) : state.valueToSet;
    }
    util::notify("Relationship locked on %d", state.lockedValue);
}

void resetState() { state = State{}; }

}  // namespace relation
