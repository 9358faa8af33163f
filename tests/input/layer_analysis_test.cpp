// The layer analysis: the switch values that count as off, darner's settings lines, the marker search
// in a module's read-only data, and the file digest that tells an earlier installer's SDL3.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/i18n.h"
#include "pad_support.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/fixtures.h"
#include "support/locale_files.h"
#include "support/session.h"
#include "input/hid_pads.h"
#include "input/layer_analysis.h"

namespace {

TEST(LayerAnalysis, OnlyZeroOffFalseAndNoCountAsOff) {
    // Blanks around the value, including the carriage return of a Windows line, are dropped and
    // case is ignored, but the rest has to match as a whole: "offline" and "nope" merely begin
    // with an off word. An empty value isn't off.
    const struct {
        const char* value;
        bool off;
    } cases[] = {
        {"0", true},   {"off", true},  {" Off ", true},     {"FALSE", true}, {"no", true},  {"\tNo\r", true},
        {"1", false},  {"on", false},  {"offline", false},  {"", false},     {"nope", false}, {"0 0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(layer_analysis::isOffValue(c.value), c.off) << '"' << c.value << '"';
}

TEST(LayerAnalysis, AnEnvironmentValueOf16CharactersOrMoreNeverCountsAsOff) {
    const struct {
        const char* value;
        bool off;
    } cases[] = {
        {"off", true},
        {"            off", true},   // 15 characters
        {"             off", false},  // 16
        {"                            no", false},
    };
    // The spaces in front would be trimmed away, so the only thing that sets the 15 and 16
    // character cases apart is the length before trimming.
    for (const auto& c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableA("QV_LAYER_SWITCH", c.value));
        EXPECT_EQ(layer_analysis::layerVariableOff("QV_LAYER_SWITCH"), c.off) << '"' << c.value << '"';
    }
    // Passing null removes the variable. An unset switch doesn't count as off, so a reader stays
    // on by default.
    SetEnvironmentVariableA("QV_LAYER_SWITCH", nullptr);
    EXPECT_FALSE(layer_analysis::layerVariableOff("QV_LAYER_SWITCH"));
}

TEST(LayerAnalysis, DarnerSwitchesWithoutAVariableComeFromItsSettingsText) {
    // Mixes line endings, letter case and blanks around names and values. The line darner_hid=0 is
    // there because its name is the start of DARNER_HID_PADS: a search by prefix would take that
    // switch for off.
    const std::string text = "# darner\r\ndarner_dualsense = no\r\n DARNER_GENERIC_PADS=1\nDARNER_GENERIC_PADS = off\n"
                             "darner_hid=0\nnot a setting\n";
    const struct {
        const char* name;
        const char* environment;
        bool off;
    } cases[] = {
        {"DARNER_DUALSENSE", nullptr, true},
        {"DARNER_GENERIC_PADS", nullptr, true},  // the later line wins
        {"DARNER_DUALSENSE", "1", false},        // the variable goes first
        {"DARNER_HID_PADS", nullptr, false},
        {"VICTORY_HID_PADS", nullptr, false},    // only darner's own switches are in its file
    };
    // The environment argument is passed in, not read, so these cases don't depend on the
    // variables of the machine.
    for (const auto& c : cases) EXPECT_EQ(layer_analysis::switchOff(c.name, c.environment, text), c.off) << c.name;
    // The value comes back as it stands after the equals sign, with its blank and carriage return.
    // Trimming is left to the off check.
    EXPECT_EQ(layer_analysis::darnerValue(text, "darner_dualsense"), " no\r");
}

TEST(LayerAnalysis, DarnersSettingsFileIsFoundThroughDarnerHomeElseLocalAppData) {
    const std::wstring folder = session::binDir() + L"\\darner-home";
    // The result is ignored because the folder may exist from an earlier run.
    CreateDirectoryW(folder.c_str(), nullptr);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read. Binary mode keeps the line ending as written.
    std::ofstream(std::filesystem::path(folder + L"\\darner-settings.txt"), std::ios::binary) << "DARNER_DUALSENSE=off\n";
    std::string home(folder.begin(), folder.end());
    ASSERT_TRUE(SetEnvironmentVariableA("DARNER_HOME", home.c_str()));
    EXPECT_EQ(layer_analysis::readDarnerSettings(), "DARNER_DUALSENSE=off\n");
    const std::wstring local = session::binDir() + L"\\local-app-data";
    CreateDirectoryW(local.c_str(), nullptr);
    // CreateDirectoryW makes one level at a time, so the parent folder has to come first.
    CreateDirectoryW((local + L"\\darner").c_str(), nullptr);
    std::ofstream(std::filesystem::path(local + L"\\darner\\darner-settings.txt"), std::ios::binary) << "DARNER_GENERIC_PADS=no\n";
    char before[MAX_PATH] = {};
    // If the variable isn't set, the buffer stays empty and the last line of the test removes the
    // variable again instead of setting it to nothing.
    GetEnvironmentVariableA("LOCALAPPDATA", before, MAX_PATH);
    // DARNER_HOME wins while it is set, so it has to go before the fallback can be seen.
    SetEnvironmentVariableA("DARNER_HOME", nullptr);
    std::string localText(local.begin(), local.end());
    SetEnvironmentVariableA("LOCALAPPDATA", localText.c_str());
    EXPECT_EQ(layer_analysis::readDarnerSettings(), "DARNER_GENERIC_PADS=no\n");
    SetEnvironmentVariableA("LOCALAPPDATA", before[0] ? before : nullptr);
}

TEST(LayerAnalysis, MarkersAreFoundInAModulesReadOnlyData) {
    uint32_t bits = 0;
    // This executable holds the product's own marker table.
    EXPECT_TRUE(layer_analysis::searchMarkers(GetModuleHandleW(nullptr), bits));
    // Three markers, one bit each: 1 + 2 + 4.
    EXPECT_EQ(bits, 7u);
    HMODULE layer = fixtures::openLayer();
    ASSERT_NE(layer, nullptr);
    // True says that the search ran, not that it found something. The bits still hold 7 from the
    // search above, so the 0 also shows that they are written anew.
    EXPECT_TRUE(layer_analysis::searchMarkers(layer, bits));
    EXPECT_EQ(bits, 0u);
    FreeLibrary(layer);
}

TEST(LayerAnalysis, AnSdl3CopyIsKnownByItsSizeAndDigest) {
    layer_analysis::resetLayerAnalysisState();
    const std::wstring path = session::binDir() + L"\\sdl3-copy.bin";
    std::ofstream(std::filesystem::path(path), std::ios::binary) << "a";
    uint64_t size = 0, digest = 0;
    ASSERT_TRUE(layer_analysis::fileDigest(path, size, digest));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(digest, 0xAF63DC4C8601EC8Cull);  // FNV-1a 64 of "a"
    EXPECT_FALSE(layer_analysis::isKnownInstallerCopy(path));  // the product knows no copy
    // Both entries have the right digest but only the second has the right size. The count passed
    // below decides whether that second entry is looked at.
    const layer_analysis::KnownFile known[] = {{2, 0xAF63DC4C8601EC8Cull}, {1, 0xAF63DC4C8601EC8Cull}};
    layer_analysis::setKnownInstallerCopies(known, 2);
    EXPECT_TRUE(layer_analysis::isKnownInstallerCopy(path));
    layer_analysis::setKnownInstallerCopies(known, 1);  // the size differs
    EXPECT_FALSE(layer_analysis::isKnownInstallerCopy(path));
    // Puts the product's own list back, so later tests don't know this copy.
    layer_analysis::resetLayerAnalysisState();
    DeleteFileW(path.c_str());
}

// This executable holds all three markers: the verdict counts each reader unless its switch is off.
TEST(LayerAnalysis, TheVerdictLeavesOutTheReadersTheLayersSwitchesTurnOff) {
    sim_clearTranscript();
    // The look takes its time as an argument. A start well ahead of the clock keeps a look made by
    // an earlier test from falling within the 2 s that would suppress this one.
    const uint64_t now = GetTickCount64() + 10000;
    layer_analysis::analyseLayer(now);
    const std::string playStation =
        "a PlayStation reader of its own (larp's, as in LarpCity, larp-amd, MiniXS, Vodka, larp-mirel and darner)";
    const std::string generic = "a generic pad reader of its own (darner's), which reads Switch Pro pads";
    EXPECT_EQ(layer_analysis::layerReadBits(), layer_analysis::kAllKindBits);
    EXPECT_EQ(session::logCount(("[Quorvane] pads: the layer: its program has " + playStation +
                                 "; its program has a PlayStation reader of its own (tallowfen's); its program has " +
                                 generic +
                                 ". It reads these itself, so Quorvane never shows them to it as an Xbox pad: "
                                 "DualShock 4, DualSense, Switch Pro controller")
                                    .c_str()),
              1);
    // With each kind read by the layer itself, none is left to show as an Xbox pad, so that line
    // must be absent.
    EXPECT_EQ(session::logCount("pads the layer doesn't read are shown"), 0);

    SetEnvironmentVariableA("LARP_DUALSENSE", "0");
    SetEnvironmentVariableA("VICTORY_DUALSENSE", " Off ");
    // All the off spellings go through the same check: "0", " Off " with blanks and "no".
    // DARNER_GENERIC_PADS stays unset, so the generic reader is the one left on.
    SetEnvironmentVariableA("VICTORY_HID_PADS", "no");
    layer_analysis::analyseLayer(now + 1000);  // within 2 s: not looked at again
    EXPECT_EQ(layer_analysis::layerReadBits(), layer_analysis::kAllKindBits);
    // Exactly 2000 ms after the first look is already late enough. The look at 1000 ms must not
    // have moved that starting point.
    layer_analysis::analyseLayer(now + 2000);
    // Only the Switch Pro bit remains, as both PlayStation readers are off. Of the two variables
    // set for the first reader, the log line names VICTORY_DUALSENSE.
    EXPECT_EQ(layer_analysis::layerReadBits(), layer_analysis::kindBit(3));
    EXPECT_EQ(session::logCount(("[Quorvane] pads: the layer: its program has " + playStation +
                                 ", but VICTORY_DUALSENSE turns it off; its program has a PlayStation reader of its own "
                                 "(tallowfen's), but VICTORY_HID_PADS turns it off; its program has " + generic +
                                 ". It reads these itself, so Quorvane never shows them to it as an Xbox pad: Switch "
                                 "Pro controller")
                                    .c_str()),
              1);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the other pads the layer doesn't read are shown to it as an Xbox pad"),
              1);
    // The environment belongs to the whole process, so switches left set would change the verdict
    // of later tests.
    for (const char* name : {"LARP_DUALSENSE", "VICTORY_DUALSENSE", "VICTORY_HID_PADS"})
        SetEnvironmentVariableA(name, nullptr);
}

// The look every 2 s that finds the verdict unchanged makes no heap allocation: the texts are made only
// for a verdict to log, and the switches are read without copies, from the environment and from a
// darner settings text whose lines and names are past the short-string room.
TEST(LayerAnalysis, ALookThatFindsTheSameVerdictAllocatesNothing) {
    const std::wstring folder = session::binDir() + L"\\darner-steady";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::ofstream(std::filesystem::path(folder + L"\\darner-settings.txt"), std::ios::binary)
        << "# darner's settings, as its own settings page writes them\r\nDARNER_GENERIC_PADS = off\r\n"
           "DARNER_DUALSENSE = on, as the layer ships it\r\n";
    const std::string home(folder.begin(), folder.end());
    // Makes the look read the settings file just written, which turns the generic reader off. Its
    // DARNER_DUALSENSE value begins with "on" and so turns nothing off.
    ASSERT_TRUE(SetEnvironmentVariableA("DARNER_HOME", home.c_str()));
    ASSERT_TRUE(SetEnvironmentVariableA("VICTORY_HID_PADS", "no"));
    // Forgets the last verdict, so the first look below has something new to log.
    layer_analysis::resetLayerAnalysisState();
    sim_clearTranscript();
    const uint64_t now = GetTickCount64() + 20000;
    layer_analysis::analyseLayer(now);
    // The generic reader and one PlayStation reader are off. The other PlayStation reader is still
    // on, so kinds 1 and 2 stay and kind 3 goes.
    const uint32_t playStation = layer_analysis::kindBit(1) | layer_analysis::kindBit(2);
    EXPECT_EQ(layer_analysis::layerReadBits(), playStation);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer: its program has"), 1);

    // Counted from after the first look, which is free to allocate for its log text.
    const uint32_t before = sim_heapAllocationsSoFar();
    // At 2000 ms the look is really made. A shorter gap would skip it, and the check for no
    // allocations would prove nothing.
    layer_analysis::analyseLayer(now + 2000);
    EXPECT_EQ(sim_heapAllocationsSoFar() - before, 0u);
    EXPECT_EQ(layer_analysis::layerReadBits(), playStation);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer: its program has"), 1);

    SetEnvironmentVariableA("DARNER_HOME", nullptr);
    SetEnvironmentVariableA("VICTORY_HID_PADS", nullptr);
    layer_analysis::resetLayerAnalysisState();
}

// An SDL3.dll of an earlier installer beside the layer, with a DualSense in use: the line for support
// once, and the notification once per installation, in the user's language.
// What the test put in place is taken away even when it stops early: a loaded SDL3.dll would change
// every later verdict.
struct Sdl3Note : locale_files::Fixture {
    // The order matters: the pad goes first, then its reader is stopped and the analysis forgets
    // its list and verdict. The DLL is released before its file is deleted, because Windows won't
    // delete a loaded one. Each member's starting value means there is nothing to undo, so
    // stopping after any step of the test is fine.
    void TearDown() override {
        if (pad >= 0) sim_hidUnplug(pad);
        pad_support::endReader();
        layer_analysis::resetLayerAnalysisState();
        if (sdl3) FreeLibrary(sdl3);
        if (!path.empty()) DeleteFileW(path.c_str());
        if (iniSaved) scratch::putBack(globals::iniPath(), iniBefore);
        locale_files::Fixture::TearDown();
    }

