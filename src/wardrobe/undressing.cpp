/*
 * Takes clothes off the player or a chosen ped, and keeps them off while Stay Undressed is on.
 * One-time strips of everything run as queued jobs: each checks its ped again, has metaped strip
 * it, then logs and reports from the returned plan. Keeping undressed is the per-frame tick's
 * work: at intervals it reads the worn categories, plans a strip and removes what came back. The
 * player's switch and times live in the state here, a chosen ped's in its dress record. Both share
 * one brake, which ends Stay Undressed when the game keeps restoring clothes.
 */
#include "wardrobe/undressing.h"

#include <algorithm>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/natives/player.h"
#include "ui/navigation.h"
#include "wardrobe/bodies.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/story_wardrobe.h"

namespace {

// The player's Stay Undressed and the step's times: the UI script's, read by jobs that never run at
// the same time.
struct State {
    // Menu code holds a pointer to this field through stayUndressedSwitch, so it can change before
    // any function here runs.
    bool stayUndressed = false;
    // On the same clock as the `now` given to tick; 0 makes the next tick check at once.
    double nextCheck = 0;
    // Start of the brake's current window, and the strips counted in it; countRestrip changes the
    // two together.
    double windowStart = 0;
    int32_t count = 0;
    // The ped that lastPedIsStory was worked out for, so tick asks again when the player's ped
    // differs.
    Entity lastPed;
    bool lastPedIsStory = false;
    double nextHousekeeping = 0;
    Entity lastPlayerSeen;
};
State state;

Entity playerPed() { return natives::player::playerPed(); }

// Compares untranslated names, so it must be given the result of storyNameOf, not of pedName,
// which translates.
bool isStoryName(const std::string& name) { return name == "Jason" || name == "Lucia"; }

std::string names(const std::vector<uint32_t>& categories) { return metaped::formatCategories(categories); }

// What a strip that ran says: nothing came off (and why), or how many pieces did.
void notifyStripped(const std::string& name, const metaped::StripPlan& plan) {
    // An empty plan has two causes: nothing removable is worn, or clothing was kept because no
    // body lies beneath it. clothingKept tells them apart.
    if (plan.toRemove.empty()) {
        if (plan.clothingKept.empty())
            util::notify("%s isn't wearing anything that comes off", name.c_str());
        else
            util::notify("%s has no body under its clothes: only accessories come off, and it wears none",
                         name.c_str());
        return;
    }
    const int off = static_cast<int>(plan.removed.size());
    // The note appears when the plan found no body layers and wasn't allowed to strip without
    // them; in that case clothing stayed on and the count covers accessories.
    const std::string suffix = plan.hasBodyLayers || plan.stripWithoutBody
                                   ? ""
                                   : " " + i18n::translate("(accessories only: this model has no body under its clothes)");
    util::notify("%s: %d piece%s off%s", name.c_str(), off, i18n::pluralSuffix(off), suffix.c_str());
}

void notifyNotStripped(const std::string& name, const metaped::StripPlan& plan) {
    util::notify("Couldn't take %s's clothes off: %s", name.c_str(), i18n::translate(plan.reason).c_str());
}

// A chosen ped's Stay Undressed ends, and the target's switch with it when the ped is the target.
void endForPed(dress_records::PedDressRecord& record) {
    record.stayUndressed = 0;
    // The target's switch mirrors one ped, so ending another ped's Stay Undressed must leave it
    // alone.
    if (entities::sameEntity(record.ped, ped_clothing::targetPed())) ped_clothing::targetStayUndressed() = false;
}

// One look at a chosen ped kept undressed.
void keepPedUndressed(dress_records::PedDressRecord& record, double now) {
    // Set before the early returns, so a ped that can't be read or has nothing to remove also
    // waits a full interval.
    record.nextCheck = now + undressing::kCheckEvery;
    const Entity ped = record.ped;
    if (!one_piece::isPedAlive(ped)) {
        endForPed(record);
        return;
    }
    std::vector<uint32_t> cats;
    // An unreadable ped keeps its Stay Undressed and is tried again at the next check.
    if (!metaped::componentCategories(ped, &cats, nullptr)) return;
    const metaped::StripPlan plan = metaped::planStrip(cats, false);
    if (plan.toRemove.empty()) return;
    const std::string name = story_wardrobe::pedName(ped);
    // Reached when something came back, so quiet checks don't use up the brake. The count comes
    // before the removal: the strip that would pass the limit isn't done.
    if (!undressing::countRestrip(now, &record.windowStart, &record.restrips)) {
        endForPed(record);
        util::notify("Stay Undressed off for %s: the game keeps putting them back", name.c_str());
        return;
    }
    std::string error;
    const bool ok = metaped::removeCategories(ped, plan.toRemove, &error);
    util::log("wardrobe: stay undressed (%s): %zu back [%s], %s", name.c_str(), plan.toRemove.size(),
              names(plan.toRemove).c_str(), ok ? "taken off" : error.c_str());
}

// The dress records whose ped is gone or became another model go: the only place records are dropped.
void sweepRecords() {
    dress_records::Registry& records = dress_records::registry();
    for (auto it = records.begin(); it != records.end();) {
        const Entity& ped = it->second.ped;
        const bool stale = !entities::entityExists(ped) || entities::entityModel(ped) != it->second.model;
        // erase invalidates the erased iterator, so the loop goes on from the one it returns.
        it = stale ? records.erase(it) : std::next(it);
    }
}

}  // namespace

