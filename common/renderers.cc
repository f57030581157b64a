#include "common/renderers.h"

#include <algorithm>
#include <cstring>

#include "common/byte_runs.h"
#include "common/glyphs.h"
#include "common/text.h"

namespace common {
namespace {

void writeHeld(Display& d) {
  if (d.held.empty()) return;
  std::string bytes;
  bytes.swap(d.held);
  d.platform->writeOutput(bytes);
  bytes.clear();
  d.held.swap(bytes);  // the buffer is kept for the next piece
}

void write(Display& d, std::string_view bytes) {
  if (bytes.empty()) return;
  if (!d.holding) {
    d.platform->writeOutput(bytes);
    return;
  }
  d.held.append(bytes);
  if (d.held.size() >= kHeldOutputBytes) writeHeld(d);
}

// ---- Line transcript.

// One screen row as UTF-8 with trailing blanks dropped, as rowText and
// cp437ToUtf8 give it, built without allocating; room is left for a line end.
struct RowUtf8 {
  char bytes[kScreenColumns * sizeof(Glyph::bytes) + 1];
  size_t size = 0;
  std::string_view view() const { return {bytes, size}; }
};

const std::array<Glyph, 256>& kGlyphBytes = glyphBytes();

// True when none of the eight bytes of `word` is below 32 or above 126: all
// printable ASCII, which shows as itself.
bool printableWord(uint64_t word) {
  using byte_runs::kHighs;
  using byte_runs::kOnes;
  const uint64_t below = (word - kOnes * 32) & ~word;  // a high bit set: a byte below 32
  const uint64_t above = (word + kOnes) | word;        // a high bit set: a byte above 126
  return ((below | above) & kHighs) == 0;
}

// Writes the row's cells from `cells` at `to` and returns the end.
char* rowUtf8(const ScreenCells::value_type& cells, char* to) {
  const char* const from = reinterpret_cast<const char*>(cells.data());
  size_t end = cells.size();
  while (end >= 8 && byte_runs::loadWord(from + end - 8) == byte_runs::kOnes * ' ') end -= 8;
  while (end > 0 && (cells[end - 1] == ' ' || cells[end - 1] == '\0')) --end;
  const auto& table = kGlyphBytes;
  size_t i = 0;
#ifdef __SSE2__
  // Sixteen cells at a time while they are printable ASCII, which shows as
  // itself: none below 32 (at most 31 unsigned) and none above 126.
  const __m128i highestControl = _mm_set1_epi8(31), lowestAbove = _mm_set1_epi8(127);
  while (end - i >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes);
    const __m128i above = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lowestAbove), bytes);
    if (_mm_movemask_epi8(_mm_or_si128(below, above)) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
    to += 16;
    i += 16;
  }
#endif
  while (i < end) {
    if (end - i >= 8) {
      const uint64_t word = byte_runs::loadWord(from + i);
      if (printableWord(word)) {
        std::memcpy(to, &word, sizeof word);  // printable ASCII shows as itself
        to += 8;
        i += 8;
        continue;
      }
    }
    const uint8_t cell = cells[i++];
    if (cell >= ' ' && cell < 127) {
      *to++ = static_cast<char>(cell);
      continue;
    }
    const Glyph& glyph = table[cell];
    for (uint8_t k = 0; k < glyph.length; ++k) *to++ = glyph.bytes[k];
  }
  return to;
}

void rowUtf8(const Screen& screen, int row, RowUtf8& out) {
  out.size = static_cast<size_t>(rowUtf8(screen.cells[static_cast<size_t>(row - 1)], out.bytes) - out.bytes);
}

bool transcriptLines(const Display& d) { return !d.terminal && d.kind == ScreenKind::lines; }

// Writes the pending row as it shows now and forgets it.
// A whole row and its line end straight into the output gathered.
void emitHeldRow(Display& d, const ScreenCells::value_type& cells) {
  const size_t at = d.held.size();
  d.held.resize(at + sizeof(RowUtf8::bytes) + 1);
  char* end = rowUtf8(cells, d.held.data() + at);
  *end++ = '\n';
  d.held.resize(static_cast<size_t>(end - d.held.data()));
  d.transcript.row = 0;
  if (d.held.size() >= kHeldOutputBytes) writeHeld(d);
}

void emitPending(Display& d, const Screen& screen) {
  LineTranscript& t = d.transcript;
  if (t.row == 0) return;
  if (d.holding && t.shownPart.empty()) {
    emitHeldRow(d, screen.cells[static_cast<size_t>(t.row - 1)]);
    return;
  }
  RowUtf8 row;
  rowUtf8(screen, t.row, row);
  const std::string_view text = row.view();
  const std::string& shown = t.shownPart;
  if (text.starts_with(shown)) {
    // The rest of the line and its end in one write.
    row.bytes[row.size] = '\n';
    write(d, std::string_view(row.bytes + shown.size(), row.size + 1 - shown.size()));
  } else {
    // The line changed under what a wait already wrote: start it again.
    write(d, "\n" + std::string(text) + "\n");
  }
  t.row = 0;
  t.shownPart.clear();
}

