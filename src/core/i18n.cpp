#include "core/i18n.h"

#include <windows.h>

#include <cstdio>

#include "core/files.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text.h"

namespace {

struct Language {
    const char* code;
    const char* ownName;
};

// In the Language list's order: the Settings page's list row picks a language by its index.
constexpr Language kLanguages[] = {
    {"en-US", "English (US)"},
    {"zh-CN", "简体中文"},
    {"fr-FR", "Français"},
    {"de-DE", "Deutsch"},
    {"es-MX", "Español (Latinoamérica)"},
    {"pt-BR", "Português (Brasil)"},
    {"ru-RU", "Русский"},
    {"tr-TR", "Türkçe"},
};
constexpr int kLanguageCount = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);

constexpr const char* kEnglish = "en-US";
constexpr const wchar_t* kReferenceFile = L"en-US.ini";
constexpr std::string_view kConversionLetters = "diuoxXfFeEgGcs";
constexpr std::string_view kFlags = "-+#0";
constexpr std::string_view kTextKeyPrefix = "text.";
constexpr size_t kKeyDigits = 16;
constexpr int kLoggedDrops = 5;
constexpr DWORD kUpperCaseFlags = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;

// Written only by load, at start-up on the UI script before other threads translate. load("en-US")
// gives it back as it was at start-up, so the module needs no reset of its own.
struct State {
    std::string currentCode = kEnglish;
    i18n::Texts table;
};
State state;

// "text." and the hash's hex digits; looked up as a view, so no terminator.
using KeyBuffer = char[kTextKeyPrefix.size() + kKeyDigits];

// "text.%016llX" written by hand: the formatter costs more than the hash and the lookup together,
// and every shown text passes through here.
std::string_view makeTextKey(std::string_view english, KeyBuffer& key) {
    constexpr const char* kHex = "0123456789ABCDEF";
    kTextKeyPrefix.copy(key, kTextKeyPrefix.size());
    uint64_t hash = util::fnv1a64(english);
    for (size_t i = sizeof key; i > kTextKeyPrefix.size(); --i, hash >>= 4) key[i - 1] = kHex[hash & 0xF];
    return std::string_view(key, sizeof key);
}

const std::string* find(std::string_view key) {
    const auto found = state.table.find(key);
    return found == state.table.end() ? nullptr : &found->second;
}

const std::string* findText(std::string_view english) {
    if (state.table.empty() || english.empty()) return nullptr;
    KeyBuffer key;
    return find(makeTextKey(english, key));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isConversionLetter(std::string_view text, size_t at) {
    return at < text.size() && kConversionLetters.find(text[at]) != std::string_view::npos;
}

// The length of the conversion that starts with the '%' at `at`, 0 when that '%' starts none:
// flags, width, a precision only with digits, then "ll", "l" or "z" only before a letter.
size_t conversionLength(std::string_view text, size_t at) {
    size_t i = at + 1;
    while (i < text.size() && kFlags.find(text[i]) != std::string_view::npos) ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    if (text.substr(i, 2) == "ll" && isConversionLetter(text, i + 2))
        i += 2;
    else if (i < text.size() && (text[i] == 'l' || text[i] == 'z') && isConversionLetter(text, i + 1))
        ++i;
    return isConversionLetter(text, i) ? i + 1 - at : 0;
}

// Walks the text's '%' signs, adding each "%%" and conversion to `list` when it is given; answers
// whether every '%' was one of them.
bool walkConversions(std::string_view text, std::vector<std::string>* list) {
    bool recognised = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        const size_t length = i + 1 < text.size() && text[i + 1] == '%' ? 2 : conversionLength(text, i);
        if (length == 0) {
            recognised = false;
            continue;
        }
        if (list) list->emplace_back(text.substr(i, length));
        i += length - 1;
    }
    return recognised;
}

// The English a translated format is checked against, or null when there is none to trust. The
// reference file is outside input like the translations: an English text that doesn't hash to its
// key isn't the text the code passes, and one with a '%' we don't recognise doesn't tell us which
// arguments the code passes, so neither may vouch for a translation's conversions.
const std::string* trustedEnglish(const i18n::Texts& reference, const std::string& key) {
    const auto found = reference.find(key);
    if (found == reference.end()) return nullptr;
    const std::string& english = found->second;
    if (key.starts_with(kTextKeyPrefix) && i18n::textKey(english) != key) return nullptr;
    if (!i18n::conversionsRecognised(english)) return nullptr;
    return &english;
}

// A translated format may only read the arguments the English reads, in the same order, so the
// formatter never reads one that wasn't passed. Any '%' we don't recognise (%n among them, which
// would write through an argument) fails the text outright.
bool formatMatches(const i18n::Texts& reference, const std::string& key, const std::string& text) {
    if (!i18n::conversionsRecognised(text)) return false;
    const std::vector<std::string> own = i18n::conversions(text);
    const std::string* english = trustedEnglish(reference, key);
    return english ? own == i18n::conversions(*english) : own.empty();
}

