// Text helpers. Texts are 8-bit code page 437 bytes held in std::string.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Blanks (code 32 only) removed at both ends.
std::string stripBlanks(std::string_view text);
// The same as a view into `text`, for a loop that must not allocate.
std::string_view blanksStripped(std::string_view text);
std::string trimBlanks(std::string_view text);  // the same rule, under its other name
// Letters a to z turned into A to Z; every other byte stays.
std::string upperCase(std::string_view text);
// The same rule on `text` itself, for a loop that reuses its strings.
void upperCaseInPlace(std::string& text);
// Code page 437 bytes shown as UTF-8 (control codes 1-31 and 127 as their
// PC glyphs, box-drawing characters included; 0 as a blank).
std::string cp437ToUtf8(std::string_view text);

}  // namespace common
