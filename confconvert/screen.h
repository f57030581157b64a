// The converter's screen helpers: framed boxes, the status line inside the
// title frame, and a word splitter that carries on across calls.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"

namespace confconvert {

// Frame characters of code page 437 for styles 1 to 4 (single, double,
// double across with single down, single across with double down).
struct BoxStyle {
  unsigned char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
inline constexpr BoxStyle kBoxStyles[4] = {
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {213, 184, 212, 190, 205, 179},
    {214, 183, 211, 189, 196, 186},
};

inline constexpr int kStatusLineRow = 17;
inline constexpr int kStatusLineColumn = 6;
inline constexpr int kStatusLineWidth = 67;

// Draws a frame with its top left corner at (top, left), the inside left
// alone; the cursor ends behind the bottom right corner, hidden. Style 0
// draws nothing. Any other style clears the screen, writes the syntax error
// line and returns false: the program then ends (exit status 0).
bool drawBox(common::Console& console, int top, int left, int height, int width, int style);

// Blanks the status line (row 17, columns 6-72) and writes `text`, cut to 67
// characters, centred: from column 40 - (length + 1) / 2.
void showStatus(common::Console& console, std::string_view text);

// The splitter's memory from one call to the next.
struct TokenState {
  std::string tokenText;
  size_t tokenPos = 1;  // from 1
};

// Next word of the text, or "" when none is left. A non-empty `text` starts
// a new split; "" continues the previous one. Runs of delimiters count as one.
std::string nextToken(TokenState& state, std::string_view text, std::string_view delimiters);

}  // namespace confconvert
