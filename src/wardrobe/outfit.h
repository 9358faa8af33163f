#pragma once
// The outfit record: what a ped wears, so that it can be saved and put on again later on the same
// ped, another ped of its model or the player after a model change. Its one text form (read and
// written only here, held by outfits.ini and saved_npcs.ini), and the record taken from a live ped
// by comparing what it wears with the learned looks of its model.
//
// Owns nothing: the record is held by value by whoever took it.
// Uses the worn pieces, the catalog and the dress records of this folder, the wardrobe's
// learned-looks and outfit-dressing slots, entities::entityModel, the text helpers and notifications.
// Runs on the two RiriVode scripts; only dressPed waits (a worker job).
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/metaped.h"

namespace outfit {

// One piece by its item key, handed to the dressing engine as it is: key (its low 32 bits the item
// hash), word (the key's second word, 0 for a piece known only by its item hash) and body (the small
// value that follows a key of its own; -1: the key is still to be looked up for the ped's body).
using OutfitPiece = metaped::ItemKey;

struct Outfit {
    int32_t look = -1;                    // the model's own look it starts from; -1 none
    std::vector<OutfitPiece> pieces;      // worn on top of the look, or instead of one
    std::vector<uint32_t> lookPiecesOff;  // items of the look that are not worn
    std::vector<uint32_t> unsaveable;     // worn items without a key of their own, outside the catalog
    std::vector<metaped::Piece> exact;    // every piece 1:1; empty when taken by outfitOf
};

// The text form: a comma list without blanks, "" for an empty outfit.
std::string outfitText(const Outfit& outfit);
// Reads the text form; never fails: entries it can't read are skipped one by one.
Outfit parseOutfit(const std::string& text);
// The exact pieces' part of the text form, each entry with its leading comma.
std::string exactPiecesText(const std::vector<metaped::Piece>& pieces);
// Reads one "=" entry into *out: true for every entry that begins with "=" (also when nothing was
// added), false for any other.
bool parseExactPiece(const std::string& entry, std::vector<metaped::Piece>* out);
// The text carries pieces worn 1:1.
bool hasExactPieces(const std::string& text);
// Appends the item, after a "," when the list isn't empty.
void appendListItem(std::string* list, const std::string& item);
// What the ped wears now; with matchLook the learned look that holds its unsaveable pieces is looked
// for, and the pieces of that look are told apart from those worn on top.
Outfit outfitOf(const Entity& ped, bool matchLook);
// The outfit has a look, pieces or exact pieces of its own: unsaveable pieces alone don't dress anyone.
bool hasOwnLook(const Outfit& outfit);
// Dresses the ped in the outfit through the wardrobe's outfit dressing, which reports the result;
// while there is none, the player is told that the outfit waits. True when it went on. Waits.
bool dressPed(const Entity& ped, const std::string& name, const Outfit& outfit, const std::string& label);

}  // namespace outfit
