// The 80x25 PC text screen of the host, on a modern machine.
//
// A Console holds a screen model (code page 437 cells and a cursor) and shows
// it through the platform: drawn on a terminal when standard output is one,
// otherwise as a plain UTF-8 transcript. In remote mode bytes go to standard
// output raw, as through the DOS console device.
//
// Rows and columns count from 1 at the top left.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace common {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Screen {
  std::array<std::array<uint8_t, kScreenColumns>, kScreenRows> cells{};  // [row-1][col-1]
  int row = 1, column = 1;  // cursor
  bool cursorVisible = true;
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
  // Display state, owned by console.cc.
  bool terminal = false;    // drawing on a terminal
  bool started = false;
  Screen shown;             // what the terminal shows now
  int transcriptRow = 0;    // row the transcript has pending (0: none)
  bool remoteUsed = false;
};

// Starts the display (terminal raw mode when there is a terminal).
void consoleOpen(Console& console, dos::Platform& platform, ScreenKind kind, int scrollBottom);
// Flushes what is pending and restores the terminal. Safe to call twice.
void consoleClose(Console& console);

// Ordinary text output at the cursor: CR moves to the start of the next row,
// LF is ignored, code 29 moves one column left, 7 rings the bell, output past
// scrollBottom scrolls rows 1..scrollBottom; other bytes are written as cells.
void putText(Console& console, std::string_view text);
// The remote writer: every byte to standard output raw (255 as a blank),
// except tab, backspace and form feed, which only move the local cursor or
// clear the window (rows 1-24); the local cursor stays inside the window.
void putRemote(Console& console, std::string_view text);
// Writes text at (row, column) without wrapping past column 80; the cursor
// ends behind it.
void putAt(Console& console, int row, int column, std::string_view text);
void moveTo(Console& console, int row, int column);
void clearScreen(Console& console);  // all 25 rows, cursor to 1,1
void setCursorVisible(Console& console, bool visible);
void bell(Console& console);
// Writes text padded with blanks to 79 characters into row 25, columns 1-79,
// without moving the cursor or scrolling. Over 79 characters: DosError 5,
// nothing written.
void putStatusRow(Console& console, std::string_view text);
// Shows what is pending now (the programs call it before long work).
void present(Console& console);

// Keyboard. Each wait first shows the screen (full-screen transcript too).
int waitKey(Console& console);  // a byte, or dos::kEndOfInput
int pollKey(Console& console);  // a byte, dos::kNoKey or dos::kEndOfInput
// Reads a line at the cursor with echo and backspace editing, at most
// maxLength characters, ended by Enter. False at end of input.
bool readLine(Console& console, int maxLength, std::string& line);

// Text of one screen row (columns 1-80), trailing blanks removed, as CP437 bytes.
std::string rowText(const Screen& screen, int row);

}  // namespace common
