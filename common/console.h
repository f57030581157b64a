// The 80x25 PC text screen of the host, on a modern machine.
//
// A Console holds a screen model (code page 437 cells and a cursor) and shows
// it through the platform: drawn on a terminal when standard output is one,
// otherwise as a plain UTF-8 transcript. In remote mode bytes go to standard
// output raw, as through the DOS console device.
//
// Rows and columns count from 1 at the top left.
//
// Showing the screen:
//   - Terminal (platform.outputIsTerminal()): the screen is drawn with plain
//     ANSI sequences after every operation, code page 437 shown as UTF-8,
//     rows 1..scrollBottom as the terminal's scroll region. The first drawing
//     clears the terminal; nothing is drawn before it, so a run that only
//     uses remote output writes nothing but its own bytes.
//   - Transcript, ScreenKind::lines: one UTF-8 line per screen line, ended by
//     LF, written when the cursor leaves the line (or at close) as the screen
//     then shows it; so a progress text stepped back with code 29 and
//     overwritten shows only its final state. Trailing blanks are dropped.
//     Row 25 written by putStatusRow is not in the transcript (the programs
//     show the same text as an ordinary line). At a keyboard wait the line
//     under the cursor is written so far, without LF, so that a person sees
//     the question; the rest of the line follows when the cursor leaves it.
//   - Transcript, ScreenKind::fullScreen: at every keyboard wait (waitKey,
//     readLine; not pollKey) and at close, all 25 rows as 25 UTF-8 lines
//     (trailing blanks dropped, each ended by LF); between two such dumps
//     stands one line holding kDumpSeparator. The dump at close is left out
//     when the screen has not changed since the last one.
//   - Transcripts hold no escape sequences and no control codes besides LF:
//     a control code in a cell shows as its PC glyph.
//
// Remote output (putRemote) writes its bytes to standard output and nothing
// else is written there while it is in use: pending transcript text is written
// before the first remote byte, and screen output after remote output starts
// afresh (a terminal is redrawn in full).
//
// Programs call consoleClose on every way out (it also writes what is pending).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace common {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kStatusRow = 25;
inline constexpr int kStatusWidth = 79;  // putStatusRow writes columns 1-79
inline constexpr int kRemoteBottom = 24;  // the remote window is rows 1-24
inline constexpr uint8_t kBackStep = 29;  // ordinary output: cursor one column left
// The line between two full-screen dumps of a transcript: 80 hyphens.
inline constexpr std::string_view kDumpSeparator =
    "--------------------------------------------------------------------------------";

using ScreenCells = std::array<std::array<uint8_t, kScreenColumns>, kScreenRows>;

constexpr ScreenCells blankCells() {
  ScreenCells cells{};
  for (auto& row : cells) row.fill(' ');
  return cells;
}

struct Screen {
  ScreenCells cells = blankCells();  // [row-1][col-1]
  int row = 1, column = 1;  // cursor
  bool cursorVisible = true;
  // A character was written in column 80: the cursor stays there and the
  // next character wraps first. A carriage return then ends the line once
  // (an 80-character line gives no extra empty line).
  bool wrapPending = false;
};

enum class ScreenKind {
  lines,       // a scrolling program (BX-SWEEP, LISTWEFT): transcript line by line
  fullScreen,  // a positioned-screen program (DEFMORPH): transcript of the whole
               // screen at every keyboard wait and at the end
};

struct Console {
  dos::Platform* platform = nullptr;
  Screen screen;
  ScreenKind kind = ScreenKind::lines;
  int scrollBottom = 25;  // ordinary output scrolls rows 1..scrollBottom (24 for BX-SWEEP)
  // Row 25 shows passing work (BX-SWEEP's status row): consoleClose blanks
  // it on a terminal, so that it does not stay below the shell's prompt.
  bool statusRowPasses = false;
  // Display state, owned by console.cc.
  bool terminal = false;    // drawing on a terminal
  bool started = false;
  Screen shown;             // what the terminal shows now
  int transcriptRow = 0;    // row the transcript has pending (0: none)
  bool remoteUsed = false;
  bool keyboardTerminal = false;  // keys come from a terminal in raw mode
  bool shownValid = false;        // the terminal shows `shown` (false: redraw in full)
  int pendingScrolls = 0;         // scrolls of rows 1..scrollBottom not yet drawn
  std::string transcriptShown;    // part of the pending row already written at a wait
  int dumps = 0;                  // full-screen dumps written
  ScreenCells lastDump{};
  bool skipLineFeed = false;      // piped keyboard: a line ended with CR, skip its LF
  int heldKey = dos::kNoKey;      // a key read ahead (after ESC) and not yet used
};

// Starts the display. When standard output is a terminal: platform
// terminalBegin (raw keyboard when standard input is a terminal too). The
// screen starts blank with the cursor at 1,1. scrollBottom is kept within 1-25.
void consoleOpen(Console& console, dos::Platform& platform, ScreenKind kind, int scrollBottom);
// Flushes what is pending and restores the terminal. Safe to call twice. On
// a terminal the cursor is left at the start of a fresh line below the last
// row written in rows 1..scrollBottom, for the shell's prompt.
void consoleClose(Console& console);

// Ordinary text output at the cursor: CR moves to the start of the next row,
// LF is ignored, code 29 moves one column left (from column 1 to column 80 of
// the row above), 7 rings the bell, output past scrollBottom scrolls rows
// 1..scrollBottom; other bytes are written as cells. Below scrollBottom (the
// status row) a CR moves down without scrolling and stops at row 25.
void putText(Console& console, std::string_view text);
// The remote writer: every byte to standard output raw (255 as a blank),
// except tab, backspace and form feed, which only move the local cursor or
// clear the window (rows 1-24); the local cursor stays inside the window.
void putRemote(Console& console, std::string_view text);
// Writes text at (row, column) without wrapping past column 80; the cursor
// ends behind it. Every byte is a cell here, control codes included.
void putAt(Console& console, int row, int column, std::string_view text);
void moveTo(Console& console, int row, int column);  // kept within the screen
void clearScreen(Console& console);  // all 25 rows, cursor to 1,1
void setCursorVisible(Console& console, bool visible);
void bell(Console& console);
// Writes text padded with blanks to 79 characters into row 25, columns 1-79,
// without moving the cursor or scrolling. Over 79 characters: DosError 5,
// nothing written.
void putStatusRow(Console& console, std::string_view text);
// Shows what is pending now (the programs call it before long work). The
// terminal is kept up to date anyway; a transcript writes lines only as
// described above.
void present(Console& console);

// Keyboard. Each wait first shows the screen (full-screen transcript too).
// When the screen is drawn on a terminal and keys come from one, keys are
// single bytes (arrow and function keys are dropped; UTF-8 typed into
// readLine becomes code page 437). Otherwise (a pipe, a file, or a terminal
// in its own line mode beside a transcript) the keyboard is read by lines:
// waitKey and pollKey take a whole line and return its first byte (13 for an
// empty line); CR, LF or CR LF end a line; bytes are taken as they come.
int waitKey(Console& console);  // a byte, or dos::kEndOfInput
int pollKey(Console& console);  // a byte, dos::kNoKey or dos::kEndOfInput
// Reads a line at the cursor with echo and backspace editing, at most
// maxLength characters (a key past that rings the bell), ended by Enter,
// which moves the cursor to the start of the next row. False at end of input.
bool readLine(Console& console, int maxLength, std::string& line);

// Text of one screen row (columns 1-80), trailing blanks removed, as CP437 bytes.
std::string rowText(const Screen& screen, int row);

}  // namespace common
