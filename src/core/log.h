#pragma once
// Log lines, notifications, formatted user texts and plain formatted values, through RiriVode's
// logLine and showNotification; user texts are translated with core/i18n.h. Either script.
#include <string>

namespace util {

// Formats an English (never translated) line and hands "[Quorvane] " + it to RiriVode's log.
void log(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
// Hands "[Quorvane] " + the line to RiriVode's log whole, however long: for the lists that run past a
// formatted line's 1023 characters.
void logWhole(const std::string& line);
// Translates the format, fills it, logs it, and shows it on screen unless Clean Recording Mode is on.
void notify(const char* englishFormat, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
// Like notify but without the log line; nothing at all while Clean Recording Mode is on.
void notifyOnly(const char* englishFormat, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
// Translates the format and returns it filled in, at most 1023 characters.
std::string format(const char* englishFormat, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
// Fills the format as written, never translated, at most 1023 characters: for values that a file, a
// log report or a later run reads back, which a translation must not be able to change.
std::string formatPlain(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

}  // namespace util
