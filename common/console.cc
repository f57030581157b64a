#include "common/console.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/text.h"
#include "platform/dos_error.h"

namespace common {
namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 127;
constexpr int kEscapeWaitMs = 30;  // the rest of a terminal key sequence arrives at once

uint8_t& cellAt(Screen& screen, int row, int column) {
  return screen.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void blankRows(Screen& screen, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) screen.cells[static_cast<size_t>(row - 1)].fill(' ');
}

static_assert(sizeof(ScreenCells) == size_t{kScreenRows} * kScreenColumns, "screen rows lie end to end");

void scrollRows(Screen& screen, int bottom) {
  // Rows 2..bottom move up in one piece.
  if (bottom > 1)
    std::memmove(screen.cells[0].data(), screen.cells[1].data(), static_cast<size_t>(bottom - 1) * kScreenColumns);
  blankRows(screen, bottom, bottom);
}

bool transcriptLines(const Console& c) {
  return !c.terminal && c.kind == ScreenKind::lines;
}

// ---- Glyphs.

const std::array<std::string, 256>& glyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = cp437ToUtf8(std::string(1, static_cast<char>(i)));
    return t;
  }();
  return table;
}

// The glyphs as bytes and lengths, for the text written line by line.
struct Glyph {
  char bytes[3];
  uint8_t length;
};

const std::array<Glyph, 256>& glyphBytes() {
  static const std::array<Glyph, 256> table = [] {
    std::array<Glyph, 256> t{};
    const auto& text = glyphs();
    for (size_t i = 0; i < t.size(); ++i) {
      t[i].length = static_cast<uint8_t>(std::min(text[i].size(), sizeof t[i].bytes));
      std::memcpy(t[i].bytes, text[i].data(), t[i].length);
    }
    return t;
  }();
  return table;
}

