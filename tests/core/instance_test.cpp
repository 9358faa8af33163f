#include "core/instance.h"

#include <gtest/gtest.h>

#include <string>

#include "sim.h"
#include "support/session.h"

namespace {

// Maps a DLL without running its entry point: the classifier only reads its image.
HMODULE mapImage(const std::wstring& name) {
    return LoadLibraryExW((session::binDir() + name).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
}

TEST(Instance, ClassifiesModulesByTheirReadOnlyTexts) {
    struct Case {
        const wchar_t* file;
        int expected;
    } cases[] = {
        {L"Quorvane.asi", 2},
        {L"fixtures\\older_copy.dll", 1},
        {L"fixtures\\plain_plugin.dll", 0},
        {L"RiriVode.dll", 0},
    };
    for (const Case& c : cases) {
        HMODULE module = mapImage(c.file);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(instance::classifyModule(module), c.expected);
        FreeLibrary(module);
    }
}

TEST(Instance, AnUnreadableModuleIsNotACopy) {
    EXPECT_EQ(instance::classifyModule(static_cast<HMODULE>(sim_faultingAddress())), 0);
}

// A scan of modules an earlier scan looked at, the RiriVode among them, makes no heap allocation.
TEST(Instance, ASteadyScanAllocatesNothing) {
    instance::resetState();
    instance::scanModules();
    const uint32_t before = sim_heapAllocationsSoFar();
    instance::scanModules();
    EXPECT_EQ(sim_heapAllocationsSoFar() - before, 0u);
}

TEST(Instance, TheOnlyCopyRunsTheGame) {
    instance::acquire();
    EXPECT_FALSE(instance::otherCopyOwns());
    EXPECT_EQ(instance::statusText(), "this copy runs the game (game changed hands 1 time)");
}

}  // namespace
