/*
 * Checks how texts get their keys, which printf conversions are recognised, the language table,
 * and what loading a language does to the lookups. The loaded language is state shared by the
 * calls: a load decides what a later translate, translateName or util::format returns. The fixture
 * tests therefore write their small locale files first, load a code next and ask for texts last.
 * Log lines and notifications are looked for from a count taken just before the call under test,
 * because the sim keeps the earlier ones.
 */
#include "core/i18n.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "sim.h"
#include "support/locale_files.h"
#include "support/session.h"

namespace {

// Counts the log lines holding the text, from index `from` on. Each search starts one past the
// last hit, so a line counts once however often it holds the text; a negative index from the sim
// ends the loop.
int logLinesSince(int from, const char* text) {
    int count = 0;
    for (int at = sim_findLog(text, from); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

using I18nFiles = locale_files::Fixture;
using locale_files::line;

// A key is "text." and the hash as sixteen upper-case hex digits. Leading zeros stay, as the
// 0AC2... key of the two-byte "ä" shows, and the empty text gets the hash's start value because no
// byte is mixed in.
TEST(I18n, TextKeysAreFnv1a64OfTheUtf8Bytes) {
    EXPECT_EQ(i18n::textKey(""), "text.CBF29CE484222325");
    EXPECT_EQ(i18n::textKey("a"), "text.AF63DC4C8601EC8C");
    EXPECT_EQ(i18n::textKey("foobar"), "text.85944171F73967E8");
    EXPECT_EQ(i18n::textKey("ä"), "text.0AC21207B7181582");
}

// The two functions answer separately: the list holds the conversions that could be read, and the
// flag turns false as soon as one '%' can't be. So "%s at 100%" still lists "%s" but isn't
// recognised.
TEST(I18n, ConversionsAndWhatTheyRecognise) {
    struct Case {
        const char* text;
        std::vector<std::string> list;
        bool recognised;
    };
    // A '%' inside a broken conversion starts a new one: "%5%d" lists "%d" only. "%%%" is read
    // from the left, so the first two make a pair and the third is left over.
    const Case cases[] = {
        {"plain", {}, true},
        {"%5.2f %-10s %08X", {"%5.2f", "%-10s", "%08X"}, true},
        {"%lld %zu %llX %lu %+d %#x", {"%lld", "%zu", "%llX", "%lu", "%+d", "%#x"}, true},
        {"%s and %d", {"%s", "%d"}, true},
        {"100%% of %s", {"%%", "%s"}, true},
        {"%p", {}, false},
        {"%hd", {}, false},
        {"%*d", {}, false},
        {"% s", {}, false},
        {"%.*s", {}, false},
        {"%n", {}, false},
        {"%lln", {}, false},
        {"%.f", {}, false},
        {"%s at 100%", {"%s"}, false},
        {"%%%", {"%%"}, false},
        {"%5%d", {"%d"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(i18n::conversions(c.text), c.list) << c.text;
        EXPECT_EQ(i18n::conversionsRecognised(c.text), c.recognised) << c.text;
    }
}

// Names and codes share one order, so an index from either side must mean the same language in
// both. A language added in the middle would shift the indexes after it.
TEST(I18n, LanguageTable) {
    const std::vector<std::string> names = {"English (US)", "简体中文", "Français", "Deutsch",
                                            "Español (Latinoamérica)", "Português (Brasil)", "Русский", "Türkçe"};
    EXPECT_EQ(i18n::languageNames(), names);
    const char* codes[] = {"en-US", "zh-CN", "fr-FR", "de-DE", "es-MX", "pt-BR", "ru-RU", "tr-TR"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(i18n::languageCodeAt(i), codes[i]);
        EXPECT_EQ(i18n::languageIndex(codes[i]), i);
    }
    // Both sides of the range 0 to 7 fall back to English instead of reading outside the table.
    EXPECT_STREQ(i18n::languageCodeAt(-1), "en-US");
    EXPECT_STREQ(i18n::languageCodeAt(8), "en-US");
    // Codes match exactly, with case and region. The 0 returned here is also the index of en-US,
    // so the index alone doesn't tell an unknown code from English.
    for (const char* unknown : {"", "xx-XX", "DE-de", "de"}) EXPECT_EQ(i18n::languageIndex(unknown), 0) << unknown;
}

// Loads nothing itself, so it needs English to be in effect when it starts.
TEST(I18n, EnglishUntilALanguageIsLoaded) {
    EXPECT_EQ(i18n::languageCode(), "en-US");
    EXPECT_EQ(i18n::translate(""), "");
    EXPECT_EQ(i18n::translate("Busy: %s is still running"), "Busy: %s is still running");
    const char* english = "All Quorvane effects off";
    // Both sides are char pointers, so this compares addresses: in English the caller's own format
    // comes back, not a copy. Null gives an empty string, never null.
    EXPECT_EQ(i18n::translateFormat(english), english);
    EXPECT_STREQ(i18n::translateFormat(nullptr), "");
    EXPECT_EQ(i18n::translateName("vehicle", "adder", "Adder"), "Adder");
    EXPECT_STREQ(i18n::pluralSuffix(1), "");
    EXPECT_STREQ(i18n::pluralSuffix(0), "s");
    EXPECT_STREQ(i18n::pluralSuffix(2), "s");
}

// An unknown code reports false while an empty one counts as English and reports true; the
// language is en-US after both. No "i18n: " line may appear, not even for the explicit en-US.
TEST(I18n, UnknownCodeFallsBackToEnglishAndReadsNothing) {
    const int before = sim_logCount();
    EXPECT_FALSE(i18n::load("xx-XX"));
    EXPECT_EQ(i18n::languageCode(), "en-US");
    EXPECT_TRUE(i18n::load(""));
    EXPECT_EQ(i18n::languageCode(), "en-US");
    EXPECT_TRUE(i18n::load("en-US"));
    EXPECT_EQ(logLinesSince(before, "i18n: "), 0);
}

TEST_F(I18nFiles, ReadFileKeepsValuesAsWrittenAndTheLaterDuplicate) {
    write(L"sample.ini",
          "\xEF\xBB\xBF# comment\r\n"
          "  ; comment\r\n"
          "[section]\n"
          "no equals sign\n"
          " = empty key\n"
          "  key.a  =  padded value  \r\n"
          "key.b=first\n"
          "key.b=second=with equals\n"
          "key.c=\n");
    // Spaces around a key are trimmed but those of the value stay, while the carriage return goes.
    // The split is at the first '=', so "key.b=second=with equals" keeps its second one. An empty
    // value is still an entry; an empty key isn't.
    const i18n::Texts expected = {{"key.a", "  padded value  "}, {"key.b", "second=with equals"}, {"key.c", ""}};
    EXPECT_EQ(i18n::readFile(L"sample.ini"), expected);
    EXPECT_TRUE(i18n::readFile(L"missing.ini").empty());
}

// Loads one French file made from the table and checks each row's fate. A translation with
// conversions must list the same ones in the same order as the English, since the arguments are
// passed in the order the code gives them. "%d places : %s" would read a string pointer as a
// number, so the English stays.
TEST_F(I18nFiles, TranslatedFormatsAreTakenOnlyWithTheEnglishConversions) {
    struct Case {
        const char* english;
        const char* reference;  // the reference's text under the English key; null: no such key
        const char* translation;
        bool taken;
    };
    // Equality is by spelling, so "%i" doesn't pass for "%d". A translation without any '%' is
    // taken even where the English has conversions, as in "Échec de l'apparition", because printf
    // ignores surplus arguments. "%%" counts as a conversion too, so "100%%" needs a reference.
    const Case cases[] = {
        {"Teleported", "Teleported", " Téléporté", true},
        {"Busy: %s is still running", "Busy: %s is still running", "Occupé : %s tourne encore", true},
        {"Volume %d%%", "Volume %d%%", "Volume %d %%", true},
        {"%s has %d seats", "%s has %d seats", "%d places : %s", false},
        {"Spawned %s with %d seats", "Spawned %s with %d seats", "%s créé avec %i places", false},
        {"Couldn't spawn %s (RiriVode.log)", "Couldn't spawn %s (RiriVode.log)", "Échec de l'apparition", true},
        {"Done", "Done", "Fait %s", false},
        {"Saved %d outfits", "Saved %d outfits", "%d tenues%n", false},
        {"No reference, plain", nullptr, "Sans référence", true},
        {"No reference, percent n", nullptr, "%n", false},
        {"No reference, %s", nullptr, "%s", false},
        {"No reference, %%", nullptr, "100%%", false},
        // Conversions that match the English but with a '%' the formatter would read anyway.
        {"Loaded %s (blank flag)", "Loaded %s (blank flag)", "%s chargé % s", false},
        {"Loaded %s (star width)", "Loaded %s (star width)", "%s chargé %*d", false},
        {"Loaded %s (pointer)", "Loaded %s (pointer)", "%s chargé %p", false},
        {"Loaded %s (star precision)", "Loaded %s (star precision)", "%s chargé %.*s", false},
        {"Loaded %s (short)", "Loaded %s (short)", "%s chargé %hd", false},
        {"Loaded %s (trailing)", "Loaded %s (trailing)", "%s chargé 100%", false},
        // A reference that isn't the code's English can't vouch for a translation.
        {"Hit %d times", "Hit %s times", "Touché %s fois", false},
        {"Hit %d enemies", "Hit %d enemies!", "%d ennemis touchés", false},
        {"Address %p of %s", "Address %p of %s", "%s", false},
        {"Address %p at %s", "Address %p at %s", "Adresse inconnue", true},
    };
    std::string reference = "# reference\n";
    std::string french;
    int dropped = 0;
    for (const Case& c : cases) {
        // A row without a reference is left out of en-US.ini altogether, which is a different case
        // from a reference whose text differs.
        if (c.reference) reference += line(c.english, c.reference);
        french += line(c.english, c.translation);
        if (!c.taken) ++dropped;
    }
    write(L"en-US.ini", reference);
    write(L"fr-FR.ini", french);
    const int before = sim_logCount();
    ASSERT_TRUE(i18n::load("fr-FR"));
    EXPECT_EQ(i18n::languageCode(), "fr-FR");
    // A dropped entry shows the English passed in, so a bad line in a locale file costs only its
    // own text.
    for (const Case& c : cases)
        EXPECT_EQ(i18n::translate(c.english), c.taken ? c.translation : c.english) << c.english;

    const std::string loaded = "i18n: fr-FR loaded, " + std::to_string(std::size(cases) - dropped) + " entries (" +
                               std::to_string(dropped) + " dropped for a format mismatch)";
    EXPECT_GE(sim_findLog(("[Quorvane] " + loaded).c_str(), before), 0) << loaded;
    // The table drops sixteen rows, but just five get a line of their own; the summary line above
    // carries the full count, here 6 entries and 16 dropped.
    EXPECT_EQ(logLinesSince(before, ": its format doesn't match the English; English is shown"), 5);
    const int first = sim_findLog("its format doesn't match", before);
    ASSERT_GE(first, 0);
    // rfind at position 0 is a starts-with test: the line must name the language and the text's
    // key, by which the entry can be found in the file.
    EXPECT_EQ(std::string(sim_logLine(first)).rfind("[Quorvane] i18n: fr-FR text.", 0), 0u) << sim_logLine(first);
}

TEST_F(I18nFiles, MissingFilesLeavePlainTextsOnly) {
    remove(L"en-US.ini");
    remove(L"de-DE.ini");
    int before = sim_logCount();
    // A missing language file isn't a failed load: the code changes and the table is simply empty.
    ASSERT_TRUE(i18n::load("de-DE"));
    EXPECT_EQ(i18n::languageCode(), "de-DE");
    EXPECT_GE(sim_findLog("[Quorvane] i18n: de-DE loaded, 0 entries (0 dropped for a format mismatch)", before), 0);
    EXPECT_EQ(i18n::translate("Teleported"), "Teleported");
    // The English "s" goes with the language, not with the table, so it is gone even with no entry
    // loaded.
    EXPECT_STREQ(i18n::pluralSuffix(2), "");

    // Without the reference only texts without conversions can be trusted.
    write(L"de-DE.ini", line("Teleported", "Teleportiert") + line("Busy: %s is still running", "Beschäftigt: %s"));
    before = sim_logCount();
    ASSERT_TRUE(i18n::load("de-DE"));
    EXPECT_EQ(i18n::translate("Teleported"), "Teleportiert");
    EXPECT_EQ(i18n::translate("Busy: %s is still running"), "Busy: %s is still running");
    // "Beschäftigt: %s" has the right conversion but no reference to be compared with, so it is
    // the one dropped.
    EXPECT_GE(sim_findLog("i18n: de-DE loaded, 1 entries (1 dropped for a format mismatch)", before), 0);
}

// French must show first, or the later checks would pass on a table that was never filled. The
// unknown code after it mustn't bring the old entries back.
TEST_F(I18nFiles, EnglishAgainEmptiesTheTable) {
    write(L"fr-FR.ini", line("Teleported", "Téléporté"));
    ASSERT_TRUE(i18n::load("fr-FR"));
    ASSERT_EQ(i18n::translate("Teleported"), "Téléporté");
    const int before = sim_logCount();
    ASSERT_TRUE(i18n::load("en-US"));
    EXPECT_EQ(i18n::translate("Teleported"), "Teleported");
    EXPECT_FALSE(i18n::load("xx-XX"));
    EXPECT_EQ(i18n::translate("Teleported"), "Teleported");
    EXPECT_EQ(logLinesSince(before, "i18n: "), 0);
}

// The key is "name.", the kind, a dot and the id; a null kind stands for "text". Numeric ids are
// written as 0X and eight upper-case hex digits, so 0xAB is looked up as 0X000000AB. A miss gives
// the caller's fallback.
TEST_F(I18nFiles, NamesAreLookedUpByKindAndId) {
    write(L"fr-FR.ini",
          "name.vehicle.adder=Adder (FR)\n"
          "name.text.door=Porte\n"
          "name.weapon.0X1B06D571=Pistolet\n"
          "name.weapon.0X000000AB=Couteau\n");
    ASSERT_TRUE(i18n::load("fr-FR"));
    EXPECT_EQ(i18n::translateName("vehicle", "adder", "Adder"), "Adder (FR)");
    EXPECT_EQ(i18n::translateName(nullptr, "door", "Door"), "Porte");
    // The door is filed under "text" only, and a lookup under another kind doesn't fall back to
    // it.
    EXPECT_EQ(i18n::translateName("vehicle", "door", "Door"), "Door");
    EXPECT_EQ(i18n::translateIdName("weapon", 0x1B06D571u, "Pistol"), "Pistolet");
    EXPECT_EQ(i18n::translateIdName("weapon", 0xABu, "Knife"), "Couteau");
    EXPECT_EQ(i18n::translateIdName("weapon", 0xACu, "Axe"), "Axe");
    EXPECT_EQ(i18n::lookup("name.text.door", "x"), "Porte");
    EXPECT_EQ(i18n::lookup("name.text.window", "x"), "x");
}

TEST_F(I18nFiles, UpperCaseFollowsTheLanguage) {
    struct Case {
        const char* code;
        const char* translation;  // null: English, nothing loaded
        const char* upper;
    };
    // Turkish turns "i" into the dotted "İ", which a case mapping blind to the language would
    // miss. English raises ASCII letters only, so the "é" of "CAFé" stays small.
    const Case cases[] = {
        {"de-DE", "Fahrzeug ändern", "FAHRZEUG ÄNDERN"},
        {"tr-TR", "istasyon", "İSTASYON"},
        {"ru-RU", "машина", "МАШИНА"},
        {"fr-FR", "été", "ÉTÉ"},
        {"zh-CN", "车辆 car", "车辆 CAR"},
        {"en-US", nullptr, "CAFé"},
    };
    for (const Case& c : cases) {
        if (c.translation) write(util::toWide(c.code) + L".ini", line("Café", c.translation));
        ASSERT_TRUE(i18n::load(c.code));
        EXPECT_EQ(i18n::translateUpper("Café"), c.upper) << c.code;
        EXPECT_EQ(i18n::translateUpper(""), "") << c.code;
    }
}

TEST_F(I18nFiles, FormattedTextsAndNotificationsUseTheTranslation) {
    write(L"en-US.ini", line("Busy: %s is still running", "Busy: %s is still running"));
    write(L"fr-FR.ini", line("Busy: %s is still running", "Occupé : %s tourne encore"));
    ASSERT_TRUE(i18n::load("fr-FR"));
    // The format is translated before the arguments go in, so "Dressing" itself stays as passed.
    EXPECT_EQ(util::format("Busy: %s is still running", "Dressing"), "Occupé : Dressing tourne encore");

    // The count before the call is the index the next notification or log line will get.
    const int shown = sim_notificationCount();
    const int logged = sim_logCount();
    util::notify("Busy: %s is still running", "Dressing");
    ASSERT_EQ(sim_notificationCount(), shown + 1);
    EXPECT_STREQ(sim_notification(shown), "Occupé : Dressing tourne encore");
    ASSERT_EQ(sim_logCount(), logged + 1);
    EXPECT_STREQ(sim_logLine(logged), "[Quorvane] Occupé : Dressing tourne encore");

    // Log lines stay English.
    util::log("jobs: Busy: %s is still running", "Dressing");
    EXPECT_STREQ(sim_logLine(sim_logCount() - 1), "[Quorvane] jobs: Busy: Dressing is still running");
}

}  // namespace
