/*
 * Paints the player's vehicle and keeps its nitrous by fitting and removing items in the game's
 * mod slots. Rows on two menu pages edit one shared state block, and their actions look up the
 * current vehicle, read what a slot holds, take that item off and fit the new one. A part put on
 * through fitItem leaves a pending check, which tick reads back a moment later; tick also drives
 * the nitrous upkeep, so both stand still unless it is called regularly. The original paint and
 * what Unlimited Nitrous gave are each remembered for one vehicle at a time.
 */
#include "vehicles/vehiclemods.h"

#include <iterator>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/nitrous.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"

namespace {

namespace mods = natives::vehicle_mods;
namespace nos = natives::nitrous;

// Marks an English text that is translated where it is shown, so the English reference lists it.
constexpr const char* englishText(const char* text) { return text; }

// The position in this table is the value of the Paint Colour list, so reordering it changes what
// a given index paints. The Paint link's help text states the count of 13 by hand.
constexpr vehiclemods::ColourPreset kColourPresets[] = {
    {englishText("Crimson Red"), 200, 20, 20},     {englishText("Blaze Orange"), 245, 100, 15},
    {englishText("Race Yellow"), 245, 205, 25},    {englishText("Lime Green"), 110, 225, 40},
    {englishText("Racing Green"), 15, 95, 40},     {englishText("Electric Cyan"), 25, 205, 235},
    {englishText("Ultra Blue"), 20, 75, 225},      {englishText("Royal Purple"), 125, 35, 200},
    {englishText("Hot Pink"), 245, 55, 155},       {englishText("Pure White"), 240, 240, 240},
    {englishText("Metallic Silver"), 165, 170, 178}, {englishText("Graphite"), 48, 52, 58},
    {englishText("Midnight Black"), 12, 12, 14},
};
constexpr int kPresetCount = static_cast<int>(std::size(kColourPresets));

// The four paint slots in the order the original paint is kept.
constexpr uint32_t kPaintKinds[] = {vmods::kPrimaryPaint, vmods::kSecondaryPaint, vmods::kThirdPaint,
                                    vmods::kFourthPaint};
// Sizes the arrays in OriginalPaint, where index n belongs to kPaintKinds[n].
constexpr int kKinds = static_cast<int>(std::size(kPaintKinds));

// A fitted part shows in its slot a moment later; the read-back waits that long.
constexpr double kCheckAfter = 0.4;
// Seconds between upkeep steps, so the natives are called about four times a second and not on
// every tick.
constexpr double kNitrousStepEvery = 0.25;
// A nitrous part fitted by Unlimited Nitrous has this long to show before the car gets a capacity.
constexpr double kNitrousFitGrace = 1.0;
constexpr float kFull = 1.0f;
// Given to a vehicle only when no nitrous part shows on it; kNoCapacity takes it back on release.
constexpr float kOwnCapacity = 100.0f;
constexpr float kNoCapacity = 0.0f;

// The paint the last painted vehicle had before Quorvane painted it.
struct OriginalPaint {
    // Unset until something is painted. Painting another vehicle overwrites the whole record, so
    // only the last one can be restored.
    Entity vehicle;
    // False when the slot couldn't be read; restoring then leaves that slot alone.
    bool read[kKinds] = {};
    // 0 means the slot was empty, so restoring only takes the new paint off.
    uint32_t item[kKinds] = {};
};

// The vehicle Unlimited Nitrous works on and what it gave it.
struct NitrousKeep {
    Entity vehicle;
    // True while the fitted part is the upkeep's own and must come off on release; toggleNitrous
    // clears it when the user takes over.
    bool fittedItself = false;
    bool gaveCapacity = false;
    // Time of the upkeep's own fit on tick's clock; the grace period counts from here.
    double fittedAt = 0;
};

// The switches, sliders and memories of the pages: the UI script's alone.
struct State {
    int primary[3] = {200, 20, 20};
    int secondary[3] = {12, 12, 14};
    int paintColour = 0;
    bool livePaint = true;
    bool unlimitedNitrous = false;
    OriginalPaint original;
    // Holds one check at a time, and a due of 0 means none is waiting. A newer fit replaces an
    // older one: when Apply Paint changes both colours, the secondary's check is the one left.
    vehiclemods::PendingCheck pending;
    bool toldNotTaken = false;  // the "didn't take" notification comes once a run
    NitrousKeep nitrous;
    double nextNitrousStep = 0;
};
// The menu rows keep pointers to these fields, so the object must stay where it is; resetState
// assigns over it in place.
State state;

// The pages are registered once for the life of the menu; resetState leaves them.
struct Pages {
    int mods = -1;
    int paint = -1;
};
// An id of -1 means the page isn't registered yet.
Pages pages;

// The two natives nitrous upkeep can't do without. The capacity and firing natives are optional
// and are tested where they are used.
bool nitrousNatives() { return natives::hasNative(nos::kHasNitrous) && natives::hasNative(nos::kFillNitrous); }

// The player's vehicle for a row's action; null after saying why there is none to act on.
Entity actionVehicle() {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) {
        util::notify("Get in a vehicle first");
        return Entity{};
    }
    if (!vehiclemods::modNativesAvailable()) {
        util::notify("This game build doesn't have the mod item natives");
        return Entity{};
    }
    return vehicle;
}

