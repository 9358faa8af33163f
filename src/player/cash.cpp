/*
 * Reads, changes and locks two amounts: the cash in the wallet and the BuckMe balance. Where
 * wallet::canPay allows it, Add Cash pays the character in a job; otherwise, and for Set Cash and
 * BuckMe, the change is made directly through the wallet functions. Each lock is a flag plus the
 * amount it keeps. A row flips the flag through the pointer it was given, lockCashChanged or
 * lockBuckMeChanged then records the current amount or turns the flag off again, and repeated
 * calls of holdCashLocks put the amount back.
 */
#include "player/cash.h"

#include <algorithm>
#include <iterator>

#include "builds/build_table.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives/inventory.h"
#include "game/story.h"
#include "player/pages.h"
#include "player/wallet.h"

namespace {

// The last amount equals the limit named in kWalletMost, as the last BuckMe amount equals
// kBuckMeMost.
constexpr int64_t kCashAmounts[] = {1000, 2500, 5000, 10000, 15000, 20000};
constexpr int64_t kBuckMeAmounts[] = {1000, 5000, 15000, 50000, 100000, 500000, 1000000, 10000000, 100000000,
                                      999999999};
constexpr double kLockCheckEvery = 2.0;
constexpr uint32_t kCashItemKind = 0xF8248DC6;
constexpr const char* kWalletMost = "$20,000";
constexpr const char* kBuckMeMost = "$999,999,999";

// What the locks and the rows keep between frames: the UI script's, but for the refill mark, which the
// refill job's body clears on the worker script (the two run in turn).
struct State {
    bool cashLock = false;
    bool buckMeLock = false;
    // -1 means no amount is known, which is different from a known 0.
    int64_t lockedCash = -1;
    int64_t lockedBuckMe = -1;
    double nextLockCheck = 0;
    // Set while a refill job is waiting or running, so the next lock check doesn't queue another.
    bool refillQueued = false;
    // Indexes into the amount lists: 3 is $10,000 for cash, and 4 below is $100,000 for BuckMe.
    int cashAmountIndex = 3;
    int buckMeAmountIndex = 4;
};
State state;

template <size_t N>
int64_t amountAt(const int64_t (&amounts)[N], int index) {
    // The index can be written from outside through the pointers handed out below, so it is
    // clamped: 9 in the six cash amounts gives the last, 20000, and -1 the first.
    return amounts[std::clamp(index, 0, static_cast<int>(N) - 1)];
}

template <size_t N>
std::vector<std::string> amountTexts(const int64_t (&amounts)[N]) {
    // Kept in the order of the amounts, so an index into these texts is also the index amountAt
    // takes.
    std::vector<std::string> texts;
    for (const int64_t amount : amounts) texts.push_back(player::moneyText(amount));
    return texts;
}

std::string statusWords(int status) { return i18n::translate(wallet::statusText(status)); }

void notifyCashChange(int64_t before, int64_t after, int64_t amount, bool added) {
    util::notify("Cash %s -> %s. The game shows it after your next purchase or shop visit",
                 player::moneyText(before).c_str(), player::moneyText(after).c_str());
    // Ending below the sum means the limit cut the addition: $15,000 plus $10,000 would be $25,000
    // but stops at $20,000. A set replaces the amount, so the test doesn't apply to it.
    if (added && after < before + amount)
        util::notify("The wallet holds at most %s; bigger purchases come out of your BuckMe account", kWalletMost);
}

// With the cash lock on, a change moves what it keeps: only to an amount the game reads back, so a
// failed read leaves the lock on what it held.
void followWithLock() {
    if (!state.cashLock) return;
    const int64_t cash = cash::walletCash();
    if (cash >= 1) state.lockedCash = cash;
}

// Set Cash always comes through here, Add Cash only when the character can't be paid.
void addOrSetCash(bool set) {
    const int64_t amount = amountAt(kCashAmounts, state.cashAmountIndex);
    int64_t before = 0;
    int64_t after = 0;
    const wallet::Status status = set ? wallet::setCash(amount, &before, &after, wallet::kWallet)
                                      : wallet::addCash(amount, &before, &after, wallet::kWallet);
    if (status != wallet::kOk) {
        util::notify("Cash not changed: %s", statusWords(status).c_str());
        return;
    }
    notifyCashChange(before, after, amount, !set);
    // Without this the next lock check would take the player's own change for a drift and put the
    // old amount back.
    followWithLock();
}

void reportPayment(wallet::Status status, int64_t amount, int64_t before, int64_t after) {
    // A full wallet has its own message, so it is sorted out before the general failure.
    if (status == wallet::kFull) {
        util::notify("The wallet is already at %s, the most it holds", kWalletMost);
        return;
    }
    if (status != wallet::kOk) {
        util::notify("Cash not changed: %s", statusWords(status).c_str());
        return;
    }
    followWithLock();
    notifyCashChange(before, after, amount, true);
}

// A lock whose own write or payment faulted would do nothing from then on (the fault switched cash
// editing off for the session): it goes off and says why instead of staying on in silence.
void endCashLockAfter(wallet::Status status) {
    // Other failures leave the lock on, and the next check tries again.
    if (status != wallet::kFaulted || !state.cashLock) return;
    state.cashLock = false;
    util::notify("Lock Cash off: %s", statusWords(status).c_str());
}

// Readable cash is set back to the locked amount from either side, above or below. Cash that is
// empty or can't be read is paid back in by a job instead. Nothing is done while the player is
// away from the story character.
void holdCash() {
    if (!state.cashLock || state.lockedCash < 1 || story::isAwayFromStoryCharacter()) return;
    const int64_t cash = cash::walletCash();
    if (cash >= 1) {
        if (cash == state.lockedCash) return;
        util::log("player: cash %lld while locked: back to %lld", static_cast<long long>(cash),
                  static_cast<long long>(state.lockedCash));
        endCashLockAfter(wallet::setCash(state.lockedCash, nullptr, nullptr, wallet::kWallet));
        return;
    }
    if (state.refillQueued || !wallet::canPay(nullptr)) return;
    // Payments add up, so two queued refills of a locked $10,000 would pay in $20,000. The mark is
    // set before queueing and taken back below if the queue refuses the job, or no refill would
    // ever be tried again.
    state.refillQueued = true;
    const Entity ped = natives::player::playerPed();
    // The ped and amount are fixed now, so a lock changed before the job runs doesn't alter this
    // payment.
    const int64_t amount = state.lockedCash;
    if (!jobs::queue("Refilling locked cash", [ped, amount] {
            const wallet::Status status = wallet::payCharacter(ped, amount, nullptr, nullptr);
            util::log("player: locked cash was empty: paid %lld back in (%s)", static_cast<long long>(amount),
                      wallet::statusText(status));
            // Cleared whatever the payment returned, so a failed refill can be tried again at a
            // later check.
            state.refillQueued = false;
            endCashLockAfter(status);
        }))
        state.refillQueued = false;
}

// This lock is a floor: a balance above it is left alone, and one below gets just the difference.
// Locked on $50,000 with $42,000 left, it adds $8,000. A failed read, -1, changes nothing.
void holdBuckMe() {
    if (!state.buckMeLock || state.lockedBuckMe < 0) return;
    const int64_t balance = cash::buckMeBalance();
    if (balance < 0 || balance >= state.lockedBuckMe) return;
    util::log("player: BuckMe %lld while locked: back to %lld", static_cast<long long>(balance),
              static_cast<long long>(state.lockedBuckMe));
    wallet::addCash(state.lockedBuckMe - balance, nullptr, nullptr, wallet::kBank);
}

}  // namespace

