/*
 * Puts saved outfits on the ped picked as the clothing target, saves and empties them, and copies
 * clothes between player and target. A page row carries just its slot number, and the action reads
 * outfits.ini again when picked, so the file decides and not the page's text. What can be refused
 * is refused first; then the outfit is copied into a closure and queued, and the dressing runs
 * later as a job. Slot picks go through the shared pick counter, while the two copies are queued
 * directly. Saving and deleting load the file, change one slot and write it back, and success is
 * reported only after the write.
 */
#include "wardrobe/ped_outfits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/natives/player.h"
#include "game/slots.h"
#include "game/story.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "wardrobe/becoming.h"
#include "wardrobe/clothes_back.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/outfit.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/saved_npcs.h"
#include "wardrobe/service.h"
#include "wardrobe/story_outfits.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"
#include "wardrobe/worn.h"

namespace {

// The group name given to slotCount and addMoreSlotsRow, so that the pages here count and extend
// the same slots. The outfits themselves sit under slot.N, a key built separately in
// saveOutfitOfPed and deleteOutfitSlot.
constexpr const char kSlots[] = "slots";

Entity playerPed() { return natives::player::playerPed(); }

// Read afresh at each call, so the answer follows the target mode of that moment. wearOutfitSlot
// asks once and uses it to choose which job to queue.
bool modeIsPlayer() { return ped_clothing::targetMode() == ped_clothing::kPlayer; }

// Dressing the target ends its Stay Undressed: the player's with the reason told, a chosen ped's or
// the story character's quietly.
void stayUndressedOff(const Entity& ped) {
    if (modeIsPlayer()) {
        undressing::stayUndressedOff(ped, "you changed into an outfit");
        return;
    }
    ped_clothing::clearTargetStayUndressed(ped);
}

std::string modelName(ModelKey model) { return ped_catalog::modelKeyText(model); }

std::string slotValue(const outfits_file::OutfitSlot& slot) {
    return outfits_file::holdsOutfit(slot) ? modelName(slot.model) : i18n::translate("empty");
}

// Follows the same three-way choice as wearOutfitSlot: same model, another ped, the player. Change
// both together, or a row promises something else than it does. The model is compared when the
// page is built, and again at the pick.
std::string wearDescription(const outfits_file::OutfitSlot& slot, const Entity& target) {
    std::string text = outfits_file::outfitSlotSummary(slot);
    // An empty slot gets its summary alone: without a model there is nothing to promise.
    if (!outfits_file::holdsOutfit(slot)) return text;
    const std::string name = modelName(slot.model);
    if (slot.model == entities::entityModel(target))
        return text + ". " + i18n::translate("Change into this saved outfit.");
    if (!modeIsPlayer())
        return text + ". " + util::format("This ped is swapped for %s where it stands, in this outfit.", name.c_str());
    return text + ". " + util::format("You become %s, in this outfit.", name.c_str());
}

std::string dressingJob(const std::string& name) { return i18n::translate("Dressing") + " " + name; }

// Queues the work under the next ticket of the one pick counter: a later pick, here or on the story
// Outfits page, drops it before it starts.
void queuePick(const std::string& job, std::function<void()> work) {
    // The ticket is tested when the job starts, not when it is queued. If Outfit 2 is picked while
    // the job of Outfit 1 still waits, the first job finds its ticket outdated and ends without
    // touching the ped.
    story_outfits::queuePick(job, [work = std::move(work)](int ticket) {
        if (story_outfits::isNewestPick(ticket)) work();
    });
}

// The way back from another model: the story character's own saved outfits, each worn once the player
// is that character again. The row keeps the text as it is now, so a later save doesn't change it.
void addStoryOutfitRows(menu::Menu& page, const util::Settings& ini) {
    // The same key counts the character's slots and begins each of their ini keys (key_1, key_2
    // and so on), so both must come from characterKey.
    const std::string character = outfits_file::characterKey();
    const std::string name = story_wardrobe::characterName();
    const int count = outfits_file::slotCount(ini, character);
    for (int n = 1; n <= count; ++n) {
        const std::string text = ini.get(util::formatPlain("%s_%d", character.c_str(), n), "");
        // Empty slots are skipped but the numbers stay: with slots 1 and 3 filled the rows read
        // Outfit 1 and Outfit 3, matching the numbers in the file.
        if (text.empty()) continue;
        page.addAction(util::format("%s Outfit %d", name.c_str(), n),
                       util::format("Back to %s, in their saved outfit %d.", name.c_str(), n),
                       [text, n] { story_outfits::backToStoryOutfit(text, n); })
            .setKey(util::formatPlain("%s Outfit %d", name.c_str(), n));
    }
}

// True as soon as one piece has a keyOffset of 0 or more; an empty list gives false.
// saveOutfitOfPed uses it to accept a ped that has neither a look nor listed pieces.
bool hasSavedPiece(const std::vector<metaped::Piece>& exact) {
    return std::any_of(exact.begin(), exact.end(), [](const metaped::Piece& piece) { return piece.keyOffset >= 0; });
}

}  // namespace