// The paint catalog has paints; else the player is told.
bool catalogReadable() {
    if (!vmods::paintCatalog().empty()) return true;
    util::notify("The game's paint catalog can't be read on this build (see the log)");
    return false;
}

// Remembers the vehicle's four paints the first time it is painted.
void rememberOriginal(const Entity& vehicle) {
    // A second coat on the same vehicle must not be recorded, or Quorvane's own paint would pass
    // for the original.
    if (vehicle == state.original.vehicle) return;
    state.original = OriginalPaint{};
    state.original.vehicle = vehicle;
    for (int kind = 0; kind < kKinds; ++kind) {
        const int64_t item = vehiclemods::itemInSlot(vehicle, kPaintKinds[kind]);
        // A negative result means the slot couldn't be read, which is kept apart from 0, an empty
        // slot.
        state.original.read[kind] = item >= 0;
        state.original.item[kind] = item > 0 ? static_cast<uint32_t>(item) : 0;
    }
}

// A slider's change with Live Paint on puts that colour on the car; on foot nothing happens.
void paintLive(bool primary) {
    // Tested here first because applyPaint would tell a player on foot to get in a vehicle at
    // every slider step.
    if (!state.livePaint || !entities::entityIsSet(entities::playerVehicle())) return;
    // Repaints only the colour whose slider moved, without the "Paint on" message.
    vehiclemods::applyPaint(primary, !primary, false);
}

void secondarySameAsPrimary() {
    // Copies the slider values, not the paint on the car, so the two match even if the primary
    // hasn't been applied yet.
    for (int channel = 0; channel < 3; ++channel) state.secondary[channel] = state.primary[channel];
    vehiclemods::applyPaint(false, true, true);
}

void switchUnlimitedNitrous() {
    // Runs with the switch already at its new value. Turning it off needs nothing here, because
    // the next tick releases the vehicle.
    if (!state.unlimitedNitrous || nitrousNatives()) return;
    state.unlimitedNitrous = false;
    util::notify("Unlimited Nitrous needs natives this game build doesn't have");
}

void checkPending(double now) {
    if (state.pending.due == 0 || now < state.pending.due) return;
    // Copied and cleared before the read-back, so whatever the outcome, a check runs once.
    const vehiclemods::PendingCheck check = state.pending;
    state.pending = vehiclemods::PendingCheck{};
    if (!entities::entityExists(check.vehicle)) return;
    const int64_t holds = vehiclemods::itemInSlot(check.vehicle, check.slot);
    // An unreadable slot proves nothing, so only a slot known to hold something else counts as a
    // refusal.
    if (holds < 0 || holds == check.item) return;
    util::log("vehicle mods: %s: item %08X didn't show in slot %08X (it holds %08llX): this vehicle may have no mod "
              "component",
              check.label, check.item, check.slot, static_cast<unsigned long long>(holds));
    if (state.toldNotTaken) return;
    state.toldNotTaken = true;
    util::notify("The game didn't take the %s on this vehicle (some vehicles can't be modded)",
                 i18n::translate(check.label).c_str());
}

