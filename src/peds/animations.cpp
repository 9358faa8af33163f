/*
 * Turns picks from menu rows into scenario tasks on peds, with one record table behind all the
 * pages. The rows write straight into the shared state, and play and targets read it back when an
 * action runs, so changing Play On or Method affects the next pick and not one already started.
 * buildPages has to run before the pages can be opened: the builders and the search prompt find
 * their pages through the ids it stores. Each path to an animation (a listed row, Replay Last, the
 * random draw) ends in play, which remembers the pick before it looks for peds. The table is
 * borrowed, never copied.
 */
#include "peds/animations.h"

#include <array>
#include <cstdlib>

#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/nearby.h"
#include "game/natives/task.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

constexpr float kNearbyRadius = 25.0f;
constexpr int kNearbyMax = 32;
// Random Animation keeps to people: an Animals draw is drawn again, up to this many in a row.
constexpr int kAnimalDrawsAllowed = 50;

struct Group {
    const char* name;
    int gameCount;  // how many of the game's scenarios the group holds
};

constexpr Group kGroups[animations::kGroupCount] = {
    {"Stand", 57},          {"Sit", 164},           {"Lean", 33},          {"Lying Down", 40},
    {"Dance", 76},          {"Smoke & Drink", 134}, {"Phone & Camera", 86}, {"Workout", 14},
    {"Work & Chores", 41},  {"Jason", 45},          {"Lucia", 4},          {"Buddies", 41},
    {"Kneel & Squat", 17},  {"Cower", 11},          {"Props & Items", 246}, {"Vehicles", 44},
    {"Swim", 12},           {"Animals", 359},       {"Other", 0},
};
// The sum of the counts above, checked at compile time further down: changing a group's count
// means changing this number with it.
constexpr int kGameCatalogSize = 1424;

// The game's scenario ids and labels are the game's own data, which isn't here: the table ships
// empty, and the pages say there is nothing to play.
constexpr std::array<animations::Animation, 0> kShippedCatalog{};

// A table the pages may list: sorted by group, every group known, and either empty or holding
// exactly the game's count of each group.
template <size_t N>
constexpr bool hasTheGamesForm(const std::array<animations::Animation, N>& table) {
    int counts[animations::kGroupCount] = {};
    // Starting from 0 lets the first record have any known group. After that a group lower than
    // the one before fails the check: groups 0, 0, 2 pass, while 0, 2, 1 fail at the third record.
    int previous = 0;
    for (const animations::Animation& record : table) {
        if (record.group >= animations::kGroupCount || record.group < previous) return false;
        previous = record.group;
        ++counts[record.group];
    }
    // An empty table has to pass before the counts are compared, because its zero for Stand would
    // not match that group's 57.
    if (N == 0) return true;
    for (int g = 0; g < animations::kGroupCount; ++g)
        if (counts[g] != kGroups[g].gameCount) return false;
    return N == kGameCatalogSize;
}
static_assert(hasTheGamesForm(kShippedCatalog));

constexpr int countsSum() {
    int sum = 0;
    for (const Group& group : kGroups) sum += group.gameCount;
    return sum;
}
static_assert(countsSum() == kGameCatalogSize);

// The rows' values and what the pages remember: the UI script's alone. Made before any code runs, so
// that a table handed in while the plug-in loads stays.
struct State {
    // A view of someone else's records: whoever hands in a table keeps it alive for as long as it
    // is in use.
    std::span<const animations::Animation> table{kShippedCatalog};
    int playOn = 0;
    int method = 0;
    bool enter = true;
    int group = 0;
    // 0 means nothing has been played yet, so Replay Last refuses it and its row shows a dash.
    uint32_t lastId = 0;
    std::string lastLabel;
    // -1 means the page is not registered yet; buildPages tests this field to avoid registering
    // the pages twice.
    int mainPage = -1;
    int groupPage = -1;
    int searchPage = -1;
};
constinit State state;

