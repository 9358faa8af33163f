#pragma once
// Text helpers for names, settings lines and on-screen labels; texts are UTF-8 bytes throughout.
#include <cstddef>
#include <string>
#include <vector>

namespace util {

// The text without leading and trailing blanks, tabs, "\r" and "\n"; other white space stays.
std::string trim(const std::string& text);
// Every piece between separators, in order and untrimmed: n separators give n + 1 pieces, so the
// empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator);
// The text with 'A'-'Z' lowered; every other byte, UTF-8 included, stays.
std::string toLower(std::string text);
// The text with 'a'-'z' raised; every other byte, UTF-8 included, stays.
std::string toUpper(std::string text);
// UTF-16 from Windows turned into UTF-8; empty for empty.
std::string toUtf8(const std::wstring& text);
// UTF-8 turned into UTF-16 for Windows; empty for empty.
std::wstring toWide(const std::string& text);
// The number of code points: every byte that is not a continuation byte (0x80-0xBF) counts.
size_t utf8Length(const std::string& text);
// The first n code points, never cutting one apart; the whole text when it has n or fewer.
std::string utf8Prefix(const std::string& text, size_t n);
// The longest start of the text of at most `bytes` bytes that cuts no character apart.
std::string utf8Cut(const std::string& text, size_t bytes);

}  // namespace util
