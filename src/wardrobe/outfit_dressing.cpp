/*
 * Changes what a ped wears and judges the outcome by reading the ped again. dressPed works from
 * the look up: look, keys for the body, removal, one batch of pieces, the 1:1 passes, then the
 * dress record, and each step builds on what the earlier ones left on the ped. dressInOneBuild
 * hands the whole list to the game and puts on by hand what is missing, while reputLiveLookPieces
 * takes the time of such a build and restores kept pieces that went missing. Both wait for
 * components to stop changing before they touch single pieces. The build time is the one value
 * held here between calls.
 */
#include "wardrobe/outfit_dressing.h"

#include <algorithm>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/natives/player.h"
#include "peds/service.h"
#include "ui/navigation.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_looks.h"
#include "wardrobe/service.h"
#include "wardrobe/story_override.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/worn.h"

namespace {

// Written when metaped::dress accepts a build and read through lastBuildTime(). The value 0 stands
// for no build, and reputLiveLookPieces waits out no grace for a build time of 0.
struct State {
    double lastBuildTime = 0;
};
State state;

constexpr DWORD kRemovedWaitMs = 200;
constexpr DWORD kExactPassWaitMs = 250;
constexpr int kExactPasses = 3;
constexpr DWORD kSettleSampleMs = 150;
// Four equal samples 150 ms apart make 600 ms the shortest settled wait; 20 samples cap it at
// about 3 s.
constexpr int kSettledRun = 4;
constexpr int kSettleSamples = 20;
constexpr DWORD kGracePollMs = 100;
// Both graces count from the build, not from the call, so time already spent in other waits is
// taken off them.
constexpr double kBuildGrace = 2.5;
constexpr double kNoLiveGrace = 1.0;
constexpr int kByHandRounds = 2;
constexpr DWORD kByHandRoundWaitMs = 600;
constexpr int kReputRounds = 3;
constexpr double kReputWatch = 1.5;

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Keeps the order in which items first arrive; an item offered again changes nothing, so the lists
// and dress records built with it hold no duplicates.
void addOnce(std::vector<uint32_t>& list, uint32_t item) {
    if (!holds(list, item)) list.push_back(item);
}

bool holdsPiece(const std::vector<metaped::Piece>& pieces, uint32_t item) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const metaped::Piece& p) { return p.item == item; });
}

const char* plural(size_t count) { return count == 1 ? "" : "s"; }

const char* whose() { return story_wardrobe::isJason() ? "Jason" : "Lucia"; }

// Waits while less than `grace` seconds went by since `since` and the ped is there and alive.
void waitOutGrace(const Entity& ped, double since, double grace) {
    while (util::nowSeconds() - since < grace && one_piece::isPedAlive(ped)) scriptWait(kGracePollMs);
}

// Returns false so that a bool routine can tell the player and stop in one return statement.
bool goneMessage(const std::string& pedName) {
    util::notify("%s is gone", pedName.c_str());
    return false;
}

// The key of an outfit piece for this ped's body: its own when made for this body, else the game's for
// its pack, else the game's default; false when the game has none for this body.
bool keyForBody(const Entity& ped, const outfit::OutfitPiece& piece, int body, metaped::ItemKey* key) {
    // The low half of the key is the item hash; the high half goes to the second lookup below as
    // the pack.
    const uint32_t item = static_cast<uint32_t>(piece.key);
    // Bits 4 to 7 of the word hold the body kind: a word of 0x25 gives 2 and is used unchanged
    // only on a body of kind 2. A word of 0 means the piece is known by its hash alone, so this
    // test and the pack lookup are both passed over.
    if (piece.word && static_cast<int>((piece.word >> 4) & 0xF) == body) {
        *key = piece;
        return true;
    }
    if (piece.word && metaped::itemKey(ped, item, key, nullptr, static_cast<uint32_t>(piece.key >> 32))) return true;
    return metaped::itemKey(ped, item, key, nullptr, 0);
}

