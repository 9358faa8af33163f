/*
 * Keeps one selected ped and a list of the peds around the player, and builds the menu pages whose
 * rows act on that selection. The tick drops a selection that has left the world and renews the
 * list about once a second; the HUD step draws an arrow, a label and dots from the same state. The
 * commands are callables filled in from outside through a shared set, and a row appears if its
 * command is there when the pages are built, so the set must be filled first. Rows edit the
 * settings through pointers into the shared state.
 */
#include "peds/npc.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/nearby.h"
#include "peds/ped_catalog.h"
#include "peds/ped_pages.h"
#include "peds/scenarios.h"
#include "peds/service.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/theme.h"

namespace {

// The limit for the nearby lookup. A kept selection is added on top of it, so the list can reach
// 65.
constexpr int kScanMax = 64;
constexpr int kDefaultRadius = 40;
constexpr int kMinRadius = 5;
constexpr int kMaxRadius = 150;
constexpr int kRadiusStep = 5;
// A selection that walked out of the scan stays first in the list while it is this much of the
// radius away, so the list doesn't jump under the player while the ped drifts off.
constexpr float kKeptSelectionReach = 1.5f;
constexpr double kScanEvery = 1.0;
// Gives the player time to stop aiming, open the menu and press the row. The row's help text names
// the same 20 s, so change both together.
constexpr double kAimMemorySeconds = 20.0;
// Metres above the ped's position. With the bob added, the marker moves between 1.19 and 1.31.
constexpr float kMarkerHeight = 1.25f;
constexpr float kBobHeight = 0.06f;
// Radians per second: at 4, one full bob takes about 1.6 seconds.
constexpr float kBobSpeed = 4.0f;
constexpr float kDotHeight = 1.1f;
constexpr int kArrowRows = 12;
constexpr int kArrowAccent2Rows = 3;
constexpr float kArrowTopPx = 14.0f;
constexpr float kLabelAbovePx = 26.0f;
constexpr float kLabelSize = 0.0125f;
// The width of the built-in font's average glyph relative to its height.
constexpr float kGlyphWidth = 0.56f;
constexpr float kLabelPadPx = 6.0f;
constexpr float kLabelHalfHeightPx = 10.0f;
constexpr uint32_t kLabelBackground = 0x0A0713C8;
constexpr uint32_t kLabelColour = 0xFFFFFFFF;
constexpr float kDotPx = 6.0f;
constexpr uint32_t kDotAlpha = 0x90;
constexpr const char* kInspectorKey = "npc_inspector";

// Menu rows hold the addresses of several of these fields, so the one instance must stay where it
// is; a reset assigns new values in place.
struct State {
    // Can point at a ped that has vanished since the last tick, which is why readers test that it
    // exists before using it.
    Entity selection;
    // In the nearby lookup's order, except that a kept selection may stand first. Between scans it
    // can hold peds that are gone.
    std::vector<Entity> scanList;
    // On the clock that tick is given. Zero makes the first tick with scanning on scan at once.
    double nextScan = 0;
    bool scanNearby = true;
    int scanRadius = kDefaultRadius;
    bool marker = true;
    bool lockTasks = true;
    // An index into the Weapon Set row's options: 0 Basic, 1 Gunslinger, 2 Heavy, 3 Stealth.
    int weaponSet = 0;
    int scenario = 0;
    // Both page numbers are -1 until buildPages has run.
    int inspectorPage = -1;
    int tasksPage = -1;
};
State state;

// Read while the pages are built, so a command added afterwards gets no row.
npc::Commands commandSet;

// The selection's place in the scan list, -1 when it isn't in it.
int selectionIndex() {
    const auto found = std::ranges::find_if(state.scanList, [](const Entity& e) { return entities::sameEntity(e, state.selection); });
    return found == state.scanList.end() ? -1 : static_cast<int>(found - state.scanList.begin());
}

void selectAimedPed() {
    const Entity aimed = nearby::aimedPed(kAimMemorySeconds);
    // Turning the player's ped down keeps commands such as Delete from being aimed at the player
    // through this row.
    if (!entities::isPed(aimed) || natives::ped::pedIsPlayer(aimed)) {
        util::notify("Aim at a ped first");
        return;
    }
    state.selection = aimed;
    util::notify("Selected %s", npc::selectedName().c_str());
}

Vec3 raised(const Entity& ped, float by) {
    Vec3 at = natives::entity::entityPosition(ped);
    at.z += by;
    return at;
}

float distanceBetween(const Entity& a, const Entity& b) {
    return entities::distance(natives::entity::entityPosition(a), natives::entity::entityPosition(b));
}

// The scan around the player's ped as the caller has it: the frame's step hands the frame's.
void scanAround(const Entity& player) {
    state.scanList = nearby::nearbyPeds(player, static_cast<float>(state.scanRadius), kScanMax);
    // Nothing to keep when the selection is gone, and a selection already in the list must not be
    // added twice.
    if (!entities::entityExists(state.selection) || selectionIndex() >= 0) return;
    // With a radius of 40 m the limit is 60 m: a selection at 55 m is put first in the list, one
    // at 65 m is left out but stays selected.
    if (distanceBetween(player, state.selection) < kKeptSelectionReach * static_cast<float>(state.scanRadius))
        state.scanList.insert(state.scanList.begin(), state.selection);
}

// The Scenario row's options: the list's labels, or the one that says where they come from.
std::vector<std::string> scenarioOptions() {
    std::vector<std::string> labels;
    for (const scenarios::Scenario& scenario : scenarios::list()) labels.push_back(scenario.label);
    if (labels.empty()) labels.emplace_back("(none: see scenarios.txt)");
    return labels;
}

void addSelectedRow(menu::Menu& page) {
    // Passes the function and not its result, so the row can follow the selection as it changes.
    page.addInfo("Selected", "The ped your commands go to.", npc::selectedName);
}

void buildInspectorPage(menu::Menu& page) {
    page.addToggle("Scan Nearby Peds", &state.scanNearby,
                   "Keep a list of the peds around you, refreshed every second, to cycle through.", {});
    page.addInt("Scan Radius", &state.scanRadius, kMinRadius, kMaxRadius, kRadiusStep, "%d m", "How far the scan looks.",
                {});
    page.addAction("Next Ped", "Select the next ped in the scan (nearest first).", [] { npc::cycle(1); })
        .setValueGetter(npc::scanPositionText);
    page.addAction("Previous Ped", "Select the previous ped in the scan.", [] { npc::cycle(-1); });
    page.addAction("Select Aimed Ped",
                   "Select the ped you aimed at: aim at them, open the menu and press this (within 20 s).",
                   selectAimedPed);
    page.addToggle("3D Selection Marker", &state.marker,
                   "Floating marker above the selected ped, with its name and distance.", {});
    addSelectedRow(page);
}

void buildActionsPage(menu::Menu& page) {
    const npc::Commands& c = commandSet;
    addSelectedRow(page);
    if (c.freeze) page.addAction("Freeze", "Pin the selected ped in place.", c.freeze);
    if (c.unfreeze) page.addAction("Unfreeze", "Release a frozen ped.", c.unfreeze);
    if (c.clone) page.addAction("Clone", "Create a copy of the selected ped next to it (same model).", c.clone);
    if (c.remove) page.addAction("Delete", "Remove the selected ped from the world.", c.remove);
    if (c.bringToMe) page.addAction("Bring to Me", "Move the selected ped in front of you.", c.bringToMe);
    if (c.goToPed) page.addAction("Go to Ped", "Move yourself next to the selected ped.", c.goToPed);
    if (c.playAs)
        page.addAction("Play As Selected Ped",
                       "Take over the selected ped and play as them (not story characters, a story scene's cast, your "
                       "bodyguards, animals or anyone in a vehicle: Model Changer > Copy Nearest NPC copies them). "
                       "Model Changer > Restore Original Character brings you back; they stay in the world.",
                       c.playAs);
    if (c.giveWeapons) {
        // The order of these names fixes the number that weaponSet() hands to the command, so
        // reordering them changes which set is given.
        page.addList("Weapon Set", &state.weaponSet, {"Basic", "Gunslinger", "Heavy", "Stealth"},
                     "Which of the game's weapon sets to hand over.", {});
        page.addAction("Give Weapons", "Give the selected ped the weapon set above (replaces what it carries).",
                       c.giveWeapons);
    }
    if (c.nextOutfit)
        page.addAction("Next Outfit",
                       "Swap the selected ped for the same character in its next outfit variant (_00 -> _01).",
                       c.nextOutfit);
    if (c.previousOutfit)
        page.addAction("Previous Outfit", "Swap the selected ped for its previous outfit variant.", c.previousOutfit);
}

void buildTasksPage(menu::Menu& page) {
    const npc::Commands& c = commandSet;
    addSelectedRow(page);
    // The toggle matters to these five commands, so one of them is enough to show it.
    if (c.fleeFromYou || c.attackYou || c.attackNearest || c.handsUp || c.cower)
        page.addToggle("Lock Tasks", &state.lockTasks, "Stop ambient reactions from cancelling the commands below.", {});
    if (c.fleeFromYou) page.addAction("Flee From You", "The selected ped runs away from you.", c.fleeFromYou);
    if (c.attackYou) page.addAction("Attack You", "The selected ped fights you.", c.attackYou);
    if (c.attackNearest)
        page.addAction("Attack Nearest Ped", "The selected ped fights the ped nearest to you, other than itself.",
                       c.attackNearest);
    if (c.handsUp) page.addAction("Hands Up", "Hands up, facing you, for 10 seconds.", c.handsUp);
    if (c.cower) page.addAction("Cower", "Cower from you for 10 seconds.", c.cower).markExperimental();
    if (c.jump) page.addAction("Jump", "Jump on the spot.", c.jump).markExperimental();
    if (c.wander) page.addAction("Wander", "Walk around normally.", c.wander).markExperimental();
    if (c.standStill) page.addAction("Stand Still", "Stop and stand for 15 seconds.", c.standStill).markExperimental();
    if (c.clearTasks)
        page.addAction("Clear Tasks", "Cancel whatever the ped is doing.", c.clearTasks).markExperimental();
    if (c.playScenario) {
        // The options are a snapshot of the scenario list; reloadScenarios replaces them when the
        // list is loaded again.
        page.addList("Scenario", &state.scenario, scenarioOptions(),
                     "Scenarios from Quorvane\\scenarios.txt. Their GTA VI names aren't public yet: capture real ones "
                     "with the RiriVode console (trace TASK_START_SCENARIO*) and add them there.",
                     {});
        page.addAction("Play Scenario", "Start the scenario above on the selected ped.", c.playScenario)
            .markExperimental();
    }
    page.addAction("Play Animation",
                   "Not possible yet: GTA VI 1.0.2.1 has no animation task native (no TASK_PLAY_ANIM among the 6,829 "
                   "known). Use the behaviour commands and scenarios above.",
                   [] {})
        .markUnavailable();
}

void drawArrow(float sx, float sy) {
    const uint32_t accent = theme::themeAccent();
    const uint32_t accent2 = theme::themeAccent2();
    // Stacks bars one pixel high into a triangle pointing down: the first is 24 px wide and starts
    // 14 px above the point, the last is 2 px wide and starts 3 px above it. The top three bars
    // take the second accent colour.
    for (int i = 0; i < kArrowRows; ++i) {
        const float halfWidth = static_cast<float>(kArrowRows - i);
        draw::drawRect(sx - draw::pxToX(halfWidth), sy + draw::pxToY(static_cast<float>(i) - kArrowTopPx),
                       draw::pxToX(2.0f * halfWidth), draw::pxToY(1.0f), i < kArrowAccent2Rows ? accent2 : accent);
    }
}

void drawLabel(float sx, float sy, const Entity& player) {
    const Entity ped = state.selection;
    const std::string label = util::format("%s  %.0f m  HP %d", npc::selectedName().c_str(),
                                           distanceBetween(player, ped),
                                           natives::entity::entityHealth(ped));
    // An estimate, not a measurement. It counts characters instead of bytes, so accented names
    // don't widen the box, and the division by the aspect ratio turns a share of the screen's
    // height into one of its width. Twenty characters at 16:9 give 20 * 0.0125 * 0.56 / 1.78,
    // about 0.079.
    const float width = static_cast<float>(util::utf8Length(label)) * kLabelSize * kGlyphWidth / draw::aspectRatio();
    const float labelY = sy - draw::pxToY(kLabelAbovePx);
    draw::drawRect(sx - width / 2 - draw::pxToX(kLabelPadPx), labelY - draw::pxToY(kLabelHalfHeightPx),
                   width + draw::pxToX(2 * kLabelPadPx), draw::pxToY(2 * kLabelHalfHeightPx), kLabelBackground);
    draw::drawText(label, sx, labelY, kLabelSize, kLabelColour, 1);
}

void drawDots() {
    const uint32_t colour = draw::withAlpha(theme::themeAccent(), kDotAlpha);
    for (const Entity& ped : state.scanList) {
        // The selected ped already has the arrow. The existence test is needed because the list
        // may be a second old and a listed ped can have vanished since.
        if (entities::sameEntity(ped, state.selection) || !entities::entityExists(ped)) continue;
        float x = 0, y = 0;
        if (!nearby::worldToScreen(raised(ped, kDotHeight), &x, &y)) continue;
        draw::drawRect(x - draw::pxToX(kDotPx / 2), y - draw::pxToY(kDotPx / 2), draw::pxToX(kDotPx),
                       draw::pxToY(kDotPx), colour);
    }
}

}  // namespace