// The values are the positions of the choices in the Play On list, which writes the chosen index
// into the state. Reordering the list means reordering these, and the same goes for Method below.
enum PlayOn { kYou = 0, kNearestPed = 1, kEveryoneNearby = 2 };
enum Method { kInPlace = 0, kAtYourPosition = 1 };

std::string groupTitle(int group) {
    const char* name = animations::groupName(group);
    return i18n::translateName("category", name, name);
}

std::string labelOf(const animations::Animation& record) {
    return i18n::translateIdName("animation", record.id, record.label);
}

// Counts by walking the whole table, adding 1 for each record whose comparison is true. It is used
// to leave out empty groups and to show the number on a group's link.
int countIn(int group) {
    int count = 0;
    for (const animations::Animation& record : state.table) count += record.group == group;
    return count;
}

void addStopRow(menu::Menu& page, const char* description) { page.addAction("Stop Animation", description, animations::stop); }

// What the pages show while the catalog has nothing in it.
void addNothingToPlayRow(menu::Menu& page) {
    if (!state.table.empty()) return;
    page.addInfo("Nothing to play", "This build has no list of the game's scenario animations.", {});
}

void replayLast() {
    if (state.lastId == 0) {
        util::notify("Nothing played yet");
        return;
    }
    // Replays on whoever Play On points at now and with the current Method, not on the peds of the
    // first time. The label passed is the same string play stores into, so that assignment is a
    // self-assignment, which leaves a std::string unchanged.
    animations::play(state.lastId, state.lastLabel);
}

void buildMainPage(menu::Menu& page) {
    addStopRow(page, "End the current animation (on whoever \"Play On\" points at).");
    page.addList("Play On", &state.playOn, {"You", "Nearest Ped", "Everyone Nearby"},
                 "Who plays the animation you pick.", {});
    page.addList("Method", &state.method, {"In Place", "At Your Position"},
                 "In place plays where they stand; At Your Position anchors the scenario there.", {});
    page.addToggle("Enter Animation", &state.enter,
                   "Play the scenario's intro (sitting down, lighting up...) instead of snapping into it.", {});
    page.addAction("Replay Last", "Play the last animation again.", replayLast).setValueGetter([] {
        return state.lastId == 0 ? std::string("-") : state.lastLabel;
    });
    page.addAction("Random Animation", "Something different every time (people animations only).",
                   animations::randomAnimation);
    page.addLink("Search All Animations", state.searchPage,
                 "Find an animation by name: dance, smoke, sit, lean, phone, workout...", {});
    for (int g = 0; g < animations::kGroupCount; ++g) {
        const int count = countIn(g);
        // A group without records gets no link, so with an empty table the page has no group links
        // at all.
        if (count == 0) continue;
        page.addLink(kGroups[g].name, state.groupPage, util::format("%d animations.", count),
                     [g] {
                         // A single page serves all the groups, so the link says which one to
                         // show. It also clears the search, or text typed for one group would go
                         // on filtering the next.
                         state.group = g;
                         if (menu::Menu* shown = menu::pageAt(state.groupPage)) shown->search.clear();
                     })
            .setValueText(util::formatPlain("%d", count));
    }
    page.addInfo("Animations", "Scenario animation sets in the game's data (people and animals).", {})
        .setValueText(util::formatPlain("%zu", state.table.size()));
    addNothingToPlayRow(page);
}

void buildGroupPage(menu::Menu& page) {
    // Guards the group index before the title is looked up; outside the known groups the page
    // stays without rows.
    if (state.group < 0 || state.group >= animations::kGroupCount) return;
    // The title is set before the rows because the search row's text is made from it.
    page.title = groupTitle(state.group);
    addStopRow(page, "End the current animation.");
    page.addAction(util::format("Search in %s", page.title.c_str()), "Filter by name.",
                   [] { animations::promptSearch(state.groupPage); });
    if (!page.search.empty())
        page.addAction("Clear Search", "Show the whole group.", [] {
            // Clears the page looked up anew when the row is pressed, not the one being built,
            // then refreshes so that the rows are rebuilt without the filter.
            if (menu::Menu* shown = menu::pageAt(navigation::currentPage())) shown->search.clear();
            navigation::refreshPage();
        });
    animations::addAnimationRows(page, state.group, page.search);
}

