/*
 * Checks screenFits on an ANSI terminal of exactly 80x25 and on a larger window, then shows that
 * each unmet condition alone gives plain output.
 */
#include "platform/screen_fit.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(ScreenFit, DrawsOnlyOnANamedAnsiTerminalOfAtLeast80x25) {
  // Fields in order: plainAsked, terminalNamed, terminfoKnown, speaksAnsi, rows, columns; 25 rows
  // and 80 columns are the smallest window that fits.
  const TerminalFacts fits{false, true, true, true, 25, 80};
  EXPECT_TRUE(screenFits(fits));
  TerminalFacts larger = fits;
  larger.windowRows = 50;
  larger.windowColumns = 132;
  EXPECT_TRUE(screenFits(larger));

  struct Case {
    const char* what;
    void (*change)(TerminalFacts&);
  } cases[] = {
      {"DOSSCREEN=plain", [](TerminalFacts& f) { f.plainAsked = true; }},
      {"TERM unset", [](TerminalFacts& f) { f.terminalNamed = false; }},
      {"TERM unknown to terminfo", [](TerminalFacts& f) { f.terminfoKnown = false; }},
      {"no ANSI cursor addressing (dumb)", [](TerminalFacts& f) { f.speaksAnsi = false; }},
      {"24 rows", [](TerminalFacts& f) { f.windowRows = 24; }},
      {"79 columns", [](TerminalFacts& f) { f.windowColumns = 79; }},
      {"size unknown", [](TerminalFacts& f) { f.windowRows = f.windowColumns = 0; }},
  };
  // Each case starts from the fitting facts, so just one condition differs.
  for (const Case& c : cases) {
    TerminalFacts facts = fits;
    c.change(facts);
    EXPECT_FALSE(screenFits(facts)) << c.what;
  }
}

}  // namespace
}  // namespace dos