    HMODULE sdl3 = nullptr;
    // Negative while no pad is plugged in.
    int pad = -1;
    std::wstring path;
    // Needed beside the optional, because an empty optional is itself a valid backup: it says that
    // there was no settings file before.
    bool iniSaved = false;
    std::optional<std::string> iniBefore;
};

TEST_F(Sdl3Note, AnEarlierInstallersSdl3IsNotedInTheUsersLanguage) {
    // The English text is the key of the translation, so it has to match the product's wording to
    // the letter, or the notification would stay in English.
    constexpr char kNote[] =
        "Your PlayStation pad's adaptive triggers and light bar are off: SDL3.dll in the layer's folder makes it "
        "read pads through SDL. Run update.bat, or delete that SDL3.dll (RiriVode.log says where)";
    constexpr char kTranslated[] = "Gatilhos adaptativos e barra de luz desligados: o SDL3.dll faz a camada ler por SDL";
    write(L"en-US.ini", locale_files::line(kNote, kNote));
    write(L"pt-BR.ini", locale_files::line(kNote, kTranslated));
    ASSERT_TRUE(i18n::load("pt-BR"));
    // Settings are written in the background. A write still on its way would make the backup
    // stale, or bring the file back after it is deleted.
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    if (scratch::onDiskExists(globals::iniPath())) iniBefore = scratch::onDisk(globals::iniPath());
    // Set before the deletion below, so that the teardown restores the file from that point on.
    iniSaved = true;
    // The notification is shown once per installation, and the settings file remembers it. Without
    // that file the note counts as not shown yet.
    DeleteFileW(globals::iniPath().c_str());

    const std::wstring folder = session::binDir() + L"\\sdl3-layer";
    CreateDirectoryW(folder.c_str(), nullptr);
    path = folder + L"\\SDL3.dll";
    // Any loadable DLL will do, as it is the file name and the digest registered below that make
    // it the installer's copy. FALSE lets it overwrite one left by an earlier run.
    ASSERT_TRUE(CopyFileW(fixtures::file(L"gameinput.dll").c_str(), path.c_str(), FALSE));
    sdl3 = LoadLibraryW(path.c_str());
    ASSERT_NE(sdl3, nullptr);
    uint64_t size = 0, digest = 0;
    // The digest is measured here instead of being written down, so the test goes on working when
    // the fixture is rebuilt.
    ASSERT_TRUE(layer_analysis::fileDigest(path, size, digest));
    const layer_analysis::KnownFile known[] = {{size, digest}};
    layer_analysis::setKnownInstallerCopies(known, 1);

    pad = sim_hidAddDevice(0x054C, 0x0CE6, 1, 5, 64, 0);  // a DualSense over USB
    std::vector<uint8_t> report = {0x01, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0x08, 0};
    report.resize(64, 0);
    sim_hidSetReport(pad, report.data(), static_cast<int>(report.size()));
    sim_clearTranscript();
    // Other tests may have shown notifications in this process, so the new one is found by its
    // index after this count.
    const int shownBefore = sim_notificationCount();
    // The step looks at most every 5 s, and only while a PlayStation pad's report is fresh; the reader
    // runs in real time, so the step is asked only on frames that have one.
    const auto playStationFresh = [] {
        bool fresh = false;
        const uint64_t now = GetTickCount64();
        hid_pads::forEachReport([&](const hid_pads::PadReport& seen) {
            // Keeps a hit from an earlier pad, as the callback runs for each report and a later
            // one mustn't undo it.
            fresh = fresh || (seen.kind == pads::kDualSense && hid_pads::isFresh(seen.tick, now));
        });
        return fresh;
    };
    // Each round reads the pads first, so the freshness check sees the newest reports. It ends as
    // soon as the log line appears, or gives up at the limit of 900 and returns false.
    const bool noted = pad_support::framesUntil(
        [&] {
            pads::PadState merged;
            hid_pads::readHidPads(merged, nullptr);
            if (playStationFresh()) layer_analysis::sdl3Step();
        },
        [] { return session::logCount("is the copy an earlier Quorvane installer put in") > 0; }, 900);
    EXPECT_TRUE(noted);
    // Fatal, because the next check reads the notification at the index shownBefore, which exists
    // only if one was added. It also shows that there was one notification and no more.
    ASSERT_EQ(sim_notificationCount(), shownBefore + 1);
    EXPECT_NE(std::string(sim_notification(shownBefore)).find(kTranslated), std::string::npos)
        << sim_notification(shownBefore);
    // The mark that the note was shown is saved in the background too, so the file is read only
    // after the write is done.
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    EXPECT_NE(scratch::onDisk(globals::iniPath()).find("sdl3_note=1"), std::string::npos);
}

}  // namespace
