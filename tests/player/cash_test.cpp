// The Cash & Bank rows' actions and the locks they set, on the stand-in image's inventory: amount
// indexes out of range clamped, Lock Cash refusing an empty wallet, a change with the lock on that
// moves the locked amount only to what the game reads back, and the lock going off, told, when its
// own write faults.
#include "player/cash.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/story.h"
#include "player/wallet.h"
#include "sim.h"

namespace {

std::vector<int64_t> stacks(int kind) {
    std::vector<int64_t> out(16);
    out.resize(static_cast<size_t>(sim_walletStacks(Entity{}, kind, out.data(), static_cast<int>(out.size()))));
    return out;
}

void give(int kind, std::vector<int64_t> items) {
    ASSERT_EQ(sim_setWalletStacks(Entity{}, kind, items.data(), static_cast<int>(items.size())), 1);
}

bool notified(const std::string& text) {
    for (int i = 0; i < sim_notificationCount(); ++i)
        if (text == sim_notification(i)) return true;
    return false;
}

// The player is their own story character: the locks hold nothing while you're away from it, and
// state.ini, which other tests' runs leave in the shared data folder, could say you are.
void beYourOwnStoryCharacter() {
    DeleteFileW(story::runtimeStatePath().c_str());
    story::forgetRuntimeState();
}

struct CashRows : ::testing::Test {
    void SetUp() override {
        beYourOwnStoryCharacter();
        wallet::resetState();
        cash::resetCashState();
        sim_setInventoryNativesRefused(0);
        give(SIM_CASH_WALLET, {});
        give(SIM_CASH_BANK, {});
        sim_clearTranscript();
    }
    void TearDown() override {
        sim_setInventoryNativesRefused(0);
        wallet::resetState();
        cash::resetCashState();
        beYourOwnStoryCharacter();
    }
};

TEST_F(CashRows, AmountIndexesOutOfRangeAreClamped) {
    give(SIM_CASH_WALLET, {100});
    give(SIM_CASH_BANK, {3000});
    *cash::cashAmountIndex() = 9;
    cash::setCash();
    EXPECT_EQ(stacks(SIM_CASH_WALLET), (std::vector<int64_t>{20000}));
    *cash::buckMeAmountIndex() = -3;
    cash::addBuckMe();
    EXPECT_EQ(stacks(SIM_CASH_BANK), (std::vector<int64_t>{4000}));
    EXPECT_TRUE(notified("BuckMe $3,000 -> $4,000. The game's bank screens show it once you open them"));
}

TEST_F(CashRows, LockCashOnAnEmptyWalletGoesStraightBackOff) {
    *cash::cashLockFlag() = true;
    cash::lockCashChanged();
    EXPECT_FALSE(*cash::cashLockFlag());
    EXPECT_EQ(cash::lockedCash(), -1);
    EXPECT_TRUE(notified("Cash can't be locked now (it can't be read, or it's empty: Add Cash first)"));
}

// A set with the lock on moves what it keeps to the new amount; when the game's inventory can't be
// read just then, the lock keeps the amount it had instead of falling idle.
TEST_F(CashRows, AChangeWithTheLockOnMovesTheLockedAmountOnlyToWhatIsRead) {
    give(SIM_CASH_WALLET, {5000});
    *cash::cashLockFlag() = true;
    cash::lockCashChanged();
    ASSERT_EQ(cash::lockedCash(), 5000);
    *cash::cashAmountIndex() = 1;  // $2,500
    cash::setCash();
    EXPECT_EQ(cash::lockedCash(), 2500);
    sim_setInventoryNativesRefused(1);
    *cash::cashAmountIndex() = 0;  // $1,000
    cash::setCash();
    EXPECT_EQ(stacks(SIM_CASH_WALLET), (std::vector<int64_t>{1000}));
    EXPECT_EQ(cash::lockedCash(), 2500);
    EXPECT_TRUE(*cash::cashLockFlag());
}

TEST_F(CashRows, AFailedChangeTellsTheStatus) {
    cash::setCash();
    EXPECT_TRUE(notified("Cash not changed: no cash item in your wallet (it's empty at $0): use Add Cash first, it "
                         "works from $0"));
}

// A wallet the game doesn't keep changed (its own getter doesn't see the change, or a game thread
// writes its stack back) is told as a failure, never as the new amount, and Lock Cash keeps its own.
TEST_F(CashRows, AChangeTheGameDoesntKeepIsToldAsAFailure) {
    for (const bool stackKept : {false, true}) {
        SCOPED_TRACE(stackKept ? "the stack kept by the game" : "the balance kept by the game");
        sim_clearTranscript();
        give(SIM_CASH_WALLET, {5000});
        *cash::cashLockFlag() = true;
        cash::lockCashChanged();
        ASSERT_EQ(cash::lockedCash(), 5000);
        if (!stackKept) sim_setWalletBalanceReported(SIM_CASH_WALLET, 5000);
        sim_setWalletStackKept(Entity{}, SIM_CASH_WALLET, 0, stackKept ? 1 : 0);
        *cash::cashAmountIndex() = 1;  // $2,500
        cash::setCash();
        sim_setWalletStackKept(Entity{}, SIM_CASH_WALLET, 0, 0);
        sim_setWalletBalanceReported(SIM_CASH_WALLET, -1);
        EXPECT_EQ(stacks(SIM_CASH_WALLET), (std::vector<int64_t>{5000}));
        EXPECT_EQ(cash::lockedCash(), 5000);
        EXPECT_TRUE(notified("Cash not changed: the game didn't keep the new amount, so the old one was put back"));
        for (int i = 0; i < sim_notificationCount(); ++i)
            EXPECT_EQ(std::string(sim_notification(i)).rfind("Cash $", 0), std::string::npos) << sim_notification(i);
        *cash::cashLockFlag() = false;
        cash::lockCashChanged();
    }
}

// The wallet write the lock makes to hold its amount faults (the item's page taken from stores): cash
// editing is off for the session, so the lock goes off and says why instead of staying on in silence.
TEST_F(CashRows, ALockWhoseWriteFaultsGoesOffAndSaysWhy) {
    give(SIM_CASH_WALLET, {5000});
    *cash::cashLockFlag() = true;
    cash::lockCashChanged();
    ASSERT_EQ(cash::lockedCash(), 5000);
    sim_spendWalletCash(1000);
    void* item = sim_walletItemAt(Entity{}, SIM_CASH_WALLET, 0);
    ASSERT_NE(item, nullptr);
    DWORD previous = 0;
    ASSERT_TRUE(VirtualProtect(item, 1, PAGE_READONLY, &previous));
    cash::holdCashLocks(1000.0);
    VirtualProtect(item, 1, previous, &previous);
    EXPECT_EQ(stacks(SIM_CASH_WALLET), (std::vector<int64_t>{4000}));
    EXPECT_FALSE(*cash::cashLockFlag());
    EXPECT_TRUE(notified("Lock Cash off: the game code faulted; cash editing is off until you restart"));
}

}  // namespace
