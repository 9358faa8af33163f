/*
 * Puts one piece on a living ped in a fixed order: find its key, load its files, take off the
 * categories it conflicts with, apply it, watch the components settle, then remove what stayed on
 * in the same category. putPieceOn runs that sequence and queuePutPieceOnPed wraps it in a job,
 * because loading and watching both wait. The ped can vanish during a wait, so its existence is
 * tested again after loading and after applying. The ped's dress record outlives the call: the
 * snapshot comes before any change, and the list of pieces put on is updated once the components
 * have been watched.
 */
#include "wardrobe/one_piece.h"

#include <algorithm>
#include <cstring>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/natives/ped.h"
#include "ui/navigation.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/dress_rules.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/worn.h"

namespace {

constexpr DWORD kPollMs = 100;
constexpr double kRequestEvery = 1.0;
constexpr DWORD kSampleMs = 200;
// At 200 ms a sample, 15 samples let one watch last about 3 seconds when nothing changes.
constexpr int kMostSamples = 15;
constexpr int kStableSamples = 2;
constexpr int kClearedWaits = 3;
constexpr uint32_t kDefaultPack = 0x44E21C90;

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void addOnce(std::vector<uint32_t>& list, uint32_t item) {
    if (!holds(list, item)) list.push_back(item);
}

std::string hexList(const std::vector<uint32_t>& items) {
    std::string text;
    for (uint32_t item : items) {
        if (!text.empty()) text += ' ';
        text += util::formatPlain("%08X", item);
    }
    return text;
}

std::string categoryNames(const std::vector<uint32_t>& categories) {
    std::string text;
    for (uint32_t category : categories) {
        if (!text.empty()) text += ' ';
        text += metaped::categoryName(category);
    }
    return text;
}

// Case counts and a part may sit anywhere in the name, so "hair" also matches a name holding
// "haircap"; the hair test below rules those out with a second call.
bool containsAny(const std::string& name, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return name.find(part) != std::string::npos; });
}

// A catalog hair or facial-hair colour on a ped whose hair is none of the catalog's: colours only
// show on the catalog's hairstyles.
bool colourWithoutCatalogHair(uint32_t item, const std::vector<metaped::Piece>& pieces) {
    const std::string dressed = clothing::dressCategoryName(item);
    if (dressed != "Hair Color" && dressed != "Facial Hair & Brow Color") return false;
    // One uncatalogued hair or beard piece is enough for true, even beside a catalogued one.
    // Without hair pieces the answer is false.
    return std::any_of(pieces.begin(), pieces.end(), [](const metaped::Piece& piece) {
        const std::string name = metaped::categoryName(piece.category);
        return piece.item && containsAny(name, {"hair", "beard"}) && !containsAny(name, {"hairaccessor", "haircap"}) &&
               !clothing::findCatalogItem(piece.item);
    });
}

// The pieces of the same slot the new one didn't displace, which the game left on.
std::vector<uint32_t> replacedBy(uint32_t item, const std::vector<metaped::Piece>& pieces, bool strip,
                                 std::vector<uint32_t>* wentInto) {
    // The item's own categories are gathered in full first, since a piece it should replace may be
    // listed ahead of it. If the item isn't among the pieces, nothing is added here.
    for (const metaped::Piece& piece : pieces)
        if (piece.item == item) addOnce(*wentInto, piece.category);
    std::vector<uint32_t> replaced;
    for (const metaped::Piece& piece : pieces) {
        // With new item N and old items A and B all in category 5, A and B are returned, unless 5
        // is a body category, which is left alone, or a clothing category while strip is false.
        // Pieces without an item hash are passed over, as there would be nothing to remove by.
        if (!piece.item || piece.item == item || !holds(*wentInto, piece.category) ||
            metaped::isBodyCategory(piece.category) || (metaped::isClothingCategory(piece.category) && !strip))
            continue;
        addOnce(replaced, piece.item);
    }
    return replaced;
}

// A given pack is looked up in the extra-piece table alone. With pack 0 the game is asked first,
// and the table is a fallback only for items outside the catalog, so a catalog piece without a
// game key fails with the game's reason.
bool findKey(const Entity& ped, uint32_t item, uint32_t pack, metaped::ItemKey* key, std::string* reason) {
    if (pack) return one_piece::extraPieceKey(ped, item, pack, key);
    if (metaped::itemKey(ped, item, key, reason, 0)) return true;
    return !clothing::findCatalogItem(item) && one_piece::extraPieceKey(ped, item, 0, key);
}

}  // namespace

