// The Cash & Bank page in the real plug-in, driven with keys: Add Cash paying through the game in its
// job, Set Cash rewriting the wallet's stack with the game's HUD money message, Lock Cash holding
// against the game's own spending, Add BuckMe, the rows on another build saying why they are off, and
// a fault in a bound routine switching cash editing off with the game's money left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
// The rows that change money through the game's code are experimental.
constexpr const char* kExperimental = "experimental = 1\n";

const keypress::Keyboard kKeys = session::keyboard();

std::vector<int64_t> wallet(int kind = SIM_CASH_WALLET) {
    std::vector<int64_t> out(16);
    out.resize(static_cast<size_t>(sim_walletStacks(Entity{}, kind, out.data(), static_cast<int>(out.size()))));
    return out;
}

void give(int kind, std::vector<int64_t> stacks) {
    ASSERT_EQ(sim_setWalletStacks(Entity{}, kind, stacks.data(), static_cast<int>(stacks.size())), 1);
}

// A fresh game with the wallet and bank given, on the image of that time stamp, the plug-in loaded and
// the Cash & Bank page open.
void openCashBank(const char* name, std::vector<int64_t> cash, std::vector<int64_t> bank,
                  uint32_t timeStamp = 0x6AF783D4) {
    const std::wstring folder = session::prepare(name, kExperimental);
    sim_setGameImage(timeStamp, 0x0B06D000);
    give(SIM_CASH_WALLET, cash);
    give(SIM_CASH_BANK, bank);
    ASSERT_NE(session::start(folder), nullptr);
    session::openPage({"Player", "Cash & Bank"});
}

void activate(const char* label) { session::choose(label); }

using session::drawnCount;
using session::drawnText;

TEST(CashPage, AddCashPaysThroughTheGameInItsJob) {
    openCashBank("cash-add", {1000}, {5000});
    EXPECT_EQ(session::drawnValue("Cash"), "$1,000");
    const uint32_t counter = sim_walletPaymentCounter();
    int64_t hud[4] = {};
    const int messages = sim_walletHudMessages(hud);
    activate("Add Cash");  // the Cash Amount starts at $10,000
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(sim_walletPaymentCounter(), counter + 1);
    EXPECT_EQ(wallet(), (std::vector<int64_t>{11000}));
    EXPECT_EQ(session::notified("Cash $1,000 -> $11,000. The game shows it after your next purchase or shop visit"), 1);
    EXPECT_EQ(sim_walletHudMessages(hud), messages + 1);
    EXPECT_EQ(hud[1], 11000);
    EXPECT_EQ(session::logCount("wallet: paid 10000 to your story character: 1000 -> 11000 after 100 ms; HUD message "
                                "posted"),
              1);
    EXPECT_EQ(session::drawnValue("Cash"), "$11,000");
    sim_unloadAllPlugins();
}

TEST(CashPage, SetCashRewritesTheWalletAndPostsTheHudMessage) {
    openCashBank("cash-set", {250, 4000}, {5000});
    int64_t hud[4] = {};
    const int messages = sim_walletHudMessages(hud);
    session::goToRow(kKeys, "Cash Amount");
    keypress::tap(kKeys, VK_LEFT);  // $5,000
    activate("Set Cash");
    EXPECT_EQ(wallet(), (std::vector<int64_t>{1000, 4000}));
    EXPECT_EQ(session::notified("Cash $4,250 -> $5,000. The game shows it after your next purchase or shop visit"), 1);
    EXPECT_EQ(sim_walletHudMessages(hud), messages + 1);
    EXPECT_EQ(hud[0], 10000);  // total, cash, stash, bank
    EXPECT_EQ(hud[1], 5000);
    EXPECT_EQ(hud[3], 5000);
    sim_unloadAllPlugins();
}

