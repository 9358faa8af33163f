// The own HID reader: the report decoders over byte strings of each report id, and the reader thread
// against the sim's scripted HID pads (discovery, reads, freshness, unplugging, its idle end).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "pad_support.h"
#include "sim.h"
#include "input/hid_pads.h"
#include "input/pads.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct DecodeCase {
    const char* name;
    int kind;
    size_t bufferBytes;
    Bytes report;
    bool decoded;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t lx = 0, ly = 0, rx = 0, ry = 0;
};

Bytes padded(Bytes bytes, size_t length) {
    bytes.resize(length, 0);
    return bytes;
}

const DecodeCase kDecodeCases[] = {
    // hat 4 (down) + Cross, L1 + Options; sticks at the corners and the middle
    {"DualShock 4 over USB", pads::kDualShock4, 64, padded({0x01, 0x00, 0xFF, 0x80, 0x80, 0x24, 0x21, 0, 0x10, 0xF0}, 64),
     true, 0x1112, 0x10, 0xF0, -32768, -32768, 128, -129},
    // the 64-byte USB report in DualSense order: triggers first, then hat 8 (released) + Square, R1 + R3
    {"DualSense over USB", pads::kDualSense, 64, padded({0x01, 0xFF, 0x00, 0x80, 0x80, 0x40, 0xC0, 0, 0x18, 0x82}, 64),
     true, 0x4280, 0x40, 0xC0, 32767, 32767, 128, -129},
    // its short Bluetooth report 0x01 keeps the DualShock 4 order: hat 6 (left), Share
    {"DualSense short report over Bluetooth", pads::kDualSense, 78, {0x01, 0x80, 0x80, 0x80, 0x80, 0x06, 0x10, 0, 0, 0},
     true, 0x0024, 0, 0, 128, -129, 128, -129},
    // 0x11 body from byte 3: hat 1 (up + right) + Triangle, R1 + L3, L2 fully down
    {"DualShock 4 over Bluetooth", pads::kDualShock4, 547,
     {0x11, 0xC0, 0x00, 0x80, 0x80, 0x80, 0x80, 0x81, 0x42, 0, 0xFF, 0x00}, true, 0x8249, 0xFF, 0, 128, -129, 128, -129},
    // 0x31 body from byte 2 in DualSense order: hat 7 (up + left) + Circle
    {"DualSense over Bluetooth", pads::kDualSense, 78,
     {0x31, 0x00, 0x80, 0x80, 0x80, 0x80, 0x11, 0x22, 0, 0x47, 0x00, 0x00}, true, 0x2005, 0x11, 0x22, 128, -129, 128,
     -129},
    {"a short 0x11 report", pads::kDualShock4, 547, {0x11, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x20, 0, 0, 0}, false},
    {"an unknown Sony report id", pads::kDualSense, 64, padded({0x05, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0x20, 0}, 64), false},
    // B (bottom) + ZR, Minus + Plus, down + left + L; left stick raw 0 and 4095, right stick centred
    {"Switch Pro full report", pads::kSwitchPro, 64,
     padded({0x30, 0x00, 0x90, 0x84, 0x03, 0x49, 0x00, 0xF0, 0xFF, 0x00, 0x08, 0x80}, 64), true, 0x1136, 0, 0xFF, -32768,
     32752, 0, 0},
    {"Switch Pro 0x21 reply", pads::kSwitchPro, 64, padded({0x21, 0x00, 0x90, 0x02, 0x00, 0x00, 0x00, 0x08, 0x80, 0x00,
                                                            0x08, 0x80}, 64),
     true, 0x8000, 0, 0, 0, 0, 0, 0},
    // A + ZL, Plus + right stick press, hat 2 (right); sticks as 16-bit values
    {"Switch Pro simple report", pads::kSwitchPro, 64,
     padded({0x3F, 0x41, 0x0A, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x80}, 64), true, 0x1098, 0xFF, 0, -32768,
     -32768, 0, -1},
    {"a short Switch Pro report", pads::kSwitchPro, 64, {0x30, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0}, false},
    {"a Sony report id from a Switch Pro pad", pads::kSwitchPro, 64, padded({0x01}, 64), false},
};

TEST(HidPads, ReportsDecodeByIdAndLayout) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        pads::PadState out;
        out.buttons = 0xABCD;  // left alone when nothing is decoded
        ASSERT_EQ(hid_pads::decodeReport(c.kind, c.bufferBytes, c.report.data(), c.report.size(), out), c.decoded);
        if (!c.decoded) {
            EXPECT_EQ(out.buttons, 0xABCD);
            continue;
        }
        EXPECT_EQ(out.buttons, c.buttons);
        EXPECT_EQ(out.leftTrigger, c.leftTrigger);
        EXPECT_EQ(out.rightTrigger, c.rightTrigger);
        EXPECT_EQ(out.thumbLX, c.lx);
        EXPECT_EQ(out.thumbLY, c.ly);
        EXPECT_EQ(out.thumbRX, c.rx);
        EXPECT_EQ(out.thumbRY, c.ry);
    }
}