namespace one_piece {

bool isPedAlive(const Entity& ped) {
    return entities::entityExists(ped) && !natives::ped::pedIsDeadOrDying(ped);
}

std::vector<uint8_t> loadPieces(const std::vector<metaped::ItemKey>& keys, double timeoutSeconds, const Entity& ped,
                                int* requestCount) {
    // A key ends as loaded, failed or still open, but only loaded is returned: a refused key and
    // one that timed out both read 0.
    std::vector<uint8_t> loaded(keys.size(), 0), failed(keys.size(), 0);
    const double start = util::nowSeconds();
    double nextRequest = 0;
    for (;;) {
        bool open = false;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (loaded[i] || failed[i]) continue;
            if (metaped::isItemLoaded(keys[i]) == 1)
                loaded[i] = 1;
            else
                open = true;
        }
        const double now = util::nowSeconds();
        // This test follows the poll, so files that arrive just before the timeout still count.
        // Keys that are already loaded end the loop on its first pass, with no request and no
        // wait.
        if (!open || now - start >= timeoutSeconds || !entities::entityExists(ped)) break;
        if (now >= nextRequest) {
            // Each pass asks again for every key still open. One the loader refuses is marked
            // failed and no longer holds the loop open, so a single refused key ends it at the
            // next poll instead of after the full timeout.
            for (size_t i = 0; i < keys.size(); ++i)
                if (!loaded[i] && !failed[i] && !metaped::requestItem(keys[i], nullptr)) failed[i] = 1;
            if (requestCount) ++*requestCount;
            nextRequest = now + kRequestEvery;
        }
        scriptWait(kPollMs);
    }
    return loaded;
}

bool waitForChange(const Entity& ped, const std::vector<metaped::Component>& before,
                   std::vector<metaped::Component>* after) {
    std::vector<metaped::Component> previous = before;
    *after = before;
    bool changed = false;
    int stable = 0;
    // A change seen in sample 1 differs from the previous state and leaves stable at 0; samples 2
    // and 3 matching it bring stable to 2, so the wait ends after about 600 ms. Another change in
    // between starts the count again.
    for (int samples = 1; stable < kStableSamples && samples <= kMostSamples; ++samples) {
        scriptWait(kSampleMs);
        if (!entities::entityExists(ped) || !metaped::components(ped, after, nullptr)) break;
        // The comparison is with the starting state and the flag is never cleared, so a look that
        // changes and then returns to where it began still counts as changed.
        if (metaped::componentsDiffer(before, *after)) changed = true;
        if (changed)
            stable = metaped::componentsDiffer(*after, previous) ? 0 : stable + 1;
        else
            stable = 0;
        previous = *after;
    }
    return changed;
}

bool extraPieceKey(const Entity& ped, uint32_t item, uint32_t pack, metaped::ItemKey* out) {
    const clothing::ExtraPiece* row = clothing::findExtraPiece(item, pack);
    if (!row) return false;
    const int lookId = metaped::bodyKind(ped);
    // The ped's own body kind decides; the row's body is used only when that kind is negative, and
    // anything but 1 there becomes 0.
    const uint32_t body = lookId >= 0 ? static_cast<uint32_t>(lookId) : row->body == 1 ? 1u : 0u;
    // The pack fills the upper 32 bits and the item the lower 32. The body sits from bit 4 of the
    // second word, so body 1 gives 0xFF0F0011 and body 0 gives 0xFF0F0001.
    const uint64_t keyPack = row->pack ? row->pack : kDefaultPack;
    *out = metaped::ItemKey{keyPack << 32 | item, body << 4 | 0xFF0F0001u, static_cast<int32_t>(body)};
    return true;
}

// For example 0x12345678 becomes 0x120F5678. Words built by extraPieceKey already have this form
// and pass through unchanged.
uint32_t normaliseKey(uint32_t second) { return (second & 0xFF0FFFFFu) | 0x000F0000u; }

