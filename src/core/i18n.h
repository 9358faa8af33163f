#pragma once
// Translation of the user-visible texts: one language, loaded once at start-up from
// locales\<code>.ini in the data folder, looked up by a hash of the English text.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// Key to text, as a translation file holds them; looked up without building a key string.
using Texts = std::map<std::string, std::string, std::less<>>;

// Loads a language by its code: true when the code is known (or empty, which is English), false when
// an unknown code fell back to "en-US". Translated formats whose conversions differ from the English
// ones are dropped and logged.
bool load(const std::string& language);
// The loaded language's text for an English text, or the English itself; "" for "".
std::string translate(std::string_view english);
// Like translate for a format about to be filled, without a copy: the stored translation or the
// English pointer itself ("" for null); valid until the next load.
const char* translateFormat(const char* english);
// The loaded name of a game thing by kind ("text" for null) and id, else the fallback.
std::string translateName(const char* kind, std::string_view id, std::string_view fallback);
// translateName with a 32-bit game id written "0X%08X".
std::string translateIdName(const char* kind, uint32_t id, std::string_view fallback);
// The translation in upper case, for headings, by the language's own casing rules.
std::string translateUpper(std::string_view english);
// "s" after an English noun when the count is not 1; "" in every other language.
const char* pluralSuffix(long long count);
// The current language code, "en-US" until another language is loaded.
const std::string& languageCode();
// The code of the language list's entry index; "en-US" outside 0 to 7.
const char* languageCodeAt(int index);
// The language list's index of a code; 0 when it isn't in the list.
int languageIndex(std::string_view code);
// The eight languages' own names in list order, as the Language list shows them.
std::vector<std::string> languageNames();
// The key under which a translation file holds an English text: "text." and 16 hex digits.
std::string textKey(std::string_view english);
// The loaded text of a key, else the fallback.
std::string lookup(std::string_view key, std::string_view fallback);
// The entries of locales\<file> in the data folder (values untrimmed, later lines win); empty when
// the file is missing.
Texts readFile(const std::wstring& file);
// The printf conversions of a text in order ("%%" included); '%' signs that start none are left out.
std::vector<std::string> conversions(std::string_view text);
// Every '%' in the text is half of "%%" or starts a conversion that conversions lists, so filling
// the text reads only the arguments its conversions name.
bool conversionsRecognised(std::string_view text);

}  // namespace i18n
