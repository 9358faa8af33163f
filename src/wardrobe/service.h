#pragma once
// What other features use of the wardrobe: whether a ped is Jason's or Lucia's (the story wardrobe
// dresses them), and one catalog piece put on them or on any other ped as a job (the armour vest); and
// the slots through which the wardrobe asks modules that come after it: its own later modules (the
// Clothing-for-peds target, the story Wardrobe page's Both Genders, Stay Undressed and the dress
// records' housekeeping, the outfit text, the one-build dressing) and other
// folders' (Wear Their Look).
//
// Owns the slot record (wardrobe/wardrobe.cpp); wardrobe/story_wardrobe.h, wardrobe/story_dressing.h
// and wardrobe/one_piece.h own the rest.
// Runs on the two RiriVode scripts; the slots are filled once at start-up by app/wiring.cpp (tests
// fill a slot and empty it after).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/metaped.h"
#include "wardrobe/outfit.h"

namespace wardrobe {

// A model's learned looks: look number -> its sorted, repeat-free item hashes.
using ModelLooks = std::map<int, std::vector<uint32_t>>;

// What one run of the dress sequence did: whether it ran, the items that didn't go on and those it
// left out to be put on by hand.
struct OneBuild {
    bool built = false;
    std::vector<uint32_t> notOn;
    std::vector<uint32_t> leftOut;
};

// What putting live pieces back did: the pieces still missing after it and how many went back on.
struct Reput {
    std::vector<uint32_t> missing;
    int putBack = 0;
};

// A slot whose module isn't there stays empty, and its caller takes the answer written beside it.
struct Slots {
    // The story Wardrobe page fills it: its Both Genders switch is on. Empty: off.
    std::function<bool()> bothGenders;
    // The outfit record fills it: the text of the pieces worn 1:1, each element after a ",". Empty: "".
    std::function<std::string(const std::vector<metaped::Piece>& pieces)> exactPiecesText;
    // Wear Their Look fills these: the player wears another character's look; whose model and which
    // look. Empty: no look is worn (0, -1).
    std::function<bool()> wearLookOnPlayer;
    std::function<ModelKey()> wearLookDonorModel;
    std::function<int()> wearLookDonorLook;
    // Wear Their Look fills it: it learns the pieces the player's own ped wears now. Empty: nothing.
    std::function<void(const Entity& ped)> learnOwnPieces;
    // The one-build dressing fills it: the ped dressed in one run of the game's dress sequence with
    // the items, those of byHand put on by hand. Empty: not built in one (the wardrobe path runs).
    std::function<OneBuild(const Entity& ped, const std::vector<uint32_t>& items, const std::vector<uint32_t>& byHand)>
        dressInOneBuild;
    // The one-build dressing fills it: the live pieces to keep put back on the ped, dressed at `since`;
    // with an empty list the displaced live pieces come off. Empty: none put back, every one missing.
    std::function<Reput(const Entity& ped, const std::vector<uint32_t>& keep, const std::string& name, double since)>
        reputLiveLookPieces;
    // The outfit dressing fills it: the ped dressed in the outfit, the result reported; true when it
    // went on. Empty: no outfit is put on, and the caller says that the outfit waits.
    std::function<bool(const Entity& ped, const std::string& name, const outfit::Outfit& outfit, const std::string& label)>
        dressPed;

    // ---- what the Wardrobe pages ask of the modules that come after them ----

    // ---- what the Clothing lists ask of the modules that come after them ----

    // ---- what the Clothing-for-peds rows ask of the modules that come after them ----
    // Putting clothes back fills it: the ped back in what it wore before the wardrobe's first change,
    // inside a job. Empty: the Put Clothes Back row is left out and the job isn't queued.
    std::function<void(const Entity& ped, std::string name)> putClothesBack;
    // ---- what the story outfits and the story outfit override ask of Wear Their Look ----
    // Wear Their Look fills these: every look of another character switched off and the played
    // character back in their own clothes (1 done, -1 the game keeps dressing them in the look, 0
    // nothing to do; byOutfit names an outfit as the cause); the story character in that model's look
    // number (1 worn, -1 failed after telling the player, 0 not possible, why in *why); either story
    // character wears another's look. Empty: nothing to switch off (0), no look goes on (0), none is on.
    std::function<int(bool byOutfit)> wearLookRestore;
    std::function<int(ModelKey model, int look, std::string* why)> wearTheirLook;
    std::function<bool()> wearLookAnyOn;
};

// The one set of the wardrobe's slots.
Slots& slots();

}  // namespace wardrobe

namespace story_wardrobe {
// The ped exists and is Jason's or Lucia's.
bool isStoryCharacterPed(const Entity& ped);
}  // namespace story_wardrobe

namespace story_dressing {
// Puts one catalog piece on the current story character as a job (the armour vest).
void wearStoryItem(uint32_t item);
}  // namespace story_dressing

namespace story_override {
// Wear Their Look's share of the story outfit override: the override of the character the player's
// ped is cleared (kept first when it is the first), and the keeping held off (release false) or one
// hold taken away (release true) around its own dressing.
void clearPlayerOutfitOverride();
void holdStoryOutfitRecord(bool release);
}  // namespace story_override

namespace one_piece {
// Queues the job "Dressing <name>" that puts the catalog piece on the ped; nothing when it isn't alive.
void queuePutPieceOnPed(const Entity& ped, uint32_t item);
}  // namespace one_piece