namespace cash {

// Finds the cash item in the story character's inventory and reads its amount. item and *value are
// written only on success, so callers have to test the result first.
bool readWalletCash(uint64_t item[2], uint32_t* value) {
    namespace inv = natives::inventory;
    const int32_t inventory = inv::inventoryIdOf(story::storyPed());
    if (inventory == -1) return false;
    inv::ItemQuery query;
    inv::ItemQuery found;
    inv::ItemRecord record;
    // The record is looked up from what the search found, so it is asked for only after the search
    // succeeded.
    if (!inv::firstItem(inventory, &query, engine::build1021().wallet.cashTag, kCashItemKind, &found) ||
        !inv::itemRecord(inventory, &found, &record))
        return false;
    item[0] = found.words[0];
    item[1] = found.words[1];
    *value = inv::recordAmount(record);
    return true;
}

int64_t walletCash() {
    uint64_t item[2];
    uint32_t value = 0;
    // -1 keeps a failed read apart from an empty wallet. The unsigned amount is widened to 64
    // bits, so a large one can't turn negative and look like a failure.
    return readWalletCash(item, &value) ? int64_t{value} : -1;
}

int64_t buckMeBalance() {
    int64_t balances[4];
    // Of the four balances, the one at index 1 is the BuckMe account.
    return wallet::readBalances(balances) == wallet::kOk ? balances[1] : -1;
}

// Can be called as often as wanted: it returns early until the interval has passed. With a check
// at 100.0, the next one happens at 102.0 or later.
void holdCashLocks(double now) {
    if ((!state.cashLock && !state.buckMeLock) || now < state.nextLockCheck) return;
    // Moved on before the availability test, so an unavailable wallet is also asked just once per
    // interval.
    state.nextLockCheck = now + kLockCheckEvery;
    if (!wallet::available(nullptr)) return;
    holdCash();
    holdBuckMe();
}

std::vector<std::string> cashAmountTexts() { return amountTexts(kCashAmounts); }
std::vector<std::string> buckMeAmountTexts() { return amountTexts(kBuckMeAmounts); }
// These four pointers lead into the state itself, so what a row writes takes effect at once. They
// stay valid after resetCashState, which assigns new values to the same object.
int* cashAmountIndex() { return &state.cashAmountIndex; }
int* buckMeAmountIndex() { return &state.buckMeAmountIndex; }
bool* cashLockFlag() { return &state.cashLock; }
bool* buckMeLockFlag() { return &state.buckMeLock; }

void addCash() {
    if (!wallet::canPay(nullptr)) {
        addOrSetCash(false);
        return;
    }
    // Ped and amount are read when the row is pressed, so a different amount picked before the job
    // runs doesn't change this payment.
    const Entity ped = natives::player::playerPed();
    const int64_t amount = amountAt(kCashAmounts, state.cashAmountIndex);
    jobs::queue("Adding cash", [ped, amount] {
        int64_t before = 0;
        int64_t after = 0;
        const wallet::Status status = wallet::payCharacter(ped, amount, &before, &after);
        reportPayment(status, amount, before, after);
    });
}

void setCash() { addOrSetCash(true); }

void lockCashChanged() {
    // Switching the lock off needs no more work, since holdCash tests the flag itself.
    if (!state.cashLock) return;
    uint64_t item[2];
    uint32_t value = 0;
    const bool read = readWalletCash(item, &value);
    // $0 is refused because holdCash ignores a locked amount below 1, so such a lock would do
    // nothing.
    if (read && value >= 1) {
        state.lockedCash = value;
        util::notify("Cash locked on %s", player::moneyText(value).c_str());
        return;
    }
    state.lockedCash = read ? 0 : -1;
    state.cashLock = false;
    util::notify("Cash can't be locked now (it can't be read, or it's empty: Add Cash first)");
}

void addBuckMe() {
    const int64_t amount = amountAt(kBuckMeAmounts, state.buckMeAmountIndex);
    int64_t before = 0;
    int64_t after = 0;
    const wallet::Status status = wallet::addCash(amount, &before, &after, wallet::kBank);
    if (status == wallet::kFull) {
        util::notify("BuckMe is already at %s", kBuckMeMost);
        return;
    }
    if (status != wallet::kOk) {
        util::notify("BuckMe not changed: %s", statusWords(status).c_str());
        return;
    }
    // The lock follows an addition upwards and isn't lowered by one: locked on $50,000 with
    // $60,000 after the addition, it now keeps $60,000.
    if (state.buckMeLock) state.lockedBuckMe = std::max(state.lockedBuckMe, after);
    util::notify("BuckMe %s -> %s. The game's bank screens show it once you open them", player::moneyText(before).c_str(),
                 player::moneyText(after).c_str());
    if (after < amount + before) util::notify("BuckMe holds at most %s here", kBuckMeMost);
}

void lockBuckMeChanged() {
    if (!state.buckMeLock) return;
    int64_t balances[4];
    const bool read = wallet::readBalances(balances) == wallet::kOk;
    state.lockedBuckMe = read ? balances[1] : -1;
    // Unlike cash, an account at $0 can be locked, since the lock acts only on a balance below its
    // amount.
    if (read && state.lockedBuckMe >= 0) {
        util::notify("BuckMe locked on %s", player::moneyText(state.lockedBuckMe).c_str());
        return;
    }
    state.buckMeLock = false;
    util::notify("BuckMe can't be locked now (it can't be read)");
}

// Where payments are possible the character's own cash is shown, or "no wallet" when that is the
// answer. Any other status falls through to the inventory reading, and "n/a" is left for when that
// fails too.
std::string cashText() {
    if (wallet::canPay(nullptr)) {
        int64_t cash = 0;
        const wallet::Status status = wallet::characterCash(natives::player::playerPed(), &cash);
        if (status == wallet::kOk) return player::moneyText(cash);
        if (status == wallet::kNoWallet) return i18n::translate("no wallet");
    }
    const int64_t cash = walletCash();
    return cash < 0 ? i18n::translate("n/a") : player::moneyText(cash);
}

std::string buckMeText() {
    const int64_t balance = buckMeBalance();
    return balance < 0 ? i18n::translate("n/a") : player::moneyText(balance);
}

int64_t lockedCash() { return state.lockedCash; }
int64_t lockedBuckMe() { return state.lockedBuckMe; }

void resetCashState() { state = State{}; }

}  // namespace cash
