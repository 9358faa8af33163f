/*
 * Helpers that clean, split, convert and shorten UTF-8 strings without keeping any state between
 * calls. The trimming, splitting and case functions compare single ASCII bytes, which is sound on
 * UTF-8 because no byte of a multi-byte character is below 0x80. Counting and cutting rest on one
 * test for continuation bytes, and nothing checks that the input is well formed.
 */
#include "core/text.h"

#include <windows.h>

#include <climits>

namespace {

constexpr const char* kTrimmed = " \t\r\n";

// True when the top two bits are 10: 0xA9 gives 0x80 and matches, 'A' (0x41) gives 0x40 and
// doesn't.
bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

namespace util {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(kTrimmed);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // After a trailing separator start equals the size, where substr still gives an empty piece
    // rather than throwing.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string toLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string toUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Both conversions give up (empty) on texts longer than the int lengths Windows takes.
std::string toUtf8(const std::wstring& text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    // This call only measures; the explicit length keeps a terminator out of the count.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring toWide(const std::string& text) {
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring out(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units);
    return out;
}

size_t utf8Length(const std::string& text) {
    size_t count = 0;
    for (char c : text) {
        if (!isContinuation(c)) ++count;
    }
    return count;
}

std::string utf8Prefix(const std::string& text, size_t n) {
    if (n == 0) return {};
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isContinuation(text[i])) continue;
        // Cuts where character n + 1 starts, so the nth keeps its continuation bytes: "aéb" with n
        // = 2 stops at byte 3.
        if (seen == n) return text.substr(0, i);
        ++seen;
    }
    return text;
}

std::string utf8Cut(const std::string& text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte dropped: "aé" cut to 2 bytes backs up from 0xA9 to 0xC3 and
    // leaves "a".
    size_t end = bytes;
    while (end > 0 && isContinuation(text[end])) --end;
    return text.substr(0, end);
}

}  // namespace util
