/*
 * Changes the clothes of one target ped at a time. The target is worked out from a stored mode
 * whenever a row, a value text or an operation needs it, so the same pages serve the player, a
 * chosen ped and the story character. An operation checks the target first, then queues a job that
 * holds its own copies of ped, name and arguments. Putting something on ends Stay Undressed before
 * the job is queued, since the new clothes would otherwise come off again. The mode must be set
 * before a page is built, because the builders pick their rows by it.
 */
#include "wardrobe/ped_clothing.h"

#include <limits>
#include <vector>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/metaped.h"
#include "game/models.h"
#include "game/natives/player.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_looks.h"
#include "wardrobe/ped_outfits.h"
#include "wardrobe/service.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"
#include "wardrobe/worn.h"

namespace ped_clothing {

namespace {

// A value text taken from the game, kept for the ped it was taken for.
struct Kept {
    // Minus infinity makes an unfilled value infinitely old, so the first call of kept takes a
    // real one whatever the clock reads.
    double at = -std::numeric_limits<double>::infinity();
    Entity ped;
    int value = -1;
};

// Everything the pages remember between one build and the next, in one struct so that resetState
// can replace it whole. The player's own Stay Undressed switch isn't here: it belongs to
// undressing.
struct State {
    int mode = kPlayer;
    Entity chosen;
    bool bothGenders = false;
    // A copy for the menu, which needs the address of a bool that outlives the row. The ped's
    // dress record holds the real flag, and addStayUndressedRow copies it here at each build.
    bool stayUndressed = false;
    Kept pieceCount;
    Kept lookCount;
    Kept lookPutOn;
};
State state;

// Ages in seconds: a count taken at 10.0 is shown until just before 11.0. The look last put on
// gets the shorter limit, so the Put On mark moves soon after a job has finished.
constexpr double kCountsKept = 1.0;
constexpr double kLookPutOnKept = 0.25;

// Returns the stored value while it is younger than limit and belongs to this ped, else takes a
// new one. A change of target therefore shows at once, without anyone clearing the stored values.
// The braces fill Kept in the order of its fields: time, ped, value.
int kept(Kept& value, double limit, const Entity& ped, int (*take)(const Entity& ped)) {
    const double now = util::nowSeconds();
    if (now - value.at >= limit || value.ped != ped) value = {now, ped, take(ped)};
    return value.value;
}

// A ped that is gone or dead counts as 0 pieces and isn't read.
int takePieceCount(const Entity& ped) {
    return one_piece::isPedAlive(ped) ? static_cast<int>(worn::pedPieces(ped, nullptr).size()) : 0;
}

// -1 stands for a count that can't be had, which lookCountText shows as "-". A 0 really means a
// model without looks.
int takeLookCount(const Entity& ped) { return one_piece::isPedAlive(ped) ? looks::countForPed(ped, nullptr) : -1; }

int takeLookPutOn(const Entity& ped) { return dress_records::lookPutOn(ped); }

std::string pieceCountText() {
    return util::formatPlain("%d", kept(state.pieceCount, kCountsKept, currentTarget(), takePieceCount));
}

std::string lookCountText() {
    const int count = kept(state.lookCount, kCountsKept, currentTarget(), takeLookCount);
    return count < 0 ? "-" : util::formatPlain("%d", count);
}

// Negative when no look was put on. All Look rows read this one stored value, so a page of 40
// looks asks the dress records once per quarter second and not 40 times.
int targetLookPutOn() { return kept(state.lookPutOn, kLookPutOnKept, currentTarget(), takeLookPutOn); }

void tellNoTarget() {
    util::notify(state.mode == kChosenPed ? "No ped to dress: select one first" : "No character to dress");
}

// Dressing the target ends its Stay Undressed: the chosen ped's switch, else the character's.
void stayUndressedOffForDressing(const Entity& ped, const char* reason) {
    if (state.mode == kChosenPed)
        clearTargetStayUndressed(ped);
    else
        undressing::stayUndressedOff(ped, reason);
}

// Only the verb is a translation key. The name is appended as it is, so "Dressing" and "Ann" give
// the job "Dressing Ann" in English.
void queueNamed(const char* verb, const std::string& name, std::function<void()> work) {
    const std::string job = i18n::translate(verb) + " " + name;
    jobs::queue(job.c_str(), std::move(work));
}

// The handler is looked up when the job runs, not when it is queued, and an empty slot makes the
// job do nothing.
void queueClothesBackJob(const Entity& ped, const std::string& name) {
    jobs::queue(i18n::translate("Putting clothes back").c_str(), [ped, name] {
        const auto& putBack = wardrobe::slots().putClothesBack;
        if (putBack) putBack(ped, name);
    });
}

// A search typed for one ped would go on filtering the category page for the next. Nothing happens
// when that page doesn't exist.
void clearCategorySearch() {
    if (menu::Menu* page = menu::pageAt(wardrobe_pages::ids().liveCategory)) page->search.clear();
}

// A look row's model name: the ped catalog's entry as written there, else the key.
std::string modelNameAsWritten(ModelKey model) {
    // The fallback is padded to 16 hex digits: key 0x1A becomes 0x000000000000001A.
    if (const models::Entry* entry = models::findByKey(models::kPeds, model)) return std::string(entry->name);
    return util::formatPlain("0x%016llX", static_cast<unsigned long long>(model));
}

// Decides between "Put On" and "Own" on the Wearing Now page. A ped without a dress record had
// nothing put on, so its pieces are its own. putLookOnPed empties this list, so the pieces of a
// whole look count as "Own" too.
bool pieceWasPutOn(const Entity& ped, uint32_t item) {
    const dress_records::PedDressRecord* record = dress_records::findRecord(ped);
    if (!record) return false;
    for (const uint32_t on : record->piecesPutOn)
        if (on == item) return true;
    return false;
}

// The player's row is bound straight to undressing's switch. For the other modes the row shows
// state.stayUndressed, and its callback keeps a copy of the ped it was built for, so a later
// change of target can't redirect it.
void addStayUndressedRow(menu::Menu& page, const Entity& target) {
    if (state.mode == kPlayer) {
        page.addToggle("Stay Undressed", undressing::stayUndressedSwitch(),
                       "Keeps you undressed: clothes the game puts back are taken off again within half a second. "
                       "Switches itself off when you put something on or ask for the clothes back.",
                       [] {
                           const Entity player = natives::player::playerPed();
                           // The snapshot has to come before stayUndressedChanged: taken later, it
                           // could hold the undressed ped instead of the clothes to return to.
                           if (*undressing::stayUndressedSwitch() && entities::entityExists(player))
                               dress_records::snapshotLook(player);
                           undressing::stayUndressedChanged();
                       })
            .markExperimental()
            .markNotRemembered();
        return;
    }
    // Without a living target there is no row, and no dress record is asked for.
    if (!one_piece::isPedAlive(target)) return;
    state.stayUndressed = dress_records::pedDressRecord(target).stayUndressed != 0;
    page.addToggle("Stay Undressed", &state.stayUndressed,
                   "Keeps this ped undressed: clothes the game puts back are taken off again within half a second, "
                   "while the ped is around. Turning it on also takes everything off now.",
                   [target] { undressing::targetStayUndressedChanged(target); })
        .markExperimental()
        .markNotRemembered();
}

void addNoTargetRow(menu::Menu& page) {
    page.addInfo("Ped", "No ped selected.", {}).setValueText(i18n::translate("none"));
}

}  // namespace

int targetMode() { return state.mode; }
// The chosen ped and the stored value texts stay as they are: kept compares peds and notices the
// change itself.
void setTargetMode(int mode) { state.mode = mode; }
Entity targetPed() { return state.chosen; }

// The player's and the story character's peds are asked for at each call, so a new handle after a
// model change is picked up. Only the chosen ped is stored. A mode that is neither of the two
// named here means the player.
Entity currentTarget() {
    if (state.mode == kChosenPed) return state.chosen;
    if (state.mode == kStoryCharacter) return story_wardrobe::storyCharacterPed();
    return natives::player::playerPed();
}

// Leaves state.stayUndressed alone: it shows the new ped's flag once the page has been built
// again.
void dressThisPed(const Entity& ped) {
    state.mode = kChosenPed;
    state.chosen = ped;
    clearCategorySearch();
}

// *out is written even when the result is false, *name only when it is true. The ped is checked
// before the loader, so a missing target is the message the player gets when both fail.
bool resolveTarget(Entity* out, std::string* name) {
    *out = currentTarget();
    if (!one_piece::isPedAlive(*out)) {
        tellNoTarget();
        return false;
    }
    std::string reason;
    if (!metaped::loaderAvailable(&reason)) {
        util::notify("Clothing for peds: %s", i18n::translate(reason).c_str());
        return false;
    }
    *name = story_wardrobe::pedName(*out);
    return true;
}

void selectNearestPed() {
    const Entity ped = nearby_npcs::nearbyOtherPed();
    if (!one_piece::isPedAlive(ped)) {
        util::notify("%s", i18n::translate("Nobody within 40 m").c_str());
        return;
    }
    // The NPC Inspector's handler is optional. dressThisPed comes after it, so the target is this
    // ped whatever the handler did.
    const auto& select = peds::slots().selectPed;
    if (select) select(ped);
    dressThisPed(ped);
    util::notify("Clothing: now %s", story_wardrobe::pedName(ped).c_str());
    // The Stay Undressed row holds the ped it was built for, so the page must be built again for
    // the new one.
    navigation::refreshPage();
}

// The name and the two counts come from getters and follow the target by themselves. Which rows
// exist, and the ped behind Stay Undressed, are fixed when the page is built.
void addTargetRows(menu::Menu& page) {
    const wardrobe::Slots& slots = wardrobe::slots();
    const wardrobe_pages::Ids& ids = wardrobe_pages::ids();
    const Entity target = currentTarget();
    const bool chosen = state.mode == kChosenPed;
    if (state.mode == kPlayer)
        page.addInfo("Character",
                     "The model you control (became in Model Changer). Jason and Lucia use their own wardrobe here.",
                     [] { return story_wardrobe::pedName(currentTarget()); });
    else
        page.addInfo("Ped",
                     "The ped selected in the NPC Inspector (or the one you spawned last with the Ped Spawner).",
                     [] { return story_wardrobe::pedName(currentTarget()); });
    if (chosen)
        page.addAction("Select Nearest Ped",
                       "Dress someone else on this page: the person you face within 10 m, else the nearest within "
                       "40 m. They become the NPC Inspector's ped too.",
                       selectNearestPed);
    std::string reason;
    // A missing loader adds this row but hides none of the others. The operations that need the
    // loader give the same reason through resolveTarget when selected.
    if (!metaped::loaderAvailable(&reason))
        page.addInfo("Clothing", reason, {}).setValueText(i18n::translate("unavailable")).markUnavailable();
    page.addLink("Wearing Now", ids.liveWearing,
                 "Every piece on this ped, its own clothes included. Select one to take it off.", {})
        .setValueGetter(pieceCountText);
    page.addAction("Take Off Everything",
                   "Takes every piece of clothing and every accessory off this ped, underwear included. Hair, "
                   "face and body stay. A model with no body under its clothes only loses its accessories.",
                   takeOffEverythingOnTarget)
        .markExperimental();
    addStayUndressedRow(page, target);
    // Decides only whether the row exists; the job checks the slot once more when it runs.
    if (slots.putClothesBack)
        page.addAction("Put Clothes Back",
                       "Back in the clothes this ped wore before Quorvane's first change: what wasn't there comes "
                       "off, what was there goes on again, the game's own pieces included.",
                       putClothesBackOnTarget);
    page.addLink("Character Looks", ids.liveLooks,
                 "The looks the game has for this ped's model, each a whole outfit, the ones it never picks at "
                 "random included (cs_mandy's look 1). Select one to put it on.",
                 {})
        .setValueGetter(lookCountText)
        .markExperimental();
    page.addLink("Clothing", ids.liveClothing,
                 "Every top, jacket, pair of pants, shoes, hat, glasses, jewellery... Select any piece to put it on.",
                 {});
    page.addLink("Hair & Body", ids.liveBody,
                 "Hairstyles, hair colour, facial hair, makeup, nails, tattoos, piercings, grills. Select any one to "
                 "put it on.",
                 {});
    page.addLink("Outfits", ids.liveOutfits,
                 "Saved outfits of any model, every piece 1:1: wear one, and a ped of another model becomes that "
                 "model in it. Save what this ped wears in any slot (15, more at the bottom).",
                 {});
    if (chosen)
        page.addAction("Dress Like Me",
                       "Puts what you're wearing on this ped. Pieces made for the other body are made for its body; "
                       "the ones that have no version for it are left out.",
                       ped_outfits::dressTargetLikeMe)
            .markExperimental();
    if (chosen)
        page.addAction("Dress Me Like This Ped",
                       "Puts this ped's clothes on you, when you're a model from Peds (Jason and Lucia dress from "
                       "their wardrobe).",
                       ped_outfits::dressMeLikeTarget)
            .markExperimental();
    page.addToggle("Both Genders", &state.bothGenders,
                   "Also list pieces made for the other gender (they may not fit). While it's on, every tagged piece "
                   "says (Men's) or (Women's) after its name.",
                   navigation::refreshPage);
    page.addInfo("Note",
                 "Any piece from the catalog, on any ped: each one is loaded by the game, takes the place of what it "
                 "covers and goes on where the ped stands. A piece made for another body may not show. The game can "
                 "dress an ambient ped again when it reloads it; peds you spawned keep their clothes.",
                 {})
        .setValueText(i18n::translate("EXP"));
}

// An empty list has two causes, told apart by reason: text in it means the pieces couldn't be
// read, no text means there is nothing to take off. The rows capture item, category and label but
// not the ped, which takePieceOffTarget works out on selection. "Put On" or "Own" is fixed at
// build time.
void buildLiveWearingPage(menu::Menu& page) {
    const Entity target = currentTarget();
    if (!one_piece::isPedAlive(target)) return addNoTargetRow(page);
    std::string reason;
    const std::vector<worn::PedPiece> pieces = worn::pedPieces(target, &reason);
    if (pieces.empty()) {
        page.addInfo("Wearing Now", reason.empty() ? i18n::translate("Nothing that comes off.") : reason, {})
            .setValueText("0");
        return;
    }
    for (const worn::PedPiece& piece : pieces) {
        const std::string label = worn::pieceLabel(piece.item, piece.category);
        const uint32_t item = piece.item;
        const uint32_t category = piece.category;
        page.addAction(label,
                       util::format("%s. Select to take it off. Item 0x%08X.",
                                    metaped::categoryName(category).c_str(), item),
                       [item, category, label] { takePieceOffTarget(item, category, label); })
            .setValueText(i18n::translate(pieceWasPutOn(target, item) ? "Put On" : "Own"));
    }
}

// Three outcomes: the looks can't be listed (the reason, marked unavailable), the model has none
// ("0"), or one row per look, numbered from 0. A row puts its number on the current target, while
// its star belongs to the model the page was built for.
void buildLiveLooksPage(menu::Menu& page) {
    const Entity target = currentTarget();
    if (!one_piece::isPedAlive(target)) return addNoTargetRow(page);
    page.addInfo(state.mode == kChosenPed ? "Ped" : "Character", "Whose looks these are: the ped this page dresses.",
                 {})
        .setValueText(story_wardrobe::pedName(target));
    std::vector<uint32_t> keys;
    std::string reason;
    if (!looks::list(target, &keys, &reason)) {
        page.addInfo("Character Looks", reason, {}).setValueText(i18n::translate("unavailable")).markUnavailable();
        return;
    }
    if (keys.empty()) {
        page.addInfo("Character Looks",
                     "This model has no looks of its own in the game's outfit data: dress it from Clothing and Hair "
                     "& Body instead.",
                     {})
            .setValueText("0");
        return;
    }
    const int n = static_cast<int>(keys.size());
    const ModelKey model = entities::entityModel(target);
    const std::string modelName = modelNameAsWritten(model);
    const std::string name = story_wardrobe::pedName(target);
    page.addAction("Next Look",
                   util::format("Put on the next of this model's %d looks (after the last one, the first again).", n),
                   nextLookOnTarget)
        .setValueGetter([n] {
            // Looks count from 0, so the last of 3 reads "2 of 2". Before any was put on, the
            // value is "3 looks".
            const int on = targetLookPutOn();
            return on < 0 ? util::format("%d looks", n) : util::format("%d of %d", on, n - 1);
        })
        .markExperimental();
    const auto& toggleSaved = peds::slots().toggleSavedLook;
    for (int i = 0; i < n; ++i) {
        page.addAction(util::format("Look %d", i),
                       util::format("Puts look %d of %s on (outfit:%s#look=%d, id 0x%08X): the whole look, in place "
                                    "of what it wears. Right: star it in Model Changer > Saved Character Looks (or "
                                    "take the star off).",
                                    i, name.c_str(), modelName.c_str(), i, keys[i]),
                       [i] { putLookOnTarget(i); })
            .setValueGetter([model, i] { return lookStateText(model, i); })
            .markExperimental();
        if (toggleSaved)
            page.setOnRight(
                [model, i] {
                    // Fetched again because the slot may have changed since the row was built.
                    const auto& toggle = peds::slots().toggleSavedLook;
                    if (toggle) toggle(model, i);
                },
                "Star");
    }
    page.addInfo("Note",
                 "The game's own dressing puts the whole look on, where the ped stands. When the game dresses the ped "
                 "again itself (a cutscene, a respawn, a model change) it picks its own look: choose it again. Put "
                 "Clothes Back undoes it.",
                 {})
        .setValueText(i18n::translate("EXP"));
}

void putPieceOnTarget(uint32_t item, std::string label) {
    // Checked before the target, so a refused body item leaves Stay Undressed on.
    if (clothing::isBodyItem(item)) {
        util::notify("That's the body: it stays");
        return;
    }
    Entity ped;
    std::string name;
    if (!resolveTarget(&ped, &name)) return;
    // Must come before the job: with the switch still on, the new piece would be taken off again.
    stayUndressedOffForDressing(ped, "you put something on");
    queueNamed("Dressing", name, [ped, name, item, label = std::move(label)] {
        one_piece::putPieceOn(ped, name, item, label, false, 0);
    });
}

// Stay Undressed is left as it is, since taking a piece off doesn't work against it.
void takePieceOffTarget(uint32_t item, uint32_t category, std::string label) {
    Entity ped;
    std::string name;
    if (!resolveTarget(&ped, &name)) return;
    queueNamed("Undressing", name, [ped, name, item, category, label = std::move(label)] {
        undressing::takePieceOff(ped, name, item, category, label, false);
    });
}

void takeOffEverythingOnTarget() {
    Entity ped;
    std::string name;
    if (!resolveTarget(&ped, &name)) return;
    undressing::queueStripPed(ped, name);
}

void queuePutClothesBack() {
    Entity ped;
    std::string name;
    if (resolveTarget(&ped, &name)) queueClothesBackJob(ped, name);
}

// Stay Undressed ends first, else the returned clothes would come off again. queuePutClothesBack
// leaves this step out.
void putClothesBackOnTarget() {
    Entity ped;
    std::string name;
    if (!resolveTarget(&ped, &name)) return;
    if (state.mode == kPlayer)
        undressing::stayUndressedOff(ped, "you asked for the clothes back");
    else
        clearTargetStayUndressed(ped);
    queueClothesBackJob(ped, name);
}

// Doesn't use resolveTarget, because a look needs looks::available and not the clothing loader.
// The story character is refused here, before anything is queued; for the player's ped
// putLookOnPed asks the same question inside the job.
void putLookOnTarget(int look) {
    if (state.mode == kStoryCharacter && story_wardrobe::refuseWhileLookOn()) return;
    const Entity ped = currentTarget();
    if (!one_piece::isPedAlive(ped)) return tellNoTarget();
    std::string reason;
    if (!looks::available(&reason)) {
        util::notify("Character Looks: %s", i18n::translate(reason).c_str());
        return;
    }
    // Placed after the checks, so a request that fails one of them doesn't end Stay Undressed.
    stayUndressedOffForDressing(ped, "you put a look on");
    const std::string name = story_wardrobe::pedName(ped);
    queueNamed("Dressing", name, [ped, name, look] { ped_looks::putLookOnPed(ped, name, look, false); });
}

void nextLookOnTarget() {
    const Entity ped = currentTarget();
    // Look 0 is only a placeholder: putLookOnTarget finds no living ped and tells the player.
    if (!one_piece::isPedAlive(ped)) return putLookOnTarget(0);
    std::string reason;
    const int count = looks::countForPed(ped, &reason);
    if (count < 0) {
        util::notify("Character Looks: %s", i18n::translate(reason).c_str());
        return;
    }
    // Also protects the remainder below, which is undefined for a count of 0.
    if (count == 0) {
        util::notify("%s has no looks of its own", story_wardrobe::pedName(ped).c_str());
        return;
    }
    // With 3 looks, 1 leads to 2, 2 wraps to 0, and -1 (none yet) starts at 0. The record is read
    // directly, not the stored value that may be 0.25 s old. putLookOnPed records a look only
    // after it went on, so one that failed is tried again next time.
    putLookOnTarget((dress_records::lookPutOn(ped) + 1) % count);
}

// The reference stays good for the whole run: resetState changes the value behind it, not its
// address.
bool& targetBothGenders() { return state.bothGenders; }
bool& targetStayUndressed() { return state.stayUndressed; }

// Uses find so that a ped without a record doesn't get one merely to hold a cleared flag.
void clearTargetStayUndressed(const Entity& ped) {
    state.stayUndressed = false;
    const auto found = dress_records::registry().find(ped);
    if (found != dress_records::registry().end()) found->second.stayUndressed = 0;
}

// The star goes by model, the Put On mark by the current target. A target without a look put on
// gives a negative number, which matches no row. Without a handler for saved looks nothing is
// starred.
std::string lookStateText(ModelKey model, int look) {
    const auto& isSaved = peds::slots().isLookSaved;
    const bool starred = isSaved && isSaved(model, look);
    if (look == targetLookPutOn()) return i18n::translate(starred ? "Starred, Put On" : "Put On");
    return starred ? i18n::translate("Starred") : std::string();
}

// A fresh State also makes the stored texts infinitely old, so the next read takes new ones.
void resetState() { state = State{}; }

}  // namespace ped_clothing
