/*
 * Draws text-mode frames, centres messages on the status line and splits text into words across
 * calls, all writing through common::Console. drawBox takes its frame characters from kBoxStyles
 * by style number. nextToken keeps its text and 1-based position in a caller-owned TokenState, so
 * a call with an empty text continues the previous split.
 */
#include "confconvert/screen.h"

namespace confconvert {

bool drawBox(common::Console& console, int top, int left, int height, int width, int style) {
  if (style == 0) return true;
  if (style < 0 || style > 4) {
    common::clearScreen(console);
    common::putText(console, "SYNTAX ERROR IN box FUNCTION: Invalid style\r");
    return false;
  }
  // Style 1 selects kBoxStyles[0]. across fills the width between the two corners, so a width of 2
  // gives an empty run and each edge is just its corners.
  const BoxStyle& s = kBoxStyles[style - 1];
  const std::string across(static_cast<size_t>(width - 2), static_cast<char>(s.horizontal));
  const std::string side(1, static_cast<char>(s.vertical));

  common::setCursorVisible(console, false);
  common::putAt(console, top, left,
                std::string(1, static_cast<char>(s.topLeft)) + across + static_cast<char>(s.topRight));
  // Side rows run from just below the top edge to just above the bottom edge. With height 2 the
  // loop draws nothing.
  for (int row = top + 1; row <= top + height - 2; ++row) {
    common::putAt(console, row, left, side);
    common::putAt(console, row, left + width - 1, side);
  }
  common::putAt(console, top + height - 1, left,
                std::string(1, static_cast<char>(s.bottomLeft)) + across + static_cast<char>(s.bottomRight));
  return true;
}

void showStatus(common::Console& console, std::string_view text) {
  // The whole width is blanked first, so a longer earlier message leaves no characters behind.
  common::putAt(console, kStatusLineRow, kStatusLineColumn, std::string(kStatusLineWidth, ' '));
  if (text.size() > static_cast<size_t>(kStatusLineWidth)) text = text.substr(0, kStatusLineWidth);
  if (text.empty()) return;
  const int length = static_cast<int>(text.size());
  // Centred on column 40: 25 characters start at 40 - 13 = 27, and 67 start at 40 - 34 = 6,
  // exactly the first blanked column.
  common::putAt(console, kStatusLineRow, 40 - (length + 1) / 2, text);
}

std::string nextToken(TokenState& state, std::string_view text, std::string_view delimiters) {
  if (!text.empty()) {
    state.tokenText = std::string(text);
    state.tokenPos = 1;
  }
  const std::string& s = state.tokenText;
  // Positions are 1-based, hence s[pos - 1].
  auto isDelimiter = [&](size_t pos) { return delimiters.find(s[pos - 1]) != std::string_view::npos; };
  size_t i = state.tokenPos;
  const size_t n = s.size();
  while (i <= n && isDelimiter(i)) ++i;
  // tokenPos is not moved here, so every later continuation also finds only delimiters and returns
  // empty.
  if (i > n) return {};
  size_t j = i;
  while (j <= n && !isDelimiter(j)) ++j;
  // tokenPos is left on the delimiter after the word, or at n+1, and the next call skips from
  // there.
  state.tokenPos = j;
  return s.substr(i - 1, j - i);
}

}  // namespace confconvert
