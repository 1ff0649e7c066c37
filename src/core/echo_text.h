#pragma once
// Echoing what a user typed back in a one-line message: whatever the bytes, the result is one
// line of valid UTF-8 of bounded length.
#include <cstddef>
#include <string>
#include <string_view>

namespace gx {

// Control characters become \n, \r, \t, \0 or \xNN, bytes that are not UTF-8 become \xNN, and
// beyond maxChars characters the rest is cut and "…" follows.
std::string echoText(std::string_view text, std::size_t maxChars = 80);

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool validUtf8(std::string_view text);

} // namespace gx
