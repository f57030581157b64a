// Options of a Command: keywords found by plain substring search in a group,
// values read from a fixed number of characters after the keyword.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace purge {

// Width of the "DELD" value: four characters for messages, three for users.
inline constexpr size_t kMessageDaysWidth = 4;
inline constexpr size_t kUserDaysWidth = 3;

// True when keyword occurs anywhere in group (no word boundaries: DELD30K
// holds "K").
bool hasKeyword(std::string_view group, std::string_view keyword);

// The `width` characters right after the first occurrence of keyword (fewer
// at the end of the group); empty when the keyword is absent.
std::string keywordText(std::string_view group, std::string_view keyword, size_t width);

// Text read by the number rule and rounded to a 16-bit integer (DosError 6
// beyond). Fields of plain digits and blanks, the usual case in the host's
// files, are read directly.
int16_t readNumberField(std::string_view text);

// keywordText read by the number rule and rounded: no digits or no keyword
// give 0; a value outside 16 bits throws DosError 6.
int16_t keywordValue(std::string_view group, std::string_view keyword, size_t width);

// The text between the first "(" and the first ")" after it, blanks at both
// ends removed; nothing when there is no such pair (also when the only ")"
// stands before the "(").
std::optional<std::string> textInParentheses(std::string_view group);

}  // namespace purge
