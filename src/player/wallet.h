#pragma once
// Cash editing on game build 1.0.2.1: the balances of the player's inventory through the game's own
// getters, changes to the wallet, the bank and the stash by rewriting the stacks of their cash items
// (found with the game's inventory walk), and paying the controlled character through the game's
// payment routine, the way the game pays the player.
//
// Owns two bindings (game/image_binding.h's record: the image identity and the wallet's code checks,
// then the payment path's, each decided once); the first fault in game code switches the wallet's off
// until the game is restarted.
// Uses the build's table (builds/build_table.h), game/image_binding.h and game/memory.h for the checks
// and every read, the fault guard (core/guard.h) around every call into game code and every stack
// write, game/ for the player and story peds, RiriVode's scriptWait.
// Runs on the UI script, except payCharacter, which waits with scriptWait and so runs only inside a
// worker job; the two scripts give the frame back in turn, so the plain state needs no lock.
#include <cstdint>
#include <string>

#include "core/types.h"

namespace wallet {

enum CashKind : int { kWallet = 0, kBank = 1, kStash = 2 };

enum Status : int {
    kOk = 0,
    kNotAvailable = 1,
    kNoPlayer = 2,
    kNotReady = 3,
    kNoCashItem = 4,
    kCantApply = 5,
    kFull = 6,
    kFaulted = 7,
    kNoWallet = 8,
    kNotTaken = 9,
    kNotInTime = 10,
    kNotKept = 11,  // the game read a written stack back as another amount: the old ones were put back
};

// The most each kind holds.
constexpr int64_t kWalletLimit = 20000;
constexpr int64_t kBankLimit = 999999999;

// Binds to the running image once (identity, then the twelve checks); later calls answer that verdict.
bool bind();
// Not switched off and bound; else false with the reason in *reason (English, for translation).
bool available(std::string* reason);
// available, and the payment path's three checks matched (compared once).
bool canPay(std::string* reason);

// The cash, bank, stash and total balances in that order.
Status readBalances(int64_t out[4]);
// Adds the amount to the kind's balance, or sets it, through the stacks of its cash items: all of them
// or none change. before and after may be null.
Status addCash(int64_t amount, int64_t* before, int64_t* after, CashKind kind);
Status setCash(int64_t amount, int64_t* before, int64_t* after, CashKind kind);
// Pays the amount to the controlled ped through the game and waits up to 1.5 s for its cash to rise.
// Only inside a worker job.
Status payCharacter(const Entity& ped, int64_t amount, int64_t* before, int64_t* after);
// The cash of the controlled ped's own wallet.
Status characterCash(const Entity& ped, int64_t* cash);
// The status's English text; "?" for a value that is none.
const char* statusText(int status);

// The lab's reads: the cash getter alone, and the first cash item's stack and the item count of a kind.
Status labBalance(int64_t* out);
Status labInventoryWalk(CashKind kind, int64_t* stack, int* items);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace wallet
