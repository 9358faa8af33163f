#pragma once
// The Mod Shop's engine: which vehicle the shop shows and what the game lists for it, putting parts on
// and taking them off, checking 0.4 s later that each part sits in its slot (once more with the game's
// own add-part routine when the fit native didn't take it; twenty due checks a frame), the stock parts of the last six vehicles
// changed, batches of fits that report how many of their parts went on, the whole-vehicle actions
// (Full Upgrade, Random Look, Back to Stock, Fix Tires, Bulletproof Tires), and the game's mod item
// catalog sorted by slot.
//
// Owns, for the run of the game: the shop vehicle, the record and slot item caches, the stock records,
// the batches and pending checks, the catalog by slot, the two switches (and the last vehicles
// Bulletproof Tires held) and the pages' selection.
// Uses the vehicle mod record and catalog (game/vmods.h), the slot, fit, remove and tire natives
// (game/natives/), the part names (vehicles/modshop_parts.h), entities::playerVehicle, models::vehicleTitle,
// navigation::menuOpen, the Every Part in the Game page (vehicles/modshop_pages.h), util::log and util::notify.
// Runs on the UI script (row actions and tick); Saved Vehicles fits and batches from a worker job.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/vmods.h"

namespace modshop {

// The vehicle the shop shows and the game's lists for it.
struct ShopVehicle {
    Entity vehicle;
    uint64_t model = 0;
    bool kitRead = false;  // the game's slot list could be read
    std::vector<uint32_t> slots;  // the kit's slots in the game's order
    std::map<uint32_t, std::vector<uint32_t>> parts;  // the parts the kit lists in each slot
};

// A vehicle's parts as they were before the shop first changed each slot.
struct StockRecord {
    Entity vehicle;
    std::map<uint32_t, uint32_t> items;  // slot -> item
};

// Fits made together, reported once all of them were checked.
struct Batch {
    int id = 0;
    std::string label;  // the translated action name
    int parts = 0;
    int checked = 0;
    int inPlace = 0;
    bool vehicleGone = false;  // a check found the vehicle gone: the batch reports that, not a count
    bool open = true;          // fits may still join it: it reports only once ended
};

// A fit to look at once it is due.
struct PendingCheck {
    Entity vehicle;
    uint32_t slot = 0;
    uint32_t item = 0;  // 0 for a removal
    double due = 0;
    bool gameAddTried = false;
    int batch = 0;
};

// The catalog by slot's states.
enum CatalogState { kCatalogUnreadable = -1, kCatalogNotStarted = 0, kCatalogAsking = 1, kCatalogReady = 2 };

// The shop vehicle, read again when asked, when the player's vehicle is another or when there is none.
const ShopVehicle& currentVehicle(bool refresh);
// The vehicle's mod record, kept 1 s; null when it isn't valid.
vmods::VehicleModRecord* cachedRecord(const Entity& vehicle);
// Empties the record cache, so the next ask fills it again.
void forgetRecord();
// The shop vehicle's parts in the slot; empty when the game lists none.
const std::vector<uint32_t>& partsInSlot(uint32_t slot);
// The item in the vehicle's slot (0 empty), -1 unknown.
int64_t itemInSlot(const Entity& vehicle, uint32_t slot);
// itemInSlot kept 0.3 s: what the rows show of their page's vehicle.
int64_t slotItemCached(const Entity& vehicle, uint32_t slot);

// The player's vehicle for a row action that changes parts; false, after saying why, without one or
// without the mod item natives.
bool takePlayerVehicle(Entity& vehicle);
// The vehicle a part page was made for, for its row actions, whatever the player sits in now; false,
// after saying why, when it is gone or without the mod item natives.
bool takePageVehicle(const Entity& vehicle);
// Puts the item on the vehicle's slot (item 0 takes the slot's part off), keeping the stock part and
// queueing the check; gameAdd tries the game's add-part routine before the fit native.
void fit(const Entity& vehicle, uint32_t slot, uint32_t item, bool gameAdd);
// The item through the game's add-part routine.
bool addWithGame(const Entity& vehicle, uint32_t item);
// Fits between these two count in one batch, reported as "<label>: n of m parts on" once it ended
// and every fit was checked; beginBatch gives its id.
int beginBatch(const std::string& label);
void endBatch();
// A long batch spread over frames: no batch takes the fits made while it waits for the next frame
// (holdBatch), until it goes on (resumeBatch with its id).
void holdBatch();
void resumeBatch(int id);
// One check of a batch's fits came back (batch 0: none).
void countCheck(int batch, bool inPlace);
// The vehicle's stock record; with create a new one when it has none (dropping the oldest of six).
StockRecord* stockRecord(const Entity& vehicle, bool create);

// An upgrade slot: a Performance slot that isn't boost, weight, drive or the build presets.
bool isUpgradeSlot(uint32_t slot);
// Full Upgrade's pick in a slot's parts: the first with the highest "stage", "level" or "tier"
// number by name, else the last part. The parts must not be empty.
size_t bestPart(const std::vector<uint32_t>& parts);

// The row actions.
void backToStock();
void fullUpgrade();
void randomLook();
void fixTires();
// Takes the selected slot's part off the vehicle its page was made for.
void removeSelected(const Entity& vehicle);
void bulletproofChanged();
// Bulletproof Tires off, and the tyres of each of the last few vehicles it held that still exists
// able to burst again (Turn Everything Off, unloading).
void bulletproofOff();

// Starts sorting the game's mod item catalog by slot (nothing once started).
void sortCatalog();
// The catalog by slot: its state, how far asking the game has come ("%zu%%" of it), the items in a slot.
int catalogState();
size_t catalogPercent();
const std::vector<uint32_t>& catalogInSlot(uint32_t slot);

// The most due checks one frame runs, the rest waiting in order for the next: a long batch's checks
// come due together.
constexpr size_t kChecksPerFrame = 20;
// The per-frame step: the catalog asked on, the due checks, Bulletproof Tires.
void tick(double now);

// The switches and the pages' selection, for the rows to edit.
bool& bulletproofTires();
bool& showEverySlot();
uint32_t& selectedSlot();
int& selectedGroup();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace modshop
