/*
 * Gathers facts about the terminal on standard output and decides from them whether the 80x25
 * screen can be drawn. hostTerminalFacts reads DOSSCREEN and TERM, asks the kernel for the window
 * size, then loads TERM's terminfo entry to compare its cursor addressing and scroll region with
 * the ANSI forms, using terminfo's lines and cols when the window size is unknown. hostScreenFits
 * runs that lookup and decision only once per run.
 */
#include "platform/screen_fit.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace dos {
namespace {

// A terminfo string without its padding ("$<5>"), or empty when absent.
std::string withoutPadding(const char* capability) {
  // tigetstr gives -1 for a name that is not a string capability and nullptr when it is missing;
  // both give empty text.
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return {};
  std::string text;
  for (const char* at = capability; *at != '\0'; ++at) {
    // Padding is skipped through its closing '>'; a "$<" with no '>' after it stays in the text.
    if (at[0] == '$' && at[1] == '<') {
      const char* close = std::strchr(at, '>');
      if (close != nullptr) {
        at = close;
        continue;
      }
    }
    text += *at;
  }
  return text;
}

// The capability filled with two numbers, as the terminal wants it.
std::string filled(const char* name, int first, int second) {
  char* capability = tigetstr(name);
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return {};
  return withoutPadding(tiparm(capability, first, second));
}

}  // namespace

bool screenFits(const TerminalFacts& facts) {
  return !facts.plainAsked && facts.terminalNamed && facts.terminfoKnown && facts.speaksAnsi &&
         facts.windowRows >= 25 && facts.windowColumns >= 80;
}

TerminalFacts hostTerminalFacts() {
  TerminalFacts facts;
  const char* setting = std::getenv(std::string(kScreenSetting).c_str());
  facts.plainAsked = setting != nullptr && std::strcmp(setting, "plain") == 0;
  const char* term = std::getenv("TERM");
  facts.terminalNamed = term != nullptr && *term != '\0';
  winsize window{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) {
    facts.windowRows = window.ws_row;
    facts.windowColumns = window.ws_col;
  }
  if (!facts.terminalNamed) return facts;
  int status = 0;
  // Status 1 means the entry was found; otherwise terminfoKnown stays false, so screenFits says
  // no.
  if (setupterm(term, STDOUT_FILENO, &status) != OK || status != 1) return facts;
  facts.terminfoKnown = true;
  // Row 5, column 10 and the scroll region of rows 1-24, counted from 0.
  facts.speaksAnsi = filled("cup", 4, 9) == "\x1b[5;10H" && filled("csr", 0, 23) == "\x1b[1;24r";
  // A size of 0 means the ioctl failed or reported none; tigetnum gives a negative number when the
  // entry lacks it, which fails the 25-row check.
  if (facts.windowRows == 0 || facts.windowColumns == 0) {
    facts.windowRows = tigetnum("lines");
    facts.windowColumns = tigetnum("cols");
  }
  // Frees the terminal data that setupterm loaded.
  del_curterm(cur_term);
  return facts;
}

bool hostScreenFits() {
  // The static is set on the first call, so later changes to the environment or window are not
  // seen.
  static const bool fits = screenFits(hostTerminalFacts());
  return fits;
}

}  // namespace dos