TEST(HidPads, TheHatGivesEightDirectionsAndNothingFromEightOn) {
    const uint16_t expected[16] = {0x0001, 0x0009, 0x0008, 0x000A, 0x0002, 0x0006, 0x0004, 0x0005};
    for (uint8_t hat = 0; hat < 16; ++hat) {
        const Bytes report = padded({0x01, 0x80, 0x80, 0x80, 0x80, hat, 0, 0, 0, 0}, 64);
        pads::PadState out;
        ASSERT_TRUE(hid_pads::decodeReport(pads::kDualShock4, 64, report.data(), report.size(), out));
        EXPECT_EQ(out.buttons, expected[hat]) << int(hat);
    }
}

// Each button bit of the Switch Pro's full and simple reports alone, against every other bit's button:
// one bit read from the wrong place shows as a missing or extra button.
TEST(HidPads, EachSwitchProButtonBitAloneGivesItsButton) {
    struct ByteCase {
        const char* name;
        uint8_t id;
        size_t at;
        uint16_t buttons[8];  // by bit, lowest first
        uint8_t leftTriggerBit, rightTriggerBit;
    };
    const ByteCase cases[] = {
        // Y, X, B, A, SR, SL, R, ZR: by position, so B (bottom) is A
        {"full: the right buttons", 0x30, 3, {0x4000, 0x8000, 0x1000, 0x2000, 0, 0, 0x0200, 0}, 0, 0x80},
        // Minus, Plus, R3, L3, Home, Capture
        {"full: the shared buttons", 0x30, 4, {0x0020, 0x0010, 0x0080, 0x0040, 0, 0, 0, 0}, 0, 0},
        // down, up, right, left, SR, SL, L, ZL
        {"full: the left buttons", 0x30, 5, {0x0002, 0x0001, 0x0008, 0x0004, 0, 0, 0x0100, 0}, 0x80, 0},
        // by position: bottom, right, left, top, L, R, ZL, ZR
        {"simple: the first byte", 0x3F, 1, {0x1000, 0x2000, 0x4000, 0x8000, 0x0100, 0x0200, 0, 0}, 0x40, 0x80},
        // Minus, Plus, L3, R3, Home, Capture
        {"simple: the second byte", 0x3F, 2, {0x0020, 0x0010, 0x0040, 0x0080, 0, 0, 0, 0}, 0, 0},
    };
    for (const ByteCase& c : cases) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(std::string(c.name) + ", bit " + std::to_string(bit));
            // Sticks centred, the simple report's hat released.
            Bytes report = c.id == 0x30 ? padded({0x30, 0x00, 0x90, 0, 0, 0, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80}, 64)
                                        : padded({0x3F, 0, 0, 0x08, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80}, 64);
            const uint8_t mask = static_cast<uint8_t>(1u << bit);
            report[c.at] = mask;
            pads::PadState out;
            ASSERT_TRUE(hid_pads::decodeReport(pads::kSwitchPro, 64, report.data(), report.size(), out));
            EXPECT_EQ(out.buttons, c.buttons[bit]);
            EXPECT_EQ(out.leftTrigger, (c.leftTriggerBit & mask) ? 0xFF : 0);
            EXPECT_EQ(out.rightTrigger, (c.rightTriggerBit & mask) ? 0xFF : 0);
        }
    }
}

TEST(HidPads, KnownPadsByVendorAndProduct) {
    struct Case {
        uint16_t vendor, product;
        int kind;
    };
    const Case cases[] = {{0x054C, 0x05C4, pads::kDualShock4}, {0x054C, 0x09CC, pads::kDualShock4},
                          {0x054C, 0x0BA0, pads::kDualShock4}, {0x054C, 0x0CE6, pads::kDualSense},
                          {0x054C, 0x0DF2, pads::kDualSense},  {0x057E, 0x2009, pads::kSwitchPro},
                          {0x057E, 0x2006, 0},                 {0x045E, 0x028E, 0}};
    for (const Case& c : cases) EXPECT_EQ(hid_pads::kindOfDevice(c.vendor, c.product), c.kind) << c.product;
}

TEST(HidPads, AReportCountsFor500Ms) {
    const uint64_t now = 100000;
    EXPECT_TRUE(hid_pads::isFresh(now - 500, now));
    EXPECT_FALSE(hid_pads::isFresh(now - 501, now));
    EXPECT_TRUE(hid_pads::isFresh(now + 20, now));
}

