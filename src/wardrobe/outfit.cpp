/*
 * Turns what a ped wears into an Outfit, and an Outfit into one line of comma-separated text and
 * back. outfitOf sorts the worn pieces into those a learned look covers, those that can be named
 * on their own and those that can't be saved. outfitText and parseOutfit must agree on the entry
 * marks: "look:", "-", "?", "=" or a plain key and word. Putting an outfit on is passed to the
 * function registered in the wardrobe's slots.
 */
#include "wardrobe/outfit.h"

#include <algorithm>
#include <cstdlib>

#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/look_items.h"
#include "wardrobe/service.h"
#include "wardrobe/worn.h"

namespace {

constexpr const char kLookEntry[] = "look:";
constexpr size_t kLookEntryLength = sizeof kLookEntry - 1;
// An exact entry's fields: item and category, then the key, its second word and small value.
constexpr size_t kLeastExactFields = 2;
constexpr size_t kKeyedExactFields = 5;

// Hexadecimal as people type it into the file: an optional "0x", digits up to the first other
// character; a value past 64 bits reads as the largest.
uint64_t hex64(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 16); }

// Too large a value is capped rather than cut: "123456789" gives 0xFFFFFFFF, not 0x23456789, which
// could be another item's hash.
uint32_t hex32(const std::string& text) {
    const uint64_t value = hex64(text);
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// A C long, as the file's numbers are read: digits up to the first other character, 0 without any.
int32_t decimal(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }

// The list must be ascending, as learned looks are; the worn set in this file is not sorted and is
// searched with std::find instead.
bool inSorted(const std::vector<uint32_t>& sorted, uint32_t item) {
    return std::binary_search(sorted.begin(), sorted.end(), item);
}

// The learned look every candidate belongs to that holds most of what the ped wears; -1 when none
// does. The look put on last wins when it is learned.
int chooseLook(const Entity& ped, const wardrobe::ModelLooks& looks, const std::vector<uint32_t>& candidates,
               const std::vector<uint32_t>& wornSet) {
    const int putOn = dress_records::lookPutOn(ped);
    // This look is taken without testing the candidates, so some of them may lie outside it;
    // outfitOf then lists those as unsaveable.
    if (putOn >= 0 && looks.count(putOn)) return putOn;
    int best = -1;
    long bestScore = 0;
    for (const auto& [look, items] : looks) {
        // With A, B, C and D worn and C the only candidate, a look of A, B and D is passed over
        // although it matches three pieces, and a look of A and C wins with two. On equal scores
        // the look reached first stays.
        if (!std::all_of(candidates.begin(), candidates.end(), [&](uint32_t item) { return inSorted(items, item); }))
            continue;
        const long score = std::count_if(wornSet.begin(), wornSet.end(), [&](uint32_t item) { return inSorted(items, item); });
        if (score > bestScore) {
            best = look;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

namespace outfit {

void appendListItem(std::string* list, const std::string& item) {
    if (!list->empty()) list->push_back(',');
    *list += item;
}

// Each entry begins with a comma so the result can follow other text directly. A piece with a
// negative keyOffset gets two fields, such as ",=0000001A:0000002B"; otherwise key, word and body
// follow, making five.
std::string exactPiecesText(const std::vector<metaped::Piece>& pieces) {
    std::string text;
    for (const metaped::Piece& piece : pieces) {
        text += util::formatPlain(",=%08X:%08X", piece.item, piece.category);
        if (piece.keyOffset >= 0)
            text += util::formatPlain(":%016llX:%08X:%d", static_cast<unsigned long long>(piece.key), piece.keyWord,
                                      piece.keyBody);
    }
    return text;
}

std::string outfitText(const Outfit& outfit) {
    std::string text;
    if (outfit.look >= 0) appendListItem(&text, util::formatPlain("look:%d", outfit.look));
    // Only key and word are written; the third field of an OutfitPiece is lost in the text and
    // reads back as -1.
    for (const OutfitPiece& piece : outfit.pieces)
        appendListItem(&text, util::formatPlain("%016llX:%08X", static_cast<unsigned long long>(piece.key), piece.word));
    for (uint32_t item : outfit.lookPiecesOff) appendListItem(&text, util::formatPlain("-%08X", item));
    for (uint32_t item : outfit.unsaveable) appendListItem(&text, util::formatPlain("?%08X", item));
    const std::string exact = exactPiecesText(outfit.exact);
    // A text of exact pieces alone begins with "=", as hasExactPieces looks for.
    text += text.empty() && !exact.empty() ? exact.substr(1) : exact;
    return text;
}

// True means the entry was an exact one and is dealt with, even if it was too short or had item 0
// and nothing was added. False leaves it to the caller's other forms.
bool parseExactPiece(const std::string& entry, std::vector<metaped::Piece>* out) {
    if (entry.empty() || entry[0] != '=') return false;
    const std::vector<std::string> fields = util::split(entry.substr(1), ':');
    if (fields.size() < kLeastExactFields) return true;
    metaped::Piece piece;
    piece.item = hex32(fields[0]);
    piece.category = hex32(fields[1]);
    if (fields.size() >= kKeyedExactFields) {
        piece.key = hex64(fields[2]);
        piece.keyWord = hex32(fields[3]);
        piece.keyBody = decimal(fields[4].c_str());
        // The text doesn't carry the offset itself: 0 marks a piece that has a key, and a zero key
        // reads as having none. Entries with three or four fields keep just item and category.
        piece.keyOffset = piece.key ? 0 : -1;
    }
    if (piece.item) out->push_back(piece);
    return true;
}

bool hasExactPieces(const std::string& text) {
    return (!text.empty() && text[0] == '=') || text.find(",=") != std::string::npos;
}

Outfit parseOutfit(const std::string& text) {
    Outfit outfit;
    for (const std::string& raw : util::split(text, ',')) {
        const std::string entry = util::trim(raw);
        if (entry.empty() || parseExactPiece(entry, &outfit.exact)) continue;
        // This has to come before the colon test, because "look:3" holds a colon too and would be
        // read there as a key of 0 and dropped.
        if (entry.size() >= kLookEntryLength && entry.compare(0, kLookEntryLength, kLookEntry) == 0) {
            outfit.look = decimal(entry.c_str() + kLookEntryLength);
        } else if (entry[0] == '-' || entry[0] == '?') {
            const uint32_t item = hex32(entry.substr(1));
            if (item) (entry[0] == '-' ? outfit.lookPiecesOff : outfit.unsaveable).push_back(item);
        } else if (const size_t colon = entry.find(':'); colon != std::string::npos) {
            const OutfitPiece piece{hex64(entry.substr(0, colon)), hex32(entry.substr(colon + 1)), -1};
            // The low 32 bits of a key are the item, so an entry where they are 0 names no piece
            // and is skipped, whatever its upper half holds.
            if (static_cast<uint32_t>(piece.key)) outfit.pieces.push_back(piece);
        }
    }
    return outfit;
}

Outfit outfitOf(const Entity& ped, bool matchLook) {
    Outfit outfit;
    const std::vector<worn::PedPiece> worn = worn::pedPieces(ped, nullptr);
    std::vector<uint32_t> wornSet, candidates;
    for (const worn::PedPiece& piece : worn) {
        wornSet.push_back(piece.item);
        // Candidates are pieces with neither a key of their own nor a catalog row, so a learned
        // look is the only way to keep them here. Without any candidate no look is matched.
        if (!piece.hasOwnKey && !clothing::findCatalogItem(piece.item)) candidates.push_back(piece.item);
    }
    const wardrobe::ModelLooks* looks = look_items::modelLooks(entities::entityModel(ped));
    int look = -1;
    if (matchLook && !candidates.empty() && looks && !looks->empty()) look = chooseLook(ped, *looks, candidates, wornSet);
    // A static empty list lets lookItems stay a reference in both cases, without copying the
    // look's items.
    static const std::vector<uint32_t> kNone;
    const std::vector<uint32_t>& lookItems = look >= 0 ? looks->at(look) : kNone;
    outfit.look = look;
    // Say look 4 is A, B and C, and the ped wears A, C and catalog piece N. With look 4 chosen, A
    // and C are skipped as part of it, N goes into pieces, and B ends up in lookPiecesOff.
    for (const worn::PedPiece& piece : worn) {
        if (inSorted(lookItems, piece.item)) continue;
        if (piece.hasOwnKey)
            outfit.pieces.push_back(piece.key);
        else if (clothing::findCatalogItem(piece.item))
            outfit.pieces.push_back(OutfitPiece{piece.item, 0, -1});
        else
            outfit.unsaveable.push_back(piece.item);
    }
    for (uint32_t item : lookItems)
        if (std::find(wornSet.begin(), wornSet.end(), item) == wornSet.end()) outfit.lookPiecesOff.push_back(item);
    return outfit;
}

// Removed look pieces and unsaveable ones don't count, since neither gives the ped anything to put
// on.
bool hasOwnLook(const Outfit& outfit) { return outfit.look >= 0 || !outfit.pieces.empty() || !outfit.exact.empty(); }

// False can mean that the registered function failed or that the slot is empty; only the empty
// slot shows the message here.
bool dressPed(const Entity& ped, const std::string& name, const Outfit& outfit, const std::string& label) {
    const auto& dress = wardrobe::slots().dressPed;
    if (dress) return dress(ped, name, outfit, label);
    util::notify("%s: the outfit waits: this version can't dress a ped in an outfit yet", name.c_str());
    return false;
}

}  // namespace outfit
