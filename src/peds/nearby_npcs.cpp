/*
 * Sorts the peds around the player so that the faced ones come first, and picks from that order
 * the ped to copy, to dress or to take over. The rows pick on the UI script and pass the ped by
 * value to a queued job, which does the switch or the copy. A take-over is tested when picked and
 * again when its job starts, as the ped or the player may have changed meanwhile. The one shared
 * state is the copying flag, raised before queueing and lowered when the job ends or is refused.
 */
#include "peds/nearby_npcs.h"

#include <algorithm>
#include <cmath>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/models.h"
#include "game/nearby.h"
#include "game/slots.h"
#include "game/story.h"
#include "peds/ped_catalog.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "ui/navigation.h"

namespace {

constexpr int kMostPeds = 64;
constexpr float kPickReach = 10.0f;
// Where the wardrobe looks for someone to dress when nobody is within the pick reach.
constexpr float kDressReach = 40.0f;
// Nearer than this a ped is in front of the player whatever its direction: it stands on their toes.
constexpr float kAlwaysFaced = 0.5f;
// The cosine of about 35 degrees off straight ahead.
constexpr float kFacedCosine = 0.82f;
// An ahead point this near the player gives no direction to measure against.
constexpr float kNoDirection = 0.001f;

// Compared as text with the refusal that story::takeOverRefusal returns, so the two wordings must
// match to the letter; otherwise the hint about Copy Nearest NPC no longer shows.
constexpr const char* kStorySceneRefusal =
    "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them";

// Touched by the UI script (the row) and by the copy job, which never run at once.
struct State {
    bool copying = false;
};
State state;

// Alive and a person: the pickers' test before their own exclusions.
bool livingPerson(const Entity& ped) { return !natives::ped::pedIsDeadOrDying(ped) && natives::ped::pedIsHuman(ped); }

// The flag is cleared on every way out of the job, an unwinding one included.
struct CopyingFlag {
    ~CopyingFlag() { state.copying = false; }
};

}  // namespace

