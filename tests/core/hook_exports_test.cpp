// RiriVode's optional exports as the sim offers them. The record is filled on its first call and kept:
// nothing else linked into the core tests asks for it, so the test below makes that first call, with
// one export switched off as a hook that lacks it would have it.
#include "core/hook_exports.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "sim.h"

namespace {

void* offered(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"RiriVode.dll"), name));
}

TEST(HookExports, TheRecordHoldsWhatTheHookOfferedAtTheFirstCallAndKeepsIt) {
    sim_setExportAvailable("gameInView", 0);
    const hook_exports::Exports& exports = hook_exports::resolved();
    sim_setExportAvailable("gameInView", 1);

    struct Row {
        const char* name;
        void* resolved;
    };
    const Row offeredRows[] = {
        {"getHookKey", reinterpret_cast<void*>(exports.getHookKey)},
        {"setHookKey", reinterpret_cast<void*>(exports.setHookKey)},
        {"requestPluginReload", reinterpret_cast<void*>(exports.requestPluginReload)},
        {"getPadState", reinterpret_cast<void*>(exports.getPadState)},
        {"setPerfLog", reinterpret_cast<void*>(exports.setPerfLog)},
    };
    for (const Row& row : offeredRows) {
        EXPECT_NE(row.resolved, nullptr) << row.name;
        EXPECT_EQ(row.resolved, offered(row.name)) << row.name;
    }
    // Switched off when first asked: null for the run, though the hook offers it now.
    EXPECT_EQ(exports.gameInView, nullptr);
    EXPECT_NE(offered("gameInView"), nullptr);
    EXPECT_EQ(&hook_exports::resolved(), &exports);
    EXPECT_EQ(hook_exports::resolved().gameInView, nullptr);
}

}  // namespace
