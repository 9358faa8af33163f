/*
 * Changes what a story character wears, one piece at a time or afresh from the worn marks of the
 * wardrobe. A request is checked and queued, and the job first tries to finish through one live
 * build; if that isn't possible it sets the marks and hands the lists of changed items to
 * dressInPlace, which makes the ped match. Redressing goes through the same dressInPlace with
 * empty lists. Results come back as a DressCode, while the failure reason and the time of the last
 * dress sit in one shared state, so a caller reads them before the next dressing overwrites them.
 */
#include "wardrobe/story_dressing.h"

#include <algorithm>
#include <utility>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/natives/player.h"
#include "game/script_tasks.h"
#include "game/story.h"
#include "ui/navigation.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/dress_rules.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/service.h"
#include "wardrobe/story_override.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/worn.h"

namespace story_dressing {

namespace {

// The set of refused items grows until resetState, and the paths that put a piece on ask it before
// they ask the game. A lastDressTime of 0 means the dress sequence hasn't run since the value was
// cleared, which the piece job uses to tell a mere removal from a full dress.
struct State {
    std::set<uint32_t> itemsTriedToGive;
    std::string dressError;
    double lastDressTime = 0;
};
State state;

constexpr int kMarkReads = 30;
constexpr DWORD kMarkReadMs = 50;
// The first read follows a wait of 0 and the other 19 wait 50 ms each, so a refused item costs
// about 950 ms before ensureInWardrobe gives up.
constexpr int kGiveReads = 20;
constexpr DWORD kGiveReadMs = 50;
// Looks happen about 0, 150, 300, 450, 600 and 750 ms after the removal. The second removal falls
// on the fourth look, at 450 ms, which leaves two more looks to see whether it held.
constexpr int kTakeOffLooks = 6;
constexpr DWORD kTakeOffLookMs = 150;
constexpr int kTakeOffAgainAt = 4;

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

const char* whose() { return story_wardrobe::isJason() ? "Jason" : "Lucia"; }

uint32_t currentCharacter() { return story_wardrobe::isJason() ? story_wardrobe::kJason : story_wardrobe::kLucia; }

// An item without an entry counts as not worn, so markAndWait(item, false) also ends when the
// entry has gone from the wardrobe altogether.
bool entryWorn(uint32_t item) {
    const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(item);
    return entry && entry->worn;
}

// Marks the item's entry as asked and reads the wardrobe again until it says so or 1.5 s went by;
// going on without the mark is allowed (the final message tells how the wardrobe reads).
void markAndWait(uint32_t item, bool worn) {
    const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(item);
    if (!entry) return;
    // The handle is copied out here so that nothing below leans on the entry pointer once the loop
    // reads the wardrobe again.
    const story_wardrobe::Handle handle = entry->handle;
    story_wardrobe::setWornInWardrobe(story_wardrobe::cache().wardrobe.inventory, &handle, worn, 0);
    for (int read = 0; read < kMarkReads; ++read) {
        scriptWait(kMarkReadMs);
        story_wardrobe::readStoryWardrobe();
        if (entryWorn(item) == worn) return;
    }
}

// Only a piece being put on displaces another: the same dressing category, or a slot it clears that
// the other occupies.
bool displaces(uint32_t item, uint32_t piece) {
    const clothing::CatalogItem* a = clothing::findCatalogItem(item);
    const clothing::CatalogItem* b = clothing::findCatalogItem(piece);
    if (!a || !b) return false;
    if (a->dressCategory == b->dressCategory) return true;
    // The upper 32 bits of a mask are the slots the piece clears, the lower 32 the slots it
    // occupies. With 0x0000000400000001 for item and 0x0000000000000004 for piece, 4 & 4 is not
    // zero and piece is displaced. Asked the other way round the upper half is 0, so the test
    // isn't symmetric and the argument order matters.
    return ((dress_rules::slotMasks(item) >> 32) & (dress_rules::slotMasks(piece) & 0xFFFFFFFFULL)) != 0;
}

void endStayUndressed(const char* reason) { undressing::stayUndressedOff(story_wardrobe::wardrobePed(), reason); }

// The ped wears a wearable piece the catalog doesn't know outside the item's own categories: one run
// of the dress sequence couldn't give it back.
bool wearsWhatABuildLoses(const Entity& ped, const std::vector<uint32_t>& words) {
    // words holds the new item's own MetaPed categories. A piece in one of those is excused,
    // because the new item takes its place anyway and losing it does no harm.
    for (const worn::PedPiece& piece : worn::pedPieces(ped, nullptr)) {
        const bool wearable = metaped::isWearableCategory(piece.category) || metaped::isHairCategory(piece.category);
        if (wearable && !clothing::findCatalogItem(piece.item) && !metaped::isBodyCategory(piece.category) &&
            !holds(words, piece.category))
            return true;
    }
    return false;
}

// Done ends the piece job, with nothing left for it to do. WardrobePath sends it on to the worn
// marks and dressInPlace.
enum class PutOn { Done, WardrobePath };

// *displaced: the wardrobe items the piece took off, for the wardrobe path to take off in place.
PutOn putOnLive(const Entity& ped, uint32_t item, const std::string& label, std::vector<uint32_t>* displaced) {
    // An item refused earlier skips ensureInWardrobe through the short circuit, so the player
    // doesn't wait out the whole polling time again for each try.
    const bool refused = state.itemsTriedToGive.count(item) != 0 || !ensureInWardrobe(item);
    if (refused) {
        state.itemsTriedToGive.insert(item);
        util::log("wardrobe: the game wouldn't add %08X to %s's wardrobe: it goes on as a live piece", item, whose());
    }
    *displaced = dress_rules::takeOffConflicting(item);
    // The marks have just changed, so the cache is read again before entryWorn is asked; otherwise
    // the decision to mark would rest on the old reading.
    story_wardrobe::readStoryWardrobe();
    if (!refused && story_wardrobe::findWardrobeEntry(item) && !entryWorn(item)) markAndWait(item, true);
    // items is the full set the ped should wear after the build, and byHand the part of it that
    // has no wardrobe entry. A piece the ped wears now and that appears in neither list nor among
    // the displaced ones would be lost.
    std::vector<uint32_t> items, byHand;
    for (const worn::PedPiece& piece : worn::pedPieces(ped, nullptr)) {
        // *displaced covers the conflicts among wardrobe items, while displaces() also catches
        // live pieces the wardrobe doesn't list. The item itself is skipped here because it is
        // added once after the loop.
        if (!clothing::findCatalogItem(piece.item) || clothing::isBodyItem(piece.item) || piece.item == item ||
            holds(*displaced, piece.item) || displaces(item, piece.item))
            continue;
        items.push_back(piece.item);
        if (!story_wardrobe::findWardrobeEntry(piece.item)) byHand.push_back(piece.item);
    }
    items.push_back(item);
    if (refused) byHand.push_back(item);
    const auto& dressInOneBuild = wardrobe::slots().dressInOneBuild;
    const wardrobe::OneBuild r = dressInOneBuild ? dressInOneBuild(ped, items, byHand) : wardrobe::OneBuild{};
    const std::string name = story_wardrobe::characterName();
    if (r.built) {
        bool failed = holds(r.notOn, item);
        // An item the build left out gets a second chance on its own, and the outcome of that try
        // replaces the verdict taken from notOn.
        if (holds(r.leftOut, item)) failed = !one_piece::putPieceOn(ped, name, item, label, true, 0);
        const auto& learnOwnPieces = wardrobe::slots().learnOwnPieces;
        if (learnOwnPieces && entities::sameEntity(natives::player::playerPed(), ped)) learnOwnPieces(ped);
        if (failed)
            util::notify("%s: %s didn't go on. Try again", name.c_str(), label.c_str());
        else
            util::notify("%s: %s", name.c_str(), label.c_str());
        navigation::refreshPage();
        return PutOn::Done;
    }
    // No build was made. An accepted item already has its entry, so the slower path can dress from
    // the marks; a refused one has no entry to mark and must go on live.
    if (!refused) return PutOn::WardrobePath;
    putOnAsLivePiece(item, label);
    return PutOn::Done;
}

// Putting on, up to the wardrobe path: the live path when it is open, else a piece the game won't
// take goes on live. *displaced as putOnLive leaves it.
PutOn putOnFirst(uint32_t item, const std::string& label, std::vector<uint32_t>* displaced) {
    const Entity ped = story_wardrobe::storyCharacterPed();
    // The build replaces what the ped wears, so one failing condition is enough to close this
    // path. A recorded look or a piece unknown to the catalog, for instance, couldn't be given
    // back from the item list.
    const bool open = one_piece::isPedAlive(ped) && metaped::dressingAvailable(nullptr) && !undressing::keptUndressed(ped) &&
                      !story_wardrobe::wearsRecordedLook(ped, dress_records::lookPutOn(ped)) &&
                      !wearsWhatABuildLoses(ped, dress_rules::metapedCategoriesOf(item));
    if (open) return putOnLive(ped, item, label, displaced);
    // With the live path closed, the item needs a wardrobe entry for the dress sequence to draw
    // on. Without one it goes on as a live piece and the job ends here.
    if (state.itemsTriedToGive.count(item) || !ensureInWardrobe(item)) {
        state.itemsTriedToGive.insert(item);
        putOnAsLivePiece(item, label);
        return PutOn::Done;
    }
    return PutOn::WardrobePath;
}

}  // namespace

void queueStoryPiece(uint32_t item, std::string label, bool on) {
    if (clothing::isBodyItem(item)) {
        util::notify("That's the body: it stays");
        return;
    }
    // The refusal comes before Stay Undressed is ended, so a request that is turned down leaves
    // that mode as it was.
    if (story_wardrobe::refuseWhileLookOn()) return;
    if (on) endStayUndressed("you put something on");
    const clothing::CatalogItem* row = clothing::findCatalogItem(item);
    if (!on && row) {
        const clothing::Category* category = clothing::categoryAt(row->category);
        // A hair or body piece with no MetaPed category gives takeOffInPlace nothing to remove, so
        // the request is turned down here and the player is told to replace the piece instead.
        if (category && category->group == clothing::kHairAndBodyGroup && dress_rules::metapedCategoriesOf(item).empty()) {
            const bool mens = story_wardrobe::cache().isJason != 0;
            util::notify("%s stays on: the game keeps %s. Put another one on instead", label.c_str(),
                         util::toLower(clothing::categoryLabel(row->category, mens)).c_str());
            return;
        }
    }
    const std::string name = on ? util::format("Wearing %s", label.c_str()) : util::format("Taking off %s", label.c_str());
    // item, label and on are captured by value because the job runs after this function has
    // returned.
    jobs::queue(name.c_str(), [item, label, on]() { storyPieceJob(item, label, on); });
}

void storyPieceJob(uint32_t item, std::string label, bool on) {
    if (!story_wardrobe::readStoryWardrobe()) {
        util::notify("Wardrobe unavailable: %s", i18n::translate(story_wardrobe::cache().readError).c_str());
        return;
    }
    // The live pieces are collected before anything changes, since a dress from the wardrobe can
    // take them off and they are put back from this list. When a piece goes on, those it displaces
    // are left out; when one comes off, all of them are kept.
    std::vector<uint32_t> keep;
    for (const story_wardrobe::LivePiece& live : story_wardrobe::storyLivePieces())
        if (!on || !displaces(item, live.item)) keep.push_back(live.item);
    const std::string name = story_wardrobe::characterName();
    std::vector<uint32_t> onList, offList;
    if (on) {
        // What the live path already unmarked no longer reads worn here: it is taken off in place too.
        if (putOnFirst(item, label, &offList) == PutOn::Done) return;
        // The two lists are merged without duplicates: if the live path took off A and this call
        // returns A and B, offList ends as A, B.
        for (uint32_t taken : dress_rules::takeOffConflicting(item))
            if (!holds(offList, taken)) offList.push_back(taken);
        story_wardrobe::readStoryWardrobe();
        if (!story_wardrobe::findWardrobeEntry(item)) {
            util::notify("%s: %s left the wardrobe", name.c_str(), label.c_str());
            return;
        }
        if (!entryWorn(item)) markAndWait(item, true);
        onList.push_back(item);
    } else {
        if (!entryWorn(item)) {
            util::notify("%s isn't wearing %s", name.c_str(), label.c_str());
            return;
        }
        // The mark is changed before dressing, because dressInPlace builds its list from the
        // entries that read worn. Should the mark be late, the item is still kept out of that list
        // by being in offList.
        markAndWait(item, false);
        offList.push_back(item);
    }
    // Clearing the time first means a value above 0 after dressInPlace can't stem from an earlier
    // dressing. A removal that needed no dress sequence leaves it at 0, and then the live pieces
    // aren't touched.
    state.lastDressTime = 0;
    const int32_t code = dressInPlace(false, onList, offList);
    // A rebuild doesn't go through the line that stamps lastDressTime, so the present time stands
    // in for it.
    const double t = code == kRebuilt ? util::nowSeconds() : state.lastDressTime;
    // The ped is asked for after the dressing, so the pieces go onto the one that stands there
    // now, also when a rebuild took place.
    const Entity ped = story_wardrobe::storyCharacterPed();
    if (t > 0 && (code == kDressedInPlace || code == kRebuilt) && one_piece::isPedAlive(ped) &&
        (!keep.empty() || !story_wardrobe::storyLivePieces().empty())) {
        const auto& reput = wardrobe::slots().reputLiveLookPieces;
        // Without the slot, all of keep counts as missing, so with three live pieces the log reads
        // 0 of 3 kept.
        const wardrobe::Reput r = reput ? reput(ped, keep, name, t) : wardrobe::Reput{keep, 0};
        if (!keep.empty())
            util::log("wardrobe: %s kept on the live look over the change: %zu of %zu (%d put back)", whose(),
                      keep.size() - r.missing.size(), keep.size(), r.putBack);
    }
    const bool inWardrobe = entryWorn(item);
    if (on && !inWardrobe && (code == kDressedInPlace || code == kRebuilt))
        util::log("wardrobe: %s shows, but the game didn't mark it worn in the wardrobe", label.c_str());
    util::notify("%s", resultText(code, on, inWardrobe, name, label, state.dressError).c_str());
    navigation::refreshPage();
}

std::string resultText(int32_t code, bool on, bool inWardrobe, const std::string& name, const std::string& label,
                       const std::string& error) {
    const char* n = name.c_str();
    const char* l = label.c_str();
    switch (code) {
    case kDressFailed: {
        const std::string where = inWardrobe ? i18n::translate("is on in") : i18n::translate("is off in");
        return util::format("%s: %s %s the wardrobe, but it couldn't be shown: %s", n, l, where.c_str(),
                            i18n::translate(error).c_str());
    }
    case kStayUndressed:
        return inWardrobe ? util::format("%s: %s is on in the wardrobe (Stay Undressed is on)", n, l)
                          : util::format("%s: %s is off in the wardrobe (Stay Undressed is on)", n, l);
    case kNotThere:
        return inWardrobe ? util::format("%s: %s is on in the wardrobe; worn the next time %s appears", n, l, n)
                          : util::format("%s: %s is off in the wardrobe; worn the next time %s appears", n, l, n);
    // Covers a dress in place and a rebuild alike. When taking off, the mark has the last word:
    // code 1 with inWardrobe still true gives "can't go without", and with inWardrobe false it
    // gives "took off".
    default:
        if (on) return util::format("%s: %s", n, l);
        return inWardrobe ? util::format("%s can't go without %s (that slot stays filled)", n, l)
                          : util::format("%s took off %s", n, l);
    }
}

void wearStoryItem(uint32_t item) {
    const clothing::CatalogItem* row = clothing::findCatalogItem(item);
    queueStoryPiece(item, row ? clothing::catalogLabel(*row) : util::format("%08X", item), true);
}

bool ensureInWardrobe(uint32_t item) {
    if (story_wardrobe::findWardrobeEntry(item)) return true;
    std::string error;
    // The result of the give task is merely logged. What decides is whether the entry shows up in
    // a later reading, because the wardrobe can lag behind the task.
    const bool given = script_tasks::giveItem(story_wardrobe::wardrobePed(), item, 1, &error);
    for (int read = 0; read < kGiveReads; ++read) {
        scriptWait(read == 0 ? 0 : kGiveReadMs);
        story_wardrobe::readStoryWardrobe();
        if (story_wardrobe::findWardrobeEntry(item)) return true;
    }
    util::log("wardrobe: give %08X -> %d %s", item, given ? 1 : 0, error.c_str());
    return false;
}

void putOnAsLivePiece(uint32_t item, std::string label) {
    const Entity ped = story_wardrobe::wardrobePed();
    util::log("wardrobe: the game wouldn't add %08X to %s's wardrobe: putting it on the live look", item, whose());
    // Conflicting wardrobe pieces come off first, so the live piece doesn't share a slot with
    // something still marked worn.
    dress_rules::takeOffConflicting(item);
    story_wardrobe::readStoryWardrobe();
    one_piece::putPieceOn(ped, story_wardrobe::characterName(), item, label, false, 0);
}

// Works by category, not by item. An item with categories A and B of which the ped shows only B
// has B removed and isn't counted as missed; it is missed when none of its categories is there. If
// the ped's categories can't be read, everything counts as missed, which makes dressInPlace dress
// from the wardrobe.
std::vector<uint32_t> takeOffInPlace(const Entity& ped, const std::vector<uint32_t>& items, bool* missed) {
    *missed = false;
    std::vector<uint32_t> removed;
    if (items.empty()) return removed;
    std::vector<uint32_t> present;
    if (!metaped::componentCategories(ped, &present, nullptr)) {
        *missed = true;
        return removed;
    }
    for (uint32_t item : items) {
        bool found = false;
        for (uint32_t hash : dress_rules::metapedCategoriesOf(item)) {
            if (!holds(present, hash)) continue;
            found = true;
            if (!holds(removed, hash)) removed.push_back(hash);
        }
        if (!found) *missed = true;
    }
    if (removed.empty()) return removed;
    if (!metaped::removeCategories(ped, removed, nullptr)) return {};
    // A removed category can come back after the call, so the ped is looked at several times and
    // the loop ends at the first look that finds none of them.
    for (int look = 0; look < kTakeOffLooks; ++look) {
        scriptWait(look == 0 ? 0 : kTakeOffLookMs);
        if (!metaped::componentCategories(ped, &present, nullptr)) break;
        std::vector<uint32_t> back;
        for (uint32_t hash : removed)
            if (holds(present, hash)) back.push_back(hash);
        if (back.empty()) break;
        if (look + 1 == kTakeOffAgainAt) metaped::removeCategories(ped, back, nullptr);
    }
    util::log("wardrobe: took off in place [%s]", metaped::formatCategories(removed).c_str());
    return removed;
}

// Three uses meet here. Items in off alone come off by category, and that is enough if all were
// found. Items in on, or an item in off that wasn't found, need the full dress sequence. Two empty
// lists mean a complete redress from the marks.
int32_t dressInPlace(bool keepOverride, const std::vector<uint32_t>& on, const std::vector<uint32_t>& off) {
    if (!keepOverride) story_override::clearOutfitOverride();
    // Every failure leaves its own reason: the messages show it, never one of an earlier dressing.
    if (!story_wardrobe::readStoryWardrobe()) {
        state.dressError = story_wardrobe::cache().readError;
        return kDressFailed;
    }
    const Entity ped = story_wardrobe::storyCharacterPed();
    // The marks are already changed at this point and stay so; only the ped is left as it is, and
    // the caller's message says so.
    if (undressing::keptUndressed(ped)) return kStayUndressed;
    if (!entities::entityExists(ped)) return kNotThere;
    std::string error;
    if (!metaped::available(&error)) {
        util::log("wardrobe: no live dressing (%s): respawning", error.c_str());
        // Without live dressing the character is rebuilt as a whole, which needs no lists because
        // the marks already say what to wear.
        const bool rebuilt = story::wardrobeRebuild(currentCharacter());
        story_wardrobe::readStoryWardrobe();
        if (!rebuilt) state.dressError = error;
        return rebuilt ? kRebuilt : kDressFailed;
    }
    bool missed = false;
    takeOffInPlace(ped, off, &missed);
    const bool clothingOn = std::any_of(on.begin(), on.end(), clothing::isClothingItem);
    // A pure removal is finished here without a dress sequence, so lastDressTime stays untouched
    // and live pieces aren't disturbed.
    if (on.empty() && !off.empty() && !missed) return kDressedInPlace;
    bool clothingOff = false;
    if (missed) {
        clothingOff = std::any_of(off.begin(), off.end(), clothing::isClothingItem);
        util::log("wardrobe: a piece that came off wasn't found on the character by category: dressing from the "
                  "wardrobe%s",
                  clothingOff ? ", clothes off first" : "");
    }
    // The items of on come first, then the worn entries, without body items, duplicates and what
    // is coming off. With on = A, worn = A, B, C and off = C the list is A, B.
    std::vector<uint32_t> list = on;
    for (const story_wardrobe::WardrobeEntry& entry : story_wardrobe::cache().wardrobe.entries)
        if (entry.worn && !clothing::isBodyItem(entry.item) && !holds(list, entry.item) && !holds(off, entry.item))
            list.push_back(entry.item);
    state.dressError.clear();
    // The snapshot is taken after the removal by category and before the strip below, so
    // waitForChange measures the strip and the dress, not the pieces already gone.
    std::vector<metaped::Component> before;
    if (!metaped::components(ped, &before, &error)) {
        state.dressError = error;
        return kDressFailed;
    }
    if (clothingOff) {
        const metaped::StripPlan plan = metaped::planStrip(metaped::categoryHashes(before), true);
        if (!plan.toRemove.empty() && !metaped::removeCategories(ped, plan.toRemove, &error)) {
            state.dressError = error;
            return kDressFailed;
        }
        scriptWait(0);
    }
    // With nothing left to wear, the strip above was the whole job if clothes were coming off.
    // Otherwise there is nothing to dress from, and that is a failure with its own reason.
    if (list.empty()) {
        if (clothingOff) return kDressedInPlace;
        state.dressError = "nothing is worn in the wardrobe";
        return kDressFailed;
    }
    if (!metaped::dress(ped, list, &error)) {
        util::log("wardrobe: dress %s: %s", whose(), error.c_str());
        state.dressError = error;
        return kDressFailed;
    }
    state.lastDressTime = util::nowSeconds();
    // The ped now wears its wardrobe, so a look recorded for it no longer describes it and would
    // mislead later checks.
    dress_records::forgetRecordedLook(ped);
    std::vector<metaped::Component> after;
    const bool changed = one_piece::waitForChange(ped, before, &after);
    const int clothingBefore = metaped::removableCount(metaped::categoryHashes(before));
    const int clothingAfter = metaped::removableCount(metaped::categoryHashes(after));
    bool ok = true;
    // Clothes that went on, or were stripped to get one piece off, must show as a change. A
    // complete redress may find the ped already right, so unchanged with 5 removable pieces passes
    // and unchanged with 0 fails. In the remaining cases, such as a piece that isn't clothing, no
    // change is accepted too.
    if (clothingOn || (on.empty() && clothingOff))
        ok = changed;
    else if (on.empty() && off.empty())
        ok = changed || clothingAfter > 0;
    util::log("wardrobe: dress %s in place: %zu piece%s, %zu on, %zu off, clothing %d -> %d, %s, %s", whose(),
              list.size(), list.size() == 1 ? "" : "s", on.size(), off.size(), clothingBefore, clothingAfter,
              changed ? "changed" : "unchanged", ok ? "ok" : "FAILED");
    if (!ok) {
        state.dressError = "the game's dressing changed nothing";
        return kDressFailed;
    }
    return kDressedInPlace;
}

bool redressStoryCharacter(bool keepOverride) {
    const std::string name = story_wardrobe::storyNameOf(natives::player::playerPed());
    if (name != "Jason" && name != "Lucia") return false;
    int& fixed = story_wardrobe::fixedCharacter();
    const int saved = fixed;
    // The fixed character is a shared value held by reference. It is pinned to the player's
    // character for the length of the dress and put back right after, so later wardrobe calls see
    // the earlier choice.
    fixed = name == "Jason" ? 1 : 2;
    const int32_t code = dressInPlace(keepOverride, {}, {});
    fixed = saved;
    return code == kDressedInPlace || code == kRebuilt;
}

void putStoryClothesBack() {
    if (story_wardrobe::refuseWhileLookOn()) return;
    endStayUndressed("you asked for the clothes back");
    const std::string name = story_wardrobe::storyNameOf(natives::player::playerPed());
    if (name != "Jason" && name != "Lucia") {
        util::notify("%s isn't a story character: pick the model again in Model Changer to dress it", name.c_str());
        return;
    }
    // The character is settled at the time of the request, so the job dresses that one even if the
    // player has switched before it runs.
    const int character = name == "Jason" ? 1 : 2;
    jobs::queue(i18n::translate("Putting clothes back").c_str(), [character, name]() {
        int& fixed = story_wardrobe::fixedCharacter();
        const int saved = fixed;
        fixed = character;
        const int32_t code = dressInPlace(true, {}, {});
        fixed = saved;
        // Stay Undressed and a character who isn't there don't count as failures here, unlike in
        // redressStoryCharacter, which accepts just the codes for dressed in place and rebuilt.
        if (code != kDressFailed)
            util::notify("%s is dressed again", name.c_str());
        else
            util::notify("%s: couldn't dress the character: %s", name.c_str(), i18n::translate(state.dressError).c_str());
        navigation::refreshPage();
    });
}

// This is a reference into the shared state, so its text changes with the next failure; copy it to
// keep it.
const std::string& dressError() { return state.dressError; }
double lastDressTime() { return state.lastDressTime; }
const std::set<uint32_t>& itemsTriedToGive() { return state.itemsTriedToGive; }
void rememberRefusedItem(uint32_t item) { state.itemsTriedToGive.insert(item); }
// Lets an outfit job put its own reason where dressInPlace leaves one, so a single read of
// dressError() serves both.
void setDressError(std::string error) { state.dressError = std::move(error); }
void clearLastDressTime() { state.lastDressTime = 0; }

void resetState() { state = State{}; }

}  // namespace story_dressing