namespace npc {

Commands& commands() { return commandSet; }

// The commands must be filled in before this runs, and the scenarios are loaded first because the
// Tasks page reads their labels as it is built.
int buildPages() {
    scenarios::load();
    state.inspectorPage = menu::newPage("NPC Inspector", kInspectorKey);
    const int actions = menu::newPage("Actions", "npc_actions");
    const int tasks = menu::newPage("Tasks", "npc_tasks");
    state.tasksPage = tasks;
    // Fetched after the last newPage call here, so the reference doesn't depend on pages staying
    // in place while others are added.
    menu::Menu& inspector = *menu::pageAt(state.inspectorPage);
    buildInspectorPage(inspector);
    inspector.addLink("Actions", actions,
                      "Freeze, clone, delete or bring the selected ped, go to it or play as it, give it weapons, "
                      "change its outfit.",
                      {});
    inspector.addLink("Tasks", tasks,
                      "Make the selected ped flee, attack, put its hands up, cower, wander, or play a scenario.", {});
    // The wardrobe's Clothing page for peds, once the wardrobe registers it.
    const int clothing = menu::pageByKey(ped_pages::kPedClothingPageKey);
    if (menu::pageAt(clothing))
        inspector
            .addLink("Clothing", clothing,
                     "Put any piece from the wardrobe catalog on the selected ped (tops, pants, shoes, hats, glasses, "
                     "hair...), take pieces off again, or take everything off. Each piece is loaded by the game and "
                     "goes on where the ped stands.",
                     [] {
                         // Tested at the press and not at build time: by then the ped may be gone
                         // or the slot empty, and the wardrobe isn't told of a ped.
                         if (entities::entityExists(state.selection) && peds::slots().dressThisPed)
                             peds::slots().dressThisPed(state.selection);
                     })
            .markExperimental();
    for (const int page : {actions, tasks}) menu::pageAt(page)->rememberId = kInspectorKey;
    buildActionsPage(*menu::pageAt(actions));
    buildTasksPage(*menu::pageAt(tasks));
    return state.inspectorPage;
}

void reloadScenarios() {
    scenarios::load();
    menu::Menu* page = menu::pageAt(state.tasksPage);
    // Before the pages are built there is no row to update; buildPages reads the fresh list later.
    if (!page) return;
    for (menu::Row& row : page->rows) {
        // Finds the row by the variable it edits and not by its label, so renaming the row doesn't
        // break the reload.
        if (row.kind != menu::RowKind::List || row.intValue != &state.scenario) continue;
        row.options = scenarioOptions();
        // A shorter file can leave the choice past the end: index 5 with three options goes back
        // to 0.
        if (state.scenario >= static_cast<int>(row.options.size())) state.scenario = 0;
    }
}

void tick(double now, const Entity& player) {
    // Stands before the scan's early return, so a vanished selection is dropped even with scanning
    // off.
    if (entities::entityIsSet(state.selection) && !entities::entityExists(state.selection)) state.selection = Entity{};
    if (!state.scanNearby || now < state.nextScan) return;
    // Counted from now and not from the missed time, so a long pause is followed by one scan and
    // not a burst.
    state.nextScan = now + kScanEvery;
    scanAround(player);
    // Picks the first ped by itself only while the inspector page is open, so no marker appears
    // over a stranger during normal play.
    if (!entities::entityIsSet(state.selection) && !state.scanList.empty() && navigation::menuOpen() &&
        navigation::currentPage() == state.inspectorPage)
        state.selection = state.scanList.front();
}

// The caller's player ped serves the distance in the label; the marker's place comes from the
// selection alone.
void drawHud(const Entity& player) {
    if (!state.marker || navigation::hudHidden() || !entities::entityExists(state.selection)) return;
    float sx = 0, sy = 0;
    if (!nearby::worldToScreen(raised(state.selection, markerLift(util::nowSeconds())), &sx, &sy)) return;
    drawArrow(sx, sy);
    drawLabel(sx, sy, player);
    // With scanning off the tick no longer renews the list, so its peds get no dots.
    if (state.scanNearby) drawDots();
}

// Lets go of the peds but keeps the settings, the page numbers and the commands, unlike
// resetState.
void reset() {
    state.selection = Entity{};
    state.scanList.clear();
}

void select(const Entity& ped) { state.selection = ped; }

// Gives a null entity for a ped that has vanished, even before the next tick clears the selection.
Entity selectedPed() { return entities::entityExists(state.selection) ? state.selection : Entity{}; }

std::string selectedName() {
    if (!entities::entityExists(state.selection)) return i18n::translate("none");
    return models::displayName(ped_catalog::modelKeyText(entities::entityModel(state.selection)));
}

// For callers outside the frame's step, which have no player ped at hand. It ignores the Scan
// Nearby switch and leaves the next timed scan where it was.
void scan() { scanAround(natives::player::playerPed()); }

// Scans first, so stepping works from the present surroundings even with Scan Nearby off.
void cycle(int step) {
    scan();
    if (state.scanList.empty()) {
        state.selection = Entity{};
        util::notify("No peds within %d m", state.scanRadius);
        return;
    }
    const int i = selectionIndex();
    // The selection is unset, gone or too far off, so there is no place to step from and the first
    // ped is taken whatever the direction.
    if (i < 0) {
        state.selection = state.scanList.front();
        return;
    }
    const int n = static_cast<int>(state.scanList.size());
    // Adding n keeps the remainder from going negative: with 5 peds, one step back from index 0
    // gives (5 + 0 - 1) % 5 = 4, the last one.
    state.selection = state.scanList[static_cast<size_t>((n + i + step) % n)];
}

std::string scanPositionText() {
    if (state.scanList.empty()) return i18n::translate("0 found");
    // A selection outside the list has index -1 and shows as 0, for example "0 / 12".
    return util::format("%d / %zu", selectionIndex() + 1, state.scanList.size());
}

const std::vector<Entity>& scanList() { return state.scanList; }

float markerLift(double now) {
    // Rounds the time down to tenths, so the height changes ten times a second at most. At 12.37 s
    // it uses 12.3, and 1.25 + 0.06 * sin(49.2) gives about 1.20. The sine is taken in double, as
    // a large clock value would lose its fractions in a float.
    const double tenths = std::floor(now * 10.0) / 10.0;
    return kMarkerHeight + kBobHeight * static_cast<float>(std::sin(kBobSpeed * tenths));
}

// These accessors return references into the state, so a caller's write takes effect directly and
// skips the limits the menu rows set.
bool& lockTasks() { return state.lockTasks; }
int& weaponSet() { return state.weaponSet; }
int& scenarioIndex() { return state.scenario; }
bool& scanNearby() { return state.scanNearby; }
int& scanRadius() { return state.scanRadius; }
bool& marker() { return state.marker; }

// Empties the commands and the page numbers too, so the commands must be filled in and the pages
// built again afterwards.
void resetState() {
    state = State{};
    commandSet = Commands{};
    scenarios::resetState();
}

}  // namespace npc
