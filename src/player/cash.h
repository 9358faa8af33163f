#pragma once
// The player's money: the cash and BuckMe locks of the player step, the Cash & Bank rows' actions and
// the values they show, and the native-only read of the story character's pocket cash.
//
// Owns the locks' state (on, the amounts they keep, the next check, a refill in flight) and the two
// amount indexes the rows edit. Uses player/wallet.h for the balances, the changes and the payment,
// game/natives/inventory.h for the native read, core/jobs.h for the payment jobs, core/ for the log
// and notifications.
// Runs on the UI script (the lock step, the rows), except the bodies of the "Adding cash" and
// "Refilling locked cash" jobs, which run on the worker script; the two scripts run in turn.
#include <cstdint>
#include <string>
#include <vector>

namespace cash {

// The story character's first cash item (its 16 bytes into item) and the amount it holds, through the
// game's inventory natives: false when the character has no inventory or no cash item.
bool readWalletCash(uint64_t item[2], uint32_t* value);
// readWalletCash's amount, -1 when it can't be read.
int64_t walletCash();
// The bank balance of wallet::readBalances, -1 when that fails.
int64_t buckMeBalance();

// The player step's share: the cash lock every 2 s (set back, or paid back in when the wallet is
// empty; off, with a notification, once its write or payment faulted) and the BuckMe lock (put back
// what was spent), while cash editing is available.
void holdCashLocks(double now);

// ---- the Cash & Bank rows ----
// The amounts the two list rows offer, as their texts, and the indexes they edit.
std::vector<std::string> cashAmountTexts();
std::vector<std::string> buckMeAmountTexts();
int* cashAmountIndex();
int* buckMeAmountIndex();
bool* cashLockFlag();
bool* buckMeLockFlag();
// Add Cash: paid through the game as the job "Adding cash" when it can pay, else added to the stacks.
void addCash();
void setCash();
void lockCashChanged();
void addBuckMe();
void lockBuckMeChanged();
// The controlled character's cash ("no wallet", "n/a"), and the bank balance ("n/a"); translated.
std::string cashText();
std::string buckMeText();
// What the locks keep: the amount (below 1: nothing) and the BuckMe floor (below 0: none).
int64_t lockedCash();
int64_t lockedBuckMe();

// Forgets everything the locks and rows learned or were handed since load (each test starts from it).
void resetCashState();

}  // namespace cash
