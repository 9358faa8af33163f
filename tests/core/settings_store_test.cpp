/*
 * Checks the settings store along the way a setting takes: text is put on disk, loaded into a
 * Settings, read or changed by key, saved, and the file's exact bytes compared. The list of pairs
 * is compared in order, since a key keeps its first place when a later line or set changes its
 * value. The tests of background saving keep the writer busy first, because they look at contents
 * that are queued but not yet on disk.
 */
#include "core/settings_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/locale_files.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kHeader = "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n";

// Overwrites what the path held, so one path serves a whole table of cases. It checks with EXPECT
// because an ASSERT needs a function that returns void.
util::Settings loaded(const std::wstring& path, const std::string& text) {
    scratch::put(path, text);
    util::Settings settings;
    EXPECT_TRUE(settings.load(path));
    return settings;
}

util::Settings holding(const std::string& key, const std::string& value) {
    util::Settings settings;
    settings.set(key, value);
    return settings;
}

// A key that starts with the words Quorvane settings loses them, repeatedly, as long as something
// is left after them: the doubled form before k gives k, while the doubled form alone keeps one
// copy as the key. The match is case-sensitive.
TEST(Settings, LoadReadsKeysAndValuesByTheLineRules) {
    const std::wstring path = scratch::folder(L"settings-lines") + L"settings.ini";
    // The first equals sign splits a line, so a=1=2 gives key a with the value 1=2. A # or ;
    // starts a comment only at the head of a line, after blanks, which is why k=v # stays keeps
    // its tail. For x=1, y=5, x=2 the last x overwrites the first where it stands, so x still
    // comes before y.
    const std::vector<std::pair<std::string, Pairs>> cases = {
        {"  menu_x  =  0.25  \n", {{"menu_x", "0.25"}}},
        {"\tmenu_x\t=\t0.25\t\n", {{"menu_x", "0.25"}}},
        {"a b = c d\n", {{"a b", "c d"}}},
        {"# x=1\n  # y=2\n; z=3\n\t;w=4\n[section]\n[k=v]\n\n   \n", {}},
        {"no equals sign\n", {}},
        {"a=1=2\n", {{"a", "1=2"}}},
        {"k=v # stays\n", {{"k", "v # stays"}}},
        {"k=\n", {{"k", ""}}},
        {"=v\n", {{"", "v"}}},
        {"Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}},
        {"Quorvane settingsmenu_x=0.25\n", {{"menu_x", "0.25"}}},
        {"Quorvane settings=1\n", {{"Quorvane settings", "1"}}},
        {"Quorvane settingsQuorvane settingsk=1\n", {{"k", "1"}}},
        {"Quorvane settingsQuorvane settings=1\n", {{"Quorvane settings", "1"}}},
        {"Quorvane settings k=1\n", {{" k", "1"}}},  // the rest is not trimmed again
        {"quorvane settingsk=1\n", {{"quorvane settingsk", "1"}}},
        {"x=1\ny=5\nx=2\n", {{"x", "2"}, {"y", "5"}}},
    };
    for (const auto& [text, pairs] : cases) EXPECT_EQ(loaded(path, text).pairs, pairs) << '"' << text << '"';
}

// The byte-order mark has to go before the first line is split, or the first key would be its
// three bytes plus menu_x. The last text ends in a lone carriage return, which must not stay on
// Dark.
TEST(Settings, ByteOrderMarkCrlfAndAMissingLastNewlineReadTheSame) {
    const std::wstring path = scratch::folder(L"settings-encodings") + L"state.ini";
    const Pairs expected = {{"menu_x", "0.25"}, {"theme", "Dark"}};
    for (const std::string text : {"menu_x=0.25\ntheme=Dark\n", "\xEF\xBB\xBFmenu_x=0.25\ntheme=Dark\n",
                                   "menu_x=0.25\r\ntheme=Dark\r\n", "\xEF\xBB\xBFmenu_x=0.25\r\ntheme=Dark",
                                   "menu_x=0.25\ntheme=Dark\r"})
        EXPECT_EQ(loaded(path, text).pairs, expected) << '"' << text << '"';
}

// Notepad's "Unicode": UTF-16 little-endian with its byte-order mark and CRLF. The store reads it
// and writes UTF-8 back, so a save never loses what the user typed.
TEST(Settings, Utf16FileReadsAndIsWrittenBackAsUtf8) {
    const std::wstring path = scratch::folder(L"settings-utf16") + L"settings.ini";
    const std::wstring text = L"# edited in Notepad\r\nplayer_name = José Álvarez\r\nmenu_x=0.25\r\n";
    std::string bytes = "\xFF\xFE";
    // Lays each character out low byte first, so é, 00E9, becomes E9 and then 00. A wchar_t is one
    // UTF-16 unit on Windows.
    for (const wchar_t c : text) bytes += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const util::Settings settings = loaded(path, bytes);
    EXPECT_EQ(settings.pairs, (Pairs{{"player_name", "José Álvarez"}, {"menu_x", "0.25"}}));
    ASSERT_TRUE(settings.save(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "player_name=José Álvarez\nmenu_x=0.25\n");
}

TEST(Settings, JunkLinesAreSkippedAndHugeValuesSurvive) {
    const std::wstring path = scratch::folder(L"settings-junk") + L"settings.ini";
    const std::string huge(50000, 'v');
    // FF FE stands on the second line here, not at the start of the file, so it must not switch
    // the reader to UTF-16. The row of four equals signs splits at its first, which gives an empty
    // key. The length 10 is passed because a plain literal would end at the zero byte.
    const std::string text = std::string("\x01\x02\x7F\n\xFF\xFE garbage\n====\n") + "big=" + huge + "\n" +
                             std::string("nul\0key=1\n", 10) + "\f=\v\n";
    const util::Settings settings = loaded(path, text);
    const Pairs expected = {{"", "==="}, {"big", huge}, {std::string("nul\0key", 7), "1"}, {"\f", "\v"}};
    EXPECT_EQ(settings.pairs, expected);
    ASSERT_TRUE(settings.save(path, nullptr));
    util::Settings again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.pairs, expected);
}

// The answer tells whether a file could be read, not whether it held keys. The stale pair shows
// that load clears the store on failure as well as on success.
TEST(Settings, LoadAnswersFalseWithAnEmptyStoreWithoutAFile) {
    const std::wstring folder = scratch::folder(L"settings-missing");
    CreateDirectoryW((folder + L"folder.ini").c_str(), nullptr);
    scratch::put(folder + L"empty.ini", "");
    scratch::put(folder + L"comments.ini", "# only\n");
    for (const wchar_t* name : {L"missing.ini", L"folder.ini", L"no such folder\\settings.ini"}) {
        util::Settings settings = holding("stale", "1");
        EXPECT_FALSE(settings.load(folder + name));
        EXPECT_TRUE(settings.pairs.empty());
    }
    for (const wchar_t* name : {L"empty.ini", L"comments.ini"}) {
        util::Settings settings = holding("stale", "1");
        EXPECT_TRUE(settings.load(folder + name));
        EXPECT_TRUE(settings.pairs.empty());
    }
}

TEST(Settings, GetGivesTheValueOrTheDefault) {
    util::Settings settings = holding("name", "Lucia");
    settings.set("blank", "");
    EXPECT_EQ(settings.get("name", "x"), "Lucia");
    EXPECT_EQ(settings.get("Name", "x"), "x");
    EXPECT_EQ(settings.get("blank", "x"), "");
    EXPECT_EQ(settings.get("missing", "x"), "x");
}

TEST(Settings, GetIntReadsDecimalHexAndOctal) {
    // The prefix picks the base, so 0x10 is 16 and 010 is 8. Reading stops at the first character
    // that doesn't fit: 3.9 gives 3. The default -1 is no case's real value, so it can only mean
    // that no number was read.
    const std::vector<std::pair<std::string, int>> cases = {
        {"42", 42},     {"-7", -7},   {"+7", 7},         {"0", 0},   {"0x10", 16}, {"0X1f", 31},
        {"010", 8},     {"12abc", 12}, {"3.9", 3},       {"abc", -1}, {"", -1},     {"-", -1},
        {"x12", -1},    {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(holding("k", value).getInt("k", -1), expected) << '"' << value << '"';
    EXPECT_EQ(util::Settings{}.getInt("k", 5), 5);
}

TEST(Settings, GetFloatRefusesInfinityAndNotANumber) {
    // 1e99 is refused along with the spelled-out infinities because it lies beyond a float's
    // largest value, about 3.4e38, and would turn into infinity.
    const std::vector<std::pair<std::string, float>> cases = {
        {"0.25", 0.25f}, {"-1.5", -1.5f}, {"2", 2.0f},  {"1.5x", 1.5f},  {"1e3", 1000.0f},
        {"inf", -9.0f},  {"-inf", -9.0f}, {"INF", -9.0f}, {"infinity", -9.0f}, {"nan", -9.0f},
        {"1e99", -9.0f}, {"abc", -9.0f},  {"", -9.0f},  {".", -9.0f},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(holding("k", value).getFloat("k", -9.0f), expected) << '"' << value << '"';
    EXPECT_EQ(util::Settings{}.getFloat("k", 0.5f), 0.5f);
}

// A known key changes where it stands and a new one goes to the end. Floats are stored with four
// decimals, so a third becomes 0.3333 and loses the rest.
TEST(Settings, SetReplacesInPlaceAndTypedSettersFormat) {
    util::Settings settings;
    settings.set("a", "1");
    settings.setFloat("menu_x", 0.25f);
    settings.setInt("count", -42);
    settings.set("a", "2");
    settings.setFloat("third", 1.0f / 3.0f);
    settings.setFloat("menu_x", -1.5f);
    settings.setInt("low", INT_MIN);
    EXPECT_EQ(settings.pairs, (Pairs{{"a", "2"}, {"menu_x", "-1.5000"}, {"count", "-42"}, {"third", "0.3333"},
                                     {"low", "-2147483648"}}));
    settings.setFloat("menu_x", 0.25f);
    EXPECT_EQ(settings.get("menu_x", ""), "0.2500");
}

using SettingsTranslated = locale_files::Fixture;

// Values are written for the next load to read, so a language that rewrites number formats for
// the screen must not reach them.
TEST_F(SettingsTranslated, TypedSettersWriteNumbersThatReadBack) {
    const std::wstring path = scratch::folder(L"settings-translated") + L"settings.ini";
    write(L"en-US.ini", locale_files::line("%d", "%d") + locale_files::line("%.4f", "%.4f"));
    write(L"de-DE.ini", locale_files::line("%d", "x%d") + locale_files::line("%.4f", "x%.4f"));
    ASSERT_TRUE(i18n::load("de-DE"));
    // Proves that the language really rewrites both formats; without these two checks the test
    // would also pass with a locale that never applied.
    ASSERT_EQ(util::format("%d", 5), "x5");
    ASSERT_EQ(util::format("%.4f", 0.5), "x0.5000");
    util::Settings settings;
    settings.setInt("accent", 5);
    settings.setFloat("menu_x", 0.25f);
    ASSERT_TRUE(settings.save(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "accent=5\nmenu_x=0.2500\n");
    util::Settings again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.getInt("accent", 0), 5);
    EXPECT_EQ(again.getFloat("menu_x", 0.0f), 0.25f);
}

// The list can be changed from outside, so get and set may not trust a position found earlier.
// Once b is erased, d moves from index 3 to 2, and a remembered 3 would lie past the end.
TEST(Settings, PairsRemovedFromTheListDirectlyLeaveGetAndSetRight) {
    util::Settings settings;
    for (const char* key : {"a", "b", "c", "d"}) settings.set(key, key);
    std::erase_if(settings.pairs, [](const auto& pair) { return pair.first == "b"; });
    EXPECT_EQ(settings.get("b", "gone"), "gone");
    EXPECT_EQ(settings.get("d", ""), "d");
    settings.set("d", "4");
    settings.set("b", "2");
    settings.set("a", "1");
    EXPECT_EQ(settings.pairs, (Pairs{{"a", "1"}, {"c", "c"}, {"d", "4"}, {"b", "2"}}));
    std::erase_if(settings.pairs, [](const auto& pair) { return pair.first != "b"; });
    settings.set("c", "3");
    EXPECT_EQ(settings.pairs, (Pairs{{"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(settings.get("a", "gone"), "gone");
}

TEST(Settings, NoKeyOrValueCanAddKeysToTheFile) {
    const std::wstring path = scratch::folder(L"settings-inject") + L"settings.ini";
    util::Settings settings;
    // These keys could not be read back as themselves: a=b=1 would load as key a with the value
    // b=1. Set drops the whole pair and stores no altered key.
    for (const char* key : {"a=b", "a\nb", "a\rb", "line\n"}) settings.set(key, "1");
    EXPECT_TRUE(settings.pairs.empty());
    settings.set("name", "Jason\nmenu_x=9\r\n[x]");
    // Each carriage return or newline becomes one blank, hence two of them after the 9. Left as it
    // came, the value would load menu_x=9 as a setting of its own.
    EXPECT_EQ(settings.get("name", ""), "Jason menu_x=9  [x]");
    ASSERT_TRUE(settings.save(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "name=Jason menu_x=9  [x]\n");
    util::Settings again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.pairs, (Pairs{{"name", "Jason menu_x=9  [x]"}}));
}

TEST(Settings, SaveWritesTheHeaderThenOnePairPerLineInStoreOrder) {
    const std::wstring path = scratch::folder(L"settings-save") + L"settings.ini";
    const util::Settings settings = loaded(path, "# old header\nx=1\n\ny = 5\nx=2\n");
    ASSERT_TRUE(settings.save(path, kHeader));
    EXPECT_EQ(scratch::onDisk(path), std::string(kHeader) + "x=2\ny=5\n");
    ASSERT_TRUE(settings.save(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "x=2\ny=5\n");
    ASSERT_TRUE(util::Settings{}.save(path, ""));
    EXPECT_EQ(scratch::onDisk(path), "");
}

// Save adds the newline the header lacks. Without it the first pair would run on from the header
// and be part of a comment at the next load.
TEST(Settings, HeaderWithoutItsLastNewlineNeverSwallowsTheFirstKey) {
    const std::wstring path = scratch::folder(L"settings-header") + L"state.ini";
    const util::Settings settings = holding("away", "1");
    ASSERT_TRUE(settings.save(path, "# Quorvane runtime state"));
    EXPECT_EQ(scratch::onDisk(path), "# Quorvane runtime state\naway=1\n");
    util::Settings again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.get("away", ""), "1");
}

TEST(Settings, FailedSaveAnswersFalseAndKeepsTheOldFile) {
    const std::wstring path = scratch::folder(L"settings-fail") + L"settings.ini";
    scratch::put(path, "menu_x=0.1\n");
    // A folder standing at the .tmp name makes the save fail before it touches the real file,
    // which must still hold its old text.
    CreateDirectoryW((path + L".tmp").c_str(), nullptr);
    EXPECT_FALSE(holding("menu_x", "0.9").save(path, kHeader));
    EXPECT_EQ(scratch::onDisk(path), "menu_x=0.1\n");
}

// Loaded while another program held it, the store is empty: saving it, at once or in the background,
// would put the few keys set since in place of every key the user had.
TEST(Settings, AFileThatCouldntBeReadIsNeverReplacedBySaveOrSaveAsync) {
    const std::wstring path = scratch::folder(L"settings-unreadable") + L"settings.ini";
    scratch::put(path, "menu_x=0.1\ntheme=Dark\n");
    const HANDLE held = scratch::holdUnreadable(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    util::Settings settings;
    EXPECT_FALSE(settings.load(path));
    // Released before the saves, so that they are refused for what the store remembers of the
    // failed load and not because the file is still held.
    CloseHandle(held);
    EXPECT_TRUE(settings.unreadable);
    EXPECT_TRUE(settings.pairs.empty());
    settings.set("menu_x", "0.9");
    const int from = sim_notificationCount();
    EXPECT_FALSE(settings.save(path, kHeader));
    settings.saveAsync(path, kHeader);
    EXPECT_FALSE(util::pendingContents(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "menu_x=0.1\ntheme=Dark\n");
    int refusals = 0;
    for (int i = from; i < sim_notificationCount(); ++i)
        refusals += std::string(sim_notification(i)) ==
                    "Couldn't save settings.ini: the file is there but can't be read, so it was left as it is";
    EXPECT_EQ(refusals, 2);
    ASSERT_TRUE(settings.load(path));
    EXPECT_FALSE(settings.unreadable);
    settings.set("menu_x", "0.9");
    ASSERT_TRUE(settings.save(path, nullptr));
    EXPECT_EQ(scratch::onDisk(path), "menu_x=0.9\ntheme=Dark\n");
}

TEST(Settings, SaveAsyncReadsBackAtOnceBeforeTheDiskHasIt) {
    const std::wstring folder = scratch::folder(L"settings-async");
    const std::wstring path = folder + L"settings.ini";
    // With the writer busy the queued save can't reach the disk, which leaves time to load while
    // it is pending.
    const std::wstring busy = scratch::occupyWriter(folder);
    util::Settings settings = holding("menu_x", "0.25");
    settings.setInt("hotkey", 115);
    settings.saveAsync(path, kHeader);
    util::Settings back;
    EXPECT_TRUE(back.load(path));
    // Has to come before the release: it shows that the load above got its text from the queue.
    EXPECT_FALSE(scratch::onDiskExists(path));
    EXPECT_EQ(back.pairs, settings.pairs);
    EXPECT_TRUE(scratch::release(busy));
    ASSERT_TRUE(scratch::waitUntilWritten(path));
    EXPECT_EQ(scratch::onDisk(path), std::string(kHeader) + "menu_x=0.25\nhotkey=115\n");
}

TEST(Settings, SaveDropsAnOlderQueuedSaveSoItNeverLandsLast) {
    const std::wstring folder = scratch::folder(L"settings-order");
    const std::wstring path = folder + L"settings.ini";
    const std::wstring busy = scratch::occupyWriter(folder);
    // Waits in the queue while the next save goes straight to disk. If it stayed queued, the
    // release would let 0.1 overwrite 0.9.
    holding("menu_x", "0.1").saveAsync(path, kHeader);
    ASSERT_TRUE(holding("menu_x", "0.9").save(path, kHeader));
    EXPECT_TRUE(scratch::release(busy));
    // A later write used as a marker: with it on disk, the writer is past the older save, so the
    // checks below don't look too early.
    util::writeFileAsync(folder + L"z last.txt", "x");
    ASSERT_TRUE(scratch::waitUntilWritten(folder + L"z last.txt"));
    util::Settings back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.get("menu_x", ""), "0.9");
    EXPECT_EQ(scratch::onDisk(path), std::string(kHeader) + "menu_x=0.9\n");
}

}  // namespace
