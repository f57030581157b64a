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

void applyScrolls(Screen& s, DeferredScrolls& waiting, int bottom) {
  const int count = waiting.count;
  if (count == 0) return;
  auto row = [&](int r) -> std::array<uint8_t, kScreenColumns>& { return s.cells[static_cast<size_t>(r - 1)]; };
  // Rows that only moved up: those that were `count` rows further down.
  for (int r = 1; r + count < bottom; ++r) row(r) = row(r + count);
  // Then the lines ended at the bottom, the last of them just above it.
  for (int r = std::max(1, bottom - count); r < bottom; ++r)
    row(r) = waiting.lines[(count - (bottom - r)) % DeferredScrolls::kRows];
  row(bottom) = waiting.current();
  waiting.count = 0;
}

namespace {

// Remote output a line at a time while each stays inside its row: plain
// cells short of column 80, backspaces within the row, CR, LF and the bell.
// A line feed at the bottom row lets its scroll wait (DeferredScrolls).
// Returns where it stopped, at a byte for the general loop, the scrolls in
// place.
const char* remoteRows(Screen& s, const char* next, const char* const end) {
  DeferredScrolls waiting;
  while (next != end) {
    uint8_t* const row = waiting.count > 0 ? waiting.current().data() : &cellAt(s, s.row, 1);
    const auto byte = static_cast<uint8_t>(*next);
    if (!kRemoteControls[byte]) {
      const char* runEnd = ordinaryRunEnd<true>(next + 1, end, kRemoteControls);
      const auto count = static_cast<int>(runEnd - next);
      if (s.column + count > kScreenColumns) break;  // column 80 moves the cursor on: the general loop
      std::memcpy(row + s.column - 1, next, static_cast<size_t>(count));
      s.column += count;
      next = runEnd;
    } else if (byte == kBackspace) {
      const char* runEnd = repeatEnd(next, end, kBackspace);
      const auto count = static_cast<int>(runEnd - next);
      if (count >= s.column) break;  // out of the row: the general loop
      s.column -= count;
      std::memset(row + s.column - 1, ' ', static_cast<size_t>(count));
      next = runEnd;
    } else if (byte == kCarriageReturn) {
      s.column = 1;
      ++next;
    } else if (byte == kBell) {
      ++next;
    } else if (byte == kLineFeed) {
      ++next;
      if (s.row < kRemoteBottom)
        ++s.row;
      else
        waiting.lineEnded(s.cells[static_cast<size_t>(s.row - 1)]);
    } else {
      break;  // tab, form feed, 255: the general loop
    }
  }
  applyScrolls(s, waiting, kRemoteBottom);
  return next;
}

}  // namespace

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
    next = remoteRows(s, next, end);
    if (next == end) break;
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