// ---- the reader thread against scripted devices ---------------------------------------------

constexpr uint16_t kSony = 0x054C, kNintendo = 0x057E;
constexpr uint16_t kDualSenseProduct = 0x0CE6, kDs4Product = 0x09CC, kSwitchProProduct = 0x2009;
constexpr uint16_t kGenericDesktop = 1, kGamePad = 5, kKeyboard = 6;

Bytes dualSenseReport(uint8_t hatAndFace, uint8_t lx = 0x80) {
    return padded({0x01, lx, 0x80, 0x80, 0x80, 0, 0, 0, hatAndFace, 0}, 64);
}

void send(int device, const Bytes& report) { sim_hidSetReport(device, report.data(), static_cast<int>(report.size())); }

// No sim_reset here: it would make RiriVode's overlay, which the overlay tests of this executable make
// themselves. Each test unplugs the pads it added.
class HidReader : public ::testing::Test {
protected:
    void SetUp() override {
        endReader();
        hid_pads::resetHidPadsState();
        sim_clearTranscript();
    }
    void TearDown() override {
        for (int pad : added) sim_hidUnplug(pad);
        endReader();
    }

    int addPad(uint16_t vendor, uint16_t product, uint16_t usage, int bluetooth = 0) {
        added.push_back(sim_hidAddDevice(vendor, product, kGenericDesktop, usage, 64, bluetooth));
        return added.back();
    }

    // Polls as the menu does, a frame at a time, until the merged state satisfies the test.
    template <typename Test>
    bool pollUntil(Test test, int frames = 400) {
        return pad_support::framesUntil(
            [&] {
                merged = pads::PadState{};
                kind = -1;
                fresh = hid_pads::readHidPads(merged, &kind);
            },
            test, frames);
    }

    static void endReader() { pad_support::endReader(); }

    std::vector<int> added;
    pads::PadState merged;
    int kind = -1;
    bool fresh = false;
};

TEST_F(HidReader, WithNoPadNothingIsFreshAndTheKindIsLeftAlone) {
    addPad(0x046D, 0xC31C, kKeyboard);
    EXPECT_FALSE(pollUntil([&] { return fresh; }, 40));
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(hid_pads::openDeviceCount(), 0);
}

TEST_F(HidReader, ADualSenseIsOpenedReadOnlyAndItsButtonsMerge) {
    const int pad = addPad(kSony, kDualSenseProduct, kGamePad);
    send(pad, dualSenseReport(0x28));  // hat 8 (released) + Cross
    ASSERT_TRUE(pollUntil([&] { return merged.buttons == 0x1000; }));
    EXPECT_EQ(kind, pads::kFamilyPlayStation);
    EXPECT_EQ(hid_pads::activePadKind(), pads::kFamilyPlayStation);
    EXPECT_EQ(sim_hidOpenReaders(pad), 1);
    EXPECT_EQ(sim_hidWrites(), 0);
    pads::tick(0);
    EXPECT_GE(sim_findLog("[Quorvane] pads: DualSense (USB) read for the menu by Quorvane itself (HID, read only)", 0), 0);
}

TEST_F(HidReader, TwoPadsOfOneKindEachKeepTheirReportAndMerge) {
    const int first = addPad(kSony, kDs4Product, kGamePad);
    const int second = addPad(kSony, kDs4Product, kGamePad, 1);
    send(first, padded({0x01, 0x80, 0x80, 0x80, 0x80, 0x18, 0, 0, 0, 0}, 64));  // Square, stick centred
    send(second, padded({0x01, 0xFF, 0x80, 0x80, 0x80, 0x88, 0, 0, 0, 0}, 64));  // Triangle, stick right
    ASSERT_TRUE(pollUntil([&] { return merged.buttons == 0xC000; }));
    EXPECT_EQ(merged.thumbLX, 32767);
    EXPECT_EQ(hid_pads::openDeviceCount(), 2);
    pads::tick(0);
    EXPECT_GE(sim_findLog("[Quorvane] pads: DualShock 4 (Bluetooth) read for the menu", 0), 0);
}

TEST_F(HidReader, ASwitchProPadGivesTheSwitchFamily) {
    const int pad = addPad(kNintendo, kSwitchProProduct, kGamePad);
    send(pad, padded({0x30, 0, 0, 0x04, 0, 0, 0, 0x08, 0x80, 0, 0x08, 0x80}, 64));  // B, the bottom button
    ASSERT_TRUE(pollUntil([&] { return merged.buttons == 0x1000; }));
    EXPECT_EQ(kind, pads::kFamilySwitch);
    EXPECT_EQ(hid_pads::activePadKind(), pads::kFamilySwitch);
}

