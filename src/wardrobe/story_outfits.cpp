/*
 * Saves, deletes and wears whole outfits of the story characters, kept as comma-separated text in
 * outfits.ini, and builds the menu pages for them. Picking an outfit queues a job under a ticket,
 * and a job whose ticket is no longer the newest does nothing. The job parses the text into
 * Entries, brings the wardrobe's worn marks in line, then either finishes in one build or shows
 * the outfit step by step and puts live pieces, another character's look and exact pieces on top.
 * The change count and dress time travel through these steps to choose the closing message; the
 * failure reason is read from story_dressing.
 */
#include "wardrobe/story_outfits.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/models.h"
#include "game/natives/player.h"
#include "game/story.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "wardrobe/becoming.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/outfit.h"
#include "wardrobe/outfit_dressing.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/ped_looks.h"
#include "wardrobe/service.h"
#include "wardrobe/story_dressing.h"
#include "wardrobe/story_override.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"
#include "wardrobe/worn.h"

namespace story_outfits {

namespace {

// The counter is the two scripts', which never run at once: requests move it on the UI script, jobs
// read it on the worker script.
struct State {
    int outfitPickCount = 0;
};
State state;

const char* whose() { return story_wardrobe::isJason() ? "Jason" : "Lucia"; }

// The key joins the character's key and the slot number, so a character key of "x" and slot 3 give
// "x_3".
std::string storyKey(int n) { return util::formatPlain("%s_%d", outfits_file::characterKey().c_str(), n); }

std::string savedValueText(const std::string& text) {
    return i18n::translate(outfit::hasExactPieces(text) ? "saved 1:1" : "saved");
}

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool wearLookOnPlayer() {
    // An unset slot counts as no look worn, so callers needn't test for it themselves.
    const auto& slot = wardrobe::slots().wearLookOnPlayer;
    return slot && slot();
}

void learnOwnPiecesOfPlayer(const Entity& ped) {
    const auto& learn = wardrobe::slots().learnOwnPieces;
    if (learn && entities::sameEntity(natives::player::playerPed(), ped)) learn(ped);
}

// The outfits.ini store with an older version's model keys moved into slots (and written so).
util::Settings loadMoved() {
    util::Settings ini = outfits_file::loadOutfits();
    // The file is written back when keys were actually moved, so opening the page doesn't rewrite
    // it each time.
    if (outfits_file::moveModelOutfitsToSlots(ini)) outfits_file::saveOutfits(ini);
    return ini;
}

// The outfit text as the wear job reads it.
struct Entries {
    std::vector<uint32_t> wardrobe;      // W
    std::vector<uint32_t> live;          // V
    // -1 means the text names no look. 0 is a look number of its own, which is why the checks ask
    // for look < 0 and not for zero.
    int look = -1;
    // 0 means no other character's look is part of the outfit, and donorLook has no meaning then.
    ModelKey donor = 0;
    int donorLook = 0;
    std::vector<metaped::Piece> exact;   // E
};

// Splits the text at commas and sorts each trimmed entry by its prefix, after parseExactPiece has
// had first claim on it. So "wear:1F:2, live:A, look:3, 1B" gives donor 0x1F with look 2, live
// 0xA, look 3 and wardrobe item 0x1B. Item hashes are hexadecimal, look numbers decimal. If look
// or wear appears twice, the later value overwrites the earlier one.
Entries readEntries(const std::string& text) {
    Entries e;
    for (const std::string& raw : util::split(text, ',')) {
        const std::string entry = util::trim(raw);
        if (outfit::parseExactPiece(entry, &e.exact)) continue;
        if (entry.rfind("wear:", 0) == 0) {
            const std::vector<std::string> parts = util::split(entry.substr(5), ':');
            e.donor = std::strtoull(parts[0].c_str(), nullptr, 16);
            // The look part may be left out: "wear:1F" leaves donorLook at 0.
            if (parts.size() > 1) e.donorLook = std::atoi(parts[1].c_str());
        } else if (entry.rfind("live:", 0) == 0) {
            const uint32_t item = static_cast<uint32_t>(std::strtoul(entry.c_str() + 5, nullptr, 16));
            // strtoul gives 0 for text that isn't a number, so an unreadable entry is dropped
            // instead of becoming item 0.
            if (item) e.live.push_back(item);
        } else if (entry.rfind("look:", 0) == 0) {
            e.look = std::atoi(entry.c_str() + 5);
        } else {
            const uint32_t item = static_cast<uint32_t>(std::strtoul(entry.c_str(), nullptr, 16));
            if (item) e.wardrobe.push_back(item);
        }
    }
    return e;
}

// Something of the text would dress the character: more than the body item and the body layers.
bool keepsSomething(const std::string& text) {
    const Entries e = readEntries(text);
    const auto clothes = [](uint32_t item) { return !clothing::isBodyItem(item); };
    const auto notBody = [](const metaped::Piece& piece) { return !metaped::isBodyCategory(piece.category); };
    // A live piece, a look number or a donor is enough by its mere presence. For wardrobe items
    // and exact pieces at least one must be something other than body.
    return std::any_of(e.wardrobe.begin(), e.wardrobe.end(), clothes) || !e.live.empty() || e.look >= 0 || e.donor ||
           std::any_of(e.exact.begin(), e.exact.end(), notBody);
}

// A set drops order and duplicates, so two piece lists compare equal when they hold the same items
// in whatever order.
std::set<uint32_t> pieceHashes(const std::vector<metaped::Piece>& pieces) {
    std::set<uint32_t> hashes;
    for (const metaped::Piece& piece : pieces) hashes.insert(piece.item);
    return hashes;
}

std::string labelsOf(const std::vector<uint32_t>& items) {
    std::string text;
    for (uint32_t item : items) {
        if (!text.empty()) text += ", ";
        text += clothing::itemLabel(item);
    }
    return text;
}

// Step 7: items the wardrobe doesn't hold are given into it, or go on live.
void giveOrWearLive(Entries& e, bool direct) {
    // Body items, items that already have an entry and items unknown to the catalog are passed
    // over. What is left ends up either with an entry in the wardrobe or in e.live.
    for (uint32_t w : e.wardrobe) {
        if (clothing::isBodyItem(w) || story_wardrobe::findWardrobeEntry(w) || !clothing::findCatalogItem(w)) continue;
        // The one-build path can put on pieces without an entry, so the item is listed as live and
        // the wait for the game to accept it, up to about a second, is spared.
        if (direct) {
            e.live.push_back(w);
            continue;
        }
        // An item refused earlier isn't offered again. Remembering it once more changes nothing,
        // since the refused items are a set.
        if (!story_dressing::itemsTriedToGive().count(w) && story_dressing::ensureInWardrobe(w)) continue;
        story_dressing::rememberRefusedItem(w);
        e.live.push_back(w);
    }
}

// Steps 9 and 10: the worn marks of the wardrobe made the outfit's, one frame after each.
void setWornMarks(const Entries& e, std::vector<uint32_t>* off, std::vector<uint32_t>* on) {
    // The loop waits after each mark, so it walks its own copy of the entries and doesn't depend
    // on the cache staying the same in between.
    const std::vector<story_wardrobe::WardrobeEntry> entries = story_wardrobe::cache().wardrobe.entries;
    const uint32_t inventory = story_wardrobe::cache().wardrobe.inventory;
    for (const story_wardrobe::WardrobeEntry& entry : entries) {
        // Worn items that belong to the outfit are left alone, as are body items and items the
        // catalog doesn't know. With A and B worn and an outfit of B and C, this loop unmarks A
        // and the next one marks C, so off = A and on = C.
        if (!entry.worn || clothing::isBodyItem(entry.item) || holds(e.wardrobe, entry.item) ||
            !clothing::findCatalogItem(entry.item))
            continue;
        story_wardrobe::setWornInWardrobe(inventory, &entry.handle, false, 0);
        off->push_back(entry.item);
        scriptWait(0);
    }
    for (uint32_t w : e.wardrobe) {
        if (clothing::isBodyItem(w)) continue;
        const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(w);
        // The cache hasn't been read again here since the first loop. That loop didn't touch the
        // outfit's own items, so the worn flag read earlier still serves for them.
        if (!entry || entry->worn) continue;
        const story_wardrobe::Handle handle = entry->handle;
        story_wardrobe::setWornInWardrobe(inventory, &handle, true, 0);
        on->push_back(w);
        scriptWait(0);
    }
}

// Step 12: the fast path through one build; true when it ended the job.
bool wearInOneBuild(Entries& e, const Entity& ped, const std::string& label, const std::vector<uint32_t>& off,
                    const std::vector<uint32_t>& on, double start) {
    const std::string name = story_wardrobe::characterName();
    // The outfit counts as already worn when no mark had to change and the ped wears exactly the
    // saved set of items. Without exact pieces there is nothing to compare with, so the build goes
    // ahead.
    if (!e.exact.empty() && off.empty() && on.empty() && pieceHashes(e.exact) == pieceHashes(worn::exactPiecesOf(ped))) {
        util::notify("%s is already in %s", name.c_str(), label.c_str());
        navigation::refreshPage();
        return true;
    }
    std::vector<uint32_t> items;
    // Exact pieces, when saved, describe the whole appearance and take the place of the wardrobe
    // and live lists as the source of the build.
    if (e.exact.empty()) {
        items = e.wardrobe;
        items.insert(items.end(), e.live.begin(), e.live.end());
    } else {
        for (const metaped::Piece& piece : e.exact) {
            if (metaped::isBodyCategory(piece.category)) continue;
            items.push_back(piece.item);
            // A piece without an entry has to be handed over as live. It is added to e.live
            // itself, so if the build doesn't happen the slower path in wearStoryOutfit also knows
            // about it.
            if (clothing::findCatalogItem(piece.item) && !story_wardrobe::findWardrobeEntry(piece.item) &&
                !holds(e.live, piece.item))
                e.live.push_back(piece.item);
        }
    }
    const outfit_dressing::OneBuildResult r = outfit_dressing::dressInOneBuild(ped, items, e.live);
    // On false the changed marks and the longer e.live stay in place, and the slower path goes on
    // from them.
    if (!r.built) return false;
    std::vector<metaped::Piece> leftovers;
    // An outfit without exact pieces counts as exact. Otherwise wearExactPieces works over the
    // finished build and leaves in leftovers what it couldn't match.
    const bool exact = e.exact.empty() || outfit_dressing::wearExactPieces(ped, e.exact, name, &leftovers);
    learnOwnPiecesOfPlayer(ped);
    util::log("wardrobe: %s into %s: %zu off, %zu on in the wardrobe; one build, %.1f s in all", whose(),
              label.c_str(), off.size(), on.size(), util::nowSeconds() - start);
    if (exact && r.notOn.empty()) {
        util::notify("%s: %s, exactly as saved", name.c_str(), label.c_str());
    } else if (r.notOn.empty() && leftovers.empty()) {
        util::notify("%s: %s", name.c_str(), label.c_str());
    } else {
        // The same piece can appear in both lists, so the larger count is shown and not the sum: 2
        // not on and 3 left over are reported as 3.
        const int count = static_cast<int>(std::max(r.notOn.size(), leftovers.size()));
        util::notify("%s: %s, except %d piece%s the game wouldn't change (RiriVode.log)", name.c_str(), label.c_str(),
                     count, i18n::pluralSuffix(count));
    }
    navigation::refreshPage();
    return true;
}

// What showing the outfit did (step 13).
struct Shown {
    // The result starts as failed, so the paths in showOutfit that give up just set a reason and
    // return. A dressTime of 0 means nothing was built or put on, which the closing messages use
    // to say "already in".
    int result = story_dressing::kDressFailed;
    double dressTime = 0;
    bool already = false;
    Entity target;
};

Shown showOutfit(const Entries& e, const Entity& ped, const std::vector<uint32_t>& off,
                 const std::vector<uint32_t>& on, int* changes) {
    const std::string name = story_wardrobe::characterName();
    // Clearing the time first makes sure that the value read back after dressInPlace belongs to
    // this outfit.
    story_dressing::clearLastDressTime();
    Shown s;
    s.target = ped;
    const bool undressed = undressing::keptUndressed(ped);
    // No build is needed when the marks were right already, no look is asked for or recorded, and
    // a living ped that isn't kept undressed shows its wardrobe clothing.
    if (e.look < 0 && off.empty() && on.empty() && !undressed && one_piece::isPedAlive(ped) &&
        dress_records::lookPutOn(ped) < 0 && story_wardrobe::wardrobeClothingOnLook(ped, nullptr)) {
        s.result = story_dressing::kDressedInPlace;
        s.already = true;
        return s;
    }
    if (e.look < 0) {
        s.result = story_dressing::dressInPlace(false, on, off);
        // A rebuild leaves no time behind and can leave another ped standing there, so both are
        // taken afresh.
        if (s.result == story_dressing::kRebuilt) {
            s.dressTime = util::nowSeconds();
            s.target = story_wardrobe::storyCharacterPed();
        } else {
            s.dressTime = story_dressing::lastDressTime();
        }
        return s;
    }
    if (!one_piece::isPedAlive(ped)) {
        story_dressing::setDressError(util::format("%s isn't here to put the look on", name.c_str()));
        return s;
    }
    // The look is already on and no mark changed. dressTime stays 0, so the message can say the
    // character is already in the outfit.
    if (story_wardrobe::wearsRecordedLook(ped, e.look) && on.empty() && off.empty()) {
        s.result = story_dressing::kDressedInPlace;
        return s;
    }
    // The story outfit override is cleared here because this branch doesn't go through
    // dressInPlace, which does it for outfits without a look.
    story_override::clearOutfitOverride();
    if (ped_looks::putLookOnPed(ped, name, e.look, true)) {
        *changes += 1;
        s.result = story_dressing::kDressedInPlace;
        s.dressTime = util::nowSeconds();
    } else {
        story_dressing::setDressError(util::format("look %d didn't go on", e.look));
    }
    return s;
}

// Step 17: the look of another character and the pieces 1:1 over a shown outfit.
void putDonorAndExact(const Entries& e, const std::string& label, int changes, double dressTime) {
    const std::string name = story_wardrobe::characterName();
    const wardrobe::Slots& slots = wardrobe::slots();
    if (e.donor) {
        // The same model with the same look number is already on the player, so it isn't put on
        // again.
        const bool same = wearLookOnPlayer() && slots.wearLookDonorModel && slots.wearLookDonorModel() == e.donor &&
                          slots.wearLookDonorLook && slots.wearLookDonorLook() == e.donorLook;
        std::string why;
        // 0 stands for a look that didn't go on, and a slot that isn't set gives 0 too. That is
        // logged and doesn't stop the exact pieces below.
        const int worn = same ? 1 : slots.wearTheirLook ? slots.wearTheirLook(e.donor, e.donorLook, &why) : 0;
        if (worn == 0)
            util::log("wardrobe: %s's look from the outfit didn't go on: %s", whose(),
                      why.empty() ? "Wear Their Look isn't there" : why.c_str());
    }
    std::vector<metaped::Piece> leftovers;
    const bool exact = e.exact.empty() ||
                       outfit_dressing::wearExactPieces(story_wardrobe::storyCharacterPed(), e.exact, name, &leftovers);
    learnOwnPiecesOfPlayer(story_wardrobe::storyCharacterPed());
    const int left = static_cast<int>(leftovers.size());
    // "Already in" needs all of it: no leftovers, no changed mark or piece, no dress run and no
    // donor look. With 0 changes but a dress time above 0 the next message is used, because
    // something was built even though the count is 0.
    if (exact && changes == 0 && dressTime <= 0 && !e.donor)
        util::notify("%s is already in %s", name.c_str(), label.c_str());
    else if (exact && changes == 0)
        util::notify("%s: %s, exactly as saved", name.c_str(), label.c_str());
    else if (exact)
        util::notify("%s: %s (%d item%s changed), exactly as saved", name.c_str(), label.c_str(), changes,
                     i18n::pluralSuffix(changes));
    else
        util::notify("%s: %s, except %d piece%s the game wouldn't change (RiriVode.log)", name.c_str(), label.c_str(),
                     left, i18n::pluralSuffix(left));
    navigation::refreshPage();
}

// Step 18: the message by the dress result.
void tellResult(int result, const std::string& label, int changes, double dressTime,
                const std::vector<uint32_t>& missing) {
    const std::string name = story_wardrobe::characterName();
    const char* n = name.c_str();
    const char* l = label.c_str();
    // The order of the tests matters. Failures come first, since missing is filled just for a
    // character who was dressed, and missing pieces come before the "already in" test, so an
    // outfit that lacks a piece isn't reported as complete.
    if (result == story_dressing::kNotThere)
        util::notify("%s: %s saved in the wardrobe (%d item%s), worn the next time %s appears", n, l, changes,
                     i18n::pluralSuffix(changes), n);
    else if (result == story_dressing::kDressFailed)
        util::notify("%s: %s saved in the wardrobe (%d), but it couldn't be shown: %s", n, l, changes,
                     i18n::translate(story_dressing::dressError()).c_str());
    else if (!missing.empty())
        util::notify("%s: %s is on except %s (the game wouldn't keep it on). Select the outfit again to retry", n, l,
                     labelsOf(missing).c_str());
    else if (changes == 0 && dressTime <= 0)
        util::notify("%s is already in %s", n, l);
    else if (changes == 0)
        util::notify("%s: %s", n, l);
    else
        util::notify("%s: %s (%d item%s changed)", n, l, changes, i18n::pluralSuffix(changes));
}

}  // namespace

// The ticket becomes the newest after the queue has accepted the job. With the count at 4 a
// request gets ticket 5; if the queue turns it down the count stays 4 and the earlier pick still
// goes through.
bool queuePick(const std::string& jobName, std::function<void(int ticket)> work) {
    const int ticket = state.outfitPickCount + 1;
    if (!jobs::queue(jobName.c_str(), [work = std::move(work), ticket] { work(ticket); })) return false;
    state.outfitPickCount = ticket;
    return true;
}

// With tickets 5 and 6 queued, job 5 finds the count at 6 and steps aside, so quick picks in a row
// don't dress the character several times.
bool isNewestPick(int ticket) { return ticket == state.outfitPickCount; }

// ---- the pages ----

void buildOutfitsPage(menu::Menu& page) {
    story_wardrobe::readStoryWardrobe();
    wardrobe_pages::addReadFailureRow(page);
    const util::Settings ini = loadMoved();
    const std::string c = outfits_file::characterKey();
    const std::string original = ini.get(c + "_original", "");
    // The row is there even without a saved original and says so when chosen. The text is captured
    // by value, so the row wears what was stored when the page was built.
    page.addAction("Original Outfit", "What the character wore when you first opened the Wardrobe.", [original] {
        if (original.empty())
            util::notify("No original outfit saved yet");
        else
            changeIntoStoryOutfit(original, i18n::translate("the original outfit"));
    });
    const int count = outfits_file::slotCount(ini, c);
    bool any = false;
    for (int n = 1; n <= count; ++n) {
        const std::string text = ini.get(storyKey(n), "");
        // An empty text is an empty slot. It is skipped without renumbering, so outfit 3 keeps its
        // number when 2 is empty.
        if (text.empty()) continue;
        any = true;
        page.addAction(util::format("Wear Outfit %d", n), "Change into this saved outfit.",
                       [text, n] { changeIntoStoryOutfit(text, util::format("outfit %d", n)); })
            .setValueText(savedValueText(text));
    }
    if (!any)
        page.addInfo("No Saved Outfits", "Save what the character wears with Save Current As... below: every piece, 1:1.",
                     {})
            .setValueText(util::format("0 / %d", count));
    // These slots belong to models and not to the current character. Choosing one switches the
    // player to that model, so it goes through becoming and not through wearStoryOutfit.
    const int slots = outfits_file::slotCount(ini, "slots");
    for (int n = 1; n <= slots; ++n) {
        const outfits_file::OutfitSlot slot = outfits_file::readOutfitSlot(ini, n);
        if (!outfits_file::holdsOutfit(slot)) continue;
        const std::string modelName = models::displayName(ped_catalog::modelKeyText(slot.model));
        page.addAction(util::format("%s: Outfit %d", ped_catalog::modelKeyText(slot.model).c_str(), n),
                       outfits_file::outfitSlotSummary(slot) + ". " +
                           util::format("You become %s, in this outfit.", modelName.c_str()),
                       [slot, n, modelName] {
                           becoming::queueModelOutfitSwitch(slot.model, slot.outfit, util::format("outfit %d", n),
                                                            modelName);
                       })
            .markExperimental();
    }
    page.addLink("Save Current As...", wardrobe_pages::ids().outfitsSave,
                 "Save what the character is wearing, every piece 1:1 (a look from Wear Their Look too), in one of its "
                 "outfit slots.",
                 {});
    page.addLink("Delete an Outfit...", wardrobe_pages::ids().outfitsDelete, "Empty one of the character's outfit slots.",
                 {});
    outfits_file::addMoreSlotsRow(page, c);
}

void buildSavePage(menu::Menu& page) {
    story_wardrobe::readStoryWardrobe();
    wardrobe_pages::addReadFailureRow(page);
    const util::Settings ini = outfits_file::loadOutfits();
    const std::string c = outfits_file::characterKey();
    const int count = outfits_file::slotCount(ini, c);
    for (int n = 1; n <= count; ++n) {
        const std::string key = storyKey(n);
        const std::string text = ini.get(key, "");
        page.addAction(util::format("Save Current As Outfit %d", n), "Remember everything the character is wearing now.",
                       [key, n] { saveStoryOutfit(key, n); })
            .setValueText(text.empty() ? i18n::translate("empty") : savedValueText(text));
    }
    outfits_file::addMoreSlotsRow(page, c);
}

void buildDeletePage(menu::Menu& page) {
    story_wardrobe::readStoryWardrobe();
    wardrobe_pages::addReadFailureRow(page);
    const util::Settings ini = outfits_file::loadOutfits();
    const int count = outfits_file::slotCount(ini, outfits_file::characterKey());
    bool any = false;
    for (int n = 1; n <= count; ++n) {
        const std::string key = storyKey(n);
        // Just filled slots get a row, and the number in it is the slot's own, which is also the
        // one the message names.
        if (ini.get(key, "").empty()) continue;
        any = true;
        page.addAction(util::format("Delete Outfit %d", n), "Empty this slot.", [key, n] { deleteStoryOutfit(key, n); });
    }
    if (!any) page.addInfo("Outfits", "No saved outfits.", {}).setValueText("0");
}

// ---- actions ----

void saveStoryOutfit(std::string key, int n) {
    if (!story_wardrobe::readStoryWardrobe()) {
        util::notify("Wardrobe unavailable");
        return;
    }
    const std::string value = story_wardrobe::currentStoryOutfit();
    // An empty text would empty the slot under a message that says it was saved.
    if (!keepsSomething(value)) {
        util::notify("%s wears nothing to save: outfit %d stays as it was", story_wardrobe::characterName().c_str(), n);
        return;
    }
    // The file is loaded again at the moment of saving, so slots written since the page was built
    // aren't overwritten with old text.
    util::Settings ini = outfits_file::loadOutfits();
    ini.set(key, value);
    if (!outfits_file::saveOutfits(ini)) {
        util::notify("Outfit %d wasn't saved: outfits.ini couldn't be written (RiriVode.log)", n);
        // The page is rebuilt after a failed write too, so its rows show what the file holds and
        // not what was attempted.
        navigation::refreshPage();
        return;
    }
    util::log("wardrobe: %s saved as outfit %d: %s", whose(), n, value.c_str());
    util::notify("Saved outfit %d", n);
    navigation::refreshPage();
}

void deleteStoryOutfit(std::string key, int n) {
    util::Settings ini = outfits_file::loadOutfits();
    // The key is emptied, which the pages treat as no outfit. The other slots keep their numbers.
    ini.set(key, "");
    if (!outfits_file::saveOutfits(ini)) {
        util::notify("Outfit %d wasn't deleted: outfits.ini couldn't be written (RiriVode.log)", n);
        navigation::refreshPage();
        return;
    }
    util::notify("Outfit %d deleted", n);
    navigation::refreshPage();
}

void changeIntoStoryOutfit(std::string outfitText, std::string label) {
    // Stay Undressed has to end before the job runs, since dressInPlace would otherwise return
    // early and leave the ped as it is.
    undressing::endStayUndressed("you changed into an outfit");
    util::notifyOnly("Changing into %s...", label.c_str());
    queuePick(util::format("Changing into %s", label.c_str()),
              [outfitText, label](int ticket) { wearStoryOutfit(outfitText, label, ticket); });
}

void wearStoryOutfit(std::string outfitText, std::string label, int ticket) {
    // Checked before anything is touched, so a skipped outfit leaves neither changed marks nor
    // given items behind.
    if (!isNewestPick(ticket)) {
        util::log("wardrobe: %s skipped: another outfit was picked after it", label.c_str());
        return;
    }
    const double start = util::nowSeconds();
    // The prefix counts at the start of the text or right after a comma, so that the letters in
    // the middle of another entry don't pass for a look of another character.
    const bool keepsLook =
        outfitText.rfind("wear:", 0) == 0 || outfitText.find(",wear:") != std::string::npos;
    const auto& restoreLook = wardrobe::slots().wearLookRestore;
    // An outfit that doesn't name another character's look is worn on the character's own, so a
    // borrowed look is taken back first and the wardrobe read after that.
    if (wearLookOnPlayer() && !keepsLook && restoreLook) restoreLook(true);
    if (!story_wardrobe::readStoryWardrobe()) {
        util::notify("Wardrobe unavailable: %s", i18n::translate(story_wardrobe::cache().readError).c_str());
        return;
    }
    Entries e = readEntries(outfitText);
    // An outfit with a look number or a donor can't be expressed as one list of items, so the
    // single build is ruled out for it. The same flag decides whether items without an entry are
    // given or worn live.
    const bool direct = e.look < 0 && !e.donor && metaped::dressingAvailable(nullptr);
    giveOrWearLive(e, direct);
    // Items may just have been given. setWornMarks finds entries through the cache, so without
    // this reading it would pass over them.
    story_wardrobe::readStoryWardrobe();
    std::vector<uint32_t> off, on;
    setWornMarks(e, &off, &on);
    // One item off and two on make 3. showOutfit and the live pieces below add to this count.
    int changes = static_cast<int>(off.size() + on.size());
    const Entity ped = story_wardrobe::storyCharacterPed();
    if (direct && one_piece::isPedAlive(ped) && wearInOneBuild(e, ped, label, off, on, start)) return;
    const Shown s = showOutfit(e, ped, off, on, &changes);
    const bool dressed = s.result == story_dressing::kDressedInPlace || s.result == story_dressing::kRebuilt;
    std::vector<uint32_t> missing;
    if (dressed && one_piece::isPedAlive(s.target)) {
        // Live pieces are put on after the outfit is shown, because a dress from the wardrobe can
        // take them off. The dress time is passed along, 0 when no build ran.
        const outfit_dressing::LiveLookResult r =
            outfit_dressing::reputLiveLookPieces(s.target, e.live, story_wardrobe::characterName(), s.dressTime);
        changes += static_cast<int>(r.putBack + r.takenOff);
        missing = r.missing;
        util::log("wardrobe: %s into %s: %zu off, %zu on in the wardrobe%s; live look: %zu of %zu on (%u put on, %u "
                  "taken off, %u round%s)%s%s",
                  whose(), label.c_str(), off.size(), on.size(), s.already ? " (already showing: no build)" : "",
                  e.live.size() - missing.size(), e.live.size(), r.putBack, r.takenOff, r.rounds,
                  r.rounds == 1 ? "" : "s", missing.empty() ? "" : ", MISSING: ", labelsOf(missing).c_str());
    } else {
        util::log("wardrobe: %s into %s: %zu off, %zu on in the wardrobe; live look not checked (%zu piece%s): the "
                  "character wasn't dressed",
                  whose(), label.c_str(), off.size(), on.size(), e.live.size(), e.live.size() == 1 ? "" : "s");
    }
    const Entity ped2 = story_wardrobe::storyCharacterPed();
    // The donor look and exact pieces go over an outfit that is already showing. If the dressing
    // failed they are left out, and tellResult gives the reason.
    if ((e.donor || !e.exact.empty()) && dressed && one_piece::isPedAlive(ped2)) {
        putDonorAndExact(e, label, changes, s.dressTime);
        return;
    }
    if (dressed) learnOwnPiecesOfPlayer(ped2);
    tellResult(s.result, label, changes, s.dressTime, missing);
    navigation::refreshPage();
}

void backToStoryOutfit(std::string outfitText, int n) {
    // The player's own switch: from another model the story character's ped isn't the one kept undressed.
    undressing::endStayUndressed("you changed into an outfit");
    jobs::queue(i18n::translate("Restoring your character").c_str(), [outfitText, n] {
        if (!story::restoreOriginalCharacter(nullptr)) {
            util::notify("Couldn't switch back (RiriVode.log)");
            return;
        }
        // The outfit is queued as a job of its own once the switch has succeeded. Its ticket is
        // drawn at that moment, so it ranks as newer than a pick made while the character was
        // being restored.
        changeIntoStoryOutfit(outfitText, util::format("outfit %d", n));
    });
}

void resetState() { state = State{}; }

}  // namespace story_outfits