void buildPaintPage(menu::Menu& page) {
    page.rememberId = "vehicle_mods";
    std::vector<std::string> names;
    // Built in table order, so the chosen list index is also the preset's index.
    for (const vehiclemods::ColourPreset& preset : kColourPresets) names.emplace_back(preset.name);
    page.addList("Paint Colour", &state.paintColour, names,
                 "Paints the vehicle you're in: the nearest of the game's own paints to this colour, on at once. Sets "
                 "the Primary sliders too.",
                 vehiclemods::paintPreset)
        .markQuietRestore();
    page.addToggle("Live Paint", &state.livePaint,
                   "On: every change of a colour below goes on the car at once. Off: pick the colours, then Apply "
                   "Paint.",
                   {});
    const auto primary = [] { paintLive(true); };
    const auto secondary = [] { paintLive(false); };
    page.addInt("Primary Red", &state.primary[0], 0, 255, 5, "%d", "The primary colour's red.", primary)
        .markQuietRestore();
    page.addInt("Primary Green", &state.primary[1], 0, 255, 5, "%d", "The primary colour's green.", primary)
        .markQuietRestore();
    page.addInt("Primary Blue", &state.primary[2], 0, 255, 5, "%d", "The primary colour's blue.", primary)
        .markQuietRestore();
    page.addInt("Secondary Red", &state.secondary[0], 0, 255, 5, "%d", "The secondary colour's red.", secondary)
        .markQuietRestore();
    page.addInt("Secondary Green", &state.secondary[1], 0, 255, 5, "%d", "The secondary colour's green.", secondary)
        .markQuietRestore();
    page.addInt("Secondary Blue", &state.secondary[2], 0, 255, 5, "%d", "The secondary colour's blue.", secondary)
        .markQuietRestore();
    page.addAction("Apply Paint",
                   "Puts both colours on the vehicle you're in: each the nearest of the game's own paints (about "
                   "4,000 in 1.0.2.1), fitted the way the mod shop fits them.",
                   [] { vehiclemods::applyPaint(true, true, true); });
    page.addAction("Secondary Same As Primary", "Copies the primary colour to the secondary, and paints it.",
                   secondarySameAsPrimary);
    page.addAction("Restore Original Paint",
                   "Puts back the paint the vehicle had before Quorvane first painted it (the last vehicle you "
                   "painted).",
                   vehiclemods::restoreOriginalPaint);
    page.addInfo("Paint Catalog",
                 "The game's own paints Quorvane can match a colour to (read once from the game, 1.0.2.1 only).",
                 vehiclemods::catalogText);
}

void buildModsPage(menu::Menu& page, const std::function<void(menu::Menu&)>& extraRows) {
    page.addLink("Paint", pages.paint,
                 "Custom paint in any colour, primary and secondary, live as you change it, from the game's own "
                 "paints; 13 presets and Restore Original Paint.",
                 {});
    // Calling an empty std::function throws, so a caller without extra rows is tested for. The
    // rows land between Paint and Nitrous.
    if (extraRows) extraRows(page);
    page.addAction("Nitrous",
                   "Fits nitrous to the vehicle you're in (the mod shop's basic nitrous), or takes it off. Fire it "
                   "while you accelerate: L3 on a pad, the horn key on a keyboard. Value: what the vehicle has now.",
                   vehiclemods::toggleNitrous)
        .setValueGetter(vehiclemods::nitrousText);
    page.addToggle("Unlimited Nitrous", &state.unlimitedNitrous,
                   "Keeps the nitrous of the vehicle you're in full, in any vehicle you get into. One without nitrous "
                   "gets it while this is on (and loses it again when you turn this off or get out).",
                   switchUnlimitedNitrous)
        .markExperimental();
    page.addAction("Refill Nitrous", "Fills the nitrous of the vehicle you're in once.", vehiclemods::refillNitrous)
        .markExperimental();
}

}  // namespace

