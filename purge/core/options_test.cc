/*
 * Pins down how keywords match and how values are read: plain substrings, fixed widths per option,
 * 16-bit overflow as DosError kOverflow, and the first-parenthesis rule.
 */
#include "purge/core/options.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace purge {
namespace {

// Matching is case-sensitive and ignores word boundaries, so "K" is found inside "BACKUP".
TEST(OptionsTest, KeywordIsAPlainSubstring) {
  struct Case {
    const char* group;
    const char* keyword;
    bool present;
  } cases[] = {
      {"MSG:DELD30 K LOG", "K", true},
      {"MSG:DELD30K", "K", true},  // no separator needed
      {"MSG:BACKUP", "K", true},   // inside a word that is no option
      {"MSG:DELD30 LOG", "K", false},
      {"MSG:DELD30 log", "LOG", false},  // groups arrive in capitals; keywords match only so
      {"USR:DELD90LOG", "LOG", true},
      {"", "MSG:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hasKeyword(c.group, c.keyword), c.present) << c.group << " / " << c.keyword;
}

// With width 3, "DELD1000" reads only "100"; a blank inside the field is ignored, and a repeated
// keyword reads only its first occurrence.
TEST(OptionsTest, KeywordValueReadsAFixedWidthByTheNumberRule) {
  struct Case {
    const char* group;
    const char* keyword;
    size_t width;
    int value;
  } cases[] = {
      {"MSG:DELD030 K", "DELD", kMessageDaysWidth, 30},  // "030 " read as 30
      {"MSG:DELD30 K", "DELD", kMessageDaysWidth, 30},
      {"MSG:DELD1000", "DELD", kMessageDaysWidth, 1000},  // four characters for messages
      {"USR:DELD1000", "DELD", kUserDaysWidth, 100},      // three for users
      {"USR:DELD90LOG", "DELD", kUserDaysWidth, 90},      // "90L"
      {"USR:DELD 7", "DELD", kUserDaysWidth, 7},          // the blank is ignored
      {"MSG:DELD", "DELD", kMessageDaysWidth, 0},         // no digits
      {"MSG:K LOG", "DELD", kMessageDaysWidth, 0},        // no keyword
      {"MSG:DELD3", "DELD", kMessageDaysWidth, 3},        // fewer characters at the end
      {"MSG:EXPR04000", "EXPR", 5, 4000},
      {"MSG:DELD30DELD40", "DELD", kMessageDaysWidth, 30},  // only the first occurrence counts
  };
  for (const Case& c : cases) EXPECT_EQ(keywordValue(c.group, c.keyword, c.width), c.value) << c.group;
}

// 40000 exceeds 32767 and must throw kOverflow; the exponent and minus-sign forms go through the
// general reader and must fail the same way, while 32767 itself still reads.
TEST(OptionsTest, AValueBeyondSixteenBitsIsAnOverflow) {
  struct Case {
    const char* group;
    const char* keyword;
    size_t width;
  } cases[] = {{"MSG:EXPR40000", "EXPR", 5}, {"MSG:DELD9E99", "DELD", 4}, {"MSG:EXPM-9E9", "EXPM", 4}};
  for (const Case& c : cases) {
    try {
      keywordValue(c.group, c.keyword, c.width);
      ADD_FAILURE() << c.group << " read without error";
    } catch (const dos::DosError& error) {
      EXPECT_EQ(error.number, dos::kOverflow) << c.group;
    }
  }
  EXPECT_EQ(keywordValue("MSG:EXPR32767", "EXPR", 5), 32767);
}

// The closing parenthesis is the first one after the opening one, so "NF(A(B)C)" yields "A(B", and
// an empty pair gives an empty text rather than nothing.
TEST(OptionsTest, TextInParentheses) {
  EXPECT_EQ(textInParentheses("NF( USERS )"), "USERS");
  EXPECT_EQ(textInParentheses("100 (MESSAGES)"), "MESSAGES");
  EXPECT_EQ(textInParentheses("NF(A(B)C)"), "A(B");
  EXPECT_EQ(textInParentheses("NF()"), "");
  EXPECT_EQ(textInParentheses("NF)USERS("), std::nullopt);  // ")" only before "("
  EXPECT_EQ(textInParentheses("NF(USERS"), std::nullopt);
  EXPECT_EQ(textInParentheses("NFUSERS"), std::nullopt);
}

}  // namespace
}  // namespace purge
