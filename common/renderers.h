// How the screen model reaches standard output. One Display record holds the
// renderer in use and the state of each; the console tells it what changed
// in the model and when to show it, through the few operations below.
//
//   - Terminal drawing (the output is a terminal): plain ANSI sequences,
//     code page 437 as UTF-8, rows 1..scrollBottom as the terminal's scroll
//     region; only what changed is drawn. Nothing is drawn before the first
//     show, so a run that only uses remote output writes only its own bytes.
//   - Line transcript (ScreenKind::lines, not a terminal): one UTF-8 line per
//     screen line, ended by LF, written when the cursor leaves the line (or
//     the line is about to scroll or be cleared, or at close) as the screen
//     then shows it, trailing blanks dropped. Only rows the cursor wrote on
//     count, so the status row written by writeStatusRow is not in it. At a
//     keyboard wait the line so far is written without LF; the rest follows.
//   - Full-screen dump (ScreenKind::fullScreen, not a terminal): at every
//     keyboard wait and at close all 25 rows as 25 UTF-8 lines, a line of
//     kDumpSeparator between two dumps; the dump at close is left out when
//     the screen has not changed since the last one.
//   - Remote stream: remote output's bytes raw (255 as a blank, tab,
//     backspace and form feed left out). While it is in use the other
//     renderers are quiet; what they had pending goes out before its first
//     byte, and after it the screen is shown afresh (a terminal redrawn).
//
// Transcripts hold no escape sequences and no control codes besides LF: a
// control code in a cell shows as its PC glyph.
#pragma once

#include <string>
#include <string_view>

#include "common/screen_model.h"
#include "platform/platform.h"

namespace common {

// The line between two full-screen dumps of a transcript: 80 hyphens.
inline constexpr std::string_view kDumpSeparator =
    "--------------------------------------------------------------------------------";

enum class ScreenKind {
  lines,       // a scrolling program (BX-SWEEP, LISTWEFT): transcript line by line
  fullScreen,  // a positioned-screen program (DEFMORPH): transcript of the whole
               // screen at every keyboard wait and at the end
};

struct TerminalView {
  bool valid = false;      // the terminal shows `shown` (false: redraw in full)
  Screen shown;            // what the terminal shows now
  int pendingScrolls = 0;  // scrolls of rows 1..scrollBottom not yet drawn
};

struct LineTranscript {
  int row = 0;            // row with text not yet written (0: none)
  std::string shownPart;  // part of that row already written at a wait
};

struct ScreenDumps {
  int count = 0;
  ScreenCells last{};
};

struct Display {
  dos::Platform* platform = nullptr;
  ScreenKind kind = ScreenKind::lines;
  bool terminal = false;  // drawing on a terminal; else a transcript of `kind`
  bool started = false;
  bool remote = false;  // the remote stream is in use
  TerminalView view;
  LineTranscript transcript;
  ScreenDumps dumps;
  // Output gathered while one console operation runs (holdOutput), written
  // in large pieces: a batch of many lines is one write, not one a line.
  std::string held;
  bool holding = false;
};

void displayOpen(Display& display, dos::Platform& platform, ScreenKind kind, bool terminal);

// What just changed in the model, or is about to.
enum class ScreenChange {
  cursorMoved,  // the cursor may stand on another row now (no cells changed)
  rowWritten,   // cells of the cursor's row changed (a line ended counts)
  rowsMoving,   // rows are about to scroll or be cleared
  scrolled,     // rows 1..scrollBottom scrolled by one
};
inline void noteChange(Display& display, const Screen& screen, ScreenChange change);

enum class ShowMoment {
  update,        // after each operation: a terminal is kept up to date
  keyboardWait,  // before the program waits for a key or a line
  close,         // at the end: what is pending; a terminal's cursor left for the prompt
};
inline void show(Display& display, const Screen& screen, ShowMoment moment);

void ringBell(Display& display, const Screen& screen);

// Remote output, before the model takes it (remoteWrite): starts the remote
// stream if it is not in use, then writes the bytes.
void sendRemote(Display& display, const Screen& screen, std::string_view text);
// Screen output again after remote output: the screen is shown afresh.
inline void resumeScreen(Display& display);

// The screen is drawn on a terminal now (so the close draws it once more).
bool drawsOnTerminal(const Display& display);

// A line transcript that takes ordinary output a row at a time now: not a
// terminal, no remote output, no part of a line written at a wait, and no
// row pending but the cursor's. The console may then write a line's cells
// straight into the cursor's row and call rowEnded at its line end.
inline bool takesRowsWhole(const Display& display, const Screen& screen) {
  return !display.terminal && !display.remote && display.kind == ScreenKind::lines &&
         display.transcript.shownPart.empty() && (display.transcript.row == 0 || display.transcript.row == screen.row);
}
// The cursor's row has ended (a carriage return, before the cursor moves):
// it goes to the transcript as it shows now.
void rowEnded(Display& display, const Screen& screen);
// The same for the cursor's row as `cells` hold it: a row the console keeps
// apart while it defers scrolling the model.
void rowEnded(Display& display, const ScreenCells::value_type& cells);

// Between these two, what the renderers write is gathered and goes out in
// pieces of kHeldOutputBytes, the rest at releaseOutput, in the same order.
inline constexpr size_t kHeldOutputBytes = 64 * 1024;
void holdOutput(Display& display);
void releaseOutput(Display& display);

// ---- The operations above decide the common cases, where nothing is to be
// written, in line; ordinary output passes them for every row it writes.

void applyChange(Display& display, const Screen& screen, ScreenChange change);
void showNow(Display& display, const Screen& screen, ShowMoment moment);
void resumeScreenNow(Display& display);

inline void noteChange(Display& display, const Screen& screen, ScreenChange change) {
  const int pending = display.transcript.row;
  switch (change) {
    case ScreenChange::cursorMoved:
      if (pending == 0 || pending == screen.row) return;
      break;
    case ScreenChange::rowWritten:
      if (pending == screen.row || display.terminal || display.remote || display.kind != ScreenKind::lines) return;
      break;
    case ScreenChange::rowsMoving:
      if (pending == 0) return;
      break;
    case ScreenChange::scrolled:
      if (!display.terminal) return;
      break;
  }
  applyChange(display, screen, change);
}

inline void show(Display& display, const Screen& screen, ShowMoment moment) {
  if (moment == ShowMoment::update && !display.terminal) return;
  showNow(display, screen, moment);
}

inline void resumeScreen(Display& display) {
  if (display.remote) resumeScreenNow(display);
}

}  // namespace common
