// The host terminal behind the real platform: standard output, the keyboard
// (standard input), raw mode and its restore on every exit path.
#pragma once

#include <string_view>

namespace dos {

bool hostOutputIsTerminal();
void hostWriteOutput(std::string_view bytes);
bool hostInputIsTerminal();
// A byte, kNoKey after timeoutMs (-1: wait forever), or kEndOfInput.
int hostReadKey(int timeoutMs);
// Raw keyboard mode (when standard input is a terminal) and the restore,
// which also runs at exit and on SIGINT/SIGTERM/SIGHUP.
void hostTerminalBegin();
void hostTerminalEnd();

}  // namespace dos