// One screen row as UTF-8 with trailing blanks dropped, as rowText and
// cp437ToUtf8 give it, built without allocating; room is left for a line end.
struct RowUtf8 {
  char bytes[kScreenColumns * sizeof(Glyph::bytes) + 1];
  size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

void rowUtf8(const Screen& screen, int row, RowUtf8& out) {
  const auto& cells = screen.cells[static_cast<size_t>(row - 1)];
  size_t end = cells.size();
  while (end > 0 && (cells[end - 1] == ' ' || cells[end - 1] == '\0')) --end;
  const auto& table = glyphBytes();
  char* to = out.bytes;
  for (size_t i = 0; i < end; ++i) {
    const uint8_t cell = cells[i];
    if (cell >= ' ' && cell < 127) {
      *to++ = static_cast<char>(cell);  // printable ASCII shows as itself
      continue;
    }
    const Glyph& glyph = table[cell];
    for (uint8_t k = 0; k < glyph.length; ++k) *to++ = glyph.bytes[k];
  }
  out.size = static_cast<size_t>(to - out.bytes);
}

// The code page 437 byte shown as this UTF-8 text, or -1.
int cp437FromUtf8(std::string_view utf8) {
  const auto& table = glyphs();
  for (int i = 128; i < 256; ++i)
    if (table[static_cast<size_t>(i)] == utf8) return i;
  return -1;
}

// ---- Transcript.

void write(Console& c, std::string_view bytes) {
  if (!bytes.empty()) c.platform->writeOutput(bytes);
}

// Writes the pending row as it shows now and forgets it.
void emitPending(Console& c) {
  if (c.transcriptRow == 0) return;
  RowUtf8 row;
  rowUtf8(c.screen, c.transcriptRow, row);
  const std::string_view text = row.view();
  const std::string& shown = c.transcriptShown;
  if (text.starts_with(shown)) {
    // The rest of the line and its end in one write.
    row.bytes[row.size] = '\n';
    write(c, std::string_view(row.bytes + shown.size(), row.size + 1 - shown.size()));
  } else {
    // The line changed under what a wait already wrote: start it again.
    write(c, "\n" + std::string(text) + "\n");
  }
  c.transcriptRow = 0;
  c.transcriptShown.clear();
}

void markPending(Console& c) {
  if (!transcriptLines(c) || c.remoteUsed) return;
  if (c.transcriptRow != 0 && c.transcriptRow != c.screen.row) emitPending(c);
  c.transcriptRow = c.screen.row;
}

// Writes the line under the cursor so far, at a keyboard wait.
void emitPartial(Console& c) {
  if (c.transcriptRow == 0) return;
  std::string text = cp437ToUtf8(rowText(c.screen, c.transcriptRow));
  if (text.compare(0, c.transcriptShown.size(), c.transcriptShown) == 0) {
    write(c, std::string_view(text).substr(c.transcriptShown.size()));
  } else {
    write(c, "\n" + text);
  }
  c.transcriptShown = text;
}

void dumpScreen(Console& c) {
  std::string out;
  if (c.dumps > 0) {
    out += kDumpSeparator;
    out += '\n';
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    out += cp437ToUtf8(rowText(c.screen, row));
    out += '\n';
  }
  write(c, out);
  c.lastDump = c.screen.cells;
  ++c.dumps;
}

// ---- Terminal.

std::string cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Brings the terminal up to the model: scrolls it as the model scrolled, then
// rewrites the cells that differ, then places the cursor.
void draw(Console& c) {
  if (!c.terminal || !c.started || c.remoteUsed) return;
  std::string out;
  bool cursorUnknown = false;
  if (!c.shownValid) {
    // Attributes off, no automatic wrap (column 80 is written like any
    // other), the scroll region, a clear screen.
    out += "\x1b[0m\x1b[?7l\x1b[1;" + std::to_string(c.scrollBottom) + "r\x1b[H\x1b[2J";
    c.shown = Screen{};
    c.shownValid = true;
    c.shown.cursorVisible = !c.screen.cursorVisible;  // unknown now: say it
    c.pendingScrolls = 0;
    cursorUnknown = true;
  } else if (c.pendingScrolls > 0) {
    int n = std::min(c.pendingScrolls, c.scrollBottom);
    out += cursorTo(c.scrollBottom, 1);
    out.append(static_cast<size_t>(n), '\n');
    for (int i = 0; i < n; ++i) scrollRows(c.shown, c.scrollBottom);
    c.pendingScrolls = 0;
    cursorUnknown = true;
  }
  // Where the terminal's cursor stands (0: unknown).
  int termRow = cursorUnknown ? 0 : c.shown.row, termColumn = cursorUnknown ? 0 : c.shown.column;
  const auto& table = glyphs();
  for (int row = 1; row <= kScreenRows; ++row) {
    auto& want = c.screen.cells[static_cast<size_t>(row - 1)];
    auto& have = c.shown.cells[static_cast<size_t>(row - 1)];
    auto differs = [&](int column) {
      return want[static_cast<size_t>(column - 1)] != have[static_cast<size_t>(column - 1)];
    };
    int column = 1;
    while (column <= kScreenColumns) {
      if (!differs(column)) {
        ++column;
        continue;
      }
      // One run of changes, through short stretches of equal cells: writing
      // a few cells again is cheaper than moving the cursor.
      int end = column;
      for (int next = column + 1; next <= kScreenColumns && next - end <= 5; ++next)
        if (differs(next)) end = next;
      if (row != termRow || column != termColumn) out += cursorTo(row, column);
      for (int i = column; i <= end; ++i) {
        uint8_t cell = want[static_cast<size_t>(i - 1)];
        out += table[cell];
        have[static_cast<size_t>(i - 1)] = cell;
      }
      termRow = row;
      termColumn = std::min(end + 1, kScreenColumns);  // no automatic wrap
      column = end + 1;
    }
  }
  if (c.screen.row != termRow || c.screen.column != termColumn) out += cursorTo(c.screen.row, c.screen.column);
  c.shown.row = c.screen.row;
  c.shown.column = c.screen.column;
  if (c.shown.cursorVisible != c.screen.cursorVisible) {
    out += c.screen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    c.shown.cursorVisible = c.screen.cursorVisible;
  }
  write(c, out);
}

// Screen output after remote output starts afresh.
void endRemote(Console& c) {
  if (!c.remoteUsed) return;
  c.remoteUsed = false;
  c.shownValid = false;
  c.transcriptRow = 0;
  c.transcriptShown.clear();
}

// ---- Cursor movement of ordinary output.

void setRow(Console& c, int row) {
  if (row != c.screen.row && c.transcriptRow != 0) emitPending(c);
  c.screen.row = row;
}

void scrollArea(Console& c, int bottom) {
  scrollRows(c.screen, bottom);
  if (c.terminal && c.shownValid && bottom == c.scrollBottom) ++c.pendingScrolls;
}

// The cursor to the start of the next row, scrolling at scrollBottom.
void newLine(Console& c) {
  Screen& s = c.screen;
  s.wrapPending = false;
  s.column = 1;
  if (s.row < c.scrollBottom) {
    setRow(c, s.row + 1);
  } else if (s.row == c.scrollBottom) {
    if (c.transcriptRow != 0) emitPending(c);
    scrollArea(c, c.scrollBottom);
  } else if (s.row < kScreenRows) {
    setRow(c, s.row + 1);
  }
}

void placeCursor(Console& c, int row, int column) {
  setRow(c, std::clamp(row, 1, kScreenRows));
  c.screen.column = std::clamp(column, 1, kScreenColumns);
  c.screen.wrapPending = false;
}

void stepBack(Console& c) {
  Screen& s = c.screen;
  if (s.wrapPending) {
    s.wrapPending = false;
  } else if (s.column > 1) {
    --s.column;
  } else if (s.row > 1) {
    setRow(c, s.row - 1);
    s.column = kScreenColumns;
  }
}

void writeCell(Console& c, uint8_t byte) {
  Screen& s = c.screen;
  if (s.wrapPending) newLine(c);
  cellAt(s, s.row, s.column) = byte;
  markPending(c);
  if (s.column < kScreenColumns) {
    ++s.column;
  } else {
    s.wrapPending = true;
  }
}

// writeCell for each of `count` bytes, a row's part at a time: the cells of
// one row are copied at once and the transcript marked once for them.
void writeCells(Console& c, const char* bytes, size_t count) {
  Screen& s = c.screen;
  while (count > 0) {
    if (s.wrapPending) newLine(c);
    const size_t part = std::min(count, static_cast<size_t>(kScreenColumns - s.column + 1));
    std::memcpy(&cellAt(s, s.row, s.column), bytes, part);
    markPending(c);
    s.column += static_cast<int>(part);
    if (s.column > kScreenColumns) {
      s.column = kScreenColumns;
      s.wrapPending = true;
    }
    bytes += part;
    count -= part;
  }
}

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

uint64_t loadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The end of the run of bytes from `next` that `controls` leaves ordinary.
// Every control is below 32, or 255 when `with255`, so the text is looked
// at eight bytes at a time: the lowest byte flagged below 32 (or 255) is
// exactly the first such byte, and only it needs the table.
template <bool with255>
const char* ordinaryRunEnd(const char* next, const char* end, const std::array<bool, 256>& controls) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - next >= 8) {
      const uint64_t word = loadWord(next);
      uint64_t flags = (word - kOnes * 32) & ~word & kHighs;  // bytes below 32
      if constexpr (with255) flags |= (~word - kOnes) & word & kHighs;  // bytes 255
      if (flags == 0) {
        next += 8;
        continue;
      }
      next += std::countr_zero(flags) / 8;
      if (controls[static_cast<uint8_t>(*next)]) return next;
      ++next;
    }
  }
  while (next != end && !controls[static_cast<uint8_t>(*next)]) ++next;
  return next;
}

