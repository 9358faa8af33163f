/*
 * Turns the raw piece list MetaPed reads from a ped into the forms dressing code needs. pedPieces
 * filters and merges it and wornItems reduces that to hashes, while exactPiecesOf keeps body and
 * unknown pieces. Nothing is cached, so two calls can differ if the ped changes between them.
 */
#include "wardrobe/worn.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"

namespace {

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

metaped::ItemKey keyOf(const metaped::Piece& piece) { return metaped::ItemKey{piece.key, piece.keyWord, piece.keyBody}; }

// The name without a leading prefix, when it is longer than the prefix.
std::string withoutPrefix(std::string name, const char* prefix) {
    // The strict length test keeps a name that is just the prefix, so the result is never emptied:
    // "alt" stays "alt".
    const size_t length = std::strlen(prefix);
    if (name.size() > length && name.compare(0, length, prefix) == 0) name.erase(0, length);
    return name;
}

}  // namespace

namespace worn {

std::vector<PedPiece> pedPieces(const Entity& ped, std::string* reason) {
    std::vector<PedPiece> list;
    std::vector<metaped::Piece> pieces;
    if (!metaped::pieces(ped, &pieces, reason)) return list;
    const dress_records::PedDressRecord* record = dress_records::findRecord(ped);
    // A ped without a dress record counts as having had nothing put on.
    const std::vector<uint32_t> putOn = record ? record->piecesPutOn : std::vector<uint32_t>{};
    for (const metaped::Piece& piece : pieces) {
        if (!piece.item || metaped::isBodyCategory(piece.category)) continue;
        // A piece outside the wearable categories still counts when the catalog knows it or the
        // wardrobe put it on; otherwise it couldn't be named or taken off again.
        if (!metaped::isWearableCategory(piece.category) && !clothing::findCatalogItem(piece.item) &&
            !holds(putOn, piece.item))
            continue;
        // A negative offset means the game gave this piece no key of its own.
        const bool ownKey = piece.keyOffset >= 0;
        const auto same = std::find_if(list.begin(), list.end(), [&](const PedPiece& p) { return p.item == piece.item; });
        // A repeated item only improves the first entry. If the first has no own key and the
        // second has one, the key is replaced, but place and category stay those of the first.
        if (same != list.end()) {
            if (!same->hasOwnKey && ownKey) {
                same->key = keyOf(piece);
                same->hasOwnKey = 1;
            }
            continue;
        }
        list.push_back(PedPiece{piece.item, piece.category, keyOf(piece), static_cast<uint8_t>(ownKey ? 1 : 0)});
    }
    return list;
}

std::vector<uint32_t> wornItems(const Entity& ped) {
    std::vector<uint32_t> items;
    for (const PedPiece& piece : pedPieces(ped, nullptr)) items.push_back(piece.item);
    return items;
}

// No filter but the zero item, so body parts survive here, unlike in pedPieces. A repeated item
// keeps its first piece whole, key included.
std::vector<metaped::Piece> exactPiecesOf(const Entity& ped) {
    std::vector<metaped::Piece> pieces, exact;
    if (!metaped::pieces(ped, &pieces, nullptr)) return exact;
    for (const metaped::Piece& piece : pieces) {
        if (!piece.item) continue;
        if (std::none_of(exact.begin(), exact.end(), [&](const metaped::Piece& p) { return p.item == piece.item; }))
            exact.push_back(piece);
    }
    return exact;
}

std::string piecesText(const std::vector<metaped::Piece>& pieces) {
    if (pieces.empty()) return "none";
    std::string text;
    for (const metaped::Piece& piece : pieces) {
        if (!text.empty()) text += ' ';
        // Eight hex digits, so item 0x1A2B in category "hats" reads "hats:00001A2B".
        text += metaped::categoryName(piece.category) + util::formatPlain(":%08X", piece.item);
    }
    return text;
}

std::string pieceLabel(uint32_t item, uint32_t category) {
    if (const clothing::CatalogItem* row = clothing::findCatalogItem(item)) return clothing::catalogLabel(*row);
    if (const clothing::ExtraPiece* piece = clothing::findExtraPiece(item, 0)) return clothing::extraPieceLabel(*piece);
    // "proxy" goes first and "alt" second, so "proxyalthats" becomes "hats" but "altproxyhats"
    // only "proxyhats".
    const std::string name = withoutPrefix(withoutPrefix(metaped::categoryName(category), "proxy"), "alt");
    return util::format("%s piece %08X", name.c_str(), item);
}

}  // namespace worn