namespace vehiclemods {

int buildPages(std::function<void(menu::Menu&)> extraRows) {
    // Later calls return the same id and ignore their extraRows.
    if (pages.mods >= 0) return pages.mods;
    // The Paint page comes first because the link on the modifications page needs its id.
    pages.paint = menu::newPage("Paint", "vehicle_paint");
    buildPaintPage(*menu::pageAt(pages.paint));
    pages.mods = menu::newPage("Vehicle Modifications", "vehicle_mods");
    buildModsPage(*menu::pageAt(pages.mods), extraRows);
    return pages.mods;
}

void tick(double now) {
    checkPending(now);
    nitrousTick(now);
}

// ---- mod items ------------------------------------------------------------------------------

int64_t itemInSlot(const Entity& vehicle, uint32_t slot) {
    vmods::VehicleModRecord record;
    uint32_t item = 0;
    // The vehicle's mod record is tried first, and the native answers when the record can't be
    // filled or lacks the slot. Callers read the result as negative for unknown, 0 for empty, else
    // the item; 64 bits let an item such as 0x80000000 stay positive.
    if (vmods::fillModRecord(vehicle, record) && record.itemInSlot(slot, item)) return item;
    return mods::itemInSlotIfKnown(vehicle, slot);
}

void fitItem(const Entity& vehicle, uint32_t slot, uint32_t item, const char* label) {
    const int64_t current = itemInSlot(vehicle, slot);
    // The item is already there, so nothing is refitted and no check is started.
    if (current == item) return;
    // Empty and unknown slots skip the removal, as there is no known item to take off.
    if (current > 0) removeItem(vehicle, static_cast<uint32_t>(current));
    mods::fitModItem(vehicle, item);
    // Set last, after removeItem may have cleared an earlier check. A fit at 10.0 s is due at 10.4
    // s, so tick must be given the same clock as util::nowSeconds. The label is kept as a pointer
    // until then, so pass a string literal.
    state.pending = PendingCheck{vehicle, slot, item, util::nowSeconds() + kCheckAfter, label};
}

void removeItem(const Entity& vehicle, uint32_t item) {
    mods::removeModItem(vehicle, item);
    // A part taken off before its read-back is due is not one the game refused.
    if (state.pending.vehicle == vehicle && state.pending.item == item) state.pending = PendingCheck{};
}

bool modNativesAvailable() {
    return natives::hasNative(mods::kItemInSlot) && natives::hasNative(mods::kFitModItem) &&
           natives::hasNative(mods::kRemoveModItem);
}

// ---- paint ----------------------------------------------------------------------------------

bool paintSlot(const Entity& vehicle, bool primary, const char* label) {
    const int* colour = primary ? state.primary : state.secondary;
    const vmods::PaintItem* paint =
        vmods::nearestPaint(primary ? vmods::kPrimaryPaint : vmods::kSecondaryPaint, colour[0], colour[1], colour[2]);
    // A secondary colour with no match in its own kind may use a fourth-slot paint. The item is
    // then fitted to the slot of the paint's own kind.
    if (!paint && !primary) paint = vmods::nearestPaint(vmods::kFourthPaint, colour[0], colour[1], colour[2]);
    if (!paint) return false;
    // Must come before the fit, while the slots still hold the old paint.
    rememberOriginal(vehicle);
    fitItem(vehicle, paint->kind, paint->item, label);
    util::log("vehicle mods: %s %d,%d,%d -> item %08X in %08X (%u,%u,%u)", label, colour[0], colour[1], colour[2],
              paint->item, paint->kind, paint->red, paint->green, paint->blue);
    return true;
}

// True when at least one requested colour found a paint in the catalog; whether the game took it
// shows only at the later read-back.
bool applyPaint(bool primary, bool secondary, bool notify) {
    const Entity vehicle = actionVehicle();
    if (!entities::entityIsSet(vehicle) || !catalogReadable()) return false;
    const bool primaryOn = primary && paintSlot(vehicle, true, englishText("primary"));
    const bool secondaryOn = secondary && paintSlot(vehicle, false, englishText("secondary"));
    if (notify) {
        // The "other colour" message needs both colours requested: with only the secondary asked
        // for, primaryOn is false anyway and a plain "Paint on" is right.
        if (!primaryOn && !secondaryOn)
            util::notify("No paint in the game's catalog for that slot");
        else if (primary && secondary && primaryOn != secondaryOn)
            util::notify("Paint on (no matching paint for the other colour)");
        else
            util::notify("Paint on");
    }
    return primaryOn || secondaryOn;
}

void paintPreset() {
    // Wraps any index into the table, negative ones too: -1 becomes (-1 + 13) % 13 = 12, the last
    // preset, and 13 becomes 0.
    const ColourPreset& preset = kColourPresets[(state.paintColour % kPresetCount + kPresetCount) % kPresetCount];
    // The sliders are set before the vehicle is looked up, so a preset picked on foot is still
    // there for a later Apply Paint.
    state.primary[0] = preset.red;
    state.primary[1] = preset.green;
    state.primary[2] = preset.blue;
    const Entity vehicle = actionVehicle();
    if (!entities::entityIsSet(vehicle) || !catalogReadable()) return;
    paintSlot(vehicle, true, englishText("primary"));
}

void restoreOriginalPaint() {
    const Entity vehicle = actionVehicle();
    if (!entities::entityIsSet(vehicle)) return;
    // After painting one vehicle and then another, only the second gets past this test.
    if (vehicle != state.original.vehicle) {
        util::notify("Quorvane hasn't painted this vehicle");
        return;
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        if (!state.original.read[kind]) continue;
        const int64_t current = itemInSlot(vehicle, kPaintKinds[kind]);
        const uint32_t original = state.original.item[kind];
        if (current == original) continue;
        if (current > 0) removeItem(vehicle, static_cast<uint32_t>(current));
        // Fitted directly, so no read-back follows. The remembered paint is kept, and restoring
        // works again after another repaint.
        if (original != 0) mods::fitModItem(vehicle, original);
    }
    util::notify("Original paint back on");
}

std::string catalogText() {
    const size_t paints = vmods::paintCatalog().size();
    return paints ? util::format("%zu paints", paints) : i18n::translate("not readable");
}

// ---- nitrous --------------------------------------------------------------------------------

void toggleNitrous() {
    const Entity vehicle = actionVehicle();
    if (!entities::entityIsSet(vehicle)) return;
    const int64_t current = itemInSlot(vehicle, kNitrousSlot);
    // Below 1 covers both an empty slot and one that couldn't be read; either way the basic part
    // is fitted.
    if (current < 1) {
        fitItem(vehicle, kNitrousSlot, kBasicNitrous, englishText("nitrous"));
        util::notify("Nitrous fitted");
    } else {
        removeItem(vehicle, static_cast<uint32_t>(current));
        util::notify("Nitrous off");
    }
    // The part is the user's now: leaving the car doesn't take it off.
    if (vehicle == state.nitrous.vehicle) state.nitrous.fittedItself = false;
}

void refillNitrous() {
    // Doesn't go through actionVehicle, because filling needs no mod item natives.
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) {
        util::notify("Get in a vehicle first");
        return;
    }
    if (!nitrousNatives()) {
        util::notify("Refill needs natives this game build doesn't have");
        return;
    }
    if (!nos::hasNitrous(vehicle)) {
        util::notify("This vehicle has no nitrous: fit it first");
        return;
    }
    nos::fillNitrous(vehicle, kFull);
    util::notify("Nitrous refilled");
}

