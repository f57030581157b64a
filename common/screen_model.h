// The 80x25 PC text screen as data: code page 437 cells, the cursor, line
// wrap, scrolling and the status row. Nothing here writes anywhere; the
// console shows the model through its renderers (common/renderers.h).
//
// Rows and columns count from 1 at the top left.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kStatusRow = 25;
inline constexpr int kStatusWidth = 79;   // putStatusRow writes columns 1-79
inline constexpr int kRemoteBottom = 24;  // the remote window is rows 1-24
inline constexpr uint8_t kBackStep = 29;  // ordinary output: cursor one column left

using ScreenCells = std::array<std::array<uint8_t, kScreenColumns>, kScreenRows>;

constexpr ScreenCells blankCells() {
  ScreenCells cells{};
  for (auto& row : cells) row.fill(' ');
  return cells;
}

struct Screen {
  ScreenCells cells = blankCells();  // [row-1][col-1]
  int row = 1, column = 1;           // cursor
  bool cursorVisible = true;
  // A character was written in column 80: the cursor stays there and the
  // next character wraps first. A carriage return then ends the line once
  // (an 80-character line gives no extra empty line).
  bool wrapPending = false;
  int scrollBottom = kScreenRows;  // ordinary output scrolls rows 1..scrollBottom
};

inline uint8_t& cellAt(Screen& screen, int row, int column) {
  return screen.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

// Text of one screen row (columns 1-80), trailing blanks removed, as CP437 bytes.
std::string rowText(const Screen& screen, int row);
// How many characters ordinary output can write from the cursor before it
// wraps to the next row (0 when a wrap is pending).
inline int columnsLeftInRow(const Screen& screen) {
  return screen.wrapPending ? 0 : kScreenColumns - screen.column + 1;
}

void blankRows(Screen& screen, int top, int bottom);
// Rows 2..bottom move up one row; row `bottom` becomes blank.
void scrollRows(Screen& screen, int bottom);

// ---- Ordinary output. A cursor move that changes the row, and a scroll,
// are separate steps, so that the console can show a row before it goes.

// Writes up to `count` bytes as cells from the cursor, no further than
// column 80, and returns how many it wrote; after column 80 a wrap is
// pending. The caller takes a pending wrap first (newLine).
inline size_t writeInRow(Screen& screen, const char* bytes, size_t count) {
  const size_t part = count < static_cast<size_t>(kScreenColumns - screen.column + 1)
                          ? count
                          : static_cast<size_t>(kScreenColumns - screen.column + 1);
  std::memcpy(&cellAt(screen, screen.row, screen.column), bytes, part);
  screen.column += static_cast<int>(part);
  if (screen.column > kScreenColumns) {
    screen.column = kScreenColumns;
    screen.wrapPending = true;
  }
  return part;
}

// True when newLine scrolls rows 1..scrollBottom.
inline bool newLineScrolls(const Screen& screen) { return screen.row == screen.scrollBottom; }

// The cursor to column 1 of the next row: at scrollBottom rows
// 1..scrollBottom scroll instead; below scrollBottom (the status row) it
// moves down and stops at row 25.
inline void newLine(Screen& screen) {
  screen.wrapPending = false;
  screen.column = 1;
  if (screen.row == screen.scrollBottom) {
    scrollRows(screen, screen.scrollBottom);
  } else if (screen.row < kScreenRows) {
    ++screen.row;
  }
}

// One column left; from column 1 to column 80 of the row above; a pending
// wrap is taken back first. `count` steps at once.
void stepBackAcrossRows(Screen& screen, size_t count);  // the rest of stepBack
inline void stepBack(Screen& screen, size_t count = 1) {
  if (!screen.wrapPending && static_cast<size_t>(screen.column) > count) {
    screen.column -= static_cast<int>(count);  // within the row: one move
  } else {
    stepBackAcrossRows(screen, count);
  }
}

// The cursor to (row, column), kept within the screen.
void placeCursor(Screen& screen, int row, int column);

// Every byte of text as a cell from (row, column), up to column 80; the
// cursor ends behind it (a wrap pending after column 80). Returns how many
// cells were written.
size_t writeAt(Screen& screen, int row, int column, std::string_view text);

// The typed character before the cursor erased: one step back, a blank.
void eraseBack(Screen& screen);

// All 25 rows blank, the cursor to 1,1.
void clearCells(Screen& screen);

// text padded with blanks into row 25, columns 1-kStatusWidth; the cursor
// stays. The caller keeps text within kStatusWidth.
void writeStatusRow(Screen& screen, std::string_view text);

// Scrolls of rows 1..bottom put off while a run of lines goes on at the
// bottom row, each scroll by a line end there: every further line is written
// into a row of its own (current()), and applyScrolls puts the rows in their
// places at once, the last bottom - 1 lines above the line in progress.
struct DeferredScrolls {
  static constexpr int kRows = 32;  // more than the screen has: a ring of the last lines
  std::array<uint8_t, kScreenColumns> lines[kRows];
  int count = 0;  // scrolls waiting; line i (from 0) is in lines[i % kRows]

  std::array<uint8_t, kScreenColumns>& current() { return lines[count % kRows]; }
  // A line ends at the bottom row, whose cells `ended` holds: its scroll
  // waits, and the next line starts in a blank row.
  void lineEnded(const std::array<uint8_t, kScreenColumns>& ended) {
    if (count == 0) current() = ended;
    ++count;
    current().fill(' ');
  }
};
void applyScrolls(Screen& screen, DeferredScrolls& waiting, int bottom);

// ---- Remote output as the DOS console device shows it locally, in the
// window of rows 1..kRemoteBottom: every byte is a cell, except CR (column
// 1), LF (next row), bell (nothing), tab (next stop of 8, not past column
// 80), backspace (one left, blanking the cell; from column 1 to the end of
// the row above) and form feed (the window cleared, cursor to 1,1); 255
// shows as a blank. A character in column 80 moves the cursor on at once,
// and the window scrolls below its last row.
void remoteWrite(Screen& screen, std::string_view text);

}  // namespace common