// The end of the run of `byte` from `next`.
const char* repeatEnd(const char* next, const char* end, uint8_t byte) {
  const uint64_t all = kOnes * byte;
  while (end - next >= 8 && loadWord(next) == all) next += 8;
  while (next != end && static_cast<uint8_t>(*next) == byte) ++next;
  return next;
}

// Bytes that putRemote does not simply send and write as a cell.
constexpr std::array<bool, 256> kRemoteControls = [] {
  std::array<bool, 256> controls{};
  for (uint8_t code : {kBell, kBackspace, kTab, kLineFeed, kFormFeed, kCarriageReturn, uint8_t{255}})
    controls[code] = true;
  return controls;
}();

// Bytes that putText does not simply write as a cell.
constexpr std::array<bool, 256> kPutTextControls = [] {
  std::array<bool, 256> controls{};
  for (uint8_t code : {kCarriageReturn, kLineFeed, kBackStep, kBell}) controls[code] = true;
  return controls;
}();

void ringBell(Console& c) {
  if (!c.terminal || c.remoteUsed) return;
  draw(c);
  write(c, "\a");
}

// ---- Keyboard.

int nextKey(Console& c, int timeoutMs) {
  if (c.heldKey != dos::kNoKey) {
    int key = c.heldKey;
    c.heldKey = dos::kNoKey;
    return key;
  }
  for (;;) {
    int key = c.platform->readKey(timeoutMs);
    if (!c.keyboardTerminal && c.skipLineFeed && key != dos::kNoKey) {
      c.skipLineFeed = false;
      if (key == kLineFeed) continue;
    }
    return key;
  }
}

