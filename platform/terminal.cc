#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/platform.h"

namespace dos {
namespace {

// State shared with the signal handlers: plain values only.
termios savedMode{};
volatile sig_atomic_t rawActive = 0;     // the keyboard is in raw mode
volatile sig_atomic_t begun = 0;         // between hostTerminalBegin and hostTerminalEnd
bool outputTerminal = false;             // standard output is a terminal
bool outputKnown = false;                // outputTerminal has been looked up
volatile sig_atomic_t drewScreen = 0;    // escape sequences went to the terminal
volatile sig_atomic_t outputFailed = 0;  // standard output refused a write
bool handlersInstalled = false;

// Keyboard bytes read ahead from standard input.
unsigned char inputBuffer[4096];
size_t inputStart = 0, inputEnd = 0;
bool inputEnded = false;

// Output to a pipe or a file is gathered here and written in large pieces:
// a purge shows a line per message, and a system call per line would cost
// more than the purge itself. It goes out when the piece is full, at a write
// that finds its oldest byte 50 ms old (there is no timer: a pipe may see the
// last line late while long silent work runs), before every keyboard wait, at
// the end and on a terminating signal. A terminal gets every write at once.
char outputBuffer[64 * 1024];
size_t outputUsed = 0;
long long outputSince = 0;  // monotonic milliseconds of the oldest waiting byte

long long monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void writeAll(const char* bytes, size_t n);

// Async-signal-safe (plain write of what is gathered).
void flushOutput() {
  size_t n = outputUsed;
  outputUsed = 0;
  if (n > 0) writeAll(outputBuffer, n);
}

// Undoes what the console set up on the terminal while keeping the cursor
// where it is (setting the scroll region moves the cursor home, so it is
// saved around it). Async-signal-safe.
constexpr char kRestoreScreen[] =
    "\x1b[0m\x1b"
    "7\x1b[r\x1b"
    "8\x1b[?7h\x1b[?25h";

void writeAll(const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(STDOUT_FILENO, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      outputFailed = 1;
      return;
    }
    bytes += done;
    n -= static_cast<size_t>(done);
  }
}

// Async-signal-safe: used by the signal handlers and at exit.
void restoreTerminal(bool newLine) {
  flushOutput();
  begun = 0;
  if (drewScreen) {
    drewScreen = 0;
    writeAll(kRestoreScreen, sizeof kRestoreScreen - 1);
    // Interrupted in the middle of a screen: the prompt goes on a line of its own.
    if (newLine) writeAll("\r\n", 2);
  }
  if (rawActive) {
    rawActive = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  }
}

void restoreAtExit() { restoreTerminal(false); }

// Files the run created itself and has not yet renamed or removed: their
// host paths, ready for unlink() in a signal handler. A slot is published
// (stored) only once its text is complete and emptied before it is freed.
constexpr int kCreatedSlots = 16;
std::atomic<char*> createdFiles[kCreatedSlots];

// The line the run's log gets when a terminating signal ends it, and the
// descriptor of that log; -1 when no log is open.
std::atomic<int> noteFd{-1};
std::atomic<char*> noteText{nullptr};

void removeCreatedFiles() {
  for (auto& slot : createdFiles) {
    char* path = slot.exchange(nullptr);
    if (path != nullptr) ::unlink(path);
  }
}

void writeInterruptNote() {
  const int fd = noteFd.exchange(-1);
  char* text = noteText.exchange(nullptr);
  if (fd < 0 || text == nullptr) return;
  if (::lseek(fd, 0, SEEK_END) < 0) return;
  size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t done = ::write(fd, text, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text += done;
    n -= static_cast<size_t>(done);
  }
}

void onSignal(int signalNumber) {
  // The run's own new files go first (never any other file), then the log
  // says the run was interrupted, then the terminal is given back.
  removeCreatedFiles();
  writeInterruptNote();
  restoreTerminal(true);
  // End the way the signal would have ended the program.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  std::atexit(restoreAtExit);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller ignores (nohup, a batch runner) stays ignored.
    struct sigaction old {};
    if (sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace

void hostInstallInterruptHandlers() { installHandlers(); }

void hostRememberCreated(const std::string& hostPath) {
  char* copy = ::strdup(hostPath.c_str());
  if (copy == nullptr) return;
  for (auto& slot : createdFiles) {
    char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, copy)) return;
  }
  std::free(copy);  // more new files at once than the run ever makes
}

void hostForgetCreated(const std::string& hostPath) {
  for (auto& slot : createdFiles) {
    char* path = slot.load();
    if (path == nullptr || hostPath != path) continue;
    if (slot.compare_exchange_strong(path, nullptr)) std::free(path);
  }
}

void hostForgetNoteFd(int fd) {
  if (noteFd.load() == fd) hostSetInterruptNote(-1, {});
}

void hostSetInterruptNote(int fd, std::string_view line) {
  char* text = nullptr;
  if (fd >= 0 && !line.empty()) {
    text = static_cast<char*>(std::malloc(line.size() + 1));
    if (text != nullptr) {
      std::memcpy(text, line.data(), line.size());
      text[line.size()] = '\0';
    }
  }
  // Cleared first, so a signal in between sees no half-set note.
  noteFd.store(-1);
  std::free(noteText.exchange(nullptr));
  if (text == nullptr) return;
  noteText.store(text);
  noteFd.store(fd);
}

bool hostOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

// A console that cannot write (a closed pipe aside, which ends the program
// by SIGPIPE as usual, or a full disk under a redirection) drops its output:
// the programs' work on their files goes on, as a DOS program's would when
// its console device failed.
void hostWriteOutput(std::string_view bytes) {
  if (outputFailed || bytes.empty()) return;
  if (begun && outputTerminal && !drewScreen && bytes.find('\x1b') != std::string_view::npos) drewScreen = 1;
  if (!outputKnown) {
    // Before the console begins (or without it) the same rule holds, and
    // what is gathered still goes out at exit.
    outputKnown = true;
    outputTerminal = isatty(STDOUT_FILENO) == 1;
    std::atexit(flushOutput);
  }
  if (outputTerminal) {
    writeAll(bytes.data(), bytes.size());
    return;
  }
  if (outputUsed == 0) outputSince = monotonicMs();
  if (outputUsed + bytes.size() > sizeof outputBuffer) {
    flushOutput();
    outputSince = monotonicMs();
  }
  if (bytes.size() >= sizeof outputBuffer) {
    writeAll(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(outputBuffer + outputUsed, bytes.data(), bytes.size());
  outputUsed += bytes.size();
  if (monotonicMs() - outputSince >= 50) flushOutput();
}

bool hostInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

int hostReadKey(int timeoutMs) {
  flushOutput();
  if (inputStart < inputEnd) return inputBuffer[inputStart++];
  if (inputEnded) return kEndOfInput;
  for (;;) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return kNoKey;
    if (ready < 0) {
      inputEnded = true;
      return kEndOfInput;
    }
    ssize_t got = ::read(STDIN_FILENO, inputBuffer, sizeof inputBuffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      inputEnded = true;
      return kEndOfInput;
    }
    inputStart = 0;
    inputEnd = static_cast<size_t>(got);
    return inputBuffer[inputStart++];
  }
}

void hostTerminalBegin() {
  installHandlers();
  outputTerminal = isatty(STDOUT_FILENO) == 1;
  outputKnown = true;
  begun = 1;
  if (rawActive || isatty(STDIN_FILENO) != 1) return;
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return;
  termios raw = savedMode;
  // Keys one at a time, no echo, Enter as CR; Ctrl-C still interrupts.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The flag goes first: a signal between the two calls still restores.
  rawActive = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) rawActive = 0;
}

void hostTerminalEnd() { restoreTerminal(false); }

}  // namespace dos
