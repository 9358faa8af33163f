/*
 * Lists the extra pieces by group and carries out a row's action. A link first stores whom the
 * pages serve and which group was chosen; the builders then read that state, filter the table by
 * body and kind, and attach an action to each row. Selecting a row ends in one of two worker jobs:
 * a phone case is looked up in the story character's inventory, given if missing and equipped,
 * while other pieces go to one_piece together with their pack. The builders and the actions share
 * one state, so it has to be set before a page is built.
 */
#include "wardrobe/extra_pieces.h"

#include <map>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/script_tasks.h"
#include "ui/menu.h"
#include "wardrobe/bodies.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"

namespace {

// Whom the pages serve and the group listed: set by the links before their page opens.
struct State {
    // Shared by the pages and by wearExtraPiece, which reads it when a row is selected.
    bool forStory = true;
    int group = extra_pieces::kPhoneCases;
};
State state;

// The body the pages list for and whether both are shown, at this build.
struct Listing {
    bool mens = true;
    bool bothBodies = false;
};

// Takes body and Both Genders from the story character's cache and pages, or from the chosen
// ped's, never a mix of the two. It is worked out anew at each page build, so a changed target
// shows up when the page is built again.
Listing listing() {
    if (state.forStory) return {story_wardrobe::cache().isJason == 1, wardrobe_pages::bothGenders()};
    return {bodies::targetBody().mens != 0, ped_clothing::targetBothGenders()};
}

bool offeredNow(const clothing::ExtraPiece& piece, const Listing& list) {
    return extra_pieces::offered(piece, state.forStory, list.mens, list.bothBodies);
}

std::string groupLabel(int group, bool mens) {
    switch (group) {
        case extra_pieces::kPhoneCases:
            return i18n::translate("Phone Cases");
        case extra_pieces::kStoryPieces:
            return i18n::translate("Story Outfit Pieces");
        case extra_pieces::kUnsortedKit:
            return i18n::translate("Unsorted Kit Pieces");
        // Groups of 0 and up are category indices, so the label comes from the category table in
        // the wording for that body.
        default:
            return clothing::categoryLabel(group, mens);
    }
}

const char* storyName() { return story_wardrobe::isJason() ? "Jason" : "Lucia"; }

}  // namespace