// The cursor's row has text to write; a row the cursor left goes out first.
void markPending(Display& d, const Screen& screen) {
  if (!transcriptLines(d) || d.remote) return;
  if (d.transcript.row != 0 && d.transcript.row != screen.row) emitPending(d, screen);
  d.transcript.row = screen.row;
}

// Writes the line under the cursor so far, at a keyboard wait.
void emitPartial(Display& d, const Screen& screen) {
  LineTranscript& t = d.transcript;
  if (t.row == 0) return;
  std::string text = cp437ToUtf8(rowText(screen, t.row));
  if (text.compare(0, t.shownPart.size(), t.shownPart) == 0) {
    write(d, std::string_view(text).substr(t.shownPart.size()));
  } else {
    write(d, "\n" + text);
  }
  t.shownPart = text;
}

// ---- Full-screen dump.

void dumpScreen(Display& d, const Screen& screen) {
  std::string out;
  if (d.dumps.count > 0) {
    out += kDumpSeparator;
    out += '\n';
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    out += cp437ToUtf8(rowText(screen, row));
    out += '\n';
  }
  write(d, out);
  d.dumps.last = screen.cells;
  ++d.dumps.count;
}

// ---- Terminal drawing.

std::string cursorTo(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// Brings the terminal up to the model: scrolls it as the model scrolled, then
// rewrites the cells that differ, then places the cursor.
void draw(Display& d, const Screen& screen) {
  if (!d.terminal || !d.started || d.remote) return;
  TerminalView& v = d.view;
  std::string out;
  bool cursorUnknown = false;
  if (!v.valid) {
    // Attributes off, no automatic wrap (column 80 is written like any
    // other), the scroll region, a clear screen.
    out += "\x1b[0m\x1b[?7l\x1b[1;" + std::to_string(screen.scrollBottom) + "r\x1b[H\x1b[2J";
    v.shown = Screen{};
    v.valid = true;
    v.shown.cursorVisible = !screen.cursorVisible;  // unknown now: say it
    v.pendingScrolls = 0;
    cursorUnknown = true;
  } else if (v.pendingScrolls > 0) {
    int n = std::min(v.pendingScrolls, screen.scrollBottom);
    out += cursorTo(screen.scrollBottom, 1);
    out.append(static_cast<size_t>(n), '\n');
    for (int i = 0; i < n; ++i) scrollRows(v.shown, screen.scrollBottom);
    v.pendingScrolls = 0;
    cursorUnknown = true;
  }
  // Where the terminal's cursor stands (0: unknown).
  int termRow = cursorUnknown ? 0 : v.shown.row, termColumn = cursorUnknown ? 0 : v.shown.column;
  const auto& table = glyphs();
  for (int row = 1; row <= kScreenRows; ++row) {
    auto& want = screen.cells[static_cast<size_t>(row - 1)];
    auto& have = v.shown.cells[static_cast<size_t>(row - 1)];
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
  if (screen.row != termRow || screen.column != termColumn) out += cursorTo(screen.row, screen.column);
  v.shown.row = screen.row;
  v.shown.column = screen.column;
  if (v.shown.cursorVisible != screen.cursorVisible) {
    out += screen.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    v.shown.cursorVisible = screen.cursorVisible;
  }
  write(d, out);
}

// At the end on a terminal: the shell's prompt comes next, on a fresh line
// below the last row written in the scrolling area (the rows below it, the
// status row, stay as they are), never over the program's output.
void leaveForPrompt(Display& d, const Screen& screen) {
  const int bottom = screen.scrollBottom;
  int lastRow = 0;
  for (int row = bottom; row >= 1 && lastRow == 0; --row)
    if (!rowText(screen, row).empty()) lastRow = row;
  const int row = screen.row <= lastRow || screen.wrapPending ? lastRow + 1 : screen.row;
  if (row > bottom) {
    // Below the last row: the area scrolls up by one.
    write(d, cursorTo(bottom, 1) + "\n");
  } else if (row != screen.row) {
    write(d, cursorTo(row, 1));
  } else if (screen.column != 1) {
    write(d, "\r");
  }
}

// ---- Remote stream.

// Remote output bytes that do not go out as they are: 255 (sent as a blank),
// and tab, backspace and form feed, which only act on the local screen.
constexpr std::array<bool, 256> kRemoteChanged = [] {
  std::array<bool, 256> changed{};
  for (uint8_t code : {byte_runs::kBackspace, byte_runs::kTab, byte_runs::kFormFeed, uint8_t{255}})
    changed[code] = true;
  return changed;
}();

// Writes remote text as it goes out: 255 as a blank; tab, backspace and
// form feed left out. Text without them goes out as it is, without a copy.
void writeRemote(Display& d, std::string_view text) {
  using namespace byte_runs;
  const char* next = text.data();
  const char* const end = next + text.size();
  const char* changed = ordinaryRunEnd<true>(next, end, kRemoteChanged);
  if (changed == end) {
    write(d, text);
    return;
  }
  // Never longer than the text: written through a pointer, cut to size once.
  std::string out(text.size(), '\0');
  char* to = out.data();
  std::memcpy(to, next, static_cast<size_t>(changed - next));
  to += changed - next;
  next = changed;
  while (next != end) {
    const auto byte = static_cast<uint8_t>(*next);
    if (byte == kBackspace) {
      next = repeatEnd(next, end, kBackspace);  // dropped, a whole run at once
      continue;
    }
    if (kRemoteChanged[byte]) {
      if (byte == 255) *to++ = ' ';  // tab and form feed are dropped
      ++next;
      continue;
    }
    const char* runEnd = ordinaryRunEnd<true>(next + 1, end, kRemoteChanged);
    std::memcpy(to, next, static_cast<size_t>(runEnd - next));
    to += runEnd - next;
    next = runEnd;
  }
  out.resize(static_cast<size_t>(to - out.data()));
  write(d, out);
}

}  // namespace

void displayOpen(Display& display, dos::Platform& platform, ScreenKind kind, bool terminal) {
  display = Display{};
  display.platform = &platform;
  display.kind = kind;
  display.terminal = terminal;
  display.started = true;
}

void applyChange(Display& display, const Screen& screen, ScreenChange change) {
  Display& d = display;
  switch (change) {
    case ScreenChange::cursorMoved:
      if (d.transcript.row != 0 && d.transcript.row != screen.row) emitPending(d, screen);
      break;
    case ScreenChange::rowWritten:
      markPending(d, screen);
      break;
    case ScreenChange::rowsMoving:
      emitPending(d, screen);
      break;
    case ScreenChange::scrolled:
      if (d.terminal && d.view.valid) ++d.view.pendingScrolls;
      break;
  }
}

void showNow(Display& display, const Screen& screen, ShowMoment moment) {
  Display& d = display;
  switch (moment) {
    case ShowMoment::update:
      draw(d, screen);
      break;
    case ShowMoment::keyboardWait:
      if (d.terminal) {
        draw(d, screen);
      } else if (d.kind == ScreenKind::fullScreen) {
        dumpScreen(d, screen);
      } else if (!d.remote) {
        emitPartial(d, screen);
      }
      break;
    case ShowMoment::close:
      if (!d.started) return;
      if (d.terminal) {
        if (drawsOnTerminal(d)) {
          draw(d, screen);
          leaveForPrompt(d, screen);
        }
      } else if (d.kind == ScreenKind::fullScreen) {
        if (d.dumps.count == 0 || d.dumps.last != screen.cells) dumpScreen(d, screen);
      } else {
        emitPending(d, screen);
      }
      d.started = false;
      break;
  }
}

void ringBell(Display& display, const Screen& screen) {
  if (!display.terminal || display.remote) return;
  draw(display, screen);
  write(display, "\a");
}

void sendRemote(Display& display, const Screen& screen, std::string_view text) {
  Display& d = display;
  if (!d.remote) {
    // Everything shown so far comes before the first remote byte.
    if (d.terminal && d.view.valid) {
      draw(d, screen);
      write(d, "\x1b[?7h");  // the console device wraps at column 80
    }
    emitPending(d, screen);
    d.remote = true;
  }
  writeRemote(d, text);
}

void resumeScreenNow(Display& display) {
  display.remote = false;
  display.view.valid = false;
  display.transcript.row = 0;
  display.transcript.shownPart.clear();
}

bool drawsOnTerminal(const Display& display) { return display.terminal && display.view.valid && !display.remote; }

void rowEnded(Display& display, const Screen& screen) {
  display.transcript.row = screen.row;
  emitPending(display, screen);
}

void rowEnded(Display& display, const ScreenCells::value_type& cells) {
  if (display.holding) {
    emitHeldRow(display, cells);
    return;
  }
  RowUtf8 row;
  row.size = static_cast<size_t>(rowUtf8(cells, row.bytes) - row.bytes);
  row.bytes[row.size] = '\n';
  write(display, std::string_view(row.bytes, row.size + 1));
  display.transcript.row = 0;
}

void holdOutput(Display& display) { display.holding = true; }

void releaseOutput(Display& display) {
  display.holding = false;
  writeHeld(display);
}

}  // namespace common