// Ends Wear Their Look on the player's ped first; the player's ped after it.
Entity endLookOnPlayer(const Entity& ped) {
    // Leaves the ped as it is unless it is the player's, the slot is filled and the slot answers
    // true. After the restore the player's ped is read afresh, because the old handle may no
    // longer be the player.
    const wardrobe::Slots& slots = wardrobe::slots();
    if (!entities::sameEntity(ped, natives::player::playerPed()) || !slots.wearLookOnPlayer ||
        !slots.wearLookOnPlayer())
        return ped;
    if (const auto& restore = peds::slots().restoreLooks) restore(nullptr, true);
    return natives::player::playerPed();
}

}  // namespace

namespace outfit_dressing {

bool dressPed(Entity ped, std::string pedName, outfit::Outfit outfit, std::string label) {
    const char* name = pedName.c_str();
    const char* what = label.c_str();
    if (!one_piece::isPedAlive(ped)) return goneMessage(pedName);
    // Tested before anything on the ped is touched, so an empty outfit leaves it dressed as it
    // was. Unsaveable items don't count, as there is no key to put them on with.
    if (outfit.look < 0 && outfit.pieces.empty() && outfit.exact.empty()) {
        util::notify("%s: %s has nothing in it", name, what);
        return false;
    }
    ped = endLookOnPlayer(ped);
    if (!one_piece::isPedAlive(ped)) return goneMessage(pedName);
    // Has to come before the look goes on, while the ped still wears what it came with.
    dress_records::snapshotLook(ped);
    std::vector<metaped::Component> before, after;
    // The baseline for both waitForChange calls below and for the component counts in the log
    // line.
    metaped::components(ped, &before, nullptr);

    if (outfit.look >= 0) {
        std::string reason;
        // A look that is refused ends the routine before any piece is removed or added. The ped's
        // existence then decides whether the player hears that it is gone or why the look failed.
        const int result = looks::wear(ped, outfit.look, &reason);
        if (result != looks::kDone) {
            util::log("wardrobe: dressing %s in %s: its look %d: %s (%s)", name, what, outfit.look,
                      looks::resultName(result), reason.c_str());
            if (!entities::entityExists(ped)) return goneMessage(pedName);
            util::notify("%s: look %d didn't go on: %s", name, outfit.look, i18n::translate(reason).c_str());
            return false;
        }
        one_piece::waitForChange(ped, before, &after);
        if (!one_piece::isPedAlive(ped)) return goneMessage(pedName);
        // Done while the look alone is on; further down the outfit's own pieces would be mixed in
        // with it.
        ped_looks::learnOwnLook(ped, outfit.look);
    }

    std::vector<metaped::ItemKey> keys;
    int notFound = 0;
    // Read after the look went on, so the keys are chosen for the body the ped has now.
    const int body = metaped::bodyKind(ped);
    for (const outfit::OutfitPiece& piece : outfit.pieces) {
        metaped::ItemKey key;
        if (keyForBody(ped, piece, body, &key))
            keys.push_back(key);
        else
            ++notFound;
    }

    const std::vector<worn::PedPiece> worn = worn::pedPieces(ped, nullptr);
    std::vector<uint32_t> wornItems;
    for (const worn::PedPiece& piece : worn) wornItems.push_back(piece.item);
    // Collects what must not come off: the unsaveable items, the look's pieces the catalog doesn't
    // know, and the outfit's own pieces. Say the look brings A from the catalog and B and C from
    // outside it, the outfit lists C as off and D as a piece: B and D are kept, A and C are open
    // to removal.
    std::vector<uint32_t> keep = outfit.unsaveable;
    if (outfit.look >= 0)
        for (uint32_t item : wornItems)
            if (!holds(outfit.lookPiecesOff, item) && !clothing::findCatalogItem(item)) addOnce(keep, item);
    for (const metaped::ItemKey& key : keys) addOnce(keep, static_cast<uint32_t>(key.key));

    std::vector<uint32_t> categories;
    const bool strip = story_wardrobe::isJasonOrLucia(ped) ||
                       (metaped::componentCategories(ped, &categories, nullptr) && metaped::hasBodyLayers(categories));

    // Hair, and clothing on a body that has nothing under it, stays until the outfit shows that it
    // took its place: taking it off first could leave the ped bald or bare.
    int removed = 0;
    std::vector<worn::PedPiece> leftAlone;
    for (const worn::PedPiece& piece : worn) {
        if (holds(keep, piece.item)) continue;
        // Hair is set aside on any ped, clothing only when the body may not be stripped; all other
        // pieces outside keep come off at once.
        if (metaped::isHairCategory(piece.category) || (metaped::isClothingCategory(piece.category) && !strip))
            leftAlone.push_back(piece);
        else if (metaped::removeItem(ped, piece.item, nullptr))
            ++removed;
    }
    // Gives the removals time to go through before new pieces are applied; skipped when nothing
    // came off.
    if (removed) scriptWait(kRemovedWaitMs);

    std::vector<metaped::ItemKey> toPut;
    // The list of worn items was read before the removals but still holds for these keys: each of
    // them is in keep, so none was taken off in between.
    for (const metaped::ItemKey& key : keys)
        if (!holds(wornItems, static_cast<uint32_t>(key.key))) toPut.push_back(key);
    const size_t alreadyOn = keys.size() - toPut.size();
    std::vector<uint32_t> failed;
    const int applied = toPut.empty() ? 0 : putOnInOneBatch(ped, toPut, &failed);

    if (!leftAlone.empty()) {
        std::vector<metaped::Piece> now;
        metaped::pieces(ped, &now, nullptr);
        for (const worn::PedPiece& aside : leftAlone) {
            // A piece set aside goes only when a kept piece of its category is really on. With old
            // hair H1 and the outfit's H2, H1 is removed once H2 shows up among the worn pieces;
            // if H2 didn't load, H1 stays.
            const bool displaced = std::any_of(now.begin(), now.end(), [&](const metaped::Piece& p) {
                return p.category == aside.category && p.item != aside.item && holds(keep, p.item);
            });
            if (displaced && metaped::removeItem(ped, aside.item, nullptr)) ++removed;
        }
    }

    one_piece::waitForChange(ped, before, &after);
    if (!entities::entityExists(ped)) return goneMessage(pedName);
    std::vector<metaped::Piece> differences;
    // Runs last so that it corrects whatever the look and the batch left different. An outfit
    // without exact pieces passes without the call, leaving differences empty.
    const bool exactOk = outfit.exact.empty() || wearExactPieces(ped, outfit.exact, pedName, &differences);
    if (entities::sameEntity(ped, natives::player::playerPed()))
        if (const auto& learn = wardrobe::slots().learnOwnPieces) learn(ped);

    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    record.lookPutOn = outfit.look;
    // The record starts anew with this outfit: pieces that were already on count as put on, those
    // in failed don't, and those without a key for this body never reached keys.
    record.piecesPutOn.clear();
    for (const metaped::ItemKey& key : keys)
        if (!holds(failed, static_cast<uint32_t>(key.key))) addOnce(record.piecesPutOn, static_cast<uint32_t>(key.key));
    for (const metaped::Piece& piece : outfit.exact)
        if (metaped::isWearableCategory(piece.category)) addOnce(record.piecesPutOn, piece.item);

    util::log("wardrobe: dressed %s in %s: look %d, %d off, %d of %zu pieces on (%zu already on), %zu didn't load, %d "
              "don't fit this body, %zu kept as they couldn't be saved; look %zu -> %zu",
              name, what, outfit.look, removed, applied, toPut.size(), alreadyOn, failed.size(), notFound,
              outfit.unsaveable.size(), before.size(), after.size());
    // With exact pieces the message rests on the 1:1 comparison alone, and the batch's failures go
    // to the log only.
    if (!outfit.exact.empty()) {
        if (exactOk)
            util::notify("%s is wearing %s, exactly as saved", name, what);
        else
            util::notify("%s is wearing %s, except %d piece%s the game wouldn't change (RiriVode.log)", name, what,
                         static_cast<int>(differences.size()), i18n::pluralSuffix(static_cast<long long>(differences.size())));
    } else if (notFound == 0 && failed.empty()) {
        util::notify("%s is wearing %s", name, what);
    } else {
        // The first number leaves out pieces that were already on: of 5 keys with 2 worn and 1
        // that fails to load, the text says 2 pieces on and 1 didn't load.
        util::notify("%s is wearing %s: %d piece%s on, %d don't fit this body, %d didn't load", name, what, applied,
                     i18n::pluralSuffix(applied), notFound, static_cast<int>(failed.size()));
    }
    navigation::refreshPage();
    return true;
}

// Each pass reads the ped again and works only on what still differs. With A and B saved and B and
// C worn, pass 1 puts A on and takes C off. If A didn't take, pass 2 finds it in tried and has
// nothing left to do, so the result is false with A as the difference.
bool wearExactPieces(const Entity& ped, const std::vector<metaped::Piece>& saved, const std::string& pedName,
                     std::vector<metaped::Piece>* differences) {
    const char* name = pedName.c_str();
    std::vector<uint32_t> tried;
    for (int pass = 1; pass <= kExactPasses; ++pass) {
        const std::vector<metaped::Piece> worn = worn::exactPiecesOf(ped);
        // An empty reading ends the passes instead of treating every saved piece as missing. If
        // the reading after the loop is empty too, all saved pieces count as differences.
        if (worn.empty()) break;
        std::vector<metaped::Piece> on, off, stay;
        for (const metaped::Piece& piece : saved) {
            // A missing piece goes to stay when its keyOffset is below 0 or an earlier pass tried
            // it. That list is never put on; it serves the hair test below.
            if (holdsPiece(worn, piece.item)) continue;
            (piece.keyOffset < 0 || holds(tried, piece.item) ? stay : on).push_back(piece);
        }
        for (const metaped::Piece& piece : worn) {
            if (holdsPiece(saved, piece.item)) continue;
            // A saved hairstyle that can't go on keeps the hair that is there.
            const bool hairKept = metaped::isHairCategory(piece.category) &&
                                  std::any_of(stay.begin(), stay.end(),
                                              [&](const metaped::Piece& s) { return s.category == piece.category; });
            // Body pieces, and items that neither the category nor the catalog shows to be
            // wearable, are left on the ped. They still count as differences at the end when they
            // aren't saved.
            const bool unknown = !metaped::isWearableCategory(piece.category) && !clothing::findCatalogItem(piece.item);
            (metaped::isBodyCategory(piece.category) || unknown || hairKept ? stay : off).push_back(piece);
        }
        if (on.empty() && off.empty()) break;
        util::log("wardrobe: %s, 1:1 (pass %d): off %s; on %s", name, pass, worn::piecesText(off).c_str(),
                  worn::piecesText(on).c_str());
        std::vector<metaped::ItemKey> keys;
        for (const metaped::Piece& piece : on) {
            keys.push_back(metaped::ItemKey{piece.key, piece.keyWord, piece.keyBody});
            tried.push_back(piece.item);
        }
        // New pieces go on before old ones come off, so a replacement is in place when its
        // predecessor goes. Failures aren't collected, since the next reading shows them.
        if (!keys.empty()) putOnInOneBatch(ped, keys, nullptr);
        for (const metaped::Piece& piece : off) metaped::removeItem(ped, piece.item, nullptr);
        scriptWait(kExactPassWaitMs);
    }
    const std::vector<metaped::Piece> worn = worn::exactPiecesOf(ped);
    std::vector<metaped::Piece> differ;
    for (const metaped::Piece& piece : saved)
        if (!holdsPiece(worn, piece.item)) differ.push_back(piece);
    for (const metaped::Piece& piece : worn)
        if (!holdsPiece(saved, piece.item)) differ.push_back(piece);
    if (differ.empty())
        util::log("wardrobe: %s wears exactly the saved %zu pieces", name, saved.size());
    else
        util::log("wardrobe: %s differs from the saved outfit in %zu piece%s: %s", name, differ.size(),
                  plural(differ.size()), worn::piecesText(differ).c_str());
    // Taken before the move below, which empties differ.
    const bool same = differ.empty();
    if (differences) *differences = std::move(differ);
    return same;
}

OneBuildResult dressInOneBuild(const Entity& ped, const std::vector<uint32_t>& items,
                               const std::vector<uint32_t>& byHandItems) {
    OneBuildResult result;
    std::vector<uint32_t> wanted;
    // Zero, body items, items outside the catalog and repeats are dropped here, so the counts in
    // the result refer to this shorter list and not to what the caller passed.
    for (uint32_t item : items)
        if (item && !clothing::isBodyItem(item) && clothing::findCatalogItem(item)) addOnce(wanted, item);
    if (wanted.empty() || !one_piece::isPedAlive(ped) || !metaped::dressingAvailable(nullptr)) return result;
    const double t0 = util::nowSeconds();
    std::vector<metaped::Component> before, after;
    metaped::components(ped, &before, nullptr);
    // Has to be read before the build: an item that was worn and is gone afterwards gets put on by
    // hand even if the caller didn't ask for that.
    const std::vector<uint32_t> prevItems = worn::wornItems(ped);
    story_override::clearOutfitOverride();
    std::string reason;
    // A refusal returns with built at 0, and neither the build time nor the dress record has
    // changed by then.
    if (!metaped::dress(ped, wanted, &reason)) {
        util::log("wardrobe: one build for %s refused: %s", whose(), reason.c_str());
        return result;
    }
    result.built = 1;
    state.lastBuildTime = util::nowSeconds();
    dress_records::forgetRecordedLook(ped);
    one_piece::waitForChange(ped, before, &after);
    const std::vector<uint32_t> nowItems = worn::wornItems(ped);
    dress_records::pedDressRecord(ped).piecesPutOn.clear();

    std::vector<uint32_t> toHand;
    // Sorts each wanted item into exactly one list. If A is worn now, B is in byHandItems and C is
    // in neither list and wasn't worn before, A counts as taken, B goes to hand and C is left out.
    for (uint32_t item : wanted) {
        if (holds(nowItems, item))
            result.taken.push_back(item);
        else if (holds(byHandItems, item) || holds(prevItems, item))
            toHand.push_back(item);
        else
            result.leftOut.push_back(item);
    }
    if (!toHand.empty()) {
        // The build may go on changing the ped after it was accepted, and a piece put on too early
        // could be lost to it; hence the grace first and the settled look second.
        waitOutGrace(ped, state.lastBuildTime, kBuildGrace);
        waitForSettledLook(ped, kSettleSamples);
        const std::string name = story_wardrobe::characterName();
        for (int round = 0; round < kByHandRounds && !toHand.empty(); ++round) {
            // A piece counts as by hand only while it is seen on the ped. One that went on and
            // vanished is erased from byHand below, which makes the second round try it again;
            // what is missing after the last round becomes notOn.
            for (uint32_t item : toHand)
                if (!holds(result.byHand, item) &&
                    one_piece::putPieceOn(ped, name, item, clothing::itemLabel(item), true, 0))
                    result.byHand.push_back(item);
            scriptWait(kByHandRoundWaitMs);
            const std::vector<uint32_t> worn = worn::wornItems(ped);
            std::vector<uint32_t> missing;
            for (uint32_t item : toHand)
                if (!holds(worn, item)) missing.push_back(item);
            std::erase_if(result.byHand, [&](uint32_t item) { return holds(missing, item); });
            toHand = missing;
        }
        result.notOn = toHand;
    }
    std::vector<uint32_t>& putOn = dress_records::pedDressRecord(ped).piecesPutOn;
    // Records the by-hand items the build itself took as well; only those still missing are left
    // out.
    for (uint32_t item : byHandItems)
        if (!holds(result.notOn, item)) addOnce(putOn, item);
    result.seconds = util::nowSeconds() - t0;
    util::log("wardrobe: %s in one build: %zu pieces, %zu taken by the build, %zu put on by hand after it, %zu didn't "
              "go on, %zu wardrobe piece%s left out by the game, %.1f s",
              whose(), wanted.size(), result.taken.size(), result.byHand.size(), result.notOn.size(),
              result.leftOut.size(), plural(result.leftOut.size()), result.seconds);
    return result;
}

LiveLookResult reputLiveLookPieces(const Entity& ped, const std::vector<uint32_t>& keep, const std::string& pedName,
                                   double buildTime) {
    LiveLookResult result;
    // With nothing to keep and no live pieces in the story, the routine only waits for the ped to
    // calm down, with the shorter grace, and returns an empty result.
    const bool noLive = keep.empty() && story_wardrobe::storyLivePieces().empty();
    if (buildTime > 0) waitOutGrace(ped, buildTime, noLive ? kNoLiveGrace : kBuildGrace);
    waitForSettledLook(ped, kSettleSamples);
    if (noLive) return result;
    for (const story_wardrobe::LivePiece& live : story_wardrobe::storyLivePieces())
        if (!holds(keep, live.item) &&
            undressing::takePieceOff(ped, pedName, live.item, live.category, clothing::itemLabel(live.item), true))
            ++result.takenOff;
    // Decides how long a complete look is watched. With nothing to keep the deadline has already
    // passed; after a build the look must hold for 1.5 s; without a build one complete reading is
    // enough.
    double deadline = keep.empty() ? 0 : buildTime > 0 ? util::nowSeconds() + kReputWatch : util::nowSeconds();
    std::vector<uint32_t> putBack;
    for (;;) {
        result.missing.clear();
        // For a ped that is dead or gone every kept piece is reported as missing, whatever the
        // last reading said.
        if (!one_piece::isPedAlive(ped)) {
            for (uint32_t item : keep) addOnce(result.missing, item);
            break;
        }
        const std::vector<uint32_t> worn = worn::wornItems(ped);
        for (uint32_t item : keep)
            if (!holds(worn, item)) addOnce(result.missing, item);
        // Complete but still inside the watch: read again every 150 ms, as a piece may drop off
        // late. One lost 1 s after round 1 starts round 2, which sets a new 1.5 s deadline.
        if (result.missing.empty()) {
            if (util::nowSeconds() >= deadline) break;
            scriptWait(kSettleSampleMs);
            continue;
        }
        // Tested after the reading, so missing holds what the third round failed to keep on.
        if (result.rounds == kReputRounds) break;
        if (result.rounds != 0)
            util::log("wardrobe: %zu live-look piece%s gone again after round %u: putting %s back",
                      result.missing.size(), plural(result.missing.size()), result.rounds,
                      result.missing.size() == 1 ? "it" : "them");
        ++result.rounds;
        // A piece put back in two rounds is counted once.
        for (uint32_t item : result.missing)
            if (one_piece::putPieceOn(ped, pedName, item, clothing::itemLabel(item), true, 0)) addOnce(putBack, item);
        waitForSettledLook(ped, kSettleSamples);
        deadline = util::nowSeconds() + kReputWatch;
    }
    result.putBack = static_cast<uint32_t>(putBack.size());
    return result;
}

bool waitForSettledLook(const Entity& ped, int maxSamples) {
    std::vector<metaped::Component> previous, sample;
    if (!metaped::components(ped, &previous, nullptr)) return false;
    int run = 0;
    for (int samples = 0; samples < maxSamples; ++samples) {
        scriptWait(kSettleSampleMs);
        if (!entities::entityExists(ped) || !metaped::components(ped, &sample, nullptr)) return false;
        // Each sample is compared with the one just before it, so any change starts the run over.
        // If the third sample differs and the rest are equal, the seventh ends the wait, after
        // about 1050 ms.
        run = metaped::componentsDiffer(sample, previous) ? 0 : run + 1;
        previous = sample;
        if (run >= kSettledRun) return true;
    }
    return false;
}

int putOnInOneBatch(const Entity& ped, std::vector<metaped::ItemKey> keys, std::vector<uint32_t>* failed) {
    // Works on the routine's own copy, and before loading, so that loading and applying use the
    // same key.
    for (metaped::ItemKey& key : keys) key.word = one_piece::normaliseKey(key.word);
    const double timeout = keys.size() >= 2 ? one_piece::kBatchTimeout : one_piece::kOnePieceTimeout;
    const std::vector<uint8_t> loaded = one_piece::loadPieces(keys, timeout, ped, nullptr);
    int applied = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Once the ped is gone the remaining keys are neither applied nor failed, so the two
        // counts can add up to less than the keys passed in.
        if (!entities::entityExists(ped)) break;
        if (loaded[i] && metaped::applyItem(ped, keys[i])) {
            ++applied;
            // Yields to the game between two pieces.
            scriptWait(0);
        } else if (failed) {
            failed->push_back(static_cast<uint32_t>(keys[i].key));
        }
    }
    return applied;
}

double lastBuildTime() { return state.lastBuildTime; }

void resetState() { state = State{}; }

}  // namespace outfit_dressing
