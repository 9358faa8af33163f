// Sections: state; helpers; queries; changes; runtime state file; model change and Play
// as NPC; restore; lead switch; wardrobe rebuild; per-frame watch.
#include "game/story.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "core/clock.h"
#include "core/events.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/asplayer.h"
#include "game/engine.h"
#include "game/entities.h"
#include "game/natives/camera.h"
#include "game/natives/character.h"
#include "game/natives/entity.h"
#include "game/natives/misc.h"
#include "game/natives/player.h"
#include "game/nearby.h"
#include "game/slots.h"
#include "game/spawning.h"

namespace {

// ---- state ----
constexpr const char* kStateHeader =
    "# Quorvane runtime state (used to get you back to your story character after a hot reload or a restart)\n";
// The header a file first written by another module's flag starts with.
constexpr const char* kRecoveryHeader = "# Quorvane runtime state (used to recover after a hot reload)\n";
// Counted for each character on its own in learnStoryModel, so Jason's six models leave room for
// six of Lucia's; a further one is dropped without a log line.
constexpr size_t kMostStoryModels = 6;
constexpr size_t kMostBecameModels = 24;
// storyStatus repeats a verdict for this long when the same ped is asked about, which spares the
// record natives when several callers ask in one frame. A change in the records can therefore show
// up to half a second late.
constexpr double kStatusCacheSeconds = 0.5;
constexpr double kVisibleSeconds = 2.0;
constexpr double kLearnEverySeconds = 2.0;
constexpr double kCheckEverySeconds = 1.0;
constexpr double kDeathRestoreSeconds = 2.5;
// Metres under the player at which transformTick parks the hidden story ped: with the player at z
// 30 it is put at z 5.
constexpr float kParkDepth = 25.0f;
// Further than this from the spot a rebuilt body is off it.
constexpr float kOffSpot = 3.0f;
constexpr float kBesideOldBody = 1.5f;
constexpr float kSpawnRaise = 0.5f;
constexpr int kModelWaitMs = 8000;
// Looks of kStepMs each in takeControl: 30 times 50 ms is about 1.5 s before a control change
// counts as failed.
constexpr int kControlLooks = 30;
constexpr int kStepMs = 50;
// An entity in state.ini: two words of 16 hexadecimal digits joined by a colon.
constexpr size_t kHandleDigits = 16;
// takeOverRefusal lets population types 1 to this one through; 0 and 6 upward are refused unless
// this system spawned the ped itself.
constexpr uint32_t kLastAmbientPopulation = 5;

// What the manager read, learned and keeps between frames: the two scripts', which never run at once.
// forgetRuntimeState puts it back as at load.
struct State {
    story::RuntimeState runtime;
    std::vector<story::StoryModel> learned;
    // Oldest first, without duplicates from rememberBecameModel, which drops the front entry once
    // there are more than kMostBecameModels.
    std::vector<ModelKey> became;
    // On the clock of util::nowSeconds, set by openVisibilityWindow and compared in transformTick
    // with the time it is given, so that time must come from the same clock.
    double visibleUntil = 0;
    int cachedStatus = 0;
    Entity cachedFor;
    // Belongs with cachedStatus and cachedFor: the three are one cache entry. Starting at -1 puts
    // the first question at least a second past it, over the 0.5 s limit, so the zero in
    // cachedStatus isn't served as an answer.
    double cachedAt = -1.0;
    double nextLearn = 0;
    double nextCheck = 0;
    double nextPark = 0;
    // When transformTick first saw the away player dead, 0 while no death is being timed.
    double diedAt = 0;
    // Set from enterStandIn until leaveStandIn. It stays set when a rebuild fails with the player
    // still inside, and restoreNeeded, backOnStoryCharacter and leavePedForStory recognise that
    // case by it.
    Entity standInPed;
    // The camera holding the view while the player is in the stand-in, -1 when none; kept in
    // state.ini with the stand-in, so that a copy loaded in the middle of a rebuild lets it go.
    int32_t standInView = -1;
    // Left by takeNewBody when the new body wouldn't stay put; transformTick enforces it until its
    // deadline.
    story::SpotHold held;
};
State state;
// Outside the state: forgetting it never lowers the count of an operation still running.
int busyCount = 0;

// Raised for the whole run of an operation, lowered however it ends.
struct Busy {
    // A count and not a flag because operations nest: changeModel can call
    // restoreOriginalCharacter, which can call wardrobeRebuild, and each has its own Busy. With a
    // flag the innermost one to end would let transformTick act in the middle of the outer one.
    Busy() { ++busyCount; }
    ~Busy() { --busyCount; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// ---- helpers ----
bool isStoryId(uint32_t id) { return id == story::kJason || id == story::kLucia; }

Entity recordFor(uint32_t character) { return natives::character::characterRecord(character); }
// Goes through createPersistentCharacter, unlike recordFor. Callers that must not cause a record
// to be made use recordFor or recordPed.
Entity createdRecordFor(uint32_t character) { return natives::character::createPersistentCharacter(character); }
// The record the game already has comes first; the creating native is the fallback when that one
// is unset.
Entity anyRecordFor(uint32_t character) {
    const Entity record = recordFor(character);
    return entities::entityIsSet(record) ? record : createdRecordFor(character);
}
// An unset record gives an unset ped, so lookups can be chained without a check between them. A
// set result may still be dead; waitForRecordPed and switchLead test that themselves.
Entity pedOfRecord(const Entity& record) {
    return entities::entityIsSet(record) ? natives::character::recordPed(record) : Entity{};
}
using natives::character::switchUnderWay;
using natives::entity::entityIsVisible;
using natives::misc::loadingScreenUp;
using natives::player::playerCharacter;
// The player's model for a ModelChanged event, read only while someone listens (else 0).
ModelKey playerModelForListeners() {
    return events::anyoneListening() ? entities::entityModel(natives::player::playerPed()) : ModelKey{};
}
// The player hid on purpose, so the visibility window after a change leaves them hidden.
bool hiddenOnPurpose() {
    return game::says(game::slots().playerInvisible) || game::says(game::slots().ghostObserverOn);
}
void moveTo(const Entity& entity, const Vec3& at, float heading) {
    natives::entity::setEntityPosition(entity, at);
    natives::entity::setEntityHeading(entity, heading);
}
bool alive(const Entity& ped) { return entities::entityExists(ped) && !natives::ped::pedIsDeadOrDying(ped); }
// Where a new body is made: half a metre above the spot, so it doesn't start in the ground.
Vec3 creationSpot(Vec3 spot) {
    // The spot is a copy, so the caller's stays exact and the body is moved to it once it is in
    // control: z 10.0 is created at 10.5 and later placed at 10.0.
    spot.z += kSpawnRaise;
    spot.w = 0;
    return spot;
}
// A new body starts with the larger of the old body's health and its own maximum.
void carryHealth(const Entity& body, int32_t oldHealth) {
    // With an old health of 150 and a maximum of 200 the body gets 200; with 300 and 200 it gets
    // 300. An old health of 0 or less is ignored, so a body isn't set to zero health by a reading
    // taken from nobody.
    if (oldHealth > 0) natives::entity::setEntityHealth(body, std::max(oldHealth, natives::entity::entityMaxHealth(body)));
}
double now() { return util::nowSeconds(); }
void openVisibilityWindow() { state.visibleUntil = now() + kVisibleSeconds; }
void clearState() {
    state.runtime.hiddenStoryPed = Entity{};
    state.runtime.originalCharacter = 0;
    state.runtime.borrowed = false;
    state.runtime.away = false;
}
// These three widen to the type that %llX expects in the log's variable arguments.
unsigned long long w0(const Entity& e) { return e.w0; }
unsigned long long w1(const Entity& e) { return e.w1; }
unsigned long long key(ModelKey m) { return m; }
std::string leadName(uint32_t character) {
    if (character == story::kJason) return i18n::translate("Jason");
    if (character == story::kLucia) return i18n::translate("Lucia");
    return util::formatPlain("0x%08X", character);
}
void setReason(std::string* err, const std::string& reason) {
    if (err) *err = reason;
}

// The hidden story ped is no longer the character's: from now on the game's record brings them back.
void dropHiddenStoryPed(const Entity& s) {
    util::log("restore state: the hidden story ped %llX:%llX is %s; the game's record of 0x%08X is used from now on",
              w0(s), w1(s), entities::entityExists(s) ? "another ped now" : "gone (a reloaded save, a respawn)",
              state.runtime.originalCharacter);
    // Only the handle goes. The away flag and the character stay, and with them restoreCharacter
    // finds no hidden ped and takes the path through restoreFromRecord.
    state.runtime.hiddenStoryPed = Entity{};
    story::saveRuntimeState();
}

// Hexadecimal keys separated by commas; pieces trimmed, zeros skipped.
std::vector<ModelKey> readKeys(const std::string& text) {
    std::vector<ModelKey> keys;
    for (const std::string& piece : util::split(text, ',')) {
        const std::string trimmed = util::trim(piece);
        // Text that isn't hexadecimal reads as 0 and is skipped with the zeros, so a damaged list
        // loses its bad pieces and keeps the others: "1A, 0,zz" gives the single key 0x1A.
        const ModelKey value = std::strtoull(trimmed.c_str(), nullptr, 16);
        if (value) keys.push_back(value);
    }
    return keys;
}
// Fixed 16 digits a key and no blanks; an empty list gives an empty text, which readKeys turns
// back into an empty list.
std::string writeKeys(const std::vector<ModelKey>& keys) {
    std::string text;
    for (ModelKey k : keys) {
        if (!text.empty()) text += ",";
        text += util::formatPlain("%016llX", key(k));
    }
    return text;
}
// The 16 characters from there are all hexadecimal digits (no sign, no blank that strtoull would skip).
bool hexWord(const std::string& text, size_t from) {
    // The text must have at least 16 characters from that position on, since the end iterator
    // isn't checked here. parseRuntimeEntity tests the length first for that reason.
    return std::all_of(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(from + kHandleDigits),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

namespace story {

// ---- queries ----
RuntimeState runtimeState() { return state.runtime; }
Entity standIn() { return state.standInPed; }
SpotHold spotHold() { return state.held; }
const std::vector<StoryModel>& learnedStoryModels() { return state.learned; }
const std::vector<ModelKey>& becameModels() { return state.became; }

// Goes from the ped to its character handle and from that to the id. 0 stands for a ped that is
// gone as well as for one tied to no character, so a caller that must tell them apart checks the
// ped first.
uint32_t pedStoryCharacter(const Entity& ped) {
    if (!entities::entityExists(ped)) return 0;
    const Entity handle = natives::character::pedCharacterHandle(ped);
    return entities::entityIsSet(handle) ? natives::character::characterOfHandle(handle) : 0;
}

Entity recordPed(uint32_t character) { return pedOfRecord(recordFor(character)); }

// Unlike recordPed this may make the record when the game has none.
Entity characterPed(uint32_t character) { return pedOfRecord(anyRecordFor(character)); }

// Answers 1 for Jason, 0 for Lucia and -1 for neither, so test it with >= 0: a plain truth test
// would take Lucia for nobody. The peds of the two records are compared first; the ped's own
// character handle decides when neither record names it.
int leadOfPed(const Entity& ped) {
    if (!entities::entityExists(ped)) return -1;
    if (entities::sameEntity(ped, characterPed(kJason))) return 1;
    if (entities::sameEntity(ped, characterPed(kLucia))) return 0;
    const uint32_t c = pedStoryCharacter(ped);
    return c == kJason ? 1 : c == kLucia ? 0 : -1;
}

bool storyRecordAvailable() {
    for (uint32_t id : {kJason, kLucia})
        if (entities::entityIsSet(anyRecordFor(id))) return true;
    return false;
}

// Three answers: 1 theirs, 0 not theirs, -1 unknown. With A learned for Jason, A gives 1 and B
// gives 0 unless it is his default model. With nothing learned for him, B gives 0 if you became it
// before and -1 otherwise.
int modelIsTheirs(uint32_t character, ModelKey model) {
    if (!model) return -1;
    bool any = false;
    for (const StoryModel& m : state.learned) {
        if (m.character != character) continue;
        if (m.model == model) return 1;
        any = true;
    }
    const uint64_t k = natives::character::characterDefaultModel(character);
    // The default model may come as a 32-bit value while models here are 64-bit keys. When its
    // upper half is zero the lower halves are compared, so 0x00000000ABCD1234 matches
    // 0x11112222ABCD1234. A value with upper bits has to match whole.
    if (k && (k == model || ((k >> 32) == 0 && static_cast<uint32_t>(k) == static_cast<uint32_t>(model)))) return 1;
    // Once a model has been learned for the character, a model outside the list is a firm no, and
    // the list of models you became isn't needed.
    if (any) return 0;
    return std::find(state.became.begin(), state.became.end(), model) != state.became.end() ? 0 : -1;
}

int storyStatus() { return storyStatus(natives::player::playerPed()); }

int storyStatus(const Entity& p) {
    // A missing ped and a state that isn't away both count as being the character, so callers
    // don't start a restore from them.
    if (!state.runtime.away || !entities::entityExists(p)) return kStoryIsCharacter;
    // While the hidden ped exists, comparing handles settles the question without the cache. The
    // slower way below is for an away state whose ped is gone or was never known, as after a
    // restart of the game.
    if (entities::entityExists(state.runtime.hiddenStoryPed))
        return entities::sameEntity(p, state.runtime.hiddenStoryPed) ? kStoryIsCharacter : kStoryAway;
    const double t = now();
    if (t - state.cachedAt < kStatusCacheSeconds && entities::sameEntity(p, state.cachedFor)) return state.cachedStatus;
    state.cachedAt = t;
    state.cachedFor = p;
    // The leads can't be told apart reliably while the game loads or switches, so this says it
    // can't tell, which neither isAwayFromStoryCharacter nor restoreNeeded treats as away. The
    // answer is cached like the others.
    if (loadingScreenUp() || switchUnderWay() || !storyRecordAvailable()) {
        state.cachedStatus = kStoryCannotTell;
        return state.cachedStatus;
    }
    // Two steps: the ped has to be tied to a lead, and its model has to be that lead's. A lead in
    // a model that can't be judged gives the undecided answer, which restoreNeeded counts as a
    // reason to restore.
    const int lead = leadOfPed(p);
    if (lead < 0) {
        state.cachedStatus = kStoryAway;
        return state.cachedStatus;
    }
    const int r = modelIsTheirs(lead == 1 ? kJason : kLucia, entities::entityModel(p));
    state.cachedStatus = r == 1 ? kStoryIsCharacter : r == 0 ? kStoryAway : kStoryUndecided;
    return state.cachedStatus;
}

bool isAwayFromStoryCharacter() { return isAwayFromStoryCharacter(natives::player::playerPed()); }

bool isAwayFromStoryCharacter(const Entity& player) {
    loadRuntimeState();
    // A handle that is set is enough here, even when its ped is gone, whereas storyStatus asks for
    // a living handle. That keeps the player away until the watch drops the handle or a restore
    // clears it.
    if (entities::entityIsSet(state.runtime.hiddenStoryPed) && !entities::sameEntity(player, state.runtime.hiddenStoryPed))
        return true;
    return storyStatus(player) == kStoryAway;
}

// The body that carries the story character now: the hidden one while it exists and the player
// isn't in it, else the player ped. It can be unset when there is no player.
Entity storyPed() {
    loadRuntimeState();
    const Entity p = natives::player::playerPed();
    const Entity s = state.runtime.hiddenStoryPed;
    return entities::entityExists(s) && !entities::sameEntity(s, p) ? s : p;
}

bool restoreNeeded() {
    loadRuntimeState();
    // From here on the checks catch a wrong body that the away flag doesn't tell of, such as one
    // left by a state that was lost.
    if (isAwayFromStoryCharacter() || storyStatus() == kStoryUndecided) return true;
    const Entity p = natives::player::playerPed();
    if (entities::entityIsSet(state.standInPed) && entities::sameEntity(p, state.standInPed)) return true;
    // With no player, a loading screen, no records, a ped tied to a lead or an animal body there
    // is nothing to conclude from the model, and the answer is no.
    if (!entities::entityExists(p) || loadingScreenUp() || !storyRecordAvailable() || leadOfPed(p) >= 0 ||
        game::says(game::slots().playerIsAnimal))
        return false;
    const ModelKey m = entities::entityModel(p);
    if (std::find(state.became.begin(), state.became.end(), m) != state.became.end()) return true;
    // With no learned models there is nothing to compare with. Otherwise a body tied to neither
    // lead, in a model learned for neither, needs a restore.
    if (state.learned.empty()) return false;
    return std::none_of(state.learned.begin(), state.learned.end(), [m](const StoryModel& s) { return s.model == m; });
}

// ---- changes ----
void learnStoryModel(uint32_t character, ModelKey model) {
    // Character 0 and other ids are ignored here, so rememberStoryPed can pass what it found
    // without checking it.
    if (!isStoryId(character) || !model) return;
    size_t theirs = 0;
    for (const StoryModel& m : state.learned) {
        if (m.character != character) continue;
        if (m.model == model) return;
        ++theirs;
    }
    if (theirs >= kMostStoryModels) return;
    // A model you became would otherwise be learned when the watch sees a lead wearing it.
    // modelIsTheirs would then answer 1 for it, and rebuildIfNotTheirs would leave the lead in
    // that body.
    if (std::find(state.became.begin(), state.became.end(), model) != state.became.end()) {
        util::log("story model: 0x%016llX on 0x%08X is a model you became, not theirs: not learned", key(model),
                  character);
        return;
    }
    state.learned.push_back(StoryModel{character, model});
    util::log("story model: 0x%08X is 0x%016llX", character, key(model));
    saveRuntimeState();
}

void rememberBecameModel(ModelKey model) {
    if (!model) return;
    // Taking it out first moves a repeated model to the newest end and keeps the list free of
    // doubles. One push adds at most one entry, so dropping one from the front is enough. Nothing
    // is saved here; changeModel and playAsNpc save right after.
    std::erase(state.became, model);
    state.became.push_back(model);
    if (state.became.size() > kMostBecameModels) state.became.erase(state.became.begin());
}

// Records the player's body as the story ped to come back to. The answer says whether this call
// did it, and callers hand that to undoRemember when control doesn't move.
bool rememberStoryPed(const Entity& ped) {
    if (entities::entityIsSet(state.runtime.hiddenStoryPed)) {
        // A handle already held is replaced only when its ped is gone and its character isn't
        // known. In the other cases it is still the way back and must not be overwritten by a
        // later body.
        if (entities::entityExists(state.runtime.hiddenStoryPed) || state.runtime.originalCharacter) return false;
    }
    // Already away in some other body: that body isn't the story character's and must not be
    // recorded as such.
    if (state.runtime.away && storyStatus() != kStoryIsCharacter) return false;
    // Cleared because the body being left is the character's own. Callers read the flag before
    // calling, since they still need it to decide what happens to the old body.
    state.runtime.borrowed = false;
    state.runtime.hiddenStoryPed = ped;
    state.runtime.originalCharacter = pedStoryCharacter(ped);
    // The ped's own handle is tried first, then the peds of both records, then the id the game
    // gives for the player. That last one describes the ped only while the player is still in it,
    // so this has to run before control moves.
    if (!state.runtime.originalCharacter) {
        for (uint32_t id : {kJason, kLucia}) {
            if (entities::sameEntity(pedOfRecord(createdRecordFor(id)), ped)) {
                state.runtime.originalCharacter = id;
                break;
            }
        }
    }
    if (!state.runtime.originalCharacter && isStoryId(playerCharacter()))
        state.runtime.originalCharacter = playerCharacter();
    learnStoryModel(state.runtime.originalCharacter, entities::entityModel(ped));
    state.runtime.away = true;
    saveRuntimeState();
    return true;
}

// Hiding also freezes the ped, takes its collision and makes it invincible: the watch parks it
// under the player, where it must neither fall, bump into things nor be killed. Passing false
// undoes all four.
void hidePed(const Entity& ped, bool hide) {
    natives::entity::setEntityVisible(ped, hide ? 0u : 1u);
    natives::entity::setEntityCollision(ped, !hide);
    natives::entity::freezeEntity(ped, hide);
    natives::entity::setEntityInvincible(ped, hide);
}

// Ends like hidePed with false, but the ped is loose and solid again before it is made visible.
void showPed(const Entity& ped) {
    natives::entity::freezeEntity(ped, false);
    natives::entity::setEntityCollision(ped, true);
    natives::entity::setEntityInvincible(ped, false);
    natives::entity::setEntityVisible(ped, 1u);
}

void giveBackBorrowedPed(const Entity& ped) {
    // The player must be out of the ped already; a ped still under control is left alone.
    if (!entities::entityExists(ped) || entities::sameEntity(ped, natives::player::playerPed())) return;
    asplayer::giveBack(ped);
    // A ped this system spawned isn't passed to handBackEntity. It stays in the list of own
    // spawns.
    if (spawning::isOwnSpawn(ped)) return;
    natives::entity::handBackEntity(ped);
}

// Settles what becomes of the body just left, after control has moved; while the player is still
// in it nothing happens. The recorded story ped is hidden, a borrowed NPC goes back to the game, a
// ped tied to no character is deleted, and a story character's ped is kept.
void leavePed(const Entity& oldPed, bool borrowed) {
    if (!entities::entityExists(oldPed) || entities::sameEntity(oldPed, natives::player::playerPed())) return;
    if (entities::sameEntity(oldPed, state.runtime.hiddenStoryPed)) {
        hidePed(oldPed, true);
        return;
    }
    if (borrowed) {
        giveBackBorrowedPed(oldPed);
        return;
    }
    const uint32_t c = pedStoryCharacter(oldPed);
    if (!c) {
        Entity doomed = oldPed;
        spawning::deleteEntity(doomed);
        return;
    }
    // Another story ped is already held, or this one belongs to a different character than the
    // recorded one. It is left as it stands, because a second one can't be kept track of and a
    // story character's ped isn't deleted.
    if (entities::entityIsSet(state.runtime.hiddenStoryPed) ||
        (state.runtime.originalCharacter && state.runtime.originalCharacter != c))
        return;
    state.runtime.hiddenStoryPed = oldPed;
    state.runtime.originalCharacter = c;
    hidePed(oldPed, true);
    util::log("left story character 0x%08X's ped (%llX:%llX): kept hidden, not deleted", c, w0(oldPed), w1(oldPed));
}

// The counterpart of leavePed for the way back: the story ped is in control now, so the body left
// behind has no further use unless it belongs to somebody.
void leavePedForStory(const Entity& oldPed, bool borrowed, const Entity& story) {
    if (!entities::entityExists(oldPed) || entities::sameEntity(oldPed, natives::player::playerPed()) || entities::sameEntity(oldPed, story)) return;
    if (entities::sameEntity(oldPed, state.standInPed)) {
        // The stand-in of a rebuild that didn't finish wears the character's model: no model they became.
        Entity doomed = oldPed;
        spawning::deleteEntity(doomed);
        state.standInPed = Entity{};
        return;
    }
    // An NPC the player took over goes back to the game where it stands: it was never ours to delete.
    if (borrowed) return giveBackBorrowedPed(oldPed);
    if (!pedStoryCharacter(oldPed)) {
        // Read before the deletion, since the model can't be asked of a ped that is gone.
        rememberBecameModel(entities::entityModel(oldPed));
        Entity doomed = oldPed;
        spawning::deleteEntity(doomed);
        return;
    }
    // The old body is a story character's too, so it is shown and stays in the world. It goes 1.5
    // m to the side opposite the one spotOf uses, which keeps it off a ped placed there.
    showPed(oldPed);
    natives::entity::setEntityPosition(oldPed, natives::entity::offsetFromEntity(story, -kBesideOldBody, 0, 0));
}

// Asks the native once and then watches the player ped, as the change may take some frames. It
// looks 30 times 50 ms apart and once more after the last wait. It waits, so it belongs in a job;
// the mode goes to the native unchanged.
bool takeControl(const Entity& ped, uint32_t mode) {
    natives::player::givePlayerControlOfPed(natives::player::playerIndex(), ped, mode);
    for (int look = 0; look < kControlLooks; ++look) {
        if (entities::sameEntity(natives::player::playerPed(), ped)) return true;
        scriptWait(kStepMs);
    }
    return entities::sameEntity(natives::player::playerPed(), ped);
}

// ---- runtime state file ----
namespace {

constexpr const char* kStandInKey = "stand_in";
constexpr const char* kStandInViewKey = "stand_in_view";

// A copy unloaded in the middle of a rebuild through a stand-in left the player in it (or in the new
// body, still hidden), hidden, frozen and without collision, and the view on the rebuild's camera:
// this copy gives both back.
void takeOverUnfinishedRebuild(const util::Settings& file, const Entity& p) {
    bool changed = false;
    // The view is let go before the bodies are looked at, whichever body the player is in. -1
    // means no camera was being held when the file was written.
    const int32_t camera = file.getInt(kStandInViewKey, -1);
    if (camera >= 0) {
        story::ViewHold hold;
        hold.camera = camera;
        story::releaseView(hold);
        util::log("restore state: the view held by a rebuild that didn't finish (camera handle %d) is let go", camera);
        changed = true;
    }
    const Entity stand = story::parseRuntimeEntity(file.get(kStandInKey, ""));
    if (entities::sameEntity(stand, p)) {
        story::showPed(p);
        // Remembered so that restoreNeeded answers yes, and so that leavePedForStory deletes this
        // ped later without listing its model as one you became.
        state.standInPed = p;
        util::log("restore state: you're in the stand-in of a rebuild of 0x%08X that didn't finish: shown; Restore "
                  "Original Character brings them back",
                  state.runtime.originalCharacter);
    } else if (entities::entityIsSet(stand)) {
        if (entities::entityExists(stand)) {
            // deleteEntity clears the handle it is given, so it gets a copy and the log line below
            // still has the original.
            Entity doomed = stand;
            spawning::deleteEntity(doomed);
            util::log("restore state: the stand-in %llX:%llX of a rebuild that didn't finish is deleted", w0(stand),
                      w1(stand));
            changed = true;
        }
        // Control may have gone on to the new body, which the rebuild keeps hidden, frozen and without
        // collision while it moves it back to the player's spot from afar.
        if (!natives::entity::entityIsVisible(p)) {
            story::showPed(p);
            util::log("restore state: you're in a hidden body that a rebuild of 0x%08X didn't finish moving: shown",
                      state.runtime.originalCharacter);
        }
    }
    if (changed) story::saveRuntimeState();
}

}  // namespace

void forgetRuntimeState() { state = State{}; }

std::wstring runtimeStatePath() { return util::dataDir() + L"state.ini"; }

std::string runtimeEntityText(const Entity& entity) {
    // Always 33 characters: w0 of 0x2A and w1 of 1 give "000000000000002A:0000000000000001".
    return util::formatPlain("%016llX:%016llX", static_cast<unsigned long long>(entity.w0),
                             static_cast<unsigned long long>(entity.w1));
}

Entity parseRuntimeEntity(const std::string& text) {
    // The order matters: the length is tested before the colon and the digits are read, so a short
    // text is never read past its end. Anything malformed gives an unset entity, which callers
    // treat as no ped.
    if (text.size() != 2 * kHandleDigits + 1 || text[kHandleDigits] != ':' || !hexWord(text, 0) ||
        !hexWord(text, kHandleDigits + 1))
        return Entity{};
    return Entity{std::strtoull(text.substr(0, kHandleDigits).c_str(), nullptr, 16),
                  std::strtoull(text.substr(kHandleDigits + 1).c_str(), nullptr, 16)};
}

void writeRuntimeInt(const char* key, int value) { writeRuntimeText(key, util::formatPlain("%d", value)); }

int readRuntimeInt(const char* key, int def) {
    util::Settings file;
    file.load(runtimeStatePath());
    return file.getInt(key, def);
}

void writeRuntimeText(const char* key, const std::string& value) { writeRuntimeTexts({{key, value}}); }

// The file is loaded before the keys are set, so what saveRuntimeState and other modules keep in
// it isn't lost. Several keys go out in one save, so related values change together.
void writeRuntimeTexts(const std::vector<std::pair<const char*, std::string>>& keys) {
    util::Settings file;
    file.load(runtimeStatePath());
    for (const auto& [key, value] : keys) file.set(key, value);
    file.save(runtimeStatePath(), kRecoveryHeader);
}

std::string readRuntimeText(const char* key, const std::string& def) {
    util::Settings file;
    file.load(runtimeStatePath());
    return file.get(key, def);
}

void loadRuntimeState() {
    if (state.runtime.loaded) return;
    const Entity p = natives::player::playerPed();
    // The state isn't marked as loaded without a player ped, because the steps below compare saved
    // handles with it. The next call tries again, and until then the fields have their defaults.
    if (!entities::entityIsSet(p)) return;
    state.runtime.loaded = true;
    util::Settings file;
    file.load(runtimeStatePath());
    for (uint32_t id : {kJason, kLucia})
        for (ModelKey k : readKeys(file.get(util::formatPlain("story_model.%08X", id), "")))
            state.learned.push_back(StoryModel{id, k});
    state.became = readKeys(file.get("became_models", ""));
    const std::string pedText = file.get("original_ped", "");
    const std::string session = file.get("original_session", "");
    const int away = file.getInt("away", -1);
    // An explicit 1 is away and an explicit 0 is not, even with a ped in the file. Without the key
    // the answer is -1 and a saved ped decides: away when original_ped has text.
    if (!(away == 1 || (away < 0 && !pedText.empty()))) {
        state.runtime.away = false;
        return;
    }
    state.runtime.away = true;
    // Written as eight hexadecimal digits without a prefix, hence base 16; an empty value gives 0,
    // an unknown character.
    state.runtime.originalCharacter =
        static_cast<uint32_t>(std::strtoul(file.get("original_char", "").c_str(), nullptr, 16));
    state.runtime.borrowed = file.getInt("original_borrowed", 0) != 0;
    const bool sameRun = !session.empty() && session == util::sessionId();
    util::log("restore state: away from story character 0x%08X (%s run of the game)%s", state.runtime.originalCharacter,
              sameRun ? "this" : "an earlier", state.runtime.borrowed ? ", an NPC you took over" : "");
    // Entity handles of an earlier run could name anything now, so they aren't even parsed. The
    // away flag and the character stay, and a restore goes through the game's record.
    if (!sameRun) return;
    takeOverUnfinishedRebuild(file, p);
    const Entity e = parseRuntimeEntity(pedText);
    if (!entities::entityIsSet(e)) return;
    if (entities::sameEntity(e, p)) {
        // The copy that hid it was gone before it saw the game hand it back: it is still hidden.
        showPed(p);
        state.runtime.away = false;
        return;
    }
    // Only a ped the game still ties to the character is theirs. Anything else the handle names now
    // (an ordinary ped, a vehicle, the other lead, anything while the character isn't known) would be
    // hidden and parked under the player by the watch.
    if (state.runtime.originalCharacter && pedStoryCharacter(e) == state.runtime.originalCharacter) {
        state.runtime.hiddenStoryPed = e;
        return;
    }
    dropHiddenStoryPed(e);
}

void saveRuntimeState() {
    util::Settings file;
    // Loaded first because other keys live in the same file. The keys below are then written
    // whether or not they have a value, so a cleared handle also replaces the old one on disk.
    file.load(runtimeStatePath());
    const bool hidden = entities::entityIsSet(state.runtime.hiddenStoryPed);
    file.set("original_ped", hidden ? runtimeEntityText(state.runtime.hiddenStoryPed) : "");
    // The character and the borrowed flag are written as empty and 0 unless the player is away, so
    // neither can outlast the state it belongs to.
    file.set("original_char",
             state.runtime.away && state.runtime.originalCharacter
                 ? util::formatPlain("%08X", state.runtime.originalCharacter)
                 : "");
    file.setInt("original_borrowed", state.runtime.away && state.runtime.borrowed ? 1 : 0);
    // Handles mean something only in the run of the game that gave them.
    const bool handles = hidden || entities::entityIsSet(state.standInPed) || state.standInView >= 0;
    file.set("original_session", handles ? util::sessionId() : "");
    file.setInt("away", state.runtime.away ? 1 : 0);
    for (uint32_t id : {kJason, kLucia}) {
        std::vector<ModelKey> theirs;
        for (const StoryModel& m : state.learned)
            if (m.character == id) theirs.push_back(m.model);
        file.set(util::formatPlain("story_model.%08X", id), writeKeys(theirs));
    }
    file.set("became_models", writeKeys(state.became));
    file.set(kStandInKey, entities::entityIsSet(state.standInPed) ? runtimeEntityText(state.standInPed) : "");
    file.setInt(kStandInViewKey, state.standInView);
    file.save(runtimeStatePath(), kStateHeader);
}

// ---- model change and Play as NPC ----
const char* takeOverRefusal(const Entity& ped) {
    // nullptr means the ped may be taken; otherwise the text is what the user is told. The first
    // check that fails picks the reason, so the specific ones stand before the general one about
    // population.
    if (!entities::isPed(ped)) return "That ped is gone";
    if (entities::sameEntity(ped, natives::player::playerPed())) return "That's you";
    if (natives::ped::pedIsPlayer(ped)) return "That's you";
    // The hidden story ped is known only after the state file was read; without this, a takeover
    // right after loading could pick the player's own character.
    loadRuntimeState();
    if (entities::sameEntity(ped, state.runtime.hiddenStoryPed))
        return "That's your own character: use Restore Original Character";
    if (natives::ped::pedIsDeadOrDying(ped)) return "That ped is dead";
    if (!natives::ped::pedIsHuman(ped)) return "Animals can't be taken over: become one in Spawner > Ped Spawner > Animals";
    if (game::isGuard(ped)) return "That's one of your bodyguards";
    if (pedStoryCharacter(ped)) return "Story characters can't be taken over";
    if (natives::ped::pedInAnyVehicle(ped, 0, 0, 0)) return "That ped is in a vehicle";
    // Peds this system made are allowed whatever their population type is.
    if (spawning::isOwnSpawn(ped)) return nullptr;
    const uint32_t type = natives::entity::entityPopulationType(ped);
    if (type >= 1 && type <= kLastAmbientPopulation) return nullptr;
    util::log("play as npc: %llX:%llX refused, population type %u", w0(ped), w1(ped), type);
    return "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them";
}

// nullptr when nothing stands in the way, else an English reason, which switchLead translates.
const char* switchBlocker() {
    const Entity p = natives::player::playerPed();
    if (!entities::entityExists(p) || natives::ped::pedIsDeadOrDying(p)) return "No player character to switch from";
    if (switchUnderWay()) return "Wait for the character switch to finish";
    if (loadingScreenUp()) return "Wait for the loading screen to finish";
    if (natives::ped::pedInAnyVehicle(p, 0, 0, 0)) return "Get out of the vehicle first";
    return nullptr;
}

namespace {

// The place a new body takes: beside a borrowed body (which stays in the world), else on it.
struct Spot {
    Vec3 position;
    float heading = 0;
    Entity vehicle;
    int seat = entities::kNoSeat;
};

// Has to run before control moves or the old body is dealt with: a deleted body has no position,
// vehicle or seat left to ask for.
Spot spotOf(const Entity& p, bool beside) {
    Spot spot;
    spot.position = beside ? natives::entity::offsetFromEntity(p, kBesideOldBody, 0, 0) : natives::entity::entityPosition(p);
    spot.heading = natives::entity::entityHeading(p);
    spot.vehicle = natives::ped::pedVehicle(p);
    spot.seat = entities::seatOfPed(spot.vehicle, p);
    return spot;
}

// Undoes what rememberStoryPed recorded, so the state keeps matching the body the player still has.
void undoRemember(bool remembered) {
    // Only the call that recorded the ped may take it back. If an earlier change hid it, clearing
    // here would lose the way back to a character who is still hidden.
    if (!remembered) return;
    clearState();
    saveRuntimeState();
}

}  // namespace

bool changeModel(ModelKey model) {
    Busy busy;
    loadRuntimeState();
    const Entity p = natives::player::playerPed();
    if (!entities::entityIsSet(p) || !model) return false;
    const Entity s = state.runtime.hiddenStoryPed;
    // Choosing the hidden character's own model means going back to them, not making a lookalike.
    // The next test does the same when their ped is gone but the model is known to be theirs.
    if (entities::entityExists(s) && entities::entityModel(s) == model && !entities::sameEntity(p, s)) return restoreOriginalCharacter(nullptr);
    if (state.runtime.away && !entities::entityIsSet(s) && state.runtime.originalCharacter &&
        modelIsTheirs(state.runtime.originalCharacter, model) == 1)
        return restoreOriginalCharacter(nullptr);
    const ModelKey before = entities::entityModel(p);
    // Already in that model: counted as done, with no new body and no event.
    if (before == model) return true;
    // Waits up to 8 s. A model that doesn't report loaded isn't a failure yet; the creation below
    // decides.
    if (!entities::requestModel(model, kModelWaitMs))
        util::log("model 0x%016llX didn't report loaded; creating anyway", key(model));
    // Everything asked of the old body is read here, before rememberStoryPed can clear the
    // borrowed flag and leavePed can delete the body.
    const bool b0 = state.runtime.borrowed;
    const Spot spot = spotOf(p, b0);
    const int32_t h0 = natives::entity::entityHealth(p);
    const asplayer::Profile yours = asplayer::captureProfile(p);
    Entity n;
    const bool created = spawning::createPedQuietly(model, creationSpot(spot.position), spot.heading, &n);
    entities::releaseModel(model);
    if (!created || !entities::entityExists(n)) {
        util::log("model change: couldn't create 0x%016llX", key(model));
        return false;
    }
    entities::makeVisible(n);
    natives::entity::markMissionEntity(n);
    // Done while the player is still in the old body, so that the game's answer about the player's
    // character is about this ped. The saved state also names the way back before control moves.
    const bool remembered = rememberStoryPed(p);
    if (!takeControl(n, 1)) {
        util::log("model change: control didn't move to the new ped");
        // The new body goes and the record is undone if it was made here, which leaves the player
        // in the old body with the state as it was.
        spawning::deleteEntity(n);
        undoRemember(remembered);
        return false;
    }
    // With control moved, the old body can be hidden, given back or deleted. The flags are then
    // set for a body of our own, not a borrowed one.
    leavePed(p, b0);
    state.runtime.borrowed = false;
    state.runtime.away = true;
    rememberBecameModel(model);
    saveRuntimeState();
    // A borrowed body stays in the world with its place, so the new one goes to the spot beside
    // it. Otherwise the old body is out of the way and the new one takes its spot or its seat.
    if (b0)
        moveTo(n, spot.position, spot.heading);
    else
        entities::placePed(n, spot.position, spot.heading, spot.vehicle, spot.seat);
    entities::makeVisible(n);
    carryHealth(n, h0);
    // For the next 2 s transformTick makes the player visible again if the game hides them, unless
    // they are hidden on purpose.
    openVisibilityWindow();
    asplayer::apply(n, yours, false, game::says(game::slots().playerIsAnimal));
    util::log("model change: now 0x%016llX (%llX:%llX), story character 0x%08X kept hidden", key(model), w0(n), w1(n),
              state.runtime.originalCharacter);
    events::postModelChanged(before, playerModelForListeners());
    return true;
}

// Like changeModel, but the new body is a ped already in the world: nothing is created, a failed
// change deletes nothing, and the ped is marked as borrowed so that it is given back later instead
// of deleted.
bool playAsNpc(const Entity& ped) {
    Busy busy;
    loadRuntimeState();
    const Entity p = natives::player::playerPed();
    if (!entities::entityExists(p) || takeOverRefusal(ped)) return false;
    const bool b0 = state.runtime.borrowed;
    const Spot spot = spotOf(p, b0);
    const ModelKey before = playerModelForListeners();
    const ModelKey model = entities::entityModel(ped);
    util::log("play as npc: taking %llX:%llX (model 0x%016llX, population type %u)", w0(ped), w1(ped), key(model),
              natives::entity::entityPopulationType(ped));
    const asplayer::Profile yours = asplayer::captureProfile(p);
    asplayer::rememberOwn(ped);
    const bool remembered = rememberStoryPed(p);
    if (!takeControl(ped, 0)) {
        util::log("play as npc: control didn't move to %llX:%llX", w0(ped), w1(ped));
        undoRemember(remembered);
        return false;
    }
    leavePed(p, b0);
    state.runtime.borrowed = true;
    state.runtime.away = true;
    rememberBecameModel(model);
    saveRuntimeState();
    // The NPC is brought to where the player stood, so taking someone over doesn't move the player
    // across the map.
    moveTo(ped, spot.position, spot.heading);
    entities::makeVisible(ped);
    openVisibilityWindow();
    asplayer::apply(ped, yours, true, game::says(game::slots().playerIsAnimal));
    util::log("play as npc: now %llX:%llX (model 0x%016llX), story character 0x%08X kept hidden", w0(ped), w1(ped),
              key(model), state.runtime.originalCharacter);
    events::postModelChanged(before, playerModelForListeners());
    return true;
}

// ---- restore ----
namespace {

// The looks of the first two waits are 100 ms apart: up to 10 s for a player ped and 15 s for the
// loading screen or switch to end. kReadyLooks and kDespawnLooks use the 50 ms step, so 1 s and 2
// s.
constexpr int kPlayerWaitLooks = 100;
constexpr int kPlayerWaitMs = 100;
constexpr int kLoadingWaitLooks = 150;
constexpr int kReadyLooks = 20;
constexpr int kReviveWaitMs = 200;
constexpr int kSettleWaitMs = 300;
constexpr int kSpawnWaitMs = 5000;
constexpr int kRespawnWaitMs = 6000;
constexpr int kDespawnLooks = 40;

// The record's living ped, looked for every 50 ms until timeoutMs (0 looks once).
Entity waitForRecordPed(const Entity& record, int timeoutMs) {
    // Time is counted by the waits asked for. A timeout of 5000 gives 101 looks, the first at once
    // and the last after 100 waits; a dead or dying ped counts as not there.
    for (int elapsed = 0;; elapsed += kStepMs) {
        const Entity ped = pedOfRecord(record);
        if (entities::entityIsSet(ped) && alive(ped)) return ped;
        if (elapsed >= timeoutMs) return Entity{};
        scriptWait(kStepMs);
    }
}

void waitForReady(const Entity& ped, int looks) {
    // Running out of looks isn't reported; the caller tries to take control anyway.
    for (int look = 0; look < looks && !natives::character::pedReadyForControl(ped); ++look) scriptWait(kStepMs);
}

// A rebuild on the way that failed after the hand-over leaves the player in its stand-in, with the
// state it saved pointing the way back: that is no return to the story character.
bool backOnStoryCharacter(uint32_t c, const char* how, std::string* err) {
    const Entity p = natives::player::playerPed();
    if (entities::entityIsSet(state.standInPed) && entities::sameEntity(p, state.standInPed)) {
        util::log("restore: 0x%08X wasn't built afresh: you're still in a stand-in of them", c);
        setReason(err, i18n::translate("the game didn't hand control back"));
        return false;
    }
    // The body is shown before the state is cleared and saved, since from then on nothing marks
    // the player as away and the hidden ped is no longer looked after.
    entities::makeVisible(p);
    clearState();
    openVisibilityWindow();
    story::saveRuntimeState();
    util::log("restore: you're story character 0x%08X again (%s), model 0x%016llX", c, how, key(entities::entityModel(p)));
    return true;
}

}  // namespace

std::vector<uint32_t> restoreCandidates(const Entity& playerPed) {
    std::vector<uint32_t> order;
    auto add = [&order](uint32_t c) {
        // Skips 0 and ids already listed. With Lucia recorded and the game calling the player
        // Jason, the order is Lucia, Jason. The recorded character comes first even if it is
        // neither lead.
        if (c && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    };
    add(state.runtime.originalCharacter);
    const uint32_t current = playerCharacter();
    if (isStoryId(current)) add(current);
    const int lead = leadOfPed(playerPed);
    if (lead >= 0) add(lead == 1 ? kJason : kLucia);
    add(kJason);
    add(kLucia);
    return order;
}

// Tries the gentlest way first: revive if down, look for a ped already there, bring the record in,
// and last take it out and bring it in again. The waits add up to about 13 s for one character
// (0.2, 5, 2 and 6 s).
Entity storyPedFromRecord(uint32_t c) {
    const Entity record = anyRecordFor(c);
    if (!entities::entityIsSet(record) || !natives::character::recordIsValid(record)) {
        util::log("restore: no persistent record for 0x%08X", c);
        return Entity{};
    }
    if (natives::character::recordIsDown(record)) {
        util::log("restore: 0x%08X is down: reviving", c);
        natives::character::reviveRecord(record);
        scriptWait(kReviveWaitMs);
    }
    Entity ped = waitForRecordPed(record, 0);
    if (entities::entityExists(ped)) return ped;
    util::log("restore: 0x%08X isn't in the world: spawning it", c);
    natives::character::bringRecordIn(record);
    ped = waitForRecordPed(record, kSpawnWaitMs);
    if (entities::entityIsSet(ped)) return ped;
    util::log("restore: 0x%08X didn't spawn: despawning and spawning it again", c);
    natives::character::takeRecordOut(record);
    // The old ped has to be gone before the record is brought in again, or the wait after it could
    // answer with the ped that is on its way out.
    for (int look = 0; look < kDespawnLooks && entities::entityExists(pedOfRecord(record)); ++look) scriptWait(kStepMs);
    natives::character::bringRecordIn(record);
    ped = waitForRecordPed(record, kRespawnWaitMs);
    if (entities::entityIsSet(ped)) return ped;
    util::log("restore: the game won't bring 0x%08X into the world", c);
    return Entity{};
}

bool restoreFromRecord(std::string* err) {
    const Entity p = natives::player::playerPed();
    const int status = storyStatus();
    const bool b0 = state.runtime.borrowed;
    // Already that character: built afresh where they stand when their body is doubtful.
    const auto inPlace = [&](uint32_t c) {
        // A body of unknown origin is rebuilt when the status was undecided or the player is
        // marked away; otherwise it is left alone and only a model known not to be theirs is
        // replaced.
        rebuildIfNotTheirs(c, status == kStoryUndecided || state.runtime.away);
        return backOnStoryCharacter(c, "rebuilt in place", err);
    };
    Spot spot;
    spot.vehicle = natives::ped::pedVehicle(p);
    spot.seat = entities::seatOfPed(spot.vehicle, p);
    // Unlike spotOf, a driver or passenger also counts as occupying the spot, so the story ped
    // arrives beside the vehicle and not inside it.
    spot.position = b0 || spot.seat >= entities::kDriverSeat ? natives::entity::offsetFromEntity(p, kBesideOldBody, 0, 0) : natives::entity::entityPosition(p);
    spot.heading = natives::entity::entityHeading(p);
    const std::vector<uint32_t> candidates = restoreCandidates(p);
    util::log("restore: from %llX:%llX (model 0x%016llX, story character 0x%08X, player character 0x%08X), %zu to try",
              w0(p), w1(p), key(entities::entityModel(p)), pedStoryCharacter(p), playerCharacter(), candidates.size());
    for (uint32_t c : candidates) {
        // The player may already be in a ped of that character. There is no other body to switch
        // to then, so the one they have is checked and kept or rebuilt.
        if (entities::entityExists(p) && pedStoryCharacter(p) == c) return inPlace(c);
        const Entity s = storyPedFromRecord(c);
        if (!entities::entityExists(s)) continue;
        if (entities::sameEntity(s, natives::player::playerPed())) return inPlace(c);
        // The ped may still be hidden, frozen and without collision from an earlier change, and it
        // needs a moment at the spot before it is ready to be controlled.
        showPed(s);
        engine::clearPedTasks(s, true);
        moveTo(s, spot.position, spot.heading);
        scriptWait(kSettleWaitMs);
        waitForReady(s, kReadyLooks);
        // Mode 1 first and mode 0 after it, about 1.5 s each; when both fail the next candidate is
        // tried.
        if (!takeControl(s, 1)) {
            util::log("restore: control didn't move to 0x%08X with a fresh switch: trying the lead swap's way", c);
            if (!takeControl(s, 0)) {
                util::log("restore: control won't move to 0x%08X", c);
                continue;
            }
        }
        leavePedForStory(p, b0, s);
        // After a borrowed body the story ped goes to the spot beside it. If the old body was
        // seated and is gone, its seat is free and the story ped takes it. In the other cases the
        // ped stays where it came to stand and only turns.
        if (b0)
            moveTo(s, spot.position, spot.heading);
        else if (spot.seat >= entities::kDriverSeat && !entities::entityExists(p))
            entities::placePed(s, spot.position, spot.heading, spot.vehicle, spot.seat);
        else
            moveTo(s, natives::entity::entityPosition(s), spot.heading);
        rebuildIfNotTheirs(c, false);
        if (c != candidates.front())
            util::notify("Your own story character wouldn't come back, so you're %s", leadName(c).c_str());
        return backOnStoryCharacter(c, "from the game's record", err);
    }
    setReason(err, i18n::translate(
                       "the game wouldn't hand out Jason or Lucia right now: try again outside a mission or loading screen"));
    return false;
}

void rebuildIfNotTheirs(uint32_t c, bool whenUnknown) {
    if (!c) return;
    const ModelKey m = entities::entityModel(natives::player::playerPed());
    const int r = modelIsTheirs(c, m);
    // 1 keeps the body, 0 rebuilds it, and -1 rebuilds it only when the caller asks for that.
    if (r == 1 || (r == -1 && !whenUnknown)) return;
    util::log("restore: 0x%08X is in %s body (0x%016llX): rebuilding them from their record", c,
              r == -1 ? "a body not checked yet" : "a body that isn't theirs", key(m));
    if (!wardrobeRebuild(c)) {
        util::log("restore: rebuilding 0x%08X failed", c);
        return;
    }
    const ModelKey now = entities::entityModel(natives::player::playerPed());
    // The body that was replaced is noted as one you became, so it isn't learned as the
    // character's later. When the rebuild gives the same model again nothing is noted.
    if (now != m) rememberBecameModel(m);
    util::log("restore: rebuilt 0x%08X: body 0x%016llX%s", c, key(now), modelIsTheirs(c, now) == 0 ? " (still not theirs)" : "");
}

namespace {

// Restore Original Character's work; the operation around it tells of the model change.
bool restoreCharacter(std::string* err) {
    Busy busy;
    loadRuntimeState();
    // A restore may be asked for during a respawn or while a save loads, so the player ped is
    // waited for first and then the screen or switch.
    for (int look = 0; look < kPlayerWaitLooks && !entities::entityExists(natives::player::playerPed()); ++look) scriptWait(kPlayerWaitMs);
    for (int look = 0; look < kLoadingWaitLooks && (loadingScreenUp() || switchUnderWay()); ++look) scriptWait(kPlayerWaitMs);
    if (loadingScreenUp() || switchUnderWay())
        util::log("restore: still a loading screen or a switch after 15 s; trying anyway");
    const Entity p = natives::player::playerPed();
    if (!entities::entityExists(p)) {
        setReason(err, i18n::translate("there's no player in the world yet"));
        return false;
    }
    const Entity s = state.runtime.hiddenStoryPed;
    // The game already put the player back in the hidden ped: it only has to be shown and checked.
    if (entities::entityIsSet(s) && entities::sameEntity(p, s)) {
        hidePed(s, false);
        rebuildIfNotTheirs(state.runtime.originalCharacter, false);
        return backOnStoryCharacter(state.runtime.originalCharacter, "already in it", err);
    }
    // The ped is refused only when both sides are known and differ: recorded Jason but tied to
    // Lucia is refused, while a tie of 0 or no recorded character is accepted. A dead ped isn't
    // usable either and leads to the record.
    const uint32_t tied = entities::entityExists(s) ? pedStoryCharacter(s) : 0;
    const bool usable = entities::entityExists(s) && !natives::ped::pedIsDeadOrDying(s) &&
                        (!state.runtime.originalCharacter || !tied || tied == state.runtime.originalCharacter);
    if (usable) {
        const bool b0 = state.runtime.borrowed;
        const Spot spot = spotOf(p, b0);
        // Shown, loose and solid before it is moved to the spot, where control is to go to it.
        hidePed(s, false);
        moveTo(s, spot.position, spot.heading);
        if (takeControl(s, b0 ? 0 : 1)) {
            leavePedForStory(p, b0, s);
            if (!b0 && spot.seat >= entities::kDriverSeat && !entities::entityExists(p))
                entities::placePed(s, spot.position, spot.heading, spot.vehicle, spot.seat);
            entities::makeVisible(s);
            const uint32_t c = state.runtime.originalCharacter ? state.runtime.originalCharacter : pedStoryCharacter(s);
            rebuildIfNotTheirs(c, true);
            return backOnStoryCharacter(c, "the ped kept hidden", err);
        }
        util::log("restore: the game didn't switch to your story ped %llX:%llX right now", w0(s), w1(s));
        // Hidden again with the recorded state untouched, so the same ped can be tried once more
        // later.
        hidePed(s, true);
        setReason(err, i18n::translate("the game didn't hand control back"));
        return false;
    }
    if (entities::entityIsSet(s))
        util::log("restore: the hidden story ped %llX:%llX is gone or isn't yours any more: asking the game's record",
                  w0(s), w1(s));
    // Cleared before the record is asked, because storyStatus answers from this handle while its
    // ped exists, and that ped was just found unusable.
    state.runtime.hiddenStoryPed = Entity{};
    const bool restored = restoreFromRecord(err);
    if (!restored) {
        // Still away, now without a ped: a later attempt goes straight to the record, and the file
        // says so too.
        state.runtime.away = true;
        saveRuntimeState();
    }
    return restored;
}

}  // namespace

bool restoreOriginalCharacter(std::string* err) {
    // Read before any work so that listeners hear of one change from the first body to the last,
    // however many bodies a rebuild goes through. changeModel relies on this when it hands over to
    // a restore and posts nothing itself.
    const ModelKey before = playerModelForListeners();
    const bool restored = restoreCharacter(err);
    if (restored) events::postModelChanged(before, playerModelForListeners());
    return restored;
}

// ---- lead switch ----
namespace {

constexpr int kBringInLooks = 60;
constexpr int kSettleLooks = 40;
constexpr int kControlMoveLooks = 40;
constexpr int kSwitchFinishLooks = 60;
constexpr int kAfterControlMs = 150;
constexpr float kOldLeadAside = 3.0f;

// Always false, so that a caller can log, set the reason and return in one statement.
bool refuseLead(const char* name, std::string* err, const std::string& reason) {
    util::log("lead switch to %s: %s", name, reason.c_str());
    setReason(err, reason);
    return false;
}

}  // namespace

bool switchLead(bool toJason, std::string* err) {
    Busy busy;
    const char* name = toJason ? "Jason" : "Lucia";
    const uint32_t w = toJason ? kJason : kLucia;
    const Entity p = natives::player::playerPed();
    int lead = -1;
    // Only the peds of the two existing records count here. A lead in another body, such as after
    // a model change, is -1 and gets the refusal below instead of a swap.
    if (entities::entityExists(p)) lead = entities::sameEntity(p, recordPed(kJason)) ? 1 : entities::sameEntity(p, recordPed(kLucia)) ? 0 : -1;
    if (lead == (toJason ? 1 : 0)) return true;
    if (lead < 0) return refuseLead(name, err, i18n::translate("you aren't Jason or Lucia right now"));
    if (const char* blocker = switchBlocker()) return refuseLead(name, err, i18n::translate(blocker));
    Entity t = recordPed(w);
    bool broughtIn = false;
    // An absent lead is brought into the world, waiting up to 3 s. A lead who is there but dead
    // isn't brought in again and ends in the refusal that says they are down.
    if (!alive(t)) {
        const Entity record = createdRecordFor(w);
        if (natives::character::recordIsValid(record)) {
            t = pedOfRecord(record);
            if (!entities::entityExists(t)) {
                natives::character::bringRecordIn(record);
                for (int look = 0; look < kBringInLooks && !entities::entityExists(t); ++look) {
                    scriptWait(kStepMs);
                    t = pedOfRecord(record);
                }
                broughtIn = entities::entityExists(t);
            }
        }
        if (broughtIn)
            for (int look = 0; look < kSettleLooks && !natives::character::pedSettled(t); ++look) scriptWait(kStepMs);
    }
    if (!entities::entityExists(t))
        return refuseLead(name, err, util::format("the game wouldn't bring %s into the world right now", leadName(w).c_str()));
    if (natives::ped::pedIsDeadOrDying(t)) return refuseLead(name, err, util::format("%s is down right now", leadName(w).c_str()));
    util::log("lead switch to %s: in the world %s, visible %d, in a vehicle %d, other-protagonist native %d", name,
              broughtIn ? "(brought in)" : "already", entityIsVisible(t) ? 1 : 0, natives::ped::pedInAnyVehicle(t, 0, 0, 0) ? 1 : 0,
              natives::character::otherProtagonistTest() ? 1 : 0);
    const Entity j = p;
    // Read as a living ped's position, the spot the new lead takes once control moved.
    const Vec3 kept = natives::entity::entityPosition(j, true);
    const float heading = natives::entity::entityHeading(j);
    // The game may keep the other lead hidden or frozen, and control would then go to a body that
    // can't be seen or moved.
    natives::entity::freezeEntity(t, false);
    natives::entity::setEntityCollision(t, true);
    if (!entityIsVisible(t)) natives::entity::setEntityVisible(t, 1u);
    engine::clearPedTasks(t, true);
    moveTo(t, natives::entity::offsetFromEntity(j, kBesideOldBody, 0, 0), heading);
    scriptWait(kSettleWaitMs);
    waitForReady(t, kSettleLooks);
    if (!natives::character::pedReadyForControl(t))
        util::log("lead switch to %s: the game's ready check still says no after 2 s; switching anyway", name);
    natives::player::givePlayerControlOfPed(natives::player::playerIndex(), t, 0);
    for (int look = 0; look < kControlMoveLooks; ++look) {
        if (!entities::sameEntity(natives::player::playerPed(), t)) {
            scriptWait(kStepMs);
            continue;
        }
        scriptWait(kAfterControlMs);
        // The old lead steps 3 m aside first and the new one then takes the exact spot that was
        // read earlier, so the two don't end up inside each other.
        if (entities::entityExists(j)) moveTo(j, natives::entity::offsetFromEntity(j, -kOldLeadAside, 0, 0), heading);
        moveTo(t, kept, heading);
        for (int wait = 0; wait < kSwitchFinishLooks && (switchUnderWay() || loadingScreenUp()); ++wait)
            scriptWait(kStepMs);
        scriptWait(kSettleWaitMs);
        util::log("lead switch: now %s (character 0x%08X)%s", name, playerCharacter(),
                  broughtIn ? ", brought into the world for it" : "");
        if (broughtIn)
            util::notify("%s wasn't out in the world, so Quorvane brought them in for the swap. If this part of the "
                         "story is the other one's, swap back before starting a mission or saving",
                         leadName(w).c_str());
        return true;
    }
    // The other lead was unfrozen and shown beside the player: it is left standing there, a living
    // ped the game still owns, rather than hidden or frozen again, which could strand the story's
    // other lead out of sight.
    util::log("lead switch to %s: control stayed with you; %s stays beside you, visible and free to move", name, name);
    return refuseLead(name, err, util::format("the game didn't switch to %s", leadName(w).c_str()));
}

// ---- wardrobe rebuild ----
namespace {

constexpr int kStandInRetryMs = 500;
// 120 looks of 50 ms are about 6 s for the new body to appear, with the record brought in again
// every 40 looks, about 2 s.
constexpr int kRespawnLooks = 120;
constexpr int kRebringEvery = 40;
constexpr int kSettleChecks = 30;
constexpr int kInPlaceInARow = 3;
constexpr double kSpotHoldSeconds = 3.0;
constexpr float kLeastFov = 1.0f;

// The type the freecam's setting names, else the default scripted camera.
uint32_t cameraType() {
    util::Settings file;
    file.load(globals::iniPath());
    // Base 0 accepts decimal and 0x notation. A missing, unreadable or zero value falls back to
    // the default type.
    const uint32_t type = static_cast<uint32_t>(std::strtoul(file.get("freecam_cam_hash", "0").c_str(), nullptr, 0));
    return type ? type : util::joaat("DEFAULT_SCRIPTED_CAMERA");
}

// One rebuild's working data, passed from step to step: whose body it is, where it belongs, and
// what has to be put back. wardrobeRebuild fills the first fields and releases the hold at the
// end, whatever rebuildBody answers.
struct Rebuild {
    uint32_t c = 0;
    Entity record;
    Entity old;
    bool playing = false;
    Vec3 spot;
    float heading = 0;
    Entity vehicle;
    int seat = entities::kNoSeat;
    story::ViewHold hold;
    // What the manager held before the player went into the stand-in, held again once out of it.
    story::RuntimeState before;
};

// The player is left in the stand-in, visible on the old spot, away with the character recorded, so
// that Restore Original Character brings them back through the records.
void standInNotice(const Rebuild& r, const char* what) {
    story::hidePed(state.standInPed, false);
    entities::placePed(state.standInPed, r.spot, r.heading, r.vehicle, r.seat);
    state.runtime.originalCharacter = r.c;
    state.runtime.away = true;
    story::saveRuntimeState();
    util::log("wardrobe rebuild: %s: you're in a stand-in of 0x%08X; Restore Original Character brings them back", what, r.c);
    util::notify("The game didn't hand the character back: press Model Changer > Restore Original Character");
}

bool inPlace(const Entity& n, const Rebuild& r) {
    // In a vehicle the test is the vehicle and not the distance, because it may have moved since
    // the spot was read. On foot, less than 3 m from the spot counts as there.
    if (r.seat >= entities::kDriverSeat && entities::entityExists(r.vehicle)) return entities::sameEntity(natives::ped::pedVehicle(n), r.vehicle);
    return entities::distance(natives::entity::entityPosition(n), r.spot) < kOffSpot;
}

// Before control moves, state.ini says what gets the player back from the hidden stand-in: away
// from the character, whom the record brings back, with the stand-in and the held view, so that a
// copy loaded before the rebuild ends shows the player and lets the view go.
void enterStandIn(Rebuild& r, const Entity& stand) {
    // Copied before the fields change, since leaveStandIn puts exactly this back. A hidden ped
    // that is the old body is dropped because that body is about to leave the world.
    r.before = state.runtime;
    state.runtime.away = true;
    state.runtime.originalCharacter = r.c;
    state.runtime.borrowed = false;
    if (entities::sameEntity(state.runtime.hiddenStoryPed, r.old)) state.runtime.hiddenStoryPed = Entity{};
    state.standInPed = stand;
    state.standInView = r.hold.camera;
    story::saveRuntimeState();
}

// The player is out of the stand-in: it goes, and the manager holds what it held before.
void leaveStandIn(const Rebuild& r) {
    Entity stand = state.standInPed;
    spawning::deleteEntity(stand);
    state.standInPed = Entity{};
    state.runtime = r.before;
    story::saveRuntimeState();
}

// Control to a hidden stand-in of the same model, so the character can leave the world.
bool moveIntoStandIn(Rebuild& r, ModelKey m) {
    if (!entities::requestModel(m, kModelWaitMs)) util::log("wardrobe rebuild: model didn't report loaded");
    Entity stand;
    const bool created = spawning::createPedQuietly(m, creationSpot(r.spot), r.heading, &stand);
    entities::releaseModel(m);
    if (!created || !entities::entityExists(stand)) {
        util::log("wardrobe rebuild: the stand-in of 0x%016llX wasn't made: nothing changed", key(m));
        return false;
    }
    natives::entity::markMissionEntity(stand);
    // Hidden and recorded before control moves, so that the player isn't seen in it and the file
    // already names it if this copy goes away.
    story::hidePed(stand, true);
    enterStandIn(r, stand);
    if (!story::takeControl(stand, 1)) {
        scriptWait(kStandInRetryMs);
        if (!entities::sameEntity(natives::player::playerPed(), stand)) {
            util::log("wardrobe rebuild: control didn't go to the stand-in: nothing changed");
            leaveStandIn(r);
            return false;
        }
    }
    return true;
}

// The new body on the player's spot, in control, settled or held there by the per-frame watch.
bool takeNewBody(Rebuild& r, const Entity& n, int32_t h0) {
    const float d = entities::distance(natives::entity::entityPosition(n), r.spot);
    // A body that appeared more than 3 m away is hidden and frozen until it is on the spot, so it
    // isn't seen travelling there. Both ways out of this function that follow show it again.
    const bool distant = d > kOffSpot;
    if (distant) {
        story::hidePed(n, true);
        moveTo(n, r.spot, r.heading);
    }
    story::retakeView(r.hold, "before the takeover");
    // The view is taken again on both sides of the change of control, as the game may go back to
    // its own camera at that moment.
    if (!story::takeControl(n, 1)) {
        if (distant) story::hidePed(n, false);
        entities::makeVisible(n);
        util::log("wardrobe rebuild: control didn't return to 0x%08X", r.c);
        standInNotice(r, "control didn't go to the new character");
        return false;
    }
    story::retakeView(r.hold, "at the takeover");
    entities::placePed(n, r.spot, r.heading, r.vehicle, r.seat);
    int inARow = 0;
    for (int check = 0; check < kSettleChecks && inARow < kInPlaceInARow; ++check) {
        scriptWait(kStepMs);
        story::retakeView(r.hold, "while they were moved back");
        // One good look isn't enough, because the game can move the body again afterwards. Yes,
        // yes, no, yes, yes, yes settles at the sixth check, after about 300 ms; the miss starts
        // the count over and places the body once more. After 30 checks it gives up.
        if (inPlace(n, r)) {
            ++inARow;
        } else {
            inARow = 0;
            entities::placePed(n, r.spot, r.heading, r.vehicle, r.seat);
        }
    }
    const bool settled = inARow >= kInPlaceInARow;
    if (distant) story::hidePed(n, false);
    entities::makeVisible(n);
    util::log("wardrobe rebuild: the game spawned 0x%08X %.0f m from you; %s", r.c, d,
              settled ? "back on your spot" : "NOT back on your spot (moved again later by the check)");
    // transformTick rests while an operation runs, so it takes this over once the rebuild is done,
    // for what is left of the 3 s.
    if (!settled) state.held = story::SpotHold{n, r.spot, r.heading, now() + kSpotHoldSeconds};
    carryHealth(n, h0);
    leaveStandIn(r);
    openVisibilityWindow();
    return true;
}

bool rebuildBody(Rebuild& r) {
    const Entity p = natives::player::playerPed();
    const bool oldExists = entities::entityExists(r.old);
    // Asked before the old body goes, because afterwards its handle can't show that it was the
    // hidden one.
    const bool oldHidden =
        story::isAwayFromStoryCharacter() && oldExists && entities::sameEntity(r.old, state.runtime.hiddenStoryPed);
    r.spot = natives::entity::entityPosition(r.playing || !oldExists ? p : r.old);
    int32_t h0 = 0;
    ModelKey m = 0;
    if (r.playing) {
        r.heading = natives::entity::entityHeading(p);
        r.vehicle = natives::ped::pedVehicle(p);
        r.seat = entities::seatOfPed(r.vehicle, p);
        if (natives::ped::pedIsDeadOrDying(p)) {
            util::log("wardrobe rebuild: 0x%08X is dead: not built afresh now", r.c);
            return false;
        }
        h0 = natives::entity::entityHealth(p);
        m = entities::entityModel(p);
    } else {
        r.heading = natives::entity::entityHeading(oldExists ? r.old : p);
    }
    if (r.playing) {
        r.hold = story::holdView();
        if (!moveIntoStandIn(r, m)) return false;
    }
    // The player has to be out of the body by now, since this takes the record's ped out of the
    // world.
    natives::character::takeRecordOut(r.record);
    for (int look = 0; look < kDespawnLooks && entities::entityExists(pedOfRecord(r.record)); ++look) scriptWait(kStepMs);
    if (entities::entityExists(pedOfRecord(r.record))) {
        util::log("wardrobe rebuild: despawn didn't drop 0x%08X", r.c);
        if (!r.playing) return false;
        if (entities::entityExists(r.old) && story::takeControl(r.old, 1))
            leaveStandIn(r);
        else
            standInNotice(r, "the old character couldn't be taken back");
        return false;
    }
    natives::character::bringRecordIn(r.record);
    Entity n;
    for (int look = 1; look <= kRespawnLooks && !entities::entityExists(n); ++look) {
        n = pedOfRecord(r.record);
        if (entities::entityExists(n)) break;
        scriptWait(kStepMs);
        if (look % kRebringEvery == 0) natives::character::bringRecordIn(r.record);
    }
    if (!entities::entityExists(n)) {
        util::log("wardrobe rebuild: story character 0x%08X did not respawn", r.c);
        if (r.playing && entities::entityIsSet(state.standInPed)) standInNotice(r, "the character didn't come back");
        return false;
    }
    if (r.playing) {
        if (!takeNewBody(r, n, h0)) return false;
    } else if (oldHidden) {
        // The new body takes over the role of the hidden ped: its handle replaces the old one in
        // memory and on disk, and it is hidden like the one before.
        state.runtime.hiddenStoryPed = n;
        story::saveRuntimeState();
        story::hidePed(n, true);
    } else if (oldExists) {
        entities::makeVisible(n);
        moveTo(n, r.spot, r.heading);
    } else {
        entities::makeVisible(n);
    }
    for (int look = 0; look < kSettleLooks && !natives::character::pedSettled(n); ++look) scriptWait(kStepMs);
    return true;
}

}  // namespace

ViewHold holdView() {
    ViewHold hold;
    // Without a hold the camera handle stays negative, which retakeView and releaseView take to
    // mean there is nothing to do. A rebuild goes on without it.
    if (game::says(game::slots().freecamActive)) {
        util::log("view hold: Freecam is on: its camera stays");
        return hold;
    }
    if (!natives::hasNative(natives::camera::kCreateCamera)) {
        util::log("view hold: no CREATE_CAMERA in this build: the view follows the rebuild");
        return hold;
    }
    const uint32_t type = cameraType();
    // Position, rotation and field of view are all read before the new camera exists, so it starts
    // exactly where the gameplay camera was.
    hold.position = natives::camera::gameplayCameraPosition();
    const Vec3 rotation = natives::camera::gameplayCameraRotation();
    const float fov = natives::camera::gameplayCameraFov();
    const int32_t camera = natives::camera::createCamera(type);
    if (camera < 0) {
        util::log("view hold: camera type 0x%08X wasn't made", type);
        return hold;
    }
    hold.camera = camera;
    natives::camera::setCameraPosition(camera, hold.position);
    natives::camera::setCameraRotation(camera, rotation);
    // A field of view of 1 or less isn't a usable reading; the new camera then keeps its own.
    if (fov > kLeastFov) natives::camera::setCameraFov(camera, fov);
    natives::camera::setCameraActive(camera, true);
    natives::camera::renderScriptCams(true);
    util::log("view hold: camera 0x%08X (handle %d) holds the view at %.1f %.1f %.1f", type, camera, hold.position.x,
              hold.position.y, hold.position.z);
    return hold;
}

void retakeView(ViewHold& hold, const char* when) {
    if (hold.camera < 0) return;
    // Read before the camera is activated, as it couldn't show afterwards that the game had taken
    // the view. The activation is repeated either way, but logged only in that case.
    const bool wasActive = natives::camera::cameraIsActive(hold.camera);
    natives::camera::setCameraActive(hold.camera, true);
    natives::camera::renderScriptCams(true);
    if (!wasActive) util::log("view hold: the game's camera came back %s: the held view taken again", when);
}

void releaseView(ViewHold& hold) {
    if (hold.camera >= 0) {
        // Rendering goes back to the game before the camera is switched off and destroyed, so the
        // destroyed one isn't being shown. A negative handle skips this, which lets
        // wardrobeRebuild call it after every outcome.
        natives::camera::renderScriptCams(false);
        natives::camera::setCameraActive(hold.camera, false);
        natives::camera::destroyCamera(hold.camera);
    }
    hold = ViewHold{};
}

bool wardrobeRebuild(uint32_t c) {
    if (!c) return false;
    Busy busy;
    loadRuntimeState();
    Rebuild r;
    r.c = c;
    r.record = createdRecordFor(c);
    // Nothing has been changed so far, so without a valid record this can simply give up.
    if (!entities::entityIsSet(r.record) || !natives::character::recordIsValid(r.record)) return false;
    r.old = pedOfRecord(r.record);
    r.playing = entities::entityExists(r.old) && entities::sameEntity(r.old, natives::player::playerPed());
    const bool rebuilt = rebuildBody(r);
    releaseView(r.hold);
    // The camera is gone, so its handle leaves the file too; a copy loaded later would otherwise
    // try to let go of a camera it doesn't own.
    if (state.standInView >= 0) {
        state.standInView = -1;
        saveRuntimeState();
    }
    return rebuilt;
}

// ---- per-frame watch ----
namespace {

void queueDeathRestore() {
    // Restoring waits many frames, which a frame step can't do, so it runs as a job.
    jobs::queue("Restoring your character", [] {
        if (story::restoreOriginalCharacter(nullptr)) util::notify("Your ped died: back to your story character");
    });
}

}  // namespace

void transformTick(double t, const Entity& p) {
    loadRuntimeState();
    // An operation under way moves bodies and changes the state step by step. The watch would read
    // its half-done state as a lost ped or a return to the character, so it stands back until the
    // count is 0.
    if (busyCount > 0 || !entities::entityIsSet(p)) return;
    if (entities::entityIsSet(state.held.ped)) {
        // The hold ends at its deadline, when the player is in another body, and when they get
        // into a vehicle, since putting them back would pull them out of it.
        if (t > state.held.deadline || !entities::sameEntity(p, state.held.ped) || entities::entityExists(natives::ped::pedVehicle(p))) {
            state.held = SpotHold{};
        } else if (entities::distance(natives::entity::entityPosition(p), state.held.position) > kOffSpot) {
            util::log("wardrobe rebuild: the game moved you off your spot again: put back");
            moveTo(p, state.held.position, state.held.heading);
        }
    }
    // While the player is the character, the watch only learns: every 2 s, outside loading and
    // switches, it notes the model a lead wears. modelIsTheirs later judges by these.
    if (!state.runtime.away) {
        state.diedAt = 0;
        if (t < state.nextLearn) return;
        state.nextLearn = t + kLearnEverySeconds;
        if (entities::entityExists(p) && !loadingScreenUp() && !switchUnderWay()) {
            const int lead = leadOfPed(p);
            if (lead >= 0) learnStoryModel(lead == 1 ? kJason : kLucia, entities::entityModel(p));
        }
        return;
    }
    const Entity s = state.runtime.hiddenStoryPed;
    // The game handed the player their own ped without a restore, for example at a respawn. It is
    // still hidden and frozen, so it is shown before the state is cleared.
    if (entities::entityIsSet(s) && entities::sameEntity(p, s)) {
        showPed(s);
        clearState();
        saveRuntimeState();
        return;
    }
    if (t >= state.nextCheck) {
        state.nextCheck = t + kCheckEverySeconds;
        if (entities::entityIsSet(s)) {
            const bool exists = entities::entityExists(s);
            const uint32_t c = exists ? pedStoryCharacter(s) : 0;
            // Dropped when it is gone or is tied to a different known character. A tie of 0 isn't
            // taken as proof against it.
            if (!exists || (c && state.runtime.originalCharacter && c != state.runtime.originalCharacter))
                dropHiddenStoryPed(s);
        } else if (storyStatus() == kStoryIsCharacter && leadOfPed(p) >= 0) {
            // Reached with no hidden ped held, when the player turns out to be a lead in that
            // lead's own model: they came back some other way and the away state is over.
            util::log("restore state: you're story character 0x%08X again", leadOfPed(p) == 1 ? kJason : kLucia);
            clearState();
            saveRuntimeState();
            return;
        }
    }
    if (t < state.visibleUntil && !hiddenOnPurpose() && !entityIsVisible(p)) natives::entity::setEntityVisible(p, 1u);
    // Read again because the check above may have dropped the handle that s still names.
    const Entity kept = state.runtime.hiddenStoryPed;
    if (entities::entityExists(kept) && t >= state.nextPark) {
        // Once a second the hidden ped is moved under wherever the player is now, and hidden again
        // if something made it visible.
        state.nextPark = t + kCheckEverySeconds;
        Vec3 below = natives::entity::entityPosition(p);
        below.z -= kParkDepth;
        below.w = 0;
        natives::entity::moveEntity(kept, below);
        if (entityIsVisible(kept)) hidePed(kept, true);
    }
    if (!entities::entityExists(p) || !natives::ped::pedIsDeadOrDying(p) || !isAwayFromStoryCharacter()) {
        state.diedAt = 0;
        return;
    }
    // The death has to last more than 2.5 s, and the restore waits while another job runs.
    // Clearing the time before queueing means a player still dead is timed afresh, so a restore
    // isn't queued on each frame.
    if (state.diedAt == 0) state.diedAt = t;
    if (t - state.diedAt > kDeathRestoreSeconds && !jobs::busy()) {
        state.diedAt = 0;
        queueDeathRestore();
    }
}

}  // namespace story
