/*
 * Builds the menu pages that show the parts of the player's vehicle and let them be changed. Each
 * page is registered once with a builder, which fills it from modshop's state when the menu runs
 * it. A link passes a choice on by writing the selected group or slot into modshop, where the next
 * builder reads it. Part rows keep their own copy of the vehicle they were listed for, and their
 * actions check it with modshop::takePageVehicle before calling modshop::fit. The main, group and
 * wheels builders ask for a fresh read of the vehicle; the slot and part list builders accept the
 * one already read.
 */
#include "vehicles/modshop_pages.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"

namespace {

// The slot page lists this many catalog parts; Every Part in the Game, with its search, more.
constexpr size_t kSlotCatalogRows = 300;
// With 1000 parts left after the search, the page gets 800 part rows and a "More" row reading
// +200.
constexpr size_t kCatalogRows = 800;
// Must equal the number slotGroup gives the wheel slots and their index in kGroupNames: the main
// page compares against it, and the wheels page asks slotsInGroup for it.
constexpr int kWheelsGroup = 2;


// The Mod Shop pages' ids: the UI script's alone.
struct Pages {
    // -1 means not registered yet. registerPages tests this id alone for the whole set.
    int main = -1;
    int group = -1;
    int slot = -1;
    int modelParts = -1;
    int catalog = -1;
    int wheels = -1;
};
Pages pages;

// A page of the shop tree, which Remember Options leaves alone.
int shopPage(const char* title, void (*builder)(menu::Menu&)) {
    // The id was made a moment ago, so pageAt is dereferenced without the null check that the
    // later lookups make.
    const int id = menu::newPage(title, "vehicle_shop");
    menu::Menu& page = *menu::pageAt(id);
    page.builder = builder;
    page.remembered = false;
    return id;
}

void registerPages() {
    // buildPages and wheelsPage both come through here, in either order, and the second call must
    // not make a second set of pages.
    if (pages.main >= 0) return;
    pages.main = shopPage("Mod Shop", modshop_pages::buildMainPage);
    pages.group = shopPage("Mod Shop", modshop_pages::buildGroupPage);
    pages.slot = shopPage("Slot", modshop_pages::buildSlotPage);
    pages.modelParts = shopPage("Parts for This Vehicle", modshop_pages::buildModelPartsPage);
    pages.catalog = shopPage("Every Part in the Game", modshop_pages::buildCatalogPage);
    // Made without shopPage because this page isn't excluded from Remember Options. It is
    // remembered under "vehicle_shop", which differs from the id it is registered with.
    pages.wheels = menu::newPage("Wheels & Tires", "vehicle_wheels");
    menu::Menu& wheels = *menu::pageAt(pages.wheels);
    wheels.builder = modshop_pages::buildWheelsPage;
    wheels.rememberId = "vehicle_shop";
}

// The shop vehicle when it exists, else null (the page then shows only "Get in a vehicle").
const modshop::ShopVehicle* shopVehicle(bool refresh) {
    // The pointer leads to modshop's own object, not a copy, and a later currentVehicle call may
    // refill it. Use it only while building; anything a row needs afterwards is captured by value.
    const modshop::ShopVehicle& shop = modshop::currentVehicle(refresh);
    return entities::entityExists(shop.vehicle) ? &shop : nullptr;
}

std::string vehicleTitle(const modshop::ShopVehicle& shop) {
    const std::string title = models::vehicleTitle(shop.model);
    // A model without a title shows as its hash, padded to 16 digits: 0x1A2B becomes
    // 0x0000000000001A2B.
    return title.empty() ? util::formatPlain("0x%016llX", static_cast<unsigned long long>(shop.model)) : title;
}

// With an empty slot list this is false for every slot, so slots appear only through Show Every
// Slot and are then marked as unlisted.
bool kitLists(const modshop::ShopVehicle& shop, uint32_t slot) {
    return std::find(shop.slots.begin(), shop.slots.end(), slot) != shop.slots.end();
}

// The model's parts of the slot that the kit doesn't list, in the file's order.
std::vector<uint32_t> otherVersionParts(uint32_t slot) {
    // If the kit lists A and B and the model has B, C, A, D, the result is C, D. If the kit lists
    // nothing, all of the model's parts come back, which is the case the slot page shows directly
    // instead of behind a link.
    const std::vector<uint32_t>& listed = modshop::partsInSlot(slot);
    std::vector<uint32_t> parts;
    for (const uint32_t item : modshop_parts::modelSlotParts(slot))
        if (std::find(listed.begin(), listed.end(), item) == listed.end()) parts.push_back(item);
    return parts;
}

// The items with their labels (no counter), by label in byte order and then by item.
std::vector<std::pair<std::string, uint32_t>> labelledByName(uint32_t slot, const std::vector<uint32_t>& items) {
    // Each label is made once, before sorting, so the comparisons don't build it again. Pairs
    // compare by label first and item second, which keeps equal labels in a fixed order. Byte
    // order puts capitals before small letters: "Zinc" comes before "alloy".
    std::vector<std::pair<std::string, uint32_t>> labelled;
    labelled.reserve(items.size());
    for (const uint32_t item : items) labelled.emplace_back(modshop_parts::partLabel(slot, item, nullptr), item);
    std::sort(labelled.begin(), labelled.end());
    return labelled;
}

// The first `shown` of the labelled parts as rows, then "More" with the number left out.
void addCatalogRows(menu::Menu& page, const Entity& vehicle, uint32_t slot,
                    const std::vector<std::pair<std::string, uint32_t>>& labelled, size_t shown, const char* moreText) {
    // The sorted labels serve only for order and search. addPartRow makes the visible label again
    // with this counter, which starts at 0 for each list and is passed along in row order.
    int counter = 0;
    for (size_t i = 0; i < labelled.size() && i < shown; ++i)
        modshop_pages::addPartRow(page, vehicle, slot, labelled[i].second, true, "A part from the game's catalog. Put on with the game's own add routine.", &counter);
    // The size test also keeps the unsigned subtraction from wrapping. Exactly 300 parts with a
    // limit of 300 give no "More" row; 301 give +1.
    if (labelled.size() > shown)
        page.addInfo("More", moreText, {}).setValueText(util::formatPlain("+%zu", labelled.size() - shown));
}

void showEverySlotRow(menu::Menu& page, const char* description) {
    // The toggle edits modshop's own switch through its address. Which slots and groups appear is
    // decided while a page is built, so the page has to be rebuilt after a change.
    page.addToggle("Show Every Slot", &modshop::showEverySlot(), description, navigation::refreshPage).markExperimental();
}

void searchCatalog() {
    menu::Menu* catalog = menu::pageAt(pages.catalog);
    if (!catalog) return;
    // The callback may run after the player has left the page, so it looks the page up again and
    // refreshes only if it is the current one; otherwise the next build picks the search up.
    // Typing only spaces trims to an empty search, which means no filter.
    text_entry::beginTextEntry("Search parts:", catalog->search, [](const std::string& typed) {
        if (menu::Menu* shown = menu::pageAt(pages.catalog)) shown->search = util::trim(typed);
        if (navigation::currentPage() == pages.catalog) navigation::refreshPage();
    });
}

}  // namespace