namespace undressing {

void takeOffEverything() {
    const Entity ped = playerPed();
    if (!entities::entityExists(ped)) {
        util::notify("No character to undress");
        return;
    }
    std::string error;
    if (!metaped::available(&error)) {
        util::notify("Take Off Everything: %s", i18n::translate(error).c_str());
        return;
    }
    // The job runs later, so the model is captured with the ped; the job uses both to notice a
    // character change in between.
    const ModelKey model = entities::entityModel(ped);
    std::string name = story_wardrobe::storyNameOf(ped);
    jobs::queue(i18n::translate("Taking clothes off").c_str(),
                [ped, model, name = std::move(name)] { runTakeOffEverything(ped, model, name); });
}

void runTakeOffEverything(Entity ped, ModelKey model, std::string name) {
    const Entity player = playerPed();
    // Both checks are needed: the player may have moved to another ped, or the same ped may have
    // taken another model. Either way the captured name and its story test no longer fit.
    if (!entities::sameEntity(player, ped) || entities::entityModel(player) != model) {
        util::notify("You changed character before the clothes came off");
        return;
    }
    const metaped::StripPlan plan = metaped::strip(ped, isStoryName(name));
    // The recorded look is forgotten once a strip ran with something to remove; a failed or empty
    // strip leaves the record as it was.
    if (plan.done && !plan.toRemove.empty()) dress_records::forgetRecordedLook(ped);
    util::log("wardrobe: take off everything on %s had [%s]", name.c_str(), names(plan.components).c_str());
    const char* layers = plan.hasBodyLayers      ? "there"
                         : plan.stripWithoutBody ? "not listed (story character)"
                                                 : "missing";
    // Body layers were there before the strip but not intact after it; this is used for the log
    // line alone.
    const bool gone = plan.hasBodyLayers && !plan.bodyIntact;
    util::log("wardrobe: take off everything on %s: %s; body layers %s%s; asked %zu [%s], off %zu, back %zu [%s], "
              "left on %zu [%s]%s%s",
              name.c_str(), plan.done ? "ran" : "failed", layers, gone ? " (GONE afterwards)" : "",
              plan.toRemove.size(), names(plan.toRemove).c_str(), plan.removed.size(), plan.stayed.size(),
              names(plan.stayed).c_str(), plan.clothingKept.size(), names(plan.clothingKept).c_str(),
              plan.reason.empty() ? "" : ": ", plan.reason.c_str());
    if (!plan.done) {
        notifyNotStripped(name, plan);
        return;
    }
    // When the game put pieces back, the message gives both numbers: with five asked, three
    // removed and two stayed, it says 3 off and 2 put back.
    if (!plan.toRemove.empty() && !plan.stayed.empty()) {
        const int off = static_cast<int>(plan.removed.size());
        util::notify("%s: %d piece%s off, %d put back by the game (%s)", name.c_str(), off, i18n::pluralSuffix(off),
                     static_cast<int>(plan.stayed.size()), names(plan.stayed).c_str());
    } else {
        notifyStripped(name, plan);
    }
    navigation::refreshPage();
}

void stripPed(const Entity& ped, std::string name) {
    if (!one_piece::isPedAlive(ped)) {
        util::notify("%s is gone", name.c_str());
        return;
    }
    // Must come before the strip, while the ped still wears the look to be remembered.
    dress_records::snapshotLook(ped);
    const metaped::StripPlan plan = metaped::strip(ped, story_wardrobe::isJasonOrLucia(ped));
    const char* layers = plan.hasBodyLayers ? "there" : plan.stripWithoutBody ? "assumed" : "missing";
    util::log("wardrobe: take off everything on %s: %s; body layers %s; asked %zu [%s], off %zu, back %zu, left on "
              "%zu [%s]",
              name.c_str(), plan.done ? "ran" : "failed", layers, plan.toRemove.size(), names(plan.toRemove).c_str(),
              plan.removed.size(), plan.stayed.size(), plan.clothingKept.size(), names(plan.clothingKept).c_str());
    if (!plan.done) {
        notifyNotStripped(name, plan);
        return;
    }
    // Cleared only after a strip that ran: the pieces and look put on earlier no longer describe
    // the ped. -1 stands for no look.
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    record.piecesPutOn.clear();
    record.lookPutOn = -1;
    notifyStripped(name, plan);
    navigation::refreshPage();
}

void queueStripPed(const Entity& ped, std::string name) {
    jobs::queue(i18n::translate("Taking clothes off").c_str(),
                [ped, name = std::move(name)] { stripPed(ped, name); });
}

// Success is judged by whether the ped's components changed, not by the game accepting the
// removal. `quiet` drops the messages and the page refresh, but the log line is still written.
bool takePieceOff(const Entity& ped, std::string name, uint32_t item, uint32_t category, std::string label,
                  bool quiet) {
    if (!one_piece::isPedAlive(ped)) {
        if (!quiet) util::notify("%s is gone", name.c_str());
        return false;
    }
    dress_records::snapshotLook(ped);
    std::vector<metaped::Component> before;
    metaped::components(ped, &before, nullptr);
    std::string error;
    if (!metaped::removeItem(ped, item, &error)) {
        if (!quiet)
            util::notify("%s: couldn't take %s off: %s", name.c_str(), label.c_str(), i18n::translate(error).c_str());
        return false;
    }
    std::vector<metaped::Component> after;
    bool changed = one_piece::waitForChange(ped, before, &after);
    const char* how = "by its item";
    // Second try for a piece that didn't react to removal by item; category 0 means none is known,
    // so there is nothing to try.
    if (!changed && category != 0) {
        std::vector<metaped::Piece> worn;
        metaped::pieces(ped, &worn, nullptr);
        // Removing a category takes everything in it. If the ped wears items A and B of one
        // category, taking off A this way would also strip B, so the second try is skipped.
        const bool otherInCategory = std::any_of(worn.begin(), worn.end(), [&](const metaped::Piece& piece) {
            return piece.category == category && piece.item != item;
        });
        if (!otherInCategory && metaped::removeCategories(ped, {category}, nullptr)) {
            changed = one_piece::waitForChange(ped, before, &after);
            how = "by its category";
        }
    }
    std::vector<uint32_t>& putOn = dress_records::pedDressRecord(ped).piecesPutOn;
    // Drops every copy of the item: {A, B, A} becomes {B} when A is taken off.
    putOn.erase(std::remove(putOn.begin(), putOn.end(), item), putOn.end());
    util::log("wardrobe: took %s (%08X) off %s %s: look %zu -> %zu components, %s", label.c_str(), item, name.c_str(),
              how, before.size(), after.size(), changed ? "changed" : "unchanged");
    if (!quiet) {
        if (changed)
            util::notify("%s took off %s", name.c_str(), label.c_str());
        else
            util::notify("%s: the game keeps %s on", name.c_str(), label.c_str());
        navigation::refreshPage();
    }
    return changed;
}

// The pointer stays valid for the whole run, since resetState assigns over the same object.
bool* stayUndressedSwitch() { return &state.stayUndressed; }

void stayUndressedChanged() {
    // The caller has already flipped the switch; this reacts to its new value.
    if (!state.stayUndressed) {
        util::notify("Stay Undressed off: Put Clothes Back dresses you");
        return;
    }
    std::string error;
    if (!metaped::available(&error)) {
        // Flips the switch back, since without the clothing code nothing could be kept off.
        state.stayUndressed = false;
        util::notify("Stay Undressed: %s", i18n::translate(error).c_str());
        return;
    }
    state.nextCheck = 0;
    state.windowStart = 0;
    state.count = 0;
    state.lastPed = Entity{};
    util::notify("Stay Undressed on: clothes that come back are taken off again");
    takeOffEverything();
}

void targetStayUndressedChanged(const Entity& ped) {
    const bool on = ped_clothing::targetStayUndressed();
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    record.stayUndressed = on ? 1 : 0;
    if (!on) {
        util::notify("Stay Undressed off for %s", story_wardrobe::pedName(ped).c_str());
        return;
    }
    // A fresh start for the brake, so strips counted in an earlier spell don't end this one early.
    record.nextCheck = 0;
    record.windowStart = 0;
    record.restrips = 0;
    queueStripPed(ped, story_wardrobe::pedName(ped));
}

// `reason` is logged as it stands and translated for the player, so pass the untranslated text.
void endStayUndressed(const char* reason) {
    if (!state.stayUndressed) return;
    state.stayUndressed = false;
    util::log("wardrobe: stay undressed off: %s", reason);
    util::notify("Stay Undressed off: %s", i18n::translate(reason).c_str());
    navigation::refreshPage();
}

void stayUndressedOff(const Entity& ped, const char* reason) {
    if (entities::sameEntity(ped, playerPed())) {
        endStayUndressed(reason);
        return;
    }
    // Looked up first, so a ped without a record or with its switch off is left untouched.
    const dress_records::PedDressRecord* found = dress_records::findRecord(ped);
    if (found && found->stayUndressed) endForPed(dress_records::pedDressRecord(ped));
}

bool keptUndressed(const Entity& ped) {
    if (entities::sameEntity(ped, playerPed())) return state.stayUndressed;
    const dress_records::PedDressRecord* record = dress_records::findRecord(ped);
    // The model is compared because a record can outlive a model change until the next sweep.
    return record && record->stayUndressed && record->model == entities::entityModel(ped);
}

// The window starts at the first count after the previous one ran out and doesn't slide. Within it
// the first kMostRestrips calls return true and the next returns false; a call exactly
// kBrakeWindow after the start still belongs to the old window.
bool countRestrip(double now, double* windowStart, int32_t* count) {
    if (now - *windowStart > kBrakeWindow) {
        *windowStart = now;
        *count = 0;
    }
    *count += 1;
    return *count <= kMostRestrips;
}

void tick(double now, const Entity& player) {
    // Runs before the player's switch is tested, so chosen peds and housekeeping go on while the
    // player's own is off.
    tickPeds(now, player);
    if (!state.stayUndressed || now < state.nextCheck) return;
    // Moved on before the busy test, so a check that falls during a job is skipped until the next
    // interval.
    state.nextCheck = now + kCheckEvery;
    const Entity ped = player;
    if (jobs::busy() || !entities::entityExists(ped)) return;
    std::vector<uint32_t> cats;
    if (!metaped::componentCategories(ped, &cats, nullptr)) {
        std::string error;
        // A failed read ends Stay Undressed only when the clothing code itself is unavailable;
        // otherwise the next check tries again.
        if (!metaped::available(&error)) endStayUndressed("the game's clothing code switched off");
        return;
    }
    if (!entities::sameEntity(ped, state.lastPed)) {
        state.lastPed = ped;
        state.lastPedIsStory = story_wardrobe::isJasonOrLucia(ped);
    }
    const metaped::StripPlan plan = metaped::planStrip(cats, state.lastPedIsStory);
    if (plan.toRemove.empty()) return;
    if (!countRestrip(now, &state.windowStart, &state.count)) {
        endStayUndressed("the game keeps putting them back");
        return;
    }
    std::string error;
    const bool ok = metaped::removeCategories(ped, plan.toRemove, &error);
    util::log("wardrobe: stay undressed: %zu back [%s], %s%s%s", plan.toRemove.size(), names(plan.toRemove).c_str(),
              ok ? "taken off" : "failed", ok ? "" : ": ", ok ? "" : error.c_str());
}

void tickPeds(double now, const Entity& player) {
    if (now >= state.nextHousekeeping) {
        state.nextHousekeeping = now + kHousekeepingEvery;
        sweepRecords();
    }
    if (!entities::sameEntity(player, state.lastPlayerSeen)) {
        state.lastPlayerSeen = player;
        bodies::forgetTargetBody();
        // The Clothing-for-peds pages that follow the player now dress another ped.
        if (navigation::menuOpen() && ped_clothing::targetMode() == ped_clothing::kPlayer) navigation::refreshPage();
    }
    // A running job may be changing clothes, so restripping waits; nextCheck stays as it was and
    // the ped is looked at once the job ends.
    if (jobs::busy()) return;
    // keepPedUndressed changes fields of the record but must not add or erase records, which could
    // break this loop; dropping them is left to the sweep above.
    for (auto& [ped, record] : dress_records::registry())
        if (record.stayUndressed && record.nextCheck <= now) keepPedUndressed(record, now);
}

// Resets the player's switch and times without a message; the dress records are not touched here.
void resetState() { state = State{}; }

}  // namespace undressing
