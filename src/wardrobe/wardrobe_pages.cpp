/*
 * Registers the wardrobe's pages and fills the rows of the main ones. buildPages hands out ids and
 * attaches builders; a builder then reads the wardrobe or sets the clothing target before it adds
 * rows. Rows keep pointers to switches or copied values, and their actions mostly queue jobs, so
 * the slow game work happens outside the page code. Page ids, two switches and a look count are
 * the shared state. The pages must be registered before a builder links to them, since
 * unregistered ids are -1.
 */
#include "wardrobe/wardrobe_pages.h"

#include <limits>
#include <vector>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"
#include "game/story.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "wardrobe/clothing.h"
#include "wardrobe/clothing_lists.h"
#include "wardrobe/extra_pieces.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/ped_outfits.h"
#include "wardrobe/service.h"
#include "wardrobe/story_dressing.h"
#include "wardrobe/story_outfits.h"
#include "wardrobe/story_override.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/undressing.h"

namespace wardrobe_pages {

namespace {

// Toggle rows hold pointers to the two switches here, so this object has to outlive the pages
// built from it.
struct State {
    Ids ids;
    bool wardrobeItemsOnly = false;
    bool bothGenders = false;
    // -1 stands for no count, which is different from a model with 0 looks.
    int lookCount = -1;
    // Minus infinity makes the first request count at once, whatever the clock says.
    double lookCountAt = -std::numeric_limits<double>::infinity();
};
State state;

// Seconds a look count is kept before the ped is asked again.
constexpr double kLookCountEvery = 1.0;

// The id must already be registered, because the page pointer is used without a check.
void setBuilder(int page, void (*builder)(menu::Menu&)) { menu::pageAt(page)->builder = builder; }

// Tells whose wardrobe the cache holds, which is what labels of cached entries must follow, not
// who is being played at the moment.
bool lastReadWasJason() { return story_wardrobe::cache().isJason == 1; }

// The Wardrobe page while the player is the model it became: the target's rows for the player's ped.
bool playerIsAModel() {
    // With no player ped this is false, so the Wardrobe page falls back to the story rows. A model
    // change shows up as a player ped that differs from the story ped.
    const Entity player = natives::player::playerPed();
    return entities::entityExists(player) && !entities::sameEntity(player, story::storyPed());
}

void restoreStoryOutfit() {
    // Stay Undressed has to end before the job is queued; otherwise its next check could take the
    // restored outfit off again.
    undressing::stayUndressedOff(story_wardrobe::wardrobePed(), "you restored the story outfit");
    jobs::queue(i18n::translate("Restoring the story outfit").c_str(), story_override::restoreStoryOutfit);
}

void addStoryRows(menu::Menu& page) {
    // Automatic shows whose wardrobe it is: the choice shown is always a name.
    const char* automatic = story_wardrobe::isJason() ? "Jason" : "Lucia";
    // The first choice is labelled with the character that automatic stands for right now. That
    // label is fixed when the row is built, so a change refreshes the page to work it out again.
    page.addList("Character", &story_wardrobe::fixedCharacter(), {automatic, "Jason", "Lucia"},
                 "Whose wardrobe: automatic is the story character you are (or were before a model change).",
                 navigation::refreshPage)
        .markNotRemembered();
    // The value comes from a getter, so it follows the cache; it does not read the wardrobe
    // itself.
    page.addLink("Wearing Now", state.ids.wearing,
                 "Everything the character has on in the wardrobe. Select an item to take it off.", {})
        .setValueGetter(wornCountText);
    page.addAction("Take Off Everything",
                   "Takes every piece of clothing and every accessory off the character you control (Jason, "
                   "Lucia or a model you became), underwear included; hair, face and body stay, and a model "
                   "with no body under its clothes only loses its accessories. The wardrobe isn't changed: Put "
                   "Clothes Back, a wardrobe change, a mission or a cutscene dresses them again.",
                   undressing::takeOffEverything)
        .markExperimental();
    // The row edits the undressing module's own switch through its pointer, and the callback then
    // acts on the new value. When that module switches itself off, the row shows it without being
    // rebuilt.
    page.addToggle("Stay Undressed", undressing::stayUndressedSwitch(),
                   "Keeps whoever you control undressed: clothes the game puts back (a safe house or other "
                   "interior, a respawn, some cutscenes) come off again within half a second. Turning it on "
                   "takes everything off now; it switches itself off when you put something on, ask for the "
                   "clothes back, or the game keeps fighting it.",
                   undressing::stayUndressedChanged)
        .markExperimental()
        .markNotRemembered();
    page.addAction("Put Clothes Back",
                   "Jason or Lucia: dressed again where they stand, in what their wardrobe says they wear. Another "
                   "model: pick it again in Model Changer.",
                   story_dressing::putStoryClothesBack);
    page.addLink("Clothing", state.ids.clothing,
                 "Every top, jacket, pair of pants, shoes, hat, glasses, jewellery... Select any piece to put it on, "
                 "owned or not.",
                 {});
    page.addLink("Hair & Body", state.ids.body,
                 "Hairstyles, hair colour, facial hair, makeup, nails, tattoos, piercings, grills. Select any one to "
                 "put it on.",
                 {});
    // This page is also part of the Clothing-for-peds set and works on the current target. The
    // link therefore moves the target to the story character; without that the looks would be for
    // the player target set when this page was built.
    page.addLink("Character Looks", state.ids.liveLooks,
                 "Every look the game has for the character's own model, each a whole outfit, the ones it only uses "
                 "in missions and cutscenes included. Changes the real Jason or Lucia where they stand; Put Clothes "
                 "Back or any wardrobe change dresses them from the wardrobe again. Save Current As keeps the look "
                 "with the outfit.",
                 [] { ped_clothing::setTargetMode(ped_clothing::kStoryCharacter); })
        .setValueGetter(storyLookCountText)
        .markExperimental()
        .setNewIn("0.11.0");
    // Body Shape's page is the appearance folder's: linked by its key once it is registered.
    const int bodyShape = menu::pageByKey("body_shape");
    // The key is looked up at each build, so the row is simply left out while that page isn't
    // registered and appears on a later build once it is.
    if (menu::pageAt(bodyShape))
        page.addLink("Body Shape", bodyShape,
                     "Reshape the character you play: fat and muscle per body part, chest, hips, butt, body size, "
                     "face shape, clothes fit and bounce. Jason and Lucia each keep their own.",
                     {})
            .markExperimental();
    page.addLink("Outfits", state.ids.outfits,
                 "Save what you're wearing, change back, or go back to the original outfit.", {});
    page.addAction("Restore Story Outfit",
                   "Put back the mission outfit that was on before the first wardrobe change (the prison jumpsuit, "
                   "for example).",
                   restoreStoryOutfit);
    // The toggle writes the field directly and needs no callback: the lists can read the new value
    // through wardrobeItemsOnly() when they are built.
    page.addToggle("Wardrobe Items Only", &state.wardrobeItemsOnly,
                   "On: list what the character owns. Off: the whole catalog. Selecting a piece adds it if needed, "
                   "then puts it on or takes it off.",
                   {});
    page.addToggle("Both Genders", &state.bothGenders,
                   "Also list men's and women's pieces for the other character (they may not fit). While it's on, "
                   "every tagged piece says (Men's) or (Women's) after its name.",
                   navigation::refreshPage);
    page.addInfo("Items Owned", "Clothing and cosmetic items in the character's wardrobe.", ownedCountText);
    page.addInfo("Note",
                 "A piece put on or taken off updates the wardrobe and changes the character where they stand, "
                 "through the game's own dressing: nothing is respawned. A mission outfit that would hide the change "
                 "is dropped (the first is kept for Restore Story Outfit). Take Off Everything leaves the wardrobe as "
                 "it is.",
                 {})
        .setValueText(i18n::translate("EXP"));
    // Unlike the owned count above, this text is fixed at build time from the size of the loaded
    // catalog.
    page.addInfo("Catalog", "Clothing and cosmetics the game sells, with names from its own text tables.", {})
        .setValueText(util::format("%d items", static_cast<int>(clothing::tables().items.size())));
}

// The mode is set before the rows are added, because the same target rows also serve the player on
// the Wardrobe page.
void buildPedClothingPage(menu::Menu& page) {
    ped_clothing::setTargetMode(ped_clothing::kChosenPed);
    ped_clothing::addTargetRows(page);
}

}  // namespace

const Ids& ids() { return state.ids; }

// Can be called before buildPages. The id is kept after the first call, and a page already
// registered under the key is taken over rather than registered twice. Only the id is provided
// here; the page gets its builder in registerPedPages.
int pedClothingPage() {
    if (state.ids.ped < 0) {
        const int known = menu::pageByKey("wardrobe_ped");
        state.ids.ped = menu::pageAt(known) ? known : menu::newPage("Clothing", "wardrobe_ped");
    }
    return state.ids.ped;
}

namespace {

// The Clothing-for-peds set; the builders of its lists, outfits and looks come with their modules.
void registerPedPages() {
    Ids& ids = state.ids;
    // Called for its effect on ids.ped: it registers the page here unless an earlier caller
    // already did, in which case the page keeps its earlier place.
    pedClothingPage();
    ids.liveWearing = menu::newPage("Wearing Now", "wardrobe_live_wearing");
    ids.liveClothing = menu::newPage("Clothing", "wardrobe_live_clothing");
    ids.liveBody = menu::newPage("Hair & Body", "wardrobe_live_body");
    ids.liveCategory = menu::newPage("Category", "wardrobe_live_category");
    ids.liveOutfits = menu::newPage("Outfits", "wardrobe_live_outfits");
    ids.liveLooks = menu::newPage("Character Looks", "wardrobe_live_looks");
    ids.outfitSave = menu::newPage("Save Current As", "wardrobe_outfit_save");
    ids.outfitDelete = menu::newPage("Delete an Outfit", "wardrobe_outfit_delete");
    setBuilder(ids.ped, buildPedClothingPage);
    ids.extra = menu::newPage("Extra Pieces", "wardrobe_extra");
    ids.extraGroup = menu::newPage("Extra Pieces", "wardrobe_extra_group");
}

}  // namespace

// Registers all pages first and attaches builders afterwards. Builders run later, when a page
// opens, so they may link to any id set here regardless of the order of the registrations.
int buildPages() {
    Ids& ids = state.ids;
    // The Wardrobe id doubles as the mark that registration has been done, which keeps a second
    // call from creating the pages again.
    if (ids.wardrobe >= 0) return ids.wardrobe;
    ids.wardrobe = menu::newPage("Wardrobe", "wardrobe");
    ids.clothing = menu::newPage("Clothing", "wardrobe_clothing");
    ids.body = menu::newPage("Hair & Body", "wardrobe_body");
    ids.category = menu::newPage("Category", "wardrobe_category");
    ids.wearing = menu::newPage("Wearing Now", "wardrobe_wearing");
    ids.outfits = menu::newPage("Outfits", "wardrobe_outfits");
    ids.outfitsSave = menu::newPage("Save Current As", "wardrobe_outfits_save");
    ids.outfitsDelete = menu::newPage("Delete an Outfit", "wardrobe_outfits_delete");
    registerPedPages();
    setBuilder(ids.wardrobe, buildWardrobePage);
    setBuilder(ids.clothing, clothing_lists::buildClothingPage);
    setBuilder(ids.body, clothing_lists::buildBodyPage);
    setBuilder(ids.category, clothing_lists::buildCategoryPage);
    setBuilder(ids.liveClothing, clothing_lists::buildLiveClothingPage);
    setBuilder(ids.liveBody, clothing_lists::buildLiveBodyPage);
    setBuilder(ids.liveCategory, clothing_lists::buildLiveCategoryPage);
    setBuilder(ids.wearing, buildWearingPage);
    setBuilder(ids.liveOutfits, ped_outfits::buildPedOutfitsPage);
    setBuilder(ids.outfitSave, ped_outfits::buildOutfitSavePage);
    setBuilder(ids.outfitDelete, ped_outfits::buildOutfitDeletePage);
    setBuilder(ids.extra, extra_pieces::buildExtraPage);
    setBuilder(ids.extraGroup, extra_pieces::buildExtraGroupPage);
    setBuilder(ids.liveWearing, ped_clothing::buildLiveWearingPage);
    setBuilder(ids.liveLooks, ped_clothing::buildLiveLooksPage);
    setBuilder(ids.outfits, story_outfits::buildOutfitsPage);
    setBuilder(ids.outfitsSave, story_outfits::buildSavePage);
    setBuilder(ids.outfitsDelete, story_outfits::buildDeletePage);
    return ids.wardrobe;
}

// Decides between two sets of rows. A player who became a model has no story wardrobe to show, so
// the target rows are used and the inventory isn't read; otherwise the wardrobe is read first, as
// the rows and their counts draw on that cache.
void buildWardrobePage(menu::Menu& page) {
    // Set again at each build, because the Character Looks link and the Clothing-for-peds page
    // leave the shared target in another mode.
    ped_clothing::setTargetMode(ped_clothing::kPlayer);
    if (playerIsAModel()) {
        ped_clothing::addTargetRows(page);
        return;
    }
    // The original outfit is recorded only after a successful read, so a failed one can't be kept
    // as the outfit to go back to. The rows are still added after a failure, below the row that
    // gives the reason.
    if (story_wardrobe::readStoryWardrobe()) outfits_file::recordOriginalOutfit();
    addReadFailureRow(page);
    addStoryRows(page);
}

// Lists two sources with different ways off. Live pieces exist only on the ped, so they go through
// the undressing job; wardrobe entries go through story dressing. The read's result isn't tested
// here because addReadFailureRow looks at the cache it leaves.
void buildWearingPage(menu::Menu& page) {
    story_wardrobe::readStoryWardrobe();
    addReadFailureRow(page);
    for (const story_wardrobe::LivePiece& piece : story_wardrobe::storyLivePieces()) {
        const std::string label = clothing::itemLabel(piece.item);
        page.addAction(label,
                       util::format("Put on by Quorvane, not in the wardrobe (the game wouldn't add it). Select to "
                                    "take it off. Item 0x%08X.",
                                    piece.item),
                       [piece, label] { queueTakePieceOff(piece.item, piece.category, label); })
            .setValueText(i18n::translate("Put On"));
    }
    // The entries are copied: a piece's job reads the wardrobe again, which replaces the cache.
    const std::vector<story_wardrobe::WardrobeEntry> entries = story_wardrobe::cache().wardrobe.entries;
    for (const story_wardrobe::WardrobeEntry& entry : entries) {
        // Body items such as hair are left out, by the same test as in wornCountText, so they
        // can't be taken off from this page.
        if (!entry.worn || clothing::isBodyItem(entry.item)) continue;
        const clothing::CatalogItem* row = clothing::findCatalogItem(entry.item);
        // An entry the catalog doesn't know has no label or category to show, so it gets no row.
        if (!row) continue;
        const std::string label = clothing::catalogLabel(*row);
        // Uses the character of the last read, so the category names fit the entries being listed.
        const std::string category = clothing::categoryLabel(row->category, lastReadWasJason());
        const uint32_t item = entry.item;
        // The final false asks for the piece to be taken off rather than put on.
        page.addAction(label, util::format("%s. Select to take it off. Item 0x%08X.", category.c_str(), item),
                       [item, label] { story_dressing::queueStoryPiece(item, label, false); })
            .setValueText(category);
    }
}

// An empty error text means that no read has failed with a reason yet, and the row then says "Not
// read yet." After a good read nothing is added.
void addReadFailureRow(menu::Menu& page) {
    const story_wardrobe::StoryWardrobeCache& cache = story_wardrobe::cache();
    if (cache.readOk) return;
    page.addInfo("Wardrobe", cache.readError.empty() ? "Not read yet." : cache.readError, {})
        .setValueText(i18n::translate("unavailable"));
}

// Each worn entry that isn't a body item adds 1: with a shirt, boots and a hairstyle worn and a
// hat only owned, the text is "2". Live pieces outside the wardrobe aren't counted.
std::string wornCountText() {
    int worn = 0;
    for (const story_wardrobe::WardrobeEntry& entry : story_wardrobe::cache().wardrobe.entries)
        worn += entry.worn && !clothing::isBodyItem(entry.item);
    return util::formatPlain("%d", worn);
}

// Counts all entries, worn or not and body items included, so it can be well above the worn count.
// A failed read gives "-" rather than a misleading 0.
std::string ownedCountText() {
    const story_wardrobe::StoryWardrobeCache& cache = story_wardrobe::cache();
    if (!cache.readOk) return "-";
    return util::formatPlain("%zu", cache.wardrobe.entries.size());
}

// Keeps the count for a second because a value getter can be asked far more often than the looks
// change. Counted at 10.0 s, it is reused at 10.4 s and taken again at 11.0 s.
std::string storyLookCountText() {
    const double now = util::nowSeconds();
    if (now - state.lookCountAt >= kLookCountEvery) {
        // Stamped before the ped is checked, so a missing or dead ped is also retried only once a
        // second.
        state.lookCountAt = now;
        const Entity ped = story_wardrobe::storyCharacterPed();
        const bool alive = entities::entityExists(ped) && !natives::ped::pedIsDeadOrDying(ped);
        state.lookCount = alive ? looks::countForPed(ped, nullptr) : -1;
    }
    return state.lookCount < 0 ? "-" : util::formatPlain("%d", state.lookCount);
}

// The ped and name are taken when the row is selected and copied into the job. The piece therefore
// comes off that ped even if the player switches character before the job runs. The take-off waits
// for the game, so it can't be called directly from the row.
void queueTakePieceOff(uint32_t item, uint32_t category, std::string label) {
    const Entity ped = story_wardrobe::wardrobePed();
    const std::string name = story_wardrobe::characterName();
    const std::string job = i18n::translate("Undressing") + " " + name;
    jobs::queue(job.c_str(), [ped, name, item, category, label] {
        undressing::takePieceOff(ped, name, item, category, label, false);
    });
}

// Hands out the very field the toggle edits, so a caller sees a change at once and can also write
// it.
bool& wardrobeItemsOnly() { return state.wardrobeItemsOnly; }
bool& bothGenders() { return state.bothGenders; }

void resetState() { state = State{}; }

}  // namespace wardrobe_pages
