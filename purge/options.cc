/*
 * Finds keywords in a Command group by plain substring search and reads the fixed-width text or
 * number after them, or the blank-stripped text inside the first pair of parentheses.
 */
#include "purge/options.h"

#include "common/numbers.h"
#include "common/text.h"

namespace purge {

bool hasKeyword(std::string_view group, std::string_view keyword) {
  // Any occurrence matches, including one inside a longer word.
  return group.find(keyword) != std::string_view::npos;
}

std::string keywordText(std::string_view group, std::string_view keyword, size_t width) {
  size_t at = group.find(keyword);
  if (at == std::string_view::npos) return {};
  // A missing keyword gives an empty string. substr stops at the group's end, so the text can be
  // shorter than `width`.
  return std::string(group.substr(at + keyword.size(), width));
}

int16_t keywordValue(std::string_view group, std::string_view keyword, size_t width) {
  return common::readInteger(keywordText(group, keyword, width));
}

std::optional<std::string> textInParentheses(std::string_view group) {
  size_t open = group.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  // The search starts after the opening parenthesis; without a closing one the result is nullopt.
  size_t close = group.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return common::stripBlanks(group.substr(open + 1, close - open - 1));
}

}  // namespace purge