// The strings are taken by value because name and piece point into them through every wait below.
bool putPieceOn(Entity ped, std::string pedName, uint32_t item, std::string label, bool quiet, uint32_t pack) {
    const char* name = pedName.c_str();
    const char* piece = label.c_str();
    if (!isPedAlive(ped)) {
        if (!quiet) util::notify("%s is gone", name);
        return false;
    }
    metaped::ItemKey key;
    std::string reason;
    if (!findKey(ped, item, pack, &key, &reason)) {
        util::log("wardrobe: %s on %s: no key: %s", piece, name, reason.c_str());
        if (!quiet) util::notify("%s: %s can't go on: %s", name, piece, i18n::translate(reason).c_str());
        return false;
    }
    // This has to stay ahead of the removal and the applying below, or the snapshot would read a
    // look this call has already altered.
    dress_records::snapshotLook(ped);
    key.word = normaliseKey(key.word);
    int requests = 0;
    const double loadStart = util::nowSeconds();
    const bool loaded = loadPieces({key}, kOnePieceTimeout, ped, &requests).front() == 1;
    const double elapsed = util::nowSeconds() - loadStart;
    // Tested before the loaded flag, because loadPieces also stops early when the ped is gone and
    // that would otherwise be reported as files that didn't load.
    if (!entities::entityExists(ped)) {
        if (!quiet) util::notify("%s is gone", name);
        return false;
    }
    if (!loaded) {
        util::log("wardrobe: %s on %s: not loaded after %.1f s (%d requests)", piece, name, elapsed, requests);
        if (!quiet) util::notify("%s: %s didn't load. Try again", name, piece);
        return false;
    }
    const bool storyPed = story_wardrobe::isJasonOrLucia(ped);
    const std::vector<uint32_t> cleared = dress_rules::categoriesToClear(ped, item, storyPed);
    // After a removal that succeeded, the script yields three times so the game can act on it
    // before the components are read.
    if (!cleared.empty() && metaped::removeCategories(ped, cleared, nullptr))
        for (int i = 0; i < kClearedWaits; ++i) scriptWait(0);
    // Read after the clearing, so that taking pieces off doesn't pass for the new piece showing
    // up.
    std::vector<metaped::Component> before, after;
    metaped::components(ped, &before, nullptr);
    if (!metaped::applyItem(ped, key)) {
        util::log("wardrobe: %s on %s: the game refused it (key %016llX %08X, gender %d)", piece, name,
                  static_cast<unsigned long long>(key.key), key.word, key.body);
        if (!quiet) util::notify("%s: the game wouldn't put %s on (the ped may be too far away to change)", name, piece);
        return false;
    }
    bool changed = waitForChange(ped, before, &after);
    if (!entities::entityExists(ped)) {
        if (!quiet) util::notify("%s is gone", name);
        return false;
    }
    std::vector<metaped::Piece> pieces;
    std::vector<uint32_t> wentInto, replaced;
    const bool readPieces = metaped::pieces(ped, &pieces, nullptr);
    if (readPieces) {
        std::vector<uint32_t> categories;
        for (const metaped::Piece& p : pieces) categories.push_back(p.category);
        // Other clothing in the same category is stripped only from the story peds and from peds
        // whose categories include body layers; on others it stays on.
        replaced = replacedBy(item, pieces, storyPed || metaped::hasBodyLayers(categories), &wentInto);
    }
    if (!replaced.empty()) {
        for (uint32_t gone : replaced) metaped::removeItem(ped, gone, nullptr);
        // A copy is needed because waitForChange overwrites after while still comparing with its
        // starting list.
        const std::vector<metaped::Component> settled = after;
        // The wait stands first in the condition so that it runs even when a change was already
        // seen; the earlier result is kept either way.
        changed = waitForChange(ped, settled, &after) || changed;
        // Pieces just taken off leave the record too, so it doesn't go on listing them as put on.
        std::vector<uint32_t>& putOn = dress_records::pedDressRecord(ped).piecesPutOn;
        putOn.erase(std::remove_if(putOn.begin(), putOn.end(), [&](uint32_t i) { return holds(replaced, i); }),
                    putOn.end());
    }
    addOnce(dress_records::pedDressRecord(ped).piecesPutOn, item);
    util::log(
        "wardrobe: %s on %s: key %016llX %08X gender %d, loaded in %.2f s (%d requests), took off [%s], went into "
        "[%s], replaced [%s], look %zu -> %zu components, %s",
        piece, name, static_cast<unsigned long long>(key.key), key.word, key.body, elapsed, requests,
        metaped::formatCategories(cleared).c_str(), categoryNames(wentInto).c_str(), hexList(replaced).c_str(),
        before.size(), after.size(), changed ? "changed" : "UNCHANGED");
    // Quiet callers get neither a message nor a page refresh, only the log line and the result.
    if (quiet) return true;
    if (readPieces && colourWithoutCatalogHair(item, pieces))
        util::notify("%s: %s is on, but colours only show on the catalog's hairstyles. Put one on from Hair & Body > "
                     "Hairstyles first",
                     name, piece);
    else if (changed)
        util::notify("%s: %s", name, piece);
    else
        util::notify("%s: %s was put on, but nothing changed on screen (it may not fit this body)", name, piece);
    navigation::refreshPage();
    return true;
}

void queuePutPieceOnPed(const Entity& ped, uint32_t item) {
    if (!isPedAlive(ped)) return;
    const clothing::CatalogItem* row = clothing::findCatalogItem(item);
    std::string label = row ? clothing::catalogLabel(*row) : util::formatPlain("%08X", item);
    std::string name = story_wardrobe::pedName(ped);
    const std::string job = i18n::translate("Dressing") + " " + name;
    // Everything is captured by value, since the job may run after this function has returned.
    // putPieceOn repeats the alive test for the same reason.
    jobs::queue(job.c_str(), [ped, name, item, label]() { putPieceOn(ped, name, item, label, false, 0); });
}

}  // namespace one_piece