TEST(CashPage, LockCashHoldsAgainstTheGamesSpending) {
    openCashBank("cash-lock", {5000}, {5000});
    activate("Lock Cash");
    EXPECT_EQ(session::notified("Cash locked on $5,000"), 1);
    sim_spendWalletCash(1500);
    EXPECT_EQ(wallet(), (std::vector<int64_t>{3500}));
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(wallet(), (std::vector<int64_t>{5000}));
    EXPECT_EQ(session::logCount("player: cash 3500 while locked: back to 5000"), 1);
    // Spent to nothing: the empty wallet has no item to set, and the locked amount is paid back in.
    sim_spendWalletCash(5000);
    EXPECT_EQ(wallet(), (std::vector<int64_t>{}));
    sim_runFrames(5 * kFramesPerSecond);
    EXPECT_EQ(wallet(), (std::vector<int64_t>{5000}));
    EXPECT_EQ(session::logCount("player: locked cash was empty: paid 5000 back in (ok)"), 1);
    sim_unloadAllPlugins();
}

// While the player plays another ped, the story character's wallet is the game's to spend: the lock
// waits.
TEST(CashPage, LockCashWaitsWhileThePlayerIsAnotherPed) {
    constexpr uint32_t kJason = 0x072B3FF4;
    constexpr ModelKey kJasonModel = 0x00E5E5E5E5E5E5E5ULL;
    const std::wstring folder = session::prepare("cash-lock-away");
    const Vec3 at{10, 10, 30, 0};
    const Entity jason = sim_addEntity(SIM_PED, kJasonModel, &at, 0);
    sim_setStoryPed(kJason, jason);
    sim_setEntityVisible(jason, 0);
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", kExperimental);
    session::writeFile(folder, L"mods\\Quorvane\\state.ini",
                       "# Quorvane runtime state\naway=1\noriginal_char=072B3FF4\noriginal_ped=" +
                           session::handleText(jason) + "\noriginal_session=" + session::thisGameRun() + "\n");
    const int64_t locked[] = {5000};
    ASSERT_EQ(sim_setWalletStacks(jason, SIM_CASH_WALLET, locked, 1), 1);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(120);
    ASSERT_EQ(session::logCount("restore state: away from story character 0x072B3FF4 (this run of the game)"), 1);
    keypress::tap(kKeys, session::kMenuKey);
    session::choose(kKeys, "Player");
    session::choose(kKeys, "Cash & Bank");
    activate("Lock Cash");
    ASSERT_EQ(session::notified("Cash locked on $5,000"), 1);
    const int64_t spent[] = {3500};
    ASSERT_EQ(sim_setWalletStacks(jason, SIM_CASH_WALLET, spent, 1), 1);
    sim_runFrames(3 * kFramesPerSecond);
    int64_t now[4] = {};
    EXPECT_EQ(sim_walletStacks(jason, SIM_CASH_WALLET, now, 4), 1);
    EXPECT_EQ(now[0], 3500);
    EXPECT_EQ(session::logCount("while locked: back to"), 0);
    sim_unloadAllPlugins();
}

TEST(CashPage, AddBuckMeRaisesTheBankAndTheLockKeepsIt) {
    openCashBank("cash-buckme", {1000}, {3000, 2000});
    activate("Add BuckMe");  // $100,000
    EXPECT_EQ(wallet(SIM_CASH_BANK), (std::vector<int64_t>{103000, 2000}));
    EXPECT_EQ(session::notified("BuckMe $5,000 -> $105,000. The game's bank screens show it once you open them"), 1);
    activate("Lock BuckMe");
    EXPECT_EQ(session::notified("BuckMe locked on $105,000"), 1);
    give(SIM_CASH_BANK, {100000});
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(wallet(SIM_CASH_BANK), (std::vector<int64_t>{105000}));
    EXPECT_EQ(session::logCount("player: BuckMe 100000 while locked: back to 105000"), 1);
    sim_unloadAllPlugins();
}