namespace nearby_npcs {

std::vector<Entity> facedFirst(float radius) {
    std::vector<Entity> peds = nearby::nearbyPeds(radius, kMostPeds);
    const Entity player = natives::player::playerPed();
    // With fewer than two peds there is nothing to order, and without a player ped no direction to
    // measure, so the list goes back as it came.
    if (peds.size() < 2 || !entities::entityExists(player)) return peds;
    const Vec3 at = natives::entity::entityPosition(player);
    const Vec3 ahead = natives::entity::offsetFromEntity(player, 0, 1.0f, 0);
    const float forwardX = ahead.x - at.x;
    const float forwardY = ahead.y - at.y;
    const float length = std::hypot(forwardX, forwardY);
    if (length < kNoDirection) return peds;
    // The partition is stable, so both groups keep the order they came in: peds 2 m behind, 5 m
    // ahead and 8 m ahead come out as 5, 8, 2.
    std::ranges::stable_partition(peds, [&](const Entity& ped) {
        const Vec3 there = natives::entity::entityPosition(ped);
        const float dx = there.x - at.x;
        const float dy = there.y - at.y;
        const float dist = std::hypot(dx, dy);
        // The nearness test must come first: it keeps a ped on the player's exact spot from
        // dividing by zero. The rest is the cosine of the angle: 3 m ahead and 1 m aside gives
        // 0.95, faced; 2 m and 2 m gives 0.71, not faced.
        return dist < kAlwaysFaced || (dx * forwardX + dy * forwardY) / (dist * length) > kFacedCosine;
    });
    return peds;
}

Entity pedToCopy() {
    const Entity story = story::storyPed();
    for (const Entity& ped : facedFirst(kPickReach))
        if (!entities::sameEntity(ped, story) && !game::isGuard(ped) && livingPerson(ped)) return ped;
    return Entity{};
}

Entity nearbyOtherPed() {
    const Entity story = story::storyPed();
    for (const Entity& ped : facedFirst(kPickReach))
        if (!entities::sameEntity(ped, story) && livingPerson(ped)) return ped;
    // Reached when nobody close by passed. This pass goes by the nearby list's own order and
    // ignores where the player faces.
    for (const Entity& ped : nearby::nearbyPeds(kDressReach, kMostPeds))
        if (!entities::sameEntity(ped, story) && livingPerson(ped)) return ped;
    return Entity{};
}

void addModelChangerRows(menu::Menu& page) {
    page.addAction("Play as Nearest NPC",
                   "Take over the person you face within 10 m (else the nearest), on foot: they come to where you "
                   "stand and you play as them, in their own clothes. Not story characters, a story scene's cast, "
                   "your bodyguards or animals. Restore Original Character brings you back; they stay in the world.",
                   playAsNearestNpc);
    // Tested while the page is built, so a copy slot filled later brings no row until the page is
    // built again.
    if (peds::slots().becomeCopyOf)
        page.addAction("Copy Nearest NPC",
                       "Become a copy of the person you face within 10 m (else the nearest): their model, in the "
                       "clothes they wear. It works on anyone, the people of a story scene too (who can't be taken "
                       "over); the person stays where they are. Restore Original Character brings you back.",
                       copyNearestNpc);
}

void playAsNearestNpc() {
    bool storyScene = false;
    for (const Entity& ped : facedFirst(kPickReach)) {
        const char* refusal = story::takeOverRefusal(ped);
        if (!refusal) {
            queuePlayAsNpc(ped);
            return;
        }
        // Wrapped in a string_view to compare the characters, not the two pointers.
        storyScene = storyScene || std::string_view(refusal) == kStorySceneRefusal;
    }
    util::notify(storyScene ? "Everyone near you is part of a story scene: use Copy Nearest NPC to become one"
                            : "Nobody on foot within 10 m to play as");
}

bool queuePlayAsNpc(const Entity& ped) {
    // The ped is captured by value because the job can outlive the caller's reference.
    return jobs::queue(i18n::translate("Switching to an NPC").c_str(), [ped] { runPlayAsNpc(ped); });
}

void runPlayAsNpc(Entity ped) {
    if (const char* blocker = story::switchBlocker()) {
        util::notify("%s", i18n::translate(blocker).c_str());
        return;
    }
    if (const char* refusal = story::takeOverRefusal(ped)) {
        util::notify("%s", i18n::translate(refusal).c_str());
        return;
    }
    const std::string name = models::displayName(ped_catalog::modelKeyText(entities::entityModel(ped)));
    if (!story::playAsNpc(ped)) {
        util::notify("Couldn't switch to %s (RiriVode.log)", name.c_str());
        return;
    }
    // Counted after the switch, when the player's ped is the one taken over. A count below 2
    // leaves no choice to mention.
    const int looks = looks::countForPed(natives::player::playerPed(), nullptr);
    if (looks < 2)
        util::notify("You are now %s", name.c_str());
    else
        util::notify("You are now %s: %d looks in Wardrobe > Character Looks", name.c_str(), looks);
    util::notify("Model Changer > Restore Original Character brings you back");
}

void copyNearestNpc() {
    if (state.copying) {
        util::notify("Still copying: a moment");
        return;
    }
    const Entity ped = pedToCopy();
    if (!entities::entityIsSet(ped)) {
        util::notify("Nobody within 10 m to copy");
        return;
    }
    // Raised before queueing: set afterwards, it could follow the job's own clearing and block
    // further copies.
    state.copying = true;
    const bool queued = jobs::queue(i18n::translate("Copying an NPC").c_str(), [ped] {
        {
            // The inner block ends the flag's life before the page refresh, so the refresh already
            // finds the copy finished.
            const CopyingFlag flag;
            const auto& copy = peds::slots().becomeCopyOf;
            if (copy) copy(ped);
        }
        navigation::refreshPage();
    });
    // A refused job doesn't run, so its guard can't clear the flag.
    if (!queued) state.copying = false;
}

void resetState() { state = State{}; }

}  // namespace nearby_npcs
