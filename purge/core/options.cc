/*
 * Finds keywords in a Command group by substring search and reads the fixed-width values after
 * them as 16-bit numbers.
 */
#include "purge/core/options.h"

#include "common/numbers.h"
#include "common/text.h"

namespace purge {

bool hasKeyword(std::string_view group, std::string_view keyword) {
  return group.find(keyword) != std::string_view::npos;
}

std::string keywordText(std::string_view group, std::string_view keyword, size_t width) {
  size_t at = group.find(keyword);
  if (at == std::string_view::npos) return {};
  // substr clips the width at the group's end, so "DELD3" yields "3".
  return std::string(group.substr(at + keyword.size(), width));
}

int16_t readNumberField(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    // Blanks are skipped and digits summed directly; any other character, or a value past 100000
    // that can only overflow, hands the whole text to common::readInteger. Example: "030 " gives
    // 30, while "90L" goes to readInteger.
    if (c < '0' || c > '9' || value > 100000) return common::readInteger(text);
    value = value * 10 + (c - '0');
  }
  if (value > INT16_MAX) return common::readInteger(text);  // the overflow, as the rule reports it
  return static_cast<int16_t>(value);
}

int16_t keywordValue(std::string_view group, std::string_view keyword, size_t width) {
  return readNumberField(keywordText(group, keyword, width));
}

std::optional<std::string> textInParentheses(std::string_view group) {
  size_t open = group.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  size_t close = group.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return common::stripBlanks(group.substr(open + 1, close - open - 1));
}

}  // namespace purge