namespace ped_outfits {

void buildPedOutfitsPage(menu::Menu& page) {
    const Entity target = ped_clothing::currentTarget();
    // Tested before the file is loaded: without a living target the page is this one row, and
    // wearDescription has no model to compare with.
    if (!one_piece::isPedAlive(target)) {
        page.addInfo("Ped", "No ped selected.", {}).setValueText(i18n::translate("none"));
        return;
    }
    util::Settings ini = outfits_file::loadOutfits();
    // Has to come before the slots are counted and read, so that outfits moved into slots are
    // listed in this same build. The file is written only when something moved.
    if (outfits_file::moveModelOutfitsToSlots(ini)) outfits_file::saveOutfits(ini);
    page.addAction("Original Look", "Put Clothes Back: what this ped wore before Quorvane's first change.",
                   ped_clothing::queuePutClothesBack);
    const int count = outfits_file::slotCount(ini, kSlots);
    for (int n = 1; n <= count; ++n) {
        const outfits_file::OutfitSlot slot = outfits_file::readOutfitSlot(ini, n);
        // The row captures the number alone, unlike the story rows, which capture the outfit's
        // text. A slot saved again while this page is open is therefore worn as it is in the file
        // at the pick.
        page.addAction(util::format("Outfit %d", n), wearDescription(slot, target), [n] { wearOutfitSlot(n); })
            .setKey(util::formatPlain("Outfit %d", n))
            .setValueText(slotValue(slot));
    }
    // Both tests are needed: these rows change the player back, so they have no place while
    // another ped is the target or while the player already is the story character.
    if (modeIsPlayer() && story::isAwayFromStoryCharacter()) addStoryOutfitRows(page, ini);
    const wardrobe_pages::Ids& ids = wardrobe_pages::ids();
    page.addLink("Save Current As...", ids.outfitSave,
                 "Save what this ped wears, with its model, in any slot: every piece, 1:1.", {});
    page.addLink("Delete an Outfit...", ids.outfitDelete, "Empty a slot.", {});
    outfits_file::addMoreSlotsRow(page, kSlots);
}

void buildOutfitSavePage(menu::Menu& page) {
    const util::Settings ini = outfits_file::loadOutfits();
    const int count = outfits_file::slotCount(ini, kSlots);
    for (int n = 1; n <= count; ++n) {
        const outfits_file::OutfitSlot slot = outfits_file::readOutfitSlot(ini, n);
        // Filled slots are offered too, and the description is where the player is warned:
        // saveTargetOutfit replaces the slot without asking.
        const std::string description =
            outfits_file::holdsOutfit(slot)
                ? util::format("Holds %s: saving here replaces it.", outfits_file::outfitSlotSummary(slot).c_str())
                : i18n::translate("Save what this ped wears here.");
        page.addAction(util::format("Outfit %d", n), description, [n] { saveTargetOutfit(n); })
            .setKey(util::formatPlain("Outfit %d", n))
            .setValueText(slotValue(slot));
    }
    outfits_file::addMoreSlotsRow(page, kSlots);
}

void buildOutfitDeletePage(menu::Menu& page) {
    const util::Settings ini = outfits_file::loadOutfits();
    const int count = outfits_file::slotCount(ini, kSlots);
    bool any = false;
    for (int n = 1; n <= count; ++n) {
        const outfits_file::OutfitSlot slot = outfits_file::readOutfitSlot(ini, n);
        // Only filled slots get a row, under their own numbers: with slots 1 and 4 filled the page
        // shows Delete Outfit 1 and Delete Outfit 4.
        if (!outfits_file::holdsOutfit(slot)) continue;
        any = true;
        page.addAction(util::format("Delete Outfit %d", n), outfits_file::outfitSlotSummary(slot),
                       [n] {
                           // Refreshed only after a successful write, which removes the row; after
                           // a failed one the outfit is still in the file and the row stays.
                           if (deleteOutfitSlot(n)) navigation::refreshPage();
                       })
            .setKey(util::formatPlain("Delete Outfit %d", n))
            .setValueText(modelName(slot.model));
    }
    if (!any) page.addInfo("Outfits", "No saved outfits.", {}).setValueText("0");
}

// The order matters: empty slot, missing target and refused model change all return before Stay
// Undressed ends and before a new ticket would outdate a waiting pick.
void wearOutfitSlot(int slot) {
    const outfits_file::OutfitSlot saved = outfits_file::readOutfitSlot(outfits_file::loadOutfits(), slot);
    if (!outfits_file::holdsOutfit(saved)) {
        util::notify("Outfit %d is empty", slot);
        return;
    }
    const std::string label = util::format("outfit %d", slot);
    Entity ped;
    std::string name;
    if (!ped_clothing::resolveTarget(&ped, &name)) return;
    // A look number belongs to one model, so the outfit is put on directly only when the models
    // match; otherwise the model changes first and the outfit travels along with that job.
    const bool sameModel = entities::entityModel(ped) == saved.model;
    const bool player = modeIsPlayer();
    // Refused before anything changes: the ped keeps its Stay Undressed and a waiting pick still runs.
    if (!sameModel && !player && (story_wardrobe::isJasonOrLucia(ped) || game::isGuard(ped))) {
        util::notify("%s can't be swapped for another model: pick an outfit of its own model", name.c_str());
        return;
    }
    stayUndressedOff(ped);
    util::notifyOnly("Changing into %s...", label.c_str());
    // The closures below copy this outfit, the label and the ped, because they run after this
    // function has returned.
    const outfit::Outfit outfit = saved.outfit;
    if (sameModel) {
        queuePick(dressingJob(name), [ped, name, outfit, label] { outfit::dressPed(ped, name, outfit, label); });
        return;
    }
    const ModelKey model = saved.model;
    const std::string job = i18n::translate("Changing model to") + " " + modelName(model);
    if (!player) {
        queuePick(job, [ped, model, outfit, label] { clothes_back::swapPed(ped, model, outfit, label); });
        return;
    }
    // No ped is handed over here, unlike in the other two routes: this one changes the player, not
    // a chosen ped.
    queuePick(job, [model, outfit, label] { becoming::switchModelAndDress(model, outfit, label); });
}

void saveTargetOutfit(int slot) {
    const Entity ped = ped_clothing::currentTarget();
    if (!one_piece::isPedAlive(ped)) {
        util::notify("No ped to dress: select one first");
        return;
    }
    std::string message;
    if (!saveOutfitOfPed(ped, slot, &message)) {
        util::notify("%s", message.c_str());
        return;
    }
    // Read back from the file rather than taken from the ped, so the message tells what the slot
    // now holds.
    const outfits_file::OutfitSlot saved = outfits_file::readOutfitSlot(outfits_file::loadOutfits(), slot);
    util::notify("Saved outfit %d: %s", slot, outfits_file::outfitSlotSummary(saved).c_str());
    navigation::refreshPage();
}

bool saveOutfitOfPed(const Entity& ped, int slot, std::string* message) {
    std::string said;
    // Bound to the caller's string or, when message is null, to a local one, so the code below can
    // write its sentence without testing the pointer.
    std::string& out = message ? *message : said;
    // The copies pass whether two models are equal here; a slot stores the ped's own model beside
    // the outfit, so true fits. The 1:1 pieces are read separately and added on the next line.
    outfit::Outfit outfit = outfit::outfitOf(ped, true);
    outfit.exact = worn::exactPiecesOf(ped);
    const std::string name = story_wardrobe::pedName(ped);
    // Refused only when all three are missing: no look (below 0), no pieces and no 1:1 piece with
    // a key offset. A ped with look 0 and no pieces is still saved.
    if (outfit.look < 0 && outfit.pieces.empty() && !hasSavedPiece(outfit.exact)) {
        // Tells two cases apart: with an empty unsaveable list the ped wears nothing; with, say,
        // three entries it is dressed, but in clothes that need a look number to be kept.
        out = outfit.unsaveable.empty()
                  ? util::format("%s isn't wearing anything to save", name.c_str())
                  : util::format("%s's own clothes can't be saved piece by piece: put on the look it wears in "
                                 "Character Looks first, then save",
                                 name.c_str());
        return false;
    }
    const std::string modelText = saved_npcs::modelTextOf(ped);
    util::Settings ini = outfits_file::loadOutfits();
    // The first bar separates model and outfit. Only this key changes; the other slots go back as
    // they were just loaded. The number isn't checked against the slot count here, so callers pass
    // one that exists.
    ini.set(util::formatPlain("slot.%d", slot), modelText + "|" + outfit::outfitText(outfit));
    if (!outfits_file::saveOutfits(ini)) {
        out = util::format("Couldn't write outfits.ini: outfit %d wasn't saved", slot);
        return false;
    }
    util::logWhole(util::formatPlain("wardrobe: saved outfit %d: %s (%s): look %d, %zu pieces, %zu look pieces off, "
                                     "%zu that can't be saved; 1:1: ",
                                     slot, name.c_str(), modelText.c_str(), outfit.look, outfit.pieces.size(),
                                     outfit.lookPiecesOff.size(), outfit.unsaveable.size()) +
                   worn::piecesText(outfit.exact));
    return true;
}

bool deleteOutfitSlot(int slot) {
    util::Settings ini = outfits_file::loadOutfits();
    // The value is emptied and the slot count left alone, so higher slots keep their numbers:
    // deleting 2 of 5 leaves 3, 4 and 5 where they were.
    ini.set(util::formatPlain("slot.%d", slot), "");
    if (!outfits_file::saveOutfits(ini)) {
        util::notify("Couldn't write outfits.ini: outfit %d is kept", slot);
        return false;
    }
    util::notify("Outfit %d deleted", slot);
    return true;
}

void dressTargetLikeMe() {
    Entity ped;
    std::string name;
    if (!ped_clothing::resolveTarget(&ped, &name)) return;
    const Entity player = playerPed();
    // The player's clothes are read now, at the pick, so changing before the job runs doesn't
    // alter the copy. The second argument is true only for equal models, since a look number means
    // nothing on another model.
    const outfit::Outfit outfit = outfit::outfitOf(player, entities::entityModel(player) == entities::entityModel(ped));
    if (!outfit::hasOwnLook(outfit)) {
        util::notify("You aren't wearing anything to copy");
        return;
    }
    const std::string label = i18n::translate("your clothes");
    // Queued without a pick ticket, so a later slot pick doesn't drop this job.
    jobs::queue(dressingJob(name).c_str(), [ped, name, outfit, label] { outfit::dressPed(ped, name, outfit, label); });
}

void dressMeLikeTarget() {
    Entity ped;
    std::string name;
    if (!ped_clothing::resolveTarget(&ped, &name)) return;
    const Entity player = playerPed();
    // Checked before the target's clothes are read and before Stay Undressed ends, so a refusal
    // leaves the player as they were.
    if (story_wardrobe::isJasonOrLucia(player)) {
        util::notify("Jason and Lucia dress from their wardrobe: become a model in Model Changer first");
        return;
    }
    const outfit::Outfit outfit = outfit::outfitOf(ped, entities::entityModel(player) == entities::entityModel(ped));
    if (!outfit::hasOwnLook(outfit)) {
        util::notify("%s isn't wearing anything to copy", name.c_str());
        return;
    }
    // Comes after the last refusal: with nothing to copy, the player stays undressed as chosen.
    undressing::stayUndressedOff(player, "you put something on");
    const std::string playerName = story_wardrobe::pedName(player);
    const std::string label = util::format("%s's clothes", name.c_str());
    jobs::queue(dressingJob(playerName).c_str(),
                [player, playerName, outfit, label] { outfit::dressPed(player, playerName, outfit, label); });
}

}  // namespace ped_outfits
