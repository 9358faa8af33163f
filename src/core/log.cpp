/*
 * Turns printf-style formats into log lines, on-screen notifications and strings. Formatting runs
 * through fixed stack buffers, so an overlong result is cut instead of overflowing; a ready-made
 * line skips them. Log lines all pass through one helper that adds the prefix, and both
 * notification functions check the recording flag on each call.
 */
#include "core/log.h"

#include <cstdarg>
#include <cstdio>

#include "core/i18n.h"
#include "core/ririvode.h"
#include "core/runtime.h"

namespace {

constexpr const char* kPrefix = "[Quorvane] ";
constexpr size_t kLineBuffer = 1024;
// With the terminating zero this leaves 511 characters, for notify's log line too, as it reuses
// the text.
constexpr size_t kNotificationBuffer = 512;

// The prefix is joined after formatting, so it takes nothing from the 1023 characters.
void sendToLog(const char* text) { logLine((std::string(kPrefix) + text).c_str()); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Uses up args: the caller starts and ends the list and must not read it again in between.
std::string fill(const char* format, va_list args) {
    char text[kLineBuffer];
    vsnprintf(text, sizeof text, format, args);
    return text;
}
#pragma GCC diagnostic pop

}  // namespace

namespace util {

// Formats below are translated first and then filled, so arguments (names, paths, numbers) are never
// translated; the translation tables only accept formats whose conversions match the English.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

void log(const char* format, ...) {
    char text[kLineBuffer];
    va_list args;
    va_start(args, format);
    // A null format logs the bare prefix.
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    sendToLog(text);
}

void logWhole(const std::string& line) { sendToLog(line.c_str()); }

void notify(const char* englishFormat, ...) {
    char text[kNotificationBuffer];
    va_list args;
    va_start(args, englishFormat);
    vsnprintf(text, sizeof text, i18n::translateFormat(englishFormat), args);
    va_end(args);
    sendToLog(text);
    if (!runtime::cleanRecordingMode) showNotification(text);
}

void notifyOnly(const char* englishFormat, ...) {
    // Returns before va_start, so no list is left open.
    if (runtime::cleanRecordingMode) return;
    char text[kNotificationBuffer];
    va_list args;
    va_start(args, englishFormat);
    vsnprintf(text, sizeof text, i18n::translateFormat(englishFormat), args);
    va_end(args);
    showNotification(text);
}

std::string format(const char* englishFormat, ...) {
    va_list args;
    va_start(args, englishFormat);
    std::string text = fill(i18n::translateFormat(englishFormat), args);
    va_end(args);
    return text;
}

std::string formatPlain(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = fill(format ? format : "", args);
    va_end(args);
    return text;
}

#pragma GCC diagnostic pop

}  // namespace util
