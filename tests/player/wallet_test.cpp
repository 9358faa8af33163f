// Cash editing against the stand-in image's inventory: the limits and status codes of a change, the
// cuts spread over several stacks, the stash's balance over all its items, every change all or
// nothing (a failed page test, a faulting write, a read-back the game doesn't keep), the code checks
// against a table of the tests' own, paying a character and the faults that switch the module off.
#include "player/wallet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/jobs.h"
#include "game/entities.h"
#include "game/image_binding.h"
#include "game/story.h"
#include "player/cash.h"
#include "sim.h"

namespace {

constexpr uint32_t kCashTag = 0x7C407083;

// Makes room for 16 amounts and then shrinks to the number the sim reports. With no ped given it
// reads the inventory of the character the player controls, the one the cash edits work on.
std::vector<int64_t> stacks(int kind, Entity ped = Entity{}) {
    std::vector<int64_t> out(16);
    out.resize(static_cast<size_t>(sim_walletStacks(ped, kind, out.data(), static_cast<int>(out.size()))));
    return out;
}

// Replaces the stacks of that kind, so an empty list clears them. A failed ASSERT here leaves this
// helper but not the test that called it.
void give(int kind, std::vector<int64_t> items, Entity ped = Entity{}) {
    ASSERT_EQ(sim_setWalletStacks(ped, kind, items.data(), static_cast<int>(items.size())), 1);
}

int logCount(const char* text) {
    int count = 0;
    // Each search starts one past the last hit, so the same line isn't counted twice.
    for (int at = sim_findLog(text, 0); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

// The work as a worker job, as the game's frames run it; false when it didn't end in 200 frames.
bool inWorker(std::function<void()> work) {
    if (!jobs::queue("test", std::move(work))) return false;
    // The job moves on only while frames run, so they are run one at a time until it has ended.
    for (int frames = 1; frames <= 200; ++frames) {
        sim_runFrames(1);
        if (!jobs::busy()) return true;
    }
    return false;
}

int pay(const Entity& ped, int64_t amount, int64_t* before = nullptr, int64_t* after = nullptr) {
    // No status has the value -1, so a job that never ran can't be taken for an answer.
    int status = -1;
    EXPECT_TRUE(inWorker([&] { status = wallet::payCharacter(ped, amount, before, after); }));
    return status;
}

struct WalletTest : ::testing::Test {
    void SetUp() override {
        wallet::resetState();
        cash::resetCashState();
        // Payments arrive after 3 frames and aren't refused, unless a test says otherwise.
        sim_setWalletPayment(3, 0);
        sim_setInventoryNativesRefused(0);
        for (int kind = 0; kind < SIM_CASH_KINDS; ++kind) {
            // -1 takes a faked balance away, so the game again reports the sum of its stacks.
            sim_setWalletBalanceReported(kind, -1);
            give(kind, {});
        }
        sim_clearTranscript();
    }
    // Runs after a failed ASSERT as well, so a fault set in a test that ended early doesn't reach
    // the next one.
    void TearDown() override {
        for (uint32_t routine : {SIM_ROUTINE_CASH_BALANCE, SIM_ROUTINE_INVENTORY_WALK, SIM_ROUTINE_PAYMENT,
                                 SIM_ROUTINE_CHARACTER_CASH, SIM_ROUTINE_INVENTORY_BY_ID})
            sim_setGameRoutineFault(routine, 0);
        sim_setPageTakenAfterQuery(nullptr);
        // A fault switched the module off for the session: the other tests start from a fresh one.
        wallet::resetState();
    }
};

// What one change does: the stacks before, the operation, the status, the stacks after and the
// balance the caller is told it started from.
struct Change {
    const char* name;
    int kind;
    std::vector<int64_t> before;
    // Picks the operation: true makes the amount the new total through setCash, false adds it
    // through addCash.
    bool set;
    int64_t amount;
    int status;
    std::vector<int64_t> after;
    // Stays -1 when the change is turned down before a balance is known to work from, as with an
    // amount of 0 or no cash item. A full wallet still reports its 20000.
    int64_t startedFrom;
};

TEST_F(WalletTest, ChangesKeepTheLimitsAndAnswerTheirStatus) {
    // The wallet takes a cut off its first stack: 5700 to 1000 is 4700 off 5000, which leaves 300.
    // A cut to 500 would need 5200 from it and is refused. The bank cuts from the last stack back
    // and leaves at least 1 in each: 5000 to 2500 takes 1999 from the 2000 and the other 501 from
    // the 3000, giving 2499 and 1. Two stacks can't hold a total of 1, so that is refused. The
    // stash follows the bank's way, and a rise goes on the first stack.
    const Change cases[] = {
        {"an add capped at the wallet's limit", wallet::kWallet, {19500}, false, 1000, wallet::kOk, {20000}, 19500},
        {"an add to a full wallet", wallet::kWallet, {20000}, false, 1000, wallet::kFull, {20000}, 20000},
        {"a set clamped to the limit", wallet::kWallet, {500}, true, 50000, wallet::kOk, {20000}, 500},
        {"a wallet cut off its first stack", wallet::kWallet, {5000, 700}, true, 1000, wallet::kOk, {300, 700}, 5700},
        {"a wallet cut that leaves no cash", wallet::kWallet, {5000, 700}, true, 500, wallet::kCantApply,
         {5000, 700}, 5700},
        {"a bank cut from the last stack back", wallet::kBank, {3000, 2000}, true, 2500, wallet::kOk, {2499, 1}, 5000},
        {"a bank cut below one a stack", wallet::kBank, {3000, 2000}, true, 1, wallet::kCantApply, {3000, 2000}, 5000},
        {"a bank rise on the first stack", wallet::kBank, {3000, 2000}, false, 1000, wallet::kOk, {4000, 2000}, 5000},
        {"a stash set from all its items", wallet::kStash, {300, 200}, true, 100, wallet::kOk, {99, 1}, 500},
        {"an empty wallet", wallet::kWallet, {}, false, 1000, wallet::kNoCashItem, {}, -1},
        {"a stack over 10^12", wallet::kWallet, {2000000000000LL}, false, 1000, wallet::kCantApply,
         {2000000000000LL}, -1},
        {"an amount below 1", wallet::kWallet, {1000}, false, 0, wallet::kCantApply, {1000}, -1},
    };
    for (const Change& c : cases) {
        SCOPED_TRACE(c.name);
        give(c.kind, c.before);
        int64_t before = -1;
        int64_t after = -1;
        const wallet::Status status = c.set ? wallet::setCash(c.amount, &before, &after, wallet::CashKind(c.kind))
                                            : wallet::addCash(c.amount, &before, &after, wallet::CashKind(c.kind));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(stacks(c.kind), c.after);
        EXPECT_EQ(before, c.startedFrom);
        // A new balance is expected only from a change that went through. It has to be the sum of
        // the stacks, so a change that reports one figure and writes another fails.
        if (status == wallet::kOk) {
            int64_t total = 0;
            for (int64_t stack : c.after) total += stack;
            EXPECT_EQ(after, total);
        }
        give(c.kind, {});
    }
}

TEST_F(WalletTest, AnItemOfAnotherTypeBlocksEveryChangeAndIsNamed) {
    give(wallet::kWallet, {5000});
    // The amount is still a good one, but the item carries another type. The change must stop
    // before writing, and the log names the type it found in hex.
    sim_setWalletItemTag(Entity{}, wallet::kWallet, 0, 0x12345678);
    EXPECT_EQ(wallet::addCash(1000, nullptr, nullptr, wallet::kWallet), wallet::kCantApply);
    EXPECT_EQ(stacks(wallet::kWallet), (std::vector<int64_t>{5000}));
    EXPECT_EQ(logCount("wallet: blocked: a cash item failed its checks (type 12345678)"), 1);
}

TEST_F(WalletTest, AWalletChangePostsTheHudMoneyMessageAndLogs) {
    give(wallet::kWallet, {1500});
    give(wallet::kBank, {7000});
    int64_t last[4] = {};
    // The message count is taken before the change, because the sim counts over its whole life and
    // SetUp doesn't set it back.
    const int posted = sim_walletHudMessages(last);
    ASSERT_EQ(wallet::addCash(1000, nullptr, nullptr, wallet::kWallet), wallet::kOk);
    EXPECT_EQ(sim_walletHudMessages(last), posted + 1);
    // The total covers the three kinds: 2500 in cash, nothing in the stash and 7000 in the bank
    // make 9500.
    EXPECT_EQ(last[0], 9500);  // total, cash, stash, bank
    EXPECT_EQ(last[1], 2500);
    EXPECT_EQ(last[2], 0);
    EXPECT_EQ(last[3], 7000);
    EXPECT_EQ(logCount("wallet: wallet add 1000: 1 item(s) [2500], stack 1500 -> 2500; game cash 2500 bank 7000 "
                       "stash 0 total 9500; HUD message posted"),
              1);
    ASSERT_EQ(wallet::addCash(1000, nullptr, nullptr, wallet::kBank), wallet::kOk);
    EXPECT_EQ(sim_walletHudMessages(last), posted + 1) << "only a wallet change shows on the HUD";
}

// A change over several stacks is all or nothing: the stacks written before a failure are put back.
TEST_F(WalletTest, AStackThatCantBeWrittenPutsTheWrittenOnesBack) {
    give(wallet::kBank, {3000, 2000});
    DWORD previous = 0;
    void* second = sim_walletItemAt(Entity{}, wallet::kBank, 1);
    // Makes the second stack's memory read-only. The new amounts are 2499 and 1, and the first is
    // written before the second is found closed, so exactly one stack has to be put back.
    ASSERT_TRUE(VirtualProtect(second, 4096, PAGE_READONLY, &previous));
    EXPECT_EQ(wallet::setCash(2500, nullptr, nullptr, wallet::kBank), wallet::kFaulted);
    // The page must be writable again before later tests give the bank new stacks.
    VirtualProtect(second, 4096, PAGE_READWRITE, &previous);
    EXPECT_EQ(stacks(wallet::kBank), (std::vector<int64_t>{3000, 2000}));
    EXPECT_EQ(logCount("wallet: a stack can't be written: 1 of the 1 stack(s) already written put back"), 1);
    EXPECT_EQ(logCount("wallet: the balance write faulted; cash editing is off for this session"), 1);
}

TEST_F(WalletTest, AWriteThatFaultsPutsTheWrittenOnesBack) {
    give(wallet::kBank, {3000, 2000});
    DWORD previous = 0;
    void* second = sim_walletItemAt(Entity{}, wallet::kBank, 1);
    ASSERT_TRUE(VirtualProtect(second, 4096, PAGE_READONLY, &previous));
    // In the test above the page query already reports the closed page. Here the query still says
    // writable and the write itself faults, so the handling around the write has to catch it.
    sim_setPageTakenAfterQuery(second);  // the page test is answered as it stood a moment before
    EXPECT_EQ(wallet::setCash(2500, nullptr, nullptr, wallet::kBank), wallet::kFaulted);
    sim_setPageTakenAfterQuery(nullptr);
    VirtualProtect(second, 4096, PAGE_READWRITE, &previous);
    EXPECT_EQ(stacks(wallet::kBank), (std::vector<int64_t>{3000, 2000}));
    EXPECT_EQ(logCount("wallet: a stack write faulted: 1 of the 1 stack(s) already written put back"), 1);
    EXPECT_EQ(wallet::addCash(1, nullptr, nullptr, wallet::kBank), wallet::kFaulted) << "off for the session";
}

// The game not keeping what was written is a failure, and nothing stays changed: a balance that
// doesn't follow the written stacks, or a stack a game thread writes its own amount back into.
TEST_F(WalletTest, AChangeTheGameReadsBackDifferentlyIsAFailure) {
    // The two read-backs come at different points. A stack is compared right after it is written,
    // so a first stack that stays at 3000 leaves one write to undo. The balance is compared once
    // both stacks are written, so a balance that stays at 5000 leaves two.
    const struct {
        const char* name;
        bool balanceStays;
        bool stackKept;
        const char* found;
        const char* putBack;
    } cases[] = {
        {"the balance", true, false, "wallet: the game reports 5000, not the 2500 that was written",
         "wallet: the game's balance didn't follow: 2 of the 2 stack(s) already written put back"},
        {"the first stack", false, true, "wallet: a stack written as 2499 reads back as 3000",
         "wallet: a stack didn't keep its new amount: 1 of the 1 stack(s) already written put back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_clearTranscript();
        give(wallet::kBank, {3000, 2000});
        if (c.balanceStays) sim_setWalletBalanceReported(wallet::kBank, 5000);
        sim_setWalletStackKept(Entity{}, wallet::kBank, 0, c.stackKept ? 1 : 0);
        // Must still be -1 at the end: a change that was put back gives the caller no new balance.
        int64_t after = -1;
        EXPECT_EQ(wallet::setCash(2500, nullptr, &after, wallet::kBank), wallet::kNotKept);
        // The stack stops holding on to its amount before the stacks are read and the next case
        // sets them.
        sim_setWalletStackKept(Entity{}, wallet::kBank, 0, 0);
        sim_setWalletBalanceReported(wallet::kBank, -1);
        EXPECT_EQ(after, -1);
        EXPECT_EQ(stacks(wallet::kBank), (std::vector<int64_t>{3000, 2000}));
        EXPECT_EQ(logCount(c.found), 1);
        EXPECT_EQ(logCount(c.putBack), 1);
    }
    EXPECT_STREQ(wallet::statusText(wallet::kNotKept), "the game didn't keep the new amount, so the old one was put back");
}

TEST_F(WalletTest, StatusTextsAreTheUsersWords) {
    EXPECT_STREQ(wallet::statusText(0), "ok");
    EXPECT_STREQ(wallet::statusText(4),
                 "no cash item in your wallet (it's empty at $0): use Add Cash first, it works from $0");
    EXPECT_STREQ(wallet::statusText(10), "the game took the payment, but the balance didn't go up in time");
    // Numbers past the last status and below zero give "?", so the lookup may not index its texts
    // without checking the range.
    EXPECT_STREQ(wallet::statusText(12), "?");
    EXPECT_STREQ(wallet::statusText(-1), "?");
}

// The build's own code bytes aren't here: a table of the tests' own stands for one that would differ.
TEST_F(WalletTest, ACodeCheckThatFailsNamesItsOffset) {
    static const unsigned char kNotTheStub[] = {0x90, 0x90, 0x90, 0x90};
    // The first entry passes, because with unknown bytes the place only has to be code, and the
    // second has bytes that don't fit. The offset given back must be the second one's, the place
    // that really failed.
    const engine::Signature differs[] = {engine::unknownBytes(SIM_ROUTINE_CASH_BALANCE, 12),
                                         engine::signature(SIM_ROUTINE_BANK_BALANCE, kNotTheStub)};
    const engine::Signature notCode[] = {engine::unknownBytes(SIM_ROUTINE_STASH_BALANCE, 12),
                                         engine::unknownBytes(0xAB56E38, 8)};
    // The entries hold offsets into the image, so the check needs the address where the game is
    // loaded.
    const uint64_t base = getGameBase();
    uint32_t failedAt = 0;
    EXPECT_FALSE(image_binding::checksMatch(base, engine::Signatures{differs, 2}, &failedAt));
    EXPECT_EQ(failedAt, SIM_ROUTINE_BANK_BALANCE);
    EXPECT_FALSE(image_binding::checksMatch(base, engine::Signatures{notCode, 2}, &failedAt));
    EXPECT_EQ(failedAt, 0xAB56E38u) << "a place whose bytes we don't have must at least be code";
    EXPECT_TRUE(image_binding::checksMatch(base, engine::build1021().wallet.checks, &failedAt)) << std::hex << failedAt;
    const engine::Signatures& shipped = engine::build1021().wallet.checks;
    ASSERT_EQ(shipped.count, 12u);
    // Ties the shipped table to what the checks above show for entries without bytes. Whoever adds
    // an entry or fills in bytes has to update the count and this expectation.
    for (size_t i = 0; i < shipped.count; ++i) EXPECT_TRUE(shipped.list[i].bytesUnknown) << i;
    ASSERT_EQ(engine::build1021().wallet.paymentChecks.count, 3u);
}

TEST_F(WalletTest, AnotherBuildIsRefusedWithItsTimeStamp) {
    // Only the time stamp differs; the size is the one the good image has. The reason has to name
    // the stamp that was found.
    sim_setGameImage(0x11223344, 0x0B06D000);
    std::string reason;
    EXPECT_FALSE(wallet::available(&reason));
    EXPECT_EQ(reason, "needs game build 1.0.2.1 (this one is 11223344)");
    EXPECT_EQ(wallet::addCash(1000, nullptr, nullptr, wallet::kWallet), wallet::kNotAvailable);
    // SetUp doesn't restore the image, so it is done here.
    sim_setGameImage(0x6AF783D4, 0x0B06D000);
}

// What the binding decides on each image, once: the reason shown and the line logged.
TEST_F(WalletTest, EachImageIsBoundOrRefusedWithItsReason) {
    constexpr uint32_t kStamp = 0x6AF783D4;
    constexpr uint32_t kSize = 0x0B06D000;
    // Clearing the low 12 bits gives the start of the 4096-byte page, the unit in which protection
    // can be changed: an offset of 011FC930 lies on the page at 011FC000.
    constexpr uint32_t kBalancesPage = SIM_ROUTINE_CASH_BALANCE & ~0xFFFu;
    constexpr uint32_t kPaymentPage = SIM_ROUTINE_PAYMENT & ~0xFFFu;
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* reason;  // empty: bound
        const char* logLine;
        // Kept apart from the reason, because the payment code has checks of its own: cash editing
        // can be bound while paying is off.
        bool canPay;
    };
    const Case cases[] = {
        {"the stand-in 1.0.2.1", [] {}, "", "wallet: bound (image ", true},
        {"no image", [] { sim_dropGameImage(); }, "the game image can't be read", nullptr, false},
        {"another time stamp", [&] { sim_setGameImage(0x6AF783D5, kSize); },
         "needs game build 1.0.2.1 (this one is 6AF783D5)", nullptr, false},
        {"another size of image", [&] { sim_setGameImage(kStamp, kSize + 0x1000); },
         "needs game build 1.0.2.1 (this one is 6AF783D4)", nullptr, false},
        {"a balance getter outside executable memory",
         [&] { ASSERT_EQ(sim_setGamePageProtection(kBalancesPage, PAGE_READONLY), 1); },
         "the game's code at 00B7C9E0 isn't the expected one", "wallet: locked: the bytes at RVA 00B7C9E0 don't match",
         false},
        {"the payment routine outside executable memory",
         [&] { ASSERT_EQ(sim_setGamePageProtection(kPaymentPage, PAGE_READONLY), 1); }, "",
         "wallet: paying a character is off: the bytes at RVA 011FC930 don't match", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters. The verdict is made once, at the first question, so the image is put
        // right and the old verdict forgotten before the case changes the image, and only then is
        // the module asked.
        sim_setGameImage(kStamp, kSize);
        wallet::resetState();
        sim_clearTranscript();
        c.change();
        // A marker: when the wallet is bound the caller's text must be left untouched, so it still
        // reads "unset" afterwards.
        std::string reason = "unset";
        EXPECT_EQ(wallet::available(&reason), !*c.reason);
        EXPECT_EQ(reason, *c.reason ? c.reason : "unset");
        std::string payReason;
        EXPECT_EQ(wallet::canPay(&payReason), c.canPay);
        // A wallet that is refused passes its own reason on to paying. If just the payment code
        // differs, paying gives its own reason instead.
        if (*c.reason) {
            EXPECT_EQ(payReason, c.reason);
        } else if (!c.canPay) {
            EXPECT_EQ(payReason, "the game's payment code isn't the expected one");
        }
        if (c.logLine) {
            EXPECT_EQ(logCount(c.logLine), 1);
        }
        // The verdicts stay: the image put right again doesn't change them.
        sim_setGameImage(kStamp, kSize);
        // No reset comes before this second question, so the answer is the remembered one and not
        // a fresh look at the good image.
        EXPECT_EQ(wallet::available(nullptr), !*c.reason);
        EXPECT_EQ(wallet::canPay(nullptr), c.canPay);
    }
    sim_setGameImage(kStamp, kSize);
}

// The steps whose game code faulted are named when they switch the module off; the read-back after a
// change and the HUD message are no such steps: the change stands, and what they'd have given is missing.
TEST_F(WalletTest, FaultsSwitchOffOnlyAtTheNamedSteps) {
    struct Case {
        const char* name;
        uint32_t routine;
        int status;
        std::vector<int64_t> after;
        const char* logLine;
    };
    // The first three fault before anything is written, so the 1000 stays and the module goes off.
    // The last two fault after the write: the change counts as done with 2500 in the wallet. A
    // failed read-back shows as cash -1 in the log and leaves the HUD without its message.
    const Case cases[] = {
        {"finding the player's inventory", SIM_ROUTINE_INVENTORY_BY_ID, wallet::kFaulted, {1000},
         "wallet: finding the player's inventory faulted; cash editing is off for this session"},
        {"the cash getter", SIM_ROUTINE_CASH_BALANCE, wallet::kFaulted, {1000},
         "wallet: the balance getter faulted; cash editing is off for this session"},
        {"the item accessor", SIM_ROUTINE_ITEM_ACCESSOR, wallet::kFaulted, {1000},
         "wallet: the inventory walk faulted; cash editing is off for this session"},
        {"the stash getter of the read-back", SIM_ROUTINE_STASH_BALANCE, wallet::kOk, {2500},
         "wallet: wallet set 2500: 1 item(s) [2500], stack 1000 -> 2500; game cash -1 bank 0 stash 0 total 0; HUD "
         "message not posted"},
        {"the HUD money message", SIM_ROUTINE_HUD_MONEY_MESSAGE, wallet::kOk, {2500},
         "wallet: wallet set 2500: 1 item(s) [2500], stack 1000 -> 2500; game cash 2500 bank 0 stash 0 total 2500; HUD "
         "message not posted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, since the round before may have switched the module off.
        wallet::resetState();
        give(wallet::kWallet, {1000});
        sim_clearTranscript();
        sim_setGameRoutineFault(c.routine, 1);
        const wallet::Status status = wallet::setCash(2500, nullptr, nullptr, wallet::kWallet);
        // The fault is lifted before the checks, so available() answers from what the module
        // remembered and not from a new fault.
        sim_setGameRoutineFault(c.routine, 0);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(stacks(wallet::kWallet), c.after);
        EXPECT_EQ(logCount(c.logLine), 1);
        // Ties both outcomes together: the module stays on exactly when the change was reported as
        // done.
        EXPECT_EQ(wallet::available(nullptr), c.status == wallet::kOk);
    }
}

TEST_F(WalletTest, AFaultInTheWalkSwitchesCashEditingOff) {
    give(wallet::kWallet, {1000});
    sim_setGameRoutineFault(SIM_ROUTINE_INVENTORY_WALK, 1);
    EXPECT_EQ(wallet::addCash(1000, nullptr, nullptr, wallet::kWallet), wallet::kFaulted);
    sim_setGameRoutineFault(SIM_ROUTINE_INVENTORY_WALK, 0);
    // With the fault lifted the walk would work again, but the module stays off and answers
    // kFaulted. The log line still appears once, so the second call doesn't report the fault anew.
    EXPECT_EQ(wallet::addCash(1000, nullptr, nullptr, wallet::kWallet), wallet::kFaulted);
    EXPECT_EQ(stacks(wallet::kWallet), (std::vector<int64_t>{1000}));
    EXPECT_EQ(logCount("wallet: the inventory walk faulted; cash editing is off for this session"), 1);
    std::string reason;
    EXPECT_FALSE(wallet::available(&reason));
    EXPECT_EQ(reason, "switched off after a fault");
}

TEST_F(WalletTest, TheLabsReadsWalkAKindAndReadTheCash) {
    give(wallet::kWallet, {700});
    give(wallet::kBank, {3000, 2000});
    int64_t stack = -1;
    int items = -1;
    // The walk gives the first stack and the number of items, 3000 and 2, not the 5000 they hold
    // together.
    EXPECT_EQ(wallet::labInventoryWalk(wallet::kBank, &stack, &items), wallet::kOk);
    EXPECT_EQ(stack, 3000);
    EXPECT_EQ(items, 2);
    // An empty kind is a status of its own and still writes the item count, here 0 over the 2 left
    // from the call before.
    EXPECT_EQ(wallet::labInventoryWalk(wallet::kStash, &stack, &items), wallet::kNoCashItem);
    EXPECT_EQ(items, 0);
    int64_t cash = -1;
    EXPECT_EQ(wallet::labBalance(&cash), wallet::kOk);
    EXPECT_EQ(cash, 700);
    int64_t balances[4] = {};
    EXPECT_EQ(wallet::readBalances(balances), wallet::kOk);
    // The total is the last of the four here, while the HUD message has it first. It is 700 in the
    // wallet and 5000 in the bank.
    EXPECT_EQ(balances[3], 5700);
}

TEST_F(WalletTest, TheNativeReadFindsTheStoryCharactersCash) {
    give(wallet::kWallet, {1234, 66});
    uint64_t item[2] = {};
    uint32_t value = 0;
    ASSERT_TRUE(cash::readWalletCash(item, &value));
    // This read takes one item and doesn't add up the stacks: 1234, not 1300.
    EXPECT_EQ(value, 1234u) << "the first cash item's amount";
    give(wallet::kWallet, {});
    EXPECT_FALSE(cash::readWalletCash(item, &value));
    // With no cash item the answer is -1, which keeps "nothing to read" apart from a balance of 0.
    EXPECT_EQ(cash::walletCash(), -1);
}

// Paying runs on the worker script, where it waits; here the test's own thread is its script.
TEST_F(WalletTest, PayingRaisesTheCashOnceTheGameHasIt) {
    // Starts without a cash item on purpose. Adding cash is refused in that state, but a payment
    // goes through the game, which creates the item, and the balance before it counts as 0.
    give(wallet::kWallet, {});
    const uint32_t counter = sim_walletPaymentCounter();
    int64_t before = -1;
    int64_t after = -1;
    EXPECT_EQ(pay(sim_playerPed(), 2500, &before, &after), wallet::kOk);
    // One payment means one call: the routine isn't called again while the module waits for the
    // balance to rise.
    EXPECT_EQ(sim_walletPaymentCounter(), counter + 1);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 2500);
    EXPECT_EQ(stacks(wallet::kWallet), (std::vector<int64_t>{2500}));
    EXPECT_EQ(logCount("wallet: paid 2500 to your story character: 0 -> 2500 after 100 ms; HUD message posted"), 1);
}

struct Payment {
    const char* name;
    std::vector<int64_t> wallet;
    // Frames until the sim puts the money in; -1 means it never comes, which has to end in
    // kNotInTime instead of an endless wait.
    int frames;
    int refused;
    int64_t amount;
    int status;
    std::vector<int64_t> after;
};

TEST_F(WalletTest, PaymentsAnswerTheirStatus) {
    // The cap applies before the game is asked: with 19000 in the wallet just 1000 of the 5000 is
    // paid. A refusal, a payment that doesn't arrive and an amount of 0 each leave the 100 as it
    // was.
    const Payment cases[] = {
        {"capped at the limit", {19000}, 3, 0, 5000, wallet::kOk, {20000}},
        {"a full wallet", {20000}, 3, 0, 1000, wallet::kFull, {20000}},
        {"refused by the game", {100}, 3, 1, 1000, wallet::kNotTaken, {100}},
        {"never arriving", {100}, -1, 0, 1000, wallet::kNotInTime, {100}},
        {"nothing to pay", {100}, 3, 0, 0, wallet::kCantApply, {100}},
    };
    for (const Payment& c : cases) {
        SCOPED_TRACE(c.name);
        give(wallet::kWallet, c.wallet);
        sim_setWalletPayment(c.frames, c.refused);
        EXPECT_EQ(pay(sim_playerPed(), c.amount), c.status);
        EXPECT_EQ(stacks(wallet::kWallet), c.after);
    }
}

TEST_F(WalletTest, ACharacterSharingTheStoryCharactersInventoryHasNoWalletOfItsOwn) {
    const Entity story = sim_playerPed();
    give(wallet::kWallet, {800});
    const Vec3 at{1, 2, 30, 0};
    const Entity other = sim_addEntity(SIM_PED, 0x1234, &at, 0);
    // Gives the other ped the story character's inventory. Paying it would land in the story
    // character's wallet, so it has to be refused.
    sim_shareInventory(other, Entity{});
    // Jason's own ped, left for another: the story character is another ped than the one controlled.
    sim_setStoryPed(story::kJason, story);
    story::forgetRuntimeState();
    // The story ped has to be remembered while the player still controls it. After the switch
    // below, it can't be told from the controlled ped any more.
    ASSERT_TRUE(story::rememberStoryPed(story));
    sim_givePlayerPed(other);
    ASSERT_TRUE(entities::sameEntity(story::storyPed(), story));
    int64_t cash = -1;
    // The lookups are counted to show how the answer came about: two more mean that both
    // inventories were found, and the refusal doesn't rest on a failed search.
    const int lookups = sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_BY_ID);
    EXPECT_EQ(wallet::characterCash(other, &cash), wallet::kNoWallet);
    // Its object led to an inventory, the story character's: the two were compared.
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_BY_ID), lookups + 2);
    EXPECT_EQ(pay(other, 1000), wallet::kNoWallet);
    // Control goes back first and the remembered ped is forgotten last, so no later test starts
    // with this one's story character.
    sim_givePlayerPed(story);
    sim_setStoryPed(story::kJason, Entity{});
    story::forgetRuntimeState();
    EXPECT_EQ(stacks(wallet::kWallet), (std::vector<int64_t>{800}));
}

TEST_F(WalletTest, AFaultInThePaymentSwitchesCashEditingOffAndPaysNothing) {
    give(wallet::kWallet, {100});
    sim_setGameRoutineFault(SIM_ROUTINE_PAYMENT, 1);
    EXPECT_EQ(pay(sim_playerPed(), 1000), wallet::kFaulted);
    sim_setGameRoutineFault(SIM_ROUTINE_PAYMENT, 0);
    // A payment takes 3 frames here, so after 5 it would have arrived if the faulted call had
    // still got through.
    sim_runFrames(5);
    EXPECT_EQ(stacks(wallet::kWallet), (std::vector<int64_t>{100}));
    EXPECT_EQ(logCount("wallet: the payment call faulted; cash editing is off for this session"), 1);
}

}  // namespace
