#include "common/screen_model.h"

#include <algorithm>
#include <cstring>

#include "common/byte_runs.h"

namespace common {

using namespace byte_runs;

static_assert(sizeof(ScreenCells) == size_t{kScreenRows} * kScreenColumns, "screen rows lie end to end");

std::string rowText(const Screen& screen, int row) {
  const auto& cells = screen.cells[static_cast<size_t>(row - 1)];
  std::string text(cells.begin(), cells.end());
  for (char& ch : text)
    if (ch == '\0') ch = ' ';
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void blankRows(Screen& screen, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) screen.cells[static_cast<size_t>(row - 1)].fill(' ');
}

void scrollRows(Screen& screen, int bottom) {
  // Rows 2..bottom move up in one piece.
  if (bottom > 1)
    std::memmove(screen.cells[0].data(), screen.cells[1].data(), static_cast<size_t>(bottom - 1) * kScreenColumns);
  blankRows(screen, bottom, bottom);
}

void stepBackAcrossRows(Screen& screen, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (screen.wrapPending) {
      screen.wrapPending = false;
    } else if (screen.column > 1) {
      --screen.column;
    } else if (screen.row > 1) {
      --screen.row;
      screen.column = kScreenColumns;
    }
  }
}

void placeCursor(Screen& screen, int row, int column) {
  screen.row = std::clamp(row, 1, kScreenRows);
  screen.column = std::clamp(column, 1, kScreenColumns);
  screen.wrapPending = false;
}

size_t writeAt(Screen& screen, int row, int column, std::string_view text) {
  placeCursor(screen, row, column);
  const size_t room = static_cast<size_t>(kScreenColumns - screen.column + 1);
  const std::string_view part = text.substr(0, std::min(room, text.size()));
  for (char ch : part) cellAt(screen, screen.row, screen.column++) = static_cast<uint8_t>(ch);
  if (screen.column > kScreenColumns) {
    screen.column = kScreenColumns;
    screen.wrapPending = true;
  }
  return part.size();
}

void eraseBack(Screen& screen) {
  stepBack(screen);
  cellAt(screen, screen.row, screen.column) = ' ';
}

void clearCells(Screen& screen) {
  blankRows(screen, 1, kScreenRows);
  screen.row = 1;
  screen.column = 1;
  screen.wrapPending = false;
}

void writeStatusRow(Screen& screen, std::string_view text) {
  auto& row = screen.cells[kStatusRow - 1];
  for (size_t i = 0; i < static_cast<size_t>(kStatusWidth); ++i)
    row[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

void remoteWrite(Screen& screen, std::string_view text) {
  Screen& s = screen;
  // The cursor lives in the window, with no wrap left over.
  if (s.wrapPending) {
    s.wrapPending = false;
    s.column = 1;
    ++s.row;
  }
  auto scrollIfBelow = [&] {
    if (s.row > kRemoteBottom) {
      s.row = kRemoteBottom;
      scrollRows(s, kRemoteBottom);
    }
  };
  scrollIfBelow();
  const char* next = text.data();
  const char* const end = next + text.size();
  while (next != end) {
    auto byte = static_cast<uint8_t>(*next);
    if (!kRemoteControls[byte]) {
      // A run of plain cells: a row's part at a time.
      const char* runEnd = ordinaryRunEnd<true>(next + 1, end, kRemoteControls);
      while (next != runEnd) {
        const size_t part =
            std::min(static_cast<size_t>(runEnd - next), static_cast<size_t>(kScreenColumns - s.column + 1));
        std::memcpy(&cellAt(s, s.row, s.column), next, part);
        s.column += static_cast<int>(part);
        if (s.column > kScreenColumns) {
          s.column = 1;
          ++s.row;
        }
        scrollIfBelow();
        next += part;
      }
      continue;
    }
    ++next;
    if (byte == kTab) {
      s.column = std::min(((s.column - 1) / 8 + 1) * 8, kScreenColumns - 1) + 1;
      continue;
    }
    if (byte == kBackspace) {
      // A run of them within the row blanks the cells it passes over at once.
      const char* runEnd = repeatEnd(next, end, kBackspace);
      const ptrdiff_t count = runEnd - next + 1;
      next = runEnd;
      if (s.column > count) {
        s.column -= static_cast<int>(count);
        std::memset(&cellAt(s, s.row, s.column), ' ', static_cast<size_t>(count));
        continue;
      }
      for (ptrdiff_t i = 0; i < count; ++i) {
        if (s.column > 1) {
          --s.column;
        } else if (s.row > 1) {
          --s.row;
          s.column = kScreenColumns;
        }
        cellAt(s, s.row, s.column) = ' ';
      }
      continue;
    }
    if (byte == kFormFeed) {
      blankRows(s, 1, kRemoteBottom);
      s.row = 1;
      s.column = 1;
      continue;
    }
    if (byte == kCarriageReturn) {
      s.column = 1;
    } else if (byte == kLineFeed) {
      ++s.row;
    } else if (byte != kBell) {
      cellAt(s, s.row, s.column) = byte == 255 ? ' ' : byte;
      if (++s.column > kScreenColumns) {
        s.column = 1;
        ++s.row;
      }
    }
    scrollIfBelow();
  }
}

}  // namespace common
