#pragma once
// The story-character manager: who the player is (Jason, Lucia or another body), becoming another
// model, playing as an NPC, getting the story character back, swapping the two leads, and the
// per-frame watch over all of it. Whatever fails, the player is left in control of a visible ped,
// told what happened, with Restore Original Character as the way back.
//
// Owns the runtime state (the hidden story ped, the character left, borrowed, away), the learned
// story models (at most 6 per character), the became models (at most 24), the busy count, the
// visibility window, the stand-in of an unfinished wardrobe rebuild, the spot hold and the
// status cache; the state lives in state.ini (with the stand-in and its held view while a rebuild
// has the player in it) so that a hot reload or a restart can still bring the player back.
// Uses the natives layer and entity helpers, creation and deletion (game/spawning.h), the settings
// store for state.ini, the log and notifications, translation, the worker's job queue, the slots of
// game/slots.h (bodyguards, the freecam, Invisible, playing as an animal), the as-player profile
// (game/asplayer.h: a new or taken-over body gets the character's ways, a borrowed one its own back)
// and the ModelChanged event.
// Runs on the two RiriVode scripts only: queries and transformTick on the UI script, the operations
// that change the player's body (changeModel, playAsNpc, restoreOriginalCharacter, switchLead) in
// worker jobs, because they wait for the game with scriptWait. Each of them raises the busy count
// for its whole run, and transformTick stands aside while it is raised.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

namespace story {

constexpr uint32_t kJason = 0x072B3FF4;
constexpr uint32_t kLucia = 0xD058819F;

// storyStatus answers.
enum StoryStatus : int {
    kStoryIsCharacter = 0,
    kStoryAway = 1,
    kStoryUndecided = 2,
    kStoryCannotTell = 3,
};

struct StoryModel {
    uint32_t character = 0;
    ModelKey model = 0;
};

// The spot on which the per-frame watch keeps the player for a while after a wardrobe rebuild.
struct SpotHold {
    Entity ped;
    Vec3 position;
    float heading = 0;
    double deadline = 0;
};

// The script camera that holds the view still while a character is built afresh.
struct ViewHold {
    int32_t camera = -1;  // -1: none was made
    Vec3 position;
};

struct RuntimeState {
    Entity hiddenStoryPed;
    uint32_t originalCharacter = 0;
    bool borrowed = false;
    bool away = false;
    bool loaded = false;
};

// ---- queries ----
int storyStatus();
bool isAwayFromStoryCharacter();
// The same two for the player's ped as a frame step already asked for it.
int storyStatus(const Entity& player);
bool isAwayFromStoryCharacter(const Entity& player);
// Restore Original Character has something to do.
bool restoreNeeded();
// The body story features act on: the hidden story ped while away, else the player ped.
Entity storyPed();
// 1 Jason, 0 Lucia, -1 neither (or no such ped).
int leadOfPed(const Entity& ped);
// The character the game ties the ped to; 0 for none.
uint32_t pedStoryCharacter(const Entity& ped);
// 1 the model is the character's, 0 it is not, -1 unknown.
int modelIsTheirs(uint32_t character, ModelKey model);
bool storyRecordAvailable();
// The ped of the character's record, without creating a record.
Entity recordPed(uint32_t character);
// The ped of the character's record, creating the record when the game has none listed.
Entity characterPed(uint32_t character);
// What the manager holds now (a copy), for the pages that show it.
RuntimeState runtimeState();
const std::vector<StoryModel>& learnedStoryModels();
const std::vector<ModelKey>& becameModels();

// ---- changes used by the operations ----
void learnStoryModel(uint32_t character, ModelKey model);
void rememberBecameModel(ModelKey model);
// Records the player ped as the hidden story ped just before the player leaves it; true when it did.
bool rememberStoryPed(const Entity& ped);
// What becomes of a body the player has just left for another one.
void leavePed(const Entity& oldPed, bool borrowed);
// What becomes of a body the player has just left to go back to a story ped.
void leavePedForStory(const Entity& oldPed, bool borrowed, const Entity& storyPed);
void giveBackBorrowedPed(const Entity& ped);
// Gives the player control of the ped (mode 1 a fresh switch, 0 the lead swap's way) and waits up
// to 30 x 50 ms; true when the player ped is that ped.
bool takeControl(const Entity& ped, uint32_t mode);
void hidePed(const Entity& ped, bool hide);
void showPed(const Entity& ped);

// ---- runtime state file ----
// state.ini in the data folder: the key=value file every module that must recover after a hot
// reload keeps its keys in, each loading it whole and saving it back with its own.
std::wstring runtimeStatePath();
// One module's number in state.ini, written now with every other key kept; and read back (def when
// the key or the file is missing). For the flags a copy leaves for the next one to act on.
void writeRuntimeInt(const char* key, int value);
int readRuntimeInt(const char* key, int def);
// The same for a text (a list of handles, a model key).
void writeRuntimeText(const char* key, const std::string& value);
std::string readRuntimeText(const char* key, const std::string& def);
// An entity as state.ini and the log lines write it ("%016llX:%016llX"), and back: null for any
// other text, one with a blank, a sign or a digit more or less included.
std::string runtimeEntityText(const Entity& entity);
Entity parseRuntimeEntity(const std::string& text);
// Several texts in one write, for keys that only mean something together.
void writeRuntimeTexts(const std::vector<std::pair<const char*, std::string>>& keys);
// Reads state.ini once per load, the first time a player ped exists.
void loadRuntimeState();
// Writes the manager's keys now, keeping every other module's.
void saveRuntimeState();
// Forgets what was read and learned, so that the next query reads state.ini again, as a fresh load
// of the plug-in does.
void forgetRuntimeState();

// ---- operations (worker jobs only) ----
// changeModel, playAsNpc and restoreOriginalCharacter post a ModelChanged event when they leave the
// player in a body of another model; the models it tells are read only while someone listens.
// The player becomes a new ped of the model.
bool changeModel(ModelKey model);
// The player takes over the ped.
bool playAsNpc(const Entity& ped);
// Why the ped can't be taken over (English), null when it can.
const char* takeOverRefusal(const Entity& ped);
// Why no character change can start now (English), null when one can.
const char* switchBlocker();
// The player back in the story character; on failure *err (when given) gets a translated reason.
bool restoreOriginalCharacter(std::string* err);
bool restoreFromRecord(std::string* err);
// The characters the record route tries, in order, each once.
std::vector<uint32_t> restoreCandidates(const Entity& playerPed);
// A living ped of the character from its record, brought into the world when needed; null when none.
Entity storyPedFromRecord(uint32_t character);
// Has the game build the character afresh when the player's body is not theirs (when it is not
// known to be theirs too, with whenUnknown).
void rebuildIfNotTheirs(uint32_t character, bool whenUnknown);
// The character built afresh from its record, through a hidden stand-in when the player plays them;
// false for 0 and on every failure.
bool wardrobeRebuild(uint32_t character);
ViewHold holdView();
// Makes the held view's camera active again when the game took the view back.
void retakeView(ViewHold& hold, const char* when);
void releaseView(ViewHold& hold);
// The player swapped to Jason or Lucia; on failure *err (when given) gets a translated reason.
bool switchLead(bool toJason, std::string* err);

// The stand-in of a wardrobe rebuild that did not finish, null when none.
Entity standIn();
SpotHold spotHold();

// ---- per-frame ----
// The UI script's watch: learning models, the game handing the story ped back, a vanished hidden
// ped, visibility after a change, parking the hidden ped, and the restore after the played body died;
// on the player's ped as the frame asked for it.
void transformTick(double now, const Entity& player);

}  // namespace story
