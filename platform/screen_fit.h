// Whether the terminal on standard output can show the programs' 80x25
// screen. The console draws it with cursor addressing and a scroll region in
// the ANSI form; terminfo says whether the terminal takes that form, and the
// window must hold 80 columns and 25 rows. Anywhere else the programs write
// the plain line output that a pipe gets.
#pragma once

#include <string_view>

namespace dos {

// The environment setting that asks for plain line output on any terminal:
// DOSSCREEN=plain.
inline constexpr std::string_view kScreenSetting = "DOSSCREEN";

struct TerminalFacts {
  bool plainAsked = false;                // DOSSCREEN=plain
  bool terminalNamed = false;             // TERM set and not empty
  bool terminfoKnown = false;             // terminfo has an entry for TERM
  bool speaksAnsi = false;                // its cursor addressing and scroll region are the ANSI ones
  int windowRows = 0, windowColumns = 0;  // 0: unknown
};

bool screenFits(const TerminalFacts& facts);

// The facts of the terminal on standard output (looked up through terminfo),
// and the decision for it, taken once per run.
TerminalFacts hostTerminalFacts();
bool hostScreenFits();

}  // namespace dos