void fillTable(const std::string& code) {
    const i18n::Texts reference = i18n::readFile(kReferenceFile);
    const i18n::Texts texts = i18n::readFile(util::toWide(code) + L".ini");
    int dropped = 0;
    for (const auto& [key, text] : texts) {
        if (text.find('%') == std::string::npos || formatMatches(reference, key, text)) {
            state.table.emplace(key, text);
            continue;
        }
        if (++dropped <= kLoggedDrops)
            util::log("i18n: %s %s: its format doesn't match the English; English is shown", code.c_str(),
                      key.c_str());
    }
    util::log("i18n: %s loaded, %zu entries (%d dropped for a format mismatch)", code.c_str(), state.table.size(),
              dropped);
}

int findLanguage(std::string_view code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kLanguages[i].code) return i;
    return -1;
}

}  // namespace

namespace i18n {

bool load(const std::string& language) {
    const bool known = language.empty() || findLanguage(language) >= 0;
    const std::string code = known && !language.empty() ? language : kEnglish;
    state.table.clear();
    if (code != kEnglish) fillTable(code);
    state.currentCode = code;
    return known;
}

std::string translate(std::string_view english) {
    const std::string* found = findText(english);
    return found ? *found : std::string(english);
}

const char* translateFormat(const char* english) {
    if (!english) return "";
    const std::string* found = findText(english);
    return found ? found->c_str() : english;
}

std::string translateName(const char* kind, std::string_view id, std::string_view fallback) {
    std::string key = "name.";
    key += kind ? kind : "text";
    key += '.';
    key += id;
    return lookup(key, fallback);
}

std::string translateIdName(const char* kind, uint32_t id, std::string_view fallback) {
    char text[16];
    snprintf(text, sizeof text, "0X%08X", id);
    return translateName(kind, text, fallback);
}

std::string translateUpper(std::string_view english) {
    const std::string text = translate(english);
    // Chinese has no case, and English headings need no locale: the ASCII letters are raised alone.
    if (text.empty() || state.currentCode == kEnglish || state.currentCode == "zh-CN") return util::toUpper(text);
    const std::wstring wide = util::toWide(text);
    const std::wstring locale = util::toWide(state.currentCode);
    const int length = static_cast<int>(wide.size());
    const int size =
        LCMapStringEx(locale.c_str(), kUpperCaseFlags, wide.data(), length, nullptr, 0, nullptr, nullptr, 0);
    if (size <= 0) return util::toUpper(text);
    std::wstring upper(static_cast<size_t>(size), L'\0');
    const int written =
        LCMapStringEx(locale.c_str(), kUpperCaseFlags, wide.data(), length, upper.data(), size, nullptr, nullptr, 0);
    if (written <= 0) return util::toUpper(text);
    upper.resize(static_cast<size_t>(written));
    return util::toUtf8(upper);
}

const char* pluralSuffix(long long count) { return state.currentCode == kEnglish && count != 1 ? "s" : ""; }

const std::string& languageCode() { return state.currentCode; }

const char* languageCodeAt(int index) {
    return index >= 0 && index < kLanguageCount ? kLanguages[index].code : kEnglish;
}

int languageIndex(std::string_view code) {
    const int index = findLanguage(code);
    return index < 0 ? 0 : index;
}

std::vector<std::string> languageNames() {
    std::vector<std::string> names;
    for (const Language& language : kLanguages) names.emplace_back(language.ownName);
    return names;
}

std::string textKey(std::string_view english) {
    KeyBuffer key;
    return std::string(makeTextKey(english, key));
}

std::string lookup(std::string_view key, std::string_view fallback) {
    const std::string* found = find(key);
    return found ? *found : std::string(fallback);
}

Texts readFile(const std::wstring& file) {
    Texts texts;
    for (const std::string& line : util::readLines(util::dataDir() + L"locales\\" + file)) {
        const std::string trimmed = util::trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';' || trimmed[0] == '[') continue;
        const size_t split = line.find('=');
        if (split == std::string::npos) continue;
        std::string key = util::trim(line.substr(0, split));
        if (key.empty()) continue;
        // Blanks after the '=' belong to the text: a translation may start with one.
        texts.insert_or_assign(std::move(key), line.substr(split + 1));
    }
    return texts;
}

std::vector<std::string> conversions(std::string_view text) {
    std::vector<std::string> list;
    walkConversions(text, &list);
    return list;
}

bool conversionsRecognised(std::string_view text) { return walkConversions(text, nullptr); }

}  // namespace i18n