namespace extra_pieces {

void setExtraForStory(bool forStory) { state.forStory = forStory; }

int groupOf(const clothing::ExtraPiece& piece) {
    // Kind is tested before category because phone cases and story pieces in the shipped rows also
    // carry category -1; the other order would put them among the unsorted kit pieces.
    if (piece.kind == clothing::kKindPhoneCase) return kPhoneCases;
    if (piece.kind == clothing::kKindStoryPiece) return kStoryPieces;
    return piece.category < 0 ? kUnsortedKit : piece.category;
}

bool offered(const clothing::ExtraPiece& piece, bool forStory, bool mens, bool bothBodies) {
    if (piece.kind == clothing::kKindPhoneCase && !forStory) return false;
    // Body is 1 for men's and 2 for women's.
    return bothBodies || piece.body == (mens ? 1 : 2);
}

void buildExtraPage(menu::Menu& page) {
    const Listing list = listing();
    // The ordered map decides the page order: phone cases (-3), story pieces (-2), unsorted kit
    // (-1), then categories by index. With the shipped rows, the story character and a men's body
    // alone, that gives 1, 1 and 1, then 3 in Shoes, 1 in Helmets and 1 in Bags. Groups with
    // nothing to offer never enter the map and so get no link.
    std::map<int, int> counts;
    for (const clothing::ExtraPiece& piece : clothing::tables().extras)
        if (offeredNow(piece, list)) ++counts[groupOf(piece)];
    page.addInfo("Note",
                 "Not in the game's clothing catalog, so they have no names: numbered per kind. Each goes on the live "
                 "look like an unowned catalog piece. Kit pieces are the game's own NPC and shop-display pieces; some "
                 "may not fit or show on this body (the notification says so).",
                 [] { return i18n::translate("EXP"); });
    // The link's callback stores the group that the group page reads when it is built.
    for (const auto& [group, count] : counts)
        page.addLink(groupLabel(group, list.mens), wardrobe_pages::ids().extraGroup,
                     util::format("%d items. Select one to put it on.", count), [group = group] { state.group = group; })
            .setValueText(util::formatPlain("%d", count));
}

void buildExtraGroupPage(menu::Menu& page) {
    const Listing list = listing();
    page.title = groupLabel(state.group, list.mens);
    for (const clothing::ExtraPiece& piece : clothing::tables().extras) {
        // The same filter as the counting pass, so the number on the link agrees with the rows
        // listed here.
        if (groupOf(piece) != state.group || !offeredNow(piece, list)) continue;
        const std::string label = clothing::extraPieceLabel(piece);
        const std::string tag = !list.bothBodies ? ""
                                : piece.body == 1 ? " " + i18n::translate("(Men's)")
                                                  : " " + i18n::translate("(Women's)");
        const bool phoneCase = piece.kind == clothing::kKindPhoneCase;
        const std::string description =
            phoneCase ? util::format("Puts this case on the character's phone (added to their inventory first). Item "
                                     "0x%08X.",
                                     piece.item)
                      : util::format("Select to put it on. Item 0x%08X, pack 0x%08X.", piece.item, piece.pack);
        // Copied out so that the action holds its own values and doesn't depend on the table row
        // when it runs later.
        const uint32_t item = piece.item;
        const uint32_t pack = piece.pack;
        page.addAction(label + tag, description,
                       [item, pack, label, phoneCase] { wearExtraPiece(item, pack, label, phoneCase); });
    }
}

void wearExtraPiece(uint32_t item, uint32_t pack, std::string label, bool phoneCase) {
    // Phone cases leave first, since they go to the story character's inventory and not onto a
    // ped's body.
    if (phoneCase) {
        queuePhoneCase(item, std::move(label));
        return;
    }
    Entity ped;
    std::string name;
    if (state.forStory) {
        ped = story_wardrobe::storyCharacterPed();
        name = story_wardrobe::characterName();
        if (!one_piece::isPedAlive(ped)) {
            util::notify("%s isn't here", name.c_str());
            return;
        }
        // Called for the story character, and just after the ped is known to be alive, so a failed
        // attempt leaves the stay-undressed state alone.
        undressing::endStayUndressed("you put something on");
    } else if (!ped_clothing::resolveTarget(&ped, &name)) {
        return;
    }
    const std::string job = i18n::translate("Dressing") + " " + name;
    // Captured by value because the job runs after this function has returned. The pack goes along
    // since two rows can share one item hash.
    jobs::queue(job.c_str(), [ped, name, item, label = std::move(label), pack] {
        one_piece::putPieceOn(ped, name, item, label, false, pack);
    });
}

void queuePhoneCase(uint32_t item, std::string label) {
    jobs::queue(i18n::translate("Changing the phone case").c_str(),
                [item, label = std::move(label)] { runPhoneCase(item, label); });
}

void runPhoneCase(uint32_t item, std::string label) {
    // The character is looked up when the job runs, not when it was queued, so a switch in between
    // is respected.
    const Entity ped = story_wardrobe::storyCharacterPed();
    const std::string name = story_wardrobe::characterName();
    if (!one_piece::isPedAlive(ped)) {
        util::notify("%s isn't here", name.c_str());
        return;
    }
    const uint32_t inventory = story_wardrobe::inventoryOf(ped);
    if (inventory == story_wardrobe::kNoInventory || !entities::entityExists(ped)) {
        util::notify("No inventory to put a phone case in");
        return;
    }
    natives::inventory::Handle handle;
    // Searched before giving, so a case already owned isn't added again.
    bool found = findInventoryItem(inventory, item, kPhoneCaseKind, &handle);
    if (!found) {
        std::string error;
        script_tasks::giveItem(ped, item, 1, &error);
        // The given item may arrive late, so up to 20 looks follow: the first at once, then 19
        // waits of 100 ms, about 1.9 s in all. The loop ends early when the case is found, and
        // found then decides between equipping and giving up.
        for (int look = 0; look < kCaseLooks && !found; ++look) {
            if (look > 0) scriptWait(kCaseLookMs);
            found = findInventoryItem(inventory, item, kPhoneCaseKind, &handle);
        }
        util::log("wardrobe: phone case %08X for %s: given, %s", item, storyName(),
                  found ? "in the inventory" : "never arrived");
    }
    if (!found) {
        util::notify("%s: the game wouldn't add %s", name.c_str(), label.c_str());
        return;
    }
    natives::inventory::WornArea area;
    // The native takes the item's handle as the first two words of the area.
    area.words[0] = handle.words[0];
    area.words[1] = handle.words[1];
    const uint32_t answer = natives::inventory::setItemWorn(inventory, &area, true, 0);
    util::log("wardrobe: phone case %08X on %s's phone: equip -> %d", item, storyName(), static_cast<int>(answer));
    if (answer)
        util::notify("%s's phone: %s", name.c_str(), label.c_str());
    else
        util::notify("%s: the game wouldn't put %s on the phone", name.c_str(), label.c_str());
}

bool findInventoryItem(uint32_t inventory, uint32_t item, uint32_t kind, natives::inventory::Handle* out) {
    natives::inventory::ItemQuery search;
    natives::inventory::ItemQuery result;
    // On failure *out is left untouched; search is working space for the query and is not read
    // afterwards.
    if (!natives::inventory::firstItem(static_cast<int32_t>(inventory), &search, item, kind, &result)) return false;
    out->words[0] = result.words[0];
    out->words[1] = result.words[1];
    // A handle of two zero words counts as not found, even if the native reported success.
    return out->words[0] != 0 || out->words[1] != 0;
}

void resetState() { state = State{}; }

}  // namespace extra_pieces
