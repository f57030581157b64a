#include "common/console.h"

#include <algorithm>

#include "common/byte_runs.h"
#include "platform/dos_error.h"

namespace common {
namespace {

// Bytes that putText does not simply write as a cell.
constexpr std::array<bool, 256> kPutTextControls = [] {
  std::array<bool, 256> controls{};
  for (uint8_t code : {byte_runs::kCarriageReturn, byte_runs::kLineFeed, kBackStep, byte_runs::kBell})
    controls[code] = true;
  return controls;
}();

void note(Console& c, ScreenChange change) { noteChange(c.display, c.screen, change); }
void update(Console& c) { show(c.display, c.screen, ShowMoment::update); }

// The cursor to the start of the next row, scrolling at scrollBottom.
void lineEnd(Console& c) {
  const bool scrolls = newLineScrolls(c.screen);
  if (scrolls) note(c, ScreenChange::rowsMoving);
  newLine(c.screen);
  note(c, scrolls ? ScreenChange::scrolled : ScreenChange::cursorMoved);
}

// Ordinary cells from the cursor, wrapping at column 80.
void writeCells(Console& c, const char* bytes, size_t count) {
  while (count > 0) {
    if (c.screen.wrapPending) lineEnd(c);
    const size_t part = writeInRow(c.screen, bytes, count);
    note(c, ScreenChange::rowWritten);
    bytes += part;
    count -= part;
  }
}

// Ordinary output on a line transcript (takesRowsWhole), a line at a time:
// the cells go straight into the cursor's row, and at each carriage return
// the row goes to the transcript and the cursor to the next row. The same
// as the general loop for lines that stay inside their row; it stops at the
// first byte that would write column 80 or step back out of the row, and
// returns where it stopped for the general loop to go on from there.
//
// At the bottom of the scrolling rows every line end scrolls them: those
// scrolls wait until the run of lines stops (DeferredScrolls).
const char* transcriptRows(Console& c, const char* next, const char* const end) {
  Screen& s = c.screen;
  DeferredScrolls waiting;
  while (next != end && !s.wrapPending && takesRowsWhole(c.display, s)) {
    uint8_t* const row = waiting.count > 0 ? waiting.current().data() : &cellAt(s, s.row, 1);
    int column = s.column;
    bool written = false;
    const char* at = next;
    bool ended = false;
    while (at != end) {
      const auto byte = static_cast<uint8_t>(*at);
      if (!kPutTextControls[byte]) {
        const char* runEnd = byte_runs::ordinaryRunEnd<false>(at + 1, end, kPutTextControls);
        const auto count = static_cast<int>(runEnd - at);
        if (column + count > kScreenColumns) break;  // column 80 and beyond: the general loop
        std::memcpy(row + column - 1, at, static_cast<size_t>(count));
        column += count;
        written = true;
        at = runEnd;
      } else if (byte == kBackStep) {
        const char* runEnd = byte_runs::repeatEnd(at + 1, end, kBackStep);
        const auto count = static_cast<int>(runEnd - at);
        if (count >= column) break;  // out of the row: the general loop
        column -= count;
        at = runEnd;
      } else if (byte == byte_runs::kCarriageReturn) {
        // In the status row below the scrolling rows the cursor stays, and
        // the row is written only once it leaves: the general loop.
        if (s.row == kScreenRows && s.scrollBottom != kScreenRows) break;
        ended = true;
        ++at;
        break;
      } else {
        ++at;  // a line feed does nothing, nor does the bell on a transcript
      }
    }
    s.column = column;
    if (!ended) {
      if (written) c.display.transcript.row = s.row;
      applyScrolls(s, waiting, s.scrollBottom);
      return at;
    }
    next = at;
    if (s.row != s.scrollBottom) {
      rowEnded(c.display, s);
      newLine(s);
      continue;
    }
    // A line ended at the bottom: its scroll waits, the next line starts
    // in a fresh row.
    const auto& lastRow = waiting.count > 0 ? waiting.current() : s.cells[static_cast<size_t>(s.row - 1)];
    rowEnded(c.display, lastRow);
    waiting.lineEnded(lastRow);
    s.column = 1;
  }
  applyScrolls(s, waiting, s.scrollBottom);
  return next;
}

}  // namespace

void consoleOpen(Console& console, dos::Platform& platform, ScreenKind kind, int scrollBottom) {
  console = Console{};
  console.platform = &platform;
  console.screen.scrollBottom = std::clamp(scrollBottom, 1, kScreenRows);
  const bool terminal = platform.outputIsTerminal();
  displayOpen(console.display, platform, kind, terminal);
  // Keys one by one only for a screen drawn on the terminal. With a
  // transcript the terminal keeps its own line editing and echo, and the
  // keyboard is read by lines as from a pipe.
  keyboardOpen(console.keyboard, platform, terminal && platform.inputIsTerminal());
  if (terminal) platform.terminalBegin();
}

void consoleClose(Console& console) {
  Console& c = console;
  if (!c.display.started) return;
  if (c.statusRowPasses && drawsOnTerminal(c.display)) blankRows(c.screen, kStatusRow, kStatusRow);
  show(c.display, c.screen, ShowMoment::close);
  if (c.display.terminal) c.platform->terminalEnd();
}

void putText(Console& console, std::string_view text) {
  Console& c = console;
  resumeScreen(c.display);
  holdOutput(c.display);
  const char* next = text.data();
  const char* const end = next + text.size();
  while (next != end) {
    next = transcriptRows(c, next, end);
    if (next == end) break;
    auto byte = static_cast<uint8_t>(*next);
    if (!kPutTextControls[byte]) {
      const char* runEnd = byte_runs::ordinaryRunEnd<false>(next + 1, end, kPutTextControls);
      writeCells(c, next, static_cast<size_t>(runEnd - next));
      next = runEnd;
      continue;
    }
    if (byte == kBackStep) {
      const char* runEnd = byte_runs::repeatEnd(next + 1, end, kBackStep);
      stepBack(c.screen, static_cast<size_t>(runEnd - next));
      note(c, ScreenChange::cursorMoved);
      next = runEnd;
      continue;
    }
    ++next;
    if (byte == byte_runs::kCarriageReturn) {
      note(c, ScreenChange::rowWritten);  // an empty line is a line too
      lineEnd(c);
    } else if (byte == byte_runs::kBell) {
      ringBell(c.display, c.screen);
    }
    // A line feed does nothing.
  }
  update(c);
  releaseOutput(c.display);
}

void putRemote(Console& console, std::string_view text) { putRemote(console, text, text); }

void putRemote(Console& console, std::string_view sent, std::string_view shown) {
  sendRemote(console.display, console.screen, sent);
  remoteWrite(console.screen, shown);
}

void putAt(Console& console, int row, int column, std::string_view text) {
  Console& c = console;
  resumeScreen(c.display);
  const size_t written = writeAt(c.screen, row, column, text);
  note(c, ScreenChange::cursorMoved);
  if (written > 0) note(c, ScreenChange::rowWritten);
  update(c);
}

void moveTo(Console& console, int row, int column) {
  placeCursor(console.screen, row, column);
  note(console, ScreenChange::cursorMoved);
  update(console);
}

void clearScreen(Console& console) {
  Console& c = console;
  resumeScreen(c.display);
  note(c, ScreenChange::rowsMoving);
  clearCells(c.screen);
  update(c);
}

void setCursorVisible(Console& console, bool visible) {
  console.screen.cursorVisible = visible;
  update(console);
}

void bell(Console& console) { ringBell(console.display, console.screen); }

void putStatusRow(Console& console, std::string_view text) {
  if (text.size() > static_cast<size_t>(kStatusWidth))
    dos::raise(dos::kIllegalFunctionCall, "status line longer than 79 characters");
  writeStatusRow(console.screen, text);
  update(console);
}

void present(Console& console) { update(console); }

int waitKey(Console& console) {
  show(console.display, console.screen, ShowMoment::keyboardWait);
  return readKeyPress(console.keyboard, -1);
}

int pollKey(Console& console) {
  update(console);
  return readKeyPress(console.keyboard, 0);
}

bool readLine(Console& console, int maxLength, std::string& line) {
  Console& c = console;
  show(c.display, c.screen, ShowMoment::keyboardWait);
  line.clear();
  for (;;) {
    const LineKey key = readLineKey(c.keyboard);
    switch (key.kind) {
      case LineKey::none:
        break;
      case LineKey::endOfInput:
        return false;
      case LineKey::enter:
        note(c, ScreenChange::rowWritten);
        lineEnd(c);
        update(c);
        return true;
      case LineKey::erase:
        if (!line.empty()) {
          line.pop_back();
          eraseBack(c.screen);
          note(c, ScreenChange::cursorMoved);
          note(c, ScreenChange::rowWritten);
          update(c);
        }
        break;
      case LineKey::character:
        if (static_cast<int>(line.size()) >= maxLength) {
          ringBell(c.display, c.screen);
          break;
        }
        line += static_cast<char>(key.byte);
        {
          const char cell = static_cast<char>(key.byte);
          writeCells(c, &cell, 1);
        }
        update(c);
        break;
    }
  }
}

}  // namespace common