void buildSearchPage(menu::Menu& page) {
    page.addAction("Search...", "Type part of a name.", [] { animations::promptSearch(state.searchPage); })
        .setValueGetter([] {
            const menu::Menu* shown = menu::pageAt(state.searchPage);
            return shown && !shown->search.empty() ? "\"" + shown->search + "\"" : i18n::translate("(type)");
        });
    addStopRow(page, "End the current animation.");
    addNothingToPlayRow(page);
    // Nothing is listed until something is typed: with -1 for the group, an empty search would
    // match every record and put the whole table on the page.
    if (!page.search.empty()) animations::addAnimationRows(page, -1, page.search);
}

// Finds the needle anywhere in the text, ignoring the text's case. The caller must lower the
// needle first: "Dance" would never be found, since the text it is compared with is all lower
// case.
bool holds(const std::string& text, const std::string& lowerNeedle) {
    return util::toLower(text).find(lowerNeedle) != std::string::npos;
}

// The peds within 25 m, nearest first, the player left out: what Play On's others choose from and
// what Stop reaches.
std::vector<Entity> nearbyOthers(const Entity& player) {
    // The cap applies before the player is taken out, so when the player is in a full list of 32,
    // 31 others remain.
    std::vector<Entity> peds = nearby::nearbyPeds(player, kNearbyRadius, kNearbyMax);
    std::erase_if(peds, [&](const Entity& ped) { return entities::sameEntity(ped, player); });
    return peds;
}

}  // namespace