TEST(CashPage, OnAnotherBuildTheRowsSayWhyAndChangeNothing) {
    openCashBank("cash-other-build", {1000}, {5000}, 0x11223344);
    // The five rows that change money and Set BuckMe are not available; the four that show or pick an
    // amount stay experimental.
    EXPECT_EQ(drawnCount("N/A"), 6);
    EXPECT_EQ(drawnCount("EXP"), 4);
    for (const char* label : {"Add Cash", "Set Cash", "Add BuckMe"}) {
        SCOPED_TRACE(label);
        session::goToRow(kKeys, label);
        EXPECT_NE(drawnText().find("Not available: needs game build 1.0.2.1 (this one is 11223344)."),
                  std::string::npos)
            << drawnText();
        keypress::tap(kKeys, VK_RETURN);
    }
    activate("Lock Cash");
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(wallet(), (std::vector<int64_t>{1000}));
    EXPECT_EQ(wallet(SIM_CASH_BANK), (std::vector<int64_t>{5000}));
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_INVENTORY_WALK), 0);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_PAYMENT), 0);
    EXPECT_EQ(session::drawnValue("BuckMe"), "n/a");
    sim_unloadAllPlugins();
}

// A routine that faults switches cash editing off with its step's log line and changes nothing.
TEST(CashPage, AFaultInABoundRoutineSwitchesCashEditingOff) {
    constexpr const char* kCashRefused = "Cash not changed: the game code faulted; cash editing is off until you restart";
    constexpr const char* kWalk = "wallet: the inventory walk faulted; cash editing is off for this session";
    constexpr const char* kGetter = "wallet: the balance getter faulted; cash editing is off for this session";
    constexpr const char* kFinding =
        "wallet: finding the character's inventory faulted; cash editing is off for this session";
    const struct {
        uint32_t routine;
        const char* row;
        const char* line;
        const char* notification;
    } cases[] = {
        {SIM_ROUTINE_INVENTORY_HANDLE_CHECK, "Set Cash", kWalk, kCashRefused},
        {SIM_ROUTINE_CASH_LOOKUP, "Set Cash", kWalk, kCashRefused},
        {SIM_ROUTINE_INVENTORY_WALK, "Set Cash", kWalk, kCashRefused},
        {SIM_ROUTINE_ITEM_ACCESSOR, "Set Cash", kWalk, kCashRefused},
        {SIM_ROUTINE_WALK_HELPER_A, "Set Cash", kWalk, kCashRefused},
        {SIM_ROUTINE_CASH_BALANCE, "Set Cash", kGetter, kCashRefused},
        {SIM_ROUTINE_BANK_BALANCE, "Add BuckMe", kGetter,
         "BuckMe not changed: the game code faulted; cash editing is off until you restart"},
        {SIM_ROUTINE_PED_RECORD, "Add Cash", kFinding, kCashRefused},
        {SIM_ROUTINE_INVENTORY_BY_ID, "Add Cash", kFinding, kCashRefused},
        {SIM_ROUTINE_CHARACTER_CASH, "Add Cash",
         "wallet: the character's cash getter faulted; cash editing is off for this session", kCashRefused},
        {SIM_ROUTINE_PAYMENT, "Add Cash", "wallet: the payment call faulted; cash editing is off for this session",
         kCashRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        openCashBank("cash-fault", {1000, 300}, {5000});
        sim_setGameRoutineFault(c.routine, 1);
        activate(c.row);
        sim_runFrames(2 * kFramesPerSecond);
        sim_setGameRoutineFault(c.routine, 0);
        EXPECT_EQ(session::logCount(c.line), 1);
        EXPECT_EQ(wallet(), (std::vector<int64_t>{1000, 300}));
        EXPECT_EQ(wallet(SIM_CASH_BANK), (std::vector<int64_t>{5000}));
        EXPECT_EQ(session::notified(c.notification), 1);
        activate("Set Cash");
        EXPECT_EQ(wallet(), (std::vector<int64_t>{1000, 300})) << "off until the game restarts";
        sim_unloadAllPlugins();
    }
}

}  // namespace
