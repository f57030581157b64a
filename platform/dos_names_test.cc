/*
 * Checks the DOS name rules against fixed examples: wildcard matching case by case from a table,
 * then capitals, separators and wildcard detection one expectation at a time.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(DosNames, WildcardMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},    {"*.*", "A.ZIP", true},   {"*.ZIP", "a.zip", true},   {"*.zip", "A.ZIP", true},
      {"*.ZIP", "A.ZIPX", false}, {"?.TXT", "B.TXT", true}, {"?.TXT", "BB.TXT", false}, {"A*B*C", "AXXBYYC", true},
      {"A*B*C", "AXXBYY", false}, {"*", "", true},          {"FILES*", "FILES", true},  {"", "A", false},
      {"\x82*", "\x82X", true},   {"\x82", "\x90", false},  // code page 437 letters keep their case
  };
  // The streamed pattern and name label a failing row, since one loop runs every case.
  for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(DosNames, CapitalsAndSeparators) {
  EXPECT_EQ(upperLetter('a'), 'A');
  EXPECT_EQ(upperLetter('z'), 'Z');
  EXPECT_EQ(upperLetter('{'), '{');
  // A code page 437 byte lies outside a to z, so it comes back unchanged.
  EXPECT_EQ(upperLetter('\x82'), '\x82');
  EXPECT_TRUE(isSeparator('\\'));
  EXPECT_TRUE(isSeparator('/'));
  EXPECT_FALSE(isSeparator(':'));
  EXPECT_TRUE(hasWildcard("A?.TXT"));
  EXPECT_TRUE(hasWildcard("*"));
  EXPECT_FALSE(hasWildcard("C:\\FILES\\A.ZIP"));
}

}  // namespace
}  // namespace dos