std::string nitrousText() {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) return "";
    if (!nitrousNatives()) return "?";
    // Tested before "Fitted", and passed over when the build lacks the firing native.
    if (natives::hasNative(nos::kNitrousFiring) && nos::nitrousFiring(vehicle)) return i18n::translate("Firing");
    return nos::hasNitrous(vehicle) ? i18n::translate("Fitted") : i18n::translate("None");
}

void nitrousTick(double now) {
    NitrousKeep& keep = state.nitrous;
    if (!state.unlimitedNitrous) {
        // Comes before the time limit below, so switching off takes effect on the next tick.
        if (entities::entityIsSet(keep.vehicle)) releaseNitrousVehicle();
        return;
    }
    if (now < state.nextNitrousStep || !nitrousNatives()) return;
    state.nextNitrousStep = now + kNitrousStepEvery;
    const Entity vehicle = entities::playerVehicle();
    // On foot the vehicle is unset and so differs from the kept one: getting out releases it just
    // as changing cars does.
    if (vehicle != keep.vehicle) releaseNitrousVehicle();
    if (!entities::entityIsSet(vehicle)) return;
    if (vehicle != keep.vehicle) {
        keep.vehicle = vehicle;
        keep.fittedAt = 0;
    }
    if (!nos::hasNitrous(vehicle)) {
        if (!keep.fittedItself) {
            // This car already runs on a given capacity, so it is only topped up and no part is
            // tried again.
            if (keep.gaveCapacity) {
                nos::fillNitrous(vehicle, kFull);
                return;
            }
            if (modNativesAvailable() && itemInSlot(vehicle, kNitrousSlot) < 1) {
                mods::fitModItem(vehicle, kBasicNitrous);
                keep.fittedAt = now;
                // Marks the part for removal on release. It bypasses fitItem, so a refusal brings
                // no notification; the grace period below deals with it.
                keep.fittedItself = true;
                util::log("vehicle mods: Unlimited Nitrous: fitted nitrous to a car that had none");
                return;
            }
        }
        // The fallback when no part shows. With a fit at 20.0 s, steps up to 21.0 s only fill, and
        // the first one after that gives the capacity. If no part was fitted, there is nothing to
        // wait for and it is given at once.
        if (!keep.gaveCapacity && natives::hasNative(nos::kSetNitrousCapacity) &&
            (!keep.fittedItself || now - keep.fittedAt > kNitrousFitGrace)) {
            nos::setNitrousCapacity(vehicle, kOwnCapacity);
            keep.gaveCapacity = true;
            util::log("vehicle mods: Unlimited Nitrous: no nitrous part took: gave the car a capacity of its own");
        }
    }
    nos::fillNitrous(vehicle, kFull);
}

void releaseNitrousVehicle() {
    NitrousKeep& keep = state.nitrous;
    // A vehicle that no longer exists needs nothing undone; its record is still cleared below.
    if (entities::entityExists(keep.vehicle)) {
        if (keep.gaveCapacity && natives::hasNative(nos::kSetNitrousCapacity))
            nos::setNitrousCapacity(keep.vehicle, kNoCapacity);
        // Takes off only the basic part it fitted itself; if the slot now holds another item, that
        // stays.
        if (keep.fittedItself && modNativesAvailable() && itemInSlot(keep.vehicle, kNitrousSlot) == kBasicNitrous)
            removeItem(keep.vehicle, kBasicNitrous);
    }
    keep = NitrousKeep{};
}

// Hands out the live switch. A caller that sets it skips the test in switchUnlimitedNitrous, but
// nitrousTick checks the natives again.
bool& unlimitedNitrous() { return state.unlimitedNitrous; }
bool& livePaint() { return state.livePaint; }
const PendingCheck& pendingCheck() { return state.pending; }

// Clears memory only: vehicles keep their paint and nitrous, and the registered pages stay.
void resetState() { state = State{}; }

}  // namespace vehiclemods
