// Saved Character Looks: saved_character_looks.ini read strictly once a run, at most 150 looks, a star
// toggled only once the file took it, and the lines the list doesn't hold written back.
#include "peds/saved_looks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/log.h"
#include "peds_support.h"

namespace {

using namespace peds_support;

// The file's first line, compared character for character. It also stays when the last look has
// been taken out.
constexpr char kHeader[] =
    "# Quorvane saved character looks (Model Changer > Saved Character Looks): <model key>.<look> = 1\n";

// Starts and ends each test without a file and with the module's state reset. Both are needed: the
// list is read once and then kept, so deleting the file alone would leave the last test's looks in
// memory.
struct SavedLooksTest : PedsTest {
    void SetUp() override {
        PedsTest::SetUp();
        saved_looks::resetState();
        DeleteFileW(saved_looks::savedLooksPath().c_str());
    }
    void TearDown() override {
        DeleteFileW(saved_looks::savedLooksPath().c_str());
        saved_looks::resetState();
        PedsTest::TearDown();
    }
    static void putFile(const std::string& text) { ASSERT_TRUE(util::writeFile(saved_looks::savedLooksPath(), text)); }
    static std::string fileText() { return util::readText(saved_looks::savedLooksPath()); }
    // Look i under key 0x100 + i, so line(3) is "0000000000000103.3=1". The offset keeps the key
    // of line(0) from being 0, which isn't read as a look.
    static std::string line(int i) { return util::formatPlain("%016llX.%d=1\n", 0x100ULL + i, i); }
};

// Stands outside the type's own namespace, so the templates behind EXPECT_EQ wouldn't find it. The
// tests therefore write the == themselves inside EXPECT_TRUE.
bool operator==(const saved_looks::SavedLook& a, const saved_looks::SavedLook& b) {
    return a.key == b.key && a.look == b.look;
}

// The key is hex, with or without "0x", and spaces around the parts are dropped. A zero or signed
// key, a missing or negative look, stray characters, a second dot, a look number too big for 32
// bits or a value other than 1 each make the line no look.
TEST_F(SavedLooksTest, OnlyKeysReadWholeWithTheValueOneAreLooks) {
    struct Case {
        const char* line;
        std::vector<saved_looks::SavedLook> looks;
    };
    const Case cases[] = {
        {"00000000000000FF.3=1", {{0xFF, 3}}},
        {" 0x1F.2 = 1 ", {{0x1F, 2}}},
        {"00000000000000FF.3=2", {}},
        {"00000000000000FF.3=", {}},
        {"00000000000000FF.-1=1", {}},
        {".3=1", {}},
        {"00000000000000FF.=1", {}},
        {"00000000000000FF=1", {}},
        {"0.3=1", {}},
        {"FFX.3=1", {}},
        {"-FF.3=1", {}},
        {"FF.3x=1", {}},
        {"FF.99999999999=1", {}},
        {"FF.1.2=1", {}},
    };
    for (const Case& c : cases) {
        // Without this the list read for the case before would answer for this one.
        saved_looks::resetState();
        putFile(std::string(kHeader) + c.line + "\n");
        const std::vector<saved_looks::SavedLook>& list = saved_looks::savedLooks();
        EXPECT_EQ(list.size(), c.looks.size()) << c.line;
        if (list.size() == c.looks.size() && !list.empty()) {
            EXPECT_TRUE(list[0] == c.looks[0]) << c.line;
        }
    }
    // Read once a run: a file changed while the game runs is seen at the next start.
    putFile(std::string(kHeader) + "00000000000000AA.1=1\n");
    // The last case left an empty list in memory and the state wasn't reset, so the new line isn't
    // seen.
    EXPECT_FALSE(saved_looks::isLookSaved(0xAA, 1));
}

TEST_F(SavedLooksTest, TheFirst150AreTheListAndTheRestIsWrittenBack) {
    std::string text = kHeader;
    for (int i = 0; i < 200; ++i) text += line(i);
    text += "00000000000000FF.3=2\n";
    putFile(text);
    const std::vector<saved_looks::SavedLook>& list = saved_looks::savedLooks();
    ASSERT_EQ(list.size(), 150u);
    EXPECT_TRUE(list[149] == (saved_looks::SavedLook{0x100 + 149, 149}));
    EXPECT_FALSE(saved_looks::isLookSaved(0x100 + 150, 150));

    sim_clearTranscript();
    saved_looks::toggleSavedLook(0x7777, 1);
    EXPECT_EQ(notified("Saved Character Looks is full (150): take a star off first"), 1);
    EXPECT_EQ(fileText(), text) << "a refused star leaves the file as it was";

    saved_looks::toggleSavedLook(0x100, 0);
    EXPECT_EQ(notified("Look 0 taken out of Saved Character Looks"), 1);
    std::string expected = kHeader;
    for (int i = 1; i < 200; ++i) expected += line(i);
    expected += "00000000000000FF.3=2\n";
    EXPECT_EQ(fileText(), expected) << "the looks past 150 and the line that isn't one stay";
    EXPECT_EQ(saved_looks::savedLooks().size(), 149u);
}

TEST_F(SavedLooksTest, AStarIsToggledOnlyWhenTheFileTookIt) {
    // A key of 0 and a negative look are both turned away without a notification.
    saved_looks::toggleSavedLook(0, 1);
    saved_looks::toggleSavedLook(0xFF, -1);
    EXPECT_FALSE(util::fileExists(saved_looks::savedLooksPath())) << "nothing to star, nothing written";
    EXPECT_EQ(sim_notificationCount(), 0);

    saved_looks::toggleSavedLook(0xFF, 3);
    EXPECT_EQ(notified("Look 3 starred in Model Changer > Saved Character Looks"), 1);
    EXPECT_TRUE(saved_looks::isLookSaved(0xFF, 3));
    EXPECT_EQ(fileText(), std::string(kHeader) + "00000000000000FF.3=1\n");

    // Held open by a program that lets it be read, not replaced.
    const HANDLE held = CreateFileW(saved_looks::savedLooksPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The look is starred, so this would take the star off. The handle lets the file be read but
    // not written, and the list must not change before the file has.
    saved_looks::toggleSavedLook(0xFF, 3);
    CloseHandle(held);
    EXPECT_EQ(notified("Couldn't write saved_character_looks.ini"), 1);
    EXPECT_TRUE(saved_looks::isLookSaved(0xFF, 3)) << "the list stays as the file is";

    saved_looks::toggleSavedLook(0xFF, 3);
    EXPECT_FALSE(saved_looks::isLookSaved(0xFF, 3));
    EXPECT_EQ(fileText(), kHeader);
}

// A failed read must not count as the run's one read. If it did, the list would pass for empty and
// the next star would write a file without the AA look.
TEST_F(SavedLooksTest, AFileThatCantBeReadIsReadAgainAtTheNextUseAndTakesNoStarMeanwhile) {
    const std::string before = std::string(kHeader) + "00000000000000AA.1=1\n";
    putFile(before);
    // Held open by a program that shares it with no one.
    const HANDLE held = CreateFileW(saved_looks::savedLooksPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(saved_looks::isLookSaved(0xAA, 1));
    // Refused because the file's contents aren't known yet, even though the star itself is a valid
    // one.
    saved_looks::toggleSavedLook(0xBB, 2);
    CloseHandle(held);
    EXPECT_EQ(notified("Couldn't write saved_character_looks.ini"), 1);
    EXPECT_EQ(fileText(), before) << "a star refused, the file as it was";

    EXPECT_TRUE(saved_looks::isLookSaved(0xAA, 1)) << "read once it can be";
    saved_looks::toggleSavedLook(0xBB, 2);
    // The look read from the file comes first and the new star follows it.
    EXPECT_EQ(fileText(), before + "00000000000000BB.2=1\n");
}

}  // namespace