TEST_F(HidReader, APadThatStopsReportingDropsOutAfter500Ms) {
    const int pad = addPad(kSony, kDualSenseProduct, kGamePad);
    send(pad, dualSenseReport(0x28));
    ASSERT_TRUE(pollUntil([&] { return fresh; }));
    sim_hidSetReport(pad, nullptr, 0);
    SleepEx(50, FALSE);  // a read already under way lands before the pause
    sim_runFrames(1);
    pads::PadState state;
    ASSERT_TRUE(hid_pads::readHidPads(state, nullptr));
    sim_advanceClock(0.52);
    EXPECT_FALSE(hid_pads::readHidPads(state, nullptr));
    EXPECT_EQ(hid_pads::activePadKind(), pads::kFamilyXbox);
}

TEST_F(HidReader, UnpluggingEndsTheDeviceOnceAndRemovesItsReport) {
    const int pad = addPad(kSony, kDualSenseProduct, kGamePad);
    send(pad, dualSenseReport(0x28));
    ASSERT_TRUE(pollUntil([&] { return fresh; }));
    pads::tick(0);
    sim_clearTranscript();
    sim_hidUnplug(pad);
    ASSERT_TRUE(pollUntil([&] { return hid_pads::openDeviceCount() == 0; }));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(sim_hidOpenReaders(pad), 0);
    pollUntil([] { return false; }, 20);
    pads::tick(0);
    EXPECT_EQ(sim_logCount(), 1);
    EXPECT_GE(sim_findLog("[Quorvane] pads: DualSense disconnected", 0), 0);
}

TEST_F(HidReader, APadThatCantBeOpenedForReadingIsAnnouncedOnce) {
    const int pad = addPad(kSony, kDualSenseProduct, kGamePad);
    sim_hidSetReadable(pad, 0);
    // Two discoveries, 5 s apart.
    pollUntil([] { return false; }, 20);
    sim_advanceClock(5.1);
    pollUntil([] { return false; }, 20);
    pads::tick(0);
    int announced = 0;
    for (int at = sim_findLog("can't be opened for reading", 0); at >= 0; at = sim_findLog("can't be opened", at + 1))
        ++announced;
    EXPECT_EQ(announced, 1);
    EXPECT_GE(sim_findLog("[Quorvane] pads: a DualSense is connected but can't be opened for reading (hidden by "
                          "HidHide, or held by another program): it reaches the menu if a remapper shows it as an Xbox "
                          "pad",
                          0),
              0);
}

// The once-only list holds 64 texts; pads beyond it are not announced again at every discovery. It
// fills the list, which the next test's reset empties.
TEST_F(HidReader, PadsBeyondTheOnceListAreNotAnnouncedAgain) {
    for (int i = 0; i < 70; ++i) sim_hidSetReadable(addPad(kSony, kDualSenseProduct, kGamePad), 0);
    const auto announced = [] {
        pads::tick(0);
        int count = 0;
        for (int at = sim_findLog("can't be opened for reading", 0); at >= 0; at = sim_findLog("can't be opened", at + 1))
            ++count;
        return count;
    };
    pollUntil([] { return false; }, 20);
    const int first = announced();
    EXPECT_GT(first, 0);
    sim_advanceClock(5.1);
    pollUntil([] { return false; }, 20);
    EXPECT_EQ(announced(), first);
}

TEST_F(HidReader, AFaultEndsTheReaderWithItsLineAndTheNextPollStartsItAgain) {
    const int pad = addPad(kSony, kDualSenseProduct, kGamePad);
    send(pad, dualSenseReport(0x28));
    sim_hidSetFaulting(pad, 1);
    ASSERT_TRUE(pollUntil([] {
        pads::tick(0);
        return sim_findLog("[Quorvane] pads: the HID reader stopped (exception 0xC0000005); pads read through "
                           "RiriVode still work",
                           0) >= 0;
    }));
    sim_hidSetFaulting(pad, 0);
    EXPECT_TRUE(pollUntil([&] { return merged.buttons == 0x1000; }));
}

TEST_F(HidReader, TheReaderEndsThreeSecondsAfterTheLastPollAndTheNextStartsItAgain) {
    pollUntil([] { return hid_pads::readerRunning(); }, 20);
    ASSERT_TRUE(hid_pads::readerRunning());
    sim_advanceClock(2.5);
    SleepEx(100, FALSE);
    EXPECT_TRUE(hid_pads::readerRunning());
    endReader();
    EXPECT_FALSE(hid_pads::readerRunning());
    EXPECT_TRUE(pollUntil([] { return hid_pads::readerRunning(); }, 20));
}

}  // namespace
