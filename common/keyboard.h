// The keyboard, as raw keys from a terminal or as lines from anything else.
//
// Raw keys (standard input is a terminal and the screen is drawn on it):
// single bytes; the rest of an arrow or function key's sequence after ESC is
// dropped; UTF-8 typed into a line becomes code page 437.
// Lines (a pipe, a file, or a terminal in its own line mode): a key is a
// whole line, given as its first byte (13 for an empty line); CR, LF or
// CR LF end a line; bytes are taken as they come.
#pragma once

#include "platform/platform.h"

namespace common {

struct Keyboard {
  dos::Platform* platform = nullptr;
  bool raw = false;           // keys come from a terminal in raw mode
  bool skipLineFeed = false;  // lines: a line ended with CR, skip its LF
  int heldKey = dos::kNoKey;  // a key read ahead (after ESC) and not yet used
};

void keyboardOpen(Keyboard& keyboard, dos::Platform& platform, bool raw);

// A key: waits for one (timeoutMs -1) or looks (0): a byte, dos::kNoKey or
// dos::kEndOfInput.
int readKeyPress(Keyboard& keyboard, int timeoutMs);

// A key of a line being typed, for editing with echo.
struct LineKey {
  enum Kind { none, character, erase, enter, endOfInput } kind = none;
  int byte = 0;  // the character
};
LineKey readLineKey(Keyboard& keyboard);

}  // namespace common
