// The host terminal behind the real platform: standard output, the keyboard
// (standard input), raw mode and its restore on every exit path.
#pragma once

#include <string>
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

// What a terminating signal (SIGINT, SIGTERM, SIGHUP) does besides restoring
// the terminal and ending the program with that signal: it removes the files
// the run created itself and still holds under their first name, and appends
// the interrupt note to the run's log.
void hostInstallInterruptHandlers();
void hostRememberCreated(const std::string& hostPath);
void hostForgetCreated(const std::string& hostPath);
// The bytes written at the end of file descriptor fd on such a signal; fd -1
// or empty bytes: none.
void hostSetInterruptNote(int fd, std::string_view bytes);
// Clears the note when it goes to fd (the file is being closed).
void hostForgetNoteFd(int fd);

}  // namespace dos