namespace modshop_pages {

int buildPages() {
    registerPages();
    return pages.main;
}

int wheelsPage() {
    registerPages();
    return pages.wheels;
}

// Gives -1 until the pages are registered: unlike buildPages and wheelsPage, it doesn't register
// them.
int catalogPage() { return pages.catalog; }

// The counter is used only during this call to make the label. It points at a local of the calling
// builder, so the row's lambdas must not capture it; they hold copies of the vehicle, slot and
// item.
void addPartRow(menu::Menu& page, const Entity& vehicle, uint32_t slot, uint32_t item, bool gameAdd,
                const char* description, int* counter) {
    page.addAction(modshop_parts::partLabel(slot, item, counter), description,
                   [vehicle, slot, item, gameAdd] {
                       if (modshop::takePageVehicle(vehicle)) modshop::fit(vehicle, slot, item, gameAdd);
                   })
        .setValueGetter([vehicle, slot, item] {
            // The item is widened to 64 bits so that it can't match -1, the answer for an unknown
            // slot: 0xFFFFFFFF becomes 4294967295, not -1.
            return modshop::slotItemCached(vehicle, slot) == static_cast<int64_t>(item) ? i18n::translate("Fitted")
                                                                                : std::string();
        });
}

void addSlotRows(menu::Menu& page, std::vector<uint32_t> slots) {
    // Slots with listed parts move to the front and both halves keep their order: A (0 parts), B
    // (3), C (0), D (5) becomes B, D, A, C.
    std::stable_sort(slots.begin(), slots.end(), [](uint32_t a, uint32_t b) {
        return !modshop::partsInSlot(a).empty() && modshop::partsInSlot(b).empty();
    });
    const modshop::ShopVehicle& shop = modshop::currentVehicle(false);
    for (const uint32_t slot : slots) {
        const bool listed = kitLists(shop, slot);
        const std::string description =
            listed ? util::format("%zu parts listed for this vehicle.", modshop::partsInSlot(slot).size())
                   : i18n::translate(
                         "This vehicle doesn't list this slot: parts go on with the game's add routine and may not show.");
        // Read once per build, so this text stays as it is until the page is rebuilt. Above 0 is a
        // part and is named, 0 reads "None", and -1 (unknown) leaves the value blank rather than
        // claiming the slot is empty.
        const int64_t item = modshop::itemInSlot(shop.vehicle, slot);
        // All slot rows open the same page, so the slot written here is what tells its builder
        // which one to show.
        page.addLink(modshop_parts::slotName(slot), pages.slot, description, [slot] { modshop::selectedSlot() = slot; })
            .setValueText(item > 0    ? modshop_parts::partLabel(0, static_cast<uint32_t>(item), nullptr)
                          : item == 0 ? i18n::translate("None")
                                      : std::string());
        if (!listed) page.markExperimental();
    }
}

std::vector<uint32_t> slotsInGroup(int group) {
    const modshop::ShopVehicle& shop = modshop::currentVehicle(false);
    std::vector<uint32_t> slots;
    // The rows follow the slot table's order, not the kit's. Show Every Slot lifts only the kit
    // test; the group must still match.
    for (const uint32_t slot : modshop_parts::slotTable())
        if (modshop_parts::slotGroup(slot) == group && (modshop::showEverySlot() || kitLists(shop, slot))) slots.push_back(slot);
    // Kit slots missing from the table can't turn up in the loop above, so they are added to the
    // Advanced group whatever the switch says. The slotKnown test keeps a slot from being listed
    // twice.
    if (group == modshop_parts::kAdvancedGroup)
        for (const uint32_t slot : shop.slots)
            if (!modshop_parts::slotKnown(slot)) slots.push_back(slot);
    return slots;
}

void buildMainPage(menu::Menu& page) {
    // Comes first so that the two missing-names checks and the labels below work from names
    // already read.
    modshop_parts::readPartNames();
    const modshop::ShopVehicle* shop = shopVehicle(true);
    if (!shop) {
        page.addInfo("Get in a vehicle",
                     "The Mod Shop changes the vehicle you're in: every slot it has and every part the game lists for "
                     "it.",
                     {});
        return;
    }
    if (modshop_parts::partNamesMissing())
        page.addInfo("vehicle_parts.txt is missing",
                     "Copy Quorvane's whole data folder into mods\\Quorvane (not only Quorvane.asi): without it the "
                     "Mod Shop can't name or group the parts.",
                     {});
    if (modshop_parts::slotNamesMissing())
        page.addInfo("vehicle_parts.txt names no slots",
                     "Its S lines name the slots and put them in groups (the file's header shows how): until then "
                     "every slot goes by its hash under Advanced.",
                     {});
    page.addInfo(vehicleTitle(*shop),
                 shop->kitRead ? util::format("%zu slots read from the game.", shop->slots.size())
                               : i18n::translate("The parts list is read from the game: build 1.0.2.1 only."),
                 {});
    page.addAction("Full Upgrade",
                   "The best engine, brakes, gearbox, suspension, intake and engine parts the game lists for this "
                   "vehicle (the highest stage or level by name). The looks stay as they are.",
                   modshop::fullUpgrade);
    page.addAction("Back to Stock",
                   "Puts back every part Quorvane changed on this vehicle (the last six vehicles you changed).",
                   modshop::backToStock);
    page.addAction("Random Look",
                   "A random part the game lists in every body, rim, tire, livery and light slot. Again for another "
                   "look; Back to Stock undoes it.",
                   modshop::randomLook);
    for (int group = 0; group < modshop_parts::kGroupCount; ++group) {
        size_t count = 0;
        // The comparison adds 1 or 0 for each slot in the kit. A group with none is left out,
        // unless Show Every Slot is on; then its link appears with a blank value.
        for (const uint32_t slot : shop->slots) count += modshop_parts::slotGroup(slot) == group;
        if (count == 0 && !modshop::showEverySlot()) continue;
        // The wheels link sets no selected group, because buildWheelsPage uses kWheelsGroup
        // directly.
        if (group == kWheelsGroup)
            page.addLink(modshop_parts::kGroupNames[group], pages.wheels,
                         "Rims, tires, wheel and rim size, width, camber, track width, offset, ride height, tire grip, "
                         "sidewall and tread, brake discs and calipers; Bulletproof Tires.",
                         {});
        else
            page.addLink(modshop_parts::kGroupNames[group], pages.group, util::format("%zu slots on this vehicle.", count),
                         [group] { modshop::selectedGroup() = group; });
        // Applies to whichever of the two links was just added, so it must come before the next
        // row.
        page.setValueText(count ? util::formatPlain("%zu", count) : std::string());
    }
    showEverySlotRow(page,
                     "Also the slots this vehicle doesn't list, so any part can go on any car: the game's add routine "
                     "puts them on without the shop's check, so some may not show.");
}

void buildGroupPage(menu::Menu& page) {
    // Keeps the index into kGroupNames in range whatever the selection holds: -1 becomes 0, and
    // anything above kAdvancedGroup becomes kAdvancedGroup.
    const int group = std::clamp(modshop::selectedGroup(), 0, modshop_parts::kAdvancedGroup);
    page.title = modshop_parts::kGroupNames[group];
    if (!shopVehicle(true)) {
        page.addInfo("Get in a vehicle", "The Mod Shop shows the vehicle you're in.", {});
        return;
    }
    // Must follow the refresh above, since slotsInGroup asks for the vehicle without one.
    const std::vector<uint32_t> slots = slotsInGroup(group);
    if (slots.empty())
        page.addInfo("Nothing here",
                     "This vehicle has no slot of this kind (Show Every Slot lists the ones it doesn't have).", {});
    addSlotRows(page, slots);
}

void buildSlotPage(menu::Menu& page) {
    const uint32_t slot = modshop::selectedSlot();
    page.title = modshop_parts::slotName(slot);
    const modshop::ShopVehicle* shop = shopVehicle(false);
    if (!shop) {
        page.addInfo("Get in a vehicle", "The parts listed are the ones the vehicle you're in accepts.", {});
        return;
    }
    int counter = 0;
    // Passing false matters: creating a record just to show the page could push out the oldest of
    // the six kept.
    if (const modshop::StockRecord* stock = modshop::stockRecord(shop->vehicle, false)) {
        const auto found = stock->items.find(slot);
        if (found != stock->items.end()) {
            // The recorded item can be 0 when the slot was empty before the first change. The row
            // then fits item 0, which takes the present part off.
            const uint32_t item = found->second;
            page.addAction(util::format("Stock: %s", modshop_parts::partLabel(slot, item, nullptr).c_str()),
                           "What this vehicle had in this slot before Quorvane changed it.",
                           [vehicle = shop->vehicle, slot, item] {
                               if (modshop::takePageVehicle(vehicle)) modshop::fit(vehicle, slot, item, true);
                           });
        }
    }
    // Only the vehicle is handed over; removeSelected takes the slot from modshop's selection,
    // which must still be the one this page was built for.
    page.addAction("Remove",
                   "Takes the part in this slot off, leaving the slot empty (some slots, like the body or the rims, "
                   "need a part: the game may put one back).",
                   [vehicle = shop->vehicle] { modshop::removeSelected(vehicle); })
        .setValueGetter([vehicle = shop->vehicle, slot] {
            // Only 0 reads "Empty"; an unknown slot (-1) shows nothing.
            return modshop::slotItemCached(vehicle, slot) == 0 ? i18n::translate("Empty") : std::string();
        });

    // Named parts first, then unnamed ones with a colour, then the rest, each in the game's order.
    std::vector<uint32_t> listed = modshop::partsInSlot(slot);
    std::stable_sort(listed.begin(), listed.end(), [](uint32_t a, uint32_t b) {
        // A negative paintRgb means no colour, so an unnamed black part (0) still ranks 1. A named
        // part ranks 0 whatever its colour.
        const auto rank = [](uint32_t item) { return modshop_parts::hasPartName(item) ? 0 : modshop_parts::paintRgb(item) >= 0 ? 1 : 2; };
        return rank(a) < rank(b);
    });
    // Listed parts pass false for gameAdd, so the fit native is tried first. Parts from outside
    // the kit's list pass true and start with the game's add routine.
    for (const uint32_t item : listed)
        addPartRow(page, shop->vehicle, slot, item, false,
                   "A part the game lists for this vehicle. On at once, as in a mod shop.", &counter);

    // What follows depends on both lists. With 0 listed and 4 others, the 4 become rows here; with
    // 5 listed and 4 others, they sit behind a link showing 4; with none of either, the catalog is
    // tried; with only listed parts, nothing is added.
    const std::vector<uint32_t> others = otherVersionParts(slot);
    if (listed.empty() && !others.empty()) {
        for (const uint32_t item : others) addPartRow(page, shop->vehicle, slot, item, true, "A part of one of this model's other versions. Put on with the game's own add routine.", &counter);
    } else if (listed.empty()) {
        modshop::sortCatalog();
        const std::vector<uint32_t>& items = modshop::catalogInSlot(slot);
        if (modshop::catalogState() != modshop::kCatalogReady || items.empty()) {
            page.addInfo("No parts listed",
                         shop->kitRead ? "The game lists no part for this slot on this vehicle." : "The parts list is read from the game: build 1.0.2.1 only.", {});
        } else {
            addCatalogRows(page, shop->vehicle, slot, labelledByName(slot, items), kSlotCatalogRows,
                           "Every Part in the Game below has them all, with a search.");
        }
    } else if (!others.empty()) {
        page.addLink("Parts for This Vehicle", pages.modelParts,
                     "Parts made for this model that its kit doesn't sell here: from its police, taxi, service and "
                     "special versions (light bars, bumpers, liveries...). Put on with the game's own add routine.",
                     {})
            .setValueText(util::formatPlain("%zu", others.size()))
            .markExperimental();
    }
    // The search text lives on the catalog page and outlasts a build, so this link clears it.
    // Otherwise a word typed for one slot would still filter the next.
    page.addLink("Every Part in the Game", pages.catalog,
                 "Every part the game has for this slot, from every vehicle. Parts made for another model may not show "
                 "on this one, or sit in the wrong place. Search to narrow the list.",
                 [] {
                     if (menu::Menu* catalog = menu::pageAt(pages.catalog)) catalog->search.clear();
                 })
        .markExperimental();
}

void buildModelPartsPage(menu::Menu& page) {
    const uint32_t slot = modshop::selectedSlot();
    page.title = modshop_parts::slotName(slot);
    const modshop::ShopVehicle* shop = shopVehicle(false);
    if (!shop) {
        page.addInfo("Get in a vehicle", "", {});
        return;
    }
    int counter = 0;
    // Uses the same function as the slot page's count, so the link's number and these rows follow
    // one rule.
    for (const uint32_t item : otherVersionParts(slot)) addPartRow(page, shop->vehicle, slot, item, true, "A part of one of this model's other versions. Put on with the game's own add routine.", &counter);
}

void buildCatalogPage(menu::Menu& page) {
    const uint32_t slot = modshop::selectedSlot();
    page.title = modshop_parts::slotName(slot);
    page.addAction("Search...", "Type part of a name (\"carbon\", \"stage\", \"drift\").", searchCatalog)
        .setValueGetter([] {
            // Finds the page by id each time it is asked, so the row shows the current search
            // without holding a pointer to the page.
            const menu::Menu* catalog = menu::pageAt(pages.catalog);
            return catalog && !catalog->search.empty() ? "\"" + catalog->search + "\"" : i18n::translate("(type)");
        });
    const modshop::ShopVehicle* shop = shopVehicle(false);
    if (!shop) {
        page.addInfo("Get in a vehicle", "", {});
        return;
    }
    // Starts the sorting on the first visit and does nothing after that. modshop::tick carries the
    // work on over later frames, so a build may come before it is done.
    modshop::sortCatalog();
    const int state = modshop::catalogState();
    // Has to be tested before the "not ready" case below, which would also match this state and
    // show progress that never moves.
    if (state == modshop::kCatalogUnreadable) {
        page.addInfo("Catalog", "The game's mod item catalog is read from memory: build 1.0.2.1 only.", {})
            .setValueText(i18n::translate("unavailable"));
        return;
    }
    if (state != modshop::kCatalogReady) {
        // The percentage comes from a getter, so it can advance without the page being rebuilt.
        page.addInfo("Reading the game's catalog...", "Once, a moment the first time.",
                     [] { return util::formatPlain("%zu%%", modshop::catalogPercent()); });
        return;
    }
    const std::vector<uint32_t>& items = modshop::catalogInSlot(slot);
    if (items.empty()) {
        page.addInfo("No parts", "The game's catalog has no part for this slot.", {});
        return;
    }
    std::vector<std::pair<std::string, uint32_t>> labelled = labelledByName(slot, items);
    // Both sides are lowercased and the text may sit anywhere in the label: "STAGE" finds "Race
    // Stage 2". Filtering comes before the row limit, so a match that would have been row 950 can
    // still be shown.
    if (!page.search.empty()) {
        const std::string wanted = util::toLower(page.search);
        std::erase_if(labelled, [&wanted](const std::pair<std::string, uint32_t>& part) {
            return util::toLower(part.first).find(wanted) == std::string::npos;
        });
    }
    // Counts the parts left after the search but before the row limit: 1000 matches read 1000
    // here, above 800 rows.
    page.addInfo("Parts", "In this slot, in the whole game (named ones first by name).", {})
        .setValueText(util::formatPlain("%zu", labelled.size()));
    addCatalogRows(page, shop->vehicle, slot, labelled, kCatalogRows, "Search to narrow the list.");
}

void buildWheelsPage(menu::Menu& page) {
    const modshop::ShopVehicle* shop = shopVehicle(true);
    if (!shop) {
        page.addInfo("Get in a vehicle", "Rims, tires, sizes, camber and stance of the vehicle you're in.", {});
        return;
    }
    page.addInfo(vehicleTitle(*shop), shop->kitRead ? "The vehicle you're in." : "The parts list is read from the game: build 1.0.2.1 only.", {});
    addSlotRows(page, slotsInGroup(kWheelsGroup));
    // The toggle changes modshop's switch first and then calls bulletproofChanged. The switch is
    // not tied to one vehicle; tick applies it as the player changes vehicles.
    page.addToggle("Bulletproof Tires", &modshop::bulletproofTires(),
                   "The tires of the vehicle you're in can't burst (any vehicle you get into while this is on).",
                   modshop::bulletproofChanged);
    page.addAction("Fix Tires", "Repairs every tire.", modshop::fixTires);
    showEverySlotRow(page,
                     "Also the wheel and tire slots this vehicle doesn't list (wheel size, camber, width... on any "
                     "car), and Every Part in the Game: the game's add routine puts them on without the shop's check, "
                     "so some may not show.");
}

}  // namespace modshop_pages
