#pragma once
// Translation of the user-visible texts.

namespace i18n {

// The current language's text for an English text, or the English itself.
const char* translate(const char* english);

}  // namespace i18n
