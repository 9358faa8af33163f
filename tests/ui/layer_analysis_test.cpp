// The layer analysis: the switch values that count as off, darner's settings lines, the marker search
// in a module's read-only data, and the file digest that tells an earlier installer's SDL3.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim.h"
#include "support/session.h"
#include "ui/layer_analysis.h"

namespace {

// Case, surrounding blanks and a trailing carriage return don't matter, but what is left has to be
// the whole word: " Off " and "\tNo\r" count, while "offline", "nope" and "0 0" merely begin with
// an off word and don't. An empty value leaves the switch on.
TEST(LayerAnalysis, OnlyZeroOffFalseAndNoCountAsOff) {
    const struct {
        const char* value;
        bool off;
    } cases[] = {
        {"0", true},   {"off", true},  {" Off ", true},     {"FALSE", true}, {"no", true},  {"\tNo\r", true},
        {"1", false},  {"on", false},  {"offline", false},  {"", false},     {"nope", false}, {"0 0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pads::isOffValue(c.value), c.off) << '"' << c.value << '"';
}

// The limit applies to the raw value, before blanks are trimmed: 12 spaces and "off" make 15
// characters and count, 13 spaces and "off" make 16 and don't, though the word is the same.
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
    for (const auto& c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableA("QV_LAYER_SWITCH", c.value));
        EXPECT_EQ(pads::layerVariableOff("QV_LAYER_SWITCH"), c.off) << '"' << c.value << '"';
    }
    // Null removes the variable, so the last case's value isn't left for later tests, and a
    // missing variable must not be taken as off.
    SetEnvironmentVariableA("QV_LAYER_SWITCH", nullptr);
    EXPECT_FALSE(pads::layerVariableOff("QV_LAYER_SWITCH"));
}

TEST(LayerAnalysis, DarnerSwitchesWithoutAVariableComeFromItsSettingsText) {
    // Mixes a comment, CRLF and LF endings, blanks round the name and the equals sign, both cases,
    // a repeated name and a line without an equals sign. darner_hid=0 is a near miss: it must not
    // answer for DARNER_HID_PADS.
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
    // The environment value is passed in rather than read from the process, and null means that
    // the variable isn't set. For DARNER_DUALSENSE the file says no, yet an environment value of 1
    // keeps the switch on.
    for (const auto& c : cases) EXPECT_EQ(pads::switchOff(c.name, c.environment, text), c.off) << c.name;
    // The value comes back raw, with the space after the equals sign and the carriage return
    // before the line feed. Trimming them is left to isOffValue.
    EXPECT_EQ(pads::darnerValue(text, "darner_dualsense"), " no\r");
}

TEST(LayerAnalysis, DarnersSettingsFileIsFoundThroughDarnerHomeElseLocalAppData) {
    const std::wstring folder = session::binDir() + L"\\darner-home";
    // The result is ignored because the folder may be left from an earlier run; the call then
    // fails, but the folder is there.
    CreateDirectoryW(folder.c_str(), nullptr);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Binary mode keeps the line feed a single byte, which the exact comparison needs.
    std::ofstream(std::filesystem::path(folder + L"\\darner-settings.txt"), std::ios::binary) << "DARNER_DUALSENSE=off\n";
    std::string home(folder.begin(), folder.end());
    ASSERT_TRUE(SetEnvironmentVariableA("DARNER_HOME", home.c_str()));
    EXPECT_EQ(pads::readDarnerSettings(), "DARNER_DUALSENSE=off\n");
    const std::wstring local = session::binDir() + L"\\local-app-data";
    CreateDirectoryW(local.c_str(), nullptr);
    // CreateDirectoryW makes one level at a time, so local-app-data has to exist first. Under
    // LOCALAPPDATA the file sits in a darner subfolder, while DARNER_HOME names the file's folder
    // itself.
    CreateDirectoryW((local + L"\\darner").c_str(), nullptr);
    std::ofstream(std::filesystem::path(local + L"\\darner\\darner-settings.txt"), std::ios::binary) << "DARNER_GENERIC_PADS=no\n";
    char before[MAX_PATH] = {};
    GetEnvironmentVariableA("LOCALAPPDATA", before, MAX_PATH);
    // DARNER_HOME goes first, so it has to be gone before LOCALAPPDATA is tried. The two files
    // hold different text, which shows which one was read.
    SetEnvironmentVariableA("DARNER_HOME", nullptr);
    std::string localText(local.begin(), local.end());
    SetEnvironmentVariableA("LOCALAPPDATA", localText.c_str());
    EXPECT_EQ(pads::readDarnerSettings(), "DARNER_GENERIC_PADS=no\n");
    // An empty buffer means LOCALAPPDATA wasn't set at the start; null then removes it again
    // instead of leaving it with a value.
    SetEnvironmentVariableA("LOCALAPPDATA", before[0] ? before : nullptr);
}

TEST(LayerAnalysis, MarkersAreFoundInAModulesReadOnlyData) {
    uint32_t bits = 0;
    // This executable holds the product's own marker table.
    EXPECT_TRUE(pads::searchMarkers(GetModuleHandleW(nullptr), bits));
    // 7 is binary 111, one bit for each of the three markers.
    EXPECT_EQ(bits, 7u);
    HMODULE layer = LoadLibraryW((session::binDir() + L"\\fixtures\\layer_input.dll").c_str());
    ASSERT_NE(layer, nullptr);
    // True means that the search could be done, not that it found something. The 7 left in bits by
    // the first search must be replaced by 0, not added to.
    EXPECT_TRUE(pads::searchMarkers(layer, bits));
    EXPECT_EQ(bits, 0u);
    FreeLibrary(layer);
}

TEST(LayerAnalysis, AnSdl3CopyIsKnownByItsSizeAndDigest) {
    const std::wstring path = session::binDir() + L"\\sdl3-copy.bin";
    std::ofstream(std::filesystem::path(path), std::ios::binary) << "a";
    uint64_t size = 0, digest = 0;
    ASSERT_TRUE(pads::fileDigest(path, size, digest));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(digest, 0xAF63DC4C8601EC8Cull);  // FNV-1a 64 of "a"
    EXPECT_FALSE(pads::isKnownInstallerCopy(path));  // the product knows no copy
    // Both entries carry the file's digest, but just the second has its size of 1 byte. With a
    // count of 2 the copy is known; with a count of 1 the second entry is out of reach and the
    // digest alone isn't enough.
    const pads::KnownFile known[] = {{2, 0xAF63DC4C8601EC8Cull}, {1, 0xAF63DC4C8601EC8Cull}};
    pads::setKnownInstallerCopies(known, 2);
    EXPECT_TRUE(pads::isKnownInstallerCopy(path));
    pads::setKnownInstallerCopies(known, 1);  // the size differs
    EXPECT_FALSE(pads::isKnownInstallerCopy(path));
    // The list is shared by the whole process, so it is emptied before known goes out of scope.
    pads::setKnownInstallerCopies(nullptr, 0);
    DeleteFileW(path.c_str());
}

// This executable holds all three markers: the verdict counts each reader unless its switch is off.
TEST(LayerAnalysis, TheVerdictLeavesOutTheReadersTheLayersSwitchesTurnOff) {
    sim_clearTranscript();
    // Ten seconds ahead of the real clock, so that an analysis made earlier in this process lies
    // more than 2 s back and the first call here isn't skipped.
    const uint64_t now = GetTickCount64() + 10000;
    pads::analyseLayer(now);
    const std::string playStation =
        "a PlayStation reader of its own (larp's, as in LarpCity, larp-amd, MiniXS, Vodka, larp-mirel and darner)";
    const std::string generic = "a generic pad reader of its own (darner's), which reads Switch Pro pads";
    EXPECT_EQ(pads::layerReadBits(), pads::kAllKindBits);
    EXPECT_EQ(session::logCount(("[Quorvane] pads: the layer: its program has " + playStation +
                                 "; its program has a PlayStation reader of its own (tallowfen's); its program has " +
                                 generic +
                                 ". It reads these itself, so Quorvane never shows them to it as an Xbox pad: "
                                 "DualShock 4, DualSense, Switch Pro controller")
                                    .c_str()),
              1);
    // With all kinds read by the layer no pad is left to show, so this line must stay out of the
    // log.
    EXPECT_EQ(session::logCount("pads the layer doesn't read are shown"), 0);

    SetEnvironmentVariableA("LARP_DUALSENSE", "0");
    SetEnvironmentVariableA("VICTORY_DUALSENSE", " Off ");
    SetEnvironmentVariableA("VICTORY_HID_PADS", "no");
    pads::analyseLayer(now + 1000);  // within 2 s: not looked at again
    EXPECT_EQ(pads::layerReadBits(), pads::kAllKindBits);
    // Exactly 2 s after the first look counts as due, and the switches set above take effect only
    // now.
    pads::analyseLayer(now + 2000);
    // Both PlayStation readers are off, which drops DualShock 4 and DualSense. The generic
    // reader's own switch isn't set, so the Switch Pro kind remains.
    EXPECT_EQ(pads::layerReadBits(), pads::kindBit(3));
    EXPECT_EQ(session::logCount(("[Quorvane] pads: the layer: its program has " + playStation +
                                 ", but VICTORY_DUALSENSE turns it off; its program has a PlayStation reader of its own "
                                 "(tallowfen's), but VICTORY_HID_PADS turns it off; its program has " + generic +
                                 ". It reads these itself, so Quorvane never shows them to it as an Xbox pad: Switch "
                                 "Pro controller")
                                    .c_str()),
              1);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the other pads the layer doesn't read are shown to it as an Xbox pad"),
              1);
    for (const char* name : {"LARP_DUALSENSE", "VICTORY_DUALSENSE", "VICTORY_HID_PADS"})
        SetEnvironmentVariableA(name, nullptr);
}

}  // namespace