// After ESC from a terminal: drops the rest of a key sequence (arrows,
// function keys), keeps any other key for later.
void dropEscapeSequence(Console& c) {
  int key = c.platform->readKey(kEscapeWaitMs);
  if (key != '[' && key != 'O') {
    if (key >= 0) c.heldKey = key;
    return;
  }
  for (int i = 0; i < 16; ++i) {
    key = c.platform->readKey(kEscapeWaitMs);
    if (key < 0 || (key >= 0x40 && key <= 0x7e)) return;
  }
}

// A piped keyboard gives lines: the rest of the line after `first` is used up.
void dropRestOfLine(Console& c, int first) {
  int key = first;
  while (key != kCarriageReturn && key != kLineFeed) {
    key = nextKey(c, -1);
    if (key == dos::kEndOfInput) return;
  }
  if (key == kCarriageReturn) c.skipLineFeed = true;
}

// A key of waitKey/pollKey in its final form.
int finishKey(Console& c, int key) {
  if (key < 0) return key;
  if (c.keyboardTerminal) {
    if (key == kEscape) dropEscapeSequence(c);
    return key;
  }
  dropRestOfLine(c, key);
  return key == kLineFeed ? kCarriageReturn : key;
}

// UTF-8 typed on the terminal, as one code page 437 byte (-1: none).
int utf8Key(Console& c, int lead) {
  int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
  if (more == 0) return -1;
  std::string text(1, static_cast<char>(lead));
  for (int i = 0; i < more; ++i) {
    int key = c.platform->readKey(kEscapeWaitMs);
    if (key < 0x80 || key > 0xbf) {
      if (key >= 0) c.heldKey = key;
      return -1;
    }
    text += static_cast<char>(key);
  }
  return cp437FromUtf8(text);
}

// What the screen shows before the program waits for the keyboard.
void showForWait(Console& c) {
  if (c.terminal) {
    draw(c);
  } else if (c.kind == ScreenKind::fullScreen) {
    dumpScreen(c);
  } else if (!c.remoteUsed) {
    emitPartial(c);
  }
}

// At the end on a terminal: the shell's prompt comes next, on a fresh line
// below the last row written in the scrolling area (the rows below it, the
// status row, stay as they are), never over the program's output.
void leaveForPrompt(Console& c) {
  const int bottom = c.scrollBottom;
  int lastRow = 0;
  for (int row = bottom; row >= 1 && lastRow == 0; --row)
    if (!rowText(c.screen, row).empty()) lastRow = row;
  const int row = c.screen.row <= lastRow || c.screen.wrapPending ? lastRow + 1 : c.screen.row;
  if (row > bottom) {
    // Below the last row: the area scrolls up by one.
    write(c, cursorTo(bottom, 1) + "\n");
  } else if (row != c.screen.row) {
    write(c, cursorTo(row, 1));
  } else if (c.screen.column != 1) {
    write(c, "\r");
  }
}

}  // namespace

