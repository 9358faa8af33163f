// scenarios.txt as product code: the lines the reader takes and how (a label, a bar and a name or a
// 0x number, or a name alone), the addons' lines after the file's, and the caps on what a wrong file
// can bring in, each told once in the log.
#include "peds/scenarios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/hash.h"
#include "game/slots.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;

std::wstring scenariosPath() { return util::dataDir() + L"scenarios.txt"; }

struct Scenarios : PedsTest {
    void SetUp() override {
        PedsTest::SetUp();
        scenarios::resetState();
    }
    void TearDown() override {
        DeleteFileW(scenariosPath().c_str());
        scenarios::resetState();
        PedsTest::TearDown();
    }
    int logsWith(const char* text) const {
        int count = 0;
        for (int at = sim_findLog(text, from); at >= 0; at = sim_findLog(text, at + 1)) ++count;
        return count;
    }
};

TEST_F(Scenarios, LinesGiveALabelAndAnId) {
    const struct Case {
        const char* line;
        bool taken;
        const char* label;
        uint32_t id;
    } cases[] = {
        {"# a comment", false, "", 0},
        {"", false, "", 0},
        {"   \t ", false, "", 0},
        {"Smoke|0x1A2B3C4D", true, "Smoke", 0x1A2B3C4D},
        {"Lean|0X00ff00AA", true, "Lean", 0x00FF00AA},
        {"WORLD_HUMAN_SMOKING", true, "WORLD_HUMAN_SMOKING", util::joaat("world_human_smoking")},
        {"Bare|0x", true, "Bare", util::joaat("0x")},
        {"0x", true, "0x", util::joaat("0x")},
        {"Huge|0x123456789", true, "Huge", 0xFFFFFFFF},
        {"Padded|0x00000000000000FF", true, "Padded", 0xFF},
        {"Cut|0x12G4", true, "Cut", 0x12},
        {"  Sit  |  world_human_sit  | extra", true, "Sit", util::joaat("world_human_sit")},
        {"  Wave  ", true, "Wave", util::joaat("Wave")},
        {"x1F", true, "x1F", util::joaat("x1f")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        scenarios::Scenario s{"untouched", 7};
        ASSERT_EQ(scenarios::parseLine(c.line, &s), c.taken);
        if (!c.taken) continue;
        EXPECT_EQ(s.label, c.label);
        EXPECT_EQ(s.id, c.id);
    }
}

// The file's lines in order (duplicates stay, CRLF and a byte-order mark handled), the addons' after.
TEST_F(Scenarios, TheFileComesFirstThenTheAddonsLines) {
    ASSERT_TRUE(util::writeFile(scenariosPath(), "\xEF\xBB\xBF# mine\r\nSmoke|0x10\r\n\r\nSmoke|0x10\r\nwave"));
    int asked = -1;
    game::slots().addonCatalogLines = [&](int kind) {
        asked = kind;
        return std::vector<std::string>{"Addon Dance|0x20"};
    };
    scenarios::load();
    game::slots().addonCatalogLines = {};
    EXPECT_EQ(asked, 2);
    std::vector<std::string> labels;
    std::vector<uint32_t> ids;
    for (const scenarios::Scenario& s : scenarios::list()) {
        labels.push_back(s.label);
        ids.push_back(s.id);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Smoke", "Smoke", "wave", "Addon Dance"}));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x10, 0x10, util::joaat("wave"), 0x20}));

    DeleteFileW(scenariosPath().c_str());
    scenarios::load();
    EXPECT_TRUE(scenarios::list().empty()) << "no file and no addon lines";
    EXPECT_EQ(logsWith("scenarios: "), 0);
}

// A file too big to be a list by hand: lines cut at 1,024 bytes, at most 5,000 scenarios, and only
// its first 1 MB read, each cap told once.
TEST_F(Scenarios, AWrongFileIsReadOnlyUpToTheCapsEachToldOnce) {
    const std::string longLabel(3000, 'L');
    std::string text = longLabel + "|0x1\n" + longLabel + "|0x2\n";
    for (int i = 0; i < 6000; ++i) text += "s" + std::to_string(i) + "\n";
    ASSERT_TRUE(util::writeFile(scenariosPath(), text));
    scenarios::load();
    const std::vector<scenarios::Scenario>& list = scenarios::list();
    ASSERT_EQ(list.size(), 5000u);
    EXPECT_EQ(list[0].label, std::string(1024, 'L')) << "the bar was beyond the cut: the cut line is a name";
    EXPECT_EQ(list[0].id, util::joaat(std::string(1024, 'L').c_str()));
    EXPECT_EQ(list.back().label, "s4997");
    EXPECT_EQ(logsWith("scenarios: 2 lines longer than 1024 bytes cut there"), 1);
    EXPECT_EQ(logsWith("scenarios: more than 5000 scenarios: the first 5000 are kept"), 1);
    EXPECT_EQ(logsWith("scenarios: scenarios.txt is larger than 1 MB"), 0);

    // The first 1 MB ends two bytes into the line after a long comment.
    ASSERT_TRUE(util::writeFile(scenariosPath(), std::string(1024 * 1024 - 3, '#') + "\nabcdef\n"));
    scenarios::load();
    ASSERT_EQ(scenarios::list().size(), 1u);
    EXPECT_EQ(scenarios::list()[0].label, "ab");
    EXPECT_EQ(logsWith("scenarios: scenarios.txt is larger than 1 MB: only its first 1 MB is read"), 1);

    // Within every cap nothing is said.
    ASSERT_TRUE(util::writeFile(scenariosPath(), std::string(1024, 'k') + "\n"));
    const int before = sim_logCount();
    scenarios::load();
    ASSERT_EQ(scenarios::list().size(), 1u);
    EXPECT_EQ(scenarios::list()[0].label.size(), 1024u);
    EXPECT_EQ(sim_findLog("scenarios: ", before), -1);
}

}  // namespace
