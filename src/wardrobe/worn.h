#pragma once
// What a ped wears, as the dressing engine reads it: the pieces the wardrobe can name, one per item
// with its key; every piece 1:1 as the game holds it; a log text of a piece list; a label for any
// worn piece.
//
// Owns nothing: every answer is read from the game at the time of the call.
// Uses MetaPed's pieces and categories, the catalog and the dress records of this folder.
// Runs on the two RiriVode scripts only; nothing here waits.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/metaped.h"

namespace worn {

// One worn piece as the dressing engine keeps it.
struct PedPiece {
    uint32_t item = 0;
    uint32_t category = 0;   // the MetaPed category hash of its slot
    metaped::ItemKey key;    // as the game holds it
    uint8_t hasOwnKey = 0;   // the game gave the piece a key of its own; else key is not to be trusted
};

// What the ped wears that the wardrobe can name (wearable categories, catalog pieces, pieces the
// wardrobe put on it), one entry per item in the game's order; empty when unreadable (the reason
// into *reason when given).
std::vector<PedPiece> pedPieces(const Entity& ped, std::string* reason);
// The item hashes of pedPieces, in order.
std::vector<uint32_t> wornItems(const Entity& ped);
// Every piece the ped wears, the first of each item hash, body categories and unknown pieces too;
// empty when unreadable.
std::vector<metaped::Piece> exactPiecesOf(const Entity& ped);
// "category:ITEM" per piece, one blank apart; "none" for no pieces.
std::string piecesText(const std::vector<metaped::Piece>& pieces);
// A label for any worn piece: the catalog's, an extra piece's, else "<category> piece %08X".
std::string pieceLabel(uint32_t item, uint32_t category);

}  // namespace worn