void consoleOpen(Console& console, dos::Platform& platform, ScreenKind kind, int scrollBottom) {
  console = Console{};
  console.platform = &platform;
  console.kind = kind;
  console.scrollBottom = std::clamp(scrollBottom, 1, kScreenRows);
  console.terminal = platform.outputIsTerminal();
  // Keys one by one only for a screen drawn on the terminal. With a
  // transcript the terminal keeps its own line editing and echo, and the
  // keyboard is read by lines as from a pipe.
  console.keyboardTerminal = console.terminal && platform.inputIsTerminal();
  if (console.terminal) platform.terminalBegin();
  console.started = true;
}

void consoleClose(Console& console) {
  if (!console.started) return;
  Console& c = console;
  if (c.terminal) {
    if (c.shownValid && !c.remoteUsed) {
      if (c.statusRowPasses) blankRows(c.screen, kStatusRow, kStatusRow);
      draw(c);
      leaveForPrompt(c);
    }
  } else if (c.kind == ScreenKind::fullScreen) {
    if (c.dumps == 0 || c.lastDump != c.screen.cells) dumpScreen(c);
  } else {
    emitPending(c);
  }
  c.started = false;
  if (c.terminal) c.platform->terminalEnd();
}

void putText(Console& console, std::string_view text) {
  Console& c = console;
  endRemote(c);
  const char* next = text.data();
  const char* const end = next + text.size();
  while (next != end) {
    auto byte = static_cast<uint8_t>(*next);
    if (!kPutTextControls[byte]) {
      // A run of ordinary bytes.
      const char* runEnd = ordinaryRunEnd<false>(next + 1, end, kPutTextControls);
      writeCells(c, next, static_cast<size_t>(runEnd - next));
      next = runEnd;
      continue;
    }
    if (byte == kBackStep) {
      // A run of back-steps; within the row, one move.
      const char* runEnd = repeatEnd(next + 1, end, kBackStep);
      const ptrdiff_t count = runEnd - next;
      if (!c.screen.wrapPending && c.screen.column > count) {
        c.screen.column -= static_cast<int>(count);
      } else {
        for (const char* at = next; at != runEnd; ++at) stepBack(c);
      }
      next = runEnd;
      continue;
    }
    ++next;
    if (byte == kCarriageReturn) {
      markPending(c);  // an empty line is a line too
      newLine(c);
    } else if (byte == kBell) {
      ringBell(c);
    }
    // A line feed does nothing.
  }
  draw(c);
}

