// The 80x25 PC text screen of the host, on a modern machine.
//
// A Console joins three pieces: the screen model (common/screen_model.h:
// code page 437 cells and a cursor), the display that shows it through the
// platform (common/renderers.h: drawn on a terminal when standard output is
// one, otherwise a plain UTF-8 transcript, and the remote stream) and the
// keyboard (common/keyboard.h). In remote mode bytes go to standard output
// raw, as through the DOS console device.
//
// Rows and columns count from 1 at the top left.
//
// What the terminal, a transcript (ScreenKind::lines line by line,
// ScreenKind::fullScreen a dump of all rows at every keyboard wait) and the
// remote stream show, and when: common/renderers.h.
//
// Remote output (putRemote) writes its bytes to standard output and nothing
// else is written there while it is in use: pending transcript text is written
// before the first remote byte, and screen output after remote output starts
// afresh (a terminal is redrawn in full).
//
// Programs call consoleClose on every way out (it also writes what is pending).
#pragma once

#include <string>
#include <string_view>

#include "common/keyboard.h"
#include "common/renderers.h"
#include "common/screen_model.h"
#include "platform/platform.h"

namespace common {

struct Console {
  dos::Platform* platform = nullptr;
  Screen screen;  // the model; read it through the queries of screen_model.h
  // Row 25 shows passing work (BX-SWEEP's status row): consoleClose blanks
  // it on a terminal, so that it does not stay below the shell's prompt.
  bool statusRowPasses = false;
  Display display;
  Keyboard keyboard;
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
// Remote output whose effect on the local screen the caller knows to be that
// of `shown`: `sent` goes to standard output as putRemote sends it, while the
// local screen takes `shown` as putRemote shows it. For a sender of progress
// texts stepped back over with backspaces, each written over the one before:
// all of them go out, while the screen needs only what they leave.
void putRemote(Console& console, std::string_view sent, std::string_view shown);
// Writes text at (row, column) without wrapping past column 80; the cursor
// ends behind it. Every byte is a cell here, control codes included.
void putAt(Console& console, int row, int column, std::string_view text);
void moveTo(Console& console, int row, int column);  // kept within the screen
void clearScreen(Console& console);                  // all 25 rows, cursor to 1,1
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

// How many characters ordinary output can write from the cursor before it
// wraps to the next row (0 when a wrap is pending).
inline int columnsLeftInRow(const Console& console) { return columnsLeftInRow(console.screen); }
// Standard output is a terminal that the screen is drawn on (not a transcript).
inline bool outputIsTerminal(const Console& console) { return console.display.terminal; }

}  // namespace common