namespace animations {

const char* groupName(int group) { return group >= 0 && group < kGroupCount ? kGroups[group].name : ""; }

std::span<const Animation> catalog() { return state.table; }

void useCatalog(std::span<const Animation> table) {
    state.table = table.empty() ? std::span<const Animation>(kShippedCatalog) : table;
}

int buildPages() {
    // A second call returns the page already made. The three ids are stored before the builders
    // are attached, because the main page's links need the other two.
    if (state.mainPage >= 0) return state.mainPage;
    state.mainPage = menu::newPage("Animations", "animations");
    state.groupPage = menu::newPage("Animations", "anim_group");
    state.searchPage = menu::newPage("Search Animations", "anim_search");
    menu::pageAt(state.mainPage)->builder = buildMainPage;
    menu::pageAt(state.groupPage)->builder = buildGroupPage;
    menu::pageAt(state.searchPage)->builder = buildSearchPage;
    return state.mainPage;
}

std::vector<Entity> targets() {
    const Entity player = natives::player::playerPed();
    if (state.playOn == kYou) return {player};
    std::vector<Entity> taken;
    // The list runs from near to far, so stopping at the first human gives the nearest one: with a
    // dog at 3 m and a person at 8 m, Nearest Ped picks the person.
    for (const Entity& ped : nearbyOthers(player)) {
        // Animals have scenarios of their own, listed apart; a person's would leave them standing.
        if (!natives::ped::pedIsHuman(ped)) continue;
        taken.push_back(ped);
        if (state.playOn == kNearestPed) break;
    }
    if (taken.empty()) util::notify("No peds nearby");
    return taken;
}

void play(uint32_t id, const std::string& label) {
    // Stored before the targets are sought, so a pick that found nobody can be replayed once
    // someone is near.
    state.lastId = id;
    state.lastLabel = label;
    int played = 0;
    for (const Entity& ped : targets()) {
        if (!entities::entityExists(ped)) continue;
        // The running tasks and scenario are cleared before the new one starts. Position and
        // heading are read after that, for At Your Position, and they are the ped's own. The Enter
        // Animation value is used by In Place alone.
        natives::task::clearPedTasksAndScenario(ped);
        if (state.method == kAtYourPosition)
            natives::task::taskStartScenarioAt(ped, id, natives::entity::entityPosition(ped),
                                               natives::entity::entityHeading(ped));
        else
            natives::task::taskStartScenarioInPlace(ped, id, state.enter);
        ++played;
    }
    util::log("animations: scenario %08X \"%s\" on %d ped(s)", id, label.c_str(), played);
}

// Stopping reaches every ped around, not only the ones that were playing: bodyguards and peds the
// filter left out are cleared too, so nothing an earlier pick started keeps running.
void stop() {
    const Entity player = natives::player::playerPed();
    if (state.playOn == kYou) {
        natives::task::clearPedTasksAndScenario(player);
        util::log("animations: stopped on you");
        return;
    }
    const std::vector<Entity> peds = nearbyOthers(player);
    for (const Entity& ped : peds) natives::task::clearPedTasksAndScenario(ped);
    util::log("animations: stopped on %zu ped(s) nearby", peds.size());
}

void randomAnimation() {
    // This test must stay ahead of the draw, where an empty table would mean a remainder by zero.
    if (state.table.empty()) {
        util::notify("Nothing to play: this build has no list of the game's animations");
        return;
    }
    const Animation* record = nullptr;
    // Draws until the record is not an animal's, but takes whatever the 50th draw gives. Without
    // that limit a table holding nothing but animals would loop forever.
    for (int draws = 1;; ++draws) {
        record = &state.table[static_cast<size_t>(std::rand()) % state.table.size()];
        if (record->group != kAnimalsGroup || draws >= kAnimalDrawsAllowed) break;
    }
    const std::string label = labelOf(*record);
    play(record->id, label);
    util::notify("%s", label.c_str());
}

void addAnimationRows(menu::Menu& page, int group, const std::string& search) {
    const std::string needle = util::toLower(search);
    for (const Animation& record : state.table) {
        if (group != -1 && record.group != group) continue;
        // The search looks at the English label and the English group name, not at the translated
        // text on the row. A group hit brings in its whole group: "smoke" lists everything under
        // Smoke & Drink, even labels without that word.
        if (!needle.empty() && !holds(record.label, needle) && !holds(groupName(record.group), needle)) continue;
        const std::string label = labelOf(record);
        // The row's callbacks run later, so they keep their own copies of the id and label instead
        // of a reference to the loop's record.
        const uint32_t id = record.id;
        page.addAction(label, util::format("%s. Scenario 0x%08X.", groupTitle(record.group).c_str(), id),
                       [id, label] { play(id, label); })
            .setValueGetter([id] { return id == state.lastId ? i18n::translate("Playing") : std::string(); });
    }
}

void promptSearch(int page) {
    const menu::Menu* searched = menu::pageAt(page);
    if (!searched) return;
    text_entry::beginTextEntry("Search animations (e.g. dance, smoke, sit, phone):", searched->search,
                               [page](const std::string& typed) {
                                   if (menu::Menu* shown = menu::pageAt(page)) shown->search = typed;
                                   navigation::refreshPage();
                               });
}

int& playOn() { return state.playOn; }
int& method() { return state.method; }
bool& enterAnimation() { return state.enter; }

void resetState() {
    // The pages stay registered for the plug-in's life: their ids are kept.
    const int mainPage = state.mainPage, groupPage = state.groupPage, searchPage = state.searchPage;
    // Resetting the whole state would also set the ids to -1, and the next buildPages would then
    // register the pages a second time.
    state = State{};
    state.mainPage = mainPage;
    state.groupPage = groupPage;
    state.searchPage = searchPage;
}

}  // namespace animations