void putRemote(Console& console, std::string_view text) {
  Console& c = console;
  Screen& s = c.screen;
  if (!c.remoteUsed) {
    // Everything shown so far comes before the first remote byte.
    if (c.terminal && c.shownValid) {
      draw(c);
      write(c, "\x1b[?7h");  // the console device wraps at column 80
    }
    emitPending(c);
    c.remoteUsed = true;
  }
  // The local cursor lives in the window, with no wrap left over.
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
  std::string out;
  out.reserve(text.size());
  const char* next = text.data();
  const char* const end = next + text.size();
  while (next != end) {
    auto byte = static_cast<uint8_t>(*next);
    if (!kRemoteControls[byte]) {
      // A run of bytes that go out as they are and fill cells: a row's part
      // at a time.
      const char* runEnd = ordinaryRunEnd<true>(next + 1, end, kRemoteControls);
      out.append(next, runEnd);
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
    if (byte == 255) byte = ' ';
    if (byte == kFormFeed) {
      blankRows(s, 1, kRemoteBottom);
      s.row = 1;
      s.column = 1;
      continue;
    }
    out += static_cast<char>(byte);
    // What the console device does with the byte on the local screen.
    if (byte == kCarriageReturn) {
      s.column = 1;
    } else if (byte == kLineFeed) {
      ++s.row;
    } else if (byte != kBell) {
      cellAt(s, s.row, s.column) = byte;
      if (++s.column > kScreenColumns) {
        s.column = 1;
        ++s.row;
      }
    }
    scrollIfBelow();
  }
  write(c, out);
}

void putAt(Console& console, int row, int column, std::string_view text) {
  Console& c = console;
  endRemote(c);
  placeCursor(c, row, column);
  Screen& s = c.screen;
  size_t room = static_cast<size_t>(kScreenColumns - s.column + 1);
  std::string_view part = text.substr(0, std::min(room, text.size()));
  for (char ch : part) cellAt(s, s.row, s.column++) = static_cast<uint8_t>(ch);
  if (s.column > kScreenColumns) {
    s.column = kScreenColumns;
    s.wrapPending = true;
  }
  if (!part.empty()) markPending(c);
  draw(c);
}

void moveTo(Console& console, int row, int column) {
  placeCursor(console, row, column);
  draw(console);
}

void clearScreen(Console& console) {
  Console& c = console;
  endRemote(c);
  emitPending(c);
  blankRows(c.screen, 1, kScreenRows);
  c.screen.row = 1;
  c.screen.column = 1;
  c.screen.wrapPending = false;
  draw(c);
}

void setCursorVisible(Console& console, bool visible) {
  console.screen.cursorVisible = visible;
  draw(console);
}

void bell(Console& console) { ringBell(console); }

void putStatusRow(Console& console, std::string_view text) {
  if (text.size() > static_cast<size_t>(kStatusWidth))
    dos::raise(dos::kIllegalFunctionCall, "status line longer than 79 characters");
  auto& row = console.screen.cells[kStatusRow - 1];
  for (size_t i = 0; i < static_cast<size_t>(kStatusWidth); ++i)
    row[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
  draw(console);
}

void present(Console& console) { draw(console); }

int waitKey(Console& console) {
  Console& c = console;
  showForWait(c);
  int key;
  do key = nextKey(c, -1);
  while (key == dos::kNoKey);
  return finishKey(c, key);
}

int pollKey(Console& console) {
  Console& c = console;
  if (c.terminal) draw(c);
  return finishKey(c, nextKey(c, 0));
}

bool readLine(Console& console, int maxLength, std::string& line) {
  Console& c = console;
  showForWait(c);
  line.clear();
  for (;;) {
    int key = nextKey(c, -1);
    if (key == dos::kNoKey) continue;
    if (key == dos::kEndOfInput) return false;
    if (key == kCarriageReturn || key == kLineFeed) {
      if (!c.keyboardTerminal && key == kCarriageReturn) c.skipLineFeed = true;
      markPending(c);
      newLine(c);
      draw(c);
      return true;
    }
    if (key == kBackspace || key == kDelete) {
      if (!line.empty()) {
        line.pop_back();
        stepBack(c);
        cellAt(c.screen, c.screen.row, c.screen.column) = ' ';
        markPending(c);
        draw(c);
      }
      continue;
    }
    if (c.keyboardTerminal && key == kEscape) {
      dropEscapeSequence(c);
      continue;
    }
    if (c.keyboardTerminal && key >= 0x80) {
      key = utf8Key(c, key);
      if (key < 0) continue;
    }
    if (key < 32) continue;
    if (static_cast<int>(line.size()) >= maxLength) {
      ringBell(c);
      continue;
    }
    line += static_cast<char>(key);
    writeCell(c, static_cast<uint8_t>(key));
    draw(c);
  }
}

std::string rowText(const Screen& screen, int row) {
  const auto& cells = screen.cells[static_cast<size_t>(row - 1)];
  std::string text(cells.begin(), cells.end());
  for (char& ch : text)
    if (ch == '\0') ch = ' ';
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace common
