// Telling the emulator layer from the game executable, the keys each layer and RiriVode claim, and
// RiriVode's own keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "input_support.h"
#include "sim.h"
#include "support/session.h"
#include "ui/layers.h"

namespace fs = std::filesystem;

namespace {

// Whole owner texts, compared exactly, so a change of wording in the product has to be made here
// too.
constexpr const char* kConsoleOwner = "RiriVode's console";
constexpr const char* kReloadOwner = "RiriVode's plugin reload (Settings > Hotkeys > Reload Plugins)";

// RiriVode's two keys live in the sim and outlast a test. Slot 0 is the console key and slot 1 the
// plugin reload key; tests here change them and count on starting from 192 and 45.
class Layers : public ::testing::Test {
protected:
    void SetUp() override {
        sim_setHookKey(0, 192);
        sim_setHookKey(1, 45);
    }
    // Sets the same keys again, so that tests outside this fixture don't meet a key that was moved
    // here.
    void TearDown() override { SetUp(); }
};

TEST(LayerDetection, FromTheExecutableNameAndTheLaunchersBesideIt) {
    const fs::path root = fs::path(session::binDir()) / L"layer-cases";
    std::error_code ignored;
    // A launcher file left by an earlier run could change a verdict, so the tree starts empty. The
    // error code form reports a failure instead of throwing.
    fs::remove_all(root, ignored);
    struct Case {
        const wchar_t* folder;  // under root; "" for an executable without a folder
        const wchar_t* exe;
        const wchar_t* file;    // a file (or, ending in '\', a folder) to make first, relative to root
        const char* name;
        uint8_t kind;
    };
    // Names match by their beginning and in either case: larpgame.exe is larp, but vod.exe is too
    // short for Vodka and falls back to VIctory, as unknown names do. A larp.exe becomes Vodka
    // when vodka-launcher.exe is a file beside it; a folder of that name doesn't count. It becomes
    // Nerr when the launcher is two levels up: for nerr\bin\x64 that is nerr, while a launcher in
    // near\bin is one level up and is passed over. A minixs.exe stays MiniXS even with Nerr's
    // launcher in place.
    const Case cases[] = {
        {L"", L"", nullptr, "VIctory", layers::kLayerVIctory},
        {L"plain", L"GTA6.exe", nullptr, "VIctory", layers::kLayerVIctory},
        {L"vodka", L"Vodka.exe", nullptr, "Vodka", layers::kLayerVodka},
        {L"darner", L"DARNER-win64.exe", nullptr, "darner", layers::kLayerDarner},
        {L"minixs", L"MiniXS.exe", nullptr, "MiniXS (larp)", layers::kLayerLarp},
        {L"bandaid", L"bandaid-x.exe", nullptr, "bandaid (larp)", layers::kLayerLarp},
        {L"larp", L"larp.exe", nullptr, "larp (CNF)", layers::kLayerLarp},
        {L"larp-vodka", L"LARP.exe", L"larp-vodka\\vodka-launcher.exe", "Vodka", layers::kLayerVodka},
        {L"larp-vodka-folder", L"larp.exe", L"larp-vodka-folder\\vodka-launcher.exe\\", "larp (CNF)", layers::kLayerLarp},
        {L"nerr\\bin\\x64", L"larp.exe", L"nerr\\Nerr Launcher.exe", "Nerr (larp)", layers::kLayerLarp},
        {L"near\\bin\\x64", L"larp.exe", L"near\\bin\\Nerr Launcher.exe", "larp (CNF)", layers::kLayerLarp},
        {L"nerr-minixs\\bin\\x64", L"minixs.exe", L"nerr-minixs\\Nerr Launcher.exe", "MiniXS (larp)", layers::kLayerLarp},
        {L"larpish", L"larpgame.exe", nullptr, "larp (CNF)", layers::kLayerLarp},
        {L"vod", L"vod.exe", nullptr, "VIctory", layers::kLayerVIctory},
    };
    for (const Case& c : cases) {
        if (c.file) {
            const std::wstring file = c.file;
            // The closing backslash asks for a folder, which create_directories makes under the
            // launcher's own name.
            if (file.back() == L'\\') {
                fs::create_directories(root / file);
            } else {
                // Makes the folder of the launcher file, not that of the executable: nerr\bin\x64
                // doesn't exist when detectLayer is given its path. The executable itself is never
                // created either, so its name alone has to do.
                fs::create_directories((root / file).parent_path());
                session::writeFile(root.wstring(), file, "");
            }
        }
        // The folder is handed over with its closing backslash. A case without a folder has to
        // stay an empty string, not turn into root or a lone backslash.
        const std::wstring folder = *c.folder ? (root / c.folder).wstring() + L"\\" : L"";
        const layers::Layer layer = layers::detectLayer(folder, c.exe);
        EXPECT_EQ(layer.kind, c.kind) << c.name;
        EXPECT_STREQ(layers::layerNameOf(layer), c.name);
    }
}

TEST(LayerDetection, ThisExecutableRunsUnderNoLayer) {
    std::wstring folder, exe;
    util::gamePath(folder, exe);
    // This name begins like none of the layers' executables, which is why the checks below get the
    // fallback, VIctory. Renaming the test program breaks this line.
    EXPECT_EQ(exe, L"ui_tests.exe");
    EXPECT_EQ(folder, session::binDir());
    EXPECT_EQ(layers::layerKind(), layers::kLayerVIctory);
    EXPECT_STREQ(layers::layerName(), "VIctory");
    EXPECT_FALSE(layers::isMiniXS() || layers::isNerr() || layers::isBandaid());
}

TEST_F(Layers, ReservedKeysAndTheirOwners) {
    // The three flags after the kind are MiniXS, Nerr and bandaid, in that order. These builds
    // share larp's kind and are told apart by the flags alone.
    const layers::Layer vIctory = input_support::layerOf(layers::kLayerVIctory), darner = input_support::layerOf(layers::kLayerDarner),
                    larp = input_support::layerOf(layers::kLayerLarp), bandaid = input_support::layerOf(layers::kLayerLarp, false, false, true),
                    nerr = input_support::layerOf(layers::kLayerLarp, false, true), miniXS = input_support::layerOf(layers::kLayerLarp, true),
                    vodka = input_support::layerOf(layers::kLayerVodka);
    struct Case {
        const layers::Layer* layer;
        int vk;
        const char* owner;  // null: not reserved
    };
    // The same key can belong to different owners: 118 is darner's GPU flush and Nerr's trainer
    // menu, but free under VIctory. Nerr and MiniXS don't simply inherit larp's keys: larp's 113
    // is free under MiniXS, and its 116 is free under Nerr. Keys 192 and 45 come from RiriVode, as
    // the fixture set them, and are reserved whatever the layer. Zero and negative codes are no
    // key.
    const Case cases[] = {
        {&vodka, 116, "Vodka's Force On-Foot toggle"},  {&vodka, 121, "Vodka's settings menu"},
        {&vodka, 219, "Vodka's aim sensitivity"},       {&vodka, 221, "Vodka's aim sensitivity"},
        {&vodka, 115, nullptr},                         {&vodka, 122, nullptr},
        {&darner, 118, "darner's hard GPU flush"},      {&darner, 113, "darner's what-limits-fps line"},
        {&darner, 117, nullptr},                        {&vIctory, 118, nullptr},
        {&vIctory, 112, nullptr},                       {&larp, 113, "larp community build's mouse release"},
        {&larp, 116, "larp's force on-foot toggle"},    {&bandaid, 121, "larp's settings menu"},
        {&larp, 112, nullptr},                          {&nerr, 118, "Nerr's bundled trainer menu"},
        {&nerr, 117, "larp's mouse release"},           {&nerr, 120, "Nerr's mouse release"},
        {&nerr, 116, nullptr},                          {&nerr, 119, nullptr},
        {&miniXS, 123, "MiniXS's screenshot"},          {&miniXS, 117, "MiniXS's mouse capture"},
        {&miniXS, 113, nullptr},                        {&miniXS, 35, nullptr},
        {&vIctory, 192, kConsoleOwner},                 {&vodka, 192, kConsoleOwner},
        {&miniXS, 45, kReloadOwner},                    {&darner, 45, kReloadOwner},
        {&vIctory, 0, nullptr},                         {&vIctory, -4, nullptr},
    };
    for (const Case& c : cases) {
        // A key that isn't reserved must leave the caller's string as it was, and this text would
        // show a stray write.
        std::string owner = "unchanged";
        EXPECT_EQ(layers::reservedKeyOwnerUnder(*c.layer, c.vk, &owner), c.owner != nullptr)
            << layers::layerNameOf(*c.layer) << " " << c.vk;
        EXPECT_EQ(owner, c.owner ? c.owner : "unchanged") << layers::layerNameOf(*c.layer) << " " << c.vk;
        // The owner is optional: a null pointer gives the same verdict without the text.
        EXPECT_EQ(layers::reservedKeyOwnerUnder(*c.layer, c.vk, nullptr), c.owner != nullptr);
    }
    // Without a layer argument the running one is used, here VIctory: 45 is taken by RiriVode, and
    // 118, which darner and Nerr claim, is free.
    EXPECT_TRUE(layers::reservedKeyOwner(45, nullptr));
    EXPECT_FALSE(layers::reservedKeyOwner(118, nullptr));
}

TEST_F(Layers, RiriVodesKeysAsItAnswers) {
    EXPECT_EQ(layers::hookKey(0), 192);
    EXPECT_EQ(layers::hookKey(1), 45);
    // Slots 0 and 1 are the ones that exist; a slot outside them answers 0, no key.
    EXPECT_EQ(layers::hookKey(2), 0);
    EXPECT_EQ(layers::hookKey(-1), 0);
    // A RiriVode with no console key reserves none, and answers out of range mean no key.
    sim_setHookKey(0, 0);
    // 300 lies above the one-byte range of Windows virtual keys, so it is read as no key. The new
    // answers show in the next call, without a refresh.
    sim_setHookKey(1, 300);
    EXPECT_EQ(layers::hookKey(0), 0);
    EXPECT_EQ(layers::hookKey(1), 0);
    EXPECT_FALSE(layers::reservedKeyOwner(192, nullptr));
    // Both slots now mean no key, and that 0 must not match a question about key 0.
    EXPECT_FALSE(layers::reservedKeyOwner(0, nullptr));
    EXPECT_FALSE(layers::reservedKeyOwner(45, nullptr));
}

TEST_F(Layers, MovingRiriVodesKeys) {
    EXPECT_TRUE(layers::canSetHookKeys());
    EXPECT_TRUE(layers::setHookKey(1, 120));
    EXPECT_EQ(layers::hookKey(1), 120);
    // Asks the sim directly, so the move is known to have reached RiriVode and not just the answer
    // of hookKey.
    EXPECT_EQ(sim_hookKey(1), 120);
    std::string owner;
    EXPECT_TRUE(layers::reservedKeyOwner(120, &owner));
    EXPECT_EQ(owner, kReloadOwner);
    // A slot that doesn't exist is turned down, though 121 is a usable key.
    EXPECT_FALSE(layers::setHookKey(2, 121));
    EXPECT_FALSE(layers::setHookKey(-1, 121));
    EXPECT_FALSE(layers::setHookKey(0, 999));  // RiriVode refuses it
    // A refused move leaves the old key in place.
    EXPECT_EQ(layers::hookKey(0), 192);
}

TEST_F(Layers, ReloadTellsWhatRiriVodeAnswered) {
    // Nothing is loaded through the hook in this executable: RiriVode has nothing to reload.
    EXPECT_FALSE(layers::reloadPlugins());
    // The answer is false here as well: the caller can't tell a refusal from having nothing to
    // reload. The fixture doesn't reset this switch, so the test does.
    sim_setPluginReloadRefused(1);
    EXPECT_FALSE(layers::reloadPlugins());
    sim_setPluginReloadRefused(0);
}

TEST_F(Layers, ReservedCombo) {
    std::string owner;
    // The chord has to match exactly. 0x0208 is two bits, 0x0200 and 0x0008; 0x0204 shares just
    // the first. 0x10208 has the right low 16 bits and one more above them, so it must not be cut
    // down to 16 bits before the comparison.
    EXPECT_TRUE(layers::reservedPadChordOwner(0x0208, &owner));
    EXPECT_EQ(owner, "ViceMenu's menu");
    EXPECT_FALSE(layers::reservedPadChordOwner(0x0204, nullptr));
    EXPECT_FALSE(layers::reservedPadChordOwner(0x10208, nullptr));
}

}  // namespace
